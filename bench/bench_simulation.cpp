// The simulation's cutting into a 4,000,000-cell height model (2000 x 2000 cells of 0.5 mm): a pocket of 100 m of
// feed with a 12 mm end mill and a 3D finish with a 6 mm ball nose, each against a plain height-map sweep written
// here (a float grid, the same discs at the same points, no tiles). "cells" counts the cells inside the discs; the
// model's rows print "ratio", their time over the plain sweep's in the same iterations.

#include "machining/mcBallNoseTool.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcTool.h"
#include "view3d/cmMeshModel.h"

#include "benchClock.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kCells = 2000;
constexpr double kSize = 1000.0;
constexpr double kCell = kSize / kCells;

struct Move
{
    mcMovePoint from, to;
};

// 100 lines of 1000 mm at 4 mm apart, 3 mm deep.
std::vector<Move> Pocket()
{
    std::vector<Move> moves;
    for (int i = 0; i < 100; ++i) {
        const float y = float(50 + 4 * i);
        const bool even = i % 2 == 0;
        moves.push_back({mcMovePoint(even ? 0.f : 1000.f, y, -3.f), mcMovePoint(even ? 1000.f : 0.f, y, -3.f)});
    }
    return moves;
}

// 100 raster lines of 100 mm at 1 mm apart over a wavy surface, in 1 mm moves.
std::vector<Move> Finish()
{
    std::vector<Move> moves;
    auto z = [](float x, float y) { return float(-2.0 + std::sin(x * 0.1) * std::cos(y * 0.07)); };
    for (int i = 0; i < 100; ++i) {
        const float y = float(300 + i);
        for (int k = 0; k < 100; ++k) {
            const float x0 = float(300 + k), x1 = x0 + 1.0f;
            moves.push_back({mcMovePoint(x0, y, z(x0, y)), mcMovePoint(x1, y, z(x1, y))});
        }
    }
    return moves;
}

std::unique_ptr<mcTool> MakeTool(bool ball, double diameter)
{
    mcToolData d;
    d.m_inMM = true;
    d.m_diameter = diameter;
    d.m_stepdown = 3;
    d.m_stepover = 4;
    d.m_feedRate = 50;
    d.m_plungeRate = 25;
    d.m_spindleSpeed = 12000;
    if (ball)
        return std::make_unique<mcBallNoseTool>(d);
    return std::make_unique<mcEndMillTool>(d, 30.0, false);
}

// The plain sweep: the same step points (about one cell apart), a disc of the tool's radius at each.
int64_t PlainSweep(std::vector<float>& grid, const std::vector<Move>& moves, bool ball, float radius)
{
    int64_t cells = 0;
    const int n = int(std::lround(radius / kCell));
    for (const Move& m : moves) {
        const double dx = m.to.x - m.from.x, dy = m.to.y - m.from.y, dz = m.to.z - m.from.z;
        const int steps = std::max(1, int(std::lround(std::sqrt(dx * dx + dy * dy) / kCell)));
        for (int k = 0; k <= steps; ++k) {
            const double px = m.from.x + dx * k / steps, py = m.from.y + dy * k / steps, pz = m.from.z + dz * k / steps;
            const int ci = int(std::floor(px / kCell)), cj = int(std::floor(py / kCell));
            for (int j = std::max(0, cj - n); j <= std::min(kCells - 1, cj + n); ++j)
                for (int i = std::max(0, ci - n); i <= std::min(kCells - 1, ci + n); ++i) {
                    const double ex = i * kCell - px, ey = j * kCell - py;
                    const double d2 = ex * ex + ey * ey;
                    if (d2 > double(radius) * radius)
                        continue;
                    ++cells;
                    const float z = float(pz + (ball ? radius - std::sqrt(radius * radius - d2) : 0.0));
                    float& cell = grid[size_t(j) * kCells + size_t(i)];
                    if (cell > z)
                        cell = z;
                }
        }
    }
    return cells;
}

// The model's cuts, each iteration paired with a plain sweep of the same moves (both on the thread's processor
// clock, which a loaded machine stretches less than the wall clock): "ratio" is the model's time over the sweep's.
void RunModel(benchmark::State& state, const std::vector<Move>& moves, bool ball, double diameter)
{
    auto tool = MakeTool(ball, diameter);
    int64_t cells = 0;
    double modelSeconds = 0.0, plainSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            std::vector<float> plain(size_t(kCells) * kCells, 0.0f);
            const double t0 = benchThreadSeconds();
            cells = PlainSweep(plain, moves, ball, float(diameter / 2));
            plainSeconds += benchThreadSeconds() - t0;
            benchmark::DoNotOptimize(plain[plain.size() / 2]);
        }
        auto model = std::make_unique<cmMeshModel>(kCells, kCells, kSize, kSize);
        model->Fill(0.0f, true);
        tool->PrepareForMesh(model.get(), nullptr, true, 0.0f);
        state.ResumeTiming();
        const double t1 = benchThreadSeconds();
        bool first = true;
        for (const Move& m : moves) {
            tool->CutAlongMove(m.from, m.to, first, 0.0f, true, model.get());
            first = false;
        }
        modelSeconds += benchThreadSeconds() - t1;
        tool->ReleaseMesh();
        benchmark::DoNotOptimize(model->GetHeight(kCells / 2, kCells / 2));
    }
    state.counters["cells"] = double(cells);
    state.counters["cells_per_s"] = benchmark::Counter(double(cells), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ratio"] = modelSeconds / plainSeconds;
}

void RunPlain(benchmark::State& state, const std::vector<Move>& moves, bool ball, double diameter)
{
    int64_t cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<float> grid(size_t(kCells) * kCells, 0.0f);
        state.ResumeTiming();
        cells = PlainSweep(grid, moves, ball, float(diameter / 2));
        benchmark::DoNotOptimize(grid[grid.size() / 2]);
    }
    state.counters["cells"] = double(cells);
    state.counters["cells_per_s"] = benchmark::Counter(double(cells), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PocketEndMill12_Model(benchmark::State& s)
{
    RunModel(s, Pocket(), false, 12);
}
void BM_PocketEndMill12_PlainGrid(benchmark::State& s)
{
    RunPlain(s, Pocket(), false, 12);
}
void BM_FinishBallNose6_Model(benchmark::State& s)
{
    RunModel(s, Finish(), true, 6);
}
void BM_FinishBallNose6_PlainGrid(benchmark::State& s)
{
    RunPlain(s, Finish(), true, 6);
}

} // namespace

BENCHMARK(BM_PocketEndMill12_Model)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PocketEndMill12_PlainGrid)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FinishBallNose6_Model)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FinishBallNose6_PlainGrid)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
