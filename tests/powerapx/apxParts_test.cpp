// Tolerance part shapes, their pair tests (checked against Boost.Geometry) and the overlap resolution.

#include "engines/powerapx/src/ApxPredicates.h"
#include "engines/powerapx/src/PartGrid.h"
#include "engines/powerapx/src/PartOverlap.h"
#include "engines/powerapx/src/TDisc.h"
#include "engines/powerapx/src/TRing.h"
#include "tests/powerapx/apxTestCurves.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using apx::Curve;
using apx::CurveList;
using apx::Point;

namespace {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint, false, true>; // anticlockwise, closed

BPolygon ToPolygon(const apx::TTrapez& t)
{
    BPolygon poly;
    std::vector<Point> pts{t.baseStart, t.baseEnd};
    if (t.Type() == apx::TPart::Trapezoid)
        pts.push_back(t.offsetEnd);
    pts.push_back(t.offsetStart);
    for (const Point& p : pts)
        bg::append(poly.outer(), BPoint(p.x, p.y));
    bg::append(poly.outer(), BPoint(pts[0].x, pts[0].y));
    bg::correct(poly);
    return poly;
}

void ExpectNear(Point a, Point b, double eps = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

} // namespace

TEST(ApxParts, MitreOnTheInnerSideOfATurnPlainOnTheOuter)
{
    CurveList list;
    // anticlockwise square: four left turns; the left trapezoids take mitre points, the right ones plain points
    Curve* c = AddPreparedCurve(list, true, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0.1, -0.1);
    ASSERT_TRUE(c->BuildParts());
    const apx::CurveNode* v = c->FirstVertex();
    ASSERT_EQ(v->cornerClass, 3);
    ExpectNear(v->leftTrap->offsetStart, {0.1, 0.1});
    ExpectNear(v->leftTrap->offsetEnd, {0.9, 0.1});
    ExpectNear(v->rightTrap->offsetStart, {0, -0.1});
    ExpectNear(v->rightTrap->offsetEnd, {1, -0.1});
    ASSERT_TRUE(v->corner);
    EXPECT_EQ(v->corner->Type(), apx::TPart::Disc); // the gap on the outer, right side
    EXPECT_TRUE(static_cast<const apx::TDisc&>(*v->corner).negative);
    // clockwise: right turns, the disc on the left
    CurveList cw;
    Curve* d = AddPreparedCurve(cw, true, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 0.1, -0.1);
    ASSERT_TRUE(d->BuildParts());
    const apx::CurveNode* w = d->FirstVertex();
    ASSERT_EQ(w->cornerClass, 4);
    ExpectNear(w->leftTrap->offsetStart, {-0.1, 0});
    ExpectNear(w->rightTrap->offsetStart, {0.1, 0.1});
    EXPECT_FALSE(static_cast<const apx::TDisc&>(*w->corner).negative);
}

TEST(ApxParts, AShortSegmentBetweenSharpLeftTurnsFoldsAtTheMitreCrossing)
{
    CurveList list;
    // a narrow spike upwards: the top segment is short, its two ends sharp left turns
    Curve* c = AddPreparedCurve(list, true, {{0, 0}, {2, 0}, {1.05, 3}, {0.95, 3}}, 0.3, -0.01);
    ASSERT_TRUE(c->BuildParts());
    const auto vs = c->Vertices();
    const apx::TTrapez& top = *vs[2]->leftTrap;
    ASSERT_EQ(top.Type(), apx::TPart::Triangle);
    // the apex lies on both mitre lines (through each end along its vertex's left tangent normal)
    EXPECT_EQ(apx::Orient(vs[2]->point, vs[2]->point + apx::LeftNormal(vs[2]->tangent), top.Apex(), 1e-9), 0);
    EXPECT_EQ(apx::Orient(vs[3]->point, vs[3]->point + apx::LeftNormal(vs[3]->tangent), top.Apex(), 1e-9), 0);
    c->FixTriangles();
    // the neighbours' trapezoids now end at the apex
    ExpectNear(vs[1]->leftTrap->offsetEnd, top.Apex(), 1e-12);
    ExpectNear(vs[3]->leftTrap->offsetStart, top.Apex(), 1e-12);
    EXPECT_TRUE(vs[1]->leftTrap->clipped);
}

TEST(ApxParts, ShrinkClipAndExtents)
{
    apx::CurveNode v;
    v.point = {0, 0};
    apx::TDisc disc(&v, v.point, {0, -1}, {1, 0}, 2.0);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(disc.Shrink());
    EXPECT_NEAR(apx::Norm(disc.start), 2.0 * 0.32768, 1e-12);
    EXPECT_NEAR(disc.Extent(0, 0), std::pow(2.0 * 0.32768, 2), 1e-12);
    disc.ClipTo({0.1, 0.1}, 0);
    EXPECT_NEAR(apx::Norm(disc.start), std::sqrt(0.02), 1e-12);
    EXPECT_NEAR(apx::Norm(disc.end), std::sqrt(0.02), 1e-12);

    apx::TRing ring(&v, v.point, {0, 1}, {-1, 0}, 1.0, 0.5);
    EXPECT_NEAR(ring.Extent(0, 0), 0.25, 1e-12);
    EXPECT_TRUE(ring.Shrink());  // outer 0.8
    EXPECT_TRUE(ring.Shrink());  // 0.64
    EXPECT_TRUE(ring.Shrink());  // 0.512
    EXPECT_FALSE(ring.Shrink()); // 0.4096: collapsed below the inner radius

    CurveList list;
    Curve* c = AddPreparedCurve(list, false, {{0, 0}, {4, 0}}, 1.0, -1.0);
    ASSERT_TRUE(c->BuildParts());
    apx::TTrapez& t = *c->FirstVertex()->leftTrap;
    const apx::TTrapez before = t;
    t.ClipTo({0, 1.5}, 0); // farther than the present offset point: nothing changes
    EXPECT_EQ(t.offsetStart, before.offsetStart);
    EXPECT_FALSE(t.clipped);
    t.ClipTo({0, 0.5}, 0);
    EXPECT_EQ(t.offsetStart, (Point{0, 0.5}));
    EXPECT_TRUE(t.clipped);
    EXPECT_DOUBLE_EQ(t.SideExtent(0), 0.25);
    EXPECT_DOUBLE_EQ(t.Extent(2, 0), 1.0);
    EXPECT_DOUBLE_EQ(t.Extent(0, 0), 0.25);
    // a clipped trapezoid first evens its sides: the higher end side shrinks
    EXPECT_TRUE(t.Shrink());
    EXPECT_EQ(t.offsetEnd, (Point{4, 0.8}));
    EXPECT_EQ(t.offsetStart, (Point{0, 0.5}));
    EXPECT_TRUE(t.clipped);
    EXPECT_TRUE(t.Shrink());
    EXPECT_NEAR(t.offsetEnd.y, 0.64, 1e-15);
    EXPECT_TRUE(t.Shrink()); // 0.512 >= 0.5 still higher
    EXPECT_NEAR(t.offsetEnd.y, 0.512, 1e-15);
    EXPECT_TRUE(t.Shrink()); // 0.4096: now the start side is at least as high: clipped cleared
    EXPECT_FALSE(t.clipped);
}

TEST(ApxParts, PairTestsAgreeWithBoostAndAreSymmetric)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<std::unique_ptr<apx::CurveNode>> nodes;
    auto node = [&](Point p, Point tangent, int cls) {
        nodes.push_back(std::make_unique<apx::CurveNode>());
        nodes.back()->point = p;
        nodes.back()->tangent = tangent;
        nodes.back()->cornerClass = cls;
        return nodes.back().get();
    };
    int overlapping = 0, checked = 0;
    for (int k = 0; k < 4000; ++k) {
        apx::TTrapez* parts[2];
        for (auto& part : parts) {
            const Point a{u(rng), u(rng)};
            const Point b = a + Point{0.4 * u(rng) - 0.2, 0.4 * u(rng) - 0.2};
            const Point dir = apx::Unit(b - a);
            const double turn = 0.6 * u(rng) - 0.3;
            const Point ta{dir.x * std::cos(turn) - dir.y * std::sin(turn),
                           dir.x * std::sin(turn) + dir.y * std::cos(turn)};
            apx::CurveNode* na = node(a, ta, turn > 0 ? 3 : 4);
            apx::CurveNode* nb = node(b, dir, 1);
            const double d = u(rng) < 0.5 ? 0.05 + 0.1 * u(rng) : -(0.05 + 0.1 * u(rng));
            auto& slot = d > 0 ? na->leftTrap : na->rightTrap;
            slot = std::make_unique<apx::TTrapez>(na, nb, d);
            part = slot.get();
        }
        const BPolygon p0 = ToPolygon(*parts[0]), p1 = ToPolygon(*parts[1]);
        if (!bg::is_valid(p0) || !bg::is_valid(p1))
            continue;
        const bool ours = apx::PartsEdgesCross(*parts[0], *parts[1]) || apx::PartsCornerInside(*parts[0], *parts[1]);
        EXPECT_EQ(apx::PartsEdgesCross(*parts[0], *parts[1]), apx::PartsEdgesCross(*parts[1], *parts[0]));
        EXPECT_EQ(apx::PartsCornerInside(*parts[0], *parts[1]), apx::PartsCornerInside(*parts[1], *parts[0]));
        EXPECT_EQ(ours, bg::intersects(p0, p1)) << "case " << k;
        overlapping += ours;
        ++checked;
    }
    EXPECT_GT(checked, 3000);
    EXPECT_GT(overlapping, 150);
}

