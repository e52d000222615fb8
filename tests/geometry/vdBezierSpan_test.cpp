// The Bezier span: control-point repair, polygonizing by halving, the nearest point, splits and records.
#include "geometry/vdBezierSpan.h"
#include "platform/fw/fwException.h"
#include "vdTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using namespace vdtest;

namespace {

std::vector<gePoint3> PolygonOf(const vdSpan& s, double tol)
{
    struct Walk
    {
        std::vector<gePoint3> points;
        std::vector<int> kinds;
        static bool Add(const gePoint3& p, int kind, const vdSpan*, int, void* user)
        {
            static_cast<Walk*>(user)->points.push_back(p);
            static_cast<Walk*>(user)->kinds.push_back(kind);
            return true;
        }
    } walk;
    s.Polygonize(Walk::Add, &walk, false, tol);
    return walk.points;
}

// The largest distance of the curve from the chords of its polygon, sampled densely.
double WorstDeviation(const vdBezierSpan& b, const std::vector<gePoint3>& pts)
{
    // The result is a lower bound, since only sampled points are measured. The z values are set to
    // 0 because the ends of a span may differ in height, which would add to the distance. With
    // fewer than two polygon points best stays at DBL_MAX and the tolerance check fails.
    double worst = 0.0;
    for (int k = 0; k <= 2000; ++k) {
        const gePoint2 q = b.PointAtParameter(k / 2000.0);
        double best = DBL_MAX;
        for (size_t i = 1; i < pts.size(); ++i) {
            const gePoint3 c =
                ClosestPointOnSegment(gePoint3(pts[i - 1].XY(), 0), gePoint3(pts[i].XY(), 0), gePoint3(q, 0));
            best = std::min(best, DistBetweenPointsSq(c.XY(), q));
        }
        worst = std::max(worst, std::sqrt(best));
    }
    return worst;
}

// The chord is 10 long and lies on the x axis, so 1 % of it is 0.1 and 30 % is 3. The different z
// values show which end a point took its z from.
const gePoint3 kS(0, 0, 1);
const gePoint3 kE(10, 0, 2);

} // namespace

TEST(vdBezierSpanTest, ControlPointRepair)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        gePoint2 cp1, cp2;
        double x1, y1, x2, y2;
    };
    // One bad coordinate is enough to replace the whole point, as (DBL_MAX, 1) and (0, nan) show.
    // Replacements lie on the chord, each measured from the point's own end: 0.1 and 3 for the
    // first, 9.9 and 7 for the second.
    const Case cases[] = {
        {{0, 0}, {10, 0}, 0.1, 0, 9.9, 0},                  // on their own ends: 1 % in
        {{DBL_MAX, DBL_MAX}, {DBL_MAX, 1}, 0.1, 0, 9.9, 0}, // unset: 1 % in
        {{inf, 0}, {0, nan}, 3, 0, 7, 0},                   // not finite: 30 % in
        {{2, 3}, {8, -3}, 2, 3, 8, -3},                     // usable: kept
        {{10, 0}, {0, 0}, 10, 0, 0, 0},                     // on the other end: kept
    };
    for (const Case& c : cases) {
        vdBezierSpan b(kS, kE, c.cp1, c.cp2);
        EXPECT_EQ(b.Type(), Bezier);
        EXPECT_NEAR(b.ControlPoint1().x, c.x1, 1e-12);
        EXPECT_NEAR(b.ControlPoint1().y, c.y1, 1e-12);
        EXPECT_NEAR(b.ControlPoint2().x, c.x2, 1e-12);
        EXPECT_NEAR(b.ControlPoint2().y, c.y2, 1e-12);
    }
    // A curve whose ends coincide keeps usable control points, and puts unusable ones on its ends.
    vdBezierSpan loop(kS, gePoint3(0, 0, 1), gePoint2(inf, 0), gePoint2(DBL_MAX, DBL_MAX));
    EXPECT_EQ(loop.ControlPoint1().x, 0.0);
    EXPECT_EQ(loop.ControlPoint2().x, 0.0);
    // The first control point sits on its own end, which would be moved 1 % in on an open curve.
    // Without a chord there is nowhere to move it, so it stays.
    vdBezierSpan loop2(kS, gePoint3(0, 0, 1), gePoint2(0, 0), gePoint2(3, 3));
    EXPECT_EQ(loop2.ControlPoint1().x, 0.0);
    EXPECT_EQ(loop2.ControlPoint2().x, 3.0);
}

