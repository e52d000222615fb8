#pragma once
// The undo state of an edit of the working height model in a block of cells: it keeps the block's heights as
// they were, and undo and redo both exchange them with the working model's cells, so that a second exchange
// reverses the first.

#include "drawing/umUndoRedoState.h"

#include <memory>

class cmMeshModel;

class umWorkingModelModify : public umUndoRedoState
{
    FW_DECLARE_DYNAMIC(umWorkingModelModify)

public:
    // Built before the working model changes; the block is given as lowest column, highest row, highest column,
    // lowest row (inclusive). A block that does not lie inside the grid (or a model without cells) keeps no copy.
    umWorkingModelModify(int textId, const cmMeshModel* working, int lowColumn, int highRow, int highColumn,
                         int lowRow);
    ~umWorkingModelModify() override;

    bool Undo(vcCadDocument* doc) override;
    bool Redo(vcCadDocument* doc) override;
    // 48 + the copy's bytes.
    int GetMemorySize() const override;

    const cmMeshModel* GetCopy() const { return m_copy.get(); }

private:
    bool Exchange(vcCadDocument* doc);

    int m_cellsX = 0;
    int m_cellsY = 0;
    int m_column = 0;
    int m_row = 0;
    std::unique_ptr<cmMeshModel> m_copy;
};
