// The 3D toolpaths over a 1000 x 1000 height model (cells of 0.3 mm over 300 x 300 mm: rounded bosses and waves on
// a floor 20.5 mm below the top).
//
// Finishing: a raster along X at 0.6 mm stepover with a 6 mm ball nose dropped onto the model through the cutter
// projector, as the finishing calculator projects its cleared moves (3D tolerance of the default tolerances). The
// floor is a plain drop-cutter loop written here over the same grid and the same sample points (a cell apart along
// each raster line): at each point the highest of the cells within the ball's radius less the ball's depth at that
// cell's distance. The ratio line compares the two.
//
// Roughing: the Z-level roughing of the same model at 10 levels of 2 mm with a 6 mm end mill through the relief
// machining manager, as the roughing calculator runs it (raster clearing along X, the boundary pass last).
#include "bench/benchRatio.h"
#include "bench/benchReliefRoughing.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcBallNoseTool.h"
#include "machining/mcCompositeToolpath.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcCutterProjector.h"
#include "machining/mcDefaultTolerance.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathPosData.h"
#include "util/utUnits.h"
#include "view3d/cmMeshModel.h"
#include "view3d/relief/triReliefMachiningManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kCells = 1000;
constexpr double kSize = 300.0;
constexpr double kCell = kSize / kCells;
constexpr double kBottom = -20.5;
constexpr double kDiameter = 6.0;
constexpr double kStepover = 0.6;

double Relief(double x, double y)
{
    double z = kBottom + 0.25; // the floor, below every level
    const double cx = std::fmod(x, 75.0) - 37.5, cy = std::fmod(y, 75.0) - 37.5;
    const double d = std::hypot(cx, cy);
    const double height = 8.0 + std::fmod(std::floor(x / 75.0) * 3.0 + std::floor(y / 75.0) * 5.0, 12.0);
    if (d < 30.0)
        z = std::max(z, kBottom + height * std::sqrt(1.0 - (d / 30.0) * (d / 30.0)));
    z = std::max(z, kBottom + 1.5 + 3.0 * std::sin(x * 0.07) * std::cos(y * 0.05));
    return z;
}

cmMeshModel& TheModel()
{
    static std::unique_ptr<cmMeshModel> model = [] {
        auto m = std::make_unique<cmMeshModel>(kCells, kCells, kSize, kSize);
        m->SetOffset(0.0, 0.0, kBottom);
        for (int iy = 0; iy < kCells; ++iy)
            for (int ix = 0; ix < kCells; ++ix)
                m->SetHeight(ix, iy, float(Relief((ix + 0.5) * kCell, (iy + 0.5) * kCell) - kBottom));
        return m;
    }();
    return *model;
}

void SetUpBlock()
{
    utSetInMM(true);
    mcGetMaterialBlock().SetBlock(true, kSize, kSize, -kBottom, BLC, gePoint2(0, 0), Z_TOP);
}

// The raster lines' Y, inside the model by the ball's radius.
std::vector<double> RasterRows()
{
    std::vector<double> rows;
    for (double y = kDiameter / 2.0; y <= kSize - kDiameter / 2.0 + 1e-9; y += kStepover)
        rows.push_back(y);
    return rows;
}

void SetBallData(mcToolData& data)
{
    data.m_inMM = true;
    data.m_diameter = kDiameter;
    data.m_stepover = kStepover;
}

// A flat raster of feed moves at Z 0, linked by short feeds at alternate ends.
std::unique_ptr<mcToolpath> FlatRaster()
{
    mcToolData data;
    SetBallData(data);
    auto toolpath =
        std::make_unique<mcToolpath>(QStringLiteral("Raster"), new mcBallNoseTool(data), mcToolpathPosData(), nullptr);
    const std::vector<double> rows = RasterRows();
    const double x0 = kDiameter / 2.0, x1 = kSize - kDiameter / 2.0;
    mcBuiltMoveStream built = mcMoveStreamBuild([&](uint8_t* b, int o) {
        mcMovePoint at(x0, rows.front(), 10.0);
        o += WritePointRecord(MT_START, at, b, o);
        const mcMovePoint down(x0, rows.front(), 0.0);
        o += WriteMoveRecord(MT_PLUNGE, at, down, b, o);
        at = down;
        for (size_t i = 0; i < rows.size(); ++i) {
            const mcMovePoint start(i % 2 ? x1 : x0, rows[i], 0.0);
            if (i > 0)
                o += WriteMoveRecord(MT_FEED, at, start, b, o);
            const mcMovePoint end(i % 2 ? x0 : x1, rows[i], 0.0);
            o += WriteMoveRecord(MT_FEED, start, end, b, o);
            at = end;
        }
        const mcMovePoint up(at.x, at.y, 10.0);
        o += WriteMoveRecord(MT_RETRACT, at, up, b, o);
        o += WritePointRecord(MT_END, up, b, o);
        return o;
    });
    toolpath->SetMoves(built.data.release(), built.size);
    return toolpath;
}

