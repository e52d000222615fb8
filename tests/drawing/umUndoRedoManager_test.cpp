/*
 * Exercises an undo history that keeps recorded states in an undo list and a redo list, trims them
 * to a memory budget and folds batches into one composite state. The tests hand new states to the
 * manager, which owns them from then on and deletes them when they are trimmed, cleared or
 * dropped. Each logged state writes its undo, redo and deletion into one shared log, so comparing
 * that log with a fixed list proves both the order of the calls and the moment of each deletion. A
 * batch is opened and closed by marker states that go through the same AddState call as ordinary
 * ones.
 */
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umCompositeUndoRedoState.h"
#include "drawing/umUndoRedoManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A state of a given size that logs its runs and can be told to fail.
class LoggedState : public umUndoRedoState
{
public:
    // The number 326 selects the state's name in the string table, "Apagar Vectores" in these
    // tests. The size is only claimed, not allocated, so huge states cost nothing.
    LoggedState(std::vector<std::string>* log, std::string name, int size = 100, bool fail = false)
        : umUndoRedoState(326), m_log(log), m_name(std::move(name)), m_size(size), m_fail(fail)
    {
    }
    // Writes to the log while dying, so the log must outlive every state.
    ~LoggedState() override { m_log->push_back("delete " + m_name); }
    // The run is logged even when it is told to fail. The document is not touched, which is why
    // the tests can pass null.
    bool Undo(vcCadDocument*) override
    {
        m_log->push_back("undo " + m_name);
        return !m_fail;
    }
    bool Redo(vcCadDocument*) override
    {
        m_log->push_back("redo " + m_name);
        return !m_fail;
    }
    int GetMemorySize() const override { return m_size; }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
    int m_size;
    bool m_fail;
};

class UndoManagerTest : public ::testing::Test
{
protected:
    LoggedState* State(const std::string& name, int size = 100, bool fail = false)
    {
        return new LoggedState(&log, name, size, fail);
    }
    // Declared before the manager so that it is destroyed after it: the manager's last states
    // still write their deletion here.
    std::vector<std::string> log;
    umUndoRedoManager manager;
};

TEST_F(UndoManagerTest, NullRefusedAndNamesFromTheStringTable)
{
    EXPECT_FALSE(manager.AddState(nullptr));
    EXPECT_EQ(manager.GetUndoName(), nullptr);
    UUID id;
    EXPECT_FALSE(manager.GetLastStateId(id));
    // With no state recorded the call fails and the id is all zeros.
    EXPECT_EQ(id, UUID{});

    ASSERT_TRUE(manager.AddState(State("a")));
    ASSERT_NE(manager.GetUndoName(), nullptr);
    EXPECT_EQ(*manager.GetUndoName(), QString("Apagar Vectores"));
    EXPECT_TRUE(manager.GetLastStateId(id));
    // The front of the undo list is the state recorded last, the next one to be undone.
    EXPECT_EQ(id, manager.UndoStates().front()->GetId());
    EXPECT_EQ(manager.GetRedoName(), nullptr);
}

TEST_F(UndoManagerTest, UndoRedoMoveStatesAndRecordingClearsRedo)
{
    manager.AddState(State("a"));
    manager.AddState(State("b"));
    EXPECT_TRUE(manager.Undo(nullptr));
    EXPECT_EQ(manager.GetUndoCount(), 1);
    EXPECT_EQ(manager.GetRedoCount(), 1);
    // The total counts both lists, 100 for a and 100 for b, so undoing frees no memory.
    EXPECT_EQ(manager.GetTotalMemorySize(), 200);
    EXPECT_TRUE(manager.Redo(nullptr));
    EXPECT_FALSE(manager.Redo(nullptr));
    EXPECT_TRUE(manager.Undo(nullptr));
    // Recording a new state makes b unreachable, so it is deleted. Moving between the lists
    // deletes nothing, which is why the log holds a single deletion.
    manager.AddState(State("c"));
    EXPECT_EQ(manager.GetRedoCount(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"undo b", "redo b", "undo b", "delete b"}));
}

