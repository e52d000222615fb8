// The circle events evaluated about a local origin must give the diagram of the builder's own evaluation: the same
// vertices, edges and cells in the same order with the same links and sources, and the vertices equal up to the last
// bits, on polygonised letters at the kit's grid size, coarse polygons, point grids, collinear chains, scattered short
// segments and nearly degenerate input, and on many small random inputs far out on the grid (simple polygons, some of
// them polygonised curves and strokes with nearly parallel sides, with points between them), exactly cocircular
// corners (with a point at the centre too), polygons mirrored about a point, segments that only touch, and tiny and
// huge coordinates; and the fast formulas must carry the events of polygonised curves.
#include "platform/voronoi/vkCircleEvents.h"
#include "platform/voronoi/vkExactArithmetic.h"

#include <boost/polygon/point_data.hpp>
#include <boost/polygon/segment_data.hpp>
#include <boost/polygon/voronoi.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using BPoint = boost::polygon::point_data<int>;
using BSegment = boost::polygon::segment_data<int>;
using VD = boost::polygon::voronoi_diagram<double>;
using Formation =
    vkCircleFormation<boost::polygon::detail::site_event<int>, boost::polygon::detail::circle_event<double>>;

struct Input
{
    std::vector<BPoint> points;
    std::vector<BSegment> segments;
};

// A closed chain through the given corners.
void AddChain(Input& in, const std::vector<BPoint>& corners, bool closed)
{
    for (size_t i = 0; i + 1 < corners.size(); ++i)
        in.segments.emplace_back(corners[i], corners[i + 1]);
    if (closed)
        in.segments.emplace_back(corners.back(), corners.front());
}

// An ellipse (or an arc of it) polygonised with chords of the given sagitta, rounded onto the integer grid.
std::vector<BPoint> Ellipse(double cx, double cy, double rx, double ry, double from, double to, double sagitta)
{
    const double r = std::max(rx, ry);
    const double step = 2.0 * std::acos(1.0 - sagitta / r);
    const int n = std::max(3, int(std::ceil((to - from) / step)));
    std::vector<BPoint> out;
    for (int i = 0; i < n; ++i) {
        const double a = from + (to - from) * double(i) / double(n);
        const BPoint p(int(std::lround(cx + rx * std::cos(a))), int(std::lround(cy + ry * std::sin(a))));
        if (out.empty() || p != out.back())
            out.push_back(p);
    }
    return out;
}

void Build(const Input& in, VD& vd, bool local)
{
    if (local) {
        boost::polygon::voronoi_builder<int, vkCtypeTraits, vkVoronoiPredicates> builder;
        boost::polygon::insert(in.points.begin(), in.points.end(), &builder);
        boost::polygon::insert(in.segments.begin(), in.segments.end(), &builder);
        builder.construct(&vd);
    } else {
        boost::polygon::voronoi_builder<int, vkCtypeTraits> builder;
        boost::polygon::insert(in.points.begin(), in.points.end(), &builder);
        boost::polygon::insert(in.segments.begin(), in.segments.end(), &builder);
        builder.construct(&vd);
    }
}

