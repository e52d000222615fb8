#include "machining/mcDefaultTolerance.h"

#include "util/utProfile.h"

#include <gtest/gtest.h>

// The defaults load once per run, so the whole life of the process-wide values is one test.
TEST(mcDefaultTolerance, LoadSetResetAndCompare)
{
    const QString section = QStringLiteral("Toolpaths");
    // Stored values: one in range, one above the maximum; the V-bit key is missing.
    utWriteProfileDouble(section, QStringLiteral("DefaultInchTolerance3d"), 0.001);
    utWriteProfileDouble(section, QStringLiteral("DefaultInchTolerance2d"), 0.5);

    // Another kind gives the base value, also before anything is loaded.
    EXPECT_EQ(GetDefaultTolerance(false, 5), 0.00039370078740000005);
    EXPECT_EQ(GetDefaultTolerance(true, 5), 0.00039370078740000005 * 25.4);
    EXPECT_NEAR(GetDefaultTolerance(true, -1), 0.01, 1e-12);

    EXPECT_EQ(GetDefaultTolerance(false, 0), 0.001);
    EXPECT_EQ(GetDefaultTolerance(false, 1), 0.02);
    // The missing key keeps the exact base value.
    EXPECT_EQ(GetDefaultTolerance(false, 2), kDefaultToleranceBase);

    // Loading happened once: later changes of the store are not read back.
    utWriteProfileDouble(section, QStringLiteral("DefaultInchTolerance3d"), 0.002);
    EXPECT_EQ(GetDefaultTolerance(false, 0), 0.001);

    struct SetCase
    {
        double value;
        bool inMM;
        int kind;
        bool result;
        double inches;
    };
    const SetCase cases[] = {
        {1.0, true, 1, false, 0.02},         // clamped high
        {0.00001, false, 0, false, 0.00004}, // clamped low
        {0.005, false, 2, true, 0.005},      // in range
        {0.0254, true, 0, true, 0.0254 * 0.03937007874},
        {0.02, false, 1, true, 0.02}, // the bounds are valid
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SetDefaultTolerance(c.value, c.inMM, false, c.kind), c.result);
        EXPECT_EQ(GetDefaultTolerance(false, c.kind), c.inches);
    }
    EXPECT_EQ(GetDefaultTolerance(true, 1), 0.02 * 25.4);
    EXPECT_DOUBLE_EQ(GetDefaultTolerance(true, 1), 0.508);

    // A kind outside 0 .. 2 changes nothing.
    EXPECT_FALSE(SetDefaultTolerance(0.001, false, true, 3));
    EXPECT_FALSE(utProfileDoubleExists(section, QStringLiteral("DefaultInchToleranceKerfix")));

    // Saving writes the key as text with ten decimals.
    EXPECT_TRUE(SetDefaultTolerance(0.0015, false, true, 2));
    EXPECT_EQ(utGetProfileString(section, QStringLiteral("DefaultInchToleranceKerfix"), QString()),
              QStringLiteral("0.0015000000"));

    ResetDefaultTolerances();
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_EQ(GetDefaultTolerance(false, kind), kDefaultToleranceBase);
    EXPECT_EQ(utGetProfileString(section, QStringLiteral("DefaultInchTolerance3d"), QString()),
              QStringLiteral("0.0003937008"));
    EXPECT_EQ(utGetProfileString(section, QStringLiteral("DefaultInchTolerance2d"), QString()),
              QStringLiteral("0.0003937008"));

    // Within 1% of the base value (0.01 mm) is the default.
    EXPECT_FALSE(ToleranceDiffersFromDefault(0.01, true));
    EXPECT_FALSE(ToleranceDiffersFromDefault(0.0100999, true));
    EXPECT_TRUE(ToleranceDiffersFromDefault(0.0102, true));
    EXPECT_TRUE(ToleranceDiffersFromDefault(0.0098, true));
    EXPECT_FALSE(ToleranceDiffersFromDefault(kDefaultToleranceBase, false));
    EXPECT_TRUE(ToleranceDiffersFromDefault(0.01, false));
}
