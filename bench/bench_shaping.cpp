// The sphere offset of a 1000 x 1000 height model of 1 mm cells by a radius of 20 mm (a kernel of 41 x 41 entries):
// OffsetBySphere against the floor, a plain loop over a float grid that takes the same kernel entry by entry for
// every cell, checking both heights for unset as the definition does. Both run in one thread and in all.
#include "view3d/cmMeshModel.h"
#include "view3d/cmSphereKernel.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kCells = 1000;
constexpr double kRadius = 20.0;

const cmMeshModel& TheModel()
{
    static std::unique_ptr<cmMeshModel> model = [] {
        auto m = std::make_unique<cmMeshModel>(kCells, kCells, double(kCells), double(kCells));
        for (int iy = 0; iy < kCells; ++iy)
            for (int ix = 0; ix < kCells; ++ix) {
                // Waves with a few round holes without height.
                const double dx = (ix % 250) - 125.0;
                const double dy = (iy % 250) - 125.0;
                const bool hole = dx * dx + dy * dy < 15.0 * 15.0;
                m->SetHeight(ix, iy, hole ? kUnsetHeight : float(8.0 * std::sin(ix * 0.02) * std::cos(iy * 0.03)));
            }
        return m;
    }();
    return *model;
}

// The plain float grid of the model and the kernel's entries, unset cells kept as 9999999.
struct Floor
{
    int size = 0;
    int half = 0;
    std::vector<float> kernel;
    std::vector<float> grid;
    std::vector<float> out;

    Floor()
    {
        const cmMeshModel& m = TheModel();
        cmSphereKernel k;
        k.Build(m, kRadius);
        size = k.size;
        half = k.halfSize;
        kernel.assign(k.heights.get(), k.heights.get() + size_t(size) * size_t(size));
        grid.resize(size_t(kCells) * kCells);
        for (int iy = 0; iy < kCells; ++iy)
            for (int ix = 0; ix < kCells; ++ix)
                grid[size_t(iy) * kCells + size_t(ix)] = m.GetHeight(ix, iy);
        out.resize(grid.size());
    }

    void Run(bool parallel)
    {
#pragma omp parallel for schedule(dynamic, 16) if (parallel)
        for (int iy = 0; iy < kCells; ++iy)
            for (int ix = 0; ix < kCells; ++ix) {
                bool any = false;
                float best = 0;
                for (int i = 0; i < size; ++i) {
                    const int gy = iy - half + i;
                    if (gy < 0 || gy >= kCells)
                        continue;
                    for (int j = 0; j < size; ++j) {
                        const int gx = ix - half + j;
                        if (gx < 0 || gx >= kCells)
                            continue;
                        const float k = kernel[size_t(i) * size_t(size) + size_t(j)];
                        const float g = grid[size_t(gy) * kCells + size_t(gx)];
                        if (k == kUnsetHeight || g == kUnsetHeight)
                            continue;
                        const float v = k + g;
                        if (!any || v > best)
                            best = v;
                        any = true;
                    }
                }
                out[size_t(iy) * kCells + size_t(ix)] = any ? best : kUnsetHeight;
            }
    }
};

void BM_FloorOneThread(benchmark::State& state)
{
    Floor floor;
    for (auto _ : state)
        floor.Run(false);
    benchmark::DoNotOptimize(floor.out.data());
}
BENCHMARK(BM_FloorOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_FloorAllThreads(benchmark::State& state)
{
    Floor floor;
    omp_set_num_threads(omp_get_num_procs());
    for (auto _ : state)
        floor.Run(true);
    benchmark::DoNotOptimize(floor.out.data());
    state.counters["threads"] = omp_get_num_procs();
}
BENCHMARK(BM_FloorAllThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_OffsetBySphereOneThread(benchmark::State& state)
{
    const cmMeshModel& m = TheModel();
    omp_set_num_threads(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(m.OffsetBySphere(kRadius, nullptr));
}
BENCHMARK(BM_OffsetBySphereOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_OffsetBySphereAllThreads(benchmark::State& state)
{
    const cmMeshModel& m = TheModel();
    omp_set_num_threads(omp_get_num_procs());
    for (auto _ : state)
        benchmark::DoNotOptimize(m.OffsetBySphere(kRadius, nullptr));
    state.counters["threads"] = omp_get_num_procs();
}
BENCHMARK(BM_OffsetBySphereAllThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
