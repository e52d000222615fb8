#pragma once
// V-bit carving: the selected closed vectors cut with a V-shaped (or ball-nose, or engraving) cutter along the
// medial axis of each shape, shallow where the shape is narrow and deep where it is wide, so that the cutter's edge
// follows the outline. Optionally the carving stops at a flat depth and the area below it is cleared flat, by the
// carving tool itself or by a second, larger clearing tool, in several depth passes. One Voronoi diagram is built
// per shape group (an outer contour with its direct islands, or the characters of a text); from it come the
// carving paths, the flat passes and the band passes of every depth pass. The result is up to two toolpaths of one
// association: the carving part ("KerfixToolpath") and the area-clearance part ("AreaClearToolpath"), both edited
// by the V-bit carving form. The pocket strategy runs the same machinery as a flat pocket for its two-tool
// clearing.
//
// All lengths are in the job's units; tools stay the caller's (the toolpaths take their own copies).

#include <QString>

#include <memory>

class mcContourGroupToolpath;
class mcKerfixParameterData;
class mcPocketParameterData;
class mcRampingData;
class mcTool;
class mcToolpath;
class mcToolpathPosData;
class vdContour;
class vdContourGroup;
class vdContourGroupList;
class vdProgress;
class vdVoronoiDiagram;
class veEntityGroup;

// The settings section of the form and the form class of its default tools file.
inline const char* const kKerfixFormSection = "uiKerfixForm";

// String ids of the strategy.
constexpr unsigned kKerfixAreaSuffix = 263;       // " [Pocket]": the name suffix of the area-clearance part
constexpr unsigned kKerfixFlatNotReached = 270;   // the flat depth was not reached, nothing cleared
constexpr unsigned kKerfixAreaTooSmall = 272;     // the clearing tool did not fit the flat area
constexpr unsigned kKerfixFlatDepthNotPositive = 262;

// The registry default of the flat depth of a new form.
constexpr double kKerfixDefaultFlatDepth = 1.0;

// The calculator: the job's selection carved and published in the toolpath manager; the carving part, or null.
// suffixId names the area-clearance part's suffix (0: string 263). An interactive success writes the form's
// defaults (settings section, material setup, default tools file); an interactive failure other than a Cancel
// shows message 285. A failure never deletes the edited toolpath.
mcToolpath* CalculateKerfixToolpath(bool interactive, mcKerfixParameterData& carving, mcPocketParameterData& flat,
                                    const mcToolpathPosData& setup, const mcTool* carvingTool,
                                    const mcTool* clearingTool, vdProgress* progress, bool makePreview,
                                    unsigned suffixId = 0);

// The carving and area-clearance parts of the groups (`groupCount` outer shapes; with fewer than two, one diagram
// of all `contours` under the caller's progress), checked against the material (message 127 whenever the cut goes
// through it) and published. flatPocket cuts every pass flat (no V carving: the pocket's two-tool clearing).
// *cancelled (when given) tells whether a null result came from a Cancel (progress bar or message 127). Every
// part built is deleted on a null end before publishing; an area part published stays when the carving part
// comes out empty.
mcToolpath* BuildKerfixToolpath(const QString& name, vdContourGroupList* groups, int groupCount,
                                vdContourGroup* contours, const veEntityGroup* sources, bool sourceFlag,
                                mcKerfixParameterData& carving, mcPocketParameterData& flat,
                                const mcToolpathPosData& setup, const mcTool* carvingTool, const mcTool* clearingTool,
                                vdProgress* progress, bool makePreview, bool flatPocket, unsigned suffixId,
                                bool* cancelled = nullptr);

// The carving passes of one shape group (carving contours, flat passes and band passes of every depth pass, shallow
// to deep) as one contour toolpath with the carving tool, or null. With `preview` (made when null) copies of the
// last pass's contours are appended to it. reverse (conventional cutting) reverses the carving and flat contours.
// *cancelled is set when the run ended because the user pressed Cancel.
mcContourGroupToolpath* BuildKerfixCarvingPasses(vdVoronoiDiagram* diagram, const mcKerfixParameterData& carving,
                                                 const mcToolpathPosData& setup, const mcTool* carvingTool,
                                                 const mcTool* clearingTool, vdContourGroup** preview,
                                                 bool flatPocket, bool reverse, bool* cancelled);

