/*
 * Turns the selected vectors into a toolpath that follows them on the line, inside or outside, or
 * along the outlines of inlay plugs and pockets. CalculateProfileToolpath takes the selection from
 * the host's document, drops unsuitable contours, asks about depth and passes the rest to
 * BuildProfileToolpath. That function offsets the contours to the tool-centre path, orders them,
 * adds tabs and depth passes and stores the parameters on the toolpath. A stepped plug needs a
 * second build, joined with the first into a composite, and the result may be projected onto a
 * model before it is published. ReadProfileParameters goes the other way: it restores the
 * parameters, selects the sources again and sets the identifier that makes the next calculation
 * replace the toolpath.
 */
#include "strategies/ProfileToolpath.h"

#include "drawing/veEntityGroup.h"
#include "engines/vdGroupOffsetting.h"
#include "geometry/gePoint3.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourGroupSorter.h"
#include "geometry/vdContourTree.h"
#include "machining/mcAreaClearance.h"
#include "machining/mcCompositeToolpath.h"
#include "machining/mcDefaultTolerance.h"
#include "machining/mcLeadInOutData.h"
#include "machining/mcProfileParameterData.h"
#include "machining/mcProfileToolpath.h"
#include "machining/mcProfileToolpathData.h"
#include "machining/mcRampingData.h"
#include "machining/mcTPO_ToolpathSegments.h"
#include "machining/mcTabFormData.h"
#include "machining/mcTool.h"
#include "machining/mcToolpathDepths.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "resources/kfxStringTable.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/PocketToolpath.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathPosSetup.h"
#include "util/utMessageBox.h"
#include "util/utParameterList.h"
#include "util/utUnits.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr unsigned kNoVectorsSelected = 102;
// This string and the next are not messages of their own: one of them is put into the text of
// message 359 as the name of the unit.
constexpr unsigned kMillimetresName = 125;
constexpr unsigned kInchesName = 126;
constexpr unsigned kTabSettingsInvalid = 350;
constexpr unsigned kNoTabsDefined = 351;
constexpr unsigned kSharpenDepthTooDeep = 359;
constexpr unsigned kLeadsClipped = 440;
constexpr unsigned kFlutingDeeperThanPass = 686;
constexpr unsigned kInlayOutlineFailed = 690;
constexpr unsigned kInlayGapTooSmall = 723;
constexpr unsigned kTabTransferFailed = 724;

// The closure and containment-tree tolerance of the job's units, and the female inlay's region tree tolerance.
double UnitsTolerance()
{
    // The two values are about the same length: 0.00004 inch is 0.001016 mm.
    return InMM() ? 0.001 : 0.00004;
}

double RegionTreeTolerance()
{
    // Ten times as coarse as UnitsTolerance in either unit.
    return InMM() ? 0.01 : 0.0004;
}

void ShowProfileMessage(unsigned id)
{
    utMessageBoxId(id, MB_USERICON);
}

// The cutting radius at the cut depth: the smaller of the profile's radius there and the tool's radius.
double CuttingRadius(const mcTool& tool, const mcProfileParameterData& params)
{
    // The depth is taken by magnitude, so its sign does not matter. If the lookup gives 2 for a
    // tool of radius 6, the cut is 2 to each side; if it gives 8, the tool's own 6 is the limit.
    const bool inMM = InMM();
    const double atDepth = tool.LookupRadiusAtDepth(float(std::fabs(params.m_cutDepth)), inMM);
    return std::min(atDepth, double(tool.GetRadius(inMM)));
}

// The cut reaches below the V part of a sharpening tool: its radius is smaller than its radius at the cut depth.
bool CutBelowCone(const mcTool& tool, const mcProfileParameterData& params)
{
    // The comparison is strict: a cut that ends exactly where the cone reaches the tool's radius
    // still counts as within the cone.
    const bool inMM = InMM();
    return tool.GetRadius(inMM) < tool.LookupRadiusAtDepth(float(std::fabs(params.m_cutDepth)), inMM);
}

// Positive distances go outwards, negative ones inwards. The warning is set on failure but not
// cleared on success, so one flag can collect the outcome of several offsets; the caller has to
// start it at false.
std::unique_ptr<vdContourGroup> OffsetLinked(vdContourGroup& group, double distance, bool* warning)
{
    bool failed = false;
    std::unique_ptr<vdContourGroup> result(
        vdGroupOffsetting::Offset(group, distance, 0.0, 1, true, true, &failed, false, false, nullptr, nullptr));
    if (failed && warning)
        *warning = true;
    return result;
}

// The variant for groups that may hold open vectors, as a normal profile can when every selected
// vector is open. It reports no link failure.
std::unique_ptr<vdContourGroup> OffsetOpenLinked(vdContourGroup& group, double distance)
{
    return std::unique_ptr<vdContourGroup>(
        vdGroupOffsetting::OffsetWithOpenVectors(group, distance, 0.0, 1, true, true, nullptr));
}

bool IsEmptyGroup(const std::unique_ptr<vdContourGroup>& group)
{
    return !group || group->IsEmpty();
}

