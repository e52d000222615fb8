// Undo states of component models against a recording component tree whose components carry real height models:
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
#include "platform/fw/fwArchive.h"
#include "util/utUuid.h"
#include "view3d/cmMeshModel.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Key(const UUID& id)
{
    return std::string(reinterpret_cast<const char*>(&id), sizeof id);
}

UUID NewId()
{
    UUID id{};
    utUuidCreate(&id);
    return id;
}

constexpr int kCells = 16;

} // namespace

// The tree's node classes, written into snapshots by class name.
class TestModelNode : public fwObject
{
    FW_DECLARE_SERIAL(TestModelNode)
public:
    void Serialize(fwArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << id;
            model->WriteToArchive(ar);
        } else {
            ar >> id;
            model = std::make_unique<cmMeshModel>();
            model->ReadFromArchive(ar);
        }
    }
    UUID id{};
    std::unique_ptr<cmMeshModel> model;
};
FW_IMPLEMENT_SERIAL(TestModelNode, fwObject, 1)

class TestInstanceNode : public fwObject
{
    FW_DECLARE_SERIAL(TestInstanceNode)
public:
    void Serialize(fwArchive& ar) override
    {
        if (ar.IsStoring())
            ar << id << modelId << preview;
        else
            ar >> id >> modelId >> preview;
    }
    UUID id{};
    UUID modelId{};
    UUID preview{};
    bool workingFlag = false;
};
FW_IMPLEMENT_SERIAL(TestInstanceNode, fwObject, 1)

class TestProperties : public fwObject
{
    FW_DECLARE_DYNAMIC(TestProperties)
public:
    int colour = 0;
    uint32_t mask = 0;
    bool reset = false;
};
FW_IMPLEMENT_DYNAMIC(TestProperties, fwObject)

namespace {

// The document's model manager with its component tree: instance nodes, model records with reference counts,
// group nodes with their children and properties, and a working model rebuilt from the flagged components.
class TestTree : public umComponentTree, public vcCadModelPreviewTree, public umComponentModelManager
{
public:
    struct Record
    {
        std::unique_ptr<TestModelNode> node;
        int references = 0;
    };
    struct Group
    {
        UUID parent{};
        std::vector<UUID> children;
        TestProperties properties;
        bool boxComputed = false;
    };

    TestTree() : working(kCells, kCells, kCells, kCells) { working.Fill(kUnsetHeight, true); }

    // A component of a flat model at the height, with its record and its preview on the layer.
    TestInstanceNode* AddComponent(float height, vcCadLayer* layer, vcCadModelPreview** previewOut = nullptr)
    {
        auto model = std::make_unique<TestModelNode>();
        model->id = NewId();
        model->model = std::make_unique<cmMeshModel>(kCells, kCells, kCells, kCells);
        model->model->Fill(height, false);
        auto* node = new TestInstanceNode;
        node->id = NewId();
        node->modelId = model->id;
        const std::string modelKey = Key(model->id);
        records[modelKey] = Record{std::move(model), 1};
        instances[Key(node->id)].reset(node);
        auto* preview = new vcCadModelPreview(node->id);
        node->preview = preview->GetId();
        layer->AddObject(preview, false);
        if (previewOut)
            *previewOut = preview;
        return node;
    }

    TestInstanceNode* Instance(const UUID& id)
    {
        auto it = instances.find(Key(id));
        return it == instances.end() ? nullptr : it->second.get();
    }

