#include "geometry/gePoint3.h"
#include "util/utProgressBar.h"
#include "view3d/cmMeshModel.h"
#include "view3d/cmSphereKernel.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Fills the inclusive block with z.
void Block(cmMeshModel& m, int x0, int y0, int x1, int y1, float z)
{
    for (int iy = y0; iy <= y1; ++iy)
        for (int ix = x0; ix <= x1; ++ix)
            m.SetHeight(ix, iy, z);
}

int CountUnset(const cmMeshModel& m)
{
    int n = 0;
    for (int iy = 0; iy < m.GetCellsY(); ++iy)
        for (int ix = 0; ix < m.GetCellsX(); ++ix)
            n += m.GetHeight(ix, iy) == kUnsetHeight;
    return n;
}

TEST(cmMeshShaping, IsolateKeepsOnlyEnclosedIslandsOfTenCellsOrMore)
{
    // A 3 x 3 island (9 cells) is too small: nothing changes.
    cmMeshModel small(20, 20, 20, 20);
    small.Fill(0, false);
    Block(small, 5, 5, 7, 7, 3);
    EXPECT_FALSE(small.IsolateEnclosedRegions(1, kUnsetHeight));
    EXPECT_EQ(CountUnset(small), 0);

    // A 4 x 4 island stays; the low ground, a raised region touching the border and an island that meets the
    // border region only at a corner (not joined sideways) are told apart.
    cmMeshModel m(20, 20, 20, 20);
    m.Fill(0, false);
    Block(m, 5, 5, 8, 8, 3);   // enclosed
    Block(m, 0, 15, 3, 19, 3); // touches the border
    Block(m, 4, 11, 7, 14, 3); // diagonal neighbour of the border region at (3, 15) - (4, 14)
    m.SetHeight(10, 10, kUnsetHeight);
    ASSERT_TRUE(m.IsolateEnclosedRegions(1, kUnsetHeight));
    EXPECT_EQ(m.GetHeight(6, 6), 3.0f);
    EXPECT_EQ(m.GetHeight(5, 12), 3.0f);
    EXPECT_EQ(m.GetHeight(1, 17), kUnsetHeight);
    EXPECT_EQ(m.GetHeight(12, 3), kUnsetHeight);
    EXPECT_EQ(CountUnset(m), 400 - 16 - 16);

    // An island touching the border through a 4-connected chain is removed; none left: false.
    cmMeshModel edge(20, 20, 20, 20);
    edge.Fill(0, false);
    Block(edge, 5, 5, 9, 9, 3);
    Block(edge, 7, 0, 7, 5, 3);
    EXPECT_FALSE(edge.IsolateEnclosedRegions(1, -7));
    EXPECT_EQ(edge.GetHeight(7, 7), 3.0f);
}

// The sphere offset as its definition reads: every kernel entry against every cell, checked one by one.
std::vector<float> OffsetReference(const cmMeshModel& m, double radius)
{
    const double cell = m.GetAverageCellSize();
    int h = int(radius / cell + 0.5);
    h = std::max(h, 1);
    const int cx = m.GetCellsX();
    const int cy = m.GetCellsY();
    std::vector<float> out(size_t(cx) * size_t(cy), kUnsetHeight);
    for (int iy = 0; iy < cy; ++iy)
        for (int ix = 0; ix < cx; ++ix) {
            bool any = false;
            float best = 0;
            for (int i = 0; i <= 2 * h; ++i)
                for (int j = 0; j <= 2 * h; ++j) {
                    const double dx = cell * (h - j);
                    const double dy = cell * (h - i);
                    const int gx = ix - h + j;
                    const int gy = iy - h + i;
                    if (dx * dx + dy * dy > radius * radius || !m.IsValidIndex(gx, gy) ||
                        m.GetHeight(gx, gy) == kUnsetHeight)
                        continue;
                    const float v = float(std::sqrt(radius * radius - dx * dx - dy * dy)) + m.GetHeight(gx, gy);
                    if (!any || v > best)
                        best = v;
                    any = true;
                }
            out[size_t(iy) * size_t(cx) + size_t(ix)] = any ? best : kUnsetHeight;
        }
    return out;
}

