// The machining-time estimate: move times by rate units, the summary settings with their loading limits, the
// scale factor that rapid moves escape, whole seconds and the saturation of huge times.

#include "strategies/ToolpathTime.h"
#include "tests/strategies_save/SaveTestSupport.h"
#include "util/utFormat.h"
#include "util/utProfile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the estimate from the bottom up: the time of one move, the loading and saving of the
// settings, whole toolpaths, and the limit for huge results. The settings and their loaded flag
// are shared by the whole process. UseSettings fills them directly and bypasses the profile,
// whereas the loading tests write this profile section and clear the flag. ClearSettings keeps
// stored values from leaking into other tests.
const QString kSection = QStringLiteral("ToolpathSummaryForm");

// After this, loading yields the defaults, as the first case of SettingsLoadWithTheirLimits shows.
void ClearSettings()
{
    for (const char* key : {"RapidRate", "RapidUnits", "ScaleFactor"})
        utWriteProfileString(kSection, QString::fromLatin1(key), QString());
}

// The loaded flag has to be set as well; with it off, the next estimate would load the profile and
// replace these values.
void UseSettings(double rapid, int units, double scale)
{
    ToolpathTimeSettings& s = GetToolpathTimeSettings();
    s.rapidRate = rapid;
    s.rapidUnits = units;
    s.scaleFactor = scale;
    SetTimeSummarySettingsLoaded(true);
}

TEST(ToolpathTime, MoveTimeByUnitCode)
{
    // The distance is in millimetres or inches as inMM says, while the unit of the rate depends on
    // code alone. For 10 feet/min: 10 * 304.8 / 60 = 50.8 mm/s, so 50.8 mm take 1 s. For the last
    // case: 6 mm / 0.0001 mm/min = 60000 min = 3600000 s.
    struct Case
    {
        double distance;
        bool inMM;
        double rate;
        int code;
        double seconds;
    } cases[] = {
        {1000.0, true, 1000.0, 1, 60.0}, // mm/min
        {100.0, true, 50.0, 0, 2.0},     // mm/s
        {1000.0, true, 1.0, 2, 60.0},    // m/min
        {25.4, true, 1.0, 3, 1.0},       // inches/s
        {25.4, true, 60.0, 4, 1.0},      // inches/min
        {50.8, true, 10.0, 5, 1.0},      // 10 feet/min = 50.8 mm/s
        {1.0, false, 25.4, 0, 1.0},      // an inch distance is made millimetres first
        {100.0, true, 50.0, 6, 2.0},     // a code beyond 5 is mm/s
        {100.0, true, 50.0, -1, 2.0},    // and so is a negative one
        {1.0, true, 0.0, 0, 10000.0},    // no rate counts as 0.0001
        {1.0, true, -7.0, 0, 10000.0},   // and so does a negative one
        {6.0, true, 0.0, 1, 3600000.0},  // 0.0001 in the tool's units (mm/min)
    };
    // The tolerance grows with the expected value, since the results range from 1 s to 3600000 s.
    for (const Case& c : cases)
        EXPECT_NEAR(GetMoveTime(c.distance, c.inMM, c.rate, c.code), c.seconds, c.seconds * 1e-12)
            << c.distance << " at " << c.rate << " code " << c.code;
}

