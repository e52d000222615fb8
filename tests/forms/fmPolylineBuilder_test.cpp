// The polyline tool's core and the polyline form's rules.

#include "drawing/vcCadPolyline.h"
#include "forms/fmPolylineBuilder.h"
#include "forms/uiPolylineFormLogic.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using R = fmPolylineBuilder::AddResult;

// One triangle is traced with a pick distance of 0.5, so each click is judged by how far it lies
// from the last point and from the start.
TEST(fmPolylineBuilderTest, PointsOnTheLastOneAreRefusedAndTheStartCloses)
{
    utSetInMM(true);
    fmPolylineBuilder tool(fmPolylineBuilder::kStraight);
    tool.SetPickDistance(0.5);
    EXPECT_EQ(tool.AddPoint(gePoint2(0, 0)), R::kStarted);
    // This click is 0.424 from (0, 0), inside the pick distance, so the polyline keeps its single
    // point.
    EXPECT_EQ(tool.AddPoint(gePoint2(0.3, 0.3)), R::kRefused);
    // Near the start, but the polyline is a single point: refused as on top of the last point, not closing.
    EXPECT_FALSE(tool.IsNearStartPoint(gePoint2(0.1, 0), nullptr));
    EXPECT_EQ(tool.AddPoint(gePoint2(10, 0)), R::kAdded);
    EXPECT_EQ(tool.AddPoint(gePoint2(10, 10)), R::kAdded);
    gePoint2 y;
    // Only the vertical distance counts here: 0.4 from the start's y is within 0.5, although the
    // cursor is 5 away in x.
    EXPECT_TRUE(tool.SnapToStartPointY(gePoint2(5, 0.4), y));
    EXPECT_EQ(y.y, 0.0);
    // The click is 0.283 from the start. With two spans already drawn it closes the polyline
    // instead of adding a point.
    EXPECT_EQ(tool.AddPoint(gePoint2(0.2, -0.2)), R::kClosed);
    // Closing moves the polyline out of the tool's current slot, and TakeFinished then hands it
    // over.
    EXPECT_FALSE(tool.GetPolyline());
    auto done = tool.TakeFinished();
    ASSERT_TRUE(done);
    const vdContour* c = done->GetContourConst();
    // Two drawn lines plus the closing one, which ends on the start point and not on the clicked
    // (0.2, -0.2).
    EXPECT_EQ(c->Count(), 3);
    EXPECT_TRUE(c->IsClosed());
    EXPECT_EQ(c->EndPoint2D().x, 0.0); // the start point itself
    EXPECT_EQ(c->EndPoint2D().y, 0.0);
}

TEST(fmPolylineBuilderTest, UndoAndFinish)
{
    fmPolylineBuilder tool(fmPolylineBuilder::kStraight);
    tool.AddPoint(gePoint2(0, 0));
    EXPECT_FALSE(tool.Finish()); // a single point is dropped
    EXPECT_FALSE(tool.GetPolyline());
    tool.AddPoint(gePoint2(0, 0));
    tool.AddPoint(gePoint2(5, 0));
    tool.AddPoint(gePoint2(5, 5));
    // Drops the span from (5, 0) to (5, 5), so the end moves back to y 0.
    EXPECT_TRUE(tool.UndoLastPoint());
    EXPECT_EQ(tool.GetEndPoint().y, 0.0);
    EXPECT_TRUE(tool.UndoLastPoint()); // one span leaves its start point
    ASSERT_TRUE(tool.GetPolyline());
    EXPECT_TRUE(tool.GetPolyline()->IsSinglePoint());
    // The third undo removes the lone start point and the polyline with it, so a fourth finds
    // nothing and returns false.
    EXPECT_TRUE(tool.UndoLastPoint());
    EXPECT_FALSE(tool.GetPolyline());
    EXPECT_FALSE(tool.UndoLastPoint());
    tool.AddPoint(gePoint2(0, 0));
    tool.AddPoint(gePoint2(1, 0));
    auto done = tool.Finish();
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->GetContourConst()->IsOpen());
}

