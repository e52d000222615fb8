// The arc span: the bulge and what derives from it, polygonizing within the tolerance, closest points, control
// point moves, splits and bad input.
#include "geometry/vdArcSpan.h"
#include "geometry/vdGeomUtils.h"
#include "vdTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using namespace vdtest;

namespace {

// The chord is 2 long, so half of it is 1 and a bulge reads directly as the sagitta. A positive
// bulge runs anticlockwise and lies below this chord: the mid point is at y = -bulge.
const gePoint3 kLeft(-1.0, 0.0, 0.0);
const gePoint3 kRight(1.0, 0.0, 0.0);

// Gathers what Polygonize delivers to its callback. The callback is a plain function, so the
// collector travels through the user pointer. The return value of Polygonize is dropped; a refused
// tolerance shows up as an empty vector instead.
std::vector<gePoint3> PolygonOf(const vdSpan& s, double tol, bool endsOnly = false)
{
    struct Walk
    {
        std::vector<gePoint3> points;
        static bool Add(const gePoint3& p, int, const vdSpan*, int, void* user)
        {
            static_cast<Walk*>(user)->points.push_back(p);
            return true;
        }
    } walk;
    s.Polygonize(Walk::Add, &walk, endsOnly, tol);
    return walk.points;
}

// The largest distance between the arc and the chords of its polygon: the sagitta over each chord's angle.
double WorstChordError(const vdArcSpan& arc, const std::vector<gePoint3>& pts)
{
    gePoint3 c;
    const double r = arc.RadiusAndCentre(&c);
    double worst = 0.0;
    for (size_t i = 1; i < pts.size(); ++i) {
        const double chord = std::sqrt(DistBetweenPointsSq(pts[i - 1].XY(), pts[i].XY()));
        // Half the chord and the distance from centre to chord form a right triangle with r: for r
        // = 1 and a chord of 1.2 the distance is 0.8 and the sagitta 0.2. The max keeps rounding
        // from handing sqrt a negative number when the chord is a full diameter. The formula holds
        // for pieces of up to half a circle.
        const double sagitta = r - std::sqrt(std::max(0.0, r * r - chord * chord / 4.0));
        worst = std::max(worst, sagitta);
    }
    return worst;
}

} // namespace

TEST(vdArcSpanTest, DerivedQuantities)
{
    struct Case
    {
        double bulge;
        double midX, midY, centreX, centreY, radius, sweep;
        bool ccw;
    };
    // With half a chord of 1 the radius is (1 + b * b) / (2 * |b|) and the centre lies radius
    // minus |b| from the chord, on the side away from the arc. For 0.5 that gives 1.25 and 0.75,
    // and the sweep 4 atan(0.5) is about 1.854 rad. A zero bulge counts as clockwise and reports a
    // sweep of pi.
    const Case cases[] = {
        {1.0, 0.0, -1.0, 0.0, 0.0, 1.0, gePi, true},
        {-1.0, 0.0, 1.0, 0.0, 0.0, 1.0, gePi, false},
        {0.5, 0.0, -0.5, 0.0, 0.75, 1.25, 4.0 * std::atan(0.5), true},
        {-0.5, 0.0, 0.5, 0.0, -0.75, 1.25, 4.0 * std::atan(0.5), false},
        {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, gePi, false}, // a straight arc: radius 0, centre on the chord
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bulge);
        // The ends have different z, 2 and 5, so the checks below can tell which end a derived
        // point took its z from.
        vdArcSpan a(gePoint3(-1, 0, 2), gePoint3(1, 0, 5), c.bulge);
        const gePoint3 m = a.ArcMidPoint();
        EXPECT_NEAR(m.x, c.midX, 1e-15);
        EXPECT_NEAR(m.y, c.midY, 1e-15);
        EXPECT_EQ(m.z, 2.0); // derived points take the start's z
        gePoint3 centre;
        double radius = -1.0;
        const double sweep = a.CalculateArcAngleInRadians(&radius, &centre);
        EXPECT_NEAR(centre.x, c.centreX, 1e-15);
        EXPECT_NEAR(centre.y, c.centreY, 1e-15);
        EXPECT_EQ(centre.z, 2.0);
        EXPECT_NEAR(radius, c.radius, 1e-15);
        EXPECT_NEAR(sweep, c.sweep, 1e-12);
        EXPECT_EQ(a.IsCCW(), c.ccw);
        EXPECT_EQ(a.IsCW(), !c.ccw);
        EXPECT_NEAR(a.GetSagittaSq(), c.bulge * c.bulge, 1e-15);
    }
}

