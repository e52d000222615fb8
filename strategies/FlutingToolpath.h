#pragma once
// The fluting strategy: the cutter runs along every selected vector (open or closed) from its start point and sinks
// into the material gradually, over the whole vector, over a ramp at its start, or over ramps at both ends, along a
// straight or a smooth depth profile. A flute deeper than the tool's pass depth is cut as several shallower copies
// of itself, every second one reversed, joined into one back-and-forth path. Every calculation of a form opened for
// a new toolpath adds a toolpath; a recalculation (the record's toolpath identifier set) takes the old one's place,
// and one that yields nothing deletes it.
//
// Lengths are in the job's units; the tool stays the caller's.

#include "geometry/vdSpan.h"
#include "machining/mcFlutingParameterData.h"

#include <memory>

class mcContourGroupToolpath;
class mcTool;
class mcToolpath;
class mcToolpathPosData;
class vdContour;
class vdContourGroup;
class vdProgress;
class veEntityGroup;

// The settings section of the fluting form and the texts of the strategy.
inline const char* const kFlutingFormSection = "uiFlutingForm";
inline const char* const kFlutingToolpathType = "Fluting";
inline const char* const kFlutingEditingDialog = "uiFlutingForm";
constexpr unsigned kFlutingNameFormat = 705;   // "Fluting %d"
constexpr unsigned kFlutingRampShareBad = 706; // "A Rampa % é inválida ..."
// The span type of the lines that join the passes of a stacked flute (one above the highest named type).
constexpr int kFlutePassLinkType = 16;
static_assert(kFlutePassLinkType == vdPassLinkLine);

// The calculator (see above): true when a toolpath was published.
bool CalculateFlutingToolpath(bool interactive, mcFlutingParameterData* data, const mcToolpathPosData* position,
                              const mcTool* tool, vdProgress* progress, bool makePreview);

// The toolpath of the contours, not yet published: one flute per contour, ordered from the home position, its
// parameters stored. `preview`, when given, receives a copy of every flute at one pass. Null without contours or
// tool, or when no contour gives a flute.
mcContourGroupToolpath* BuildFlutingToolpath(const vdContourGroup* contours, const veEntityGroup* sources,
                                             const mcFlutingParameterData& data, const mcToolpathPosData& position,
                                             const mcTool* tool, vdProgress* progress, vdContourGroup* preview);

// The number of passes of a cut of depth d at pass depth s: trunc(d / s), one more when the rest is above 0.05 s,
// at least 1 (1 as well for a pass depth that is not above 0).
int FlutePassCount(double depth, double passDepth);

// The depth profile of the ramps in the plane (share of the ramp 0..100, depth): from (0, 0) to (100, -CutDepth),
// straight (RampType 0) or the smooth curve (any other type), as lines at the tolerance.
std::unique_ptr<vdContour> MakeFluteRampProfile(const mcFlutingParameterData& data, double tolerance);

// One flute of the vector at P passes; its one-pass flute copied into `preview` when given. Null for an empty
// vector, one that cannot be polygonised and an unknown flute type. A point or a vector shorter than 50 t becomes a
// single point at the cut depth (no preview, never stacked).
std::unique_ptr<vdContour> ShapeFlute(const vdContour* vector, const mcFlutingParameterData& data, int passes,
                                      const vdContour* profile, vdContourGroup* preview);

// The flute of the polygonised vector of length b with a ramp of length a at its start and the full depth after
// it; null when there is nothing to walk.
std::unique_ptr<vdContour> RampFluteStart(const vdContour* profile, const vdContour* vector, double a, double b,
                                          const mcFlutingParameterData& data);
// The flute with ramps of length min(a, b / 2) at both ends.
std::unique_ptr<vdContour> RampFluteEnds(const vdContour* profile, const vdContour* vector, double a, double b,
                                         const mcFlutingParameterData& data);
// The passes 1..P of the flute (each a copy with its depths scaled by k / P, every second one counting back from
// the last reversed) joined into one contour by links of type 16 where a pass does not start where the last ended.
std::unique_ptr<vdContour> StackFlutePasses(const vdContour* flute, int passes);

// The record, "EditingDialog" "uiFlutingForm" and the type. False for no toolpath.
bool StoreFlutingParameters(const QString& toolpathType, mcToolpath* toolpath, mcFlutingParameterData& data);
// The fluting toolpath read back for editing and recalculation: its trimmed name, its source vectors selected,
// its identifier, a copy of its tool and its "_mcfpd" keys when present. False for no toolpath, without a job or
// without a tool.
bool ReadFlutingParameters(mcToolpath* toolpath, mcFlutingParameterData& data, mcTool** tool);
// Recalculate All: the record and tool read back, then the calculator, not interactive, with a preview.
bool RecalculateFlutingToolpath(mcToolpath* toolpath, const mcToolpathPosData& setup);

// The form's check of the ramp share before a calculation: with ramps (FluteType not 0) given as a share, the
// share must lie in (0, 1]; else message 706 and false.
bool CheckFlutingRampShare(const mcFlutingParameterData& data);

// The form's settings section: CutDepth (1.0 by default), FluteType, RampType, UseRampRatio, RampRatio and
// RampLength (defaulting to the record's values).
void ReadFlutingFormSettings(mcFlutingParameterData& data);
void WriteFlutingFormSettings(const mcFlutingParameterData& data);
