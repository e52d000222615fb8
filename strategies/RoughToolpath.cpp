#include "strategies/RoughToolpath.h"

#include "machining/mcDefaultTolerance.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "strategies/StrategyRecord.h"
#include "util/utParameterList.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

#include <algorithm>
#include <memory>

namespace {

// Below this size in both X and Y a block is small: 75 mm, 3 inches.
constexpr double kSmallBlockMM = 75.0;
constexpr double kSmallBlockInches = 3.0;
constexpr double kSmallBlockToleranceDivisor = 5.0;
// The allowance of a new form when the record has none: 1 mm or 0.04 inch.
constexpr double kDefaultAllowanceMM = 1.0;
constexpr double kDefaultAllowanceInches = 0.04;

} // namespace

double RoughingTolerance(double blockWidth, double blockHeight, bool inMM)
{
    const double tolerance = GetDefaultTolerance(inMM, 0);
    const double small = inMM ? kSmallBlockMM : kSmallBlockInches;
    return blockWidth < small && blockHeight < small ? tolerance / kSmallBlockToleranceDivisor : tolerance;
}

double RoughingModelAllowance(double roughingAllowance, double tolerance)
{
    return std::max(roughingAllowance, 2.0 * tolerance);
}

bool StoreRoughingParameters(const QString& toolpathType, mcToolpath* toolpath, mcRoughMachineData& data)
{
    return StoreParameterSetRecord(toolpath, data, kRoughEditingDialog, toolpathType);
}

bool ReadRoughingParameters(mcToolpath* toolpath, mcRoughMachineData& data, mcTool** tool)
{
    return ReadParameterSetRecord(toolpath, data, tool);
}

void ReadRoughFormSettings(mcRoughMachineData& data)
{
    const QString section = QString::fromLatin1(kRoughFormSection);
    data.RoughingRasterAngle =
        utGetProfileDouble(section, QStringLiteral("RoughingRasterAngle"), data.RoughingRasterAngle);
    const bool inMM = InMM();
    double allowance = data.RoughingAllowance;
    if (!(allowance > 0.0))
        allowance = inMM ? kDefaultAllowanceMM : kDefaultAllowanceInches;
    data.RoughingAllowance = utGetProfileDouble(
        section, inMM ? QStringLiteral("RoughingAllowanceMM") : QStringLiteral("RoughingAllowanceInches"), allowance);
    data.DoZLevelRoughing =
        utGetProfileBool(section, QStringLiteral("RoughingDoZlevelRoughing"), data.DoZLevelRoughing);
    data.ZLevelStrategy = utGetProfileInt(section, QStringLiteral("RoughingZlevelStrategy"), data.ZLevelStrategy);
    data.ZLevelProfile = utGetProfileInt(section, QStringLiteral("RoughingZLevelProfile"), data.ZLevelProfile);
}
