/*
 * Converts a contour group once into a clipper polygon and then clips other groups, single
 * contours or lines against it. Groups and contours go through ClipAgainst, which converts the
 * subject, runs the clipper and converts the result back. A line has no area to clip, so it is
 * widened to a thin strip, clipped as a contour, and each resulting piece is reduced to a line
 * again. A grid of contour boxes, built with the polygon, lets line clipping hand over just the
 * contours near the strip.
 */
#include "geometry/gpcBoundary.h"

#include "geometry/geFunctions.h"
#include "geometry/gpcHeap.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourBooleans.h"
#include "geometry/vdContourGroup.h"
#include "platform/gpc/gpc.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

bool HeapIsCurrent()
{
    const gpcHeap* heap = gpcHeap::Current();
    return heap && heap->HasHeap();
}

struct Box
{
    // The limits start inverted, so the first point added sets all four and a box without points
    // reports itself empty.
    double minX = HUGE_VAL;
    double minY = HUGE_VAL;
    double maxX = -HUGE_VAL;
    double maxY = -HUGE_VAL;

    void Add(double x, double y)
    {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    // The box added must not be empty: its infinite limits would stretch this one over the whole
    // plane.
    void Add(const Box& b)
    {
        Add(b.minX, b.minY);
        Add(b.maxX, b.maxY);
    }
    bool IsEmpty() const { return !(minX <= maxX && minY <= maxY); }
    bool IsFinite() const
    {
        return std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY);
    }
    // Boxes that merely touch count as meeting. An empty box meets no finite box.
    bool Meets(const Box& b) const { return minX <= b.maxX && b.minX <= maxX && minY <= b.maxY && b.minY <= maxY; }
};

// The grid aims at this many cells per contour, within these bounds; a contour that would cover more cells than
// kMaxCellsPerContour is kept on a list of large contours, tested on every query.
constexpr double kCellsPerContour = 4.0;
constexpr int kMaxGridSide = 1024;
constexpr double kMaxCells = 65536.0;
constexpr long kMaxCellsPerContour = 64;

} // namespace

// The boxes of the polygon's contours (those of 3 or more vertices, the others take no part in clipping), filed
// on a uniform grid over their extent.
struct gpcBoundary::ContourIndex
{
    // Boxes are computed first, because the grid's cell size depends on their common extent; then
    // each contour is filed in every cell its box covers.
    explicit ContourIndex(const gpc_polygon& polygon)
    {
        boxes.resize(size_t(polygon.num_contours));
        for (int c = 0; c < polygon.num_contours; ++c) {
            const gpc_vertex_list& list = polygon.contour[c];
            if (list.num_vertices < 3)
                continue;
            for (int v = 0; v < list.num_vertices; ++v)
                boxes[size_t(c)].Add(list.vertex[v].x, list.vertex[v].y);
            // An infinite coordinate would make the cell arithmetic meaningless. The constructor
            // of gpcBoundary then drops the index, and lines are clipped against the full polygon.
            if (!boxes[size_t(c)].IsFinite()) {
                valid = false;
                return;
            }
            extent.Add(boxes[size_t(c)]);
        }
        if (extent.IsEmpty())
            return;
        const double width = extent.maxX - extent.minX;
        const double height = extent.maxY - extent.minY;
        const double target = std::min(kMaxCells, std::max(1.0, kCellsPerContour * double(polygon.num_contours)));
        // For 100 contours over an extent of 200 by 50, target is 400 and the cell side is
        // sqrt(10000 / 400) = 5, giving 40 columns and 10 rows. An extent without area divides its
        // longer side instead.
        double cell = width * height > 0.0 ? std::sqrt(width * height / target) : std::max(width, height) / target;
        // Reached when the extent is a single point or its area overflows.
        if (!(cell > 0.0) || !std::isfinite(cell))
            cell = 1.0;
        columns = int(std::clamp(std::ceil(width / cell), 1.0, double(kMaxGridSide)));
        rows = int(std::clamp(std::ceil(height / cell), 1.0, double(kMaxGridSide)));
        // The sizes are recomputed from the rounded counts so that the grid spans the extent
        // exactly; a flat extent gets 1 to keep CellRange from dividing by zero.
        cellWidth = width > 0.0 ? width / columns : 1.0;
        cellHeight = height > 0.0 ? height / rows : 1.0;
        cells.resize(size_t(columns) * size_t(rows));
        for (int c = 0; c < polygon.num_contours; ++c) {
            const Box& b = boxes[size_t(c)];
            if (b.IsEmpty())
                continue;
            int x0, y0, x1, y1;
            CellRange(b, x0, y0, x1, y1);
            if (long(x1 - x0 + 1) * long(y1 - y0 + 1) > kMaxCellsPerContour) {
                large.push_back(c);
                continue;
            }
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    cells[size_t(y) * size_t(columns) + size_t(x)].push_back(c);
        }
    }

