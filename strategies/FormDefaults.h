#pragma once
// The part of a toolpath form's defaults that every form shares: its copy of the material setup and its default
// tools file. A form's own settings section (its Part's keys) is read and written by the form around these.

#include "strategies/DefaultToolsFile.h"

class mcTool;
class mcToolpath;
class mcToolpathPosData;

// The form's material setup: a copy of the process-wide record in the job's units, its home Z made safe
// (mcToolpathPosData::EnsureHomeZIsSafe, no message). With `tools`, the form's default tools file is read into it.
void LoadFormDefaults(const DefaultToolsFormat& format, mcToolpathPosData& setup, DefaultTools* tools);

// Writes the form's material setup copy into the settings section "Material" and its tools into its default tools
// file (a form that only reads its file writes no file). False when the file could not be written (after the
// message).
bool SaveFormDefaults(const DefaultToolsFormat& format, const mcToolpathPosData& setup, const mcTool* tool,
                      const mcTool* secondTool);

// Whether a calculation's end writes the form defaults: only an interactive calculation (from the form) that made
// a toolpath.
inline bool ShouldSaveDefaults(bool interactive, const mcToolpath* result)
{
    return interactive && result != nullptr;
}