// The male plug's outline: the vectors offset in by the radius (which rounds every outer corner to the tool) and
// out again by `outward`. Message 690 when the first offset gives nothing, 723 when a link to the vectors failed.
std::unique_ptr<vdContourGroup> OffsetMaleInlay(vdContourGroup& vectors, double r, double outward, bool interactive)
{
    // One flag serves both offsets, so message 723 appears at most once. With radius 3, allowance
    // 0.5 and no step width the outline goes in 3 and out 5.5, which leaves the tool centre 2.5
    // outside the vectors and the tool's edge 0.5 within them.
    bool warning = false;
    std::unique_ptr<vdContourGroup> inner = OffsetLinked(vectors, -r, &warning);
    if (IsEmptyGroup(inner)) {
        if (interactive)
            ShowProfileMessage(kInlayOutlineFailed);
        return nullptr;
    }
    // This result may itself be null or empty; BuildProfileToolpath tests for that.
    std::unique_ptr<vdContourGroup> result = OffsetLinked(*inner, outward, &warning);
    if (warning && interactive)
        ShowProfileMessage(kInlayGapTooSmall);
    return result;
}

// The step passes of the stepped plug around its outline, appended and put in machining order; false when the
// passes could not be made (the outline stands alone then).
bool AddInlayStepPasses(vdContourGroup& result, const mcTool& tool, const mcProfileParameterData& params)
{
    // The passes cover the allowance as well as the step width. The outline lies r - |A| from the
    // vectors, so the outermost pass ends at r + InlayStepWidth.
    const double distance = std::fabs(params.m_allowance) + params.InlayStepWidth;
    const int count = ProfileInlayStepCount(distance, tool.GetStepover(InMM()));
    // The distance is shared out evenly, so the last pass lands exactly on it instead of leaving a
    // narrow remainder: 10 in 3 passes gives steps of 3.33. The count is at least 1, so the
    // division has no zero to meet.
    const double step = distance / count;
    bool unused = false;
    vdContourGroup* passes =
        vdGroupOffsetting::Offset(result, step, step, count, true, true, &unused, false, false, nullptr, nullptr);
    if (!passes)
        return false;
    result.AppendGroup(passes);
    // GetHead below needs a contour to take the tolerance from.
    if (result.IsEmpty())
        return true;
    vdContourGroupSorter sorter;
    // The sorter is given the cut direction here, which is why OffsetProfileContours then switches
    // off the later orientation by side.
    sorter.SortOffsetPasses(&result, 10.0 * result.GetHead()->GetTolerance(), step, params.m_cutDirection == 0,
                            nullptr);
    return true;
}

// The normal profile's tool-centre path (see OffsetProfileContours).
std::unique_ptr<vdContourGroup> OffsetNormalProfile(vdContourGroup& vectors, const mcProfileParameterData& params,
                                                    bool sharpen3d, const mcTool& tool, double r, double& d)
{
    // Every side other than inside is treated as outside. BuildProfileToolpath handles PROFILE_ON
    // itself and does not come here for it.
    const bool inside = params.m_profileSide == PROFILE_INSIDE;
    const bool outside = !inside;
    const double allowance = params.m_allowance;
    vdContourGroup* source = &vectors;
    std::unique_ptr<vdContourGroup> allowanceGroup;
    // The distance handed back is measured from the contours that the last offset starts from.
    // With a separate allowance offset these are not the vectors, and BuildProfileToolpath adds
    // the allowance back for the tabs.
    d = r;
    // A sharpened profile takes no allowance: its offset distance stays the bare cutting radius.
    if (!sharpen3d) {
        // With square corners a positive allowance is offset on its own, so that its corners are
        // squared before the tool's offset starts from them. For r = 3 and allowance 0.5 that
        // means 0.5 and then 3, where the other branch makes one offset of 3.5. A negative
        // allowance takes the single offset too: -0.2 gives 2.8.
        if (allowance > 0.0 && params.CreateSquareCorners) {
            allowanceGroup = OffsetOpenLinked(vectors, inside ? -allowance : allowance);
            if (IsEmptyGroup(allowanceGroup))
                return nullptr;
            allowanceGroup->MakeOffsetsSquare(allowance, outside, kProfileSquareCornerLimit * r);
            // A plain pointer into allowanceGroup, which therefore has to live until the last
            // offset is made.
            source = allowanceGroup.get();
        } else {
            d = r + allowance;
        }
    }
    const double distance = inside ? -d : d;
    std::unique_ptr<vdContourGroup> result;
    // The sharpening offset is given the tool, from which its contours get their Z; the plain one
    // stays flat and accepts open vectors.
    if (sharpen3d) {
        bool unused = false;
        result.reset(
            vdGroupOffsetting::Offset(*source, distance, 0.0, 1, true, true, &unused, true, false, &tool, nullptr));
    } else {
        result = OffsetOpenLinked(*source, distance);
    }
    // An empty result goes back as it is, before the squaring and the Z shift; the caller treats
    // it like null.
    if (IsEmptyGroup(result))
        return result;
    if (params.CreateSquareCorners)
        result->MakeOffsetsSquare(d, outside, kProfileSquareCornerLimit * d);
    if (sharpen3d) {
        // The offset's Z is where the tool touches the vectors, -CutDepth along the sides; the passes add their own
        // depth to the contours' Z, so the contours are moved to 0 there and rise into the corners.
        result->OffsetInZ(params.m_cutDepth);
        // When no copy comes back, the offset itself stays in use.
        if (vdContourGroup* toleranced = result->CreateTolerancedCopy(params.m_tolerance))
            result.reset(toleranced);
    }
    return result;
}