// The contour toolpath of carving contours whose Z values are the depths: one pass at depth 0 below the absolute
// start depth, with a copy of the tool in its own units, no ramping.
mcContourGroupToolpath* MakeKerfixCarvingToolpath(const vdContourGroup* contours, const QString& name,
                                                  const mcKerfixParameterData& carving,
                                                  const mcToolpathPosData& setup, const mcTool& tool);

// Puts the part into the toolpath manager: with replace and the carving data's toolpath identifier, in the place of
// that toolpath (its previews removed; keepAssociation drops the other toolpaths of its association), else after
// the last toolpath of its association, else at the end. Then the job's simulation, and the 2D preview of the
// group under the toolpath's identifier (kind 1 for width 0, else kind 0 of that width), or the 3D view without
// a preview. A projection onto the job's composite model (ProjectToolpath) takes the part's place first. The
// toolpath published (the part or its projection); null when the manager refused it (then deleted).
mcToolpath* FinishKerfixToolpath(mcToolpath* toolpath, const mcKerfixParameterData& carving, bool replace,
                                 bool keepAssociation, std::unique_ptr<vdContourGroup> preview, double width);

// The carving preview's Z values become the carving tool's cut radius at each point (-1 above the surface), line
// spans whose radius at their middle differs from the mean of their ends by more than 1% split in the middle (at
// most 5 splits in a row).
void SetPreviewCutWidths(vdContourGroup* preview, const mcTool& tool);

// The character outlines of the selected text blocks, one group per character, when the selection holds text
// blocks only (*textOnly, when given, tells whether it does); null otherwise, without a job, and on failure.
std::unique_ptr<vdContourGroupList> BuildKerfixTextGroups(bool* textOnly = nullptr);

// Reads a V-bit carving toolpath back for editing and recalculation: the name (trimmed; " [Pocket]", the base name
// of "mcBaseToolpathName" or "(Pocket)" taken off), the source vectors selected, the identifiers, both records
// from the one or two toolpaths of the association and new copies of the carving and clearing tools for the
// caller. False for no toolpath, one without association, no job, or a part of another type or without a tool.
bool ReadKerfixParameters(mcToolpath* toolpath, mcKerfixParameterData& carving, mcPocketParameterData& flat,
                          mcTool** carvingTool, mcTool** clearingTool);
// One part's records: its own keys when it has them, else the plain keys of older files, converted when their
// "InMM" differs from the job's units. The colours go to the second pair for an area-clearance part.
bool ReadKerfixToolpathParameters(mcToolpath* part, mcKerfixParameterData& carving, mcPocketParameterData& flat);

// Recalculate All: the toolpath's records and tools read back (its source vectors selected), the form's preparation,
// then the calculator, not interactive, replacing the toolpath's association in place; false when reading or
// calculating fails.
bool RecalculateKerfixToolpath(mcToolpath* toolpath, const mcToolpathPosData& setup, vdProgress* progress);

// The form's settings section "uiKerfixForm" (FlatDepth 1.0, DoFlatBottom and UseAreaClearTool off by default,
// CutDirection clamped to 0..1, the clearing options defaulting to the records' values).
void ReadKerfixFormSettings(mcKerfixParameterData& carving, mcPocketParameterData& flat);
void WriteKerfixFormSettings(const mcKerfixParameterData& carving, const mcPocketParameterData& flat);
// The form's defaults after an interactive success: the settings section, the material setup into "Material" and
// the default tools file (the clearing tool only when UseAreaClearTool is set and it is not the carving tool).
void SaveKerfixFormDefaults(const mcKerfixParameterData& carving, const mcPocketParameterData& flat,
                            const mcToolpathPosData& setup, const mcTool* carvingTool, const mcTool* clearingTool);

// What the form does to its records just before it calculates: the clearing tool (the area-clear tool when
// UseAreaClearTool is set and one is chosen, else none, which it returns), the raster allowance (a tenth of its
// flat radius, or of its radius), the flat-area depth, tolerance, start depth and name from the carving record,
// and arcs not preserved with two tools.
const mcTool* PrepareKerfixCalculation(mcKerfixParameterData& carving, mcPocketParameterData& flat,
                                       const mcToolpathPosData& setup, const mcTool* carvingTool,
                                       const mcTool* areaClearTool);
