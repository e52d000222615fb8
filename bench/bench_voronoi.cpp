// Benchmarks of the Voronoi kit on the generated sign (2,000 closed letter-like contours polygonised at 0.01 mm) and
// on the glyph sign (real letter outlines of DejaVu Serif made by kfxtool text-build, polygonised alike):
// the kit's whole build (snapping, crossing check, diagram, model, clearances, edge preparation and selection)
// against a bare Boost.Polygon construct_voronoi of the same segments, the same bare construction with the kit's
// exact arithmetic (BM_KitArithmeticConstruct, which also checks that the two diagrams are the same), the same with
// the kit's circle events (BM_LocalCircleConstruct, with the counts of the events and a check against the former), and
// offsets traced in the kit's diagram. BM_KitAgainstBoost reports the ratio of the two builds measured in the same
// iterations. BM_LocalCircleConstruct prints, per kind of circle event, the share that took the exact path.
#include "benchClock.h"
#include "benchSign.h"

#include "platform/voronoi/vkCircleEvents.h"
#include "platform/voronoi/vkDiagram.h"
#include "platform/voronoi/vkExactArithmetic.h"

#include <boost/polygon/point_data.hpp>
#include <boost/polygon/segment_data.hpp>
#include <boost/polygon/voronoi.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using BPoint = boost::polygon::point_data<int>;
using BSegment = boost::polygon::segment_data<int>;

struct Polygon
{
    std::vector<double> xy; // x0, y0, x1, y1, ...
};

bool Collect(const gePoint3& p, int kind, const vdSpan*, int, void* user)
{
    Polygon& poly = *static_cast<Polygon*>(user);
    if (kind == 0 && !poly.xy.empty())
        return true; // the end of the previous span
    poly.xy.push_back(p.x);
    poly.xy.push_back(p.y);
    return true;
}

enum Sign
{
    kGenerated,
    kGlyph,
};

std::vector<std::unique_ptr<vdContour>> SignContours(Sign sign)
{
    return sign == kGlyph ? benchReadGlyphSign(KFX_GLYPH_SIGN) : benchMakeSign();
}

std::vector<Polygon> Polygonise(Sign sign)
{
    std::vector<Polygon> out;
    for (const auto& c : SignContours(sign)) {
        Polygon poly;
        c->Polygonize(Collect, &poly, false, 0.01);
        const size_t n = poly.xy.size();
        if (n >= 4 && poly.xy[0] == poly.xy[n - 2] && poly.xy[1] == poly.xy[n - 1])
            poly.xy.resize(n - 2);
        if (poly.xy.size() >= 6)
            out.push_back(std::move(poly));
    }
    return out;
}

const std::vector<Polygon>& TheSign(Sign sign)
{
    // Each sign made on first use, so that a run of one sign's benchmarks does not wait for the other.
    static const std::vector<Polygon>* signs[2] = {nullptr, nullptr};
    if (!signs[sign])
        signs[sign] = new std::vector<Polygon>(Polygonise(sign));
    return *signs[sign];
}

size_t SegmentCount(Sign sign)
{
    size_t n = 0;
    for (const Polygon& p : TheSign(sign))
        n += p.xy.size() / 2;
    return n;
}

void Feed(vkDiagram& d, Sign sign)
{
    for (const Polygon& p : TheSign(sign)) {
        int cur = d.AddPoint(p.xy[0], p.xy[1]);
        const int first = cur;
        for (size_t i = 2; i < p.xy.size(); i += 2)
            d.AddSegmentToNewPoint(cur, p.xy[i], p.xy[i + 1]);
        d.AddSegment(cur, first);
    }
}

// The kit's whole build, up to the kept edges of the material side.
int KitBuild(vkDiagram& d, Sign sign)
{
    d.ResetAll();
    d.SetQuiet(true);
    Feed(d, sign);
    d.ComputeVDWithRestarts();
    d.InitializeEdgeData(false, true);
    return d.GetEdgeListCount();
}

// The same segments on the kit's grid, for the bare construction.
std::vector<BSegment> Snap(Sign sign)
{
    vkDiagram d;
    d.SetQuiet(true);
    Feed(d, sign);
    d.ComputeVDWithRestarts();
    std::vector<BSegment> out;
    for (const vkSegment& s : d.Segs()) {
        if (s.dropped)
            continue;
        const vkPoint& p = d.Pnt(s.start);
        const vkPoint& q = d.Pnt(s.end);
        out.emplace_back(BPoint(int(p.x), int(p.y)), BPoint(int(q.x), int(q.y)));
    }
    return out;
}

