// Points, vectors and the free functions on them.
#include "geometry/geFunctions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

namespace {

constexpr double kPi = 3.141592653589793;

TEST(gePointVector, DefaultsAreInvalid)
{
    EXPECT_TRUE(gePoint2().IsInvalid());
    EXPECT_TRUE(geVector2().IsInvalid());
    EXPECT_TRUE(gePoint3().IsInvalid());
    EXPECT_TRUE(geVector3().IsInvalid());
    EXPECT_EQ(gePoint3().z, DBL_MAX);
    EXPECT_EQ(geVector4().w, DBL_MAX);
    // The origin is a valid point. Invalidity is marked by DBL_MAX, so a zero coordinate must not
    // be mistaken for it.
    EXPECT_FALSE(gePoint2(0, 0).IsInvalid());
    EXPECT_FALSE(gePoint3(0, 0, 0).IsInvalid());
}

TEST(gePointVector, InvalidTestsPerType)
{
    // 2D points and vectors: either coordinate; 3D points: any; 3D vectors: x alone.
    EXPECT_TRUE(gePoint2(1.0, DBL_MAX).IsInvalid());
    EXPECT_TRUE(gePoint2(DBL_MAX, 1.0).IsInvalid());
    EXPECT_TRUE(geVector2(1.0, DBL_MAX).IsInvalid());
    EXPECT_TRUE(gePoint3(1.0, 2.0, DBL_MAX).IsInvalid());
    EXPECT_TRUE(gePoint3(1.0, DBL_MAX, 2.0).IsInvalid());
    // Code that needs to know whether a 3D vector is set must not rely on y or z: DBL_MAX in both
    // still passes as valid.
    EXPECT_FALSE(geVector3(1.0, DBL_MAX, DBL_MAX).IsInvalid());
    EXPECT_TRUE(geVector3(DBL_MAX, 0.0, 0.0).IsInvalid());

    geVector3 v(1.0, 2.0, 3.0);
    // Setting x is enough because IsInvalid reads nothing else in this type. The old y and z
    // remain, so they must not be used after this call. A 3D point, in contrast, has all three
    // coordinates overwritten.
    v.SetInvalid();
    EXPECT_TRUE(v.IsInvalid());
    EXPECT_EQ(v.y, 2.0); // only x is set
    EXPECT_EQ(v.z, 3.0);

    gePoint3 p(1.0, 2.0, 3.0);
    p.SetInvalid();
    EXPECT_EQ(p.x, DBL_MAX);
    EXPECT_EQ(p.y, DBL_MAX);
    EXPECT_EQ(p.z, DBL_MAX);
}

TEST(gePointVector, ConstructionFromOtherTypes)
{
    const gePoint3 p(gePoint2(1.0, 2.0), 3.0);
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.y, 2.0);
    EXPECT_EQ(p.z, 3.0);
    // A vector built from a 2D point gets z = 1, the homogeneous form, in which a 3x3 matrix also
    // applies its translation. The 4D vector gets w = 1 from a 3D point for the same use.
    const geVector3 h(gePoint2(4.0, 5.0));
    EXPECT_EQ(h.x, 4.0);
    EXPECT_EQ(h.y, 5.0);
    EXPECT_EQ(h.z, 1.0);
    const geVector4 v(gePoint3(1.0, 2.0, 3.0));
    EXPECT_EQ(v.w, 1.0);

    gePoint3 q;
    q.Set(gePoint2(7.0, 8.0), 9.0);
    EXPECT_EQ(q.x, 7.0);
    EXPECT_EQ(q.z, 9.0);
    q.Set(1.0, 2.0, 3.0);
    EXPECT_EQ(q.y, 2.0);
}

