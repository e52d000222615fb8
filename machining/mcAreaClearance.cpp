/*
 * Makes the toolpaths that clear an area, working from the Voronoi diagram of its shape.
 * CreateAreaClearToolpath chooses between raster lines, offsets at several depths ahead of a
 * second tool, and plain offsets cut at every pass depth. The branches get contours from the
 * offset creator, set their order and direction, and hand them with the depths to a new
 * mcContourGroupToolpath; the two offset branches can also drape them over a model. Groups stay in
 * a GroupPtr until another owner takes them. A null toolpath means bad input, a cancelled run or
 * nothing to cut.
 */
#include "machining/mcAreaClearance.h"

#include "engines/vdOffsetCreator.h"
#include "engines/vdPassDepthPlanner.h"
#include "engines/vdProgress.h"
#include "engines/vdVoronoiDiagram.h"
#include "engines/vrRasterPaths.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourGroupSorter.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcPocketParameterData.h"
#include "machining/mcRampingData.h"
#include "machining/mcTool.h"
#include "machining/mcToolpathDepths.h"
#include "machining/mcToolpathPosData.h"
#include "util/utUnits.h"
#include "view3d/cmMeshModel.h"
#include "view3d/cmMeshTile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The stepdown of a diamond drag: one pass at any depth.
constexpr float kDiamondDragStepdown = 9999.99f;

using GroupPtr = std::unique_ptr<vdContourGroup>;

// What the three branches share: the offset creator, the edge offset and the stepover.
struct ClearanceCommon
{
    vdOffsetCreator creator;
    // Distance from the boundary to the tool's centre; it stays 0 for engraving, where the centre
    // may run on the boundary itself.
    double edge = 0.0;
    double stepover = 0.0;

    ClearanceCommon(const mcTool& tool, const mcPocketParameterData& settings) : creator(InMM(), settings.m_tolerance)
    {
        const bool inMM = InMM();
        // A tapered tool needs only its width at the cut depth: with a radius of 0.1 at that depth
        // and 0.25 in full, the edge is 0.1. The full radius is the upper limit.
        if (!settings.m_doEngraving)
            edge = std::min(double(tool.LookupRadiusAtDepth(float(settings.m_cutDepth), inMM)),
                            double(tool.GetRadius(inMM)));
        stepover = tool.GetStepover(inMM);
        // The engraving stepover replaces the tool's only when it is set; zero or less keeps the
        // tool's.
        if (settings.m_doEngraving && settings.m_engravingStepover > 0.0)
            stepover = settings.m_engravingStepover;
    }
};

bool IsCancelled()
{
    return vdProgress::IsCancelledNow();
}

// Orders the offsets for machining and replaces them by their toleranced copy when one is made.
GroupPtr SortAndTolerance(GroupPtr offsets, double tolerance, double stepover)
{
    vdContourGroupSorter sorter;
    sorter.Sort(offsets.get(), false, tolerance, stepover, nullptr);
    GroupPtr toleranced(offsets->CreateTolerancedCopy(tolerance));
    return toleranced ? std::move(toleranced) : std::move(offsets);
}

// The flat radius, or the radius when the tool has no flat (a diamond drag keeps its 0 when asked).
double LastStepOffset(const mcTool& tool, bool keepDiamondDrag)
{
    // A ball nose with flat 0 and radius 3 gives 3. The plain offset branch asks to keep the 0 of
    // a diamond drag, the branch with a second tool does not.
    double f = tool.GetFlatRadius(InMM());
    if (!(f > 0.0) && !(keepDiamondDrag && tool.GetType() == DIAMOND_DRAG))
        f = tool.GetRadius(InMM());
    return f;
}

// A failed projection is not an error here: the flat contours are returned and cut as they are.
GroupPtr DrapeOrKeep(GroupPtr group, const cmMeshModel* model, const mcToolpathPosData& setup)
{
    if (!model)
        return group;
    GroupPtr draped(ProjectGroupOntoModel(group.get(), model, setup));
    return draped ? std::move(draped) : std::move(group);
}

// The tool is cloned in its own units, so the toolpath does not depend on the caller's tool. The
// contours are only lent for this call, as callers free their group right afterwards.
mcContourGroupToolpath* NewClearanceToolpath(const mcPocketParameterData& settings, const mcTool& tool,
                                             const mcToolpathDepths& depths, const mcToolpathPosData& setup,
                                             const mcRampingData& ramping, const vdContourGroup* contours)
{
    return new mcContourGroupToolpath(settings.m_name, tool.Clone(tool.IsInMM()), depths, true, true, setup, &ramping,
                                      contours, nullptr);
}

