/*
 * Turns the selected vectors into a carving toolpath and, for a flat bottom with its own tool, a
 * second area clearance toolpath tied to it by an association identifier. CalculateKerfixToolpath
 * gathers and groups the vectors, BuildKerfixToolpath makes a Voronoi diagram for each shape and
 * collects the passes of the two parts in composites, and FinishKerfixToolpath projects, publishes
 * and previews each part. The area part must be published first, because the carving part's place
 * in the association depends on whether that succeeded. Both parts carry the parameters, so
 * ReadKerfixParameters can rebuild the settings and tools from either one.
 * RecalculateKerfixToolpath uses this to run the same calculation without the form, whose stored
 * defaults are read and written here too.
 */
#include "strategies/KerfixToolpath.h"

#include "drawing/veEntityGroup.h"
#include "engines/vdOffsetCreator.h"
#include "engines/vdPassDepthPlanner.h"
#include "engines/vdProgress.h"
#include "engines/vdVoronoiDiagram.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourGroupSorter.h"
#include "geometry/vdContourTree.h"
#include "geometry/vdSpan.h"
#include "machining/mcAreaClearance.h"
#include "machining/mcCompositeToolpath.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcDefaultTolerance.h"
#include "machining/mcKerfixParameterData.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcPocketParameterData.h"
#include "machining/mcRampingData.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "resources/kfxStringTable.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/DefaultToolsFile.h"
#include "strategies/FormDefaults.h"
#include "strategies/PocketToolpath.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathParameterStore.h"
#include "util/utMessageBox.h"
#include "util/utParameterList.h"
#include "util/utPerfTimer.h"
#include "util/utProfile.h"
#include "util/utUnits.h"
#include "util/utUuid.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using GroupPtr = std::unique_ptr<vdContourGroup>;

// The carving and flat passes are put in cutting order with the optimiser's nearest-neighbour strategy, the
// composites' children likewise.
constexpr int kOrderStrategy = 3;
// A carving preview's point above this Z lies above the material surface.
constexpr double kAboveSurface = 1e-6;
// A span whose cut radius at its middle is off the mean of its ends by more than this share is split.
constexpr double kWidthSplitShare = 0.01;
// Limit on splits in a row, needed because a width that jumps, as the -1 above the surface does,
// would keep failing the 1% test however short the pieces get.
constexpr int kMaxWidthSplits = 5;

// The string ids of the strategy.
constexpr unsigned kUnitMM = 125;
constexpr unsigned kUnitInch = 126;

QString Text(unsigned id)
{
    return kfxLoadString(id);
}

// The radius that sizes the last flat cuts and the raster allowance: the flat tip when the tool
// has one, else the full radius. A flat radius of 3 gives 3; a pointed tool with flat radius 0 and
// radius 6 gives 6, so the result does not drop to 0 for it.
double FlatOrFullRadius(const mcTool& tool, bool inMM)
{
    const double flat = tool.GetFlatRadius(inMM);
    return flat > 0.0 ? flat : double(tool.GetRadius(inMM));
}

// The planner asks the tools through their planner interface, which only reads them.
vdPassPlannerTool* PlannerTool(const mcTool* tool)
{
    return const_cast<mcTool*>(tool);
}

// Asks the process-wide state rather than one progress object, so it also works where no progress
// was passed in. It is used after a failed or empty step to tell a cancel by the user from a shape
// that simply gave nothing.
bool UserCancelled()
{
    return vdProgress::IsCancelledNow();
}

// Copies instead of moving, because the source group is handed on to the finished toolpath
// afterwards. The clone goes to the target with the call; nothing here deletes it.
void AppendCopy(const vdContourGroup* group, vdContourGroup* target)
{
    if (!group || group->IsEmpty() || !target)
        return;
    if (vdContourGroup* copy = group->Clone())
        target->AppendGroup(copy);
}

// The group's toleranced copy in its place; the group is kept when the copy cannot be made.
void MakeToleranced(GroupPtr& group, double tolerance)
{
    if (!group || group->IsEmpty())
        return;
    if (vdContourGroup* copy = group->CreateTolerancedCopy(tolerance))
        group.reset(copy);
}

// Depth below the material surface of the lowest point of the toolpaths' 3D extents; false when none is valid.
bool LowestDepth(std::initializer_list<mcToolpath*> toolpaths, double& depth)
{
    bool valid = false;
    double minZ = 0.0;
    for (mcToolpath* toolpath : toolpaths) {
        if (!toolpath)
            continue;
        const geBox3& box = toolpath->GetBoundingBox();
        if (box.IsInvalid())
            continue;
        minZ = valid ? std::min(minZ, box.MinZ()) : box.MinZ();
        valid = true;
    }
    // Without a valid box `depth` keeps what the caller put there, so the caller must test the
    // result or initialise it. With the material surface at Z 20 and the lowest point at Z 14 the
    // depth is 6.
    if (valid)
        depth = mcGetMaterialBlock().GetMaterialSurfaceZ() - minZ;
    return valid;
}

QString LengthText(double value)
{
    // Three decimals in mm and four in inches: 3.175 mm is written 3.175, an eighth of an inch
    // 0.1250.
    const bool inMM = InMM();
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', inMM ? 3 : 4), Text(inMM ? kUnitMM : kUnitInch));
}

mcMovePoint HomePoint(const mcToolpathPosData& setup)
{
    return mcMovePoint(setup.m_homeX, setup.m_homeY, setup.m_homeZ, setup.m_homeA);
}

void EnsureSimulation()
{
    // A simulation that exists is left alone, and without a document nothing happens, so this can
    // be called for each part in turn.
    if (CalculatorDocument* doc = GetStrategyHost().GetDocument())
        if (!doc->HasSimulation())
            doc->SimulateToolpath();
}

// The cut radius of the tool at a preview point's Z: its radius at the depth, -1 above the surface.
double CutRadiusAt(const mcTool& tool, double z, bool inMM)
{
    // Takes Z 0 as the material surface: from here down the absolute value of Z is the depth, so Z
    // -3 asks for the radius at 3. The small tolerance keeps rounding at the surface from counting
    // as above it.
    if (z > kAboveSurface)
        return -1.0;
    return tool.GetRadiusAtDepth(float(std::fabs(z)), inMM);
}