TEST(cmMeshShaping, SphereOffsetOfFlatGroundAndOfARaisedCell)
{
    cmMeshModel flat(10, 10, 10, 10);
    flat.Fill(0, true);
    std::unique_ptr<cmMeshModel> up = flat.OffsetBySphere(1.0, nullptr);
    ASSERT_TRUE(up);
    for (int iy = 0; iy < 10; ++iy)
        for (int ix = 0; ix < 10; ++ix)
            ASSERT_FLOAT_EQ(up->GetHeight(ix, iy), 1.0f);

    // Cells of 0.5: the neighbours at 0.5 and at sqrt(0.5) reach 5 + sqrt(1 - d^2).
    cmMeshModel peak(9, 9, 4.5, 4.5);
    peak.Fill(0, false);
    peak.SetHeight(4, 4, 5);
    up = peak.OffsetBySphere(1.0, nullptr);
    ASSERT_TRUE(up);
    EXPECT_FLOAT_EQ(up->GetHeight(4, 4), 6.0f);
    EXPECT_FLOAT_EQ(up->GetHeight(5, 4), 5.0f + std::sqrt(0.75f));
    EXPECT_FLOAT_EQ(up->GetHeight(5, 5), 5.0f + std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(up->GetHeight(6, 4), 5.0f);
    EXPECT_FLOAT_EQ(up->GetHeight(7, 4), 1.0f);
    EXPECT_FLOAT_EQ(peak.GetHeight(5, 4), 0.0f); // the model itself stays

    // A radius of 0 gives a plain copy; one that is not finite gives none.
    up = peak.OffsetBySphere(0.0, nullptr);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->GetHeight(5, 4), 0.0f);
    EXPECT_FALSE(peak.OffsetBySphere(std::nan(""), nullptr));
    EXPECT_FALSE(peak.OffsetBySphere(INFINITY, nullptr));
}

TEST(cmMeshShaping, SphereKernelSizeAndEntries)
{
    cmMeshModel m(4, 3, 4, 3);
    cmSphereKernel k;
    ASSERT_TRUE(k.Build(m, 0.4)); // int(0.4 + 0.5) = 0, raised to 1
    EXPECT_EQ(k.halfSize, 1);
    EXPECT_EQ(k.size, 3);
    EXPECT_FLOAT_EQ(k.heights[4], 0.4f);
    EXPECT_EQ(k.heights[1], kUnsetHeight);
    EXPECT_EQ(k.heights[0], kUnsetHeight);

    ASSERT_TRUE(k.Build(m, 2.0));
    EXPECT_EQ(k.halfSize, 2);
    EXPECT_FLOAT_EQ(k.heights[2 * 5 + 0], 0.0f); // dx = 2, dy = 0: on the sphere's rim
    EXPECT_FLOAT_EQ(k.heights[1 * 5 + 1], float(std::sqrt(2.0)));
    EXPECT_EQ(k.heights[0], kUnsetHeight);
    EXPECT_EQ(k.firstColumn[0], 2);
    EXPECT_EQ(k.lastColumn[0], 2);

    // A kernel beyond its entry limit counts as one that cannot be allocated.
    cmMeshModel fine(4, 4, 0.004, 0.004);
    EXPECT_FALSE(k.Build(fine, 1000.0));
    EXPECT_FALSE(fine.OffsetBySphere(1000.0, nullptr));
}

// The fast path gives what the definition gives, on a rough grid with unset cells and odd sizes, with one thread
// and with several (whole tile rows each).
TEST(cmMeshShaping, SphereOffsetMatchesTheDefinition)
{
    cmMeshModel m(53, 37, 53 * 0.7, 37 * 0.5);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> z(-3, 3);
    for (int iy = 0; iy < 37; ++iy)
        for (int ix = 0; ix < 53; ++ix)
            m.SetHeight(ix, iy, rng() % 7 == 0 ? kUnsetHeight : z(rng));
    Block(m, 20, 10, 30, 25, kUnsetHeight); // a hole wider than the kernel
    const std::vector<float> want = OffsetReference(m, 2.3);
    const int threads = omp_get_max_threads();
    for (int n : {1, 3}) {
        omp_set_num_threads(n);
        std::unique_ptr<cmMeshModel> got = m.OffsetBySphere(2.3, nullptr);
        ASSERT_TRUE(got);
        int unset = 0;
        for (int iy = 0; iy < 37; ++iy)
            for (int ix = 0; ix < 53; ++ix) {
                unset += got->GetHeight(ix, iy) == kUnsetHeight;
                ASSERT_EQ(got->GetHeight(ix, iy), want[size_t(iy) * 53 + size_t(ix)]) << ix << ", " << iy;
            }
        EXPECT_GT(unset, 0);
    }
    omp_set_num_threads(threads);
}

