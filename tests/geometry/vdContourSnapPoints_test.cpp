// The snap points of a contour: what the cache holds and which point a query finds.
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourSnapPoints.h"
#include "vdTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vdtest;

namespace {

// Returns the type codes in stored order, so a test can compare the whole layout of the cache with
// one list. A failed Build is recorded as a test failure, but the loop still runs.
std::vector<int> Kinds(vdContour& c)
{
    vdContourSnapPoints& sp = c.GetSnapPoints();
    EXPECT_TRUE(sp.Build());
    std::vector<int> out;
    for (const vdSnapPoint& p : sp.Points())
        out.push_back(p.type);
    return out;
}

constexpr int G = vdSnapPoint::centreOfGravity;
constexpr int N = vdSnapPoint::node;
constexpr int M = vdSnapPoint::spanMidPoint;
constexpr int C = vdSnapPoint::arcCentre;

} // namespace

TEST(vdContourSnapPointsTest, EntriesOfEachKindOfContour)
{
    auto open = Polyline({{0, 0}, {2, 0}, {2, 2}});
    // An open contour stores the centre of gravity, then a node and a mid point per span, then the
    // closing end node: 1 + 2 * 2 + 1 = 6 entries.
    EXPECT_EQ(Kinds(*open), (std::vector<int>{G, N, M, N, M, N}));
    const auto& p = open->GetSnapPoints().Points();
    EXPECT_EQ(p[2].position.x, 1.0); // the first mid point
    EXPECT_EQ(p[5].position.y, 2.0); // the end node

    auto triangle = Polygon({{0, 0}, {3, 0}, {0, 3}});
    // A closed contour ends on its first node, so no end node is added: 1 + 3 * 2 = 7. The
    // centre's x is (0 + 3 + 0) / 3 = 1.
    EXPECT_EQ(Kinds(*triangle), (std::vector<int>{G, N, M, N, M, N, M}));
    EXPECT_NEAR(triangle->GetSnapPoints().Points()[0].position.x, 1.0, 1e-12);

    auto circle = std::make_unique<vdContour>(-1, 0.001);
    circle->AppendPoint(gePoint3(-1, 0, 0));
    circle->ArcTo(gePoint3(1, 0, 0), 1.0);
    circle->ArcTo(gePoint3(-1, 0, 0), 1.0);
    // Each arc adds its centre after its mid point, giving 1 + 2 * 3 entries. The first half
    // circle runs through (0, -1), which is entry 2.
    EXPECT_EQ(Kinds(*circle), (std::vector<int>{G, N, M, C, N, M, C}));
    const auto& q = circle->GetSnapPoints().Points();
    EXPECT_NEAR(q[3].position.x, 0.0, 1e-12);
    EXPECT_NEAR(q[2].position.y, -1.0, 1e-12);

    vdContour point(0.001);
    point.AppendPoint(gePoint3(4, 5, 0));
    // A lone point yields no node, only a centre of gravity at the point itself.
    EXPECT_EQ(Kinds(point), (std::vector<int>{G}));
    EXPECT_EQ(point.GetSnapPoints().Points()[0].position.x, 4.0);

    vdContour empty(0.001);
    EXPECT_TRUE(Kinds(empty).empty());
    EXPECT_EQ(empty.GetSnapPoints().FindNearest(gePoint2(0, 0), 100, true, true, true, true), nullptr);
}

TEST(vdContourSnapPointsTest, FindNearest)
{
    auto c = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    vdContourSnapPoints& sp = c->GetSnapPoints();
    EXPECT_EQ(sp.FindNearest(gePoint2(5, 5), 100, false, false, false, false), nullptr);
    // The first flag admits nodes, the second mid points and the last the centre of gravity, here
    // 0.5 away at (5, 5).
    const vdSnapPoint* g = sp.FindNearest(gePoint2(5.5, 5), 1, true, true, true, true);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->type, G);
    // Without the centre of gravity first, entry 0 is never an answer.
    EXPECT_EQ(sp.FindNearest(gePoint2(5.5, 5), 1, true, true, true, false), nullptr);
    const vdSnapPoint* m = sp.FindNearest(gePoint2(5.5, 0.5), 2, true, true, true, false);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->type, M);
    EXPECT_EQ(m->position.x, 5.0);
    const vdSnapPoint* n = sp.FindNearest(gePoint2(9, 1), 3, true, false, true, false);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->type, N);
    EXPECT_EQ(n->position.x, 10.0);
    EXPECT_EQ(n->position.y, 0.0);
    EXPECT_EQ(sp.FindNearest(gePoint2(9, 1), 1.4, true, false, true, false), nullptr); // sqrt 2 away
    // Of two equally near points the first one.
    const vdSnapPoint* tie = sp.FindNearest(gePoint2(5, 5), 6, false, true, false, false);
    ASSERT_NE(tie, nullptr);
    // All four mid points are 5 away, so stored order decides and the bottom side's comes first.
    EXPECT_EQ(tie->position.x, 5.0);
    EXPECT_EQ(tie->position.y, 0.0);
    const vdSnapPoint* nodeTie = sp.FindNearest(gePoint2(5, 0), 6, true, false, false, false);
    ASSERT_NE(nodeTie, nullptr);
    EXPECT_EQ(nodeTie->position.x, 0.0);
    // A default-constructed point counts as unset and finds nothing, even with every kind
    // admitted.
    EXPECT_EQ(sp.FindNearest(gePoint2(), 6, true, true, true, true), nullptr);
}

TEST(vdContourSnapPointsTest, RebuiltAfterEveryChange)
{
    auto c = Polyline({{0, 0}, {2, 0}, {2, 2}});
    EXPECT_EQ(Kinds(*c).size(), 6u);
    EXPECT_TRUE(c->GetSnapPoints().IsValid());
    c->LineTo(gePoint3(0, 2, 0));
    EXPECT_FALSE(c->GetSnapPoints().IsValid());
    // No Build call is needed after the change: the query refreshes the stale cache itself, and
    // the new end node lies 0.1 away.
    const vdSnapPoint* end = c->GetSnapPoints().FindNearest(gePoint2(0, 2.1), 0.5, true, false, false, false);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->position.x, 0.0);
    // One more span adds a node and a mid point: 6 + 2 = 8.
    EXPECT_EQ(c->GetSnapPoints().Points().size(), 8u);
    ASSERT_TRUE(c->SplitSpanAt(c->GetFirstSpan(), 0.5, false));
    // (1, 0) was a mid point until the split made it a node, so a nodes-only query succeeds only
    // on fresh entries.
    EXPECT_NE(c->GetSnapPoints().FindNearest(gePoint2(1, 0), 0.01, true, false, false, false), nullptr);
    ASSERT_TRUE(c->Transform(TranslationMatrix2D(geVector2(100, 0))));
    // This relies on the split above: its node at x = 1 is now at 101.
    const vdSnapPoint* moved = c->GetSnapPoints().FindNearest(gePoint2(101, 0), 0.01, true, false, false, false);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->position.x, 101.0);
}
