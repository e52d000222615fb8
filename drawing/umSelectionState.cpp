/*
 * Captures the document's selection in an entity group at construction and selects that group
 * again on Undo, replacing whatever is selected by then.
 */
#include "drawing/umSelectionState.h"

#include "drawing/vcCadDocument.h"
#include "drawing/vcSelectionList.h"
#include "drawing/veEntityGroup.h"

FW_IMPLEMENT_DYNAMIC(umSelectionState, umUndoRedoState)

umSelectionState::umSelectionState(int textId, vcCadDocument* doc) : umUndoRedoState(textId)
{
    if (doc)
        m_group = std::make_unique<veEntityGroup>(doc, false);
}

umSelectionState::~umSelectionState() = default;

bool umSelectionState::Undo(vcCadDocument* doc)
{
    // Nothing to restore counts as success, since false would make umUndoRedoManager clear its
    // whole history.
    if (!doc || !m_group || m_group->GetCount() < 1)
        return true;
    if (vcSelectionList* selection = doc->GetSelection())
        selection->Clear();
    m_group->SelectInDocument(doc, true);
    return true;
}