class CancelAfter : public utProgressBar
{
public:
    explicit CancelAfter(int percent) : at(percent) {}
    bool SetProgress(int percent) override
    {
        reports.push_back(percent);
        cancelled = cancelled || percent >= at;
        return !cancelled;
    }
    bool Step() override { return true; }
    bool IsCancelled() override { return cancelled; }
    bool SetText(const QString&, bool) override { return true; }
    int at;
    bool cancelled = false;
    std::vector<int> reports;
};

TEST(cmMeshShaping, SphereOffsetReportsRowsAndStopsOnCancel)
{
    cmMeshModel m(8, 50, 8, 50);
    m.Fill(0, true);
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    CancelAfter never(1000);
    ASSERT_TRUE(m.OffsetBySphere(1.0, &never));
    ASSERT_EQ(never.reports.size(), 51u); // 0, then after each row int(iy / cellsY * 100)
    EXPECT_EQ(never.reports[1], 0);
    EXPECT_EQ(never.reports[2], 2);
    EXPECT_EQ(never.reports.back(), 98);
    CancelAfter half(50);
    EXPECT_FALSE(m.OffsetBySphere(1.0, &half));
    EXPECT_EQ(half.reports.back(), 50);
    omp_set_num_threads(threads);
}

TEST(cmMeshShaping, PointInTriangleCountsEdgesAndCornersWithinTheTolerance)
{
    const gePoint3 a(0, 0, 0), b(10, 0, 0), c(0, 10, 0);
    struct Case
    {
        double x, y, tolerance;
        bool inside;
    };
    const Case cases[] = {
        {2, 2, 0.01, true},     // inside
        {5, 0, 0.01, true},     // on an edge
        {5, -0.05, 0.01, true}, // just outside an edge, within the tolerance (0.05 / 10 = 0.005)
        {5, -0.2, 0.01, false}, // beyond it
        {0, 0, 0.01, true},     // a corner
        {10.05, 0, 0.01, true}, // near a corner: two coordinates within the tolerance
        {12, 0, 0.01, false},   // past the corner along the edge's line
        {5, 5.01, 0.01, true},  // the hypotenuse
        {6, 6, 0.01, false},
    };
    for (const Case& t : cases)
        EXPECT_EQ(cmMeshModel::IsPointInTriangle2D(a, b, c, gePoint3(t.x, t.y, 0), t.tolerance), t.inside)
            << t.x << ", " << t.y;
    // Either winding.
    EXPECT_TRUE(cmMeshModel::IsPointInTriangle2D(a, c, b, gePoint3(2, 2, 0), 0.01));
    // No area in plan.
    EXPECT_FALSE(cmMeshModel::IsPointInTriangle2D(a, b, gePoint3(20, 0, 5), gePoint3(5, 0, 0), 0.01));
}