::testing::AssertionResult SameDiagram(const VD& ours, const VD& plain)
{
    if (ours.num_vertices() != plain.num_vertices() || ours.num_edges() != plain.num_edges() ||
        ours.num_cells() != plain.num_cells())
        return ::testing::AssertionFailure()
               << "counts " << ours.num_vertices() << "/" << ours.num_edges() << "/" << ours.num_cells() << " against "
               << plain.num_vertices() << "/" << plain.num_edges() << "/" << plain.num_cells();
    const auto* e0 = ours.edges().data();
    const auto* f0 = plain.edges().data();
    const auto* v0 = ours.vertices().data();
    const auto* w0 = plain.vertices().data();
    for (size_t i = 0; i < ours.num_edges(); ++i) {
        const auto& a = ours.edges()[i];
        const auto& b = plain.edges()[i];
        const bool same = a.cell()->source_index() == b.cell()->source_index() &&
                          a.cell()->source_category() == b.cell()->source_category() &&
                          a.next() - e0 == b.next() - f0 && a.prev() - e0 == b.prev() - f0 &&
                          a.twin() - e0 == b.twin() - f0 && a.rot_next() - e0 == b.rot_next() - f0 &&
                          (a.vertex0() ? a.vertex0() - v0 : -1) == (b.vertex0() ? b.vertex0() - w0 : -1) &&
                          a.is_primary() == b.is_primary() && a.is_curved() == b.is_curved();
        if (!same)
            return ::testing::AssertionFailure() << "edge " << i << " differs";
    }
    for (size_t i = 0; i < ours.num_cells(); ++i) {
        const auto* a = ours.cells()[i].incident_edge();
        const auto* b = plain.cells()[i].incident_edge();
        if ((a ? a - e0 : -1) != (b ? b - f0 : -1))
            return ::testing::AssertionFailure() << "cell " << i << " differs";
    }
    for (size_t i = 0; i < ours.num_vertices(); ++i) {
        const auto& a = ours.vertices()[i];
        const auto& b = plain.vertices()[i];
        if (a.incident_edge() - e0 != b.incident_edge() - f0)
            return ::testing::AssertionFailure() << "vertex " << i << " has another edge";
        if (std::isnan(a.x()) && std::isnan(b.x()) && std::isnan(a.y()) && std::isnan(b.y()))
            continue; // both evaluations gave no position (input that the builder cannot resolve)
        const double m = std::max({std::fabs(b.x()), std::fabs(b.y()), 1.0});
        const double d = std::max(std::fabs(a.x() - b.x()), std::fabs(a.y() - b.y()));
        if (!(d <= 1e-9 * m))
            return ::testing::AssertionFailure()
                   << "vertex " << i << " at " << a.x() << " " << a.y() << " against " << b.x() << " " << b.y();
    }
    return ::testing::AssertionSuccess();
}

struct Case
{
    const char* name;
    std::function<Input()> make;
    bool polygonised; // the fast formulas must carry point-segment-segment events
};

Input Letters()
{
    // Letter-like outlines on the kit's grid (2^27 reach, 0.01 mm chords at a 2^17 scale).
    Input in;
    const double s = 131072.0;
    const double sag = 0.01 * s;
    AddChain(in, Ellipse(600.0 * s, 400.0 * s, 8.0 * s, 10.0 * s, 0.0, 2.0 * M_PI, sag), true); // O, outside
    AddChain(in, Ellipse(600.0 * s, 400.0 * s, 5.5 * s, 7.5 * s, 0.0, 2.0 * M_PI, sag), true);  // O, inside
    std::vector<BPoint> c = Ellipse(-200.0 * s, -300.0 * s, 9.0 * s, 9.0 * s, 0.5, 2.0 * M_PI - 0.5, sag);
    std::vector<BPoint> inner = Ellipse(-200.0 * s, -300.0 * s, 6.0 * s, 6.0 * s, 0.5, 2.0 * M_PI - 0.5, sag);
    c.insert(c.end(), inner.rbegin(), inner.rend());
    AddChain(in, c, true); // C
    return in;
}

Input CoarsePolygons()
{
    Input in;
    AddChain(in, {BPoint(0, 0), BPoint(1000, 0), BPoint(500, 800)}, true);
    AddChain(in, {BPoint(2000, 0), BPoint(3000, 0), BPoint(3000, 1000), BPoint(2000, 1000)}, true);
    std::vector<BPoint> star;
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2) ? 300.0 : 900.0;
        const double a = M_PI * double(i) / 5.0;
        star.emplace_back(int(std::lround(5000.0 + r * std::cos(a))), int(std::lround(500.0 + r * std::sin(a))));
    }
    AddChain(in, star, true);
    return in;
}

Input PointGrid()
{
    Input in;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 9; ++j)
            in.points.emplace_back(i * 1000 + (j % 3), j * 1000);
    in.segments.emplace_back(BPoint(-5000, -3000), BPoint(20000, -2999));
    return in;
}

Input CollinearChains()
{
    Input in;
    std::vector<BPoint> line;
    for (int i = 0; i <= 40; ++i)
        line.emplace_back(i * 997, 3 * i * 997);
    AddChain(in, line, false);
    std::vector<BPoint> bent;
    for (int i = 0; i <= 40; ++i)
        bent.emplace_back(50000 + i * 1000, 20000 + (i % 2));
    AddChain(in, bent, false);
    return in;
}

