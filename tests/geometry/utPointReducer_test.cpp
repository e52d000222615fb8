// The point-sequence reducer: straight runs, the cone test with its shrinking allowance, points that turn back,
// repeated points, and points that could only give an undefined allowance.
#include "geometry/utPointReducer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace {

struct Segment
{
    gePoint3 a, b;
};

// Feeds the points as the fluting path does and returns the finished runs (the last one taken at the end).
std::vector<Segment> Reduce(const std::vector<gePoint3>& points, double tol)
{
    utPointReducer r(tol);
    std::vector<Segment> out;
    for (const gePoint3& p : points) {
        if (!r.AddPoint(p)) {
            Segment s;
            EXPECT_TRUE(r.TakeSegment(s.a, s.b));
            out.push_back(s);
            EXPECT_TRUE(r.AddPoint(p));
        }
    }
    Segment s;
    if (r.TakeSegment(s.a, s.b))
        out.push_back(s);
    return out;
}

void ExpectPoint(const gePoint3& p, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(p.x, x);
    EXPECT_DOUBLE_EQ(p.y, y);
    EXPECT_DOUBLE_EQ(p.z, z);
}

TEST(PointReducer, CollinearPointsGiveOneRun)
{
    const auto runs = Reduce({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 0.01);
    ASSERT_EQ(runs.size(), 1u);
    ExpectPoint(runs[0].a, 0, 0, 0);
    ExpectPoint(runs[0].b, 3, 0, 0);

    // In space too, along any direction.
    std::vector<gePoint3> diagonal;
    for (int i = 0; i <= 50; ++i)
        diagonal.emplace_back(i * 0.3, i * -0.2, i * 0.1);
    const auto space = Reduce(diagonal, 1e-6);
    ASSERT_EQ(space.size(), 1u);
    ExpectPoint(space[0].b, 15.0, -10.0, 5.0);
}

TEST(PointReducer, CornerEndsTheRunAndTheNextStartsAtItsEnd)
{
    const auto runs = Reduce({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}}, 0.01);
    ASSERT_EQ(runs.size(), 2u);
    ExpectPoint(runs[0].a, 0, 0, 0);
    ExpectPoint(runs[0].b, 2, 0, 0);
    ExpectPoint(runs[1].a, 2, 0, 0);
    ExpectPoint(runs[1].b, 2, 2, 0);
}

TEST(PointReducer, PointTurningBackEndsTheRun)
{
    utPointReducer r(0.1);
    EXPECT_TRUE(r.AddPoint({0, 0, 0}));
    EXPECT_TRUE(r.AddPoint({2, 0, 0}));
    // Back between the first and the last point, even on the line.
    EXPECT_FALSE(r.AddPoint({1, 0, 0}));
    EXPECT_EQ(r.GetPointCount(), 2);
    ExpectPoint(r.GetLastPoint(), 2, 0, 0);
    // Past the first point on the far side the path has turned back as well: the run keeps its point at 2.
    EXPECT_FALSE(r.AddPoint({-1, 0, 0}));
    EXPECT_FALSE(r.AddPoint({-1, 0.01, 0}));
    ExpectPoint(r.GetLastPoint(), 2, 0, 0);
    EXPECT_TRUE(r.AddPoint({3, 0.05, 0}));
}

TEST(PointReducer, AlternatingDeviationUsesUpTheAllowance)
{
    const double tol = 0.1;
    // Slightly less than the tolerance to one side, then to the other: the second swing finds no allowance left.
    utPointReducer r(tol);
    ASSERT_TRUE(r.AddPoint({0, 0, 0}));
    ASSERT_TRUE(r.AddPoint({1, 0, 0}));
    EXPECT_DOUBLE_EQ(r.GetAllowance(), tol);
    ASSERT_TRUE(r.AddPoint({2, 0.09, 0}));
    EXPECT_EQ(r.GetPointCount(), 3);
    EXPECT_LT(r.GetAllowance(), 0.02);
    EXPECT_GT(r.GetAllowance(), 0.0);
    EXPECT_FALSE(r.AddPoint({3, -0.09, 0}));
    EXPECT_EQ(r.GetPointCount(), 3);

    // Small swings use it up more slowly: runs of several points, each within the tolerance of its segment.
    std::vector<gePoint3> zigzag{{0, 0, 0}, {1, 0, 0}};
    for (int i = 2; i <= 40; ++i)
        zigzag.emplace_back(i, (i % 2 ? 0.01 : -0.01), 0);
    const auto runs = Reduce(zigzag, tol);
    ASSERT_EQ(runs.size(), 10u);
    ExpectPoint(runs[0].a, 0, 0, 0);
    ExpectPoint(runs[0].b, 5, 0.01, 0);
    ExpectPoint(runs.back().b, 40, -0.01, 0);
    for (const Segment& s : runs) {
        const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
        const double len = std::hypot(dx, dy);
        for (const gePoint3& p : zigzag) {
            if (p.x < s.a.x || p.x > s.b.x)
                continue;
            const double off = std::fabs((p.x - s.a.x) * dy - (p.y - s.a.y) * dx) / len;
            EXPECT_LE(off, tol) << "run " << s.a.x << ".." << s.b.x << " point " << p.x;
        }
    }
    // The allowance never grows above the tolerance.
    utPointReducer straight(tol);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(straight.AddPoint({double(i), 0, 0}));
        ASSERT_LE(straight.GetAllowance(), tol);
    }
}

