/*
 * Records a grouping by snapshotting the members' previews and deleting them. Undo and Redo pass
 * the same two snapshots to the shared exchanges in opposite roles: each reads one and fills the
 * other.
 */
#include "drawing/umComponentGroupState.h"

#include "drawing/vcCadObjectList.h"

FW_IMPLEMENT_DYNAMIC(umComponentGroupState, umComponentPreviewState)

umComponentGroupState::umComponentGroupState(int textId, const UUID& groupPreview, const UUID& groupNode,
                                             vcCadObjectList* previews)
    : umComponentPreviewState(textId), m_groupPreview(groupPreview), m_groupNode(groupNode)
{
    if (!previews)
        return;
    // Pictures are released before the list is written.
    umReleasePreviewImages(previews);
    umCollectPreviewComponents(previews, &m_components);
    RecordAndSnapshot(previews);
    // The list's previews become the state's own copies: unlinked, then deleted.
    const bool owning = previews->IsOwning();
    // The caller's owning flag is saved and restored around the move.
    auto* copies = new vcCadObjectList(true);
    copies->AppendList(previews, true);
    previews->SetOwning(owning);
    DeleteOwnCopies(copies);
}

umComponentGroupState::~umComponentGroupState() = default;

bool umComponentGroupState::Undo(vcCadDocument* doc)
{
    // One member is enough here.
    return DissolveGroup(doc, m_groupPreview, m_groupNode, 1, m_redoSnapshot, m_undoSnapshot);
}

bool umComponentGroupState::Redo(vcCadDocument* doc)
{
    return MakeGroup(doc, m_ids, 1, UUID{}, m_groupNode, m_undoSnapshot, m_redoSnapshot, nullptr);
}