    // umComponentTree
    fwObject* FindNode(const UUID& id) override { return Instance(id); }
    bool IsInstanceNode(const fwObject* node) const override { return fwDynamicCast<TestInstanceNode>(node); }
    bool IsModelNode(const fwObject* node) const override { return fwDynamicCast<TestModelNode>(node); }
    UUID GetNodeId(const fwObject* node) const override { return static_cast<const TestInstanceNode*>(node)->id; }
    UUID GetModelId(const fwObject* node) const override
    {
        return static_cast<const TestInstanceNode*>(node)->modelId;
    }
    UUID GetNodeUUIDParameter(const fwObject* node, const char* name) const override
    {
        return std::strcmp(name, kAssociatedPreview) == 0 ? static_cast<const TestInstanceNode*>(node)->preview
                                                          : UUID{};
    }
    void SetWorkingModelFlag(fwObject* node, bool on) override
    {
        static_cast<TestInstanceNode*>(node)->workingFlag = on;
    }
    void DetachNode(fwObject* node) override
    {
        const std::string key = Key(static_cast<TestInstanceNode*>(node)->id);
        instances[key].release();
        instances.erase(key);
        parents.erase(key);
    }
    fwObject* TakeModelNode(fwObject* instance) override
    {
        Record& r = records[Key(static_cast<TestInstanceNode*>(instance)->modelId)];
        --r.references;
        return loseModelNodes ? nullptr : r.node.release();
    }
    void ClearModelId(fwObject* instance) override { static_cast<TestInstanceNode*>(instance)->modelId = UUID{}; }
    void AddModelRecord(fwObject* modelNode) override
    {
        auto* m = static_cast<TestModelNode*>(modelNode);
        records[Key(m->id)].node.reset(m);
    }
    void AddModelReference(fwObject* instance) override
    {
        ++records[Key(static_cast<TestInstanceNode*>(instance)->modelId)].references;
    }
    void AddNode(fwObject* instance) override
    {
        auto* node = static_cast<TestInstanceNode*>(instance);
        instances[Key(node->id)].reset(node);
    }
    bool UngroupComponent(const UUID& group) override
    {
        auto it = groups.find(Key(group));
        if (it == groups.end())
            return false;
        for (const UUID& child : it->second.children)
            parents[Key(child)] = it->second.parent;
        groups.erase(it);
        return true;
    }
    UUID GroupComponents(const std::vector<UUID>& components, const UUID& parent) override
    {
        for (const UUID& c : components)
            if (!Instance(c))
                return UUID{};
        const UUID id = NewId();
        Group& g = groups[Key(id)];
        g.parent = parent;
        g.children = components;
        for (const UUID& c : components)
            parents[Key(c)] = id;
        return id;
    }
    bool SetNodeId(const UUID& node, const UUID& id) override
    {
        auto it = groups.find(Key(node));
        if (it == groups.end())
            return false;
        Group g = std::move(it->second);
        groups.erase(it);
        for (const UUID& c : g.children)
            parents[Key(c)] = id;
        groups[Key(id)] = std::move(g);
        return true;
    }
    std::unique_ptr<fwObject> CopyNodeProperties(const UUID& node, uint32_t mask) override
    {
        auto it = groups.find(Key(node));
        if (it == groups.end())
            return nullptr;
        auto copy = std::make_unique<TestProperties>();
        copy->colour = it->second.properties.colour;
        copy->mask = mask;
        copy->reset = true;
        return copy;
    }
    bool ApplyNodeProperties(const UUID& node, const fwObject& properties, uint32_t mask) override
    {
        auto it = groups.find(Key(node));
        if (it == groups.end())
            return false;
        it->second.properties.colour = static_cast<const TestProperties&>(properties).colour;
        it->second.properties.mask = mask;
        return true;
    }
    void ComputeBoundingBox(const UUID& node) override { groups[Key(node)].boxComputed = true; }
    void ClearWorkingModel() override { working.Fill(kUnsetHeight, true); }
    void RebuildWorkingModel() override
    {
        for (auto& [key, node] : instances)
            if (node->workingFlag)
                for (int j = 0; j < kCells; ++j)
                    for (int i = 0; i < kCells; ++i)
                        working.SetHeight(i, j, records[Key(node->modelId)].node->model->GetHeight(i, j));
    }
    void RefreshComponentPanel() override { ++panelRefreshes; }

