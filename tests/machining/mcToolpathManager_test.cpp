// The toolpath manager: the notification sequences its monitors see, naming, texture slots, association groups,
// the archive, the depth check and the editing and recalculation dispatch.

#include "mcToolpathTestSupport.h"

#include "machining/mcToolpathAssociationData.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathMonitor.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "resources/kfxStringTable.h"
#include "util/utMessageSink.h"

#include <gtest/gtest.h>

// Drives one toolpath manager through Google Test cases and checks it mainly by the texts it
// causes to be recorded. The fixture installs a recording host and a message sink globally and
// attaches a recording monitor, so a test acts on the manager and then compares notifications,
// host calls, user messages and the resulting list. Reading the monitor's log also empties it, and
// the tests clear the host's log and the messages by hand, so an expectation covers what happened
// since the last clearing. Toolpaths are created raw and handed to the manager, which owns those
// it accepts. Archive cases write a memory file, rewind it and load it into a second manager.
FW_IMPLEMENT_SERIAL(veEntityGroup, fwObject, 1)

namespace {

// Records every notification as one text: "added:NAME", "removed:NAME", "changed:NAME", "current:NAME" (or
// "current:null") and "list".
class RecordingMonitor : public mcToolpathMonitor
{
public:
    // The base constructor attaches the monitor, so notifications arrive from this point on
    // without a separate Attach call.
    explicit RecordingMonitor(mcToolpathManager* m) : mcToolpathMonitor(m) {}
    void OnToolpathAdded(mcToolpath* t) override { log << QStringLiteral("added:") + t->GetName(); }
    void OnToolpathRemoved(mcToolpath* t) override
    {
        // Reads the name and slot inside the callback, which needs the toolpath to be alive and
        // still holding its slot when the removal is announced.
        log << QStringLiteral("removed:") + t->GetName();
        removedSlots.push_back(t->GetSimulationTextureSlot());
    }
    void OnToolpathChanged(mcToolpath* t) override { log << QStringLiteral("changed:") + t->GetName(); }
    void OnCurrentToolpathChanged(mcToolpath* t) override
    {
        // Null is a regular argument here: it is what arrives when the last remaining toolpath is
        // deleted.
        log << QStringLiteral("current:") + (t ? t->GetName() : QStringLiteral("null"));
    }
    void OnToolpathListChanged() override { log << QStringLiteral("list"); }
    // Returns the log and clears it. Each later comparison therefore sees only new notifications,
    // and a test that skips this call finds the older entries in front of its own.
    QStringList Take()
    {
        QStringList out = log;
        log.clear();
        return out;
    }
    QStringList log;
    // Slots as they stood at the moment of each removal; Take() does not clear them.
    std::vector<int> removedSlots;
};

QStringList L(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* s : items)
        out << QString::fromUtf8(s);
    return out;
}

mcToolpath* Make(const QString& name)
{
    // Gives up ownership, so the caller must either pass the pointer to a manager that accepts it
    // or hold it in a unique_ptr.
    return MakeSquareToolpath(name).release();
}

QStringList Names(const mcToolpathManager& m)
{
    QStringList out;
    for (int i = 0; i < m.GetCount(); ++i)
        out << m.GetToolpath(i)->GetName();
    return out;
}

class ManagerTest : public ::testing::Test
{
protected:
    // The fixture's members, the manager and its monitor among them, already exist when this runs;
    // only the global settings the manager consults are made here.
    void SetUp() override
    {
        SetMillimetreJob();
        mcSetToolpathHost(&host);
        utSetMessageSink(&messages);
    }
    void TearDown() override
    {
        // Detaches first, then removes the global pointers to fixture members before those members
        // are destroyed. The manager's own destructor runs after this, with no host set.
        monitor.Detach();
        mcSetToolpathHost(nullptr);
        utSetMessageSink(nullptr);
        // Rotary wrapping is state outside the fixture; the depth check test turns it on, and
        // without this reset it would carry over into the next test.
        ResetRotaryWrap();
    }
    // Adds the names, then forgets what was recorded.
    void Fill(std::initializer_list<const char*> names)
    {
        // A failed ASSERT in this helper returns from Fill only, not from the calling test, which
        // would go on with a shorter list.
        for (const char* n : names)
            ASSERT_TRUE(manager.AddToolpath(Make(QString::fromUtf8(n))));
        monitor.Take();
        host.log.clear();
    }

    // The order of these members matters: the monitor needs the manager for its initialiser, and
    // destruction in reverse order takes the monitor down first and the host last.
    RecordingHost host;
    utRecordingMessageSink messages;
    mcToolpathManager manager;
    RecordingMonitor monitor{&manager};
};

// --- adding and replacing ------------------------------------------------------------------------------------

