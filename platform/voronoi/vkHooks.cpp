/*
 * Keeps one process-wide set of error, restart and progress hooks, shared by all threads without
 * locking; each setter replaces the previous value.
 */
#include "platform/voronoi/vkHooks.h"

namespace {

vkErrorHookFunction g_errorHook = nullptr;
vkRestartHookFunction g_restartHook = nullptr;
vkProgressHook g_progressHook;

} // namespace

void vkSetErrorHook(vkErrorHookFunction hook)
{
    g_errorHook = hook;
}

vkErrorHookFunction vkGetErrorHook()
{
    return g_errorHook;
}

void vkSetRestartHook(vkRestartHookFunction hook)
{
    g_restartHook = hook;
}

vkRestartHookFunction vkGetRestartHook()
{
    return g_restartHook;
}

void vkSetProgressHook(vkProgressFunction callback, void* argument, int interval, int counter)
{
    g_progressHook.callback = callback;
    g_progressHook.argument = argument;
    g_progressHook.interval = interval;
    g_progressHook.counter = counter;
}

// Returns the shared object itself, not a copy, so a caller's write to counter persists until
// vkSetProgressHook overwrites all four fields.
vkProgressHook& vkGetProgressHook()
{
    return g_progressHook;
}
