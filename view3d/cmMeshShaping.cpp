// Operations that reshape whole height grids: keeping the enclosed islands, the sphere offset, draping
// triangles, raising to a level and replacing what lies below one.

#include "geometry/gePoint3.h"
#include "geometry/vdGeomUtils.h"
#include "util/utProgressBar.h"
#include "view3d/cmMeshModel.h"
#include "view3d/cmSphereKernel.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>
#include <new>

namespace {

// Adding a finite kernel height to it leaves it unchanged, which kUnsetHeight, an ordinary large
// number, would not do.
constexpr float kNoHeight = -std::numeric_limits<float>::infinity();

} // namespace

// Keeps the heights of regions above the level that do not reach the border and sets every other
// cell, unset ones included, to z. When fewer than ten enclosed cells remain it returns false
// before writing anything.
bool cmMeshModel::IsolateEnclosedRegions(float level, float z)
{
    if (!m_tiles || m_cellsX < 1 || m_cellsY < 1)
        return false;
    // 1: a set cell above the level; everything else 0.
    geByteGrid mask(m_cellsX, m_cellsY);
    if (!mask.HasCells())
        return false;
    for (int iy = 0; iy < m_cellsY; ++iy)
        for (int ix = 0; ix < m_cellsX; ++ix) {
            const float h = GetHeight(ix, iy);
            mask.Set(ix, iy, h != kUnsetHeight && h > level ? 1 : 0);
        }
    // The regions above the level that touch the border leave the mask.
    const auto clear = [&mask](int ix, int iy) {
        // An earlier fill may already have cleared this border cell along with its region, so each
        // region is filled from the first of its border cells that is met.
        if (mask.Get(ix, iy) == 1)
            mask.FloodFill(ix, iy, 0);
    };
    for (int ix = 0; ix < m_cellsX; ++ix)
        clear(ix, 0);
    for (int ix = 0; ix < m_cellsX; ++ix)
        clear(ix, m_cellsY - 1);
    if (m_cellsY >= 3) {
        for (int iy = 1; iy <= m_cellsY - 2; ++iy)
            clear(0, iy);
        for (int iy = 1; iy <= m_cellsY - 2; ++iy)
            clear(m_cellsX - 1, iy);
    }
    const unsigned char* cells = mask.Cells();
    const int64_t total = int64_t(m_cellsX) * m_cellsY;
    int64_t kept = 0;
    // The mask holds only 0 and 1, so the sum is a cell count; it stops at ten because only that
    // threshold matters.
    for (int64_t i = 0; i < total && kept < 10; ++i)
        kept += cells[i];
    if (kept < 10)
        return false;
    for (int iy = 0; iy < m_cellsY; ++iy)
        for (int ix = 0; ix < m_cellsX; ++ix)
            if (mask.Get(ix, iy) == 0)
                SetHeight(ix, iy, z);
    OnChanged(false);
    return true;
}

// Prepares what OffsetBySphere reads: the sphere's upper half sampled at cell spacing, the span of
// used columns in each kernel row, and a flat copy of the model's heights. On false the members
// may be partly filled and must not be used.
bool cmSphereKernel::Build(const cmMeshModel& model, double sphereRadius)
{
    radius = sphereRadius;
    const double cell = model.GetAverageCellSize();
    // The radius in cells, rounded to the nearest: radius 2.6 with cell size 0.5 gives floor(5.7)
    // = 5, so the kernel is 11 x 11.
    const double half = std::floor(radius / cell + 0.5);
    // A kernel wider than its entry limit cannot be allocated (this also catches a cell size of 0).
    if (!(half >= 0) || 2 * half + 1 > std::sqrt(double(kMaxEntries)))
        return false;
    halfSize = std::max(1, int(half));
    size = 2 * halfSize + 1;
    gridX = model.GetCellsX();
    gridY = model.GetCellsY();
    heights.reset(new (std::nothrow) float[size_t(size) * size_t(size)]);
    firstColumn.reset(new (std::nothrow) int[size_t(size)]);
    lastColumn.reset(new (std::nothrow) int[size_t(size)]);
    grid.reset(new (std::nothrow) float[size_t(gridX) * size_t(gridY)]);
    if (!heights || !firstColumn || !lastColumn || !grid)
        return false;
    const double r2 = radius * radius;
    for (int i = 0; i < size; ++i) {
        const double dy = cell * (halfSize - i);
        // Starts as an empty span, so that a row wholly outside the sphere is skipped by the loop
        // over its columns. With radius 2.6 and cell size 1, halfSize is 3 and the outermost rows
        // stay empty.
        firstColumn[size_t(i)] = size;
        lastColumn[size_t(i)] = -1;
        for (int j = 0; j < size; ++j) {
            const double dx = cell * (halfSize - j);
            const double d2 = dx * dx + dy * dy;
            float& k = heights[size_t(i) * size_t(size) + size_t(j)];
            if (d2 > r2) {
                k = kUnsetHeight;
                continue;
            }
            // The height of the sphere's surface above its centre: radius 5 at a distance of 3
            // gives 4.
            k = float(std::sqrt(r2 - d2));
            firstColumn[size_t(i)] = std::min(firstColumn[size_t(i)], j);
            lastColumn[size_t(i)] = j;
        }
    }
    // Unset cells become -infinity, so that no sum with one of them is ever the highest.
    for (int iy = 0; iy < gridY; ++iy) {
        float* row = grid.get() + size_t(iy) * size_t(gridX);
        for (int ix = 0; ix < gridX; ++ix) {
            const float h = model.GetHeight(ix, iy);
            row[ix] = h == kUnsetHeight ? kNoHeight : h;
        }
    }
    return true;
}