// The depth passes of the toolpath; message 686 (in every call) when a fluting pass goes deeper than the tool's
// stepdown.
void PlanProfilePasses(mcToolpathDepths& depths, const mcProfileParameterData& params, const mcTool& tool, bool fluting)
{
    // Fluting gets one single depth and is not divided by the stepdown. The message is a warning
    // and does not stop the calculation: start 2 and cut 5 with a stepdown of 6 make 7, so it is
    // shown.
    if (fluting) {
        depths.m_startDepth = params.m_startDepth;
        depths.AddDepth(params.m_cutDepth);
        if (params.m_startDepth + params.m_cutDepth > double(tool.GetStepdown(InMM())))
            ShowProfileMessage(kFlutingDeeperThanPass);
        return;
    }
    // A positive InlayStepDepth takes the place of the cut depth, so the first toolpath of a
    // stepped plug goes down to the step. The second build has this field at 0 and therefore uses
    // its own cut depth.
    const double total = params.InlayStepDepth > 0.0 ? params.InlayStepDepth : params.m_cutDepth;
    CalculatePassDepths(depths, params, total, tool, InMM());
}

// The tabs of the selected vectors copied onto the tool-centre contours (messages 351, 350 and 724 in every call;
// the calculation goes on without tabs where they failed).
void TransferProfileTabs(CalculatorDocument& doc, vdContourGroup& working, const mcProfileParameterData& params,
                         const mcTool& tool, double distance)
{
    if (!doc.SelectionHasTabs()) {
        ShowProfileMessage(kNoTabsDefined);
        return;
    }
    // Written as a negated comparison, so that a value that is not a number is refused together
    // with zero and negative ones.
    if (!(params.TabLength > 0.0) || !(params.TabThickness > 0.0)) {
        ShowProfileMessage(kTabSettingsInvalid);
        return;
    }
    // The tool cuts its radius past each end of the stretch where it is lifted, so the stretch on
    // the centre path is longer than the tab by the tool's diameter: radius 3 and tab length 8
    // give 14.
    const double span = 2.0 * double(tool.GetRadius(InMM())) + params.TabLength;
    if (!doc.ApplyContourTabs(&working, distance, span, params.TabThickness, params.Use3dTabs))
        ShowProfileMessage(kTabTransferFailed);
}

// The previews of the stepped plug's two toolpaths as one group: the first's contours after the second's.
std::unique_ptr<vdContourGroup> JoinPreviews(std::unique_ptr<vdContourGroup> first,
                                             std::unique_ptr<vdContourGroup> second)
{
    // An empty second preview is dropped and the first returned, which may itself be null.
    // Otherwise the first is released into the second group, which is the one that survives.
    if (IsEmptyGroup(second))
        return first;
    if (first)
        second->AppendGroup(first.release());
    return second;
}

// The stepped plug's second toolpath (the outline of the step, InlayStepDepth deeper) joined with the first into a
// composite that keeps the unchanged parameters; the first alone when the second build fails.
std::unique_ptr<mcToolpath> BuildSteppedInlay(std::unique_ptr<mcProfileToolpath> first,
                                              std::unique_ptr<vdContourGroup> kept, const veEntityGroup& sources,
                                              bool sourceFlag, const mcTool& tool, mcProfileParameterData& params,
                                              const mcTabFormData& tabs, const mcRampingData& ramping,
                                              const mcLeadInOutData& leads, const mcToolpathPosData& position,
                                              bool* leadsClipped, std::unique_ptr<vdContourGroup>* preview,
                                              bool interactive)
{
    // The caller's record stays untouched; the copy describes the part below the step. With start
    // 0, cut 10 and step depth 4, the first toolpath covers 0 to 4 and this one starts at 4 and
    // cuts 6 more.
    mcProfileParameterData step(params);
    step.m_startDepth = params.m_startDepth + params.InlayStepDepth;
    step.m_cutDepth = params.m_cutDepth - params.InlayStepDepth;
    // Without this reset PlanProfilePasses would take the step depth again instead of the
    // remaining cut depth.
    step.InlayStepDepth = 0.0;
    // The plain male mode keeps InlayStepWidth, which moves this outline outwards by the width of
    // the step, and adds no step passes.
    step.ProfileMode = PROFILE_MALE_INLAY;
    std::unique_ptr<vdContourGroup> secondPreview;
    QString type;
    std::unique_ptr<mcProfileToolpath> second =
        BuildProfileToolpath(std::move(kept), sources, sourceFlag, &tool, step, tabs, ramping, leads, position,
                             leadsClipped, preview ? &secondPreview : nullptr, &type, interactive);
    if (!second)
        return first;
    // Here *preview already holds the preview of the first build, so the two are joined rather
    // than replaced.
    if (preview)
        *preview = JoinPreviews(std::move(*preview), std::move(secondPreview));
    auto composite =
        std::make_unique<mcCompositeToolpath>(params.GetName(), tool.Clone(tool.IsInMM()), position, sources.Clone());
    // The composite takes over both toolpaths; the step goes in before the deeper outline.
    composite->AddToolpath(first.release());
    composite->AddToolpath(second.release());
    // The full parameters go onto the composite and not the split depths, so a later recalculation
    // divides the same cut again.
    StoreProfileParameters(type, composite.get(), params, tabs, ramping, leads);
    return composite;
}

