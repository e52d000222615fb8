// Undo states of component models against the model manager's component tree (through the bridge the document
// installs), whose components carry real height models: creating a component (from the working model, with and
// without its preview), grouping and ungrouping, and the failures that leave the drawing and the tree as they were.

#include "app/KorvaneComponentBridge.h"
#include "app/KorvaneModelManager.h"
#include "drawing/umComponentCreate.h"
#include "drawing/umComponentGroupState.h"
#include "drawing/umComponentModelManager.h"
#include "drawing/umComponentUnGroupState.h"
#include "drawing/umUndoRedoManager.h"
#include "drawing/vcCadBitmapImage.h"
#include "drawing/vcCadDocument.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcCadModelPreviewTree.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcSelectionList.h"
#include "util/utUuid.h"
#include "view3d/cmGroupNode.h"
#include "view3d/cmInstanceNode.h"
#include "view3d/cmMeshModel.h"
#include "view3d/cmModelNode.h"
#include "view3d/rlfDrawableRelief.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Small enough to fill quickly; valid cell indices run from 0 to kCells - 1, and the tests read
// corners and inner cells of this grid.
constexpr int kCells = 16;
// The heights a component gives back come through its scale factor.
constexpr float kHeightTolerance = 1e-4f;

// The least document an undo state needs: it hands out its own layers and selection, so a test can
// look at both directly after an undo or redo.
class TestDocument : public vcCadDocument
{
public:
    vcCadLayerManager* GetLayerManager() override { return &layers; }
    vcSelectionList* GetSelection() override { return &selection; }
    // Nothing is drawn; the count shows that each successful undo or redo asks for exactly one
    // redraw.
    void RedrawViews(bool) override { ++redraws; }
    vcCadLayerManager layers;
    vcSelectionList selection;
    int redraws = 0;
};

// Counts the panel's refreshes.
class CountingPanel : public KorvaneComponentPanel
{
public:
    // The panel reports itself hidden, yet the tests still expect its refreshes.
    bool IsPanelVisible() const override { return false; }
    void RefreshPanel() override { ++refreshes; }
    void ShowPanel(bool) override {}
    int refreshes = 0;
};

// Counts the nodes the previews remove.
class CountingBridge : public KorvaneComponentBridge
{
public:
    using KorvaneComponentBridge::KorvaneComponentBridge;
    void RemoveNode(const UUID& node) override
    {
        // Counts and then forwards, so the tree behaves as it does with the plain bridge. TearDown
        // expects the count to be 0: code that deletes a preview while its component lives on has
        // to clear the preview's model id first.
        ++nodesRemovedByPreviews;
        KorvaneComponentBridge::RemoveNode(node);
    }
    int nodesRemovedByPreviews = 0;
};

