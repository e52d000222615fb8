/*
 * Keeps the limit in one process-wide variable; setting -5 stores 0.
 */
#include "engines/vdToolpathGeometrySettings.h"

namespace {
int s_fixingTimeout = 60;
}

int GetToolpathGeometryFixingTimeout()
{
    return s_fixingTimeout;
}

void SetToolpathGeometryFixingTimeout(int seconds)
{
    s_fixingTimeout = seconds < 0 ? 0 : seconds;
}
