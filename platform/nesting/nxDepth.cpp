/*
 * Measures how deep a point lies inside a region bounded by closed loops. The constructor sorts
 * the edges into horizontal bands and, when a grid is wanted, calls Inside and SquaredNearest to
 * classify its cells, so the bands must be complete before the grid is begun. Depth answers from
 * the point's cell where it can and otherwise hands over to ExactDepth, which needs only the
 * bands. The queries write no member, so threads can share a finished index.
 */
#include "platform/nesting/nxDepth.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr size_t kEdgesPerBand = 2; // about, for a region whose edges spread evenly over its height
constexpr size_t kMaxBands = 512;
constexpr long kCellsAlong = 32; // coarse cells along the longer side of the region's box
constexpr int8_t kNearOutside = 0, kNearInside = 3, kDeep = 1, kOut = 2;

// The squared distance from q to the edge a-b.
double SquaredDistance(double qx, double qy, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay, px = qx - ax, py = qy - ay;
    const double length2 = dx * dx + dy * dy;
    // Clamping keeps the foot of the perpendicular on the edge, and an edge of no length takes u =
    // 0 instead of dividing by zero. For q (5, 3) and the edge (0, 0)-(4, 0), u = 20 / 16 becomes
    // 1 and the result is 1 + 9 = 10.
    const double u = length2 > 0.0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
    const double ex = px - u * dx, ey = py - u * dy;
    return ex * ex + ey * ey;
}

// The edge's box lies at least this far (squared) from q.
double SquaredBoxGap(double qx, double qy, double ax, double ay, double bx, double by)
{
    // On each axis at most one difference is positive; 0 wins when q is within the edge's extent.
    // For q (6, 2) and the edge (0, 0)-(4, 4) the result is 4, below the true 8, so an edge
    // skipped by this test cannot be the nearest.
    const double gx = std::max({0.0, std::min(ax, bx) - qx, qx - std::max(ax, bx)});
    const double gy = std::max({0.0, std::min(ay, by) - qy, qy - std::max(ay, by)});
    return gx * gx + gy * gy;
}

// The side of c to the line a-b: 1 left, -1 right, 0 on it or too near to tell in floating point.
int Side(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double l = (bx - ax) * (cy - ay), r = (by - ay) * (cx - ax);
    const double det = l - r;
    // The rounding error grows with the two products, so the bound scales with them. Depth takes a
    // 0 as a reason to leave the grid, not as a side.
    const double bound = 8.0 * std::numeric_limits<double>::epsilon() * (std::fabs(l) + std::fabs(r));
    return det > bound ? 1 : det < -bound ? -1 : 0;
}

// An end at q's own height counts as below it. Two edges that meet there on the way up are thus
// counted once: for q (1, 5), (4, 0)-(4, 5) is passed over and (4, 5)-(4, 9) crosses. A level edge
// fails the first test, which also keeps the division from a zero divisor.
bool Crosses(double qx, double qy, double ax, double ay, double bx, double by)
{
    return (ay > qy) != (by > qy) && qx < ax + (qy - ay) * (bx - ax) / (by - ay);
}

} // namespace

