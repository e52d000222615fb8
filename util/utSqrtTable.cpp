#include "util/utSqrtTable.h"

uint32_t utSqrtTable[kUtSqrtTableSize];

namespace {
uint32_t Mantissa(uint32_t pattern)
{
    float f;
    std::memcpy(&f, &pattern, sizeof f);
    const float root = std::sqrt(f);
    uint32_t r;
    std::memcpy(&r, &root, sizeof r);
    return r & 0x007FFFFFu;
}

// Fills the table before main, so that no user meets it empty.
const struct SqrtTableFiller
{
    SqrtTableFiller() { utInitSqrtTable(); }
} s_filler;
} // namespace

void utInitSqrtTable()
{
    for (uint32_t i = 0; i < 32768; ++i) {
        utSqrtTable[i] = Mantissa(0x40000000u | (i << 8));
        utSqrtTable[32768 + i] = Mantissa(0x3F800000u | (i << 8));
    }
}
