// Benchmarks of the vector geometry core on the generated sign (2,000 closed letter-like contours of 100 to
// 300 spans with arcs and Beziers): building, area and extents, polygonizing at 0.01 mm, containment and
// closest points, the polygon area against Boost.Geometry on the same points, and the removal of duplicate
// contours from the sign pasted over itself; the ordering of 5,000 segments for short rapid moves and the
// rejoining of an exploded drawing (5,000 squares as 20,000 separate lines); the containment tree of the sign
// and of a traced bitmap of 50,000 contours, the unions of 1,000 circles and of 2,046 letters of the glyph sign
// against the bare polygon clipper, and the rejoining of 50,000 shuffled lines into 5,000 closed loops.
#include "benchSign.h"

#include "geometry/geFunctions.h"
#include "geometry/mcTPO_Optimiser.h"
#include "geometry/vdContourBooleans.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourRejoiner.h"
#include "geometry/vdContourTree.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <chrono>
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

// The containment tree of the sign (2,000 contours: outlines with their holes) and of a traced bitmap: 50,000
// staircase contours in a grid of 125 by 100 cells, each an outline with two holes and an island in one hole.
// The groups do not own their contours and nothing is oriented, so every run builds the same tree.
std::unique_ptr<vdContour> Staircase(double cx, double cy, double r, int points)
{
    auto c = std::make_unique<vdContour>(-1, 0.001);
    auto at = [&](int i) {
        const double a = 6.283185307179586 * (i % points) / points;
        return gePoint2(cx + r * std::cos(a), cy + r * std::sin(a));
    };
    c->AppendPoint(at(0));
    for (int i = 0; i < points; ++i) {
        const gePoint2 p = at(i), q = at(i + 1);
        c->LineTo(gePoint2(q.x, p.y)); // the pixel edges: a horizontal step, then a vertical one
        c->LineTo(q);
    }
    return c;
}

const Sign& TheTrace()
{
    static const Sign trace = [] {
        Sign t;
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> wobble(-0.15, 0.15);
        for (int row = 0; row < 100; ++row) {
            for (int column = 0; column < 125; ++column) {
                const double x = column * 10.0 + wobble(rng), y = row * 10.0 + wobble(rng);
                t.push_back(Staircase(x, y, 4.6 + wobble(rng), 16));
                t.push_back(Staircase(x - 2.0, y, 1.2, 12));
                t.push_back(Staircase(x + 2.0, y, 1.2, 12));
                t.push_back(Staircase(x - 2.0, y, 0.5, 8));
            }
        }
        return t;
    }();
    return trace;
}