// Puts the toolpath in the manager, in place of the edited one when the record names one; null when refused.
mcToolpath* PublishToolpath(std::unique_ptr<mcToolpath> toolpath, const UUID& editedId)
{
    // A default identifier means a new toolpath. The manager owns the toolpath once it has
    // accepted it, and the pointer is then released; on refusal the toolpath is deleted here.
    mcToolpathManager& manager = mcGetToolpathManager();
    if (editedId != UUID()) {
        // The identifier is set before the replacement, so the new toolpath takes over the
        // identity of the edited one.
        toolpath->SetUUID(editedId);
        if (!manager.ReplaceToolpath(toolpath.get(), false))
            return nullptr;
    } else if (!manager.AddToolpath(toolpath.get())) {
        return nullptr;
    }
    return toolpath.release();
}

} // namespace

// Tells whether this tool could sharpen corners with these settings; whether the user asked for it
// (CornerSharpen) is for the callers to test. It takes a V or engraving type, a path beside the
// line and a positive depth. Null gives false.
bool IsCornerSharpeningTool(const mcTool* tool, const mcProfileParameterData& params)
{
    if (!tool)
        return false;
    switch (tool->GetType()) {
    case VBIT:
    case ENGRAVING:
    case RADIUSED_ENGRAVING:
    case RADIUSED_FLAT_ENGRAVING:
        break;
    default:
        return false;
    }
    return params.m_profileSide != PROFILE_ON && params.m_cutDepth > 0.0;
}

int ProfileInlayStepCount(double distance, double stepover)
{
    // Zero, negative and not-a-number values all end here with one pass, so the division below has
    // a positive divisor.
    if (!(stepover > 0.0) || !(distance > 0.0))
        return 1;
    // The quotient is limited before it becomes an int, because converting a double beyond the
    // range of int is undefined.
    const double quotient = distance / stepover;
    // Distances far beyond the stepover are cut in as many passes as a count can hold.
    int n = quotient < 1e6 ? int(quotient) : 1000000;
    // A remainder earns another pass when it exceeds the rounding share of a stepover, so that
    // tiny excesses add none. For distance 10 and stepover 4, n is 2 and the remainder of 2, half
    // a stepover, is measured against that share.
    if (distance - n * stepover > kProfileInlayStepRounding * stepover && n < 1000000)
        ++n;
    // A distance that is itself below the rounding share leaves n at 0, yet still needs its one
    // pass.
    return std::max(1, n);
}

std::unique_ptr<vdContourGroup> OffsetFemaleInlayRegion(vdContourGroup& contours, double radius, double allowance,
                                                        bool* gapWarning)
{
    // The counterpart of the male plug: out first, then in. With radius 3 and allowance 0.5 the
    // outline goes out 3 and back 5.5, which leaves the tool centre 2.5 inside the vectors and the
    // tool's edge 0.5 beyond them.
    std::unique_ptr<vdContourGroup> outer = OffsetLinked(contours, radius, gapWarning);
    if (IsEmptyGroup(outer))
        return nullptr;
    return OffsetLinked(*outer, -(2.0 * radius - std::fabs(allowance)), gapWarning);
}

std::unique_ptr<vdContourGroup> OffsetFemaleInlayContours(vdContourGroup& contours, double radius, double allowance,
                                                          bool* gapWarning)
{
    if (contours.IsEmpty())
        return nullptr;
    // The tree finds which contours lie inside others, so that each outermost shape can be offset
    // together with its islands.
    vdContourTree tree(&contours, false, false, false, RegionTreeTolerance());
    if (tree.HasError())
        return nullptr;
    if (tree.GetNumberOfOutermostContours() <= 1)
        return OffsetFemaleInlayRegion(contours, radius, allowance, gapWarning);
    // Separate shapes are offset one by one because each first grows by the radius: two shapes 4
    // apart would run into each other at radius 3 if they were offset as one group.
    std::unique_ptr<vdContourGroupList> regions(tree.CreateContourGroupList());
    if (!regions)
        return nullptr;
    auto result = std::make_unique<vdContourGroup>(true);
    for (POSITION pos = regions->GetHeadPosition(); pos;) {
        std::unique_ptr<vdContourGroup> offset =
            OffsetFemaleInlayRegion(*vdContourGroupList::GetNext(pos), radius, allowance, gapWarning);
        // One region without a result fails the whole outline, so a pocket is not silently left
        // out of the toolpath.
        if (IsEmptyGroup(offset))
            return nullptr;
        result->AppendGroup(offset.release());
    }
    return result;
}