TEST_F(ManagerTest, AddAppendsMakesCurrentAndNotifies)
{
    mcToolpath* a = Make(QStringLiteral("A"));
    ASSERT_TRUE(manager.AddToolpath(a));
    EXPECT_EQ(monitor.Take(), L({"added:A", "list"}));
    // The host is asked for the drawable before the document is marked as modified.
    EXPECT_EQ(host.log, L({"drawable:A", "modified"}));
    EXPECT_EQ(manager.GetCurrentIndex(), 0);
    EXPECT_EQ(a->GetSimulationTextureSlot(), 1);

    mcToolpath* b = Make(QStringLiteral("B"));
    // With no position given, the new toolpath goes to the front rather than the end. It becomes
    // current at index 0, while its slot is 2 because A still holds 1: slots do not follow list
    // order.
    ASSERT_TRUE(manager.AddToolpathAfter(b, mcToolpathManager::kNoPosition));
    EXPECT_EQ(Names(manager), L({"B", "A"}));
    EXPECT_EQ(manager.GetCurrentIndex(), 0);
    EXPECT_EQ(b->GetSimulationTextureSlot(), 2);

    // The same UUID again is refused and stays the caller's.
    std::unique_ptr<mcToolpath> twin(Make(QStringLiteral("Twin")));
    twin->SetUUID(a->GetUUID());
    monitor.Take();
    EXPECT_FALSE(manager.AddToolpath(twin.get()));
    // Null is refused in the same quiet way as a known UUID, with no notification.
    EXPECT_FALSE(manager.AddToolpath(nullptr));
    EXPECT_TRUE(monitor.Take().isEmpty());
}

TEST_F(ManagerTest, ReplaceOfAnUnlistedToolpathPutsItFirst)
{
    Fill({"A", "B"});
    manager.SetCurrentToolpath(1, false);
    monitor.Take();
    // N has neither a listed UUID nor an association, so there is nothing to replace. It goes in
    // at the front, becomes current, and is announced as added, not changed.
    ASSERT_TRUE(manager.ReplaceToolpath(Make(QStringLiteral("N")), true));
    EXPECT_EQ(Names(manager), L({"N", "A", "B"}));
    EXPECT_EQ(manager.GetCurrentIndex(), 0);
    EXPECT_EQ(monitor.Take(), L({"added:N", "list"}));
}

TEST_F(ManagerTest, ReplaceKeepsPositionColourAndModeButNotVisibility)
{
    Fill({"A", "B", "C"});
    mcToolpath* b = manager.GetToolpath(1);
    b->SetSimulationColour(RGB(10, 20, 30));
    b->SetSimulationColourMode(2);
    // Free slot 1 so that the replacement takes the lower slot.
    manager.DeleteToolpathAt(0);
    monitor.Take();
    // B keeps slot 2 after A is gone; deleting a toolpath does not renumber the others.
    ASSERT_EQ(b->GetSimulationTextureSlot(), 2);

    mcToolpath* n = Make(QStringLiteral("N"));
    // The shared UUID is what makes N the replacement for B.
    n->SetUUID(b->GetUUID());
    n->SetVisible(false);
    ASSERT_TRUE(manager.ReplaceToolpath(n, false));
    EXPECT_EQ(Names(manager), L({"N", "C"}));
    EXPECT_EQ(manager.GetCurrentIndex(), 0);
    EXPECT_EQ(n->GetSimulationColour(), RGB(10, 20, 30));
    EXPECT_EQ(n->GetSimulationColourMode(), 2);
    // The slot is not inherited. B occupied 2 and A's slot 1 was free, so N gets 1, whereas colour
    // and mode are carried over from B.
    EXPECT_EQ(n->GetSimulationTextureSlot(), 1);
    // N was hidden before the call and stays hidden, although the toolpath it replaces was
    // visible.
    EXPECT_FALSE(n->IsVisible());
    EXPECT_EQ(monitor.Take(), L({"changed:N", "list"}));
    EXPECT_TRUE(manager.CheckTextureSlots());
}

TEST_F(ManagerTest, ReplaceWithAssociatesDeletesTheOtherMembers)
{
    Fill({"A"});
    const UUID group = NewId();
    for (const char* n : {"G1", "G2"}) {
        mcToolpath* t = Make(QString::fromUtf8(n));
        t->SetAssociationUUID(group);
        t->SetSimulationColour(RGB(1, 1, 1));
        manager.AddToolpath(t);
    }
    // G2 is at index 2 and gets a colour different from G1's, so that the check below can tell
    // which member's colour is kept.
    manager.GetToolpath(2)->SetSimulationColour(RGB(2, 2, 2));
    Fill({"Z"});
    mcToolpath* n = Make(QStringLiteral("N"));
    n->SetAssociationUUID(group);
    ASSERT_TRUE(manager.ReplaceToolpath(n, true));
    // After the first of the group, then the other members go, their colours given to the kept one.
    EXPECT_EQ(Names(manager), L({"A", "N", "Z"}));
    // Two list notifications: one for inserting N after G1, which gives A, G1, N, G2, Z for a
    // moment, and one after both old members have been removed.
    EXPECT_EQ(monitor.Take(), L({"added:N", "list", "removed:G1", "removed:G2", "list"}));
    // G1 would give (1,1,1) and G2 (2,2,2). The colour of the member removed last is the one that
    // remains.
    EXPECT_EQ(n->GetSimulationColour(), RGB(2, 2, 2));
    EXPECT_EQ(manager.GetCurrentIndex(), 1);
}

// --- deleting ----------------------------------------------------------------------------------------------------

