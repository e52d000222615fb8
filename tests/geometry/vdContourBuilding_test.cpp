// Building contours: the join rule, appending by end points, drawing on, circles and the copies.
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdLineSpan.h"
#include "vdTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace vdtest;

namespace {

// Every span starts exactly where the previous one ends.
void ExpectChained(const vdContour& c)
{
    const vdSpan* prev = nullptr;
    for (POSITION pos = c.GetHeadPosition(); pos;) {
        const vdSpan* s = vdContour::GetNext(pos);
        if (prev) {
            EXPECT_EQ(prev->EndPoint3D().x, s->StartPoint3D().x);
            EXPECT_EQ(prev->EndPoint3D().y, s->StartPoint3D().y);
            EXPECT_EQ(prev->EndPoint3D().z, s->StartPoint3D().z);
        }
        prev = s;
    }
}

const vdArcSpan* ArcAt(const vdContour& c, int i)
{
    return fwDynamicCast<vdArcSpan>(c.GetSpan(i));
}

} // namespace

TEST(vdContourBuilding, LineToNeedsAStart)
{
    vdContour c(-1, 0.01);
    EXPECT_FALSE(c.LineTo(gePoint3(1, 0, 0)));
    EXPECT_FALSE(c.ArcTo(gePoint3(1, 0, 0), 0.5));
    EXPECT_FALSE(c.BezierTo(gePoint3(1, 0, 0), gePoint2(0, 1), gePoint2(1, 1)));
    ASSERT_TRUE(c.AppendPoint(gePoint3(0, 0, 0)));
    EXPECT_FALSE(c.AppendPoint(gePoint3(5, 5, 5))); // only on an empty contour
    ASSERT_TRUE(c.LineTo(gePoint3(1, 0, 0)));
    ASSERT_EQ(c.Count(), 1);
    EXPECT_EQ(c.GetFirstSpan()->Type(), NormalLine); // the point span was replaced
    EXPECT_EQ(c.StartPoint3D().x, 0.0);
    ASSERT_TRUE(c.LineTo(2.0, 1.0)); // z of the current end
    ASSERT_TRUE(c.LineTo(gePoint2(3, 1)));
    EXPECT_EQ(c.EndPoint3D().z, 0.0);
    ExpectChained(c);
}

TEST(vdContourBuilding, JoinRuleMovesToTheMidPoint)
{
    vdContour c(-1, 0.01);
    c.AppendLine(gePoint3(0, 0, 0), gePoint3(10, 0, 0));
    // A gap of any size: no distance test; both ends meet at its mid point.
    ASSERT_TRUE(c.AppendLine(gePoint3(10, 4, 2), gePoint3(20, 4, 2)));
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.GetSpan(0)->EndPoint3D().y, 2.0);
    EXPECT_EQ(c.GetSpan(1)->StartPoint3D().y, 2.0);
    EXPECT_EQ(c.GetSpan(1)->StartPoint3D().z, 1.0);
    ASSERT_TRUE(c.AppendArc(gePoint3(20, 4, 2), gePoint3(30, 4, 2), 0.3, LeadOutArc));
    ASSERT_TRUE(c.AppendBezier(gePoint3(30, 4, 2), gePoint3(40, 4, 2), gePoint2(33, 8), gePoint2(37, 0)));
    EXPECT_EQ(c.GetSpan(2)->Type(), LeadOutArc);
    ExpectChained(c);
}

TEST(vdContourBuilding, ZeroLengthLines)
{
    vdContour empty(-1, 0.01);
    ASSERT_TRUE(empty.AppendLine(gePoint3(1, 1, 1), gePoint3(1, 1, 1)));
    EXPECT_TRUE(empty.IsSinglePoint());
    vdContour c(-1, 0.01);
    c.AppendLine(gePoint3(0, 0, 0), gePoint3(5, 0, 0));
    c.LineTo(gePoint3(5, 5, 0));
    const double area = c.GetSignedArea();
    ASSERT_TRUE(c.AppendLine(gePoint3(5, 5, 0), gePoint3(5, 5 + 1e-11, 0)));
    EXPECT_EQ(c.Count(), 2); // no span added; the end moved onto `to`
    EXPECT_EQ(c.EndPoint3D().y, 5 + 1e-11);
    EXPECT_EQ(c.GetSignedArea(), area); // a move below 1e-10 leaves the caches as they were
}

