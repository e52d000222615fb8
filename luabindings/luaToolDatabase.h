#pragma once
// How the scripts reach the tool database dialog: the program installs a runner that shows the dialog modally
// with the options given and returns the tool the user chose (a new copy), or null for Cancel. Without a runner
// (the command-line tool) no tool is chosen.

#include "machining/mcToolDbEditor.h"

#include <memory>

class mcTool;

using luaToolDatabaseRunner = std::unique_ptr<mcTool> (*)(const mcToolDbEditor::Options& options);
void luaSetToolDatabaseRunner(luaToolDatabaseRunner runner);
// The chosen tool, or null (Cancel, or no runner installed).
std::unique_ptr<mcTool> luaRunToolDatabase(const mcToolDbEditor::Options& options);
