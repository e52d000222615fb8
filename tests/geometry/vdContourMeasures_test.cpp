// The measures of a contour: polygon, length, signed area, centre of gravity, extents, containment, closest
// points, corners and straightness.
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdLineSpan.h"
#include "vdTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using namespace vdtest;

// Checks what a contour reports about itself, using small shapes whose answers can be worked out
// by hand. The tests share no state: each builds its own contour, span by span or with the Polygon
// and Polyline helpers, and then queries it. Where there is a faster way to an answer, the result
// is compared exactly with single queries or with a plain walk over the spans. Many checks fix the
// edges of the rules: empty and one-point contours, zero tolerance, ties, boundary points, and
// which outputs are written when nothing is found.
TEST(vdContourMeasures, UnitSquareArea)
{
    auto ccw = Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_DOUBLE_EQ(ccw->GetSignedArea(), 1.0);
    EXPECT_TRUE(ccw->IsCCW());
    EXPECT_FALSE(ccw->IsClockwise());
    EXPECT_DOUBLE_EQ(ccw->Area(), 1.0);
    auto cw = Polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    EXPECT_DOUBLE_EQ(cw->GetSignedArea(), -1.0);
    EXPECT_TRUE(cw->IsCW());
    EXPECT_DOUBLE_EQ(cw->Area(), 1.0);
}

