/*
 * Exercises contour and polyline drawing objects from construction to archive: hit testing, tabs,
 * joining and closing, cloning, transforms, breaking at a span, drawing and the polygon kept
 * between redraws. Small builders make raw vdContour paths on the heap, which the tests hand to a
 * vcCadContour or vcCadPolyline and then check through that object. Drawing is checked against the
 * calls a recording view collects, and archives against bytes stored in memory, some of them
 * patched before loading. The unit setting and the two display switches are shared by the whole
 * process, so the tests that change them put them back at their end.
 */
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadContourHitInfo.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadPolyline.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "platform/fw/fwException.h"
#include "tests/drawing/vcRecordingView.h"
#include "tests/support/kfxArchiveBytes.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Builds a contour by appending the first point and drawing a line to every later one. With close
// set, a further explicit line returns to the first point, so four points give four spans; that
// step reads the first element, so the list must not be empty. The caller receives a heap object
// and must pass it on or delete it.
vdContour* Path(std::initializer_list<std::pair<double, double>> points, bool close = false)
{
    auto* c = new vdContour(-1, 0.001);
    bool first = true;
    for (const auto& [x, y] : points) {
        if (first)
            c->AppendPoint(x, y);
        else
            c->LineTo(x, y);
        first = false;
    }
    if (close)
        c->LineTo(points.begin()->first, points.begin()->second);
    return c;
}

// Runs from the origin along the bottom, up the right side, back along the top and down the left,
// as spans 0 to 3. Many expected indices and positions below depend on this order and on the
// default length of 40.
vdContour* Square(double side = 10.0)
{
    return Path({{0, 0}, {side, 0}, {side, side}, {0, side}}, true);
}

struct HitCase
{
    const char* name;
    double x, y;
    // A mask: 1 asks for nodes, 2 for spans, 3 for both.
    int test;
    int kind; // 0: no hit
    // Index of the span reported. For a node it is the span that starts there, except at the open
    // end, where no span follows and the last one is reported with parameter 1.
    int span;
    double parameter;
    double hitX, hitY;
};

// Runs each cursor position against an L-shaped open path with a reach of 0.1, then checks the
// seam of a closed one, where two spans share a node.
TEST(ContourHitTest, NodesBeforeSpansAndTheLastEndFirst)
{
    // Open: (0,0) -> (10,0) -> (10,10).
    vcCadContour open(Path({{0, 0}, {10, 0}, {10, 10}}));
    // The first case lies about 0.07 from (0,0), within reach of the node and of span 0, and the
    // node wins. Asked for spans only, the same cursor gives span 0 at 0.05 / 10 = 0.005.
    const HitCase cases[] = {
        {"first node", 0.05, 0.05, 3, 1, 0, 0.0, 0, 0},
        {"inner node", 10.05, -0.05, 3, 1, 1, 0.0, 10, 0},
        {"open end", 10.02, 9.95, 3, 1, 1, 1.0, 10, 10},
        {"span", 5.0, 0.08, 3, 2, 0, 0.5, 5, 0},
        {"span only asked", 0.05, 0.05, 2, 2, 0, 0.005, 0.05, 0},
        {"nodes only miss span", 5.0, 0.08, 1, 0, 0, 0, 0, 0},
        {"miss", 5.0, 5.0, 3, 0, 0, 0, 0, 0},
    };
    for (const HitCase& c : cases) {
        // A new query for each case, so that a null result after a miss cannot be confused with
        // something left by an earlier hit.
        vCursorHitQuery query(nullptr, gePoint2(c.x, c.y), 0.1, c.test);
        const bool hit = open.HitTest(&query);
        ASSERT_EQ(hit, c.kind != 0) << c.name;
        if (!hit) {
            EXPECT_EQ(query.result, nullptr);
            continue;
        }
        auto* info = fwDynamicCast<vcCadContourHitInfo>(query.result);
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_EQ(info->m_kind, c.kind) << c.name;
        EXPECT_EQ(info->m_object, &open);
        EXPECT_EQ(info->m_contour, &open);
        // The hit holds a list position, not an index, so it is turned into the span and looked up
        // again in the contour.
        EXPECT_EQ(open.GetContour()->IndexOf(vdContour::GetAt(info->m_spanPosition)), c.span) << c.name;
        EXPECT_NEAR(info->m_parameter, c.parameter, 1e-6) << c.name;
        EXPECT_NEAR(info->m_point.x, c.hitX, 1e-6) << c.name;
        EXPECT_NEAR(info->m_point.y, c.hitY, 1e-6) << c.name;
        // Reset must let go of both the contour and the object, so that the info no longer points
        // at them.
        info->Reset();
        EXPECT_EQ(info->m_contour, nullptr);
        EXPECT_EQ(info->m_object, nullptr);
    }
    // On a closed contour the start wins over the last span's end that meets it.
    vcCadContour closed(Square());
    // The cursor is within reach of the start of span 0 and the end of span 3, which coincide at
    // the origin. Parameter 0 on the first span is the required answer.
    vCursorHitQuery query(nullptr, gePoint2(0.01, 0.01), 0.1, 3);
    ASSERT_TRUE(closed.HitTest(&query));
    auto* info = static_cast<vcCadContourHitInfo*>(query.result);
    EXPECT_EQ(info->m_parameter, 0.0);
    EXPECT_EQ(vdContour::GetAt(info->m_spanPosition), closed.GetContour()->GetFirstSpan());
    vcCadContour empty;
    // The query still carries the hit from the closed contour, so only the return value is
    // checked.
    EXPECT_FALSE(empty.HitTest(&query));
}