TEST_F(ManagerTest, DeletingTheLastAndTheOnlyToolpathMovesTheCurrentIndex)
{
    Fill({"A", "B"});
    ASSERT_EQ(manager.GetCurrentIndex(), 1);
    EXPECT_TRUE(manager.DeleteToolpath(manager.GetToolpath(1)->GetUUID()));
    // The current toolpath was the deleted one at the end, so the index falls from 1 to 0 and the
    // new current one is announced between the removal and the list change.
    EXPECT_EQ(monitor.Take(), L({"removed:B", "current:A", "list"}));
    EXPECT_EQ(monitor.removedSlots, (std::vector<int>{2}));
    EXPECT_EQ(manager.GetCurrentIndex(), 0);

    manager.DeleteToolpathAt(0);
    // With nothing left the current toolpath is reported as null and the index becomes -1.
    EXPECT_EQ(monitor.Take(), L({"removed:A", "current:null", "list"}));
    EXPECT_EQ(manager.GetCurrentIndex(), -1);
    EXPECT_FALSE(manager.DeleteToolpath(NewId()));
    // An index outside the list is ignored without a notification, just as an unknown UUID is.
    manager.DeleteToolpathAt(5);
    EXPECT_TRUE(monitor.Take().isEmpty());
    // A zero entry in the table marks a free slot; A's slot 1 has been given back.
    EXPECT_EQ(manager.GetTextureSlotTable()[1], 0);
}

TEST_F(ManagerTest, DeleteAllRemovesFromTheLast)
{
    Fill({"A", "B", "C"});
    manager.DeleteAllToolpaths();
    // One list notification closes the whole run, and no change of the current toolpath is
    // announced.
    EXPECT_EQ(monitor.Take(), L({"removed:C", "removed:B", "removed:A", "list"}));
    // The index is 0 here although the list is empty, while deleting the only toolpath singly
    // leaves -1. An index of 0 therefore does not prove that a toolpath exists.
    EXPECT_EQ(manager.GetCurrentIndex(), 0);
    EXPECT_EQ(host.log.back(), QStringLiteral("remove-dialog"));
}

// --- order, visibility ------------------------------------------------------------------------------------------

TEST_F(ManagerTest, MovingTheCurrentToolpath)
{
    Fill({"A"});
    // A single toolpath is both first and last, so neither direction is possible.
    EXPECT_FALSE(manager.MoveCurrentToolpathUp());
    EXPECT_FALSE(manager.MoveCurrentToolpathDown());
    Fill({"B", "C"});
    manager.SetCurrentToolpath(0, false);
    monitor.Take();
    EXPECT_FALSE(manager.MoveCurrentToolpathUp());
    EXPECT_TRUE(manager.MoveCurrentToolpathDown());
    EXPECT_EQ(Names(manager), L({"B", "A", "C"}));
    // The index follows the moved toolpath: A goes from 0 to 1 and stays current.
    EXPECT_EQ(manager.GetCurrentIndex(), 1);
    EXPECT_TRUE(manager.MoveCurrentToolpathUp());
    EXPECT_EQ(Names(manager), L({"A", "B", "C"}));
    // Only the two successful moves notify; the refused one before them leaves no entry.
    EXPECT_EQ(monitor.Take(), L({"list", "list"}));
    manager.SetCurrentToolpath(2, false);
    EXPECT_FALSE(manager.MoveCurrentToolpathDown());
}

TEST_F(ManagerTest, VisibilityChangesNotify)
{
    Fill({"A", "B"});
    manager.SetToolpathVisible(0, true, true);
    // The toolpath was visible already, so setting the same state is a no-op even with redrawing
    // requested. The host log compared further down confirms it, as it holds the redraws of one
    // call only.
    EXPECT_TRUE(monitor.Take().isEmpty());
    host.previews = true;
    manager.SetToolpathVisible(0, false, true);
    EXPECT_EQ(monitor.Take(), L({"changed:A"}));
    EXPECT_EQ(host.log, L({"redraw-3d", "redraw-2d"}));
    EXPECT_EQ(manager.GetNumVisibleToolpaths(), 1);
    manager.SetToolpathVisibleByUUID(manager.GetToolpath(0)->GetUUID(), true, false);
    EXPECT_EQ(monitor.Take(), L({"changed:A"}));

    EXPECT_TRUE(manager.SetAllToolpathsVisible(false, false));
    // Changing all of them sends a single list notification instead of one change for each
    // toolpath.
    EXPECT_EQ(monitor.Take(), L({"list"}));
    EXPECT_EQ(manager.GetNumVisibleToolpaths(), 0);
    manager.HideAllToolpaths();
    // Everything is hidden already, so hiding again does nothing.
    EXPECT_TRUE(monitor.Take().isEmpty());
    manager.SetAllToolpathsVisible(true, false);
    monitor.Take();
    host.log.clear();
    manager.HideAllToolpaths();
    EXPECT_EQ(monitor.Take(), L({"list"}));
    EXPECT_EQ(host.log, L({"redraw-3d", "redraw-2d"}));
}

TEST_F(ManagerTest, SetCurrentSelectsTheSourceVectors)
{
    Fill({"A"});
    manager.GetToolpath(0)->SetEntityGroup(new veEntityGroup);
    manager.SetCurrentToolpath(0, true);
    // The toolpath at index 0 was current before the call, yet it is announced again: the call
    // does not compare the new index with the old one.
    EXPECT_EQ(monitor.Take(), L({"current:A"}));
    EXPECT_EQ(host.log, L({"select-group", "select-tool", "reset-drawing-tab", "redraw-tab"}));
    host.log.clear();
    // An index past the end is ignored and none of the selection steps reach the host.
    manager.SetCurrentToolpath(7, true);
    EXPECT_TRUE(host.log.isEmpty());
}