// Reading fills the control points from the record rather than from constructor arguments, so the
// same repair has to happen there. The expected values match those of the constructor: unset
// points go 1 % in, infinite ones 30 %.
TEST(vdBezierSpanTest, RepairAfterReading)
{
    struct Case
    {
        double c;
        double x1, x2;
    };
    const Case cases[] = {{DBL_MAX, 0.1, 9.9}, {std::numeric_limits<double>::infinity(), 3.0, 7.0}};
    for (const Case& c : cases) {
        RecordBuilder r;
        r.NewClass("vdBezierSpan").Int(2).Int(Bezier).Point(0, 0, 0).Point(10, 0, 0).Int(1);
        r.Double(c.c).Double(c.c).Double(c.c).Double(c.c);
        auto b = LoadObject<vdBezierSpan>(r.bytes);
        ASSERT_TRUE(b);
        EXPECT_NEAR(b->ControlPoint1().x, c.x1, 1e-12);
        EXPECT_NEAR(b->ControlPoint1().y, 0.0, 1e-12);
        EXPECT_NEAR(b->ControlPoint2().x, c.x2, 1e-12);
    }
}

TEST(vdBezierSpanTest, StraightCurveIsItsEnds)
{
    // The repair moves both control points to 0.1 and 9.9 on the chord. The curve still has no
    // height above it, so the first flatness test ends the halving with a single chord.
    vdBezierSpan b(kS, kE, gePoint2(0, 0), gePoint2(10, 0));
    const auto pts = PolygonOf(b, 0.001);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[1].x, 10.0);
}

TEST(vdBezierSpanTest, TinyToleranceStopsAtDepthEleven)
{
    vdBezierSpan b(kS, kE, gePoint2(2, 8), gePoint2(8, -8));
    const auto pts = PolygonOf(b, 1e-12);
    // Ten halvings give 2^10 = 1024 chords, and counting the whole curve as the first level makes
    // eleven. The limit bounds time and memory when a tolerance cannot be met.
    EXPECT_EQ(pts.size(), 1025u); // 1024 chords
}

TEST(vdBezierSpanTest, PolygonProtocolAndTolerance)
{
    vdBezierSpan b(kS, kE, gePoint2(3, 6), gePoint2(7, -2));
    struct Walk
    {
        std::vector<int> kinds;
        std::vector<double> z;
        static bool Add(const gePoint3& p, int kind, const vdSpan*, int piece, void* user)
        {
            EXPECT_EQ(piece, NormalLine);
            static_cast<Walk*>(user)->kinds.push_back(kind);
            static_cast<Walk*>(user)->z.push_back(p.z);
            return true;
        }
    } walk;
    EXPECT_TRUE(b.Polygonize(Walk::Add, &walk, true, 0.01)); // endsOnly is ignored
    ASSERT_GT(walk.kinds.size(), 2u);
    EXPECT_EQ(walk.kinds.front(), 0);
    EXPECT_EQ(walk.kinds.back(), 2);
    EXPECT_EQ(walk.z.front(), 1.0);
    // The loop starts at 1 because the start point keeps its own z of 1; every later point already
    // has the end's 2. Arc spans do the opposite and give inner points the start's z.
    for (size_t i = 1; i < walk.z.size(); ++i)
        EXPECT_EQ(walk.z[i], 2.0); // inner points carry the end's z
    for (double tol : {0.1, 0.01, 0.001}) {
        const auto pts = PolygonOf(b, tol);
        EXPECT_LE(WorstDeviation(b, pts), tol) << tol;
    }
    // As with arcs, a zero tolerance yields no points rather than the finest polygon.
    EXPECT_TRUE(PolygonOf(b, 0.0).empty());
}

