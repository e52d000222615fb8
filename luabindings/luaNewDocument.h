#pragma once
// How a script's CreateNewDocument runs File New: the program (or the command-line tool) installs the runner,
// which makes the new job while a KorvaneNewDocumentRequest is pending, so the job takes the request's title and
// material block instead of asking with the job setup form.

using luaNewDocumentRunner = bool (*)();
// Null: no way to make a job (CreateNewDocument gives false).
void luaSetNewDocumentRunner(luaNewDocumentRunner runner);
