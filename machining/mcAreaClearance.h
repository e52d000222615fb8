#pragma once
// Helpers shared by the strategy calculators, the relief machining and the cutter projection: the pass depths of
// a cut, the offset a clearance cutter keeps from a carved edge, draping contours onto a height model, wrapping a
// contour group into a one-depth contour toolpath, and the area clearance toolpath that clears the inside of the
// vectors from their Voronoi diagram by stepped offsets, by a pass plan matched to a V-bit (flat-bottomed
// carving), or by raster lines with an optional boundary pass.
//
// The caller owns every object returned; settings, ramp data, setup and diagram are only read. Every function
// gives null for missing inputs, a failed diagram, a cancelled offset run or an empty clearing.

#include <QString>

class cmMeshModel;
class mcContourGroupToolpath;
class mcPocketParameterData;
class mcRampingData;
class mcTool;
class mcToolpathDepths;
class mcToolpathParameterData;
class mcToolpathPosData;
class vdContour;
class vdContourGroup;
class vdVoronoiDiagram;

// The depths of a cut of depth `cutDepth` below the settings' start depth: nose-cone passes with engraving and a
// nose cone, else equal passes no deeper than the tool's stepdown by more than a tenth of it (one pass for a
// diamond drag; none for a stepdown of 0 or less).
void CalculatePassDepths(mcToolpathDepths& depths, const mcToolpathParameterData& settings, double cutDepth,
                         const mcTool& tool, bool inMM);
// How far from the carved edge a clearance cutter stays at the depth; 0 without a V-bit.
double GetClearanceOffsetForDepth(const mcTool* vbit, double depth, bool inMM);
// Appends a copy of the group (its contours reversed with `reverse`) to the caller's collecting group, which is
// made when *target is null. Nothing for a null or empty group or a null target.
void AppendGroupCopy(const vdContourGroup* group, vdContourGroup** target, bool reverse);
// The contour walked at its tolerance with every point at the model's height (plus its base Z; the setup's safe Z
// outside the model), with points added so that no step is longer than `step`.
vdContour* ProjectContourOntoModel(const vdContour* contour, const cmMeshModel* model, double step,
                                   const mcToolpathPosData& setup);
// Every contour draped at 1.2 times the model's average cell size into a new owning group.
vdContourGroup* ProjectGroupOntoModel(const vdContourGroup* group, const cmMeshModel* model,
                                      const mcToolpathPosData& setup);
// A contour-group toolpath of one pass at depth 0 below the start depth, level by level, draped onto the model
// when one is given. A copy of the contours goes to `copyOut` when asked.
mcContourGroupToolpath* MakeContourGroupToolpath(const vdContourGroup* contours, const QString& name,
                                                 const mcTool* tool, double startDepth, const mcRampingData& ramping,
                                                 const mcToolpathPosData& setup, vdContourGroup** copyOut,
                                                 const cmMeshModel* model, bool wholeGroupPerLevel);

// The raster branch with DoRasterClearance, else the flat-bottom branch with a V-bit, else stepped offsets.
// `boundaryOut` collects the contours along the cleared area's edge.
mcContourGroupToolpath* CreateAreaClearToolpath(vdVoronoiDiagram* diagram, const mcTool* tool, const mcTool* vbit,
                                                const mcPocketParameterData& settings, const mcRampingData& ramping,
                                                const mcToolpathPosData& setup, vdContourGroup** boundaryOut,
                                                const cmMeshModel* model);
mcContourGroupToolpath* CreateOffsetAreaClearToolpath(vdVoronoiDiagram* diagram, const mcTool* tool,
                                                      const mcPocketParameterData& settings,
                                                      const mcRampingData& ramping, const mcToolpathPosData& setup,
                                                      vdContourGroup** boundaryOut, const cmMeshModel* model);
mcContourGroupToolpath* CreateFlatAreaClearToolpath(vdVoronoiDiagram* diagram, const mcTool* tool, const mcTool* vbit,
                                                    const mcPocketParameterData& settings, const mcRampingData& ramping,
                                                    const mcToolpathPosData& setup, vdContourGroup** boundaryOut,
                                                    const cmMeshModel* model);
// `offset` widens the distance kept from the vectors (the V-bit's clearance offset at the cut depth). Raster
// lines are not draped: the model is not used.
mcContourGroupToolpath* CreateRasterAreaClearToolpath(vdVoronoiDiagram* diagram, const mcTool* tool,
                                                      const mcPocketParameterData& settings,
                                                      const mcRampingData& ramping, const mcToolpathPosData& setup,
                                                      vdContourGroup** boundaryOut, const cmMeshModel* model,
                                                      double offset);
