#pragma once
// The document's model manager and component tree of kfxtool runs: the working model, instance nodes, model
// records with their reference counts, group nodes with their children and properties, and the working model
// rebuilt from the components whose working-model flag is on. The component undo states work against it in
// drawing-build runs (and in their tests); every change can be read back from its public members.

#include "drawing/umComponentModelManager.h"
#include "drawing/vcCadModelPreviewTree.h"
#include "platform/fw/fwObject.h"
#include "view3d/cmMeshModel.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The node classes, written into snapshots by class name.
class kfxModelNode : public fwObject
{
    FW_DECLARE_SERIAL(kfxModelNode)
public:
    void Serialize(fwArchive& ar) override;
    UUID id{};
    std::unique_ptr<cmMeshModel> model;
};

class kfxInstanceNode : public fwObject
{
    FW_DECLARE_SERIAL(kfxInstanceNode)
public:
    void Serialize(fwArchive& ar) override;
    UUID id{};
    UUID modelId{};
    UUID preview{};
    bool workingFlag = false;
};

class kfxNodeProperties : public fwObject
{
    FW_DECLARE_DYNAMIC(kfxNodeProperties)
public:
    int colour = 0;
    uint32_t mask = 0;  // the mask of the last copy
    bool reset = false; // transforms and boxes reset
};

class kfxComponentTree : public umComponentTree, public vcCadModelPreviewTree, public umComponentModelManager
{
public:
    struct Record
    {
        std::unique_ptr<kfxModelNode> node;
        int references = 0;
    };
    struct Group
    {
        UUID parent{};
        std::vector<UUID> children;
        kfxNodeProperties properties;
        bool boxComputed = false;
    };

    static std::string Key(const UUID& id);

    // A component of the model (a new record with one reference and a top-level instance node).
    kfxInstanceNode* AddComponent(std::unique_ptr<cmMeshModel> model);
    kfxInstanceNode* Instance(const UUID& id);
    UUID ParentOf(const UUID& node) const;

    // umComponentTree
    fwObject* FindNode(const UUID& id) override { return Instance(id); }
    bool IsInstanceNode(const fwObject* node) const override;
    bool IsModelNode(const fwObject* node) const override;
    UUID GetNodeId(const fwObject* node) const override;
    UUID GetModelId(const fwObject* node) const override;
    UUID GetNodeUUIDParameter(const fwObject* node, const char* name) const override;
    void SetWorkingModelFlag(fwObject* node, bool on) override;
    void DetachNode(fwObject* node) override;
    fwObject* TakeModelNode(fwObject* instance) override;
    void ClearModelId(fwObject* instance) override;
    void AddModelRecord(fwObject* modelNode) override;
    void AddModelReference(fwObject* instance) override;
    void AddNode(fwObject* instance) override;
    bool UngroupComponent(const UUID& group) override;
    UUID GroupComponents(const std::vector<UUID>& components, const UUID& parent) override;
    bool SetNodeId(const UUID& node, const UUID& id) override;
    std::unique_ptr<fwObject> CopyNodeProperties(const UUID& node, uint32_t mask) override;
    bool ApplyNodeProperties(const UUID& node, const fwObject& properties, uint32_t mask) override;
    void ComputeBoundingBox(const UUID& node) override;
    void ClearWorkingModel() override;
    void RebuildWorkingModel() override;
    void RefreshComponentPanel() override { ++panelRefreshes; }

    // vcCadModelPreviewTree: a two-pixel picture for every node.
    bool HasNode(const UUID& id) const override;
    void RemoveNode(const UUID&) override { ++nodesRemovedByPreviews; }
    void SetNodeUUIDParameter(const UUID& node, const char* name, const UUID& value) override;
    bool GetPlacement(const UUID&, geMatrix3&) const override { return false; }
    void SetPlacement(const UUID&, const geMatrix3&) override {}
    std::unique_ptr<vcCadBitmapImage> RenderPreview(const UUID& node, int maxPixels, int option, geBox2& box) override;
    void UpdateComponentModel() override {}
    bool IsDocumentClosing() const override { return false; }
    void ComponentPreviewChanged(const UUID&) override {}

    // umComponentModelManager
    cmMeshModel* GetWorkingModel() override { return working.get(); }
    void UpdateCompositeModel(bool, bool) override { ++compositeRebuilds; }
    umComponentTree* GetComponentTree() override { return this; }

    std::unique_ptr<cmMeshModel> working;
    std::map<std::string, std::unique_ptr<kfxInstanceNode>> instances;
    std::map<std::string, Record> records;
    std::map<std::string, Group> groups;
    std::map<std::string, UUID> parents;
    bool loseModelNodes = false; // records answer without their model node
    int panelRefreshes = 0;
    int compositeRebuilds = 0;
    int nodesRemovedByPreviews = 0;
};

// The tree of the drawing-build run (the working-model and component steps share it).
kfxComponentTree& kfxDrawingComponents();