bool IsUsable(const vdContourGroup* g)
{
    return g && !g->IsEmpty();
}

} // namespace

// Sets the start depth and adds the depth of each pass, ending at the full cut depth. A tool
// without a positive stepdown leaves depths untouched.
void CalculatePassDepths(mcToolpathDepths& depths, const mcToolpathParameterData& settings, double cutDepth,
                         const mcTool& tool, bool inMM)
{
    float s = tool.GetStepdown(inMM);
    if (tool.GetType() == DIAMOND_DRAG)
        s = kDiamondDragStepdown;
    else if (!(s > 0.0f))
        return;
    depths.m_startDepth = settings.m_startDepth;
    const double x = cutDepth;
    if (settings.m_doEngraving && settings.m_useNoseCone) {
        const int n = std::max(1, int(settings.m_numNoseConePasses));
        // Spreads the passes over the bottom of the cut: depth 10, cone depth 3 and 3 passes give
        // a step of 1 and the depths 8, 9 and 10. The minimum keeps the first pass below the
        // surface when the cone depth exceeds the cut depth.
        const double step = std::min(x, settings.m_noseConeDepth) / n;
        for (int k = n - 1; k >= 0; --k)
            depths.AddDepth(x - k * step);
        return;
    }
    const double sd = double(s);
    const double quotient = x / sd;
    // Depths far beyond any stepdown are cut in as many passes as a count can hold.
    int n = quotient < 1e6 ? int(quotient) : 1000000;
    // A remainder of up to a tenth of the stepdown gets no pass of its own. With a stepdown of 3,
    // depth 10 leaves 1 and takes 4 passes, while depth 9.2 leaves 0.2 and stays at 3 passes of
    // about 3.07.
    if (x - n * sd > 0.1 * sd && n < 1000000)
        ++n;
    // A cut shallower than a tenth of the stepdown, zero included, still gets one pass.
    n = std::max(1, n);
    for (int k = 1; k <= n; ++k)
        depths.AddDepth(k == n ? x : x * k / n);
}

// How much further the clearance tool stays from the edge to leave room for the second tool.
// Without that tool it is 0, so callers may pass null.
double GetClearanceOffsetForDepth(const mcTool* vbit, double depth, bool inMM)
{
    if (!vbit)
        return 0.0;
    double offset = 0.0;
    const double flat = vbit->GetFlatRadius(inMM);
    // For a tapered tool, the width it gains from its flat to the depth: radius 2 at depth and
    // flat 0.5 give 1.5. The sign of the depth does not matter.
    if (vbit->GetType() != END_MILL)
        offset = double(vbit->GetRadiusAtDepth(float(std::fabs(depth)), inMM)) - flat;
    // A tool with a flat lets the two areas lie further apart, by 0.8 of its stepover: 1.5 and a
    // stepover of 0.5 give 1.9 in all.
    if (flat > 0.0)
        offset += 0.8 * double(vbit->GetStepover(inMM));
    return offset;
}

// Adds a copy of the group to *target, or makes the copy the target when that is still null. The
// source stays the caller's. An empty source changes nothing, so *target can remain null, and a
// null target means the caller wants no copy.
void AppendGroupCopy(const vdContourGroup* group, vdContourGroup** target, bool reverse)
{
    if (!IsUsable(group) || !target)
        return;
    GroupPtr copy(group->Clone());
    if (!IsUsable(copy.get()))
        return;
    if (reverse)
        copy->Reverse();
    if (*target)
        (*target)->AppendGroup(copy.release());
    else
        *target = copy.release();
}

