// kfxtool calc drill: holes at the centres of the job's vectors as a new drilling form calculates them. The record
// starts with its defaults, the form's settings section ("uiDrillForm": the cut depth 1.0 unless set there) and
// the default name; --param sets its fields by these names (lengths in the job's units):
//
//   Name, StartDepth, CutDepth, PeckDrill, RetractGap, ProjectToolpath
//
// StartDepth and CutDepth are taken as their absolute values, as the form's edits take them. --tool is the drill
// (needed); CalculateDrillingToolpath runs without a progress bar, as the form runs it.

#include "machining/mcDrillParameterData.h"
#include "strategies/DrillingToolpath.h"
#include "strategies/ToolpathDefaultName.h"
#include "tools/kfxtool/kfxCalcKinds.h"

#include <cmath>

namespace {

mcToolpath* RunDrill(kfxCalcContext& context)
{
    mcDrillParameterData data;
    ReadDrillFormSettings(data);
    data.Name = MakeDefaultToolpathName(kDrillNameFormat, DrillNameCounter);

    const std::vector<kfxCalcParam> table = {
        kfxCalcField("Name", data.Name),
        kfxCalcField("StartDepth", data.StartDepth, utValueRules::kDepth),
        kfxCalcField("CutDepth", data.CutDepth, utValueRules::kCutDepth),
        kfxCalcField("PeckDrill", data.DoPeckDrill),
        kfxCalcField("RetractGap", data.PeckRetractGap),
        kfxCalcField("ProjectToolpath", data.ProjectToolpath),
    };
    if (!kfxApplyCalcParams(context, table))
        return nullptr;
    if (!context.tool) {
        context.Fail(QStringLiteral("kind drill needs the drill (--tool)"));
        return nullptr;
    }
    data.StartDepth = std::fabs(data.StartDepth);
    data.CutDepth = std::fabs(data.CutDepth);
    return CalculateDrillingToolpath(context.interactive, data, context.setup, context.tool, context.makePreview);
}

const kfxCalcKind s_drill("drill", RunDrill);

} // namespace
