// The simulation's per-cell colouring at quality 2 (4,000,000 cells): MarkChangedCells after a toolpath cut a
// pocket into a quarter of the grid, and PaintToolpathColours in fill mode 2 with ten toolpaths, solid material
// colour. The floor is a plain loop over two flat float grids of the same size writing one byte per cell.

#include "drawing/veEntityGroup.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdGeomUtils.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/SimulationModel.h"
#include "strategies/SimulationSettings.h"
#include "strategies/SimulationTexture.h"
#include "strategies/StrategyHost.h"
#include "util/utUnits.h"
#include "view3d/rlfDrawableRelief.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kCellsX = 2000;
constexpr int kCellsY = 2000;

class Job : public CalculatorDocument
{
public:
    std::unique_ptr<veEntityGroup> GetSelectionGroup() override { return nullptr; }
    std::unique_ptr<vdContourGroup> GetEntityGroupContours(veEntityGroup*, bool*, bool) override { return nullptr; }
};

class Host : public StrategyHost
{
public:
    CalculatorDocument* GetDocument() override { return &job; }
    Job job;
};

// The job, its simulation model with a pocket cut into a quarter of it (a ramp of depths, so every cell of the
// quarter differs), the copy before the cut, and ten coloured toolpaths owning bands of the cell map.
struct Fixture
{
    Fixture()
    {
        SetStrategyHost(&host);
        utSetInMM(true);
        mcGetMaterialBlock().SetBlock(true, 1000.0, 1000.0, 20.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
        GetShadingSettings().materialIndex = 0;
        GetShadingSettings().fillMode = 2;
        SetSimulationModel(std::make_unique<rlfDrawableRelief>(kCellsX, kCellsY, 1000.0, 1000.0));
        RefreshSimulationDisplay();
        CreateSimulationTexture();
        CopySimulationModel();
        rlfDrawableRelief* m = GetSimulationModel();
        for (int j = kCellsY / 4; j < 3 * kCellsY / 4; ++j)
            for (int i = kCellsX / 4; i < 3 * kCellsX / 4; ++i)
                m->SetHeight(i, j, -1.0f - float((i + j) % 7) * 0.1f);
        for (int k = 0; k < 10; ++k) {
            mcToolData d;
            d.m_inMM = true;
            d.m_diameter = 6.0;
            mcToolpathPosData setup;
            setup.m_inMM = true;
            auto* t = new mcToolpath(QStringLiteral("T%1").arg(k), new mcEndMillTool(d, 25.0, false), setup, nullptr);
            t->SetSimulationColour(RGB(20 * k, 255 - 20 * k, 100));
            t->SetSimulationColourMode(k % 3 == 0 ? 0 : 1);
            mcGetToolpathManager().AddToolpath(t);
        }
        // Bands of the map for the ten slots.
        geByteGrid* map = GetSimulationCellMap();
        for (int j = 0; j < kCellsY; ++j)
            for (int i = 0; i < kCellsX; ++i)
                map->Set(i, j, uint8_t((j * 11) / kCellsY));
    }
    ~Fixture()
    {
        DeleteSimulationModel();
        mcGetToolpathManager().DeleteAllToolpaths();
        SetStrategyHost(nullptr);
    }
    Host host;
};

Fixture& TheFixture()
{
    static Fixture f;
    return f;
}

void BM_MarkChangedCells(benchmark::State& state)
{
    Fixture& f = TheFixture();
    (void)f;
    for (auto _ : state) {
        bool ok = MarkChangedCells(GetSimulationCopy(), GetSimulationModel(), 7);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCellsX) * kCellsY);
}

// Every tile of both models holds its own heights (the whole grid cut): no constant tile to skip.
void BM_MarkChangedCellsWholeGridCut(benchmark::State& state)
{
    Fixture& f = TheFixture();
    (void)f;
    cmMeshModel before(kCellsX, kCellsY, 1000.0, 1000.0);
    cmMeshModel after(kCellsX, kCellsY, 1000.0, 1000.0);
    for (int j = 0; j < kCellsY; ++j)
        for (int i = 0; i < kCellsX; ++i) {
            before.SetHeight(i, j, -0.5f - float(i % 3) * 0.1f);
            after.SetHeight(i, j, -0.5f - float((i + j) % 5) * 0.1f);
        }
    for (auto _ : state) {
        bool ok = MarkChangedCells(&before, &after, 3);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCellsX) * kCellsY);
}

void BM_PaintToolpathColours(benchmark::State& state)
{
    Fixture& f = TheFixture();
    (void)f;
    for (auto _ : state) {
        bool ok = PaintToolpathColours();
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCellsX) * kCellsY);
}

// The floor: two plain float grids compared cell by cell, one byte written per cell.
void BM_FloorCompareTwoGrids(benchmark::State& state)
{
    const size_t n = size_t(kCellsX) * kCellsY;
    std::vector<float> before(n, 0.0f);
    std::vector<float> after(n, 0.0f);
    for (int j = kCellsY / 4; j < 3 * kCellsY / 4; ++j)
        for (int i = kCellsX / 4; i < 3 * kCellsX / 4; ++i)
            after[size_t(j) * kCellsX + i] = -1.0f - float((i + j) % 7) * 0.1f;
    std::vector<unsigned char> map(n, 0);
    for (auto _ : state) {
        for (size_t k = 0; k < n; ++k)
            if (std::fabs(before[k] - after[k]) > 0.00001f)
                map[k] = 7;
        benchmark::DoNotOptimize(map.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}

} // namespace

BENCHMARK(BM_FloorCompareTwoGrids)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkChangedCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkChangedCellsWholeGridCut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintToolpathColours)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
