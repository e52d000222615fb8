#pragma once
// The process-wide hooks of the Voronoi kit, supplied by its caller:
// - the error hook, called on every fatal error of the kit with the error code and a text; it is expected to throw
//   vkAbort (when it returns, the kit throws vkAbort itself: a fatal error never returns into the computation);
// - the restart hook, called at every restart of a computation (each repair of the input); it may throw vkAbort to
//   end a computation that is taking too long;
// - the progress hook: the kit decrements the counter once per unit of work and, when it drops below 0, reloads it
//   with the interval and calls the callback with -1. An answer of 0 means Cancel: the kit sets its abort flag and
//   the error code 9999 and raises the fatal error, which ends the computation through vkAbort.

#include <QString>

using vkErrorHookFunction = void (*)(int errorCode, const QString& text);
using vkRestartHookFunction = void (*)();
using vkProgressFunction = int (*)(void* argument, int value);

struct vkProgressHook
{
    vkProgressFunction callback = nullptr;
    void* argument = nullptr;
    int interval = 300;
    int counter = 0;
};

void vkSetErrorHook(vkErrorHookFunction hook);
vkErrorHookFunction vkGetErrorHook();
void vkSetRestartHook(vkRestartHookFunction hook);
vkRestartHookFunction vkGetRestartHook();

// Installs the progress callback with its argument and interval; the counter starts at `counter`.
void vkSetProgressHook(vkProgressFunction callback, void* argument, int interval, int counter = 0);
vkProgressHook& vkGetProgressHook();