TEST(gePointVector, IsCoincidentIsStrict)
{
    struct Case
    {
        gePoint2 a, b;
        double tol;
        bool expected;
    };
    // The points (0, 0) and (3, 4) are exactly 5 apart, and the distance has to be less than the
    // tolerance. Hence a tolerance of 0 rejects even identical points, and callers need a positive
    // one.
    const Case cases[] = {
        {{0, 0}, {3, 4}, 5.0, false}, // exactly at tol: not coincident
        {{0, 0}, {3, 4}, 5.000001, true},
        {{1, 1}, {1, 1}, 0.0, false}, // tol 0 never matches
        {{1, 1}, {1, 1}, 1e-12, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.IsCoincident(c.b, c.tol), c.expected) << c.tol;

    // The distance is sqrt(4 + 9 + 36) = 7 exactly, so this tests the limit itself in 3D.
    EXPECT_FALSE(gePoint3(0, 0, 0).IsCoincident(gePoint3(2, 3, 6), 7.0));
    EXPECT_TRUE(gePoint3(0, 0, 0).IsCoincident(gePoint3(2, 3, 6), 7.0000001));
    // z counts in 3D.
    EXPECT_FALSE(gePoint3(0, 0, 0).IsCoincident(gePoint3(0, 0, 1), 0.5));
}

TEST(gePointVector, LengthAndNormalize)
{
    geVector2 v(3.0, 4.0);
    EXPECT_EQ(v.LengthSq(), 25.0);
    EXPECT_EQ(v.Length(), 5.0);
    // Normalize changes the vector in place and returns a reference to it, not a copy, so calls
    // can be chained.
    geVector2& self = v.Normalize();
    EXPECT_EQ(&self, &v);
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.y, 0.8);

    geVector3 w(2.0, 3.0, 6.0);
    EXPECT_EQ(w.Length(), 7.0);
    w.Normalize();
    EXPECT_NEAR(w.Length(), 1.0, 1e-15);

    // A zero vector stays zero instead of turning into NaN.
    geVector2 z2(0.0, 0.0);
    // Dividing by the length would be 0 / 0 here. Callers get a vector of length 0 back and cannot
    // count on length 1.
    z2.Normalize();
    EXPECT_EQ(z2.x, 0.0);
    EXPECT_EQ(z2.y, 0.0);
    geVector3 z3(0.0, 0.0, 0.0);
    z3.Normalize();
    EXPECT_EQ(z3.LengthSq(), 0.0);
}

TEST(gePointVector, NormalDotAndCross)
{
    // The right-hand normal of a direction: turned clockwise.
    const geVector2 n = geVector2(1.0, 0.0).NormalTo();
    EXPECT_EQ(n.x, 0.0);
    EXPECT_EQ(n.y, -1.0);
    // This ties two sign conventions together: the normal (0, -1) of the direction +x must lie on
    // the side that SideOfPointOnLine calls right, -1.
    EXPECT_EQ(SideOfPointOnLine(gePoint2(0, 0) + n, gePoint2(0, 0), gePoint2(1, 0)), -1);

    EXPECT_EQ(DotProduct(geVector2(1, 2), geVector2(3, 4)), 11.0);
    EXPECT_EQ(geVector2(1, 2).Dot(geVector2(3, 4)), 11.0);
    // The cross product of two 2D vectors is a 3D vector with only z set, here 1*1 - 0*0 = 1. It
    // is positive when the second vector lies anticlockwise of the first.
    const geVector3 c2 = geVector2(1, 0).Cross(geVector2(0, 1));
    EXPECT_EQ(c2.x, 0.0);
    EXPECT_EQ(c2.y, 0.0);
    EXPECT_EQ(c2.z, 1.0);

    const geVector3 a(1, 2, 3), b(4, 5, 6);
    // The components are 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3. The result is
    // perpendicular to both operands, so the dot product with a below is exactly 0.
    const geVector3 c = CrossProduct(a, b);
    EXPECT_EQ(c.x, -3.0);
    EXPECT_EQ(c.y, 6.0);
    EXPECT_EQ(c.z, -3.0);
    EXPECT_EQ(a.Cross(b).x, c.x);
    EXPECT_EQ(DotProduct(a, c), 0.0);
    EXPECT_EQ(DotProduct(a, b), 32.0);
    EXPECT_EQ(a.Dot(gePoint3(4, 5, 6)), 32.0);
}