TEST(vdBezierSpanTest, ClosedLoopPolygonizesAsALoop)
{
    // Ends that coincide leave no chord: flatness is measured from the start, so the loop is polygonized
    // like any curve rather than to 1024 chords or to nothing.
    vdBezierSpan loop(gePoint3(0, 0, 0), gePoint3(0, 0, 0), gePoint2(10, 10), gePoint2(-10, 10));
    const auto pts = PolygonOf(loop, 0.01);
    EXPECT_GT(pts.size(), 8u);
    EXPECT_LT(pts.size(), 400u);
    // The loop climbs to y = 7.5 at t = 0.5, so a polygon made of just the two coincident ends
    // would be off by at least that much.
    EXPECT_LE(WorstDeviation(loop, pts), 0.01);
    vdBezierSpan dot(gePoint3(0, 0, 0), gePoint3(0, 0, 0), gePoint2(0, 0), gePoint2(0, 0));
    // A curve that is a single point still delivers its start and its end, so a receiver can rely
    // on getting both.
    EXPECT_EQ(PolygonOf(dot, 0.01).size(), 2u);
}

TEST(vdBezierSpanTest, NearestPoint)
{
    vdBezierSpan b(gePoint3(0, 0, 0), gePoint3(10, 0, 0), gePoint2(2, 5), gePoint2(8, 5));
    double t = -1;
    gePoint2 q;
    // Beyond the end of the open curve: the end, parameter 1.
    b.ClosestDistSq(gePoint2(14, -1), &t, &q, 0.01);
    // At the end the curve is heading along (6, -15) and the query lies at (4, -1) from there. The
    // product 24 + 15 is positive, so the distance is still falling at t = 1. The nearest point is
    // therefore the end itself, not a place where the distance has a zero slope.
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(q.x, 10.0);
    // The start itself: parameter 0.
    EXPECT_EQ(b.ClosestDistSq(gePoint2(0, 0), &t, &q, 0.01), 0.0);
    EXPECT_EQ(t, 0.0);
    // Above the middle: the symmetric curve's top at t = 0.5.
    const double d = b.ClosestDistSq(gePoint2(5, 10), &t, &q, 0.01);
    EXPECT_NEAR(t, 0.5, 1e-9);
    // At t = 0.5 each control point has weight 3/8, so y is 2 * 3/8 * 5 = 3.75, and the query at y
    // = 10 is 6.25 away.
    EXPECT_NEAR(q.y, 3.75, 1e-9);
    EXPECT_NEAR(d, 6.25 * 6.25, 1e-9);
}

TEST(vdBezierSpanTest, NearestPointAgreesWithDenseSampling)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-5.0, 15.0);
    // The control points make the curve run right, back left and right again. A query may then
    // have several local minima, and a search that settles for the first one would disagree with
    // the samples.
    vdBezierSpan b(gePoint3(0, 0, 0), gePoint3(10, 2, 0), gePoint2(12, 9), gePoint2(-3, 7));
    for (int i = 0; i < 200; ++i) {
        const gePoint2 p(u(rng), u(rng));
        double best = DBL_MAX;
        for (int k = 0; k <= 20000; ++k)
            best = std::min(best, DistBetweenPointsSq(p, b.PointAtParameter(k / 20000.0)));
        double t = -1;
        gePoint2 q;
        const double d = b.ClosestDistSq(p, &t, &q, 0.01);
        EXPECT_NEAR(std::sqrt(d), std::sqrt(best), 1e-3) << p.x << " " << p.y;
        const gePoint2 at = b.PointAtParameter(t);
        EXPECT_NEAR(at.x, q.x, 1e-12);
    }
}