// Splits the line span at `pos` in the middle when its radius at the middle depth is off the mean of its end
// radii by more than 1% of that mean; true when it was split.
bool SplitSpanForWidth(vdSpan* span, vdContour* contour, const mcTool& tool, double startRadius, double endRadius,
                       POSITION pos)
{
    if (!span->IsLineType())
        return false;
    const bool inMM = InMM();
    const double midZ = 0.5 * (span->StartPoint3D().z + span->EndPoint3D().z);
    const double mid = CutRadiusAt(tool, midZ, inMM);
    const double mean = 0.5 * (startRadius + endRadius);
    // A cone passes: end radii 1 and 3 have the mean 2, which is also the radius halfway down. A
    // ball of radius 3 from depth 0 to 3 does not: the mean is 1.5 but the radius at depth 1.5 is
    // about 2.6. When the end radii cancel out to a mean of 0, any difference splits. Written as a
    // negated test so that a NaN leaves the span whole.
    if (!(std::fabs(mid - mean) > kWidthSplitShare * std::fabs(mean)))
        return false;
    return contour->SplitLineSpanAt(pos, 0.5);
}

} // namespace

// Replaces the Z of the preview's points by the tool's cut radius there, splitting lines first
// where the radius does not change evenly along them. Run it once for a preview: afterwards Z is
// no longer a height, and a second run would read the radii as points above the surface.
void SetPreviewCutWidths(vdContourGroup* preview, const mcTool& tool)
{
    if (!preview)
        return;
    const bool inMM = InMM();
    for (POSITION c = preview->GetHeadPosition(); c;) {
        vdContour* contour = vdContourGroup::GetNext(c);
        if (!contour || contour->IsEmpty())
            continue;
        // Splits in a row: a span split is looked at again (its first half); the count goes back to 0 only at a
        // span that needs no split, so that a width that bends at a point (the surface) ends the splitting too.
        int splits = 0;
        for (POSITION pos = contour->GetHeadPosition(); pos;) {
            // GetNext moves `pos` past the span, so its own position is kept for splitting it and
            // for finding its new neighbour.
            const POSITION here = pos;
            vdSpan* span = vdContour::GetNext(pos);
            const double startRadius = CutRadiusAt(tool, span->StartPoint3D().z, inMM);
            double endRadius = CutRadiusAt(tool, span->EndPoint3D().z, inMM);
            bool split = false;
            while (splits < kMaxWidthSplits && SplitSpanForWidth(span, contour, tool, startRadius, endRadius, here)) {
                // The first half keeps the span; the second half follows it and is looked at in its turn.
                ++splits;
                split = true;
                // The span now ends at its old middle, so its end radius has to be taken again
                // before the next test and before it is written below.
                endRadius = CutRadiusAt(tool, span->EndPoint3D().z, inMM);
                // `pos` still points behind the old, longer span; stepping again from `here` lands
                // on the new second half, which would otherwise be skipped and keep heights in its
                // Z.
                pos = here;
                vdContour::GetNext(pos);
            }
            // With the count at its limit the next span is not tested, and that clears the count.
            // A 32 mm line that always needs splitting becomes 1, 1, 2, 4, 8 and 16 mm; the second
            // 1 mm piece passes as it is, and the 2 mm piece starts a new count.
            if (!split)
                splits = 0;
            // The radii go in only after the splitting, since the split test reads Z as a depth.
            gePoint3 start = span->StartPoint3D();
            gePoint3 end = span->EndPoint3D();
            start.z = startRadius;
            end.z = endRadius;
            span->SetStartPoint3D(start);
            span->SetEndPoint3D(end);
        }
    }
}

mcContourGroupToolpath* MakeKerfixCarvingToolpath(const vdContourGroup* contours, const QString& name,
                                                  const mcKerfixParameterData& carving,
                                                  const mcToolpathPosData& setup, const mcTool& tool)
{
    // The sign of the start depth does not matter: -2 and 2 both give 2. The ramping is a default
    // object because the ramp settings go to the area clearance part alone.
    return MakeContourGroupToolpath(contours, name, &tool, std::fabs(carving.StartDepth), mcRampingData(), setup,
                                    nullptr, nullptr, false);
}

