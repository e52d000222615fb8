// The depth index of the overlap minimisation against the plain walk over every edge: zero at the same
// points, the exact depth where the walk's, and within the grid's tolerance deep inside, on regions that
// show each case: concave no-fit polygons, holes, edges along the grid's lines (points on an edge's line fall
// back to the bands), a region smaller than one cell and one far from the origin.

#include "platform/nesting/nxDepth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>

namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

Path Rect(long x0, long y0, long x1, long y1)
{
    return Path{IntPoint(x0, y0), IntPoint(x1, y0), IntPoint(x1, y1), IntPoint(x0, y1)};
}

// The united sweep of -b around a, as the engine's no-fit polygons.
Paths Sweep(const Path& a, const Path& b)
{
    Paths sweep;
    ClipperLib::MinkowskiDiff(b, a, sweep);
    ClipperLib::Clipper c;
    c.AddPaths(sweep, ClipperLib::ptSubject, true);
    Paths out;
    c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

Path Comb(long x, long y, int teeth, long width, long depth)
{
    Path p{IntPoint(x, y), IntPoint(x + teeth * 2 * width, y)};
    for (int k = teeth - 1; k >= 0; --k) {
        const long left = x + k * 2 * width;
        p.push_back(IntPoint(left + 2 * width, y + depth + width));
        p.push_back(IntPoint(left + width, y + depth + width));
        p.push_back(IntPoint(left + width, y + width));
        p.push_back(IntPoint(left, y + width));
    }
    return p;
}

struct Case
{
    const char* name;
    Paths region;
};

std::vector<Case> Cases()
{
    const Path star{IntPoint(0, 0),       IntPoint(4000, 1500), IntPoint(9000, 0), IntPoint(7000, 4000),
                    IntPoint(9000, 9000), IntPoint(4500, 6000), IntPoint(0, 9000), IntPoint(2000, 4500)};
    const Path ell{IntPoint(0, 0),       IntPoint(6000, 0),    IntPoint(6000, 1500),
                   IntPoint(1500, 1500), IntPoint(1500, 5000), IntPoint(0, 5000)};
    Path reversed = Rect(2000, 2000, 8000, 8000);
    std::reverse(reversed.begin(), reversed.end());
    return {
        {"concave no-fit polygon", Sweep(star, ell)},
        {"comb against comb", Sweep(Comb(0, 0, 6, 400, 3000), Comb(0, 0, 4, 350, 2500))},
        {"frame with a hole", {Rect(0, 0, 10000, 10000), reversed}},
        {"edges along the grid", {Rect(0, 0, 3200, 3200), Rect(3200, 0, 6400, 1600)}},
        {"smaller than a cell", {Rect(0, 0, 9, 7)}},
        {"far from the origin", Sweep(Comb(900000000, -700000000, 3, 500, 2000), ell)},
    };
}

TEST(NestingDepth, IndexAgreesWithTheWalkOverEveryEdge)
{
    constexpr double kTouch = 2.0;
    std::mt19937 random(7);
    for (const Case& c : Cases()) {
        const nxDepthIndex index(c.region, kTouch);
        const nxDepthIndex bandsOnly(c.region, kTouch, /*grid=*/false);
        long x0 = std::numeric_limits<long>::max(), y0 = x0, x1 = std::numeric_limits<long>::min(), y1 = x1;
        for (const Path& p : c.region)
            for (const IntPoint& q : p) {
                x0 = std::min<long>(x0, q.X);
                y0 = std::min<long>(y0, q.Y);
                x1 = std::max<long>(x1, q.X);
                y1 = std::max<long>(y1, q.Y);
            }
        std::vector<IntPoint> points;
        std::uniform_int_distribution<long> alongX(x0 - 10, x1 + 10), alongY(y0 - 10, y1 + 10);
        for (int k = 0; k < 20000; ++k)
            points.emplace_back(alongX(random), alongY(random));
        // On and beside the edges and their lines, where the index falls back to its bands.
        for (const Path& p : c.region)
            for (size_t k = 0, prev = p.size() - 1; k < p.size(); prev = k++)
                for (int s = -2; s <= 12; ++s) {
                    const IntPoint a = p[prev], b = p[k];
                    const IntPoint m(a.X + (b.X - a.X) * s / 10, a.Y + (b.Y - a.Y) * s / 10);
                    for (int d = -3; d <= 3; ++d)
                        points.emplace_back(m.X + d, m.Y);
                }
        int deep = 0;
        for (const IntPoint& q : points) {
            const double x = double(q.X), y = double(q.Y);
            const double walk = nxDepthByAllEdges(c.region, x, y, kTouch);
            const double depth = index.Depth(x, y);
            ASSERT_EQ(depth == 0.0, walk == 0.0) << c.name << " at " << q.X << ", " << q.Y;
            ASSERT_NEAR(depth, walk, index.Tolerance()) << c.name << " at " << q.X << ", " << q.Y;
            ASSERT_EQ(index.ExactDepth(x, y), walk) << c.name << " at " << q.X << ", " << q.Y;
            ASSERT_EQ(bandsOnly.Depth(x, y), walk) << c.name << " at " << q.X << ", " << q.Y;
            deep += walk > index.Tolerance() ? 1 : 0;
        }
        EXPECT_GT(deep, 0) << c.name;
    }
}

} // namespace