TEST(vdBezierSpanTest, ReverseAndControlPointIndices)
{
    vdBezierSpan b(kS, kE, gePoint2(2, 3), gePoint2(7, -4));
    const gePoint2 at = b.PointAtParameter(0.3);
    ASSERT_TRUE(b.Reverse());
    EXPECT_EQ(b.ControlPoint1().x, 7.0);
    // Reversal swaps the ends and the control points, so parameter t becomes 1 - t and the point
    // once at 0.3 is now at 0.7.
    const gePoint2 back = b.PointAtParameter(0.7);
    EXPECT_NEAR(back.x, at.x, 1e-12);
    EXPECT_NEAR(back.y, at.y, 1e-12);
    EXPECT_EQ(b.NumberOfControlPoints(), 2);
    EXPECT_TRUE(b.IsFreeform());
    EXPECT_EQ(b.GetControlPointPosition(0).x, 7.0);
    EXPECT_EQ(b.GetControlPointPosition(5).x, 2.0); // any other index: the second
    // Reading with an unknown index is tolerated, moving with one is refused, so a wrong index
    // cannot change the curve.
    EXPECT_FALSE(b.MoveControlPoint(5, gePoint2(1, 1)));
    // After the reversal the curve ends at (0, 0). The point dropped there is moved 1 % of the
    // chord back towards the start at x = 10, which gives 0.1.
    EXPECT_TRUE(b.MoveControlPoint(1, gePoint2(0, 0))); // onto the end: repaired
    EXPECT_NEAR(b.ControlPoint2().x, 0.1, 1e-12);
}

TEST(vdBezierSpanTest, Vectors)
{
    vdBezierSpan b(kS, kE, gePoint2(0, 4), gePoint2(7, 3));
    // Without normalising, the vector is the plain leg from the start to the first control point,
    // not the derivative, which would be three times as long. The end vector is the leg from the
    // second control point to the end: (10 - 7, 0 - 3) = (3, -3), of length sqrt(18).
    const geVector2 s = b.StartVector(false);
    EXPECT_EQ(s.x, 0.0);
    EXPECT_EQ(s.y, 4.0);
    const geVector2 e = b.EndVector(true);
    EXPECT_NEAR(e.x, 3.0 / std::sqrt(18.0), 1e-15);
    EXPECT_NEAR(e.y, -3.0 / std::sqrt(18.0), 1e-15);
    vdBezierSpan point(kS, kS, gePoint2(0, 0), gePoint2(0, 0));
    // All four points coincide, so no leg has a direction and the x axis is returned instead.
    EXPECT_EQ(point.StartVector(true).x, 1.0);
    EXPECT_EQ(point.EndVector(true).x, 1.0);
}

TEST(vdBezierSpanTest, SplitAtTheMiddle)
{
    vdBezierSpan b(gePoint3(0, 0, 3), gePoint3(10, 0, 5), gePoint2(2, 6), gePoint2(9, 6));
    vdSpan* first = nullptr;
    vdSpan* second = nullptr;
    ASSERT_TRUE(b.SplitAtParameter(0.5, &first, &second));
    std::unique_ptr<vdSpan> f(first), s(second);
    auto* bf = fwDynamicCast<vdBezierSpan>(f.get());
    auto* bs = fwDynamicCast<vdBezierSpan>(s.get());
    ASSERT_TRUE(bf && bs);
    const gePoint2 mid = b.PointAtParameter(0.5);
    EXPECT_NEAR(bf->EndPoint3D().x, mid.x, 1e-12);
    EXPECT_NEAR(bs->StartPoint3D().y, mid.y, 1e-12);
    // The outer control points are the mid points of the legs of the control polygon.
    EXPECT_NEAR(bf->ControlPoint1().x, 1.0, 1e-12);
    // The leg from (0, 0) to (2, 6) has its middle at (1, 3), the one from (9, 6) to (10, 0) at
    // (9.5, 3). The split point itself is (5.375, 4.5).
    EXPECT_NEAR(bf->ControlPoint1().y, 3.0, 1e-12);
    EXPECT_NEAR(bs->ControlPoint2().x, 9.5, 1e-12);
    EXPECT_NEAR(bs->ControlPoint2().y, 3.0, 1e-12);
    // Every end of both pieces takes the start's z.
    EXPECT_EQ(bf->EndPoint3D().z, 3.0);
    EXPECT_EQ(bs->EndPoint3D().z, 3.0);
    // The pieces trace the curve.
    for (int k = 0; k <= 10; ++k) {
        const double t = k / 10.0;
        // Each piece runs over its own 0..1, so t on the first piece is t / 2 on the whole curve
        // and t on the second is 0.5 + t / 2.
        EXPECT_NEAR(bf->PointAtParameter(t).x, b.PointAtParameter(t / 2).x, 1e-12);
        EXPECT_NEAR(bs->PointAtParameter(t).y, b.PointAtParameter(0.5 + t / 2).y, 1e-12);
    }
    // A parameter before the start still succeeds but leaves the first piece null, so callers must
    // check each pointer. Reusing the variables loses nothing, as f and s already own the earlier
    // pieces.
    ASSERT_TRUE(b.SplitAtParameter(-1, &first, &second));
    EXPECT_EQ(first, nullptr);
    delete second;
}