    // vcCadModelPreviewTree
    bool HasNode(const UUID& id) const override
    {
        return instances.count(Key(id)) != 0 || groups.count(Key(id)) != 0;
    }
    void RemoveNode(const UUID&) override { ++nodesRemovedByPreviews; }
    void SetNodeUUIDParameter(const UUID& node, const char*, const UUID& value) override
    {
        if (TestInstanceNode* n = Instance(node))
            n->preview = value;
    }
    bool GetPlacement(const UUID&, geMatrix3&) const override { return false; }
    void SetPlacement(const UUID&, const geMatrix3&) override {}
    std::unique_ptr<vcCadBitmapImage> RenderPreview(const UUID&, int, int, geBox2& box) override
    {
        ++renders;
        QImage image(2, 2, QImage::Format_Indexed8);
        image.setColorCount(2);
        image.fill(1);
        box = geBox2(gePoint2(0, 0), gePoint2(2, 2));
        return std::make_unique<vcCadBitmapImage>(image);
    }
    void UpdateComponentModel() override {}
    bool IsDocumentClosing() const override { return false; }
    void ComponentPreviewChanged(const UUID&) override {}

    // umComponentModelManager
    cmMeshModel* GetWorkingModel() override { return &working; }
    void UpdateCompositeModel(bool, bool) override { ++compositeRebuilds; }
    umComponentTree* GetComponentTree() override { return this; }

    cmMeshModel working;
    std::map<std::string, std::unique_ptr<TestInstanceNode>> instances;
    std::map<std::string, Record> records;
    std::map<std::string, Group> groups;
    std::map<std::string, UUID> parents;
    bool loseModelNodes = false; // records answer without their model node
    int panelRefreshes = 0;
    int compositeRebuilds = 0;
    int nodesRemovedByPreviews = 0;
    int renders = 0;
};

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
    UUID ParentOf(const UUID& node)
    {
        auto it = tree.parents.find(Key(node));
        return it == tree.parents.end() ? UUID{} : it->second;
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

    TestTree tree;
    TestDocument doc;
    vcCadLayer* layer = nullptr;
    umUndoRedoManager manager;
};

TEST_F(ComponentStatesTest, CreateFromTheWorkingModelGivesTheHeightsBackAndTakesThemAgain)
{
    vcCadModelPreview* preview = nullptr;
    TestInstanceNode* node = tree.AddComponent(2.5f, layer, &preview);
    const UUID nodeId = node->id, modelId = node->modelId, previewId = preview->GetId();
    doc.selection.AddTail(preview);
    ASSERT_TRUE(manager.AddState(new umComponentCreate(619, node, true)));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(manager.Undo(&doc));
        EXPECT_EQ(tree.Instance(nodeId), nullptr);
        EXPECT_EQ(tree.records[Key(modelId)].node, nullptr);
        EXPECT_EQ(tree.records[Key(modelId)].references, 0);
        EXPECT_EQ(Preview(previewId), nullptr);
        EXPECT_EQ(doc.selection.GetCount(), 0);
        // The component's heights are back in the working model.
        EXPECT_FLOAT_EQ(tree.working.GetHeight(0, 0), 2.5f);
        EXPECT_FLOAT_EQ(tree.working.GetHeight(kCells - 1, kCells - 1), 2.5f);

        ASSERT_TRUE(manager.Redo(&doc));
        TestInstanceNode* back = tree.Instance(nodeId);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->modelId, modelId);
        EXPECT_FALSE(back->workingFlag);
        ASSERT_NE(tree.records[Key(modelId)].node, nullptr);
        EXPECT_EQ(tree.records[Key(modelId)].references, 1);
        EXPECT_FLOAT_EQ(tree.records[Key(modelId)].node->model->GetHeight(7, 7), 2.5f);
        vcCadModelPreview* shown = Preview(previewId);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetComponentId(), nodeId);
        EXPECT_EQ(shown->GetLayerId(), layer->GetId());
        EXPECT_NE(shown->GetImage(), nullptr);
        EXPECT_FALSE(shown->IsSelected());
        // The working model is cleared again: the heights belong to the component.
        EXPECT_FLOAT_EQ(tree.working.GetHeight(0, 0), kUnsetHeight);
    }
    EXPECT_EQ(tree.panelRefreshes, 4);
    EXPECT_EQ(tree.compositeRebuilds, 4);
    EXPECT_EQ(doc.redraws, 4);
}

