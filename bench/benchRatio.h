#pragma once
// A main for benchmarks that pair our work with a peer in the same run: the usual console report, then one line
// per pair with the ratio ours / peer of the mean processor time per iteration (the wall-time ratio beside it) and
// whether it keeps the goal; with only aggregates reported, the ratio of the means. A pair of which one side did not
// run (filtered out, skipped) prints nothing.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

struct benchRatio
{
    const char* what; // the line's title
    const char* ours; // benchmark function names
    const char* peer;
    double goal; // at most, ours / peer
};

class benchRatioReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal.
    explicit benchRatioReporter(std::vector<benchRatio> ratios)
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular), m_ratios(std::move(ratios))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                Times& t = m_times[run.run_name.function_name];
                t.cpu += run.cpu_accumulated_time;
                t.real += run.real_accumulated_time;
                t.iterations += double(run.iterations);
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean") {
                // Only the aggregates are reported: the mean time per iteration.
                Times& t = m_means[run.run_name.function_name];
                const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
                t.cpu += run.GetAdjustedCPUTime() / unit;
                t.real += run.GetAdjustedRealTime() / unit;
                t.iterations += 1.0;
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const benchRatio& r : m_ratios) {
            const std::map<std::string, Times>& times = m_times.count(r.ours) ? m_times : m_means;
            const auto a = times.find(r.ours);
            const auto b = times.find(r.peer);
            if (a == times.end() || b == times.end() || !(b->second.cpu > 0.0) || !(b->second.real > 0.0))
                continue;
            const double cpu = (a->second.cpu / a->second.iterations) / (b->second.cpu / b->second.iterations);
            const double real = (a->second.real / a->second.iterations) / (b->second.real / b->second.iterations);
            std::printf("ratio %s: %s / %s = %.2fx processor time (%.2fx wall), goal at most %.1fx: %s\n", r.what,
                        r.ours, r.peer, cpu, real, r.goal, cpu <= r.goal ? "met" : "NOT met");
        }
        std::fflush(stdout);
    }

private:
    struct Times
    {
        double cpu = 0.0; // seconds, summed over the iterations of every repetition
        double real = 0.0;
        double iterations = 0.0;
    };
    std::vector<benchRatio> m_ratios;
    std::map<std::string, Times> m_times;
    std::map<std::string, Times> m_means;
};

inline int benchRunWithRatios(int argc, char** argv, std::vector<benchRatio> ratios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchRatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
