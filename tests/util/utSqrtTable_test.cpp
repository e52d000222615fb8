// The table square root: exact at the table's points, the entry of the 15 highest mantissa bits between them,
// within the table's resolution everywhere, and safe at the edges of the float range.
#include "util/utSqrtTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

float FromBits(uint32_t b)
{
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

uint32_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

TEST(SqrtTable, ExactAtPowersAndTablePoints)
{
    EXPECT_EQ(utTableSqrt(4.0f), 2.0f);
    EXPECT_EQ(utTableSqrt(1.0f), 1.0f);
    EXPECT_EQ(utTableSqrt(16.0f), 4.0f);
    EXPECT_EQ(utTableSqrt(0.25f), 0.5f);
    EXPECT_EQ(utTableSqrt(2.0f), std::sqrt(2.0f));
    EXPECT_EQ(utTableSqrt(8.0f), std::sqrt(8.0f));
    EXPECT_EQ(utTableSqrt(0.0f), 0.0f);
    // A float whose 8 lowest mantissa bits are 0 is a table point: the single-precision root exactly.
    for (uint32_t i = 0; i < 32768; i += 97) {
        for (uint32_t exponent : {0x3F800000u, 0x40000000u, 0x4B000000u, 0x32800000u}) {
            const float x = FromBits(exponent | (i << 8));
            ASSERT_EQ(utTableSqrt(x), std::sqrt(x)) << x;
        }
    }
}

TEST(SqrtTable, BetweenPointsTheEntryOfTheHighMantissaBits)
{
    const float point = FromBits(0x40123400u);
    for (uint32_t low : {1u, 0x7Fu, 0xFFu}) {
        const float x = FromBits(0x40123400u | low);
        EXPECT_EQ(utTableSqrt(x), utTableSqrt(point)) << x;
    }
    // Within the resolution of 15 mantissa bits over the whole range of normal floats.
    for (float x = 1e-30f; x < 1e30f; x *= 1.37f) {
        const float r = utTableSqrt(x);
        ASSERT_NEAR(r, std::sqrt(x), std::sqrt(x) * 3.1e-5f) << x;
        ASSERT_LE(r, std::sqrt(x)) << x; // the entry belongs to the smaller table point
    }
}

TEST(SqrtTable, TableHoldsTheMantissasOfBothRanges)
{
    // Entry i: [2, 4); entry 32768 + i: [1, 2).
    EXPECT_EQ(utSqrtTable[0], Bits(std::sqrt(2.0f)) & 0x7FFFFFu);
    EXPECT_EQ(utSqrtTable[32768], 0u);
    EXPECT_EQ(utSqrtTable[16384], Bits(std::sqrt(3.0f)) & 0x7FFFFFu);
    EXPECT_EQ(utSqrtTable[32768 + 16384], Bits(std::sqrt(1.5f)) & 0x7FFFFFu);
    for (int i = 0; i < kUtSqrtTableSize; ++i)
        ASSERT_LT(utSqrtTable[i], 0x800000u);
    // Filling again changes nothing.
    const uint32_t before = utSqrtTable[12345];
    utInitSqrtTable();
    EXPECT_EQ(utSqrtTable[12345], before);
}

TEST(SqrtTable, EdgesOfTheFloatRange)
{
    EXPECT_EQ(utTableSqrt(-4.0f), 0.0f);
    EXPECT_EQ(utTableSqrt(-0.0f), 0.0f);
    EXPECT_EQ(utTableSqrt(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(utTableSqrt(std::numeric_limits<float>::quiet_NaN())));
    const float tiny = std::numeric_limits<float>::denorm_min() * 1000.0f;
    EXPECT_FLOAT_EQ(utTableSqrt(tiny), std::sqrt(tiny));
    const float largest = std::numeric_limits<float>::max();
    EXPECT_NEAR(utTableSqrt(largest), std::sqrt(largest), std::sqrt(largest) * 3.1e-5f);
}

} // namespace