TEST_F(ComponentStatesTest, CreateWithoutItsPreviewIsUndoneAllTheSame)
{
    vcCadModelPreview* preview = nullptr;
    TestInstanceNode* node = tree.AddComponent(1.0f, layer, &preview);
    const UUID nodeId = node->id;
    ASSERT_TRUE(manager.AddState(new umComponentCreate(619, node, false)));
    doc.layers.RemoveObject(preview);
    preview->ClearModelId();
    delete preview;

    ASSERT_TRUE(manager.Undo(&doc));
    EXPECT_EQ(tree.Instance(nodeId), nullptr);
    // Not made from the working model: the working model is left alone.
    EXPECT_FLOAT_EQ(tree.working.GetHeight(0, 0), kUnsetHeight);
    ASSERT_TRUE(manager.Redo(&doc));
    ASSERT_NE(tree.Instance(nodeId), nullptr);
    EXPECT_EQ(doc.layers.GetObjectCount(), 0);
}

TEST_F(ComponentStatesTest, CreateWhoseModelRecordHoldsNoNodeStaysInTheTree)
{
    vcCadModelPreview* preview = nullptr;
    TestInstanceNode* node = tree.AddComponent(4.0f, layer, &preview);
    const UUID nodeId = node->id, modelId = node->modelId, previewId = preview->GetId();
    umComponentCreate state(619, node, true);
    tree.loseModelNodes = true;
    EXPECT_FALSE(state.Undo(&doc));
    EXPECT_EQ(tree.Instance(nodeId), node);
    EXPECT_EQ(tree.records[Key(modelId)].references, 1);
    EXPECT_NE(Preview(previewId), nullptr);
    // The heights the undo began to give back are taken out of the working model again.
    EXPECT_FLOAT_EQ(tree.working.GetHeight(3, 3), kUnsetHeight);
}

TEST_F(ComponentStatesTest, CreateFailsWithoutTheNodeOrTheTree)
{
    TestInstanceNode* node = tree.AddComponent(1.0f, layer);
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
        components.push_back(tree.AddComponent(h, layer, &p)->id);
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
            EXPECT_TRUE(utUuidIsNil(&tree.parents[Key(components[k])]));
        }

        ASSERT_TRUE(manager.Redo(&doc));
        ASSERT_EQ(tree.groups.size(), 1u);
        ASSERT_EQ(tree.groups.count(Key(groupNode)), 1u);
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
        components.push_back(tree.AddComponent(h, layer, &p)->id);
        previews.push_back(p->GetId());
    }
    const UUID parent = NewId();
    const UUID group = tree.GroupComponents(components, parent);
    tree.groups[Key(group)].properties.colour = 7;
    auto* groupPreview = new vcCadModelPreview(group);
    const UUID groupPreviewId = groupPreview->GetId();
    std::unique_ptr<vcCadObjectList> children(doc.layers.CreateObjectListWithIds(previews));
    // As the model manager ungroups: the state first, then the group dissolved and the children shown.
    auto* state = new umComponentUnGroupState(606, groupPreview, children.get(), group, parent);
    ASSERT_NE(state->GetProperties(), nullptr);
    EXPECT_EQ(static_cast<const TestProperties*>(state->GetProperties())->mask, 0xFCEFu);
    EXPECT_TRUE(static_cast<const TestProperties*>(state->GetProperties())->reset);
    ASSERT_TRUE(tree.UngroupComponent(group));
    children->SetOwning(false);
    doc.layers.AddObjects(children.get(), false, true);
    ASSERT_TRUE(manager.AddState(state));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(manager.Undo(&doc));
        ASSERT_EQ(tree.groups.count(Key(group)), 1u);
        const TestTree::Group& g = tree.groups[Key(group)];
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
    tree.AddComponent(1.0f, layer, &p);
    vcCadModelPreview* q = nullptr;
    tree.AddComponent(2.0f, layer, &q);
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
