// Benchmarks of the polygon booleans: the union of 2,000 letter-like polygons of 200 vertices each (an outline
// of 150 vertices with a counter of 50), laid out in rows where neighbouring letters overlap, through the
// clipper interface; beside it the same union on the bare polyclipping library (the cost of the interface's
// scaling and vertex map) and on Boost.Geometry.
#ifndef BOOST_ALLOW_DEPRECATED_HEADERS
#define BOOST_ALLOW_DEPRECATED_HEADERS
#endif
// Boost.Geometry without its rescaling to an integer grid: the variant that the tests use as the oracle (and
// the rescaling code trips a maybe-uninitialized warning in optimised builds).
#define BOOST_GEOMETRY_NO_ROBUSTNESS
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include "platform/gpc/gpc.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint, false, true>;
using BMulti = bg::model::multi_polygon<BPolygon>;

namespace {

constexpr int kLetters = 2000;
constexpr int kColumns = 50;
constexpr int kOutline = 150;
constexpr int kCounter = 50;
constexpr double kWidth = 14.0;  // mm
constexpr double kHeight = 20.0; //

struct Letter
{
    std::vector<gpc_vertex> outline; // anticlockwise
    std::vector<gpc_vertex> counter; // clockwise, inside the outline
};

// Letters alternate between the two operands along a row; a row's letters overlap their neighbours by a
// fifth of their width, so the letters of one operand never touch each other.
struct Layout
{
    std::vector<Letter> subject;
    std::vector<Letter> clip;
};

Letter MakeLetter(std::mt19937& rng, double cx, double cy)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double phase = u(rng) * 6.28;
    const int lobes = 2 + int(u(rng) * 4);
    Letter letter;
    for (int i = 0; i < kOutline; ++i) {
        const double a = 2 * std::numbers::pi * i / kOutline;
        const double r = 1.0 + 0.12 * std::sin(lobes * a + phase) + 0.01 * (u(rng) - 0.5);
        letter.outline.push_back({cx + 0.5 * kWidth * r * std::cos(a), cy + 0.5 * kHeight * r * std::sin(a)});
    }
    const double hx = cx + 0.08 * kWidth * (u(rng) - 0.5);
    const double hy = cy + 0.08 * kHeight * (u(rng) - 0.5);
    for (int i = 0; i < kCounter; ++i) {
        const double a = -2 * std::numbers::pi * i / kCounter;
        letter.counter.push_back({hx + 0.22 * kWidth * std::cos(a), hy + 0.3 * kHeight * std::sin(a)});
    }
    return letter;
}

const Layout& TheLayout()
{
    static const Layout layout = [] {
        Layout l;
        std::mt19937 rng(7);
        for (int i = 0; i < kLetters; ++i) {
            const int row = i / kColumns;
            const int column = i % kColumns;
            const Letter letter = MakeLetter(rng, column * 0.8 * kWidth, row * 1.3 * kHeight);
            (column % 2 ? l.clip : l.subject).push_back(letter);
        }
        return l;
    }();
    return layout;
}

void AddLetters(gpc_polygon& p, const std::vector<Letter>& letters)
{
    for (const Letter& letter : letters) {
        gpc_vertex_list outline{int(letter.outline.size()), const_cast<gpc_vertex*>(letter.outline.data())};
        gpc_vertex_list counter{int(letter.counter.size()), const_cast<gpc_vertex*>(letter.counter.data())};
        if (!gpc_add_contour(&p, &outline, 0) || !gpc_add_contour(&p, &counter, 1)) {
            std::fprintf(stderr, "bench_gpc: out of memory\n");
            std::exit(1);
        }
    }
}

// The covered area: outer contours add, holes take away.
double NetArea(const gpc_polygon& p)
{
    double a = 0.0;
    for (int c = 0; c < p.num_contours; ++c) {
        const gpc_vertex_list& list = p.contour[c];
        for (int i = 0; i < list.num_vertices; ++i) {
            const gpc_vertex& u = list.vertex[i];
            const gpc_vertex& v = list.vertex[(i + 1) % list.num_vertices];
            a += 0.5 * (u.x * v.y - v.x * u.y);
        }
    }
    return a;
}