// Asks the planner for the carving passes of one shape, makes the contours of each and joins them
// into one toolpath. Null means a failed diagram, no contours or a cancel; only `cancelled` tells
// the last apart. The caller owns the group left in `*preview`, even when the result is null.
mcContourGroupToolpath* BuildKerfixCarvingPasses(vdVoronoiDiagram* diagram, const mcKerfixParameterData& carving,
                                                 const mcToolpathPosData& setup, const mcTool* carvingTool,
                                                 const mcTool* clearingTool, vdContourGroup** preview,
                                                 bool flatPocket, bool reverse, bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    if (!diagram || diagram->IsFailed() || !carvingTool)
        return nullptr;
    // An existing group is added to, not replaced: BuildKerfixToolpath passes the same pointer for
    // each shape, and the previews of the shapes gather in one group.
    if (preview && !*preview)
        *preview = new vdContourGroup(true);
    const bool inMM = InMM();
    const double tolerance = carving.Tolerance;
    vdOffsetCreator creator(inMM, tolerance);
    vdPassDepthPlanner plan(diagram, carving.DoFlatBottom ? carving.FlatDepth : 0.0, PlannerTool(carvingTool),
                            PlannerTool(clearingTool));
    // The V along the medial axis needs a tool whose radius changes with depth, so an angled tool
    // or a ball nose. Other tools, and flat pockets, get plain offsets on the last pass too.
    const bool carves = !flatPocket && (carvingTool->GetAngle() > 0.0 || carvingTool->GetType() == BALL_NOSE);
    const double lastCap = clearingTool ? FlatOrFullRadius(*clearingTool, inMM) : FlatOrFullRadius(*carvingTool, inMM);

    // Returns nullptr so that `return stop();` marks the cancel and leaves the function in one
    // step.
    auto stop = [cancelled]() {
        if (cancelled)
            *cancelled = true;
        return nullptr;
    };

    // The contours of one pass, kept in three groups because they are calculated in another order
    // than they are cut: the carving comes first here, but the flat passes go first into the
    // result.
    struct Pass
    {
        GroupPtr flat;
        GroupPtr carve;
        GroupPtr bands;
    };
    std::vector<Pass> passes;
    const int count = plan.GetNumCarvePasses();
    for (int i = 0; i < count; ++i) {
        double d = 0.0, o = 0.0, t = 0.0, limit = 0.0, overlap = 0.0;
        int n = 0;
        bool last = false;
        // As used below, d is the pass depth, o the first offset, t the step between neighbouring
        // offsets, n the number of flat passes and limit the offset at which the bands end. A pass
        // the planner does not give is left out.
        if (!plan.GetCarvePass(i, d, o, t, n, limit, overlap, last))
            continue;
        const bool vcut = last && carves;
        Pass pass;

        // The carving contours: the V along the medial axis on the last pass, a plain offset at the pass depth
        // where a pass has no flat passes.
        const bool madeCarving = vcut || n == 0;
        // A pass above the last one that has flat passes gets no carving contour of its own; the
        // flat passes then start at the offset o itself.
        if (madeCarving) {
            GroupPtr carve(creator.CreateOffset(o, vcut, diagram, vcut ? carvingTool : nullptr));
            // An empty offset drops the pass as a whole, its flat and band contours included. Only
            // a failed creator together with a cancel by the user ends the calculation.
            if (!carve || carve->IsEmpty()) {
                if (creator.IsFailed() && UserCancelled())
                    return stop();
                continue;
            }
            OptimiseCuttingOrder(*carve, kOrderStrategy, gePoint3(0.0, 0.0, 0.0));
            // The V contours carry a depth that varies along them, so they are only toleranced. A
            // plain offset is moved as a whole to the pass depth: d = 3 puts it at Z -3.
            if (vcut)
                MakeToleranced(carve, tolerance);
            else
                carve->SetZHeight(-d);
            if (reverse)
                carve->Reverse();
            pass.carve = std::move(carve);
        }

        // The flat passes at the pass depth, inwards from the carving offset.
        if (n >= 1) {
            // After a V contour the flat passes begin one step further in, since the V has already
            // cut at o. With o = 0.5 and t = 2 they start at 2.5, without the V at 0.5.
            const double start = o + (madeCarving && vcut ? t : 0.0);
            // Here n is at least 1, so madeCarving holds just for a V pass. The flag is therefore
            // true only when the carving tool cuts the V and has no clearing tool to leave the
            // flat bottom to.
            GroupPtr flat(creator.CreateOffsetPasses(start, t, d, n, lastCap, madeCarving && !clearingTool, true,
                                                     diagram));
            if (!flat && creator.IsFailed() && UserCancelled())
                return stop();
            if (flat && !flat->IsEmpty()) {
                if (reverse)
                    flat->Reverse();
                vdContourGroupSorter sorter;
                // A false result counts only together with a cancel; otherwise the group goes on
                // as the sorter left it.
                if (!sorter.Sort(flat.get(), false, tolerance, t, nullptr) && UserCancelled())
                    return stop();
                MakeToleranced(flat, tolerance);
                pass.flat = std::move(flat);
            }
        }

        // The band passes between the flat passes and the clearing tool's reach.
        if (limit > 0.0 && t > 0.0) {
            // The test for t > 0 above also guards the loop below: with a step of 0, c would never
            // reach the limit.
            auto bands = std::make_unique<vdContourGroup>(true);
            // The first band lies behind the flat passes, one step further on the last pass. With
            // n = 2, t = 1.5, o = 0.5 and a limit of 7 the last pass has bands at 5 and 6.5; the
            // next would be at 8, past the limit, and the loop ends.
            double c = n * t + o + (last ? t : 0.0);
            double width = limit - c;
            while (c < limit) {
                GroupPtr band(creator.CreateClearanceContours(c, c, limit, d, diagram));
                if (!band && creator.IsFailed() && UserCancelled())
                    return stop();
                if (band) {
                    band->DeleteTinyContours();
                    band->CleanUpOffsetCorners(width);
                    if (!band->IsEmpty()) {
                        MakeToleranced(band, tolerance);
                        bands->AppendGroup(band.release());
                    }
                }
                c += t;
                width += t;
            }
            if (!bands->IsEmpty()) {
                vdContourGroupSorter sorter;
                sorter.Sort(bands.get(), false, tolerance, t, nullptr);
                pass.bands = std::move(bands);
            }
        }
        // A pass is kept even when its flat or band step gave nothing; the parts are tested one by
        // one when they are joined.
        passes.push_back(std::move(pass));
    }

    auto result = std::make_unique<vdContourGroup>(true);
    for (size_t i = 0; i < passes.size(); ++i) {
        Pass& pass = passes[i];
        // The preview shows just the last pass that was kept, which is an earlier one when the
        // planner's last pass was dropped as empty. The copies must be made before the groups are
        // released into the result below.
        if (preview && *preview && i + 1 == passes.size()) {
            AppendCopy(pass.flat.get(), *preview);
            AppendCopy(pass.carve.get(), *preview);
            AppendCopy(pass.bands.get(), *preview);
        }
        for (GroupPtr* part : {&pass.flat, &pass.carve, &pass.bands})
            if (*part && !(*part)->IsEmpty())
                result->AppendGroup(part->release());
    }
    if (result->IsEmpty())
        return nullptr;
    return MakeKerfixCarvingToolpath(result.get(), carving.Name, carving, setup, *carvingTool);
}

