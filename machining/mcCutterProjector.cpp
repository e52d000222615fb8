/*
 * Lays flat paths onto a height model and returns the result as contours or as a new toolpath.
 * Init binds a private clone of the tool to the model and must succeed before a projection gives
 * anything. The polyline, contour and group entries all end in ProjectRun, which samples heights
 * through SampleHeight, lifts the path where it leaves the model and thins the samples with
 * ReducePolyline. ProjectToolpath and ProjectMoves gather contours from an existing toolpath and
 * hand them to MakeToolpath. The progress counters are shared by these calls, and a cancel shows
 * up as a null result.
 */
#include "machining/mcCutterProjector.h"

#include "engines/vdProgress.h"
#include "geometry/geFunctions.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcRampingData.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathDepths.h"
#include "machining/mcToolpathProjectorPostProcessor.h"
#include "machining/mcToolpathWalk.h"
#include "util/utUnits.h"
#include "view3d/cmMeshModel.h"
#include "view3d/cmMeshTile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Marks a sample with no usable height. It is tested by equality, so it must be passed on
// unchanged, before a level or offset is added.
constexpr double kOff = 9999999.0;
// A run turning by more than about 42.3 degrees at its end: the squared length of the sum of the two unit
// directions is below this.
constexpr double kTurnLimit = 3.48;
// Reductions above this many points report their progress.
constexpr int kReportedReduction = 100000;
// Runs exactly on a line are taken whole only above this tolerance, far above the rounding of the point tests.
constexpr double kExactRunTolerance = 1e-9;

double ContourTolerance()
{
    return InMM() ? 0.001 : 0.00004;
}

double LengthSq(const gePoint3& a, const gePoint3& b)
{
    return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z);
}

} // namespace

// The turn is measured between the chord a -> e-1 and the last step e-1 -> e. For two unit
// directions at angle t the squared sum is 2 + 2 cos t: a turn of 40 degrees gives 3.53 and
// passes, one of 45 degrees gives 3.41 and fails, however small the deviation is.
bool FitsStraightLine(const gePoint3* p, int a, int e, double toleranceSquared)
{
    if (e - a + 1 <= 2)
        return true;
    const gePoint3& pa = p[a];
    const gePoint3& pl = p[e - 1];
    const gePoint3& pe = p[e];
    const double chord = LengthSq(pa, pl);
    const double last = LengthSq(pl, pe);
    // These are squared lengths, so a piece shorter than 0.00001 has no dependable direction. The
    // turn test is then left out, which also avoids a division by zero.
    if (chord > 1e-10 && last > 1e-10) {
        const double c = std::sqrt(chord), l = std::sqrt(last);
        const double sx = (pl.x - pa.x) / c + (pe.x - pl.x) / l;
        const double sy = (pl.y - pa.y) / c + (pe.y - pl.y) / l;
        const double sz = (pl.z - pa.z) / c + (pe.z - pl.z) / l;
        if (sx * sx + sy * sy + sz * sz < kTurnLimit)
            return false;
    }
    // The distance is taken to the segment, not to the endless line, so a point that overshoots
    // the end and comes back counts with its distance to the end point.
    for (int i = a + 1; i < e; ++i)
        if (LengthSq(ClosestPointOnSegment(pa, pe, p[i]), p[i]) > toleranceSquared)
            return false;
    return true;
}

