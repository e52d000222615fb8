/*
 * Builds a finishing toolpath by clearing a flat area and then projecting the moves onto the
 * composite model. CalculateFinishToolpath takes its boundary from GatherModelBoundary, has
 * BuildFinishToolpath compute and check the toolpath, and then publishes it and sets the preview.
 * The flat stage works at Z 0, and the cutting heights come from the projection. Settings reach it
 * from the form's profile section or from the record stored in a toolpath, and in both cases arc
 * preservation is switched off.
 */
#include "strategies/FinishToolpath.h"

#include "drawing/veEntityGroup.h"
#include "engines/vdGroupOffsetting.h"
#include "engines/vdProgress.h"
#include "engines/vdVoronoiDiagram.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourTree.h"
#include "machining/mcAreaClearance.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcCutterProjector.h"
#include "machining/mcDefaultTolerance.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcRampingData.h"
#include "machining/mcTool.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/PocketToolpath.h"
#include "strategies/StrategyHost.h"
#include "strategies/StrategyRecord.h"
#include "util/utMessageBox.h"
#include "util/utParameterList.h"
#include "util/utProfile.h"
#include "util/utUnits.h"
#include "view3d/cmMeshModel.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The chord tolerance of the material rectangle: 0.001 mm or 0.00004 inch.
double UnitsTolerance()
{
    return InMM() ? 0.001 : 0.00004;
}

} // namespace

// Selected vectors take precedence; with nothing selected, the rectangle of the material block is
// the boundary. The selection group is handed out through sources in either case and may be null
// or empty. Null is returned when there is neither a selection nor a block, or when no suitable
// vector remains.
std::unique_ptr<vdContourGroup> GatherModelBoundary(CalculatorDocument& document, bool interactive,
                                                    std::unique_ptr<veEntityGroup>& sources)
{
    sources = document.GetSelectionGroup();
    std::unique_ptr<vdContourGroup> boundary;
    if (sources && sources->GetCount() > 0) {
        bool allHaveFlag = false;
        boundary = document.GetEntityGroupContours(sources.get(), &allHaveFlag, true);
    } else {
        const mcMaterialBlock& block = mcGetMaterialBlock();
        if (block.IsUnset())
            return nullptr;
        boundary = MakeRectangleGroup(block.GetBox().GetBox2(), UnitsTolerance());
    }
    if (!boundary)
        return nullptr;
    // Vectors may lie at other heights, while the flat stage expects them all at Z 0.
    boundary->SetZHeight(0.0);
    if (!RemoveUnsuitableVectors(boundary.get(), interactive))
        return nullptr;
    return boundary;
}

namespace {

// The deepest cut of the projected toolpath below the material surface, or the nose-cone depth below the start
// depth when the stored settings engrave with a nose cone.
double FinishCutDepth(mcToolpath& toolpath, const mcPocketParameterData& data)
{
    // A nose cone depth of 0.5 with a start depth of 2 gives 2.5, without looking at the moves.
    if (data.m_doEngraving && data.m_useNoseCone)
        return data.m_noseConeDepth + data.m_startDepth;
    // The box is computed afresh so that the depth comes from the projected moves. An invalid box
    // counts as depth 0.
    toolpath.ComputeBoundingBox();
    const geBox3& box = toolpath.GetBoundingBox();
    if (box.IsInvalid())
        return 0.0;
    return mcGetMaterialBlock().CalcDepthFromAbsoluteZ(box.MinZ());
}

} // namespace

