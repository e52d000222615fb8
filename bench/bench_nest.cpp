// The nesting engine on the ten ESICUP strip instances at 10 s each: density, length, seconds and validity of
// our layout next to libnest2d's (NFP placer, first fit, the instance's rotations, the strip length found by
// bisection; on the raw parts and on their convex hulls, each layout checked for overlaps) and the best-known
// density of the literature. Goal: always valid, never below libnest2d's hull density, at least 0.9 x best known.

#include "bench/benchNestPeer.h"
#include "platform/nesting/nxEsicup.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <chrono>

namespace {

struct Instance
{
    const char* name;
    double bestDensity;
};

const Instance kInstances[] = {{"albano", 0.8982}, {"dagli", 0.9017},   {"fu", 0.9240},      {"jakobs1", 0.8925},
                               {"mao", 0.8687},    {"marques", 0.9201}, {"shapes0", 0.6998}, {"shirts", 0.9092},
                               {"swim", 0.7983},   {"trousers", 0.9261}};

constexpr double kSeconds = 10.0;

nxEsicupInstance Load(const char* name)
{
    QFile file(QStringLiteral(KFX_SOURCE_DIR "/tests/data/esicup/%1.json").arg(QLatin1String(name)));
    nxEsicupInstance instance;
    QString error;
    if (!file.open(QIODevice::ReadOnly) || !instance.Read(file.readAll(), &error))
        instance.parts.clear();
    return instance;
}

void BM_Ours(benchmark::State& state)
{
    const Instance& inst = kInstances[state.range(0)];
    const nxEsicupInstance instance = Load(inst.name);
    if (instance.parts.empty()) {
        state.SkipWithError("instance not read");
        return;
    }
    const nxSheet sheet = instance.StripSheet();
    nxSettings settings;
    settings.resolution = instance.stripHeight / 4000.0;
    settings.seconds = kSeconds;
    settings.quietSeconds = kSeconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const nxRunResult run = nxNest(instance.parts, {sheet}, settings, nullptr);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::string problem;
        const bool valid = run.status == nxRunResult::Status::kDone &&
                           nxCheckLayout(instance.parts, {sheet}, run.layout, 0.0, settings.resolution, &problem);
        const double length = nxUsedLength(instance.parts, sheet, run.layout, 0);
        state.counters["density"] = length > 0.0 ? instance.PartsArea() / (length * instance.stripHeight) : 0.0;
        state.counters["length"] = length;
        state.counters["seconds"] = seconds;
        state.counters["valid"] = valid ? 1 : 0;
        state.counters["best_known"] = inst.bestDensity;
        state.counters["passes"] = run.passes;
    }
    state.SetLabel(inst.name);
}

void Peer(benchmark::State& state, bool hulls)
{
    const Instance& inst = kInstances[state.range(0)];
    const nxEsicupInstance instance = Load(inst.name);
    if (instance.parts.empty()) {
        state.SkipWithError("instance not read");
        return;
    }
    for (auto _ : state) {
        const benchNestPeerResult r = benchRunLibnest2d(instance.parts, instance.stripHeight, hulls, kSeconds);
        state.counters["density"] = r.length > 0.0 ? instance.PartsArea() / (r.length * instance.stripHeight) : 0.0;
        state.counters["length"] = r.length;
        state.counters["seconds"] = r.seconds;
        state.counters["valid"] = r.valid ? 1 : 0;
        state.counters["best_known"] = inst.bestDensity;
        state.counters["runs"] = r.runs;
    }
    state.SetLabel(inst.name);
}

void BM_Libnest2dRaw(benchmark::State& state)
{
    Peer(state, false);
}

void BM_Libnest2dHulls(benchmark::State& state)
{
    Peer(state, true);
}

BENCHMARK(BM_Ours)->DenseRange(0, 9)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Libnest2dRaw)->DenseRange(0, 9)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Libnest2dHulls)->DenseRange(0, 9)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
