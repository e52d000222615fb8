/*
 * Turns closed contours into a drilling toolpath and keeps its settings with the toolpath and in
 * the form's profile section. CalculateDrillingToolpath gathers the selected vectors, lets
 * BuildDrillingToolpath make the holes, order, projection, preview and depth check, and then hands
 * the result to the toolpath manager. The identifier in the record decides between adding and
 * replacing, so it must be filled before the calculation. RecalculateDrillingToolpath runs the
 * same path from the record and tool stored in an existing toolpath.
 */
#include "strategies/DrillingToolpath.h"

#include "drawing/veEntityGroup.h"
#include "geometry/gePoint3.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcDefaultTolerance.h"
#include "machining/mcDrillingToolpath.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcTPO_ToolpathSegments.h"
#include "machining/mcTool.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/PocketToolpath.h"
#include "strategies/StrategyHost.h"
#include "strategies/StrategyRecord.h"
#include "strategies/ToolpathParameterStore.h"
#include "util/utMessageBox.h"
#include "util/utParameterList.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace {

// The units tolerance of the preview circles: 0.001 mm or 0.00004 inch.
double UnitsTolerance()
{
    return InMM() ? 0.001 : 0.00004;
}

} // namespace

// The circles are collected in a local group and reach the document only once all are made, so a
// failure part way leaves the current preview as it was.
bool ShowDrillPreview(const std::vector<gePoint3>& points, mcToolpath* toolpath, double referenceHeight,
                      const mcTool* tool)
{
    CalculatorDocument* document = GetStrategyHost().GetDocument();
    if (!toolpath || points.empty() || !tool || !document)
        return false;
    const bool inMM = InMM();
    auto circles = std::make_unique<vdContourGroup>();
    for (const gePoint3& p : points) {
        // The points carry the hole bottom in z. With a start at Z -2 and a bottom at Z -12 the
        // radius is looked up at depth 10, then capped at the tool's own radius.
        const double depth = std::fabs(p.z - referenceHeight);
        const double radius =
            std::min(double(tool->LookupRadiusAtDepth(float(depth), inMM)), double(tool->GetRadius(inMM)));
        vdContour* circle = vdContour::CreateCircle(p.x, p.y, radius, UnitsTolerance(), 0.0);
        if (!circle)
            return false;
        circles->AddTail(circle);
    }
    const UUID id = toolpath->GetUUID();
    document->SetToolpathPreview(std::move(circles), &id, 2, 0.0, inMM, false);
    return true;
}