TEST(vdContourBuilding, LinesReplaceAPointButArcsDoNot)
{
    vdContour c(-1, 0.01);
    c.AppendPoint(gePoint3(0, 0, 0));
    EXPECT_FALSE(c.AppendArc(gePoint3(0, 0, 0), gePoint3(2, 0, 0), 0.5));
    EXPECT_TRUE(c.IsSinglePoint());
    EXPECT_FALSE(c.AppendLine(gePoint3(1, 0, 0), gePoint3(2, 0, 0))); // away from the point
    EXPECT_TRUE(c.ArcTo(gePoint3(2, 0, 0), 0.5));                     // ArcTo removes the point itself
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(c.GetFirstSpan()->Type(), Arc);

    vdContour d(-1, 0.01);
    d.AppendPoint(gePoint3(0, 0, 0));
    EXPECT_TRUE(d.AppendLine(gePoint3(0.005, 0, 0), gePoint3(2, 0, 0))); // within tolerance of the point
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(d.StartPoint3D().x, 0.005);

    vdContour e(-1, 0.01);
    e.AppendPoint(gePoint3(0, 0, 0));
    EXPECT_TRUE(e.AppendBezier(gePoint3(0, 0, 0), gePoint3(2, 0, 0), gePoint2(0, 1), gePoint2(2, 1)));
    EXPECT_EQ(e.Count(), 1);
    EXPECT_EQ(e.GetFirstSpan()->Type(), Bezier);
}

TEST(vdContourBuilding, ArcsBeyondAHalfCircleAreTwoArcs)
{
    vdContour c(-1, 0.01);
    ASSERT_TRUE(c.AppendArc(gePoint3(0, 0, 0), gePoint3(2, 0, 0), 2.0));
    ASSERT_EQ(c.Count(), 2);
    const double whole = 4 * std::atan(2.0); // 253.74 degrees
    for (int i = 0; i < 2; ++i) {
        const vdArcSpan* a = ArcAt(c, i);
        ASSERT_TRUE(a);
        EXPECT_NEAR(a->Bulge(), std::tan(whole / 8), 1e-12); // about 0.618
        EXPECT_NEAR(a->CalculateArcAngleInRadians(nullptr, nullptr), whole / 2, 1e-12);
    }
    ExpectChained(c);
    EXPECT_NEAR(whole * 180 / gePi, 253.74, 0.01);
    // The two halves lie on one circle.
    gePoint3 c0, c1;
    EXPECT_NEAR(ArcAt(c, 0)->RadiusAndCentre(&c0), ArcAt(c, 1)->RadiusAndCentre(&c1), 1e-12);
    EXPECT_NEAR(c0.y, c1.y, 1e-12);

    vdContour loop(-1, 0.01);
    EXPECT_FALSE(loop.AppendArc(gePoint3(1, 1, 0), gePoint3(1, 1, 0), 2.0)); // start on end
    EXPECT_TRUE(loop.IsEmpty());
    vdContour nan(-1, 0.01);
    EXPECT_FALSE(nan.AppendArc(gePoint3(0, 0, 0), gePoint3(1, 0, 0), std::numeric_limits<double>::quiet_NaN()));
    vdContour inf(-1, 0.01);
    EXPECT_FALSE(inf.AppendArc(gePoint3(0, 0, 0), gePoint3(1, 0, 0), std::numeric_limits<double>::infinity()));
    // A huge bulge is nearly a whole circle: two arcs, each under a half circle.
    vdContour huge(-1, 0.01);
    ASSERT_TRUE(huge.AppendArc(gePoint3(0, 0, 0), gePoint3(1e-3, 0, 0), 1e6));
    EXPECT_EQ(huge.Count(), 2);
    EXPECT_LE(std::fabs(ArcAt(huge, 0)->Bulge()), 1.0);
}

