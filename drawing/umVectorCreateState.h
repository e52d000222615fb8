#pragma once
// The creation of drawing objects, recorded after they exist in the layers. Undo takes them out into a snapshot
// and deletes them; Redo puts the snapshot back.

#include "drawing/umVectorUndoRedoState.h"

class veEntityGroup;

class umVectorCreateState : public umVectorUndoRedoState
{
    FW_DECLARE_DYNAMIC(umVectorCreateState)
public:
    umVectorCreateState(int textId, const vcCadObject* obj);
    umVectorCreateState(int textId, const vcCadObjectList* list);
    umVectorCreateState(int textId, const veEntityGroup* group);
    ~umVectorCreateState() override;

    bool Undo(vcCadDocument* doc) override;
    bool Redo(vcCadDocument* doc) override;
};