TEST(ApxParts, PointTestsAndDiscRingPairs)
{
    apx::CurveNode v;
    v.point = {0, 0};
    apx::TDisc disc(&v, v.point, {1, 0}, {0, 1}, -1.0); // negative: anticlockwise from (-1, 0) to (0, -1)
    EXPECT_TRUE(apx::PointInDiscSector(disc, {-0.5, -0.5}));
    EXPECT_FALSE(apx::PointInDiscSector(disc, {-1, 0})); // on the circle: not inside
    EXPECT_FALSE(apx::PointInDiscSector(disc, {0.5, 0.5}));
    apx::TRing ring(&v, v.point, {0, 1}, {1, 0}, 1.0, 0.5); // clockwise, radii 0.5 to 1
    EXPECT_FALSE(apx::PartsEdgesCross(disc, ring));
    EXPECT_FALSE(apx::PartsCornerInside(disc, ring));
    EXPECT_FALSE(apx::PartsCornerInside(ring, disc));
    EXPECT_TRUE(apx::PointInRingSector(ring, {0.5, 0.5}));
    EXPECT_FALSE(apx::PointInRingSector(ring, {0.1, 0.1}));
    // a disc and a trapezoid that only touch along an edge cross
    CurveList list;
    Curve* c = AddPreparedCurve(list, false, {{0, 0}, {0, -2}}, 0.5, -0.5);
    ASSERT_TRUE(c->BuildParts());
    const apx::TTrapez& t = *c->FirstVertex()->rightTrap; // x from -0.5 to 0 (right of a downward segment)
    apx::CurveNode w;
    w.point = {0.5, -1};
    apx::TDisc touching(&w, w.point, {-1, 0}, {0, 1}, 0.5);
    EXPECT_TRUE(apx::PartsEdgesCross(touching, *c->FirstVertex()->leftTrap));
    apx::TDisc apart(&w, w.point + Point{0.01, 0}, {-1, 0}, {0, 1}, 0.005);
    EXPECT_FALSE(apx::PartsEdgesCross(apart, *c->FirstVertex()->leftTrap));
    // a point on a trapezoid's edge counts as inside
    EXPECT_TRUE(apx::PointInTrapezoid(t, {-0.5, -1}));
    EXPECT_TRUE(apx::PointInTrapezoid(t, {-0.25, -1}));
    EXPECT_FALSE(apx::PointInTrapezoid(t, {0.25, -1}));
}

