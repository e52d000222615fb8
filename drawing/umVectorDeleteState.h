#pragma once
// The deletion of drawing objects, recorded (with their snapshot) before they are deleted. Undo puts the snapshot
// back; Redo takes them out into a snapshot again and deletes them.

#include "drawing/umVectorUndoRedoState.h"

class umVectorDeleteState : public umVectorUndoRedoState
{
    FW_DECLARE_DYNAMIC(umVectorDeleteState)
public:
    umVectorDeleteState(int textId, const vcCadObject* obj);
    umVectorDeleteState(int textId, const vcCadObjectList* list);
    ~umVectorDeleteState() override;

    bool Undo(vcCadDocument* doc) override;
    bool Redo(vcCadDocument* doc) override;
};
