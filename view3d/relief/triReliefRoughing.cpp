/*
 * Turns one machining side of a relief into a roughing toolpath, either as raster lines dropped
 * onto the model or as flat clearings at descending Z levels. RoughSide resizes the job's material
 * block for the length of the call, widens the boundary, sets the starting height and hands over
 * to one of the two strategies. The raster strategy projects its lines with an enlarged tool and
 * stacks clamped copies when the cut is deep. The Z-level strategy subtracts the model's section
 * from the boundary at each level and clears the rest.
 */
#include "view3d/relief/triReliefRoughing.h"

#include "engines/vdGroupOffsetting.h"
#include "engines/vdProgress.h"
#include "engines/vdVoronoiDiagram.h"
#include "engines/vrRasterPaths.h"
#include "geometry/geBox2.h"
#include "geometry/geFunctions.h"
#include "geometry/geVector2.h"
#include "geometry/gpcHeap.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourBooleans.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourGroupSorter.h"
#include "geometry/vdContourTree.h"
#include "geometry/vdDrawableContourGroup.h"
#include "geometry/vdSpan.h"
#include "machining/mcAreaClearance.h"
#include "machining/mcCompositeToolpath.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcCutterProjector.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcPocketParameterData.h"
#include "machining/mcRampingData.h"
#include "machining/mcTPO_ToolpathSegments.h"
#include "machining/mcTool.h"
#include "machining/mcToolpathDepths.h"
#include "machining/mcToolpathPosData.h"
#include "util/utMessageBox.h"
#include "util/utUnits.h"
#include "view3d/cmMeshModel.h"
#include "view3d/relief/triRegionTracer.h"
#include "view3d/relief/triReliefMachiningData.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

