#pragma once
// The installation folder: the parent of the folder that holds the program (Exec/kerfix), where the data folders
// (PostP, ToolDatabase, Machines, ...) lie. Tests and tools may point the program at a fixture tree instead.

#include <QString>

// The installation folder ending in "/"; empty when there is no running application to ask.
QString GetInstallFolder();
// Points GetInstallFolder at `folder` (a trailing "/" is added); an empty text goes back to the program's own.
void utSetInstallFolder(const QString& folder);
