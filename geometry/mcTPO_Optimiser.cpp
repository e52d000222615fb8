/*
 * Orders segments to shorten the travel between them. The extents of their boxes are divided into
 * a grid, each segment goes into one cell by its start, and within a cell the nearest start is
 * taken next. Build makes and fills the grid, then Solve sorts it: strategies 0 and 1 sweep the
 * cells back and forth, 2 goes to the nearest cell, and 3 tries these and keeps one by tour
 * length. GetOrderedSegments reads the result from the grid, which holds only pointers, so the
 * caller's array and segments must outlive it.
 */
#include "geometry/mcTPO_Optimiser.h"

#include <algorithm>
#include <cmath>
#include <new>

mcTPO_Segment::~mcTPO_Segment() = default;

namespace {

constexpr int kMaxCells = 200;
constexpr double kGrow = 0.01;

// An invalid box counts as 0 wide, so it still takes part in the mean that sets the cell size.
double Width(const geBox2& b)
{
    return b.IsInvalid() ? 0.0 : b.MaxX() - b.MinX();
}

double Height(const geBox2& b)
{
    return b.IsInvalid() ? 0.0 : b.MaxY() - b.MinY();
}

// The mean of the values from index int(n * 0.1) to n - int(n * 0.1) - 1 of the sorted values (the first of
// them alone when that range is empty).
double TrimmedMean(std::vector<double>& v)
{
    // Sorts the caller's vector in place and needs at least one value. With 25 values the cut is
    // 2, so indices 2 to 22 are summed and divided by 21; below 10 values nothing is cut.
    std::sort(v.begin(), v.end());
    const int n = int(v.size());
    const int cut = int(n * 0.1);
    const int first = cut;
    int last = n - cut - 1;
    if (last < first)
        last = first;
    double sum = 0.0;
    for (int i = first; i <= last; ++i)
        sum += v[size_t(i)];
    return sum / double(last - first + 1);
}

int CellsAlong(double extent, double mean)
{
    // Cells are about one and a half mean segment sizes long: an extent of 100 with a mean of 10
    // gives 100 / 15 = 6.67, so 7 cells.
    const double n = std::round(extent / (1.5 * mean));
    // Written as a negation so that a NaN also ends up as one cell. The upper limit is applied
    // before the conversion to int, which a huge quotient would overflow.
    if (!(n >= 1.0))
        return 1;
    return n > kMaxCells ? kMaxCells : int(n);
}

// Left squared because the results are only compared with each other or with a squared bound.
float DistSq3(const mcTPO_Point& a, const mcTPO_Point& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

float DistSq2(const mcTPO_Point& a, const mcTPO_Point& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

double Dist3(const mcTPO_Point& a, const mcTPO_Point& b)
{
    // Widened before the subtraction, so the difference is not rounded to single precision before
    // it enters the tour length.
    const double dx = double(a.x) - double(b.x);
    const double dy = double(a.y) - double(b.y);
    const double dz = double(a.z) - double(b.z);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Orders the cell's segments greedily from the point: each time the not yet placed segment whose start is
// nearest in XY (the first in the present order on a tie) swaps into the next position. The point moves to the
// end of the last segment.
void OrderCell(mcTPO_GridCell& cell, mcTPO_Point& current)
{
    auto& s = cell.segments;
    for (size_t i = 0; i < s.size(); ++i) {
        size_t best = i;
        float bestD = DistSq2(s[i]->start, current);
        for (size_t j = i + 1; j < s.size(); ++j) {
            const float d = DistSq2(s[j]->start, current);
            if (d < bestD) {
                bestD = d;
                best = j;
            }
        }
        // The swap also changes the order of the segments still waiting: if C is nearest in A, B,
        // C, the cell becomes C, B, A, and a later tie between A and B goes to B.
        std::swap(s[i], s[best]);
        current = s[i]->end;
    }
}

} // namespace

// --- grid ---------------------------------------------------------------------------------------------------

mcTPO_Grid::mcTPO_Grid(const geBox2& extents, int nx, int ny, int strategy)
    : m_cellCount(nx * ny), m_nx(nx), m_ny(ny), m_strategy(strategy), m_box(extents)
{
    if (!m_box.IsInvalid())
        m_box.Expand(kGrow);
    m_cellWidth = Width(m_box) / nx;
    m_cellHeight = Height(m_box) / ny;
    // Sized once and not resized afterwards, because order holds pointers into this vector. Cells
    // are stored column by column, cell (i, j) at i * ny + j.
    storage.resize(size_t(m_cellCount));
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            const double x0 = m_box.MinX() + i * m_cellWidth;
            const double y0 = m_box.MinY() + j * m_cellHeight;
            storage[size_t(i * ny + j)].box = geBox2(gePoint2(x0, y0), gePoint2(x0 + m_cellWidth, y0 + m_cellHeight));
        }
    }
    order.reserve(size_t(m_cellCount));
    // Rows are swept in alternating directions, so consecutive cells are always neighbours. With 3
    // columns and 2 rows the stored indices come out as 0, 2, 4, 5, 3, 1; the column sweep below
    // gives 0, 1, 3, 2, 4, 5.
    if (strategy == 1) {
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nx; ++k) {
                const int i = (j % 2 == 0) ? k : nx - 1 - k;
                order.push_back(&storage[size_t(i * ny + j)]);
            }
    } else {
        for (int i = 0; i < nx; ++i)
            for (int k = 0; k < ny; ++k) {
                const int j = (i % 2 == 0) ? k : ny - 1 - k;
                order.push_back(&storage[size_t(i * ny + j)]);
            }
    }
    // The inverse of order: the position at which a stored cell is visited. It is not updated when
    // OrderCellsGreedily replaces order, so ranks keep describing the sweep built here.
    m_rank.resize(size_t(m_cellCount));
    for (int r = 0; r < m_cellCount; ++r)
        m_rank[size_t(order[size_t(r)] - storage.data())] = r;
}

