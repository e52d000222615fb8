/*
 * Estimates how long a toolpath takes to machine from its move lengths, the tool's rates and the
 * rapid settings. MachiningTimeOf and EstimateToolpathTime both go through
 * EstimateToolpathSeconds, which loads the settings on first need and turns lengths into seconds
 * with GetMoveTime. The settings and their loaded flag sit in one static state, so clearing the
 * flag makes the next estimate read the profile again and drop unsaved changes.
 */
#include "strategies/ToolpathTime.h"

#include "machining/mcTool.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathHost.h"
#include "util/utProfile.h"

#include <cmath>

namespace {

struct TimeState
{
    ToolpathTimeSettings settings;
    bool loaded = false;
};

TimeState& State()
{
    static TimeState state;
    return state;
}

QString Section()
{
    return QString::fromLatin1(kToolpathSummarySection);
}

} // namespace

// The codes 0 to 5 must agree with the cases of GetMoveTime and with the range check in
// LoadTimeSummarySettings.
QString RateUnitsText(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("mm/seg");
    case 1:
        return QStringLiteral("mm/min");
    case 2:
        return QStringLiteral("m/min");
    case 3:
        return QStringLiteral("polegadas/seg");
    case 4:
        return QStringLiteral("polegadas/min");
    case 5:
        return QStringLiteral("pés/min");
    default:
        return QString();
    }
}

double GetMoveTime(double distance, bool inMM, double rate, int code)
{
    // Avoids a division by zero and catches NaN: 10 mm at rate 0 takes 100000 seconds with code 0.
    if (!(rate > 0.0))
        rate = 0.0001;
    if (!inMM)
        distance *= 25.4;
    // The rate in millimetres per unit time; per-minute rates give minutes, made seconds last, so that whole
    // minutes stay whole.
    double millimetres = 1.0;
    bool perMinute = false;
    switch (code) {
    case 1:
        perMinute = true;
        break;
    case 2:
        millimetres = 1000.0;
        perMinute = true;
        break;
    case 3:
        millimetres = 25.4;
        break;
    case 4:
        millimetres = 25.4;
        perMinute = true;
        break;
    case 5:
        millimetres = 12.0 * 25.4;
        perMinute = true;
        break;
    default:
        break;
    }
    // Example: 10 inches have become 254 mm; at rate 20 with code 4 that is 254 / 508 = 0.5
    // minutes, so 30 seconds.
    const double time = distance / (rate * millimetres);
    return perMinute ? time * 60.0 : time;
}

ToolpathTimeSettings& GetToolpathTimeSettings()
{
    return State().settings;
}

void LoadTimeSummarySettings()
{
    TimeState& s = State();
    const QString section = Section();
    double rate = utGetProfileDouble(section, QStringLiteral("RapidRate"), 100.0);
    // A rate of 0 passes and is replaced at estimating time, not here.
    if (rate < 0.0)
        rate = 100.0;
    int units = utGetProfileInt(section, QStringLiteral("RapidUnits"), 0);
    if (units < 0 || units > 5)
        units = 0;
    double scale = utGetProfileDouble(section, QStringLiteral("ScaleFactor"), 2.0);
    if (!(scale >= 1.0))
        scale = 1.0;
    s.settings.rapidRate = rate;
    s.settings.rapidUnits = units;
    s.settings.scaleFactor = scale;
    s.loaded = true;
}

void SaveTimeSummarySettings()
{
    const ToolpathTimeSettings& t = State().settings;
    const QString section = Section();
    utWriteProfileDouble(section, QStringLiteral("RapidRate"), t.rapidRate);
    utWriteProfileInt(section, QStringLiteral("RapidUnits"), t.rapidUnits);
    utWriteProfileDouble(section, QStringLiteral("ScaleFactor"), t.scaleFactor);
}

bool AreTimeSummarySettingsLoaded()
{
    return State().loaded;
}

void SetTimeSummarySettingsLoaded(bool loaded)
{
    State().loaded = loaded;
}

double EstimateToolpathSeconds(mcToolpath* toolpath)
{
    if (!toolpath)
        return 0.0;
    if (!State().loaded)
        LoadTimeSummarySettings();
    const ToolpathTimeSettings& settings = State().settings;
    const mcMoveStatistics& stats = toolpath->GetMoveStatistics();
    const bool inMM = toolpath->GetPosData().m_inMM;
    double feedRate = 0.0, plungeRate = 0.0;
    int units = 0;
    // Without a tool both rates stay 0 and GetMoveTime falls back to 0.0001, so the estimate
    // becomes very long instead of failing.
    if (const mcTool* tool = toolpath->GetTool()) {
        const mcToolData& data = tool->GetToolData();
        feedRate = data.m_feedRate;
        plungeRate = data.m_plungeRate;
        units = int(data.m_rateUnits);
    }
    double rapidRate = settings.rapidRate;
    int rapidUnits = settings.rapidUnits;
    // Replaces the local copies, so the stored settings keep their 0.
    if (!(rapidRate > 0.0)) {
        rapidRate = 50.0;
        rapidUnits = 0;
    }
    // Retracts run at the rapid rate but count as cutting time, so the scale factor applies to
    // them.
    double t = GetMoveTime(stats.m_feedLength, inMM, feedRate, units) +
               GetMoveTime(stats.m_plungeLength, inMM, plungeRate, units) +
               GetMoveTime(stats.m_retractLength, inMM, rapidRate, rapidUnits);
    // Whole seconds of the scaled cutting time; rapid moves are not scaled.
    t = std::trunc(t * settings.scaleFactor);
    // With 10.6 s of cutting, factor 2 and 3.5 s of rapids, 21.2 is cut to 21 and then 24.5 to 24.
    return std::trunc(t + GetMoveTime(stats.m_rapidLength, inMM, rapidRate, rapidUnits));
}

int SaturateMachiningSeconds(double seconds)
{
    // NaN and large values must be caught before the cast, because converting them to int is
    // undefined. NaN counts as the maximum; 59.9 becomes 59.
    if (std::isnan(seconds) || seconds >= double(kMaxMachiningSeconds))
        return kMaxMachiningSeconds;
    if (seconds <= 0.0)
        return 0;
    return int(seconds);
}

int EstimateToolpathTime(mcToolpath* toolpath)
{
    return SaturateMachiningSeconds(EstimateToolpathSeconds(toolpath));
}

int MachiningTimeOf(mcToolpath* toolpath)
{
    if (!toolpath)
        return 0;
    // The toolpath's cached time is refreshed through the program's host; the time shown is the estimate itself,
    // so that a host that does not estimate yet cannot show a wrong time.
    if (mcGetToolpathHost())
        toolpath->GetMachiningTime(true);
    return EstimateToolpathTime(toolpath);
}
