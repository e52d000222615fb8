#include "strategies/StrategyHost.h"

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

void SetStrategyHost(StrategyHost* host)
{
    g_host = host;
}

StrategyHost& GetStrategyHost()
{
    return g_host ? *g_host : g_baseHost;
}
