/*
 * Sorts the bounding records of tolerance parts into a uniform grid and shrinks overlapping parts
 * until they come apart. The constructor derives the cell counts from the box, the vertex count
 * and the mean part size. Insert only notes a record's cell range; CheckOverlaps later lays the
 * records out per cell and hands overlapping pairs to ResolvePartPair. The grid stores plain
 * pointers, so the records must outlive the check. A shrunk part's record is marked dirty, and its
 * bounds are recomputed before the next pair is tested.
 */
#include "engines/powerapx/src/PartGrid.h"

#include "engines/powerapx/src/ApxPredicates.h"
#include "engines/powerapx/src/Curve.h"
#include "engines/powerapx/src/PartOverlap.h"

#include <algorithm>
#include <cmath>

namespace apx {

namespace {

// The grid never holds more cells than this, whatever the tolerance and segment lengths ask for.
constexpr double kMaxCells = 4194304.0;
// A shrink scales by 0.8, so this many on one disc leave about 3e-15 of its radius. A disc's
// Shrink never reports a collapse, so for two discs this cap is what ends a loop without success.
constexpr int kMaxSteps = 150;

double Density(long long n)
{
    if (n < 3000)
        return 0.008;
    if (n <= 9999)
        return 0.0015;
    if (n <= 29999)
        return 0.001;
    if (n <= 99999)
        return 0.0008;
    return 0.0004;
}

// Steps from vertex a to vertex b along the vertex list (next vertex); -1 when b cannot be reached.
int Steps(const CurveNode* a, const CurveNode* b)
{
    if (!a || !b || a->curve != b->curve)
        return -1;
    const int d = b->index - a->index;
    if (d >= 0)
        return d;
    // Going backwards on a closed curve wraps past the last vertex: from index 8 to index 1 among
    // 10 vertices is -7 + 10 = 3 steps.
    if (a->curve->IsClosed())
        return d + a->curve->VertexCount();
    return -1;
}

} // namespace

PartGrid::PartGrid(double minX, double minY, double maxX, double maxY, long long n, double meanSegment, double meanSide)
    : m_originX(minX), m_originY(minY), m_farX(maxX), m_farY(maxY)
{
    const double w = maxX - minX;
    const double h = maxY - minY;
    double colFactor = 1.0, rowFactor = 1.0;
    // Scaling columns by a and rows by 1 / a keeps the cells about square: a box of 400 by 100
    // gives a = 2, hence factors 2 and 0.5. A box without height gets a huge value that is cut to
    // 10 below.
    const double a = h > 0.0 ? std::sqrt(w / h) : (w > 0.0 ? 1e300 : 1.0);
    if (a < 0.1) {
        colFactor = 0.1;
        rowFactor = 10.0;
    } else if (a > 10.0) {
        colFactor = 10.0;
        rowFactor = 0.1;
    } else {
        colFactor = a;
        rowFactor = 1.0 / a;
    }
    const double measure = meanSegment + meanSide;
    // With n = 10000, a box of 1000 by 1000 and a measure of 20, m is 0.001 * 2000 / 20 = 0.1, and
    // the root of 100 gives 10 columns and 10 rows. A measure of zero ends in a single cell.
    const double m = measure > 0.0 ? Density(n) * (w + h) / measure : 0.0;
    const double root = std::sqrt(static_cast<double>(n));
    double cols = std::max(1.0, std::trunc(colFactor * m * root));
    double rows = std::max(1.0, std::trunc(root * rowFactor * m));
    if (!std::isfinite(cols) || !std::isfinite(rows))
        cols = rows = 1.0;
    if (cols * rows > kMaxCells) {
        const double f = std::sqrt(kMaxCells / (cols * rows));
        cols = std::max(1.0, std::trunc(cols * f));
        rows = std::max(1.0, std::trunc(rows * f));
    }
    m_columns = static_cast<int>(cols);
    m_rows = static_cast<int>(rows);
    m_cellWidth = w / m_columns;
    m_cellHeight = h / m_rows;
    m_cellCount = static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows);
}

int PartGrid::CellRange(double v, double origin, double cell, int count, bool first) const
{
    // A box without extent in this direction has cell size 0; everything then falls into index 0
    // and the division is avoided.
    if (!(cell > 0.0))
        return 0;
    // The probe is pushed outwards, so a box that ends exactly on a cell border also enters the
    // neighbouring cell. With origin 0 and cell 10, v = 20 gives 1 as a first index and 2 as a
    // last one.
    const double probe = first ? v - 1e-12 : v + 1e-12;
    double t = std::trunc((probe - origin) / cell);
    int i = static_cast<int>(std::clamp(t, 0.0, static_cast<double>(count - 1)));
    // Rounding in the division can miss by one cell, so the index is checked against the borders
    // of the cell itself.
    if (i > 0 && v < origin + i * cell)
        --i;
    else if (i < count - 1 && v > origin + (i + 1) * cell)
        ++i;
    return i;
}

