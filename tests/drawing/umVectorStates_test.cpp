/*
 * Drives the undo and redo states for vectors, groups, layers, selection and sheets through an
 * umUndoRedoManager on a small in-memory document. Each test pairs a state with an edit it makes
 * itself, hands the state to the manager and then checks ids, counts and geometry after Undo and
 * Redo. A state that needs the old situation is built before the edit, while a creation state is
 * built once the new object or layer is in place. Undo and redo may replace objects, so lookups
 * afterwards mostly go by id. The last parts of some tests provoke a failing undo, which empties
 * the history.
 */
#include "drawing/umLayerCreateState.h"
#include "drawing/umLayerDeleteState.h"
#include "drawing/umLayerVisibilityState.h"
#include "drawing/umSelectionState.h"
#include "drawing/umSheetCreateState.h"
#include "drawing/umUndoRedoManager.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/umVectorGroupState.h"
#include "drawing/umVectorLayerMoveState.h"
#include "drawing/umVectorModifyState.h"
#include "drawing/umVectorTransformState.h"
#include "drawing/umVectorUnGroupState.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadBitmapImage.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadDocument.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcCadModelPreviewTree.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcSelectionList.h"
#include "geometry/vdContour.h"
#include "machining/mcMaterialBlock.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The states reach layers and selection only through the document passed to Undo and Redo, so
// these two overrides are what connects them to the members the tests inspect.
class TestDocument : public vcCadDocument
{
public:
    vcCadLayerManager* GetLayerManager() override { return &layers; }
    vcSelectionList* GetSelection() override { return &selection; }
    vcCadLayerManager layers;
    vcSelectionList selection;
};

// Traces the rectangle anticlockwise from its lower left corner; the last LineTo returns to the
// start, which closes the outline. Box(2, 0, 3, 1) visits (2,0), (3,0), (3,1), (2,1), (2,0). The
// caller holds the result until a layer or group takes it.
vcCadContour* Box(double x0, double y0, double x1, double y1)
{
    auto* c = new vdContour(-1, 0.001);
    c->AppendPoint(x0, y0);
    c->LineTo(x1, y0);
    c->LineTo(x1, y1);
    c->LineTo(x0, y1);
    c->LineTo(x0, y0);
    return new vcCadContour(c);
}

// The offsets sit in the third component of the first two rows, so a point is treated as (x, y,
// 1): Move(3, 4) takes (0, 0) to (3, 4).
geMatrix3 Move(double dx, double dy)
{
    geMatrix3 m;
    m[0] = geVector3(1, 0, dx);
    m[1] = geVector3(0, 1, dy);
    m[2] = geVector3(0, 0, 1);
    return m;
}

// Starts each test with a and b on Cut and nothing on Other. Members are destroyed in reverse
// order, so the manager and its states go before the document they refer to.
class VectorStatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cut = new vcCadLayer(QStringLiteral("Cut"));
        other = new vcCadLayer(QStringLiteral("Other"));
        doc.layers.AddLayer(cut, -1);
        doc.layers.AddLayer(other, -1);
        a = Box(0, 0, 1, 1);
        b = Box(2, 0, 3, 1);
        cut->AddObject(a, false);
        cut->AddObject(b, false);
        // The ids are noted now because a and b may be deleted or replaced later, when asking the
        // pointers would no longer be allowed.
        aId = a->GetId();
        bId = b->GetId();
    }
    vcCadObject* Find(const UUID& id) { return doc.layers.FindObjectWithId(id); }
    // The caller owns the returned list but the list does not own its objects: tests drop it and
    // go on using a and b.
    vcCadObjectList* List(std::initializer_list<vcCadObject*> objects)
    {
        auto* list = new vcCadObjectList(false);
        for (vcCadObject* o : objects)
            list->AddTail(o);
        return list;
    }

    TestDocument doc;
    umUndoRedoManager manager;
    vcCadLayer* cut = nullptr;
    vcCadLayer* other = nullptr;
    vcCadContour* a = nullptr;
    vcCadContour* b = nullptr;
    UUID aId{}, bId{};
};

