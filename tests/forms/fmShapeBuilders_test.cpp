// The shape builders and their recognisers, with hand-computed coordinates, and the edit of a shape as one
// undo step.

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadPolyline.h"
#include "forms/PolygonForm.h"
#include "forms/fmShapeBuilders.h"
#include "geometry/geFunctions.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "util/utUnits.h"
#include "view2d/vcStandInDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Radians in one degree, for expected vertices given by their angle.
constexpr double kDeg = 0.017453292519943295;

// Collects the start of each span in contour order. On a closed contour this lists each vertex
// once, since the last span's end is the first entry again.
std::vector<gePoint2> Starts(const vdContour* c)
{
    std::vector<gePoint2> out;
    for (POSITION pos = c->GetHeadPosition(); pos;)
        out.push_back(vdContour::GetNext(pos)->StartPoint2D());
    return out;
}

void ExpectNear(const gePoint2& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

// A document together with the host that the builders take. The host keeps a pointer to doc and a
// lambda that captures this, so a Host must stay where it was built: a copy would still send its
// undo states to the first one. The document is declared first, so it exists before the host
// refers to it and outlives it.
struct Host
{
    vcStandInDocument doc;
    fmShapeHost host{&doc, [this](umUndoRedoState* s) { return doc.AddUndoState(s); }};
};

// The radius picks the form of the corners: positive up to half the shorter side rounds them, more
// than that falls back to square ones, and a negative value turns them inwards. IsRectangleContour
// has to read the same radius back in each case.
TEST(fmShapeBuildersTest, RectangleCornersFollowTheRadius)
{
    utSetInMM(true);
    // Width 40, height 20, radius 10 about the centre (0, 0): half the height exactly keeps the rounded corners
    // with zero-length sides.
    const gePoint2 corner = fmRectangleCornerFromAnchor(4, 0.0, 0.0, 40.0, 20.0);
    // Anchor 4 is the centre, so the lower left corner lies half the size away: 0 - 20 and 0 - 10.
    ExpectNear(corner, -20.0, -10.0);
    std::unique_ptr<vcCadPolyline> r(CreateRectangleObject(40.0, 20.0, corner, 10.0));
    ASSERT_TRUE(r);
    const vdContour* c = r->GetContourConst();
    // Four lines and four arcs. The two vertical sides have shrunk to nothing but still count as
    // spans.
    ASSERT_EQ(c->Count(), 8);
    EXPECT_TRUE(c->IsClosed());
    EXPECT_EQ(c->GetTag(), -1);
    EXPECT_DOUBLE_EQ(c->GetTolerance(), 0.001);
    // The contour starts on the left side, one radius above the lower left corner: -10 + 10 = 0.
    ExpectNear(c->StartPoint2D(), -20.0, 0.0);
    int arcs = 0;
    for (POSITION pos = c->GetHeadPosition(); pos;)
        if (auto* a = fwDynamicCast<vdArcSpan>(vdContour::GetNext(pos))) {
            ++arcs;
            // The bulge is the tangent of a quarter of the arc's angle, so a 90 degree corner
            // gives tan 22.5. It is compared exactly, without a tolerance.
            EXPECT_EQ(a->Bulge(), 0.41421356237309515);
        }
    EXPECT_EQ(arcs, 4);
    double radius = 0.0;
    EXPECT_TRUE(IsRectangleContour(c, &radius));
    EXPECT_NEAR(radius, 10.0, 1e-9);

    // A hair over half the height: square corners.
    std::unique_ptr<vcCadPolyline> square(CreateRectangleObject(40.0, 20.0, corner, 10.0001));
    ASSERT_TRUE(square);
    EXPECT_EQ(square->GetContourConst()->Count(), 4);
    EXPECT_TRUE(IsRectangleContour(square->GetContourConst(), &radius));
    // The variable still held 10 from the first rectangle, so a zero here shows that the
    // recogniser writes the radius for square corners too.
    EXPECT_EQ(radius, 0.0);
    const std::vector<gePoint2> p = Starts(square->GetContourConst());
    // The square form starts at the corner passed in and runs anticlockwise.
    ExpectNear(p[0], -20, -10);
    ExpectNear(p[1], 20, -10);
    ExpectNear(p[2], 20, 10);
    ExpectNear(p[3], -20, 10);

    // Inverted corners: the arcs' centres on the box corners.
    std::unique_ptr<vcCadPolyline> inner(CreateRectangleObject(40.0, 20.0, corner, -5.0));
    ASSERT_TRUE(inner);
    // An inverted rectangle begins with the arc at its lower left corner.
    auto* arc = fwDynamicCast<vdArcSpan>(inner->GetContourConst()->GetFirstSpan());
    ASSERT_TRUE(arc);
    // Same size as for a rounded corner, but negative: the arc runs clockwise and cuts into the
    // box.
    EXPECT_EQ(arc->Bulge(), -0.41421356237309515);
    gePoint3 centre;
    arc->RadiusAndCentre(&centre);
    EXPECT_NEAR(centre.x, -20.0, 1e-9);
    EXPECT_NEAR(centre.y, -10.0, 1e-9);
    EXPECT_TRUE(IsRectangleContour(inner->GetContourConst(), &radius));
    // The sign comes back with the radius, which tells inverted corners from rounded ones.
    EXPECT_NEAR(radius, -5.0, 1e-9);
}

TEST(fmShapeBuildersTest, AnchorsAndBadInput)
{
    const geBox2 box(gePoint2(1, 2), gePoint2(5, 4));
    // Anchors 0 to 3 go clockwise from the top left corner, with y pointing up, and 4 is the
    // centre.
    ExpectNear(fmRectangleAnchorPoint(box, 0), 1, 4);
    ExpectNear(fmRectangleAnchorPoint(box, 1), 5, 4);
    ExpectNear(fmRectangleAnchorPoint(box, 2), 5, 2);
    ExpectNear(fmRectangleAnchorPoint(box, 3), 1, 2);
    ExpectNear(fmRectangleAnchorPoint(box, 4), 3, 3);
    EXPECT_TRUE(fmRectangleAnchorPoint(box, 5).IsInvalid());
    // The corner from each anchor gives back the same box.
    for (int i = 0; i < 5; ++i) {
        const gePoint2 a = fmRectangleAnchorPoint(box, i);
        // Anchor 1, for example, is (5, 4): taking off the width 4 and the height 2 gives (1, 2).
        ExpectNear(fmRectangleCornerFromAnchor(i, a.x, a.y, 4, 2), 1, 2);
    }
    // An unknown anchor gives the origin here, while fmRectangleAnchorPoint gives an invalid
    // point.
    ExpectNear(fmRectangleCornerFromAnchor(7, 3, 3, 4, 2), 0, 0);

    Host h;
    EXPECT_FALSE(CreateRectangleObject(0, 1, gePoint2(0, 0), 0));
    EXPECT_FALSE(CreateRectangleObject(1, -1, gePoint2(0, 0), 0));
    EXPECT_FALSE(CreateRectangleObject(1, 1, gePoint2(), 0));
    EXPECT_FALSE(CreateEllipseObject(1, 0, gePoint2(0, 0)));
    EXPECT_FALSE(CreateCircleObject(0, gePoint2(0, 0)));
    EXPECT_FALSE(CreateCircleObject(1, gePoint2()));
    // Two sides enclose nothing, so three is the least a polygon can have.
    EXPECT_FALSE(CreatePolygonObject(h.host, gePoint2(0, 0), 1, 2, false, false));
    EXPECT_FALSE(CreatePolygonObject(h.host, gePoint2(0, 0), 0, 5, false, false));
    // A host without a document is refused even when the shape is not to be added.
    EXPECT_FALSE(CreatePolygonObject(fmShapeHost{}, gePoint2(0, 0), 1, 5, false, false)); // no document
    // The inner radius must be above zero and below the outer one. Equal radii are refused here
    // and a zero inner radius on the next line.
    EXPECT_FALSE(CreateStarObject(h.host, gePoint2(0, 0), 1, 1, 5, false, false));
    EXPECT_FALSE(CreateStarObject(h.host, gePoint2(0, 0), 1, 0, 5, false, false));
    EXPECT_FALSE(CreateStarObject(h.host, gePoint2(0, 0), 1, 0.5, 2, false, false));
    EXPECT_FALSE(CreateStarObject(h.host, gePoint2(), 1, 0.5, 5, false, false));
    // None of the refused calls may leave an undo entry behind.
    EXPECT_EQ(h.doc.Undo().GetUndoCount(), 0);
}

// The size is the full width and height and the point is the lower left corner of the box, so this
// ellipse spans (0, 0) to (10, 4) about the centre (5, 2).
TEST(fmShapeBuildersTest, EllipseHandlesAndRecognition)
{
    utSetInMM(true);
    std::unique_ptr<vcCadContour> e(CreateEllipseObject(10.0, 4.0, gePoint2(0, 0)));
    ASSERT_TRUE(e);
    const vdContour* c = e->GetContourConst();
    ASSERT_EQ(c->Count(), 4);
    // The first quarter starts at the middle of the bottom edge and runs anticlockwise to (10, 2).
    ExpectNear(c->StartPoint2D(), 5, 0);
    auto* b0 = fwDynamicCast<vdBezierSpan>(c->GetFirstSpan());
    auto* b1 = fwDynamicCast<vdBezierSpan>(c->GetSpan(1));
    ASSERT_TRUE(b0 && b1);
    // The factor is half of the usual 0.5523 for a quarter circle in one cubic, because it
    // multiplies the full width and not the half axis: 5 + 2.761 = 7.761.
    ExpectNear(b0->ControlPoint1(), 5 + 10 * 0.2761423749154, 0);
    ExpectNear(b0->ControlPoint2(), 10, 2 - 4 * 0.2761423749154);
    ExpectNear(b1->ControlPoint1(), 10, 2 + 4 * 0.2761423749154);
    EXPECT_TRUE(IsEllipseContour(c));
    EXPECT_FALSE(IsCircleObject(e.get()));
    EXPECT_FALSE(IsRectangleContour(c, nullptr));

    // Equal width and height: a circle of Bezier quarters, which the circle form accepts.
    std::unique_ptr<vcCadContour> round(CreateEllipseObject(6.0, 6.0, gePoint2(-3, -3)));
    EXPECT_TRUE(IsCircleObject(round.get()));

    // A circle of arcs is no ellipse, but a circle.
    std::unique_ptr<vcCadContour> circle(CreateCircleObject(10.0, gePoint2(1, 2)));
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->GetContourConst()->Count(), 4);
    EXPECT_FALSE(IsEllipseContour(circle->GetContourConst()));
    EXPECT_TRUE(IsCircleObject(circle.get()));
    // For a circle the first argument is the diameter and the point is the centre, unlike the
    // corner that an ellipse takes.
    const geBox2 box = circle->GetContourConst()->BoundingBox2D();
    EXPECT_NEAR(box.XLength(), 10.0, 1e-9);
    EXPECT_NEAR(box.Centre().x, 1.0, 1e-9);

    // An ellipse turned by 30 degrees loses its shared axes.
    std::unique_ptr<vcCadContour> turned(CreateEllipseObject(10.0, 4.0, gePoint2(0, 0)));
    // The turn is about the ellipse's own centre, so size and place stay the same and only the
    // direction of the axes can make the check fail.
    turned->GetContour()->Transform(RotationMatrix2D(gePoint2(5, 2), 30.0));
    EXPECT_FALSE(IsEllipseContour(turned->GetContourConst()));
}

