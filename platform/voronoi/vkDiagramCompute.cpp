// The computation: normalising the input onto the integer grid, finding and repairing crossing input, and building
// the kit's nodes and edges from Boost.Polygon's diagram.
#include "platform/voronoi/vkDiagram.h"

#include "platform/voronoi/vkAbort.h"
#include "platform/voronoi/vkCircleEvents.h"
#include "platform/voronoi/vkExactArithmetic.h"
#include "platform/voronoi/vkHooks.h"

#include <boost/polygon/point_data.hpp>
#include <boost/polygon/segment_data.hpp>
#include <boost/polygon/voronoi.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

using BPoint = boost::polygon::point_data<int>;
using BSegment = boost::polygon::segment_data<int>;
using VD = boost::polygon::voronoi_diagram<double>;

// A node closer than this to an input point lies on it (kit units; the grid step is 1).
constexpr double kOnInputDistance = 1e-6;

// Grid coordinates held in 64 bits, so that the products of coordinate differences below are
// computed in integers and the side and collinearity tests are exact, as long as those products
// fit in 64 bits.
struct IPoint
{
    int64_t x;
    int64_t y;
};

// Twice the signed area of the triangle a, b, c: positive when c lies left of the direction a to
// b, zero when the three are collinear. For a (0,0), b (4,0), c (1,2) it is 4 * 2 - 0 * 1 = 8.
inline int64_t Orient(const IPoint& a, const IPoint& b, const IPoint& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Reduces an orientation to -1, 0 or 1, so that two of them can be multiplied to compare sides
// without overflowing.
inline int Sign(int64_t v)
{
    return (v > 0) - (v < 0);
}

// The projection of a-c on a-b, times the length of a-b. It grows steadily along the segment, so
// Repair can order cuts by it without a division or a square root.
inline int64_t Dot(const IPoint& a, const IPoint& b, const IPoint& c)
{
    return (b.x - a.x) * (c.x - a.x) + (b.y - a.y) * (c.y - a.y);
}

// p lies strictly inside the segment a-b (p collinear with it).
inline bool StrictlyInside(const IPoint& p, const IPoint& a, const IPoint& b)
{
    // Both products are zero at the end they are measured from, so the ends themselves do not
    // count as inside. With a (0,0), b (10,0) and p equal to b, Dot(b, a, p) is 0 and the test
    // fails.
    return Dot(a, b, p) > 0 && Dot(b, a, p) > 0;
}

// Packs a grid position into one sortable and hashable key. Going through uint32_t keeps a
// negative y from spreading its sign bits over the x half: x = 1, y = -1 gives 0x00000001FFFFFFFF.
// Both coordinates must fit in 32 bits, or different positions would share a key.
inline uint64_t PositionKey(int64_t x, int64_t y)
{
    return (uint64_t(uint32_t(int32_t(x))) << 32) | uint64_t(uint32_t(int32_t(y)));
}

// n / d rounded to the nearest integer, halves away from zero.
int64_t RoundDiv(__int128 n, __int128 d)
{
    // With the divisor made positive, only the sign of n decides the rounding below. The divisor
    // must not be zero.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    // Adding half a divisor before the truncating division rounds to nearest: 7 / 2 becomes (14 +
    // 2) / 4 = 4. The negative case mirrors it, so -7 / 2 gives -4.
    if (n >= 0)
        return int64_t((2 * n + d) / (2 * d));
    return -int64_t((-2 * n + d) / (2 * d));
}

} // namespace

// Runs one pass over the input. If FindFaults reports nothing, the diagram is built and m_computed
// is set. If there are faults and repair is on, they are repaired and the function returns with
// m_restartFlag set and no diagram, so another call is needed, which tests the repaired input
// again.
void vkDiagram::ComputeVD()
{
    m_restartFlag = false;
    if (m_aborted)
        RaiseError(vkErrAborted, QStringLiteral("the computation was aborted"));
    if (m_invalidCode != vkNoError)
        RaiseError(m_invalidCode, m_invalidText);
    // The old result is withdrawn before any work starts, so an error raised further down leaves
    // the diagram marked as not computed instead of showing stale nodes and edges.
    m_computed = false;
    m_nodes.clear();
    m_edges.clear();
    m_edgeList.clear();
    ResetOffsetData();
    if (m_pnts.size() < 2)
        AddHeadAuxiliaryPoints(); // after Terminate
    // Done once per input: on a pass after a repair the points are already grid positions, and
    // shifting and scaling them again would distort them.
    if (!m_normalised)
        Normalise();

    std::vector<vkCrossing> faults;
    if (FindFaults(faults)) {
        // Recorded before the error below can be raised, so the crossings remain available to the
        // caller either way. The list is not cleared here and grows from pass to pass.
        for (const vkCrossing& f : faults)
            m_crossings.push_back(f);
        // The code after this block relies on RaiseError not returning, since Repair would
        // otherwise change input that was not meant to be repaired. The fault named is the first
        // in the order FindFaults sorts them.
        if (!m_repair) {
            const vkCrossing& f = faults.front();
            RaiseError(vkErrCrossingInput, QStringLiteral("crossing input (segment %1 and %2 %3) at %4, %5")
                                               .arg(f.first)
                                               .arg(f.kind == vkPOINT_ON_SEGMENT ? "point" : "segment")
                                               .arg(f.second)
                                               .arg(f.x, 0, 'g', 12)
                                               .arg(f.y, 0, 'g', 12));
        }
        Repair(faults);
        m_restartFlag = true;
        return;
    }
    BuildDiagram();
    m_computed = true;
    // BuildDiagram stores the square of the clearance in each node's r, and this flag records
    // that.
    m_squared = true;
    m_prepared = false;
}

