/*
 * Keeps one process-wide host pointer and a static base-class object to fall back on, so
 * GetStrategyHost has an object to return before a host is installed or after null is set.
 */
#include "strategies/StrategyHost.h"

#include "util/utWorkingFlag.h"

namespace {

StrategyHost g_baseHost;
StrategyHost* g_host = nullptr;

} // namespace

StrategyHost::~StrategyHost() = default;

bool StrategyHost::ShowToolpathForm(utTaskPanelDlg* /*form*/, int /*templateId*/, int /*captionId*/, int /*iconId*/,
                                    bool /*belowList*/)
{
    return false;
}

bool StrategyHost::IsWorking()
{
    return utGetLocalWorkingCount() > 0;
}

void SetStrategyHost(StrategyHost* host)
{
    g_host = host;
}

StrategyHost& GetStrategyHost()
{
    return g_host ? *g_host : g_baseHost;
}