TEST(ToolpathTime, SettingsLoadWithTheirLimits)
{
    // Text rather than numbers, so that a null pointer can mean that the key is not written at
    // all.
    struct Case
    {
        const char* rapid;
        const char* units;
        const char* scale;
        double wantRapid;
        int wantUnits;
        double wantScale;
    } cases[] = {
        {nullptr, nullptr, nullptr, 100.0, 0, 2.0}, // defaults
        {"-3", "7", "0.5", 100.0, 0, 1.0},          // negative rate, unit beyond 5, scale below 1
        {"0", "-1", "1", 0.0, 0, 1.0},              // a rate of 0 stays 0
        {"250.5", "5", "3.25", 250.5, 5, 3.25},
    };
    for (const Case& c : cases) {
        // Without this, a key that a case leaves out would keep the value of the case before.
        ClearSettings();
        if (c.rapid)
            utWriteProfileString(kSection, QStringLiteral("RapidRate"), QString::fromLatin1(c.rapid));
        if (c.units)
            utWriteProfileInt(kSection, QStringLiteral("RapidUnits"), QString::fromLatin1(c.units).toInt());
        if (c.scale)
            utWriteProfileString(kSection, QStringLiteral("ScaleFactor"), QString::fromLatin1(c.scale));
        // Turned off so that the check after loading shows that LoadTimeSummarySettings itself
        // sets the flag.
        SetTimeSummarySettingsLoaded(false);
        LoadTimeSummarySettings();
        EXPECT_TRUE(AreTimeSummarySettingsLoaded());
        const ToolpathTimeSettings& s = GetToolpathTimeSettings();
        EXPECT_DOUBLE_EQ(s.rapidRate, c.wantRapid) << (c.rapid ? c.rapid : "none");
        EXPECT_EQ(s.rapidUnits, c.wantUnits) << (c.units ? c.units : "none");
        EXPECT_DOUBLE_EQ(s.scaleFactor, c.wantScale) << (c.scale ? c.scale : "none");
    }
    // Saving writes what loading reads back.
    UseSettings(80.0, 1, 1.5);
    SaveTimeSummarySettings();
    // Different values in memory, so the ones checked below must have come from the profile.
    UseSettings(1.0, 0, 1.0);
    LoadTimeSummarySettings();
    EXPECT_DOUBLE_EQ(GetToolpathTimeSettings().rapidRate, 80.0);
    EXPECT_EQ(GetToolpathTimeSettings().rapidUnits, 1);
    EXPECT_DOUBLE_EQ(GetToolpathTimeSettings().scaleFactor, 1.5);
    ClearSettings();
}

TEST(ToolpathTime, TheFirstEstimateLoadsTheSettings)
{
    ClearSettings();
    utWriteProfileString(kSection, QStringLiteral("ScaleFactor"), QStringLiteral("3"));
    SetTimeSummarySettingsLoaded(false);
    SetTestJob(true, 2000, 100, 10);
    // 1000 mm at 1000 mm/min: 60 s, times the stored scale 3.
    auto t = MakeTestToolpath(QStringLiteral("A"), {{MT_FEED, 1000, 0, 20}});
    // The estimate finds the flag off and loads the settings itself; with the default scale of 2
    // the result would be 120.
    EXPECT_EQ(EstimateToolpathTime(t.get()), 180);
    EXPECT_TRUE(AreTimeSummarySettingsLoaded());
    ClearSettings();
}

