#pragma once
// The drilling strategy: one hole at the area centroid of every selected closed vector, straight down from the
// start depth to the cut depth below it, in one plunge or, with peck drilling, in pecks of the tool's stepdown
// that rise to the retract height between them (the retract gap above the start depth, never above the safe Z).
// Every calculation of a form opened for a new toolpath adds a toolpath; a recalculation (the record's toolpath
// identifier set) puts its toolpath in the place of the old one, and a recalculation that yields nothing deletes
// it. The depth is checked against the material also when not interactive (message 127; Cancel keeps everything).
//
// The record's lengths are in the job's units; the tool stays the caller's.

#include "machining/mcDrillParameterData.h"

#include <vector>

class gePoint3;
class mcTool;
class mcToolpath;
class mcToolpathPosData;
class vdContourGroup;
class veEntityGroup;

// The settings section of the drilling form.
inline const char* const kDrillFormSection = "uiDrillForm";
// "Nenhuns vectores seleccionados adequados para furar": no hole centre was found.
constexpr unsigned kNoHoleCentres = 435;
// The peck step of a drilling without pecks: one plunge per hole.
constexpr double kSinglePlungePeck = 99999.9;
// A hole below the material bottom by no more than this raises no warning.
constexpr double kDrillDepthSlack = 0.00099;

// The calculator (see above): the toolpath published in the toolpath manager, or null.
mcToolpath* CalculateDrillingToolpath(bool interactive, mcDrillParameterData& data, const mcToolpathPosData& setup,
                                      const mcTool* tool, bool makePreview);

// The drilling toolpath of the contours, not yet published; its holes ordered to shorten the rapids, its
// parameters stored, its preview made (makePreview) or the 3D view shown, its depth checked. *cancelled (when
// given) tells whether a null result came from Cancel in message 127.
mcToolpath* BuildDrillingToolpath(const vdContourGroup* contours, const veEntityGroup* sources, bool sourceFlag,
                                  mcDrillParameterData& data, const mcToolpathPosData& setup, const mcTool* tool,
                                  bool makePreview, bool* cancelled = nullptr);

// The hole circles as the toolpath's 2D preview: each of the tool's width at the hole's depth below the reference
// height. False without toolpath, points, tool or job, or when a circle cannot be made.
bool ShowDrillPreview(const std::vector<gePoint3>& points, mcToolpath* toolpath, double referenceHeight,
                      const mcTool* tool);

// The drilling toolpath read back for editing and recalculation: its name (trimmed), its source vectors selected,
// its identifier, its record and a copy of its tool for the caller. False for no toolpath, without a job or without
// a tool.
bool ReadDrillingParameters(mcToolpath* toolpath, mcDrillParameterData& data, mcTool** tool);
// The record from the "_dpd" keys when present (a later version marks the record newer), else from the plain keys
// of older files ("StartDepth", "CutDepth", "PeckDrill", "RetractGap"), the lengths converted when their "InMM"
// differs from the job's units. False for no toolpath.
bool ReadDrillToolpathParameters(mcToolpath* toolpath, mcDrillParameterData& data);

// Recalculates a drilling toolpath from what it keeps (Recalculate All): its record and tool read back, its source
// vectors selected, then the calculator, not interactive, with a preview, in the place of the toolpath. False when
// reading or calculating fails.
bool RecalculateDrillingToolpath(mcToolpath* toolpath, const mcToolpathPosData& setup);

// The drilling form's settings section: CutDepth (1.0 by default), PeckDrill and RetractGap (defaulting to the
// record's values).
void ReadDrillFormSettings(mcDrillParameterData& data);
void WriteDrillFormSettings(const mcDrillParameterData& data);