TEST(fmShapeBuildersTest, RotatedRectangleAndOtherShapesAreNoRectangles)
{
    std::unique_ptr<vcCadPolyline> r(CreateRectangleObject(4.0, 4.0, gePoint2(0, 0), 0.0));
    // The square becomes a diamond. Its sides are still equal and its angles right, but they no
    // longer run along x and y, which the recogniser requires.
    r->GetContour()->Transform(RotationMatrix2D(gePoint2(2, 2), 45.0));
    EXPECT_FALSE(IsRectangleContour(r->GetContourConst(), nullptr));
    Host h;
    // With both flags false the shape is not put into the document and the caller owns it, hence
    // the unique_ptr.
    std::unique_ptr<vcCadContour> pentagon(CreatePolygonObject(h.host, gePoint2(0, 0), 1, 5, false, false));
    EXPECT_FALSE(IsRectangleContour(pentagon->GetContourConst(), nullptr));
    // The four-sided polygon stands on a horizontal edge: a rectangle.
    std::unique_ptr<vcCadContour> square(CreatePolygonObject(h.host, gePoint2(0, 0), 1, 4, false, false));
    EXPECT_TRUE(IsRectangleContour(square->GetContourConst(), nullptr));
}

TEST(fmShapeBuildersTest, PolygonVerticesAndRecognition)
{
    utSetInMM(true);
    Host h;
    std::unique_ptr<vcCadContour> p(CreatePolygonObject(h.host, gePoint2(0, 0), 1.0, 5, false, false));
    ASSERT_TRUE(p);
    const vdContour* c = p->GetContourConst();
    ASSERT_EQ(c->Count(), 5);
    const std::vector<gePoint2> v = Starts(c);
    // The first vertex is the right end of the bottom edge: -90 plus half of the 72 degree step is
    // -54. Two steps on, vertex 2 is at 90 degrees, and vertex 4 at 234 mirrors the first.
    ExpectNear(v[0], std::cos(-54 * kDeg), std::sin(-54 * kDeg));
    ExpectNear(v[2], 0, 1);
    ExpectNear(v[4], -std::cos(-54 * kDeg), std::sin(-54 * kDeg));
    // The closing line is the horizontal bottom edge.
    EXPECT_NEAR(c->GetLastSpan()->StartPoint2D().y, c->GetLastSpan()->EndPoint2D().y, 1e-12);
    EXPECT_TRUE(c->IsCCW());
    EXPECT_EQ(h.doc.Undo().GetUndoCount(), 0); // add false records nothing

    gePoint2 centre;
    double radius = 0;
    int sides = 0;
    // Seven sides about a centre away from the origin: with an odd number the middle of the
    // bounding box is not the centre, so the recogniser cannot pass by taking that.
    std::unique_ptr<vcCadContour> q(CreatePolygonObject(h.host, gePoint2(3, -2), 2.5, 7, false, false));
    ASSERT_TRUE(PolygonForm::RecognisePolygon(q->GetContourConst(), &centre, &radius, &sides));
    ExpectNear(centre, 3, -2);
    EXPECT_NEAR(radius, 2.5, 1e-9);
    EXPECT_EQ(sides, 7);
    EXPECT_TRUE(IsPolygonObject(q.get()));
    EXPECT_FALSE(IsStarObject(q.get()));

    // A rectangle's sides differ: no polygon.
    std::unique_ptr<vcCadPolyline> r(CreateRectangleObject(4.0, 2.0, gePoint2(0, 0), 0.0));
    EXPECT_FALSE(IsPolygonObject(r.get()));
}

