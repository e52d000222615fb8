/*
 * Collects the corner points of a traced boundary, maps them back from a doubled picture, measures
 * their area and turns them into a closed contour.
 */
#include "io/imgBoundary.h"

#include "geometry/vdContour.h"
#include "util/utUnits.h"

#include <cmath>
#include <memory>

namespace {
constexpr size_t kLongBoundary = 1000; // from this length the point array grows by 1000 at a time
}

double imgTraceClosureTolerance()
{
    return InMM() ? 0.001 : 0.00004;
}

void imgBoundary::AddPoint(int x, int y)
{
    if (m_points.size() == m_points.capacity())
        m_points.reserve(m_points.size() + (m_points.size() >= kLongBoundary ? 1000 : 100));
    m_points.push_back({x, y});
}

void imgBoundary::HalveResolution()
{
    // Compacts in place, as kept never passes the point being read; (4, 6) becomes (2, 3), while
    // (5, 6) is dropped.
    size_t kept = 0;
    for (const imgBoundaryPoint& p : m_points)
        if (p.x % 2 == 0 && p.y % 2 == 0)
            m_points[kept++] = {p.x / 2, p.y / 2};
    m_points.resize(kept);
}

double imgBoundary::Area() const
{
    if (m_points.size() < 3)
        return 0.0;
    double sum = 0.0;
    // Trapezoids against y = 0: for (0,0), (2,0), (2,2), (0,2) only the last step counts, (2 + 2)
    // * (2 - 0) / 2 = 4.
    for (size_t i = 1; i < m_points.size(); ++i)
        sum += double(m_points[i - 1].y + m_points[i].y) * double(m_points[i - 1].x - m_points[i].x) / 2.0;
    return std::fabs(sum);
}

vdContour* imgBoundary::ToContour() const
{
    if (m_points.size() <= 2)
        return nullptr;
    auto contour = std::make_unique<vdContour>(-1, imgTraceClosureTolerance());
    contour->AppendPoint(double(m_points[0].x), double(m_points[0].y));
    for (size_t i = 1; i < m_points.size(); ++i)
        contour->LineTo(double(m_points[i].x), double(m_points[i].y));
    // A list that already ends on its first point gets no extra zero-length line.
    if (m_points.back() != m_points.front())
        contour->LineTo(double(m_points[0].x), double(m_points[0].y));
    // The caller owns the contour.
    return contour.release();
}

ImageBoundaryList::~ImageBoundaryList()
{
    if (m_owns)
        qDeleteAll(*this);
}