// The handles are checked through vectors from a node to the handle on either side of it: a zero
// cross product puts both on one line through the node, and a negative dot product puts them on
// opposite sides. The cross product alone would also accept a cusp.
TEST(fmPolylineBuilderTest, SmoothCurveHasCollinearHandlesAtItsNodes)
{
    fmPolylineBuilder tool(fmPolylineBuilder::kSmooth);
    tool.SetPickDistance(0.1);
    tool.AddPoint(gePoint2(0, 0));
    tool.AddPoint(gePoint2(10, 0));
    // One span stays straight, its handles at a third and two thirds.
    auto* only = fwDynamicCast<vdBezierSpan>(tool.GetPolyline()->GetContourConst()->GetFirstSpan());
    ASSERT_TRUE(only);
    // The handle sits at 0.333 of the span, so 3.33 for a length of 10. An exact third would miss
    // this tolerance.
    EXPECT_NEAR(only->ControlPoint1().x, 3.33, 1e-12);
    tool.AddPoint(gePoint2(10, 10));
    const vdContour* c = tool.GetPolyline()->GetContourConst();
    auto* a = fwDynamicCast<vdBezierSpan>(c->GetFirstSpan());
    auto* b = fwDynamicCast<vdBezierSpan>(c->GetLastSpan());
    const geVector2 in = a->ControlPoint2() - gePoint2(10, 0);
    const geVector2 out = b->ControlPoint1() - gePoint2(10, 0);
    EXPECT_NEAR(in.x * out.y - in.y * out.x, 0.0, 1e-12);
    EXPECT_LT(in.x * out.x + in.y * out.y, 0.0);
    // The whole curve is smoothed again after each point: the first join changes with the third point.
    const gePoint2 before = b->ControlPoint2();
    // The old handle is held as a value and the span is fetched again after this call, so the
    // comparison does not depend on the earlier span pointer.
    tool.AddPoint(gePoint2(0, 10));
    auto* b2 = fwDynamicCast<vdBezierSpan>(tool.GetPolyline()->GetContourConst()->GetSpan(1));
    EXPECT_NE(b2->ControlPoint2().x, before.x);
    // Closing it smooths the start too.
    EXPECT_EQ(tool.AddPoint(gePoint2(0.05, 0.05)), R::kClosed);
    auto done = tool.TakeFinished();
    const vdContour* closed = done->GetContourConst();
    auto* first = fwDynamicCast<vdBezierSpan>(closed->GetFirstSpan());
    auto* last = fwDynamicCast<vdBezierSpan>(closed->GetLastSpan());
    // The closing click at (0.05, 0.05) is 0.071 from the start, within 0.1, so the join lies at
    // (0, 0) itself.
    const geVector2 i2 = last->ControlPoint2() - gePoint2(0, 0);
    const geVector2 o2 = first->ControlPoint1() - gePoint2(0, 0);
    EXPECT_NEAR(i2.x * o2.y - i2.y * o2.x, 0.0, 1e-12);
}