// Works greedily from the last kept point, the anchor: when the run up to j no longer fits, j-1 is
// kept and becomes the new anchor. With (0,0), (1,0), (2,0), (2,1) the corner fails at the last
// point, so (2,0) is kept and the result is (0,0), (2,0), (2,1). Two neighbouring points always
// fit, so no index is kept twice.
int ReducePolyline(const gePoint3* points, int n, double tolerance, std::vector<gePoint3>& out, vdProgress* progress)
{
    out.clear();
    if (n < 1)
        return 0;
    out.push_back(points[0]);
    const double t2 = tolerance * tolerance;
    // Reporting needs more than 100000 points, so the interval is at least 1000; zero means no
    // reports and is tested before the modulo.
    const int reportEvery = (n > kReportedReduction && progress) ? n / 100 : 0;
    // A run whose points lie exactly on one line from the anchor, each farther along it than the last, fits any
    // tolerance above rounding: it is taken without testing every interior point again (the test alone is
    // quadratic in the run's length).
    const bool fastRuns = tolerance > kExactRunTolerance;
    int anchor = 0;
    bool exactRun = true;
    gePoint3 direction;
    double along = 0.0;
    // The direction of a run is its first step. A repeated point gives a zero direction, which
    // would make every cross product zero, so such a run goes through the full test instead.
    auto startRun = [&](int a) {
        anchor = a;
        exactRun = a + 1 < n;
        if (exactRun)
            direction =
                gePoint3(points[a + 1].x - points[a].x, points[a + 1].y - points[a].y, points[a + 1].z - points[a].z);
        exactRun = exactRun && (direction.x != 0.0 || direction.y != 0.0 || direction.z != 0.0);
        along = 0.0;
    };
    // The cross product must be exactly zero and the distance along the direction must grow. A
    // point that steps back on the same line therefore ends the exact run. A success moves `along`
    // forward, so each point is to be tested once per anchor.
    auto extendsRun = [&](int j) {
        const gePoint3& a = points[anchor];
        const double dx = points[j].x - a.x, dy = points[j].y - a.y, dz = points[j].z - a.z;
        const bool onLine = dy * direction.z - dz * direction.y == 0.0 && dz * direction.x - dx * direction.z == 0.0 &&
                            dx * direction.y - dy * direction.x == 0.0;
        const double d = dx * direction.x + dy * direction.y + dz * direction.z;
        if (!onLine || !(d > along))
            return false;
        along = d;
        return true;
    };
    startRun(0);
    for (int j = 1; j < n; ++j) {
        if (reportEvery > 0 && j % reportEvery == 0)
            progress->SetProgress(int(double(j) / n * 100.0));
        // Once false, this stays false until the next anchor. Nothing is missed when a run stops
        // being exact, because FitsStraightLine then checks all interior points from the anchor
        // on.
        exactRun = fastRuns && exactRun && extendsRun(j);
        if (exactRun)
            continue;
        if (!FitsStraightLine(points, anchor, j, t2)) {
            out.push_back(points[j - 1]);
            startRun(j - 1);
            // The loop goes on to j+1, so point j has to be entered into the new run here.
            // Otherwise `along` would still be 0 and a following point that lies behind j would
            // pass as progress.
            exactRun = exactRun && extendsRun(j);
        }
    }
    if (n > 1)
        out.push_back(points[n - 1]);
    return int(out.size());
}

// Defined here because destroying the unique_ptr needs the complete mcTool type, which the header
// only declares.
mcCutterProjector::~mcCutterProjector()
{
    if (m_tool)
        m_tool->ReleaseMesh();
}

// Drops the earlier binding first, so each failure leaves both tool and model null and IsUsable
// false. The caller's tool is only cloned, but the model is held by a plain pointer and must
// outlive the projections.
mcCutterProjector& mcCutterProjector::Init(const mcTool* tool, cmMeshModel* model, bool allowOutside,
                                           bool ignoreExtents, float outsideHeight, bool inMM, vdProgress* progress)
{
    m_inMM = inMM;
    m_allowOutside = allowOutside;
    m_ignoreExtents = ignoreExtents;
    m_progress = progress;
    if (m_tool)
        m_tool->ReleaseMesh();
    m_tool.reset();
    m_model = nullptr;
    m_extents = geBox2();
    if (!tool || !tool->GetProfile() || !model || !model->HasTiles())
        return *this;
    m_model = model;
    m_extents.Merge(model->GetOriginX(), model->GetOriginY());
    m_extents.Merge(model->GetOriginX() + model->GetSizeX(), model->GetOriginY() + model->GetSizeY());
    std::unique_ptr<mcTool> clone(tool->Clone(inMM));
    if (clone && clone->GetProfile() && clone->PrepareForMesh(model, nullptr, inMM, outsideHeight)) {
        m_tool = std::move(clone);
        m_baseLevel = model->GetBaseZ();
        SetProgressTotal(0.0);
    } else {
        m_model = nullptr;
    }
    return *this;
}

// A length of zero or less turns reporting off. A length of 500 gives a first report after 5 units
// of travel.
void mcCutterProjector::SetProgressTotal(double length)
{
    m_progressDone = 0.0;
    if (m_progress && length > 0.0) {
        m_progressTotal = length;
        m_nextReport = length / 100.0;
    } else {
        m_progressTotal = 0.0;
        m_nextReport = 0.0;
    }
}