TEST(ToolpathTime, EstimateScalesCuttingButNotRapidMoves)
{
    SetTestJob(true, 2000, 2000, 10);
    // Each case is a toolpath from home (0, 0, 20) with the expected whole seconds. The retract
    // case climbs 500 mm at 100 mm/s, 5 s, and is scaled to 10. The inch case is 10 * 25.4 = 254
    // mm at 254 mm/min, 60 s, scaled to 120. Where the rapid rate is 0, the substitute is 50 mm/s
    // even though the unit code is 4: 500 / 50 = 10 s.
    struct Case
    {
        const char* what;
        std::vector<TestMove> moves;
        TestTool tool;
        bool inMM;
        // Given as rapid rate, unit code and scale factor.
        ToolpathTimeSettings settings;
        // Fractions are dropped twice. Feeding 5 mm at 600 mm/min takes 0.5 s, cut to 0; the rapid
        // move of 55 mm adds 0.55 s, and that sum is cut to 0 again. Adding first would give 1.05
        // s and a result of 1.
        int seconds;
    } cases[] = {
        {"1000 mm of feed at 1000 mm/min, scale 2", {{MT_FEED, 1000, 0, 20}}, TestTool(), true, {100, 0, 2}, 120},
        {"plus 500 mm of rapid at 100 mm/s, not scaled",
         {{MT_FEED, 1000, 0, 20}, {MT_RAPID, 500, 0, 20}},
         TestTool(),
         true,
         {100, 0, 2},
         125},
        {"retract moves at the rapid rate are scaled", {{MT_RETRACT, 0, 0, 520}}, TestTool(), true, {100, 0, 2}, 10},
        {"plunge at the plunge rate (300 mm/min)", {{MT_PLUNGE, 0, 0, -280}}, TestTool(), true, {100, 0, 1}, 60},
        {"a rapid rate of 0 estimates at 50 mm/s", {{MT_RAPID, 500, 0, 20}}, TestTool(), true, {0, 4, 2}, 10},
        {"rapid units apply to rapid moves (6 m/min)", {{MT_RAPID, 500, 0, 20}}, TestTool(), true, {6, 2, 2}, 5},
        {"an inch toolpath's distances are made millimetres",
         {{MT_FEED, 10, 0, 20}},
         TestTool{1, 0.25, 254, 100, MM_MIN, "Inch", false},
         false,
         {100, 0, 2},
         120},
        {"59.9 s of scaled cutting is 59 s", {{MT_FEED, 599, 0, 20}}, TestTool{1, 6, 600}, true, {100, 0, 1}, 59},
        {"cutting is cut to whole seconds before the rapid time is added",
         {{MT_FEED, 5, 0, 20}, {MT_RAPID, 55, 0, 20}},
         TestTool{1, 6, 600},
         true,
         {100, 0, 1},
         0},
        {"10 feet/min feed is 50.8 mm/s",
         {{MT_FEED, 508, 0, 20}},
         TestTool{1, 6, 10, 10, FEET_MIN},
         true,
         {100, 0, 1},
         10},
    };
    for (const Case& c : cases) {
        auto t = MakeTestToolpath(QStringLiteral("T"), c.moves, c.tool, c.inMM);
        // Set anew for every case, because the settings are shared and the cases differ in rate,
        // units and scale.
        UseSettings(c.settings.rapidRate, c.settings.rapidUnits, c.settings.scaleFactor);
        EXPECT_EQ(EstimateToolpathTime(t.get()), c.seconds) << c.what;
    }
    // A null toolpath is allowed and takes no time.
    EXPECT_EQ(EstimateToolpathTime(nullptr), 0);
}

TEST(ToolpathTime, HugeTimesSaturate)
{
    SetTestJob(true, 200000, 100, 10);
    UseSettings(100, 0, 2);
    // 100 m of feed at a rate of 0 mm/min: 6e10 s scaled to 1.2e11, far beyond an int.
    auto t = MakeTestToolpath(QStringLiteral("Slow"), {{MT_FEED, 100000, 0, 20}}, TestTool{1, 6, 0, 0, MM_MIN});
    // EstimateToolpathSeconds returns the unlimited floating-point value; the limit is applied in
    // the step to whole seconds, which the next check covers.
    EXPECT_GT(EstimateToolpathSeconds(t.get()), 1e11);
    EXPECT_EQ(EstimateToolpathTime(t.get()), kMaxMachiningSeconds);
    // The limit is 596523 * 3600 + 14 * 60 + 7 = 2147483647 s, the largest 32-bit int. Hours are
    // not carried over into days.
    EXPECT_EQ(utFormatTime(EstimateToolpathTime(t.get())).toStdString(), "596523:14:07");
    // A time just below the limit is kept as it is.
    EXPECT_EQ(SaturateMachiningSeconds(2147483646.0), 2147483646);
    EXPECT_EQ(SaturateMachiningSeconds(2147483647.5), kMaxMachiningSeconds);
    // NaN fails every ordered comparison, so a plain test for too large would let it through to
    // the int conversion, which is undefined for it.
    EXPECT_EQ(SaturateMachiningSeconds(std::nan("")), kMaxMachiningSeconds);
    // Negative times are raised to 0, so the result stays between 0 and the limit.
    EXPECT_EQ(SaturateMachiningSeconds(-1.0), 0);
}

} // namespace