namespace {

using GroupPtr = std::unique_ptr<vdContourGroup>;

// The raster generator works at ten times the roughing tolerance.
constexpr double kRasterToleranceFactor = 10.0;
// A projected raster deeper than this share of the stepdown is cut in layers.
constexpr double kLayerDepthShare = 1.05;
// Layer copies are simplified within this share of the tolerance.
constexpr double kLayerToleranceShare = 0.1;
// Progress positions: a side started, its raster lines made, the first level of the Z-level roughing.
constexpr int kProgressSideStart = 1;
constexpr int kProgressRasterLines = 5;
constexpr int kProgressLevelsStart = 50;
constexpr int kProgressLevelsSpan = 50;
// The Z-level floor lies this far above the machining box's bottom.
constexpr double kFloorSlack = 0.001;
// Traced sections: fewer marked cells than this give none; boundaries enclose at least this many pixels.
constexpr int kMinMarkedCells = 5;
constexpr double kTraceMinArea = 1.5;
constexpr int kSectionIndex = 1;
// The private clipper heap of a batch of polygon booleans.
constexpr size_t kClipHeapInitial = 1000000;
constexpr int kClipBlockSize = 40;
constexpr int kClipBlocksPerChunk = 1000;
// Polygon booleans work at ten times the job's closure tolerance.
constexpr double kClipToleranceFactor = 10.0;
const char kClipperError[] = "Internal Error occured while creating raster paths";
// Raster lines cover the square around the box's centre a little beyond its corners, at a fixed tolerance.
constexpr double kRasterLineCover = 1.01;
constexpr double kRasterLineToleranceMM = 0.01;
constexpr double kRasterLineToleranceInch = 0.00039370078740000005;
// The most raster lines one box may get (a spacing so small that the box needs more is refused).
constexpr double kMaxRasterLines = 1000000.0;
// Boundary widening: shares of the tool radius, and the growth in X of the rectangle a margin-widened boundary
// is clipped to.
constexpr double kWideningRadiusShare = 2.02;
constexpr double kMarginRadiusShare = 1.02;
constexpr double kClipRectangleGrowthX = 10.0;
constexpr double kEqualMargins = 0.0001;
// Raster directions of the Z-level clearing.
constexpr double kRasterAlongX = 0.0;
constexpr double kRasterAlongY = 90.0;
// The segment optimiser's strategy for pass sets.
constexpr int kOrderStrategy = 3;

double ClipTolerance()
{
    return kClipToleranceFactor * (InMM() ? 0.001 : 0.00004);
}

// A box whose corners lie within the roughing's reach.
bool IsUsableBox(const geBox3& box)
{
    if (box.IsInvalid())
        return false;
    for (double v : {box.MinX(), box.MinY(), box.MinZ(), box.MaxX(), box.MaxY(), box.MaxZ()})
        if (!(std::fabs(v) <= kMaxRoughingLength))
            return false;
    return true;
}

bool IsUsable(const vdContourGroup* group)
{
    return group && !group->IsEmpty();
}

double GroupTolerance(const vdContourGroup& group)
{
    const vdContour* first = group.GetHead();
    return first && first->GetTolerance() > 0.0 ? first->GetTolerance() : ClipTolerance() / kClipToleranceFactor;
}

// Asks the global state as well as the bar, so a cancel is also noticed when the caller passed no
// bar.
bool IsCancelled(vdProgress* progress)
{
    return (progress && progress->IsCancelled()) || vdProgress::IsCancelledNow();
}

// The job's material block takes the size of the box while it lives, its other settings kept.
class MaterialBlockSizeScope
{
public:
    // The copy is taken before anything else, so the destructor can restore the whole block even
    // when the box was invalid and nothing changed.
    explicit MaterialBlockSizeScope(const geBox3& box) : m_saved(mcGetMaterialBlock())
    {
        if (box.IsInvalid())
            return;
        mcMaterialBlock& block = mcGetMaterialBlock();
        const double w = box.XLength(), h = box.YLength();
        const gePoint2 origin = block.CalcXYOriginFromBlc(w, h, gePoint2(box.MinX(), box.MinY()));
        block.SetBlock(block.IsInMM(), w, h, box.ZLength(), block.GetXYOrigin(), origin, block.GetZOrigin());
    }
    ~MaterialBlockSizeScope() { mcGetMaterialBlock() = m_saved; }
    MaterialBlockSizeScope(const MaterialBlockSizeScope&) = delete;
    MaterialBlockSizeScope& operator=(const MaterialBlockSizeScope&) = delete;

private:
    mcMaterialBlock m_saved;
};

// The setup of a side's toolpaths: both gaps and the side's A; home from the caller's point with its Z at least
// `lowestHomeZ`, or (0, 0, lowestHomeZ) while the point is unset.
mcToolpathPosData MakeSetup(double gap, double homeA)
{
    mcToolpathPosData setup;
    setup.m_inMM = InMM();
    setup.SetSafeZGap(gap);
    setup.SetStartZGap(gap);
    setup.m_homeA = float(homeA);
    return setup;
}

void SetHome(mcToolpathPosData& setup, const gePoint3& home, double lowestHomeZ)
{
    const bool unset = home.IsInvalid();
    setup.m_homeX = unset ? 0.0f : float(home.x);
    setup.m_homeY = unset ? 0.0f : float(home.y);
    setup.m_homeZ = float(unset ? lowestHomeZ : std::max(lowestHomeZ, home.z));
}

// The one pass depth that puts Z = 0 at the contours' own heights: 0, half or all of the box's thickness for
// the Z origins surface, middle and bottom.
mcToolpathDepths ZeroLevelDepths(int zOrigin, const geBox3& box)
{
    mcToolpathDepths depths;
    switch (zOrigin) {
    case Z_CENTRE:
        depths.AddDepth(box.ZLength() / 2.0);
        break;
    case Z_BOTTOM:
        depths.AddDepth(box.ZLength());
        break;
    default:
        depths.AddDepth(0.0);
        break;
    }
    return depths;
}

geBox3 ModelBox(const cmMeshModel& model)
{
    geBox2 box;
    model.GetBoundingBox2D(box);
    geBox3 result;
    if (!box.IsInvalid()) {
        result.Merge(box.MinX(), box.MinY(), 0.0);
        result.Merge(box.MaxX(), box.MaxY(), 0.0);
    }
    return result;
}

// The lowest absolute height of the set cells; false when no cell has one.
bool LowestAbsoluteHeight(const cmMeshModel& model, double& lowest)
{
    float minZ = 0.0f, maxZ = 0.0f;
    if (!model.GetModelZRange(minZ, maxZ))
        return false;
    // The range reports a minimum above 0 as 0; find the true one then.
    if (minZ == 0.0f) {
        // Starts at the unset marker, so a scan that meets no set cell leaves that huge value and
        // no level we meet lies above it. A true minimum of 0 is simply found again.
        float low = kUnsetHeight;
        for (int iy = 0; iy < model.GetCellsY(); ++iy)
            for (int ix = 0; ix < model.GetCellsX(); ++ix) {
                const float h = model.GetHeight(ix, iy);
                if (h != kUnsetHeight && h < low)
                    low = h;
            }
        minZ = low;
    }
    lowest = double(minZ) + double(model.GetBaseZ());
    return true;
}

// Lifts span ends below z up to z. An untouched contour is cloned with its spans intact; a changed
// one is rebuilt from straight lines between the span ends and simplified, because the lifting can
// leave runs of points on the plane z. Null when the new contour refuses a point.
vdContour* ClampContour(const vdContour& contour, double z, double tolerance)
{
    std::vector<gePoint3> points;
    points.reserve(size_t(contour.Count()) + 1);
    bool changed = false;
    auto add = [&](gePoint3 p) {
        if (p.z < z) {
            p.z = z;
            changed = true;
        }
        points.push_back(p);
    };
    for (POSITION pos = contour.GetHeadPosition(); pos;) {
        const vdSpan* span = vdContour::GetNext(pos);
        if (points.empty())
            add(span->StartPoint3D());
        add(span->EndPoint3D());
    }
    if (!changed)
        return contour.Clone();
    std::vector<gePoint3> kept;
    // A reduction that leaves fewer than two points cannot form a line, so the unreduced points
    // are used instead.
    if (ReducePolyline(points.data(), int(points.size()), tolerance, kept) < 2)
        kept = points;
    auto result = std::make_unique<vdContour>(contour.GetTag(), contour.GetTolerance());
    if (!result->AppendPoint(kept[0]))
        return nullptr;
    for (size_t i = 1; i < kept.size(); ++i)
        if (!result->LineTo(kept[i]))
            return nullptr;
    return result.release();
}

// Takes from the head and adds at the tail, which keeps the order. A null source is accepted, and
// a contour the target refuses is deleted.
void MoveContours(vdContourGroup* from, vdContourGroup& to)
{
    while (from && !from->IsEmpty()) {
        vdContour* c = from->RemoveHead();
        if (!to.AddTail(c))
            delete c;
    }
}

} // namespace

