#pragma once
// The component tree of a job: the root group (embedded, colour mode 3) whose descendants are groups and instances,
// and the model records that own the model nodes the instances name. The document's model manager derives from it
// and overrides the four tree operations to refresh its component panel after a change.
//
// The archive writes the root inline, not as an object: the parent reference of the root's first child therefore
// carries a second, complete copy of the root, which reading re-parents away from and discards.

#include "platform/fw/fwObject.h"
#include "view3d/cmGroupNode.h"
#include "view3d/kmmObjectNode.h"

#include <map>
#include <memory>
#include <vector>

class cmMeshModel;
class utProgressBar;
class y3dTextureImage;

class cmModelTree : public fwObject
{
    FW_DECLARE_SERIAL(cmModelTree)
public:
    static constexpr int kArchiveVersion = 2;

    cmModelTree();
    cmModelTree(const cmModelTree&) = delete;
    cmModelTree& operator=(const cmModelTree&) = delete;

    // --- the overridable operations, in their order ---
    ~cmModelTree() override;
    void Serialize(fwArchive& ar) override;
    // Adds to the root, or to the group `parentId` names anywhere (false when there is none or it is no group).
    virtual bool AddNode(cmObjectNode* node, bool atTail, const UUID* parentId);
    virtual bool InsertNode(cmObjectNode* node, const UUID& after);
    // Unlinks the node anywhere in the tree (and deletes the instances of it); the caller owns it.
    virtual cmObjectNode* DetachNode(const UUID& id);
    // Deletes every instance of the model; the number deleted.
    virtual int DeleteInstancesOf(const UUID& id);

    cmObjectNode* FindNode(const UUID& id) const;
    void UpdateBoundingBox() { m_root.UpdateBoundingBox(); }
    bool IsEmpty() const { return m_root.IsEmpty(); }
    bool GetPreviousSibling(const UUID& id, UUID& previous) const { return m_root.GetPreviousSibling(id, previous); }
    // Resolves the instances, combines the root into the target and releases them again (false for null).
    bool CombineIntoModel(cmMeshModel* target, y3dTextureImage* colours, bool selectedOnly, utProgressBar* progress);

    // --- model records ---
    // Appends {node, 0 uses}; false for null or when a record of the node's id exists (the caller keeps it).
    bool AddModelRecord(cmObjectNode* node);
    kmmObjectNode* FindRecord(const UUID& id) const;
    cmObjectNode* GetRecordNode(const UUID& id) const;
    bool AddUse(const UUID& id);
    // One use less; below 1 uses and with `purge` every unused record goes. False without record.
    bool ReleaseUse(const UUID& id, bool purge);
    // Deletes the records (and their nodes) of 0 or fewer uses; true when any went.
    bool PurgeUnusedRecords();
    // Removes the record and gives its node to the caller; null without record.
    cmObjectNode* TakeRecordNode(const UUID& id);
    // Appends a record read elsewhere (older manager files kept the records after the tree).
    void AdoptRecord(std::unique_ptr<kmmObjectNode> record) { m_records.push_back(std::move(record)); }
    // Re-parents misplaced children and corrects use counts; true when the tree was consistent.
    bool ValidateRecords();

    cmGroupNode& GetRoot() { return m_root; }
    const cmGroupNode& GetRoot() const { return m_root; }
    const std::vector<std::unique_ptr<kmmObjectNode>>& GetRecords() const { return m_records; }

private:
    bool ValidateGroup(cmGroupNode& group, std::map<kmmObjectNode*, int>& uses);
    void DeleteAll();

    cmGroupNode m_root;
    std::vector<std::unique_ptr<kmmObjectNode>> m_records;
};
