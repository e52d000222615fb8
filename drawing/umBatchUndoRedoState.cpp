/*
 * Defines the batch marker's runtime class and its destructor.
 */
#include "drawing/umBatchUndoRedoState.h"

FW_IMPLEMENT_DYNAMIC(umBatchUndoRedoState, umUndoRedoState)

umBatchUndoRedoState::~umBatchUndoRedoState() = default;