std::unique_ptr<vdContourGroup> OffsetProfileContours(vdContourGroup& contours, const mcProfileParameterData& params,
                                                      bool sharpen3d, const mcTool* tool, double* offsetDistance,
                                                      bool interactive, bool* orientForDirection)
{
    // The distance is a required output, while orientForDirection may be null. Both are in the
    // units of the job.
    if (contours.IsEmpty() || !offsetDistance || !tool)
        return nullptr;
    if (orientForDirection)
        *orientForDirection = true;
    const double r = CuttingRadius(*tool, params);
    // The inlay modes use the size of the allowance whatever its sign; the normal profile uses the
    // signed value.
    const double a = std::fabs(params.m_allowance);
    double d = r;
    std::unique_ptr<vdContourGroup> result;
    switch (params.ProfileMode) {
    case PROFILE_MALE_INLAY:
        result = OffsetMaleInlay(contours, r, 2.0 * r - a + params.InlayStepWidth, interactive);
        // The net distance from the vectors: in by r, then out by 2r - a + width. With r = 3, a =
        // 0.5 and width 2 that is 7.5 - 3 = 4.5.
        d = r - a + params.InlayStepWidth;
        break;
    case PROFILE_STEPPED_MALE_INLAY:
        // The outline leaves out the step width, which the passes added next cover. The distance
        // handed back stays r; BuildProfileToolpath uses it for tabs alone, and this mode gets
        // none.
        result = OffsetMaleInlay(contours, r, 2.0 * r - a, interactive);
        // Orientation by side is switched off just when step passes were added and sorted. Without
        // a step width, or when the passes failed, the lone outline is oriented like any other.
        if (result && params.InlayStepWidth > 0.0 && AddInlayStepPasses(*result, *tool, params) && orientForDirection)
            *orientForDirection = false;
        break;
    case PROFILE_FEMALE_INLAY: {
        bool warning = false;
        result = OffsetFemaleInlayContours(contours, r, params.m_allowance, &warning);
        // This return comes before *offsetDistance is written, so the caller may not rely on the
        // distance after null.
        if (IsEmptyGroup(result)) {
            if (interactive)
                ShowProfileMessage(kInlayOutlineFailed);
            return nullptr;
        }
        if (warning && interactive)
            ShowProfileMessage(kInlayGapTooSmall);
        break;
    }
    default:
        result = OffsetNormalProfile(contours, params, sharpen3d, *tool, r, d);
        break;
    }
    *offsetDistance = d;
    return result;
}