// Takes over `toolpath`: it is deleted when a projection replaces it or when it cannot be
// published. Callers must go on with the returned pointer only, which may be another object than
// the one passed in and is then in the manager's list.
mcToolpath* FinishKerfixToolpath(mcToolpath* toolpath, const mcKerfixParameterData& carving, bool replace,
                                 bool keepAssociation, std::unique_ptr<vdContourGroup> preview, double width)
{
    if (!toolpath)
        return nullptr;
    StrategyHost& host = GetStrategyHost();
    CalculatorDocument* doc = host.GetDocument();
    if (carving.ProjectToolpath && doc) {
        if (cmMeshModel* model = host.GetCompositeModel()) {
            // A projection that gives nothing is no error; the flat toolpath is published instead.
            if (mcToolpath* projected =
                    ProjectToolpathOntoModel(toolpath, model, GetDefaultTolerance(InMM(), 0), nullptr)) {
                // The projection takes over both identifiers, as the replacing, the association
                // and the preview below all go by them.
                projected->SetUUID(toolpath->GetUUID());
                projected->SetAssociationUUID(toolpath->GetAssociationUUID());
                delete toolpath;
                toolpath = projected;
            }
        }
    }

    mcToolpathManager& manager = mcGetToolpathManager();
    const UUID editedId = carving.ToolpathUUID;
    bool published = false;
    // A new toolpath has no edited identifier, so it skips the replacing and is added below.
    if (replace && !utUuidIsNil(&editedId)) {
        if (doc) {
            doc->RemoveToolpathPreview(editedId, preview != nullptr);
            // The area part has an identifier of its own, different from the edited one, so a
            // preview may hang on either of the two.
            if (!utUuidEqual(&editedId, &toolpath->GetUUID()))
                doc->RemoveToolpathPreview(toolpath->GetUUID(), preview != nullptr);
        }
        // The carving part of a flat-bottom recalculation finds its old self gone with the old area part (removed
        // when the new area part took its association's place): it then joins its association as a new part would.
        if (!utUuidEqual(&editedId, &toolpath->GetUUID()) || manager.FindToolpathIndex(editedId) >= 0)
            published = manager.ReplaceToolpath(toolpath, keepAssociation);
    }
    if (!published && manager.FindToolpath(toolpath->GetUUID()) != toolpath) {
        // A part with an association goes right behind the last toolpath of that association,
        // which keeps the two parts together in the list.
        if (toolpath->HasAssociationUUID())
            published = manager.AddToolpathAfter(toolpath, manager.FindLastAssociated(toolpath->GetAssociationUUID()));
        else
            published = manager.AddToolpath(toolpath);
    }
    if (!published) {
        delete toolpath;
        return nullptr;
    }

    EnsureSimulation();
    if (!preview) {
        host.Show3dView();
    } else if (doc) {
        const UUID id = toolpath->GetUUID();
        // A width above 0 is one constant width for the whole preview and goes with mode 0, as for
        // the area part. The carving part passes 0 and gets mode 1, its widths being the radii
        // that SetPreviewCutWidths put in Z.
        doc->SetToolpathPreview(std::move(preview), &id, width > 0.0 ? 0 : 1, width, InMM(), false);
    }
    return toolpath;
}