// No progress ticks in here: a Cancel must not leave the input half converted.
void vkDiagram::Normalise()
{
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    bool any = false;
    // Points 0 and 1 are auxiliary and get fixed positions further down, so they must not enlarge
    // the extent. The first real point seeds the box, which avoids sentinel values.
    for (size_t i = 2; i < m_pnts.size(); ++i) {
        const vkPoint& p = m_pnts[i];
        if (!any) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            any = true;
        } else {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    // These neutral values stay in force when there are no points. When all points coincide, the
    // shift is still set but the scale remains 1, as there is no extent to divide by.
    m_scale = 1.0;
    m_shiftX = m_shiftY = 0.0;
    if (any) {
        m_shiftX = 0.5 * (x0 + x1);
        m_shiftY = 0.5 * (y0 + y1);
        const double extent = std::max(x1 - x0, y1 - y0);
        // The extent may cover twice kInputReach, as the input is centred on the origin. A
        // positive m_precision can tighten this: 0.001 allows at most 1000 grid steps across the
        // extent.
        double limit = 2.0 * kInputReach;
        if (m_precision > 0.0)
            limit = std::min(limit, 1.0 / m_precision);
        if (extent > 0.0 && std::isfinite(extent)) {
            // The largest power of two that keeps the extent within the limit.
            int exponent = 0;
            // frexp returns a mantissa in [0.5, 1), so two to this exponent is above the ratio and
            // the loop below has to halve it. With limit 1000 and extent 3 the ratio 333.3 gives
            // exponent 9; 3 * 512 = 1536 is too large, and 3 * 256 = 768 fits. A power of two
            // makes the scaling itself free of rounding in the normal range of a double.
            std::frexp(limit / extent, &exponent);
            // Keeps ldexp below the overflow limit of a double when the extent is tiny.
            exponent = std::min(exponent, 1000);
            m_scale = std::ldexp(1.0, exponent);
            while (extent * m_scale > limit)
                m_scale *= 0.5;
        }
    }
    // From here on the coordinates are whole numbers stored in doubles. The casts to int64_t and
    // int in the other methods, and the exact tests built on them, depend on this.
    for (size_t i = 2; i < m_pnts.size(); ++i) {
        vkPoint& p = m_pnts[i];
        p.x = std::nearbyint((p.x - m_shiftX) * m_scale);
        p.y = std::nearbyint((p.y - m_shiftY) * m_scale);
    }
    // The two lower corners of the auxiliary square, given directly in grid units; BuildDiagram
    // adds the upper two.
    m_pnts[0].x = -kAuxiliaryReach;
    m_pnts[0].y = -kAuxiliaryReach;
    m_pnts[1].x = kAuxiliaryReach;
    m_pnts[1].y = -kAuxiliaryReach;
    // Arcs follow the same transformation but are not rounded, so a centre need not fall on a grid
    // position. The radius is a length and takes the scale without the shift.
    for (vkArc& a : m_arcs) {
        a.cx = (a.cx - m_shiftX) * m_scale;
        a.cy = (a.cy - m_shiftY) * m_scale;
        a.r *= m_scale;
    }
    m_normalised = true;
    // The order matters: MergePoints sets the aliases, CleanSegments moves the segment ends onto
    // them and drops what degenerates, and BuildAdjacency counts what is left.
    MergePoints();
    CleanSegments();
    BuildAdjacency();
}

// Makes points that fell on the same grid position share one representative. Sorting by position
// and then index puts equal positions next to each other with the lowest index first; that one
// keeps alias -1 and the others refer to it.
void vkDiagram::MergePoints()
{
    std::vector<std::pair<uint64_t, int>> keys;
    keys.reserve(m_pnts.size());
    for (size_t i = 2; i < m_pnts.size(); ++i) {
        if (IsAuxiliaryPoint(int(i)))
            continue;
        m_pnts[i].alias = -1;
        keys.emplace_back(PositionKey(int64_t(m_pnts[i].x), int64_t(m_pnts[i].y)), int(i));
    }
    std::sort(keys.begin(), keys.end());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (keys[i].first != keys[i - 1].first)
            continue;
        // Takes over the predecessor's alias if it has one, so aliases are one level deep. For
        // points 5, 8 and 9 at one position, 8 gets alias 5, and 9 finds that alias on 8 and also
        // gets 5.
        const int first = m_pnts[size_t(keys[i - 1].second)].alias >= 0 ? m_pnts[size_t(keys[i - 1].second)].alias
                                                                        : keys[i - 1].second;
        m_pnts[size_t(keys[i].second)].alias = first;
    }
}

// Redirects the segment ends to their representative points and drops segments that have no length
// or repeat another one. Records are flagged and not erased, so segment indices stay valid. It
// runs after normalising and again after each repair.
void vkDiagram::CleanSegments()
{
    auto canonical = [this](int p) { return m_pnts[size_t(p)].alias >= 0 ? m_pnts[size_t(p)].alias : p; };
    std::vector<std::pair<uint64_t, int>> keys;
    keys.reserve(m_segs.size());
    for (size_t i = 0; i < m_segs.size(); ++i) {
        vkSegment& s = m_segs[i];
        if (s.dropped)
            continue;
        s.start = canonical(s.start);
        s.end = canonical(s.end);
        if (s.start == s.end) {
            s.dropped = true;
            continue;
        }
        // The smaller point index goes into the upper half, so a segment and its reverse get the
        // same key: 3-7 and 7-3 count as duplicates. Of equal keys the lowest segment index
        // survives.
        const uint64_t lo = uint64_t(std::min(s.start, s.end));
        const uint64_t hi = uint64_t(std::max(s.start, s.end));
        keys.emplace_back((lo << 32) | hi, int(i));
    }
    std::sort(keys.begin(), keys.end());
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].first == keys[i - 1].first)
            m_segs[size_t(keys[i].second)].dropped = true;
    for (vkSegment& s : m_segs)
        ComputeLine(s);
}

