#include "drawing/umVectorGroupState.h"

FW_IMPLEMENT_DYNAMIC(umVectorGroupState, umVectorUndoRedoState)

umVectorGroupState::umVectorGroupState(int textId, const UUID& groupId, const vcCadObjectList* objects)
    : umVectorUndoRedoState(textId), m_groupId(groupId)
{
    RecordAndSnapshot(objects);
}

umVectorGroupState::~umVectorGroupState() = default;

bool umVectorGroupState::Undo(vcCadDocument* doc)
{
    // The group (exactly one object) is kept for Redo; the separate objects come back.
    return Replace(doc, {m_groupId}, m_redoSnapshot, m_undoSnapshot, 1, -1);
}

bool umVectorGroupState::Redo(vcCadDocument* doc)
{
    return Replace(doc, m_ids, m_undoSnapshot, m_redoSnapshot, -1, 1);
}
