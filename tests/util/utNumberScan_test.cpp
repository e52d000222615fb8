// Reading numbers like "%lf" and "%ld" in the C locale, whatever the process's locale.
#include "util/utNumberScan.h"

#include <gtest/gtest.h>

#include <QString>

#include <climits>
#include <clocale>
#include <string>

namespace {

// The used count takes in leading white space but not the text after the number: "  -2.25x" uses 2
// blanks and 5 characters, so 7.
struct DoubleCase
{
    const char* text;
    bool ok;
    double value;
    size_t used;
};

class ScanDouble : public ::testing::TestWithParam<DoubleCase>
{
};

TEST_P(ScanDouble, ReadsTheLeadingNumber)
{
    const DoubleCase& c = GetParam();
    // A value no case produces, so that a failed read can be shown to leave the caller's variable
    // alone.
    double v = -999.0;
    size_t used = 0;
    EXPECT_EQ(utScanDouble(std::string_view(c.text), v, &used), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    } else {
        EXPECT_EQ(v, -999.0) << c.text;
    }
    double w = 0;
    // The wide overload must accept and refuse the same texts. The temporary string lives until
    // the end of the full expression, so the view on it stays valid during the call.
    EXPECT_EQ(utScanDouble(QStringView(QString::fromUtf8(c.text)), w), c.ok);
}

// An exponent without digits is left unread, so "2e" gives 2 and uses one character. Hexadecimal
// is not understood: "0x1p3" stops after its 0. A number too small for a double succeeds as zero,
// while one too large fails.
INSTANTIATE_TEST_SUITE_P(Cases, ScanDouble,
                         ::testing::Values(DoubleCase{"1.5", true, 1.5, 3}, DoubleCase{"  -2.25x", true, -2.25, 7},
                                           DoubleCase{"+.5", true, 0.5, 3}, DoubleCase{"7.", true, 7.0, 2},
                                           DoubleCase{"1e3", true, 1000, 3}, DoubleCase{"1E-2", true, 0.01, 4},
                                           DoubleCase{"2e", true, 2.0, 1}, DoubleCase{"2e+", true, 2.0, 1},
                                           DoubleCase{"1,5", true, 1.0, 1}, DoubleCase{"0x1p3", true, 0.0, 1},
                                           DoubleCase{"1e-400", true, 0.0, 6}, DoubleCase{"", false, 0, 0},
                                           DoubleCase{".", false, 0, 0}, DoubleCase{"-", false, 0, 0},
                                           DoubleCase{",5", false, 0, 0}, DoubleCase{"inf", false, 0, 0},
                                           DoubleCase{"nan", false, 0, 0}, DoubleCase{"1e400", false, 0, 0},
                                           DoubleCase{"\t\n 3", true, 3.0, 4}));

TEST(ScanLong, ReadsAndClampsWholeNumbers)
{
    long v = 0;
    EXPECT_TRUE(utScanLong(std::string_view(" -42abc"), v));
    EXPECT_EQ(v, -42);
    EXPECT_TRUE(utScanLong(std::string_view("+7"), v));
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(utScanLong(std::string_view("12.9"), v));
    EXPECT_EQ(v, 12);
    // Too many digits for a long is a success with the nearest limit, unlike the double reader,
    // which refuses 1e400.
    EXPECT_TRUE(utScanLong(std::string_view("99999999999999999999999"), v));
    EXPECT_EQ(v, LONG_MAX);
    EXPECT_TRUE(utScanLong(std::string_view("-99999999999999999999999"), v));
    EXPECT_EQ(v, LONG_MIN);
    // Exactly the lowest 64-bit value; where long has 32 bits the text is clamped, so LONG_MIN is
    // right in both cases.
    EXPECT_TRUE(utScanLong(std::string_view("-9223372036854775808"), v));
    EXPECT_EQ(v, LONG_MIN);
    // "0x" must stay last in this list, since the check after the loop looks at the value that it
    // leaves.
    for (const char* bad : {"", "-", "+", "x1", " ", "0x"}) {
        v = 5;
        EXPECT_EQ(utScanLong(std::string_view(bad), v), std::string(bad) == "0x") << bad;
    }
    EXPECT_EQ(v, 0); // "0x" reads its 0
}

TEST(ScanDouble, CommaLocaleChangesNothing)
{
    // Copied into a string because the returned pointer may refer to storage that the next
    // setlocale call changes.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "pt_PT.UTF-8"))
        GTEST_SKIP() << "the pt_PT.UTF-8 locale is not installed (scripts/setup generates it)";
    double point = 0, comma = 0;
    const bool okPoint = utScanDouble(std::string_view("3.25"), point);
    const bool okComma = utScanDouble(std::string_view("3,25"), comma);
    // The results are kept in variables and the locale is put back first, so that the checks and
    // their messages run under the usual locale.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_TRUE(okPoint);
    EXPECT_EQ(point, 3.25);
    EXPECT_TRUE(okComma);
    // Portuguese writes the decimal point as a comma, yet the scan stops there: "3,25" reads as 3.
    EXPECT_EQ(comma, 3.0);
}

} // namespace