// Takes over the contours and returns an unpublished toolpath, or null when nothing can be cut.
// The preview, type and clipped flag are written on success alone. It is called once for a plain
// profile and twice for a stepped plug, so it must not touch the manager.
std::unique_ptr<mcProfileToolpath> BuildProfileToolpath(std::unique_ptr<vdContourGroup> contours,
                                                        const veEntityGroup& sources, bool sourceFlag,
                                                        const mcTool* tool, const mcProfileParameterData& params,
                                                        const mcTabFormData& tabs, const mcRampingData& ramping,
                                                        const mcLeadInOutData& leads, const mcToolpathPosData& position,
                                                        bool* leadsClipped, std::unique_ptr<vdContourGroup>* previewOut,
                                                        QString* toolpathType, bool interactive)
{
    CalculatorDocument* doc = GetStrategyHost().GetDocument();
    if (!doc || !tool || !contours)
        return nullptr;
    const bool inMM = InMM();
    const bool sharpen3d =
        IsCornerSharpeningTool(tool, params) && params.CornerSharpen && params.ProfileMode == PROFILE_NORMAL;
    // CalculateProfileToolpath refuses this case earlier with a message; here a direct call ends
    // without one.
    if (sharpen3d && CutBelowCone(*tool, params))
        return nullptr;

    // Fluting forces a spiral ramp, so the caller's settings are copied first. The changed copy is
    // also what gets stored on the toolpath.
    mcRampingData rampingCopy(ramping);
    const bool profileOn = params.m_profileSide == PROFILE_ON;
    const bool fluting = params.DoFluting && profileOn && params.ProfileMode == PROFILE_NORMAL;
    if (fluting) {
        rampingCopy.DoRamping = true;
        rampingCopy.RampType = RAMP_SPIRAL;
    }

    // The tool-centre contours: the vectors themselves on the line, else their offsets.
    QString type;
    std::unique_ptr<vdContourGroup> owned;
    // Does not own its contours: it points into either contours or owned, and both must outlive
    // the toolpath's constructor.
    vdContourGroup* working = nullptr;
    bool toBeOrdered = true;
    bool orientForDirection = true;
    double offsetDistance = 0.0;
    if (profileOn) {
        // On the line there is no offset step, so the curves are broken up here to within the
        // tolerance; failure ends the build.
        if (contours->ContainsBeziers() && !contours->Smash(params.m_tolerance, true))
            return nullptr;
        if (contours->OpenCount() == 0) {
            // Outermost contours anticlockwise, those inside them clockwise, alternating by depth.
            vdContourTree orient(contours.get(), false, true, true, UnitsTolerance());
        } else {
            // One open vector is enough to skip both the nesting and the sort from home; the
            // finished toolpath's segments are ordered instead, further down.
            toBeOrdered = false;
            if (params.m_cutDirection == 0)
                contours->Reverse();
        }
        type = QString::fromLatin1(kProfileOnType);
        working = contours.get();
    } else {
        type = QString::fromLatin1(params.m_profileSide == PROFILE_INSIDE ? kProfileInsideType : kProfileOutsideType);
        owned = OffsetProfileContours(*contours, params, sharpen3d, tool, &offsetDistance, interactive,
                                      &orientForDirection);
        working = owned.get();
    }
    if (!working || working->IsEmpty())
        return nullptr;
    if (ToleranceDiffersFromDefault(params.m_tolerance, inMM)) {
        if (vdContourGroup* toleranced = working->CreateTolerancedCopy(params.m_tolerance)) {
            // The reset may free the group that working points to, so working has to be moved to
            // the copy at once.
            owned.reset(toleranced);
            working = toleranced;
        }
    }
    if (toBeOrdered) {
        vdContourGroupSorter sorter;
        const gePoint3 home(position.m_homeX, position.m_homeY, position.m_homeZ);
        // The order starts from the home position; a sort that fails gives up the toolpath.
        if (!sorter.SortFromPoint(working, UnitsTolerance(), home, nullptr))
            return nullptr;
    }

    if (params.UseTabs && !sharpen3d && !fluting && params.ProfileMode != PROFILE_STEPPED_MALE_INLAY) {
        // The allowance offset on its own (square corners) puts the path r + A from the vectors.
        const bool allowanceApart =
            params.ProfileMode == PROFILE_NORMAL && params.CreateSquareCorners && params.m_allowance > 0.0;
        // With r = 3 and allowance 0.5 under square corners, offsetDistance is 3 and the allowance
        // brings it to 3.5. Without square corners offsetDistance is already 3.5, and on the line
        // the path is the vector itself.
        const double distance = profileOn ? 0.0 : offsetDistance + (allowanceApart ? params.m_allowance : 0.0);
        TransferProfileTabs(*doc, *working, params, *tool, distance);
    }

    mcProfileToolpathData data;
    data.ProfileSide = params.m_profileSide;
    data.CutDirection = params.m_cutDirection;
    // False for a stepped plug whose rings already had their direction from the sorter.
    data.OrientationFromSide = profileOn || orientForDirection;
    mcToolpathDepths depths;
    PlanProfilePasses(depths, params, *tool, fluting);
    data.SetDepths(depths);

    // Moving the start is left out when the user fixed it, when a lead-in is used and for fluting.
    const bool optimiseStart = !params.KeepStartPoints && !leads.DoLeadIn && !fluting;
    // A start the user did not fix may leave a corner for a place where the leads fit (the start of an offset
    // lies nearest the vector's own, a corner of a rectangle, where a lead-in runs along the side before it and
    // would be clipped away). The stepped plug's rings keep the starts their sorter linked.
    const bool freeLeadStarts = !params.KeepStartPoints && !fluting && params.ProfileMode != PROFILE_STEPPED_MALE_INLAY;
    bool clipped = false;
    vdContourGroup* preview = nullptr;
    auto toolpath = std::make_unique<mcProfileToolpath>(
        params.GetName(), tool->Clone(tool->IsInMM()), data, rampingCopy, leads, position, working, sources.Clone(),
        optimiseStart, UnitsTolerance(), clipped, fluting, previewOut ? &preview : nullptr, freeLeadStarts);
    // The constructor hands the preview back as a plain pointer; it gets an owner here, ahead of
    // the returns below.
    std::unique_ptr<vdContourGroup> previewGroup(preview);
    // Both groups are freed now that the toolpath is built, so working no longer points to
    // anything and must not be used from here on.
    owned.reset();
    contours.reset();
    if (toolpath->IsEmpty())
        return nullptr;

    // The second half of the open-vector case above. Without a result the segments keep the order
    // they have.
    if (profileOn && !toBeOrdered) {
        mcTPO_ToolpathSegments segments(toolpath.get(), 3);
        if (segments.GetResult())
            segments.ApplyOrder(toolpath.get());
    }
    if (sourceFlag)
        toolpath->SetSourcesClosed(true);
    // A copy, because StoreProfileParameters takes a record it may change and params is const
    // here.
    mcProfileParameterData stored(params);
    StoreProfileParameters(type, toolpath.get(), stored, tabs, rampingCopy, leads);
    // Combined with the earlier value, so clipping in either build of a stepped plug is kept.
    if (leadsClipped)
        *leadsClipped = *leadsClipped || clipped;
    if (previewOut)
        *previewOut = std::move(previewGroup);
    if (toolpathType)
        *toolpathType = type;
    return toolpath;
}

