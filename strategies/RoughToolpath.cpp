/*
 * Roughs the composite 3D model inside a boundary: a machining manager is built over the model and
 * the material block, run with a copy of the tool, and asked for the top side's toolpath.
 * Boundary, tolerance, stock allowance and floor are settled first, because the manager takes them
 * at construction or for the run. Early exits delete nothing here, whereas a failed run also
 * removes the toolpath being edited. A successful result gets its name, sources and parameters
 * before it is published, and recalculation reads those parameters back and takes the same path
 * without messages.
 */
#include "strategies/RoughToolpath.h"

#include "drawing/veEntityGroup.h"
#include "engines/vdGroupOffsetting.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcDefaultTolerance.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "resources/kfxStringTable.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/FinishToolpath.h"
#include "strategies/StrategyHost.h"
#include "strategies/StrategyRecord.h"
#include "util/utMessageBox.h"
#include "util/utParameterList.h"
#include "util/utProfile.h"
#include "util/utUnits.h"
#include "view3d/cmMeshModel.h"
#include "view3d/relief/triReliefMachiningManager.h"
#include "view3d/triMachiningData.h"

#include <algorithm>
#include <memory>

namespace {

// Below this size in both X and Y a block is small: 75 mm, 3 inches.
constexpr double kSmallBlockMM = 75.0;
constexpr double kSmallBlockInches = 3.0;
// Divides the default tolerance, so small blocks are machined more finely.
constexpr double kSmallBlockToleranceDivisor = 5.0;
// The allowance of a new form when the record has none: 1 mm or 0.04 inch.
constexpr double kDefaultAllowanceMM = 1.0;
constexpr double kDefaultAllowanceInches = 0.04;

} // namespace

// Both sides must be strictly below the limit: a 74 x 74 mm block gets a fifth of the default
// tolerance, while 74 x 80 mm or exactly 75 x 75 mm keeps all of it.
double RoughingTolerance(double blockWidth, double blockHeight, bool inMM)
{
    const double tolerance = GetDefaultTolerance(inMM, 0);
    const double small = inMM ? kSmallBlockMM : kSmallBlockInches;
    return blockWidth < small && blockHeight < small ? tolerance / kSmallBlockToleranceDivisor : tolerance;
}

// Keeps at least two tolerances of stock on the model, even for a zero or negative allowance. With
// a tolerance of 0.05, an allowance of 0 becomes 0.1 and an allowance of 1 stays 1.
double RoughingModelAllowance(double roughingAllowance, double tolerance)
{
    return std::max(roughingAllowance, 2.0 * tolerance);
}

bool StoreRoughingParameters(const QString& toolpathType, mcToolpath* toolpath, mcRoughMachineData& data)
{
    return StoreParameterSetRecord(toolpath, data, kRoughEditingDialog, toolpathType);
}

// The tool comes back as a raw pointer that the caller has to own, as the recalculation below
// does.
bool ReadRoughingParameters(mcToolpath* toolpath, mcRoughMachineData& data, mcTool** tool)
{
    return ReadParameterSetRecord(toolpath, data, tool);
}

