// kfxtool calc pocket: a pocket of the job's vectors as a new pocket form calculates it. The record starts with
// its defaults, the form's settings section ("uiPocketMachineForm": the cut depth 1.0 unless set there), the default
// name of its mode (PocketMode 1 names it as an inlay pocket) and a new association; --param sets its fields by
// these names (lengths in the job's units):
//
//   Name, PocketMode (0 normal, 1 inlay), StartDepth, CutDepth, Allowance, Tolerance, CutDirection (0 climb,
//   1 conventional), DoRaster, RasterAngle, ProfileType (0 none, 1 first, 2 last), Do2ndRaster, DoRamping,
//   RampDistance, UseAreaClearTool, PreserveArcs, ProjectToolpath, Notes
//
// StartDepth and CutDepth are taken as their absolute values, as the form's edits take them. --tool is the pocket
// tool (needed), --clear-tool the area-clear tool (used with UseAreaClearTool); the form's preparation sets the
// raster allowance and the arcs, then CalculatePocketToolpath runs under a progress bar captioned "A calcular".

#include "engines/vdProgress.h"
#include "machining/mcPocketParameterData.h"
#include "resources/kfxStringTable.h"
#include "strategies/PocketToolpath.h"
#include "strategies/ToolpathDefaultName.h"
#include "tools/kfxtool/kfxCalcKinds.h"
#include "util/utUuid.h"

#include <cmath>

namespace {

constexpr unsigned kCalculatingCaption = 116;

mcToolpath* RunPocket(kfxCalcContext& context)
{
    mcPocketParameterData data;
    ReadPocketFormSettings(data);
    bool inlay = false;
    for (const auto& [name, value] : context.params)
        if (name == QLatin1String("PocketMode"))
            inlay = value.trimmed() == QLatin1String("1");
    data.SetName(MakeDefaultToolpathName(inlay ? kPocketInlayNameFormat : kPocketNameFormat, PocketNameCounter));
    utUuidCreate(&data.AssociationUUID);

    const std::vector<kfxCalcParam> table = {
        kfxCalcField("Name", data.m_name),
        kfxCalcField("PocketMode", data.PocketMode),
        kfxCalcField("StartDepth", data.m_startDepth, utValueRules::kDepth),
        kfxCalcField("CutDepth", data.m_cutDepth, utValueRules::kCutDepth),
        kfxCalcField("Allowance", data.m_allowance),
        kfxCalcField("Tolerance", data.m_tolerance),
        kfxCalcField("CutDirection", data.m_cutDirection),
        kfxCalcField("DoRaster", data.DoRasterClearance),
        kfxCalcField("RasterAngle", data.RasterAngle),
        kfxCalcField("ProfileType", data.ProfilePassType),
        kfxCalcField("Do2ndRaster", data.Do2ndRaster),
        kfxCalcField("DoRamping", data.DoRamping),
        kfxCalcField("RampDistance", data.RampDistance),
        kfxCalcField("UseAreaClearTool", data.UseAreaClearTool),
        kfxCalcField("PreserveArcs", data.m_preserveArcs),
        kfxCalcField("ProjectToolpath", data.ProjectToolpath),
        kfxCalcField("Notes", data.ToolpathNotes),
    };
    if (!kfxApplyCalcParams(context, table))
        return nullptr;
    if (data.PocketMode != POCKET_NORMAL && data.PocketMode != POCKET_INLAY) {
        context.Fail(QStringLiteral("PocketMode is 0 (normal) or 1 (inlay)"));
        return nullptr;
    }
    if (!context.tool) {
        context.Fail(QStringLiteral("kind pocket needs the pocket tool (--tool)"));
        return nullptr;
    }
    data.m_startDepth = std::fabs(data.m_startDepth);
    data.m_cutDepth = std::fabs(data.m_cutDepth);

    const mcTool* clear = PreparePocketCalculation(data, context.setup, context.tool, context.clearTool);
    vdProgress progress(kfxLoadString(kCalculatingCaption));
    return CalculatePocketToolpath(context.interactive, data, context.setup, context.tool, clear, &progress,
                                   context.makePreview);
}

const kfxCalcKind s_pocket("pocket", RunPocket);

} // namespace