void BM_FinishingProjection(benchmark::State& state)
{
    SetUpBlock();
    cmMeshModel& model = TheModel();
    const std::unique_ptr<mcToolpath> flat = FlatRaster();
    mcToolData data;
    SetBallData(data);
    const mcBallNoseTool tool(data);
    for (auto _ : state) {
        mcCutterProjector projector;
        projector.Init(&tool, &model, false, false, 0.0f, true, nullptr);
        std::unique_ptr<mcContourGroupToolpath> projected(
            projector.ProjectMoves(flat.get(), GetDefaultTolerance(true, 0), true, mcGetMaterialBlock()));
        if (!projected || projected->IsEmpty()) {
            state.SkipWithError("no toolpath");
            return;
        }
        benchmark::DoNotOptimize(projected.get());
    }
    state.counters["rows"] = double(RasterRows().size());
}
BENCHMARK(BM_FinishingProjection)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(3);

void BM_FloorDropCutterLoop(benchmark::State& state)
{
    const cmMeshModel& m = TheModel();
    std::vector<float> grid(size_t(kCells) * kCells);
    for (int iy = 0; iy < kCells; ++iy)
        for (int ix = 0; ix < kCells; ++ix)
            grid[size_t(iy) * kCells + size_t(ix)] = m.GetHeight(ix, iy) + m.GetBaseZ();
    const std::vector<double> rows = RasterRows();
    const double r = kDiameter / 2.0, r2 = r * r;
    const double x0 = kDiameter / 2.0, x1 = kSize - kDiameter / 2.0;
    const int samples = int(std::floor((x1 - x0) / kCell)) + 1;
    const int reach = int(std::ceil(r / kCell)) + 1;
    std::vector<float> zs(static_cast<size_t>(samples));
    for (auto _ : state) {
        for (const double y : rows) {
            for (int k = 0; k < samples; ++k) {
                const double x = x0 + (x1 - x0) * k / (samples - 1);
                const int cx = int(std::floor(x / kCell)), cy = int(std::floor(y / kCell));
                double best = -1e30;
                for (int j = std::max(0, cy - reach); j <= std::min(kCells - 1, cy + reach); ++j) {
                    const double dy = (j + 0.5) * kCell - y;
                    for (int i = std::max(0, cx - reach); i <= std::min(kCells - 1, cx + reach); ++i) {
                        const double dx = (i + 0.5) * kCell - x;
                        const double d2 = dx * dx + dy * dy;
                        if (d2 > r2)
                            continue;
                        const double z = grid[size_t(j) * kCells + size_t(i)] - (r - std::sqrt(r2 - d2));
                        best = std::max(best, z);
                    }
                }
                zs[size_t(k)] = float(best);
            }
            benchmark::DoNotOptimize(zs.data());
            benchmark::ClobberMemory();
        }
    }
    state.counters["rows"] = double(rows.size());
    state.counters["samples_per_row"] = samples;
}
BENCHMARK(BM_FloorDropCutterLoop)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(3);

void BM_ZLevelRoughing(benchmark::State& state)
{
    SetUpBlock();
    const geBox3 box(gePoint3(0, 0, kBottom), gePoint3(kSize, kSize, 0.0));
    mcToolData data;
    SetBenchEndMill(data, 2.0);
    mcEndMillTool tool(data, 0.0, false);
    const std::unique_ptr<vdContourGroup> boundary = BenchSquareBoundary(kSize);
    triMC_HintList hints;
    hints.SetHint(triReliefHint::kUnsetIsFloor, 0.0);
    int levels = 0;
    for (auto _ : state) {
        triReliefMachiningManager manager(&TheModel(), box, triBoundaryMode::kCalculator, boundary.get(), kBottom,
                                          triModelMargins(), nullptr, nullptr, nullptr, nullptr, &hints);
        if (!manager.RunAllSides(&tool, 0.0, 0.0, 6.0, 0.01, /*zLevel=*/true, /*clearing=*/0, /*profilePass=*/1)) {
            state.SkipWithError("no toolpath");
            return;
        }
        std::unique_ptr<mcToolpath> toolpath(manager.GetSideToolpath(0, true));
        const auto* composite = dynamic_cast<const mcCompositeToolpath*>(toolpath.get());
        levels = composite ? composite->GetCount() : 0;
        benchmark::DoNotOptimize(toolpath.get());
    }
    state.counters["levels"] = levels;
}
BENCHMARK(BM_ZLevelRoughing)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return benchRunWithRatios(argc, argv,
                              {{"finishing raster", "BM_FinishingProjection", "BM_FloorDropCutterLoop", 2.0}});
}
