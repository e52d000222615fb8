#pragma once
// Free functions on the geometry primitives: interpolation, distances, sides of lines, closest points,
// corner angles and the standard 2D and 3D transforms. Including this header gives every primitive.

#include "geometry/geBox2.h"
#include "geometry/geBox3.h"
#include "geometry/geMatrix3.h"
#include "geometry/geMatrix4.h"
#include "geometry/gePlane.h"
#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"
#include "geometry/geRay3.h"
#include "geometry/geVector2.h"
#include "geometry/geVector3.h"
#include "geometry/geVector4.h"

// pi as the transforms use it.
inline constexpr double gePi = 3.141592653589793;

constexpr double DotProduct(const geVector2& a, const geVector2& b)
{
    return a.x * b.x + a.y * b.y;
}
constexpr double DotProduct(const geVector3& a, const geVector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr geVector3 CrossProduct(const geVector3& a, const geVector3& b)
{
    return a.Cross(b);
}

// (a + b) / 2 per coordinate.
constexpr gePoint2 MidPoint(const gePoint2& a, const gePoint2& b)
{
    return gePoint2((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
}
constexpr gePoint3 MidPoint(const gePoint3& a, const gePoint3& b)
{
    return gePoint3((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0);
}

// a + t (b - a) per coordinate; t is not clamped.
constexpr gePoint2 ParameterPoint(const gePoint2& a, const gePoint2& b, double t)
{
    return gePoint2(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
}
constexpr gePoint3 ParameterPoint(const gePoint3& a, const gePoint3& b, double t)
{
    return gePoint3(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
}

constexpr double DistBetweenPointsSq(const gePoint2& a, const gePoint2& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return dx * dx + dy * dy;
}
constexpr double DistBetweenPointsSq(const gePoint3& a, const gePoint3& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

// 1 when p lies left of the directed line a -> b, -1 when right, 0 when the cross product of b - a and
// p - a is below 1e-14 in size (so always 0 when a and b coincide).
constexpr int SideOfPointOnLine(const gePoint2& p, const gePoint2& a, const gePoint2& b)
{
    const double c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if ((c < 0.0 ? -c : c) < 1e-14)
        return 0;
    return c > 0.0 ? 1 : -1;
}
constexpr bool PointIsLeftOfLine(const gePoint2& p, const gePoint2& a, const gePoint2& b)
{
    return SideOfPointOnLine(p, a, b) == 1;
}
constexpr bool PointIsRightOfLine(const gePoint2& p, const gePoint2& a, const gePoint2& b)
{
    return SideOfPointOnLine(p, a, b) == -1;
}

// The parameter of the projection of p on the segment a .. b, clamped to [0, 1]; 0 for a zero-length
// segment.
constexpr double ClosestParameterOnLine(const gePoint2& p, const gePoint2& a, const gePoint2& b)
{
    const geVector2 d = b - a;
    const double c = d.Dot(p - a);
    if (c <= 0.0)
        return 0.0;
    const double dd = d.Dot(d);
    if (c >= dd)
        return 1.0;
    return c / dd;
}

// The vector from p to its projection a + t (b - a) on the segment (t clamped to [0, 1]) or, with unbounded
// set, on the line through a and b (t not clamped; 0 for a zero-length segment). t goes to param when it is
// given.
geVector2 PointOntoLineVector(const gePoint2& p, const gePoint2& a, const gePoint2& b, bool unbounded,
                              double* param = nullptr);

// The anticlockwise angle in [0, 2 pi) from the reverse of u to w: for the direction u of the edge that
// arrives at a corner and the direction w of the edge that leaves it, the corner's angle measured
// anticlockwise from the arriving edge to the leaving one. 0 when both vectors are zero.
double AngleCCWBetween(const geVector2& u, const geVector2& w);

// The point of the segment a .. b nearest to p.
gePoint3 ClosestPointOnSegment(const gePoint3& a, const gePoint3& b, const gePoint3& p);
// The point of the unbounded line through a and b nearest to p; the invalid point when a and b coincide.
gePoint3 ClosestPointOnLine(const gePoint3& a, const gePoint3& b, const gePoint3& p);

// 2D transforms (geMatrix3 on the column (x, y, 1)).
geMatrix3 IdentityMatrix2D();
geMatrix3 TranslationMatrix2D(const geVector2& v);
geMatrix3 ScalingMatrix2D(const geVector2& s);
// Scaling about the centre: T(centre) S T(-centre).
geMatrix3 ScalingMatrix2D(const gePoint2& centre, const geVector2& s);
// Anticlockwise rotation by the angle in degrees about the centre.
geMatrix3 RotationMatrix2D(const gePoint2& centre, double degrees);

// 3D transforms (geMatrix4 on the column (x, y, z, 1)).
geMatrix4 IdentityMatrix3D();
geMatrix4 TranslationMatrix3D(const geVector3& v);
geMatrix4 ScalingMatrix3D(const geVector3& s);

// (x, y, z, 1) times the matrix, divided by the fourth component.
gePoint3 ProjectPoint(const geMatrix4& m, const gePoint3& p);