// Calculates both parts, checks the depth against the material and publishes them. The result is
// the carving part; the area part is published on the way and is not returned. Up to the depth
// check nothing is in the manager, so a cancel until then leaves the job's toolpaths as they were.
mcToolpath* BuildKerfixToolpath(const QString& name, vdContourGroupList* groups, int groupCount,
                                vdContourGroup* contours, const veEntityGroup* sources, bool sourceFlag,
                                mcKerfixParameterData& carving, mcPocketParameterData& flat,
                                const mcToolpathPosData& setup, const mcTool* carvingTool, const mcTool* clearingTool,
                                vdProgress* progress, bool makePreview, bool flatPocket, unsigned suffixId,
                                bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    // Two or more groups are calculated one by one from `groups`; with fewer, `contours` is used
    // as a whole and `groups` may be null.
    if (!carvingTool || (groupCount >= 2 ? !groups : !contours))
        return nullptr;
    StrategyHost& host = GetStrategyHost();
    const bool inMM = InMM();
    const bool timing = host.IsTimingInfoShown();
    utPerfTimer timer;
    timer.Reset(true);

    mcRampingData areaRamping;
    // A ramp distance of 0 or less switches ramping off even when the option is set.
    if (flat.DoRamping && flat.RampDistance > 0.0) {
        areaRamping.DoRamping = true;
        areaRamping.RampType = RAMP_ZIG_ZAG;
        areaRamping.RampConstraint = CONSTRAIN_DISTANCE;
        areaRamping.RampDistance = flat.RampDistance;
    }

    // Each composite gets its own clones of the tool and the sources, so the caller keeps what it
    // passed in.
    auto carvingPart = std::make_unique<mcCompositeToolpath>(name, carvingTool->Clone(carvingTool->IsInMM()), setup,
                                                             sources ? sources->Clone() : nullptr);
    if (sourceFlag)
        carvingPart->SetSourcesClosed(true);
    std::unique_ptr<mcCompositeToolpath> areaPart;
    double areaWidth = 0.0;
    // Without a flat bottom, a second tool or a depth above 0 there is no area part, and the
    // calculation gives the carving part alone.
    if (carving.DoFlatBottom && clearingTool && carving.FlatDepth > 0.0) {
        const QString suffix = Text(suffixId ? suffixId : kKerfixAreaSuffix);
        areaPart = std::make_unique<mcCompositeToolpath>(name + suffix, clearingTool->Clone(clearingTool->IsInMM()),
                                                         setup, sources ? sources->Clone() : nullptr);
        if (sourceFlag)
            areaPart->SetSourcesClosed(true);
        // Twice the radius at the flat depth, but never wider than the tool. A tool of radius 3
        // that measures 2 at that depth gives a width of 4.
        areaWidth = 2.0 * std::min(double(clearingTool->GetRadiusAtDepth(float(carving.FlatDepth), inMM)),
                                   double(clearingTool->GetRadius(inMM)));
    }
    vdContourGroup* carvingPreviewRaw = nullptr;
    vdContourGroup* areaPreviewRaw = nullptr;
    const bool reverse = flat.m_cutDirection == 1;

    // One shape's diagram, carving passes and clearance; false ends the run with nothing.
    bool userCancelled = false;
    auto runShape = [&](vdContourGroup* shape, vdProgress* shapeProgress, bool reportTime) {
        // The diagram lives only as long as this call, so that of one shape is gone before the
        // next is made.
        vdVoronoiDiagram diagram(shape, true, inMM, carving.PreserveArcs, true, true, false, shapeProgress);
        if (diagram.IsFailed()) {
            userCancelled = UserCancelled();
            return false;
        }
        if (reportTime && timing)
            utMessageBox(QString::asprintf("VD Time taken = %4.2f seconds\n", timer.GetSeconds()));
        bool passesCancelled = false;
        mcContourGroupToolpath* carved =
            BuildKerfixCarvingPasses(&diagram, carving, setup, carvingTool, clearingTool,
                                     makePreview ? &carvingPreviewRaw : nullptr, flatPocket, reverse, &passesCancelled);
        // No carving toolpath without a cancel is accepted: the shape may still have an area to
        // clear, so the run goes on.
        if (carved)
            carvingPart->AddToolpath(carved);
        else if (passesCancelled || UserCancelled()) {
            userCancelled = true;
            return false;
        }
        if (areaPart) {
            mcContourGroupToolpath* cleared =
                CreateAreaClearToolpath(&diagram, clearingTool, carvingTool, flat, areaRamping, setup,
                                        makePreview ? &areaPreviewRaw : nullptr, nullptr);
            if (cleared)
                areaPart->AddToolpath(cleared);
            else if (UserCancelled()) {
                userCancelled = true;
                return false;
            }
        }
        return true;
    };

    bool ok = true;
    if (groupCount >= 2) {
        // Many small diagrams: none shows a bar of its own (the caller's bar, when there is one, goes on).
        const bool wasSuppressed = vdProgress::IsSuppressed();
        if (!progress)
            vdProgress::SetSuppressed(true);
        for (POSITION pos = groups->GetHeadPosition(); pos && ok;) {
            vdContourGroup* shape = vdContourGroupList::GetNext(pos);
            if (shape && !shape->IsEmpty())
                ok = runShape(shape, progress, false);
        }
        // Reached after a failure too, since the loop ends through `ok` and does not return.
        // Otherwise the bars would stay switched off for later calculations.
        vdProgress::SetSuppressed(wasSuppressed);
        // The pieces of several shapes are put in order from the home point. A single shape has
        // one piece at most and needs none of this.
        if (ok && areaPart)
            areaPart->OptimiseOrder(kOrderStrategy, HomePoint(setup), false, false);
    } else {
        ok = runShape(contours, progress, true);
    }
    // Owned from here on, before the return below, so that the previews are freed when the run
    // failed.
    GroupPtr carvingPreview(carvingPreviewRaw);
    GroupPtr areaPreview(areaPreviewRaw);
    if (!ok) {
        if (cancelled)
            *cancelled = userCancelled;
        return nullptr;
    }

    if (carvingPart->IsEmpty()) {
        carvingPart.reset();
        carvingPreview.reset();
    }
    if (areaPart && areaPart->IsEmpty()) {
        double reached = 0.0;
        if (carvingPart) {
            double depth = 0.0;
            // The depth is measured from the material surface, the flat depth from the start
            // depth. With the lowest point 4 deep and a start depth of 1 the carving reached 3: a
            // flat depth of 5 was not reached, and the message names both. Had it been reached,
            // the area was too small for the clearing tool.
            if (LowestDepth({carvingPart.get()}, depth))
                reached = depth - std::fabs(carving.StartDepth);
            if (carving.FlatDepth > reached) {
                const QString format = Text(kKerfixFlatNotReached);
                utMessageBox(QString::asprintf(qUtf8Printable(format), qUtf8Printable(LengthText(carving.FlatDepth)),
                                               qUtf8Printable(LengthText(reached))));
            } else {
                utMessageBoxId(kKerfixAreaTooSmall);
            }
        }
        areaPart.reset();
        areaPreview.reset();
    }

    timer.Stop();
    if (timing)
        utMessageBox(QString::asprintf(" Time taken = %4.2f seconds\n", timer.GetSeconds()));
    if (!makePreview) {
        EnsureSimulation();
        host.Show3dView();
    }
    if (!carvingPart && !areaPart)
        return nullptr;

    double depth = 0.0;
    // The check is left out on a rotary machine. An unset material counts as thickness 0. Both
    // parts are still owned here, so a refusal discards them and is reported as a cancel.
    if (!host.IsRotaryMachineSelected() && LowestDepth({carvingPart.get(), areaPart.get()}, depth)) {
        const double thickness = mcGetMaterialBlock().IsUnset() ? 0.0 : mcGetMaterialBlock().GetThickness();
        if (!ConfirmMaterialDepth(depth, thickness, 0.0)) {
            if (cancelled)
                *cancelled = true;
            return nullptr;
        }
    }

    bool areaPublished = false;
    if (areaPart) {
        areaPart->SetAssociationUUID(carving.AssociationUUID);
        StoreKerfixParameters(QString::fromLatin1(kAreaClearToolpathType), carving, flat, areaPart.get());
        utParameterList& list = areaPart->GetParameterList();
        // The area part's own name has a suffix. The name without it is kept here for
        // ReadKerfixParameters, which needs it when the suffix cannot be recognised.
        list.SetString(QStringLiteral("mcBaseToolpathName"), name);
        list.SetString(QStringLiteral("ToolpathNotes"), flat.ToolpathNotes);
        areaPart->SetSimulationColourMode(flat.SecondSimColourMode);
        areaPart->SetSimulationColourWord(uint32_t(flat.SecondSimColour));
        areaPublished = FinishKerfixToolpath(areaPart.release(), carving, true, true, std::move(areaPreview),
                                             areaWidth) != nullptr;
    }
    if (!carvingPart)
        return nullptr;
    carvingPart->OptimiseOrder(kOrderStrategy, HomePoint(setup), false, false);
    // When an existing toolpath is edited the carving part takes over its identifier, so that it
    // replaces it. A new one keeps the identifier it was made with.
    if (!utUuidIsNil(&carving.ToolpathUUID))
        carvingPart->SetUUID(carving.ToolpathUUID);
    carvingPart->SetAssociationUUID(carving.AssociationUUID);
    // Must come before the preview is moved into FinishKerfixToolpath, and does nothing when there
    // is none.
    SetPreviewCutWidths(carvingPreview.get(), *carvingTool);
    StoreKerfixParameters(QString::fromLatin1(kKerfixToolpathType), carving, flat, carvingPart.get());
    carvingPart->SetSimulationColourMode(flat.m_simColourMode);
    carvingPart->SetSimulationColourWord(uint32_t(flat.m_simColour));
    // The old association is kept here only when no area part was published before; otherwise that
    // part has already taken its place.
    return FinishKerfixToolpath(carvingPart.release(), carving, true, !areaPublished, std::move(carvingPreview), 0.0);
}

