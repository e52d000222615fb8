// Undo states of component models against kfxtool's component tree, whose components carry real height models:
// creating a component (from the working model, with and without its preview), grouping and ungrouping, and the
// failures that leave the drawing and the tree as they were.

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
#include "tools/kfxtool/kfxComponentTree.h"
#include "util/utUuid.h"
#include "view3d/cmMeshModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string KeyOf(const UUID& id)
{
    return kfxComponentTree::Key(id);
}

UUID NewId()
{
    UUID id{};
    utUuidCreate(&id);
    return id;
}

constexpr int kCells = 16;

class TestDocument : public vcCadDocument
{
public:
    vcCadLayerManager* GetLayerManager() override { return &layers; }
    vcSelectionList* GetSelection() override { return &selection; }
    void RedrawViews(bool) override { ++redraws; }
    vcCadLayerManager layers;
    vcSelectionList selection;
    int redraws = 0;
};

class ComponentStatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tree.working = std::make_unique<cmMeshModel>(kCells, kCells, kCells, kCells);
        tree.working->Fill(kUnsetHeight, true);
        layer = new vcCadLayer(QStringLiteral("Componentes"));
        doc.layers.AddLayer(layer, -1);
        umSetComponentModelManager(&tree);
        vcCadModelPreviewTree::SetCurrent(&tree);
    }
    void TearDown() override
    {
        manager.ClearAll();
        EXPECT_EQ(tree.nodesRemovedByPreviews, 0) << "an undo state deleted a preview still linked to its component";
        vcCadModelPreviewTree::SetCurrent(nullptr);
        doc.layers.DeleteAllLayers();
        umSetComponentModelManager(nullptr);
    }
    vcCadModelPreview* Preview(const UUID& id)
    {
        return fwDynamicCast<vcCadModelPreview>(doc.layers.FindObjectWithId(id));
    }
    UUID ParentOf(const UUID& node) { return tree.ParentOf(node); }
    // A component of a flat model at the height, with its preview on the layer.
    kfxInstanceNode* Component(float height, vcCadLayer* on, vcCadModelPreview** previewOut = nullptr)
    {
        auto model = std::make_unique<cmMeshModel>(kCells, kCells, kCells, kCells);
        model->Fill(height, false);
        kfxInstanceNode* node = tree.AddComponent(std::move(model));
        auto* preview = new vcCadModelPreview(node->id);
        node->preview = preview->GetId();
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
        for (POSITION pos = taken->GetHeadPosition(); pos;)
            components.push_back(static_cast<vcCadModelPreview*>(vcCadObjectList::GetNext(pos))->GetComponentId());
        *groupNode = tree.GroupComponents(components, UUID{});
        auto* preview = new vcCadModelPreview(*groupNode);
        layer->AddObject(preview, false);
        *groupPreview = preview->GetId();
        taken->SetOwning(false);
        return new umComponentGroupState(605, *groupPreview, *groupNode, taken.get());
    }

    kfxComponentTree tree;
    TestDocument doc;
    vcCadLayer* layer = nullptr;
    umUndoRedoManager manager;
};

TEST_F(ComponentStatesTest, CreateFromTheWorkingModelGivesTheHeightsBackAndTakesThemAgain)
{
    vcCadModelPreview* preview = nullptr;
    kfxInstanceNode* node = Component(2.5f, layer, &preview);
    const UUID nodeId = node->id, modelId = node->modelId, previewId = preview->GetId();
    doc.selection.AddTail(preview);
    ASSERT_TRUE(manager.AddState(new umComponentCreate(619, node, true)));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(manager.Undo(&doc));
        EXPECT_EQ(tree.Instance(nodeId), nullptr);
        EXPECT_EQ(tree.records[KeyOf(modelId)].node, nullptr);
        EXPECT_EQ(tree.records[KeyOf(modelId)].references, 0);
        EXPECT_EQ(Preview(previewId), nullptr);
        EXPECT_EQ(doc.selection.GetCount(), 0);
        // The component's heights are back in the working model.
        EXPECT_FLOAT_EQ(tree.working->GetHeight(0, 0), 2.5f);
        EXPECT_FLOAT_EQ(tree.working->GetHeight(kCells - 1, kCells - 1), 2.5f);

        ASSERT_TRUE(manager.Redo(&doc));
        kfxInstanceNode* back = tree.Instance(nodeId);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->modelId, modelId);
        EXPECT_FALSE(back->workingFlag);
        ASSERT_NE(tree.records[KeyOf(modelId)].node, nullptr);
        EXPECT_EQ(tree.records[KeyOf(modelId)].references, 1);
        EXPECT_FLOAT_EQ(tree.records[KeyOf(modelId)].node->model->GetHeight(7, 7), 2.5f);
        vcCadModelPreview* shown = Preview(previewId);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetComponentId(), nodeId);
        EXPECT_EQ(shown->GetLayerId(), layer->GetId());
        EXPECT_NE(shown->GetImage(), nullptr);
        EXPECT_FALSE(shown->IsSelected());
        // The working model is cleared again: the heights belong to the component.
        EXPECT_FLOAT_EQ(tree.working->GetHeight(0, 0), kUnsetHeight);
    }
    EXPECT_EQ(tree.panelRefreshes, 4);
    EXPECT_EQ(tree.compositeRebuilds, 4);
    EXPECT_EQ(doc.redraws, 4);
}

