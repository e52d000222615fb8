#pragma once
// A float square root by one table lookup, for the inner loops of the tool shapes and the toolpath preview.
//
// The table holds 65536 23-bit mantissas: entry i (i < 32768) that of the square root of the float with bit
// pattern 0x40000000 | (i << 8) (values from 2 up to 4), entry 32768 + i that of 0x3F800000 | (i << 8) (values
// from 1 up to 2). A float is looked up by the lowest bit of its exponent and the 15 highest bits of its mantissa
// (bits 8 to 23 of its pattern); the result's exponent is half the input's.

#include <cmath>
#include <cstdint>
#include <cstring>

inline constexpr int kUtSqrtTableSize = 65536;

// The table. It is filled when the program starts.
extern uint32_t utSqrtTable[kUtSqrtTableSize];

// Fills the table; calling it again does no harm.
void utInitSqrtTable();

// The table square root of x. 0 for 0 and for negative numbers; infinity and NaN come back as they are, and the
// numbers below the normal range take the exact square root (the exponent halving does not hold for them).
inline float utTableSqrt(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    if (b == 0 || (b & 0x80000000u))
        return 0.0f;
    if (b >= 0x7F800000u)
        return x;
    if (b < 0x00800000u)
        return std::sqrt(x);
    const uint32_t r = ((((b + 0xC0800000u) >> 1) + 0x3F800000u) & 0x7F800000u) | utSqrtTable[(b >> 8) & 0xFFFFu];
    float result;
    std::memcpy(&result, &r, sizeof result);
    return result;
}