TEST(fmPolylineBuilderTest, TipShowsLengthAndFoldedAngle)
{
    utSetInMM(true);
    fmPolylineBuilder tool(fmPolylineBuilder::kStraight);
    bool left = true;
    // Without a polyline the tip gives the cursor's position. The flag starts as true so that a
    // call which left it untouched would fail the next check.
    EXPECT_EQ(tool.TipText(gePoint2(1.5, -2), true, &left), QStringLiteral("X:1.5\nY:-2.0"));
    EXPECT_FALSE(left);
    tool.AddPoint(gePoint2(0, 0));
    // To the lower left: -135 degrees, shown folded as 45, the tip left of the cursor.
    EXPECT_EQ(tool.TipText(gePoint2(-3, -3), true, &left), QStringLiteral("L:4.243\nA:45.0"));
    EXPECT_TRUE(left);
    // With folding off, the same cursor gives the signed direction.
    EXPECT_EQ(tool.TipText(gePoint2(-3, -3), false, &left), QStringLiteral("L:4.243\nA:-135.0"));
    // Folding drops the sign and then takes anything above 90 from 180: -120 becomes 120, then 60.
    const struct
    {
        double a, folded;
    } folds[] = {{120, 60}, {-120, 60}, {-30, 30}, {30, 30}, {180, 0}, {90, 90}, {-90, 90}};
    for (const auto& f : folds)
        EXPECT_DOUBLE_EQ(fmPolylineBuilder::FoldAngle(f.a), f.folded) << f.a;
    EXPECT_EQ(fmPolylineBuilder::RubberAngle(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(fmPolylineBuilder::RubberAngle(-1, 0), 180.0);
}

TEST(uiPolylineFormLogicTest, TypedPointsFollowTheModesRules)
{
    utSetInMM(true);
    uiPolylineFormLogic form;
    // A default-constructed point is the unset one, which the form takes as having no last point.
    const gePoint2 none;
    const gePoint2 last(0, 0);
    gePoint2 p;
    EXPECT_FALSE(form.NextPoint(last, &p)); // mode 0
    form.mode = uiPolylineFormLogic::kAbsolute;
    form.x = 0.0005;
    EXPECT_TRUE(form.NextPoint(none, &p));    // no last point: any point
    EXPECT_FALSE(form.NextPoint(last, &p));   // on the last point within 0.001
    form.mode = uiPolylineFormLogic::kPolar;
    form.angle = -90;
    form.length = 10;
    // Polar input is measured from the last point, so without one there is nothing to add.
    EXPECT_FALSE(form.CanAdd(none));
    ASSERT_TRUE(form.NextPoint(last, &p));
    EXPECT_NEAR(p.x, 0.0, 1e-12);
    EXPECT_NEAR(p.y, -10.0, 1e-12);
    // Both full turns are accepted and anything beyond them is refused, even by half a degree.
    const struct
    {
        double angle;
        bool ok;
    } angles[] = {{360, true}, {-360, true}, {370, false}, {-360.5, false}, {270, true}};
    for (const auto& a : angles) {
        form.angle = a.angle;
        EXPECT_EQ(form.CanAdd(last), a.ok) << a.angle;
    }
    form.angle = 270;
    form.NextPoint(last, &p);
    EXPECT_NEAR(p.y, -10.0, 1e-12);
    // With no length the new point would fall on the last one, whatever the angle.
    form.length = 0;
    form.angle = 0;
    EXPECT_FALSE(form.CanAdd(last));
    form.mode = uiPolylineFormLogic::kRelative;
    EXPECT_FALSE(form.CanAdd(last));
    // The offset is added to the last point: 1 + 2 gives y 3.
    form.dy = 2;
    ASSERT_TRUE(form.NextPoint(gePoint2(1, 1), &p));
    EXPECT_EQ(p.y, 3.0);
    EXPECT_FALSE(form.CanAdd(none));

    utSetInMM(false);
    form.mode = uiPolylineFormLogic::kAbsolute;
    form.x = 0.00005;
    form.y = 0;
    EXPECT_FALSE(form.CanAdd(last)); // 0.0001 in inch jobs
    form.x = 0.0002;
    EXPECT_TRUE(form.CanAdd(last));
    // The unit setting outlives the test, so it goes back to millimetres for those that follow.
    utSetInMM(true);
}

TEST(uiPolylineFormLogicTest, Readouts)
{
    utSetInMM(true);
    uiPolylineFormLogic form;
    auto r = form.GetReadouts(gePoint2(0, 0));
    EXPECT_TRUE(r.x.isEmpty() && r.angle.isEmpty()); // no cursor yet
    form.cursor = gePoint2(2, 3);
    r = form.GetReadouts(gePoint2());
    EXPECT_EQ(r.x, QStringLiteral("2.0"));
    EXPECT_EQ(r.y, QStringLiteral("3.0"));
    EXPECT_TRUE(r.dx.isEmpty() && r.length.isEmpty());
    // The cursor is only 0.00005 left of the last point. Both readouts give a plain zero, not the
    // 180 degrees of that tiny offset.
    r = form.GetReadouts(gePoint2(2.00005, 3));
    EXPECT_EQ(r.dx, QStringLiteral("0.0"));
    EXPECT_EQ(r.angle, QStringLiteral("0.0"));
    // Angles run from the last point (2, 3) to the cursor and keep their sign, unlike the folded
    // tip: (1, 2) is offset by (-1, -1), which reads -135.
    const struct
    {
        double x, y;
        const char* angle;
    } dirs[] = {{-5, 3, "180.0"}, {2, -2, "-90.0"}, {3, 4, "45.0"}, {1, 2, "-135.0"}};
    for (const auto& d : dirs) {
        form.cursor = gePoint2(d.x, d.y);
        EXPECT_EQ(form.GetReadouts(gePoint2(2, 3)).angle, QLatin1String(d.angle)) << d.x << " " << d.y;
    }
    form.cursor = gePoint2(5, 7);
    r = form.GetReadouts(gePoint2(2, 3));
    EXPECT_EQ(r.length, QStringLiteral("5.0"));
    EXPECT_EQ(r.dx, QStringLiteral("3.0"));
    EXPECT_EQ(r.dy, QStringLiteral("4.0"));
}

} // namespace