// Places four tabs on a perimeter of 40 in both start modes and compares their positions in path
// order.
TEST(ContourTabs, EvenlySpacedHalfAStepInOrFromTheStart)
{
    vcCadContour square(Square());
    ASSERT_NEAR(square.GetLength(), 40.0, 1e-9);
    // Spacing 0 leaves the count to the minimum, 4, so the step is 40 / 4 = 10. With the last
    // argument false the first tab sits half a step in, at lengths 5, 15, 25 and 35, which are the
    // middles of the sides.
    ASSERT_TRUE(square.AddEvenlySpacedTabs(0.0, 4, 0, false));
    ASSERT_EQ(square.GetTabCount(), 4);
    const gePoint2 halfIn[] = {{5, 0}, {10, 5}, {5, 10}, {0, 5}};
    for (int i = 0; i < 4; ++i) {
        const gePoint2 p = square.GetTabs()[size_t(i)]->Position(square.GetContour());
        EXPECT_NEAR(p.x, halfIn[i].x, 1e-6);
        EXPECT_NEAR(p.y, halfIn[i].y, 1e-6);
    }
    // With true the tabs sit at lengths 0, 10, 20 and 30, which are the corners. The loop below
    // would also fail if the tabs of the first call were still at the front of the list.
    ASSERT_TRUE(square.AddEvenlySpacedTabs(0.0, 4, 0, true));
    const gePoint2 fromStart[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i) {
        const gePoint2 p = square.GetTabs()[size_t(i)]->Position(square.GetContour());
        EXPECT_NEAR(p.x, fromStart[i].x, 1e-6);
        EXPECT_NEAR(p.y, fromStart[i].y, 1e-6);
    }
}

// Checks how the count follows from spacing, minimum and maximum on a length of 40: divide, add
// 0.5, cut to a whole number, raise to the minimum, then lower to the maximum. For spacing 30 that
// is 1.83, cut to 1, raised to 3, and lowered to 2 when the maximum is 2.
TEST(ContourTabs, CountRules)
{
    struct Case
    {
        double spacing;
        // A maximum of 0 means no upper limit, as the 13 tabs at spacing 3 show.
        int minCount, maxCount;
        // True even when no tab results; the call fails only for a contour it cannot work on, here
        // an open or an empty one.
        bool result;
        int count;
    } cases[] = {
        {0.0, 0, 0, true, 0},   // no spacing, no minimum: nothing
        {100.0, 0, 0, true, 0}, // spacing above 2L rounds to 0 tabs
        {3.0, 0, 0, true, 13},  // 40 / 3 + 0.5
        {3.0, 0, 6, true, 6},   // lowered to the maximum
        {30.0, 3, 0, true, 3},  // raised to the minimum
        {30.0, 3, 2, true, 2},  // the maximum wins last
        {-1.0, 2, 0, true, 2},  // a negative spacing takes the minimum
    };
    for (const Case& c : cases) {
        vcCadContour square(Square());
        square.AddTabAt(gePoint2(1, 0)); // old tabs always go
        EXPECT_EQ(square.AddEvenlySpacedTabs(c.spacing, c.minCount, c.maxCount, false), c.result) << c.spacing;
        EXPECT_EQ(square.GetTabCount(), c.count) << c.spacing << " " << c.minCount << " " << c.maxCount;
    }
    vcCadContour open(Path({{0, 0}, {10, 0}}));
    open.AddTabAt(gePoint2(5, 0));
    EXPECT_FALSE(open.AddEvenlySpacedTabs(1.0, 1, 0, false));
    // The refused call has still removed the tab added before it.
    EXPECT_EQ(open.GetTabCount(), 0);
    vcCadContour empty;
    EXPECT_FALSE(empty.AddEvenlySpacedTabs(1.0, 1, 0, false));
}