// The constructor limits the bulge to -1..1, which is at most a half circle, and turns NaN into 0.
// SetBulge stores its value as given, so code that reads a bulge back cannot count on that range.
TEST(vdArcSpanTest, BulgeClampAndSetter)
{
    vdArcSpan a(kLeft, kRight, 3.0);
    EXPECT_EQ(a.Bulge(), 1.0);
    vdArcSpan b(kLeft, kRight, -7.0, LeadInArc);
    EXPECT_EQ(b.Bulge(), -1.0);
    EXPECT_EQ(b.Type(), LeadInArc);
    a.SetBulge(3.0);
    EXPECT_EQ(a.Bulge(), 3.0);
    vdArcSpan n(kLeft, kRight, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(n.Bulge(), 0.0);
}

TEST(vdArcSpanTest, PointAtParameterIsRational)
{
    vdArcSpan a(kLeft, kRight, 1.0);
    // The parameter is not proportional to the angle. On a half circle the angle from the start is
    // 2 atan(t / (1 - t)): t = 0.25 gives 2 atan(1/3), about 36.9 degrees, hence (-0.8, -0.6).
    // Equal angles would give 45 degrees and (-0.707, -0.707).
    const gePoint2 q = a.PointAtParameter(0.25);
    EXPECT_NEAR(q.x, -0.8, 1e-15);
    EXPECT_NEAR(q.y, -0.6, 1e-15);
    // Parameters outside 0..1 are clamped to the ends, not extrapolated along the circle.
    EXPECT_EQ(a.PointAtParameter(-1.0).x, -1.0);
    EXPECT_EQ(a.PointAtParameter(2.0).x, 1.0);
    EXPECT_NEAR(a.PointAtParameter(0.5).y, -1.0, 1e-15);
    // Every point lies on the circle.
    for (double bulge : {1.0, 0.3, -0.8}) {
        vdArcSpan s(gePoint3(0.5, 2, 0), gePoint3(3, -1, 0), bulge);
        gePoint3 c;
        const double r = s.RadiusAndCentre(&c);
        for (int k = 0; k <= 20; ++k) {
            const gePoint2 p = s.PointAtParameter(k / 20.0);
            EXPECT_NEAR(std::sqrt(DistBetweenPointsSq(p, c.XY())), r, 1e-12);
        }
    }
}

TEST(vdArcSpanTest, PolygonPieceCounts)
{
    vdArcSpan a(kLeft, kRight, 1.0);
    struct Case
    {
        double tol;
        size_t points;
    };
    // 2 acos(0.999) = 0.0895 rad: 36 pieces; tol 0.01: the step is pi / 20 (2 acos(0.99) is larger), 20 pieces.
    const Case cases[] = {{0.001, 37}, {0.01, 21}, {2.0, 2}, {1.0, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tol);
        const auto pts = PolygonOf(a, c.tol);
        EXPECT_EQ(pts.size(), c.points);
    }
    // A zero or negative tolerance delivers no points at all, not even the two ends.
    EXPECT_TRUE(PolygonOf(a, 0.0).empty());
    EXPECT_TRUE(PolygonOf(a, -1.0).empty());
}

TEST(vdArcSpanTest, PolygonChordsKeepTheTolerance)
{
    // The pieces lie at equal angles, so no chord strays farther from the arc than the tolerance (equal
    // parameter steps would reach 1.5 times the tolerance in the middle of a half circle).
    for (double bulge : {1.0, -1.0, 0.5, 0.05, -0.9}) {
        for (double tol : {0.001, 0.0001, 0.05}) {
            vdArcSpan a(gePoint3(-3, 1, 0), gePoint3(4, 2, 0), bulge);
            const auto pts = PolygonOf(a, tol);
            ASSERT_GE(pts.size(), 2u);
            // The step is chosen to use nearly the whole tolerance, so rounding in the
            // trigonometry may carry the measured sagitta just past it. The factor allows for that
            // and nothing more.
            EXPECT_LE(WorstChordError(a, pts), tol * (1 + 1e-9)) << bulge << " " << tol;
            gePoint3 c;
            const double r = a.RadiusAndCentre(&c);
            for (const gePoint3& p : pts)
                EXPECT_NEAR(std::sqrt(DistBetweenPointsSq(p.XY(), c.XY())), r, 1e-9);
            // The ends are compared exactly: they must be the stored points, because a value
            // recomputed from centre and angle would leave tiny gaps between neighbouring spans.
            EXPECT_EQ(pts.front().x, -3.0);
            EXPECT_EQ(pts.back().x, 4.0);
        }
    }
}

// The callback contract: kind 0 marks the first point, 1 an inner point and 2 the last. With
// endsOnly the piece argument carries the span's own type; when chords are delivered it is
// NormalLine, since each piece is then a straight line.
TEST(vdArcSpanTest, PolygonProtocol)
{
    vdArcSpan a(kLeft, gePoint3(1, 0, 3), 1.0, LeadOutArc);
    struct Walk
    {
        std::vector<int> kinds, pieces;
        std::vector<double> z;
        int stopAt = -1;
        static bool Add(const gePoint3& p, int kind, const vdSpan*, int piece, void* user)
        {
            auto* w = static_cast<Walk*>(user);
            w->kinds.push_back(kind);
            w->pieces.push_back(piece);
            w->z.push_back(p.z);
            // The index of the call just recorded is compared with stopAt. The default of -1
            // matches no index, so the walk runs to its end. With stopAt = 3 the fourth call
            // returns false, which ends the walk with four records and makes Polygonize return
            // false.
            return int(w->kinds.size()) - 1 != w->stopAt;
        }
    };
    Walk ends;
    EXPECT_TRUE(a.Polygonize(Walk::Add, &ends, true, 0.01));
    EXPECT_EQ(ends.kinds, (std::vector<int>{0, 2}));
    EXPECT_EQ(ends.pieces, (std::vector<int>{LeadOutArc, LeadOutArc}));
    Walk chords;
    EXPECT_TRUE(a.Polygonize(Walk::Add, &chords, false, 0.01));
    EXPECT_EQ(chords.kinds.front(), 0);
    EXPECT_EQ(chords.kinds.back(), 2);
    for (size_t i = 1; i + 1 < chords.kinds.size(); ++i) {
        EXPECT_EQ(chords.kinds[i], 1);
        EXPECT_EQ(chords.z[i], 0.0); // inner points take the start's z
    }
    for (int piece : chords.pieces)
        EXPECT_EQ(piece, NormalLine);
    Walk stopped;
    stopped.stopAt = 3;
    EXPECT_FALSE(a.Polygonize(Walk::Add, &stopped, false, 0.01));
    EXPECT_EQ(stopped.kinds.size(), 4u);
}

TEST(vdArcSpanTest, LengthApproachesTheArc)
{
    vdArcSpan a(kLeft, kRight, 1.0);
    EXPECT_NEAR(a.GetLength(0.0001), gePi, 1e-3);
    // Inscribed chords are shorter than their arc, so the strict comparison tells a chord sum from
    // the exact value pi. By the step rule above, a tolerance of 0.0001 takes 112 chords, which
    // fall short by about 1e-4.
    EXPECT_LT(a.GetLength(0.0001), gePi);
}

TEST(vdArcSpanTest, ReverseKeepsTheCurve)
{
    vdArcSpan a(gePoint3(0, 0, 0), gePoint3(2, 1, 0), 0.6);
    const gePoint3 mid = a.ArcMidPoint();
    // Reversing has to swap the ends and negate the bulge together. Here the mid point is (1.3,
    // -0.1); swapping the ends alone would throw the arc to the other side of the chord, with its
    // mid point at (0.7, 1.1).
    ASSERT_TRUE(a.Reverse());
    EXPECT_EQ(a.Bulge(), -0.6);
    EXPECT_TRUE(a.IsCW());
    EXPECT_EQ(a.StartPoint3D().x, 2.0);
    EXPECT_NEAR(a.ArcMidPoint().x, mid.x, 1e-15);
    EXPECT_NEAR(a.ArcMidPoint().y, mid.y, 1e-15);
}

TEST(vdArcSpanTest, MoveControlPointFitsTheArc)
{
    struct Case
    {
        gePoint2 p;
        double bulge;
    };
    // The new arc passes through both ends and p, as long as that takes no more than a half
    // circle; beyond it the bulge stops at 1 or -1. The sign follows the side of the chord on
    // which p lies.
    const Case cases[] = {
        {{0, -1}, 1.0},   // on the half circle below: anticlockwise
        {{0, 1}, -1.0},   // above: clockwise
        {{0, -5}, 1.0},   // farther than half the chord: a half circle on p's side
        {{0.3, 4}, -1.0}, //
        {{0.5, 0}, 0.0},  // on the chord: straight
        {{0, -0.5}, 0.5}, // the bulge-0.5 arc's mid point
        {{0, 0.5}, -0.5}, //
    };
    for (const Case& c : cases) {
        // A fresh straight arc for each case, so the result can depend only on p and not on the
        // bulge left by the case before.
        vdArcSpan a(kLeft, kRight, 0.0);
        EXPECT_TRUE(a.MoveControlPoint(0, c.p));
        EXPECT_NEAR(a.Bulge(), c.bulge, 1e-12) << c.p.x << " " << c.p.y;
    }
    vdArcSpan a(kLeft, kRight, 0.2);
    // Index 0 is the sole control point. Another index is refused and leaves the bulge as it was,
    // and asking for its position gives an unset point.
    EXPECT_FALSE(a.MoveControlPoint(1, gePoint2(0, 1)));
    EXPECT_EQ(a.Bulge(), 0.2);
    EXPECT_EQ(a.NumberOfControlPoints(), 1);
    EXPECT_NEAR(a.GetControlPointPosition(0).y, -0.2, 1e-15);
    EXPECT_TRUE(a.GetControlPointPosition(1).IsInvalid());
    // The through-point constructor.
    vdArcSpan through(kLeft, kRight, gePoint2(0, 1));
    EXPECT_NEAR(through.Bulge(), -1.0, 1e-12);
}

TEST(vdArcSpanTest, BulgeFromCentre)
{
    // With the centre on the chord both half circles fit, and only the flag can choose between
    // them: true gives anticlockwise.
    vdArcSpan half(kLeft, kRight, gePoint3(0, 0, 0), true);
    EXPECT_EQ(half.Bulge(), 1.0);
    vdArcSpan halfCw(kLeft, kRight, gePoint3(0, 0, 0), false);
    EXPECT_EQ(halfCw.Bulge(), -1.0);
    // The centre decides the side: the shorter arc about it.
    vdArcSpan above(kLeft, kRight, gePoint3(0, 0.75, 0), false);
    // The flag was false, yet the bulge is positive. The radius is 1.25 and the centre 0.75 above
    // the chord, so the shorter arc reaches 1.25 - 0.75 = 0.5 below it, which is anticlockwise.
    // Off the chord the flag has no say.
    EXPECT_NEAR(above.Bulge(), 0.5, 1e-12);
    vdArcSpan below(kLeft, kRight, gePoint3(0, -0.75, 0), true);
    EXPECT_NEAR(below.Bulge(), -0.5, 1e-12);
}

TEST(vdArcSpanTest, FreeBulgeFunctions)
{
    gePoint3 c;
    EXPECT_NEAR(ArcRadiusAndCentreFromBulge(kLeft, kRight, 0.5, &c), 1.25, 1e-15);
    EXPECT_NEAR(c.y, 0.75, 1e-15);
    // Coincident ends have no chord to measure from. The mid point then comes back unset, and the
    // bulge from a mid point, tested below, comes back as 0.
    EXPECT_TRUE(ArcMidPointFromBulge(kLeft, kLeft, 1.0).IsInvalid());
    EXPECT_NEAR(ArcMidPointFromBulge(kLeft, kRight, 1.0).y, -1.0, 1e-15);
    EXPECT_NEAR(ArcBulgeFromMidPoint(kLeft, kRight, gePoint2(0, -3)), 3.0, 1e-15); // not clamped
    EXPECT_EQ(ArcBulgeFromMidPoint(kLeft, kLeft, gePoint2(0, -3)), 0.0);
    // A radius this close to zero cannot define an arc and gives a straight one instead of a
    // division by almost nothing. For usable radii the sign picks the direction: 1 and -1 about
    // the same centre give opposite half circles.
    EXPECT_EQ(ArcBulgeFromRadiusAndCentre(kLeft, kRight, 1e-25, gePoint2(0, 0)), 0.0);
    EXPECT_EQ(ArcBulgeFromRadiusAndCentre(kLeft, kRight, 1.0, gePoint2(0, 0)), 1.0);
    EXPECT_EQ(ArcBulgeFromRadiusAndCentre(kLeft, kRight, -1.0, gePoint2(0, 0)), -1.0);
    // The shorter arc reaches 1.25 - 0.75 = 0.5 from the chord. The longer one reaches 0.75 + 1.25
    // = 2 on the other side, which would be a bulge of -2 before the clamp.
    EXPECT_NEAR(ArcBulgeFromRadiusAndCentre(kLeft, kRight, 1.25, gePoint2(0, 0.75)), 0.5, 1e-12);
    // The longer arc is asked for with a negative radius: it runs over the far side of the centre (here
    // clockwise, above the chord) and the clamp makes it a half circle.
    EXPECT_EQ(ArcBulgeFromRadiusAndCentre(kLeft, kRight, -1.25, gePoint2(0, 0.75)), -1.0);
}

TEST(vdArcSpanTest, ClosestPointTable)
{
    vdArcSpan a(kLeft, kRight, 1.0); // the lower half circle
    struct Case
    {
        gePoint2 p;
        double x, y, distSq, param;
    };
    const double s = std::sqrt(0.5);
    // From the centre every point of the arc is equally near, so the mid point is the agreed
    // answer. For points outside the sweep the distance is taken to the end: (-3, 0.5) to (-1, 0)
    // gives 4 + 0.25 = 4.25.
    const Case cases[] = {
        {{0, 0}, 0, -1, 1.0, 0.5},           // the centre: the mid point, radius squared
        {{0, -3}, 0, -1, 4.0, 0.5},          //
        {{-3, 0.5}, -1, 0, 4.25, 0.0},       // outside the sweep: the nearer end
        {{2, 0.1}, 1, 0, 1.01, 1.0},         //
        {{-2 * s, -2 * s}, -s, -s, 1.0, -1}, // the parameter is checked below
    };
    for (const Case& c : cases) {
        double t = -1;
        gePoint2 q;
        const double d = a.ClosestDistSq(c.p, &t, &q, 0.01);
        EXPECT_NEAR(d, c.distSq, 1e-12);
        EXPECT_NEAR(q.x, c.x, 1e-12);
        EXPECT_NEAR(q.y, c.y, 1e-12);
        // A param of -1 in the table means no value is listed. The last case lies 45 degrees along
        // the arc, where t / (1 - t) = tan(22.5 degrees), so t is about 0.293 and not 0.25.
        if (c.param >= 0) {
            EXPECT_NEAR(t, c.param, 1e-12);
        }
        // The parameter names the closest point itself.
        const gePoint2 at = a.PointAtParameter(t);
        EXPECT_NEAR(at.x, q.x, 1e-9);
        EXPECT_NEAR(at.y, q.y, 1e-9);
    }
}

TEST(vdArcSpanTest, ClosestParameterIsTheTrueOne)
{
    // A bisection on the parameter can pick the wrong half and land up to 0.14 radius away; the parameter
    // found must give back the closest point.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-3.0, 3.0);
    for (double bulge : {1.0, 0.7, 0.4, -0.9, 0.05}) {
        vdArcSpan a(gePoint3(-1.3, 0.2, 0), gePoint3(1.1, -0.4, 0), bulge);
        for (int i = 0; i < 200; ++i) {
            const gePoint2 p(u(rng), u(rng));
            double t = -1;
            gePoint2 q;
            a.ClosestDistSq(p, &t, &q, 0.01);
            // The range is checked first because PointAtParameter clamps: a t of 1.2 would quietly
            // become the end point and could pass the comparison below.
            ASSERT_GE(t, 0.0);
            ASSERT_LE(t, 1.0);
            const gePoint2 at = a.PointAtParameter(t);
            EXPECT_NEAR(std::sqrt(DistBetweenPointsSq(at, q)), 0.0, 1e-9) << bulge;
        }
    }
}

TEST(vdArcSpanTest, ClosestPointAgreesWithDenseSampling)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    vdArcSpan a(gePoint3(-1, 0, 0), gePoint3(0.5, 1.2, 0), -0.8);
    gePoint3 c;
    const double r = a.RadiusAndCentre(&c);
    // The samples are built from centre, radius and start angle rather than from PointAtParameter,
    // so an error there cannot hide itself. One step is about 1.3e-4 along the arc, well inside
    // the 1e-3 allowed below.
    const double phi = a.CalculateArcAngleInRadians(nullptr, nullptr);
    const double a0 = std::atan2(-c.y, -1 - c.x);
    for (int i = 0; i < 100; ++i) {
        const gePoint2 p(u(rng), u(rng));
        double best = DBL_MAX;
        for (int k = 0; k <= 20000; ++k) {
            const double ang = a0 - phi * k / 20000.0; // clockwise
            best = std::min(best, DistBetweenPointsSq(p, gePoint2(c.x + r * std::cos(ang), c.y + r * std::sin(ang))));
        }
        EXPECT_NEAR(std::sqrt(a.ClosestDistSq(p, nullptr, nullptr, 0.01)), std::sqrt(best), 1e-3);
    }
}

