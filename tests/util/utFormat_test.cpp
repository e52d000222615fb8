// Number and time texts: printf's fixed form with trailing zeros trimmed, never a locale separator.
#include "util/utFormat.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace {

struct DoubleCase
{
    double value;
    int width;
    int decimals;
    int minDecimals;
    const char* expected;
};

class FormatDoubleTest : public ::testing::TestWithParam<DoubleCase>
{
};

TEST_P(FormatDoubleTest, MatchesTable)
{
    const DoubleCase& c = GetParam();
    EXPECT_EQ(utFormatDouble(c.value, c.width, c.decimals, c.minDecimals).toStdString(), c.expected)
        << c.value << " " << c.width << "." << c.decimals << " min " << c.minDecimals;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatDoubleTest,
    ::testing::Values(
        // The documented cases.
        DoubleCase{2.5, 1, 3, 1, "2.5"}, DoubleCase{2.0, 1, 3, 1, "2.0"}, DoubleCase{2.0, 1, 3, 0, "2"},
        DoubleCase{1234.5678, 0, 2, 1, "1234.57"}, DoubleCase{2.5, 1, 3, 3, "2.500"}, DoubleCase{1e16, 1, 3, 1, "0.0"},
        // Beyond +-1e15 in both directions; exactly 1e15 still prints.
        DoubleCase{-1e16, 1, 3, 1, "0.0"}, DoubleCase{1e15, 0, 1, 1, "1000000000000000.0"},
        DoubleCase{-1e15, 0, 0, 0, "-1000000000000000"},
        // The width pads on the left and counts the whole text; a trimmed text keeps the padding it had.
        DoubleCase{2.5, 8, 3, 3, "   2.500"}, DoubleCase{2.5, 8, 3, 1, "   2.5"}, DoubleCase{-2.5, 7, 2, 2, "  -2.50"},
        // minDecimals at or above decimals keeps every digit; 0 decimals has no point to trim at.
        DoubleCase{1.0, 0, 2, 5, "1.00"}, DoubleCase{7.0, 0, 0, 0, "7"}, DoubleCase{10.0, 0, 2, 0, "10"},
        // Only trailing zeros go, and never a zero of the integer part.
        DoubleCase{100.0, 0, 3, 0, "100"}, DoubleCase{0.0, 0, 4, 0, "0"}, DoubleCase{0.1050, 0, 4, 1, "0.105"},
        // Rounding as printf does it (the stored binary value decides; 0.125 is exact and rounds to even).
        DoubleCase{0.125, 0, 2, 2, "0.12"}, DoubleCase{0.375, 0, 2, 2, "0.38"}, DoubleCase{2.675, 0, 2, 2, "2.67"},
        DoubleCase{-0.0004, 0, 3, 3, "-0.000"}, DoubleCase{0.01, 1, 10, 10, "0.0100000000"},
        // A negative minimum behaves like 0.
        DoubleCase{3.0, 0, 2, -1, "3"}));

TEST(FormatDouble, ManyDecimalsPrintTheExactBinaryValue)
{
    // printf gives every requested digit; the old fixed buffer is gone, so nothing is cut.
    const QString text = utFormatDouble(0.1, 0, 60, 60);
    EXPECT_EQ(text.toStdString(), "0.100000000000000005551115123125782702118158340454101562500000");
    EXPECT_EQ(utFormatDouble(0.1, 0, 60, 1).toStdString(), "0.1000000000000000055511151231257827021181583404541015625");
}

TEST(FormatDouble, NeverTakesTheLocaleSeparator)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "pt_PT.UTF-8"))
        GTEST_SKIP() << "the pt_PT.UTF-8 locale is not installed (scripts/setup generates it)";
    // The locale really uses a comma: printf itself would write one.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%1.1f", 2.5);
    const std::string localePrintf = buf;

    const std::string a = utFormatDouble(0.01, 1, 10, 10).toStdString();
    const std::string b = utFormatDouble(2.5, 1, 3, 1).toStdString();
    const std::string c = utFormatDouble(1234.5678, 0, 2, 1).toStdString();
    utSetInMM(false);
    const std::string d = utFormatLength(0.12345).toStdString();
    utSetInMM(true);
    std::setlocale(LC_ALL, previous.c_str());

    EXPECT_EQ(localePrintf, "2,5");
    EXPECT_EQ(a, "0.0100000000");
    EXPECT_EQ(b, "2.5");
    EXPECT_EQ(c, "1234.57");
    EXPECT_EQ(d, "0.1235");
}

TEST(FormatLength, DecimalsFollowTheJobUnits)
{
    utSetInMM(true);
    EXPECT_EQ(utFormatLength(12.0).toStdString(), "12.0");
    EXPECT_EQ(utFormatLength(0.12345).toStdString(), "0.123");
    EXPECT_EQ(utFormatLength(-3.14159).toStdString(), "-3.142");
    utSetInMM(false);
    EXPECT_EQ(utFormatLength(12.0).toStdString(), "12.0");
    EXPECT_EQ(utFormatLength(0.12345).toStdString(), "0.1235");
    EXPECT_EQ(utFormatLength(-3.14159).toStdString(), "-3.1416");
    utSetInMM(true);
}

TEST(FormatTime, HoursMinutesSeconds)
{
    const struct
    {
        int seconds;
        const char* expected;
    } cases[] = {{3725, "01:02:05"}, {0, "00:00:00"},    {360000, "100:00:00"}, {59, "00:00:59"},
                 {3599, "00:59:59"}, {3600, "01:00:00"}, {86399, "23:59:59"}};
    for (const auto& c : cases)
        EXPECT_EQ(utFormatTime(c.seconds).toStdString(), c.expected) << c.seconds;
}

} // namespace
