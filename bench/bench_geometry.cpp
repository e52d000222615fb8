// Benchmarks of the vector geometry core on the generated sign (2,000 closed letter-like contours of 100 to
// 300 spans with arcs and Beziers): building, area and extents, polygonizing at 0.01 mm, containment and
// closest points, the polygon area against Boost.Geometry on the same points, and the removal of duplicate
// contours from the sign pasted over itself; the ordering of 5,000 segments for short rapid moves and the
// rejoining of an exploded drawing (5,000 squares as 20,000 separate lines).
#include "benchSign.h"

#include "geometry/mcTPO_Optimiser.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourRejoiner.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BRing = bg::model::ring<BPoint, false, true>;

namespace {

using Sign = std::vector<std::unique_ptr<vdContour>>;

const Sign& TheSign()
{
    static const Sign sign = benchMakeSign();
    return sign;
}

size_t SpanCount(const Sign& sign)
{
    size_t n = 0;
    for (const auto& c : sign)
        n += size_t(c->Count());
    return n;
}

void BM_SignBuild(benchmark::State& state)
{
    size_t spans = 0;
    for (auto _ : state) {
        Sign sign = benchMakeSign();
        spans = SpanCount(sign);
        benchmark::DoNotOptimize(sign.data());
    }
    state.counters["contours"] = double(TheSign().size());
    state.counters["spans"] = double(spans);
    state.counters["spans/s"] = benchmark::Counter(double(spans), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SignBuild)->Unit(benchmark::kMillisecond);

// Area and extents of the whole sign from scratch (every cache cleared), at each contour's 0.001 mm.
void BM_SignAreaAndExtents(benchmark::State& state)
{
    const Sign& sign = TheSign();
    double area = 0.0;
    geBox2 box;
    for (auto _ : state) {
        area = 0.0;
        box.SetInvalid();
        for (const auto& c : sign) {
            c->InvalidateBoundingBox();
            area += c->GetSignedArea();
            box.Merge(c->BoundingBox2D());
        }
        benchmark::DoNotOptimize(area);
    }
    state.counters["area_mm2"] = area;
    state.counters["minX"] = box.MinX();
    state.counters["minY"] = box.MinY();
    state.counters["maxX"] = box.MaxX();
    state.counters["maxY"] = box.MaxY();
    state.counters["spans"] = double(SpanCount(sign));
}
BENCHMARK(BM_SignAreaAndExtents)->Unit(benchmark::kMillisecond);

// The same questions answered again from the caches.
void BM_SignAreaCached(benchmark::State& state)
{
    const Sign& sign = TheSign();
    for (const auto& c : sign)
        c->GetSignedArea();
    for (auto _ : state) {
        double area = 0.0;
        for (const auto& c : sign)
            area += c->GetSignedArea() + c->BoundingBox2D().MaxX();
        benchmark::DoNotOptimize(area);
    }
}
BENCHMARK(BM_SignAreaCached)->Unit(benchmark::kMicrosecond);

// Polygonizing the whole sign at 0.01 mm into one reused point buffer (no allocation once it has grown).
void BM_SignPolygonize(benchmark::State& state)
{
    const Sign& sign = TheSign();
    const double tol = 0.01;
    std::vector<gePoint2> points;
    size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const auto& c : sign)
            total += size_t(c->GetPolygonPoints(points, tol));
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["points"] = double(total);
    state.counters["points/s"] = benchmark::Counter(double(total), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SignPolygonize)->Unit(benchmark::kMillisecond);

struct Rings
{
    std::vector<BRing> rings;
    std::vector<std::unique_ptr<vdContour>> polygons; // the same points as line contours
};

const Rings& TheRings()
{
    static const Rings rings = [] {
        Rings r;
        std::vector<gePoint2> pts;
        for (const auto& c : TheSign()) {
            const int n = c->GetPolygonPoints(pts, 0.01);
            BRing ring;
            for (int i = 0; i < n; ++i)
                ring.push_back(BPoint(pts[size_t(i)].x, pts[size_t(i)].y));
            r.rings.push_back(std::move(ring));
            r.polygons.emplace_back(c->CreatePolygonizedCopy(0.01, 0.0));
        }
        return r;
    }();
    return rings;
}

// The area of the polygonised sign: Boost.Geometry on the rings against our contours of the same lines.
void BM_PolygonAreaBoost(benchmark::State& state)
{
    const Rings& r = TheRings();
    double area = 0.0;
    for (auto _ : state) {
        area = 0.0;
        for (const BRing& ring : r.rings)
            area += bg::area(ring);
        benchmark::DoNotOptimize(area);
    }
    state.counters["area_mm2"] = area;
}
BENCHMARK(BM_PolygonAreaBoost)->Unit(benchmark::kMillisecond);

void BM_PolygonAreaOurs(benchmark::State& state)
{
    const Rings& r = TheRings();
    double area = 0.0;
    for (auto _ : state) {
        area = 0.0;
        for (const auto& c : r.polygons) {
            c->InvalidateBoundingBox();
            area += c->GetSignedArea();
        }
        benchmark::DoNotOptimize(area);
    }
    state.counters["area_mm2"] = area;
}
BENCHMARK(BM_PolygonAreaOurs)->Unit(benchmark::kMillisecond);

// Containment of a grid of points in every contour (extents cached, so most contours reject at once).
void BM_SignContainment(benchmark::State& state)
{
    const Sign& sign = TheSign();
    geBox2 box;
    for (const auto& c : sign)
        box.Merge(c->BoundingBox2D());
    std::vector<gePoint2> probes;
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 20; ++j)
            probes.emplace_back(box.MinX() + box.XLength() * (i + 0.5) / 100,
                                box.MinY() + box.YLength() * (j + 0.5) / 20);
    long insideCount = 0;
    for (auto _ : state) {
        insideCount = 0;
        for (const gePoint2& p : probes)
            for (const auto& c : sign)
                insideCount += c->IsPointInside(p);
        benchmark::DoNotOptimize(insideCount);
    }
    state.counters["tests"] = double(probes.size() * sign.size());
    state.counters["inside"] = double(insideCount);
}
BENCHMARK(BM_SignContainment)->Unit(benchmark::kMillisecond);

// The closest point of one contour in five to 200 points.
void BM_SignClosestPoint(benchmark::State& state)
{
    const Sign& sign = TheSign();
    for (auto _ : state) {
        double sum = 0.0;
        for (size_t i = 0; i < sign.size(); i += 5) {
            const geBox2 b = sign[i]->BoundingBox2D();
            for (int k = 0; k < 200; ++k) {
                const gePoint2 p(b.MinX() + b.XLength() * ((k * 37) % 200) / 200.0, b.MinY() + b.YLength() * k / 200.0);
                int index = 0;
                double t = 0.0;
                sum += sign[i]->FindClosestPoint(p, &index, &t, 0.0).x;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SignClosestPoint)->Unit(benchmark::kMillisecond);

// The sign pasted over itself (4,000 contours, about 800,000 spans, every letter twice in shuffled order):
// the duplicate search sorts by the distance from a point beyond the extents and compares only neighbours in
// that order, so it stays close to linear. Each run starts from fresh copies (not timed); the extents of
// every contour are computed as part of the search.
void BM_SignDeleteDuplicates(benchmark::State& state)
{
    const Sign& sign = TheSign();
    int removed = 0;
    size_t spans = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto group = std::make_unique<vdContourGroup>(true);
        spans = 0;
        for (int copy = 0; copy < 2; ++copy) {
            for (size_t i = 0; i < sign.size(); ++i) {
                // The second copy in reverse order, so that duplicates are far apart in the list.
                const size_t k = copy == 0 ? i : sign.size() - 1 - i;
                vdContour* c = sign[k]->Clone();
                c->InvalidateBoundingBox();
                spans += size_t(c->Count());
                group->AddTail(c);
            }
        }
        state.ResumeTiming();
        removed = group->DeleteDuplicateContours(0.001);
        benchmark::DoNotOptimize(removed);
        state.PauseTiming();
        group.reset(); // freed outside the timing
        state.ResumeTiming();
    }
    state.counters["contours"] = double(2 * sign.size());
    state.counters["spans"] = double(spans);
    state.counters["removed"] = double(removed);
}
BENCHMARK(BM_SignDeleteDuplicates)->Unit(benchmark::kMillisecond);

// One long contour: appending stays constant per span, the measures linear.
void BM_LongContour(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        vdContour c(-1, 0.001);
        c.AppendPoint(gePoint3(1000, 0, 0));
        for (int i = 1; i < n; ++i) {
            const double a = 6.283185307179586 * i / n;
            c.LineTo(gePoint3(1000 * std::cos(a), 1000 * std::sin(a), 0));
        }
        c.LineTo(gePoint3(1000, 0, 0));
        benchmark::DoNotOptimize(c.GetSignedArea() + c.Length());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_LongContour)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_OptimiseSegments(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> pos(0.0, 1000.0);
    std::uniform_real_distribution<double> len(-5.0, 5.0);
    std::vector<mcTPO_Segment> segments(static_cast<size_t>(n));
    mcTPO_SegmentArray array;
    for (mcTPO_Segment& s : segments) {
        const double x = pos(rng), y = pos(rng), x1 = x + len(rng), y1 = y + len(rng);
        s.start = mcTPO_Point(float(x), float(y), 0.0f, 0.0f);
        s.end = mcTPO_Point(float(x1), float(y1), 0.0f, 0.0f);
        s.box = geBox2(gePoint2(x, y), gePoint2(x1, y1));
        array.push_back(&s);
    }
    const mcTPO_Point origin(0.0f, 0.0f, 0.0f, 0.0f);
    for (auto _ : state) {
        mcTPO_Optimiser o;
        benchmark::DoNotOptimize(o.Optimise(&array, 3, origin, 0.0));
        o.Clear();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_OptimiseSegments)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_RejoinExploded(benchmark::State& state)
{
    const int loops = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        vdContourRejoiner r;
        for (int side = 0; side < 4; ++side) {
            for (int k = 0; k < loops; ++k) {
                const double x = (k % 100) * 3.0, y = (k / 100) * 3.0;
                const gePoint3 corner[5] = {{x, y, 0}, {x + 2, y, 0}, {x + 2, y + 2, 0}, {x, y + 2, 0}, {x, y, 0}};
                auto* c = new vdContour(0.001);
                c->AppendLine(corner[side], corner[side + 1]);
                r.AddContour(c);
            }
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(r.Rejoin(0.001, false, nullptr, false));
        state.PauseTiming();
        delete r.DetachAllContours();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RejoinExploded)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
