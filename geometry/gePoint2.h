#pragma once
// A position in the plane. The unset point holds DBL_MAX in both coordinates. Arithmetic with vectors
// (point - point, point + vector) is declared in geVector2.h.

#include <cfloat>

class gePoint2
{
public:
    double x;
    double y;

    constexpr gePoint2() : x(DBL_MAX), y(DBL_MAX) {}
    constexpr gePoint2(double px, double py) : x(px), y(py) {}

    constexpr void Set(double px, double py)
    {
        x = px;
        y = py;
    }

    constexpr gePoint2& SetInvalid()
    {
        x = DBL_MAX;
        y = DBL_MAX;
        return *this;
    }
    // Either coordinate unset.
    constexpr bool IsInvalid() const { return x == DBL_MAX || y == DBL_MAX; }

    // The squared distance to the other point is strictly below tol squared.
    constexpr bool IsCoincident(const gePoint2& other, double tol) const
    {
        const double dx = other.x - x;
        const double dy = other.y - y;
        return dx * dx + dy * dy < tol * tol;
    }
};

static_assert(sizeof(gePoint2) == 2 * sizeof(double));