const std::vector<BSegment>& SnappedSegments(Sign sign)
{
    static const std::vector<BSegment>* segments[2] = {nullptr, nullptr};
    if (!segments[sign])
        segments[sign] = new std::vector<BSegment>(Snap(sign));
    return *segments[sign];
}

size_t BoostBuild(Sign sign)
{
    const std::vector<BSegment>& segments = SnappedSegments(sign);
    boost::polygon::voronoi_diagram<double> vd;
    boost::polygon::construct_voronoi(segments.begin(), segments.end(), &vd);
    return vd.num_edges();
}

// The bare construction with the kit's exact arithmetic.
void KitArithmeticBuild(boost::polygon::voronoi_diagram<double>& vd, Sign sign)
{
    const std::vector<BSegment>& segments = SnappedSegments(sign);
    boost::polygon::voronoi_builder<int, vkCtypeTraits> builder;
    boost::polygon::insert(segments.begin(), segments.end(), &builder);
    builder.construct(&vd);
}

// The bare construction with the kit's circle events (vkCircleEvents.h): the point-segment-segment events evaluated
// about the point, the centres of the three-segment events about their middle segment.
void LocalCircleBuild(boost::polygon::voronoi_diagram<double>& vd, Sign sign)
{
    const std::vector<BSegment>& segments = SnappedSegments(sign);
    boost::polygon::voronoi_builder<int, vkCtypeTraits, vkVoronoiPredicates> builder;
    boost::polygon::insert(segments.begin(), segments.end(), &builder);
    builder.construct(&vd);
}