// Returns a new model in which each cell holds the highest sum of a neighbour's height and the
// kernel's height at that offset; this model is only read. A radius of 0 or less gives a plain
// copy. Null means a radius that is not finite, a failed allocation, an oversized kernel or a
// cancel.
std::unique_ptr<cmMeshModel> cmMeshModel::OffsetBySphere(double radius, utProgressBar* progress) const
{
    if (!std::isfinite(radius))
        return nullptr;
    std::unique_ptr<cmMeshModel> copy = Clone(true);
    if (!copy)
        return nullptr;
    if (radius <= 0)
        return copy;
    cmSphereKernel kernel;
    if (!kernel.Build(*this, radius))
        return nullptr;
    const int cx = m_cellsX;
    const int cy = m_cellsY;
    const int h = kernel.halfSize;
    const int size = kernel.size;
    const int threads = std::max(1, omp_get_max_threads());
    // One row of running maxima per thread, picked by thread number, so the threads share no
    // accumulator.
    std::unique_ptr<float[]> rows(new (std::nothrow) float[size_t(threads) * size_t(cx)]);
    if (!rows)
        return nullptr;
    if (progress)
        progress->SetProgress(0);
    // Done once before the threads start, because their writes go through SetHeightKeepRange.
    copy->InvalidateZRange();
    std::atomic<int> finished{0};
    std::atomic<bool> cancelled{false};
    // Rounded up so that a partial last tile row gets its block: with 16-row tiles, 40 rows give
    // 55 >> 4 = 3 blocks.
    const int blocks = (cy + kTileMask) >> kTileShift;
    // Whole tile rows to each thread, so that no two threads write one tile; only the calling thread reports.
#pragma omp parallel num_threads(threads)
    {
        const bool caller = omp_get_thread_num() == 0;
        float* acc = rows.get() + size_t(omp_get_thread_num()) * size_t(cx);
#pragma omp for schedule(dynamic, 1)
        for (int block = 0; block < blocks; ++block) {
            const int lastRow = std::min(cy, (block + 1) << kTileShift);
            // An OpenMP loop cannot be left with break, so after a cancel the remaining blocks
            // still come round but skip their rows.
            for (int iy = block << kTileShift; iy < lastRow && !cancelled.load(std::memory_order_relaxed); ++iy) {
                std::fill(acc, acc + cx, kNoHeight);
                // Limits the kernel rows to those whose grid row iy - h + i exists. With h = 5, iy
                // = 2 and 40 rows, i runs from 3 to 10, which reads grid rows 0 to 7.
                const int i0 = std::max(0, h - iy);
                const int i1 = std::min(size - 1, h + (cy - 1 - iy));
                for (int i = i0; i <= i1; ++i) {
                    const float* gridRow = kernel.grid.get() + size_t(iy - h + i) * size_t(cx);
                    const float* kernelRow = kernel.heights.get() + size_t(i) * size_t(size);
                    for (int j = kernel.firstColumn[size_t(i)]; j <= kernel.lastColumn[size_t(i)]; ++j) {
                        const float k = kernelRow[j];
                        const int shift = j - h; // grid column = ix + shift
                        // x0 and x1 keep ix + shift inside the row: for cx = 10 and shift = -2, ix
                        // runs from 2 to 9. A shift beyond the grid's width gives an empty range.
                        const int x0 = std::max(0, -shift);
                        const int x1 = std::min(cx, cx - shift);
                        const float* g = gridRow + shift;
                        for (int ix = x0; ix < x1; ++ix) {
                            const float v = k + g[ix];
                            acc[ix] = v > acc[ix] ? v : acc[ix];
                        }
                    }
                }
                for (int ix = 0; ix < cx; ++ix)
                    copy->SetHeightKeepRange(ix, iy, acc[ix] == kNoHeight ? kUnsetHeight : acc[ix]);
                const int done = finished.fetch_add(1) + 1;
                if (caller && progress) {
                    // The counter covers the rows of all threads, though only the caller reports.
                    // Using done - 1 keeps the value below 100 until the work is over: with 200
                    // rows, the 101st gives 50 and the last 99.
                    progress->SetProgress(int(double(done - 1) / double(cy) * 100));
                    if (progress->IsCancelled())
                        cancelled = true;
                }
            }
        }
    }
    // A Cancel that the calling thread had no row left to notice counts as well.
    if (cancelled || (progress && progress->IsCancelled()))
        return nullptr;
    copy->OnChanged(false);
    return copy;
}

