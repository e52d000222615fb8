/*
 * Carves the selected vectors into raised prisms with a V-bit: the tip runs on the vectors at full
 * depth and the cone leaves sides that slope up inwards. The calculator gathers the selection, has
 * the builder make the toolpath, and then adds it to the toolpath manager or puts it in place of
 * the edited one. The builder measures the needed depth from a Voronoi diagram, splits the
 * contours into regions, and for each region clears the intermediate bands before the outline
 * pass. The record is stored on the result so that it can be read back and recalculated. Lengths
 * are in the job's units, chosen through InMM().
 */
#include "strategies/PrismCarvingToolpath.h"

#include "drawing/veEntityGroup.h"
#include "engines/vdGroupOffsetting.h"
#include "engines/vdOffsetCreator.h"
#include "engines/vdProgress.h"
#include "engines/vdVoronoiDiagram.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourTree.h"
#include "machining/mcAreaClearance.h"
#include "machining/mcCompositeToolpath.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcLeadInOutData.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcParameterSetEnums.h"
#include "machining/mcPocketParameterData.h"
#include "machining/mcProfileToolpath.h"
#include "machining/mcProfileToolpathData.h"
#include "machining/mcRampingData.h"
#include "machining/mcTPO_ToolpathSegments.h"
#include "machining/mcTool.h"
#include "machining/mcToolpathDepths.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "resources/kfxStringTable.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/FlutingToolpath.h"
#include "strategies/KerfixToolpath.h"
#include "strategies/PocketToolpath.h"
#include "strategies/StrategyHost.h"
#include "strategies/StrategyRecord.h"
#include "strategies/ToolpathPosSetup.h"
#include "util/utMessageBox.h"
#include "util/utParameterList.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

#include <cmath>

