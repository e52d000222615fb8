#pragma once
// Quick engrave: a shallow engraving of the selected vectors in one step, either along the vectors themselves
// (an outline: a profile on the line, made by the profile calculator) or filling the inside of the closed
// vectors (made by the pocket calculator with offset or raster passes, optionally cross-hatched), both possibly
// cut with a spring-loaded nose cone in several passes. The record is a pocket record; the form's outline-or-fill
// choice is kept beside it as "DoOutline".

#include <QString>

class mcPocketParameterData;
class mcTool;
class mcToolpath;
class mcToolpathPosData;
class vdProgress;

// "EditingDialog" of a quick-engrave toolpath, which is also the form's settings section.
inline const char* const kQuickEngraveEditingDialog = "uiQuickEngraveDialog";
// The name format "Gravação Rápida %d" and the form's caption "Gravação Rápida".
constexpr unsigned kQuickEngraveNameFormat = 496;
constexpr unsigned kQuickEngraveCaption = 497;
// The simulation floor of the toolpath: the simulation cuts no deeper.
inline const char* const kSimulationMinZKey = "_SimulationMinZ";

// The record's values of a new quick-engrave form (in the job's units): depth and fill stepover 0, offset fill
// at 0 degrees without cross hatch, no nose cone (0.5 mm or 0.02 inch deep, one pass), engraving on, arcs not kept.
void SetQuickEngraveDefaults(mcPocketParameterData& data);
// The form's settings ("uiQuickEngraveDialog": "Depth", "FillStepover", "UseRasterFill", "RasterAngle",
// "RasterCrossHatch", "DoOutline", "UseNoseCone", "NoseConeDepth", "NoseConeNumPasses"), each defaulting to the
// value it has.
void ReadQuickEngraveSettings(mcPocketParameterData& data, bool& doOutline);
void WriteQuickEngraveSettings(const mcPocketParameterData& data, bool doOutline);

// The quick-engrave toolpath of the job's selection, published in the toolpath manager (in place of the one the
// record's identifier names), or null. Both calculators run as interactive whatever `interactive` says (their
// messages are always shown). The outline is a profile on the line without tabs, leads or ramps; the fill is a
// pocket under `progress` (one of its own captioned "A calcular" when null). The toolpath keeps the pocket record,
// "EditingDialog" "uiQuickEngraveDialog", "DoOutline" and its simulation floor; a fill's 2D preview shows centre
// lines without start markers.
mcToolpath* CalculateQuickEngraveToolpath(bool interactive, bool doOutline, mcPocketParameterData& data,
                                          const mcToolpathPosData& position, const mcTool* tool, vdProgress* progress,
                                          bool makePreview);

// Editing and recalculation: the record's name (trimmed) and identifier, the toolpath's source vectors made the
// selection, a copy of its tool in *toolOut (the caller's), the pocket record when the toolpath keeps it and
// "DoOutline" (default: the value it has). False for no toolpath, without a job or without a tool.
bool ReadQuickEngraveParameters(mcToolpath* toolpath, bool* doOutline, mcPocketParameterData& data, mcTool** toolOut);

// Recalculates a quick-engrave toolpath from what it keeps (Recalculate All): the record with the form's defaults
// under what the toolpath stores, read back with its sources selected, then the calculator with a preview,
// replacing it in place (the calculators delete it when nothing comes out). False when reading or calculating
// fails.
bool RecalculateQuickEngraveToolpath(mcToolpath* toolpath, const mcToolpathPosData& setup, vdProgress* progress);

// Writes "_SimulationMinZ": for a diamond drag tool the absolute Z of the depth where it cuts half its line width
// (0.1 mm or 0.004 inch beyond its profile); for other tools that of the nose-cone depth when engraving with the
// nose cone; else nothing. Nothing without toolpath or tool.
void SetToolpathSimulationMinZ(mcToolpath* toolpath, const mcTool* tool, const mcPocketParameterData& data);
