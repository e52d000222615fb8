#pragma once
// The processor time of the calling thread, for benchmarks that pair two sides in one run: a loaded machine
// stretches wall times unevenly, processor times hardly.

#include <ctime>

inline double benchThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}
