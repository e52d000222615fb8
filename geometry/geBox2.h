#pragma once
// An axis-aligned box in the plane: min x, min y, max x, max y. The empty (invalid) box holds DBL_MAX in
// all four coordinates; the validity test looks at min x only.

#include "geometry/gePoint2.h"

#include <algorithm>
#include <cfloat>

class geBox2
{
public:
    constexpr geBox2() = default;
    // The box of two corners given in any order.
    constexpr geBox2(const gePoint2& a, const gePoint2& b)
    {
        Merge(a);
        Merge(b);
    }

    constexpr geBox2& SetInvalid()
    {
        m_min.SetInvalid();
        m_max.SetInvalid();
        return *this;
    }
    constexpr bool IsInvalid() const { return m_min.x == DBL_MAX; }

    // An invalid box becomes the point; otherwise the box grows to hold it.
    constexpr void Merge(double x, double y)
    {
        if (IsInvalid()) {
            m_min.Set(x, y);
            m_max.Set(x, y);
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
    }
    constexpr void Merge(const gePoint2& p) { Merge(p.x, p.y); }
    // Nothing when the other box is invalid.
    constexpr void Merge(const geBox2& other)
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
        m_max.x += d;
        m_max.y += d;
    }

    // Strictly inside the box grown by tol.
    constexpr bool IsInside(const gePoint2& p, double tol) const
    {
        return m_min.x - tol < p.x && p.x < m_max.x + tol && m_min.y - tol < p.y && p.y < m_max.y + tol;
    }
    // Inside or on the boundary of the box grown by tol.
    constexpr bool IsInsideOrOn(const gePoint2& p, double tol) const
    {
        return m_min.x - tol <= p.x && p.x <= m_max.x + tol && m_min.y - tol <= p.y && p.y <= m_max.y + tol;
    }
    // The other box lies inside this one or on its boundary.
    constexpr bool IsInside(const geBox2& other) const
    {
        return m_min.x <= other.m_min.x && m_min.y <= other.m_min.y && m_max.x >= other.m_max.x &&
               m_max.y >= other.m_max.y;
    }
    // The other box grown by tol overlaps this one; with inclusive set, touching counts.
    constexpr bool Intersects(const geBox2& other, bool inclusive, double tol) const
    {
        if (inclusive)
            return other.m_max.x + tol >= m_min.x && other.m_min.x - tol <= m_max.x && other.m_max.y + tol >= m_min.y &&
                   other.m_min.y - tol <= m_max.y;
        return other.m_max.x + tol > m_min.x && other.m_min.x - tol < m_max.x && other.m_max.y + tol > m_min.y &&
               other.m_min.y - tol < m_max.y;
    }

    constexpr bool operator!=(const geBox2& other) const
    {
        return m_min.x != other.m_min.x || m_min.y != other.m_min.y || m_max.x != other.m_max.x ||
               m_max.y != other.m_max.y;
    }
    constexpr bool operator==(const geBox2& other) const { return !(*this != other); }

    constexpr double MinX() const { return m_min.x; }
    constexpr double MinY() const { return m_min.y; }
    constexpr double MaxX() const { return m_max.x; }
    constexpr double MaxY() const { return m_max.y; }

    // Axis lengths; 0 for an invalid box.
    constexpr double XLength() const { return IsInvalid() ? 0.0 : m_max.x - m_min.x; }
    constexpr double YLength() const { return IsInvalid() ? 0.0 : m_max.y - m_min.y; }
    constexpr double MaxLength() const { return std::max(XLength(), YLength()); }
    constexpr double MinLength() const { return std::min(XLength(), YLength()); }

    // The mid point of the corners; the invalid point for an invalid box.
    constexpr gePoint2 Centre() const
    {
        if (IsInvalid())
            return gePoint2();
        return gePoint2((m_min.x + m_max.x) / 2.0, (m_min.y + m_max.y) / 2.0);
    }

    // Bottom left, bottom right, top right and top left corners.
    constexpr gePoint2 BLC() const { return m_min; }
    constexpr gePoint2 BRC() const { return gePoint2(m_max.x, m_min.y); }
    constexpr gePoint2 TRC() const { return m_max; }
    constexpr gePoint2 TLC() const { return gePoint2(m_min.x, m_max.y); }

private:
    friend class geBox3;

    gePoint2 m_min;
    gePoint2 m_max;
};

static_assert(sizeof(geBox2) == 4 * sizeof(double));