// Written as conditions that must hold, so NaN and infinity fail by themselves; the angle may be
// any finite number, negative included.
bool AreRoughingSettingsUsable(double allowance, double rasterAngle, double safeGap, double tolerance)
{
    return allowance >= 0.0 && allowance <= kMaxRoughingLength && safeGap > 0.0 && safeGap <= kMaxRoughingLength &&
           tolerance > 0.0 && tolerance <= kMaxRoughingLength && std::isfinite(rasterAngle);
}

// With allowance 0.5, stepover 2 and radius 3, kStepover gives 0.5 + 2 + 6.06 = 8.56. A single
// margin of 5 under kMargins gives 5 + 3.06 = 8.06 for Z-level and 5 for the raster.
double GetBoundaryWidening(const triReliefMachiningData& side, const mcTool& tool, double allowance, bool zLevel,
                           bool* clipToModel)
{
    if (clipToModel)
        *clipToModel = false;
    const bool inMM = InMM();
    const double r = double(tool.GetRadius(inMM));
    const double s = double(tool.GetStepover(inMM));
    const double stepoverWidening = allowance + s + kWideningRadiusShare * r;
    const double marginRadius = zLevel ? kMarginRadiusShare * r : 0.0;
    const triModelMargins& m = side.margins;
    switch (side.boundaryMode) {
    case triBoundaryMode::kStepover:
    case triBoundaryMode::kStepoverWithoutMarked:
        return stepoverWidening;
    case triBoundaryMode::kMargins:
        if (m.margin > 0.0)
            return m.margin + marginRadius;
        if (m.uniform)
            return stepoverWidening;
        // One offset cannot serve unequal margins, so the mean of left and right is used all round
        // and the caller is told to trim the excess in Y. Left 10, right 20, top and bottom 10
        // gives 15 and sets the flag.
        if (clipToModel) {
            const double d = m.left;
            *clipToModel = std::fabs(m.right - d) > kEqualMargins || std::fabs(m.bottom - d) > kEqualMargins ||
                           std::fabs(m.top - d) > kEqualMargins;
        }
        return (m.left + m.right) / 2.0 + marginRadius;
    case triBoundaryMode::kRadius:
    case triBoundaryMode::kCalculator:
        return zLevel ? r : 0.0;
    default:
        return 0.0;
    }
}