int VertexCount(const gpc_polygon& p)
{
    int n = 0;
    for (int c = 0; c < p.num_contours; ++c)
        n += p.contour[c].num_vertices;
    return n;
}

void BM_GpcUnionOfLetters(benchmark::State& state)
{
    gpc_polygon subject{0, nullptr, nullptr};
    gpc_polygon clip{0, nullptr, nullptr};
    AddLetters(subject, TheLayout().subject);
    AddLetters(clip, TheLayout().clip);
    int contours = 0;
    int vertices = 0;
    double area = 0.0;
    for (auto _ : state) {
        gpc_polygon result{0, nullptr, nullptr};
        if (!gpc_polygon_clip(GPC_UNION, &subject, &clip, &result))
            state.SkipWithError("the union was refused");
        contours = result.num_contours;
        vertices = VertexCount(result);
        area = NetArea(result);
        gpc_free_polygon(&result);
    }
    state.counters["input vertices"] = double(VertexCount(subject) + VertexCount(clip));
    state.counters["result contours"] = double(contours);
    state.counters["result vertices"] = double(vertices);
    state.counters["area mm2"] = area;
    gpc_free_polygon(&subject);
    gpc_free_polygon(&clip);
}
BENCHMARK(BM_GpcUnionOfLetters)->Unit(benchmark::kMillisecond);

// The same union on the bare library, with the interface's options, on coordinates scaled once beforehand.
void BM_ClipperUnionOfLetters(benchmark::State& state)
{
    auto toPaths = [](const std::vector<Letter>& letters) {
        ClipperLib::Paths paths;
        auto add = [&](const std::vector<gpc_vertex>& ring) {
            ClipperLib::Path& path = paths.emplace_back();
            for (const gpc_vertex& v : ring)
                path.emplace_back(ClipperLib::cInt(std::llround(v.x * 1e6)), ClipperLib::cInt(std::llround(v.y * 1e6)));
        };
        for (const Letter& letter : letters) {
            add(letter.outline);
            add(letter.counter);
        }
        return paths;
    };
    const ClipperLib::Paths subject = toPaths(TheLayout().subject);
    const ClipperLib::Paths clip = toPaths(TheLayout().clip);
    size_t contours = 0;
    for (auto _ : state) {
        ClipperLib::Clipper clipper;
        clipper.PreserveCollinear(true); // the interface's options (no contour here touches itself)
        clipper.AddPaths(subject, ClipperLib::ptSubject, true);
        clipper.AddPaths(clip, ClipperLib::ptClip, true);
        ClipperLib::PolyTree tree;
        clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        contours = 0;
        for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext())
            ++contours;
        benchmark::DoNotOptimize(contours);
    }
    state.counters["result contours"] = double(contours);
}
BENCHMARK(BM_ClipperUnionOfLetters)->Unit(benchmark::kMillisecond);

void BM_BoostGeometryUnionOfLetters(benchmark::State& state)
{
    auto toMulti = [](const std::vector<Letter>& letters) {
        BMulti multi;
        for (const Letter& letter : letters) {
            BPolygon& p = multi.emplace_back();
            for (const gpc_vertex& v : letter.outline)
                p.outer().push_back(BPoint(v.x, v.y));
            auto& inner = p.inners().emplace_back();
            for (const gpc_vertex& v : letter.counter)
                inner.push_back(BPoint(v.x, v.y));
        }
        bg::correct(multi);
        return multi;
    };
    const BMulti subject = toMulti(TheLayout().subject);
    const BMulti clip = toMulti(TheLayout().clip);
    size_t pieces = 0;
    double area = 0.0;
    for (auto _ : state) {
        BMulti result;
        bg::union_(subject, clip, result);
        pieces = result.size();
        area = bg::area(result);
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["result pieces"] = double(pieces);
    state.counters["area mm2"] = area;
}
BENCHMARK(BM_BoostGeometryUnionOfLetters)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