TEST(vdArcSpanTest, FlatArcAnswersAsItsChord)
{
    vdArcSpan a(gePoint3(0, 0, 0), gePoint3(0.01, 0, 0), 0.001); // sagitta^2 = 2.5e-11
    double t = 0;
    gePoint2 q;
    // The sagitta is 0.001 * 0.005 = 5e-6. Measured to the true arc, the squared distance would be
    // about 1.00001 and q.y would be -5e-6, so these checks show that the chord was used.
    EXPECT_NEAR(a.ClosestDistSq(gePoint2(0.005, 1), &t, &q, 0.01), 1.0, 1e-15);
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_EQ(q.y, 0.0);
}

TEST(vdArcSpanTest, VectorsAreTangents)
{
    vdArcSpan a(kLeft, kRight, 1.0);
    // The tangent follows the direction of travel: the lower half circle leaves the left end
    // downwards and reaches the right end upwards.
    const geVector2 s = a.StartVector(true);
    EXPECT_NEAR(s.x, 0.0, 1e-15);
    EXPECT_NEAR(s.y, -1.0, 1e-15);
    const geVector2 e = a.EndVector(true);
    EXPECT_NEAR(e.x, 0.0, 1e-15);
    EXPECT_NEAR(e.y, 1.0, 1e-15);
    vdArcSpan cw(kLeft, kRight, -0.5);
    const geVector2 raw = cw.StartVector(false); // the radius vector turned: its length is the radius
    EXPECT_NEAR(std::sqrt(raw.LengthSq()), 1.25, 1e-12);
    EXPECT_GT(raw.y, 0.0);
    vdArcSpan straight(kLeft, kRight, 0.0);
    EXPECT_EQ(straight.StartVector(true).x, 1.0);
    vdArcSpan point(kLeft, kLeft, 0.5);
    // Coincident ends give no direction, so the x axis stands in. Callers that ask for a unit
    // vector get one even here.
    EXPECT_EQ(point.StartVector(true).x, 1.0);
    EXPECT_EQ(point.StartVector(true).y, 0.0);
}

