/*
 * Computes projections of points on segments and lines, corner angles, and the matrices of the
 * standard transforms. The projections share one scheme: the dot product of b - a and p - a,
 * divided by the squared length of b - a, is the parameter along the line. The matrices are
 * written row by row for column vectors, so a translation sits in the last column and the
 * rightmost factor of a product acts first.
 */
#include "geometry/geFunctions.h"

#include <cmath>

geVector2 PointOntoLineVector(const gePoint2& p, const gePoint2& a, const gePoint2& b, bool unbounded, double* param)
{
    const geVector2 d = b - a;
    double t = 0.0;
    // For p = (3, 4), a = (0, 0), b = (2, 0) the bounded case clamps t to 1 and returns (-1, -4);
    // the unbounded one has t = 6 / 4 = 1.5 and returns (0, -4).
    if (!unbounded) {
        t = ClosestParameterOnLine(p, a, b);
    } else {
        const double dd = d.Dot(d);
        if (dd != 0.0)
            t = d.Dot(p - a) / dd;
    }
    if (param)
        *param = t;
    return (a + t * d) - p;
}

double AngleCCWBetween(const geVector2& u, const geVector2& w)
{
    const geVector2 back = -u;
    const double c = back.x * w.y - back.y * w.x;
    const double d = back.Dot(w);
    if (c == 0.0 && d == 0.0)
        return 0.0;
    constexpr double twoPi = 2.0 * gePi;
    double angle = std::atan2(c, d);
    // atan2 gives -pi to pi, so negative angles move up one turn: u = (1, 0) and w = (0, 1) give
    // -pi/2, which becomes 3 pi/2.
    if (angle < 0.0) {
        angle += twoPi;
        // A tiny negative angle would round up to 2 pi itself: keep it inside the half-open range.
        if (angle >= twoPi)
            angle = std::nextafter(twoPi, 0.0);
    }
    return angle;
}

gePoint3 ClosestPointOnSegment(const gePoint3& a, const gePoint3& b, const gePoint3& p)
{
    const geVector3 d = b - a;
    const double c = d.Dot(p - a);
    // A zero-length segment has c = 0 and ends here, so the division below is reached only with dd
    // > c > 0.
    if (c <= 0.0)
        return a;
    const double dd = d.Dot(d);
    if (dd <= c)
        return b;
    return a + (c / dd) * d;
}

gePoint3 ClosestPointOnLine(const gePoint3& a, const gePoint3& b, const gePoint3& p)
{
    const geVector3 d = b - a;
    const double dd = d.Dot(d);
    if (dd == 0.0)
        return gePoint3();
    return a + (d.Dot(p - a) / dd) * d;
}

geMatrix3 IdentityMatrix2D()
{
    return geMatrix3(geVector3(1.0, 0.0, 0.0), geVector3(0.0, 1.0, 0.0), geVector3(0.0, 0.0, 1.0));
}

geMatrix3 TranslationMatrix2D(const geVector2& v)
{
    return geMatrix3(geVector3(1.0, 0.0, v.x), geVector3(0.0, 1.0, v.y), geVector3(0.0, 0.0, 1.0));
}

geMatrix3 ScalingMatrix2D(const geVector2& s)
{
    return geMatrix3(geVector3(s.x, 0.0, 0.0), geVector3(0.0, s.y, 0.0), geVector3(0.0, 0.0, 1.0));
}

geMatrix3 ScalingMatrix2D(const gePoint2& centre, const geVector2& s)
{
    // With the centre (10, 0) and s = (2, 1), x = 12 becomes 2, then 4, then 14.
    return TranslationMatrix2D(geVector2(centre.x, centre.y)) * ScalingMatrix2D(s) *
           TranslationMatrix2D(geVector2(-centre.x, -centre.y));
}

geMatrix3 RotationMatrix2D(const gePoint2& centre, double degrees)
{
    const double a = degrees * gePi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    // The last column is the centre minus the rotated centre, which keeps the centre fixed.
    return geMatrix3(geVector3(c, -s, centre.x * (1.0 - c) + centre.y * s),
                     geVector3(s, c, centre.y * (1.0 - c) - centre.x * s), geVector3(0.0, 0.0, 1.0));
}

geMatrix4 IdentityMatrix3D()
{
    return ScalingMatrix3D(geVector3(1.0, 1.0, 1.0));
}

geMatrix4 TranslationMatrix3D(const geVector3& v)
{
    return geMatrix4(geVector4(1.0, 0.0, 0.0, v.x), geVector4(0.0, 1.0, 0.0, v.y), geVector4(0.0, 0.0, 1.0, v.z),
                     geVector4(0.0, 0.0, 0.0, 1.0));
}

geMatrix4 ScalingMatrix3D(const geVector3& s)
{
    return geMatrix4(geVector4(s.x, 0.0, 0.0, 0.0), geVector4(0.0, s.y, 0.0, 0.0), geVector4(0.0, 0.0, s.z, 0.0),
                     geVector4(0.0, 0.0, 0.0, 1.0));
}

gePoint3 ProjectPoint(const geMatrix4& m, const gePoint3& p)
{
    const geVector4 v = m * geVector4(p);
    return gePoint3(v.x / v.w, v.y / v.w, v.z / v.w);
}