namespace {

constexpr unsigned kNoVectorsSelected = 102;
// The preview's carving lines lie at this share of the largest clearance.
constexpr double kPreviewClearanceShare = 1.1;

// The inch value is the millimetre one converted and rounded: 0.001 / 25.4 is about 0.00004.
// Callers multiply it by 10 where contours are nested or profiled, which gives 0.01 mm.
double UnitsTolerance()
{
    return InMM() ? 0.001 : 0.00004;
}

using GroupPtr = std::unique_ptr<vdContourGroup>;

// The tool's depth at the radius of the diagram's largest clearance.
double FullPrismDepth(vdVoronoiDiagram& diagram, const mcTool& tool)
{
    // The point furthest from the vectors is where the sloping sides meet, so the depth at which
    // the cone is that wide is the depth a full ridge needs. With a 90 degree V-bit and a largest
    // clearance of 5, that is 5.
    return double(tool.GetDepthAtRadius(float(diagram.GetMaxClearance()), InMM()));
}

// Message 704: the full prism needs `depth`; Yes goes on with a flat top.
bool AcceptFlatTop(double depth)
{
    const QString unit = kfxLoadString(InMM() ? 125 : 126);
    // The loaded text serves as a printf format, so a translation must keep one floating-point
    // conversion followed by one %s, in this order. The unit is passed as UTF-8, which is what %s
    // expects in QString::asprintf.
    const QString text = QString::asprintf(qUtf8Printable(kfxLoadString(kPrismNotFullQuestion)), depth,
                                           qUtf8Printable(unit));
    return utMessageBox(text, MB_YESNO | MB_USERICON) == IDYES;
}

// The pocket settings of an intermediate pass at depth z: the band cleared by the V-bit's tip, offset passes at
// the tool's clear stepover.
mcPocketParameterData BandClearanceSettings(const mcBevelCarveParameterData& data, const mcTool& tool, double z)
{
    mcPocketParameterData pocket;
    pocket.m_name = data.Name;
    // The whole depth goes into the start depth and the cut depth stays 0, so the pocket code
    // makes a single level here. With StartDepth 1 and z 2 the band is cut at 3.
    pocket.m_startDepth = data.StartDepth + z;
    pocket.m_cutDepth = 0.0;
    pocket.m_cutDirection = data.CutDirection;
    pocket.DoRasterClearance = false;
    pocket.ProfilePassType = mcPocketParameterData::PROFILE_LAST;
    pocket.DoRamping = false;
    pocket.m_doEngraving = true;
    pocket.m_engravingStepover = double(tool.GetClearStepover(InMM()));
    return pocket;
}

// The clearance of the band of one region at pass depth z (null when there is nothing to clear); *failed when a
// diagram failed or was cancelled.
mcContourGroupToolpath* ClearBand(vdContourGroup& region, const mcBevelCarveParameterData& data, const mcTool& tool,
                                  const mcToolpathPosData& position, double finalDepth, double z, vdProgress* progress,
                                  bool* failed)
{
    const bool inMM = InMM();
    // At depth z the finished side lies inwards of the vector by the cone's radius at the depth
    // still to go. With a 90 degree V-bit, finalDepth 6 and z 2, 4 remain and the band is 4 wide;
    // deeper passes get narrower bands.
    const double radius = double(tool.GetRadiusAtDepth(float(finalDepth - z), inMM));
    GroupPtr band(region.Clone());
    if (!band)
        return nullptr;
    // The line where the final cone leaves depth z; a region narrower than that is cleared whole.
    GroupPtr inner(vdGroupOffsetting::Offset(region, -radius, 0.0, 1, false));
    // The inner contours are moved, not copied, into the group that already holds the region's own
    // contours. Together they bound the strip between vector and finished side, and the diagram of
    // both keeps the clearance out of the prism itself.
    if (inner)
        while (!inner->IsEmpty())
            band->AddTail(inner->RemoveHead());
    // The height is set after the merge so that the region's contours and the inner ones lie in
    // the same plane.
    band->SetZHeight(z);
    vdVoronoiDiagram diagram(band.get(), true, inMM, false, true, true, false, progress);
    // The cancel state is checked as well as the diagram's own result, so that a Cancel ends the
    // whole build instead of looking like a band with nothing to clear.
    if (diagram.IsFailed() || vdProgress::IsCancelledNow()) {
        *failed = true;
        return nullptr;
    }
    const mcPocketParameterData pocket = BandClearanceSettings(data, tool, z);
    const mcRampingData ramping;
    mcContourGroupToolpath* clearance =
        CreateAreaClearToolpath(&diagram, &tool, nullptr, pocket, ramping, position, nullptr, nullptr);
    // A null clearance without a Cancel leaves *failed alone: the caller then skips this band and
    // carries on with the next depth.
    if (!clearance) {
        if (vdProgress::IsCancelledNow())
            *failed = true;
        return nullptr;
    }
    mcTPO_ToolpathSegments order(clearance, 3);
    if (order.GetSegmentCount() > 0)
        order.ApplyOrder(clearance);
    return clearance;
}

// The outline pass of a region: the V-bit's tip on the vectors at the full depth.
mcToolpath* OutlinePass(const vdContourGroup& region, const mcBevelCarveParameterData& data, const mcTool& tool,
                        const mcToolpathPosData& position)
{
    GroupPtr contours(region.Clone());
    if (!contours)
        return nullptr;
    mcProfileToolpathData profile;
    profile.ProfileSide = PROFILE_ON;
    profile.CutDirection = data.CutDirection;
    mcToolpathDepths depths;
    // As with the bands, the start depth carries the full depth and the one added depth is 0. The
    // outline is therefore cut in a single pass, at 7 for StartDepth 1 and CutDepth 6.
    depths.m_startDepth = data.StartDepth + data.CutDepth;
    depths.AddDepth(0.0);
    profile.SetDepths(depths);
    bool leadsChanged = false;
    // The profile gets its own clone of the tool, default ramping and default leads. leadsChanged
    // is there only because the constructor wants it; its value is not used.
    auto pass = std::make_unique<mcProfileToolpath>(data.Name, tool.Clone(tool.IsInMM()), profile, mcRampingData(),
                                                    mcLeadInOutData(), position, contours.get(), nullptr, false,
                                                    10.0 * UnitsTolerance(), leadsChanged, false, nullptr);
    if (pass->IsEmpty())
        return nullptr;
    return pass.release();
}

// The carving lines of the whole selection at 1.1 times its largest clearance, their depths as cut widths.
GroupPtr MakePrismPreview(vdContourGroup& contours, const mcTool& tool)
{
    const bool inMM = InMM();
    GroupPtr copy(contours.Clone());
    if (!copy)
        return nullptr;
    vdVoronoiDiagram diagram(copy.get(), true, inMM, true, true, true, false, nullptr);
    if (diagram.IsFailed())
        return nullptr;
    const double clearance = diagram.GetMaxClearance();
    vdOffsetCreator creator(inMM, UnitsTolerance());
    // The offset distance exceeds the largest clearance, 5.5 for a clearance of 5, so no plain
    // inner offset fits inside the vectors and the carving lines are what remains. The tool is
    // passed in to give them their depths.
    GroupPtr lines(creator.CreateOffset(kPreviewClearanceShare * clearance, true, &diagram, &tool));
    if (lines)
        SetPreviewCutWidths(lines.get(), tool);
    return lines;
}

} // namespace

