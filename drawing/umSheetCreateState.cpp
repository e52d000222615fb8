/*
 * Passes the undoing and redoing of a sheet layout to the layer manager, keeping only the sheet
 * count.
 */
#include "drawing/umSheetCreateState.h"

#include "drawing/vcCadDocument.h"
#include "drawing/vcCadLayerManager.h"
#include "machining/mcMaterialBlock.h"

FW_IMPLEMENT_DYNAMIC(umSheetCreateState, umUndoRedoState)

umSheetCreateState::~umSheetCreateState() = default;

bool umSheetCreateState::Undo(vcCadDocument* doc)
{
    if (vcCadLayerManager* layers = doc ? doc->GetLayerManager() : nullptr)
        layers->DeleteSheetObjects(nullptr);
    // True even without a layer manager, so the undo history survives.
    return true;
}

bool umSheetCreateState::Redo(vcCadDocument* doc)
{
    // The box is read at the time of the Redo, so a material block changed since then counts.
    if (vcCadLayerManager* layers = doc ? doc->GetLayerManager() : nullptr)
        layers->SetupSheets(m_sheetCount, mcGetMaterialBlock().GetBox().GetBox2(), false);
    return true;
}