// Adds the XY length of one step and reports when the next whole percent is reached. With a total
// of 200, a distance of 5 reports 2 percent and sets the next report at 6, so one long step causes
// one report rather than several. The test for a zero total also protects the division.
bool mcCutterProjector::AdvanceProgress(const gePoint2& p, const gePoint2& q)
{
    if (!m_progress || m_progressTotal == 0.0)
        return true;
    m_progressDone += std::hypot(q.x - p.x, q.y - p.y);
    if (m_progressDone < m_nextReport)
        return true;
    const int percent = int(std::floor(m_progressDone / m_progressTotal * 100.0));
    m_nextReport = m_progressTotal * (percent + 1) / 100.0;
    return m_progress->SetProgress(percent);
}

// Cell heights are relative to the base level, which ProjectRun adds later. When outside is
// allowed, a place off the grid returns the negative base level so that the sum is 0, while an
// unset cell returns 0 and ends at the base level. With a base level of 5 these become Z 0 and Z 5
// before any offset.
double mcCutterProjector::ModelHeightAt(double x, double y, bool allowOutside) const
{
    const int i = m_model->GetCellX(x), j = m_model->GetCellY(y);
    if (!m_model->IsValidIndex(i, j))
        return allowOutside ? -double(m_baseLevel) : kOff;
    const float h = m_model->GetHeight(i, j);
    if (IsUnsetFloat(h))
        return allowOutside ? 0.0 : kOff;
    return h;
}

double mcCutterProjector::SampleHeight(double x, double y, bool first, bool dropWithTool) const
{
    // A run's first point may lie outside only when later samples may not: a first point off the model lifts.
    const bool allowOutside = first ? !m_allowOutside : m_allowOutside;
    // The extents do not apply to the first point, which is judged by the outside rule alone.
    if (!first && !m_ignoreExtents &&
        (x < m_extents.MinX() || x > m_extents.MaxX() || y < m_extents.MinY() || y > m_extents.MaxY()))
        return kOff;
    if (dropWithTool) {
        float top = 0.0f, bottom = 0.0f;
        m_model->GetZRange(bottom, top);
        const float h = m_tool->DropOnModel(gePoint2(x, y), top, m_inMM, allowOutside, m_model);
        // Both answers that carry no height become the one marker that ProjectRun tests for.
        return IsUnsetFloat(h) || h == mcTool::kBeyondProfile ? kOff : double(h);
    }
    return ModelHeightAt(x, y, allowOutside);
}

// Needs at least one point, since p[0] is read unchecked. The caller owns the returned contour.
// Null stands for a cancel as well as for a path with nothing left, so callers that must tell them
// apart ask the progress object.
vdContour* mcCutterProjector::ProjectRun(const std::vector<gePoint3>& p, bool withZ, bool dropWithTool,
                                         double tolerance, float lift, float offset, float lowestZ)
{
    if (!IsUsable())
        return nullptr;
    // The lower limit is applied last, to the finished Z. A height of 3 on base level 2 with
    // offset 0.5 and own Z -1 gives 4.5, and a lowestZ of 5 raises it to 5.
    auto zOf = [&](double h, double ownZ) {
        return std::max(h + m_baseLevel + offset + (withZ ? ownZ : 0.0), double(lowestZ));
    };
    std::vector<gePoint3> out;
    const double h0 = SampleHeight(p[0].x, p[0].y, true, dropWithTool);
    bool on = h0 != kOff;
    out.emplace_back(p[0].x, p[0].y, on ? zOf(h0, p[0].z) : double(lift));
    gePoint3 lastKept = out.back();
    if (p.size() == 1) {
        auto c = std::make_unique<vdContour>(ContourTolerance());
        c->AppendPoint(out[0]);
        return c.release();
    }
    const double s = m_model->GetAverageCellSize();
    for (size_t i = 1; i < p.size(); ++i) {
        const gePoint3& a = p[i - 1];
        const gePoint3& b = p[i];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // Lengths are measured in XY, so a purely vertical step adds no sample and its change of Z
        // is not followed.
        if (length < 1e-8)
            continue;
        int m = 1;
        // Rounds the number of steps to the nearest whole: with a cell size of 1, a length of 2.4
        // gives 2 steps and 2.6 gives 3. There is at least one step, so the end of each remaining
        // piece is sampled. The cap comes before the conversion, because a quotient too large for
        // an int has no defined result.
        if (s > 0.0) {
            const double steps = std::floor(length / s);
            m = steps < 1e7 ? int(steps) : 10000000;
            if (length - m * s > s / 2.0)
                ++m;
            m = std::max(1, m);
        }
        for (int k = 1; k <= m; ++k) {
            const double t = double(k) / m;
            // The last step takes the end point itself, so that interpolation rounding cannot
            // shift the corners of the path.
            const double x = k == m ? b.x : a.x + (b.x - a.x) * t;
            const double y = k == m ? b.y : a.y + (b.y - a.y) * t;
            const double ownZ = k == m ? b.z : a.z + (b.z - a.z) * t;
            const double h = SampleHeight(x, y, false, dropWithTool);
            // Leaving the model adds a rise above the last good sample, and coming back adds a
            // point at lift height above the new one; samples between them add nothing. With lift
            // 10, samples on at x=1 (Z 3), off at 2 and 3, and on at 4 (Z 2) give (1,3), (1,10),
            // (4,10), (4,2).
            if (h != kOff) {
                if (!on)
                    out.emplace_back(x, y, double(lift));
                lastKept = gePoint3(x, y, zOf(h, ownZ));
                out.push_back(lastKept);
                on = true;
            } else {
                if (on)
                    out.emplace_back(lastKept.x, lastKept.y, double(lift));
                on = false;
            }
        }
        if (!AdvanceProgress(gePoint2(a.x, a.y), gePoint2(b.x, b.y)))
            return nullptr;
    }
    if (out.size() < 2)
        return nullptr;
    std::vector<gePoint3> reduced;
    if (ReducePolyline(out.data(), int(out.size()), tolerance, reduced, m_progress) < 2)
        return nullptr;
    auto c = std::make_unique<vdContour>(ContourTolerance());
    if (!c->AppendPoint(reduced[0]))
        return nullptr;
    for (size_t i = 1; i < reduced.size(); ++i)
        if (!c->LineTo(reduced[i]))
            return nullptr;
    // A path that starts off the model begins with a level travel at lift height. That span is
    // removed, so the contour starts right above the place where it comes down.
    const vdSpan* first = c->GetFirstSpan();
    if (first && std::fabs(first->StartPoint3D().z - first->EndPoint3D().z) < 0.0001 &&
        std::fabs(first->StartPoint3D().z - lift) < 0.0001)
        c->DeleteHead();
    // Removing the head may have taken the only span.
    if (c->IsEmpty())
        return nullptr;
    return c.release();
}