// Follows two tabs through adding, finding, copying onto a path that lies 1 outside the square,
// and deleting.
TEST(ContourTabs, AddFindDeleteAndCopyOntoAnOffsetPath)
{
    vcCadContour square(Square());
    EXPECT_EQ(square.AddTabAt(gePoint2().SetInvalid()), nullptr);
    // Points off the path are moved to the nearest place on it: (3, -1) lands on the bottom side
    // at (3, 0) and (11, 7) on the right side at (10, 7).
    vcToolpathTab* a = square.AddTabAt(gePoint2(3, -1));
    vcToolpathTab* b = square.AddTabAt(gePoint2(11, 7));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(a->Position(square.GetContour()).x, 3.0, 1e-9);
    EXPECT_EQ(square.FindTabNear(gePoint2(3.5, 0), 1.0), a);
    // About 0.22 from the tab at (10, 7), so inside the reach of 1; the point (5, 5) below is over
    // 5 away from both tabs.
    EXPECT_EQ(square.FindTabNear(gePoint2(9.8, 7.1), 1.0), b);
    EXPECT_EQ(square.FindTabNear(gePoint2(5, 5), 1.0), nullptr);
    // A reach of 0 finds nothing, even exactly on a tab.
    EXPECT_EQ(square.FindTabNear(gePoint2(3, 0), 0.0), nullptr);

    std::unique_ptr<vdContour> offset(Path({{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}, true));
    const int before = offset->Count();
    EXPECT_TRUE(square.CopyTabsTo(offset.get(), 1.0, 2.0, 0.5, 0));
    // Copying changes the target in place: its sides are split to make room for the tab lines, so
    // the span count grows.
    EXPECT_GT(offset->Count(), before);
    int tabLines = 0;
    // GetNext returns the current span and moves pos on, so the loop ends when pos becomes null.
    for (POSITION pos = offset->GetHeadPosition(); pos;)
        if (vdContour::GetNext(pos)->Type() == TabLine)
            ++tabLines;
    EXPECT_GE(tabLines, 2);
    // With tabs to copy, a missing target is an error; without any, as with none further down, the
    // target does not matter and the call succeeds.
    EXPECT_FALSE(square.CopyTabsTo(nullptr, 1.0, 2.0, 0.5, 0));
    EXPECT_FALSE(square.CopyTabsTo(offset.get(), 1.0, 0.0, 0.5, 0));

    EXPECT_TRUE(square.DeleteTab(a));
    // The pointer no longer belongs to a tab of this contour, so the second call must report false
    // and leave the other tab alone.
    EXPECT_FALSE(square.DeleteTab(a));
    EXPECT_EQ(square.GetTabCount(), 1);
    vcCadContour none(Square());
    EXPECT_TRUE(none.CopyTabsTo(nullptr, 1.0, 2.0, 0.5, 0)); // no tabs: nothing to do
}

// Joins two lines on the x axis with a gap from 10 to 12, once for each way of closing it. The
// second argument reverses the first contour, the third keeps the second in its own direction, and
// the last picks the kind: 0 a line, 1 a Bezier, 2 moved ends.
TEST(ContourJoin, GapClosingKinds)
{
    vcCadContour first(Path({{0, 0}, {10, 0}}));
    vcCadContour second(Path({{12, 0}, {20, 0}}));
    // The result is a new object owned by the caller. The sources must stay as they are, since the
    // later joins start from the same two.
    std::unique_ptr<vcCadContour> line(first.CreateJoinedCopy(&second, false, true, 0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetSpanCount(), 3);
    EXPECT_EQ(line->GetContour()->GetSpan(1)->Type(), NormalLine);
    EXPECT_NEAR(line->GetEndPoint().x, 20.0, 1e-12);

    std::unique_ptr<vcCadContour> curve(first.CreateJoinedCopy(&second, false, true, 1));
    ASSERT_NE(curve, nullptr);
    auto* bezier = dynamic_cast<vdBezierSpan*>(curve->GetContour()->GetSpan(1));
    ASSERT_NE(bezier, nullptr);
    // The control points lie about a third of the gap in from each end: 10.6666 and 11.3334.
    EXPECT_NEAR(bezier->GetControlPointPosition(0).x, 10.0 + 0.3333 * 2.0, 1e-9);
    EXPECT_NEAR(bezier->GetControlPointPosition(1).x, 12.0 - 0.3333 * 2.0, 1e-9);

    std::unique_ptr<vcCadContour> moved(first.CreateJoinedCopy(&second, false, true, 2));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetSpanCount(), 2);
    // No span is added; both ends move to the middle of the gap, (10 + 12) / 2 = 11.
    EXPECT_NEAR(moved->GetContour()->GetSpan(0)->EndPoint2D().x, 11.0, 1e-12);

    EXPECT_EQ(first.CreateJoinedCopy(&second, false, true, 3), nullptr);
    // The second reversed unless in order: its end (20, 0) then joins first's end.
    std::unique_ptr<vcCadContour> reversed(first.CreateJoinedCopy(&second, false, false, 0));
    ASSERT_NE(reversed, nullptr);
    // The second now runs from 20 back to 12, so the joined path ends at 12.
    EXPECT_NEAR(reversed->GetEndPoint().x, 12.0, 1e-12);
    std::unique_ptr<vcCadContour> firstReversed(first.CreateJoinedCopy(&second, true, true, 0));
    // The first now runs from 10 to 0, so the joined path starts at 10.
    EXPECT_NEAR(firstReversed->GetStartPoint().x, 10.0, 1e-12);
    vcCadContour closed(Square());
    // A closed contour has no free end to join to, so no copy is made.
    EXPECT_EQ(first.CreateJoinedCopy(&closed, false, true, 0), nullptr);
}

TEST(ContourJoin, ClosedCopies)
{
    // A single line cannot be closed and gives null.
    vcCadContour oneSpan(Path({{0, 0}, {10, 0}}));
    EXPECT_EQ(oneSpan.CreateClosedCopy(0), nullptr);
    // Three sides of a square with the top missing, leaving a gap of 10 between the ends.
    vcCadContour u(Path({{0, 10}, {0, 0}, {10, 0}, {10, 10}}));
    for (int kind : {0, 1, 2}) {
        std::unique_ptr<vcCadContour> closed(u.CreateClosedCopy(kind));
        ASSERT_NE(closed, nullptr) << kind;
        EXPECT_TRUE(closed->IsClosed()) << kind;
        // A line or a Bezier fills the gap as a fourth span, while moving the ends together keeps
        // three.
        EXPECT_EQ(closed->GetSpanCount(), kind == 2 ? 3 : 4) << kind;
    }
    EXPECT_EQ(u.CreateClosedCopy(7), nullptr);
    // Ends that already touch are only closed.
    auto* touching = Path({{0, 0}, {10, 0}, {10, 10}, {0.0004, 0}});
    vcCadContour nearly(touching);
    // The end is 0.0004 from the start, inside the contour's tolerance of 0.001, yet the path does
    // not count as closed until the copy closes it. No fourth span may appear.
    ASSERT_FALSE(nearly.IsClosed());
    std::unique_ptr<vcCadContour> closed(nearly.CreateClosedCopy(0));
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed->GetSpanCount(), 3);
    EXPECT_TRUE(closed->IsClosed());
}