mcTPO_GridCell* mcTPO_Grid::CellFor(double x, double y)
{
    if (m_cellCount == 0)
        return nullptr;
    // The cells that can hold the point are the one it falls in and, on a border, its neighbours; the first of
    // them in the cell order wins.
    int ci = m_cellWidth > 0.0 ? int(std::floor((x - m_box.MinX()) / m_cellWidth)) : 0;
    int cj = m_cellHeight > 0.0 ? int(std::floor((y - m_box.MinY()) / m_cellHeight)) : 0;
    if (!std::isfinite(x) || !std::isfinite(y))
        return order.front();
    // Limits a point far outside to one step beyond the grid, so the loops below look at no more
    // than nine positions around it.
    ci = std::clamp(ci, -1, m_nx);
    cj = std::clamp(cj, -1, m_ny);
    mcTPO_GridCell* best = nullptr;
    int bestRank = m_cellCount;
    const gePoint2 p(x, y);
    for (int i = ci - 1; i <= ci + 1; ++i) {
        if (i < 0 || i >= m_nx)
            continue;
        for (int j = cj - 1; j <= cj + 1; ++j) {
            if (j < 0 || j >= m_ny)
                continue;
            mcTPO_GridCell& cell = storage[size_t(i * m_ny + j)];
            const int rank = m_rank[size_t(i * m_ny + j)];
            // The rank is compared first, so the box test runs only for cells that could replace
            // the present choice.
            if (rank < bestRank && cell.box.IsInsideOrOn(p, 0.0)) {
                best = &cell;
                bestRank = rank;
            }
        }
    }
    // A start can lie outside the grid, since the extents come from the boxes and not from the
    // starts. Such a segment goes into the first cell so that it is not lost.
    return best ? best : order.front();
}

// --- optimiser ----------------------------------------------------------------------------------------------

mcTPO_Optimiser::mcTPO_Optimiser() = default;

mcTPO_Optimiser::~mcTPO_Optimiser() = default;