// Runs as a chain in which each stage needs the one before: offset boundary, contour check,
// Voronoi diagram, flat clearance, projection, depth question. Any stage that fails or comes out
// empty ends it with null. On success the caller owns both the toolpath and, if asked for, the
// preview outline.
mcToolpath* BuildFinishToolpath(bool interactive, vdContourGroup* boundary, const veEntityGroup* sources,
                                const mcTool* tool, mcPocketParameterData& data, const mcToolpathPosData& position,
                                vdProgress* progress, vdContourGroup** preview)
{
    if (preview)
        *preview = nullptr;
    if (!boundary || boundary->IsEmpty() || !tool)
        return nullptr;
    cmMeshModel* model = GetStrategyHost().GetCompositeModel();
    // Checked before the costly stages, since without a model there is nothing to project onto.
    if (!model || model->IsEmpty()) {
        utMessageBoxId(kCompositeModelEmpty);
        return nullptr;
    }
    const bool inMM = InMM();

    // Declared outside the condition because boundary is redirected to this group, which must
    // outlive the tree and the diagram built from it.
    std::unique_ptr<vdContourGroup> offset;
    if (data.m_allowance != 0.0) {
        offset.reset(vdGroupOffsetting::Offset(*boundary, data.m_allowance, 0.0, 1, false));
        // An offset can consume the whole area, which leaves nothing to machine.
        if (!offset || offset->IsEmpty())
            return nullptr;
        offset->SetZHeight(0.0);
        boundary = offset.get();
    }

    mcRampingData ramping;
    // Both the switch and a positive distance are needed; otherwise the ramping data keeps its
    // defaults.
    if (data.DoRamping && data.RampDistance > 0.0) {
        ramping.DoRamping = true;
        ramping.RampConstraint = CONSTRAIN_DISTANCE;
        ramping.RampDistance = data.RampDistance;
    }

    // The tree serves as a check of the contours: an error here stops the work before the diagram
    // is built.
    vdContourTree tree(boundary, false, true, true, data.m_tolerance);
    if (tree.HasError())
        return nullptr;
    vdVoronoiDiagram diagram(boundary, true, inMM, data.m_preserveArcs, true, true, false, progress);
    if (diagram.IsFailed())
        return nullptr;
    vdContourGroup* outline = nullptr;
    std::unique_ptr<mcContourGroupToolpath> flat(CreateAreaClearToolpath(
        &diagram, tool, nullptr, data, ramping, position, preview ? &outline : nullptr, nullptr));
    // The raw outline gets an owner at once, so the early returns below free it.
    std::unique_ptr<vdContourGroup> outlineGroup(outline);
    if (!flat || flat->IsEmpty())
        return nullptr;

    mcCutterProjector projector;
    projector.Init(tool, model, false, false, 0.0f, inMM, progress);
    if (!projector.IsUsable())
        return nullptr;
    std::unique_ptr<mcToolpath> toolpath(
        projector.ProjectMoves(flat.get(), GetDefaultTolerance(inMM, 0), true, mcGetMaterialBlock()));
    // The projected toolpath replaces the flat one, whose moves are no longer needed.
    flat.reset();
    if (!toolpath || toolpath->IsEmpty())
        return nullptr;

    // The depth question is asked only in interactive use, unlike in drilling, so recalculating
    // does not stop for it. Diamond drag tools and rotary machines skip it as well.
    if (interactive && tool->GetType() != DIAMOND_DRAG && !GetStrategyHost().IsRotaryMachineSelected()) {
        const mcMaterialBlock& block = mcGetMaterialBlock();
        const double thickness = block.IsUnset() ? 0.0 : block.GetThickness();
        if (!ConfirmMaterialDepth(FinishCutDepth(*toolpath, data), thickness, kFinishDepthSlack))
            return nullptr;
    }

    // A clone, because the calculator frees its source group as soon as this function returns.
    toolpath->SetEntityGroup(sources ? sources->Clone() : nullptr);
    StoreFinishParameters(QString::fromLatin1(kFinishToolpathType), toolpath.get(), data);
    // Handed over as the last step, so *preview is set only together with a valid toolpath.
    if (preview)
        *preview = outlineGroup.release();
    return toolpath.release();
}