TEST(ContourObject, EmptyAnswersAndCopies)
{
    vcCadContour empty;
    EXPECT_TRUE(empty.IsEmpty());
    // An object without a contour counts as closed, so callers that need real geometry must also
    // ask IsEmpty.
    EXPECT_TRUE(empty.IsClosed());
    EXPECT_TRUE(empty.GetStartPoint().IsInvalid());
    EXPECT_EQ(empty.GetLength(), 0.0);
    // An empty contour gives no clone, whereas an empty polyline, further down, gives an empty
    // one. Code that clones through the base class must therefore expect null.
    EXPECT_EQ(empty.Clone(), nullptr);
    std::vector<gePoint2> points;
    EXPECT_EQ(empty.Polygonize(points, 0.1), 0);
    EXPECT_TRUE(empty.GetBoundingBox().IsInvalid());

    vcCadContour square(Square());
    square.SetColour(0x123456);
    square.AddTabAt(gePoint2(5, 0));
    std::unique_ptr<vcCadObject> copy(square.Clone());
    auto* contourCopy = fwDynamicCast<vcCadContour>(copy.get());
    ASSERT_NE(contourCopy, nullptr);
    // A clone takes over colour and tabs but gets its own id and its own vdContour, so changing
    // one does not touch the other.
    EXPECT_NE(copy->GetId(), square.GetId());
    EXPECT_EQ(copy->GetColour(), 0x123456u);
    EXPECT_EQ(contourCopy->GetTabCount(), 1);
    EXPECT_NE(contourCopy->GetContour(), square.GetContour());

    vcCadPolyline poly(Square());
    poly.AddTabAt(gePoint2(5, 0));
    std::unique_ptr<vcCadObject> polyCopy(poly.Clone());
    ASSERT_NE(fwDynamicCast<vcCadPolyline>(polyCopy.get()), nullptr);
    // Unlike a plain contour, a polyline leaves its tabs behind when cloned.
    EXPECT_EQ(static_cast<vcCadPolyline*>(polyCopy.get())->GetTabCount(), 0);
    vcCadPolyline emptyPoly;
    std::unique_ptr<vcCadObject> emptyCopy(emptyPoly.Clone());
    ASSERT_NE(emptyCopy, nullptr);
    EXPECT_TRUE(static_cast<vcCadPolyline*>(emptyCopy.get())->IsEmpty());

    EXPECT_EQ(square.GetBoundingBox().MaxX(), 10.0);
    geMatrix3 move;
    // The third element of a row is the shift, so this moves x by 5 and the square then spans 5 to
    // 15.
    move[0] = geVector3(1, 0, 5);
    move[1] = geVector3(0, 1, 0);
    move[2] = geVector3(0, 0, 1);
    square.Transform(move);
    // Only the transform is counted; setting the colour and adding a tab before it were not.
    EXPECT_EQ(square.GetModificationCount(), 1);
    EXPECT_EQ(square.GetBoundingBox().MaxX(), 15.0);
    // The box covers just the corner at (5, 0). With true, crossing the outline is enough; with
    // false it is not.
    EXPECT_TRUE(square.HitTestBox(geBox2(gePoint2(4, -1), gePoint2(6, 1)), true, nullptr));
    EXPECT_FALSE(square.HitTestBox(geBox2(gePoint2(4, -1), gePoint2(6, 1)), false, nullptr));
    square.SetFlag(vcCadObject::kStateLocked, true);
    EXPECT_FALSE(square.CanEditNodes());
}

