#include "geometry/utPointReducer.h"

#include <algorithm>
#include <cmath>

namespace {
// A point this close to the last one replaces it.
constexpr double kSamePoint = 1e-8;

double Dot(double ax, double ay, double az, double bx, double by, double bz)
{
    return ax * bx + ay * by + az * bz;
}

double Distance(const gePoint3& a, const gePoint3& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
} // namespace

void utPointReducer::Reset(double tolerance)
{
    m_tolerance = (std::isfinite(tolerance) && tolerance > 0.0) ? tolerance : 0.0;
    Clear();
}

void utPointReducer::Clear()
{
    m_first.SetInvalid();
    m_last.SetInvalid();
    m_count = 0;
    m_allowance = m_tolerance;
}

bool utPointReducer::AddPoint(const gePoint3& p)
{
    if (p.IsInvalid() || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return false;

    if (m_count == 0) {
        m_first = p;
        m_count = 1;
        return true;
    }
    if (m_count == 1) {
        if (p.IsCoincident(m_first, m_tolerance))
            return true; // too close to the first point to give the run a direction
        m_last = p;
        m_count = 2;
        return true;
    }

    if (p.IsCoincident(m_last, kSamePoint)) {
        m_last = p;
        return true;
    }
    // P back between the first and the last point.
    const double fx = p.x - m_first.x, fy = p.y - m_first.y, fz = p.z - m_first.z;
    const double lx = p.x - m_last.x, ly = p.y - m_last.y, lz = p.z - m_last.z;
    if (Dot(fx, fy, fz, lx, ly, lz) < 0.0)
        return false;

    // S: the closest point to P on the line through the first and the last point.
    const double dx = m_last.x - m_first.x, dy = m_last.y - m_first.y, dz = m_last.z - m_first.z;
    const double lengthSq = Dot(dx, dy, dz, dx, dy, dz);
    if (lengthSq == 0.0)
        return false;
    const double t = Dot(fx, fy, fz, dx, dy, dz) / lengthSq;
    // P behind the first point: the path has turned back past the run's start.
    if (t < 0.0)
        return false;
    const gePoint3 s(m_first.x + t * dx, m_first.y + t * dy, m_first.z + t * dz);

    const double d = Distance(p, s);
    const double a = Distance(p, m_first);
    const double b = Distance(s, m_first);
    // A point back on the first one gives the run no length to measure its cone by.
    if (a < kSamePoint)
        return false;
    // P outside the cone around the run's line whose half-width is the allowance at P's distance.
    if (std::atan2(d, b) > std::atan2(m_allowance, a))
        return false;

    m_allowance = std::min(m_allowance / a * b - d, m_tolerance);
    m_last = p;
    ++m_count;
    return true;
}

bool utPointReducer::TakeSegment(gePoint3& start, gePoint3& end)
{
    if (m_count < 2) {
        start.SetInvalid();
        end.SetInvalid();
        return false;
    }
    start = m_first;
    end = m_last;
    const gePoint3 next = m_last;
    Clear();
    AddPoint(next);
    return true;
}