// Runs one side from the checks to the finished toolpath, which the caller owns. Null means
// unusable input, a boundary that vanished while being widened, a failed or cancelled strategy, or
// an empty toolpath; lastWidening and lastTop keep what was reached before the exit.
mcToolpath* RoughSide(triReliefMachiningData* side, const mcTool* tool, double allowance, double rasterAngle,
                      double safeGap, double tolerance, bool zLevel, int clearing, int profilePass,
                      const gePoint3& home, vdProgress* progress)
{
    if (!side || !tool || !AreRoughingSettingsUsable(allowance, rasterAngle, safeGap, tolerance) ||
        !IsUsableBox(side->materialBox))
        return nullptr;
    side->lastWidening = 0.0;
    side->lastTop = 0.0;
    if (progress) {
        progress->SetText(triReliefMachiningData::GetSideCaption(side->GetSideCode()), true);
        progress->SetProgress(kProgressSideStart);
    }
    // Must stay alive until the strategy returns: the Z origin below and the pocket depths in
    // ClearLevelByPocket are read from the job's block. Its destructor restores the block on every
    // exit.
    MaterialBlockSizeScope blockSize(side->materialBox);
    const bool inMM = InMM();

    const vdContourGroup* boundary = side->boundary ? side->boundary->GetGroup() : nullptr;
    // Owns the group that boundary is pointed at after widening, so it has to outlive the strategy
    // calls.
    GroupPtr widened;
    if (IsUsable(boundary)) {
        bool clipToModel = false;
        const double w = GetBoundaryWidening(*side, *tool, allowance, zLevel, &clipToModel);
        side->lastWidening = w;
        if (w > 0.0) {
            GroupPtr source(boundary->Clone());
            if (!source)
                return nullptr;
            if (side->boundaryMode == triBoundaryMode::kStepoverWithoutMarked)
                for (POSITION pos = source->GetHeadPosition(); pos;) {
                    const POSITION at = pos;
                    if (vdContourGroup::GetNext(pos)->GetTag() == triBoundaryMode::kUnwidenedTag)
                        delete source->RemoveAt(at);
                }
            if (source->IsEmpty())
                return nullptr;
            widened.reset(vdGroupOffsetting::Offset(*source, w, 0.0, 1, false));
            if (!IsUsable(widened.get()))
                return nullptr;
            const geBox3 modelBox = side->model ? ModelBox(*side->model) : geBox3();
            const geBox2 reach = widened->BoundingBox2D();
            // Clipping is needed only when the widened boundary sticks out of the model in Y;
            // inside it the trim would change nothing.
            if (clipToModel && !modelBox.IsInvalid() &&
                (modelBox.MinY() > reach.MinY() || modelBox.MaxY() < reach.MaxY())) {
                // For a model spanning Y 0 to 100, stepover 2 and radius 3, the Z-level rectangle
                // spans Y -5 to 105 and the raster one -2 to 102.
                const double u = double(tool->GetStepover(inMM)) + (zLevel ? double(tool->GetRadius(inMM)) : 0.0);
                // Only Y is cut: the rectangle reaches beyond the widened boundary in X.
                geBox3 rectangle;
                rectangle.Merge(reach.MinX() - kClipRectangleGrowthX, modelBox.MinY() - u, 0.0);
                rectangle.Merge(reach.MaxX() + kClipRectangleGrowthX, modelBox.MaxY() + u, 0.0);
                widened.reset(ClipToRectangle(widened.get(), rectangle));
                if (!widened)
                    return nullptr;
            }
            boundary = widened.get();
        }
    }

    // The start height clears the material by more than the allowance: gap 5 with allowance 2
    // gives 5 above the top face, gap 5 with allowance 6 gives 11.
    const double top = side->materialBox.MaxZ() + (allowance >= safeGap ? allowance + safeGap : safeGap);
    side->lastTop = top;
    const int zOrigin = mcGetMaterialBlock().GetZOrigin();
    const QString name = triReliefMachiningData::GetSideToolpathName(side->GetSideCode());
    const double stepover = double(tool->GetStepover(inMM));
    std::unique_ptr<mcToolpath> result;
    if (zLevel)
        result.reset(RoughZLevel(side, tool, stepover, allowance, clearing, profilePass, top, zOrigin,
                                 side->machiningBox, tolerance, boundary, name, home, progress));
    else
        result.reset(RoughProjectedRaster(side, tool, stepover, allowance, rasterAngle, top, zOrigin, side->materialBox,
                                          tolerance, boundary, name, home, progress));
    if (result && result->IsEmpty())
        result.reset();
    return result.release();
}