nxDepthIndex::nxDepthIndex(const ClipperLib::Paths& loops, double touch, bool grid) : m_touch(touch)
{
    size_t count = 0;
    ClipperLib::cInt y0 = std::numeric_limits<ClipperLib::cInt>::max();
    ClipperLib::cInt y1 = std::numeric_limits<ClipperLib::cInt>::min();
    for (const ClipperLib::Path& p : loops) {
        count += p.size();
        for (const ClipperLib::IntPoint& q : p) {
            y0 = std::min(y0, q.Y);
            y1 = std::max(y1, q.Y);
        }
    }
    // An index without edges has no bands and no grid; its depths are 0.
    if (count == 0)
        return;
    const size_t bands = std::clamp<size_t>(count / kEdgesPerBand, 1, kMaxBands);
    const ClipperLib::cInt height = y1 - y0 + 1;
    const ClipperLib::cInt bandHeight =
        std::max<ClipperLib::cInt>(1, (height + ClipperLib::cInt(bands) - 1) / ClipperLib::cInt(bands));
    // Rounding the band height up can leave fewer bands than asked for: 40 points over 10 grid
    // rows ask for 20 bands, get a height of 1 and use 10.
    const size_t used = size_t((height + bandHeight - 1) / bandHeight);
    m_y0 = double(y0);
    m_bandHeight = double(bandHeight);
    auto bandOf = [&](ClipperLib::cInt y) { return size_t((y - y0) / bandHeight); };
    // Count, then fill: every edge (previous point to point, as the loops run) in the bands of its y range.
    ClipperLib::cInt x0 = std::numeric_limits<ClipperLib::cInt>::max();
    ClipperLib::cInt x1 = std::numeric_limits<ClipperLib::cInt>::min();
    for (const ClipperLib::Path& p : loops)
        for (const ClipperLib::IntPoint& q : p) {
            x0 = std::min(x0, q.X);
            x1 = std::max(x1, q.X);
        }
    // Edges of band b are counted in fill[b + 1], so the running sum turns counts into starts: 2,
    // 3, 1 become 0, 2, 5, 6. The second pass then uses the same entries as write positions.
    std::vector<uint32_t> fill(used + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
        // For an empty loop prev wraps round, but the inner loop ends before using it.
        for (const ClipperLib::Path& p : loops)
            for (size_t k = 0, prev = p.size() - 1; k < p.size(); prev = k++) {
                const ClipperLib::IntPoint a = p[prev], b = p[k];
                const size_t first = bandOf(std::min(a.Y, b.Y)), last = bandOf(std::max(a.Y, b.Y));
                for (size_t band = first; band <= last; ++band) {
                    if (pass == 0)
                        ++fill[band + 1];
                    else
                        m_edges[fill[band]++] = Edge{double(a.X), double(a.Y), double(b.X), double(b.Y)};
                }
            }
        if (pass == 0) {
            for (size_t band = 0; band < used; ++band)
                fill[band + 1] += fill[band];
            // Copied before the second pass moves the entries of fill on to the ends of their
            // bands.
            m_bandStart = fill;
            m_edges.resize(fill[used]);
        }
    }
    // m_nx stays 0, which sends Depth straight to ExactDepth.
    if (!grid)
        return;
    for (const ClipperLib::Path& p : loops)
        for (size_t k = 0, prev = p.size() - 1; k < p.size(); prev = k++)
            m_allEdges.push_back(Edge{double(p[prev].X), double(p[prev].Y), double(p[k].X), double(p[k].Y)});
    // The coarse grid (whole cells, so that their centres lie on half steps), its corners' distances from the
    // bands.
    const double width = double(x1 - x0), tall = double(y1 - y0);
    // At least 1, so a region without extent does not lead to a division by zero. A box of 1000 x
    // 300 gives cells of 32 steps, 32 along and 10 up.
    m_cell = std::max(1.0, std::ceil(std::max(width, tall) / double(kCellsAlong)));
    m_gx0 = double(x0);
    m_gy0 = double(y0);
    m_nx = std::max(1L, long(std::ceil(width / m_cell)));
    m_ny = std::max(1L, long(std::ceil(tall / m_cell)));
    m_corner.resize(size_t((m_nx + 1) * (m_ny + 1)));
    std::vector<int8_t> cornerInside(m_corner.size());
    for (long j = 0; j <= m_ny; ++j)
        for (long i = 0; i <= m_nx; ++i) {
            const double x = m_gx0 + double(i) * m_cell, y = m_gy0 + double(j) * m_cell;
            const size_t k = size_t(j * (m_nx + 1) + i);
            m_corner[k] = float(std::sqrt(SquaredNearest(x, y, 0.0)));
            cornerInside[k] = Inside(x, y) ? 1 : 0;
        }
    // A cell is free of boundary when every corner lies farther from it than the diagonal; the margin covers
    // the distances' rounding to float. Deep cells also keep every point beyond the touch.
    const double clear = m_cell * std::sqrt(2.0) * (1.0 + 1e-6) + 1.0;
    m_cellKind.assign(size_t(m_nx * m_ny), kNearOutside);
    m_nearStart.assign(size_t(m_nx * m_ny) + 1, 0);
    for (long j = 0; j < m_ny; ++j)
        for (long i = 0; i < m_nx; ++i) {
            const size_t k = size_t(j * (m_nx + 1) + i);
            const size_t corners[4] = {k, k + 1, k + size_t(m_nx) + 1, k + size_t(m_nx) + 2};
            bool far = true;
            int inside = 0;
            for (size_t c : corners) {
                // With cells of 32 steps and a touch of 2, a corner must lie more than about 48.3
                // steps from the boundary.
                far = far && double(m_corner[c]) > clear + m_touch;
                inside += cornerInside[c];
            }
            const size_t cell = size_t(j * m_nx + i);
            if (far && (inside == 0 || inside == 4)) {
                m_cellKind[cell] = inside == 4 ? kDeep : kOut;
            } else {
                // The nearest edge to a point q of the cell lies within d(q) <= d(c) + |q - c| of q, so within
                // d(c) + the diagonal of the centre c.
                const double cx = m_gx0 + (double(i) + 0.5) * m_cell, cy = m_gy0 + (double(j) + 0.5) * m_cell;
                const double reach = std::sqrt(SquaredNearest(cx, cy, 0.0)) + m_cell * std::sqrt(2.0) + 1.0;
                // The same list serves the parity test in Depth: an edge that meets the segment
                // from q to the centre passes within half a diagonal of the centre, so it is
                // within reach too.
                for (uint32_t e = 0; e < m_allEdges.size(); ++e) {
                    const Edge& g = m_allEdges[e];
                    if (SquaredBoxGap(cx, cy, g.ax, g.ay, g.bx, g.by) <= reach * reach &&
                        SquaredDistance(cx, cy, g.ax, g.ay, g.bx, g.by) <= reach * reach)
                        m_nearEdges.push_back(e);
                }
                m_cellKind[cell] = Inside(cx, cy) ? kNearInside : kNearOutside;
            }
            // Cells are filled in index order, so the current end of the list closes this cell's
            // run; a deep or outside cell gets an empty one.
            m_nearStart[cell + 1] = uint32_t(m_nearEdges.size());
        }
}

