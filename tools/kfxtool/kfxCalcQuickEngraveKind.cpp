// kfxtool calc quick-engrave: a quick engraving of the job's vectors as a new quick-engrave form calculates it.
// The pocket record starts with the form's defaults and its settings section ("uiQuickEngraveDialog"), the default
// name "Gravação Rápida %d" of the form's counter; --param sets its fields by these names (lengths in the job's
// units):
//
//   Name, DoOutline (1 outline, 0 fill), StartDepth, CutDepth, Allowance, Tolerance, CutDirection (0 climb,
//   1 conventional), EngravingStepover, DoRaster, RasterAngle, Do2ndRaster, ProfileType (0 none, 1 first, 2 last),
//   DoRamping, RampDistance, DoEngraving, UseNoseCone, NoseConeDepth, NumNoseConePasses, PreserveArcs, Notes
//
// The depths, the stepover and the nose-cone depth are taken as their absolute values and the pass count as at
// least 1, as the form's edits take them. --tool is the engraving tool (needed). As the form does before it
// calculates, every toolpath of the job is hidden; then CalculateQuickEngraveToolpath runs (its calculators always
// as interactive). The "preview" of a fill shows its centre lines (kind 3) without start markers.

#include "machining/mcPocketParameterData.h"
#include "machining/mcToolpathManager.h"
#include "strategies/QuickEngrave.h"
#include "strategies/ToolpathDefaultName.h"
#include "tools/kfxtool/kfxCalcKinds.h"

#include <algorithm>
#include <cmath>

namespace {

mcToolpath* RunQuickEngrave(kfxCalcContext& context)
{
    mcPocketParameterData data;
    SetQuickEngraveDefaults(data);
    bool doOutline = true;
    ReadQuickEngraveSettings(data, doOutline);
    data.SetName(MakeDefaultToolpathName(kQuickEngraveNameFormat, QuickEngraveNameCounter));

    bool useNoseCone = data.m_useNoseCone != 0;
    const std::vector<kfxCalcParam> table = {
        kfxCalcField("Name", data.m_name),
        kfxCalcField("DoOutline", doOutline),
        kfxCalcField("StartDepth", data.m_startDepth, utValueRules::kDepth),
        kfxCalcField("CutDepth", data.m_cutDepth, utValueRules::kCutDepth),
        kfxCalcField("Allowance", data.m_allowance),
        kfxCalcField("Tolerance", data.m_tolerance),
        kfxCalcField("CutDirection", data.m_cutDirection),
        kfxCalcField("EngravingStepover", data.m_engravingStepover),
        kfxCalcField("DoRaster", data.DoRasterClearance),
        kfxCalcField("RasterAngle", data.RasterAngle),
        kfxCalcField("Do2ndRaster", data.Do2ndRaster),
        kfxCalcField("ProfileType", data.ProfilePassType),
        kfxCalcField("DoRamping", data.DoRamping),
        kfxCalcField("RampDistance", data.RampDistance),
        kfxCalcField("DoEngraving", data.m_doEngraving),
        kfxCalcField("UseNoseCone", useNoseCone),
        kfxCalcField("NoseConeDepth", data.m_noseConeDepth, utValueRules::kDepth),
        kfxCalcField("NumNoseConePasses", data.m_numNoseConePasses),
        kfxCalcField("PreserveArcs", data.m_preserveArcs),
        kfxCalcField("Notes", data.ToolpathNotes),
    };
    if (!kfxApplyCalcParams(context, table))
        return nullptr;
    if (!context.tool) {
        context.Fail(QStringLiteral("kind quick-engrave needs the engraving tool (--tool)"));
        return nullptr;
    }
    data.m_useNoseCone = useNoseCone ? 1 : 0;
    data.m_startDepth = std::fabs(data.m_startDepth);
    data.m_cutDepth = std::fabs(data.m_cutDepth);
    data.m_engravingStepover = std::fabs(data.m_engravingStepover);
    data.m_noseConeDepth = std::fabs(data.m_noseConeDepth);
    data.m_numNoseConePasses = std::max(1, int(data.m_numNoseConePasses));

    mcGetToolpathManager().HideAllToolpaths();
    return CalculateQuickEngraveToolpath(context.interactive, doOutline, data, context.setup, context.tool, nullptr,
                                         context.makePreview);
}

const kfxCalcKind s_quickEngrave("quick-engrave", RunQuickEngrave);

} // namespace
