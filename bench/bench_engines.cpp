// Benchmarks of the toolpath geometry engines, each run once (a real job runs them once):
// - the inward offset by 1 mm of the generated sign (2,000 letter-like contours, polygonised at 0.01 mm) by our
//   group offsetting against the polygon clipper's ClipperOffset with round joins at the same arc tolerance on
//   the same polygons (BM_SignInwardOffset reports the ratio), and the same for the glyph sign (real letter outlines
//   of DejaVu Serif made by kfxtool text-build); each prints the share of the Voronoi circle events of our side
//   that took the exact path, by kind;
// - 250 offset passes (stepover 2.4 mm) of a 1,200 x 2,400 mm panel with 40 round islands;
// - the V-carving centre line of the sign (medial axis with depths for a 90-degree bit);
// - the raster clearing paths (stepover 1 mm) of a 600 x 400 mm area around 100 letters.
#include "benchClock.h"
#include "benchSign.h"

#include "engines/vdGroupOffsetting.h"
#include "engines/vrRasterPaths.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdCutterShape.h"
#include "platform/voronoi/vkCircleEvents.h"

#include <boost/polygon/voronoi.hpp>

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The chord tolerance of the polygons and the clipper's arc tolerance, mm.
constexpr double kTolerance = 0.01;
// The clipper's integer grid: 1 unit = 1 micrometre.
constexpr double kClipperScale = 1000.0;

using Polygon = std::vector<gePoint2>;

std::vector<Polygon> Polygons(const std::vector<std::unique_ptr<vdContour>>& contours, double dx, double dy)
{
    std::vector<Polygon> out;
    for (const auto& c : contours) {
        std::vector<gePoint2> pts;
        int n = c->GetPolygonPoints(pts, kTolerance);
        if (n > 1 && pts[0].IsCoincident(pts[size_t(n - 1)], 1e-12))
            --n;
        if (n < 3)
            continue;
        Polygon poly(pts.begin(), pts.begin() + n);
        for (gePoint2& p : poly)
            p.Set(p.x + dx, p.y + dy);
        out.push_back(std::move(poly));
    }
    return out;
}

std::unique_ptr<vdContour> LineContour(const Polygon& poly)
{
    auto c = std::make_unique<vdContour>(-1, 0.001);
    c->AppendPoint(gePoint3(poly[0], 0.0));
    for (size_t i = 1; i < poly.size(); ++i)
        c->LineTo(gePoint3(poly[i], 0.0));
    c->LineTo(gePoint3(poly[0], 0.0));
    return c;
}

std::unique_ptr<vdContourGroup> GroupOf(const std::vector<Polygon>& polys)
{
    auto g = std::make_unique<vdContourGroup>(true);
    for (const Polygon& p : polys)
        g->AddTail(LineContour(p).release());
    return g;
}

enum Sign
{
    kGenerated,
    kGlyph,
};

const std::vector<Polygon>& SignPolygons(Sign which = kGenerated)
{
    static const std::vector<Polygon> signs[] = {Polygons(benchMakeSign(), 0.0, 0.0),
                                                 Polygons(benchReadGlyphSign(KFX_GLYPH_SIGN), 0.0, 0.0)};
    return signs[which];
}

using CircleEvents =
    vkCircleFormation<boost::polygon::detail::site_event<int>, boost::polygon::detail::circle_event<double>>;

// The share of each kind of circle event that took the exact path since the counts were cleared.
void ReportExactShares(benchmark::State& state)
{
    const vkCircleEventCounts& c = CircleEvents::Count();
    auto share = [](uint64_t exact, uint64_t all) { return all ? double(exact) / double(all) : 0.0; };
    state.counters["ppp_exact"] = share(c.pppExact, c.ppp);
    state.counters["pps_exact"] = share(c.ppsExact, c.pps);
    state.counters["pss_exact"] = share(c.pssExact, c.pss);
    state.counters["sss_exact"] = share(c.sssExact, c.sss);
}

size_t PointCount(const std::vector<Polygon>& polys)
{
    size_t n = 0;
    for (const Polygon& p : polys)
        n += p.size();
    return n;
}

int CountOf(const vdContourGroup* g)
{
    return g ? g->Count() : 0;
}

// The total length and the total absolute area of a result, so that runs can be compared.
void Measure(const vdContourGroup* g, double& length, double& area)
{
    length = area = 0.0;
    if (!g)
        return;
    for (POSITION pos = g->GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        length += c->Length();
        area += std::fabs(c->GetSignedArea());
    }
}

// --- the sign's inward offset against the clipper ------------------------------------------------------------

size_t ClipperInward(const std::vector<Polygon>& polys, double distance)
{
    ClipperLib::Paths paths;
    for (const Polygon& poly : polys) {
        ClipperLib::Path& path = paths.emplace_back();
        for (const gePoint2& p : poly)
            path.emplace_back(ClipperLib::cInt(std::llround(p.x * kClipperScale)),
                              ClipperLib::cInt(std::llround(p.y * kClipperScale)));
    }
    ClipperLib::ClipperOffset offsetter(2.0, kTolerance * kClipperScale);
    offsetter.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths result;
    offsetter.Execute(result, -distance * kClipperScale);
    return result.size();
}

