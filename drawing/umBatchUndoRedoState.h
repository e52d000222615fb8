#pragma once
// The start or end marker of a batch: the states recorded between a start and an end marker with the same text id
// are folded into one composite state by the undo manager. A marker undoes and redoes nothing.

#include "drawing/umUndoRedoState.h"

class umBatchUndoRedoState : public umUndoRedoState
{
    FW_DECLARE_DYNAMIC(umBatchUndoRedoState)
public:
    umBatchUndoRedoState(int textId, bool start) : umUndoRedoState(textId), m_start(start) {}
    ~umBatchUndoRedoState() override;

    bool IsStart() const { return m_start; }

private:
    bool m_start;
};