TEST(vdBezierSpanTest, TransformMovesControlPoints)
{
    vdBezierSpan b(kS, kE, gePoint2(2, 3), gePoint2(7, -4));
    // A quarter turn maps (x, y) to (-y, x), so (2, 3) goes to (-3, 2) and the end (10, 0) to (0,
    // 10). Moving the ends alone would change the shape. The rotation is planar and leaves z as it
    // was.
    b.Transform(RotationMatrix2D(gePoint2(0, 0), 90));
    EXPECT_NEAR(b.ControlPoint1().x, -3.0, 1e-12);
    EXPECT_NEAR(b.ControlPoint1().y, 2.0, 1e-12);
    EXPECT_NEAR(b.EndPoint3D().y, 10.0, 1e-12);
    EXPECT_EQ(b.EndPoint3D().z, 2.0);
}

TEST(vdBezierSpanTest, Flatness)
{
    const geBezier2 straight{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    EXPECT_EQ(straight.GetFlatness(1e-6), 0.0);
    const geBezier2 bent{{0, 0}, {1, 2}, {2, -1}, {3, 0}};
    // The control points lie 2 and 1 away from the chord, and the result is the larger distance
    // squared, 4. A value under the limit passed in is reported as 0, which is why the limit of 5
    // gives 0 below.
    EXPECT_NEAR(bent.GetFlatness(1e-6), 4.0, 1e-12);
    EXPECT_EQ(bent.GetFlatness(5.0), 0.0);
    geBezier2 a, b;
    bent.Split(a, b);
    EXPECT_EQ(a.p0.x, 0.0);
    EXPECT_EQ(b.p3.x, 3.0);
    // The halves share their joint exactly, so repeated halving leaves no gaps in the polygon.
    EXPECT_EQ(a.p3.x, b.p0.x);
}

TEST(vdBezierSpanTest, BadInputGivesDefinedAnswers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::unique_ptr<vdBezierSpan>> curves;
    curves.emplace_back(new vdBezierSpan(gePoint3(nan, 0, 0), kE, gePoint2(1, 1), gePoint2(2, 2)));
    curves.emplace_back(new vdBezierSpan(kS, gePoint3(inf, 0, 0), gePoint2(1, 1), gePoint2(2, 2)));
    curves.emplace_back(new vdBezierSpan(kS, kE, gePoint2(5, 5), gePoint2(5, 5))); // coincident control points
    // Squares of coordinates near 1e300 overflow to infinity, so flatness and distances stop being
    // usable numbers here. The depth limit still has to end the halving, which the bound of 1025
    // points checks.
    curves.emplace_back(new vdBezierSpan(kS, gePoint3(1e300, -1e300, 0), gePoint2(-1e300, 1e300), gePoint2(1, 1)));
    for (const auto& b : curves) {
        const auto pts = PolygonOf(*b, 0.01);
        EXPECT_LE(pts.size(), 1025u);
        b->ClosestDistSq(gePoint2(1, 2), nullptr, nullptr, 0.01);
        // The query point can be bad as well as the curve, and the search must still finish. Null
        // output pointers are allowed when only the distance is wanted.
        b->ClosestDistSq(gePoint2(nan, 2), nullptr, nullptr, 0.01);
        b->GetLength(0.01);
    }
}
