// The composite model of a component tree: a 2000 x 2000 target over 20 instances of models of 500 x 500 to
// 1000 x 1000 cells, rotated and scaled, some tilted and some faded. The floor is a plain loop of the same bilinear
// lookups over the placed grids (every instance whose box holds the point, mapped into its model, the higher height
// kept); both run in one thread and in all.
#include "geometry/geFunctions.h"
#include "view3d/cmGroupNode.h"
#include "view3d/cmInstanceNode.h"
#include "view3d/cmMeshModel.h"
#include "view3d/cmModelNode.h"
#include "view3d/cmModelTree.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kTargetCells = 2000;
constexpr double kTargetSize = 2000.0;
constexpr int kInstances = 20;

struct Scene
{
    // The two vectors below hold plain pointers and free nothing. They are filled in step, so
    // instances[i] is always a placement of models[i], and Floor relies on that pairing.
    cmModelTree tree;
    std::vector<cmInstanceNode*> instances;
    std::vector<const cmMeshModel*> models;

    Scene()
    {
        for (int i = 0; i < kInstances; ++i) {
            // The cell counts grow evenly from 500 at i = 0 to 1000 at i = 19. The model's size
            // equals its cell count, so a cell is one unit wide before scaling.
            const int cells = 500 + (i * 500) / (kInstances - 1);
            auto model = std::make_unique<cmMeshModel>(cells, cells, double(cells), double(cells));
            for (int iy = 0; iy < cells; ++iy)
                for (int ix = 0; ix < cells; ++ix)
                    model->SetHeight(ix, iy, float(5.0 + 4.0 * std::sin(ix * 0.05 + i) * std::cos(iy * 0.04)));
            models.push_back(model.get());
            auto* node = new cmModelNode(model.release(), cmObjectNodeProperties::combineMergeHigh, true, QString());
            tree.AddModelRecord(node);
            auto* instance = new cmInstanceNode(node->id, nullptr, &tree);
            // Instances stand in five columns and four rows: i = 7 is column 2, row 1, so its
            // model's origin lands on (860, 550) with scale 0.7 and a turn of 2.1 radians.
            const double angle = i * 0.3;
            const double scale = 0.6 + 0.05 * (i % 5);
            const double x = 100.0 + (i % 5) * 380.0;
            const double y = 100.0 + (i / 5) * 450.0;
            instance->SetTransform(geMatrix3(geVector3(scale * std::cos(angle), -scale * std::sin(angle), x),
                                             geVector3(scale * std::sin(angle), scale * std::cos(angle), y),
                                             geVector3(0, 0, 1)),
                                   false);
            // Seven instances are tilted and five are faded, and i = 9 is both.
            if (i % 3 == 0) {
                instance->SetTilt(gePoint2(x, y), gePoint2(x + 100.0, y + 50.0), 10.0);
                instance->SetTiltEnabled(true);
            }
            if (i % 4 == 1) {
                instance->SetFade(gePoint2(x, y), gePoint2(x + 300.0, y), 0.8);
                instance->SetFadeEnabled(true);
            }
            tree.AddNode(instance, true, nullptr);
            instances.push_back(instance);
        }
        tree.UpdateBoundingBox();
    }
};

Scene& TheScene()
{
    // Built on the first call and kept for the rest of the run, so all benchmarks here share one
    // scene.
    static Scene scene;
    return scene;
}

// The floor: per cell, every instance whose box holds the point looked up bilinearly in its own model.
void Floor(cmMeshModel& target, bool parallel)
{
    Scene& s = TheScene();
    const float cell = target.GetCellSizeX();
#pragma omp parallel for schedule(dynamic, 1) if (parallel)
    // Blocks of 16 rows are handed out as threads become free, because rows crossed by more
    // instances take longer. 2000 rows make exactly 125 blocks, and the inner bound covers a count
    // that does not divide by 16.
    for (int block = 0; block < (kTargetCells + 15) / 16; ++block) {
        for (int iy = block * 16; iy < std::min(kTargetCells, block * 16 + 16); ++iy) {
            for (int ix = 0; ix < kTargetCells; ++ix) {
                const gePoint2 p(ix * cell, iy * cell);
                float z = kComponentUnsetHeight;
                for (size_t i = 0; i < s.instances.size(); ++i) {
                    const cmInstanceNode* inst = s.instances[i];
                    // The box test is cheap and spares the mapping and the lookup for instances
                    // elsewhere.
                    if (!inst->box.IsInsideOrOn(p, 0.0))
                        continue;
                    const gePoint2 local = inst->inverse * p;
                    const float h = s.models[i]->GetHeightAt(local.x, local.y);
                    // The unset value is tested by itself, so it never takes part in the
                    // comparison: from unset, heights 3, 2 and 7 give 3, 3 and 7.
                    if (h != kComponentUnsetHeight && (z == kComponentUnsetHeight || h > z))
                        z = h;
                }
                // Unset cells are written too, since the target is reused and would otherwise keep
                // heights of an earlier iteration. No two threads write the same cell, as the
                // blocks do not overlap.
                target.SetHeightKeepRange(ix, iy, z);
            }
        }
    }
}

void BM_FloorOneThread(benchmark::State& state)
{
    cmMeshModel target(kTargetCells, kTargetCells, kTargetSize, kTargetSize);
    // Called for its effect: the scene is built here, before the timed loop.
    TheScene();
    for (auto _ : state)
        Floor(target, false);
}
BENCHMARK(BM_FloorOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FloorAllThreads(benchmark::State& state)
{
    cmMeshModel target(kTargetCells, kTargetCells, kTargetSize, kTargetSize);
    TheScene();
    // This stays in force after the benchmark ends, for later parallel regions started from this
    // thread.
    omp_set_num_threads(omp_get_num_procs());
    for (auto _ : state)
        Floor(target, true);
    state.counters["threads"] = omp_get_num_procs();
}
// Wall time is the measure, because processor time is by default that of the main thread and would
// miss the other workers.
BENCHMARK(BM_FloorAllThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// The combination's own per-cell work in one thread: the root's query for every cell.
void BM_TreeOneThread(benchmark::State& state)
{
    cmMeshModel target(kTargetCells, kTargetCells, kTargetSize, kTargetSize);
    Scene& s = TheScene();
    for (auto _ : state) {
        // The queries below run between this call and ReleaseInstances. Both are inside the loop,
        // so their cost counts as part of the combination.
        s.tree.GetRoot().ResolveInstances();
        const float cell = target.GetCellSizeX();
        for (int iy = 0; iy < kTargetCells; ++iy)
            for (int ix = 0; ix < kTargetCells; ++ix)
                target.SetHeightKeepRange(ix, iy,
                                          s.tree.GetRoot().GetHeight(gePoint2(ix * cell, iy * cell),
                                                                     target.GetHeight(ix, iy), nullptr, false, false));
        s.tree.GetRoot().ReleaseInstances();
    }
}
BENCHMARK(BM_TreeOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CombineAllThreads(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) {
        // Each iteration combines into a new target, and the pause keeps building its four million
        // cells out of the measured time.
        state.PauseTiming();
        cmMeshModel target(kTargetCells, kTargetCells, kTargetSize, kTargetSize);
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.tree.CombineIntoModel(&target, nullptr, false, nullptr));
    }
    state.counters["threads"] = omp_get_num_procs();
}
BENCHMARK(BM_CombineAllThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The benchmarks above register themselves before main starts, and the scene is not built until
// one of them runs.
BENCHMARK_MAIN();
