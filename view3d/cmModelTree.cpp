/*
 * Keeps a tree of groups and instances under m_root beside a flat list of records, each owning a
 * node and a use count. Instances refer to a record's node by id, so a model can appear many times
 * while being stored once. Calls that add, find or detach tree nodes go to the root group, while
 * record calls search the list. Serialize writes the root before the records and reads them back
 * in that order; ValidateRecords compares the stored counts with the instances found in the tree.
 */
#include "view3d/cmModelTree.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "view3d/cmInstanceNode.h"
#include "view3d/cmModelNode.h"
#include "view3d/cmNodeLoadScope.h"

#include <algorithm>
#include <map>

FW_IMPLEMENT_SERIAL(cmModelTree, fwObject, 1)

namespace {
constexpr uint64_t kMinObjectBytes = 2;
} // namespace

cmModelTree::cmModelTree()
{
    m_root.SetTree(this);
    m_root.colourMode = cmObjectNodeProperties::colourChildren;
}

cmModelTree::~cmModelTree()
{
    DeleteAll();
}

void cmModelTree::DeleteAll()
{
    m_root.DeleteChildren();
    m_records.clear();
}

void cmModelTree::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(kArchiveVersion);
        m_root.Serialize(ar);
        ar << int32_t(m_records.size());
        for (const auto& record : m_records)
            ar.WriteObject(record.get());
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version < 0 || version > kArchiveVersion)
        throw fwTextException("cmModelTree::Serialize - wrong version");
    // Comes after the version check, so a wrong version leaves the current tree alone. Any later
    // failure ends with an empty tree.
    DeleteAll();
    cmNodeLoadScope scope(ar, &m_root);
    try {
        m_root.Serialize(ar);
        // The root is the top of the tree whatever the archive held, and its colour mode is fixed
        // as in the constructor.
        m_root.SetParent(nullptr);
        m_root.colourMode = cmObjectNodeProperties::colourChildren;
        if (version >= 2) {
            const int32_t count = ar.ReadInt32();
            // Bounds the count by what the archive can still hold before the loop starts: with 10
            // bytes left, more than 5 records are refused.
            if (count < 0 || ar.BytesLeft() / kMinObjectBytes < uint64_t(count))
                throw fwTextException("cmModelTree::Serialize - wrong record count");
            for (int32_t i = 0; i < count; ++i) {
                kmmObjectNode* record = ar.ReadObjectOf<kmmObjectNode>();
                if (!record)
                    continue;
                // A repeated reference would put one record into two unique_ptrs.
                if (!ar.LastObjectWasNew())
                    throw fwTextException("cmModelTree::Serialize - damaged record list");
                m_records.emplace_back(record);
            }
        }
        // The root's children name the copy of the root that their first one's parent reference carried.
        for (cmObjectNode* child : m_root.GetChildren()) {
            child->SetParent(nullptr);
            child->SetParent(&m_root);
        }
        std::vector<cmObjectNode*> tops{&m_root};
        for (const auto& record : m_records)
            if (record->node)
                tops.push_back(record->node.get());
        scope.Commit(tops, "cmModelTree::Serialize - damaged tree");
    } catch (...) {
        // The read's scope deletes every node it made; records and root only name them.
        for (auto& record : m_records)
            (void)record->node.release();
        m_records.clear();
        m_root.ReleaseChildren();
        m_root.SetParent(nullptr);
        throw;
    }
    // Record nodes stand outside the tree, so a parent that came with the archive is removed.
    for (const auto& record : m_records)
        if (record->node && record->node->parent)
            record->node->SetParent(nullptr);
}

// Without a parent id, or with the root's own, the node goes under the root. An id that names no
// group returns false before the node is touched.
bool cmModelTree::AddNode(cmObjectNode* node, bool atTail, const UUID* parentId)
{
    if (!parentId || *parentId == m_root.id)
        return m_root.AddChild(node, atTail);
    auto* group = fwDynamicCast<cmGroupNode>(FindNode(*parentId));
    return group && group->AddChild(node, atTail);
}

bool cmModelTree::InsertNode(cmObjectNode* node, const UUID& after)
{
    return m_root.InsertChildAfter(node, after);
}

cmObjectNode* cmModelTree::DetachNode(const UUID& id)
{
    return m_root.DetachChild(id, true);
}

int cmModelTree::DeleteInstancesOf(const UUID& id)
{
    return m_root.DeleteReferencingNodes(id, true);
}

cmObjectNode* cmModelTree::FindNode(const UUID& id) const
{
    return m_root.FindNode(id, true);
}

