// kfxtool calc prism: prisms carved into the job's closed vectors as a new prism carving form calculates them. The
// record starts as a new form's (cut direction 0), then the form's settings section ("uiBevelCarveForm": the cut
// depth 1.0 unless set there) and the default name; --param sets its fields by these names (job units):
//
//   Name, StartDepth, CutDepth, CutDirection
//
// StartDepth and CutDepth are taken as their absolute values, as the form's edits take them. --tool is the V-bit
// (needed). The form's check runs first: the tool's cutting data (its messages), then the depth through the
// material (message 127, answered from --answers); a failed check calculates nothing. The calculator asks 704 only
// with --interactive.

#include "machining/mcBevelCarveParameterData.h"
#include "machining/mcTool.h"
#include "machining/mcToolData.h"
#include "strategies/PrismCarvingToolpath.h"
#include "strategies/ToolpathDefaultName.h"
#include "tools/kfxtool/kfxCalcKinds.h"

#include <cmath>

namespace {

mcToolpath* RunPrism(kfxCalcContext& context)
{
    mcBevelCarveParameterData data;
    data.CutDirection = 0;
    ReadBevelCarveFormSettings(data);
    data.Name = MakeDefaultToolpathName(kBevelCarveNameFormat, BevelCarveNameCounter);

    const std::vector<kfxCalcParam> table = {
        kfxCalcField("Name", data.Name),
        kfxCalcField("StartDepth", data.StartDepth),
        kfxCalcField("CutDepth", data.CutDepth),
        kfxCalcField("CutDirection", data.CutDirection),
    };
    if (!kfxApplyCalcParams(context, table))
        return nullptr;
    if (!context.tool) {
        context.Fail(QStringLiteral("kind prism needs the V-bit (--tool)"));
        return nullptr;
    }
    data.StartDepth = std::fabs(data.StartDepth);
    data.CutDepth = std::fabs(data.CutDepth);
    if (!context.tool->GetToolData().Validate(true, true, false, nullptr) || !ConfirmPrismMaterialDepth(data))
        return nullptr;
    return CalculatePrismCarvingToolpath(context.interactive, &data, &context.setup, context.tool, nullptr,
                                         context.makePreview);
}

const kfxCalcKind s_prism("prism", RunPrism);

} // namespace
