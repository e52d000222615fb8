/*
 * Turns a contour into a fixed point list at construction and answers containment from that list
 * alone. The constructor takes the chordal polygon, fills wide gaps and then builds the box from
 * the result, so box and points agree. Contains rejects by box before it walks the edges, and
 * Crosses asks the other outline's Contains about this outline's points.
 */
#include "geometry/vdContourOutline.h"

#include "geometry/geFunctions.h"
#include "geometry/vdContour.h"

#include <cmath>

namespace {

// Beyond this many points in one gap the spacing is not followed (a spacing far below the size of the
// contour would otherwise ask for unbounded memory).
constexpr double kMaxInsertedPerGap = 100000.0;

} // namespace

vdContourOutline::vdContourOutline(const vdContour* contour, double tolerance, double spacing)
{
    if (!contour)
        return;
    if (!(tolerance > 0.0))
        tolerance = contour->GetTolerance();
    m_tolerance = tolerance;
    if (!(tolerance > 0.0))
        return;
    if (spacing > 0.0)
        m_squaredSpacing = spacing * spacing;
    std::vector<gePoint2> polygon;
    const int n = contour->GetPolygonPoints(polygon, tolerance);
    if (n <= 0)
        return;
    m_points.reserve(size_t(n));
    m_points.push_back(polygon[0]);
    for (int i = 1; i < n; ++i) {
        const gePoint2& prev = polygon[size_t(i) - 1];
        const gePoint2& p = polygon[size_t(i)];
        if (spacing > 0.0) {
            const double d = std::sqrt(DistBetweenPointsSq(prev, p));
            if (d > spacing) {
                // One step more than inserted points keeps the pieces shorter than the spacing
                // while the cap is not reached: d = 10 with spacing 4 gives count 2 and steps of
                // 10/3. Capping before the cast keeps the value within int.
                const int count = int(std::floor(std::fmin(d / spacing, kMaxInsertedPerGap)));
                const geVector2 step = (p - prev) * (1.0 / double(count + 1));
                for (int k = 1; k <= count; ++k)
                    m_points.push_back(prev + step * double(k));
            }
        }
        m_points.push_back(p);
    }
    for (const gePoint2& p : m_points)
        m_bounds.Merge(p);
}

bool vdContourOutline::Contains(const gePoint2& p) const
{
    if (m_points.empty() || p.IsInvalid() || m_bounds.IsInvalid())
        return false;
    if (!(p.x > m_bounds.MinX() && p.x < m_bounds.MaxX() && p.y > m_bounds.MinY() && p.y < m_bounds.MaxY()))
        return false;
    if (m_points.size() < 2)
        return false;
    bool inside = false;
    for (size_t i = 1; i < m_points.size(); ++i) {
        const gePoint2& a = m_points[i - 1];
        const gePoint2& b = m_points[i];
        // One end must be at or below p.y and the other strictly above, so a vertex exactly at p.y
        // between two rising edges counts once. A horizontal edge never qualifies, so the division
        // cannot be by zero.
        if ((a.y <= p.y && b.y > p.y) || (b.y <= p.y && a.y > p.y)) {
            const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x > p.x)
                inside = !inside;
        }
    }
    return inside;
}

bool vdContourOutline::Crosses(const vdContourOutline* other) const
{
    if (!other || m_points.size() <= 2 || other->m_points.size() <= 2)
        return false;
    // Outlines whose boxes do not overlap have every point outside the other.
    if (m_bounds.MaxX() <= other->m_bounds.MinX() || m_bounds.MinX() >= other->m_bounds.MaxX() ||
        m_bounds.MaxY() <= other->m_bounds.MinY() || m_bounds.MinY() >= other->m_bounds.MaxY())
        return false;
    // Wholly inside and wholly outside both give false; it takes a point that differs from the
    // first to report a crossing.
    const bool first = other->Contains(m_points[0]);
    for (size_t i = 1; i < m_points.size(); ++i)
        if (other->Contains(m_points[i]) != first)
            return true;
    return false;
}
