// Corner transitions between a straight element and its neighbour, and the line-arc fillet.

#include "engines/powerapx/src/ApxBiEll.h"
#include "engines/powerapx/src/ApxBiarc.h"
#include "engines/powerapx/src/ApxEll.h"
#include "engines/powerapx/src/ApxSeg.h"
#include "engines/powerapx/src/ApxSpline.h"
#include "engines/powerapx/src/ApxTransitions.h"

#include <gtest/gtest.h>

#include <cmath>

using apx::Cut;
using apx::Point;

namespace {

Cut MakeCut(Point p, Point d)
{
    Cut c;
    c.point = p;
    c.direction = apx::Unit(d);
    return c;
}

apx::ApxSeg Line(Point a, Point b)
{
    return apx::ApxSeg(MakeCut(a, b - a), MakeCut(b, b - a));
}

Point Bezier(Point p0, Point c1, Point c2, Point p3, double t)
{
    const double s = 1 - t;
    return s * s * s * p0 + 3 * s * s * t * c1 + 3 * s * t * t * c2 + t * t * t * p3;
}

} // namespace

TEST(ApxTransitions, StraightNeighbourStartsAtTheFractionOfTheShorter)
{
    const apx::ApxSeg line = Line({0, 0}, {1, 0});
    const apx::ApxSeg next = Line({1, 0}, {1, 4});
    for (int type = 2; type <= 5; ++type) {
        Point c1, c2;
        std::unique_ptr<apx::ApxElem> t;
        switch (type) {
        case 2:
            t = apx::MakeBiarcTransition(line, next, 0.5, true);
            break;
        case 3:
            t = apx::MakeEllTransition(line, next, 0.5, true);
            break;
        case 4:
            t = apx::MakeSplineTransition(line, next, 0.5, true, c1, c2);
            break;
        default:
            t = apx::MakeBiEllTransition(line, next, 0.5, true);
            break;
        }
        ASSERT_TRUE(t) << type;
        EXPECT_EQ(t->Type(), type);
        EXPECT_EQ(t->StartPoint(), (Point{0.5, 0})); // the middle of the line
        EXPECT_EQ(t->EndPoint(), (Point{1, 0.5}));
        EXPECT_EQ(t->StartTangent(), (Point{1, 0}));
        EXPECT_EQ(t->EndTangent(), (Point{0, 1}));
        EXPECT_TRUE(t->IsUsable(true)) << type;
    }
    // the neighbour before the line: no transition for a straight neighbour
    EXPECT_FALSE(apx::MakeBiarcTransition(line, next, 0.5, false));
}

TEST(ApxTransitions, FilletRefusals)
{
    Point centre;
    bool ccw;
    // a line meeting an arc within 4 degrees of tangency in the same direction: no fillet
    {
        Point b{1, 0}, e{1, 0};
        EXPECT_FALSE(apx::FilletLineArc({0, 0}, b, {1, 1}, e, {2, 1}, true, 0.1, centre, ccw));
    }
    // a square corner between a line and an arc turning left: a fillet whose tangent points lie on both
    {
        Point b{1, 0}, e{1, 0};
        ASSERT_TRUE(apx::FilletLineArc({0, 0}, b, {0, 0}, e, {0, 1}, true, 0.1, centre, ccw));
        EXPECT_GT(b.x, 0.0);
        EXPECT_LT(b.x, 1.0);
        EXPECT_NEAR(apx::Dist(centre, b), 0.1, 1e-12);
        EXPECT_NEAR(apx::Dist(centre, e), 0.1, 1e-12);
        EXPECT_NEAR(apx::Norm(e), 1.0, 1e-12);
    }
    // the line reaches back past the circle: its first meeting with the offset circle lies outside the arc, the
    // second one is taken
    {
        Point b{1, 0}, e{1, 0};
        ASSERT_TRUE(apx::FilletLineArc({-2, 0}, b, {0, 0}, e, {0, 1}, true, 0.1, centre, ccw));
        EXPECT_GT(b.x, 0.5);
        EXPECT_GT(e.x, 0.9);
        EXPECT_TRUE(ccw);
    }
    // a fillet radius too large for the line: the tangent point would leave the line
    {
        Point b{0.05, 0}, e{0.05, 0};
        EXPECT_FALSE(apx::FilletLineArc({0, 0}, b, {0.05, 1}, e, {1.05, 1}, false, 0.5, centre, ccw));
    }
    // an arc too short to leave room: the rest of the arc would be negligible
    {
        Point b{1, 0}, e{1, 0};
        EXPECT_FALSE(
            apx::FilletLineArc({0, 0}, b, {0, 0}, e, {std::cos(0.02), std::sin(0.02)}, true, 0.1, centre, ccw));
    }
}

