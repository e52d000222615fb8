// The vector texture of a 1,000 x 1,000 mm job with the default settings (length 10, stepover 3, overlap 0.3 with
// the sliders at 50; about 160,000 strokes) clipped by a selection of 500 contours of the generated sign (letters
// of 8 mm across the middle of the job): the seconds of ClipTextureStrokes against the polygon clipper's
// open-path clipping of the same strokes by the same polygons in one call (the floor), and then the whole
// calculation with the move records' bytes and feed length of the toolpath it makes. Run once.

#include "benchCalculatorJob.h"
#include "benchSign.h"

#include "engines/vrRasterTexture.h"
#include "geometry/geFunctions.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "strategies/TextureToolpath.h"
#include "util/utRand.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kJobSize = 1000.0;
constexpr int kSelectedContours = 500;
// The clipper's integer grid: 1 unit = 1 micrometre; the polygons at the clipping tolerance of 0.01 mm.
constexpr double kClipperScale = 1000.0;
constexpr double kPolygonTolerance = 0.01;

std::vector<std::unique_ptr<vdContour>> Sign()
{
    benchSignOptions options;
    options.contours = kSelectedContours;
    options.letterSize = 8.0;
    std::vector<std::unique_ptr<vdContour>> sign = benchMakeSign(options);
    // Rows of 50 letters 20 mm apart from the origin downwards: moved into the job's middle.
    for (auto& c : sign)
        c->Transform(TranslationMatrix2D(geVector2(10.0, kJobSize / 2.0)));
    return sign;
}

// The job with the sign selected and the form's default settings, the sliders applied.
struct TextureJob : benchCalculatorJob
{
    TextureJob() : benchCalculatorJob(kJobSize, kJobSize, 20.0)
    {
        host.document.contours = Sign();
        ApplyTextureSliders(data);
    }

    TextureToolpathData data;
};

ClipperLib::IntPoint ToClipper(const gePoint2& p)
{
    return ClipperLib::IntPoint(ClipperLib::cInt(std::llround(p.x * kClipperScale)),
                                ClipperLib::cInt(std::llround(p.y * kClipperScale)));
}

// The strokes clipped by the sign's polygons in one call of the clipper; the number of pieces inside.
size_t ClipperPieces(const vdContourGroup& strokes, const std::vector<std::unique_ptr<vdContour>>& sign)
{
    ClipperLib::Clipper clipper;
    for (POSITION pos = strokes.GetHeadPosition(); pos;) {
        const vdContour* s = vdContourGroup::GetNext(pos);
        clipper.AddPath({ToClipper(s->StartPoint2D()), ToClipper(s->EndPoint2D())}, ClipperLib::ptSubject, false);
    }
    for (const auto& c : sign) {
        std::vector<gePoint2> points;
        const int n = c->GetPolygonPoints(points, kPolygonTolerance);
        ClipperLib::Path path;
        for (int i = 0; i < n; ++i)
            path.push_back(ToClipper(points[size_t(i)]));
        clipper.AddPath(path, ClipperLib::ptClip, true);
    }
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    ClipperLib::Paths open;
    ClipperLib::OpenPathsFromPolyTree(tree, open);
    return open.size();
}

void BM_TextureClipping(benchmark::State& state)
{
    TextureJob job;
    utSRand(1);
    vrRasterTexture texture(mcGetMaterialBlock().GetBox().GetBox2(), job.data.Length, job.data.Stepover,
                            job.data.Overlap, job.data.Angle);
    std::unique_ptr<vdContourGroup> strokes(texture.DetachContours());
    if (!strokes) {
        state.SkipWithError("no strokes");
        return;
    }
    double ours = 0.0, theirs = 0.0;
    int ourPieces = 0;
    size_t theirPieces = 0;
    for (auto _ : state) {
        std::unique_ptr<veEntityGroup> ids;
        const auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<vdContourGroup> clipped(ClipTextureStrokes(false, strokes.get(), &ids, nullptr));
        const auto t1 = std::chrono::steady_clock::now();
        theirPieces = ClipperPieces(*strokes, job.host.document.contours);
        const auto t2 = std::chrono::steady_clock::now();
        ourPieces = clipped ? clipped->Count() : 0;
        ours += std::chrono::duration<double>(t1 - t0).count();
        theirs += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["strokes"] = strokes->Count();
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["clipper_s"] = theirs / double(state.iterations());
    state.counters["ratio"] = ours / theirs;
    state.counters["ours_pieces"] = ourPieces;
    state.counters["clipper_pieces"] = double(theirPieces);
}
BENCHMARK(BM_TextureClipping)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TextureToolpath(benchmark::State& state)
{
    TextureJob job;
    mcEndMillTool tool(benchCuttingData(6.0, 3.0, 2.4), 0.0, false);
    int bytes = 0;
    long moves = 0;
    double feed = 0.0;
    for (auto _ : state) {
        utSRand(1);
        mcToolpath* toolpath = CalculateTextureToolpath(false, job.data, job.setup, &tool, nullptr);
        if (!toolpath) {
            state.SkipWithError("the texture gave no toolpath");
            return;
        }
        state.PauseTiming();
        bytes = toolpath->GetMovesLength();
        moves = benchCountMoves(*toolpath);
        mcMoveStatistics stats;
        toolpath->ComputeMoveStatistics(stats);
        feed = stats.m_feedLength;
        mcGetToolpathManager().DeleteAllToolpaths();
        state.ResumeTiming();
    }
    state.counters["bytes"] = bytes;
    state.counters["moves"] = double(moves);
    state.counters["feed_mm"] = feed;
}
BENCHMARK(BM_TextureToolpath)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
