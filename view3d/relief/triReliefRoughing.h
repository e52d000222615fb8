#pragma once
// The free operations of relief roughing: one side roughed by the projected raster (the cutter, enlarged by the
// allowance, dropped onto the model along parallel lines, the dropped paths cut in layers no deeper than the
// stepdown) or by Z-level clearing (the model, offset by the allowance, sliced at every stepdown; the boundary
// outside the model's section at a level cleared by raster or offset passes), and the helpers they use.
//
// Heights: a model's absolute height is its cell height plus its base Z; unset cells count as above every level.
// The caller owns every object returned.

#include "geometry/geBox3.h"
#include "geometry/gePoint3.h"

#include <QString>

class cmMeshModel;
class mcCompositeToolpath;
class mcContourGroupToolpath;
class mcTool;
class mcToolpath;
class mcToolpathPosData;
class triReliefMachiningData;
class vdContourGroup;
class vdProgress;

// Clearing directions of the Z-level strategy.
namespace triClearing {
constexpr int kRasterX = 0;
constexpr int kRasterY = 1;
constexpr int kOffset = 2;
} // namespace triClearing

// Where the boundary pass of a raster level goes.
namespace triProfilePass {
constexpr int kFirst = 0;
constexpr int kLast = 1;
// Any other value: no boundary pass (2 also reorders the raster passes).
constexpr int kNone = 2;
} // namespace triProfilePass

// Whether the settings of a roughing run can be used: allowance >= 0, safeGap > 0, tolerance > 0 and the angle,
// all finite and, but the angle, within kMaxRoughingLength (beyond it no height fits the toolpaths' floats).
constexpr double kMaxRoughingLength = 1e6;
bool AreRoughingSettingsUsable(double allowance, double rasterAngle, double safeGap, double tolerance);

// The widening of a side's boundary by its mode (r, s: the tool's radius and stepover in the job's units); sets
// *clipToModel for the margins mode with unequal side margins.
double GetBoundaryWidening(const triReliefMachiningData& side, const mcTool& tool, double allowance, bool zLevel,
                           bool* clipToModel);

// One side roughed: null when the side or tool is missing, allowance < 0, safeGap <= 0, the boundary cannot be
// widened, on Cancel, and when the roughing gives nothing. The job's material block takes the size of the side's
// material box while the side is machined and is restored afterwards. The side's lastWidening and lastTop record
// the run.
mcToolpath* RoughSide(triReliefMachiningData* side, const mcTool* tool, double allowance, double rasterAngle,
                      double safeGap, double tolerance, bool zLevel, int clearing, int profilePass,
                      const gePoint3& home, vdProgress* progress);

// The projected raster of a side between `top` and the material box's minimum Z; null when the tool cannot be
// enlarged by the allowance (V-bit, diamond drag, form tool) or its copy has no cutter profile, on Cancel and
// when nothing is projected.
mcContourGroupToolpath* RoughProjectedRaster(triReliefMachiningData* side, const mcTool* tool, double stepover,
                                             double allowance, double rasterAngle, double top, int zOrigin,
                                             const geBox3& materialBox, double tolerance,
                                             const vdContourGroup* boundary, const QString& name, const gePoint3& home,
                                             vdProgress* progress);

// Z-level roughing of a side inside the boundary, one child toolpath a level from a stepdown below the machining
// box's top down to its floor; null without a boundary, for a stepdown <= 0, on Cancel, after a clipper failure
// (reported) and when no level gives a pass set.
mcCompositeToolpath* RoughZLevel(triReliefMachiningData* side, const mcTool* tool, double stepover, double allowance,
                                 int clearing, int profilePass, double top, int zOrigin, const geBox3& machiningBox,
                                 double tolerance, const vdContourGroup* boundary, const QString& name,
                                 const gePoint3& home, vdProgress* progress);

// The level's region shrunk by the tool radius, raster passes inside it at the tool's stepover and the angle, with
// the boundary pass first, last or not at all, all at Z = level; null when nothing is cleared.
mcContourGroupToolpath* ClearLevelByRaster(const vdContourGroup* region, const mcTool* tool, double level,
                                           double tolerance, double angle, int zOrigin, const geBox3& box,
                                           int profilePass, const QString& name, const mcToolpathPosData& setup);
// Offset passes clearing the level's region from its Voronoi diagram; null when the diagram fails or nothing is
// cleared.
mcContourGroupToolpath* ClearLevelByPocket(const vdContourGroup* region, const mcTool* tool, double level,
                                           double stepdown, double tolerance, const QString& name,
                                           const mcToolpathPosData& setup);

// The outlines of the cells whose absolute height is above the level (unset cells count as above), in job
// coordinates; null with 4 or fewer such cells, without a tracer and when nothing is traced. With `nest` the
// group the containment tree gives back.
vdContourGroup* TraceRegionsAbove(const cmMeshModel* model, double level, bool nest);

// Parallel lines over the box at the spacing and angle (degrees), every second reversed with `zigzag`; null for
// an invalid box, a negative spacing or a box whose larger side is shorter than the spacing.
vdContourGroup* CreateRasterLines(const geBox3& box, double spacing, double angleDeg, bool zigzag);

// The paths, and above them copies raised to every stepdown below the box's top that is above `depth`; the paths
// themselves when stepdown <= 0 or >= depth.
vdContourGroup* AddStepdownLevels(const vdContourGroup* paths, double stepdown, double depth, double tolerance,
                                  const geBox3& box);
// A copy of the group with every point below z raised to z; the contours that changed are simplified within the
// tolerance. Null for an empty group.
vdContourGroup* ClampContoursBelow(const vdContourGroup* group, double z, double tolerance);

// The part of the group inside the box's rectangle, through the polygon booleans in a private clipper heap; null
// when nothing is left.
vdContourGroup* ClipToRectangle(const vdContourGroup* group, const geBox3& box);
