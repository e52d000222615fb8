/*
 * Records an ungrouping and reverses it through the shared exchanges. The constructor copies the
 * group's properties, writes and deletes its preview, and notes the children's ids. Undo regroups
 * the children and then reapplies the properties; Redo dissolves the group again, with the two
 * snapshots in swapped roles.
 */
#include "drawing/umComponentUnGroupState.h"

#include "drawing/umComponentModelManager.h"
#include "drawing/umComponentModelSupport.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcCadObjectList.h"
#include "platform/fw/fwObject.h"
#include "util/utUuid.h"

FW_IMPLEMENT_DYNAMIC(umComponentUnGroupState, umComponentPreviewState)

umComponentUnGroupState::umComponentUnGroupState(int textId, vcCadModelPreview* groupPreview,
                                                 const vcCadObjectList* children, const UUID& groupNode,
                                                 const UUID& parentNode)
    : umComponentPreviewState(textId), m_groupNode(groupNode), m_parentNode(parentNode)
{
    // The copy has to be made while the group node still exists.
    if (umComponentTree* tree = umCurrentComponentTree())
        m_properties = tree->CopyNodeProperties(groupNode, umComponentTree::kKeepGroupProperties);
    if (groupPreview) {
        // The group's node as its preview names it.
        if (!utUuidIsNil(&groupPreview->GetComponentId()))
            m_groupNode = groupPreview->GetComponentId();
        groupPreview->ReleaseImage();
        // Written before the link is cleared, so the snapshot still holds it.
        RecordAndSnapshot(groupPreview);
        groupPreview->ClearModelId();
        delete groupPreview;
    }
    if (children)
        for (POSITION pos = children->GetHeadPosition(); pos;)
            m_children.push_back(vcCadObjectList::GetNext(pos)->GetId());
}

umComponentUnGroupState::~umComponentUnGroupState() = default;

bool umComponentUnGroupState::Undo(vcCadDocument* doc)
{
    // Without the copied properties the group could not be restored as it was.
    if (!m_properties)
        return false;
    // At least two children's previews must still be in the drawing.
    return MakeGroup(doc, m_children, 2, m_parentNode, m_groupNode, m_redoSnapshot, m_undoSnapshot,
                     [this](umComponentTree* tree) {
                         // Runs after the new group has received the recorded UUID, so m_groupNode
                         // already names it.
                         tree->ApplyNodeProperties(m_groupNode, *m_properties,
                                                   umComponentTree::kRestoreGroupProperties);
                         tree->ComputeBoundingBox(m_groupNode);
                         tree->RefreshComponentPanel();
                     });
}

bool umComponentUnGroupState::Redo(vcCadDocument* doc)
{
    const UUID groupPreview = m_ids.empty() ? UUID{} : m_ids.front();
    return DissolveGroup(doc, groupPreview, m_groupNode, 2, m_undoSnapshot, m_redoSnapshot);
}
