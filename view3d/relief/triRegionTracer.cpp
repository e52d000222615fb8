/*
 * Keeps the single, unowned tracer pointer that roughing fetches, null until one is installed.
 */
#include "view3d/relief/triRegionTracer.h"

namespace {
triRegionTracer* g_tracer = nullptr;
} // namespace

triRegionTracer::~triRegionTracer() = default;

void triSetRegionTracer(triRegionTracer* tracer)
{
    g_tracer = tracer;
}

triRegionTracer* triGetRegionTracer()
{
    return g_tracer;
}
