/*
 * Lets geometry loops report progress and learn of a cancel through one shared hook, without
 * knowing about a bar. An object that finds no bar up creates one and installs the hook, unless
 * progress is suppressed; objects nested inside it report through the same bar. In the tick and
 * callback functions 1 means carry on and 0 means cancelled, and a missing hook or bar counts as
 * carry on.
 */
#include "engines/vdProgress.h"

#include "util/utMainFrameServices.h"
#include "util/utPumpMessages.h"

namespace {
int g_nestingCount = 0;
int g_activeCount = 0; // live objects not yet closed: the tool windows are enabled again when it reaches 0
bool g_suppressed = false;
utProgressBar* g_currentBar = nullptr;

constexpr int kTickInterval = 300;
constexpr unsigned kSweepMs = 2000;
} // namespace

vdGeometryProgressHook& vdGetGeometryProgressHook()
{
    static vdGeometryProgressHook hook;
    return hook;
}

int vdGeometryProgressTick()
{
    vdGeometryProgressHook& hook = vdGetGeometryProgressHook();
    // The counter starts at 0, so the first tick reports at once; then 300 ticks pass between
    // reports. A tick can return a cancel only when it reports.
    if (--hook.counter >= 0)
        return 1;
    hook.counter = hook.interval;
    if (!hook.callback)
        return 1;
    return hook.callback(hook.argument, -1);
}

int vdGeometryProgressCallback(void* argument, int value)
{
    if (g_suppressed)
        return 1;
    auto* const* barAddress = static_cast<utProgressBar* const*>(argument);
    utProgressBar* bar = barAddress ? *barAddress : nullptr;
    if (!bar)
        return 1;
    if (value < 0)
        bar->Step();
    else
        bar->SetProgress(value);
    // Pumping comes before the cancel test so that a click still waiting can count.
    utPumpMessages();
    return bar->IsCancelled() ? 0 : 1;
}

vdProgress::vdProgress(const QString& caption)
{
    // Both counts rise before the early returns because destruction lowers them however
    // construction ended.
    ++g_nestingCount;
    ++g_activeCount;
    utEnableToolWindows(false);
    if (g_suppressed)
        return;
    if (g_currentBar)
        return; // an outer run's bar is up: this run reports through it
    m_bar = utCreateIndeterminateProgress(caption, true, true, kSweepMs);
    g_currentBar = m_bar.get();
    vdGeometryProgressHook& hook = vdGetGeometryProgressHook();
    hook.callback = vdGeometryProgressCallback;
    hook.argument = &g_currentBar;
    hook.interval = kTickInterval;
    hook.counter = 0;
}

vdProgress::~vdProgress()
{
    --g_nestingCount;
    Release();
}

void vdProgress::Close()
{
    Release();
}

void vdProgress::Release()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_bar || (g_currentBar == nullptr && g_activeCount == 1)) {
        // This object put up the current bar (or none is up and it is the last one): the hook goes with it.
        vdGeometryProgressHook& hook = vdGetGeometryProgressHook();
        // The hook and the current-bar pointer are cleared before the bar is destroyed, so neither
        // leads to a dead bar.
        hook.callback = nullptr;
        hook.argument = nullptr;
        if (m_bar && g_currentBar == m_bar.get())
            g_currentBar = nullptr;
        m_bar.reset();
    }
    if (--g_activeCount <= 0) {
        g_activeCount = 0;
        utEnableToolWindows(true);
    }
}

bool vdProgress::SetProgress(int position)
{
    vdGeometryProgressHook& hook = vdGetGeometryProgressHook();
    if (!hook.callback)
        return true;
    return hook.callback(hook.argument, position) == 1;
}

bool vdProgress::Step()
{
    vdGeometryProgressHook& hook = vdGetGeometryProgressHook();
    if (!hook.callback)
        return true;
    return hook.callback(hook.argument, -1) == 1;
}

bool vdProgress::SetText(const QString&, bool)
{
    return false;
}

bool vdProgress::IsCancelledNow()
{
    // Reads the flag without pumping messages, so a click still in the queue is not seen.
    return g_nestingCount > 0 && g_currentBar && g_currentBar->IsCancelled();
}

int vdProgress::GetNestingCount()
{
    return g_nestingCount;
}

void vdProgress::SetSuppressed(bool suppressed)
{
    // A bar already up stays up, but its callback then neither moves it nor reports a cancel.
    g_suppressed = suppressed;
}

bool vdProgress::IsSuppressed()
{
    return g_suppressed;
}

utProgressBar* vdProgress::GetCurrentBar()
{
    return g_currentBar;
}
