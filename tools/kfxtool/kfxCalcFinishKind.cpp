// kfxtool calc finish: a 3D finishing toolpath over the job's composite model as the recalculation makes one, but
// added as a new toolpath (the record's identifier nil). The record starts as a new finishing form's: the pocket
// defaults, the form's settings section ("uiFinishMachineForm": the cut depth 1.0 and the boundary offset 0 unless
// set there) and the default name; --param sets its fields by these names (lengths in the job's units, the angle
// in degrees, CutDirection 0 climb or 1 conventional, ProfileType 0 none, 1 first, 2 last):
//
//   Name, StartDepth, CutDepth, CutDirection, DoRaster, RasterAngle, Allowance, Tolerance, DoRamping,
//   RampDistance, ProfileType, RasterAllowance, DoEngraving, UseNoseCone, NoseConeDepth
//
// Allowance is the boundary offset (outwards when positive). Arcs are never preserved. --tool is needed and its
// cutting data are checked first. With FIXTURE "-" nothing is selected and the material rectangle is the
// boundary. CalculateFinishToolpath runs without a progress bar.

#include "machining/mcPocketParameterData.h"
#include "machining/mcTool.h"
#include "machining/mcToolData.h"
#include "strategies/FinishToolpath.h"
#include "strategies/ToolpathDefaultName.h"
#include "tools/kfxtool/kfxCalcKinds.h"

namespace {

mcToolpath* RunFinish(kfxCalcContext& context)
{
    mcPocketParameterData data;
    ReadFinishFormSettings(data);
    data.SetName(MakeDefaultToolpathName(kFinishNameFormat, FinishNameCounter));

    const std::vector<kfxCalcParam> table = {
        kfxCalcField("Name", data.m_name),
        kfxCalcField("StartDepth", data.m_startDepth, utValueRules::kDepth),
        kfxCalcField("CutDepth", data.m_cutDepth, utValueRules::kDepth),
        kfxCalcField("CutDirection", data.m_cutDirection),
        kfxCalcField("DoRaster", data.DoRasterClearance),
        kfxCalcField("RasterAngle", data.RasterAngle),
        kfxCalcField("Allowance", data.m_allowance),
        kfxCalcField("Tolerance", data.m_tolerance, utValueRules::kPositive),
        kfxCalcField("DoRamping", data.DoRamping),
        kfxCalcField("RampDistance", data.RampDistance, utValueRules::kNotNegative),
        kfxCalcField("ProfileType", data.ProfilePassType),
        kfxCalcField("RasterAllowance", data.RasterAllowance, utValueRules::kNotNegative),
        kfxCalcField("DoEngraving", data.m_doEngraving),
        kfxCalcField("UseNoseCone", data.m_useNoseCone),
        kfxCalcField("NoseConeDepth", data.m_noseConeDepth, utValueRules::kDepth),
    };
    if (!kfxApplyCalcParams(context, table))
        return nullptr;
    if (data.m_cutDirection != 0 && data.m_cutDirection != 1) {
        context.Fail(QStringLiteral("CutDirection takes 0 or 1"));
        return nullptr;
    }
    if (data.ProfilePassType < 0 || data.ProfilePassType > 2) {
        context.Fail(QStringLiteral("ProfileType takes 0, 1 or 2"));
        return nullptr;
    }
    if (!context.tool) {
        context.Fail(QStringLiteral("kind finish needs the tool (--tool)"));
        return nullptr;
    }
    data.m_preserveArcs = false;
    data.m_toolpathId = UUID();
    if (!context.tool->GetToolData().Validate(true, true, false, nullptr))
        return nullptr;
    return CalculateFinishToolpath(context.interactive, &data, &context.setup, context.tool, nullptr,
                                   context.makePreview);
}

const kfxCalcKind s_finish("finish", RunFinish);

} // namespace
