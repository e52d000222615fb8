// The geometric utility functions: angles, intersections, the circle through three points, the byte grid.
#include "geometry/vdArcSpan.h"
#include "geometry/vdGeomUtils.h"
#include "geometry/vdLineSpan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

bool AllFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

TEST(vdGeomUtils, AngleAtVertex)
{
    struct Case
    {
        gePoint2 p1, v, p2;
        double angle;
    };
    const Case cases[] = {
        {{1, 0}, {0, 0}, {0, 1}, gePi / 2}, {{0, 1}, {0, 0}, {1, 0}, 3 * gePi / 2}, {{1, 0}, {0, 0}, {-1, 0}, gePi},
        {{2, 2}, {1, 1}, {3, 3}, 0.0},      {{1, 1}, {1, 1}, {1, 1}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AngleAtVertexCCW(c.p1, c.v, c.p2), c.angle, 1e-15);
    const double a = AngleAtVertexCCW(1, 0, 0, 0, 1, -1e-300);
    EXPECT_LT(a, 2 * gePi);
    EXPECT_GE(a, 0.0);
    EXPECT_EQ(AngleAtVertexCCW(std::nan(""), 0, 0, 0, 1, 1), 0.0);
}

TEST(vdGeomUtils, SegmentIntersections)
{
    struct Case
    {
        gePoint2 a1, a2, b1, b2;
        bool unbounded;
        bool hit;
        double x, y;
    };
    const Case cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, false, true, 1, 1},
        {{0, 0}, {1, 0}, {2, -1}, {2, 1}, false, false, 0, 0},
        {{0, 0}, {1, 0}, {2, -1}, {2, 1}, true, true, 2, 0},
        {{0, 0}, {1e-9, 0}, {0, -1}, {0, 1}, true, false, 0, 0},  // shorter than 1e-8
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false, false, 0, 0},     // parallel and overlapping
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, true, false, 0, 0},      // parallel
        {{0, 0}, {2, 0}, {1, -1}, {1, 0}, false, true, 1, 0},     // touching at an end
        {{0, 0}, {2, 0}, {1, -1}, {1, -1e-9}, false, true, 1, 0}, // within the widening
    };
    for (const Case& c : cases) {
        const gePoint2 p = IntersectSegments(c.a1, c.a2, c.b1, c.b2, c.unbounded);
        EXPECT_EQ(!p.IsInvalid(), c.hit);
        if (c.hit) {
            EXPECT_NEAR(p.x, c.x, 1e-12);
            EXPECT_NEAR(p.y, c.y, 1e-12);
        }
    }
    const double nan = std::nan("");
    EXPECT_TRUE(IntersectSegments({nan, 0}, {1, 1}, {0, 1}, {1, 0}, true).IsInvalid());
}

TEST(vdGeomUtils, LineAndSphere)
{
    gePoint3 first, second;
    EXPECT_EQ(IntersectLineSphere({-5, 0, 0}, {5, 0, 0}, {0, 0, 0}, 1.0, &first, &second), 2);
    EXPECT_NEAR(first.x, 1.0, 1e-15); // first in the direction of b
    EXPECT_NEAR(second.x, -1.0, 1e-15);
    EXPECT_EQ(IntersectLineSphere({-5, 1, 0}, {5, 1, 0}, {0, 0, 0}, 1.0, &first, &second), 1);
    EXPECT_NEAR(first.x, 0.0, 1e-15);
    EXPECT_TRUE(second.IsInvalid());
    EXPECT_EQ(IntersectLineSphere({-5, 2, 0}, {5, 2, 0}, {0, 0, 0}, 1.0, &first, &second), 0);
    EXPECT_TRUE(first.IsInvalid());
    EXPECT_EQ(IntersectLineSphere({1, 1, 1}, {1, 1, 1}, {0, 0, 0}, 5.0, &first, &second), 0);
    EXPECT_EQ(IntersectLineSphere({0, 0, -3}, {0, 0, 3}, {0, 0, 1}, 2.0, &first, &second), 2);
    EXPECT_NEAR(first.z, 3.0, 1e-15);
    EXPECT_NEAR(second.z, -1.0, 1e-15);
}

