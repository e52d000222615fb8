#pragma once
// The undo history of one drawing-build run, shared by the steps that record undo states.

#include <QString>

class kfxDrawingWords;
class umUndoRedoManager;

umUndoRedoManager& kfxDrawing2UndoManager();
// The text id of a recorded state: text=N when given, else the command's own.
int kfxDrawing2TextId(const kfxDrawingWords& words, int textId);