// Computes the weights of a, b and c at p, looking at x and y only. Dividing by g, twice the
// signed area, makes them positive inside for either winding. For a (0,0), b (4,0), c (0,4) and p
// (1,1), g is 16 and the weights are 0.5, 0.25 and 0.25. Triangles with almost no area contain no
// point.
bool cmMeshModel::IsPointInTriangle2D(const gePoint3& a, const gePoint3& b, const gePoint3& c, const gePoint3& p,
                                      double tolerance)
{
    const double g = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(g) < 1e-10)
        return false;
    double w[3] = {((b.x - p.x) * (c.y - p.y) - (b.y - p.y) * (c.x - p.x)) / g,
                   ((c.x - p.x) * (a.y - p.y) - (c.y - p.y) * (a.x - p.x)) / g,
                   ((a.x - p.x) * (b.y - p.y) - (a.y - p.y) * (b.x - p.x)) / g};
    if (w[0] > 0 && w[1] > 0 && w[2] > 0)
        return true;
    int zeros = 0;
    int positive = 0;
    for (double& v : w) {
        // The tolerance applies to the weights, which sum to 1, not to a distance.
        if (std::fabs(v) < tolerance) {
            v = 0;
            ++zeros;
        } else if (v > 0) {
            ++positive;
        }
    }
    // One zero and two positive weights put p on an edge, two zeros on a corner. A clearly
    // negative weight fails the first case.
    return (zeros == 1 && positive == 2) || zeros == 2;
}