// --- naming ------------------------------------------------------------------------------------------------------

TEST_F(ManagerTest, MakeUniqueName)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> taken;
        const char* want;
    };
    // A trailing number in brackets is raised by one even if the name is free, so "X [3]" gives "X
    // [4]"; without a number counting starts at 1. Taken names are compared without regard to
    // case: "x [1]" blocks "X [1]". Brackets holding no digits are ordinary text and get a suffix
    // of their own. Blanks before the number shrink to one, so "Pocket   [12]" gives "Pocket
    // [13]", and "[7]" has an empty base, which leaves " [8]" with its leading blank.
    const Case cases[] = {
        {"X", {}, "X [1]"},
        {"X", {"x [1]"}, "X [2]"},
        {"X [3]", {}, "X [4]"},
        {"X [3]", {"X [4]", "X [5]"}, "X [6]"},
        {"X [a]", {}, "X [a] [1]"},
        {"X []", {}, "X [] [1]"},
        {"Pocket   [12]", {}, "Pocket [13]"},
        {"[7]", {}, " [8]"},
    };
    for (const Case& c : cases) {
        // A fresh manager for each case, so that names from one case do not count as taken in the
        // next.
        mcToolpathManager m;
        for (const char* n : c.taken)
            m.AddToolpath(Make(QString::fromUtf8(n)));
        std::unique_ptr<mcToolpath> t(Make(QString::fromUtf8(c.name)));
        m.MakeUniqueName(t.get());
        EXPECT_EQ(t->GetName(), QString::fromUtf8(c.want)) << c.name;
    }

    // A hundred numbers taken: the name stays.
    mcToolpathManager m;
    // Takes "Y [1]" to "Y [100]". The search then gives up and leaves the name as it was, so
    // callers cannot rely on the result being unique.
    for (int i = 1; i <= 100; ++i)
        m.AddToolpath(Make(QStringLiteral("Y [%1]").arg(i)));
    std::unique_ptr<mcToolpath> t(Make(QStringLiteral("Y")));
    m.MakeUniqueName(t.get());
    EXPECT_EQ(t->GetName(), QStringLiteral("Y"));
}

// --- copying -----------------------------------------------------------------------------------------------------

TEST_F(ManagerTest, CopyOfOneMemberCopiesTheWholeGroupAfterItsLast)
{
    Fill({"A"});
    const UUID group = NewId();
    for (const char* n : {"G1", "G2"}) {
        mcToolpath* t = Make(QString::fromUtf8(n));
        t->SetAssociationUUID(group);
        manager.AddToolpath(t);
    }
    Fill({"B"});
    mcToolpath* g3 = Make(QStringLiteral("G3"));
    g3->SetAssociationUUID(group);
    manager.AddToolpath(g3);
    Fill({"C"});
    // A, G1, G2, B, G3, C
    mcToolpath* first = manager.CopyToolpath(manager.GetToolpath(2)->GetUUID(), false, true);
    ASSERT_TRUE(first);
    // The copy was asked for G2 alone. All three members are copied in list order and placed
    // behind G3 at index 4, which puts them at 5 to 7 and moves C to 8.
    EXPECT_EQ(Names(manager), L({"A", "G1", "G2", "B", "G3", "G1 [1]", "G2 [1]", "G3 [1]", "C"}));
    EXPECT_EQ(monitor.Take(), L({"added:G1 [1]", "added:G2 [1]", "added:G3 [1]", "list"}));
    // The return value is the copy of the group's first member, not of the toolpath that was
    // named, and that copy becomes current.
    EXPECT_EQ(first, manager.GetToolpath(5));
    EXPECT_EQ(manager.GetCurrentIndex(), 5);
    const UUID copies = first->GetAssociationUUID();
    // The copies share a new association UUID. With the old one they would join the source group
    // and be edited or replaced along with it.
    EXPECT_FALSE(utUuidEqual(&copies, &group));
    EXPECT_EQ(manager.CountAssociatedToolpaths(copies), 3);
    EXPECT_EQ(manager.CountAssociatedToolpaths(group), 3);
    EXPECT_EQ(manager.GetAssociatedToolpath(copies, 2)->GetName(), QStringLiteral("G3 [1]"));
    EXPECT_FALSE(utUuidEqual(&first->GetUUID(), &manager.GetToolpath(1)->GetUUID()));
    EXPECT_EQ(MovesOf(*first), MovesOf(*manager.GetToolpath(1)));
    EXPECT_TRUE(manager.CheckTextureSlots());
    EXPECT_EQ(manager.FindFirstAssociated(copies), 5);
    EXPECT_EQ(manager.FindLastAssociated(copies), 7);
    // For an unknown association the last index of the list is returned, 8 of nine toolpaths, not
    // -1. The result alone does not show that a member was found.
    EXPECT_EQ(manager.FindLastAssociated(NewId()), 8);
}

