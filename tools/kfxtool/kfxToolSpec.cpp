#include "tools/kfxtool/kfxToolSpec.h"

#include "machining/mcBallNoseTool.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolData.h"
#include "machining/mcVBitTool.h"
#include "util/utUnits.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

bool ParsePositive(const QString& text, double& value)
{
    const std::string s = text.trimmed().toStdString();
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    return !s.empty() && ec == std::errc() && ptr == end && std::isfinite(value) && value > 0.0;
}

// The cutting data of a new millimetre tool in the tool database.
void FillNewToolData(mcToolData& data, double diameter, const kfxToolOverrides& o)
{
    data.m_inMM = true;
    data.m_diameter = diameter;
    data.m_stepdown = o.stepdown;
    data.m_stepover = o.stepover;
    data.m_clearStepover = o.stepover;
    data.m_feedRate = o.feed;
    data.m_plungeRate = o.plunge;
    data.m_rateUnits = MM_SEC;
    data.m_spindleSpeed = 12000;
    data.m_toolNumber = 1;
}

} // namespace

bool kfxParseToolOverride(const QStringList& args, qsizetype& i, kfxToolOverrides& overrides, QString& error)
{
    error.clear();
    const QString& a = args[i];
    double* target = nullptr;
    if (a == QLatin1String("--stepdown"))
        target = &overrides.stepdown;
    else if (a == QLatin1String("--stepover"))
        target = &overrides.stepover;
    else if (a == QLatin1String("--feed"))
        target = &overrides.feed;
    else if (a == QLatin1String("--plunge"))
        target = &overrides.plunge;
    if (!target)
        return false;
    if (i + 1 >= args.size()) {
        error = QStringLiteral("%1 needs a value").arg(a);
        return false;
    }
    if (!ParsePositive(args[++i], *target)) {
        error = QStringLiteral("%1 must be a number above 0: %2").arg(a, args[i]);
        return false;
    }
    return true;
}

std::unique_ptr<mcTool> kfxParseToolSpec(const QString& spec, const kfxToolOverrides& overrides, QString& error)
{
    const QStringList parts = spec.split(QLatin1Char(':'));
    const QString kind = parts.value(0).trimmed().toLower();
    const int expected = kind == QLatin1String("vbit") ? 3 : 2;
    double diameter = 0.0;
    if (parts.size() != expected || !ParsePositive(parts[1], diameter)) {
        error = QStringLiteral("not a tool: %1 (endmill:D, ballnose:D or vbit:D:ANGLE)").arg(spec);
        return nullptr;
    }
    mcToolData data;
    FillNewToolData(data, diameter, overrides);
    if (kind == QLatin1String("endmill"))
        return std::make_unique<mcEndMillTool>(data, 0.0, false);
    if (kind == QLatin1String("ballnose"))
        return std::make_unique<mcBallNoseTool>(data);
    if (kind == QLatin1String("vbit")) {
        double angle = 0.0;
        if (!ParsePositive(parts[2], angle) || angle >= 180.0) {
            error = QStringLiteral("a V-bit's angle lies between 0 and 180 degrees: %1").arg(parts[2]);
            return nullptr;
        }
        return std::make_unique<mcVBitTool>(angle, data);
    }
    error = QStringLiteral("not a tool kind: %1 (endmill, ballnose or vbit)").arg(parts[0]);
    return nullptr;
}

std::unique_ptr<mcTool> kfxParseToolSpec(const QString& spec, QString& error)
{
    return kfxParseToolSpec(spec, kfxToolOverrides(), error);
}

mcToolpathPosData kfxSetUpMillimetreJob()
{
    utSetInMM(true);
    mcGetMaterialBlock() = mcMaterialBlock();
    mcGetMaterialBlock().SetUnits(true, false);
    return mcToolpathPosData();
}