TEST(cmMeshShaping, DrapeWritesThePlaneClampedIntoTheCellsInside)
{
    // 1 x 1 cells, the grid placed at (100, 200), base 10: a triangle rising from z 11 at x 100 to 15 at x 104.
    cmMeshModel m(10, 10, 10, 10);
    m.SetOffset(100, 200, 10);
    m.Fill(2, false);
    m.SetHeight(1, 1, kUnsetHeight);
    m.SetHeight(2, 1, 4.5f);
    const gePoint3 a(100, 200, 11), b(104, 200, 15), c(100, 204, 11);
    ASSERT_TRUE(m.DrapeTriangle(a, b, c, true));
    EXPECT_FLOAT_EQ(m.GetHeight(0, 0), 2.0f); // the plane's 1 above the base is lower
    EXPECT_FLOAT_EQ(m.GetHeight(3, 0), 4.0f);
    EXPECT_FLOAT_EQ(m.GetHeight(4, 0), 5.0f); // corner
    EXPECT_FLOAT_EQ(m.GetHeight(1, 1), 2.0f); // unset: takes it
    EXPECT_FLOAT_EQ(m.GetHeight(2, 1), 4.5f); // higher already
    EXPECT_FLOAT_EQ(m.GetHeight(2, 2), 3.0f); // on the long edge
    EXPECT_FLOAT_EQ(m.GetHeight(3, 2), 2.0f); // outside
    EXPECT_FLOAT_EQ(m.GetHeight(5, 0), 2.0f); // outside
    // Keeping the lower heights.
    ASSERT_TRUE(m.DrapeTriangle(a, b, c, false));
    EXPECT_FLOAT_EQ(m.GetHeight(2, 1), 3.0f);

    // A cell just outside an edge, inside the tolerance, gets the plane's height clamped to the triangle's range.
    cmMeshModel t(10, 10, 10, 10);
    ASSERT_TRUE(t.DrapeTriangle(gePoint3(0, 0, 1), gePoint3(4, 0, 1), gePoint3(0, 3.999, 5), true));
    EXPECT_FLOAT_EQ(t.GetHeight(0, 4), 5.0f); // the plane reaches 5.001 there
    EXPECT_FLOAT_EQ(t.GetHeight(4, 0), 1.0f);
    EXPECT_EQ(t.GetHeight(0, 5), kUnsetHeight);

    // A triangle without a plane writes nothing; one far outside the grid writes nothing; bad points are refused.
    cmMeshModel d(5, 5, 5, 5);
    EXPECT_TRUE(d.DrapeTriangle(gePoint3(0, 0, 0), gePoint3(2, 2, 2), gePoint3(4, 4, 4), true));
    EXPECT_TRUE(d.DrapeTriangle(gePoint3(1e300, 0, 0), gePoint3(2e300, 0, 0), gePoint3(1e300, 1e300, 0), true));
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_FALSE(d.DrapeTriangle(gePoint3(NAN, 0, 0), gePoint3(2, 0, 0), gePoint3(0, 2, 0), true));
    EXPECT_TRUE(d.IsEmpty());
    // Heights beyond a float's range are held at its largest value.
    EXPECT_TRUE(d.DrapeTriangle(gePoint3(0, 0, 1e300), gePoint3(4, 0, 1e300), gePoint3(0, 4, 1e300), true));
    EXPECT_EQ(d.GetHeight(1, 1), FLT_MAX);
}

TEST(cmMeshShaping, RaiseToLevelAndReplaceBelow)
{
    struct Case
    {
        bool relative, keepUnset;
        float low, unset, high;
    };
    // Cells 1 (low), unset and 9 (high); level 4, base 3.
    const Case cases[] = {
        {false, false, 4, 4, 9},
        {false, true, 4, kUnsetHeight, 9},
        {true, false, 1, 1, 9},
        {true, true, 1, kUnsetHeight, 9},
    };
    for (const Case& c : cases) {
        cmMeshModel m(3, 1, 3, 1);
        m.SetOffset(0, 0, 3);
        m.SetHeight(0, 0, 1);
        m.SetHeight(2, 0, 9);
        float lo, hi;
        ASSERT_TRUE(m.GetZRange(lo, hi)); // cached, and to be forgotten
        m.RaiseToLevel(4, c.relative, c.keepUnset);
        EXPECT_EQ(m.GetHeight(0, 0), c.low);
        EXPECT_EQ(m.GetHeight(1, 0), c.unset);
        EXPECT_EQ(m.GetHeight(2, 0), c.high);
        EXPECT_EQ(m.GetCachedMinZ(), kUnsetHeight);
    }

    cmMeshModel m(4, 1, 4, 1);
    m.SetHeight(0, 0, 1);
    m.SetHeight(1, 0, 5);
    m.SetHeight(2, 0, -2);
    EXPECT_TRUE(m.ReplaceBelow(2, 0));
    EXPECT_EQ(m.GetHeight(0, 0), 0.0f);
    EXPECT_EQ(m.GetHeight(1, 0), 5.0f);
    EXPECT_EQ(m.GetHeight(2, 0), 0.0f);
    EXPECT_EQ(m.GetHeight(3, 0), kUnsetHeight);
    EXPECT_FALSE(m.ReplaceBelow(0, -5)); // nothing below 0 any more
}

} // namespace