void BM_BoostConstruct(benchmark::State& state, Sign sign)
{
    SnappedSegments(sign);
    size_t edges = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(edges = BoostBuild(sign));
    state.counters["segments"] = double(SnappedSegments(sign).size());
    state.counters["half_edges"] = double(edges);
}
BENCHMARK_CAPTURE(BM_BoostConstruct, generated, kGenerated)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_BoostConstruct, glyph, kGlyph)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_KitArithmeticConstruct(benchmark::State& state, Sign sign)
{
    SnappedSegments(sign);
    size_t edges = 0;
    for (auto _ : state) {
        boost::polygon::voronoi_diagram<double> vd;
        KitArithmeticBuild(vd, sign);
        benchmark::DoNotOptimize(edges = vd.num_edges());
    }
    // The same diagram as Boost's own arithmetic: every vertex at the same coordinates.
    boost::polygon::voronoi_diagram<double> ours, plain;
    KitArithmeticBuild(ours, sign);
    const std::vector<BSegment>& segments = SnappedSegments(sign);
    boost::polygon::construct_voronoi(segments.begin(), segments.end(), &plain);
    bool same = ours.num_vertices() == plain.num_vertices() && ours.num_edges() == plain.num_edges();
    for (size_t i = 0; same && i < ours.num_vertices(); ++i)
        same = ours.vertices()[i].x() == plain.vertices()[i].x() && ours.vertices()[i].y() == plain.vertices()[i].y();
    state.counters["segments"] = double(segments.size());
    state.counters["half_edges"] = double(edges);
    state.counters["same_as_boost"] = same ? 1.0 : 0.0;
}
BENCHMARK_CAPTURE(BM_KitArithmeticConstruct, generated, kGenerated)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_KitArithmeticConstruct, glyph, kGlyph)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same with the kit's circle events; the diagram against the plain construction's: the
// same topology (vertex and edge counts, the cell of every edge) and the largest vertex difference relative to the
// coordinates' magnitude.
void BM_LocalCircleConstruct(benchmark::State& state, Sign sign)
{
    SnappedSegments(sign);
    using Counts =
        vkCircleFormation<boost::polygon::detail::site_event<int>, boost::polygon::detail::circle_event<double>>;
    size_t edges = 0;
    Counts::Count() = vkCircleEventCounts();
    for (auto _ : state) {
        boost::polygon::voronoi_diagram<double> vd;
        LocalCircleBuild(vd, sign);
        benchmark::DoNotOptimize(edges = vd.num_edges());
    }
    const vkCircleEventCounts counts = Counts::Count();
    boost::polygon::voronoi_diagram<double> ours, plain;
    LocalCircleBuild(ours, sign);
    KitArithmeticBuild(plain, sign);
    bool same = ours.num_vertices() == plain.num_vertices() && ours.num_edges() == plain.num_edges();
    for (size_t i = 0; same && i < ours.num_edges(); ++i) {
        const auto& a = ours.edges()[i];
        const auto& b = plain.edges()[i];
        same = a.cell()->source_index() == b.cell()->source_index() &&
               (a.next() - ours.edges().data()) == (b.next() - plain.edges().data()) &&
               (a.twin() - ours.edges().data()) == (b.twin() - plain.edges().data()) &&
               (a.vertex0() ? a.vertex0() - ours.vertices().data() : -1) ==
                   (b.vertex0() ? b.vertex0() - plain.vertices().data() : -1);
    }
    double worst = 0.0;
    for (size_t i = 0; same && i < ours.num_vertices(); ++i) {
        const auto& a = ours.vertices()[i];
        const auto& b = plain.vertices()[i];
        const double m = std::max(std::fabs(b.x()), std::fabs(b.y()));
        if (m > 0.0)
            worst = std::max(worst, std::max(std::fabs(a.x() - b.x()), std::fabs(a.y() - b.y())) / m);
    }
    state.counters["half_edges"] = double(edges);
    state.counters["same_topology"] = same ? 1.0 : 0.0;
    state.counters["worst_rel"] = worst;
    state.counters["vertex"] = double(counts.vertex) / double(state.iterations());
    state.counters["pss_fast"] = double(counts.pssFast) / double(state.iterations());
    state.counters["pss_slow"] = double(counts.pssSlow) / double(state.iterations());
    // The share of each kind's events that took the exact path.
    auto share = [](uint64_t exact, uint64_t all) { return all ? double(exact) / double(all) : 0.0; };
    state.counters["ppp_exact"] = share(counts.pppExact, counts.ppp);
    state.counters["pps_exact"] = share(counts.ppsExact, counts.pps);
    state.counters["pss_exact"] = share(counts.pssExact, counts.pss);
    state.counters["sss_exact"] = share(counts.sssExact, counts.sss);
    // Of those, the share whose centre's x took the exact path too (the rest had only their y and lower x computed
    // there, the builder's keys of the event order).
    state.counters["sss_centre_exact"] = share(counts.sssCentreExact, counts.sss);
    const double runs = double(state.iterations());
    state.counters["ppp"] = double(counts.ppp) / runs;
    state.counters["pps"] = double(counts.pps) / runs;
    state.counters["pss"] = double(counts.pss) / runs;
    state.counters["sss"] = double(counts.sss) / runs;
}
BENCHMARK_CAPTURE(BM_LocalCircleConstruct, generated, kGenerated)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LocalCircleConstruct, glyph, kGlyph)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_KitBuild(benchmark::State& state, Sign sign)
{
    TheSign(sign);
    vkDiagram d;
    int kept = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(kept = KitBuild(d, sign));
    state.counters["segments"] = double(SegmentCount(sign));
    state.counters["edges"] = double(d.GetNumberOfEdges());
    state.counters["kept"] = double(kept);
    state.counters["restarts"] = double(d.GetRestartCount());
}
BENCHMARK_CAPTURE(BM_KitBuild, generated, kGenerated)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_KitBuild, glyph, kGlyph)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_KitAgainstBoost(benchmark::State& state, Sign sign)
{
    SnappedSegments(sign);
    vkDiagram d;
    double kit = 0.0, bare = 0.0, kitCpu = 0.0, bareCpu = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = benchThreadSeconds();
        benchmark::DoNotOptimize(BoostBuild(sign));
        const auto t1 = std::chrono::steady_clock::now();
        const double c1 = benchThreadSeconds();
        benchmark::DoNotOptimize(KitBuild(d, sign));
        const auto t2 = std::chrono::steady_clock::now();
        const double c2 = benchThreadSeconds();
        bare += std::chrono::duration<double>(t1 - t0).count();
        kit += std::chrono::duration<double>(t2 - t1).count();
        bareCpu += c1 - c0;
        kitCpu += c2 - c1;
    }
    state.counters["boost_s"] = bare / double(state.iterations());
    state.counters["kit_s"] = kit / double(state.iterations());
    state.counters["ratio"] = kit / bare;
    // The same in processor time, which a loaded machine does not stretch.
    state.counters["cpu_ratio"] = kitCpu / bareCpu;
}
BENCHMARK_CAPTURE(BM_KitAgainstBoost, generated, kGenerated)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_KitAgainstBoost, glyph, kGlyph)->Unit(benchmark::kMillisecond)->Iterations(5);

// Offsets at 0.5 mm on the material side of the whole sign.
void BM_KitOffsets(benchmark::State& state, Sign sign)
{
    vkDiagram d;
    KitBuild(d, sign);
    size_t elements = 0;
    for (auto _ : state) {
        d.ComputeOff(0.5 * d.GetScaleFactor(), vkLEFT);
        elements = d.GetOffsetElements().size();
    }
    state.counters["curves"] = double(d.GetOffsetCurves().size());
    state.counters["elements"] = double(elements);
}
BENCHMARK_CAPTURE(BM_KitOffsets, generated, kGenerated)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_KitOffsets, glyph, kGlyph)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