// Lays raster lines, drops them onto the model and layers the result if it is too deep for one
// pass. A missing boundary is allowed here and means the whole model.
mcContourGroupToolpath* RoughProjectedRaster(triReliefMachiningData* side, const mcTool* tool, double stepover,
                                             double allowance, double rasterAngle, double top, int zOrigin,
                                             const geBox3& materialBox, double tolerance,
                                             const vdContourGroup* boundary, const QString& name, const gePoint3& home,
                                             vdProgress* progress)
{
    if (!side || !side->model || !tool || !(tolerance > 0.0))
        return nullptr;
    const bool inMM = InMM();
    cmMeshModel* model = side->model.get();

    GroupPtr lines;
    if (IsUsable(boundary)) {
        if (progress)
            progress->SetProgress(kProgressRasterLines);
        vrRasterPathGenerator generator(boundary->Clone(), /*ownsBoundary=*/true, kRasterToleranceFactor * tolerance);
        lines.reset(generator.CreateRasterPaths(stepover, rasterAngle));
    } else {
        lines.reset(CreateRasterLines(ModelBox(*model), stepover, rasterAngle, /*zigzag=*/true));
    }
    if (!IsUsable(lines.get()))
        return nullptr;

    // Projecting with a tool grown by the allowance leaves that much material on the model; the
    // toolpath itself is given a clone of the real tool.
    std::unique_ptr<mcTool> enlarged(tool->CreateOffsetTool(allowance, inMM));
    if (!enlarged || !enlarged->GetProfile())
        return nullptr;
    mcCutterProjector projector;
    projector.Init(enlarged.get(), model, /*allowOutside=*/false, /*ignoreExtents=*/false, -model->GetBaseZ(), inMM,
                   progress);
    if (!projector.IsUsable())
        return nullptr;
    GroupPtr paths(projector.ProjectContourGroup(lines.get(), /*dropWithTool=*/true, tolerance, float(top),
                                                 float(allowance), float(side->machiningBox.MinZ())));
    if (!IsUsable(paths.get()) || IsCancelled(progress))
        return nullptr;

    double lowest = 0.0, highest = 0.0;
    paths->GetZRange(&lowest, &highest);
    const double depth = materialBox.MaxZ() - lowest;
    const double stepdown = double(tool->GetStepdown(inMM));
    // With stepdown 4, a depth of 4.1 still goes in one pass, while 10 gets layers. A stepdown of
    // 0 also ends up here for a positive depth, and AddStepdownLevels then returns a plain copy.
    if (depth > kLayerDepthShare * stepdown) {
        paths.reset(AddStepdownLevels(paths.get(), stepdown, depth, tolerance * kLayerToleranceShare, materialBox));
        if (!IsUsable(paths.get()))
            return nullptr;
    }

    mcToolpathPosData setup = MakeSetup(top - materialBox.MaxZ(), side->sideData.doubles[1]);
    // Home is kept at or above the safe height of the same setup, so the gaps have to be set
    // before that height is read.
    SetHome(setup, home, setup.GetSafeZ());
    const mcRampingData ramping;
    auto toolpath =
        std::make_unique<mcContourGroupToolpath>(name, tool->Clone(inMM), ZeroLevelDepths(zOrigin, materialBox), false,
                                                 false, setup, &ramping, paths.get(), nullptr);
    toolpath->SetDouble(QStringLiteral("_3dToolpathTolerance"), tolerance);
    return toolpath.release();
}

// Clears the boundary minus the model at one flat level after another, from the top down, and
// collects the passes in one composite. A boundary is required: without it there is no area to
// subtract the model from. Levels finished before the loop runs out are kept, but cancelling
// discards them.
mcCompositeToolpath* RoughZLevel(triReliefMachiningData* side, const mcTool* tool, double stepover, double allowance,
                                 int clearing, int profilePass, double top, int zOrigin, const geBox3& machiningBox,
                                 double tolerance, const vdContourGroup* boundary, const QString& name,
                                 const gePoint3& home, vdProgress* progress)
{
    (void)stepover; // the clearings take the tool's own stepover
    if (!side || !side->model || !tool || !IsUsable(boundary))
        return nullptr;
    const bool inMM = InMM();
    std::unique_ptr<cmMeshModel> offsetModel;
    const cmMeshModel* model = side->model.get();
    if (allowance > 0.0) {
        // Here the allowance is put on the model rather than the tool: sections are taken from a
        // copy grown by it. offsetModel owns that copy and has to live as long as model points to
        // it.
        offsetModel = model->OffsetBySphere(allowance, progress);
        if (!offsetModel)
            return nullptr;
        model = offsetModel.get();
    }
    const double stepdown = double(tool->GetStepdown(inMM));
    // A zero stepdown would divide by zero below and never bring the level down to the floor.
    if (!(stepdown > 0.0))
        return nullptr;

    mcToolpathPosData setup = MakeSetup(std::fabs(top - machiningBox.MaxZ()), side->sideData.doubles[1]);
    SetHome(setup, home, top);
    auto composite = std::make_unique<mcCompositeToolpath>(name, tool->Clone(inMM), setup, nullptr);

    const double floor = machiningBox.MinZ() + kFloorSlack;
    const double first = machiningBox.MaxZ() - stepdown;
    // n only scales the progress; the loop ends on the level itself. For a box from 0 down to -20
    // and stepdown 4, the levels are -4, -8, -12 and -16, since -20 is below the floor of -19.999;
    // n is 3 and the bar is set to 50, 66, 83 and 100.
    const int n = std::max(1, std::abs(int((floor - first) / stepdown + 0.5)));
    double lowest = 0.0;
    const bool hasCells = LowestAbsoluteHeight(*model, lowest);
    const double clipTolerance = ClipTolerance();
    for (int k = 0;; ++k) {
        const double level = first - k * stepdown;
        if (!(level >= floor))
            break;
        if (n >= 2 && progress &&
            !progress->SetProgress(kProgressLevelsStart + int(double(k) / n * kProgressLevelsSpan)))
            return nullptr;
        if (IsCancelled(progress))
            return nullptr;
        // Levels only go down, so once one is not above the lowest cell no later one can be. A
        // model without set cells stops here at once and gives no toolpath.
        if (!hasCells || !(lowest < level))
            break;

        // Null is taken as no model worth avoiding above this level, and the whole boundary is
        // cleared instead.
        GroupPtr section(TraceRegionsAbove(model, level, /*nest=*/false));
        GroupPtr region;
        if (section) {
            try {
                gpcHeap heap(kClipHeapInitial, 0, kClipBlockSize, kClipBlocksPerChunk);
                region.reset(ContourGroupBoolean(boundary, section.get(), vdBooleanDifference, clipTolerance));
            } catch (...) {
                utMessageBox(QString::fromLatin1(kClipperError), 128);
                return nullptr;
            }
        } else {
            region.reset(boundary->Clone());
        }
        // The marked part of the model can only grow as the level falls, so an area that is used
        // up here will not open again further down.
        if (!IsUsable(region.get()))
            break;

        std::unique_ptr<mcContourGroupToolpath> passes(
            clearing == triClearing::kOffset
                ? ClearLevelByPocket(region.get(), tool, level, stepdown, tolerance, name, setup)
                : ClearLevelByRaster(region.get(), tool, level, tolerance,
                                     clearing == triClearing::kRasterY ? kRasterAlongY : kRasterAlongX, zOrigin,
                                     machiningBox, profilePass, name, setup));
        if (!passes) {
            if (IsCancelled(progress))
                return nullptr;
            break;
        }
        // A raster with a profile pass keeps the order ClearLevelByRaster gave it, because
        // reordering could move the profile away from its first or last place.
        if (clearing == triClearing::kOffset || profilePass == triProfilePass::kNone) {
            mcTPO_ToolpathSegments order(passes.get(), kOrderStrategy);
            if (order.GetResult())
                order.ApplyOrder(passes.get());
        }
        if (composite->AddToolpath(passes.get()))
            passes.release();
    }
    if (composite->IsEmpty())
        return nullptr;
    return composite.release();
}