Input ShortSegments()
{
    Input in;
    std::mt19937 rng(20261216);
    std::uniform_int_distribution<int> d(-400, 400);
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j) {
            const int cx = i * 1000 - 15000, cy = j * 1000 + 70000000;
            in.segments.emplace_back(BPoint(cx + d(rng), cy + d(rng)), BPoint(cx + d(rng) + 1, cy + d(rng)));
        }
    return in;
}

Input NearlyDegenerate()
{
    // A curve of a huge radius in short chords (consecutive chords all but collinear), points close to chords, and
    // a polygon at the far end of the grid.
    Input in;
    AddChain(in, Ellipse(0.0, -100000000.0, 100000000.0, 100000000.0, M_PI / 2 - 0.001, M_PI / 2 + 0.001, 1.0), false);
    in.points.emplace_back(0, 1000);
    in.points.emplace_back(37, 3);
    const int far = 134000000;
    AddChain(in, {BPoint(far, far), BPoint(far - 1000, far), BPoint(far - 1000, far - 1), BPoint(far - 999, far - 2)},
             true);
    return in;
}

// Every lattice point of circles of radius 5^4 * 13 (many of them, all exactly cocircular) as a closed polygon, once
// about the origin with a lone point at its centre and once far out, and an octagon of lattice corners; with
// `farCentre` a lone point at the far circle's centre too.
Input CocircularCorners(bool farCentre)
{
    Input in;
    const int r = 625 * 13;
    for (const BPoint& c : {BPoint(0, 0), BPoint(90000000, -70000000)}) {
        std::vector<std::pair<double, BPoint>> around;
        for (int x = -r; x <= r; ++x) {
            const int64_t rest = int64_t(r) * r - int64_t(x) * x;
            const int64_t y = int64_t(std::llround(std::sqrt(double(rest))));
            if (y * y != rest)
                continue;
            for (const int64_t sy : {y, -y}) {
                around.emplace_back(std::atan2(double(sy), double(x)), BPoint(c.x() + x, c.y() + int(sy)));
                if (y == 0)
                    break;
            }
        }
        std::sort(around.begin(), around.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<BPoint> corners;
        for (const auto& [angle, p] : around)
            corners.push_back(p);
        AddChain(in, corners, true);
        if (c.x() == 0 || farCentre)
            in.points.push_back(c);
    }
    AddChain(in,
             {BPoint(30000, 0), BPoint(40000, 0), BPoint(47000, 7000), BPoint(47000, 17000), BPoint(40000, 24000),
              BPoint(30000, 24000), BPoint(23000, 17000), BPoint(23000, 7000)},
             true);
    return in;
}

Input Cocircular()
{
    return CocircularCorners(false);
}

Input TouchingSegments()
{
    // Segments that only touch: fans of segments from one point, chains that meet end to end at sharp and at
    // straight angles, and segments parallel at one grid step.
    Input in;
    for (int k = 0; k < 12; ++k) {
        const double a = 2.0 * M_PI * k / 12.0;
        in.segments.emplace_back(BPoint(0, 0),
                                 BPoint(int(std::lround(5000 * std::cos(a))), int(std::lround(5000 * std::sin(a)))));
    }
    AddChain(in, {BPoint(10000, 0), BPoint(20000, 0), BPoint(30000, 0), BPoint(10001, 1), BPoint(10000, 9000)}, false);
    for (int i = 0; i < 6; ++i)
        in.segments.emplace_back(BPoint(-20000, 10000 + i), BPoint(-10000, 10000 + i));
    return in;
}

Input TinyCoordinates()
{
    // Polygons a few grid steps wide, where every event has integer-sized terms.
    Input in;
    AddChain(in, {BPoint(0, 0), BPoint(3, 0), BPoint(3, 2), BPoint(1, 3), BPoint(0, 2)}, true);
    AddChain(in, {BPoint(5, 0), BPoint(7, 1), BPoint(6, 3)}, true);
    AddChain(in, {BPoint(-4, -4), BPoint(-1, -4), BPoint(-1, -1), BPoint(-2, -3), BPoint(-4, -1)}, true);
    in.points.emplace_back(4, 4);
    in.points.emplace_back(-3, 2);
    return in;
}

Input HugeCoordinates()
{
    // Polygonised curves at the ends of the builder's reach, where the coordinates are 2^30 and their products
    // near 2^61.
    Input in;
    const double reach = 1073741000.0;
    AddChain(in, Ellipse(reach - 30000.0, reach - 30000.0, 20000.0, 12000.0, 0.0, 2.0 * M_PI, 3.0), true);
    AddChain(in, Ellipse(-reach + 30000.0, reach - 30000.0, 25000.0, 25000.0, 0.0, 2.0 * M_PI, 2.0), true);
    AddChain(in, Ellipse(-reach + 2.0e6, -reach + 2.0e6, 1.5e6, 1.0e6, 0.2, 2.0 * M_PI - 0.2, 40.0), true);
    return in;
}

class CircleEventsCase : public ::testing::TestWithParam<Case>
{
};

TEST_P(CircleEventsCase, SameDiagramAsTheBuildersOwnEvaluation)
{
    const Input in = GetParam().make();
    VD ours, plain;
    Formation::Count() = vkCircleEventCounts();
    Build(in, ours, true);
    const vkCircleEventCounts counts = Formation::Count();
    Build(in, plain, false);
    ASSERT_GT(plain.num_vertices(), 0u);
    EXPECT_TRUE(SameDiagram(ours, plain));
    if (GetParam().polygonised) {
        EXPECT_GT(counts.vertex, 0u);
        EXPECT_GT(counts.pssFast, 2 * counts.pssSlow) << counts.pssSlow << " of the events fell back";
        // The centres of most three-segment events that the builder computes exactly come from the fast formula.
        EXPECT_GT(counts.sssExact, 0u);
        EXPECT_LT(2 * counts.sssCentreExact, counts.sssExact);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, CircleEventsCase,
                         ::testing::Values(Case{"letters", Letters, true}, Case{"coarse", CoarsePolygons, false},
                                           Case{"points", PointGrid, false}, Case{"collinear", CollinearChains, false},
                                           Case{"short", ShortSegments, false},
                                           Case{"degenerate", NearlyDegenerate, false},
                                           Case{"cocircular", Cocircular, false},
                                           Case{"touching", TouchingSegments, false},
                                           Case{"tiny", TinyCoordinates, false}, Case{"huge", HugeCoordinates, true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// With a lone point at the centre of the far circle, events mirrored about the point's horizontal have lower x
// values that tie exactly in the builder's exact evaluation and are ordered by their y; the fast formula about the
// point must tie them too.
TEST(CircleEvents, SameDiagramWithAPointAtTheCentreOfFarCocircularCorners)
{
    const Input in = CocircularCorners(true);
    VD ours, plain;
    Build(in, ours, true);
    Build(in, plain, false);
    EXPECT_TRUE(SameDiagram(ours, plain));
}

// A random simple polygon in the square of side `size` at (x0, y0): corners at sorted angles about the centre, at
// random radii (a star-shaped outline), or a stroke: a thin bent band with nearly parallel sides in fine chords.
std::vector<BPoint> RandomOutline(std::mt19937& rng, int x0, int y0, int size)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double cx = x0 + 0.5 * size, cy = y0 + 0.5 * size;
    std::vector<BPoint> out;
    auto add = [&](double x, double y) {
        const BPoint p(int(std::lround(x)), int(std::lround(y)));
        if (out.empty() || p != out.back())
            out.push_back(p);
    };
    if (unit(rng) < 0.5) {
        const int n = 3 + int(unit(rng) * 40.0);
        std::vector<double> angles;
        for (int i = 0; i < n; ++i)
            angles.push_back(unit(rng) * 2.0 * M_PI);
        std::sort(angles.begin(), angles.end());
        const double wobble = unit(rng);
        for (double a : angles) {
            const double r = 0.45 * size * (1.0 - 0.8 * wobble * unit(rng));
            add(cx + r * std::cos(a), cy + r * std::sin(a));
        }
    } else {
        const double r = 0.3 * size, width = (0.01 + 0.1 * unit(rng)) * size;
        const double sweep = 0.5 + 2.5 * unit(rng), start = unit(rng) * 2.0 * M_PI;
        const int n = 8 + int(unit(rng) * 60.0);
        for (int i = 0; i <= n; ++i) {
            const double a = start + sweep * double(i) / double(n);
            add(cx + (r + width) * std::cos(a), cy + (r + width) * std::sin(a));
        }
        for (int i = n; i >= 0; --i) {
            const double a = start + sweep * double(i) / double(n);
            add(cx + r * std::cos(a), cy + r * std::sin(a));
        }
    }
    if (out.size() > 1 && out.front() == out.back())
        out.pop_back();
    return out;
}

// Polygons of corners on a circle (rounded to the grid, so nearly cocircular), mirrored about the horizontal through
// a lone point at the circle's centre, far out on the grid: events mirrored about that line tie in their lower x.
TEST(CircleEvents, SameDiagramOnRandomInputsMirroredAboutAPoint)
{
    std::mt19937 rng(20261218);
    std::uniform_int_distribution<int> base(-(1 << 28), 1 << 28);
    std::uniform_int_distribution<int> sizes(200, 200000);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int run = 0; run < 100; ++run) {
        const int cx = base(rng), cy = base(rng), size = sizes(rng);
        const int n = 2 + int(unit(rng) * 150.0);
        std::vector<double> angles;
        for (int i = 0; i < n; ++i)
            angles.push_back(0.05 + unit(rng) * (M_PI - 0.1));
        std::sort(angles.begin(), angles.end());
        const double r = 0.5 * size;
        std::vector<BPoint> upper;
        for (double a : angles) {
            const BPoint p(int(std::lround(cx + r * std::cos(a))), int(std::lround(cy + r * std::sin(a))));
            if (p.y() > cy && (upper.empty() || p != upper.back()))
                upper.push_back(p);
        }
        if (upper.size() < 2)
            continue;
        std::vector<BPoint> outline{BPoint(cx + size / 2, cy)};
        outline.insert(outline.end(), upper.begin(), upper.end());
        outline.emplace_back(cx - size / 2, cy);
        for (auto it = upper.rbegin(); it != upper.rend(); ++it)
            outline.emplace_back(it->x(), 2 * cy - it->y());
        Input in;
        AddChain(in, outline, true);
        in.points.emplace_back(cx, cy);
        VD ours, plain;
        Build(in, ours, true);
        Build(in, plain, false);
        ASSERT_TRUE(SameDiagram(ours, plain)) << "input " << run << " at " << cx << " " << cy << " size " << size;
    }
}

TEST(CircleEvents, SameDiagramOnManySmallRandomInputs)
{
    std::mt19937 rng(20261217);
    std::uniform_int_distribution<int> base(-(1 << 28), 1 << 28);
    std::uniform_int_distribution<int> sizes(200, 200000);
    vkCircleEventCounts total;
    for (int run = 0; run < 200; ++run) {
        Input in;
        const int x0 = base(rng), y0 = base(rng), size = sizes(rng);
        const int cells = 1 + run % 3;
        for (int i = 0; i < cells; ++i)
            for (int j = 0; j < cells; ++j) {
                std::vector<BPoint> outline = RandomOutline(rng, x0 + i * size, y0 + j * size, size);
                if (outline.size() >= 3)
                    AddChain(in, outline, true);
            }
        if (run % 4 == 0)
            in.points.emplace_back(x0 + size / 2, y0 + size / 2);
        VD ours, plain;
        Formation::Count() = vkCircleEventCounts();
        Build(in, ours, true);
        const vkCircleEventCounts counts = Formation::Count();
        total.pssFast += counts.pssFast;
        total.pss += counts.pss;
        Build(in, plain, false);
        ASSERT_TRUE(SameDiagram(ours, plain)) << "input " << run << " at " << x0 << " " << y0 << " size " << size;
    }
    EXPECT_GT(total.pssFast, total.pss / 4);
}

} // namespace