TEST(vdGeomUtils, TwoCircles)
{
    double x1, y1, x2, y2;
    ASSERT_TRUE(IntersectCircles(0, 0, 1, 2, 0, 1, &x1, &y1, &x2, &y2));
    EXPECT_NEAR(x1, 1.0, 1e-15);
    EXPECT_NEAR(y1, 0.0, 1e-15);
    EXPECT_NEAR(x2, 1.0, 1e-15);
    EXPECT_FALSE(IntersectCircles(0, 0, 1, 2.5, 0, 1, &x1, &y1, &x2, &y2));
    EXPECT_FALSE(IntersectCircles(0, 0, 1, 0.1, 0, 3, &x1, &y1, &x2, &y2)); // one inside the other
    EXPECT_FALSE(IntersectCircles(0, 0, 1, 0, 0, 1, &x1, &y1, &x2, &y2));   // concentric
    ASSERT_TRUE(IntersectCircles(0, 0, 5, 8, 0, 5, &x1, &y1, &x2, &y2));
    EXPECT_NEAR(x1, 4.0, 1e-15);
    EXPECT_NEAR(y1, 3.0, 1e-15);
    EXPECT_NEAR(x2, 4.0, 1e-15);
    EXPECT_NEAR(y2, -3.0, 1e-15);
    EXPECT_FALSE(IntersectCircles(std::nan(""), 0, 1, 1, 0, 1, &x1, &y1, &x2, &y2));
}

TEST(vdGeomUtils, TouchingCirclesNeverGiveNaN)
{
    // Exactly touching circles at random places: rounding may put r1^2 - a^2 below zero.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-100.0, 100.0);
    std::uniform_real_distribution<double> ur(0.01, 50.0);
    int hits = 0;
    for (int i = 0; i < 5000; ++i) {
        const double cx = u(rng), cy = u(rng), r1 = ur(rng), r2 = ur(rng), ang = u(rng);
        const double d = (i % 2) ? r1 + r2 : std::fabs(r1 - r2);
        const double x2 = cx + d * std::cos(ang), y2 = cy + d * std::sin(ang);
        double ax = 0, ay = 0, bx = 0, by = 0;
        if (IntersectCircles(cx, cy, r1, x2, y2, r2, &ax, &ay, &bx, &by)) {
            ++hits;
            EXPECT_TRUE(AllFinite({ax, ay, bx, by}));
            EXPECT_NEAR(std::hypot(ax - cx, ay - cy), r1, 1e-6 * (1 + r1));
        }
    }
    EXPECT_GT(hits, 1000);
}

TEST(vdGeomUtils, CircleThroughThreePoints)
{
    gePoint2 c(9, 9);
    EXPECT_EQ(CircleFromThreePoints({0, 0}, {1, 1}, {2, 2}, &c), 0.0);
    EXPECT_EQ(c.x, 9.0); // not written
    EXPECT_NEAR(CircleFromThreePoints({1, 0}, {0, 1}, {-1, 0}, &c), 1.0, 1e-15);
    EXPECT_NEAR(c.x, 0.0, 1e-15);
    EXPECT_NEAR(c.y, 0.0, 1e-15);
    EXPECT_NEAR(CircleFromThreePoints({5, 2}, {2, 5}, {-1, 2}, &c), 3.0, 1e-12);
    EXPECT_NEAR(c.x, 2.0, 1e-12);
    EXPECT_NEAR(c.y, 2.0, 1e-12);
}