TEST(gePointVector, PointVectorArithmetic)
{
    const gePoint2 p(1, 2), q(4, 6);
    // The difference of two points is a vector, and a point plus or minus a vector is a point
    // again; the result types here depend on that distinction.
    const geVector2 d = q - p;
    EXPECT_EQ(d.x, 3.0);
    EXPECT_EQ(d.y, 4.0);
    const gePoint2 r = p + d * 2.0;
    EXPECT_EQ(r.x, 7.0);
    EXPECT_EQ(r.y, 10.0);
    const gePoint2 s = q - d;
    EXPECT_EQ(s.x, p.x);
    EXPECT_EQ(s.y, p.y);
    const geVector2 m = -d;
    EXPECT_EQ(m.x, -3.0);
    geVector2 h(3.0, 6.0);
    h /= 3.0;
    EXPECT_DOUBLE_EQ(h.x, 1.0);
    EXPECT_DOUBLE_EQ(h.y, 2.0);

    const gePoint3 a(1, 2, 3), b(2, 4, 8);
    const geVector3 e = b - a;
    EXPECT_EQ(e.z, 5.0);
    const gePoint3 c = a + 2.0 * e;
    EXPECT_EQ(c.z, 13.0);
    EXPECT_EQ((b - e).x, a.x);
    // Halving e = (1, 2, 5), doubling it and subtracting e must leave exactly zero, as factors of
    // two cause no rounding here.
    geVector3 f = e / 2.0;
    EXPECT_EQ(f.z, 2.5);
    f *= 2.0;
    f -= e;
    EXPECT_EQ(f.LengthSq(), 0.0);
    geVector3 g(2, 4, 8);
    g /= 4.0;
    EXPECT_EQ(g.z, 2.0);
    EXPECT_EQ((-g).x, -0.5);
}

TEST(geFunctions, MidAndParameterPoints)
{
    const gePoint2 m = MidPoint(gePoint2(0, 0), gePoint2(2, 4));
    EXPECT_EQ(m.x, 1.0);
    EXPECT_EQ(m.y, 2.0);
    const gePoint3 m3 = MidPoint(gePoint3(0, 0, 0), gePoint3(2, 4, 6));
    EXPECT_EQ(m3.z, 3.0);

    // t is not clamped.
    struct Case
    {
        double t, x;
    };
    // The 2D points vary in x and the 3D points in z, both from 1 to 3, so one expected value 1 +
    // 2t serves both overloads: t = 2 gives 5 and t = -1 gives -1, beyond either end.
    for (const Case c : {Case{0.0, 1.0}, Case{1.0, 3.0}, Case{0.25, 1.5}, Case{2.0, 5.0}, Case{-1.0, -1.0}}) {
        EXPECT_EQ(ParameterPoint(gePoint2(1, 0), gePoint2(3, 0), c.t).x, c.x) << c.t;
        EXPECT_EQ(ParameterPoint(gePoint3(0, 0, 1), gePoint3(0, 0, 3), c.t).z, c.x) << c.t;
    }

    // The squared distances are 9 + 16 = 25 and 4 + 9 + 36 = 49. No root is taken, so a caller has
    // to compare them with a squared limit.
    EXPECT_EQ(DistBetweenPointsSq(gePoint2(1, 1), gePoint2(4, 5)), 25.0);
    EXPECT_EQ(DistBetweenPointsSq(gePoint3(1, 1, 1), gePoint3(3, 4, 7)), 49.0);
}

TEST(geFunctions, SideOfPointOnLine)
{
    struct Case
    {
        gePoint2 p, a, b;
        int side;
    };
    // The side is the sign of the cross product of b - a and p - a. For the line from (0, 0) to
    // (1, 0) this is just the y of the point, so 5e-15 counts as on the line and 2e-14 as left of
    // it.
    const Case cases[] = {
        {{0, 1}, {0, 0}, {1, 0}, 1},     // left of a line running along +x
        {{0, -1}, {0, 0}, {1, 0}, -1},   // right
        {{5, 0}, {0, 0}, {1, 0}, 0},     // on the line, beyond b
        {{-5, 0}, {0, 0}, {1, 0}, 0},    // on the line, behind a
        {{1, 0}, {0, 0}, {0, 1}, -1},    // right of a line running along +y
        {{0, 5e-15}, {0, 0}, {1, 0}, 0}, // |c| below 1e-14
        {{0, 2e-14}, {0, 0}, {1, 0}, 1}, // just beyond the tolerance
        {{0, -2e-14}, {0, 0}, {1, 0}, -1},
        // a and b coincide: always 0.
        {{3, 7}, {1, 1}, {1, 1}, 0},
        {{-100, 250}, {1, 1}, {1, 1}, 0},
        {{1, 1}, {1, 1}, {1, 1}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SideOfPointOnLine(c.p, c.a, c.b), c.side) << c.p.x << "," << c.p.y;
        // Left and right must agree with the sign, and a point on the line is neither. The
        // negation of one is therefore not the other.
        EXPECT_EQ(PointIsLeftOfLine(c.p, c.a, c.b), c.side == 1);
        EXPECT_EQ(PointIsRightOfLine(c.p, c.a, c.b), c.side == -1);
    }
}

