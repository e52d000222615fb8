#pragma once
// A change of drawing objects in place, recorded (with their snapshot) before the change. Undo swaps the current
// objects for the snapshot, keeping theirs for Redo, which swaps back.

#include "drawing/umVectorUndoRedoState.h"

class umVectorModifyState : public umVectorUndoRedoState
{
    FW_DECLARE_DYNAMIC(umVectorModifyState)
public:
    umVectorModifyState(int textId, const vcCadObject* obj);
    umVectorModifyState(int textId, const vcCadObjectList* list);
    ~umVectorModifyState() override;

    bool Undo(vcCadDocument* doc) override;
    bool Redo(vcCadDocument* doc) override;
};
