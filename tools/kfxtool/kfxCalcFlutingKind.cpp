// kfxtool calc fluting: flutes along the job's vectors as a new fluting form calculates them. The record starts with
// its defaults, the form's settings section ("uiFlutingForm": the cut depth 1.0 unless set there) and the default
// name; --param sets its fields by these names (lengths in the job's units, RampRatio the share 0..1):
//
//   Name, StartDepth, CutDepth, FluteType, RampType, UseRampRatio, RampRatio, RampLength, ProjectToolpath
//
// StartDepth and CutDepth are taken as their absolute values, as the form's edits take them. --tool is needed.
// The form's check runs first: the tool's cutting data (its messages), then the ramp share (message 706); a failed
// check calculates nothing. CalculateFlutingToolpath runs without a progress bar, as the form runs it.

#include "machining/mcFlutingParameterData.h"
#include "machining/mcTool.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpathManager.h"
#include "strategies/FlutingToolpath.h"
#include "strategies/ToolpathDefaultName.h"
#include "tools/kfxtool/kfxCalcKinds.h"

#include <cmath>

namespace {

mcToolpath* RunFluting(kfxCalcContext& context)
{
    mcFlutingParameterData data;
    ReadFlutingFormSettings(data);
    data.Name = MakeDefaultToolpathName(kFlutingNameFormat, FlutingNameCounter);

    const std::vector<kfxCalcParam> table = {
        kfxCalcField("Name", data.Name),
        kfxCalcField("StartDepth", data.StartDepth),
        kfxCalcField("CutDepth", data.CutDepth),
        kfxCalcField("FluteType", data.FluteType),
        kfxCalcField("RampType", data.RampType),
        kfxCalcField("UseRampRatio", data.UseRampRatio),
        kfxCalcField("RampRatio", data.RampRatio),
        kfxCalcField("RampLength", data.RampLength),
        kfxCalcField("ProjectToolpath", data.ProjectToolpath),
    };
    if (!kfxApplyCalcParams(context, table))
        return nullptr;
    if (!context.tool) {
        context.Fail(QStringLiteral("kind fluting needs the tool (--tool)"));
        return nullptr;
    }
    data.StartDepth = std::fabs(data.StartDepth);
    data.CutDepth = std::fabs(data.CutDepth);
    if (!context.tool->GetToolData().Validate(true, true, false, nullptr) || !CheckFlutingRampShare(data))
        return nullptr;
    const int before = mcGetToolpathManager().GetCount();
    if (!CalculateFlutingToolpath(context.interactive, &data, &context.setup, context.tool, nullptr,
                                  context.makePreview))
        return nullptr;
    mcToolpathManager& manager = mcGetToolpathManager();
    return manager.GetCount() > before ? manager.GetToolpath(manager.GetCount() - 1) : nullptr;
}

const kfxCalcKind s_fluting("fluting", RunFluting);

} // namespace