TEST(vdArcSpanTest, SplitKeepsTypeAndCircle)
{
    for (double t : {0.5, 0.2, 0.9}) {
        vdArcSpan a(gePoint3(-2, 1, 4), gePoint3(3, 0.5, 9), 0.8, LeadInArc);
        gePoint3 c;
        const double r = a.RadiusAndCentre(&c);
        vdSpan* first = nullptr;
        vdSpan* second = nullptr;
        ASSERT_TRUE(a.SplitAtParameter(t, &first, &second));
        // The pieces come back as raw pointers that the caller owns; wrapping them at once frees
        // them even when an ASSERT below leaves the test early.
        std::unique_ptr<vdSpan> f(first), s(second);
        for (const vdSpan* piece : {f.get(), s.get()}) {
            auto* arc = fwDynamicCast<vdArcSpan>(piece);
            ASSERT_TRUE(arc);
            EXPECT_EQ(arc->Type(), LeadInArc);
            gePoint3 pc;
            EXPECT_NEAR(arc->RadiusAndCentre(&pc), r, 1e-9);
            EXPECT_NEAR(pc.x, c.x, 1e-9);
            EXPECT_NEAR(pc.y, c.y, 1e-9);
        }
        const gePoint2 p = a.PointAtParameter(t);
        EXPECT_NEAR(f->EndPoint3D().x, p.x, 1e-15);
        EXPECT_EQ(f->EndPoint3D().z, 4.0); // the split point takes the start's z
        EXPECT_EQ(s->EndPoint3D().z, 9.0);
        const double whole = a.CalculateArcAngleInRadians(nullptr, nullptr);
        const double parts = static_cast<vdArcSpan*>(f.get())->CalculateArcAngleInRadians(nullptr, nullptr) +
                             static_cast<vdArcSpan*>(s.get())->CalculateArcAngleInRadians(nullptr, nullptr);
        // Two pieces on the right circle could still overlap or leave a gap. Only the sum of their
        // sweeps shows that together they cover the arc exactly once.
        EXPECT_NEAR(parts, whole, 1e-9);
    }
    // A tiny arc splits into arcs too.
    vdArcSpan tiny(gePoint3(0, 0, 0), gePoint3(1e-4, 0, 0), 0.7);
    vdSpan* first = nullptr;
    vdSpan* second = nullptr;
    ASSERT_TRUE(tiny.SplitAtParameter(0.5, &first, &second));
    std::unique_ptr<vdSpan> f(first), s(second);
    // Half of a sweep of 4 atan(0.7) leaves each piece a bulge of tan(atan(0.7) / 2), about 0.315.
    // A piece that had fallen back to a straight line because of its size would show 0.
    EXPECT_GT(std::fabs(static_cast<vdArcSpan*>(f.get())->Bulge()), 0.1);
}

