#pragma once
// An axis-aligned box in space: min x, min y, min z, max x, max y, max z. The empty (invalid) box holds
// DBL_MAX in all six coordinates; the validity test looks at min x only.

#include "geometry/geBox2.h"
#include "geometry/gePoint3.h"
#include "geometry/geVector3.h"

#include <algorithm>
#include <cfloat>

class geBox3
{
public:
    constexpr geBox3() = default;
    // The box of two corners given in any order.
    constexpr geBox3(const gePoint3& a, const gePoint3& b)
    {
        Merge(a);
        Merge(b);
    }

    constexpr geBox3& SetInvalid()
    {
        m_min.SetInvalid();
        m_max.SetInvalid();
        return *this;
    }
    constexpr bool IsInvalid() const { return m_min.x == DBL_MAX; }

    // An invalid box becomes the point; otherwise the box grows to hold it.
    constexpr void Merge(double x, double y, double z)
    {
        if (IsInvalid()) {
            m_min.Set(x, y, z);
            m_max.Set(x, y, z);
            return;
        }
        if (x < m_min.x)
            m_min.x = x;
        if (x > m_max.x)
            m_max.x = x;
        if (y < m_min.y)
            m_min.y = y;
        if (y > m_max.y)
            m_max.y = y;
        if (z < m_min.z)
            m_min.z = z;
        if (z > m_max.z)
            m_max.z = z;
    }
    constexpr void Merge(const gePoint3& p) { Merge(p.x, p.y, p.z); }
    // Nothing when the other box is invalid.
    constexpr void Merge(const geBox3& other)
    {
        if (other.IsInvalid())
            return;
        Merge(other.m_min);
        Merge(other.m_max);
    }

    // Grows every side by d (a negative d shrinks); an invalid box stays invalid.
    constexpr void Expand(double d)
    {
        if (IsInvalid())
            return;
        m_min.x -= d;
        m_min.y -= d;
        m_min.z -= d;
        m_max.x += d;
        m_max.y += d;
        m_max.z += d;
    }

    // Strictly inside the box grown by tol.
    constexpr bool IsInside(const gePoint3& p, double tol) const
    {
        return m_min.x - tol < p.x && p.x < m_max.x + tol && m_min.y - tol < p.y && p.y < m_max.y + tol &&
               m_min.z - tol < p.z && p.z < m_max.z + tol;
    }
    // Inside or on the boundary of the box grown by tol.
    constexpr bool IsInsideOrOn(const gePoint3& p, double tol) const
    {
        return m_min.x - tol <= p.x && p.x <= m_max.x + tol && m_min.y - tol <= p.y && p.y <= m_max.y + tol &&
               m_min.z - tol <= p.z && p.z <= m_max.z + tol;
    }
    // The other box lies inside this one or on its boundary.
    constexpr bool IsInside(const geBox3& other) const
    {
        return m_min.x <= other.m_min.x && m_min.y <= other.m_min.y && m_min.z <= other.m_min.z &&
               m_max.x >= other.m_max.x && m_max.y >= other.m_max.y && m_max.z >= other.m_max.z;
    }
    // The other box grown by tol overlaps this one; with inclusive set, touching counts.
    constexpr bool Intersects(const geBox3& other, bool inclusive, double tol) const
    {
        if (inclusive)
            return other.m_max.x + tol >= m_min.x && other.m_min.x - tol <= m_max.x && other.m_max.y + tol >= m_min.y &&
                   other.m_min.y - tol <= m_max.y && other.m_max.z + tol >= m_min.z && other.m_min.z - tol <= m_max.z;
        return other.m_max.x + tol > m_min.x && other.m_min.x - tol < m_max.x && other.m_max.y + tol > m_min.y &&
               other.m_min.y - tol < m_max.y && other.m_max.z + tol > m_min.z && other.m_min.z - tol < m_max.z;
    }

    // Clips the segment start .. start + delta to the box. True when the box cuts the segment: entry and
    // exit (each when given) receive the ends of the part inside. False when the segment misses the box,
    // and also when it lies wholly inside it.
    bool Intersects(const gePoint3& start, const geVector3& delta, gePoint3* entry, gePoint3* exit) const;

    constexpr bool operator!=(const geBox3& other) const
    {
        return m_min.x != other.m_min.x || m_min.y != other.m_min.y || m_min.z != other.m_min.z ||
               m_max.x != other.m_max.x || m_max.y != other.m_max.y || m_max.z != other.m_max.z;
    }
    constexpr bool operator==(const geBox3& other) const { return !(*this != other); }

    constexpr double MinX() const { return m_min.x; }
    constexpr double MinY() const { return m_min.y; }
    constexpr double MinZ() const { return m_min.z; }
    constexpr double MaxX() const { return m_max.x; }
    constexpr double MaxY() const { return m_max.y; }
    constexpr double MaxZ() const { return m_max.z; }

    // Axis lengths; 0 for an invalid box.
    constexpr double XLength() const { return IsInvalid() ? 0.0 : m_max.x - m_min.x; }
    constexpr double YLength() const { return IsInvalid() ? 0.0 : m_max.y - m_min.y; }
    constexpr double ZLength() const { return IsInvalid() ? 0.0 : m_max.z - m_min.z; }
    constexpr double MaxLength() const { return std::max({XLength(), YLength(), ZLength()}); }
    constexpr double MinLength() const { return std::min({XLength(), YLength(), ZLength()}); }

    // The mid point of the corners; the invalid point for an invalid box.
    constexpr gePoint3 Centre() const
    {
        if (IsInvalid())
            return gePoint3();
        return gePoint3((m_min.x + m_max.x) / 2.0, (m_min.y + m_max.y) / 2.0, (m_min.z + m_max.z) / 2.0);
    }

    // (min x, min y, min z), (max x, min y, min z), (max x, max y, max z), (min x, max y, max z).
    constexpr gePoint3 BLC() const { return m_min; }
    constexpr gePoint3 BRC() const { return gePoint3(m_max.x, m_min.y, m_min.z); }
    constexpr gePoint3 TRC() const { return m_max; }
    constexpr gePoint3 TLC() const { return gePoint3(m_min.x, m_max.y, m_max.z); }

    // The bottom face (min z) anticlockwise from (min x, min y), then the top face (max z) in the same order.
    constexpr void GetCorners(gePoint3 out[8]) const
    {
        const double zs[2] = {m_min.z, m_max.z};
        for (int face = 0; face < 2; ++face) {
            out[4 * face + 0] = gePoint3(m_min.x, m_min.y, zs[face]);
            out[4 * face + 1] = gePoint3(m_max.x, m_min.y, zs[face]);
            out[4 * face + 2] = gePoint3(m_max.x, m_max.y, zs[face]);
            out[4 * face + 3] = gePoint3(m_min.x, m_max.y, zs[face]);
        }
    }

    // The x/y extent; an invalid box gives an invalid box.
    constexpr geBox2 GetBox2() const
    {
        geBox2 box;
        if (!IsInvalid()) {
            box.m_min.Set(m_min.x, m_min.y);
            box.m_max.Set(m_max.x, m_max.y);
        }
        return box;
    }

private:
    gePoint3 m_min;
    gePoint3 m_max;
};

static_assert(sizeof(geBox3) == 6 * sizeof(double));
