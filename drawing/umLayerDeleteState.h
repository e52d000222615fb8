#pragma once
// The deletion of an empty layer, recorded (with its snapshot and position) before it is removed. Undo inserts it
// again, Redo removes it.

#include "drawing/umLayerUndoRedoState.h"

class umLayerDeleteState : public umLayerUndoRedoState
{
    FW_DECLARE_DYNAMIC(umLayerDeleteState)
public:
    umLayerDeleteState(int textId, const vcCadLayer* layer, const vcCadLayerManager* layers);
    ~umLayerDeleteState() override;

    bool Undo(vcCadDocument* doc) override { return InsertLayer(doc, m_deleteSnapshot); }
    bool Redo(vcCadDocument* doc) override { return RemoveLayer(doc, m_deleteSnapshot); }
};