TEST_F(ComponentStatesTest, CreateWithoutItsPreviewIsUndoneAllTheSame)
{
    vcCadModelPreview* preview = nullptr;
    kfxInstanceNode* node = Component(1.0f, layer, &preview);
    const UUID nodeId = node->id;
    ASSERT_TRUE(manager.AddState(new umComponentCreate(619, node, false)));
    doc.layers.RemoveObject(preview);
    preview->ClearModelId();
    delete preview;

    ASSERT_TRUE(manager.Undo(&doc));
    EXPECT_EQ(tree.Instance(nodeId), nullptr);
    // Not made from the working model: the working model is left alone.
    EXPECT_FLOAT_EQ(tree.working->GetHeight(0, 0), kUnsetHeight);
    ASSERT_TRUE(manager.Redo(&doc));
    ASSERT_NE(tree.Instance(nodeId), nullptr);
    EXPECT_EQ(doc.layers.GetObjectCount(), 0);
}

TEST_F(ComponentStatesTest, CreateWhoseModelRecordHoldsNoNodeStaysInTheTree)
{
    vcCadModelPreview* preview = nullptr;
    kfxInstanceNode* node = Component(4.0f, layer, &preview);
    const UUID nodeId = node->id, modelId = node->modelId, previewId = preview->GetId();
    umComponentCreate state(619, node, true);
    tree.loseModelNodes = true;
    EXPECT_FALSE(state.Undo(&doc));
    EXPECT_EQ(tree.Instance(nodeId), node);
    EXPECT_EQ(tree.records[KeyOf(modelId)].references, 1);
    EXPECT_NE(Preview(previewId), nullptr);
    // The heights the undo began to give back are taken out of the working model again.
    EXPECT_FLOAT_EQ(tree.working->GetHeight(3, 3), kUnsetHeight);
}

TEST_F(ComponentStatesTest, CreateFailsWithoutTheNodeOrTheTree)
{
    kfxInstanceNode* node = Component(1.0f, layer);
    umComponentCreate state(619, node, false);
    EXPECT_FALSE(state.Redo(&doc)) << "nothing to redo before an undo";
    tree.instances.clear(); // the node is gone from the tree
    EXPECT_FALSE(state.Undo(&doc));
    EXPECT_EQ(state.GetSnapshot(), nullptr);
    EXPECT_EQ(state.GetMemorySize(), 68);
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
    EXPECT_EQ(state->GetComponents(), components);
    ASSERT_TRUE(manager.AddState(state));
    EXPECT_EQ(doc.layers.GetObjectCount(), 1);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(manager.Undo(&doc));
        EXPECT_TRUE(tree.groups.empty());
        EXPECT_EQ(Preview(groupPreview), nullptr);
        for (size_t k = 0; k < previews.size(); ++k) {
            vcCadModelPreview* p = Preview(previews[k]);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->GetComponentId(), components[k]);
            EXPECT_NE(p->GetImage(), nullptr);
            EXPECT_TRUE(utUuidIsNil(&tree.parents[KeyOf(components[k])]));
        }

        ASSERT_TRUE(manager.Redo(&doc));
        ASSERT_EQ(tree.groups.size(), 1u);
        ASSERT_EQ(tree.groups.count(KeyOf(groupNode)), 1u);
        for (const UUID& c : components)
            EXPECT_EQ(ParentOf(c), groupNode);
        vcCadModelPreview* g = Preview(groupPreview);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetComponentId(), groupNode);
        EXPECT_NE(g->GetImage(), nullptr);
        for (const UUID& p : previews)
            EXPECT_EQ(Preview(p), nullptr);
    }
    EXPECT_EQ(tree.instances.size(), 3u);
}

