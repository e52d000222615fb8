/*
 * Keeps the heights of a rectangular block of the working model and trades them with the live
 * cells on demand. The constructor copies the block, and Undo and Redo run the same exchange, so
 * the two must alternate for the heights to go back and forth. When the constructor rejects its
 * input there is no copy, and each exchange then reports false.
 */
#include "drawing/umWorkingModelModify.h"

#include "drawing/umComponentModelManager.h"
#include "drawing/vcCadDocument.h"
#include "view3d/cmMeshModel.h"

#include <utility>

FW_IMPLEMENT_DYNAMIC(umWorkingModelModify, umUndoRedoState)

umWorkingModelModify::umWorkingModelModify(int textId, const cmMeshModel* working, int lowColumn, int highRow,
                                           int highColumn, int lowRow)
    : umUndoRedoState(textId)
{
    if (!working || !working->HasTiles())
        return;
    // The grid size is remembered so that Exchange can refuse a working model of another size,
    // where the block could lie outside the cells.
    m_cellsX = working->GetCellsX();
    m_cellsY = working->GetCellsY();
    m_column = lowColumn;
    m_row = lowRow;
    if (m_cellsX <= 0 || m_cellsY <= 0 || lowColumn < 0 || lowColumn > highColumn || highColumn >= m_cellsX ||
        lowRow < 0 || lowRow > highRow || highRow >= m_cellsY)
        return;
    // Both bounds are inclusive: columns 3 to 7 make a block 5 wide, and copy cell (0, 0) stands
    // for (lowColumn, lowRow).
    const int w = highColumn - lowColumn + 1, h = highRow - lowRow + 1;
    auto copy = std::make_unique<cmMeshModel>(w, h, double(w), double(h));
    if (!copy->HasTiles())
        return;
    // Cells without height stay unset in the copy, so that the exchange gives them back exactly.
    copy->Fill(kUnsetHeight, true);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const float z = working->GetHeight(lowColumn + i, lowRow + j);
            if (!IsUnsetFloat(z))
                copy->SetHeight(i, j, z);
        }
    m_copy = std::move(copy);
}

umWorkingModelModify::~umWorkingModelModify() = default;

int umWorkingModelModify::GetMemorySize() const
{
    return 48 + (m_copy ? m_copy->GetMemorySize(nullptr) : 0);
}

bool umWorkingModelModify::Exchange(vcCadDocument* doc)
{
    umComponentModelManager* manager = umGetComponentModelManager();
    if (!manager || !m_copy)
        return false;
    cmMeshModel* working = manager->GetWorkingModel();
    if (!working || !working->HasTiles() || working->GetCellsX() != m_cellsX || working->GetCellsY() != m_cellsY)
        return false;
    for (int j = 0; j < m_copy->GetCellsY(); ++j)
        for (int i = 0; i < m_copy->GetCellsX(); ++i) {
            // The kept height is held in a local because the next line overwrites it in the copy.
            const float kept = m_copy->GetHeight(i, j);
            m_copy->SetHeight(i, j, working->GetHeight(m_column + i, m_row + j));
            working->SetHeight(m_column + i, m_row + j, kept);
        }
    // Notified once after the whole block has been exchanged, and before the composite model is
    // updated from the manager.
    working->OnChanged(false);
    manager->UpdateCompositeModel(true, true);
    if (doc)
        doc->RedrawViews(true);
    return true;
}

bool umWorkingModelModify::Undo(vcCadDocument* doc)
{
    return Exchange(doc);
}

bool umWorkingModelModify::Redo(vcCadDocument* doc)
{
    return Exchange(doc);
}
