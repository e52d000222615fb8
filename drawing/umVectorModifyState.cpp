/*
 * Swaps the changed objects and their earlier snapshot through the base's Replace. The two
 * snapshot slots trade roles: Undo keeps the current objects in m_redoSnapshot, and Redo keeps
 * them in m_undoSnapshot.
 */
#include "drawing/umVectorModifyState.h"

FW_IMPLEMENT_DYNAMIC(umVectorModifyState, umVectorUndoRedoState)

umVectorModifyState::umVectorModifyState(int textId, const vcCadObject* obj) : umVectorUndoRedoState(textId)
{
    RecordAndSnapshot(obj);
}

umVectorModifyState::umVectorModifyState(int textId, const vcCadObjectList* list) : umVectorUndoRedoState(textId)
{
    RecordAndSnapshot(list);
}

umVectorModifyState::~umVectorModifyState() = default;

bool umVectorModifyState::Undo(vcCadDocument* doc)
{
    return Replace(doc, m_ids, m_redoSnapshot, m_undoSnapshot, -1, -1);
}

bool umVectorModifyState::Redo(vcCadDocument* doc)
{
    return Replace(doc, m_ids, m_undoSnapshot, m_redoSnapshot, -1, -1);
}
