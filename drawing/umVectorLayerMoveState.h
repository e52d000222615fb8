#pragma once
// Objects moved from one layer to another: either all from one source layer (a whole move), or each from the
// layer it was on when the state was built.

#include "drawing/umVectorUndoRedoState.h"

class vcCadLayer;

class umVectorLayerMoveState : public umVectorUndoRedoState
{
    FW_DECLARE_DYNAMIC(umVectorLayerMoveState)
public:
    umVectorLayerMoveState(int textId, const vcCadObjectList* objects, const vcCadLayer* source,
                           const vcCadLayer* target);
    // Built before the move: each object's current layer is recorded.
    umVectorLayerMoveState(int textId, const vcCadObjectList* objects, const vcCadLayer* target);
    ~umVectorLayerMoveState() override;

    bool Undo(vcCadDocument* doc) override;
    bool Redo(vcCadDocument* doc) override;

private:
    bool Move(vcCadDocument* doc, bool back);

    bool m_wholeMove;
    UUID m_sourceLayer{};
    UUID m_targetLayer{};
    std::vector<UUID> m_formerLayers;
};
