/*
 * Steps a 32-bit state that wraps on overflow and returns its bits 16 to 30; seed 1 gives 41
 * first.
 */
#include "util/utRand.h"

#include <cstdint>

namespace {
uint32_t g_next = 1;
} // namespace

int utRand()
{
    g_next = g_next * 214013u + 2531011u;
    return int((g_next >> 16) & 0x7FFFu);
}

void utSRand(unsigned seed)
{
    g_next = seed;
}
