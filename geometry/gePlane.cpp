/*
 * Builds a plane from three points and meets rays with it; Intersect takes t from
 * IntersectParameter, then decides whether a point behind the origin counts.
 */
#include "geometry/gePlane.h"

#include <cmath>

gePlane::gePlane(const gePoint3& a, const gePoint3& b, const gePoint3& c) : d(0.0)
{
    const geVector3 n = (b - a).Cross(c - a);
    // This is the squared length, so the cross product itself must be longer than 1e-7.
    if (n.Dot(n) > 1e-14) {
        normal = -n;
        normal.Normalize();
        d = normal.Dot(a);
    } else {
        normal = geVector3(); // invalid
        d = 0.0;
    }
}

bool gePlane::IntersectParameter(const geRay3& ray, double* t) const
{
    const double k = normal.Dot(ray.direction);
    if (std::fabs(k) < 1e-14) {
        if (t)
            *t = 0.0;
        return false;
    }
    // Solves normal . (origin + t direction) = d for t: the plane z = 0, origin z 5 and direction
    // (0, 0, -1) give t = 5.
    if (t)
        *t = -(normal.Dot(ray.origin) - d) / k;
    return true;
}

bool gePlane::Intersect(const geRay3& ray, gePoint3* out, bool allowBehind) const
{
    double t = 0.0;
    if (!IntersectParameter(ray, &t))
        return false;
    if (t < 0.0 && !allowBehind)
        return false;
    if (out)
        *out = ray.origin + t * ray.direction;
    return true;
}