TEST(geFunctions, ClosestParameterOnLine)
{
    struct Case
    {
        gePoint2 p, a, b;
        double t;
    };
    // t is the projection (p - a).(b - a) / |b - a|^2, limited to 0..1: (1, 5) gives 4 / 16 =
    // 0.25, while (9, -2) gives 36 / 16 = 2.25 and is cut to 1. For coincident end points the
    // divisor would be 0, and t is 0 instead.
    const Case cases[] = {
        {{-3, 2}, {0, 0}, {4, 0}, 0.0}, // before the start
        {{9, -2}, {0, 0}, {4, 0}, 1.0}, // after the end
        {{4, 5}, {0, 0}, {4, 0}, 1.0},  // exactly over the end
        {{1, 5}, {0, 0}, {4, 0}, 0.25}, {{0, 3}, {0, 0}, {4, 0}, 0.0},
        {{5, 5}, {2, 2}, {2, 2}, 0.0}, // zero-length segment
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClosestParameterOnLine(c.p, c.a, c.b), c.t) << c.p.x << "," << c.p.y;
}

TEST(geFunctions, PointOntoLineVector)
{
    struct Case
    {
        gePoint2 p, a, b;
        bool unbounded;
        double t, vx, vy;
    };
    // The vector runs from the point to its foot on the line. For (6, 3) the unbounded foot is (6,
    // 0) at t = 24 / 16 = 1.5, giving (0, -3); bounded, the foot is the end (4, 0), giving (-2,
    // -3).
    const Case cases[] = {
        {{1, 5}, {0, 0}, {4, 0}, false, 0.25, 0, -5},
        {{6, 3}, {0, 0}, {4, 0}, false, 1.0, -2, -3}, // clamped to the end
        {{6, 3}, {0, 0}, {4, 0}, true, 1.5, 0, -3},   // the line goes on
        {{-2, 1}, {0, 0}, {4, 0}, true, -0.5, 0, -1},
        {{-2, 1}, {0, 0}, {4, 0}, false, 0.0, 2, -1},
        {{5, 7}, {2, 3}, {2, 3}, true, 0.0, -3, -4}, // zero-length segment: t = 0
        {{5, 7}, {2, 3}, {2, 3}, false, 0.0, -3, -4},
    };
    for (const Case& c : cases) {
        // The start value is none of the expected results, so a call that forgot to write t would
        // be noticed.
        double t = -99.0;
        const geVector2 v = PointOntoLineVector(c.p, c.a, c.b, c.unbounded, &t);
        EXPECT_EQ(t, c.t) << c.p.x << "," << c.p.y << " unbounded " << c.unbounded;
        EXPECT_EQ(v.x, c.vx);
        EXPECT_EQ(v.y, c.vy);
        // The parameter is optional: a null pointer is accepted and the vector stays the same.
        const geVector2 w = PointOntoLineVector(c.p, c.a, c.b, c.unbounded, nullptr);
        EXPECT_EQ(w.x, c.vx);
    }
}

TEST(geFunctions, AngleCCWBetween)
{
    struct Case
    {
        geVector2 u, w;
        double angle;
    };
    // The angle is measured anticlockwise from the reverse of u to w. For u = (1, 0) the reverse
    // points to 180 degrees; reaching w = (0, 1) at 90 degrees takes 270, or 1.5 pi. Straight on
    // is thus pi, right turns are below it and left turns above.
    const Case cases[] = {
        {{1, 0}, {1, 0}, kPi},          // straight on
        {{1, 0}, {0, 1}, 1.5 * kPi},    // left turn
        {{1, 0}, {0, -1}, 0.5 * kPi},   // right turn
        {{1, 0}, {-1, 0}, 0.0},         // reversal
        {{0, 0}, {0, 0}, 0.0},          // both zero
        {{2, 0}, {-1, -1}, 0.25 * kPi}, // sharp right turn
        {{2, 0}, {-1, 1}, 1.75 * kPi},  // sharp left turn
        {{0, 3}, {-1, 0}, 1.5 * kPi},   // left turn heading up
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AngleCCWBetween(c.u, c.w), c.angle, 1e-15) << c.u.x << "," << c.u.y << " " << c.w.x << "," << c.w.y;
}