TEST_F(ManagerTest, CopyOfAStandaloneToolpath)
{
    Fill({"A", "B"});
    mcToolpath* copy = manager.CopyToolpathAt(0);
    ASSERT_TRUE(copy);
    EXPECT_EQ(Names(manager), L({"A", "A [1]", "B"}));
    // A toolpath without a group does not gain one by being copied.
    EXPECT_FALSE(copy->HasAssociationUUID());
    EXPECT_EQ(manager.GetCurrentIndex(), 1);
    ASSERT_TRUE(manager.CopyToolpath(manager.GetToolpath(0)->GetUUID(), true, false));
    // With both flags the other way round from the group copy above, the copy goes to the end of
    // the list and keeps the name "A" unchanged, so names can occur twice.
    EXPECT_EQ(Names(manager), L({"A", "A [1]", "B", "A"}));
    EXPECT_EQ(manager.GetCurrentIndex(), 3);
    EXPECT_EQ(manager.CopyToolpathAt(9), nullptr);

    // An imported toolpath made from one object asks the document for its outline.
    auto* group = new veEntityGroup;
    // Exactly one object in the group, together with the imported marker set below, is the
    // condition this case covers.
    group->m_ids = {NewId()};
    manager.GetToolpath(2)->SetEntityGroup(group);
    manager.GetToolpath(2)->SetString(QStringLiteral("ImportedToolpath"), QStringLiteral("MGX_Toolpath"));
    host.log.clear();
    manager.CopyToolpathAt(2);
    // The outline request comes before the other host calls made for the copy.
    EXPECT_EQ(host.log.front(), QStringLiteral("copy-outline"));
}

// --- texture slots -----------------------------------------------------------------------------------------------

TEST_F(ManagerTest, TheTwoHundredFiftySixthToolpathGetsSlotZero)
{
    mcToolpathManager m;
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(m.AddToolpath(new mcToolpath(QStringLiteral("T%1").arg(i), nullptr, TestSetup(), nullptr)));
    // The first 255 toolpaths get slots 1 to 255 in order. The next finds none free and gets 0,
    // which the slot check accepts as long as the table is full.
    EXPECT_EQ(m.GetToolpath(254)->GetSimulationTextureSlot(), 255);
    EXPECT_EQ(m.GetToolpath(255)->GetSimulationTextureSlot(), 0);
    EXPECT_TRUE(m.CheckTextureSlots());
    // Freeing one slot gives it to the next toolpath added.
    m.DeleteToolpathAt(10);
    EXPECT_TRUE(m.AddToolpath(new mcToolpath(QStringLiteral("New"), nullptr, TestSetup(), nullptr)));
    // Index 10 held slot 11. The new toolpath receives it on being added, while the earlier one
    // with slot 0 is not given the freed slot.
    EXPECT_EQ(m.GetToolpath(255)->GetSimulationTextureSlot(), 11);
}

TEST_F(ManagerTest, CheckTextureSlotsRepairsADamagedTable)
{
    Fill({"A", "B", "C"});
    manager.GetToolpath(2)->SetSimulationTextureSlot(1); // a duplicate of A's
    // False means that something had to be repaired, and the repair is done in the same call,
    // which is why a second call returns true. A comes first and keeps slot 1; C moves to 3.
    EXPECT_FALSE(manager.CheckTextureSlots());
    EXPECT_EQ(manager.GetToolpath(0)->GetSimulationTextureSlot(), 1);
    EXPECT_EQ(manager.GetToolpath(1)->GetSimulationTextureSlot(), 2);
    EXPECT_EQ(manager.GetToolpath(2)->GetSimulationTextureSlot(), 3);
    EXPECT_TRUE(manager.CheckTextureSlots());

    manager.GetToolpath(1)->SetSimulationTextureSlot(0); // a toolpath without a slot
    EXPECT_FALSE(manager.CheckTextureSlots());
    EXPECT_EQ(manager.GetToolpath(1)->GetSimulationTextureSlot(), 2);

    manager.GetToolpath(2)->SetSimulationTextureSlot(200); // a slot the table does not know
    EXPECT_FALSE(manager.CheckTextureSlots());
    EXPECT_EQ(manager.GetToolpath(2)->GetSimulationTextureSlot(), 200);
    // Here the toolpath's value wins over the table: 200 is unique and in range, so the table
    // marks it as used and releases 3, which nobody holds any more.
    EXPECT_EQ(manager.GetTextureSlotTable()[200], 1);
    EXPECT_EQ(manager.GetTextureSlotTable()[3], 0);
    EXPECT_TRUE(manager.CheckTextureSlots());
}

// --- archive ------------------------------------------------------------------------------------------------------