// The toolpath returned belongs to the manager. Null covers every way the calculation can end
// without one, from an empty selection to a refused publication. Questions about the vectors and
// the depth come before the build, the message about clipped leads after publication.
mcToolpath* CalculateProfileToolpath(bool interactive, mcProfileParameterData& params, const mcTabFormData& tabs,
                                     const mcRampingData& ramping, const mcLeadInOutData& leads,
                                     const mcToolpathPosData& position, const mcTool* tool, vdProgress* progress,
                                     bool makePreview)
{
    StrategyHost& host = GetStrategyHost();
    CalculatorDocument* doc = host.GetDocument();
    if (!tool || !doc)
        return nullptr;
    const bool inMM = InMM();
    std::unique_ptr<veEntityGroup> sources = doc->GetSelectionGroup();
    if (!sources || sources->GetCount() == 0) {
        if (interactive)
            ShowProfileMessage(kNoVectorsSelected);
        return nullptr;
    }
    bool sourceFlag = false;
    std::unique_ptr<vdContourGroup> contours = doc->GetEntityGroupContours(sources.get(), &sourceFlag, true);
    if (!contours)
        return nullptr;

    // Open vectors stay for "Profile On" and when every vector is open.
    int openCount = 0;
    if (params.m_profileSide != PROFILE_ON && contours->OpenCount() < contours->Count())
        openCount = contours->DeleteOpenVectors();
    // The counts are reported before the test for an empty group, so the user learns why nothing
    // was left.
    const int duplicateCount = contours->DeleteDuplicateContours(DuplicateVectorTolerance());
    if (interactive)
        ShowUnsuitableVectorsMessage(openCount, duplicateCount, contours->Count());
    if (contours->IsEmpty())
        return nullptr;
    // The depth passes are added to the contours' own Z, so any height of the drawn vectors has to
    // go first.
    contours->SetZHeight(0.0);

    if (params.CornerSharpen && IsCornerSharpeningTool(tool, params) && CutBelowCone(*tool, params)) {
        if (interactive) {
            // The depth offered to the user is the one where the tool's radius reaches a fixed
            // share of its full radius, which keeps it within the cone.
            const double depth =
                tool->LookupDepthAtRadius(float(kProfileSharpenDepthShare * double(tool->GetRadius(inMM))), inMM);
            const QString units = kfxLoadString(inMM ? kMillimetresName : kInchesName);
            // The loaded text is itself the format and takes the depth first and the unit's name
            // second; a translation has to keep that order.
            utMessageBox(
                QString::asprintf(qUtf8Printable(kfxLoadString(kSharpenDepthTooDeep)), depth, qUtf8Printable(units)),
                MB_USERICON);
        }
        // Leaves without EndWithoutToolpath, unlike a build that gives nothing.
        return nullptr;
    }

    // The nose cone's depth replaces the cut depth when engraving and nose cone are both on: start
    // 1 and nose cone depth 3 are checked as 4.
    const bool noseCone = params.m_doEngraving && params.m_useNoseCone;
    const double deepest = params.m_startDepth + (noseCone ? params.m_noseConeDepth : params.m_cutDepth);
    // The question stands last in the condition, so it is not put to the user for a drag tool, a
    // rotary machine or a calculation without interaction.
    if (tool->GetType() != DIAMOND_DRAG && !host.IsRotaryMachineSelected() && interactive &&
        !ConfirmMaterialDepth(deepest, GetMaterialThickness(), 0.0))
        return nullptr;

    // The first build consumes the contours, so the second toolpath of a stepped plug needs its
    // copy made beforehand.
    std::unique_ptr<vdContourGroup> kept;
    if (params.ProfileMode == PROFILE_STEPPED_MALE_INLAY)
        kept.reset(contours->Clone());

    bool leadsClipped = false;
    std::unique_ptr<vdContourGroup> preview;
    QString type;
    std::unique_ptr<mcProfileToolpath> built =
        BuildProfileToolpath(std::move(contours), *sources, sourceFlag, tool, params, tabs, ramping, leads, position,
                             &leadsClipped, makePreview ? &preview : nullptr, &type, interactive);
    if (!built) {
        EndWithoutToolpath(interactive, false, true, params.m_toolpathId);
        return nullptr;
    }
    std::unique_ptr<mcToolpath> result;
    if (params.ProfileMode == PROFILE_STEPPED_MALE_INLAY && kept)
        result =
            BuildSteppedInlay(std::move(built), std::move(kept), *sources, sourceFlag, *tool, params, tabs, ramping,
                              leads, position, &leadsClipped, makePreview ? &preview : nullptr, interactive);
    else
        result = std::move(built);

    // Projection comes before publication, so the manager receives the final object. Without a
    // model, or when projection returns null, the flat toolpath is published.
    if (params.ProjectToolpath) {
        if (cmMeshModel* model = host.GetCompositeModel()) {
            if (mcToolpath* projected =
                    ProjectToolpathOntoModel(result.get(), model, GetDefaultTolerance(inMM, 0), progress))
                result.reset(projected);
        }
    }

    mcToolpath* published = PublishToolpath(std::move(result), params.m_toolpathId);
    if (!published)
        return nullptr;
    if (leadsClipped && interactive)
        ShowProfileMessage(kLeadsClipped);
    // The preview is filed under the published identifier, so it has to wait for publication. Its
    // lines are as wide as the cut at full depth: a cutting radius of 2 draws them 4 wide.
    if (preview) {
        const double width = 2.0 * CuttingRadius(*tool, params);
        const UUID id = published->GetUUID();
        doc->SetToolpathPreview(std::move(preview), &id, 0, width, inMM, true);
    }
    return published;
}