// Wires a real component tree to a test document. The bridge over the tree is installed in two
// global places, as the component model manager the undo states ask and as the current tree of the
// previews, and TearDown takes it out of both.
class ComponentStatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cmMeshModel empty(kCells, kCells, kCells, kCells);
        // The working model starts with every height unset, so a test can tell heights given back
        // by an undo from an untouched model.
        empty.Fill(kUnsetHeight, true);
        ASSERT_TRUE(tree.SetWorkingModel(empty));
        tree.SetComponentPanel(&panel);
        layer = new vcCadLayer(QStringLiteral("Componentes"));
        doc.layers.AddLayer(layer, -1);
        umSetComponentModelManager(&bridge);
        vcCadModelPreviewTree::SetCurrent(&bridge);
    }
    void TearDown() override
    {
        // The order matters. The states go first, while the bridge is still installed, so a node
        // removed by a preview they delete is counted; the count is read before the layers and
        // their previews go.
        manager.ClearAll();
        EXPECT_EQ(bridge.nodesRemovedByPreviews, 0) << "an undo state deleted a preview still linked to its component";
        // Cleared before the layers are deleted, so that previews still linked to components have
        // no current tree to remove nodes from.
        vcCadModelPreviewTree::SetCurrent(nullptr);
        doc.layers.DeleteAllLayers();
        umSetComponentModelManager(nullptr);
        tree.SetComponentPanel(nullptr);
    }
    vcCadModelPreview* Preview(const UUID& id)
    {
        // Null when no layer holds the object, which the tests use as the sign that a preview is
        // out of the drawing.
        return fwDynamicCast<vcCadModelPreview>(doc.layers.FindObjectWithId(id));
    }
    cmInstanceNode* Instance(const UUID& id) { return fwDynamicCast<cmInstanceNode>(tree.FindNode(id)); }
    // The id of the node's group, nil at the top level.
    UUID ParentOf(const UUID& node)
    {
        // A node missing from the tree also gives nil, so a nil answer does not prove that the
        // node is there.
        const cmObjectNode* n = tree.FindNode(node);
        return n && n->parent && n->parent != &tree.GetRoot() ? n->parent->id : UUID{};
    }
    // Looks at the root's direct children only; a group nested in another is not listed.
    std::vector<cmGroupNode*> Groups()
    {
        std::vector<cmGroupNode*> groups;
        for (cmObjectNode* child : tree.GetRoot().GetChildren())
            if (auto* group = fwDynamicCast<cmGroupNode>(child))
                groups.push_back(group);
        return groups;
    }
    int InstanceCount(const cmGroupNode& group)
    {
        int count = 0;
        // Descends into groups, so nested instances count too. A child that is not an instance is
        // taken to be a group and dereferenced, so the tree may hold only these two kinds below
        // the root.
        for (const cmObjectNode* child : group.GetChildren())
            count += fwDynamicCast<cmInstanceNode>(child) ? 1 : InstanceCount(*fwDynamicCast<cmGroupNode>(child));
        return count;
    }
    const cmMeshModel* WorkingModel() const { return tree.PeekWorkingModel(); }
    // A component of a flat model at the height, with its preview on the layer.
    cmInstanceNode* Component(float height, vcCadLayer* on, vcCadModelPreview** previewOut = nullptr)
    {
        auto* model = new cmMeshModel(kCells, kCells, kCells, kCells);
        model->Fill(height, false);
        // The model node owns the mesh, so the mesh goes when the node does and must not be
        // deleted separately.
        auto* source = new cmModelNode(model, 0, /*ownsModel=*/true, QString());
        // The record comes before the instance, which refers to the model node by its id.
        EXPECT_TRUE(tree.AddModelRecord(source));
        auto* node = new cmInstanceNode(source->id, source, &tree);
        EXPECT_TRUE(tree.AddNode(node, true, nullptr));
        auto* preview = new vcCadModelPreview(node->id);
        // The link has to run both ways: the preview carries the component's id, and this
        // parameter on the node carries the preview's. umComponentCreate is given only the node,
        // not the preview.
        node->SetUUIDParameter(QString::fromLatin1(vcCadModelPreviewTree::kAssociatedPreview), preview->GetId());
        on->AddObject(preview, false);
        if (previewOut)
            *previewOut = preview;
        return node;
    }
    // Groups the components of the previews as the model manager does: previews out of the layer, the group
    // node, the group's preview, then the state.
    umComponentGroupState* Group(const std::vector<UUID>& previews, UUID* groupNode, UUID* groupPreview)
    {
        std::unique_ptr<vcCadObjectList> taken(doc.layers.CreateObjectListWithIds(previews));
        std::vector<UUID> components;
        // The components follow the order of the list taken from the layers, and that order
        // becomes the order of the state's components.
        for (POSITION pos = taken->GetHeadPosition(); pos;)
            components.push_back(static_cast<vcCadModelPreview*>(vcCadObjectList::GetNext(pos))->GetComponentId());
        *groupNode = bridge.GroupComponents(components, UUID{});
        // The group has to exist before its preview, which is built from the id the bridge
        // returned.
        auto* preview = new vcCadModelPreview(*groupNode);
        layer->AddObject(preview, false);
        *groupPreview = preview->GetId();
        // The list dies at the end of this function. Giving up ownership first keeps the child
        // previews alive, so that the undo can put them back on the layer.
        taken->SetOwning(false);
        return new umComponentGroupState(605, *groupPreview, *groupNode, taken.get());
    }

    KorvaneModelManager tree; // outside a job
    // Declared after the tree it refers to and before the manager. Members are destroyed in
    // reverse, so the manager goes first and the tree last.
    CountingBridge bridge{tree};
    CountingPanel panel;
    TestDocument doc;
    vcCadLayer* layer = nullptr;
    umUndoRedoManager manager;
};