TEST_F(UndoManagerTest, FailedUndoClearsBothLists)
{
    manager.AddState(State("a"));
    manager.AddState(State("b"));
    manager.Undo(nullptr);
    // This drops b from the redo list. After d is undone, the undo list holds a and c and the redo
    // list holds d.
    manager.AddState(State("c", 100, true));
    manager.AddState(State("d"));
    manager.Undo(nullptr);
    // The failing state takes the whole history with it, a and d included, so there is nothing
    // left to undo or redo.
    EXPECT_FALSE(manager.Undo(nullptr)); // c fails
    EXPECT_EQ(manager.GetUndoCount(), 0);
    EXPECT_EQ(manager.GetRedoCount(), 0);
    EXPECT_FALSE(manager.Undo(nullptr));
}

TEST_F(UndoManagerTest, BudgetTrimsOldestKeepingFive)
{
    manager.SetBudget(1000);
    // Five huge states are kept whatever their size, and one larger than the budget is still recorded.
    for (int i = 0; i < 5; ++i)
        manager.AddState(State("s" + std::to_string(i), 400));
    EXPECT_EQ(manager.GetUndoCount(), 5);
    // Five states are held at this point, not more, so nothing may be trimmed although 2000 + 5000
    // is far over 1000.
    manager.AddState(State("big", 5000));
    EXPECT_EQ(manager.GetUndoCount(), 6);
    EXPECT_TRUE(log.empty());
    // With more than five, the oldest goes first; trimming stops at five before the new state is stored.
    manager.AddState(State("small", 10));
    EXPECT_EQ(manager.GetUndoCount(), 6);
    EXPECT_EQ(log, (std::vector<std::string>{"delete s0"}));
}

TEST_F(UndoManagerTest, TrimStopsAsSoonAsTheNewStateFits)
{
    // Default budget of 5,000,000 bytes.
    EXPECT_EQ(manager.GetBudget(), 5000000);
    // Eight states of 600,000 make 4.8 million, still within the budget, so all of them stay.
    for (int i = 0; i < 8; ++i)
        manager.AddState(State("s" + std::to_string(i), 600000));
    EXPECT_EQ(manager.GetUndoCount(), 8);
    manager.AddState(State("n", 1000000)); // 4.8M + 1M: drop s0 and s1 (3.6M + 1M fits)
    EXPECT_EQ(manager.GetUndoCount(), 7);
    EXPECT_EQ(log, (std::vector<std::string>{"delete s0", "delete s1"}));
    // Dropping s0 alone would leave 4.2M + 1M, still too much. After s1 the total is 6 * 600,000 +
    // 1,000,000.
    EXPECT_EQ(manager.GetTotalMemorySize(), 4600000);
}

TEST_F(UndoManagerTest, BatchFoldsIntoCompositeUndoneNewestFirst)
{
    manager.SetBudget(1000);
    for (int i = 0; i < 6; ++i)
        manager.AddState(State("old" + std::to_string(i), 100));
    log.clear();
    // True marks the start of a batch and false its end. From here on states are collected and the
    // budget waits until the batch closes.
    manager.AddState(new umBatchUndoRedoState(302, true));
    EXPECT_EQ(manager.GetBatchDepth(), 1);
    manager.AddState(State("a", 500));
    manager.AddState(State("b", 500)); // over the budget inside the batch: nothing trimmed
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(manager.AddState(new umBatchUndoRedoState(302, false)));
    EXPECT_EQ(manager.GetBatchDepth(), 0);
    // On closing, the composite (1028 bytes) trims the oldest states down to five before it is stored.
    EXPECT_EQ(manager.GetUndoCount(), 6);
    EXPECT_EQ(log, (std::vector<std::string>{"delete old0"}));
    EXPECT_EQ(*manager.GetUndoName(), QString("Mover"));
    // A composite counts 28 bytes for itself plus the sizes of its states, 500 + 500.
    EXPECT_EQ(manager.UndoStates().front()->GetMemorySize(), 28 + 1000);
    log.clear();
    EXPECT_TRUE(manager.Undo(nullptr));
    EXPECT_TRUE(manager.Redo(nullptr));
    // Undo runs the states backwards, since b was recorded on top of a; redo runs them in the
    // order of recording.
    EXPECT_EQ(log, (std::vector<std::string>{"undo b", "undo a", "redo a", "redo b"}));
}