TEST(ApxOverlaps, ParallelCurvesCloserThanTheirWidthsAreShrunkApart)
{
    CurveList list;
    Curve* a = AddPreparedCurve(list, false, {{0, 0}, {0.25, 0}, {0.5, 0}, {0.75, 0}, {1, 0}}, 0.03, -0.03);
    Curve* b =
        AddPreparedCurve(list, false, {{0, 0.04}, {0.25, 0.04}, {0.5, 0.04}, {0.75, 0.04}, {1, 0.04}}, 0.03, -0.03);
    ASSERT_TRUE(list.BuildParts());
    list.FixTriangles();
    ASSERT_TRUE(list.ResolveOverlaps());
    for (const apx::CurveNode* va : a->Vertices())
        for (const apx::CurveNode* vb : b->Vertices())
            if (va->leftTrap && vb->rightTrap) {
                EXPECT_FALSE(bg::intersects(ToPolygon(*va->leftTrap), ToPolygon(*vb->rightTrap)));
                EXPECT_LT(va->leftTrap->offsetStart.y, 0.03);
            }
    // the untouched sides keep their width
    EXPECT_DOUBLE_EQ(a->FirstVertex()->rightTrap->offsetStart.y, -0.03);
}

TEST(ApxOverlaps, SingleClosedCurveComparesSameSideOnly)
{
    // a thin closed rectangle: the left parts (inside) of both long sides overlap and are shrunk; the right
    // parts never meet the left ones
    CurveList list;
    Curve* c = AddPreparedCurve(list, true, {{0, 0}, {1, 0}, {1, 0.05}, {0, 0.05}}, 0.04, -0.04);
    ASSERT_TRUE(list.BuildParts());
    list.FixTriangles();
    ASSERT_TRUE(list.ResolveOverlaps());
    const auto vs = c->Vertices();
    std::vector<BPolygon> common;
    bg::intersection(ToPolygon(*vs[0]->leftTrap), ToPolygon(*vs[2]->leftTrap), common);
    double area = 0;
    for (const BPolygon& p : common)
        area += bg::area(p);
    EXPECT_LT(area, 1e-12);
    EXPECT_DOUBLE_EQ(vs[0]->rightTrap->offsetStart.y, -0.04);
}

