/*
 * Checks that the application defaults agree in two places: the values the getters return and the
 * entries in the profile file. Tests either write entries and call LoadAppDefaults, or call
 * setters and ResetAppDefaults, then read both sides. The settings file, the loaded values, the
 * material block's units and the subsystem hooks outlive a single test, so the fixture resets the
 * first three and tests that install hooks remove them again. Tolerances depend on the units too:
 * they are given and read in job units but stored in inches.
 */
#include "app/KorvaneAppDefaults.h"
#include "app/KorvaneSubsystemHooks.h"
#include "machining/mcMaterialBlock.h"
#include "util/utProfile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

namespace {

// Every case starts from a fresh program with an empty settings file.
class AppDefaults : public ::testing::Test
{
protected:
    // The last call puts the job in millimetres, which the tolerance tests count on until they
    // switch to inches themselves.
    void SetUp() override
    {
        QFile::remove(utProfileFileName());
        ForgetAppDefaults();
        mcGetMaterialBlock().SetUnits(true, false);
    }

    // Reads the file through QSettings rather than the profile functions, so a key is listed only
    // if it was really written, not because a getter supplied a default.
    static QStringList StoredKeys()
    {
        QSettings settings(utProfileFileName(), QSettings::IniFormat);
        return settings.allKeys();
    }
};

// Keeps the colour pairs in call order, so a test can check both how often the view was told and
// what it was told last.
struct RecordingHooks : KorvaneSubsystemHooks
{
    void Set3dViewBackgroundColours(COLORREF top, COLORREF bottom) override { colours.emplace_back(top, bottom); }
    std::vector<std::pair<COLORREF, COLORREF>> colours;
};

TEST_F(AppDefaults, FirstStartWritesBackExactlyTheFiveKeys)
{
    RecordingHooks hooks;
    // Installed before loading because the load itself reports the colours. The hooks object is
    // local, so it has to be detached before the test returns.
    KorvaneSetSubsystemHooks(&hooks);
    LoadAppDefaults();
    KorvaneSetSubsystemHooks(nullptr);

    QStringList keys = StoredKeys();
    // Sorted so that the comparison does not depend on the order in which QSettings lists the
    // keys.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"appdefaults/3dviewbottomshadedbackgroundcolour", "appdefaults/3dviewdraworigin",
                                 "appdefaults/3dviewtopshadedbackgroundcolour", "appdefaults/3dviewuseshadedbackground",
                                 "appdefaults/usetabletdriver"}));
    EXPECT_FALSE(Get3dViewDrawOrigin());
    EXPECT_TRUE(GetUseTabletDriver());
    // The fallback of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(utGetProfileInt("AppDefaults", "3dViewDrawOrigin", -1), 0);
    EXPECT_EQ(utGetProfileInt("AppDefaults", "UseTabletDriver", -1), 1);
    // A COLORREF holds blue in its high byte: 16757940 is 0xFFB4B4, or RGB(180, 180, 255), and
    // 16769762 is 0xFFE2E2, or RGB(226, 226, 255).
    EXPECT_EQ(utGetProfileInt("AppDefaults", "3dViewTopShadedBackgroundColour", -1), 16757940);
    EXPECT_EQ(utGetProfileInt("AppDefaults", "3dViewBottomShadedBackgroundColour", -1), 16769762);
    // Everything else keeps its value before loading.
    EXPECT_TRUE(GetRecalcFeedratesWhenChangeUnits());
    EXPECT_FALSE(GetWindowPreserveTabLayout());
    EXPECT_TRUE(GetWindowShowSplashScreen());
    EXPECT_TRUE(GetSwapTo3dWhenCalcToolpath());
    EXPECT_TRUE(GetCreate2dToolpathPreviews());
    EXPECT_EQ(Get2dToolpathPreviewSolidColour(), 16763080u);
    EXPECT_FALSE(GetToolpathOpsVisibleWithPreview());
    EXPECT_EQ(GetToolpathGeometryFixingTimeout(), 60);
    EXPECT_TRUE(Get3dViewUseShadedBackground());
    // The 3D view paints with the loaded colours.
    ASSERT_EQ(hooks.colours.size(), 1u);
    EXPECT_EQ(hooks.colours[0], std::make_pair(COLORREF(16757940), COLORREF(16769762)));
}

TEST_F(AppDefaults, StoredValuesLoadAsTheyStand)
{
    utWriteProfileInt("AppDefaults", "ToolpathGeometryFixingTimeout", 300);
    utWriteProfileInt("AppDefaults", "WindowShowSplashScreen", 0);
    utWriteProfileInt("AppDefaults", "2dToolpathPreviewSolidColour", 255);
    utWriteProfileInt("AppDefaults", "3dViewDrawOrigin", 1);
    utWriteProfileInt("AppDefaults", "UseTabletDriver", 0);
    utWriteProfileString("AppDefaults", "SwapTo3dWhenCalcToolpath", "not a number");
    LoadAppDefaults();
    EXPECT_EQ(GetToolpathGeometryFixingTimeout(), 300);
    EXPECT_FALSE(GetWindowShowSplashScreen());
    EXPECT_EQ(Get2dToolpathPreviewSolidColour(), 255u);
    EXPECT_TRUE(Get3dViewDrawOrigin());
    EXPECT_FALSE(GetUseTabletDriver());
    EXPECT_TRUE(GetSwapTo3dWhenCalcToolpath()); // an unreadable value gives the default
    // A timeout far outside the setter's range is not clamped on loading.
    utWriteProfileInt("AppDefaults", "ToolpathGeometryFixingTimeout", 5);
    // Loading again without ForgetAppDefaults still picks up the changed entry.
    LoadAppDefaults();
    EXPECT_EQ(GetToolpathGeometryFixingTimeout(), 5);
}