// Both values are the same length: 0.05 mm divided by 25.4. A full prism of 6.04 mm against a cut
// depth of 6 raises no question, one of 6.1 does.
double PrismDepthSlack()
{
    return InMM() ? 0.05 : 0.001968503937;
}

// Gathers the selection, drops unsuitable vectors and returns the depth at which the prism just
// closes to a ridge. 0.0 stands for every failure, from a missing tool or job to an empty
// selection or a failed diagram, so a caller must not take it for a usable depth.
double ComputeMinimumBevelDepth(const mcTool* tool, bool interactive)
{
    CalculatorDocument* document = GetStrategyHost().GetDocument();
    if (!tool || !document)
        return 0.0;
    std::unique_ptr<veEntityGroup> group = document->GetSelectionGroup();
    if (!group || group->GetCount() == 0) {
        utMessageBoxId(kNoVectorsSelected);
        return 0.0;
    }
    bool flag = false;
    GroupPtr contours = document->GetEntityGroupContours(group.get(), &flag, true);
    if (!contours)
        return 0.0;
    if (!RemoveUnsuitableVectors(contours.get(), interactive))
        return 0.0;
    vdVoronoiDiagram diagram(contours.get(), true, InMM(), true, true, true, false, nullptr);
    if (diagram.IsFailed()) {
        // A Cancel in the progress bar ends it the same way.
        (void)vdProgress::IsCancelledNow();
        return 0.0;
    }
    return FullPrismDepth(diagram, *tool);
}