// Forgets the segment list without deleting the segments, which belong to the caller.
void mcTPO_Optimiser::Clear()
{
    m_grid.reset();
    m_segments = nullptr;
    m_extents.SetInvalid();
}

void mcTPO_Optimiser::GridSize(const mcTPO_SegmentArray& segments, const geBox2& extents, int& nx, int& ny)
{
    const size_t n = segments.size();
    // With three segments or fewer a single cell holds them all, and the order is simply nearest
    // start first.
    if (n <= 3) {
        nx = ny = 1;
        return;
    }
    std::vector<double> widths;
    std::vector<double> heights;
    widths.reserve(n);
    heights.reserve(n);
    for (const mcTPO_Segment* s : segments) {
        widths.push_back(s ? Width(s->box) : 0.0);
        heights.push_back(s ? Height(s->box) : 0.0);
    }
    const double meanW = TrimmedMean(widths);
    const double meanH = TrimmedMean(heights);
    // Mostly flat or missing boxes give no usable cell size, and dividing by such a mean would
    // blow up the count. A fixed grid is used even if only one of the two directions is affected,
    // as with a list of vertical lines.
    if (meanW < 1e-8 || meanH < 1e-8) {
        nx = ny = 20;
        return;
    }
    nx = CellsAlong(Width(extents), meanW);
    ny = CellsAlong(Height(extents), meanH);
}

bool mcTPO_Optimiser::Build(int strategy, const mcTPO_Point& start)
{
    if (strategy < 0 || strategy > 2)
        return false;
    // Dropped before the checks, so a failed build cannot leave the result of an earlier one to be
    // read.
    m_grid.reset();
    if (!m_segments)
        return false;
    // An empty list is a success without a grid, so GetOrderedSegments returns null after it
    // although the result is true.
    if (m_segments->empty())
        return true;
    for (const mcTPO_Segment* s : *m_segments)
        if (!s)
            return false;

    m_extents.SetInvalid();
    // Segments with an invalid box do not shape the extents but are still placed by their start;
    // the build fails only if no box at all is valid.
    for (const mcTPO_Segment* s : *m_segments)
        if (!s->box.IsInvalid())
            m_extents.Merge(s->box);
    if (m_extents.IsInvalid())
        return false;

    int nx = 1;
    int ny = 1;
    GridSize(*m_segments, m_extents, nx, ny);
    try {
        m_grid = std::make_unique<mcTPO_Grid>(m_extents, nx, ny, strategy);
        // Segments enter their cell in list order, which therefore settles the first tie between
        // equally near starts. CellFor cannot return null here, because GridSize gives at least
        // one cell in each direction.
        for (const mcTPO_Segment* s : *m_segments)
            m_grid->CellFor(s->start.x, s->start.y)->segments.push_back(s);
    } catch (const std::bad_alloc&) {
        // Running out of memory may leave only some of the segments placed, so the partial grid is
        // discarded.
        m_grid.reset();
        return false;
    }
    if (!Solve(start)) {
        m_grid.reset();
        return false;
    }
    return true;
}

void mcTPO_Grid::CellIndex(double x, double y, int& i, int& j) const
{
    i = 0;
    j = 0;
    // Clamped as a double before the conversion, so a point far outside gives a border cell
    // instead of an overflowing int. A zero cell size or a non-finite coordinate keeps index 0.
    if (m_cellWidth > 0.0 && std::isfinite(x))
        i = int(std::clamp(std::floor((x - m_box.MinX()) / m_cellWidth), 0.0, double(m_nx - 1)));
    if (m_cellHeight > 0.0 && std::isfinite(y))
        j = int(std::clamp(std::floor((y - m_box.MinY()) / m_cellHeight), 0.0, double(m_ny - 1)));
}

