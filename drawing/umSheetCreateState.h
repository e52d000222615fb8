#pragma once
// The layout of nesting sheets: Undo deletes the objects of the other sheets and goes back to one sheet, Redo
// lays out the recorded number of sheets over the material block.

#include "drawing/umUndoRedoState.h"

class umSheetCreateState : public umUndoRedoState
{
    FW_DECLARE_DYNAMIC(umSheetCreateState)
public:
    umSheetCreateState(int textId, int sheetCount) : umUndoRedoState(textId), m_sheetCount(sheetCount) {}
    ~umSheetCreateState() override;

    bool Undo(vcCadDocument* doc) override;
    bool Redo(vcCadDocument* doc) override;

private:
    int m_sheetCount;
};
