#pragma once
// Paired timing for benchmarks that hold our work against a floor on a loaded machine. Each iteration of a paired
// benchmark times both sides back to back, in process processor time and in wall time, the side that goes first
// alternating from one iteration to the next; every pair gives its own ratio. Load that comes and goes then
// stretches both sides of a pair alike instead of whichever side happened to run at the time, and the medians over
// all pairs (of every repetition) are not thrown by the odd pair that a burst of load caught.
//
// benchRunPaired prints, after the usual console report, one block per pair of sides that ran: the number of
// pairs, each side's median with its quartiles, the median of the pairs' ratios with their quartiles (processor
// and wall time), the system part of each side's processor time, and whether the median processor-time ratio keeps the
// goal.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>

struct benchPairGoal
{
    const char* what; // the block's title
    const char* name; // the paired benchmark's function name
    double goal;      // at most, ours / peer (processor time)
};

// Processor time of the whole process (every thread, user and system), the system (kernel) part of it, and wall
// time, in seconds.
struct benchPairClock
{
    double cpu;
    double system;
    double wall;

    static benchPairClock Now()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        return {double(t.tv_sec) + 1e-9 * double(t.tv_nsec),
                double(usage.ru_stime.tv_sec) + 1e-6 * double(usage.ru_stime.tv_usec), wall};
    }
};

struct benchPairSample
{
    double oursCpu, oursWall, peerCpu, peerWall; // seconds
    double oursSystem, peerSystem;               // the kernel's part of the processor times (whole microseconds)
};

// The samples of every paired benchmark of the process, by function name.
inline std::map<std::string, std::vector<benchPairSample>>& benchPairSamples()
{
    static std::map<std::string, std::vector<benchPairSample>> samples;
    return samples;
}

// Runs one pair per iteration. `ours` and `peer` are callables returning false on a failure (which stops the
// benchmark with an error); each is given a `benchPairTimer&` on which it brackets the work to be timed with
// Start() and Stop(), so that setting up and tearing down around it stay out of the figures.
class benchPairTimer
{
public:
    void Start() { m_start = benchPairClock::Now(); }
    void Stop()
    {
        const benchPairClock end = benchPairClock::Now();
        m_cpu = end.cpu - m_start.cpu;
        m_system = end.system - m_start.system;
        m_wall = end.wall - m_start.wall;
    }
    double Cpu() const { return m_cpu; }
    double System() const { return m_system; }
    double Wall() const { return m_wall; }

private:
    benchPairClock m_start{};
    double m_cpu = 0.0;
    double m_system = 0.0;
    double m_wall = 0.0;
};

// `name` is the benchmark's function name (the caller's __func__), under which its pairs are kept.
template <class Ours, class Peer> void benchRunPair(benchmark::State& state, const char* name, Ours&& ours, Peer&& peer)
{
    std::vector<benchPairSample>& samples = benchPairSamples()[name];
    std::vector<benchPairSample> mine;
    for (auto _ : state) {
        benchPairTimer a;
        benchPairTimer b;
        const bool oursFirst = samples.size() % 2 == 0;
        const bool ok = oursFirst ? (ours(a) && peer(b)) : (peer(b) && ours(a));
        if (!ok) {
            state.SkipWithError("a side of the pair failed");
            return;
        }
        samples.push_back({a.Cpu(), a.Wall(), b.Cpu(), b.Wall(), a.System(), b.System()});
        mine.push_back(samples.back());
    }
    double oursCpu = 0.0;
    double peerCpu = 0.0;
    for (const benchPairSample& s : mine) {
        oursCpu += s.oursCpu;
        peerCpu += s.peerCpu;
    }
    if (!mine.empty()) {
        state.counters["ours_cpu_ms"] = 1e3 * oursCpu / double(mine.size());
        state.counters["peer_cpu_ms"] = 1e3 * peerCpu / double(mine.size());
        state.counters["cpu_ratio"] = peerCpu > 0.0 ? oursCpu / peerCpu : 0.0;
    }
}

// The value below which a share q of the sorted values lies (linear between neighbours).
inline double benchQuantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const double at = q * double(values.size() - 1);
    const size_t below = size_t(at);
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (at - double(below)) * (values[above] - values[below]);
}

inline void benchPrintPairs(const std::vector<benchPairGoal>& goals)
{
    struct Row
    {
        const char* title;
        double (*value)(const benchPairSample&);
        double scale; // 1e3 for times (ms), 1 for ratios
    };
    const Row rows[] = {
        {"ours, processor ms", [](const benchPairSample& s) { return s.oursCpu; }, 1e3},
        {"peer, processor ms", [](const benchPairSample& s) { return s.peerCpu; }, 1e3},
        {"ratio, processor", [](const benchPairSample& s) { return s.peerCpu > 0 ? s.oursCpu / s.peerCpu : 0.0; }, 1.0},
        {"ours, system ms", [](const benchPairSample& s) { return s.oursSystem; }, 1e3},
        {"peer, system ms", [](const benchPairSample& s) { return s.peerSystem; }, 1e3},
        {"ours, wall ms", [](const benchPairSample& s) { return s.oursWall; }, 1e3},
        {"peer, wall ms", [](const benchPairSample& s) { return s.peerWall; }, 1e3},
        {"ratio, wall", [](const benchPairSample& s) { return s.peerWall > 0 ? s.oursWall / s.peerWall : 0.0; }, 1.0},
    };
    constexpr size_t kCpuRatioRow = 2;
    for (const benchPairGoal& g : goals) {
        const auto found = benchPairSamples().find(g.name);
        if (found == benchPairSamples().end() || found->second.empty())
            continue;
        const std::vector<benchPairSample>& samples = found->second;
        std::printf("pairs %s (%s): %zu pairs, median [quartiles]\n", g.what, g.name, samples.size());
        double medianCpuRatio = 0.0;
        for (size_t i = 0; i < std::size(rows); ++i) {
            const Row& row = rows[i];
            std::vector<double> values;
            for (const benchPairSample& s : samples)
                values.push_back(row.scale * row.value(s));
            const double median = benchQuantile(values, 0.5);
            if (i == kCpuRatioRow)
                medianCpuRatio = median;
            std::printf("  %-20s %9.3f [%.3f - %.3f]\n", row.title, median, benchQuantile(values, 0.25),
                        benchQuantile(values, 0.75));
        }
        std::printf("ratio %s: median %.2fx processor time, goal at most %.1fx: %s\n", g.what, medianCpuRatio, g.goal,
                    medianCpuRatio <= g.goal ? "met" : "NOT met");
    }
    std::fflush(stdout);
}

inline int benchRunPaired(int argc, char** argv, const std::vector<benchPairGoal>& goals)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchPrintPairs(goals);
    benchmark::Shutdown();
    return 0;
}
