/*
 * Records the ids of new objects from a single object, a list or a group, and leaves the snapshot
 * work to the base class. Undo fills m_redoSnapshot and Redo reads it, so Redo needs an Undo
 * before it.
 */
#include "drawing/umVectorCreateState.h"

#include "drawing/vcCadObject.h"
#include "drawing/veEntityGroup.h"

FW_IMPLEMENT_DYNAMIC(umVectorCreateState, umVectorUndoRedoState)

umVectorCreateState::umVectorCreateState(int textId, const vcCadObject* obj) : umVectorUndoRedoState(textId)
{
    if (obj)
        RecordId(obj->GetId());
}

umVectorCreateState::umVectorCreateState(int textId, const vcCadObjectList* list) : umVectorUndoRedoState(textId)
{
    RecordIds(list);
}

umVectorCreateState::umVectorCreateState(int textId, const veEntityGroup* group) : umVectorUndoRedoState(textId)
{
    // Only ids are copied, so the group need not outlive the constructor.
    if (group)
        for (int i = 0; i < group->GetCount(); ++i)
            RecordId(group->GetIdAt(i));
}

umVectorCreateState::~umVectorCreateState() = default;

bool umVectorCreateState::Undo(vcCadDocument* doc)
{
    return SnapshotAndDelete(doc, m_ids, m_redoSnapshot);
}

bool umVectorCreateState::Redo(vcCadDocument* doc)
{
    return RestoreAndPutBack(doc, m_redoSnapshot);
}