TEST_F(AppDefaults, TimeoutSetterClamps)
{
    // The two ends behave differently: 14 is raised to the minimum of 15, but 601 falls back to
    // the default of 60 instead of stopping at 600.
    const struct
    {
        int in;
        int stored;
    } cases[] = {{5, 15}, {14, 15}, {15, 15}, {300, 300}, {600, 600}, {601, 60}, {900, 60}};
    for (const auto& c : cases) {
        SetToolpathGeometryFixingTimeoutDefault(c.in);
        EXPECT_EQ(GetToolpathGeometryFixingTimeout(), c.stored) << c.in;
        EXPECT_EQ(utGetProfileInt("AppDefaults", "ToolpathGeometryFixingTimeout", -1), c.stored) << c.in;
    }
}

TEST_F(AppDefaults, TolerancesInJobUnitsStoredInInches)
{
    // Millimetre job.
    EXPECT_TRUE(Set2dToolpathTolerance(0.01));
    // 0.01 / 25.4 = 0.000393700787..., written with ten decimals. Reading that text back would
    // give about 0.01000000032, outside the 1e-12 allowed below, so the getter must return the
    // unrounded value.
    EXPECT_EQ(utGetProfileString("Toolpaths", "DefaultInchTolerance2d", QString()), QStringLiteral("0.0003937008"));
    EXPECT_NEAR(Get2dToolpathTolerance(), 0.01, 1e-12);
    EXPECT_FALSE(SetKerfixToolpathTolerance(0.0001)); // 0.0000039 inch: raised to the least
    EXPECT_NEAR(GetKerfixToolpathTolerance(), 0.00004 * 25.4, 1e-12);

    mcGetMaterialBlock().SetUnits(false, false);
    // In an inch job no conversion applies: 1.0 exceeds the maximum of 0.02, so the maximum is
    // kept and false reports the change.
    EXPECT_FALSE(Set3dToolpathTolerance(1.0));
    EXPECT_EQ(Get3dToolpathTolerance(), 0.02);
    EXPECT_EQ(utGetProfileString("Toolpaths", "DefaultInchTolerance3d", QString()), QStringLiteral("0.0200000000"));
    EXPECT_TRUE(Set3dToolpathTolerance(0.001));
    EXPECT_EQ(Get3dToolpathTolerance(), 0.001);
}

TEST_F(AppDefaults, ResetRestoresTheFactoryValuesAndWritesThem)
{
    RecordingHooks hooks;
    KorvaneSetSubsystemHooks(&hooks);
    LoadAppDefaults(); // a first start: the tablet flag loads as true
    ASSERT_TRUE(GetUseTabletDriver());
    SetWindowPreserveViewLayout(true);
    SetCreate2dToolpathPreviews(false);
    Set3dViewTopShadedBackgroundColour(1);
    SetToolpathGeometryFixingTimeoutDefault(200);
    mcGetMaterialBlock().SetUnits(false, false);
    Set2dToolpathTolerance(0.015);
    // Drops the pairs recorded by the load and the colour setter, so what is checked at the end
    // comes from the reset.
    hooks.colours.clear();

    ResetAppDefaults();
    KorvaneSetSubsystemHooks(nullptr);
    // The reset value differs from the first-start value: loading without an entry gives true,
    // resetting gives false.
    EXPECT_FALSE(GetUseTabletDriver());
    EXPECT_EQ(utGetProfileInt("AppDefaults", "UseTabletDriver", -1), 0);
    EXPECT_FALSE(GetWindowPreserveViewLayout());
    EXPECT_EQ(utGetProfileInt("AppDefaults", "WindowPreserveViewLayout", -1), 0);
    EXPECT_TRUE(GetCreate2dToolpathPreviews());
    // Neither a first load nor the setters above write this entry or the next, so finding them
    // shows that the reset wrote them.
    EXPECT_EQ(utGetProfileInt("AppDefaults", "WindowShowSplashScreen", -1), 1);
    EXPECT_EQ(utGetProfileInt("AppDefaults", "2dToolpathPreviewSolidColour", -1), 16763080);
    EXPECT_EQ(GetToolpathGeometryFixingTimeout(), 60);
    EXPECT_EQ(utGetProfileInt("AppDefaults", "ToolpathGeometryFixingTimeout", -1), 60);
    EXPECT_FALSE(Get3dViewDrawOrigin());
    EXPECT_EQ(Get3dViewTopShadedBackgroundColour(), 16757940u);
    // The factory tolerance is 0.01 mm, read here in inches because the job was switched above.
    EXPECT_NEAR(Get2dToolpathTolerance(), 0.0003937007874, 1e-15);
    EXPECT_EQ(utGetProfileString("Toolpaths", "DefaultInchToleranceKerfix", QString()), QStringLiteral("0.0003937008"));
    // The feed-rate flag is reset in memory only.
    EXPECT_FALSE(utProfileIntExists("AppDefaults", "RecalcFeedratesWhenChangeUnits"));
    ASSERT_FALSE(hooks.colours.empty());
    EXPECT_EQ(hooks.colours.back(), std::make_pair(COLORREF(16757940), COLORREF(16769762)));
}

} // namespace
