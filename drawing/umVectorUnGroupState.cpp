/*
 * Swaps a group for its separate members and back. Undo cannot go straight to Replace, because the
 * member ids are known only after the group has been read from its snapshot.
 */
#include "drawing/umVectorUnGroupState.h"

#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadObjectList.h"

#include <memory>

FW_IMPLEMENT_DYNAMIC(umVectorUnGroupState, umVectorUndoRedoState)

umVectorUnGroupState::umVectorUnGroupState(int textId, const vcCadObjectGroup* group, bool deep)
    : umVectorUndoRedoState(textId), m_deep(deep)
{
    RecordAndSnapshot(group);
}

umVectorUnGroupState::~umVectorUnGroupState() = default;

bool umVectorUnGroupState::Undo(vcCadDocument* doc)
{
    // Read the group first: its members' ids say which objects it replaces.
    std::unique_ptr<vcCadObjectList> restored(RestoreObjects(m_undoSnapshot));
    vcCadObjectGroup* group =
        restored && restored->GetCount() == 1 ? fwDynamicCast<vcCadObjectGroup>(restored->GetHead()) : nullptr;
    std::vector<UUID> members;
    if (group)
        group->GetMemberIds(members, m_deep);
    std::unique_ptr<vcCadObjectList> current(group ? GetObjectsWithIds(doc, members) : nullptr);
    // The members are snapshotted before anything is removed, so a failure here leaves the
    // document as it was. Fewer than two members found also counts as failure.
    Snapshot kept = current && current->GetCount() > 1 ? SnapshotObjects(current.get()) : nullptr;
    if (!kept) {
        // Nothing changes; the state keeps its snapshot.
        m_undoSnapshot = restored ? SnapshotObjects(restored.get()) : nullptr;
        if (restored)
            DeleteOwnCopies(restored.release());
        return false;
    }
    // The lookup list goes first, before the objects it refers to are taken out and deleted.
    current.reset();
    DeleteOwnCopies(TakeObjectsWithIds(doc, members));
    m_redoSnapshot = std::move(kept);
    return PutBackObjects(doc, restored.release());
}

bool umVectorUnGroupState::Redo(vcCadDocument* doc)
{
    // Here m_ids stands for the group, not for its members.
    return Replace(doc, m_ids, m_undoSnapshot, m_redoSnapshot, 1, -2);
}