TEST_F(UndoManagerTest, NestedBatchesFoldInsideOut)
{
    manager.AddState(new umBatchUndoRedoState(306, true));
    manager.AddState(State("a"));
    manager.AddState(new umBatchUndoRedoState(302, true));
    manager.AddState(State("b"));
    manager.AddState(State("c"));
    // Closing the inner batch folds only b and c. The outer start marker and a stay in place, so
    // the depth falls to 1 and d still joins the outer batch.
    EXPECT_TRUE(manager.AddState(new umBatchUndoRedoState(302, false)));
    EXPECT_EQ(manager.GetBatchDepth(), 1);
    manager.AddState(State("d"));
    EXPECT_TRUE(manager.AddState(new umBatchUndoRedoState(306, false)));
    ASSERT_EQ(manager.GetUndoCount(), 1);
    // The cast gives null for a state of another type, and the assertion below stops the test
    // before it is used.
    auto* outer = fwDynamicCast<umCompositeUndoRedoState>(manager.UndoStates().front().get());
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->States().size(), 3u);
    // The states lie in the order of recording, a, the inner composite, d, so the inner one has
    // index 1.
    EXPECT_NE(fwDynamicCast<umCompositeUndoRedoState>(outer->States()[1].get()), nullptr);
    // The inner composite counts 28 + 200 = 228, which makes 456 for the outer one.
    EXPECT_EQ(outer->GetMemorySize(), 28 + 100 + (28 + 200) + 100);
    manager.Undo(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"undo d", "undo c", "undo b", "undo a"}));
}

TEST_F(UndoManagerTest, EmptyBatchAndUnmatchedMarkers)
{
    manager.AddState(State("a"));
    manager.AddState(new umBatchUndoRedoState(302, true));
    EXPECT_FALSE(manager.AddState(new umBatchUndoRedoState(302, false))); // nothing between the markers
    EXPECT_EQ(manager.GetUndoCount(), 1);                                 // the start marker is gone
    EXPECT_EQ(manager.GetBatchDepth(), 0);
    EXPECT_FALSE(manager.AddState(new umBatchUndoRedoState(302, false))); // no batch open

    // An unclosed start marker fails its undo and gives up the history.
    manager.AddState(new umBatchUndoRedoState(302, true));
    // The earlier state a is lost along with the marker, and the batch depth goes back to 0.
    EXPECT_FALSE(manager.Undo(nullptr));
    EXPECT_EQ(manager.GetUndoCount(), 0);
    EXPECT_EQ(manager.GetBatchDepth(), 0);
}

TEST(UndoStateTest, BaseStateDoesNothingAndCompositeOfNothingSucceeds)
{
    // A number that the string table lacks gives a fixed text as name, not an empty one or a
    // failure.
    umUndoRedoState base(999999);
    EXPECT_FALSE(base.Undo(nullptr));
    EXPECT_FALSE(base.Redo(nullptr));
    EXPECT_EQ(base.GetMemorySize(), 28);
    EXPECT_EQ(base.GetName(), QString("UNKNOWN STRING REQUESTED"));
    // With no states there is nothing that could fail, so both directions succeed, unlike the base
    // state, whose runs report failure.
    umCompositeUndoRedoState empty(302, {});
    EXPECT_TRUE(empty.Undo(nullptr));
    EXPECT_TRUE(empty.Redo(nullptr));
    // Two states with the same string number still get different ids.
    EXPECT_NE(umUndoRedoState(1).GetId(), umUndoRedoState(1).GetId());
}

} // namespace
