#pragma once
// A stopwatch on the system's steady high-resolution clock. It can be stopped and resumed, so that it sums
// several runs, and it takes the measured cost of one start-stop pair off every run. The Voronoi driver limits
// its runs with it; the carving calculation reports the seconds of its steps.
//
// The state is one tick count: 0 cleared; above 0 running (the clock reading at which the timer would have
// started had it run without a pause); below 0 stopped (minus the ticks accumulated).

#include <cstdint>

class utPerfTimer
{
public:
    utPerfTimer() = default;
    virtual ~utPerfTimer();

    // Every change of the state is bracketed by these; this class needs no guard.
    virtual void Lock() {}
    virtual void Unlock() {}

    // Measures the shared clock values on the first call in the process, clears the timer and, with `start`,
    // starts it. Owners call Reset(false) once after construction.
    void Reset(bool start);
    // Starts the timer. With `restart` false a stopped timer continues its accumulated time; in every other case
    // it runs from zero.
    void Start(bool restart);
    // Stops a running timer (nothing otherwise), taking off the cost of a start-stop pair; a run no longer than
    // that counts nothing.
    void Stop();
    // The seconds accumulated, without changing the timer: a running timer goes on running.
    double GetSeconds();

    // The ticks per second of the clock and the (zero or negative) calibration: minus the ticks of one Start
    // followed at once by Stop. Both 0 until the first Reset.
    static int64_t GetFrequency();
    static int64_t GetCalibration();

private:
    // Measures the frequency and the calibration when they are not yet known.
    static void PrepareShared();
    static int64_t ReadCounter();
    // The state after a Stop of a timer in `state`, read at `reading`.
    static int64_t Stopped(int64_t state, int64_t reading);

    int64_t m_state = 0;
};