TEST(vdGeomUtils, CircleWithArc)
{
    vdArcSpan arc(gePoint3(-1, 0, 3), gePoint3(1, 0, 3), 1.0); // the lower half of the unit circle
    gePoint3 first, second, centre;
    // A circle about (0, -1) of radius 1 meets the unit circle at (+-0.866, -0.5): both in the sweep.
    EXPECT_EQ(IntersectCircleWithArc(&arc, gePoint3(0, -1, 0), 1.0, &first, &second, &centre), 2);
    EXPECT_NEAR(std::fabs(first.x), std::sqrt(0.75), 1e-12);
    EXPECT_NEAR(first.y, -0.5, 1e-12);
    EXPECT_EQ(first.z, 3.0);
    EXPECT_EQ(centre.z, 3.0);
    // About (1, 0.5): one point above the chord (outside the sweep), one below.
    const int n = IntersectCircleWithArc(&arc, gePoint3(1, 0.5, 0), 1.0, &first, &second, &centre);
    ASSERT_EQ(n, 1);
    EXPECT_LT(first.y, 0.0);
    EXPECT_TRUE(second.IsInvalid());
    EXPECT_NEAR(std::hypot(first.x - 1, first.y - 0.5), 1.0, 1e-12);
    EXPECT_EQ(IntersectCircleWithArc(&arc, gePoint3(5, 5, 0), 1.0, &first, &second, &centre), 0);
    vdLineSpan line(gePoint3(-1, 0, 0), gePoint3(1, 0, 0));
    EXPECT_EQ(IntersectCircleWithArc(&line, gePoint3(0, 0, 0), 1.0, &first, &second, &centre), 0);
}

TEST(vdGeomUtils, FloodFill)
{
    geByteGrid empty(3, 3, 1);
    ASSERT_TRUE(empty.HasCells());
    empty.FloodFill(1, 1, 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(empty.Get(x, y), 2);
    empty.FloodFill(0, 0, 2); // the value it already holds: unchanged
    EXPECT_EQ(empty.Get(2, 2), 2);
    empty.Clear();
    EXPECT_EQ(empty.Get(2, 2), 0);

    // A ring of 1-cells keeps the fill out of its inside; the fill goes round it by side neighbours only.
    const char* rows[] = {
        "0000000", //
        "0111110", //
        "0100010", //
        "0101010", //
        "0100010", //
        "0111110", //
        "0000001", //
    };
    geByteGrid grid(7, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            grid.Set(x, y, rows[y][x] - '0');
    grid.FloodFill(0, 0, 5);
    const char* expected[] = {
        "5555555", //
        "5111115", //
        "5100015", //
        "5101015", //
        "5100015", //
        "5111115", //
        "5555551", //
    };
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(grid.Get(x, y), expected[y][x] - '0') << x << "," << y;
    // The corner cell touches the outside diagonally only: left alone. A fill inside stays inside.
    grid.FloodFill(2, 2, 7);
    EXPECT_EQ(grid.Get(4, 4), 7);
    EXPECT_EQ(grid.Get(3, 3), 1);
    EXPECT_EQ(grid.Get(0, 0), 5);
    grid.FloodFill(-1, 3, 9); // outside the grid: nothing
    grid.FloodFill(7, 0, 9);

    geByteGrid none(-3, 4);
    EXPECT_FALSE(none.HasCells());
    none.FloodFill(0, 0, 1);
    none.Clear();
}

TEST(vdGeomUtils, FloodFillOfALargeMaze)
{
    // A serpentine corridor: every row joins the next at alternating ends, the worst case for a fill that
    // recursed cell by cell.
    const int w = 301, h = 301;
    geByteGrid grid(w, h);
    for (int y = 1; y < h; y += 2)
        for (int x = 0; x < w; ++x)
            grid.Set(x, y, 1);
    for (int y = 1; y < h; y += 2)
        grid.Set((y / 2) % 2 ? 0 : w - 1, y, 0);
    grid.FloodFill(0, 0, 3);
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(grid.Get(x, y), 3);
}