bool nxDepthIndex::Inside(double qx, double qy) const
{
    const long bands = long(m_bandStart.size()) - 1;
    const double offset = qy - m_y0;
    if (bands < 1 || offset < 0.0 || offset >= double(bands) * m_bandHeight)
        return false;
    // The minimum keeps a quotient that rounds up to the band count in range.
    const long band = std::min(bands - 1, long(std::floor(offset / m_bandHeight)));
    // Every edge that a horizontal ray from q can cross spans q's height, so it is in q's band.
    bool inside = false;
    for (uint32_t k = m_bandStart[size_t(band)]; k < m_bandStart[size_t(band) + 1]; ++k) {
        const Edge& e = m_edges[k];
        if (Crosses(qx, qy, e.ax, e.ay, e.bx, e.by))
            inside = !inside;
    }
    return inside;
}

// Searches outwards from q's band. Once the best is no more than `enough` it stops, and the result
// is then only the distance to some edge that near; with 0 it is the true nearest. Without bands
// it returns the largest double.
double nxDepthIndex::SquaredNearest(double qx, double qy, double enough) const
{
    const long bands = long(m_bandStart.size()) - 1;
    double best = std::numeric_limits<double>::max();
    if (bands < 1)
        return best;
    // Unlike in Inside, a point above or below the bands is accepted and starts at the end band;
    // grid corners can lie there.
    const long band = std::clamp(long(std::floor((qy - m_y0) / m_bandHeight)), 0L, bands - 1);
    auto visit = [&](long b) {
        for (uint32_t k = m_bandStart[size_t(b)]; k < m_bandStart[size_t(b) + 1]; ++k) {
            const Edge& e = m_edges[k];
            if (SquaredBoxGap(qx, qy, e.ax, e.ay, e.bx, e.by) < best)
                best = std::min(best, SquaredDistance(qx, qy, e.ax, e.ay, e.bx, e.by));
        }
    };
    visit(band);
    // Bands lo..hi visited: an edge in none of them lies below the bottom of lo or above the top of hi (its
    // integer points at least a step beyond them).
    for (long lo = band, hi = band; best > enough && (lo > 0 || hi < bands - 1);) {
        // HUGE_VAL rules out a side with no bands left. With m_y0 = 0, bands of 20, only band 2
        // visited and qy = 45, below is 45 - 39 = 6 and above is 60 - 45 = 15: band 1 comes next,
        // unless the best is already 36 or less.
        const double below = lo > 0 ? qy - (m_y0 + double(lo) * m_bandHeight - 1.0) : HUGE_VAL;
        const double above = hi < bands - 1 ? m_y0 + double(hi + 1) * m_bandHeight - qy : HUGE_VAL;
        const double gap = std::max(0.0, std::min(below, above));
        if (gap * gap >= best)
            break;
        if (below <= above)
            visit(--lo);
        else
            visit(++hi);
    }
    return best;
}

double nxDepthIndex::ExactDepth(double qx, double qy) const
{
    if (!Inside(qx, qy))
        return 0.0;
    // One edge within the touch settles the answer as 0, so the search need not find the nearest
    // one.
    const double best = SquaredNearest(qx, qy, m_touch * m_touch);
    return best <= m_touch * m_touch ? 0.0 : std::sqrt(best);
}