// Returns a new contour, owned by the caller, that follows the model's surface: the source is
// flattened to points, long spans are divided and each point gets the height below it.
vdContour* ProjectContourOntoModel(const vdContour* contour, const cmMeshModel* model, double step,
                                   const mcToolpathPosData& setup)
{
    if (!contour || contour->IsEmpty() || !model || !(step > 0.0))
        return nullptr;
    std::vector<gePoint2> points;
    if (contour->GetPolygonPoints(points, contour->GetTolerance()) == 0 || points.empty())
        return nullptr;
    const double safeZ = setup.GetSafeZ();
    const double baseZ = model->GetBaseZ();
    auto heightAt = [&](double x, double y) {
        const float h = model->GetHeightAt(x, y);
        // Where the model has no height the tool goes to the safe height; elsewhere the height
        // counts from the model's base.
        return IsUnsetFloat(h) ? safeZ : double(h) + baseZ;
    };
    auto result = std::make_unique<vdContour>(contour->GetTolerance());
    result->AppendPoint(gePoint3(points[0].x, points[0].y, heightAt(points[0].x, points[0].y)));
    for (size_t i = 1; i < points.size(); ++i) {
        const gePoint2& a = points[i - 1];
        const gePoint2& b = points[i];
        const double d = std::hypot(b.x - a.x, b.y - a.y);
        if (d > step) {
            // Rounded to the nearest count, so spacing can reach about 1.5 steps: with a step of
            // 4, a span of 10 becomes 3 parts of 3.33, while a span of 5 stays whole. The limit
            // keeps the count within an int.
            const double parts = std::round(d / step);
            const int n = parts < 1e7 ? int(parts) : 10000000;
            // Stops before n because the end point b is added after the loop, for divided and
            // undivided spans alike.
            for (int k = 1; k < n; ++k) {
                const double t = double(k) / n;
                const double x = a.x + (b.x - a.x) * t;
                const double y = a.y + (b.y - a.y) * t;
                result->LineTo(gePoint3(x, y, heightAt(x, y)));
            }
        }
        result->LineTo(gePoint3(b.x, b.y, heightAt(b.x, b.y)));
    }
    return result.release();
}

// All or nothing: one contour that cannot be draped makes the whole result null, so callers do not
// cut a partly draped group.
vdContourGroup* ProjectGroupOntoModel(const vdContourGroup* group, const cmMeshModel* model,
                                      const mcToolpathPosData& setup)
{
    if (!IsUsable(group) || !model)
        return nullptr;
    // Points lie a little further apart than the mesh's cells. A cell size of 0 makes the step 0,
    // which ProjectContourOntoModel refuses.
    const double step = 1.2 * double(model->GetAverageCellSize());
    auto result = std::make_unique<vdContourGroup>(true);
    for (POSITION pos = group->GetHeadPosition(); pos;) {
        vdContour* draped = ProjectContourOntoModel(vdContourGroup::GetNext(pos), model, step, setup);
        if (!draped)
            return nullptr;
        if (!result->AddTail(draped)) {
            // A refused contour has no owner yet, so it is deleted here.
            delete draped;
            return nullptr;
        }
    }
    return result.release();
}

// Makes a toolpath from finished contours without planning any passes; the start depth may have
// either sign.
mcContourGroupToolpath* MakeContourGroupToolpath(const vdContourGroup* contours, const QString& name,
                                                 const mcTool* tool, double startDepth, const mcRampingData& ramping,
                                                 const mcToolpathPosData& setup, vdContourGroup** copyOut,
                                                 const cmMeshModel* model, bool wholeGroupPerLevel)
{
    if (!tool)
        return nullptr;
    mcToolpathDepths depths;
    // The single pass depth is 0 because the caller with several levels has already given each
    // level's depth to the offset creator.
    depths.AddDepth(0.0);
    if (startDepth != 0.0)
        depths.m_startDepth = std::fabs(startDepth);
    GroupPtr draped;
    const vdContourGroup* cut = contours;
    if (model) {
        draped.reset(ProjectGroupOntoModel(contours, model, setup));
        cut = draped.get();
    }
    auto* toolpath = new mcContourGroupToolpath(name, tool->Clone(tool->IsInMM()), depths, true, wholeGroupPerLevel,
                                                setup, &ramping, cut, nullptr);
    // The copy is taken from the contours as they came in, not from the draped ones.
    if (copyOut && IsUsable(contours))
        AppendGroupCopy(contours, copyOut, false);
    return toolpath;
}