TEST_F(ComponentStatesTest, CreateFromTheWorkingModelGivesTheHeightsBackAndTakesThemAgain)
{
    vcCadModelPreview* preview = nullptr;
    cmInstanceNode* node = Component(2.5f, layer, &preview);
    const UUID nodeId = node->id, modelId = node->GetReferencedId(), previewId = preview->GetId();
    // Selecting the preview lets the undo show that it takes the preview out of the selection as
    // well as off the layer.
    doc.selection.AddTail(preview);
    // The last argument says the component was made from the working model, so the undo has to
    // return its heights there.
    ASSERT_TRUE(manager.AddState(new umComponentCreate(619, node, true)));
    // Building the component may refresh the panel too, so only refreshes from here on are
    // measured.
    const int refreshes = panel.refreshes;

    // The second round shows that a redo leaves the state fit for another undo, with the same ids
    // for node, model and preview.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(manager.Undo(&doc));
        EXPECT_EQ(Instance(nodeId), nullptr);
        // The model node went with the state: no record is left.
        EXPECT_EQ(tree.FindRecord(modelId), nullptr);
        EXPECT_EQ(Preview(previewId), nullptr);
        EXPECT_EQ(doc.selection.GetCount(), 0);
        // The component's heights are back in the working model.
        EXPECT_NEAR(WorkingModel()->GetHeight(0, 0), 2.5f, kHeightTolerance);
        // The opposite corner as well, so that heights given back to only part of the grid would
        // be noticed.
        EXPECT_NEAR(WorkingModel()->GetHeight(kCells - 1, kCells - 1), 2.5f, kHeightTolerance);

        ASSERT_TRUE(manager.Redo(&doc));
        cmInstanceNode* back = Instance(nodeId);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetReferencedId(), modelId);
        EXPECT_FALSE(back->selected); // the working-model flag
        kmmObjectNode* record = tree.FindRecord(modelId);
        ASSERT_NE(record, nullptr);
        // Exactly one instance uses the model; a redo that counted its use twice would show 2
        // here.
        EXPECT_EQ(record->useCount, 1);
        // Compared without the wider tolerance, because this is the component's own model and not
        // heights that went through the scale factor.
        EXPECT_FLOAT_EQ(static_cast<cmModelNode*>(record->node.get())->GetModel()->GetHeight(7, 7), 2.5f);
        vcCadModelPreview* shown = Preview(previewId);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetComponentId(), nodeId);
        EXPECT_EQ(shown->GetLayerId(), layer->GetId());
        EXPECT_NE(shown->GetImage(), nullptr);
        // The preview was selected before the undo, but the redo does not restore that.
        EXPECT_FALSE(shown->IsSelected());
        // The working model is cleared again: the heights belong to the component.
        EXPECT_FLOAT_EQ(WorkingModel()->GetHeight(0, 0), kUnsetHeight);
    }
    // Every undo and redo refreshes the component panel.
    EXPECT_GE(panel.refreshes - refreshes, 4);
    // Two rounds of one undo and one redo each make four redraws.
    EXPECT_EQ(doc.redraws, 4);
}

TEST_F(ComponentStatesTest, CreateWithoutItsPreviewIsUndoneAllTheSame)
{
    vcCadModelPreview* preview = nullptr;
    cmInstanceNode* node = Component(1.0f, layer, &preview);
    const UUID nodeId = node->id;
    ASSERT_TRUE(manager.AddState(new umComponentCreate(619, node, false)));
    doc.layers.RemoveObject(preview);
    // The model id is cleared before the delete, because a preview deleted while still linked
    // removes its component from the tree, and the undo would then find no node.
    preview->ClearModelId();
    delete preview;

    ASSERT_TRUE(manager.Undo(&doc));
    EXPECT_EQ(Instance(nodeId), nullptr);
    // Not made from the working model: the working model is left alone.
    EXPECT_FLOAT_EQ(WorkingModel()->GetHeight(0, 0), kUnsetHeight);
    ASSERT_TRUE(manager.Redo(&doc));
    ASSERT_NE(Instance(nodeId), nullptr);
    // The redo brings back the component alone; it does not invent a preview for it.
    EXPECT_EQ(doc.layers.GetObjectCount(), 0);
}

TEST_F(ComponentStatesTest, CreateWhoseModelRecordHoldsNoNodeStaysInTheTree)
{
    vcCadModelPreview* preview = nullptr;
    cmInstanceNode* node = Component(4.0f, layer, &preview);
    const UUID nodeId = node->id, modelId = node->GetReferencedId(), previewId = preview->GetId();
    // Kept on the stack and called directly, without the undo manager, so the test reads the
    // state's own result.
    umComponentCreate state(619, node, true);
    // The record answers without its model node.
    kmmObjectNode* record = tree.FindRecord(modelId);
    ASSERT_NE(record, nullptr);
    // Only the node is moved out; the record stays in the tree with its use count, so the lookup
    // succeeds and the failure comes later in the undo.
    std::unique_ptr<cmObjectNode> kept = std::move(record->node);
    EXPECT_FALSE(state.Undo(&doc));
    // The same pointer as before, so the instance was kept or put back and not replaced by a copy.
    EXPECT_EQ(Instance(nodeId), node);
    EXPECT_EQ(record->useCount, 1);
    EXPECT_NE(Preview(previewId), nullptr);
    // The heights the undo began to give back are taken out of the working model again.
    EXPECT_FLOAT_EQ(WorkingModel()->GetHeight(3, 3), kUnsetHeight);
    // The instance still refers to this model node, so it goes back into its record before the
    // tree is torn down.
    record->node = std::move(kept);
}

