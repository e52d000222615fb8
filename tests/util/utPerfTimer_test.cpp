// The performance timer: cleared and stopped states, the calibration, summed runs, restarts, and reading a
// running timer without disturbing it.
#include "util/utPerfTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TEST(PerfTimer, SharedValuesAreMeasuredOnce)
{
    utPerfTimer t;
    t.Reset(false);
    EXPECT_EQ(utPerfTimer::GetFrequency(), 1000000000); // nanoseconds
    const int64_t calibration = utPerfTimer::GetCalibration();
    EXPECT_LE(calibration, 0);
    EXPECT_GT(calibration, -utPerfTimer::GetFrequency() / 100); // a start-stop pair takes well under 10 ms
    utPerfTimer other;
    other.Reset(false);
    EXPECT_EQ(utPerfTimer::GetCalibration(), calibration);
}

TEST(PerfTimer, ClearedTimerGivesZeroAndStopChangesNothing)
{
    utPerfTimer t;
    t.Reset(false);
    EXPECT_EQ(t.GetSeconds(), 0.0);
    t.Stop();
    EXPECT_EQ(t.GetSeconds(), 0.0);
}

TEST(PerfTimer, StopRightAfterStartIsNeverNegative)
{
    utPerfTimer t;
    t.Reset(false);
    for (int i = 0; i < 1000; ++i) {
        t.Start(true);
        t.Stop();
        ASSERT_GE(t.GetSeconds(), 0.0);
        ASSERT_LT(t.GetSeconds(), 0.01);
    }
}

TEST(PerfTimer, RunsAreSummedAndRestartThrowsThemAway)
{
    utPerfTimer t;
    t.Reset(false);
    t.Start(false);
    Sleep(200);
    t.Stop();
    const double first = t.GetSeconds();
    EXPECT_NEAR(first, 0.2, 0.1);
    // Stopped, the time does not grow.
    Sleep(100);
    EXPECT_EQ(t.GetSeconds(), first);

    t.Start(false);
    Sleep(200);
    t.Stop();
    EXPECT_NEAR(t.GetSeconds(), 0.4, 0.15);
    EXPECT_GT(t.GetSeconds(), first + 0.15);

    t.Start(true);
    Sleep(50);
    t.Stop();
    EXPECT_NEAR(t.GetSeconds(), 0.05, 0.1);
    EXPECT_LT(t.GetSeconds(), 0.3);

    // Reset(true) starts from zero as well.
    t.Reset(true);
    EXPECT_LT(t.GetSeconds(), 0.1);
    t.Reset(false);
    EXPECT_EQ(t.GetSeconds(), 0.0);
}

TEST(PerfTimer, ReadingARunningTimerLeavesItRunning)
{
    utPerfTimer t;
    t.Reset(true);
    Sleep(30);
    const double a = t.GetSeconds();
    Sleep(30);
    const double b = t.GetSeconds();
    EXPECT_GT(a, 0.0);
    EXPECT_GT(b, a);
    // A running timer started again runs from zero.
    t.Start(false);
    EXPECT_LT(t.GetSeconds(), b);
    t.Stop();
}

TEST(PerfTimer, TimerStartedWithoutResetStillMeasuresSeconds)
{
    utPerfTimer t;
    t.Start(false);
    Sleep(20);
    t.Stop();
    EXPECT_GT(t.GetSeconds(), 0.0);
    EXPECT_LT(t.GetSeconds(), 1.0);
}

// A derived timer sees every change of the state bracketed by its guard.
class CountingTimer : public utPerfTimer
{
public:
    void Lock() override
    {
        ++locks;
        EXPECT_FALSE(held);
        held = true;
    }
    void Unlock() override
    {
        EXPECT_TRUE(held);
        held = false;
    }
    int locks = 0;
    bool held = false;
};

TEST(PerfTimer, StateChangesAreGuarded)
{
    CountingTimer t;
    t.Reset(false);
    const int afterReset = t.locks;
    EXPECT_GE(afterReset, 1);
    t.Start(false);
    t.GetSeconds();
    t.Stop();
    EXPECT_EQ(t.locks, afterReset + 3);
    EXPECT_FALSE(t.held);
}

} // namespace