// Writes what ReadProfileParameters later needs. On a composite the record stands on the composite
// itself, so that it can be edited as one toolpath.
bool StoreProfileParameters(const QString& toolpathType, mcToolpath* toolpath, mcProfileParameterData& params,
                            const mcTabFormData& tabs, const mcRampingData& ramping, const mcLeadInOutData& leads)
{
    if (!toolpath)
        return false;
    params.WriteParameters(toolpath);
    ramping.WriteParameters(toolpath);
    leads.WriteParameters(toolpath);
    utParameterList& list = toolpath->GetParameterList();
    list.SetString(QStringLiteral("EditingDialog"), QString::fromLatin1(kProfileEditingDialog));
    list.SetString(QStringLiteral("ToolpathType"), toolpathType);
    list.SetDouble(QStringLiteral("_2dToolpathTolerance"), params.m_tolerance);
    tabs.WriteParameters(toolpath);
    return true;
}

// Accepts both the grouped record and the plain keys. A value found in neither keeps what the
// caller passed in, so the records should hold usable defaults beforehand.
void ReadProfileParameterList(utParameterObject& owner, mcProfileParameterData& params, mcTabFormData& tabs,
                              mcRampingData& ramping, mcLeadInOutData& leads)
{
    if (mcProfileParameterData::HasParameters(&owner)) {
        params.ReadParameters(&owner);
    } else {
        // The plain keys of older files, lengths in the units they name. Only lengths read from the list are
        // converted: a length the list lacks is the caller's, already in the job's units.
        utParameterList& list = owner.GetParameterList();
        // A list that names no units is taken to be in the job's units, which gives a factor of 1.
        const bool storedInMM = list.GetBool(QStringLiteral("InMM"), InMM(), false);
        // Lengths are converted towards the job's units: 0.25 stored in inches becomes 6.35 in a
        // millimetre job, and 6.35 stored in millimetres becomes 0.25 in an inch job.
        const double factor = storedInMM == InMM() ? 1.0 : (storedInMM ? 0.03937007874 : 25.4);
        auto readLength = [&](const char* key, double& value) {
            const QString name = QString::fromLatin1(key);
            if (list.ParameterExists(name, UTP_DOUBLE))
                value = list.GetDouble(name, value, false) * factor;
        };
        auto readBool = [&](const char* key, bool& value) {
            value = list.GetBool(QString::fromLatin1(key), value, false);
        };
        readLength("StartDepth", params.m_startDepth);
        readLength("CutDepth", params.m_cutDepth);
        readLength("Allowance", params.m_allowance);
        readLength("Tolerance", params.m_tolerance);
        readBool("KeepStartPoints", params.KeepStartPoints);
        readBool("SquareCorners", params.CreateSquareCorners);
        readBool("CornerSharpen", params.CornerSharpen);
        readBool("UseTabs", params.UseTabs);
        readLength("TabLength", params.TabLength);
        readLength("TabThickness", params.TabThickness);
        readBool("3dTabs", params.Use3dTabs);
        // The direction and the side are codes, not lengths, so they bypass the factor.
        params.m_cutDirection = list.GetInt(QStringLiteral("CutDirection"), params.m_cutDirection, false);
        params.m_profileSide = list.GetInt(QStringLiteral("ProfileType"), params.m_profileSide, false);
    }
    tabs.ReadParameters(&owner);
    // Ramping and leads are read just when their own keys are present; otherwise the caller's
    // settings stand.
    if (mcRampingData::HasParameters(&owner))
        ramping.ReadParameters(&owner);
    if (mcLeadInOutData::HasParameters(&owner))
        leads.ReadParameters(&owner);
}

// Returns true together with a tool, and on every false the tool is null. The name, selection and
// identifier may already have been changed by then, since the tool is tested after them.
bool ReadProfileParameters(mcToolpath* toolpath, mcProfileParameterData& params, mcTabFormData& tabs,
                           mcRampingData& ramping, mcLeadInOutData& leads, std::unique_ptr<mcTool>& tool)
{
    tool.reset();
    if (!toolpath)
        return false;
    params.SetName(toolpath->GetName().trimmed());
    CalculatorDocument* doc = GetStrategyHost().GetDocument();
    if (!doc)
        return false;
    // CalculateProfileToolpath works from the selection, so the toolpath's sources have to be
    // selected again before a recalculation.
    if (auto* sources = fwDynamicCast<veEntityGroup>(toolpath->GetEntityGroup()))
        doc->SelectEntityGroup(sources);
    // This identifier makes PublishToolpath replace the toolpath instead of adding another.
    params.m_toolpathId = toolpath->GetUUID();
    const mcTool* own = toolpath->GetTool();
    if (!own)
        return false;
    // A tool record that cannot be copied (a bare tool of a damaged file) counts as no tool.
    tool.reset(own->Clone(own->IsInMM()));
    if (!tool)
        return false;
    ReadProfileParameterList(*toolpath, params, tabs, ramping, leads);
    return true;
}