// Computes the line a*x + b*y + c = 0 with a unit normal, so that inserting a point gives its
// signed distance, positive to the left of start-to-end. For (0,0) to (4,0) this is b = 1 and a
// and c zero, and the point (1,2) yields 2.
void vkDiagram::ComputeLine(vkSegment& s)
{
    if (s.dropped) {
        s.a = s.b = s.c = 0.0;
        return;
    }
    const vkPoint& p = m_pnts[size_t(s.start)];
    const vkPoint& q = m_pnts[size_t(s.end)];
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    // Not zero here: CleanSegments has already dropped the segments whose two ends share a
    // position.
    const double len = std::hypot(dx, dy);
    s.a = -dy / len;
    s.b = dx / len;
    s.c = -(s.a * p.x + s.b * p.y);
}

// Builds the segment lists of all points in one array: those of point p occupy m_adj from
// m_adjStart[p] up to, but not including, m_adjStart[p + 1]. An entry is twice the segment index,
// plus 1 when p is the segment's start. It must be rebuilt whenever segments are split or dropped.
void vkDiagram::BuildAdjacency()
{
    const size_t n = m_pnts.size();
    m_adjStart.assign(n + 1, 0);
    for (const vkSegment& s : m_segs) {
        if (s.dropped)
            continue;
        // Counted one slot further on, so that the running sum below turns the counts directly
        // into start positions.
        ++m_adjStart[size_t(s.start) + 1];
        ++m_adjStart[size_t(s.end) + 1];
    }
    for (size_t i = 0; i < n; ++i)
        m_adjStart[i + 1] += m_adjStart[i];
    m_adj.assign(size_t(m_adjStart[n]), 0);
    // A moving write position per point, kept apart so that m_adjStart itself is not changed by
    // the filling.
    std::vector<int> fill(m_adjStart.begin(), m_adjStart.end() - 1);
    for (size_t i = 0; i < m_segs.size(); ++i) {
        const vkSegment& s = m_segs[i];
        if (s.dropped)
            continue;
        m_adj[size_t(fill[size_t(s.start)]++)] = 2 * int(i) + 1;
        m_adj[size_t(fill[size_t(s.end)]++)] = 2 * int(i);
    }
    // Sort the segments about each point with more than two of them by the angle of their direction away from it.
    for (size_t p = 0; p < n; ++p) {
        const int b = m_adjStart[p];
        const int e = m_adjStart[p + 1];
        if (e - b < 2)
            continue;
        auto angle = [this, p](int entry) {
            const vkSegment& s = m_segs[size_t(entry / 2)];
            // The low bit says that the point is the start, so the far end of the segment is its
            // end, and the other way round.
            const vkPoint& o = m_pnts[size_t(entry & 1 ? s.end : s.start)];
            return std::atan2(o.y - m_pnts[p].y, o.x - m_pnts[p].x);
        };
        // atan2 runs from -pi to pi, so the order is anticlockwise beginning at the negative x
        // direction.
        std::sort(m_adj.begin() + b, m_adj.begin() + e, [&](int u, int v) { return angle(u) < angle(v); });
    }
}

// The number of undropped segments ending in the point, as of the last BuildAdjacency. An index
// outside the table, such as a point appended since then, has degree 0.
int vkDiagram::PointDegree(int point) const
{
    if (point < 0 || size_t(point) + 1 >= m_adjStart.size())
        return 0;
    return m_adjStart[size_t(point) + 1] - m_adjStart[size_t(point)];
}