TEST(ContourObject, PolylineFirstPointsInAnInchJob)
{
    // The unit setting must come before the first point, because the polyline creates its contour
    // then and picks the tolerance from it: 0.00004 in inches, 0.001 in millimetres.
    utSetInMM(false);
    vcCadPolyline poly;
    ASSERT_TRUE(poly.AddPoint(gePoint2(1, 2)));
    ASSERT_NE(poly.GetContour(), nullptr);
    EXPECT_EQ(poly.GetContour()->GetTolerance(), 0.00004);
    EXPECT_TRUE(poly.IsSinglePoint());
    ASSERT_TRUE(poly.AddPoint(gePoint2(4, 2)));
    // The second point turns the lone start point into a line, so two points make one span.
    EXPECT_EQ(poly.GetSpanCount(), 1);
    EXPECT_EQ(poly.GetContour()->GetFirstSpan()->Type(), NormalLine);
    EXPECT_EQ(poly.GetStartPoint().x, 1.0);
    ASSERT_TRUE(poly.AddBezierPoint(gePoint2(4, 5)));
    auto* bezier = dynamic_cast<vdBezierSpan*>(poly.GetContour()->GetLastSpan());
    ASSERT_NE(bezier, nullptr);
    // The curve runs from (4, 2) to (4, 5), a height of 3, so the control points are at y = 2.999
    // and 3.998.
    EXPECT_NEAR(bezier->GetControlPointPosition(0).y, 2.0 + 0.333 * 3.0, 1e-12);
    EXPECT_NEAR(bezier->GetControlPointPosition(1).y, 2.0 + 0.666 * 3.0, 1e-12);
    ASSERT_TRUE(poly.AddArcPoint(gePoint2(1, 5), 0.5));
    EXPECT_EQ(poly.GetContour()->GetLastSpan()->Type(), Arc);
    utSetInMM(true);
    vcCadPolyline metric;
    metric.AddPoint(gePoint2(0, 0));
    EXPECT_EQ(metric.GetContour()->GetTolerance(), 0.001);
}