// Inner and outer vertices alternate, so a star has twice as many spans as points.
TEST(fmShapeBuildersTest, StarPointsAndRecognition)
{
    utSetInMM(true);
    Host h;
    std::unique_ptr<vcCadContour> s(CreateStarObject(h.host, gePoint2(0, 0), 10.0, 4.0, 5, false, false));
    ASSERT_TRUE(s);
    const vdContour* c = s->GetContourConst();
    ASSERT_EQ(c->Count(), 10);
    const std::vector<gePoint2> v = Starts(c);
    // Steps of 36 degrees, anticlockwise, from the inner vertex at 54 degrees: 4 cos 54 = 2.351
    // and 4 sin 54 = 3.236. The next is the outer tip at 90 degrees, (0, 10).
    const double expected[10][2] = {{2.351141, 3.236068},   {0, 10},         {-2.351141, 3.236068},
                                    {-9.510565, 3.090170},  {-3.804226, -1.236068}, {-5.877853, -8.090170},
                                    {0, -4},                {5.877853, -8.090170}, {3.804226, -1.236068},
                                    {9.510565, 3.090170}};
    for (int i = 0; i < 10; ++i) {
        // The table has six decimals, so the tolerance is wider than in ExpectNear.
        EXPECT_NEAR(v[size_t(i)].x, expected[i][0], 1e-6) << i;
        EXPECT_NEAR(v[size_t(i)].y, expected[i][1], 1e-6) << i;
    }
    EXPECT_TRUE(c->IsClosed());
    ExpectNear(c->EndPoint2D(), v[0].x, v[0].y);

    std::unique_ptr<vcCadContour> half(CreateStarObject(h.host, gePoint2(1, 1), 1.0, 0.5, 5, false, false));
    gePoint2 centre;
    double outer = 0, inner = 0;
    int points = 0;
    ASSERT_TRUE(StarForm::RecogniseStar(half->GetContourConst(), &centre, &outer, &inner, &points));
    ExpectNear(centre, 1, 1);
    EXPECT_NEAR(outer, 1.0, 1e-9);
    EXPECT_NEAR(inner, 0.5, 1e-9);
    EXPECT_EQ(points, 5);
    EXPECT_EQ(StarForm::PercentFromRadii(outer, inner), 50);
    // The vertices lie at two distances from the centre, so the star does not pass as a ten-sided
    // polygon.
    EXPECT_FALSE(IsPolygonObject(half.get()));

    // The percent the form takes: rounded, kept within 1 to 99, 99 when outer <= inner.
    const struct
    {
        double outer, inner;
        int percent;
    } cases[] = {{1, 0.004, 1}, {1, 0.994, 99}, {1, 0.335, 34}, {1, 1, 99}, {1, 2, 99}};
    // An inner radius of 0.004 is 0.4 percent, which rounds to 0 and is raised to 1, while 0.335
    // is 33.5 percent and rounds up to 34.
    for (const auto& k : cases)
        EXPECT_EQ(StarForm::PercentFromRadii(k.outer, k.inner), k.percent) << k.inner;
    EXPECT_EQ(StarForm::ClampPercent(0), 1);
    EXPECT_EQ(StarForm::ClampPercent(150), 99);
    EXPECT_EQ(PolygonForm::ClampSides(2), 3);
}