mcContourGroupToolpath* CreateAreaClearToolpath(vdVoronoiDiagram* diagram, const mcTool* tool, const mcTool* vbit,
                                                const mcPocketParameterData& settings, const mcRampingData& ramping,
                                                const mcToolpathPosData& setup, vdContourGroup** boundaryOut,
                                                const cmMeshModel* model)
{
    if (!tool || !diagram || diagram->IsFailed())
        return nullptr;
    // Raster clearance comes before the second tool: with both set, that tool is reduced to an
    // extra offset that keeps the raster area off its edge.
    if (settings.DoRasterClearance)
        return CreateRasterAreaClearToolpath(diagram, tool, settings, ramping, setup, boundaryOut, model,
                                             GetClearanceOffsetForDepth(vbit, settings.m_cutDepth, setup.m_inMM));
    if (vbit)
        return CreateFlatAreaClearToolpath(diagram, tool, vbit, settings, ramping, setup, boundaryOut, model);
    return CreateOffsetAreaClearToolpath(diagram, tool, settings, ramping, setup, boundaryOut, model);
}

// Clears with rings: one set of offsets from the edge inwards, repeated at each depth of
// CalculatePassDepths.
mcContourGroupToolpath* CreateOffsetAreaClearToolpath(vdVoronoiDiagram* diagram, const mcTool* tool,
                                                      const mcPocketParameterData& settings,
                                                      const mcRampingData& ramping, const mcToolpathPosData& setup,
                                                      vdContourGroup** boundaryOut, const cmMeshModel* model)
{
    if (!tool || !diagram || diagram->IsFailed())
        return nullptr;
    ClearanceCommon common(*tool, settings);
    const double f = LastStepOffset(*tool, true);
    GroupPtr offsets(common.creator.CreateOffsetPasses(common.edge, common.stepover, 0.0, 0, f, false, true, diagram));
    // Cancelling is checked as well as the result, so offsets left by an interrupted run are
    // dropped.
    if (IsCancelled() || !IsUsable(offsets.get()))
        return nullptr;
    offsets = SortAndTolerance(std::move(offsets), settings.m_tolerance, common.stepover);
    // Done before the copy below, so the caller's contours run the same way as the toolpath's.
    if (settings.m_cutDirection == CONVENTIONAL_DIRECTION)
        offsets->Reverse();
    // Copied before draping, so the caller gets the flat contours even when a model is given.
    AppendGroupCopy(offsets.get(), boundaryOut, false);
    mcToolpathDepths depths;
    CalculatePassDepths(depths, settings, settings.m_cutDepth, *tool, InMM());
    offsets = DrapeOrKeep(std::move(offsets), model, setup);
    return NewClearanceToolpath(settings, *tool, depths, setup, ramping, offsets.get());
}

// Clears in levels, each with its own depth, offset and stepover, and joins all levels in one
// group for a single toolpath.
mcContourGroupToolpath* CreateFlatAreaClearToolpath(vdVoronoiDiagram* diagram, const mcTool* tool, const mcTool* vbit,
                                                    const mcPocketParameterData& settings, const mcRampingData& ramping,
                                                    const mcToolpathPosData& setup, vdContourGroup** boundaryOut,
                                                    const cmMeshModel* model)
{
    if (!tool || !diagram || diagram->IsFailed())
        return nullptr;
    // Only the offset creator is used here; edge and stepover come from the planner for each pass.
    ClearanceCommon common(*tool, settings);
    // The planner only reads the tools.
    vdPassDepthPlanner planner(diagram, settings.m_cutDepth, const_cast<mcTool*>(vbit), const_cast<mcTool*>(tool));
    const int passes = planner.GetNumClearancePasses();
    const double f = LastStepOffset(*tool, false);
    GroupPtr collection;
    GroupPtr lastPass;
    for (int i = 0; i < passes; ++i) {
        double depth = 0.0, offset = 0.0, stepover = 0.0;
        // When the planner has no more to give, the levels collected so far are kept. An empty or
        // cancelled level below drops them all instead.
        if (!planner.GetPassOffsets(i, depth, offset, stepover))
            break;
        GroupPtr offsets(common.creator.CreateOffsetPasses(offset, stepover, depth, 0, f, false, true, diagram));
        if (IsCancelled() || !IsUsable(offsets.get()))
            return nullptr;
        offsets = SortAndTolerance(std::move(offsets), settings.m_tolerance, stepover);
        if (settings.m_cutDirection == CONVENTIONAL_DIRECTION)
            offsets->Reverse();
        // Replaced at each level, so after the loop it holds the last one, which is what
        // boundaryOut receives.
        lastPass.reset(offsets->Clone());
        // AppendGroupCopy may set the pointer itself, as it does at the first level, so the group
        // leaves its GroupPtr for the call and returns to it right after.
        vdContourGroup* raw = collection.release();
        AppendGroupCopy(offsets.get(), &raw, false);
        collection.reset(raw);
    }
    AppendGroupCopy(lastPass.get(), boundaryOut, false);
    if (!IsUsable(collection.get()))
        return nullptr;
    // No copy is asked for here, since boundaryOut has been served above.
    return MakeContourGroupToolpath(collection.get(), settings.m_name, tool, settings.m_startDepth, ramping, setup,
                                    nullptr, model, false);
}