mcToolpath* CalculateRoughingToolpath(bool interactive, mcRoughMachineData* data, const mcToolpathPosData* position,
                                      const mcTool* tool, vdProgress* /*progress*/)
{
    StrategyHost& host = GetStrategyHost();
    CalculatorDocument* document = host.GetDocument();
    double baseZ = 0.0;
    // The base height is asked for last, so the host is queried just when the other inputs are
    // present. These failures give null without a message, even for interactive calls.
    if (!document || !data || !position || !tool || !host.GetCompositeBaseZ(&baseZ))
        return nullptr;
    std::unique_ptr<veEntityGroup> sources;
    std::unique_ptr<vdContourGroup> boundary = GatherModelBoundary(*document, interactive, sources);
    if (!boundary)
        return nullptr;
    // This allowance moves the boundary sideways and is separate from RoughingAllowance, the stock
    // left on the model. Zero skips the offset, and an offset that leaves no contours ends the
    // calculation.
    if (data->m_allowance != 0.0) {
        // The offset is computed from the old group before reset frees it, so the group can be
        // replaced by a result made from itself.
        boundary.reset(vdGroupOffsetting::Offset(*boundary, data->m_allowance, 0.0, 1, data->m_preserveArcs));
        if (!boundary || boundary->IsEmpty())
            return nullptr;
        boundary->SetZHeight(0.0);
    }

    const bool inMM = InMM();
    const mcMaterialBlock& block = mcGetMaterialBlock();
    const geBox3 materialBox = block.GetBox();
    const double tolerance = RoughingTolerance(block.GetWidth(), block.GetHeight(), inMM);
    const double allowance = RoughingModelAllowance(data->RoughingAllowance, tolerance);
    // The radius is fetched in the job's unit to match the allowance. The allowance compared is
    // the one already raised to two tolerances, and recalculation skips the question.
    if (interactive && allowance > kLargeAllowanceShare * double(tool->GetRadius(inMM)) &&
        utMessageBoxWithDontShowAgain(kfxLoadString(kLargeAllowance), MB_OKCANCEL, kLargeAllowanceSetting) != IDOK)
        return nullptr;
    cmMeshModel* model = host.GetCompositeModel();
    if (!model || model->IsEmpty()) {
        if (interactive)
            utMessageBoxId(kCompositeModelEmpty);
        return nullptr;
    }

    // The higher of model base and block bottom wins, so roughing does not aim below the material:
    // a base at -20 and a block bottom at -15 give -15. An unset block has no usable bottom, so
    // the base stands alone.
    const double floorZ = block.IsUnset() ? baseZ : std::max(baseZ, materialBox.MinZ());
    triMC_HintList hints;
    hints.SetHint(kKeepCellsBelowFloorHint, 0.0);
    const triModelMargins margins;
    auto manager =
        std::make_unique<triReliefMachiningManager>(model, materialBox, kRoughBoundaryMode, boundary.get(), floorZ,
                                                    margins, nullptr, nullptr, nullptr, nullptr, &hints);
    manager->home = gePoint3(position->m_homeX, position->m_homeY, position->m_homeZ);
    // Released before the run, so the manager must be finished with this pointer once it is
    // constructed.
    boundary.reset();

    // The run works on a copy, which leaves the caller's const tool untouched. A failed copy is
    // handled below like a failed run.
    std::unique_ptr<mcTool> cutter(tool->Clone(tool->IsInMM()));
    const UUID edited = data->m_toolpathId;
    const bool machined =
        cutter && manager->RunAllSides(cutter.get(), allowance, data->RoughingRasterAngle, position->GetSafeZGap(),
                                       tolerance, data->DoZLevelRoughing, data->ZLevelStrategy, data->ZLevelProfile);
    if (!machined) {
        // The manager goes first, so it no longer exists when the edited toolpath is deleted and
        // the message is shown.
        manager.reset();
        if (edited != UUID())
            mcGetToolpathManager().DeleteToolpath(edited);
        if (interactive)
            utMessageBoxId(data->DoZLevelRoughing ? kZLevelRoughingFailed : kRasterRoughingFailed);
        return nullptr;
    }
    // The smart pointer takes the toolpath over before the manager is destroyed, so later early
    // returns cannot leak it.
    std::unique_ptr<mcToolpath> toolpath(manager->GetSideToolpath(triMC_SideData::sideTop, true));
    manager.reset();
    if (!toolpath)
        return nullptr;
    toolpath->SetName(data->GetName());
    // The toolpath needs its own clone because the gathered group is freed when this function
    // returns.
    toolpath->SetEntityGroup(sources ? sources->Clone() : nullptr);
    StoreRoughingParameters(QString::fromLatin1(kRoughToolpathType), toolpath.get(), *data);
    // Ownership is given up before publishing; the plain pointer then serves for showing the
    // toolpath and as the return value.
    mcToolpath* published = toolpath.release();
    PublishToolpath(published, edited);
    published->SetVisible(true, true);
    document->RedrawView(false);
    return published;
}

bool RecalculateRoughingToolpath(mcToolpath* toolpath, const mcToolpathPosData& setup, vdProgress* progress)
{
    mcRoughMachineData data;
    mcTool* tool = nullptr;
    const bool read = ReadRoughingParameters(toolpath, data, &tool);
    // Takes the tool before the result is checked, so it is freed on the failure path too.
    std::unique_ptr<mcTool> owned(tool);
    if (!read || !owned)
        return false;
    return CalculateRoughingToolpath(false, &data, &setup, owned.get(), progress) != nullptr;
}

void ReadRoughFormSettings(mcRoughMachineData& data)
{
    const QString section = QString::fromLatin1(kRoughFormSection);
    data.RoughingRasterAngle =
        utGetProfileDouble(section, QStringLiteral("RoughingRasterAngle"), data.RoughingRasterAngle);
    const bool inMM = InMM();
    double allowance = data.RoughingAllowance;
    // Written as a negated comparison so that a NaN, like zero or a negative value, is replaced by
    // the default.
    if (!(allowance > 0.0))
        allowance = inMM ? kDefaultAllowanceMM : kDefaultAllowanceInches;
    // Each unit has its own key, so an allowance saved as 1 in a millimetre job is not read as 1
    // inch; an inch job falls back to 0.04 or the record's own positive value.
    data.RoughingAllowance = utGetProfileDouble(
        section, inMM ? QStringLiteral("RoughingAllowanceMM") : QStringLiteral("RoughingAllowanceInches"), allowance);
    data.DoZLevelRoughing =
        utGetProfileBool(section, QStringLiteral("RoughingDoZlevelRoughing"), data.DoZLevelRoughing);
    data.ZLevelStrategy = utGetProfileInt(section, QStringLiteral("RoughingZlevelStrategy"), data.ZLevelStrategy);
    data.ZLevelProfile = utGetProfileInt(section, QStringLiteral("RoughingZLevelProfile"), data.ZLevelProfile);
}
