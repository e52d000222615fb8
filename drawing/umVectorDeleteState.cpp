/*
 * Snapshots objects at construction, so the first Undo already has something to restore. Both
 * directions share m_undoSnapshot: Undo reads it and Redo fills it again for the next Undo.
 */
#include "drawing/umVectorDeleteState.h"

FW_IMPLEMENT_DYNAMIC(umVectorDeleteState, umVectorUndoRedoState)

umVectorDeleteState::umVectorDeleteState(int textId, const vcCadObject* obj) : umVectorUndoRedoState(textId)
{
    RecordAndSnapshot(obj);
}

umVectorDeleteState::umVectorDeleteState(int textId, const vcCadObjectList* list) : umVectorUndoRedoState(textId)
{
    RecordAndSnapshot(list);
}

umVectorDeleteState::~umVectorDeleteState() = default;

bool umVectorDeleteState::Undo(vcCadDocument* doc)
{
    return RestoreAndPutBack(doc, m_undoSnapshot);
}

bool umVectorDeleteState::Redo(vcCadDocument* doc)
{
    return SnapshotAndDelete(doc, m_ids, m_undoSnapshot);
}