    // The contours whose boxes meet the query box, in the polygon's order.
    void Find(const Box& query, std::vector<int>& found) const
    {
        found.clear();
        if (extent.IsEmpty() || !query.Meets(extent))
            return;
        // Sharing a cell does not mean that the boxes meet, so each candidate is tested itself.
        auto take = [&](int c) {
            if (boxes[size_t(c)].Meets(query))
                found.push_back(c);
        };
        int x0, y0, x1, y1;
        CellRange(query, x0, y0, x1, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (int c : cells[size_t(y) * size_t(columns) + size_t(x)])
                    take(c);
        for (int c : large)
            take(c);
        // A contour filed in several cells is collected once per cell visited. Sorting restores
        // the polygon's order and brings the duplicates together for removal.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
    }

    // Gives inclusive cell ranges. Clamping precedes the conversion to int, so parts outside the
    // extent fall into the border cells, as does its far edge: with 40 columns of width 5 from 0,
    // x = 200 yields 40 and becomes 39.
    void CellRange(const Box& b, int& x0, int& y0, int& x1, int& y1) const
    {
        auto column = [&](double x) {
            return int(std::clamp(std::floor((x - extent.minX) / cellWidth), 0.0, double(columns - 1)));
        };
        auto row = [&](double y) {
            return int(std::clamp(std::floor((y - extent.minY) / cellHeight), 0.0, double(rows - 1)));
        };
        x0 = column(b.minX);
        x1 = column(b.maxX);
        y0 = row(b.minY);
        y1 = row(b.maxY);
    }

    bool valid = true;
    // Indexed like the polygon's contours; those with fewer than 3 vertices keep an empty box.
    std::vector<Box> boxes;
    Box extent;
    int columns = 1;
    int rows = 1;
    double cellWidth = 1.0;
    double cellHeight = 1.0;
    // Contour indices per cell, row by row.
    std::vector<std::vector<int>> cells;
    std::vector<int> large;
};

gpcBoundary::gpcBoundary(const vdContourGroup* group, double tolerance) : m_tolerance(tolerance)
{
    // Written as a negation so that a NaN tolerance is refused too.
    if (!HeapIsCurrent() || !group || group->IsEmpty() || !(tolerance > 0.0))
        return;
    m_polygon = vdContourGroupToGpcPolygon(group, tolerance);
    // A polygon without contours is dropped, so a non-null m_polygon has something to clip
    // against.
    if (m_polygon && m_polygon->num_contours <= 0) {
        vdFreeGpcPolygon(m_polygon);
        m_polygon = nullptr;
        return;
    }
    if (m_polygon) {
        m_index = std::make_unique<ContourIndex>(*m_polygon);
        if (!m_index->valid)
            m_index.reset();
    }
}

gpcBoundary::~gpcBoundary()
{
    // The clipper's polygons live in the C heap, not in a gpcHeap: the polygon is released whichever heap is
    // current (or none), so a boundary that outlives its heap does not leak.
    vdFreeGpcPolygon(m_polygon);
}

vdContourGroup* gpcBoundary::Clip(const vdContourGroup* group, int kind) const
{
    return ClipAgainst(group, kind, m_polygon);
}

// The clip polygon is a parameter so that ClipLine can pass a reduced one. The group is the first
// operand: a difference keeps what lies outside the clip polygon. Null stands for a failure as
// well as for an empty result; otherwise the caller owns the group.
vdContourGroup* gpcBoundary::ClipAgainst(const vdContourGroup* group, int kind, const gpc_polygon* clip) const
{
    if (!m_polygon || !group || group->IsEmpty())
        return nullptr;
    int op = 0;
    if (!vdBooleanKindToGpcOp(kind, &op))
        return nullptr;
    std::unique_ptr<gpc_polygon, void (*)(gpc_polygon*)> subject(vdContourGroupToGpcPolygon(group, m_tolerance),
                                                                 vdFreeGpcPolygon);
    if (!subject || subject->num_contours <= 0)
        return nullptr;
    gpc_polygon result{0, nullptr, nullptr};
    if (!gpc_polygon_clip(gpc_op(op), subject.get(), clip, &result)) {
        gpc_free_polygon(&result);
        return nullptr;
    }
    vdContourGroup* out = result.num_contours > 0 ? vdContourGroupFromGpcPolygon(&result, m_tolerance) : nullptr;
    gpc_free_polygon(&result);
    return out;
}

vdContourGroup* gpcBoundary::ClipContour(const vdContour* contour, int kind) const
{
    if (!m_polygon || !contour || !contour->IsClosed())
        return nullptr;
    // Built with false, the group does not own the contour, which stays the caller's.
    vdContourGroup group(false);
    group.AddTail(const_cast<vdContour*>(contour));
    return Clip(&group, kind);
}

// With tolerance 0.01, the line (0,0) to (100,0) becomes a strip from y = -0.05 to 0.05.
// Intersected with a boundary covering x from 20 to 60, it leaves a piece whose long sides project
// to t = 0.2 and 0.6, hence the line (20,0) to (60,0).
vdContourGroup* gpcBoundary::ClipLine(const gePoint2& p1, const gePoint2& p2, int kind) const
{
    if (!m_polygon || p1.IsInvalid() || p2.IsInvalid())
        return nullptr;
    // This also keeps the division by length below away from zero.
    if (DistBetweenPointsSq(p1, p2) <= m_tolerance * m_tolerance)
        return nullptr;
    const geVector2 d = p2 - p1;
    const double length = std::sqrt(d.Dot(d));
    // The clockwise normal of d, and a strip 10 tolerances wide around the line.
    const geVector2 n(d.y / length, -d.x / length);
    const double w = 5.0 * m_tolerance;
    auto rectangle = std::make_unique<vdContour>(-1, m_tolerance);
    const gePoint2 c0 = p1 + w * n;
    const gePoint2 c1 = p1 + w * n + d;
    const gePoint2 c2 = p1 - w * n + d;
    const gePoint2 c3 = p1 - w * n;
    if (!rectangle->AppendLine(c0, c1) || !rectangle->AppendLine(c1, c2) || !rectangle->AppendLine(c2, c3) ||
        !rectangle->AppendLine(c3, c0))
        return nullptr;
    std::unique_ptr<vdContourGroup> pieces;
    // Contours away from the strip cannot change a difference or an intersection, but they would
    // appear in the result of other operations, which therefore need the whole polygon.
    if (m_index && (kind == vdBooleanDifference || kind == vdBooleanIntersection)) {
        Box strip;
        for (const gePoint2& c : {c0, c1, c2, c3})
            strip.Add(c.x, c.y);
        strip.minX -= m_tolerance;
        strip.minY -= m_tolerance;
        strip.maxX += m_tolerance;
        strip.maxY += m_tolerance;
        std::vector<int> found;
        m_index->Find(strip, found);
        // A difference must go on even with nothing nearby, because the whole strip then survives.
        if (found.empty() && kind == vdBooleanIntersection)
            return nullptr;
        std::vector<int> holes(found.size());
        std::vector<gpc_vertex_list> lists(found.size());
        for (size_t i = 0; i < found.size(); ++i) {
            holes[i] = m_polygon->hole ? m_polygon->hole[found[i]] : 0;
            lists[i] = m_polygon->contour[found[i]];
        }
        // A view of the polygon's vertex lists: nothing of it is freed here.
        const gpc_polygon view{int(found.size()), holes.data(), lists.data()};
        vdContourGroup strokeGroup(false);
        strokeGroup.AddTail(rectangle.get());
        pieces.reset(ClipAgainst(&strokeGroup, kind, &view));
    } else {
        pieces.reset(ClipContour(rectangle.get(), kind));
    }
    rectangle.reset();
    if (!pieces)
        return nullptr;
    auto result = std::make_unique<vdContourGroup>(true);
    for (POSITION pos = pieces->GetHeadPosition(); pos;) {
        const vdContour* piece = vdContourGroup::GetNext(pos);
        // The longest span of a piece is taken as the side running along the line; the strip's
        // short ends measure only 10 tolerances.
        const vdSpan* longest = nullptr;
        double longestLength = 0.0;
        for (POSITION sp = piece->GetHeadPosition(); sp;) {
            const vdSpan* s = vdContour::GetNext(sp);
            const double l = s->ChordLength();
            if (!longest || l > longestLength) {
                longest = s;
                longestLength = l;
            }
        }
        if (!longest)
            continue;
        double t0 = ClosestParameterOnLine(longest->StartPoint2D(), p1, p2);
        double t1 = ClosestParameterOnLine(longest->EndPoint2D(), p1, p2);
        // The span projects to a single point, so the piece has no extent along the line.
        if (t0 == t1)
            continue;
        // Ordering the parameters makes every resulting line run from p1 towards p2, whichever
        // side of the strip supplied the span.
        if (t0 > t1)
            std::swap(t0, t1);
        auto line = std::make_unique<vdContour>(-1, piece->GetTolerance());
        if (!line->AppendLine(p1 + t0 * d, p1 + t1 * d))
            return nullptr;
        result->AddTail(line.release());
    }
    if (result->IsEmpty())
        return nullptr;
    return result.release();
}
