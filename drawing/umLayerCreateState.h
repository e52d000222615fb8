#pragma once
// The creation of a layer, recorded after it was added. Undo removes it (only while it is empty), Redo inserts it
// again at its position.

#include "drawing/umLayerUndoRedoState.h"

class umLayerCreateState : public umLayerUndoRedoState
{
    FW_DECLARE_DYNAMIC(umLayerCreateState)
public:
    umLayerCreateState(int textId, const vcCadLayer* layer) : umLayerUndoRedoState(textId, layer) {}
    ~umLayerCreateState() override;

    bool Undo(vcCadDocument* doc) override { return RemoveLayer(doc, m_createUndoSnapshot); }
    bool Redo(vcCadDocument* doc) override { return InsertLayer(doc, m_createUndoSnapshot); }
};
