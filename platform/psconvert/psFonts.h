#pragma once
// The thirteen standard PostScript fonts that the converter needs. Ghostscript brings them with the URW base-35
// set (package fonts-urw-base35), whose Type 1 files stand in for them; nothing is converted here.

#include <QString>

// The folder searched for the fonts' files; the system's URW base-35 folder unless set (tests).
QString psFontFolder();
void psSetFontFolder(const QString& folder);

// The percentage (0 to 100) of the thirteen fonts whose file is missing from the font folder.
double CountMissingPostScriptFonts();
