#pragma once
// The pocket strategy: the area inside the selected closed vectors cleared down to the cut depth by offset or
// raster passes (with ramping and a boundary pass as the record asks), optionally roughed out first by a larger
// area-clear tool and cleaned up by the pocket tool; in inlay mode the female pocket of an inlay, whose boundary is
// first rounded to the tool and then widened by the allowance. The calculator gathers the selection of the job,
// builds the toolpath and publishes it in the toolpath manager: a new toolpath is appended, a recalculated one (the
// record's toolpath identifier set) takes the place of the toolpath it replaces. A calculation that yields nothing
// deletes the toolpath it recalculated (unless the user cancelled) and says so with message 285 when interactive.
//
// The record's values are in the job's units; tools stay the caller's (the toolpaths take their own copies).

#include "machining/mcPocketParameterData.h"
#include "platform/fw/fwGuid.h"

#include <QString>

#include <memory>

class cmMeshModel;
class mcTool;
class mcToolpath;
class mcToolpathPosData;
class utParameterList;
class vdContourGroup;
class vdProgress;
class veEntityGroup;

// The settings section of the pocket form, and its default tools file's form class.
inline const char* const kPocketFormSection = "uiPocketMachineForm";

// The string ids of the pocket strategy.
constexpr unsigned kPocketClearSuffix = 693;     // " [Clear]": the name suffix of the area-clear part
constexpr unsigned kInlayOffsetFailed = 690;     // the inlay boundary could not be rounded
constexpr unsigned kInlayGapWarning = 723;       // the inlay rounding reported an offset error
constexpr unsigned kAllowanceOffsetFailed = 696; // the allowance offset gave nothing
// A cut below the material bottom by no more than this raises no warning in the pocket builder.
constexpr double kPocketDepthSlack = 0.00099;

// The calculator (see above). Null without the pocket tool, without a job, and whenever no toolpath is published.
// The area-clear tool, when given, roughs the pocket out and the pocket tool cleans it up (two toolpaths of one
// association).
mcToolpath* CalculatePocketToolpath(bool interactive, mcPocketParameterData& data, const mcToolpathPosData& setup,
                                    const mcTool* pocketTool, const mcTool* areaClearTool, vdProgress* progress,
                                    bool makePreview);

// One pocket toolpath of the contours with the pocket tool: a composite of one area clearance per shape group
// (outer contour with its direct islands; one diagram of the whole group when there are fewer than two outer
// contours), children reordered, depth checked against the material (message 127 when interactive), published.
// `sources` is copied into the toolpath; `sourceFlag` is the gathering's state flag. *cancelled (when given) tells
// whether a null result came from a Cancel (progress bar or message 127).
mcToolpath* BuildPocketToolpath(bool interactive, vdContourGroup* contours, const veEntityGroup* sources,
                                bool sourceFlag, const mcTool* pocketTool, mcPocketParameterData& data,
                                const mcToolpathPosData& setup, vdProgress* progress, bool makePreview,
                                bool* cancelled = nullptr);
// The two-tool pocket through the flat-bottom machinery of V-bit carving: the area-clear tool roughs every pass
// flat, the pocket tool cleans up; the area-clear part is named with the suffix " [Clear]" and both parts are
// labelled as the pocket form's ("Pocket", "AreaClearToolpath").
mcToolpath* BuildAreaClearPocketToolpath(bool interactive, vdContourGroup* contours, const veEntityGroup* sources,
                                         bool sourceFlag, const mcTool* pocketTool, const mcTool* areaClearTool,
                                         mcPocketParameterData& data, const mcToolpathPosData& setup,
                                         vdProgress* progress, bool makePreview, bool* cancelled = nullptr);