vdContour* mcCutterProjector::ProjectPolyline3D(const gePoint3* points, int count, bool dropWithTool, double tolerance,
                                                float lift, float offset, float lowestZ)
{
    // Written as a negation so that a tolerance that is not a number is refused too.
    if (!points || count < 1 || !(tolerance > 0.0))
        return nullptr;
    return ProjectRun(std::vector<gePoint3>(points, points + count), true, dropWithTool, tolerance, lift, offset,
                      lowestZ);
}

// Needs two points, unlike the 3D form, which accepts one. The Z of 0 is only a filler, because
// withZ is false.
vdContour* mcCutterProjector::ProjectPolyline2D(const gePoint2* points, int count, bool dropWithTool, double tolerance,
                                                float lift, float offset, float lowestZ)
{
    if (!points || count < 2 || !(tolerance > 0.0))
        return nullptr;
    std::vector<gePoint3> p;
    p.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        p.emplace_back(points[i].x, points[i].y, 0.0);
    return ProjectRun(p, false, dropWithTool, tolerance, lift, offset, lowestZ);
}

// Curves are first broken into chords within the same tolerance that later thins the samples. Only
// XY is used; a Z of the contour is not carried over.
vdContour* mcCutterProjector::ProjectContour(const vdContour* contour, bool dropWithTool, double tolerance, float lift,
                                             float offset, float lowestZ)
{
    if (!contour || contour->IsEmpty() || !(tolerance > 0.0))
        return nullptr;
    std::vector<gePoint2> points;
    if (contour->GetPolygonPoints(points, tolerance) < 2)
        return nullptr;
    return ProjectPolyline2D(points.data(), int(points.size()), dropWithTool, tolerance, lift, offset, lowestZ);
}

vdContourGroup* mcCutterProjector::ProjectContourGroup(const vdContourGroup* group, bool dropWithTool, double tolerance,
                                                       float lift, float offset, float lowestZ)
{
    if (group && m_progress) {
        m_progressDone = 0.0;
        m_progressTotal = group->GetLength();
        m_nextReport = m_progressTotal / 100.0;
    } else {
        SetProgressTotal(0.0);
    }
    if (!group || group->IsEmpty() || !(tolerance > 0.0))
        return nullptr;
    auto result = std::make_unique<vdContourGroup>(true);
    for (POSITION pos = group->GetHeadPosition(); pos;) {
        vdContour* c = ProjectContour(vdContourGroup::GetNext(pos), dropWithTool, tolerance, lift, offset, lowestZ);
        // A contour that leaves nothing is skipped, but a cancel discards the contours already
        // projected as well.
        if (!c) {
            if (m_progress && m_progress->IsCancelled())
                return nullptr;
            continue;
        }
        // The contour belongs to the group only after a successful AddTail.
        if (!result->AddTail(c))
            delete c;
    }
    if (result->IsEmpty())
        return nullptr;
    return result.release();
}