// Gives the contour groups of a selection that is text. `textOnly` can be true with a null result,
// when the text has no groups; the caller then makes nothing rather than falling back to a contour
// tree.
std::unique_ptr<vdContourGroupList> BuildKerfixTextGroups(bool* textOnly)
{
    if (textOnly)
        *textOnly = false;
    CalculatorDocument* doc = GetStrategyHost().GetDocument();
    if (!doc)
        return nullptr;
    std::unique_ptr<vdContourGroupList> groups;
    const bool text = doc->GetSelectedTextGroups(groups);
    if (textOnly)
        *textOnly = text;
    if (!text || !groups || groups->IsEmpty())
        return nullptr;
    return groups;
}

// Gathers the vectors, sorts them into shapes, builds the toolpaths and sets the colours and
// tolerances of the parts. With `interactive` it also stores the form's defaults or reports that
// nothing was made. `flat` must already agree with `carving`, which PrepareKerfixCalculation sees
// to.
mcToolpath* CalculateKerfixToolpath(bool interactive, mcKerfixParameterData& carving, mcPocketParameterData& flat,
                                    const mcToolpathPosData& setup, const mcTool* carvingTool,
                                    const mcTool* clearingTool, vdProgress* progress, bool makePreview,
                                    unsigned suffixId)
{
    CalculatorVectors vectors;
    if (!GatherCalculatorVectors(GetStrategyHost().GetDocument(), interactive, false, vectors))
        return nullptr;

    bool textOnly = false;
    std::unique_ptr<vdContourGroupList> groups = BuildKerfixTextGroups(&textOnly);
    std::unique_ptr<vdContourTree> tree;
    int groupCount = 0;
    if (textOnly) {
        groupCount = groups ? groups->Count() : 0;
    } else {
        tree = std::make_unique<vdContourTree>(vectors.contours.get(), false, false, false, carving.Tolerance);
        // After an error in the tree `groups` stays null, and the build below is skipped.
        if (!tree->HasError()) {
            groups.reset(tree->CreateContourGroupList());
            // The number of outermost contours decides how the shapes are calculated: two separate
            // rings count 2 and get a diagram each, while one ring with its hole counts 1 and goes
            // as a whole.
            groupCount = tree->GetNumberOfOutermostContours();
        }
    }

    mcToolpath* result = nullptr;
    bool cancelled = false;
    if (groups)
        result = BuildKerfixToolpath(carving.Name, groups.get(), groupCount, vectors.contours.get(),
                                     vectors.group.get(), vectors.allHaveFlag20, carving, flat, setup, carvingTool,
                                     clearingTool, progress, makePreview, false, suffixId ? suffixId : kKerfixAreaSuffix,
                                     &cancelled);
    groups.reset();
    tree.reset();
    vectors.contours.reset();
    vectors.group.reset();

    if (result && result->HasAssociationUUID()) {
        mcToolpathManager& manager = mcGetToolpathManager();
        const UUID association = result->GetAssociationUUID();
        const int parts = manager.CountAssociatedToolpaths(association);
        // The test on `parts` sits in the loop condition: an association of more than two
        // toolpaths is not one of these pairs and is left untouched.
        for (int i = 0; parts <= 2 && i < parts; ++i) {
            mcToolpath* part = manager.GetAssociatedToolpath(association, i);
            if (!part)
                continue;
            utParameterList& list = part->GetParameterList();
            // The tool tells the parts apart: the one with the carving tool gets the first colour,
            // the other the second colour and the notes.
            if (part->GetTool() && carvingTool && part->GetTool()->IsEqual(carvingTool)) {
                part->SetSimulationColourMode(flat.m_simColourMode);
                part->SetSimulationColourWord(uint32_t(flat.m_simColour));
                list.SetDouble(QStringLiteral("_KerfixToolpathTolerance"), carving.Tolerance);
            } else {
                part->SetSimulationColourMode(flat.SecondSimColourMode);
                part->SetSimulationColourWord(uint32_t(flat.SecondSimColour));
                list.SetDouble(QStringLiteral("_2dToolpathTolerance"), flat.m_tolerance);
                list.SetString(QStringLiteral("ToolpathNotes"), flat.ToolpathNotes);
            }
        }
    }

    // A recalculation leaves the form's defaults as they are and shows no closing message from
    // here.
    if (interactive) {
        if (result)
            SaveKerfixFormDefaults(carving, flat, setup, carvingTool, clearingTool == carvingTool ? nullptr : clearingTool);
        else
            EndWithoutToolpath(true, cancelled || UserCancelled(), false, carving.ToolpathUUID);
    }
    return result;
}

// --- the form's settings and defaults --------------------------------------------------------------------------

namespace {

QString Section()
{
    return QString::fromLatin1(kKerfixFormSection);
}

double ReadDouble(const char* key, double current)
{
    const QString name = QString::fromLatin1(key);
    // An absent key gives `current` back exactly as it came in.
    return utProfileDoubleExists(Section(), name) ? utGetProfileDouble(Section(), name, current) : current;
}

bool ReadBool(const char* key, bool current)
{
    return utGetProfileBool(Section(), QString::fromLatin1(key), current);
}

} // namespace