void BM_SignInwardOffset(benchmark::State& state, Sign which)
{
    const std::vector<Polygon>& sign = SignPolygons(which);
    if (sign.empty()) {
        state.SkipWithError("the sign could not be read");
        return;
    }
    CircleEvents::Count() = vkCircleEventCounts();
    double ours = 0.0, theirs = 0.0;
    int ourContours = 0;
    size_t theirContours = 0;
    double length = 0.0, area = 0.0;
    double oursCpu = 0.0, theirsCpu = 0.0;
    for (auto _ : state) {
        auto group = GroupOf(sign);
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = benchThreadSeconds();
        std::unique_ptr<vdContourGroup> result(vdGroupOffsetting::Offset(*group, -1.0, 0.0, 1, true));
        const auto t1 = std::chrono::steady_clock::now();
        const double c1 = benchThreadSeconds();
        theirContours = ClipperInward(sign, 1.0);
        const auto t2 = std::chrono::steady_clock::now();
        const double c2 = benchThreadSeconds();
        oursCpu += c1 - c0;
        theirsCpu += c2 - c1;
        ourContours = CountOf(result.get());
        Measure(result.get(), length, area);
        ours += std::chrono::duration<double>(t1 - t0).count();
        theirs += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["points"] = double(PointCount(sign));
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["clipper_s"] = theirs / double(state.iterations());
    state.counters["ratio"] = ours / theirs;
    // The same in processor time, which a loaded machine does not stretch.
    state.counters["cpu_ratio"] = oursCpu / theirsCpu;
    state.counters["ours_contours"] = ourContours;
    state.counters["clipper_contours"] = double(theirContours);
    state.counters["ours_length"] = length;
    state.counters["ours_area"] = area;
    ReportExactShares(state);
}
BENCHMARK_CAPTURE(BM_SignInwardOffset, generated, kGenerated)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_SignInwardOffset, glyph, kGlyph)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- passes of a panel with islands ----------------------------------------------------------------------------

std::unique_ptr<vdContourGroup> Panel()
{
    auto g = std::make_unique<vdContourGroup>(true);
    auto frame = std::make_unique<vdContour>(-1, 0.001);
    frame->AppendPoint(gePoint3(0, 0, 0));
    frame->LineTo(gePoint3(1200, 0, 0));
    frame->LineTo(gePoint3(1200, 2400, 0));
    frame->LineTo(gePoint3(0, 2400, 0));
    frame->LineTo(gePoint3(0, 0, 0));
    g->AddTail(frame.release());
    // 5 x 8 round islands of radius 40, two half circles each.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 8; ++j) {
            const double cx = 120.0 + 240.0 * i, cy = 150.0 + 300.0 * j, r = 40.0;
            auto c = std::make_unique<vdContour>(-1, 0.001);
            c->AppendPoint(gePoint3(cx + r, cy, 0));
            c->ArcTo(gePoint3(cx - r, cy, 0), 1.0);
            c->ArcTo(gePoint3(cx + r, cy, 0), 1.0);
            g->AddTail(c.release());
        }
    return g;
}

void BM_PanelPasses(benchmark::State& state)
{
    int contours = 0;
    double length = 0.0, area = 0.0;
    for (auto _ : state) {
        auto panel = Panel();
        std::unique_ptr<vdContourGroup> passes(vdGroupOffsetting::Offset(*panel, -3.0, 2.4, 250, true));
        contours = CountOf(passes.get());
        Measure(passes.get(), length, area);
    }
    state.counters["contours"] = contours;
    state.counters["length"] = length;
    state.counters["area"] = area;
}
BENCHMARK(BM_PanelPasses)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- the sign's V-carving centre line --------------------------------------------------------------------------

// A 90-degree V-bit: depth = radius.
class VBit : public vdCutterShape
{
public:
    float GetDepthAtRadius(float radius, bool) const override { return radius; }
    float GetRadiusAtDepth(float depth, bool) const override { return depth; }
    float GetFlatRadius(bool) const override { return 0.0f; }
};

void BM_SignCentreLine(benchmark::State& state)
{
    const std::vector<Polygon>& sign = SignPolygons();
    const VBit bit;
    int contours = 0;
    size_t spans = 0;
    double length = 0.0, area = 0.0;
    for (auto _ : state) {
        auto group = GroupOf(sign);
        std::unique_ptr<vdContourGroup> paths(
            vdGroupOffsetting::Offset(*group, -100.0, 0.0, 1, true, false, nullptr, true, false, &bit, nullptr));
        contours = CountOf(paths.get());
        Measure(paths.get(), length, area);
        spans = 0;
        if (paths)
            for (POSITION pos = paths->GetHeadPosition(); pos;)
                spans += size_t(vdContourGroup::GetNext(pos)->Count());
    }
    state.counters["points"] = double(PointCount(sign));
    state.counters["paths"] = contours;
    state.counters["spans"] = double(spans);
    state.counters["length"] = length;
    state.counters["area"] = area;
}
BENCHMARK(BM_SignCentreLine)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- raster clearing around lettering --------------------------------------------------------------------------

void BM_RasterAroundLetters(benchmark::State& state)
{
    // 100 letters (outlines with their counters) of size 4.8 mm in two rows of 50 at a pitch of 12 mm, centred
    // in the 600 x 400 area.
    benchSignOptions options;
    options.contours = 234;
    options.letterSize = 4.8;
    const std::vector<Polygon> letters = Polygons(benchMakeSign(options), 6.0, 206.0);
    int paths = 0;
    for (auto _ : state) {
        auto boundary = new vdContourGroup(true);
        boundary->AddTail(LineContour({{0, 0}, {600, 0}, {600, 400}, {0, 400}}).release());
        for (const Polygon& p : letters)
            boundary->AddTail(LineContour(p).release());
        vrRasterPathGenerator generator(boundary, true, 0.001);
        std::unique_ptr<vdContourGroup> result(generator.CreateRasterPaths(1.0, 0.0));
        paths = CountOf(result.get());
    }
    state.counters["letter_contours"] = double(letters.size());
    state.counters["paths"] = paths;
}
BENCHMARK(BM_RasterAroundLetters)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