TEST(ApxOverlaps, NeighboursNeverConflictAndTheOrientationRuleTwoApart)
{
    CurveList list;
    Curve* c = AddPreparedCurve(list, true, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0.3, -0.01);
    ASSERT_TRUE(c->BuildParts());
    list.FixTriangles();
    int i = 0;
    for (apx::CurveNode* v : c->Vertices())
        v->index = i++;
    const auto vs = c->Vertices();
    apx::PartBounds a(vs[0]->leftTrap.get(), 1), b(vs[1]->leftTrap.get(), 1), d(vs[2]->leftTrap.get(), 1);
    const Point before = vs[0]->leftTrap->offsetStart;
    EXPECT_TRUE(apx::ResolvePartPair(a, b)); // neighbours
    EXPECT_TRUE(apx::ResolvePartPair(a, d)); // two apart around two left turns: the orientation rule
    EXPECT_EQ(vs[0]->leftTrap->offsetStart, before);
    EXPECT_FALSE(a.dirty);
}

TEST(ApxOverlaps, TheOrientationRuleShrinksAUTurnUntilItsOffsetsPart)
{
    // a narrow U turning left twice: the inner offsets of its two long sides cross each other
    CurveList list;
    Curve* c = AddPreparedCurve(list, false, {{0, 0}, {1, 0}, {1, 0.1}, {0, 0.1}}, 0.3, -0.01);
    ASSERT_TRUE(list.BuildParts());
    list.FixTriangles();
    const auto vs = c->Vertices();
    const apx::TTrapez& P = *vs[0]->leftTrap;
    const apx::TTrapez& Q = *vs[2]->leftTrap;
    ASSERT_EQ(P.Type(), apx::TPart::Trapezoid);
    ASSERT_EQ(Q.Type(), apx::TPart::Trapezoid);
    ASSERT_EQ(apx::Orient(Q.offsetStart, Q.offsetEnd, P.offsetStart, 1e-12), -1);
    ASSERT_TRUE(list.ResolveOverlaps());
    EXPECT_NE(apx::Orient(Q.offsetStart, Q.offsetEnd, P.offsetStart, 1e-12), -1);
    EXPECT_LT(std::max(P.offsetStart.y, P.offsetEnd.y), 0.3);
}

TEST(ApxOverlaps, CollapseOrStepLimitFailsTheResolution)
{
    CurveList list;
    AddPreparedCurve(list, false, {{0, 0}, {0.5, 0}, {1, 0}}, 0.05, -0.05);
    AddPreparedCurve(list, false, {{0, 0}, {0.5, 0}, {1, 0}}, 0.05, -0.05); // the same path twice
    ASSERT_TRUE(list.BuildParts());
    list.FixTriangles();
    EXPECT_FALSE(list.ResolveOverlaps());
}

TEST(ApxOverlaps, GridSizeFromTheDensityTableAndTheAspectClamp)
{
    // 100 vertices, density 0.008; box 1 x 0.001: aspect factors clamped to 10 and 0.1
    apx::PartGrid wide(0, 0, 1, 0.001, 100, 0.01, 0.01);
    const double m = 0.008 * 1.001 / 0.02;
    EXPECT_EQ(wide.Columns(), static_cast<int>(10 * m * 10));
    EXPECT_EQ(wide.Rows(), 1);
    // square box, 5000 vertices: density 0.0015
    apx::PartGrid square(0, 0, 1, 1, 5000, 0.001, 0.001);
    const int expected = static_cast<int>(0.0015 * 2 / 0.002 * std::sqrt(5000.0));
    EXPECT_EQ(square.Columns(), expected);
    EXPECT_EQ(square.Rows(), expected);
}