TEST_F(ComponentStatesTest, CreateFailsWithoutTheNodeOrTheTree)
{
    cmInstanceNode* node = Component(1.0f, layer);
    umComponentCreate state(619, node, false);
    EXPECT_FALSE(state.Redo(&doc)) << "nothing to redo before an undo";
    // The node is gone from the tree.
    std::unique_ptr<cmObjectNode> gone(tree.DetachNode(node->id));
    // DetachNode hands the node to the caller, so the unique_ptr frees it while the state still
    // knows its id.
    ASSERT_NE(gone, nullptr);
    EXPECT_FALSE(state.Undo(&doc));
    EXPECT_EQ(state.GetSnapshot(), nullptr);
    // The state reports a fixed 68 here, after an undo that failed and left it without a snapshot.
    EXPECT_EQ(state.GetMemorySize(), 68);
    // With no component model manager installed the undo has to return false and not reach for a
    // tree.
    umSetComponentModelManager(nullptr);
    EXPECT_FALSE(state.Undo(&doc));
}

TEST_F(ComponentStatesTest, GroupUndoDissolvesTheGroupAndRedoMakesItWithTheSameId)
{
    std::vector<UUID> previews, components;
    for (float h : {1.0f, 2.0f, 3.0f}) {
        vcCadModelPreview* p = nullptr;
        components.push_back(Component(h, layer, &p)->id);
        previews.push_back(p->GetId());
    }
    UUID groupNode{}, groupPreview{};
    umComponentGroupState* state = Group(previews, &groupNode, &groupPreview);
    // The order of creation is kept, which lets the loops below pair previews[k] with
    // components[k].
    EXPECT_EQ(state->GetComponents(), components);
    ASSERT_TRUE(manager.AddState(state));
    // Three child previews have left the layer and the group's one has come in.
    EXPECT_EQ(doc.layers.GetObjectCount(), 1);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(manager.Undo(&doc));
        EXPECT_TRUE(Groups().empty());
        EXPECT_EQ(Preview(groupPreview), nullptr);
        for (size_t k = 0; k < previews.size(); ++k) {
            vcCadModelPreview* p = Preview(previews[k]);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->GetComponentId(), components[k]);
            // The image must be there again, not just the object, or the preview would come back
            // with nothing to show.
            EXPECT_NE(p->GetImage(), nullptr);
            const UUID parent = ParentOf(components[k]);
            EXPECT_TRUE(utUuidIsNil(&parent));
        }

        ASSERT_TRUE(manager.Redo(&doc));
        ASSERT_EQ(Groups().size(), 1u);
        // The same id on every redo matters, because the next undo has to find the group again in
        // the following round.
        EXPECT_EQ(Groups().front()->id, groupNode);
        for (const UUID& c : components)
            EXPECT_EQ(ParentOf(c), groupNode);
        vcCadModelPreview* g = Preview(groupPreview);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetComponentId(), groupNode);
        EXPECT_NE(g->GetImage(), nullptr);
        for (const UUID& p : previews)
            EXPECT_EQ(Preview(p), nullptr);
    }
    // Counted through all levels, so a component lost or doubled over the rounds would change the
    // 3.
    EXPECT_EQ(InstanceCount(tree.GetRoot()), 3);
}