void RunTree(benchmark::State& state, const Sign& contours)
{
    vdContourGroup group(false);
    for (const auto& c : contours)
        group.AddTail(c.get());
    int outermost = 0;
    for (auto _ : state) {
        vdContourTree tree(&group, false, false, false, 0.01);
        if (tree.HasError()) {
            state.SkipWithError("the tree was not built");
            break;
        }
        outermost = tree.GetNumberOfOutermostContours();
        benchmark::DoNotOptimize(outermost);
    }
    state.counters["contours"] = double(contours.size());
    state.counters["outermost"] = double(outermost);
    state.counters["contours/s"] =
        benchmark::Counter(double(contours.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TreeSign(benchmark::State& state)
{
    RunTree(state, TheSign());
}
BENCHMARK(BM_TreeSign)->Unit(benchmark::kMillisecond);

void BM_TreeTrace(benchmark::State& state)
{
    RunTree(state, TheTrace());
}
BENCHMARK(BM_TreeTrace)->Unit(benchmark::kMillisecond);

// Unions against the bare polygon clipper: the same polygons (polygonised at 0.01 mm, the closing point
// dropped as the interface drops it) go to the bare clipper, scaled to integers as the clipper interface does
// (centred on the common box, a power of two that gives the largest coordinate 36 bits). Inside is decided by
// parity within an operand, so no two shapes of one operand overlap. The iteration time is the layer's; the
// counters give both times, their ratio, and both results' contour counts and areas, which must agree.
struct UnionOperands
{
    vdContourGroup subject{true};
    vdContourGroup clip{true};
    ClipperLib::Paths subjectPaths;
    ClipperLib::Paths clipPaths;
    size_t vertices = 0;
    double shift = 0.0; // the clipper's integers are the coordinates times 2^shift

    // Takes the contour into an operand (side 0 the subject, 1 the clip) with its polygon; the polygons are
    // scaled once every contour is in.
    void Add(vdContour* contour, int side, std::vector<std::vector<gePoint2>> polygons[2])
    {
        std::vector<gePoint2> pts;
        int n = contour->GetPolygonPoints(pts, 0.01);
        if (n > 1 && pts[0].x == pts[size_t(n) - 1].x && pts[0].y == pts[size_t(n) - 1].y)
            --n; // as the interface does: the clipper closes its contours itself
        polygons[side].emplace_back(pts.begin(), pts.begin() + n);
        vertices += size_t(n);
        (side ? clip : subject).AddTail(contour);
    }

    void Scale(const std::vector<std::vector<gePoint2>> polygons[2])
    {
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (int side = 0; side < 2; ++side) {
            for (const auto& polygon : polygons[side]) {
                for (const gePoint2& p : polygon) {
                    minX = std::min(minX, p.x);
                    maxX = std::max(maxX, p.x);
                    minY = std::min(minY, p.y);
                    maxY = std::max(maxY, p.y);
                }
            }
        }
        const double cx = 0.5 * minX + 0.5 * maxX, cy = 0.5 * minY + 0.5 * maxY;
        const double half = std::max({maxX - cx, cx - minX, maxY - cy, cy - minY});
        int exponent = 0;
        std::frexp(half, &exponent);
        const int bits = 36 - exponent;
        shift = bits;
        for (int side = 0; side < 2; ++side) {
            for (const auto& polygon : polygons[side]) {
                ClipperLib::Path& path = (side ? clipPaths : subjectPaths).emplace_back();
                for (const gePoint2& p : polygon)
                    path.emplace_back(ClipperLib::cInt(std::llround(std::ldexp(p.x - cx, bits))),
                                      ClipperLib::cInt(std::llround(std::ldexp(p.y - cy, bits))));
            }
        }
    }
};

// The union of 1,000 circles (radius 6 mm on a 10 mm grid, two arcs each), split like a chequerboard: each
// circle overlaps its four neighbours, which are all in the other operand, and no circle of its own.
const UnionOperands& TheCircles()
{
    static const std::unique_ptr<UnionOperands> circles = [] {
        auto c = std::make_unique<UnionOperands>();
        std::vector<std::vector<gePoint2>> polygons[2];
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 40; ++column) {
                const double x = column * 10.0, y = row * 10.0, r = 6.0;
                auto* circle = new vdContour(-1, 0.001);
                circle->AppendPoint(gePoint2(x + r, y));
                circle->ArcTo(gePoint2(x - r, y), 1.0);
                circle->ArcTo(gePoint2(x + r, y), 1.0);
                c->Add(circle, (row + column) % 2, polygons);
            }
        }
        c->Scale(polygons);
        return c;
    }();
    return *circles;
}

// The union of 2,046 letters: 33 copies of the glyph sign (three lines of DejaVu Serif, 31 glyphs, cap height
// 37.6 mm), one above the other, in the subject, and the same copies moved 6 mm right and 4 mm up in the clip,
// so that every letter overlaps its moved twin and, where the lines are tight, its neighbours' twins.
constexpr int kGlyphSignCopies = 33;

const UnionOperands& TheLetters()
{
    static const std::unique_ptr<UnionOperands> letters = [] {
        auto c = std::make_unique<UnionOperands>();
        const std::vector<std::unique_ptr<vdContour>> sign = benchReadGlyphSign(KFX_GLYPH_SIGN);
        if (sign.empty())
            return c;
        double minY = 1e300, maxY = -1e300;
        for (const auto& contour : sign) {
            const geBox2 box = contour->BoundingBox2D();
            minY = std::min(minY, box.MinY());
            maxY = std::max(maxY, box.MaxY());
        }
        const double pitch = 1.2 * (maxY - minY);
        std::vector<std::vector<gePoint2>> polygons[2];
        for (int side = 0; side < 2; ++side) {
            for (int copy = 0; copy < kGlyphSignCopies; ++copy) {
                const geVector2 move(side ? 6.0 : 0.0, copy * pitch + (side ? 4.0 : 0.0));
                for (const auto& contour : sign) {
                    vdContour* moved = contour->Clone();
                    moved->Transform(TranslationMatrix2D(move));
                    c->Add(moved, side, polygons);
                }
            }
        }
        c->Scale(polygons);
        return c;
    }();
    return *letters;
}

double ContourGroupArea(const vdContourGroup& group)
{
    double area = 0.0;
    for (POSITION pos = group.GetHeadPosition(); pos;)
        area += vdContourGroup::GetNext(pos)->GetSignedArea();
    return area;
}

void RunUnion(benchmark::State& state, const UnionOperands& c)
{
    using Clock = std::chrono::steady_clock;
    if (c.subject.IsEmpty()) {
        state.SkipWithError("no operands (the glyph sign fixture is missing)");
        return;
    }
    double layerSeconds = 0.0, clipperSeconds = 0.0;
    int layerContours = 0;
    size_t clipperContours = 0;
    double layerArea = 0.0, clipperArea = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::unique_ptr<vdContourGroup> result(ContourGroupBoolean(&c.subject, &c.clip, vdBooleanUnion, 0.01));
        const auto t1 = Clock::now();
        if (!result) {
            state.SkipWithError("the union failed");
            break;
        }
        layerContours = result->Count();
        layerArea = ContourGroupArea(*result);
        result.reset(); // freed outside the timing

        const auto t2 = Clock::now();
        ClipperLib::Clipper clipper;
        clipper.PreserveCollinear(true);
        clipper.AddPaths(c.subjectPaths, ClipperLib::ptSubject, true);
        clipper.AddPaths(c.clipPaths, ClipperLib::ptClip, true);
        ClipperLib::PolyTree tree;
        const bool done = clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        const auto t3 = Clock::now();
        if (!done) {
            state.SkipWithError("the clipper failed");
            break;
        }
        clipperContours = 0;
        clipperArea = 0.0;
        for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
            ++clipperContours;
            clipperArea += ClipperLib::Area(node->Contour);
        }
        clipperArea = std::ldexp(clipperArea, -2 * int(c.shift));

        const double layer = std::chrono::duration<double>(t1 - t0).count();
        layerSeconds += layer;
        clipperSeconds += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(layer);
    }
    if (state.iterations() > 0 &&
        (size_t(layerContours) != clipperContours || std::abs(layerArea - clipperArea) > 1e-9 * std::abs(clipperArea)))
        state.SkipWithError("the layer's union differs from the clipper's");
    const double runs = double(state.iterations());
    state.counters["shapes"] = double(c.subject.Count() + c.clip.Count());
    state.counters["input vertices"] = double(c.vertices);
    state.counters["layer contours"] = double(layerContours);
    state.counters["clipper contours"] = double(clipperContours);
    state.counters["layer area"] = layerArea;
    state.counters["clipper area"] = clipperArea;
    state.counters["layer ms"] = runs > 0 ? 1e3 * layerSeconds / runs : 0.0;
    state.counters["clipper ms"] = runs > 0 ? 1e3 * clipperSeconds / runs : 0.0;
    state.counters["ratio"] = clipperSeconds > 0.0 ? layerSeconds / clipperSeconds : 0.0;
}