TEST_F(ComponentStatesTest, UngroupUndoRegroupsUnderTheParentWithTheGroupsProperties)
{
    std::vector<UUID> previews, components;
    for (float h : {1.0f, 2.0f}) {
        vcCadModelPreview* p = nullptr;
        components.push_back(Component(h, layer, &p)->id);
        previews.push_back(p->GetId());
    }
    const UUID parent = NewId();
    const UUID group = tree.GroupComponents(components, parent);
    tree.groups[KeyOf(group)].properties.colour = 7;
    auto* groupPreview = new vcCadModelPreview(group);
    const UUID groupPreviewId = groupPreview->GetId();
    std::unique_ptr<vcCadObjectList> children(doc.layers.CreateObjectListWithIds(previews));
    // As the model manager ungroups: the state first, then the group dissolved and the children shown.
    auto* state = new umComponentUnGroupState(606, groupPreview, children.get(), group, parent);
    ASSERT_NE(state->GetProperties(), nullptr);
    EXPECT_EQ(static_cast<const kfxNodeProperties*>(state->GetProperties())->mask, 0xFCEFu);
    EXPECT_TRUE(static_cast<const kfxNodeProperties*>(state->GetProperties())->reset);
    ASSERT_TRUE(tree.UngroupComponent(group));
    children->SetOwning(false);
    doc.layers.AddObjects(children.get(), false, true);
    ASSERT_TRUE(manager.AddState(state));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(manager.Undo(&doc));
        ASSERT_EQ(tree.groups.count(KeyOf(group)), 1u);
        const kfxComponentTree::Group& g = tree.groups[KeyOf(group)];
        EXPECT_EQ(g.parent, parent);
        EXPECT_EQ(g.properties.colour, 7);
        EXPECT_EQ(g.properties.mask, 0xFDFFu);
        EXPECT_TRUE(g.boxComputed);
        EXPECT_EQ(g.children, components);
        vcCadModelPreview* shown = Preview(groupPreviewId);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetComponentId(), group);
        EXPECT_EQ(Preview(previews[0]), nullptr);

        ASSERT_TRUE(manager.Redo(&doc));
        EXPECT_TRUE(tree.groups.empty());
        EXPECT_EQ(ParentOf(components[0]), parent);
        EXPECT_EQ(Preview(groupPreviewId), nullptr);
        for (size_t k = 0; k < previews.size(); ++k) {
            ASSERT_NE(Preview(previews[k]), nullptr);
            EXPECT_EQ(Preview(previews[k])->GetComponentId(), components[k]);
        }
    }

    // With one child preview left the undo fails and nothing changes.
    vcCadObject* gone = doc.layers.RemoveObjectWithId(previews[1]);
    static_cast<vcCadModelPreview*>(gone)->ClearModelId();
    delete gone;
    EXPECT_FALSE(manager.Undo(&doc));
    EXPECT_TRUE(tree.groups.empty());
    EXPECT_NE(Preview(previews[0]), nullptr);
    EXPECT_EQ(manager.GetUndoCount(), 0);
}

TEST_F(ComponentStatesTest, GroupStatesFailWithoutATree)
{
    vcCadModelPreview* p = nullptr;
    Component(1.0f, layer, &p);
    vcCadModelPreview* q = nullptr;
    Component(2.0f, layer, &q);
    UUID groupNode{}, groupPreview{};
    std::unique_ptr<umComponentGroupState> state(Group({p->GetId(), q->GetId()}, &groupNode, &groupPreview));
    umSetComponentModelManager(nullptr);
    EXPECT_FALSE(state->Undo(&doc));
    umSetComponentModelManager(&tree);
    // A dissolved group cannot be dissolved again by the undo: the drawing stays as it is.
    ASSERT_TRUE(tree.UngroupComponent(groupNode));
    EXPECT_FALSE(state->Undo(&doc));
    EXPECT_NE(Preview(groupPreview), nullptr);
    EXPECT_EQ(Preview(groupPreview)->GetComponentId(), groupNode);
}

} // namespace