TEST_F(ManagerTest, ArchiveRoundTripAndDuplicateUuids)
{
    Fill({"A", "B", "C"});
    manager.SetCurrentToolpath(1, false);
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        manager.Serialize(ar);
        // The archive has to be closed before the file is rewound and read back.
        ar.Close();
    }
    file.SeekToBegin();
    mcToolpathManager back;
    RecordingMonitor seen(&back);
    {
        fwArchive ar(&file, fwArchive::load);
        back.Serialize(ar);
    }
    EXPECT_EQ(Names(back), L({"A", "B", "C"}));
    EXPECT_EQ(back.GetCurrentIndex(), 1);
    // Loading announces each toolpath just as adding does. The stored current index is restored as
    // well, but without a notification of its own.
    EXPECT_EQ(seen.Take(), L({"added:A", "list", "added:B", "list", "added:C", "list"}));
    EXPECT_EQ(back.GetTextureSlotTable(), manager.GetTextureSlotTable());

    // Two different records with the same UUID: the second is skipped (and not leaked).
    fwMemFile dup;
    {
        fwArchive ar(&dup, fwArchive::store);
        std::unique_ptr<mcToolpath> one(Make(QStringLiteral("One"))), two(Make(QStringLiteral("Two")));
        two->SetUUID(one->GetUUID());
        // The layout written by hand: version 1, then the number of records, then the records and
        // a closing integer. The number counts the duplicate too, since it says how many records
        // to read, not how many are kept.
        ar << int32_t(1) << int32_t(2);
        ar.WriteObject(one.get());
        ar.WriteObject(two.get());
        ar << int32_t(0);
        ar.Close();
    }
    dup.SeekToBegin();
    mcToolpathManager m;
    {
        fwArchive ar(&dup, fwArchive::load);
        m.Serialize(ar);
    }
    EXPECT_EQ(Names(m), L({"One"}));
}

// A damaged file may name a skipped record again by reference: the reference must not reach a deleted toolpath.
TEST_F(ManagerTest, ArchiveReferenceToASkippedDuplicateIsRefused)
{
    fwMemFile dup;
    {
        fwArchive ar(&dup, fwArchive::store);
        std::unique_ptr<mcToolpath> one(Make(QStringLiteral("One"))), two(Make(QStringLiteral("Two")));
        two->SetUUID(one->GetUUID());
        // The count of 3 includes the back-reference, which is read like a record of its own.
        ar << int32_t(1) << int32_t(3);
        ar.WriteObject(one.get());
        ar.WriteObject(two.get());
        ar.WriteObject(two.get()); // a back-reference to the skipped record
        ar << int32_t(0);
        ar.Close();
    }
    dup.SeekToBegin();
    mcToolpathManager m;
    {
        fwArchive ar(&dup, fwArchive::load);
        m.Serialize(ar);
    }
    EXPECT_EQ(Names(m), L({"One"}));
}

TEST_F(ManagerTest, ArchiveRefusesLaterVersionsAndBadCounts)
{
    // Loads a manager from raw bytes and returns the text of the exception, or "no error" if
    // loading succeeds. The bytes are little-endian 32-bit values, the version first and then the
    // count.
    auto read = [](std::vector<uint8_t> bytes) -> std::string {
        fwMemFile f(std::move(bytes));
        fwArchive ar(&f, fwArchive::load);
        mcToolpathManager m;
        try {
            m.Serialize(ar);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_EQ(read({3, 0, 0, 0, 0, 0, 0, 0}), "mcToolpathManager::Serialize - wrong version");
    // The count is 0x7FFFFFFF, or 2147483647. It is refused as a count, before any record is read.
    EXPECT_EQ(read({2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}), "mcToolpathManager::Serialize - invalid count");
    // One record is promised but the file ends there. Only the fact of an error is checked, since
    // its text comes from further down.
    EXPECT_NE(read({2, 0, 0, 0, 1, 0, 0, 0}), "no error");
}

// --- depth check ---------------------------------------------------------------------------------------------

TEST_F(ManagerTest, CheckToolpathDepthsNamesTheToolpathsThatCutThrough)
{
    // An empty list gives no message.
    manager.CheckToolpathDepths(true);
    EXPECT_TRUE(messages.messages.empty());

    Fill({"Shallow"});
    manager.AddToolpath(MakeSquareToolpath(QStringLiteral("Deep"), 12.0).release());
    manager.CheckToolpathDepths(true);
    ASSERT_EQ(messages.messages.size(), 1u);
    // With true the message is the fixed text from the string table, which does not name the
    // toolpaths; with false the detailed list is built.
    EXPECT_EQ(messages.messages[0].text, kfxLoadString(237));
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("Os valores da Definição do Material mudaram")));

    messages.messages.clear();
    manager.CheckToolpathDepths(false);
    ASSERT_EQ(messages.messages.size(), 1u);
    // The material is 10.0 mm thick. Deep reaches 12.0 mm and is listed with its depth, while
    // Shallow stays within the material and does not appear.
    const QString want =
        QStringLiteral("<h2><font color='maroon'>AVISO - A ferramenta vai  <b>atravessar</b> o material</font></h2>"
                       "<br><hr><br>\nA profundidade da ferramenta excede a espessura do material de 10.0 mm\n"
                       "nos seguintes percursos ....\n\n"
                       "<font color='red'>Deep</font> corta até á profundidade de 12.0 mm\n"
                       "\n\nSe não recalcular estes percursos, arrisca-se a danificar a mesa de suporte da máquina.");
    EXPECT_EQ(messages.messages[0].text, want);

    // An unset block has no bottom: nothing is reported (every toolpath would be otherwise).
    messages.messages.clear();
    // A copy, because the getter returns a reference to the one shared block. It is put back
    // before the rotary case, which needs the block, and before other tests run.
    const mcMaterialBlock saved = mcGetMaterialBlock();
    mcGetMaterialBlock() = mcMaterialBlock();
    manager.CheckToolpathDepths(false);
    EXPECT_TRUE(messages.messages.empty());
    mcGetMaterialBlock() = saved;

    // With rotary wrapping on nothing is checked.
    messages.messages.clear();
    // Deep is still in the list and the block is restored, so the silence that follows comes from
    // the wrapping alone.
    ASSERT_TRUE(SetRotaryWrap(RW_WRAP_X, &mcGetMaterialBlock(), 0.0));
    manager.CheckToolpathDepths(false);
    EXPECT_TRUE(messages.messages.empty());
}