// Writes the triangle's height into the cells whose grid point it covers. Unset cells take it in
// any case; set ones only if it is higher, or lower when keepHigher is false. False is returned
// only for coordinates that are not finite; a triangle that touches no cell still gives true.
bool cmMeshModel::DrapeTriangle(const gePoint3& a, const gePoint3& b, const gePoint3& c, bool keepHigher)
{
    for (const gePoint3* q : {&a, &b, &c})
        if (!std::isfinite(q->x) || !std::isfinite(q->y) || !std::isfinite(q->z))
            return false;
    if (!m_tiles || m_cellsX < 1 || m_cellsY < 1)
        return true;
    // Moved into the model's own frame, where cell (ix, iy) lies at ix and iy times the cell size
    // and heights count from m_baseZ.
    const gePoint3 pa(a.x - m_originX, a.y - m_originY, a.z - m_baseZ);
    const gePoint3 pb(b.x - m_originX, b.y - m_originY, b.z - m_baseZ);
    const gePoint3 pc(c.x - m_originX, c.y - m_originY, c.z - m_baseZ);
    const double minX = std::min({pa.x, pb.x, pc.x});
    const double maxX = std::max({pa.x, pb.x, pc.x});
    const double minY = std::min({pa.y, pb.y, pc.y});
    const double maxY = std::max({pa.y, pb.y, pc.y});
    const double minZ = std::min({pa.z, pb.z, pc.z});
    const double maxZ = std::max({pa.z, pb.z, pc.z});
    // The window of cells, truncated towards zero and widened by one, clamped to the grid (in double first, so
    // that far points do not overflow the conversion).
    const auto column = [](double v, double cell, int extra, int last) {
        // For v = 12.7, a cell size of 0.5 and extra = -1 this gives 25 - 1 = 24. A quotient that
        // overflowed goes to the matching end of the grid.
        const double t = std::trunc(v / cell) + extra;
        return int(std::clamp(std::isfinite(t) ? t : (t > 0 ? last : 0), 0.0, double(last)));
    };
    const int x0 = column(minX, m_cellSizeX, -1, m_cellsX - 1);
    const int x1 = column(maxX, m_cellSizeX, 1, m_cellsX - 1);
    const int y0 = column(minY, m_cellSizeY, -1, m_cellsY - 1);
    const int y1 = column(maxY, m_cellSizeY, 1, m_cellsY - 1);
    // The plane's normal; a triangle without one writes nothing.
    const double ux = pb.x - pa.x, uy = pb.y - pa.y, uz = pb.z - pa.z;
    const double vx = pc.x - pa.x, vy = pc.y - pa.y, vz = pc.z - pa.z;
    const double nx = uy * vz - uz * vy;
    const double ny = uz * vx - ux * vz;
    const double nz = ux * vy - uy * vx;
    // A vertical triangle has no single height at a point, and nz is the divisor below.
    if (nz == 0 || std::sqrt(nx * nx + ny * ny + nz * nz) < 1e-12)
        return true;
    const double tolerance = (double(m_cellSizeX) + double(m_cellSizeY)) * 0.005;
    bool changed = false;
    for (int iy = y0; iy <= y1; ++iy)
        for (int ix = x0; ix <= x1; ++ix) {
            const gePoint3 p(ix * double(m_cellSizeX), iy * double(m_cellSizeY), 0);
            if (!IsPointInTriangle2D(pa, pb, pc, p, tolerance))
                continue;
            // The plane equation solved for z. For a (0,0,0), b (4,0,4) and c (0,4,0) the normal
            // is (-16, 0, 16), so x = 1 gives z = 1.
            const double z = pa.z - (nx * (p.x - pa.x) + ny * (p.y - pa.y)) / nz;
            // Points accepted by the tolerance can lie slightly outside, where a steep plane would
            // overshoot the corners; the inner clamp stops that. The outer one keeps the
            // conversion to float in range.
            const float hz = float(std::clamp(std::clamp(z, minZ, maxZ), -double(FLT_MAX), double(FLT_MAX)));
            const float old = GetHeight(ix, iy);
            if (old == kUnsetHeight || (keepHigher ? old < hz : old > hz)) {
                SetHeight(ix, iy, hz);
                changed = true;
            }
        }
    if (changed)
        OnChanged(false);
    return true;
}

// Lifts set cells below the level up to it and also gives unset cells that level unless keepUnset
// is true. With relativeToBase, z = 12 over a base of 10 becomes a stored level of 2.
void cmMeshModel::RaiseToLevel(float z, bool relativeToBase, bool keepUnset)
{
    if (!m_tiles)
        return;
    const float level = relativeToBase ? z - m_baseZ : z;
    for (int iy = 0; iy < m_cellsY; ++iy)
        for (int ix = 0; ix < m_cellsX; ++ix) {
            const float h = GetHeight(ix, iy);
            if (h == kUnsetHeight ? !keepUnset : h < level)
                SetHeightKeepRange(ix, iy, level);
        }
    // The loop writes without updating the stored range, so the range has to be invalidated before
    // OnChanged.
    InvalidateZRange();
    OnChanged(false);
}

// Returns true only if some height really changed. Cells that already hold z are passed over, so
// repeating a call does not report a change again.
bool cmMeshModel::ReplaceBelow(float level, float z)
{
    if (!m_tiles)
        return false;
    bool changed = false;
    for (int iy = 0; iy < m_cellsY; ++iy)
        for (int ix = 0; ix < m_cellsX; ++ix) {
            const float h = GetHeight(ix, iy);
            if (h != kUnsetHeight && h < level && h != z) {
                SetHeight(ix, iy, z);
                changed = true;
            }
        }
    if (changed)
        OnChanged(false);
    return changed;
}