// Fills the region with raster lines and, if asked, adds its outline as a profile pass before or
// after them. The finished set is then put at the level as a whole.
mcContourGroupToolpath* ClearLevelByRaster(const vdContourGroup* region, const mcTool* tool, double level,
                                           double tolerance, double angle, int zOrigin, const geBox3& box,
                                           int profilePass, const QString& name, const mcToolpathPosData& setup)
{
    if (!IsUsable(region) || !tool || !(tolerance > 0.0))
        return nullptr;
    const bool inMM = InMM();
    GroupPtr source(region->Clone());
    if (!source)
        return nullptr;
    // Shrinking by the radius keeps the tool's edge inside the region when its centre follows
    // these contours; a region narrower than the tool disappears and gives null.
    GroupPtr shrunk(vdGroupOffsetting::Offset(*source, -double(tool->GetRadius(inMM)), 0.0, 1, false));
    if (!IsUsable(shrunk.get()))
        return nullptr;
    GroupPtr raster;
    {
        // The generator only borrows the shrunk contours, as they are needed again for ordering
        // and for the profile pass; the block ends it before they are moved.
        vrRasterPathGenerator generator(shrunk.get(), /*ownsBoundary=*/false, kRasterToleranceFactor * tolerance);
        raster.reset(generator.CreateRasterPaths(double(tool->GetStepover(inMM)), angle));
    }
    const gePoint3 start(setup.m_homeX, setup.m_homeY, setup.m_homeZ);
    if (IsUsable(raster.get()))
        OptimiseContourListOrder(*raster, kOrderStrategy, start);
    OptimiseContourListOrder(*shrunk, kOrderStrategy, start);

    auto set = std::make_unique<vdContourGroup>(true);
    if (profilePass == triProfilePass::kFirst)
        MoveContours(shrunk.get(), *set);
    MoveContours(raster.get(), *set);
    if (profilePass == triProfilePass::kLast)
        MoveContours(shrunk.get(), *set);
    if (set->IsEmpty())
        return nullptr;
    set->SetZHeight(level);
    const mcRampingData ramping;
    auto toolpath = std::make_unique<mcContourGroupToolpath>(name, tool->Clone(inMM), ZeroLevelDepths(zOrigin, box),
                                                             false, false, setup, &ramping, set.get(), nullptr);
    if (toolpath->IsEmpty())
        return nullptr;
    return toolpath.release();
}