// --- editing, recalculating, simulating ----------------------------------------------------------------------

TEST_F(ManagerTest, EditOpensTheFormNamedByTheToolpath)
{
    Fill({"A"});
    mcToolpath* t = manager.GetToolpath(0);
    struct Case
    {
        const char* dialog;
        // The value -2 exists only in this table and means that no parameter is written, so the
        // default is exercised.
        int operationType; // -2: none stored
        const char* want;
    };
    // The older name Machine2dDialog stands for two forms: operation type 0 opens the profile
    // form, while 3 or a missing type opens the pocket form.
    const Case cases[] = {
        {"uiDrillForm", -2, "form:uiDrillForm:A:278:355:278"},
        {"KerfixFlatToolpathDialog", -2, "form:KerfixFlatToolpathDialog:A:250:117:250"},
        {"uiProfileMachineForm", -2, "form:uiProfileMachineForm:A:-1:-1:-1"},
        {"uiPocketMachineForm", -2, "form:uiPocketMachineForm:A:277:-1:-1"},
        {"uiQuickEngraveDialog", -2, "form:uiQuickEngraveDialog:A:427:497:277"},
        {"uiFlutingForm", -2, "form:uiFlutingForm:A:565:707:565"},
        {"Machine2dDialog", 0, "form:uiProfileMachineForm:A:-1:-1:-1"},
        {"Machine2dDialog", 3, "form:uiPocketMachineForm:A:277:-1:-1"},
        {"Machine2dDialog", -2, "form:uiPocketMachineForm:A:277:-1:-1"},
    };
    for (const Case& c : cases) {
        // Clears what the previous case stored. Otherwise the last case would find operation type
        // 3 left over and not test the missing parameter.
        t->GetParameterList().DeleteAll();
        t->SetString(QStringLiteral("EditingDialog"), QString::fromUtf8(c.dialog));
        if (c.operationType != -2)
            t->SetInt(QStringLiteral("OperationType"), c.operationType);
        host.log.clear();
        manager.EditToolpath(0);
        EXPECT_EQ(host.log, QStringList{QString::fromUtf8(c.want)}) << c.dialog;
    }
    // Editing also rewrites the stored name: the last case went in as Machine2dDialog and now
    // holds the form that was opened.
    EXPECT_EQ(t->GetString(QStringLiteral("EditingDialog"), QString(), false), QStringLiteral("uiPocketMachineForm"));

    t->SetString(QStringLiteral("EditingDialog"), QStringLiteral("SomethingElse"));
    host.log.clear();
    manager.EditToolpath(0);
    EXPECT_TRUE(host.log.isEmpty());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Unknown toolpath type (Error:134)"));

    // With the keys reported as held, the imported toolpath form opens although the stored name is
    // still the unknown one.
    host.shiftControl = true;
    manager.EditToolpath(0);
    EXPECT_EQ(host.log, QStringList{QStringLiteral("form:uiImportedToolpathForm:A:345:379:345")});
    host.shiftControl = false;

    host.log.clear();
    // Three conditions that make editing do nothing: the host is busy, there is no document, or
    // the index is out of range. Each flag is restored before the next so that they are tested one
    // at a time.
    host.working = true;
    manager.EditToolpath(0);
    host.working = false;
    host.document = false;
    manager.EditToolpath(0);
    host.document = true;
    manager.EditToolpath(4);
    EXPECT_TRUE(host.log.isEmpty());
}

TEST_F(ManagerTest, RecalculateDispatchesToTheFormsCalculator)
{
    Fill({"A"});
    mcToolpath* t = manager.GetToolpath(0);
    t->SetString(QStringLiteral("EditingDialog"), QStringLiteral("uiImportedToolpathForm"));
    EXPECT_FALSE(manager.RecalculateToolpath(t, nullptr));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Recalcular não é suportado para percursos importados"));

    t->SetString(QStringLiteral("EditingDialog"), QStringLiteral("Nonsense"));
    EXPECT_FALSE(manager.RecalculateToolpath(t, nullptr));
    // The earlier message is still in the sink, so the newest one is looked at.
    EXPECT_EQ(messages.messages.back().text, QStringLiteral("Unknown toolpath type (Error:1035)"));

    t->SetString(QStringLiteral("EditingDialog"), QStringLiteral("Machine2dDialog"));
    t->SetInt(QStringLiteral("OperationType"), 0);
    host.log.clear();
    EXPECT_TRUE(manager.RecalculateToolpath(t, nullptr));
    // The setup is validated before the calculator is called, and Machine2dDialog is resolved to a
    // form in the same way as for editing.
    EXPECT_EQ(host.log, L({"validate-setup", "recalc:uiProfileMachineForm:A"}));
}