// The carving settings fall back to fixed defaults when nothing is stored, the clearance settings
// to the values already in `flat`. The caller should therefore fill `flat` first.
void ReadKerfixFormSettings(mcKerfixParameterData& carving, mcPocketParameterData& flat)
{
    carving.FlatDepth = ReadDouble("FlatDepth", kKerfixDefaultFlatDepth);
    carving.DoFlatBottom = ReadBool("DoFlatBottom", false);
    carving.UseAreaClearTool = ReadBool("UseAreaClearTool", false);
    // Kept within the two directions the calculation knows: a stored 7 is read as 1, a stored -1
    // as 0.
    flat.m_cutDirection =
        std::clamp(utGetProfileInt(Section(), QStringLiteral("CutDirection"), flat.m_cutDirection), 0, 1);
    flat.DoRasterClearance = ReadBool("DoRaster", flat.DoRasterClearance);
    flat.RasterAngle = ReadDouble("RasterAngle", flat.RasterAngle);
    flat.DoRamping = ReadBool("DoRamping", flat.DoRamping);
    flat.RampDistance = ReadDouble("RampDistance", flat.RampDistance);
}

// The keys must match those in ReadKerfixFormSettings, or a setting falls back to its default the
// next time.
void WriteKerfixFormSettings(const mcKerfixParameterData& carving, const mcPocketParameterData& flat)
{
    const utProfileBatch batch; // one write of the settings file for all the keys
    utWriteProfileDouble(Section(), QStringLiteral("FlatDepth"), carving.FlatDepth);
    utWriteProfileBool(Section(), QStringLiteral("DoFlatBottom"), carving.DoFlatBottom);
    utWriteProfileBool(Section(), QStringLiteral("UseAreaClearTool"), carving.UseAreaClearTool);
    utWriteProfileInt(Section(), QStringLiteral("CutDirection"), flat.m_cutDirection);
    utWriteProfileBool(Section(), QStringLiteral("DoRaster"), flat.DoRasterClearance);
    utWriteProfileDouble(Section(), QStringLiteral("RasterAngle"), flat.RasterAngle);
    utWriteProfileBool(Section(), QStringLiteral("DoRamping"), flat.DoRamping);
    utWriteProfileDouble(Section(), QStringLiteral("RampDistance"), flat.RampDistance);
}

void SaveKerfixFormDefaults(const mcKerfixParameterData& carving, const mcPocketParameterData& flat,
                            const mcToolpathPosData& setup, const mcTool* carvingTool, const mcTool* clearingTool)
{
    WriteKerfixFormSettings(carving, flat);
    // The second tool is stored only when it is in use and is not the very same object as the
    // carving tool.
    const mcTool* second = carving.UseAreaClearTool && clearingTool != carvingTool ? clearingTool : nullptr;
    if (const DefaultToolsFormat* format = FindDefaultToolsFormat(Section()))
        SaveFormDefaults(*format, setup, carvingTool, second);
}

// Brings the clearance data in line with the carving data and returns the clearing tool that
// really applies, null when the option is off or there is no such tool. Call it before
// CalculateKerfixToolpath and pass its result on, not the tool chosen.
const mcTool* PrepareKerfixCalculation(mcKerfixParameterData& carving, mcPocketParameterData& flat,
                                       const mcToolpathPosData& setup, const mcTool* carvingTool,
                                       const mcTool* areaClearTool)
{
    const mcTool* clearing = carving.UseAreaClearTool && areaClearTool ? areaClearTool : nullptr;
    // A tenth of the clearing tool's flat radius, or of its full radius without a flat: a flat
    // radius of 3 gives 0.3.
    flat.RasterAllowance = clearing ? 0.1 * FlatOrFullRadius(*clearing, setup.m_inMM) : 0.0;
    flat.m_cutDepth = carving.DoFlatBottom ? carving.FlatDepth : 0.0;
    flat.m_tolerance = carving.Tolerance;
    flat.m_startDepth = carving.StartDepth;
    flat.m_name = carving.Name;
    if (carvingTool && clearing)
        carving.PreserveArcs = false;
    return clearing;
}

// --- reading a toolpath back -------------------------------------------------------------------------------------

bool ReadKerfixToolpathParameters(mcToolpath* part, mcKerfixParameterData& carving, mcPocketParameterData& flat)
{
    if (!part)
        return false;
    // The type decides below which colour the part fills. ReadKerfixParameters reads both parts
    // into the same two objects, so each must leave the other's colour alone.
    const bool isArea =
        part->GetString(QStringLiteral("ToolpathType"), QString(), false) == QLatin1String(kAreaClearToolpathType);
    if (mcKerfixParameterData::HasParameters(part)) {
        carving.ReadParameters(part);
        if (mcPocketParameterData::HasParameters(part)) {
            flat.ReadParameters(part);
            if (isArea) {
                flat.SecondSimColourMode = part->GetSimulationColourMode();
                flat.SecondSimColour = int32_t(part->GetSimulationColourWord());
            } else {
                flat.m_simColourMode = part->GetSimulationColourMode();
                flat.m_simColour = int32_t(part->GetSimulationColourWord());
            }
        } else {
            // Without clearance parameters the shared values are taken from the carving data.
            flat.m_startDepth = carving.StartDepth;
            flat.m_cutDepth = carving.FlatDepth;
            flat.m_name = carving.Name;
        }
        return true;
    }
    // Older files: the plain keys, in the units of their "InMM".
    utParameterList& list = part->GetParameterList();
    carving.StartDepth = list.GetDouble(QStringLiteral("StartDepth"), carving.StartDepth, false);
    carving.FlatDepth = list.GetDouble(QStringLiteral("FlatDepth"), carving.FlatDepth, false);
    carving.Tolerance = list.GetDouble(QStringLiteral("Tolerance"), carving.Tolerance, false);
    carving.DoFlatBottom = list.GetBool(QStringLiteral("DoFlatBottom"), carving.DoFlatBottom, false);
    carving.UseAreaClearTool = list.GetBool(QStringLiteral("UseAreaClearTool"), carving.UseAreaClearTool, false);
    flat.m_startDepth = carving.StartDepth;
    flat.m_cutDepth = carving.FlatDepth;
    flat.m_tolerance = carving.Tolerance;
    // A file without the key counts as being in the job's units and is not converted.
    const bool storedInMM = list.GetBool(QStringLiteral("InMM"), InMM(), false);
    if (storedInMM != InMM()) {
        // From mm to inches or back: 25.4 mm becomes 1 inch, 0.5 inch becomes 12.7 mm. The values
        // in `flat` were copied before this point, so they are converted along with their sources.
        const double factor = storedInMM ? 0.03937007874 : 25.4;
        for (double* length : {&carving.StartDepth, &carving.FlatDepth, &carving.Tolerance, &flat.m_startDepth,
                               &flat.m_cutDepth, &flat.m_tolerance})
            *length *= factor;
    }
    return true;
}