// Returns null for missing input, a refused flat top, a Cancel, a failed diagram or containment
// tree, and an empty result. The two flags are cleared first, so the caller can tell a user's
// choice from a real failure. The caller owns the returned toolpath, which is not yet in the
// manager.
mcCompositeToolpath* BuildPrismCarvingToolpath(vdContourGroup* contours, const veEntityGroup* sources,
                                               bool gatheringFlag, const mcBevelCarveParameterData& data,
                                               const mcToolpathPosData& position, const mcTool* tool,
                                               vdProgress* progress, bool makePreview, bool interactive,
                                               bool* declined, bool* cancelled, GroupPtr* preview)
{
    if (declined)
        *declined = false;
    if (cancelled)
        *cancelled = false;
    if (!contours || contours->IsEmpty() || !tool)
        return nullptr;
    const bool inMM = InMM();
    const double finalDepth = std::fabs(data.CutDepth);
    {
        // The inner block destroys this diagram before the passes are built, since only its
        // largest clearance is needed.
        vdVoronoiDiagram diagram(contours, true, inMM, false, true, true, false, progress);
        if (diagram.IsFailed()) {
            if (cancelled)
                *cancelled = vdProgress::IsCancelledNow();
            return nullptr;
        }
        const double full = FullPrismDepth(diagram, *tool);
        // Without interaction the question is skipped and a cut that is too shallow simply gives a
        // flat top.
        if (interactive && full - finalDepth > PrismDepthSlack() && !AcceptFlatTop(full)) {
            if (declined)
                *declined = true;
            return nullptr;
        }
    }
    const int passes = FlutePassCount(finalDepth, double(tool->GetStepdown(inMM)));
    // The depth is shared out evenly instead of using the full stepdown. With finalDepth 6 and 3
    // passes the step is 2: bands are cleared at 2 and 4, and the outline pass takes the last
    // level at 6. A single pass means no bands.
    const double step = finalDepth / passes;

    vdContourTree tree(contours, false, true, true, 10.0 * UnitsTolerance());
    if (tree.HasError())
        return nullptr;
    std::unique_ptr<vdContourGroupList> regions(tree.CreateContourGroupList());
    if (!regions || regions->IsEmpty())
        return nullptr;

    auto result = std::make_unique<mcCompositeToolpath>(data.Name, tool->Clone(tool->IsInMM()), position,
                                                        sources ? sources->Clone() : nullptr);
    if (gatheringFlag)
        result->SetSourcesClosed(true);
    for (POSITION pos = regions->GetHeadPosition(); pos;) {
        vdContourGroup* region = vdContourGroupList::GetNext(pos);
        // Each region gets a composite of its own, so its bands and outline stay together, from
        // shallow to deep, while the regions are put in order.
        auto regionPath =
            std::make_unique<mcCompositeToolpath>(data.Name, tool->Clone(tool->IsInMM()), position, nullptr);
        for (int k = 1; k < passes; ++k) {
            bool failed = false;
            mcContourGroupToolpath* band =
                ClearBand(*region, data, *tool, position, finalDepth, k * step, progress, &failed);
            if (failed) {
                if (cancelled)
                    *cancelled = vdProgress::IsCancelledNow();
                // Returning here drops the finished regions too, as both composites are still held
                // by unique_ptr. A partly built toolpath never reaches the caller.
                return nullptr;
            }
            if (band)
                regionPath->AddToolpath(band);
        }
        if (mcToolpath* outline = OutlinePass(*region, data, *tool, position))
            regionPath->AddToolpath(outline);
        if (!regionPath->IsEmpty())
            result->AddToolpath(regionPath.release());
    }
    regions.reset();
    // Ordering has to come before flattening: here each child is still a whole region, whereas
    // afterwards the single passes would be the children and an outline could be placed ahead of
    // its bands.
    result->OptimiseOrder(3, mcMovePoint(), false, false);
    result->FlattenChildren();
    if (result->IsEmpty())
        return nullptr;
    // The store function takes a record it may change, so it works on a copy and the caller's
    // const record stays as it was.
    mcBevelCarveParameterData stored(data);
    StorePrismCarvingParameters(QString::fromLatin1(kBevelCarveToolpathType), result.get(), stored);
    if (makePreview) {
        GroupPtr lines = MakePrismPreview(*contours, *tool);
        // When the caller asks for the preview it is handed over unattached, because the
        // toolpath's identifier may still change. Otherwise it is attached to the job at once
        // under the current identifier.
        if (preview) {
            *preview = std::move(lines);
        } else if (CalculatorDocument* document = GetStrategyHost().GetDocument()) {
            const UUID id = result->GetUUID();
            document->SetToolpathPreview(std::move(lines), &id, 1, 0.0, inMM, false);
        }
    }
    return result.release();
}