TEST_F(ManagerTest, RecalculateAllTakesTheFirstOfEachGroup)
{
    Fill({"A"});
    const UUID group = NewId();
    for (const char* n : {"G1", "G2"}) {
        mcToolpath* t = Make(QString::fromUtf8(n));
        t->SetAssociationUUID(group);
        manager.AddToolpath(t);
    }
    Fill({"Bad"});
    for (int i = 0; i < manager.GetCount(); ++i)
        manager.GetToolpath(i)->SetString(QStringLiteral("EditingDialog"), QStringLiteral("uiDrillForm"));
    // Index 3 is Bad. Imported toolpaths cannot be recalculated, which makes this one the failure
    // of the run.
    manager.GetToolpath(3)->SetString(QStringLiteral("EditingDialog"), QStringLiteral("uiImportedToolpathForm"));
    host.log.clear();
    QString ok, failed;
    EXPECT_FALSE(manager.RecalculateAllToolpaths(ok, failed));
    // Each name ends with a line break. G2 is in neither text, because recalculating G1 stands for
    // the whole group.
    EXPECT_EQ(ok, QStringLiteral("A\nG1\n"));
    EXPECT_EQ(failed, QStringLiteral("Bad\n"));
    // Progress is shown once for the run. The last validation belongs to Bad, which is validated
    // but never reaches a calculator.
    EXPECT_EQ(host.log, L({"progress:A calcular", "validate-setup", "recalc:uiDrillForm:A", "validate-setup",
                           "recalc:uiDrillForm:G1", "validate-setup"}));
}

TEST_F(ManagerTest, SimulateClampsACopyWhenAskedTo)
{
    Fill({"A"});
    mcToolpath* t = manager.GetToolpath(0);
    EXPECT_FALSE(manager.SimulateToolpath(3, nullptr, nullptr, false));
    EXPECT_TRUE(manager.SimulateToolpath(0, nullptr, nullptr, false));
    ASSERT_EQ(host.simulatedMoves.size(), 8u);
    EXPECT_EQ(host.simulatedMoves[2].z, -1.0);

    // A lower limit for simulated depths: the move at z -1.0 is below -0.5 and is raised to -0.5.
    t->SetDouble(QStringLiteral("_SimulationMinZ"), -0.5);
    EXPECT_TRUE(manager.SimulateToolpath(0, nullptr, nullptr, false));
    EXPECT_EQ(host.simulatedMoves[2].z, -0.5);
    // The listed toolpath is untouched.
    EXPECT_EQ(RecordsOf(*t)[4]->m_endZ, -1.0f);
}

// --- monitors and association records -------------------------------------------------------------------------

TEST_F(ManagerTest, MonitorsAttachInOrderAndDetach)
{
    {
        RecordingMonitor second(&manager);
        EXPECT_EQ(manager.GetMonitorCount(), 2);
        manager.AddToolpath(Make(QStringLiteral("A")));
        EXPECT_EQ(second.Take(), L({"added:A", "list"}));
        // Detaching clears the monitor's own pointer as well as its entry in the manager, so it
        // can be attached again.
        second.Detach();
        EXPECT_EQ(second.GetManager(), nullptr);
        EXPECT_EQ(manager.GetMonitorCount(), 1);
        // Attached again so that the end of the scope tests the destructor, which has to take the
        // monitor off the list; the manager would otherwise keep a pointer to a destroyed object.
        second.Attach(&manager);
    }
    EXPECT_EQ(manager.GetMonitorCount(), 1);
    {
        // The reverse order of destruction: the manager goes first and must clear the monitor's
        // pointer, or the monitor's destructor would reach into a deleted manager.
        auto* own = new mcToolpathManager;
        RecordingMonitor orphan(own);
        delete own; // the manager lets its monitors go
        EXPECT_EQ(orphan.GetManager(), nullptr);
    }
}

TEST_F(ManagerTest, AssociationRecordsKeepTheObjectsTheGroupNames)
{
    Fill({"A"});
    mcToolpath* t = manager.GetToolpath(0);
    const UUID a = NewId(), b = NewId(), c = NewId();
    auto* group = new veEntityGroup;
    // Stored as c, a, the opposite of the order in which the ids are passed below, so the test
    // shows which order is kept.
    group->m_ids = {c, a};
    t->SetEntityGroup(group);
    mcToolpathAssociationData data(t, {a, b, c});
    ASSERT_TRUE(data.HasObjects());
    // The result is the passed list reduced to ids the group names, in the order passed: from a,
    // b, c and the group c, a come a and c.
    ASSERT_EQ(data.GetObjectIds().size(), 2u);
    EXPECT_TRUE(utUuidEqual(&data.GetObjectIds()[0], &a));
    EXPECT_TRUE(utUuidEqual(&data.GetObjectIds()[1], &c));

    mcToolpath lone;
    // A toolpath without an entity group names nothing, so no object is kept.
    EXPECT_FALSE(mcToolpathAssociationData(&lone, {a}).HasObjects());

    mcToolpathAssociationList list;
    const UUID assoc = NewId();
    // Set before the record is built, so that the record can be found by this association.
    t->SetAssociationUUID(assoc);
    list.Add(new mcToolpathAssociationData(t, {a}));
    list.Add(nullptr);
    // Null was ignored, not stored as an empty entry.
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(list.HasAssociation(assoc));
    EXPECT_FALSE(list.HasAssociation(NewId()));
}

} // namespace