TEST(ContourObject, BreakAtSpan)
{
    vcCadLayerManager layers;
    // Layer and objects are created on the heap and handed to the manager and the layer; the test
    // keeps plain pointers and deletes none of them.
    auto* layer = new vcCadLayer(QStringLiteral("Cut"));
    layers.AddLayer(layer, -1);
    auto* open = new vcCadContour(Path({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    layer->AddObject(open, false);
    vdSpan* second = open->GetContour()->GetSpan(1);
    // Deleting span 1 of three leaves span 0 in the original and moves span 2 to a new contour,
    // which joins the same layer and brings its count to 2.
    vcCadContour* piece = open->BreakAtSpan(second, true, &layers);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(open->GetSpanCount(), 1);
    EXPECT_EQ(piece->GetSpanCount(), 1);
    EXPECT_EQ(piece->GetLayerId(), layer->GetId());
    EXPECT_EQ(layer->GetCount(), 2);
    // The first span with delete: removed, nothing new.
    EXPECT_EQ(piece->BreakAtSpan(piece->GetContour()->GetFirstSpan(), true, &layers), nullptr);
    EXPECT_TRUE(piece->IsEmpty());

    // A closed contour turns to start at the span first: breaking there only opens it.
    auto* square = new vcCadContour(Square());
    layer->AddObject(square, false);
    vdSpan* third = square->GetContour()->GetSpan(2);
    EXPECT_EQ(square->BreakAtSpan(third, true, &layers), nullptr);
    // Span 2, from (10, 10) to (0, 10), is gone. The other three now form one open path starting
    // where it ended, at (0, 10), so there is no second piece to return.
    EXPECT_EQ(square->GetSpanCount(), 3);
    EXPECT_FALSE(square->IsClosed());
    EXPECT_NEAR(square->GetStartPoint().x, 0.0, 1e-12);
    EXPECT_NEAR(square->GetStartPoint().y, 10.0, 1e-12);
}

TEST(ContourDraw, PolylineTabsAndStartSquare)
{
    vcRecordingView view;
    // The height fixes where y = 0 lands: the tab at (5, 0) falls on pixel (50, 200). At 10 pixels
    // to the unit, the handle offsets of 2 pixels become 0.2 below.
    view.SetClientHeight(200);
    vcCadLayer layer(QStringLiteral("L"));
    vcCadContour square(Square());
    square.AddTabAt(gePoint2(5, 0));
    square.Draw(&view, &layer, nullptr);
    // With the display switches off, the tab adds nothing: one pen and one outline are all that is
    // drawn.
    ASSERT_EQ(view.calls.size(), 2);
    EXPECT_EQ(view.calls[0], QString("pen 000000 solid"));
    EXPECT_TRUE(view.calls[1].startsWith("polyline plain 0,0 10,0 10,10 0,10 0,0"));

    // With both switches on and the object selected: the tab (filled square and its T) and the start square.
    vcCadContour::SetTabDisplay(true);
    vcCadContour::SetStartPointDisplay(true);
    square.SetFlag(vcCadObject::kStateSelected, true);
    view.calls.clear();
    square.Draw(&view, &layer, nullptr);
    EXPECT_TRUE(view.calls.contains("handle 5,0 4 787814 plain fill 00F0F0")) << view.calls.join("\n").toStdString();
    EXPECT_TRUE(view.calls.contains("handle 0,0 3 000000 plain fill 00DC00"));
    // The T through the pixels (x, y + 2), (x, y - 2), (x - 2, y - 2), (x + 3, y - 2) of the tab at (50, 200).
    EXPECT_TRUE(view.calls.contains("polyline plain 5,-0.2 5,0.2 4.8,0.2 5.3,0.2"))
        << view.calls.join("\n").toStdString();
    // Dragging: the tabs follow the matrix in XOR, unfilled.
    view.calls.clear();
    geMatrix3 move;
    move[0] = geVector3(1, 0, 1);
    move[1] = geVector3(0, 1, 0);
    move[2] = geVector3(0, 0, 1);
    square.DrawDragImage(&view, move, RGB(1, 2, 3));
    // The drag matrix adds 1 to x, so the tab at 5 shows at 6.
    EXPECT_TRUE(view.calls.contains("handle 6,0 4 787814 xor nofill 000000")) << view.calls.join("\n").toStdString();
    EXPECT_TRUE(view.calls.filter("polyline xor 1,0 11,0").size() == 1);
    // Inside a group, the pen is restored after the extras.
    view.calls.clear();
    vcCadContour child(Square());
    child.SetFlag(vcCadObject::kStateSelected, true); // the parent's selection decides the tabs
    // A pen unlike the contour's own, so that the last recorded call shows whether it was put
    // back.
    view.SetPen(RGB(9, 9, 9), true, true);
    square.Draw(&view, &layer, &child);
    EXPECT_EQ(view.calls.back(), QString("pen 090909 dotted"));
    // The switches are static and would otherwise carry over into later tests.
    vcCadContour::SetTabDisplay(false);
    vcCadContour::SetStartPointDisplay(false);
}

TEST(ContourArchive, RoundTripAndWrongVersions)
{
    vcCadContour square(Square());
    square.AddTabAt(gePoint2(5, 0));
    square.AddTabAt(gePoint2(10, 4));
    const auto bytes = kfxArchiveBytes::Store([&](fwArchive& ar) { ar.WriteObject(&square); });
    std::unique_ptr<vcCadContour> back;
    kfxArchiveBytes::Load(bytes, [&](fwArchive& ar) { back.reset(ar.ReadObjectOf<vcCadContour>()); });
    ASSERT_NE(back, nullptr);
    // Unlike a clone, an object read back keeps its id.
    EXPECT_EQ(back->GetId(), square.GetId());
    EXPECT_EQ(back->GetSpanCount(), 4);
    ASSERT_EQ(back->GetTabCount(), 2);
    EXPECT_EQ(back->GetTabs()[1]->SpanIndex(), 1);
    // The tab at (10, 4) is stored as span 1 with parameter 4 / 10 = 0.4.
    EXPECT_NEAR(back->GetTabs()[1]->SpanParameter(), 0.4, 1e-9);

    vcCadPolyline poly(Square());
    const auto polyBytes = kfxArchiveBytes::Store([&](fwArchive& ar) { ar.WriteObject(&poly); });
    std::unique_ptr<fwObject> polyBack;
    // Read through the base class, so the stored class information must bring back a polyline and
    // not a plain contour.
    kfxArchiveBytes::Load(polyBytes, [&](fwArchive& ar) { polyBack.reset(ar.ReadObject(vcCadObject::ThisClass())); });
    ASSERT_NE(fwDynamicCast<vcCadPolyline>(polyBack.get()), nullptr);

    // The version words follow the object block; patch them to see each class refuse.
    struct Case
    {
        const char* text;
        std::function<void(fwArchive&)> write;
    };
    // Takes the bytes by value, so each call patches its own copy. It overwrites the four bytes at
    // the given place, loads, and expects the exact message, which also tells which class refused.
    auto expectRefused = [](kfxArchiveBytes::Bytes data, size_t at, int32_t version, const char* text) {
        std::memcpy(data.data() + at, &version, 4);
        try {
            // Should the load succeed, the object is deleted here before the failure is recorded.
            kfxArchiveBytes::Load(data, [&](fwArchive& ar) { delete ar.ReadObject(vcCadObject::ThisClass()); });
            ADD_FAILURE() << "accepted " << text;
        } catch (const fwTextException& e) {
            EXPECT_STREQ(e.what(), text);
        }
    };
    // Find the contour object's version word: it is the 2 written right before the vdContour reference.
    vcCadContour plain(Square());
    const auto plainBytes = kfxArchiveBytes::Store([&](fwArchive& ar) { ar.WriteObject(&plain); });
    const auto objectOnly =
        kfxArchiveBytes::Store([&](fwArchive& ar) { ar.WriteObject(static_cast<const fwObject*>(nullptr)); });
    (void)objectOnly;
    size_t versionAt = 0;
    // The word can start at any byte, so the scan moves one byte at a time and copies the value
    // out instead of reading it through a cast pointer.
    for (size_t i = 0; i + 4 < plainBytes.size(); ++i) {
        int32_t v;
        std::memcpy(&v, plainBytes.data() + i, 4);
        // The version word 2 is followed by the new-class tag 0xFFFF of vdContour.
        if (v == 2 && plainBytes[i + 4] == 0xFF && plainBytes[i + 5] == 0xFF) {
            versionAt = i;
            break;
        }
    }
    ASSERT_GT(versionAt, 0u);
    expectRefused(plainBytes, versionAt, 3, "vcCadContour::Serialize - wrong version");
    expectRefused(plainBytes, versionAt, -1, "vcCadContour::Serialize - wrong version"); // compared unsigned
    // Version 1 has no tabs: the tab count is not read.
    auto v1 = plainBytes;
    int32_t one = 1;
    std::memcpy(v1.data() + versionAt, &one, 4);
    // The tab count is the last word of a contour without tabs; cutting it off proves that version
    // 1 does not try to read it.
    v1.resize(v1.size() - 4);
    std::unique_ptr<fwObject> oldForm;
    kfxArchiveBytes::Load(v1, [&](fwArchive& ar) { oldForm.reset(ar.ReadObject(vcCadObject::ThisClass())); });
    ASSERT_NE(oldForm, nullptr);
    EXPECT_EQ(static_cast<vcCadContour*>(oldForm.get())->GetSpanCount(), 4);

    auto polyWrong = polyBytes;
    // The polyline's own version word is the last thing it writes, after the contour part, so it
    // sits four bytes from the end.
    const size_t polyVersionAt = polyWrong.size() - 4;
    expectRefused(polyWrong, polyVersionAt, 2, "vcCadPolyline::Serialize - wrong version");
    expectRefused(polyWrong, polyVersionAt, 0, "vcCadPolyline::Serialize - wrong version");

    vcCadContour tabbed(Square());
    tabbed.AddTabAt(gePoint2(5, 0));
    auto tabBytes = kfxArchiveBytes::Store([&](fwArchive& ar) { ar.WriteObject(&tabbed); });
    // A tab ends with its version word, and the only tab is the last thing stored.
    expectRefused(tabBytes, tabBytes.size() - 4, 2, "vcToolpathTab::Serialize - wrong version");
}

} // namespace

namespace {

// A ring of lines, arcs and Beziers, as drawings hold them.
vdContour* Ring()
{
    // Four spans that begin and end at (10, 0). The curves matter: their polygon depends on the
    // tolerance, while straight sides would give the same points at any tolerance and hide an
    // outdated one.
    auto* c = new vdContour(-1, 0.001);
    c->AppendPoint(10, 0);
    c->ArcTo(gePoint2(0, 10), 0.4);
    c->BezierTo(gePoint2(-10, 0), gePoint2(-4, 12), gePoint2(-12, 5));
    c->LineTo(gePoint2(0, -10));
    c->ArcTo(gePoint2(10, 0), -0.3);
    return c;
}

std::vector<gePoint2> Fresh(const vcCadContour& object, double tolerance)
{
    std::vector<gePoint2> points;
    // Asks the contour directly, bypassing the object's kept polygon. The returned count is the
    // number of valid points, and the vector is cut to it.
    const int n = object.GetContourConst()->GetPolygonPoints(points, tolerance);
    points.resize(size_t(n));
    return points;
}

void ExpectSamePoints(const std::vector<gePoint2>& a, const std::vector<gePoint2>& b, const char* what)
{
    // Coordinates are compared exactly, since the same spans at the same tolerance must give the
    // same values. The size check returns first, which keeps the loop inside both vectors.
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x) << what << " point " << i;
        EXPECT_EQ(a[i].y, b[i].y) << what << " point " << i;
    }
}

// The view's drawn points, as doubles.
class PointsView : public vcRecordingView
{
public:
    std::vector<gePoint2> drawn;
    void DrawPolyline(const gePoint2* points, int count, bool xorMode) override
    {
        // Holds only the latest polyline; the call is then passed on so that the text record stays
        // complete.
        drawn.assign(points, points + count);
        vcRecordingView::DrawPolyline(points, count, xorMode);
    }
};

} // namespace