TEST(vdContourBuilding, ArcToAboutACentre)
{
    vdContour c(-1, 0.01);
    c.AppendPoint(gePoint3(1, 0, 0));
    ASSERT_TRUE(c.ArcTo(gePoint2(0, 1), gePoint2(0, 0), true));
    const vdArcSpan* a = ArcAt(c, 0);
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->Bulge(), std::tan(gePi / 8), 1e-12);
}

TEST(vdContourBuilding, ClosedLoopBezierIsKept)
{
    // A Bezier that returns to its start is a teardrop, not nothing: it is kept as its two halves.
    vdContour c(-1, 0.01);
    ASSERT_TRUE(c.AppendBezier(gePoint3(0, 0, 0), gePoint3(0, 0, 0), gePoint2(10, 10), gePoint2(-10, 10)));
    ASSERT_EQ(c.Count(), 2);
    EXPECT_TRUE(c.IsClosed());
    EXPECT_GT(c.Area(), 10.0);
    ExpectChained(c);
    // Curves that run back through their start at the middle still split into pieces with ends.
    vdContour back(-1, 0.01);
    ASSERT_TRUE(back.AppendBezier(gePoint3(0, 0, 0), gePoint3(0, 0, 0), gePoint2(1, 0), gePoint2(-1, 0)));
    EXPECT_GE(back.Count(), 2);
    // All four points on one spot: nothing to keep.
    vdContour dot(-1, 0.01);
    ASSERT_TRUE(dot.AppendBezier(gePoint3(1, 1, 0), gePoint3(1, 1, 0), gePoint2(1, 1), gePoint2(1, 1)));
    EXPECT_TRUE(dot.IsEmpty());
    // On a contour: drawn on from its end.
    vdContour on(-1, 0.01);
    on.AppendPoint(gePoint3(0, 0, 0));
    on.LineTo(gePoint3(5, 0, 0));
    ASSERT_TRUE(on.BezierTo(gePoint3(5, 0, 0), gePoint2(8, 3), gePoint2(8, -3)));
    EXPECT_EQ(on.Count(), 3);
}

TEST(vdContourBuilding, AppendSpanChecks)
{
    vdContour c(-1, 0.1);
    EXPECT_FALSE(c.AppendSpan(nullptr));
    auto* first = new vdLineSpan(gePoint3(0, 0, 0), gePoint3(1, 0, 0));
    ASSERT_TRUE(c.AppendSpan(first));
    vdLineSpan far(gePoint3(1.2, 0, 0), gePoint3(2, 0, 0));
    EXPECT_FALSE(c.CanAppendSpan(&far));
    EXPECT_FALSE(c.AppendSpan(&far)); // refused: the caller keeps it
    vdSpan point(gePoint3(1, 0, 0));
    EXPECT_FALSE(c.CanAppendSpan(&point));
    auto* near = new vdLineSpan(gePoint3(1.05, 0, 0), gePoint3(2, 0, 0));
    EXPECT_TRUE(c.AppendSpan(near));
    EXPECT_EQ(c.GetSpan(0)->EndPoint3D().x, 1.0); // a span appended as it is keeps its gap

    vdContour p(-1, 0.1);
    p.AppendPoint(gePoint3(0, 0, 0));
    vdLineSpan from(gePoint3(0, 0, 0), gePoint3(1, 0, 0));
    EXPECT_FALSE(p.CanAppendSpan(&from));
    vdContour e(-1, 0.1);
    EXPECT_TRUE(e.CanAppendSpan(nullptr)); // an empty contour takes anything
    EXPECT_FALSE(e.AppendSpan(nullptr));   // but not nothing
}

TEST(vdContourBuilding, AppendContour)
{
    auto a = Polyline({{0, 0}, {1, 0}}, 0.01);
    a->SetTag(5);
    auto* b = Polyline({{1, 0.002}, {1, 1}}, 0.01).release();
    b->SetTag(2);
    ASSERT_TRUE(a->CanAppendContour(b));
    ASSERT_TRUE(a->AppendContour(b)); // b is deleted
    EXPECT_EQ(a->Count(), 2);
    EXPECT_EQ(a->GetTag(), 2); // the smaller tag
    EXPECT_EQ(a->GetSpan(0)->EndPoint3D().y, 0.001);
    ExpectChained(*a);
    vdContour empty;
    EXPECT_FALSE(a->AppendContour(&empty));
    EXPECT_FALSE(a->AppendContour(a.get()));
    EXPECT_FALSE(a->AppendContour(nullptr));

    vdContour target(8, 0.01);
    auto* c = Polyline({{0, 0}, {1, 0}, {1, 1}}).release();
    c->SetTag(-3);
    ASSERT_TRUE(target.AppendContour(c));
    EXPECT_EQ(target.Count(), 2);
    EXPECT_EQ(target.GetTag(), 8); // an empty contour keeps its own tag
}