// Clears the region through the Voronoi-based area clearance in one cut that ends at the level.
// Null when the diagram fails or no toolpath comes out.
mcContourGroupToolpath* ClearLevelByPocket(const vdContourGroup* region, const mcTool* tool, double level,
                                           double stepdown, double tolerance, const QString& name,
                                           const mcToolpathPosData& setup)
{
    if (!IsUsable(region) || !tool || !(stepdown > 0.0))
        return nullptr;
    const bool inMM = InMM();
    GroupPtr source(region->Clone());
    if (!source)
        return nullptr;
    vdVoronoiDiagram diagram(source.get(), true, inMM, false, true, true, false, nullptr);
    if (diagram.IsFailed())
        return nullptr;
    mcPocketParameterData pocket;
    pocket.m_name = name;
    // A half stepdown from above the level down to it: the depths are measured from the material surface.
    pocket.m_startDepth = mcGetMaterialBlock().CalcDepthFromAbsoluteZ(level) - stepdown / 2.0;
    // With the level 8 below the surface and stepdown 4, the cut starts at depth 6 and goes 2
    // deeper, ending at 8.
    pocket.m_cutDepth = stepdown / 2.0;
    pocket.m_tolerance = tolerance;
    pocket.DoRasterClearance = false;
    pocket.DoRamping = false;
    const mcRampingData ramping;
    std::unique_ptr<mcContourGroupToolpath> toolpath(
        CreateAreaClearToolpath(&diagram, tool, nullptr, pocket, ramping, setup, nullptr, nullptr));
    if (!toolpath || toolpath->IsEmpty())
        return nullptr;
    return toolpath.release();
}

// Outlines the parts of the model above the level as contours in job coordinates. It marks cells
// in a mask, traces the marked areas and transforms the result; null covers both nothing to trace
// and a failure, and the caller owns the group.
vdContourGroup* TraceRegionsAbove(const cmMeshModel* model, double level, bool nest)
{
    if (!model || !model->HasTiles())
        return nullptr;
    const int w = model->GetCellsX(), h = model->GetCellsY();
    if (w < 1 || h < 1)
        return nullptr;
    // Above the level in cell heights: h > level - baseZ (unset cells are 9999999, above any level we meet).
    const double relative = level - double(model->GetBaseZ());
    std::vector<uint8_t> mask(size_t(w) * size_t(h), 0);
    int64_t marked = 0;
    for (int iy = 0; iy < h; ++iy) {
        uint8_t* row = mask.data() + size_t(iy) * size_t(w);
        for (int ix = 0; ix < w; ++ix) {
            const float z = model->GetHeight(ix, iy);
            // Unset cells count as standing above the level, so the Z-level clearing stays out of
            // holes in the model.
            if (z == kUnsetHeight || double(z) > relative) {
                row[ix] = kSectionIndex;
                ++marked;
            }
        }
    }
    if (marked < kMinMarkedCells)
        return nullptr;
    triRegionTracer* tracer = triGetRegionTracer();
    if (!tracer)
        return nullptr;
    std::vector<std::unique_ptr<vdContour>> traced = tracer->TraceIndex(mask, w, h, kSectionIndex, kTraceMinArea);
    const geMatrix3 toJob = TranslationMatrix2D(geVector2(model->GetOriginX(), model->GetOriginY())) *
                            ScalingMatrix2D(geVector2(model->GetCellSizeX(), model->GetCellSizeY()));
    auto group = std::make_unique<vdContourGroup>(true);
    for (std::unique_ptr<vdContour>& c : traced) {
        if (!c || c->IsEmpty() || !c->Transform(toJob))
            continue;
        if (group->AddTail(c.get()))
            c.release();
    }
    if (group->IsEmpty())
        return nullptr;
    if (nest) {
        const double tolerance = kClipToleranceFactor * GroupTolerance(*group);
        // The tree takes the group over, so an error exit deletes it with the tree; otherwise
        // DetachGroup takes the group back before the tree goes.
        vdContourTree tree(group.release(), /*ownsGroup=*/true, /*a=*/true, /*b=*/true, tolerance);
        if (tree.HasError())
            return nullptr;
        GroupPtr nested(tree.DetachGroup());
        if (!IsUsable(nested.get()))
            return nullptr;
        return nested.release();
    }
    return group.release();
}

