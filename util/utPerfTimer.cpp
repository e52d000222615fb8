#include "util/utPerfTimer.h"

#include <chrono>

namespace {
// Set by the first Reset of the process, never changed afterwards.
int64_t g_frequency = 0;
int64_t g_calibration = 0;

int64_t QueryFrequency()
{
    using period = std::chrono::steady_clock::period;
    return int64_t(period::den / period::num);
}
} // namespace

utPerfTimer::~utPerfTimer() = default;

int64_t utPerfTimer::ReadCounter()
{
    return int64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

int64_t utPerfTimer::GetFrequency()
{
    return g_frequency;
}

int64_t utPerfTimer::GetCalibration()
{
    return g_calibration;
}

void utPerfTimer::PrepareShared()
{
    if (g_frequency != 0)
        return;
    int64_t frequency = QueryFrequency();
    if (frequency == 0)
        frequency = 1; // a clock that tells no rate counts in its own units
    g_frequency = frequency;
    // The cost of one start-stop pair, measured once with no calibration applied.
    g_calibration = 0;
    utPerfTimer probe;
    probe.Start(false);
    probe.Stop();
    g_calibration = probe.m_state;
}

void utPerfTimer::Reset(bool start)
{
    PrepareShared();
    Lock();
    m_state = 0;
    Unlock();
    if (start)
        Start(false);
}

void utPerfTimer::Start(bool restart)
{
    PrepareShared(); // a timer started without a Reset still measures in seconds
    const int64_t reading = ReadCounter();
    Lock();
    if (!restart && m_state < 0)
        m_state += reading;
    else
        m_state = reading;
    Unlock();
}

int64_t utPerfTimer::Stopped(int64_t state, int64_t reading)
{
    if (state <= 0)
        return state;
    const int64_t d = state - reading; // minus the elapsed ticks, accumulated time included
    return d < g_calibration ? d - g_calibration : 0;
}

void utPerfTimer::Stop()
{
    Lock();
    if (m_state > 0)
        m_state = Stopped(m_state, ReadCounter());
    Unlock();
}

double utPerfTimer::GetSeconds()
{
    Lock();
    int64_t copy = m_state;
    Unlock();
    if (copy > 0)
        copy = Stopped(copy, ReadCounter());
    return copy == 0 ? 0.0 : -double(copy) / double(g_frequency);
}
