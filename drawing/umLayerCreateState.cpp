/*
 * Defines the runtime class and destructor; undoing and redoing are inline.
 */
#include "drawing/umLayerCreateState.h"

FW_IMPLEMENT_DYNAMIC(umLayerCreateState, umLayerUndoRedoState)

umLayerCreateState::~umLayerCreateState() = default;