// The caller receives an unpublished toolpath that it owns. A null result means either a failure
// or a declined depth question, and only the second sets *cancelled.
mcToolpath* BuildDrillingToolpath(const vdContourGroup* contours, const veEntityGroup* sources, bool sourceFlag,
                                  mcDrillParameterData& data, const mcToolpathPosData& setup, const mcTool* tool,
                                  bool makePreview, bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    if (!contours || contours->IsEmpty() || !tool)
        return nullptr;
    const bool inMM = InMM();
    const mcMaterialBlock& block = mcGetMaterialBlock();
    // The cut depth counts from the start depth: a start of 2 and a cut of 10 put the bottom at
    // depth 12 and the start of cutting at depth 2.
    const double bottomZ = block.CalcAbsoluteZFromDepth(std::fabs(data.CutDepth + data.StartDepth));
    const double startZ = block.CalcAbsoluteZFromDepth(data.StartDepth);
    double retractZ = setup.GetSafeZ();
    double peck = tool->GetStepdown(inMM);
    // The retract height is the lower of the safe Z and the start height plus the gap. With the
    // start at Z 0 and a gap of 3, a safe Z of 5 gives 3 and a safe Z of 2 gives 2.
    if (data.DoPeckDrill)
        retractZ = std::min(retractZ,
                            block.CalcAbsoluteZFromDepth(std::fabs(data.StartDepth)) + std::fabs(data.PeckRetractGap));
    else
        peck = kSinglePlungePeck;

    std::vector<gePoint3> holes;
    for (POSITION pos = contours->GetHeadPosition(); pos;) {
        // GetNext moves pos on, so the continue below cannot stall the loop.
        const gePoint2 c = vdContourGroup::GetNext(pos)->CentreOfGravity();
        // DBL_MAX in either coordinate is taken as no centre. That contour gets no hole, and the
        // others are still drilled.
        if (c.x == DBL_MAX || c.y == DBL_MAX)
            continue;
        holes.emplace_back(c.x, c.y, bottomZ);
    }
    if (holes.empty()) {
        utMessageBoxId(kNoHoleCentres);
        return nullptr;
    }

    // The toolpath gets clones of the tool and the source group, so the caller's objects can be
    // freed independently of it.
    auto toolpath = std::make_unique<mcDrillingToolpath>(data.Name, tool->Clone(tool->IsInMM()), holes, setup, startZ,
                                                         peck, retractZ, sources ? sources->Clone() : nullptr);
    if (toolpath->IsEmpty())
        return nullptr;
    {
        // The block ends the ordering helper before the toolpath changes hands below.
        mcTPO_ToolpathSegments order(toolpath.get(), 3);
        if (order.GetSegmentCount() > 0)
            order.ApplyOrder(toolpath.get());
    }
    toolpath->SetSourcesClosed(sourceFlag);
    StoreDrillingParameters(QString::fromLatin1(kDrillToolpathType), toolpath.get(), data);

    std::unique_ptr<mcToolpath> result = std::move(toolpath);
    if (data.ProjectToolpath && GetStrategyHost().GetDocument()) {
        if (cmMeshModel* model = GetStrategyHost().GetCompositeModel()) {
            std::unique_ptr<mcToolpath> projected(
                ProjectToolpathOntoModel(result.get(), model, GetDefaultTolerance(inMM, 0), nullptr));
            // When the projection yields nothing, the unprojected toolpath stays the result.
            if (projected)
                result = std::move(projected);
        }
    }
    // Set after the projection, which may have put another object in place of the first, and
    // before the preview, which is tagged with the toolpath's identifier.
    if (data.ToolpathUUID != UUID())
        result->SetUUID(data.ToolpathUUID);
    if (makePreview) {
        ShowDrillPreview(holes, result.get(), startZ, tool);
    } else if (CalculatorDocument* document = GetStrategyHost().GetDocument()) {
        if (!document->HasSimulation())
            document->SimulateToolpath();
        GetStrategyHost().Show3dView();
    }

    if (!GetStrategyHost().IsRotaryMachineSelected()) {
        const geBox3& box = result->GetBoundingBox();
        if (!box.IsInvalid()) {
            // The lowest point of the finished toolpath is compared, so a projection onto the
            // model counts too. With a thickness of 18, a depth of 18.0005 is within the slack and
            // 18.002 is not. An unset block counts as thickness 0.
            const double depth = block.CalcDepthFromAbsoluteZ(box.MinZ());
            const double thickness = block.IsUnset() ? 0.0 : block.GetThickness();
            if (!ConfirmMaterialDepth(depth, thickness, kDrillDepthSlack)) {
                if (cancelled)
                    *cancelled = true;
                return nullptr;
            }
        }
    }
    return result.release();
}

mcToolpath* CalculateDrillingToolpath(bool interactive, mcDrillParameterData& data, const mcToolpathPosData& setup,
                                      const mcTool* tool, bool makePreview)
{
    CalculatorDocument* document = GetStrategyHost().GetDocument();
    if (!document)
        return nullptr;
    CalculatorVectors vectors;
    if (!GatherCalculatorVectors(document, interactive, false, vectors))
        return nullptr;
    bool cancelled = false;
    mcToolpath* toolpath = BuildDrillingToolpath(vectors.contours.get(), vectors.group.get(), vectors.allHaveFlag20,
                                                 data, setup, tool, makePreview, &cancelled);
    if (!toolpath) {
        EndWithoutToolpath(interactive, cancelled, true, data.ToolpathUUID);
        return nullptr;
    }
    mcToolpathManager& manager = mcGetToolpathManager();
    // A null identifier means a new toolpath. Otherwise the builder has already given the result
    // the old identifier, by which it takes the old one's place.
    if (data.ToolpathUUID == UUID())
        manager.AddToolpath(toolpath);
    else
        manager.ReplaceToolpath(toolpath, false);
    return toolpath;
}