TEST_F(VectorStatesTest, CreateUndoneAndRedone)
{
    auto* made = Box(5, 5, 6, 6);
    made->AddTabAt(gePoint2(5.5, 5));
    cut->AddObject(made, false);
    const UUID id = made->GetId();
    auto* state = new umVectorCreateState(293, made);
    // The size is a fixed 28 plus 16 for each recorded object: 44 for one, and 28 + 32 for the two
    // objects in the delete test.
    EXPECT_EQ(state->GetMemorySize(), 28 + 16);
    manager.AddState(state);
    ASSERT_TRUE(manager.Undo(&doc));
    EXPECT_EQ(Find(id), nullptr);
    EXPECT_GT(state->GetMemorySize(), 44); // holds the redo snapshot now
    ASSERT_TRUE(manager.Redo(&doc));
    // Redo builds the contour anew from the snapshot, so it is fetched by id instead of through
    // made. The tab and layer id show that more than the outline survives.
    auto* back = fwDynamicCast<vcCadContour>(Find(id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetTabCount(), 1);
    EXPECT_EQ(back->GetLayerId(), cut->GetId());
    // Back at 44, so the snapshot taken by Undo is given up once Redo has used it.
    EXPECT_EQ(state->GetMemorySize(), 44);
}

TEST_F(VectorStatesTest, DeleteUndoneAndRedoneWithSelectionFlagCleared)
{
    std::unique_ptr<vcCadObjectList> list(List({a, b}));
    // Set before the state takes its snapshot, so the check after Undo proves that the selected
    // flag does not come back with the object.
    a->SetFlag(vcCadObject::kStateSelected, true);
    // The constructor writes the snapshot at once, so the state must be built while both objects
    // still exist.
    auto* state = new umVectorDeleteState(326, list.get());
    ASSERT_NE(state->GetUndoSnapshot(), nullptr);
    EXPECT_EQ(state->GetMemorySize(), 28 + 32 + int(state->GetUndoSnapshot()->GetLength()));
    // The snapshot: int 1, then the list as an object.
    const auto& data = state->GetUndoSnapshot()->Data();
    EXPECT_EQ(data[0], 1);
    // Bytes 0 to 3 hold the int, low byte first. The word 0xFFFF after it is the archive's tag for
    // a class that appears for the first time.
    EXPECT_EQ(data[4], 0xFF);
    EXPECT_EQ(data[5], 0xFF);
    list.reset();
    // RemoveObject only detaches an object from its layer; deleting it stays with the caller. The
    // drawing is then empty, and Undo can work from the snapshot alone.
    doc.layers.RemoveObject(a);
    doc.layers.RemoveObject(b);
    delete a;
    delete b;
    manager.AddState(state);
    ASSERT_EQ(*manager.GetUndoName(), QString("Apagar Vectores"));
    ASSERT_TRUE(manager.Undo(&doc));
    ASSERT_NE(Find(aId), nullptr);
    EXPECT_FALSE(Find(aId)->IsSelected());
    EXPECT_EQ(cut->GetCount(), 2);
    ASSERT_TRUE(manager.Redo(&doc));
    EXPECT_EQ(cut->GetCount(), 0);
    // A second Undo shows that Redo left the state with a usable snapshot, so the pair can be
    // repeated.
    ASSERT_TRUE(manager.Undo(&doc));
    EXPECT_EQ(cut->GetCount(), 2);
}

// The state stores a as it is before the move. Undo exchanges that version with the current one
// and Redo exchanges them back, so the left edge goes 10, 0, 10. Built after Transform, the state
// would have only the moved version to offer.
TEST_F(VectorStatesTest, ModifySwapsVersions)
{
    auto* state = new umVectorModifyState(299, a);
    a->Transform(Move(10, 0));
    manager.AddState(state);
    ASSERT_TRUE(manager.Undo(&doc));
    EXPECT_EQ(Find(aId)->GetBoundingBox().MinX(), 0.0);
    ASSERT_TRUE(manager.Redo(&doc));
    EXPECT_EQ(Find(aId)->GetBoundingBox().MinX(), 10.0);
}

// The objects stay in place and are transformed back, so a and b remain valid pointers throughout.
// The bottom of a goes 0, 4, 0, 4, and the left edge of b goes 2, 5 and back to 2.
TEST_F(VectorStatesTest, TransformAppliesTheInverse)
{
    std::unique_ptr<vcCadObjectList> list(List({a, b}));
    const geMatrix3 m = Move(3, 4);
    auto* state = new umVectorTransformState(302, list.get(), m);
    EXPECT_EQ(state->GetMemorySize(), 28 + 32 + 144);
    // AddState only records. The edit is made here by the test, and were it applied a second time
    // one Undo would not bring the boxes back to 0 and 2.
    list->Transform(m);
    manager.AddState(state);
    ASSERT_TRUE(manager.Undo(&doc));
    EXPECT_EQ(a->GetBoundingBox().MinY(), 0.0);
    EXPECT_EQ(b->GetBoundingBox().MinX(), 2.0);
    ASSERT_TRUE(manager.Redo(&doc));
    EXPECT_EQ(a->GetBoundingBox().MinY(), 4.0);
}

TEST_F(VectorStatesTest, GroupAndUngroupBothWays)
{
    // Group a and b as the document does: state first, then the group replaces them.
    std::unique_ptr<vcCadObjectList> list(List({a, b}));
    auto* group = new vcCadObjectGroup;
    // The state takes the group's id and the member list before anything moves. The list is
    // dropped right after, so the state cannot depend on it later.
    auto* groupState = new umVectorGroupState(306, group->GetId(), list.get());
    list.reset();
    // The members leave the layer before the group takes them, so no object sits in two
    // containers. Cut then holds the group alone.
    doc.layers.RemoveObject(a);
    doc.layers.RemoveObject(b);
    group->AddObject(a);
    group->AddObject(b);
    cut->AddObject(group, false);
    const UUID groupId = group->GetId();
    manager.AddState(groupState);
    ASSERT_TRUE(manager.Undo(&doc));
    EXPECT_EQ(Find(groupId), nullptr);
    EXPECT_NE(Find(aId), nullptr);
    EXPECT_EQ(cut->GetCount(), 2);
    ASSERT_TRUE(manager.Redo(&doc));
    // Undo removed the first group, so the pointer group is stale from here on. Redo brings a
    // group back under the same id, which is how it is found.
    auto* regrouped = fwDynamicCast<vcCadObjectGroup>(Find(groupId));
    ASSERT_NE(regrouped, nullptr);
    EXPECT_EQ(regrouped->GetCount(), 2);
    EXPECT_EQ(cut->GetCount(), 1);

    // Ungroup it.
    auto* ungroupState = new umVectorUnGroupState(307, regrouped, false);
    // The group leaves the layer first, Ungroup then puts its members there, and the emptied group
    // is deleted: the count on Cut goes 1, 0, 2.
    cut->RemoveObject(regrouped);
    ASSERT_TRUE(regrouped->Ungroup(cut, false, false, nullptr));
    delete regrouped;
    manager.AddState(ungroupState);
    EXPECT_EQ(cut->GetCount(), 2);
    ASSERT_TRUE(manager.Undo(&doc));
    EXPECT_EQ(cut->GetCount(), 1);
    ASSERT_NE(fwDynamicCast<vcCadObjectGroup>(Find(groupId)), nullptr);
    ASSERT_TRUE(manager.Redo(&doc));
    EXPECT_EQ(cut->GetCount(), 2);
    EXPECT_EQ(Find(groupId), nullptr);
}

// The outer group holds c and an inner group with a and b. Ungrouping in depth leaves three loose
// objects, Undo folds them into one, and Redo yields three again. The state and Ungroup get the
// same depth flag, as they must agree on which objects come out.
TEST_F(VectorStatesTest, DeepUngroupCollectsNestedMembers)
{
    auto* inner = new vcCadObjectGroup;
    auto* outer = new vcCadObjectGroup;
    doc.layers.RemoveObject(a);
    doc.layers.RemoveObject(b);
    inner->AddObject(a);
    inner->AddObject(b);
    auto* c = Box(4, 0, 5, 1);
    outer->AddObject(c);
    outer->AddObject(inner);
    cut->AddObject(outer, false);
    auto* state = new umVectorUnGroupState(308, outer, true);
    cut->RemoveObject(outer);
    outer->Ungroup(cut, true, false, nullptr);
    delete outer;
    ASSERT_EQ(cut->GetCount(), 3);
    manager.AddState(state);
    ASSERT_TRUE(manager.Undo(&doc));
    EXPECT_EQ(cut->GetCount(), 1);
    ASSERT_TRUE(manager.Redo(&doc));
    EXPECT_EQ(cut->GetCount(), 3);
}

TEST_F(VectorStatesTest, LayerMovesWholeAndPerObject)
{
    std::unique_ptr<vcCadObjectList> list(List({a, b}));
    // With both layers given, the whole list is recorded as going from Cut to Other.
    manager.AddState(new umVectorLayerMoveState(462, list.get(), cut, other));
    cut->MoveAllObjectsTo(other);
    ASSERT_TRUE(manager.Undo(&doc));
    EXPECT_EQ(cut->GetCount(), 2);
    ASSERT_TRUE(manager.Redo(&doc));
    EXPECT_EQ(other->GetCount(), 2);

    // Per object: a from Other, c from a third layer, both moved to Cut.
    auto* third = new vcCadLayer(QStringLiteral("Third"));
    doc.layers.AddLayer(third, -1);
    auto* c = Box(9, 9, 10, 10);
    third->AddObject(c, false);
    std::unique_ptr<vcCadObjectList> mixed(List({a, c}));
    // Given only the target, the state has to learn each object's former layer from the object
    // itself, so it must be built before the two moves. Undo can then send a to Other and c to
    // Third.
    manager.AddState(new umVectorLayerMoveState(462, mixed.get(), cut));
    other->MoveObjectTo(aId, cut);
    third->MoveObjectTo(c->GetId(), cut);
    ASSERT_TRUE(manager.Undo(&doc));
    EXPECT_EQ(other->GetCount(), 2);
    EXPECT_EQ(third->GetCount(), 1);
    ASSERT_TRUE(manager.Redo(&doc));
    // Only a and c were moved, so b remains on Other.
    EXPECT_EQ(cut->GetCount(), 2);

    // A former layer that is gone fails the state and gives up the history.
    doc.layers.RemoveLayer(third);
    delete third;
    EXPECT_FALSE(manager.Undo(&doc));
    // The earlier whole-layer move was still on the stack, yet the count is 0: one failing undo
    // drops the older states too.
    EXPECT_EQ(manager.GetUndoCount(), 0);
}

TEST_F(VectorStatesTest, FailedUndoLeavesTheDrawingAsItWas)
{
    // The objects of a create state are gone: nothing to snapshot, nothing changes.
    auto* state = new umVectorCreateState(293, a);
    doc.layers.RemoveObject(a);
    delete a;
    manager.AddState(state);
    EXPECT_FALSE(manager.Undo(&doc));
    EXPECT_EQ(cut->GetCount(), 1);

    // A modify state whose snapshot cannot be read keeps the current objects.
    auto* modify = new umVectorModifyState(299, b);
    // The cast gives write access to the state's own buffer. Changing its first byte turns the
    // leading int from 1 into 2, so reading fails before any object is rebuilt.
    auto& snapshot = const_cast<std::vector<uint8_t>&>(modify->GetUndoSnapshot()->Data());
    snapshot[0] = 2; // the lead must be 1
    manager.AddState(modify);
    EXPECT_FALSE(manager.Undo(&doc));
    // Comparing with the pointer, not just the id, shows that b was neither removed nor replaced
    // by a copy.
    EXPECT_EQ(Find(bId), b);
    EXPECT_EQ(manager.GetUndoCount(), 0);
    EXPECT_EQ(manager.GetRedoCount(), 0);
}

// Knows a single component, the one whose Data1 is 42, and counts removals so that a test can
// prove there were none. RenderPreview hands out a fixed 2 x 2 picture, enough for a preview to be
// built.
class NullTree : public vcCadModelPreviewTree
{
public:
    int removed = 0;
    bool HasNode(const UUID& id) const override { return id.Data1 == 42 && !gone; }
    void RemoveNode(const UUID&) override
    {
        ++removed;
        gone = true;
    }
    void SetNodeUUIDParameter(const UUID&, const char*, const UUID&) override {}
    bool GetPlacement(const UUID&, geMatrix3&) const override { return false; }
    void SetPlacement(const UUID&, const geMatrix3&) override {}
    std::unique_ptr<vcCadBitmapImage> RenderPreview(const UUID&, int, int, geBox2& box) override
    {
        QImage image(2, 2, QImage::Format_Indexed8);
        image.setColorCount(2);
        image.fill(1);
        box = geBox2(gePoint2(0, 0), gePoint2(2, 2));
        return std::make_unique<vcCadBitmapImage>(image);
    }
    void UpdateComponentModel() override {}
    bool IsDocumentClosing() const override { return false; }
    void ComponentPreviewChanged(const UUID&) override {}
    bool gone = false;
};

// Destroying a preview normally removes its component from the tree. Undoing the creation destroys
// the preview too, but Redo needs the node again, so the link has to be cut first. ClearAll is
// checked as well, since it destroys the stored states.
TEST_F(VectorStatesTest, UndoNeverDeletesAComponent)
{
    NullTree tree;
    vcCadModelPreviewTree::SetCurrent(&tree);
    UUID node{};
    node.Data1 = 42;
    auto* preview = new vcCadModelPreview(node);
    other->AddObject(preview, false);
    const UUID id = preview->GetId();
    manager.AddState(new umVectorCreateState(619, preview));
    ASSERT_TRUE(manager.Undo(&doc));
    EXPECT_EQ(tree.removed, 0);
    ASSERT_TRUE(manager.Redo(&doc));
    auto* back = fwDynamicCast<vcCadModelPreview>(Find(id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetComponentId(), node);
    manager.ClearAll();
    EXPECT_EQ(tree.removed, 0);
    // The tree is a local, while the document in the fixture still holds the preview and is
    // destroyed later. Without this reset the current tree would be a dangling pointer by then.
    vcCadModelPreviewTree::SetCurrent(nullptr);
}

TEST_F(VectorStatesTest, LayerCreateDeleteAndVisibility)
{
    auto* made = new vcCadLayer(QStringLiteral("New"));
    doc.layers.AddLayer(made, 1);
    const UUID madeId = made->GetId();
    manager.AddState(new umLayerCreateState(457, made));
    ASSERT_TRUE(manager.Undo(&doc));
    EXPECT_EQ(doc.layers.GetLayerWithId(madeId), nullptr);
    ASSERT_TRUE(manager.Redo(&doc));
    EXPECT_EQ(doc.layers.GetLayerIndex(madeId), 1);

    // Deleting an empty layer: undo puts it back at its position.
    vcCadLayer* layer = doc.layers.GetLayerWithId(madeId);
    // Built before RemoveLayer, while the manager can still tell the layer's position.
    manager.AddState(new umLayerDeleteState(458, layer, &doc.layers));
    doc.layers.RemoveLayer(layer);
    delete layer;
    ASSERT_TRUE(manager.Undo(&doc));
    EXPECT_EQ(doc.layers.GetLayerIndex(madeId), 1);
    ASSERT_TRUE(manager.Redo(&doc));
    EXPECT_EQ(doc.layers.GetLayerWithId(madeId), nullptr);

    manager.AddState(new umLayerVisibilityState(462, other));
    other->SetVisible(false);
    ASSERT_TRUE(manager.Undo(&doc));
    EXPECT_TRUE(other->IsVisible());
    ASSERT_TRUE(manager.Redo(&doc));
    EXPECT_FALSE(other->IsVisible());

    // Undo of a creation whose layer holds objects fails, keeps the layer and clears the history.
    manager.AddState(new umLayerCreateState(457, cut));
    EXPECT_FALSE(manager.Undo(&doc));
    EXPECT_NE(doc.layers.GetLayerWithId(cut->GetId()), nullptr);
    EXPECT_EQ(manager.GetUndoCount() + manager.GetRedoCount(), 0);
}

// The state remembers the selection at the time it is built, here a. Undo replaces the later
// selection of b with it. The size stays at 28, with nothing added for the remembered object.
TEST_F(VectorStatesTest, SelectionStateSelectsAgain)
{
    doc.selection.Add(a, true, false);
    auto* state = new umSelectionState(295, &doc);
    doc.selection.Clear();
    doc.selection.Add(b, true, false);
    manager.AddState(state);
    ASSERT_TRUE(manager.Undo(&doc));
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    EXPECT_TRUE(manager.Redo(&doc));
    EXPECT_EQ(state->GetMemorySize(), 28);
}

TEST_F(VectorStatesTest, SheetLayoutUndoneAndLaidOutAgainOverTheBlock)
{
    // The state is given only the number of sheets, so the material block must be set up
    // beforehand for Redo to lay out four sheets again.
    ASSERT_TRUE(mcGetMaterialBlock().SetBlock(true, 100, 50, 10, BLC, gePoint2(0, 0), Z_TOP));
    doc.layers.SetupSheets(4, geBox2(gePoint2(0, 0), gePoint2(100, 50)), false);
    auto* offSheet = Box(300, 0, 301, 1);
    cut->AddObject(offSheet, false);
    offSheet->SetSheetIndex(2);
    manager.AddState(new umSheetCreateState(471, 4));
    ASSERT_TRUE(manager.Undo(&doc));
    EXPECT_EQ(doc.layers.GetSheetManager().GetSheetCount(), 1);
    EXPECT_EQ(cut->GetCount(), 2); // the object of sheet 2 is gone
    ASSERT_TRUE(manager.Redo(&doc));
    EXPECT_EQ(doc.layers.GetSheetManager().GetSheetCount(), 4);
}

} // namespace