// Takes the cells by their nearest segment start (3D, in floats) from where the last chosen cell ended; the
// earliest cell in the present order wins a tie. The search looks at rings of cells around the current point
// and stops once no farther ring can hold anything nearer, or scans the remaining cells directly when that is
// cheaper. The empty cells follow in their order.
void mcTPO_Optimiser::OrderCellsGreedily(const mcTPO_Point& start)
{
    mcTPO_Grid& grid = *m_grid;
    const int nx = grid.Columns();
    const int ny = grid.Rows();
    mcTPO_GridCell* base = grid.storage.data();
    std::vector<int> remaining;                          // stored indices of the cells with segments not yet chosen
    std::vector<int> where(size_t(nx) * size_t(ny), -1); // index into remaining, -1 when not there
    std::vector<mcTPO_GridCell*> empty;
    for (mcTPO_GridCell* cell : grid.order) {
        const int k = int(cell - base);
        if (cell->segments.empty()) {
            empty.push_back(cell);
        } else {
            where[size_t(k)] = int(remaining.size());
            remaining.push_back(k);
        }
    }
    std::vector<mcTPO_GridCell*> chosen;
    chosen.reserve(grid.order.size());
    const double step = std::min(grid.CellWidth(), grid.CellHeight());
    mcTPO_Point current = start;

    // Reads current by reference, so it measures from wherever the last chosen cell ended. It is
    // called only for cells in remaining, which hold at least one segment.
    auto nearestStart = [&](int k) {
        const auto& segs = base[k].segments;
        float nearest = DistSq3(segs.front()->start, current);
        for (const mcTPO_Segment* s : segs)
            nearest = std::min(nearest, DistSq3(s->start, current));
        return nearest;
    };

    while (!remaining.empty()) {
        int best = -1;
        float bestD = 0.0f;
        auto consider = [&](int k) {
            const float d = nearestStart(k);
            // The first candidate is taken whatever its distance, so best is set as soon as one
            // cell has been considered. Rank decides ties because rings and remaining do not run
            // in visiting order.
            if (best < 0 || d < bestD || (d == bestD && grid.Rank(k) < grid.Rank(best))) {
                best = k;
                bestD = d;
            }
        };
        int ci = 0;
        int cj = 0;
        grid.CellIndex(current.x, current.y, ci, cj);
        const int maxRing = std::max(nx, ny);
        size_t examined = 0;
        bool searched = false;
        // Without a positive cell size in both directions the rings give no lower bound on
        // distance, and the direct scan does the work.
        if (step > 0.0) {
            for (int r = 0; r <= maxRing; ++r) {
                if (best >= 0) {
                    // Every cell of ring r lies at least (r - 1) cells away from the point.
                    const double bound = (r - 1) * step;
                    // The factor leaves room for the rounding of the float distances. With a step
                    // of 10 and a best squared distance of 81, ring 2 is skipped since 99.99 is
                    // above 81; at exactly 100 it is still searched, so an equally near cell can
                    // win by rank.
                    if (r > 1 && bound * bound * (1.0 - 1e-4) > double(bestD)) {
                        searched = true;
                        break;
                    }
                }
                for (int i = ci - r; i <= ci + r; ++i) {
                    if (i < 0 || i >= nx)
                        continue;
                    const bool edgeColumn = i == ci - r || i == ci + r;
                    // Visits only the outline of the square: the two edge columns in full, the
                    // columns between them only at top and bottom. For r = 2 that is 2 * 5 + 3 * 2
                    // = 16 cells.
                    for (int j = cj - r; j <= cj + r; j += (edgeColumn ? 1 : 2 * r)) {
                        if (j >= 0 && j < ny) {
                            ++examined;
                            const int k = i * ny + j;
                            if (where[size_t(k)] >= 0)
                                consider(k);
                        }
                        if (r == 0)
                            break;
                    }
                }
                // Cells that are empty or already taken count too, as they cost a look. With 5
                // cells remaining the search gives up after more than 20.
                if (examined > remaining.size() * 4)
                    break; // the rings have grown past what a direct scan costs
            }
            if (!searched && best >= 0 && examined <= remaining.size() * 4)
                searched = true; // every ring was looked at
        }
        if (!searched) {
            // The rings were abandoned before they proved anything, so their candidate is dropped
            // and each remaining cell is compared.
            best = -1;
            for (int k : remaining)
                consider(k);
        }
        // Take the chosen cell out of the remaining ones.
        const int slot = where[size_t(best)];
        // The last entry fills the gap, so removal takes constant time. Taking 4 from 4, 7, 9
        // leaves 9, 7 with 9 now at slot 0. The chosen cell's entry is cleared last, because it
        // may itself be the last one.
        const int last = remaining.back();
        remaining[size_t(slot)] = last;
        where[size_t(last)] = slot;
        remaining.pop_back();
        where[size_t(best)] = -1;
        // Sorting the cell at once moves current to the end of its last segment, which the next
        // round needs as its starting point.
        OrderCell(base[best], current);
        chosen.push_back(&base[best]);
    }
    // Empty cells add nothing to the route but are kept, so order still lists the whole grid.
    chosen.insert(chosen.end(), empty.begin(), empty.end());
    grid.order.swap(chosen);
}

