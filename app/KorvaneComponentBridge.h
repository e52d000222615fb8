#pragma once
// The open document's component tree as the undo states and the component previews of the drawing see it: the
// model manager's nodes and records, its working and composite models. The document installs it while it lives;
// developer tools make one over a manager of their own.

#include "drawing/umComponentModelManager.h"
#include "drawing/vcCadModelPreviewTree.h"
#include "platform/fw/fwObject.h"
#include "view3d/cmObjectNodeProperties.h"

class KorvaneCadDoc;
class KorvaneModelManager;

// The properties an undo state keeps of a node (the tree's property class).
class KorvaneNodeProperties : public fwObject, public cmObjectNodeProperties
{
    FW_DECLARE_DYNAMIC(KorvaneNodeProperties)
};

class KorvaneComponentBridge : public umComponentTree, public vcCadModelPreviewTree, public umComponentModelManager
{
public:
    explicit KorvaneComponentBridge(KorvaneCadDoc& doc) : m_doc(&doc) {}
    // The tree of a manager outside a job (the developer tools' runs): nothing to mark modified, never closing.
    explicit KorvaneComponentBridge(KorvaneModelManager& manager) : m_manager(&manager) {}

    // umComponentTree
    fwObject* FindNode(const UUID& id) override;
    bool IsInstanceNode(const fwObject* node) const override;
    bool IsModelNode(const fwObject* node) const override;
    UUID GetNodeId(const fwObject* node) const override;
    UUID GetModelId(const fwObject* instance) const override;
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
    void RefreshComponentPanel() override;

    // vcCadModelPreviewTree
    bool HasNode(const UUID& node) const override;
    void RemoveNode(const UUID& node) override;
    void SetNodeUUIDParameter(const UUID& node, const char* name, const UUID& value) override;
    bool GetPlacement(const UUID& node, geMatrix3& placement) const override;
    void SetPlacement(const UUID& node, const geMatrix3& placement) override;
    std::unique_ptr<vcCadBitmapImage> RenderPreview(const UUID& node, int maxPixels, int option, geBox2& box) override;
    void UpdateComponentModel() override;
    bool IsDocumentClosing() const override;
    void ComponentPreviewChanged(const UUID& node) override;

    // umComponentModelManager
    cmMeshModel* GetWorkingModel() override;
    void UpdateCompositeModel(bool rebuild, bool redraw) override;
    umComponentTree* GetComponentTree() override { return this; }

private:
    KorvaneModelManager* Manager() const;

    KorvaneCadDoc* m_doc = nullptr;
    KorvaneModelManager* m_manager = nullptr; // without a job
};