bool ReadDrillToolpathParameters(mcToolpath* toolpath, mcDrillParameterData& data)
{
    if (!toolpath)
        return false;
    utParameterList& list = toolpath->GetParameterList();
    if (mcDrillParameterData::HasParameters(toolpath)) {
        // Noted before the record is read. A missing version key defaults to the current version
        // and so does not mark the record newer.
        data.NewerVersion = list.GetInt(QStringLiteral("_dpdVersion"), mcDrillParameterData::kVersion, false) >
                            mcDrillParameterData::kVersion;
        return data.ReadParameters(toolpath);
    }
    // Each plain key falls back to the value already in the record, so the caller's defaults
    // matter here.
    data.StartDepth = list.GetDouble(QStringLiteral("StartDepth"), data.StartDepth, false);
    data.CutDepth = list.GetDouble(QStringLiteral("CutDepth"), data.CutDepth, false);
    data.DoPeckDrill = list.GetBool(QStringLiteral("PeckDrill"), data.DoPeckDrill, false);
    data.PeckRetractGap = list.GetDouble(QStringLiteral("RetractGap"), data.PeckRetractGap, false);
    // Only the three lengths are scaled; the peck switch has no unit.
    const double factor = PlainKeyLengthFactor(list);
    data.StartDepth *= factor;
    data.CutDepth *= factor;
    data.PeckRetractGap *= factor;
    return true;
}

bool ReadDrillingParameters(mcToolpath* toolpath, mcDrillParameterData& data, mcTool** tool)
{
    if (tool)
        *tool = nullptr;
    // The copy stays owned here until the record has been read too, so a failure frees it and the
    // caller's pointer remains null. A caller that passes no pointer also leaves it to be freed
    // here.
    std::unique_ptr<mcTool> copy;
    if (!ReadToolpathIdentity(toolpath, data.Name, data.ToolpathUUID, copy))
        return false;
    if (!ReadDrillToolpathParameters(toolpath, data))
        return false;
    if (tool)
        *tool = copy.release();
    return true;
}

bool RecalculateDrillingToolpath(mcToolpath* toolpath, const mcToolpathPosData& setup)
{
    mcDrillParameterData data;
    mcTool* tool = nullptr;
    const bool read = ReadDrillingParameters(toolpath, data, &tool);
    // Ownership is taken before the result is tested, so no return path leaks the tool.
    std::unique_ptr<mcTool> owned(tool);
    if (!read || !owned)
        return false;
    return CalculateDrillingToolpath(false, data, setup, owned.get(), true) != nullptr;
}

// The start depth is not among the saved settings and keeps the value the caller gave it. The keys
// must match those in WriteDrillFormSettings.
void ReadDrillFormSettings(mcDrillParameterData& data)
{
    const QString section = QString::fromLatin1(kDrillFormSection);
    data.CutDepth = utGetProfileDouble(section, QStringLiteral("CutDepth"), 1.0);
    data.DoPeckDrill = utGetProfileBool(section, QStringLiteral("PeckDrill"), data.DoPeckDrill);
    data.PeckRetractGap = utGetProfileDouble(section, QStringLiteral("RetractGap"), data.PeckRetractGap);
}

void WriteDrillFormSettings(const mcDrillParameterData& data)
{
    const QString section = QString::fromLatin1(kDrillFormSection);
    utWriteProfileDouble(section, QStringLiteral("CutDepth"), data.CutDepth);
    utWriteProfileBool(section, QStringLiteral("PeckDrill"), data.DoPeckDrill);
    utWriteProfileDouble(section, QStringLiteral("RetractGap"), data.PeckRetractGap);
}