bool mcTPO_Optimiser::Solve(const mcTPO_Point& start)
{
    if (!m_grid)
        return false;
    auto& order = m_grid->order;
    if (m_grid->Strategy() == 2)
        OrderCellsGreedily(start);
    mcTPO_Point current = start;
    // The point carries over from cell to cell, so each cell is sorted from where the one before
    // it ended. After strategy 2 this pass meets the same points again and leaves the segments as
    // they are.
    for (mcTPO_GridCell* cell : order)
        if (!cell->segments.empty())
            OrderCell(*cell, current);
    return true;
}

bool mcTPO_Optimiser::Optimise(const mcTPO_SegmentArray* segments, int strategy, const mcTPO_Point& start, double limit)
{
    m_segments = segments;
    // The limit is looked at only for strategy 3; a single strategy returns its order however long
    // it is.
    if (strategy != 3)
        return Build(strategy, start);

    double lengths[3] = {kNoTravel, kNoTravel, kNoTravel};
    for (int s = 0; s < 3; ++s) {
        // Each build replaces the grid of the one before, so only the length survives for
        // strategies 0 and 1, while the grid of strategy 2 is still there after the loop.
        if (!Build(s, start))
            return false;
        lengths[s] = m_grid ? TourLength(start) : kNoTravel;
    }
    // Fails only if all three tours are longer than the limit; a limit of 0 or below switches the
    // test off.
    if (limit > 0.0 && lengths[0] > limit && lengths[1] > limit && lengths[2] > limit) {
        m_grid.reset();
        return false;
    }
    // Strategy 2 must be strictly shorter to be kept. With lengths of 120, 100 and 100 it is not,
    // and strategy 1 is built again; a tie between 0 and 1 goes to 0.
    if (lengths[2] < std::min(lengths[0], lengths[1]))
        return true;
    return Build(lengths[1] < lengths[0] ? 1 : 0, start);
}

// Joins the cells in visiting order into a new array owned by the caller. Each input segment
// appears once, as the same pointer; without a grid the result is null.
std::unique_ptr<mcTPO_SegmentArray> mcTPO_Optimiser::GetOrderedSegments() const
{
    if (!m_grid)
        return nullptr;
    auto out = std::make_unique<mcTPO_SegmentArray>();
    out->reserve(m_segments ? m_segments->size() : 0);
    for (const mcTPO_GridCell* cell : m_grid->order)
        out->insert(out->end(), cell->segments.begin(), cell->segments.end());
    return out;
}

double mcTPO_Optimiser::TourLength(const mcTPO_Point& start) const
{
    if (!m_grid)
        return kNoTravel;
    double length = 0.0;
    const mcTPO_Point* previous = &start;
    for (const mcTPO_GridCell* cell : m_grid->order) {
        for (const mcTPO_Segment* s : cell->segments) {
            length += Dist3(*previous, s->start);
            previous = &s->start;
        }
    }
    // The tour is closed, so the way back to the start point counts when strategies are compared.
    length += Dist3(*previous, start);
    return length;
}