bool cmModelTree::CombineIntoModel(cmMeshModel* target, y3dTextureImage* colours, bool selectedOnly,
                                   utProgressBar* progress)
{
    if (!target)
        return false;
    // Instances have to be resolved before the combine reads them, and they are released again
    // whether or not it succeeded.
    m_root.ResolveInstances();
    const bool done = m_root.CombineIntoModel(target, colours, selectedOnly, progress);
    m_root.ReleaseInstances();
    return done;
}

// A second record with the same id is refused, because FindRecord stops at the first match and
// would never reach it. On success the record owns the node; on false it stays with the caller.
bool cmModelTree::AddModelRecord(cmObjectNode* node)
{
    if (!node || FindRecord(node->id))
        return false;
    m_records.push_back(std::make_unique<kmmObjectNode>(node));
    return true;
}

kmmObjectNode* cmModelTree::FindRecord(const UUID& id) const
{
    for (const auto& record : m_records)
        if (record->node && record->node->id == id)
            return record.get();
    return nullptr;
}

cmObjectNode* cmModelTree::GetRecordNode(const UUID& id) const
{
    const kmmObjectNode* record = FindRecord(id);
    return record ? record->node.get() : nullptr;
}

bool cmModelTree::AddUse(const UUID& id)
{
    kmmObjectNode* record = FindRecord(id);
    if (!record)
        return false;
    ++record->useCount;
    return true;
}

// Returns whether the record exists, not whether anything was deleted. With purge, a count that
// falls below 1 removes all unused records, not just this one, so pointers to records or their
// nodes may no longer be valid afterwards.
bool cmModelTree::ReleaseUse(const UUID& id, bool purge)
{
    kmmObjectNode* record = FindRecord(id);
    if (!record)
        return false;
    --record->useCount;
    if (record->useCount < 1 && purge)
        PurgeUnusedRecords();
    return true;
}

bool cmModelTree::PurgeUnusedRecords()
{
    std::vector<std::unique_ptr<kmmObjectNode>> unused;
    for (auto it = m_records.begin(); it != m_records.end();) {
        if ((*it)->useCount <= 0) {
            // Moving the record out first leaves an empty slot for erase, so no node is destroyed
            // while the list is being changed.
            unused.push_back(std::move(*it));
            it = m_records.erase(it);
        } else {
            ++it;
        }
    }
    // Deleted only once the list is whole again: a record node's destructor may reach the tree.
    const bool any = !unused.empty();
    unused.clear();
    return any;
}

// Hands the node to the caller, who then owns it, and drops its record whatever the use count.
cmObjectNode* cmModelTree::TakeRecordNode(const UUID& id)
{
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        if ((*it)->node && (*it)->node->id == id) {
            // Released before the erase, which would otherwise delete the node together with its
            // record.
            cmObjectNode* node = (*it)->node.release();
            m_records.erase(it);
            return node;
        }
    }
    return nullptr;
}

// Walks a group and its subgroups, repairs wrong parent links and counts in `uses` the instances
// of each record. A repair or an instance without a record makes the result false but the walk
// goes on; a model node ends the walk of its group at once, which leaves `uses` incomplete.
bool cmModelTree::ValidateGroup(cmGroupNode& group, std::map<kmmObjectNode*, int>& uses)
{
    bool consistent = true;
    for (cmObjectNode* child : group.GetChildren()) {
        if (child->parent != &group) {
            child->SetParent(nullptr);
            child->SetParent(&group);
            consistent = false;
        }
        if (auto* sub = fwDynamicCast<cmGroupNode>(child)) {
            if (!ValidateGroup(*sub, uses))
                consistent = false;
        } else if (fwDynamicCast<cmModelNode>(child)) {
            return false; // a model node belongs in a record, never in the tree
        } else if (auto* instance = fwDynamicCast<cmInstanceNode>(child)) {
            kmmObjectNode* record = FindRecord(instance->GetReferencedId());
            if (record && record->node)
                ++uses[record];
            else
                consistent = false;
        }
    }
    return consistent;
}

// Corrects use counts that differ from the tree and returns false if it had to. A record with two
// instances and a count of 3 is set to 2, and the next call finds it consistent.
bool cmModelTree::ValidateRecords()
{
    std::map<kmmObjectNode*, int> uses;
    // The counts are left alone when the walk reports a problem, since `uses` may then be partial.
    if (!ValidateGroup(m_root, uses))
        return false;
    bool consistent = true;
    for (auto& [record, count] : uses) {
        if (record->useCount != count) {
            record->useCount = count;
            consistent = false;
        }
    }
    return consistent;
}