// Clears with parallel lines inside an offset of the boundary, with an optional second set across
// them and an optional profile pass along the edge.
mcContourGroupToolpath* CreateRasterAreaClearToolpath(vdVoronoiDiagram* diagram, const mcTool* tool,
                                                      const mcPocketParameterData& settings,
                                                      const mcRampingData& ramping, const mcToolpathPosData& setup,
                                                      vdContourGroup** boundaryOut, const cmMeshModel*, double offset)
{
    if (!tool || !diagram || diagram->IsFailed())
        return nullptr;
    ClearanceCommon common(*tool, settings);
    const bool boundaryPass =
        settings.DoRasterClearance && settings.ProfilePassType != mcPocketParameterData::PROFILE_NONE;
    // The allowance counts only when a profile pass follows to remove it; its sign is ignored.
    const double extra = (settings.RasterAllowance != 0.0 && boundaryPass) ? std::fabs(settings.RasterAllowance) : 0.0;

    // With an edge of 3, an allowance of 0.5 and no further offset, the lines end at 3.5 and the
    // profile below runs at 3.
    GroupPtr rasterBoundary(common.creator.CreateOffset(common.edge + extra + offset, false, diagram, nullptr));
    // With an allowance the work goes on without lines, because the profile lies closer to the
    // edge and may still fit.
    if (!IsUsable(rasterBoundary.get()) && extra == 0.0)
        return nullptr;
    GroupPtr lines;
    if (IsUsable(rasterBoundary.get())) {
        rasterBoundary->SetZHeight(0.0);
        vrRasterPathGenerator generator(rasterBoundary.get(), false, 10.0 * settings.m_tolerance);
        lines.reset(generator.CreateRasterPaths(common.stepover, settings.RasterAngle));
        // The second set is turned by 90 degrees and joins the first; if the first is null, its
        // copy takes that place.
        if (settings.Do2ndRaster) {
            GroupPtr second(generator.CreateRasterPaths(common.stepover, settings.RasterAngle + 90.0));
            vdContourGroup* raw = lines.release();
            AppendGroupCopy(second.get(), &raw, false);
            lines.reset(raw);
        }
    }

    GroupPtr boundary;
    if (boundaryPass) {
        if (extra != 0.0) {
            boundary.reset(common.creator.CreateOffset(offset + common.edge, false, diagram, nullptr));
            if (!IsUsable(boundary.get()))
                return nullptr;
            boundary->SetZHeight(0.0);
        } else {
            if (!IsUsable(rasterBoundary.get()))
                return nullptr;
            // Without an allowance the profile is the same curve that bounded the lines. It can be
            // moved because the generator that used it has gone out of scope.
            boundary = std::move(rasterBoundary);
        }
        // Only the profile is reversed; the lines keep the direction the generator gave them.
        if (settings.m_cutDirection == CONVENTIONAL_DIRECTION)
            boundary->Reverse();
    }

    GroupPtr contours(new vdContourGroup(true));
    // Passes a part on to the joined group and leaves its GroupPtr empty; missing or empty parts
    // are skipped, so the order below needs no checks.
    auto append = [&](GroupPtr& part) {
        if (IsUsable(part.get()))
            contours->AppendGroup(part.release());
    };
    // The profile goes in before or after the lines as the setting says; without a profile pass
    // only the lines go in.
    if (settings.ProfilePassType == mcPocketParameterData::PROFILE_FIRST) {
        append(boundary);
        append(lines);
    } else {
        append(lines);
        if (settings.ProfilePassType == mcPocketParameterData::PROFILE_LAST)
            append(boundary);
    }
    // The caller's copy holds everything that is cut, lines and profile alike.
    AppendGroupCopy(contours.get(), boundaryOut, false);
    mcToolpathDepths depths;
    CalculatePassDepths(depths, settings, settings.m_cutDepth, *tool, InMM());
    return NewClearanceToolpath(settings, *tool, depths, setup, ramping, contours.get());
}
