// kfxtool calc rough: a 3D roughing toolpath of the job's composite model as the recalculation makes one, but added
// as a new toolpath (the record's identifier nil). The record starts as a new roughing form's: its defaults
// (Z-level roughing, the profile pass last), the form's settings section ("uiRoughMachineForm": the allowance 1 mm
// or 0.04 inch unless set there) and the default name; --param sets its fields by these names (lengths in the job's
// units, the angle in degrees; ZLevelStrategy 0 raster along X, 1 along Y, 2 offsets; ZLevelProfile 0 first, 1
// last, 2 none):
//
//   Name, StartDepth, Allowance, Tolerance, PreserveArcs, DoRamping, RampDistance, RoughingAllowance,
//   DoZLevelRoughing, ZLevelStrategy, ZLevelProfile, RoughingRasterAngle
//
// Allowance is the boundary offset (outwards when positive), RoughingAllowance the material left on the model.
// The calculator itself takes the tolerance from the job (Tolerance is only stored). --tool is needed and its
// cutting data are checked first. With FIXTURE "-" nothing is selected and the material rectangle is the boundary.

#include "machining/mcRoughMachineData.h"
#include "machining/mcTool.h"
#include "machining/mcToolData.h"
#include "strategies/RoughToolpath.h"
#include "strategies/ToolpathDefaultName.h"
#include "tools/kfxtool/kfxCalcKinds.h"

namespace {

mcToolpath* RunRough(kfxCalcContext& context)
{
    mcRoughMachineData data;
    ReadRoughFormSettings(data);
    data.SetName(MakeDefaultToolpathName(kRoughNameFormat, RoughNameCounter));

    const std::vector<kfxCalcParam> table = {
        kfxCalcField("Name", data.m_name),
        kfxCalcField("StartDepth", data.m_startDepth, utValueRules::kDepth),
        kfxCalcField("Allowance", data.m_allowance),
        kfxCalcField("Tolerance", data.m_tolerance, utValueRules::kPositive),
        kfxCalcField("PreserveArcs", data.m_preserveArcs),
        kfxCalcField("DoRamping", data.DoRamping),
        kfxCalcField("RampDistance", data.RampDistance, utValueRules::kNotNegative),
        kfxCalcField("RoughingAllowance", data.RoughingAllowance, utValueRules::kNotNegative),
        kfxCalcField("DoZLevelRoughing", data.DoZLevelRoughing),
        kfxCalcField("ZLevelStrategy", data.ZLevelStrategy),
        kfxCalcField("ZLevelProfile", data.ZLevelProfile),
        kfxCalcField("RoughingRasterAngle", data.RoughingRasterAngle),
    };
    if (!kfxApplyCalcParams(context, table))
        return nullptr;
    if (data.ZLevelStrategy < 0 || data.ZLevelStrategy > 2 || data.ZLevelProfile < 0 || data.ZLevelProfile > 2) {
        context.Fail(QStringLiteral("ZLevelStrategy and ZLevelProfile take 0, 1 or 2"));
        return nullptr;
    }
    if (!context.tool) {
        context.Fail(QStringLiteral("kind rough needs the tool (--tool)"));
        return nullptr;
    }
    data.m_toolpathId = UUID();
    if (!context.tool->GetToolData().Validate(true, true, false, nullptr))
        return nullptr;
    return CalculateRoughingToolpath(context.interactive, &data, &context.setup, context.tool, nullptr);
}

const kfxCalcKind s_rough("rough", RunRough);

} // namespace
