// kfxtool calc vbit: V-bit carving of the job's vectors as a new V-bit carving form calculates it. The records
// start with their defaults, the form's settings section ("uiKerfixForm": the flat depth 1.0 unless set there),
// the default name and a new association; --param sets their fields by these names (lengths in the job's units):
//
//   carving   Name, StartDepth, FlatDepth, DoFlatBottom, UseAreaClearTool, Tolerance, PreserveArcs, ProjectToolpath
//   clearing  CutDirection (0 climb, 1 conventional), DoRaster, RasterAngle, DoRamping, RampDistance, ProfileType
//
// StartDepth is taken as its absolute value, as the form's edit takes it. --tool is the carving tool (needed),
// --clear-tool the area-clear tool; the form's preparation picks the clearing tool and the flat-area values, then
// CalculateKerfixToolpath runs under a progress bar captioned "A calcular".

#include "engines/vdProgress.h"
#include "machining/mcKerfixParameterData.h"
#include "machining/mcPocketParameterData.h"
#include "resources/kfxStringTable.h"
#include "strategies/KerfixToolpath.h"
#include "strategies/ToolpathDefaultName.h"
#include "tools/kfxtool/kfxCalcKinds.h"
#include "util/utUuid.h"

#include <cmath>

namespace {

constexpr unsigned kCalculatingCaption = 116;

mcToolpath* RunVbit(kfxCalcContext& context)
{
    mcKerfixParameterData carving;
    mcPocketParameterData flat;
    ReadKerfixFormSettings(carving, flat);
    carving.Name = MakeDefaultToolpathName(kKerfixNameFormat, KerfixNameCounter);
    utUuidCreate(&carving.AssociationUUID);

    const std::vector<kfxCalcParam> table = {
        kfxCalcField("Name", carving.Name),
        kfxCalcField("StartDepth", carving.StartDepth, utValueRules::kDepth),
        kfxCalcField("FlatDepth", carving.FlatDepth, utValueRules::kDepth),
        kfxCalcField("DoFlatBottom", carving.DoFlatBottom),
        kfxCalcField("UseAreaClearTool", carving.UseAreaClearTool),
        kfxCalcField("Tolerance", carving.Tolerance),
        kfxCalcField("PreserveArcs", carving.PreserveArcs),
        kfxCalcField("ProjectToolpath", carving.ProjectToolpath),
        kfxCalcField("CutDirection", flat.m_cutDirection),
        kfxCalcField("DoRaster", flat.DoRasterClearance),
        kfxCalcField("RasterAngle", flat.RasterAngle),
        kfxCalcField("DoRamping", flat.DoRamping),
        kfxCalcField("RampDistance", flat.RampDistance),
        kfxCalcField("ProfileType", flat.ProfilePassType),
    };
    if (!kfxApplyCalcParams(context, table))
        return nullptr;
    if (!context.tool) {
        context.Fail(QStringLiteral("kind vbit needs the carving tool (--tool)"));
        return nullptr;
    }
    carving.StartDepth = std::fabs(carving.StartDepth);
    flat.AssociationUUID = carving.AssociationUUID;

    const mcTool* clearing = PrepareKerfixCalculation(carving, flat, context.setup, context.tool, context.clearTool);
    vdProgress progress(kfxLoadString(kCalculatingCaption));
    return CalculateKerfixToolpath(context.interactive, carving, flat, context.setup, context.tool, clearing,
                                   &progress, context.makePreview, 0);
}

const kfxCalcKind s_vbit("vbit", RunVbit);

} // namespace