// The boundaries of an inlay's female pocket: each shape group (all contours at once with fewer than two outer
// contours) rounded by RoundInlayBoundary and gathered into one new group. Null for a missing or empty group,
// `radius` not above 0, a containment tree that cannot be built, or any group whose rounding gives nothing.
// *offsetError (required) is set when an offset could not trace every contour back to a vector of its input.
vdContourGroup* RoundInlayBoundaries(vdContourGroup* contours, double radius, double allowance, bool interactive,
                                     bool* offsetError, vdProgress* progress);
// Offsets outwards by the radius, inwards by twice the radius and outwards by the radius plus the allowance, so
// that every inside corner and narrow part is rounded to the tool and the last offset gives the fitting gap; Z 0.
// Null for a missing or empty group, a radius not above 0, or an empty step.
vdContourGroup* RoundInlayBoundary(vdContourGroup* contours, double radius, double allowance, bool interactive,
                                   bool* offsetError, vdProgress* progress);

// The toolpath projected onto the model under its tool at the tolerance: a new toolpath with the old one's source
// vectors, parameters and display settings (the caller deletes the old one). Null without toolpath, tool or model,
// or when nothing could be projected.
mcToolpath* ProjectToolpathOntoModel(mcToolpath* toolpath, cmMeshModel* model, double tolerance, vdProgress* progress);

// Reads a pocket toolpath back for editing and recalculation: the name (trimmed, " [Clear]" removed), the source
// vectors selected, the identifiers, the records of both parts of an association, the pocket tool and (from the
// "AreaClearToolpath" part) the area-clear tool and the notes, as new copies for the caller. False for no toolpath,
// without a job, or when a part has no type or no tool.
bool ReadPocketParameters(mcToolpath* toolpath, mcPocketParameterData& data, mcTool** pocketTool,
                          mcTool** areaClearTool);
// The record of one part: its own keys when it has them, else the plain keys of older files ("StartDepth",
// "CutDepth", "Allowance", "Tolerance", "CutDirection"), their lengths converted when the part's "InMM" differs
// from the job's units. False for no toolpath.
bool ReadPocketToolpathParameters(mcToolpath* toolpath, mcPocketParameterData& data);

// Recalculates a pocket toolpath from what it keeps (Recalculate All): its records and tools read back, its source
// vectors selected, then the calculator, not interactive, with a preview, replacing it in place (or deleting it
// when nothing comes out). The area-clear tool is used when the record says so. False when reading or calculating
// fails.
bool RecalculatePocketToolpath(mcToolpath* toolpath, const mcToolpathPosData& setup, vdProgress* progress);

// The pocket form's settings section: read as a new form does (CutDepth 1.0 and UseAreaClearTool off by default,
// CutDirection clamped to 0..1, the rest defaulting to the record's values; the allowance is not read) and written
// after a successful calculation (the allowance too).
void ReadPocketFormSettings(mcPocketParameterData& data);
void WritePocketFormSettings(const mcPocketParameterData& data);

// What the pocket form does to its record just before it calculates: the raster allowance is a fifth of the
// clearing tool's stepover (the area-clear tool when it is used and chosen, else the pocket tool) and, with both
// tools used, arcs are not preserved. The area-clear tool the calculator is to get (null unless it is used).
const mcTool* PreparePocketCalculation(mcPocketParameterData& data, const mcToolpathPosData& setup,
                                       const mcTool* pocketTool, const mcTool* areaClearTool);

// What the Read functions of the pocket and drilling toolpaths share.
// The name without the suffix when it ends with it.
QString RemoveNameSuffix(const QString& name, const QString& suffix);
// The toolpath's source vectors become the job's selection when it keeps them; false without a job.
bool SelectToolpathSources(mcToolpath* toolpath);
// The toolpath carries a "ToolpathType".
bool HasToolpathType(mcToolpath* toolpath);
// The factor of the lengths of older files' plain keys: 0.03937007874 for a list stored in millimetres ("InMM")
// read into an inch job, 25.4 the other way round, else 1.
double PlainKeyLengthFactor(utParameterList& list);