// Returns true if segments cross, touch, overlap or run through a lone point. The faults go to the
// caller in job coordinates, for reporting; the matching cuts go to m_pendingSplits in grid
// coordinates, for Repair. Aliases, dropped flags and adjacency must be up to date, since shared
// ends are recognised by point index.
bool vkDiagram::FindFaults(std::vector<vkCrossing>& faults)
{
    // Items: the segments of the diagram and the lone point sites. A uniform grid over their extent, each item
    // entered into every cell it passes through; every pair of items that share a cell is tested exactly.
    std::vector<int> items; // segment index, or -(point index) - 1
    // Both kinds share one list, told apart by sign: segment 7 is stored as 7 and point 7 as -8,
    // which -item - 1 turns back into 7. Points that end a segment are left out, because the
    // segment tests cover them.
    for (size_t i = 0; i < m_segs.size(); ++i)
        if (!m_segs[i].dropped)
            items.push_back(int(i));
    for (size_t i = 2; i < m_pnts.size(); ++i)
        if (!IsAuxiliaryPoint(int(i)) && m_pnts[i].alias < 0 && PointDegree(int(i)) == 0)
            items.push_back(-int(i) - 1);
    faults.clear();
    if (items.size() < 2)
        return false;

    auto ip = [this](int point) { return IPoint{int64_t(m_pnts[size_t(point)].x), int64_t(m_pnts[size_t(point)].y)}; };
    int64_t gx0 = INT64_MAX, gy0 = INT64_MAX, gx1 = INT64_MIN, gy1 = INT64_MIN;
    for (int item : items) {
        const int a = item >= 0 ? m_segs[size_t(item)].start : -item - 1;
        const int b = item >= 0 ? m_segs[size_t(item)].end : -item - 1;
        for (int p : {a, b}) {
            const IPoint q = ip(p);
            gx0 = std::min(gx0, q.x);
            gy0 = std::min(gy0, q.y);
            gx1 = std::max(gx1, q.x);
            gy1 = std::max(gy1, q.y);
        }
    }
    // The added 1 keeps the span and thus the cell size above zero even if all items share one
    // coordinate.
    const int64_t span = std::max(gx1 - gx0, gy1 - gy0) + 1;
    // The root of the item count aims at about one cell per item, and the cap bounds the grid at
    // 4096 by 4096, so cell numbers fit in 32 bits. With 10 items and a span of 101, perAxis is 4,
    // the cell is (101 + 3) / 4 = 26 and there are 100 / 26 + 1 = 4 columns.
    const int64_t perAxis = std::clamp(int64_t(std::ceil(std::sqrt(double(items.size())))), int64_t(1), int64_t(4096));
    const int64_t cell = std::max(int64_t(1), (span + perAxis - 1) / perAxis);
    const int64_t cols = (gx1 - gx0) / cell + 1;
    const int64_t rows = (gy1 - gy0) / cell + 1;

    // (cell, item position) entries, then bucketed by cell.
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    entries.reserve(items.size() * 2);
    for (size_t k = 0; k < items.size(); ++k) {
        Tick();
        const int item = items[k];
        IPoint a, b;
        if (item >= 0) {
            a = ip(m_segs[size_t(item)].start);
            b = ip(m_segs[size_t(item)].end);
        } else {
            a = b = ip(-item - 1);
        }
        // Ordered by x, so that the columns can be walked from left to right.
        if (a.x > b.x)
            std::swap(a, b);
        const int64_t c0 = (a.x - gx0) / cell;
        const int64_t c1 = (b.x - gx0) / cell;
        auto addRows = [&](int64_t col, double ylo, double yhi) {
            int64_t r0 = int64_t(std::floor((ylo - double(gy0)) / double(cell)));
            int64_t r1 = int64_t(std::floor((yhi - double(gy0)) / double(cell)));
            // The padding added by the caller can reach past the grid, so the rows are clamped to
            // it.
            r0 = std::clamp(r0, int64_t(0), rows - 1);
            r1 = std::clamp(r1, int64_t(0), rows - 1);
            for (int64_t r = r0; r <= r1; ++r)
                entries.emplace_back(uint32_t(r * cols + col), uint32_t(k));
        };
        // Within one column the y range of the ends is enough. This also takes care of lone points
        // and vertical segments, for which the slope below would divide by zero.
        if (c0 == c1) {
            addRows(c0, double(std::min(a.y, b.y)), double(std::max(a.y, b.y)));
            continue;
        }
        const double dx = double(b.x - a.x);
        const double dy = double(b.y - a.y);
        for (int64_t col = c0; col <= c1; ++col) {
            // The segment is clipped to the column and its height taken at both clipped sides.
            // With the origin at 0 and cells of 10, the segment (0,0)-(30,15) runs from y = 5 to y
            // = 10 in column 1 and enters rows 0 and 1.
            const double xl = std::max(double(a.x), double(gx0 + col * cell));
            const double xr = std::min(double(b.x), double(gx0 + (col + 1) * cell));
            const double yl = double(a.y) + (xl - double(a.x)) * dy / dx;
            const double yr = double(a.y) + (xr - double(a.x)) * dy / dx;
            // The heights are rounded doubles. The margin makes a segment passing close to a row
            // border enter both rows; an extra cell costs a few more tests, while a missing one
            // could hide a crossing.
            addRows(col, std::min(yl, yr) - 1e-3, std::max(yl, yr) + 1e-3);
        }
    }
    const size_t cellCount = size_t(cols * rows);
    // A counting sort, laid out like the adjacency table: the items of cell c end up in bucket
    // from start[c] up to start[c + 1].
    std::vector<uint32_t> start(cellCount + 1, 0);
    for (const auto& e : entries)
        ++start[e.first + 1];
    for (size_t i = 0; i < cellCount; ++i)
        start[i + 1] += start[i];
    std::vector<uint32_t> bucket(entries.size());
    {
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (const auto& e : entries)
            bucket[fill[e.first]++] = e.second;
    }
    // Swapping with an empty vector gives the memory back, which clear() would not have to do.
    std::vector<std::pair<uint32_t, uint32_t>>().swap(entries);

    std::vector<PendingSplit>& splits = m_pendingSplits;
    splits.clear();
    auto report = [&](int kind, int first, int second, const IPoint& at) {
        vkCrossing f;
        f.kind = kind;
        f.first = first;
        f.second = second;
        f.x = double(at.x);
        f.y = double(at.y);
        KitToJob(f.x, f.y);
        faults.push_back(f);
    };
    auto split = [&](int seg, const IPoint& at) { splits.push_back({seg, at.x, at.y}); };

    // Tests one pair of segments exactly and records a cut for each segment that must be divided.
    // The callers pass the lower index first, so a pair met in several cells yields identical
    // faults that can be merged afterwards.
    auto testSegments = [&](int s, int t) {
        const vkSegment& S = m_segs[size_t(s)];
        const vkSegment& T = m_segs[size_t(t)];
        const IPoint a = ip(S.start), b = ip(S.end), c = ip(T.start), d = ip(T.end);
        // Separate bounding boxes cannot meet. The comparison is strict, so boxes that merely
        // touch go on to the exact tests.
        if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
            std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y))
            return;
        // Comparing indices suffices, as points at one position have been merged. At most one end
        // can be shared, because duplicate segments have been dropped.
        int shared = -1, u = -1, v = -1;
        if (S.start == T.start || S.start == T.end) {
            shared = S.start;
            u = S.end;
            v = S.start == T.start ? T.end : T.start;
        } else if (S.end == T.start || S.end == T.end) {
            shared = S.end;
            u = S.start;
            v = S.end == T.start ? T.end : T.start;
        }
        if (shared >= 0) {
            // Joined at one end: only a fold back along the common line overlaps.
            const IPoint P = ip(shared), U = ip(u), V = ip(v);
            // A non-zero orientation means they meet at P alone, and a product that is not
            // positive means they leave P in opposite directions, one continuing the other.
            if (Orient(P, U, V) != 0 || Dot(P, U, V) <= 0)
                return;
            // The longer segment is cut at the far end of the shorter. With P at 0, U at 5 and V
            // at 8 on one line, 25 < 64 cuts t at U; its part from 0 to 5 then equals s, and
            // CleanSegments drops one of the two.
            if (Dot(P, U, U) < Dot(P, V, V)) {
                split(t, U);
                report(vkOVERLAPPING, s, t, U);
            } else {
                split(s, V);
                report(vkOVERLAPPING, s, t, V);
            }
            return;
        }
        const int o1 = Sign(Orient(a, b, c));
        const int o2 = Sign(Orient(a, b, d));
        const int o3 = Sign(Orient(c, d, a));
        const int o4 = Sign(Orient(c, d, b));
        // Both on one line: every end strictly inside the other segment cuts it. For s from 0 to
        // 10 and t from 5 to 15, s is cut at 5 and t at 10, and the common part then exists twice
        // until CleanSegments drops one. Collinear segments without overlap produce nothing.
        if (o1 == 0 && o2 == 0) {
            bool any = false;
            IPoint at{0, 0};
            for (const auto& [p, seg, ps, pe] :
                 {std::tuple{c, s, a, b}, std::tuple{d, s, a, b}, std::tuple{a, t, c, d}, std::tuple{b, t, c, d}}) {
                if (StrictlyInside(p, ps, pe)) {
                    split(seg, p);
                    if (!any)
                        at = p;
                    any = true;
                }
            }
            if (any)
                report(vkOVERLAPPING, s, t, at);
            return;
        }
        // Each segment has its ends strictly on both sides of the other, so they cross at an inner
        // point and den cannot be zero.
        if (o1 * o2 < 0 && o3 * o4 < 0) {
            // The crossing lies at num / den along a-b. Multiplying by a third difference can
            // exceed 64 bits, hence __int128. For (0,0)-(4,4) and (0,4)-(4,0), num is -16 and den
            // -32, giving (2,2). The result is rounded to the grid, so the parts may bend slightly
            // and meet something new; the next pass checks for that.
            const __int128 num = __int128(c.x - a.x) * (d.y - c.y) - __int128(c.y - a.y) * (d.x - c.x);
            const __int128 den = __int128(b.x - a.x) * (d.y - c.y) - __int128(b.y - a.y) * (d.x - c.x);
            const IPoint x{a.x + RoundDiv(num * (b.x - a.x), den), a.y + RoundDiv(num * (b.y - a.y), den)};
            split(s, x);
            split(t, x);
            report(vkCROSSING, s, t, x);
            return;
        }
        // What remains is an end of one segment resting on the inside of the other. Only the
        // segment that is touched gets cut, and the first contact found is the one reported.
        bool any = false;
        IPoint at{0, 0};
        if (o1 == 0 && StrictlyInside(c, a, b)) {
            split(s, c);
            at = c;
            any = true;
        }
        if (o2 == 0 && StrictlyInside(d, a, b)) {
            split(s, d);
            at = any ? at : d;
            any = true;
        }
        if (o3 == 0 && StrictlyInside(a, c, d)) {
            split(t, a);
            at = any ? at : a;
            any = true;
        }
        if (o4 == 0 && StrictlyInside(b, c, d)) {
            split(t, b);
            at = any ? at : b;
            any = true;
        }
        if (any)
            report(vkTOUCHING, s, t, at);
    };
    // The segment is cut at the lone point; Repair finds that point again by its position, so no
    // second one is created.
    auto testPoint = [&](int s, int p) {
        const vkSegment& S = m_segs[size_t(s)];
        const IPoint a = ip(S.start), b = ip(S.end), q = ip(p);
        if (Orient(a, b, q) == 0 && StrictlyInside(q, a, b)) {
            split(s, q);
            report(vkPOINT_ON_SEGMENT, s, p, q);
        }
    };

    for (size_t c = 0; c < cellCount; ++c) {
        const uint32_t b = start[c];
        const uint32_t e = start[c + 1];
        // Written as i + 1 < e because e - 1 would wrap around for an empty first cell. Two lone
        // points need no test, since merging has already given them different positions.
        for (uint32_t i = b; i + 1 < e; ++i) {
            const int u = items[bucket[i]];
            for (uint32_t j = i + 1; j < e; ++j) {
                const int v = items[bucket[j]];
                if (u >= 0 && v >= 0)
                    testSegments(std::min(u, v), std::max(u, v));
                else if (u >= 0)
                    testPoint(u, -v - 1);
                else if (v >= 0)
                    testPoint(v, -u - 1);
            }
        }
    }
    if (faults.empty())
        return false;

    // A pair that shares several cells is found in each of them.
    auto faultLess = [](const vkCrossing& p, const vkCrossing& q) {
        return std::tie(p.kind, p.first, p.second, p.x, p.y) < std::tie(q.kind, q.first, q.second, q.x, q.y);
    };
    auto faultSame = [](const vkCrossing& p, const vkCrossing& q) {
        return p.kind == q.kind && p.first == q.first && p.second == q.second;
    };
    std::stable_sort(faults.begin(), faults.end(), faultLess);
    faults.erase(std::unique(faults.begin(), faults.end(), faultSame), faults.end());
    // Grouped by segment, which Repair relies on to take all cuts of a segment in one run. Cuts
    // found through several cells or several partners become neighbours and are removed below.
    std::sort(splits.begin(), splits.end(), [](const PendingSplit& p, const PendingSplit& q) {
        return std::tie(p.seg, p.x, p.y) < std::tie(q.seg, q.x, q.y);
    });
    splits.erase(std::unique(splits.begin(), splits.end(),
                             [](const PendingSplit& p, const PendingSplit& q) {
                                 return p.seg == q.seg && p.x == q.x && p.y == q.y;
                             }),
                 splits.end());
    return true;
}

