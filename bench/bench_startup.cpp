// Start-up of kfxtool: the program started with no arguments and waited for, against a program that links Qt Core
// alone and does nothing (bench_qtcore_nothing), alternating in the same iterations. BM_KfxtoolAgainstQtCore reports
// both means and the difference in milliseconds, of the wall time and of the processor time.
// BM_KfxtoolCommandAgainstQtCore does the same with "kfxtool help", the shortest command, which loads the commands
// library: what every command pays before it starts its work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Times
{
    double wall = 0.0; // seconds from the start of the program to its end
    double cpu = 0.0;  // its user and system time, which the load of the machine does not stretch
};

// The times of one run of `path` with `argument` (none when null); a negative wall time when the program cannot be
// started or does not end with `expectedStatus`. Its output goes nowhere.
Times Run(const char* path, const char* argument, int expectedStatus)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* const argv[] = {const_cast<char*>(path), const_cast<char*>(argument), nullptr};
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return {-1.0, 0.0};
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != expectedStatus)
        return {-1.0, 0.0};
    Times t;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    return t;
}

// kfxtool with `argument` (none when null), which ends with `expectedStatus`, against the program that links Qt Core
// alone.
void PairWithQtCore(benchmark::State& state, const char* argument, int expectedStatus)
{
    Times ours, floor;
    for (auto _ : state) {
        const Times a = Run(KFX_QTCORE_NOTHING, nullptr, 0);
        const Times b = Run(KFX_KFXTOOL, argument, expectedStatus);
        if (a.wall < 0.0 || b.wall < 0.0) {
            state.SkipWithError("a program cannot be started or fails");
            return;
        }
        floor.wall += a.wall;
        floor.cpu += a.cpu;
        ours.wall += b.wall;
        ours.cpu += b.cpu;
    }
    const double n = double(state.iterations());
    state.counters["kfxtool_ms"] = 1e3 * ours.wall / n;
    state.counters["qtcore_ms"] = 1e3 * floor.wall / n;
    state.counters["extra_ms"] = 1e3 * (ours.wall - floor.wall) / n;
    state.counters["kfxtool_cpu_ms"] = 1e3 * ours.cpu / n;
    state.counters["qtcore_cpu_ms"] = 1e3 * floor.cpu / n;
    state.counters["extra_cpu_ms"] = 1e3 * (ours.cpu - floor.cpu) / n;
}

void BM_KfxtoolAgainstQtCore(benchmark::State& state)
{
    PairWithQtCore(state, nullptr, 2); // the usage table on standard error
}
BENCHMARK(BM_KfxtoolAgainstQtCore)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_KfxtoolCommandAgainstQtCore(benchmark::State& state)
{
    PairWithQtCore(state, "help", 0);
}
BENCHMARK(BM_KfxtoolCommandAgainstQtCore)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

BENCHMARK_MAIN();
