#pragma once
// A displacement in the plane, with the arithmetic of points and vectors. The unset vector holds DBL_MAX
// in both coordinates.

#include "geometry/gePoint2.h"
#include "geometry/geVector3.h"

#include <cfloat>
#include <cmath>

class geVector2
{
public:
    double x;
    double y;

    constexpr geVector2() : x(DBL_MAX), y(DBL_MAX) {}
    constexpr geVector2(double vx, double vy) : x(vx), y(vy) {}

    constexpr void Set(double vx, double vy)
    {
        x = vx;
        y = vy;
    }

    constexpr geVector2& SetInvalid()
    {
        x = DBL_MAX;
        y = DBL_MAX;
        return *this;
    }
    // Either coordinate unset.
    constexpr bool IsInvalid() const { return x == DBL_MAX || y == DBL_MAX; }

    constexpr double LengthSq() const { return x * x + y * y; }
    double Length() const { return std::sqrt(LengthSq()); }
    // Scales to unit length and returns the vector itself; a zero vector stays zero.
    geVector2& Normalize()
    {
        const double len = Length();
        if (len != 0.0) {
            const double inv = 1.0 / len;
            x *= inv;
            y *= inv;
        }
        return *this;
    }
    // The vector turned 90 degrees clockwise: the right-hand normal of a direction.
    constexpr geVector2 NormalTo() const { return geVector2(y, -x); }

    constexpr double Dot(const geVector2& v) const { return x * v.x + y * v.y; }
    // (0, 0, x v.y - y v.x).
    constexpr geVector3 Cross(const geVector2& v) const { return geVector3(0.0, 0.0, x * v.y - y * v.x); }

    constexpr geVector2& operator+=(const geVector2& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    constexpr geVector2& operator-=(const geVector2& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    constexpr geVector2& operator*=(double d)
    {
        x *= d;
        y *= d;
        return *this;
    }
    // Multiplies by the reciprocal of d.
    constexpr geVector2& operator/=(double d)
    {
        const double inv = 1.0 / d;
        x *= inv;
        y *= inv;
        return *this;
    }

    constexpr geVector2 operator-() const { return geVector2(-x, -y); }
};

static_assert(sizeof(geVector2) == 2 * sizeof(double));

constexpr geVector2 operator+(const geVector2& a, const geVector2& b)
{
    return geVector2(a.x + b.x, a.y + b.y);
}
constexpr geVector2 operator-(const geVector2& a, const geVector2& b)
{
    return geVector2(a.x - b.x, a.y - b.y);
}
constexpr geVector2 operator*(const geVector2& v, double d)
{
    return geVector2(v.x * d, v.y * d);
}
constexpr geVector2 operator*(double d, const geVector2& v)
{
    return geVector2(d * v.x, d * v.y);
}

constexpr geVector2 operator-(const gePoint2& a, const gePoint2& b)
{
    return geVector2(a.x - b.x, a.y - b.y);
}
constexpr gePoint2 operator+(const gePoint2& p, const geVector2& v)
{
    return gePoint2(p.x + v.x, p.y + v.y);
}
constexpr gePoint2 operator-(const gePoint2& p, const geVector2& v)
{
    return gePoint2(p.x - v.x, p.y - v.y);
}
