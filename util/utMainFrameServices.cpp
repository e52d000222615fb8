/*
 * Holds one process-wide pointer to the installed services and forwards each call through it, so
 * callers need no null check of their own.
 */
#include "util/utMainFrameServices.h"

namespace {
utMainFrameServices* g_services = nullptr;
} // namespace

utMainFrameServices::~utMainFrameServices()
{
    // Only the installed object clears the pointer; destroying a replaced one leaves its successor
    // in place.
    if (g_services == this)
        g_services = nullptr;
}

void utSetMainFrameServices(utMainFrameServices* services)
{
    g_services = services;
}

utMainFrameServices* utGetMainFrameServices()
{
    return g_services;
}

QObject* utGetMainWindow()
{
    return g_services ? g_services->GetMainWindow() : nullptr;
}

void utEnableToolWindows(bool enable)
{
    if (g_services)
        g_services->EnableToolWindows(enable);
}

bool utPostCommand(unsigned commandId)
{
    return g_services && g_services->PostCommand(commandId);
}
