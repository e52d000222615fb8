#pragma once
// Registers the job file type with the desktop, for this user only: a MIME type for the extension (with its
// description and icon), a desktop entry that opens such a file with the running program, and the program as the
// type's default application. Everything goes below $XDG_DATA_HOME (~/.local/share) and $XDG_CONFIG_HOME
// (~/.config); files that already say the same are left untouched, and the desktop's caches are refreshed only
// after a change.
//
// Registration may be impossible (read-only home, missing rights): failures are silent and stop the remaining steps.

#include <QString>

// `extension` without or with its leading dot ("krf"), `progId` the type's identifier ("Kerfix.Document"),
// `description` its name shown by file managers, `iconPath` the picture of the type's files (a PNG, SVG or XPM
// file is installed as the type's icon; any picture is named in the desktop entry), `setCommand` whether the
// desktop entry that starts the program with the file is written.
void utRegisterFileType(const QString& extension, const QString& progId, const QString& description,
                        const QString& iconPath, bool setCommand);

// The MIME type name registered for a type identifier: "application/x-" and the identifier in lower case, with
// characters outside letters, digits, '.', '+' and '-' replaced by '-'.
QString utFileTypeMimeName(const QString& progId);

// The Exec line of a desktop entry that runs `program` with one file: the program in double quotes, escaped as
// desktop entries require, then the field code %f.
QString utDesktopExecLine(const QString& program);