// A box 30 by 40 has a half diagonal of 25, so m is 25.25; spacing 10 gives floor(50.5 / 10) + 1 =
// 6 lines, each 50.5 long, at offsets -25.25 to 24.75 from the centre. Using the diagonal covers
// the box at any angle. The lines are not trimmed to the box.
vdContourGroup* CreateRasterLines(const geBox3& box, double spacing, double angleDeg, bool zigzag)
{
    if (box.IsInvalid() || !(spacing > 0.0) || !std::isfinite(angleDeg) ||
        std::max(box.XLength(), box.YLength()) < spacing)
        return nullptr;
    const double a = angleDeg * M_PI / 180.0;
    const geVector2 d(std::cos(a), std::sin(a));
    const geVector2 n(d.y, -d.x); // clockwise normal
    const gePoint2 c((box.MinX() + box.MaxX()) / 2.0, (box.MinY() + box.MaxY()) / 2.0);
    const double m = kRasterLineCover * std::hypot(box.MaxX() - c.x, box.MaxY() - c.y);
    const double count = std::floor(2.0 * m / spacing) + 1.0;
    // Checked while still a double: converting a huge count to int would be undefined, and a NaN
    // fails the test as well.
    if (!(count <= kMaxRasterLines))
        return nullptr;
    const double tolerance = InMM() ? kRasterLineToleranceMM : kRasterLineToleranceInch;
    auto group = std::make_unique<vdContourGroup>(true);
    for (int i = 0; i < int(count); ++i) {
        const double t = i * spacing - m;
        gePoint3 p(c.x + t * n.x - m * d.x, c.y + t * n.y - m * d.y, 0.0);
        gePoint3 q(p.x + 2.0 * m * d.x, p.y + 2.0 * m * d.y, 0.0);
        // Turning every second line round puts the start of each line beside the end of the one
        // before.
        if (zigzag && (i % 2) == 1)
            std::swap(p, q);
        auto line = std::make_unique<vdContour>(tolerance);
        if (!line->AppendLine(p, q))
            return nullptr;
        if (group->AddTail(line.get()))
            line.release();
    }
    return group.release();
}

// Builds one clamped copy of the group and leaves the source untouched. A contour that is empty or
// cannot be rebuilt is left out; null when none remains.
vdContourGroup* ClampContoursBelow(const vdContourGroup* group, double z, double tolerance)
{
    if (!IsUsable(group))
        return nullptr;
    auto result = std::make_unique<vdContourGroup>(true);
    for (POSITION pos = group->GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        if (!c || c->IsEmpty())
            continue;
        vdContour* copy = ClampContour(*c, z, tolerance);
        if (copy && !result->AddTail(copy))
            delete copy;
    }
    if (result->IsEmpty())
        return nullptr;
    return result.release();
}

// With the box top at 0, stepdown 4 and depth 10, the result holds copies clamped at -4 and -8
// followed by the unclamped paths. Shallow layers come first, so each takes off material before a
// deeper one follows.
vdContourGroup* AddStepdownLevels(const vdContourGroup* paths, double stepdown, double depth, double tolerance,
                                  const geBox3& box)
{
    if (!IsUsable(paths))
        return nullptr;
    if (!(stepdown > 0.0) || stepdown >= depth)
        return paths->Clone();
    auto result = std::make_unique<vdContourGroup>(true);
    // Strictly less: depth 8 with stepdown 4 gives only the layer at -4, as one at -8 would repeat
    // the full paths.
    for (int k = 1; k * stepdown < depth; ++k) {
        GroupPtr layer(ClampContoursBelow(paths, box.MaxZ() - k * stepdown, tolerance));
        MoveContours(layer.get(), *result);
    }
    GroupPtr last(paths->Clone());
    MoveContours(last.get(), *result);
    return result.release();
}

// Only the XY extent of the box counts. Null for an empty group, an invalid box or a clipper
// exception, which is also shown to the user.
vdContourGroup* ClipToRectangle(const vdContourGroup* group, const geBox3& box)
{
    if (!IsUsable(group) || box.IsInvalid())
        return nullptr;
    const double tolerance = GroupTolerance(*group);
    auto rectangle = std::make_unique<vdContour>(tolerance);
    rectangle->AppendPoint(box.MinX(), box.MinY(), 0.0);
    rectangle->LineTo(box.MaxX(), box.MinY());
    rectangle->LineTo(box.MaxX(), box.MaxY());
    rectangle->LineTo(box.MinX(), box.MaxY());
    // Returning to the first corner closes the rectangle, so that it encloses an area for the
    // polygon boolean.
    rectangle->LineTo(box.MinX(), box.MinY());
    vdContourGroup clip(true);
    if (!clip.AddTail(rectangle.get()))
        return nullptr;
    rectangle.release();
    try {
        gpcHeap heap(kClipHeapInitial, 0, kClipBlockSize, kClipBlocksPerChunk);
        return ContourGroupBoolean(group, &clip, vdBooleanIntersection, tolerance);
    } catch (...) {
        utMessageBox(QString::fromLatin1(kClipperError), 128);
        return nullptr;
    }
}
