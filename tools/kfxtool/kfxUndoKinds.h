#pragma once
// The kind of an undo state as the developer tool prints it: "modify", "create", "delete", "batch-start",
// "batch-end", "transform"; any other state by its class name.

#include <QString>

class umUndoRedoState;

QString kfxUndoKind(const umUndoRedoState* state);