TEST(vdArcSpanTest, SweepTest)
{
    vdArcSpan a(kLeft, kRight, 1.0);
    const gePoint3 c(0, 0, 0);
    // Both half circles share the same ends and centre, so only the sign of the bulge decides
    // which side is inside the sweep.
    EXPECT_TRUE(a.IsPointInSweep(gePoint3(0, -1, 0), c));
    EXPECT_FALSE(a.IsPointInSweep(gePoint3(0, 1, 0), c));
    vdArcSpan cw(kLeft, kRight, -1.0);
    EXPECT_TRUE(cw.IsPointInSweep(gePoint3(0, 1, 0), c));
    EXPECT_FALSE(cw.IsPointInSweep(gePoint3(0, -1, 0), c));
}

TEST(vdArcSpanTest, SnapPoints)
{
    vdArcSpan a(kLeft, kRight, 0.5);
    // Index 0 is the mid point and 1 the centre. An index past the count is answered with type
    // none and an unset position, so a caller can test the result instead of the index.
    EXPECT_EQ(a.GetNumberOfSnapPoints(), 2);
    vdSnapPoint mid, centre, none;
    a.GetSnapPoint(0, 0.01, &mid);
    a.GetSnapPoint(1, 0.01, &centre);
    a.GetSnapPoint(2, 0.01, &none);
    EXPECT_EQ(mid.type, vdSnapPoint::spanMidPoint);
    EXPECT_NEAR(mid.position.y, -0.5, 1e-15);
    EXPECT_EQ(centre.type, vdSnapPoint::arcCentre);
    EXPECT_NEAR(centre.position.y, 0.75, 1e-15);
    EXPECT_EQ(none.type, vdSnapPoint::none);
    EXPECT_TRUE(none.position.IsInvalid());
}

