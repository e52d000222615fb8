// Fluting and prism carving as their forms calculate them, each against its floor, one run each.
//
// Fluting: 200 vectors on a 1,200 x 600 mm panel, 100 lines and 100 arcs (60-degree sweeps), each 300 mm long;
// depth 10 with a 6 mm ball nose of stepdown 3 (four stacked passes), smooth ramps at both ends over a fifth of
// each flute. The floor: the contour-group toolpath of the same 200 vectors at one pass of depth 10.
//
// Prism carving: "PRISMA 2024" in DejaVu Sans at 80 mm, every closed shape carved to its full prism by a 90-degree
// V-bit in 5 passes (the stepdown a fifth of the full depth), with the preview the form makes. The floor: the
// Voronoi diagrams of the same regions (each outline with its islands) alone, one after the other.

#include "benchCalculatorJob.h"

#include "drawing/txtBlock.h"
#include "drawing/txtTtfFont.h"
#include "engines/vdVoronoiDiagram.h"
#include "geometry/vdContourTree.h"
#include "machining/mcBallNoseTool.h"
#include "machining/mcCompositeToolpath.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcRampingData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathDepths.h"
#include "machining/mcVBitTool.h"
#include "strategies/FlutingToolpath.h"
#include "strategies/PrismCarvingToolpath.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

// --- fluting ---------------------------------------------------------------------------------------------------

constexpr double kPanelWidth = 1200.0;
constexpr double kPanelHeight = 600.0;
constexpr double kVectorLength = 300.0;
constexpr int kVectorsPerColumn = 50;
constexpr double kRowPitch = 11.0;
constexpr double kFluteDepth = 10.0;
const double kPi = std::acos(-1.0);

// Two columns of 50 lines on the left half, two columns of 50 arcs bulging upwards on the right half.
std::vector<std::unique_ptr<vdContour>> FluteVectors()
{
    std::vector<std::unique_ptr<vdContour>> vectors;
    const double sweep = kPi / 3.0;
    const double radius = kVectorLength / sweep;
    const double chord = 2.0 * radius * std::sin(sweep / 2.0);
    const double bulge = std::tan(sweep / 4.0);
    for (double x0 : {20.0, 330.0})
        for (int j = 0; j < kVectorsPerColumn; ++j) {
            auto line = std::make_unique<vdContour>(0, 0.01);
            const double y = 10.0 + kRowPitch * j;
            line->AppendPoint(x0, y);
            line->LineTo(x0 + kVectorLength, y);
            vectors.push_back(std::move(line));
        }
    for (double x0 : {620.0, 620.0 + chord - 5.0})
        for (int j = 0; j < kVectorsPerColumn; ++j) {
            auto arc = std::make_unique<vdContour>(0, 0.01);
            const double y = 10.0 + kRowPitch * j;
            arc->AppendPoint(x0 + chord, y);
            arc->ArcTo(gePoint2(x0, y), bulge);
            vectors.push_back(std::move(arc));
        }
    return vectors;
}

struct FluteJob : benchCalculatorJob
{
    FluteJob() : benchCalculatorJob(kPanelWidth, kPanelHeight, 25.0) { host.document.contours = FluteVectors(); }
};

void BM_FlutingPanel(benchmark::State& state)
{
    FluteJob job;
    mcBallNoseTool tool(benchCuttingData(6.0, 3.0, 0.6));
    double ours = 0.0, floor = 0.0;
    int ourBytes = 0, floorBytes = 0;
    long moves = 0;
    for (auto _ : state) {
        mcFlutingParameterData data;
        data.Name = QStringLiteral("Flutes");
        data.CutDepth = kFluteDepth;
        data.FluteType = 2;
        data.RampType = 1;
        data.UseRampRatio = true;
        data.RampRatio = 0.2;
        const auto t0 = std::chrono::steady_clock::now();
        const bool made = CalculateFlutingToolpath(false, &data, &job.setup, &tool, nullptr, true);
        const auto t1 = std::chrono::steady_clock::now();
        if (!made || mcGetToolpathManager().GetCount() != 1) {
            state.SkipWithError("the flutes gave no toolpath");
            return;
        }
        ourBytes = mcGetToolpathManager().GetToolpath(0)->GetMovesLength();
        moves = benchCountMoves(*mcGetToolpathManager().GetToolpath(0));
        mcGetToolpathManager().DeleteAllToolpaths();

        // The floor: the gathered vectors as one contour-group toolpath at one pass.
        const auto t2 = std::chrono::steady_clock::now();
        std::unique_ptr<vdContourGroup> vectors = job.host.document.GetEntityGroupContours(nullptr, nullptr, false);
        mcToolpathDepths depths;
        depths.AddDepth(kFluteDepth);
        const mcRampingData ramping;
        mcContourGroupToolpath plain(data.Name, tool.Clone(tool.IsInMM()), depths, false, false, job.setup, &ramping,
                                     vectors.get(), nullptr);
        const auto t3 = std::chrono::steady_clock::now();
        floorBytes = plain.GetMovesLength();
        ours += std::chrono::duration<double>(t1 - t0).count();
        floor += std::chrono::duration<double>(t3 - t2).count();
    }
    state.counters["vectors"] = double(job.host.document.contours.size());
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["floor_s"] = floor / double(state.iterations());
    state.counters["ratio"] = ours / floor;
    state.counters["bytes"] = ourBytes;
    state.counters["moves"] = double(moves);
    state.counters["floor_bytes"] = floorBytes;
}
BENCHMARK(BM_FlutingPanel)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- prism carving ---------------------------------------------------------------------------------------------

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double kLetterHeight = 80.0;
constexpr int kPrismPasses = 5;