// Applies the cuts gathered by FindFaults: each affected segment is divided at its cut points,
// then the segment list and the adjacency are brought up to date. The faults themselves serve for
// counting, messages and the restart hook.
void vkDiagram::Repair(const std::vector<vkCrossing>& faults)
{
    // The points of the diagram by position, so that a split lands on an existing point where there is one.
    std::unordered_map<uint64_t, int> byPosition;
    byPosition.reserve(m_pnts.size());
    for (size_t i = 2; i < m_pnts.size(); ++i)
        if (!IsAuxiliaryPoint(int(i)) && m_pnts[i].alias < 0)
            byPosition.emplace(PositionKey(int64_t(m_pnts[i].x), int64_t(m_pnts[i].y)), int(i));
    auto pointAt = [&](int64_t x, int64_t y, const vkUserData& data) {
        // The index offered is the one the next appended point will get. If the position is
        // already taken, emplace leaves the map alone and returns the existing point, so no
        // position gets two points.
        const auto [it, added] = byPosition.emplace(PositionKey(x, y), int(m_pnts.size()));
        if (added) {
            vkPoint p;
            p.x = double(x);
            p.y = double(y);
            p.data = data;
            m_pnts.push_back(p);
        }
        return it->second;
    };

    const std::vector<PendingSplit>& splits = m_pendingSplits;
    for (size_t i = 0; i < splits.size();) {
        const int seg = splits[i].seg;
        size_t j = i;
        while (j < splits.size() && splits[j].seg == seg)
            ++j;
        // Copies, not references: pointAt can grow m_pnts and the loop below grows m_segs, either
        // of which may move the elements.
        const vkSegment original = m_segs[size_t(seg)];
        const IPoint a{int64_t(m_pnts[size_t(original.start)].x), int64_t(m_pnts[size_t(original.start)].y)};
        const IPoint b{int64_t(m_pnts[size_t(original.end)].x), int64_t(m_pnts[size_t(original.end)].y)};
        std::vector<std::pair<int64_t, int>> cuts;
        for (size_t k = i; k < j; ++k) {
            const IPoint p{splits[k].x, splits[k].y};
            // Rounding can move a crossing onto an end of the segment. Cutting there would create
            // a part without length; the other segment is still cut at that position if it lies
            // inside it.
            if ((p.x == a.x && p.y == a.y) || (p.x == b.x && p.y == b.y))
                continue;
            // Keyed by the projection on the segment, so the cuts sort from start to end even
            // where rounding moved them slightly off the line.
            cuts.emplace_back(Dot(a, b, p), pointAt(p.x, p.y, original.data));
        }
        i = j;
        if (cuts.empty())
            continue;
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(
            std::unique(cuts.begin(), cuts.end(), [](const auto& p, const auto& q) { return p.second == q.second; }),
            cuts.end());
        // The record keeps the first part; the others follow at the end of the list, with the same arc and data.
        m_segs[size_t(seg)].end = cuts.front().second;
        int from = cuts.front().second;
        // n cuts give n + 1 parts. A segment from 0 to 10 cut at 3 and 7 keeps 0-3 in its own
        // record, and this loop appends 3-7 and 7-10.
        for (size_t k = 1; k <= cuts.size(); ++k) {
            vkSegment part = original;
            part.start = from;
            part.end = k < cuts.size() ? cuts[k].second : original.end;
            part.edge = -1;
            m_segs.push_back(part);
            from = part.end;
        }
    }
    m_pendingSplits.clear();
    // The new parts may coincide with existing segments after an overlap, and they need their own
    // line coefficients. The adjacency follows, because the next FindFaults decides by degree
    // which points are alone.
    CleanSegments();
    BuildAdjacency();

    // Each fault counts as a restart, although all of them were repaired in one go: three faults
    // in a pass raise the count by three towards kMaxRestarts.
    for (const vkCrossing& f : faults) {
        ++m_restartCount;
        if (m_restartCount > kMaxRestarts)
            RaiseError(vkErrTooManyRestarts,
                       QStringLiteral("the input could not be repaired after %1 restarts").arg(kMaxRestarts));
        Message(QStringLiteral("repaired crossing input at %1, %2 (restart %3)")
                    .arg(f.x, 0, 'g', 12)
                    .arg(f.y, 0, 'g', 12)
                    .arg(m_restartCount));
        if (vkRestartHookFunction hook = vkGetRestartHook())
            hook();
    }
}