TEST(vdArcSpanTest, BadInputGivesDefinedAnswers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::unique_ptr<vdArcSpan>> arcs;
    arcs.emplace_back(new vdArcSpan(gePoint3(nan, 0, 0), kRight, 0.5));
    arcs.emplace_back(new vdArcSpan(gePoint3(inf, 0, 0), kRight, 0.5));
    arcs.emplace_back(new vdArcSpan(kLeft, kLeft, 1.0));                           // zero chord
    arcs.emplace_back(new vdArcSpan(kLeft, gePoint3(1e300, 1e300, 0), 1.0));       // overflow
    arcs.emplace_back(new vdArcSpan(kLeft, kRight, 1e-320));                       // radius beyond the doubles
    // With a radius of 5e5 and a tolerance of 1e-9 the step rule alone would ask for about 25
    // million pieces. This is the case that needs the limit on the piece count.
    arcs.emplace_back(new vdArcSpan(gePoint3(0, 0, 0), gePoint3(1e6, 0, 0), 1.0)); // many pieces
    auto* huge = new vdArcSpan(kLeft, kRight, 0.0);
    // The constructor would clamp this value to 1, so it has to go in through the setter.
    huge->SetBulge(1e12);
    arcs.emplace_back(huge);
    for (const auto& a : arcs) {
        const auto pts = PolygonOf(*a, 1e-9);
        EXPECT_GE(pts.size(), 2u);
        EXPECT_LE(pts.size(), size_t(vdArcSpan::kMaxPolygonPieces) + 1);
        a->GetLength(0.01);
        double t = 0;
        gePoint2 q;
        a->ClosestDistSq(gePoint2(0.3, 0.4), &t, &q, 0.01);
        // Both pointers start as null, so the deletes below stay valid if a degenerate arc yields
        // no pieces. Calls without a check are here to show that they return at all.
        vdSpan* f = nullptr;
        vdSpan* s = nullptr;
        a->SplitAtParameter(0.3, &f, &s);
        delete f;
        delete s;
        a->StartVector(true);
        a->MoveControlPoint(0, gePoint2(nan, 1));
    }
}