struct PrismJob : benchCalculatorJob
{
    PrismJob() : benchCalculatorJob(800.0, 200.0, 30.0)
    {
        txtLogFont face;
        face.lfFaceName = QString::fromLatin1(kSans);
        font = std::make_unique<txtTtfFont>(face);
        if (font->IsInvalid())
            return;
        txtBlock block(QStringLiteral("PRISMA 2024"), font.get(), 0.0, 0.0, geVector2(1.0, 0.0), false);
        block.PlaceAtPoint(kLetterHeight, gePoint2(20.0, 60.0), 0);
        vdContourGroup contours(true);
        bool flag = false;
        if (!block.AddContourCopy(&contours, 0.01, &flag))
            return;
        while (!contours.IsEmpty())
            host.document.contours.emplace_back(contours.RemoveHead());
    }
    std::unique_ptr<txtTtfFont> font;
};

void BM_PrismSign(benchmark::State& state)
{
    PrismJob job;
    if (job.host.document.contours.empty()) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    // The full depth of the 90-degree V-bit, then the stepdown that gives five passes.
    mcVBitTool probe(90.0, benchCuttingData(40.0, 100.0, 2.0));
    const double full = ComputeMinimumBevelDepth(&probe, false);
    if (!(full > 0.0)) {
        state.SkipWithError("no full prism depth");
        return;
    }
    mcVBitTool vbit(90.0, benchCuttingData(40.0, 1.0001 * full / kPrismPasses, 2.0));
    double ours = 0.0, floor = 0.0;
    int bytes = 0, regions = 0;
    long moves = 0;
    for (auto _ : state) {
        mcBevelCarveParameterData data;
        data.Name = QStringLiteral("Prisma");
        data.CutDepth = full;
        const auto t0 = std::chrono::steady_clock::now();
        mcToolpath* toolpath = CalculatePrismCarvingToolpath(false, &data, &job.setup, &vbit, nullptr, true);
        const auto t1 = std::chrono::steady_clock::now();
        if (!toolpath) {
            state.SkipWithError("the sign gave no prism toolpath");
            return;
        }
        // The composite's moves are its parts'.
        bytes = 0;
        if (const auto* composite = dynamic_cast<const mcCompositeToolpath*>(toolpath))
            for (const mcToolpath* part : composite->GetChildren())
                bytes += part->GetMovesLength();
        moves = benchCountMoves(*toolpath);
        mcGetToolpathManager().DeleteAllToolpaths();

        // The floor: the regions as the calculator makes them, one diagram each.
        std::unique_ptr<vdContourGroup> contours = job.host.document.GetEntityGroupContours(nullptr, nullptr, false);
        vdContourTree tree(contours.get(), false, true, true, 0.01);
        std::unique_ptr<vdContourGroupList> list(tree.HasError() ? nullptr : tree.CreateContourGroupList());
        if (!list) {
            state.SkipWithError("the sign gave no regions");
            return;
        }
        regions = list->Count();
        const auto t2 = std::chrono::steady_clock::now();
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            vdVoronoiDiagram diagram(vdContourGroupList::GetNext(pos), true, true, false, true, true, false, nullptr);
            benchmark::DoNotOptimize(diagram.GetMaxClearance());
        }
        const auto t3 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        floor += std::chrono::duration<double>(t3 - t2).count();
    }
    state.counters["full_depth_mm"] = full;
    state.counters["regions"] = regions;
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["floor_s"] = floor / double(state.iterations());
    state.counters["ratio"] = ours / floor;
    state.counters["bytes"] = bytes;
    state.counters["moves"] = double(moves);
}
BENCHMARK(BM_PrismSign)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
