#pragma once
// A displacement in space, also the homogeneous form (x, y, 1) of a 2D point and one row of a geMatrix3.
// The unset vector has DBL_MAX in x; only x is set and tested.

#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"

#include <cfloat>
#include <cmath>
#include <stdexcept>

class geVector3
{
public:
    double x;
    double y;
    double z;

    constexpr geVector3() : x(DBL_MAX), y(DBL_MAX), z(DBL_MAX) {}
    constexpr geVector3(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}
    // The homogeneous form (x, y, 1) of a 2D point.
    constexpr explicit geVector3(const gePoint2& p) : x(p.x), y(p.y), z(1.0) {}

    constexpr void Set(double vx, double vy, double vz)
    {
        x = vx;
        y = vy;
        z = vz;
    }

    constexpr geVector3& SetInvalid()
    {
        x = DBL_MAX;
        return *this;
    }
    constexpr bool IsInvalid() const { return x == DBL_MAX; }

    // Component i (0 x, 1 y, 2 z).
    constexpr double& operator[](int i)
    {
        switch (i) {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        default:
            throw std::out_of_range("geVector3 component index out of range");
        }
    }
    constexpr double operator[](int i) const { return const_cast<geVector3&>(*this)[i]; }

    constexpr double LengthSq() const { return x * x + y * y + z * z; }
    double Length() const { return std::sqrt(LengthSq()); }
    // Scales to unit length and returns the vector itself; a zero vector stays zero.
    geVector3& Normalize()
    {
        const double len = Length();
        if (len != 0.0) {
            const double inv = 1.0 / len;
            x *= inv;
            y *= inv;
            z *= inv;
        }
        return *this;
    }

    constexpr double Dot(const geVector3& v) const { return x * v.x + y * v.y + z * v.z; }
    // The dot product with the position vector of a point.
    constexpr double Dot(const gePoint3& p) const { return x * p.x + y * p.y + z * p.z; }
    constexpr geVector3 Cross(const geVector3& v) const
    {
        return geVector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }

    constexpr geVector3& operator+=(const geVector3& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    constexpr geVector3& operator-=(const geVector3& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    constexpr geVector3& operator*=(double d)
    {
        x *= d;
        y *= d;
        z *= d;
        return *this;
    }
    // Multiplies by the reciprocal of d.
    constexpr geVector3& operator/=(double d)
    {
        const double inv = 1.0 / d;
        x *= inv;
        y *= inv;
        z *= inv;
        return *this;
    }

    constexpr geVector3 operator-() const { return geVector3(-x, -y, -z); }
};

static_assert(sizeof(geVector3) == 3 * sizeof(double));

constexpr geVector3 operator+(const geVector3& a, const geVector3& b)
{
    return geVector3(a.x + b.x, a.y + b.y, a.z + b.z);
}
constexpr geVector3 operator-(const geVector3& a, const geVector3& b)
{
    return geVector3(a.x - b.x, a.y - b.y, a.z - b.z);
}
constexpr geVector3 operator*(const geVector3& v, double d)
{
    return geVector3(v.x * d, v.y * d, v.z * d);
}
constexpr geVector3 operator*(double d, const geVector3& v)
{
    return geVector3(d * v.x, d * v.y, d * v.z);
}
constexpr geVector3 operator/(const geVector3& v, double d)
{
    return geVector3(v.x / d, v.y / d, v.z / d);
}

constexpr geVector3 operator-(const gePoint3& a, const gePoint3& b)
{
    return geVector3(a.x - b.x, a.y - b.y, a.z - b.z);
}
constexpr gePoint3 operator+(const gePoint3& p, const geVector3& v)
{
    return gePoint3(p.x + v.x, p.y + v.y, p.z + v.z);
}
constexpr gePoint3 operator-(const gePoint3& p, const geVector3& v)
{
    return gePoint3(p.x - v.x, p.y - v.y, p.z - v.z);
}