// Builds nodes and edges from the current points and segments. The input must be free of
// crossings, as Boost's builder requires, which is why ComputeVD calls this after FindFaults has
// found nothing.
void vkDiagram::BuildDiagram()
{
    // Adds the upper corners of the auxiliary square, once per point list, as m_tailAux then holds
    // their index. The second reuses p with x negated.
    if (m_tailAux < 0) {
        m_tailAux = int(m_pnts.size());
        vkPoint p;
        p.x = kAuxiliaryReach;
        p.y = kAuxiliaryReach;
        m_pnts.push_back(p);
        p.x = -kAuxiliaryReach;
        m_pnts.push_back(p);
        // Repeats the last total for the new points, which gives them degree 0 without rebuilding
        // the table.
        m_adjStart.resize(m_pnts.size() + 1, m_adjStart.empty() ? 0 : m_adjStart.back());
    }
    // The edge list starts anew, so old indices must go: the loop that assigns incident edges
    // fills only slots that are negative.
    for (vkPoint& p : m_pnts)
        p.edge = -1;
    for (vkSegment& s : m_segs)
        s.edge = -1;

    // Boost's input: the lone points (the auxiliary ones among them), then the segments.
    std::vector<BPoint> points;
    std::vector<int> pointSite;
    for (size_t i = 0; i < m_pnts.size(); ++i) {
        const vkPoint& p = m_pnts[i];
        // Ends of segments are not passed as points, because Boost creates their cells from the
        // segments. Merged duplicates are left out too. pointSite leads from Boost's numbering
        // back to m_pnts, as segmentSite does for m_segs.
        if (IsAuxiliaryPoint(int(i)) || (p.alias < 0 && PointDegree(int(i)) == 0)) {
            points.emplace_back(int(p.x), int(p.y));
            pointSite.push_back(int(i));
        }
    }
    std::vector<BSegment> segments;
    std::vector<int> segmentSite;
    for (size_t i = 0; i < m_segs.size(); ++i) {
        const vkSegment& s = m_segs[i];
        if (s.dropped)
            continue;
        const vkPoint& p = m_pnts[size_t(s.start)];
        const vkPoint& q = m_pnts[size_t(s.end)];
        segments.emplace_back(BPoint(int(p.x), int(p.y)), BPoint(int(q.x), int(q.y)));
        segmentSite.push_back(int(i));
    }
    // construct_voronoi's builder with the kit's exact arithmetic (vkExactArithmetic.h) and the point-segment-segment
    // circle events evaluated about the point (vkCircleEvents.h): the same diagram up to the last bits of the
    // vertices, with most of those events of polygonised input meeting the bound of the fast formula.
    VD vd;
    {
        boost::polygon::voronoi_builder<int, vkCtypeTraits, vkVoronoiPredicates> builder;
        // Points have to go in before segments: Boost numbers its input in order of insertion, and
        // the lookup below takes every source index from np on as a segment. With 6 points, source
        // index 8 is segmentSite[2].
        boost::polygon::insert(points.begin(), points.end(), &builder);
        boost::polygon::insert(segments.begin(), segments.end(), &builder);
        builder.construct(&vd);
    }
    const size_t np = points.size();

    // The site of every cell.
    std::vector<int> cellSite(vd.num_cells());
    std::vector<int> cellType(vd.num_cells());
    for (size_t i = 0; i < vd.num_cells(); ++i) {
        const VD::cell_type& c = vd.cells()[i];
        const size_t src = c.source_index();
        switch (c.source_category()) {
        case boost::polygon::SOURCE_CATEGORY_SINGLE_POINT:
            cellSite[i] = pointSite[src];
            cellType[i] = vkPNT;
            break;
        // Where several segments meet, Boost may name any of them as the source of the common
        // point. The result is the same, because their ends were all redirected to one point
        // index.
        case boost::polygon::SOURCE_CATEGORY_SEGMENT_START_POINT:
            cellSite[i] = m_segs[size_t(segmentSite[src - np])].start;
            cellType[i] = vkPNT;
            break;
        case boost::polygon::SOURCE_CATEGORY_SEGMENT_END_POINT:
            cellSite[i] = m_segs[size_t(segmentSite[src - np])].end;
            cellType[i] = vkPNT;
            break;
        default:
            cellSite[i] = segmentSite[src - np];
            cellType[i] = vkSEG;
            break;
        }
    }
    // Boost links its elements by pointer; subtracting the base of the array turns a pointer into
    // an index. This holds as long as vd is not changed.
    const VD::cell_type* cellBase = vd.cells().data();
    const VD::edge_type* edgeBase = vd.edges().data();
    const VD::vertex_type* vertexBase = vd.vertices().data();

    // Nodes: position and squared clearance; a node on an input point takes its exact position.
    m_nodes.assign(vd.num_vertices(), vkNode());
    for (size_t i = 0; i < vd.num_vertices(); ++i) {
        Tick();
        const VD::vertex_type& v = vd.vertices()[i];
        vkNode& n = m_nodes[i];
        n.x = v.x();
        n.y = v.y();
        // A vertex is equally far from the sites of all cells around it, so the distance to any
        // one of them is the clearance.
        const size_t c = size_t(v.incident_edge()->cell() - cellBase);
        const double d = DistanceToSite(n.x, n.y, cellSite[c], cellType[c]);
        n.r = d * d;
        if (d < kOnInputDistance) {
            // The input point it lies on: the site of a point cell about it, or an end of a segment about it
            // (where several segments meet in a point, that point's own cell may have no area).
            const VD::edge_type* e = v.incident_edge();
            // Walks once round the vertex and stops at the first input point within reach, or when
            // it is back at the starting edge.
            do {
                const size_t k = size_t(e->cell() - cellBase);
                int candidates[2] = {cellSite[k], -1};
                if (cellType[k] == vkSEG) {
                    candidates[0] = m_segs[size_t(cellSite[k])].start;
                    candidates[1] = m_segs[size_t(cellSite[k])].end;
                }
                for (int c : candidates) {
                    if (c < 0 || n.pnt >= 0)
                        continue;
                    const vkPoint& p = m_pnts[size_t(c)];
                    if (std::hypot(p.x - n.x, p.y - n.y) < kOnInputDistance) {
                        // Taking over the exact position and a clearance of zero removes the
                        // rounding error of the computed vertex.
                        n.x = p.x;
                        n.y = p.y;
                        n.r = 0.0;
                        n.pnt = c;
                    }
                }
                e = e->rot_next();
            } while (n.pnt < 0 && e != v.incident_edge());
        }
    }

    // Edges: one per finite pair of half-edges, directed as the even half-edge of the pair, whose cell lies on its
    // left. Edges to infinity are dropped.
    const size_t pairs = vd.num_edges() / 2;
    // Boost stores the two half-edges of a pair next to each other, so half-edge index / 2 is the
    // pair. The value stays -1 for pairs that are dropped because they run to infinity.
    std::vector<int> kitEdge(pairs, -1);
    m_edges.clear();
    m_edges.reserve(pairs);
    for (size_t i = 0; i < pairs; ++i) {
        const VD::edge_type& h = vd.edges()[2 * i];
        if (h.is_infinite())
            continue;
        Tick();
        vkEdge e;
        // Both vertices exist here, since half-edges lacking one were skipped as infinite.
        e.n1 = int(h.vertex0() - vertexBase);
        e.n2 = int(h.vertex1() - vertexBase);
        const size_t lc = size_t(h.cell() - cellBase);
        const size_t rc = size_t(h.twin()->cell() - cellBase);
        e.lft = cellSite[lc];
        e.ltype = cellType[lc];
        e.rgt = cellSite[rc];
        e.rtype = cellType[rc];
        kitEdge[i] = int(m_edges.size());
        m_edges.push_back(e);
    }
    // Finds the next finite edge round the start vertex of h in the given direction. If there is
    // no other, the walk ends at h itself and the edge becomes its own neighbour; h is finite, so
    // the result is a valid index.
    auto neighbour = [&](const VD::edge_type* h, bool anticlockwise) {
        const VD::edge_type* g = anticlockwise ? h->rot_next() : h->rot_prev();
        while (g != h && g->is_infinite())
            g = anticlockwise ? g->rot_next() : g->rot_prev();
        return kitEdge[size_t(g - edgeBase) / 2];
    };
    // A separate pass, because a neighbour may come later in the list and kitEdge has to be
    // complete first.
    for (size_t i = 0; i < pairs; ++i) {
        const int k = kitEdge[i];
        if (k < 0)
            continue;
        const VD::edge_type* h = &vd.edges()[2 * i];
        vkEdge& e = m_edges[size_t(k)];
        e.n1First = neighbour(h, true);
        e.n1Second = neighbour(h, false);
        // The twin starts at the other end, so the same search applied to it yields the neighbours
        // at n2.
        e.n2First = neighbour(h->twin(), true);
        e.n2Second = neighbour(h->twin(), false);
    }

    // Incident edges of sites and nodes.
    for (size_t k = 0; k < m_edges.size(); ++k) {
        const vkEdge& e = m_edges[k];
        for (const auto& [site, type] : {std::pair{e.lft, e.ltype}, std::pair{e.rgt, e.rtype}}) {
            int& slot = type == vkPNT ? m_pnts[size_t(site)].edge : m_segs[size_t(site)].edge;
            // The first edge found is kept, so a site refers to its edge with the lowest index at
            // this stage.
            if (slot < 0)
                slot = int(k);
        }
        if (m_nodes[size_t(e.n1)].edge < 0)
            m_nodes[size_t(e.n1)].edge = int(k);
        if (m_nodes[size_t(e.n2)].edge < 0)
            m_nodes[size_t(e.n2)].edge = int(k);
    }
    SplitAtSharedEnds();
    CollapseZeroEdges();
}