void PartGrid::Insert(PartBounds* r)
{
    const int c0 = CellRange(r->MinX(), m_originX, m_cellWidth, m_columns, true);
    const int c1 = CellRange(r->MaxX(), m_originX, m_cellWidth, m_columns, false);
    const int r0 = CellRange(r->MinY(), m_originY, m_cellHeight, m_rows, true);
    const int r1 = CellRange(r->MaxY(), m_originY, m_cellHeight, m_rows, false);
    m_entries.push_back({r, c0, c1, r0, r1});
}

bool PartGrid::CheckOverlaps(bool singleClosedCurve)
{
    // The cells' records in one array, cell after cell, each cell's in the order of entry.
    std::vector<size_t> first(m_cellCount + 1, 0);
    auto forCells = [&](const Entry& e, auto&& f) {
        for (int row = e.r0; row <= e.r1; ++row)
            for (int col = e.c0; col <= e.c1; ++col)
                f(static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(col));
    };
    // Counts go one slot further on, so the running sum turns them into start offsets: counts 2,
    // 0, 3 become 0, 2, 2, 5.
    for (const Entry& e : m_entries)
        forCells(e, [&](size_t cell) { ++first[cell + 1]; });
    for (size_t k = 0; k < m_cellCount; ++k)
        first[k + 1] += first[k];
    std::vector<PartBounds*> records(first[m_cellCount]);
    std::vector<size_t> fill(first.begin(), first.end() - 1);
    for (const Entry& e : m_entries)
        forCells(e, [&](size_t cell) { records[fill[cell]++] = e.record; });
    for (size_t k = 0; k < m_cellCount; ++k) {
        PartBounds* const* cell = records.data() + first[k];
        const size_t count = first[k + 1] - first[k];
        for (size_t i = 0; i < count; ++i)
            for (size_t j = i + 1; j < count; ++j) {
                PartBounds* a = cell[i];
                PartBounds* b = cell[j];
                if (singleClosedCurve && a->side != b->side)
                    continue;
                if (!a->Overlaps(*b))
                    continue;
                if (!ResolvePartPair(*a, *b))
                    return false;
                if (a->dirty)
                    a->Compute();
                if (b->dirty)
                    b->Compute();
            }
    }
    return true;
}

bool ResolvePartPair(PartBounds& A, PartBounds& B)
{
    PartBounds* ra = &A;
    PartBounds* rb = &B;
    const CurveNode* va = ra->part->Vertex();
    const CurveNode* vb = rb->part->Vertex();
    const int ab = Steps(va, vb);
    const int ba = Steps(vb, va);
    // Parts of the same or of neighbouring vertices are left as they are.
    if (va == vb || ab == 1 || ba == 1)
        return true;
    int steps = 0;
    // Shrinks the part with the larger extent (the second on a tie); false when it collapsed.
    auto shrinkLarger = [&](PartBounds* p, PartBounds* q) {
        // Extent(2, 0) is the squared height of a polygon part, the larger of its two ends for a
        // trapezoid; discs and rings ignore the arguments.
        PartBounds* s = p->part->Extent(2, 0) > q->part->Extent(2, 0) ? p : q;
        s->dirty = true;
        return s->part->Shrink();
    };
    if ((ab == 2 || ba == 2) && ra->part->Type() == TPart::Trapezoid && rb->part->Type() == TPart::Trapezoid) {
        const bool aLeft = va->leftTrap.get() == ra->part;
        const bool bLeft = vb->leftTrap.get() == rb->part;
        if (aLeft != bLeft)
            return true;
        // Puts the earlier part first, since the tests below take va, the vertex between and vb in
        // curve order. Both parts lie on the same side here, so aLeft stays valid after the swap.
        if (ab != 2) {
            std::swap(ra, rb);
            std::swap(va, vb);
        }
        const CurveNode* between = va->curve->NextVertex(va);
        int expected = 0;
        if (aLeft && between->cornerClass == 3 && vb->cornerClass == 3)
            expected = -1;
        else if (!aLeft && between->cornerClass == 4 && vb->cornerClass == 4)
            expected = 1;
        if (expected != 0) {
            auto* P = static_cast<TTrapez*>(ra->part);
            auto* Q = static_cast<TTrapez*>(rb->part);
            if (Orient(Q->offsetStart, Q->offsetEnd, P->offsetStart, 1e-12) != expected)
                return true;
            for (;;) {
                if (Orient(P->offsetStart, P->offsetEnd, Q->offsetEnd, 1e-12) != expected)
                    return true;
                if (++steps > kMaxSteps)
                    return false;
                if (!shrinkLarger(ra, rb))
                    return false;
                if (Orient(Q->offsetStart, Q->offsetEnd, P->offsetStart, 1e-12) != expected)
                    return true;
            }
        }
    }
    TPart& P = *ra->part;
    TPart& Q = *rb->part;
    // The corner and edge loops share one step count, so the cap holds for both together.
    while (PartsCornerInside(P, Q)) {
        if (++steps > kMaxSteps)
            return false;
        if (!shrinkLarger(ra, rb))
            return false;
    }
    while (PartsEdgesCross(P, Q)) {
        if (++steps > kMaxSteps)
            return false;
        if (!shrinkLarger(ra, rb))
            return false;
    }
    return true;
}

} // namespace apx