// The polygon kept between redraws is the one polygonising afresh gives: at the tolerance it was made at, after
// every kind of change, and made again once the tolerance moves beyond a factor of 2.
TEST(ContourDraw, KeptPolygonIsTheFreshOne)
{
    vcCadContour object(Ring());
    const std::vector<gePoint2>& first = object.GetDrawPolygon(0.01);
    ExpectSamePoints(first, Fresh(object, 0.01), "first");
    // Makes sure the curves really are split finely, so that the comparisons mean something.
    ASSERT_GT(first.size(), 20u);

    // Within a factor of 2 the polygon made at 0.01 stays; beyond it the polygon is made at the new tolerance.
    ExpectSamePoints(object.GetDrawPolygon(0.019), Fresh(object, 0.01), "0.019 keeps 0.01's");
    // The polygon made at 0.01 serves from 0.005 to 0.02, so 0.0051 keeps it and 0.021 does not.
    // Once made at 0.021 the lower limit is 0.0105: 0.011 keeps it, 0.0104 makes it again.
    ExpectSamePoints(object.GetDrawPolygon(0.0051), Fresh(object, 0.01), "0.0051 keeps 0.01's");
    ExpectSamePoints(object.GetDrawPolygon(0.021), Fresh(object, 0.021), "0.021 is made again");
    ExpectSamePoints(object.GetDrawPolygon(0.011), Fresh(object, 0.021), "0.011 keeps 0.021's");
    ExpectSamePoints(object.GetDrawPolygon(0.0104), Fresh(object, 0.0104), "less than half of 0.021");

    struct Edit
    {
        const char* name;
        std::function<void(vcCadContour&)> apply;
    };
    // The edits run in this order on one object and build on each other. The second LineTo to
    // almost the same (30, 30) needs the earlier one: it shifts the end by 1e-12 without adding a
    // span, so comparing span counts alone would miss it.
    const Edit edits[] = {
        {"transform",
         [](vcCadContour& o) {
             geMatrix3 move;
             move[0] = geVector3(2, 0, 1);
             move[1] = geVector3(0, 1, 3);
             move[2] = geVector3(0, 0, 1);
             o.Transform(move);
         }},
        {"span appended to the contour", [](vcCadContour& o) { o.GetContour()->LineTo(gePoint2(30, 30)); }},
        {"span converted", [](vcCadContour& o) { o.ConvertSpanToLine(o.GetContour()->GetFirstSpan()); }},
        {"end moved without a new span", [](vcCadContour& o) { o.GetContour()->LineTo(gePoint2(30, 30 + 1e-12)); }},
        {"contour replaced", [](vcCadContour& o) { o.SetContour(Ring()); }},
        {"modification counted",
         [](vcCadContour& o) {
             // The span is changed directly, behind the object's back; raising the modification
             // count is what announces it.
             o.GetContour()->GetFirstSpan()->SetEndPoint3D(gePoint3(0.5, 10, 0));
             o.IncrementModificationCount();
         }},
    };
    for (const Edit& edit : edits) {
        // Fills the kept polygon before the edit, so that an outdated one would be returned and
        // caught afterwards.
        object.GetDrawPolygon(0.0104);
        edit.apply(object);
        ExpectSamePoints(object.GetDrawPolygon(0.0104), Fresh(object, 0.0104), edit.name);
    }

    // Draw draws the kept polygon, at the view's drawing tolerance.
    PointsView view;
    view.SetClientHeight(200);
    vcCadLayer layer(QStringLiteral("L"));
    object.Draw(&view, &layer, nullptr);
    ExpectSamePoints(view.drawn, Fresh(object, vcCadContour::DrawTolerance(&view)), "drawn");
    // Cleared so that the second check cannot pass on points left from the first draw.
    view.drawn.clear();
    object.Draw(&view, &layer, nullptr);
    ExpectSamePoints(view.drawn, Fresh(object, vcCadContour::DrawTolerance(&view)), "drawn again");

    // Without a contour: nothing.
    vcCadContour empty;
    EXPECT_TRUE(empty.GetDrawPolygon(0.01).empty());
}
