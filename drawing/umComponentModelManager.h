#pragma once
// What the undo states of component models need of the document's model manager and its component tree (the
// application implements them and installs the manager; tests install recording fakes): the working height
// model, the composite model's rebuild, and the tree's nodes and the manager's commands on them.
//
// Nodes taken out of the tree are objects of the tree's own node classes: the undo states write them into their
// snapshots and read them back by class name, and own them while they are out of the tree.

#include "platform/fw/fwGuid.h"

#include <cstdint>
#include <memory>
#include <vector>

class cmMeshModel;
class fwObject;

class umComponentTree
{
public:
    // The masks of the group node's property copies: what an ungrouping keeps, and what its undo puts back.
    static constexpr uint32_t kKeepGroupProperties = 0xFCEF;
    static constexpr uint32_t kRestoreGroupProperties = 0xFDFF;

    virtual ~umComponentTree();

    // --- nodes ------------------------------------------------------------------------------------------------
    // The node with the UUID anywhere in the tree, or null.
    virtual fwObject* FindNode(const UUID& id) = 0;
    virtual bool IsInstanceNode(const fwObject* node) const = 0;
    virtual bool IsModelNode(const fwObject* node) const = 0;
    virtual UUID GetNodeId(const fwObject* node) const = 0;
    // The UUID of the model record an instance node refers to.
    virtual UUID GetModelId(const fwObject* instance) const = 0;
    // A UUID parameter of the node ("ASSOCIATED_PREVIEW" names its preview); nil when it has none.
    virtual UUID GetNodeUUIDParameter(const fwObject* node, const char* name) const = 0;
    // The node's property flag that lets the working model's rebuild take the component's heights.
    virtual void SetWorkingModelFlag(fwObject* node, bool on) = 0;
    // Takes the node out of the tree and clears its parent; the caller owns it afterwards.
    virtual void DetachNode(fwObject* node) = 0;
    // Releases one reference of the instance node to its model record (without purging the record) and takes the
    // model node out of the record; the caller owns it. Null when the record holds none.
    virtual fwObject* TakeModelNode(fwObject* instance) = 0;
    // Sets the instance node's model UUID to nil, so that deleting the node leaves every model record alone.
    virtual void ClearModelId(fwObject* instance) = 0;
    // Gives the model node a model record again; the tree owns it.
    virtual void AddModelRecord(fwObject* modelNode) = 0;
    // The instance node adds a reference to the record of its model UUID.
    virtual void AddModelReference(fwObject* instance) = 0;
    // Adds the instance node at the top of the tree (no parent group); the tree owns it.
    virtual void AddNode(fwObject* instance) = 0;

    // --- group nodes ------------------------------------------------------------------------------------------
    // Dissolves the group node: its children go to its parent. False when there is no such group.
    virtual bool UngroupComponent(const UUID& group) = 0;
    // Groups the components under the parent node (nil: the top of the tree); the new group node's UUID, nil when
    // they cannot be grouped.
    virtual UUID GroupComponents(const std::vector<UUID>& components, const UUID& parent) = 0;
    // Gives the node another UUID; false when there is no such node.
    virtual bool SetNodeId(const UUID& node, const UUID& id) = 0;
    // A copy of the node's properties under the mask, with identity transform matrices and invalid boxes; null
    // when there is no such node. The copy is an object of the tree's property class.
    virtual std::unique_ptr<fwObject> CopyNodeProperties(const UUID& node, uint32_t mask) = 0;
    // Copies the properties onto the node under the mask.
    virtual bool ApplyNodeProperties(const UUID& node, const fwObject& properties, uint32_t mask) = 0;
    // Recomputes the node's bounding box, starting from an invalid box.
    virtual void ComputeBoundingBox(const UUID& node) = 0;

    // --- the manager's models ---------------------------------------------------------------------------------
    virtual void ClearWorkingModel() = 0;
    // Rebuilds the working model from the components whose working-model flag is on.
    virtual void RebuildWorkingModel() = 0;
    // The component panel shows the tree again.
    virtual void RefreshComponentPanel() = 0;
};

class umComponentModelManager
{
public:
    virtual ~umComponentModelManager();
    // The working model, or null.
    virtual cmMeshModel* GetWorkingModel() = 0;
    // Rebuilds the composite model from the component tree (and the views with it).
    virtual void UpdateCompositeModel(bool rebuild, bool redraw) = 0;
    // The document's component tree; null for a manager that keeps only a working model (the component states
    // then fail).
    virtual umComponentTree* GetComponentTree() { return nullptr; }
};

// The installed manager, or null (no document). The caller keeps ownership; null removes it.
void umSetComponentModelManager(umComponentModelManager* manager);
umComponentModelManager* umGetComponentModelManager();