TEST(vdContourMeasures, OpenContoursCloseByALine)
{
    auto open = Polyline({{0, 0}, {1, 0}, {1, 1}});
    EXPECT_FALSE(open->IsClosed());
    EXPECT_DOUBLE_EQ(open->GetSignedArea(), 0.5);
    const gePoint2 c = open->CentreOfGravity();
    EXPECT_NEAR(c.x, 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(c.y, 1.0 / 3.0, 1e-15);
}

TEST(vdContourMeasures, ZeroArea)
{
    auto outAndBack = Polyline({{0, 0}, {3, 1}, {0, 0}});
    EXPECT_EQ(outAndBack->GetSignedArea(), 0.0);
    // Zero area counts as counterclockwise, so IsCCW does not prove a positive area. A centre
    // weighted by area is undefined here, and an invalid point comes back.
    EXPECT_TRUE(outAndBack->IsCCW());
    EXPECT_TRUE(outAndBack->CentreOfGravity().IsInvalid());
    vdContour empty(0.01);
    EXPECT_EQ(empty.GetSignedArea(), 0.0);
    EXPECT_EQ(empty.Length(), 0.0);
    EXPECT_TRUE(empty.CentreOfGravity().IsInvalid());
    EXPECT_TRUE(empty.BoundingBox2D().IsInvalid());
    EXPECT_TRUE(empty.BoundingBox3D().IsInvalid());
    EXPECT_FALSE(empty.GetZRange(nullptr, nullptr));
    EXPECT_FALSE(empty.IsPointInside(gePoint2(0, 0)));
    int index = 5;
    EXPECT_TRUE(empty.FindClosestPoint(gePoint2(0, 0), &index, nullptr, 0).IsInvalid());
    EXPECT_EQ(index, 5); // not written for an empty contour
}

TEST(vdContourMeasures, CentreOfGravity)
{
    auto rect = Polygon({{1, 1}, {5, 1}, {5, 3}, {1, 3}});
    const gePoint2 c = rect->CentreOfGravity();
    EXPECT_NEAR(c.x, 3.0, 1e-14);
    EXPECT_NEAR(c.y, 2.0, 1e-14);
    // One span: the chord's mid point, whatever its type.
    vdContour arc(-1, 0.01);
    // This semicircle hangs 2 below its chord, so its true centre would have a negative y; the
    // exact 0 shows that only the chord is used.
    arc.AppendArc(gePoint3(0, 0, 0), gePoint3(4, 0, 0), 1.0);
    EXPECT_EQ(arc.CentreOfGravity().x, 2.0);
    EXPECT_EQ(arc.CentreOfGravity().y, 0.0);
    // A circle's centre.
    std::unique_ptr<vdContour> circle(vdContour::CreateCircle(3, -2, 5, 0.001, 0));
    EXPECT_NEAR(circle->CentreOfGravity().x, 3.0, 1e-9);
    EXPECT_NEAR(circle->CentreOfGravity().y, -2.0, 1e-9);
}

TEST(vdContourMeasures, CircleAreaAndLength)
{
    for (double tol : {0.01, 0.001, 0.0001}) {
        std::unique_ptr<vdContour> circle(vdContour::CreateCircle(0, 0, 10, tol, 0));
        ASSERT_TRUE(circle);
        const double exact = gePi * 100;
        // The inscribed polygon lies inside the circle within the tolerance.
        EXPECT_LT(circle->GetSignedArea(), exact);
        // Each chord stays within tol of the circle, so the lost area is below circumference times
        // tol: for tol 0.01 about 0.63 out of 314.16.
        EXPECT_GT(circle->GetSignedArea(), exact - 2 * gePi * 10 * tol);
        EXPECT_LT(circle->Length(), 2 * gePi * 10);
        EXPECT_GT(circle->Length(), 2 * gePi * 10 * (1 - tol));
        const geBox2 box = circle->BoundingBox2D();
        EXPECT_NEAR(box.MaxX(), 10.0, tol);
        EXPECT_NEAR(box.MinY(), -10.0, tol);
    }
}

TEST(vdContourMeasures, PolygonPoints)
{
    auto square = Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Filled with -7 to tell untouched entries from written ones. The closed square gives five
    // points, its first corner repeated at the end, so pts[5] must still be -7.
    std::vector<gePoint2> pts(10, gePoint2(-7, -7));
    EXPECT_EQ(square->GetPolygonPoints(pts, 0.01), 5);
    EXPECT_EQ(pts.size(), 10u); // never shrunk
    EXPECT_EQ(pts[0].x, 0.0);
    EXPECT_EQ(pts[4].y, 0.0);
    EXPECT_EQ(pts[5].x, -7.0);
    std::vector<gePoint2> grown;
    EXPECT_EQ(square->GetPolygonPoints(grown, 0.01), 5);
    EXPECT_EQ(grown.size(), 5u);
    EXPECT_EQ(square->GetPolygonPoints(grown, 0.0), 0);
    vdContour point(-1, 0.01);
    point.AppendPoint(gePoint3(1, 1, 1));
    EXPECT_EQ(point.GetPolygonPoints(grown, 0.01), 0);
    EXPECT_EQ(point.Length(), 0.0);
}

TEST(vdContourMeasures, ToleranceZeroLeavesTheClosingEdge)
{
    // A contour whose own tolerance is 0 cannot polygonize itself: area from the closing edge alone,
    // containment false, length 0.
    auto open = Polyline({{0, 0}, {1, 0}, {1, 1}});
    open->SetTolerance(0.0);
    open->InvalidateBoundingBox();
    // The closing edge runs from (1,1) to (0,0); its trapezoid term, x difference times y sum over
    // 2, is 1 * 1 / 2 = 0.5.
    EXPECT_DOUBLE_EQ(open->GetSignedArea(), (1.0 - 0.0) * (1.0 + 0.0) * 0.5);
    EXPECT_EQ(open->Length(), 0.0);
    auto square = Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    square->SetTolerance(0.0);
    square->InvalidateBoundingBox();
    EXPECT_FALSE(square->IsPointInside(gePoint2(0.5, 0.5)));
    EXPECT_EQ(square->BoundingBox2D().MaxX(), 1.0); // lines report their ends at any tolerance
}

TEST(vdContourMeasures, PointInside)
{
    auto square = Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    struct Case
    {
        gePoint2 p;
        bool inside;
    };
    // Containment is strict: the mid points of all four sides are expected outside, while (0.999,
    // 0.001), just within a corner, is inside.
    const Case cases[] = {
        {{0.5, 0.5}, true}, {{0, 0.5}, false},   {{0.5, 1}, false},      {{1, 0.5}, false},
        {{0.5, 0}, false},  {{1.5, 0.5}, false}, {{0.999, 0.001}, true}, {{-0.1, 0.5}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(square->IsPointInside(c.p), c.inside) << c.p.x << " " << c.p.y;
    // A ray through a vertex counts it once.
    auto diamond = Polygon({{0, -1}, {1, 0}, {0, 1}, {-1, 0}});
    // Both points are level with the vertices (1,0) and (-1,0). Counting such a vertex once for
    // each of its two edges would make the crossings even and the answer outside.
    EXPECT_TRUE(diamond->IsPointInside(gePoint2(0, 0)));
    EXPECT_TRUE(diamond->IsPointInside(gePoint2(-0.5, 0)));
    auto notch = Polygon({{0, 0}, {4, 0}, {4, 4}, {2, 2}, {0, 4}});
    // Both edges at (2,2) lie above it, so a level ray only touches the outline there, and the
    // vertex must not change whether the crossings are odd or even.
    EXPECT_TRUE(notch->IsPointInside(gePoint2(1, 2)));  // level with the notch's vertex
    EXPECT_FALSE(notch->IsPointInside(gePoint2(2, 3))); // in the notch
    vdContour point(-1, 0.01);
    point.AppendPoint(gePoint3(0, 0, 0));
    EXPECT_FALSE(point.IsPointInside(gePoint2(0, 0)));
}

// The one-walk test of many points answers for each exactly as the test of one point: lines, arcs and Beziers,
// an open and a zero-tolerance contour, a single point, points on edges and vertices, and points all around.
TEST(vdContourMeasures, ManyPointsInsideAsOneByOne)
{
    // The order matters: the first four shapes must have points inside, as the s < 4 check
    // demands. The open, zero-tolerance, one-point and empty contours follow.
    std::vector<std::unique_ptr<vdContour>> shapes;
    shapes.push_back(Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    shapes.push_back(Polygon({{0, -1}, {1, 0}, {0, 1}, {-1, 0}}));
    shapes.push_back(Polygon({{0, 0}, {4, 0}, {4, 4}, {2, 2}, {0, 4}}));
    auto curved = std::make_unique<vdContour>(-1, 0.01);
    curved->AppendPoint(3, 0);
    curved->ArcTo(gePoint2(0, 3), 0.4);
    curved->BezierTo(gePoint2(-3, 0), gePoint2(-1, 4), gePoint2(-4, 2));
    curved->LineTo(gePoint2(0, -3));
    curved->ArcTo(gePoint2(3, 0), -0.3);
    shapes.push_back(std::move(curved));
    shapes.push_back(Polyline({{0, 0}, {3, 0}, {3, 3}, {0, 3}}));
    auto flat = Polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    flat->SetTolerance(0.0);
    shapes.push_back(std::move(flat));
    auto point = std::make_unique<vdContour>(-1, 0.01);
    point->AppendPoint(gePoint3(0, 0, 0));
    shapes.push_back(std::move(point));
    shapes.push_back(std::make_unique<vdContour>(-1, 0.01));

    std::vector<gePoint2> points;
    for (int i = -10; i <= 10; ++i)
        for (int j = -10; j <= 10; ++j)
            points.emplace_back(0.5 * i, 0.5 * j); // vertices, edges and their lines among them
    // The fixed seed gives the same points on each run, so a failure can be repeated. The product
    // wraps modulo 2^64, which is defined for unsigned types, and the top 53 bits over 2^53 give a
    // double from 0 to just below 1.
    uint64_t seed = 12345;
    auto next = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return double(seed >> 11) / double(uint64_t(1) << 53);
    };
    for (int i = 0; i < 2000; ++i)
        points.emplace_back(-5 + 10 * next(), -5 + 10 * next());

    for (size_t s = 0; s < shapes.size(); ++s) {
        SCOPED_TRACE(s);
        // The fill value 2 reads as true, so an entry left unwritten shows wherever the single
        // test says outside. The elements are char because a vector of bool has no bool array to
        // hand out; the assertion guards the cast.
        std::vector<char> many(points.size(), 2);
        static_assert(sizeof(bool) == sizeof(char));
        shapes[s]->ArePointsInside(points.data(), int(points.size()), reinterpret_cast<bool*>(many.data()));
        int insideCount = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const bool one = shapes[s]->IsPointInside(points[i]);
            insideCount += one;
            EXPECT_EQ(bool(many[i]), one) << points[i].x << " " << points[i].y;
        }
        // Without this, the comparison would also pass if both tests answered false for every
        // point.
        if (s < 4) {
            EXPECT_GT(insideCount, 0);
        }
        // Groups of eleven, as the lead check asks, give the same answers.
        bool eleven[11];
        // With 2441 points the groups start at 0, 97 and so on up to 2425; the condition keeps the
        // last eleven inside the array.
        for (size_t i = 0; i + 11 <= points.size(); i += 97) {
            shapes[s]->ArePointsInside(points.data() + i, 11, eleven);
            for (int k = 0; k < 11; ++k)
                EXPECT_EQ(eleven[k], bool(many[i + size_t(k)]));
        }
    }
    shapes[0]->ArePointsInside(points.data(), 0, nullptr); // nothing asked, nothing written
}

TEST(vdContourMeasures, ExtentsFollowTheCurves)
{
    vdContour c(-1, 0.001);
    c.AppendArc(gePoint3(-1, 0, 0), gePoint3(1, 0, 0), 1.0); // the lower half of the unit circle
    const geBox2 box = c.BoundingBox2D();
    EXPECT_NEAR(box.MinY(), -1.0, 0.001);
    EXPECT_EQ(box.MaxY(), 0.0);
    vdContour point(-1, 0.01);
    point.AppendPoint(gePoint3(2, 3, 4));
    EXPECT_EQ(point.BoundingBox2D().MinX(), 2.0);
    EXPECT_EQ(point.BoundingBox2D().MaxY(), 3.0);
}

TEST(vdContourMeasures, ZRangeAndBox3D)
{
    // The lowest z is at the middle node and the highest at the last end, so neither the start
    // points alone nor the two ends alone give the right range.
    vdContour c(-1, 0.01);
    c.AppendPoint(gePoint3(0, 0, 2));
    c.LineTo(gePoint3(1, 0, -3));
    c.LineTo(gePoint3(1, 1, 5));
    double lo = 0, hi = 0;
    ASSERT_TRUE(c.GetZRange(&lo, &hi));
    EXPECT_EQ(lo, -3.0);
    EXPECT_EQ(hi, 5.0);
    const geBox3 box = c.BoundingBox3D();
    EXPECT_EQ(box.MinZ(), -3.0);
    EXPECT_EQ(box.MaxZ(), 5.0);
    EXPECT_EQ(box.MaxX(), 1.0);
}

TEST(vdContourMeasures, ClosestPoint)
{
    auto square = Polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    int index = -5;
    double t = -1;
    gePoint2 q = square->FindClosestPoint(gePoint2(1, -1), &index, &t, 0);
    EXPECT_EQ(index, 0);
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_EQ(q.y, 0.0);
    // Equidistant from the first and second span: the first wins.
    q = square->FindClosestPoint(gePoint2(3, -1), &index, &t, 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(t, 1.0);
    q = square->FindClosestPoint(gePoint2(1, 1), &index, &t, 0);
    EXPECT_EQ(index, 0);
    index = 9;
    // The two failures differ: an invalid query point leaves index as it was, while a valid point
    // with nothing in reach sets it to -1. A caller testing index alone must preset it to -1.
    EXPECT_TRUE(square->FindClosestPoint(gePoint2(DBL_MAX, 0), &index, &t, 0).IsInvalid());
    EXPECT_EQ(index, 9);
    // Nothing nearer than 9999999.9.
    q = square->FindClosestPoint(gePoint2(1e8, 0), &index, &t, 0);
    EXPECT_TRUE(q.IsInvalid());
    EXPECT_EQ(index, -1);
}

TEST(vdContourMeasures, ClosestPointIsTheBestOfAllSpans)
{
    // Spans that cannot come nearer are passed over; the answer must stay that of asking every span.
    vdContour c(-1, 0.001);
    c.AppendPoint(gePoint3(10, 0, 0));
    const int n = 60;
    for (int k = 1; k <= n; ++k) {
        const double a = 2 * gePi * k / n;
        // The radius swings between 8 and 12 in five lobes, with lines, arcs of either sign and
        // Beziers in turn, so many spans lie at similar distances and a wrongly skipped one shows.
        const double r = 10 + 2 * std::sin(5 * a);
        const gePoint3 to(r * std::cos(a), r * std::sin(a), 0);
        if (k % 3 == 0)
            c.LineTo(to);
        else if (k % 3 == 1)
            c.ArcTo(to, k % 2 ? 0.3 : -0.4);
        else
            c.BezierTo(to, gePoint2(to.x * 1.2, to.y * 0.8), gePoint2(to.x * 0.9, to.y * 1.1));
    }
    for (int i = 0; i < 400; ++i) {
        // 37 and 400 share no factor, so the x term takes each of its 400 values once and the
        // points spread over the square instead of following its diagonal.
        const gePoint2 p(-15 + 30 * ((i * 37) % 400) / 400.0, -15 + 30 * i / 400.0);
        // The square of 9999999.9, so this walk has the same reach as FindClosestPoint.
        double best = 99999998000000.02;
        int bestIndex = -1;
        double bestT = 0;
        gePoint2 bestQ;
        int index = 0;
        for (POSITION pos = c.GetHeadPosition(); pos; ++index) {
            double t = 0;
            gePoint2 q;
            const double d = vdContour::GetNext(pos)->ClosestDistSq(p, &t, &q, 0.001);
            // Strictly less keeps the first of equally near spans. The 0.001 is the contour's own
            // tolerance, and FindClosestPoint called with 0 must match these results to the last
            // bit.
            if (d < best) {
                best = d;
                bestIndex = index;
                bestT = t;
                bestQ = q;
            }
        }
        int found = -2;
        double t = -1;
        const gePoint2 q = c.FindClosestPoint(p, &found, &t, 0);
        EXPECT_EQ(found, bestIndex);
        EXPECT_EQ(t, bestT);
        EXPECT_EQ(q.x, bestQ.x);
        EXPECT_EQ(q.y, bestQ.y);
        // The first span within a radius from either end agrees with the full walk too.
        const double radius = std::sqrt(best) + 0.5;
        int first = -2;
        c.FindFirstPointWithin(p, radius, true, &first, nullptr, 0);
        int expectFirst = -1;
        index = 0;
        for (POSITION pos = c.GetHeadPosition(); pos; ++index)
            if (vdContour::GetNext(pos)->ClosestDistSq(p, nullptr, nullptr, 0.001) <= radius * radius) {
                expectFirst = index;
                break;
            }
        EXPECT_EQ(first, expectFirst);
    }
}

TEST(vdContourMeasures, FirstPointWithin)
{
    auto line = Polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    int index = 0;
    double t = 0;
    // The search stops at the first span in reach and returns that span's nearest point: (1,0) on
    // span 0, 0.71 away, although (1.5,0) on span 1 is nearer. From the far end it is (2,0) on
    // span 2.
    gePoint2 q = line->FindFirstPointWithin(gePoint2(1.5, 0.5), 2.0, true, &index, &t, 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(q.x, 1.0);
    q = line->FindFirstPointWithin(gePoint2(1.5, 0.5), 2.0, false, &index, &t, 0);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(q.x, 2.0);
    q = line->FindFirstPointWithin(gePoint2(1.5, 5), 1.0, true, &index, &t, 0);
    EXPECT_TRUE(q.IsInvalid());
    EXPECT_EQ(index, -1);
    EXPECT_EQ(t, 0.0);
}

TEST(vdContourMeasures, LowestPoint)
{
    auto closed = Polygon({{3, 1}, {5, 0}, {6, 2}, {1, 0}});
    gePoint2 p = closed->GetLowestPoint();
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.y, 0.0);
    auto sameY = Polyline({{4, 1}, {5, -3}, {2, 1}});
    p = sameY->GetLowestPoint(); // open: only its ends count, ties to the smaller x
    EXPECT_EQ(p.x, 2.0);
    auto samePoints = Polyline({{4, 1}, {5, 3}, {4, 1}});
    samePoints->SetForcedOpen(true);
    EXPECT_EQ(samePoints->GetLowestPoint().x, 4.0);
    EXPECT_TRUE(vdContour().GetLowestPoint().IsInvalid());
}

TEST(vdContourMeasures, LeadInLength)
{
    vdContour c(-1, 0.01);
    c.AppendPoint(gePoint3(0, 0, 0));
    c.LineTo(gePoint3(3, 0, 0), LeadInLine);
    c.ArcTo(gePoint3(5, 0, 0), 1.0, LeadInArc);
    c.LineTo(gePoint3(5, 5, 0), NormalLine);
    c.LineTo(gePoint3(9, 5, 0), LeadInLine);
    // Only the lead-in spans at the start are added: 3 for the line and pi for the semicircle on a
    // chord of 2. The normal line ends the run, so the later lead-in line of length 4 is left out.
    EXPECT_NEAR(c.GetLeadInLength(0.0001), 3.0 + gePi, 1e-3);
    auto normal = Polyline({{0, 0}, {1, 0}});
    EXPECT_EQ(normal->GetLeadInLength(0), 0.0);
}

TEST(vdContourMeasures, Corners)
{
    auto square = Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Closed: the first span starts at a corner (its previous span is the last).
    EXPECT_EQ(square->FindNextCorner(nullptr, 10, 0), square->GetHeadPosition());
    EXPECT_TRUE(square->HasCorner(10, 0));
    // An angle limit of 0 finds no corner at all; it does not mean that every bend counts.
    EXPECT_FALSE(square->HasCorner(0, 0));
    EXPECT_FALSE(square->HasCorner(95, 0)); // 90 degree corners only
    POSITION second = square->GetHeadPosition()->next;
    // The search begins after the given span, whereas nullptr begins at the head. The result is
    // the span that starts at the corner.
    EXPECT_EQ(square->FindNextCorner(square->GetHeadPosition(), 10, 0), second);
    EXPECT_EQ(square->FindNextCorner(square->GetTailPosition(), 10, 0), nullptr); // no wrap
    EXPECT_EQ(square->FindNextCorner(nullptr, 10, 1.0), nullptr); // sides of length 1 are not longer than 1
    EXPECT_EQ(square->FindNextCorner(nullptr, 10, 0.5), square->GetHeadPosition());
    // Open: the first span is never a corner.
    auto open = Polyline({{0, 0}, {1, 0}, {1, 1}});
    EXPECT_EQ(open->FindNextCorner(nullptr, 10, 0), open->GetHeadPosition()->next);
    // A smooth join is no corner.
    vdContour smooth(-1, 0.01);
    smooth.AppendPoint(gePoint3(-1, 0, 0));
    smooth.ArcTo(gePoint3(1, 0, 0), 1.0);
    smooth.LineTo(gePoint3(1, 5, 0));
    EXPECT_FALSE(smooth.HasCorner(1, 0));
}

TEST(vdContourMeasures, SpansWithinTolerance)
{
    // The second argument is exclusive: first to fourth covers three spans and the chord from
    // (0,0) to (4,0), with (1, 0.5) and (2, -0.5) each 0.5 away. With nullptr the run goes on to
    // (5,3), and (4,0) is then about 2.06 off the chord. A run without inner nodes passes at
    // tolerance 0.
    auto run = Polyline({{0, 0}, {1, 0.5}, {2, -0.5}, {4, 0}, {5, 3}});
    POSITION first = run->GetHeadPosition();
    POSITION fourth = run->GetTailPosition();
    EXPECT_TRUE(run->AreSpansWithinTolerance(first, first, 0.0));
    EXPECT_TRUE(run->AreSpansWithinTolerance(first, fourth, 0.5)); // a point exactly at tol passes
    EXPECT_FALSE(run->AreSpansWithinTolerance(first, fourth, 0.4999));
    EXPECT_FALSE(run->AreSpansWithinTolerance(first, nullptr, 0.5)); // to the end, past the bend
    EXPECT_TRUE(run->AreSpansWithinTolerance(fourth, nullptr, 0.0));
}

TEST(vdContourMeasures, LongContoursStayFast)
{
    // Fifty thousand spans: every measure is one walk, and the caches answer again without one.
    vdContour c(-1, 0.001);
    c.AppendPoint(gePoint3(100, 0, 0));
    const int n = 50000;
    // Stops short of n so that the last line can end on exactly (100, 0), which the cosine and
    // sine of 2 * pi need not give to the last bit.
    for (int i = 1; i < n; ++i) {
        const double a = 2 * gePi * i / n;
        if (i % 3 == 0)
            c.ArcTo(gePoint3(100 * std::cos(a), 100 * std::sin(a), 0), 0.01);
        else
            c.LineTo(gePoint3(100 * std::cos(a), 100 * std::sin(a), 0));
    }
    c.LineTo(gePoint3(100, 0, 0));
    ASSERT_TRUE(c.IsClosed());
    const auto start = std::chrono::steady_clock::now();
    const double area = c.GetSignedArea();
    // Without cached answers, 1000 rounds of three measures would visit 150 million spans. A
    // repeated area must be the identical double, hence the exact comparison.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(c.GetSignedArea(), area);
        c.BoundingBox2D();
        c.CentreOfGravity();
    }
    EXPECT_TRUE(c.IsPointInside(gePoint2(1, 1)));
    EXPECT_NEAR(area, gePi * 10000, 1.0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10.0);
}