TEST_F(ComponentStatesTest, UngroupUndoRegroupsInItsPlaceWithTheGroupsProperties)
{
    std::vector<UUID> previews, components;
    for (float h : {1.0f, 2.0f}) {
        vcCadModelPreview* p = nullptr;
        components.push_back(Component(h, layer, &p)->id);
        previews.push_back(p->GetId());
    }
    // A component before the group (which goes to the end): the undo puts the group back after it.
    const UUID before = Component(3.0f, layer)->id;
    const UUID group = bridge.GroupComponents(components, UUID{});
    ASSERT_FALSE(utUuidIsNil(&group));
    // An arbitrary value set before the state is built. The group made by the undo can show 7 only
    // if the state kept the old group's properties.
    tree.FindNode(group)->colour = 7;
    auto* groupPreview = new vcCadModelPreview(group);
    const UUID groupPreviewId = groupPreview->GetId();
    std::unique_ptr<vcCadObjectList> children(doc.layers.CreateObjectListWithIds(previews));
    // As the model manager ungroups: the state first, then the group dissolved and the children shown.
    UUID place{};
    // Read while the group still stands; once it is dissolved the tree can no longer tell its
    // place.
    tree.GetPreviousSibling(group, place);
    EXPECT_EQ(place, before);
    // Built before the ungrouping for the same reason: the state takes its properties from the
    // living group. It also receives the group's preview, which was never put on a layer.
    auto* state = new umComponentUnGroupState(606, groupPreview, children.get(), group, place);
    ASSERT_NE(state->GetProperties(), nullptr);
    ASSERT_TRUE(bridge.UngroupComponent(group));
    // The layer takes the children over in the next step, so the list must not delete them when it
    // goes out of scope.
    children->SetOwning(false);
    doc.layers.AddObjects(children.get(), false, true);
    ASSERT_TRUE(manager.AddState(state));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(manager.Undo(&doc));
        auto* g = fwDynamicCast<cmGroupNode>(tree.FindNode(group));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->parent, &tree.GetRoot());
        UUID previous{};
        tree.GetPreviousSibling(group, previous);
        // Being back in the tree is not enough: the group has to follow the same sibling as
        // before, since its place among the components is part of what the undo restores.
        EXPECT_EQ(previous, before);
        EXPECT_EQ(g->colour, 7);
        EXPECT_FALSE(g->box.IsInvalid()); // its box computed
        // The size is fatal, because the loop below indexes the children; their order must match
        // the original grouping too.
        ASSERT_EQ(g->GetChildren().size(), components.size());
        for (size_t k = 0; k < components.size(); ++k)
            EXPECT_EQ(g->GetChildren()[k]->id, components[k]);
        vcCadModelPreview* shown = Preview(groupPreviewId);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetComponentId(), group);
        EXPECT_EQ(Preview(previews[0]), nullptr);

        ASSERT_TRUE(manager.Redo(&doc));
        EXPECT_EQ(tree.FindNode(group), nullptr);
        const UUID parent = ParentOf(components[0]);
        EXPECT_TRUE(utUuidIsNil(&parent));
        EXPECT_EQ(Preview(groupPreviewId), nullptr);
        for (size_t k = 0; k < previews.size(); ++k) {
            ASSERT_NE(Preview(previews[k]), nullptr);
            EXPECT_EQ(Preview(previews[k])->GetComponentId(), components[k]);
        }
    }

    // With one child preview left the undo fails and nothing changes.
    vcCadObject* gone = doc.layers.RemoveObjectWithId(previews[1]);
    // Clears the link so that deleting the preview leaves its component in the tree. The undo then
    // fails for the missing preview and not for a missing component.
    static_cast<vcCadModelPreview*>(gone)->ClearModelId();
    delete gone;
    EXPECT_FALSE(manager.Undo(&doc));
    EXPECT_TRUE(Groups().empty());
    EXPECT_NE(Preview(previews[0]), nullptr);
    // The state was on the undo stack after the last redo, so 0 means that the manager does not
    // keep a state whose undo failed.
    EXPECT_EQ(manager.GetUndoCount(), 0);
}

TEST_F(ComponentStatesTest, GroupStatesFailWithoutATree)
{
    vcCadModelPreview* p = nullptr;
    Component(1.0f, layer, &p);
    vcCadModelPreview* q = nullptr;
    Component(2.0f, layer, &q);
    UUID groupNode{}, groupPreview{};
    // Not handed to the manager, so the test owns the state. It is destroyed before TearDown, with
    // the bridge installed, so the removal count there covers the previews it holds.
    std::unique_ptr<umComponentGroupState> state(Group({p->GetId(), q->GetId()}, &groupNode, &groupPreview));
    umSetComponentModelManager(nullptr);
    EXPECT_FALSE(state->Undo(&doc));
    // The tree comes back, so the next failure has another cause: the group itself is gone.
    umSetComponentModelManager(&bridge);
    // A dissolved group cannot be dissolved again by the undo: the drawing stays as it is.
    ASSERT_TRUE(bridge.UngroupComponent(groupNode));
    EXPECT_FALSE(state->Undo(&doc));
    EXPECT_NE(Preview(groupPreview), nullptr);
    // The failed undo must also leave the preview's link alone, even though the group it names is
    // no longer in the tree.
    EXPECT_EQ(Preview(groupPreview)->GetComponentId(), groupNode);
}

} // namespace
