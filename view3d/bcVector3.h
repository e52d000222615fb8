#pragma once
// The single-precision 3D vector of the trackball arithmetic, with the handful of operations the arcball needs.

#include <cmath>

struct bcVector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr bcVector3() = default;
    constexpr bcVector3(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}

    constexpr bcVector3 operator+(const bcVector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr bcVector3 operator-(const bcVector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr bcVector3 operator-() const { return {-x, -y, -z}; }
    constexpr bcVector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr float Dot(const bcVector3& o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr bcVector3 Cross(const bcVector3& o) const
    {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // Divides by the length in place; a null vector is left as it is.
    void Normalise()
    {
        const float len = Length();
        if (len > 0.0f) {
            x /= len;
            y /= len;
            z /= len;
        }
    }
    bcVector3 Normalised() const
    {
        bcVector3 v = *this;
        v.Normalise();
        return v;
    }
    // A vector whose three components are all below 1e-7 in magnitude becomes `fallback`.
    static void ReplaceIfNull(bcVector3& v, const bcVector3& fallback)
    {
        if (std::fabs(v.x) < 1e-7f && std::fabs(v.y) < 1e-7f && std::fabs(v.z) < 1e-7f)
            v = fallback;
    }
    // The sixteen floats of the identity matrix; a copy of sixteen floats.
    static void SetIdentity(float m[16])
    {
        for (int i = 0; i < 16; ++i)
            m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    static void CopyMatrix(float dst[16], const float src[16])
    {
        for (int i = 0; i < 16; ++i)
            dst[i] = src[i];
    }
};