mcToolpath* CalculatePrismCarvingToolpath(bool interactive, mcBevelCarveParameterData* data,
                                          const mcToolpathPosData* position, const mcTool* tool, vdProgress* progress,
                                          bool makePreview)
{
    CalculatorDocument* document = GetStrategyHost().GetDocument();
    if (!document || !data || !position)
        return nullptr;
    CalculatorVectors vectors;
    if (!GatherCalculatorVectors(document, interactive, false, vectors))
        return nullptr;
    bool declined = false;
    bool cancelled = false;
    GroupPtr preview;
    // The preview is received here instead of being attached by the builder, since a recalculated
    // toolpath takes over the old identifier further down.
    std::unique_ptr<mcCompositeToolpath> toolpath(BuildPrismCarvingToolpath(
        vectors.contours.get(), vectors.group.get(), vectors.allHaveFlag20, *data, *position, tool, progress,
        makePreview, interactive, &declined, &cancelled, &preview));
    // Frees the gathered contours and group before publishing; the toolpath holds its own clone of
    // the source vectors.
    vectors = CalculatorVectors();
    const UUID edited = data->ToolpathUUID;
    if (!toolpath) {
        // A No to the flat top, like a Cancel, is the user's choice: the edited toolpath stays.
        EndWithoutToolpath(interactive, cancelled || declined, true, edited);
        return nullptr;
    }
    mcToolpathManager& manager = mcGetToolpathManager();
    mcToolpath* published = toolpath.release();
    // An all-zero identifier marks a new toolpath. Otherwise the old preview goes first, and the
    // new toolpath must take the old identifier before ReplaceToolpath, which is given no other
    // hint of what to replace.
    if (edited == UUID()) {
        manager.AddToolpath(published);
    } else {
        document->RemoveToolpathPreview(edited, false);
        published->SetUUID(edited);
        manager.ReplaceToolpath(published, false);
    }
    if (preview) {
        const UUID id = published->GetUUID();
        document->SetToolpathPreview(std::move(preview), &id, 1, 0.0, InMM(), false);
    }
    return published;
}

// The two strings are set after the record is written, so they win over anything it stored under
// the same keys. If writing fails, neither is set and the result is false.
bool StorePrismCarvingParameters(const QString& toolpathType, mcToolpath* toolpath, mcBevelCarveParameterData& data)
{
    if (!toolpath || !data.WriteParameters(toolpath))
        return false;
    utParameterList& list = toolpath->GetParameterList();
    list.SetString(QStringLiteral("EditingDialog"), QString::fromLatin1(kBevelCarveEditingDialog));
    list.SetString(QStringLiteral("ToolpathType"), toolpathType);
    return true;
}

bool ReadPrismCarvingParameters(mcToolpath* toolpath, mcBevelCarveParameterData& data, mcTool** tool)
{
    return ReadStrategyRecord(toolpath, data, tool);
}

bool RecalculatePrismCarvingToolpath(mcToolpath* toolpath, const mcToolpathPosData& setup)
{
    // The shared helper supplies the record and tool, and the lambda runs the calculator without
    // interaction or progress bar but with a preview. No flat-top question can appear here.
    return RecalculateStrategyRecord<mcBevelCarveParameterData>(
        toolpath, [&setup](mcBevelCarveParameterData& data, const mcTool* tool) {
            return CalculatePrismCarvingToolpath(false, &data, &setup, tool, nullptr, true) != nullptr;
        });
}

bool ConfirmPrismMaterialDepth(const mcBevelCarveParameterData& data)
{
    return ConfirmMaterialDepth(data.StartDepth + data.CutDepth, GetMaterialThickness(), 0.0);
}

// CutDirection falls back to the value already in the record, so the record must be initialised
// before the call. CutDepth falls back to 1.0 whatever it held, and the other fields are left
// alone.
void ReadBevelCarveFormSettings(mcBevelCarveParameterData& data)
{
    const QString section = QString::fromLatin1(kBevelCarveFormSection);
    data.CutDepth = utGetProfileDouble(section, QStringLiteral("CutDepth"), 1.0);
    data.CutDirection = utGetProfileInt(section, QStringLiteral("CutDirection"), data.CutDirection);
}

void WriteBevelCarveFormSettings(const mcBevelCarveParameterData& data)
{
    const QString section = QString::fromLatin1(kBevelCarveFormSection);
    utWriteProfileDouble(section, QStringLiteral("CutDepth"), data.CutDepth);
    utWriteProfileInt(section, QStringLiteral("CutDirection"), data.CutDirection);
}