TEST(geFunctions, AngleCCWBetweenStaysInHalfOpenRange)
{
    // A turn just short of a full reversal on the left: atan2 gives a tiny negative angle, which must not
    // round up to 2 pi.
    const double a = AngleCCWBetween(geVector2(1, 0), geVector2(-1, 1e-300));
    EXPECT_LT(a, 2.0 * kPi);
    // The lower limit makes sure that the value stays just below 2 pi and is not folded to 0,
    // which would turn a sharp left turn into a reversal.
    EXPECT_GT(a, 6.28);

    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> dist(-10.0, 10.0);
    // The random pairs check the definition itself and not a list of known angles.
    for (int i = 0; i < 2000; ++i) {
        const geVector2 u(dist(gen), dist(gen));
        const geVector2 w(dist(gen), dist(gen));
        const double angle = AngleCCWBetween(u, w);
        ASSERT_GE(angle, 0.0);
        ASSERT_LT(angle, 2.0 * kPi);
        // Turning the reverse of u by the angle gives the direction of w.
        const double rx = -u.x * std::cos(angle) + u.y * std::sin(angle);
        // rx and ry are the vector (-u.x, -u.y) turned by the usual rotation formulas, so its
        // length is still that of u.
        const double ry = -u.x * std::sin(angle) - u.y * std::cos(angle);
        const double cross = rx * w.y - ry * w.x;
        const double dot = rx * w.x + ry * w.y;
        // Divided by both lengths, the cross product is the sine of the remaining angle, so the
        // tolerance does not depend on the size of the vectors. A sine of 0 also fits the opposite
        // direction, which the positive dot product rules out.
        ASSERT_NEAR(cross / (u.Length() * w.Length()), 0.0, 1e-9);
        ASSERT_GT(dot, 0.0);
    }
}

TEST(geFunctions, ClosestPointOnSegmentAndLine)
{
    struct Case
    {
        gePoint3 p;
        gePoint3 onSegment;
        gePoint3 onLine;
    };
    // The segment lies on the z axis from 0 to 10, so the closest point on the line has the z of
    // p, and the segment limits it to 0..10: -5 becomes 0 and 15 becomes 10.
    const gePoint3 a(0, 0, 0), b(0, 0, 10);
    const Case cases[] = {
        {{1, 2, -5}, {0, 0, 0}, {0, 0, -5}},
        {{1, 2, 15}, {0, 0, 10}, {0, 0, 15}},
        {{1, 2, 4}, {0, 0, 4}, {0, 0, 4}},
        {{3, 0, 10}, {0, 0, 10}, {0, 0, 10}},
    };
    for (const Case& c : cases) {
        const gePoint3 s = ClosestPointOnSegment(a, b, c.p);
        EXPECT_EQ(s.x, c.onSegment.x);
        EXPECT_EQ(s.y, c.onSegment.y);
        EXPECT_EQ(s.z, c.onSegment.z) << c.p.z;
        const gePoint3 l = ClosestPointOnLine(a, b, c.p);
        EXPECT_EQ(l.x, c.onLine.x);
        EXPECT_EQ(l.y, c.onLine.y);
        EXPECT_EQ(l.z, c.onLine.z) << c.p.z;
    }

    // A zero-length segment gives its start; the line through coincident points does not exist.
    const gePoint3 q(2, 2, 2);
    // The two functions treat coincident points differently, so callers of ClosestPointOnLine have
    // to test the result with IsInvalid before using it.
    const gePoint3 start = ClosestPointOnSegment(q, q, gePoint3(5, 6, 7));
    EXPECT_EQ(start.x, 2.0);
    EXPECT_EQ(start.z, 2.0);
    EXPECT_TRUE(ClosestPointOnLine(q, q, gePoint3(5, 6, 7)).IsInvalid());
}

} // namespace