void BM_CircleUnion(benchmark::State& state)
{
    RunUnion(state, TheCircles());
}
BENCHMARK(BM_CircleUnion)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LetterUnion(benchmark::State& state)
{
    RunUnion(state, TheLetters());
}
BENCHMARK(BM_LetterUnion)->UseManualTime()->Unit(benchmark::kMillisecond);

// 5,000 closed decagons (on a 100 by 50 grid) as 50,000 separate lines, shuffled, one in three reversed.
void BM_RejoinShuffledLoops(benchmark::State& state)
{
    constexpr int kLoops = 5000, kSides = 10;
    struct Segment
    {
        gePoint3 from, to;
    };
    std::vector<Segment> segments;
    for (int k = 0; k < kLoops; ++k) {
        const double x = (k % 100) * 3.0, y = (k / 100) * 3.0;
        auto corner = [&](int i) {
            const double a = 6.283185307179586 * (i % kSides) / kSides;
            return gePoint3(x + std::cos(a), y + std::sin(a), 0.0);
        };
        for (int i = 0; i < kSides; ++i)
            segments.push_back({corner(i), corner(i + 1)});
    }
    std::mt19937 rng(5);
    std::shuffle(segments.begin(), segments.end(), rng);
    for (size_t i = 0; i < segments.size(); ++i)
        if (rng() % 3 == 0)
            std::swap(segments[i].from, segments[i].to);
    int closed = 0, open = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vdContourRejoiner r;
        for (const Segment& s : segments) {
            auto* c = new vdContour(0.001);
            c->AppendLine(s.from, s.to);
            r.AddContour(c);
        }
        state.ResumeTiming();
        const bool ok = r.Rejoin(0.001, true, nullptr, false);
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError("the rejoin failed");
            break;
        }
        closed = r.GetNumberOfClosedContours();
        open = r.GetNumberOfOpenContours();
        delete r.DetachAllContours();
        state.ResumeTiming();
    }
    state.counters["segments"] = double(segments.size());
    state.counters["closed"] = double(closed);
    state.counters["open"] = double(open);
}
BENCHMARK(BM_RejoinShuffledLoops)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