// Rebuilds settings and tools from either part of a pair. The caller owns the tools returned; on
// false both are null, but `carving` and `flat` may already be partly filled. It also changes the
// selection in the document.
bool ReadKerfixParameters(mcToolpath* toolpath, mcKerfixParameterData& carving, mcPocketParameterData& flat,
                          mcTool** carvingTool, mcTool** clearingTool)
{
    if (carvingTool)
        *carvingTool = nullptr;
    if (clearingTool)
        *clearingTool = nullptr;
    if (!toolpath || !toolpath->HasAssociationUUID())
        return false;

    QString name = toolpath->GetName().trimmed();
    const QString suffix = Text(kKerfixAreaSuffix);
    const QString baseName = toolpath->GetString(QStringLiteral("mcBaseToolpathName"), QString(), false);
    // Finds the name without the area suffix: first by cutting off the current suffix, then from
    // the stored base name, then by cutting the eight characters of an English ending, so that
    // "Sign(Pocket)" gives "Sign". A carving part matches none of these as a rule and keeps its
    // name.
    if (!suffix.isEmpty() && name.endsWith(suffix))
        name.chop(suffix.size());
    else if (toolpath->GetParameterList().FindParameter(QStringLiteral("mcBaseToolpathName"), UTP_STRING))
        name = baseName;
    else if (name.endsWith(QLatin1String("(Pocket)")))
        name.chop(8);
    carving.Name = name;

    CalculatorDocument* doc = GetStrategyHost().GetDocument();
    if (!doc)
        return false;
    // Selects the vectors the toolpath was made from, as the calculation that follows works from
    // the document's selection.
    if (auto* sources = dynamic_cast<veEntityGroup*>(toolpath->GetEntityGroup()))
        doc->SelectEntityGroup(sources);

    carving.ToolpathUUID = toolpath->GetUUID();
    carving.AssociationUUID = toolpath->GetAssociationUUID();
    flat.AssociationUUID = carving.AssociationUUID;

    const mcToolpathManager& manager = mcGetToolpathManager();
    // None listed means the toolpath stands alone and is read by itself. More than two cannot be
    // told apart as a carving and an area part, so the read fails.
    const int parts = manager.CountAssociatedToolpaths(carving.AssociationUUID);
    std::vector<mcToolpath*> list;
    if (parts == 0)
        list.push_back(toolpath);
    else if (parts <= 2)
        for (int i = 0; i < parts; ++i)
            list.push_back(manager.GetAssociatedToolpath(carving.AssociationUUID, i));
    else
        return false;

    // Held here until each part has been read, so that an early return frees them and the caller's
    // pointers stay null.
    std::unique_ptr<mcTool> carvingCopy;
    std::unique_ptr<mcTool> clearingCopy;
    for (mcToolpath* part : list) {
        if (!part || !part->GetParameterList().FindParameter(QStringLiteral("ToolpathType"), UTP_STRING))
            return false;
        const QString type = part->GetString(QStringLiteral("ToolpathType"), QString(), false);
        mcTool* tool = part->GetTool();
        if (!tool)
            return false;
        if (type == QLatin1String(kKerfixToolpathType)) {
            carvingCopy.reset(tool->Clone(tool->IsInMM()));
        } else if (type == QLatin1String(kAreaClearToolpathType)) {
            clearingCopy.reset(tool->Clone(tool->IsInMM()));
            flat.ToolpathNotes = part->GetString(QStringLiteral("ToolpathNotes"), QString(), false);
        } else {
            return false;
        }
        ReadKerfixToolpathParameters(part, carving, flat);
    }
    // Reading the parts may have put their stored names in `carving`; the name worked out above
    // from the toolpath itself wins.
    carving.Name = name;
    if (carvingTool)
        *carvingTool = carvingCopy.release();
    if (clearingTool)
        *clearingTool = clearingCopy.release();
    return true;
}

// Calculates a toolpath again from its own stored parameters, with a preview but without touching
// the form's defaults. The material setup comes from the caller, not from the toolpath.
bool RecalculateKerfixToolpath(mcToolpath* toolpath, const mcToolpathPosData& setup, vdProgress* progress)
{
    mcKerfixParameterData carving;
    mcPocketParameterData flat;
    mcTool* carvingTool = nullptr;
    mcTool* clearingTool = nullptr;
    const bool read = ReadKerfixParameters(toolpath, carving, flat, &carvingTool, &clearingTool);
    // Taken over before the result is tested, so the copies are freed on each way out.
    std::unique_ptr<mcTool> carvingOwned(carvingTool), clearingOwned(clearingTool);
    // An area part whose carving part is gone gives no carving tool and cannot be recalculated.
    if (!read || !carvingOwned)
        return false;
    const mcTool* clearing = PrepareKerfixCalculation(carving, flat, setup, carvingOwned.get(), clearingOwned.get());
    return CalculateKerfixToolpath(false, carving, flat, setup, carvingOwned.get(), clearing, progress, true) !=
           nullptr;
}