TEST(PointReducer, PointsNearTheFirstAndRepeatedPoints)
{
    utPointReducer r(0.5);
    EXPECT_TRUE(r.AddPoint({0, 0, 0}));
    // Closer to the first point than the tolerance: ignored.
    EXPECT_TRUE(r.AddPoint({0.3, 0.2, 0}));
    EXPECT_EQ(r.GetPointCount(), 1);
    EXPECT_TRUE(r.AddPoint({1, 0, 0}));
    EXPECT_EQ(r.GetPointCount(), 2);
    // A repeat within 1e-8 replaces the last point: the run neither grows nor ends.
    EXPECT_TRUE(r.AddPoint({1 + 5e-9, 0, 0}));
    EXPECT_EQ(r.GetPointCount(), 2);
    EXPECT_DOUBLE_EQ(r.GetLastPoint().x, 1 + 5e-9);
    EXPECT_TRUE(r.AddPoint({2, 0, 0}));
    EXPECT_EQ(r.GetPointCount(), 3);
    EXPECT_TRUE(r.AddPoint({2, 0, 0}));
    EXPECT_EQ(r.GetPointCount(), 3);
}

TEST(PointReducer, ReturnToTheFirstPointEndsTheRunInsteadOfPoisoningIt)
{
    // With a zero tolerance a run can hold the first point again; it must not make the allowance undefined.
    utPointReducer r(0.0);
    EXPECT_TRUE(r.AddPoint({0, 0, 0}));
    EXPECT_TRUE(r.AddPoint({1, 0, 0}));
    EXPECT_FALSE(r.AddPoint({0, 0, 0}));
    EXPECT_FALSE(std::isnan(r.GetAllowance()));
    // The run still refuses points off its line.
    EXPECT_FALSE(r.AddPoint({2, 1, 0}));
    EXPECT_TRUE(r.AddPoint({2, 0, 0}));

    // A path around a square and off again: one run per side, then the way out.
    const std::vector<gePoint3> loop{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {5, 5, 0}, {6, 6, 0}};
    const auto runs = Reduce(loop, 0.01);
    ASSERT_EQ(runs.size(), 5u);
    ExpectPoint(runs[3].a, 0, 1, 0);
    ExpectPoint(runs[3].b, 0, 0, 0);
    ExpectPoint(runs[4].a, 0, 0, 0);
    ExpectPoint(runs[4].b, 6, 6, 0);
}

TEST(PointReducer, UnsetAndNonFinitePointsAreRefused)
{
    utPointReducer r(0.1);
    EXPECT_FALSE(r.AddPoint(gePoint3()));
    EXPECT_FALSE(r.AddPoint({0, DBL_MAX, 0}));
    EXPECT_FALSE(r.AddPoint({std::nan(""), 0, 0}));
    EXPECT_FALSE(r.AddPoint({0, 0, std::numeric_limits<double>::infinity()}));
    EXPECT_EQ(r.GetPointCount(), 0);
    EXPECT_TRUE(r.AddPoint({0, 0, 0}));
}

TEST(PointReducer, TakeSegmentNeedsTwoPoints)
{
    utPointReducer r;
    r.Reset(0.01);
    gePoint3 a(1, 2, 3), b(4, 5, 6);
    EXPECT_FALSE(r.TakeSegment(a, b));
    EXPECT_TRUE(a.IsInvalid());
    EXPECT_TRUE(b.IsInvalid());
    EXPECT_EQ(a.x, DBL_MAX);

    r.AddPoint({0, 0, 0});
    EXPECT_FALSE(r.TakeSegment(a, b));
    r.AddPoint({1, 1, 1});
    ASSERT_TRUE(r.TakeSegment(a, b));
    ExpectPoint(a, 0, 0, 0);
    ExpectPoint(b, 1, 1, 1);
    // The next run starts at the old last point, with the allowance back at the tolerance.
    EXPECT_EQ(r.GetPointCount(), 1);
    ExpectPoint(r.GetFirstPoint(), 1, 1, 1);
    EXPECT_TRUE(r.GetLastPoint().IsInvalid());
    EXPECT_DOUBLE_EQ(r.GetAllowance(), 0.01);

    r.Reset(0.2);
    EXPECT_EQ(r.GetPointCount(), 0);
    EXPECT_TRUE(r.GetFirstPoint().IsInvalid());
    EXPECT_DOUBLE_EQ(r.GetAllowance(), 0.2);
    r.Reset(-1.0);
    EXPECT_EQ(r.GetTolerance(), 0.0);
}

} // namespace
