// Z-level relief roughing of a 2000 x 2000 model (cells of 0.24 mm over 480 x 480 mm: rounded bosses and waves on
// a floor) in 20 levels of 1 mm with a 6 mm end mill at 40 % stepover, through the manager's RunAllSides as the
// roughing calculator runs it: raster clearing along X with the boundary pass last (clearing 0) or offset passes
// (clearing 2). The floor is what any Z-level slicing has to do at least: a plain scan of a float grid of the same
// heights marking the cells above each level. Both report seconds per level.
#include "bench/benchReliefRoughing.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcCompositeToolpath.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "util/utUnits.h"
#include "view3d/cmMeshModel.h"
#include "view3d/relief/triReliefMachiningManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kCells = 2000;
constexpr double kSize = 480.0;
constexpr double kBottom = -20.5;
constexpr int kLevels = 20; // -1 .. -20, a stepdown apart

double Relief(double x, double y)
{
    double z = kBottom + 0.25; // the floor, below every level
    // A grid of rounded bosses of different heights, and waves between them.
    const double cx = std::fmod(x, 100.0) - 50.0, cy = std::fmod(y, 100.0) - 50.0;
    const double d = std::hypot(cx, cy);
    const double height = 6.0 + std::fmod(std::floor(x / 100.0) * 3.0 + std::floor(y / 100.0) * 5.0, 14.0);
    if (d < 35.0)
        z = std::max(z, kBottom + height * std::sqrt(1.0 - (d / 35.0) * (d / 35.0)));
    z = std::max(z, kBottom + 1.5 + 3.0 * std::sin(x * 0.05) * std::cos(y * 0.04));
    return z;
}

const cmMeshModel& TheModel()
{
    static std::unique_ptr<cmMeshModel> model = [] {
        auto m = std::make_unique<cmMeshModel>(kCells, kCells, kSize, kSize);
        m->SetOffset(0.0, 0.0, kBottom);
        const double cell = kSize / kCells;
        for (int iy = 0; iy < kCells; ++iy)
            for (int ix = 0; ix < kCells; ++ix)
                m->SetHeight(ix, iy, float(Relief(ix * cell, iy * cell) - kBottom));
        return m;
    }();
    return *model;
}

void BM_ZLevelRoughing(benchmark::State& state)
{
    utSetInMM(true);
    mcGetMaterialBlock().SetBlock(true, kSize, kSize, -kBottom, BLC, gePoint2(0, 0), Z_TOP);
    const geBox3 box(gePoint3(0, 0, kBottom), gePoint3(kSize, kSize, 0.0));
    mcToolData data;
    SetBenchEndMill(data, 1.0);
    mcEndMillTool tool(data, 0.0, false);
    const std::unique_ptr<vdContourGroup> boundary = BenchSquareBoundary(kSize);
    triMC_HintList hints;
    hints.SetHint(triReliefHint::kUnsetIsFloor, 0.0);
    int children = 0;
    for (auto _ : state) {
        triReliefMachiningManager manager(&TheModel(), box, triBoundaryMode::kCalculator, boundary.get(), kBottom,
                                          triModelMargins(), nullptr, nullptr, nullptr, nullptr, &hints);
        if (!manager.RunAllSides(&tool, 0.0, 0.0, 6.0, 0.01, /*zLevel=*/true, /*clearing=*/int(state.range(0)),
                                 /*profilePass=*/1)) {
            state.SkipWithError("no toolpath");
            return;
        }
        std::unique_ptr<mcToolpath> toolpath(manager.GetSideToolpath(0, true));
        const auto* composite = dynamic_cast<const mcCompositeToolpath*>(toolpath.get());
        children = composite ? composite->GetCount() : 0;
        benchmark::DoNotOptimize(toolpath.get());
    }
    state.counters["levels"] = children;
    state.counters["s_per_level"] = benchmark::Counter(double(state.iterations()) * std::max(1, children),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ZLevelRoughing)
    ->ArgName("clearing")
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_FloorThresholdScan(benchmark::State& state)
{
    const cmMeshModel& m = TheModel();
    std::vector<float> grid(size_t(kCells) * kCells);
    for (int iy = 0; iy < kCells; ++iy)
        for (int ix = 0; ix < kCells; ++ix)
            grid[size_t(iy) * kCells + size_t(ix)] = m.GetHeight(ix, iy) + m.GetBaseZ();
    std::vector<unsigned char> mask(grid.size());
    for (auto _ : state) {
        for (int k = 1; k <= kLevels; ++k) {
            const float level = float(-k);
            for (size_t i = 0; i < grid.size(); ++i)
                mask[i] = grid[i] > level ? 1 : 0;
            benchmark::DoNotOptimize(mask.data());
            benchmark::ClobberMemory();
        }
    }
    state.counters["s_per_level"] = benchmark::Counter(double(state.iterations()) * kLevels,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FloorThresholdScan)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
