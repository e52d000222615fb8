#pragma once
// The grouping of drawing objects: the separate objects' snapshot and the UUID of the new group. Undo swaps the
// group for the separate objects, Redo swaps back.

#include "drawing/umVectorUndoRedoState.h"

class umVectorGroupState : public umVectorUndoRedoState
{
    FW_DECLARE_DYNAMIC(umVectorGroupState)
public:
    // Built before grouping, with the objects still separate.
    umVectorGroupState(int textId, const UUID& groupId, const vcCadObjectList* objects);
    ~umVectorGroupState() override;

    bool Undo(vcCadDocument* doc) override;
    bool Redo(vcCadDocument* doc) override;

    const UUID& GetGroupId() const { return m_groupId; }

private:
    UUID m_groupId;
};
