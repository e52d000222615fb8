#pragma once
// A plane: the points p with normal . p = d. The default plane is z = 0 (normal (0, 0, 1), d 0). A plane
// that could not be built is invalid: normal x is DBL_MAX and d is 0.

#include "geometry/gePoint3.h"
#include "geometry/geRay3.h"
#include "geometry/geVector3.h"

class gePlane
{
public:
    geVector3 normal;
    double d;

    constexpr gePlane() : normal(0.0, 0.0, 1.0), d(0.0) {}
    // The normal as given (not normalised) through the point.
    constexpr gePlane(const geVector3& n, const gePoint3& point) : normal(n), d(n.Dot(point)) {}
    constexpr gePlane(const geVector3& n, double dist) : normal(n), d(dist) {}
    // The plane through three points, with the unit normal (c - a) x (b - a); invalid when the points are
    // (nearly) collinear.
    gePlane(const gePoint3& a, const gePoint3& b, const gePoint3& c);

    constexpr bool IsInvalid() const { return normal.IsInvalid(); }

    // The parameter t at which the ray meets the plane. False, with t 0, when the ray is parallel to it.
    bool IntersectParameter(const geRay3& ray, double* t) const;
    // The point where the ray meets the plane. False when the ray is parallel, or when the point lies
    // behind the origin (t < 0) and allowBehind is false; out is then untouched.
    bool Intersect(const geRay3& ray, gePoint3* out, bool allowBehind) const;
};