mcToolpath* CalculateFinishToolpath(bool interactive, mcPocketParameterData* data, const mcToolpathPosData* position,
                                    const mcTool* tool, vdProgress* progress, bool makePreview)
{
    CalculatorDocument* document = GetStrategyHost().GetDocument();
    if (!document || !data || !position)
        return nullptr;
    std::unique_ptr<veEntityGroup> sources;
    std::unique_ptr<vdContourGroup> boundary = GatherModelBoundary(*document, interactive, sources);
    if (!boundary)
        return nullptr;
    vdContourGroup* previewGroup = nullptr;
    std::unique_ptr<mcToolpath> toolpath(BuildFinishToolpath(interactive, boundary.get(), sources.get(), tool, *data,
                                                             *position, progress,
                                                             makePreview ? &previewGroup : nullptr));
    std::unique_ptr<vdContourGroup> preview(previewGroup);
    boundary.reset();
    sources.reset();

    // A null identifier stands for a new toolpath. With an edited one, a null result below deletes
    // the toolpath it names.
    const UUID edited = data->m_toolpathId;
    if (!toolpath) {
        if (edited != UUID())
            mcGetToolpathManager().DeleteToolpath(edited);
        return nullptr;
    }
    // From here the raw pointer is used for the preview and returned, while ownership has passed
    // on with the publishing.
    mcToolpath* published = toolpath.release();
    PublishToolpath(published, edited);
    if (preview) {
        const bool inMM = InMM();
        // The preview is drawn at the width the tool cuts at the set depth, never wider than the
        // tool: a radius of 3 that looks up as 1.5 at that depth gives a width of 3.
        const double width =
            2.0 * std::min(double(tool->GetRadius(inMM)),
                           double(tool->LookupRadiusAtDepth(float(std::fabs(data->m_cutDepth)), inMM)));
        // Read from the toolpath after publishing, so that the preview refers to the identifier it
        // is published under.
        const UUID id = published->GetUUID();
        document->SetToolpathPreview(std::move(preview), &id, 0, width, inMM, false);
    }
    return published;
}

bool StoreFinishParameters(const QString& toolpathType, mcToolpath* toolpath, mcPocketParameterData& data)
{
    return StoreParameterSetRecord(toolpath, data, kFinishEditingDialog, toolpathType);
}

bool ReadFinishParameters(mcToolpath* toolpath, mcPocketParameterData& data, mcTool** tool)
{
    const bool read = ReadParameterSetRecord(toolpath, data, tool);
    // Overrides whatever the record holds, so a recalculated toolpath builds its diagram with the
    // same arc setting as one started from the form settings.
    data.m_preserveArcs = false;
    return read;
}

bool RecalculateFinishToolpath(mcToolpath* toolpath, const mcToolpathPosData& setup, vdProgress* progress)
{
    mcPocketParameterData data;
    mcTool* tool = nullptr;
    const bool read = ReadFinishParameters(toolpath, data, &tool);
    // Owned before the test below, so a tool copy is freed even when the record could not be read.
    std::unique_ptr<mcTool> owned(tool);
    if (!read || !owned)
        return false;
    return CalculateFinishToolpath(false, &data, &setup, owned.get(), progress, true) != nullptr;
}

void ReadFinishFormSettings(mcPocketParameterData& data)
{
    const QString section = QString::fromLatin1(kFinishFormSection);
    // The cut depth and allowance have fixed defaults of 1.0 and 0.0, whatever the record holds.
    // The direction, raster and ramp settings fall back to the record's current values, so those
    // must be set beforehand.
    data.m_cutDepth = utGetProfileDouble(section, QStringLiteral("CutDepth"), 1.0);
    data.m_allowance = utGetProfileDouble(section, QStringLiteral("Allowance"), 0.0);
    data.m_cutDirection = utGetProfileInt(section, QStringLiteral("CutDirection"), data.m_cutDirection);
    data.DoRasterClearance = utGetProfileBool(section, QStringLiteral("DoRaster"), data.DoRasterClearance);
    data.RampDistance = utGetProfileDouble(section, QStringLiteral("RampDistance"), data.RampDistance);
    data.m_preserveArcs = false;
}
