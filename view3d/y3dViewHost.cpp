/*
 * Keeps the one host pointer the view code shares; destroying a host leaves it set, so install
 * null first.
 */
#include "view3d/y3dViewHost.h"

namespace {

y3dViewHost* s_host = nullptr;

} // namespace

y3dViewHost::~y3dViewHost() = default;

void y3dSetViewHost(y3dViewHost* host)
{
    s_host = host;
}

y3dViewHost* y3dGetViewHost()
{
    return s_host;
}

int y3dModifierKeys()
{
    return s_host ? s_host->GetModifierKeys() : 0;
}