// Takes over the group and frees it on every path, including the early return; the new toolpath
// only reads it while building its moves. The toolpath itself must not be null, whereas a null
// group simply gives null.
mcContourGroupToolpath* mcCutterProjector::MakeToolpath(vdContourGroup* group, mcToolpath* toolpath, double tolerance,
                                                        const mcMaterialBlock& block) const
{
    std::unique_ptr<vdContourGroup> owned(group);
    if (!owned || !toolpath->GetTool())
        return nullptr;
    mcToolpathDepths depths;
    // A single depth of 0 makes one pass. The start depth is the block's thickness when Z is
    // measured from the bottom: a block 20 thick gives 20, and with another origin it is 0.
    depths.AddDepth(0.0);
    depths.m_startDepth = block.GetZOrigin() == Z_BOTTOM ? block.GetThickness() : 0.0;
    const mcRampingData ramping;
    auto* result =
        new mcContourGroupToolpath(toolpath->GetName(), toolpath->GetTool()->Clone(toolpath->GetTool()->IsInMM()),
                                   depths, false, false, toolpath->GetPosData(), &ramping, owned.get(), nullptr);
    result->SetDouble(QStringLiteral("_3dToolpathTolerance"), tolerance);
    return result;
}

mcContourGroupToolpath* mcCutterProjector::ProjectToolpath(mcToolpath* toolpath, double tolerance, bool dropWithTool,
                                                           const mcMaterialBlock& block)
{
    if (!toolpath || !m_model || !m_tool || !toolpath->GetTool())
        return nullptr;
    // The output object receives this projector and gathers the contours during the walk. A walk
    // that answers false drops them all; otherwise EndOutput closes the output before the result
    // is taken.
    mcToolpathProjectorPostProcessor output(toolpath, this, dropWithTool, tolerance, &block);
    if (!mcWalkToolpathMoves(output, *toolpath))
        return nullptr;
    output.EndOutput();
    return MakeToolpath(output.TakeResult(), toolpath, tolerance, block);
}

// Reads the packed records directly. A plunge starts a run at its XY, feeds extend it by their end
// points and a retract projects it; other record types add no points. Progress is measured against
// the feed length of the whole toolpath.
mcContourGroupToolpath* mcCutterProjector::ProjectMoves(mcToolpath* toolpath, double tolerance, bool dropWithTool,
                                                        const mcMaterialBlock& block)
{
    if (!toolpath || !m_model || !m_tool)
        return nullptr;
    mcMoveStatistics stats;
    toolpath->ComputeMoveStatistics(stats);
    SetProgressTotal(stats.m_feedLength);
    const float lift = float(toolpath->GetPosData().GetSafeZ());
    // An unset block has no bottom to keep above.
    const float lowest = block.IsUnset() ? -std::numeric_limits<float>::max() : float(block.GetBox().MinZ());
    auto group = std::make_unique<vdContourGroup>(true);
    std::vector<gePoint2> run;
    for (const mcMoveRecord* r = mcFirstMoveRecord(toolpath->GetMoves()); r && !r->IsEnd(); r = r->Next(false, false)) {
        switch (r->m_type) {
        case MT_FEED:
            run.emplace_back(r->m_endX, r->m_endY);
            break;
        case MT_PLUNGE:
            run.assign(1, gePoint2(r->m_endX, r->m_endY));
            break;
        case MT_RETRACT:
            if (!run.empty()) {
                // A plunge followed directly by a retract leaves one point. ProjectPolyline2D
                // refuses that, so a plain drilling move adds no contour.
                vdContour* c =
                    ProjectPolyline2D(run.data(), int(run.size()), dropWithTool, tolerance, lift, 0.0f, lowest);
                if (c) {
                    if (!group->AddTail(c))
                        delete c;
                } else if (m_progress && m_progress->IsCancelled()) {
                    return nullptr;
                }
            }
            break;
        default:
            break;
        }
    }
    if (group->IsEmpty())
        return nullptr;
    return MakeToolpath(group.release(), toolpath, tolerance, block);
}