double nxDepthIndex::Depth(double qx, double qy) const
{
    if (m_nx > 0) {
        const double u = (qx - m_gx0) / m_cell, v = (qy - m_gy0) / m_cell;
        // Tested before the cast, which would truncate -0.5 to cell 0. Points on the grid's far
        // sides fail here and go to ExactDepth.
        if (u >= 0.0 && v >= 0.0 && u < double(m_nx) && v < double(m_ny)) {
            const long i = long(u), j = long(v);
            const int8_t kind = m_cellKind[size_t(j * m_nx + i)];
            if (kind == kOut)
                return 0.0;
            if (kind == kDeep) {
                // Blends along x on the two rows, then along y: corners 100, 120 below and 110,
                // 130 above, at fu = 0.5 and fv = 0.25, give 110 and 120, then 112.5. The four
                // values all exceed the touch, so the blend is not compared with it.
                const float* row = &m_corner[size_t(j * (m_nx + 1) + i)];
                const double fu = u - double(i), fv = v - double(j);
                const double low = row[0] + fu * (row[1] - row[0]);
                const double high = row[m_nx + 1] + fu * (row[m_nx + 2] - row[m_nx + 1]);
                return low + fv * (high - low);
            }
            const size_t cell = size_t(j * m_nx + i);
            // This must be the same centre as in the constructor, since the stored kind holds that
            // point's side.
            const double cx = m_gx0 + (double(i) + 0.5) * m_cell, cy = m_gy0 + (double(j) + 0.5) * m_cell;
            bool inside = kind == kNearInside, clear = true;
            for (uint32_t k = m_nearStart[cell]; k < m_nearStart[cell + 1] && clear; ++k) {
                const Edge& e = m_allEdges[m_nearEdges[k]];
                const int sq = Side(e.ax, e.ay, e.bx, e.by, qx, qy), sc = Side(e.ax, e.ay, e.bx, e.by, cx, cy);
                // A listed edge whose line runs through q or the centre ends the grid's answer,
                // even if the segment misses the edge itself. So does an edge of no length.
                if (sq == 0 || sc == 0) {
                    clear = false;
                } else if (sq != sc) {
                    // The segment crosses the edge only if the edge's ends also lie on different
                    // sides of it. For q (7, 4), centre (3, 5) and the edge (5, 0)-(5, 10), sq and
                    // sc are -1 and 1, sa and sb are 1 and -1, so the side flips.
                    const int sa = Side(qx, qy, cx, cy, e.ax, e.ay), sb = Side(qx, qy, cx, cy, e.bx, e.by);
                    if (sa == 0 || sb == 0)
                        clear = false;
                    else if (sa != sb)
                        inside = !inside;
                }
            }
            if (clear) {
                if (!inside)
                    return 0.0;
                double best = std::numeric_limits<double>::max();
                for (uint32_t k = m_nearStart[cell]; k < m_nearStart[cell + 1]; ++k) {
                    const Edge& e = m_allEdges[m_nearEdges[k]];
                    if (SquaredBoxGap(qx, qy, e.ax, e.ay, e.bx, e.by) < best)
                        best = std::min(best, SquaredDistance(qx, qy, e.ax, e.ay, e.bx, e.by));
                }
                return best <= m_touch * m_touch ? 0.0 : std::sqrt(best);
            }
        }
    }
    // Reached without a grid, for a point off it, or when a side could not be told.
    return ExactDepth(qx, qy);
}

// Uses the same crossing test and touch rule as ExactDepth. An outside point costs one walk, an
// inside point a second one for the distance.
double nxDepthByAllEdges(const ClipperLib::Paths& loops, double qx, double qy, double touch)
{
    bool inside = false;
    for (const ClipperLib::Path& p : loops)
        for (size_t k = 0, prev = p.size() - 1; k < p.size(); prev = k++)
            if (Crosses(qx, qy, double(p[prev].X), double(p[prev].Y), double(p[k].X), double(p[k].Y)))
                inside = !inside;
    if (!inside)
        return 0.0;
    double best = std::numeric_limits<double>::max();
    for (const ClipperLib::Path& p : loops)
        for (size_t k = 0, prev = p.size() - 1; k < p.size(); prev = k++)
            best = std::min(
                best, SquaredDistance(qx, qy, double(p[prev].X), double(p[prev].Y), double(p[k].X), double(p[k].Y)));
    return best <= touch * touch ? 0.0 : std::sqrt(best);
}
