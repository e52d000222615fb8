#pragma once
// What the document's import command does with an imported drawing: the target's layers merged into the job by
// name inside one undo batch ("Importar Ficheiro", text 500). A layer missing from the job is added with an undo
// state of text 457 ("Criar Camada"); the objects of a layer that exists are moved into it.

#include <QString>

class umUndoRedoManager;
class vcCadDocument;
class vcCadLayerManager;

constexpr int kImportUndoText = 500;
constexpr int kCreateLayerUndoText = 457;
constexpr unsigned kImportRetryQuestion = 714;

// Moves every layer and object of `target` into the job; `target` is left without objects. Returns the number
// of objects moved.
int odaMergeImport(vcCadLayerManager& target, vcCadLayerManager& job, umUndoRedoManager& undo);

// The whole command: imports the file (audited while Shift is held, with question 714 after a failed plain read),
// merges it into the document's layers and records the undo batch; on failure shows "Failed to import data".
bool odaImportIntoDocument(const QString& path, bool audited, bool inchUnits, vcCadDocument& doc,
                           umUndoRedoManager& undo);