TEST(fmShapeBuildersTest, AddedShapeIsOneUndoStepOnAVisibleLayer)
{
    Host h;
    vcCadLayer* layer = h.doc.GetLayerManager()->GetActiveLayer();
    ASSERT_TRUE(layer);
    // The layer is hidden first, so that adding the star has to make it visible again.
    layer->SetVisible(false);
    // With both flags true the star goes into the active layer and the selection. The returned
    // pointer only refers to it and must not be deleted here.
    vcCadContour* star = CreateStarObject(h.host, gePoint2(0, 0), 2, 1, 6, true, true);
    ASSERT_TRUE(star);
    EXPECT_TRUE(layer->IsVisible());
    // Adding, selecting and showing the layer together leave a single entry, so one undo empties
    // the layer.
    EXPECT_EQ(h.doc.Undo().GetUndoCount(), 1);
    EXPECT_EQ(h.doc.GetSelection()->GetCount(), 1);
    EXPECT_TRUE(h.doc.GetSelection()->Find(star) != nullptr);
    EXPECT_TRUE(h.doc.UndoStep(true));
    EXPECT_EQ(layer->GetObjects().GetCount(), 0);
}

// A pentagon is replaced by a hexagon. The new object must take over the id, colour, sheet index
// and selection of the old one, so the colour and sheet index are set beforehand to values that
// can be recognised.
TEST(fmShapeBuildersTest, ReplacedShapeKeepsIdentityAndUndoesInOneStep)
{
    Host h;
    vcCadLayer* layer = h.doc.GetLayerManager()->GetActiveLayer();
    vcCadContour* old = CreatePolygonObject(h.host, gePoint2(0, 0), 1, 5, true, true);
    ASSERT_TRUE(old);
    old->SetColour(0x0000FF);
    old->SetSheetIndex(2);
    // The id is copied out, because old is not to be used once the replacement has run.
    const UUID id = old->GetId();
    const int before = h.doc.Undo().GetUndoCount();
    // The hexagon is built without being added and so records nothing itself. The one new undo
    // entry comes from the replacement.
    ASSERT_TRUE(fmReplaceShape(h.host, old, CreatePolygonObject(h.host, gePoint2(0, 0), 2, 6, false, false)));
    EXPECT_EQ(h.doc.Undo().GetUndoCount(), before + 1);
    ASSERT_EQ(layer->GetObjects().GetCount(), 1);
    auto* now = fwDynamicCast<vcCadContour>(layer->GetObjects().GetHead());
    ASSERT_TRUE(now);
    EXPECT_EQ(std::memcmp(&now->GetId(), &id, sizeof id), 0);
    EXPECT_EQ(now->GetColour(), COLORREF(0x0000FF));
    EXPECT_EQ(now->GetSheetIndex(), 2);
    EXPECT_EQ(now->GetContourConst()->Count(), 6);
    EXPECT_TRUE(h.doc.GetSelection()->Find(now) != nullptr);
    // A single step has to take out the hexagon and bring back the pentagon. Two entries would
    // leave the layer empty or with both shapes in between.
    ASSERT_TRUE(h.doc.UndoStep(true));
    ASSERT_EQ(layer->GetObjects().GetCount(), 1);
    // The object is fetched from the layer again instead of relying on the earlier pointers.
    auto* back = fwDynamicCast<vcCadContour>(layer->GetObjects().GetHead());
    EXPECT_EQ(back->GetContourConst()->Count(), 5);
}

