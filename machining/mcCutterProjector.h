#pragma once
// Turns flat machining into 3D machining over a height model: every point of a 2D toolpath or of vectors gets
// the height at which the cutter (or the bare model surface) lies on the model, sampled about one model cell
// apart, lifted to a safe height where the path leaves the model, and the samples are reduced again within a
// tolerance. Callers set a projector up with Init, make one projection and let it go.

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"

#include <memory>
#include <vector>

class cmMeshModel;
class mcContourGroupToolpath;
class mcMaterialBlock;
class mcTool;
class mcToolpath;
class vdContour;
class vdContourGroup;
class vdProgress;

// The points kept of a polyline: the first, every point where the run from the last kept point stops fitting a
// straight line within the tolerance (or turns by more than about 42.3 degrees at its end), and the last. Returns
// the count written to `out` (which is resized).
int ReducePolyline(const gePoint3* points, int n, double tolerance, std::vector<gePoint3>& out,
                   vdProgress* progress = nullptr);
// Whether points a .. e lie within the squared tolerance of the segment a -> e, and the run does not turn sharply
// at its end.
bool FitsStraightLine(const gePoint3* points, int a, int e, double toleranceSquared);

class mcCutterProjector
{
public:
    mcCutterProjector() = default;
    ~mcCutterProjector();
    mcCutterProjector(const mcCutterProjector&) = delete;
    mcCutterProjector& operator=(const mcCutterProjector&) = delete;

    // Binds a clone of the tool in the units to the model; the projector is usable when IsUsable answers true.
    mcCutterProjector& Init(const mcTool* tool, cmMeshModel* model, bool allowOutside, bool ignoreExtents,
                            float outsideHeight, bool inMM, vdProgress* progress);
    bool IsUsable() const { return m_tool && m_model; }

    // The feed and plunge moves of the toolpath projected (heights from the model cells, or the tool's drop).
    mcContourGroupToolpath* ProjectToolpath(mcToolpath* toolpath, double tolerance, bool dropWithTool,
                                            const mcMaterialBlock& block);
    // The XY of the feed runs of the packed move stream projected.
    mcContourGroupToolpath* ProjectMoves(mcToolpath* toolpath, double tolerance, bool dropWithTool,
                                         const mcMaterialBlock& block);
    vdContourGroup* ProjectContourGroup(const vdContourGroup* group, bool dropWithTool, double tolerance, float lift,
                                        float offset, float lowestZ);
    vdContour* ProjectContour(const vdContour* contour, bool dropWithTool, double tolerance, float lift, float offset,
                              float lowestZ);
    // Points whose z are heights relative to the material surface.
    vdContour* ProjectPolyline3D(const gePoint3* points, int count, bool dropWithTool, double tolerance, float lift,
                                 float offset, float lowestZ);
    vdContour* ProjectPolyline2D(const gePoint2* points, int count, bool dropWithTool, double tolerance, float lift,
                                 float offset, float lowestZ);

    void SetProgressTotal(double length);
    // False when the progress object reports Cancel.
    bool AdvanceProgress(const gePoint2& p, const gePoint2& q);

private:
    // The height of a sample (9999999 off the model); `first` selects the outside rule of a run's first point.
    double SampleHeight(double x, double y, bool first, bool dropWithTool) const;
    double ModelHeightAt(double x, double y, bool allowOutside) const;
    vdContour* ProjectRun(const std::vector<gePoint3>& points, bool withZ, bool dropWithTool, double tolerance,
                          float lift, float offset, float lowestZ);
    mcContourGroupToolpath* MakeToolpath(vdContourGroup* group, mcToolpath* toolpath, double tolerance,
                                         const mcMaterialBlock& block) const;

    std::unique_ptr<mcTool> m_tool;
    cmMeshModel* m_model = nullptr;
    bool m_inMM = true;
    geBox2 m_extents;
    float m_baseLevel = 0.0f;
    bool m_allowOutside = false;
    bool m_ignoreExtents = false;
    vdProgress* m_progress = nullptr;
    double m_progressTotal = 0.0;
    double m_progressDone = 0.0;
    double m_nextReport = 0.0;
};
