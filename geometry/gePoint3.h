#pragma once
// A position in space. The unset point holds DBL_MAX in every coordinate. Arithmetic with vectors
// (point - point, point + vector) is declared in geVector3.h.

#include "geometry/gePoint2.h"

#include <cfloat>

class gePoint3
{
public:
    double x;
    double y;
    double z;

    constexpr gePoint3() : x(DBL_MAX), y(DBL_MAX), z(DBL_MAX) {}
    constexpr gePoint3(double px, double py, double pz) : x(px), y(py), z(pz) {}
    constexpr gePoint3(const gePoint2& p, double pz) : x(p.x), y(p.y), z(pz) {}

    constexpr void Set(double px, double py, double pz)
    {
        x = px;
        y = py;
        z = pz;
    }
    constexpr void Set(const gePoint2& p, double pz)
    {
        x = p.x;
        y = p.y;
        z = pz;
    }

    constexpr gePoint3& SetInvalid()
    {
        x = DBL_MAX;
        y = DBL_MAX;
        z = DBL_MAX;
        return *this;
    }
    // Any coordinate unset.
    constexpr bool IsInvalid() const { return x == DBL_MAX || y == DBL_MAX || z == DBL_MAX; }

    // The squared 3D distance to the other point is strictly below tol squared.
    constexpr bool IsCoincident(const gePoint3& other, double tol) const
    {
        const double dx = other.x - x;
        const double dy = other.y - y;
        const double dz = other.z - z;
        return dx * dx + dy * dy + dz * dz < tol * tol;
    }

    // The x/y part.
    constexpr gePoint2 XY() const { return gePoint2(x, y); }
};

static_assert(sizeof(gePoint3) == 3 * sizeof(double));
