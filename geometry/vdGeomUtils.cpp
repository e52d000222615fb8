/*
 * Computes plane angles, intersections of lines, circles, spheres and arcs, and the circle through
 * three points, and fills connected areas of a byte grid. The geometric functions keep no state
 * and report degenerate or non-finite cases through their result: a zero, false, a count or a
 * default point. The arc intersection builds on the circle intersection and then keeps the points
 * that lie within the arc's sweep. The grid owns its cells, and its size is set only once they are
 * allocated.
 */
#include "geometry/vdGeomUtils.h"

#include "geometry/vdArcSpan.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

bool Finite(double v)
{
    return std::isfinite(v);
}

bool Finite(const gePoint2& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool Finite(const gePoint3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Strictly inside [min(a, b) - e, max(a, b) + e].
bool WithinWidened(double v, double a, double b, double e)
{
    return std::min(a, b) - e < v && v < std::max(a, b) + e;
}

} // namespace

// Turns counterclockwise from the arm towards point 1 to the arm towards point 2, with a result in
// [0, 2 pi). With the vertex at the origin, (1, 0) and (0, -1) give cross -1 and dot 0, so atan2
// answers -pi/2 and the result is 3 pi/2.
double AngleAtVertexCCW(double x1, double y1, double vx, double vy, double x2, double y2)
{
    const double ux = x1 - vx;
    const double uy = y1 - vy;
    const double wx = x2 - vx;
    const double wy = y2 - vy;
    const double cross = ux * wy - uy * wx;
    const double dot = ux * wx + uy * wy;
    // An arm of zero length has no direction; atan2 could answer pi here if dot were a negative
    // zero.
    if (cross == 0.0 && dot == 0.0)
        return 0.0;
    double angle = std::atan2(cross, dot);
    if (!Finite(angle))
        return 0.0;
    if (angle < 0.0) {
        constexpr double twoPi = 2.0 * gePi;
        angle += twoPi;
        // A tiny negative angle rounds up to 2 pi itself: keep the result inside the half-open range.
        if (angle >= twoPi)
            angle = std::nextafter(twoPi, 0.0);
    }
    return angle;
}

gePoint2 IntersectSegments(const gePoint2& a1, const gePoint2& a2, const gePoint2& b1, const gePoint2& b2,
                           bool unbounded)
{
    const gePoint2 none;
    if (a1.IsCoincident(a2, 1e-8) || b1.IsCoincident(b2, 1e-8))
        return none;
    // a x + b y + c = 0 through each pair of points.
    const double la = a1.y - a2.y;
    const double lb = a2.x - a1.x;
    const double lc = a1.x * a2.y - a1.y * a2.x;
    const double ma = b1.y - b2.y;
    const double mb = b2.x - b1.x;
    const double mc = b1.x * b2.y - b1.y * b2.x;
    // Cramer's rule on the two line equations: (0,0)-(2,2) and (0,2)-(2,0) give det -8 and the
    // point (1, 1). Parallel lines, including overlapping ones, give 0.
    const double det = la * mb - ma * lb;
    if (det == 0.0)
        return none;
    const gePoint2 p((lb * mc - mb * lc) / det, (ma * lc - la * mc) / det);
    if (!Finite(p))
        return none;
    if (unbounded)
        return p;
    // The ranges must be widened because the comparison is strict: a horizontal segment has equal
    // y limits and would otherwise reject every point. It also lets end points count as hits.
    constexpr double e = 1e-8;
    if (WithinWidened(p.x, a1.x, a2.x, e) && WithinWidened(p.y, a1.y, a2.y, e) && WithinWidened(p.x, b1.x, b2.x, e) &&
        WithinWidened(p.y, b1.y, b2.y, e))
        return p;
    return none;
}

int IntersectLineSphere(const gePoint3& a, const gePoint3& b, const gePoint3& centre, double radius, gePoint3* first,
                        gePoint3* second)
{
    if (first)
        first->SetInvalid();
    if (second)
        second->SetInvalid();
    // Solves A t^2 + B t + C = 0 for the points a + t d. The line is endless, as t is not limited
    // to 0..1. From the origin towards (1,0,0), a sphere at (5,0,0) of radius 2 gives disc 16 and
    // t = 7 and 3, so the first point is the one further along the direction.
    const geVector3 d = b - a;
    const geVector3 ac = a - centre;
    const double A = d.Dot(d);
    const double B = 2.0 * d.Dot(ac);
    const double C = ac.Dot(ac) - radius * radius;
    // A line through two coincident points has no direction: it meets nothing.
    if (!(A > 0.0) || !Finite(A) || !Finite(B) || !Finite(C))
        return 0;
    const double disc = B * B - 4.0 * A * C;
    if (!Finite(disc) || disc < 0.0)
        return 0;
    if (disc == 0.0) {
        const gePoint3 p = a + (-B / (2.0 * A)) * d;
        if (!Finite(p))
            return 0;
        if (first)
            *first = p;
        return 1;
    }
    const double root = std::sqrt(disc);
    const gePoint3 p = a + ((root - B) / (2.0 * A)) * d;
    const gePoint3 q = a + ((-root - B) / (2.0 * A)) * d;
    if (!Finite(p) || !Finite(q))
        return 0;
    if (first)
        *first = p;
    if (second)
        *second = q;
    return 2;
}

bool IntersectCircles(double x1, double y1, double r1, double x2, double y2, double r2, double* ix1, double* iy1,
                      double* ix2, double* iy2)
{
    if (!Finite(x1) || !Finite(y1) || !Finite(r1) || !Finite(x2) || !Finite(y2) || !Finite(r2))
        return false;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Circles too far apart, or one lying inside the other, do not meet.
    if (d > r1 + r2 || d < std::fabs(r1 - r2))
        return false;
    // Concentric circles of equal radius share every point or none: no intersection points.
    if (d == 0.0)
        return false;
    // The distance from the first centre to the chord through both points; h is half that chord.
    // Two circles of radius 5 with centres (0,0) and (8,0) give a = 4 and h = 3, hence (4, 3) and
    // (4, -3). Touching circles give the same point twice.
    const double a = (r1 * r1 - r2 * r2 + d * d) / (2.0 * d);
    // Touching circles can round r1^2 - a^2 slightly below zero: they meet in the one touching point.
    const double hh = r1 * r1 - a * a;
    const double h = hh > 0.0 ? std::sqrt(hh) : 0.0;
    const double px = x1 + a * dx / d;
    const double py = y1 + a * dy / d;
    const double p1x = px - h * dy / d;
    const double p1y = py + h * dx / d;
    const double p2x = px + h * dy / d;
    const double p2y = py - h * dx / d;
    if (!Finite(p1x) || !Finite(p1y) || !Finite(p2x) || !Finite(p2y))
        return false;
    // Results are written only after every check has passed, so a false answer leaves the caller's
    // values untouched.
    if (ix1)
        *ix1 = p1x;
    if (iy1)
        *iy1 = p1y;
    if (ix2)
        *ix2 = p2x;
    if (iy2)
        *iy2 = p2y;
    return true;
}

double CircleFromThreePoints(const gePoint2& p1, const gePoint2& p2, const gePoint2& p3, gePoint2* centre)
{
    // Twice the signed area of the triangle. Points nearly in line give a value near 0 and no
    // circle; the limit is absolute, so a right angle with sides of 0.0005 is refused too.
    const double g = (p2.y - p3.y) * (p1.x - p2.x) - (p2.x - p3.x) * (p1.y - p2.y);
    if (!(std::fabs(g) >= 1e-6))
        return 0.0;
    const double k = p2.x * p2.x + p2.y * p2.y;
    const double l = (p1.x * p1.x + p1.y * p1.y - k) / 2.0;
    const double m = (k - (p3.x * p3.x + p3.y * p3.y)) / 2.0;
    // The centre is where two perpendicular bisectors meet: (2,0), (0,0), (0,2) give g = -4, l =
    // 2, m = -2 and the centre (1, 1).
    const gePoint2 c(((p2.y - p3.y) * l - (p1.y - p2.y) * m) / g, ((p1.x - p2.x) * m - (p2.x - p3.x) * l) / g);
    const double r = std::sqrt(DistBetweenPointsSq(c, p1));
    if (!Finite(c) || !Finite(r))
        return 0.0;
    if (centre)
        *centre = c;
    return r;
}

int IntersectCircleWithArc(const vdSpan* span, const gePoint3& centre, double radius, gePoint3* first, gePoint3* second,
                           gePoint3* arcCentre)
{
    if (first)
        first->SetInvalid();
    if (second)
        second->SetInvalid();
    const vdArcSpan* arc = fwDynamicCast<vdArcSpan>(span);
    if (!arc)
        return 0;
    gePoint3 c;
    const double r = arc->RadiusAndCentre(&c);
    // The arc's centre is handed out even when the circles turn out not to meet.
    if (arcCentre)
        *arcCentre = c;
    double x[2];
    double y[2];
    if (!IntersectCircles(centre.x, centre.y, radius, c.x, c.y, r, &x[0], &y[0], &x[1], &y[1]))
        return 0;
    int kept = 0;
    for (int i = 0; i < 2; ++i) {
        // The intersection is found in the xy plane alone, so the points take the height of the
        // arc's centre.
        const gePoint3 p(x[i], y[i], c.z);
        if (!arc->IsPointInSweep(p, c))
            continue;
        // Kept points fill the outputs in order: if only the second intersection lies in the
        // sweep, it lands in first.
        gePoint3* out = kept == 0 ? first : second;
        if (out)
            *out = p;
        ++kept;
    }
    return kept;
}

geByteGrid::geByteGrid(int width, int height, int)
{
    if (width <= 0 || height <= 0)
        return;
    // Widening before the multiplication keeps large grids from overflowing int. The trailing
    // parentheses in the allocation zero the cells.
    const size_t n = size_t(width) * size_t(height);
    m_cells.reset(new (std::nothrow) unsigned char[n]());
    if (!m_cells)
        return;
    m_width = width;
    m_height = height;
}

geByteGrid::~geByteGrid() = default;

void geByteGrid::Clear()
{
    if (m_cells)
        std::fill_n(m_cells.get(), size_t(m_width) * size_t(m_height), static_cast<unsigned char>(0));
}

void geByteGrid::FloodFill(int x, int y, unsigned char value)
{
    if (!Contains(x, y))
        return;
    const unsigned char old = Get(x, y);
    // Without this exit filled cells would still look unfilled, and neighbouring rows would keep
    // seeding each other.
    if (old == value)
        return;
    // Pending seeds; each seed starts a run of old-value cells in its row. Seeds are pushed once per run of
    // old-value cells in the rows above and below a filled run, so the stack stays small.
    struct Seed
    {
        int x;
        int y;
    };
    std::vector<Seed> stack;
    stack.push_back({x, y});
    while (!stack.empty()) {
        const Seed s = stack.back();
        stack.pop_back();
        // Another run may have filled this cell since its seed was pushed.
        if (Get(s.x, s.y) != old)
            continue;
        int left = s.x;
        while (left > 0 && Get(left - 1, s.y) == old)
            --left;
        int right = s.x;
        while (right + 1 < m_width && Get(right + 1, s.y) == old)
            ++right;
        for (int i = left; i <= right; ++i)
            Set(i, s.y, value);
        // Only cells directly above and below are tried, so the fill does not leak through
        // diagonal gaps.
        for (int row : {s.y - 1, s.y + 1}) {
            if (row < 0 || row >= m_height)
                continue;
            bool inRun = false;
            for (int i = left; i <= right; ++i) {
                const bool open = Get(i, row) == old;
                // Old, old, other, old pushes two seeds, at the first and fourth cells.
                if (open && !inRun)
                    stack.push_back({i, row});
                inRun = open;
            }
        }
    }
}