TEST(ApxTransitions, BiarcNeighbourGetsAFilletInBothOrders)
{
    const apx::ApxSeg line = Line({0, -1}, {1, 0});
    // a quarter circle about the origin from (1, 0) to (0, 1), anticlockwise; the line meets it at 45 degrees
    const apx::ApxBiarc arc(MakeCut({1, 0}, {0, 1}), MakeCut({0, 1}, {-1, 0}), 0.0);
    ASSERT_EQ(arc.kind, 5);
    auto t = apx::MakeBiarcTransition(line, arc, 0.2, true);
    ASSERT_TRUE(t);
    const auto& f = static_cast<const apx::ApxBiarc&>(*t);
    EXPECT_EQ(f.kind, 5);
    EXPECT_NEAR(apx::Norm(f.EndPoint()), 1.0, 1e-12);                           // on the arc
    EXPECT_NEAR(apx::Cross(f.StartPoint() - Point{0, -1}, {1, 1}), 0.0, 1e-12); // on the line
    // the line after an arc that ends where it starts
    const apx::ApxSeg after = Line({0, 1}, {-1, 2});
    auto u = apx::MakeBiarcTransition(after, arc, 0.2, false);
    ASSERT_TRUE(u);
    EXPECT_NEAR(apx::Norm(u->StartPoint()), 1.0, 1e-12);
}

TEST(ApxTransitions, SplineNeighbourKeepsItsShape)
{
    const apx::ApxSeg line = Line({-2, 0}, {0, 0});
    const apx::ApxSpline sp(MakeCut({0, 0}, {0, 1}), MakeCut({1, 0}, {0, -1}), 0.0);
    Point c1, c2;
    auto t = apx::MakeSplineTransition(line, sp, 0.25, true, c1, c2);
    ASSERT_TRUE(t);
    // Ln = 1 < Lline = 2: fraction on the line 0.25 * 0.5, the split parameter 0.25
    EXPECT_NEAR(t->StartPoint().x, -0.25, 1e-15);
    const Point S = t->EndPoint();
    const Point P0 = sp.StartPoint(), C1 = sp.control1, C2 = sp.control2, P3 = sp.EndPoint();
    EXPECT_NEAR(apx::Dist(S, Bezier(P0, C1, C2, P3, 0.25)), 0.0, 1e-15);
    // the remaining piece S, c1, c2, P3 traces the rest of the original curve
    for (double w : {0.0, 0.3, 0.7, 1.0}) {
        const Point rest = Bezier(S, c1, c2, P3, w);
        const Point orig = Bezier(P0, C1, C2, P3, 0.25 + 0.75 * w);
        EXPECT_NEAR(apx::Dist(rest, orig), 0.0, 1e-14);
    }
    // the spline before the line: the remaining piece runs from P0 to S
    const apx::ApxSeg after = Line({1, 0}, {3, 0});
    auto u = apx::MakeSplineTransition(after, sp, 0.25, false, c1, c2);
    ASSERT_TRUE(u);
    const Point S2 = u->StartPoint();
    for (double w : {0.0, 0.4, 1.0})
        EXPECT_NEAR(apx::Dist(Bezier(P0, c1, c2, S2, w), Bezier(P0, C1, C2, P3, 0.75 * w)), 0.0, 1e-14);
}

TEST(ApxTransitions, EllipseNeighbourStartsOnBothElements)
{
    const double h = std::sqrt(0.5);
    const apx::ApxEll ell(MakeCut({-h, h}, {h, h}), MakeCut({h, h}, {h, -h}), 0.0); // the unit circle, clockwise
    const apx::ApxSeg line = Line({-h - 1, h - 1}, {-h, h});
    auto t = apx::MakeEllTransition(line, ell, 0.25, true);
    ASSERT_TRUE(t);
    EXPECT_NEAR(apx::Norm(t->EndPoint()), 1.0, 1e-12);
    EXPECT_NEAR(apx::Dot(t->EndTangent(), apx::LeftNormal(apx::Unit(t->EndPoint()))), -1.0, 1e-12); // clockwise
    EXPECT_NEAR(apx::Cross(t->StartPoint() - line.StartPoint(), line.EndPoint() - line.StartPoint()), 0.0, 1e-12);
    const apx::ApxBiEll be(MakeCut({-h, h}, {h, h}), MakeCut({h, h}, {h, -h}), 0.0);
    auto b = apx::MakeBiEllTransition(line, be, 0.25, true);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Type(), 3);
}