TEST(vdContourBuilding, CreateCircle)
{
    std::unique_ptr<vdContour> ccw(vdContour::CreateCircle(0, 0, 10, 0.01, 0));
    ASSERT_TRUE(ccw);
    EXPECT_EQ(ccw->Count(), 4);
    EXPECT_EQ(ccw->GetTag(), 0);
    EXPECT_EQ(ccw->GetTolerance(), 0.01);
    EXPECT_EQ(ccw->StartPoint3D().x, 0.0);
    EXPECT_EQ(ccw->StartPoint3D().y, 10.0);
    EXPECT_TRUE(ccw->IsClosed());
    // About 314.16 within the polygonization: the 72-gon at 0.01 loses less than the perimeter x tolerance.
    EXPECT_NEAR(ccw->GetSignedArea(), 314.16, 2 * gePi * 10 * 0.01);
    EXPECT_LT(ccw->GetSignedArea(), 100 * gePi);
    EXPECT_EQ(ccw->GetSpan(1)->StartPoint3D().x, -10.0); // top, left, bottom, right
    std::unique_ptr<vdContour> cw(vdContour::CreateCircle(0, 0, -10, 0.01, 2));
    ASSERT_TRUE(cw);
    EXPECT_DOUBLE_EQ(cw->GetSignedArea(), -ccw->GetSignedArea());
    EXPECT_EQ(cw->GetSpan(1)->StartPoint3D().x, 10.0);
    EXPECT_EQ(cw->EndPoint3D().z, 2.0);
    for (double r : {0.0, 1e-12, 1e9, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(vdContour::CreateCircle(0, 0, r, 0.01, 0), nullptr) << r;
}

TEST(vdContourBuilding, AppendSpanAsLines)
{
    vdContour c(-1, 0.01);
    vdArcSpan arc(gePoint3(-1, 0, 3), gePoint3(1, 0, 3), 1.0);
    ASSERT_TRUE(c.AppendSpanAsLines(&arc, 0.01));
    EXPECT_EQ(c.Count(), 20); // pi / 20 steps
    for (POSITION pos = c.GetHeadPosition(); pos;) {
        const vdSpan* s = vdContour::GetNext(pos);
        EXPECT_EQ(s->Type(), NormalLine);
        EXPECT_EQ(s->EndPoint3D().z, 0.0); // the curve's z is not kept
    }
    vdLineSpan lead(gePoint3(1, 0, 0), gePoint3(1, 5, 0), LeadOutLine);
    ASSERT_TRUE(c.AppendSpanAsLines(&lead, 0));
    EXPECT_EQ(c.GetLastSpan()->Type(), LeadOutLine);
    EXPECT_FALSE(c.AppendSpanAsLines(nullptr, 0));
    // Without a tolerance the contour's own; on a contour that has spans the curve's first point is not
    // visited, the lines draw on from the contour's end.
    const int before = c.Count();
    ASSERT_TRUE(c.AppendSpanAsLines(&arc, -1));
    EXPECT_EQ(c.Count(), before + 20);
    EXPECT_EQ(c.EndPoint3D().x, 1.0);
    ExpectChained(c);
}

TEST(vdContourBuilding, PolygonizedCopy)
{
    auto line = Polyline({{0, 0}, {2.5, 0}});
    std::unique_ptr<vdContour> copy(line->CreatePolygonizedCopy(0.01, 1.0));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->Count(), 3);
    EXPECT_NEAR(copy->GetSpan(0)->EndPoint3D().x, 2.5 / 3, 1e-12);
    EXPECT_NEAR(copy->GetSpan(1)->EndPoint3D().x, 5.0 / 3, 1e-12);
    EXPECT_EQ(copy->GetTag(), -1);
    std::unique_ptr<vdContour> circle(vdContour::CreateCircle(0, 0, 1, 0.001, 5));
    std::unique_ptr<vdContour> poly(circle->CreatePolygonizedCopy(0.001, 0));
    ASSERT_TRUE(poly);
    EXPECT_TRUE(poly->IsClosed());
    EXPECT_FALSE(poly->ContainsArcs());
    EXPECT_EQ(poly->StartPoint3D().z, 0.0);
    EXPECT_NEAR(poly->GetSignedArea(), circle->GetSignedArea(), 1e-9);
    vdContour point(-1, 0.01);
    point.AppendPoint(gePoint3(0, 0, 0));
    EXPECT_EQ(point.CreatePolygonizedCopy(0.01, 0), nullptr);
}

TEST(vdContourBuilding, TolerancedCopyMergesStraightRuns)
{
    // A closed square of 40 short lines, ten to a side, starting at a corner: four lines.
    vdContour square(-1, 0.001);
    square.AppendPoint(gePoint3(0, 0, 0));
    const gePoint2 corners[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (int side = 0; side < 4; ++side)
        for (int k = 1; k <= 10; ++k)
            square.LineTo(gePoint3(ParameterPoint(corners[side], corners[side + 1], k / 10.0), 0));
    ASSERT_EQ(square.Count(), 40);
    square.SetCanJoinToParent(true);
    std::unique_ptr<vdContour> copy(square.CreateTolerancedCopy(0.01));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Count(), 4);
    EXPECT_TRUE(copy->IsClosed());
    EXPECT_TRUE(copy->CanJoinToParent());
    EXPECT_NEAR(copy->GetSignedArea(), 100.0, 1e-9);
    // One arc: a clone.
    vdContour arc(-1, 0.01);
    arc.AppendArc(gePoint3(0, 0, 0), gePoint3(3, 0, 0), 0.4);
    std::unique_ptr<vdContour> arcCopy(arc.CreateTolerancedCopy(0.01));
    ASSERT_TRUE(arcCopy);
    EXPECT_EQ(arcCopy->Count(), 1);
    EXPECT_EQ(arcCopy->GetFirstSpan()->Type(), Arc);
    EXPECT_EQ(arc.CreateTolerancedCopy(0.0), nullptr);
    EXPECT_EQ(vdContour().CreateTolerancedCopy(0.01), nullptr);
}

TEST(vdContourBuilding, TolerancedCopyBreaksAtTurnsArcsAndBeziers)
{
    vdContour c(-1, 0.001);
    c.AppendPoint(gePoint3(0, 0, 0));
    c.LineTo(gePoint3(1, 0, 0));
    c.LineTo(gePoint3(2, 0.001, 0)); // within the tolerance: merged
    c.LineTo(gePoint3(3, 0, 0));
    c.LineTo(gePoint3(3.5, 0.6, 0)); // a turn of 50 degrees: a new run
    c.ArcTo(gePoint3(4.5, 0.6, 0), 0.5);
    c.BezierTo(gePoint3(6, 0.6, 0), gePoint2(5, 1.5), gePoint2(5.5, 1.5));
    c.LineTo(gePoint3(7, 0.6, 0), LeadOutLine);
    std::unique_ptr<vdContour> copy(c.CreateTolerancedCopy(0.01));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->Count(), 5);
    EXPECT_EQ(copy->GetSpan(0)->Type(), NormalLine);
    EXPECT_EQ(copy->GetSpan(0)->EndPoint3D().x, 3.0);
    EXPECT_EQ(copy->GetSpan(1)->Type(), NormalLine);
    EXPECT_EQ(copy->GetSpan(2)->Type(), Arc);
    // A Bezier is copied as a Bezier, never as a line carrying the Bezier code.
    const auto* b = fwDynamicCast<vdBezierSpan>(copy->GetSpan(3));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->ControlPoint1().x, 5.0);
    EXPECT_EQ(copy->GetSpan(4)->Type(), LeadOutLine); // a run of one keeps its type
    ExpectChained(*copy);
}