void vkDiagram::SplitAtSharedEnds()
{
    // Boost hands out the bisector of two segments that meet in a straight line, and that of a segment and its
    // own end where nothing else meets there, as one edge through the common point. Such an edge touches the
    // input at that point: it gets a node there.
    const size_t count = m_edges.size();
    // The count was taken before the loop, so edges added by splitting are not examined again.
    for (size_t k = 0; k < count; ++k) {
        const vkEdge& e = m_edges[k];
        int shared = -1;
        if (e.ltype == vkSEG && e.rtype == vkSEG) {
            const vkSegment& a = m_segs[size_t(e.lft)];
            const vkSegment& b = m_segs[size_t(e.rgt)];
            if (a.start == b.start || a.start == b.end)
                shared = a.start;
            else if (a.end == b.start || a.end == b.end)
                shared = a.end;
        } else if (e.ltype != e.rtype) {
            // One side is a point and the other a segment; the case matters only if that point is
            // an end of that very segment.
            const int p = e.ltype == vkPNT ? e.lft : e.rgt;
            const vkSegment& s = m_segs[size_t(e.ltype == vkSEG ? e.lft : e.rgt)];
            if (s.start == p || s.end == p)
                shared = p;
        }
        if (shared < 0)
            continue;
        const vkPoint& p = m_pnts[size_t(shared)];
        const vkNode& a = m_nodes[size_t(e.n1)];
        const vkNode& b = m_nodes[size_t(e.n2)];
        // Vectors from the common point to both nodes. The edge passes through the point if they
        // are opposed: nodes at (-3,0) and (5,0) from it give a product of -15 and a cross product
        // of 0. An edge that already has a node on the point, or has both nodes on one side of it,
        // is left as it is.
        const double ax = a.x - p.x, ay = a.y - p.y, bx = b.x - p.x, by = b.y - p.y;
        const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        if (la < kOnInputDistance || lb < kOnInputDistance || ax * bx + ay * by >= 0.0)
            continue;
        // The cross product divided by both lengths is the sine of the angle between the vectors,
        // so this tolerance does not depend on the length of the edge.
        if (std::fabs(ax * by - ay * bx) > 1e-9 * la * lb)
            continue; // not through the point
        // The new node lies on the input, so its clearance is zero. The references e, a and b must
        // not be used after this call, as the node and edge lists may have grown and moved.
        SplitEdge(int(k), p.x, p.y, 0.0);
        m_nodes.back().pnt = shared;
    }
}