TEST(fmShapeBuildersTest, SmoothBezierJoinsMakesJoinsTangent)
{
    // Three points through Bezier spans: the handles at the middle node are collinear through it, and the open
    // curve's first handle follows its second.
    vdContour c(-1, 0.001);
    // Both spans start as straight lines with their handles on the chord, so they meet in a
    // right-angled corner at (10, 0).
    c.AppendBezier(gePoint2(0, 0), gePoint2(10, 0), gePoint2(3.33, 0), gePoint2(6.66, 0));
    c.AppendBezier(gePoint2(10, 0), gePoint2(10, 10), gePoint2(10, 3.33), gePoint2(10, 6.66));
    c.SmoothBezierJoins();
    auto* a = fwDynamicCast<vdBezierSpan>(c.GetFirstSpan());
    auto* b = fwDynamicCast<vdBezierSpan>(c.GetLastSpan());
    // The tangent at the node follows the direction between its neighbours, (0, 0) to (10, 10). A
    // handle is 0.333 of its span's length of 10, and dividing by the root of 2 gives 2.355 in x
    // and in y.
    const double k = 0.333 * 10 / std::sqrt(2.0);
    ExpectNear(a->ControlPoint2(), 10 - k, -k);
    ExpectNear(b->ControlPoint1(), 10 + k, k);
    // The first handle: the offset of the second from the chord's 0.66666 point, from the 0.333333 point.
    ExpectNear(a->ControlPoint1(), 3.33333 + (10 - k - 6.6666), -k);

    // Closed: the join at the start is smoothed like the others.
    std::unique_ptr<vdContour> closed(vdContourFixture::Read("contour closed\n p 0 0 0\n b 1 0 2 0 3 0 0\n"
                                                           " b 3 1 3 2 3 3 0\n b 2 2 1 1 0 0 0\nend\n")[0].release());
    // The triangle's handles start on its sides. At (0, 0) the vectors are (1, 1) and (1, 0), with
    // a cross product of -1 and a dot product of 1, so both checks below would fail without this
    // call.
    closed->SmoothBezierJoins();
    auto* first = fwDynamicCast<vdBezierSpan>(closed->GetFirstSpan());
    auto* last = fwDynamicCast<vdBezierSpan>(closed->GetLastSpan());
    const geVector2 in = last->ControlPoint2() - gePoint2(0, 0);
    const geVector2 out = first->ControlPoint1() - gePoint2(0, 0);
    EXPECT_NEAR(in.x * out.y - in.y * out.x, 0.0, 1e-12);
    EXPECT_LT(in.x * out.x + in.y * out.y, 0.0);
}

} // namespace
