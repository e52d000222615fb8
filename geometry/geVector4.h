#pragma once
// A homogeneous 3D point, or one row of a geMatrix4. The default vector holds DBL_MAX in every component.

#include "geometry/gePoint3.h"

#include <cfloat>
#include <stdexcept>

class geVector4
{
public:
    double x;
    double y;
    double z;
    double w;

    constexpr geVector4() : x(DBL_MAX), y(DBL_MAX), z(DBL_MAX), w(DBL_MAX) {}
    constexpr geVector4(double vx, double vy, double vz, double vw) : x(vx), y(vy), z(vz), w(vw) {}
    // (x, y, z, 1).
    constexpr explicit geVector4(const gePoint3& p) : x(p.x), y(p.y), z(p.z), w(1.0) {}

    // Component i (0 x, 1 y, 2 z, 3 w).
    constexpr double& operator[](int i)
    {
        switch (i) {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        case 3:
            return w;
        default:
            throw std::out_of_range("geVector4 component index out of range");
        }
    }
    constexpr double operator[](int i) const { return const_cast<geVector4&>(*this)[i]; }

    constexpr double Dot(const geVector4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }

    constexpr geVector4& operator-=(const geVector4& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        w -= v.w;
        return *this;
    }
    // Multiplies by the reciprocal of d.
    constexpr geVector4& operator/=(double d)
    {
        const double inv = 1.0 / d;
        x *= inv;
        y *= inv;
        z *= inv;
        w *= inv;
        return *this;
    }
};

static_assert(sizeof(geVector4) == 4 * sizeof(double));

constexpr geVector4 operator*(double d, const geVector4& v)
{
    return geVector4(d * v.x, d * v.y, d * v.z, d * v.w);
}

constexpr void swap(geVector4& a, geVector4& b) noexcept
{
    const geVector4 t = a;
    a = b;
    b = t;
}
