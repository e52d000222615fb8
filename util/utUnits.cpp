/*
 * Keeps one process-wide flag; its relaxed atomic access orders no other data.
 */
#include "util/utUnits.h"

#include <atomic>

namespace {
std::atomic<bool> g_inMM{true};
} // namespace

bool InMM()
{
    return g_inMM.load(std::memory_order_relaxed);
}

void utSetInMM(bool inMM)
{
    g_inMM.store(inMM, std::memory_order_relaxed);
}
