// The tool against a height model: binding, dropping onto the model and cutting into it.

#include "machining/mcRadiusedEngravingTool.h"
#include "machining/mcTool.h"
#include "machining/mcToolShapePoints.h"
#include "machining/mcToolpathProgressMonitor.h"
#include "view3d/cmMeshModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr float kUnset = mcTool::kBeyondProfile;

// The tool's surface height above its tip as a function of the distance from its axis, in one unit system:
// closed forms where the kind has one, the depth table otherwise.
struct MeshShape
{
    enum Form
    {
        TABLE,
        SPHERE,
        FLAT,
        CLOSED, // the kind's own depth at radius (V-bit, engraving, diamond drag)
        BALL_AND_CONE,
    };
    const mcTool* tool;
    bool inMM;
    Form form = TABLE;
    float radius = 0.0f;
    float rho = 0.0f, rt = 0.0f, zt = 0.0f, slope = 0.0f;

    MeshShape(const mcTool* t, bool mm) : tool(t), inMM(mm), radius(t->GetRadius(mm))
    {
        switch (t->GetType()) {
        case BALL_NOSE:
            form = SPHERE;
            break;
        case END_MILL:
            form = FLAT;
            break;
        case VBIT:
        case ENGRAVING:
        case DIAMOND_DRAG:
            form = CLOSED;
            break;
        case RADIUSED_ENGRAVING: {
            form = BALL_AND_CONE;
            rho = static_cast<const mcRadiusedEngravingTool*>(t)->GetTipRadius(mm);
            const double c = t->GetAngle() / 2.0 * M_PI / 180.0;
            const double tangent = rho * std::tan(c);
            zt = float(rho - std::cos(c) * tangent);
            rt = float(std::sqrt(double(rho) * rho + tangent * tangent) - std::sin(c) * tangent);
            slope = float(std::tan(M_PI / 2.0 - c));
            break;
        }
        default:
            break;
        }
    }

    float Depth(float d) const
    {
        switch (form) {
        case SPHERE:
            return d >= radius ? radius : radius - std::sqrt(radius * radius - d * d);
        case FLAT:
            return 0.0f;
        case CLOSED:
            return tool->GetDepthAtRadius(d, inMM);
        case BALL_AND_CONE:
            if (d <= rt)
                return rho - std::sqrt(std::max(0.0f, rho * rho - d * d));
            return (d - rt) * slope + zt;
        default:
            return tool->LookupDepthAtRadius(d, inMM);
        }
    }
    // The same from the squared distance, without a root where the form needs none.
    float DepthSq(float d2) const
    {
        switch (form) {
        case FLAT:
            return 0.0f;
        case SPHERE:
            return d2 >= radius * radius ? radius : radius - std::sqrt(radius * radius - d2);
        default:
            return Depth(std::sqrt(d2));
        }
    }
};

// The world position of a cell.
inline float CellX(const cmMeshModel* m, int i)
{
    return float(i) * m->GetCellSizeX() + m->GetOriginX();
}
inline float CellY(const cmMeshModel* m, int j)
{
    return float(j) * m->GetCellSizeY() + m->GetOriginY();
}

// --- cutting in row spans ---------------------------------------------------------------------------------------
// A point cut lowers the cells of its window within the cut radius. The cells within it form one run per row (the
// offset to the cell grows with the column), so each row's run is found from its ends and cut without a distance
// test per cell, tile by tile. Every distance is formed exactly as the per-cell test forms it (the offset in single
// precision, its square summed in double), so the runs hold exactly the cells that test accepts.

// The per-cell cut, one type per closed form the loop is made for.
struct FlatCut
{
    float DepthSq(float) const { return 0.0f; }
};
struct SphereCut
{
    float radius;
    // MeshShape::DepthSq without the branch: beyond the radius the root is of 0.
    float DepthSq(float d2) const
    {
        const float q = radius * radius - d2;
        return radius - std::sqrt(q * float(q > 0.0f));
    }
};
struct ShapeCut
{
    const MeshShape* shape;
    float DepthSq(float d2) const { return shape->DepthSq(d2); }
};

// The cell positions of a model, as CellX and CellY give them.
struct CutGrid
{
    float csx, csy, ox, oy;
    explicit CutGrid(const cmMeshModel* m)
        : csx(m->GetCellSizeX()), csy(m->GetCellSizeY()), ox(m->GetOriginX()), oy(m->GetOriginY())
    {
    }
    float X(int i) const { return float(i) * csx + ox; }
    float Y(int j) const { return float(j) * csy + oy; }
};

// One row of a point cut: the point, the row's squared offset and the squared cut radius.
struct CutRowTest
{
    const CutGrid& grid;
    float px;
    double dy2, r2;
    bool Inside(int i) const
    {
        const double dx = grid.X(i) - px;
        return !(dx * dx + dy2 > r2);
    }
};

// The run of columns x0 .. x1 within the cut radius on the row, found from a guess of its ends (a neighbouring
// point's run, or the chord); false when the row holds none.
bool FindRun(const CutRowTest& t, int x0, int x1, int guessLo, int guessHi, int& lo, int& hi)
{
    lo = std::max(guessLo, x0);
    hi = std::min(guessHi, x1);
    if (lo <= hi) {
        if (t.Inside(lo)) {
            while (lo > x0 && t.Inside(lo - 1))
                --lo;
        } else {
            while (lo <= hi && !t.Inside(lo))
                ++lo;
        }
        if (lo <= hi) {
            if (t.Inside(hi)) {
                while (hi < x1 && t.Inside(hi + 1))
                    ++hi;
            } else {
                while (!t.Inside(hi))
                    --hi;
            }
            return true;
        }
    }
    // The guess missed the run (or there is none): look along the whole row.
    lo = x0;
    while (lo <= x1 && !t.Inside(lo))
        ++lo;
    if (lo > x1)
        return false;
    hi = lo;
    while (hi < x1 && t.Inside(hi + 1))
        ++hi;
    return true;
}

// FindRun for a guess taken from the run of a point about a cell away: the ends are tested at the guess and its
// neighbours at once (the tests do not wait for each other), the search along the row only when that misses.
#ifdef __SSE2__
// Inside for the four columns from i on, and within x0 .. x1: bit k for column i + k.
[[gnu::always_inline]] inline int InsideFour(const CutRowTest& t, int x0, int x1, int i)
{
    const __m128i columns = _mm_add_epi32(_mm_set1_epi32(i), _mm_setr_epi32(0, 1, 2, 3));
    const __m128 x = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(columns), _mm_set1_ps(t.grid.csx)), _mm_set1_ps(t.grid.ox));
    const __m128 dx = _mm_sub_ps(x, _mm_set1_ps(t.px));
    const __m128d dy2 = _mm_set1_pd(t.dy2), r2 = _mm_set1_pd(t.r2);
    __m128d lo = _mm_cvtps_pd(dx), hi = _mm_cvtps_pd(_mm_movehl_ps(dx, dx));
    lo = _mm_add_pd(_mm_mul_pd(lo, lo), dy2);
    hi = _mm_add_pd(_mm_mul_pd(hi, hi), dy2);
    const __m128 within = _mm_shuffle_ps(_mm_castpd_ps(_mm_cmpngt_pd(lo, r2)), _mm_castpd_ps(_mm_cmpngt_pd(hi, r2)),
                                         _MM_SHUFFLE(2, 0, 2, 0));
    const __m128i inWindow = _mm_and_si128(_mm_cmpgt_epi32(columns, _mm_set1_epi32(x0 - 1)),
                                           _mm_cmplt_epi32(columns, _mm_set1_epi32(x1 + 1)));
    return _mm_movemask_ps(_mm_and_ps(within, _mm_castsi128_ps(inWindow)));
}
#endif

[[gnu::always_inline]] inline bool FindRunNear(const CutRowTest& t, int x0, int x1, int a, int b, int& lo, int& hi)
{
#ifdef __SSE2__
    const int left = InsideFour(t, x0, x1, a - 2), right = InsideFour(t, x0, x1, b - 1);
    const bool l2 = left & 1, l1 = left & 2, l0 = left & 4, lp = left & 8;
    const bool rm = right & 1, r0 = right & 2, r1 = right & 4, r2 = right & 8;
#else
    auto in = [&](int i) { return i >= x0 && i <= x1 && t.Inside(i); };
    const bool l2 = in(a - 2), l1 = in(a - 1), l0 = in(a), lp = in(a + 1);
    const bool r2 = in(b + 2), r1 = in(b + 1), r0 = in(b), rm = in(b - 1);
#endif
    // The cells within the radius are one run: its left end is the first inside cell after an outside one.
    const bool leftFound = l1 ? !l2 : (l0 || lp);
    const bool rightFound = r1 ? !r2 : (r0 || rm);
    if (leftFound && rightFound) {
        lo = l1 ? a - 1 : l0 ? a : a + 1;
        hi = r1 ? b + 1 : r0 ? b : b - 1;
        return true;
    }
    return FindRun(t, x0, x1, a, b, lo, hi);
}

// The chord of the row as a guess of its run.
void ChordGuess(const CutRowTest& t, int& lo, int& hi)
{
    const double half = std::sqrt(std::max(0.0, t.r2 - t.dy2));
    const double inverse = 1.0 / t.grid.csx;
    const double a = (double(t.px) - half - t.grid.ox) * inverse;
    const double b = (double(t.px) + half - t.grid.ox) * inverse;
    constexpr double kLimit = 1e9; // beyond every grid
    const double ca = std::clamp(a, -kLimit, kLimit), cb = std::clamp(b, -kLimit, kLimit);
    // Ceiling and floor through the truncating conversion (no library call).
    lo = int(ca);
    lo += ca > double(lo) ? 1 : 0;
    hi = int(cb);
    hi -= cb < double(hi) ? 1 : 0;
}

// Whether cell i of the row goes down to z (the point's z plus the tool's depth there): a cell with a height above
// z, and with `kMasked` (a run that may reach past the radius) only within the radius.
template <bool kMasked, class Shape>
inline bool LowersCell(const CutRowTest& t, const Shape& shape, int i, float pz, float cell, float& z)
{
    const double dx = t.grid.X(i) - t.px;
    const double d2 = dx * dx + t.dy2;
    z = pz + shape.DepthSq(float(d2));
    return (!kMasked || !(d2 > t.r2)) & (cell != kUnsetHeight) & !(cell <= z);
}

// Lowers `count` cells of a tile's row from column i on; non-zero when a cell changed. Every cell is written back
// (a loop without branches vectorises).
template <bool kMasked, class Shape>
int LowerCells(const CutRowTest& t, const Shape& shape, float* row, int i, int count, float pz)
{
    int lowered = 0;
    for (int k = 0; k < count; ++k) {
        float z;
        const float cell = row[k];
        const bool lower = LowersCell<kMasked>(t, shape, i + k, pz, cell, z);
        lowered |= int(lower);
        row[k] = lower ? z : cell;
    }
    return lowered;
}

// The cells of tile (tx, ty) for a cut of columns i .. end of row t: null when none can be lowered (an unset
// constant tile, or a constant that no cell of the run goes below). A constant tile gets its array at the first
// cell lowered, and i moves on to that cell.
template <bool kMasked, class Shape>
float* CellsToCut(cmMeshModel* model, const CutRowTest& t, int tx, int ty, int& i, int end, float pz,
                  const Shape& shape)
{
    cmMeshTile& tile = model->GetTileForWrite(tx, ty);
    if (tile.values)
        return tile.values;
    if (IsUnsetFloat(tile.constant))
        return nullptr;
    float z;
    while (i <= end && !LowersCell<kMasked>(t, shape, i, pz, tile.constant, z))
        ++i;
    if (i > end || !tile.AllocateArray())
        return nullptr;
    return tile.values;
}

// Lowers the cells lo .. hi of row j (with `kMasked` only those within the radius); true when a cell changed.
// Tiles are resolved once per run of the row inside them; the range is left for the caller to invalidate.
template <bool kMasked, class Shape>
bool CutRun(cmMeshModel* model, const CutRowTest& t, int j, int lo, int hi, float pz, const Shape& shape)
{
    constexpr int shift = cmMeshModel::kTileShift, mask = cmMeshModel::kTileMask;
    const int ty = j >> shift;
    const int rowOffset = (j & mask) << shift;
    bool changed = false;
    for (int i = lo; i <= hi;) {
        const int tx = i >> shift;
        const int end = std::min(hi, tx << shift | mask);
        if (float* values = CellsToCut<kMasked>(model, t, tx, ty, i, end, pz, shape))
            changed |= LowerCells<kMasked>(t, shape, values + rowOffset + (i & mask), i, end - i + 1, pz) != 0;
        i = end + 1;
    }
    return changed;
}

// The cut of one point over its window (inside the grid) as CutIntoMesh makes it. Each row's run is found
// exactly, or with `kMasked` (the ball nose where CutSphereDisc is not built, testing the distance per cell
// without a branch) the window's rows are cut whole. Rows beyond the radius are passed over.
template <bool kMasked, class Shape>
bool CutDisc(cmMeshModel* model, const mcMovePoint& p, const mcCellWindow& w, double r2, const Shape& shape)
{
    const CutGrid grid(model);
    bool changed = false;
    for (int j = w.y0; j <= w.y1; ++j) {
        const double dy = grid.Y(j) - p.y;
        const CutRowTest t{grid, p.x, dy * dy, r2};
        if (t.dy2 > r2)
            continue;
        int lo = w.x0, hi = w.x1;
        if (!kMasked) {
            ChordGuess(t, lo, hi);
            if (!FindRunNear(t, w.x0, w.x1, lo, hi, lo, hi))
                continue;
        }
        changed |= CutRun<kMasked>(model, t, j, lo, hi, p.z, shape);
    }
    return changed;
}

#ifdef __SSE2__
// CutDisc<true> for the ball nose, with what does not change from row to row made once per point: the columns'
// offsets from the point (in single precision) and their squares (in double), and which columns of each group of
// four lie in the window. Each row then adds its own squared offset, and a cell at or below the highest z the row
// cuts to (at its nearest offset: every cell's squared distance is at least the row's in double, so in single
// precision too, and each step from it to z keeps the order) needs no root. The heights are those of CutDisc
// bit for bit: every value is formed by the same operations in the same precision.
bool CutSphereDisc(cmMeshModel* model, const mcMovePoint& p, const mcCellWindow& w, double r2, const SphereCut& shape)
{
    constexpr int shift = cmMeshModel::kTileShift, mask = cmMeshModel::kTileMask;
    const CutGrid grid(model);
    // Groups of four columns from g0 on (groups never straddle a tile: its edge is a multiple of four).
    const int g0 = w.x0 & ~3, groups = (w.x1 - g0) / 4 + 1;
    struct Columns
    {
        __m128d dx2lo, dx2hi; // the squared offsets of the group's columns
        __m128 asked;         // the columns in the window
    };
    thread_local std::vector<Columns> columns;
    columns.resize(size_t(groups));
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i from = _mm_set1_epi32(w.x0 - 1), to = _mm_set1_epi32(w.x1 + 1);
    const __m128 cs = _mm_set1_ps(grid.csx), ox = _mm_set1_ps(grid.ox), px = _mm_set1_ps(p.x);
    for (int k = 0; k < groups; ++k) {
        const __m128i column = _mm_add_epi32(_mm_set1_epi32(g0 + 4 * k), lanes);
        const __m128 dx = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(column), cs), ox), px);
        const __m128d lo = _mm_cvtps_pd(dx), hi = _mm_cvtps_pd(_mm_movehl_ps(dx, dx));
        Columns& c = columns[size_t(k)];
        c.dx2lo = _mm_mul_pd(lo, lo);
        c.dx2hi = _mm_mul_pd(hi, hi);
        c.asked = _mm_castsi128_ps(_mm_and_si128(_mm_cmpgt_epi32(column, from), _mm_cmplt_epi32(column, to)));
    }
    const __m128 radius = _mm_set1_ps(shape.radius), rr = _mm_set1_ps(shape.radius * shape.radius);
    const __m128 z0 = _mm_set1_ps(p.z), unset = _mm_set1_ps(kUnsetHeight), zero = _mm_setzero_ps();
    const __m128d r2v = _mm_set1_pd(r2);
    bool changed = false;
    for (int j = w.y0; j <= w.y1; ++j) {
        const double dy = grid.Y(j) - p.y;
        const CutRowTest t{grid, p.x, dy * dy, r2};
        if (t.dy2 > r2)
            continue;
        const __m128d dy2 = _mm_set1_pd(t.dy2);
        const __m128 rowZ = _mm_add_ps(
            z0, _mm_sub_ps(radius, _mm_sqrt_ps(_mm_max_ps(_mm_sub_ps(rr, _mm_set1_ps(float(t.dy2))), zero))));
        const int ty = j >> shift;
        const int rowOffset = (j & mask) << shift;
        for (int i = w.x0; i <= w.x1;) {
            const int tx = i >> shift;
            const int end = std::min(w.x1, tx << shift | mask);
            float* const values = CellsToCut<true>(model, t, tx, ty, i, end, p.z, shape);
            if (!values) {
                i = end + 1;
                continue;
            }
            float* const row = values + rowOffset;
            const int first = tx << shift; // the grid's column of row[0]
            int lowered = 0;
            for (int g = i & ~3; g <= end; g += 4) {
                const __m128 cell = _mm_loadu_ps(row + (g - first));
                if (_mm_movemask_ps(_mm_cmpnle_ps(cell, rowZ)) == 0)
                    continue;
                const Columns& c = columns[size_t((g - g0) >> 2)];
                const __m128d lo = _mm_add_pd(c.dx2lo, dy2), hi = _mm_add_pd(c.dx2hi, dy2);
                const __m128 within =
                    _mm_and_ps(c.asked, _mm_shuffle_ps(_mm_castpd_ps(_mm_cmpngt_pd(lo, r2v)),
                                                       _mm_castpd_ps(_mm_cmpngt_pd(hi, r2v)), _MM_SHUFFLE(2, 0, 2, 0)));
                const __m128 d2 = _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
                const __m128 depth = _mm_sub_ps(radius, _mm_sqrt_ps(_mm_max_ps(_mm_sub_ps(rr, d2), zero)));
                const __m128 z = _mm_add_ps(z0, depth);
                const __m128 lower = _mm_and_ps(within, _mm_and_ps(_mm_cmpneq_ps(cell, unset), _mm_cmpnle_ps(cell, z)));
                _mm_storeu_ps(row + (g - first), _mm_or_ps(_mm_and_ps(lower, z), _mm_andnot_ps(lower, cell)));
                lowered |= _mm_movemask_ps(lower);
            }
            changed |= lowered != 0;
            i = end + 1;
        }
    }
    return changed;
}
#endif

// The radius a point cut uses at the available depth (tip below the top): the radius at that depth, at most the
// tool's (which also replaces the answer beyond the profile).
float CutRadius(const mcTool& tool, float available, bool inMM)
{
    const float maxRadius = tool.GetRadius(inMM);
    const float r = tool.LookupRadiusAtDepth(available, inMM);
    return r > maxRadius ? maxRadius : r;
}

// The runs of one point cut by row, for the next point of a level flat cut.
struct RowRuns
{
    int y0 = 0, y1 = -1;
    std::vector<int> lo, hi; // by row - y0; lo > hi for a row without cells

    void Reset(int first, int last)
    {
        y0 = first;
        y1 = last;
        const size_t rows = size_t(std::max(0, last - first + 1));
        lo.assign(rows, 0);
        hi.assign(rows, -1);
    }
    bool Get(int j, int& a, int& b) const
    {
        if (j < y0 || j > y1)
            return false;
        a = lo[size_t(j - y0)];
        b = hi[size_t(j - y0)];
        return a <= b;
    }
};

} // namespace

bool mcLowerCellTo(cmMeshModel* model, int i, int j, float z)
{
    if (!model->IsValidIndex(i, j))
        return false;
    const float h = model->GetHeight(i, j);
    if (IsUnsetFloat(h) || h <= z)
        return false;
    model->SetHeight(i, j, z);
    return true;
}

float SegmentDistanceSq(const gePoint2& p, const gePoint2& a, const gePoint2& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double wx = p.x - a.x, wy = p.y - a.y;
    const double c = dx * wx + dy * wy;
    const double length2 = dx * dx + dy * dy;
    if (c <= 0.0 || c >= length2)
        return -1.0f;
    const double t = c / length2;
    const double fx = a.x + dx * t - p.x, fy = a.y + dy * t - p.y;
    return float(fx * fx + fy * fy);
}

float mcTool::MeshDepthAt(float distance) const
{
    return MeshShape(this, m_meshState->m_inMM).Depth(distance);
}

float mcTool::MeshDepthAtSquared(float distanceSquared) const
{
    return MeshShape(this, m_meshState->m_inMM).DepthSq(distanceSquared);
}

bool mcTool::PrepareForMesh(cmMeshModel* model, mcToolpathProgressMonitor* observer, bool inMM, float outsideHeight)
{
    mcToolMeshState& ms = *m_meshState;
    ms.m_smallToolShape.reset();
    ms.m_outsideHeight = outsideHeight;
    if (!model || !model->HasTiles())
        return false;
    const float radius = GetRadius(inMM);
    const float cell = model->GetAverageCellSize();
    if (2.0f * radius < 8.0f * cell)
        ms.m_smallToolShape = std::make_shared<mcToolShapePoints>(*this, inMM);
    ms.m_observer = observer;
    ms.m_model = model;
    ms.m_inMM = inMM;
    ms.m_cellSize = ms.m_stepLength = cell;
    ms.m_sweepThreshold = (5.0f * cell) * (5.0f * cell);
    ms.m_contactRadiusSquared = radius * radius;
    ms.m_contactRadiusCells = int(std::lround(radius / cell));
    float lowest = kUnset, highest = kUnset;
    model->GetModelZRange(lowest, highest);
    if (IsUnsetFloat(lowest) || IsUnsetFloat(highest))
        return false;
    highest += model->GetBaseZ();
    lowest += model->GetBaseZ();
    if (model->GetMaterialThickness() > 0.0)
        highest = std::max(highest, float(model->GetMaterialZ()));
    const float range = highest - lowest;
    if (range > 0.001f) {
        // The tool never touches the model further out than its radius at the model's full height range.
        const float r = LookupRadiusAtDepth(range, inMM);
        if (r < radius && r > 0.001f) {
            ms.m_contactRadiusSquared = r * r;
            ms.m_contactRadiusCells = int(std::lround(r / cell));
        }
    }
    return true;
}

bool mcTool::ReleaseMesh()
{
    mcToolMeshState& ms = *m_meshState;
    ms.m_model = nullptr;
    ms.m_smallToolShape.reset();
    if (ms.m_observer)
        ms.m_observer->Flush();
    ms.m_observer = nullptr;
    return true;
}

bool mcTool::GetCellWindow(const cmMeshModel* model, int i, int j, int n, mcCellWindow& window)
{
    window.x0 = std::max(0, i - n);
    window.x1 = std::min(model->GetCellsX() - 1, i + n);
    window.y0 = std::max(0, j - n);
    window.y1 = std::min(model->GetCellsY() - 1, j + n);
    return window.x0 <= window.x1 && window.y0 <= window.y1;
}

float mcTool::DropOnModel(const gePoint2& point, float, bool, bool allowOutside, cmMeshModel* model)
{
    const mcToolMeshState& ms = *m_meshState;
    const int i = model->GetCellX(point.x), j = model->GetCellY(point.y);
    float h;
    if (!model->IsValidIndex(i, j)) {
        if (!allowOutside)
            return kUnset;
        h = ms.m_outsideHeight;
    } else {
        h = model->GetHeightAt(point.x, point.y);
        if (IsUnsetFloat(h)) {
            if (!allowOutside)
                return kUnset;
            h = 0.0f;
        }
    }
    if (ms.m_smallToolShape) {
        const float d = ms.m_smallToolShape->Drop(model, point.x, point.y, h);
        return IsUnsetFloat(d) ? h : d;
    }
    if (ms.m_contactRadiusCells < 2)
        return DropByProbes(point, allowOutside, model);
    mcCellWindow window;
    if (!GetCellWindow(model, i, j, ms.m_contactRadiusCells, window))
        return h;
    return DropOntoMesh(point, h, window, ms.m_contactRadiusSquared, model);
}

float mcTool::DropByProbes(const gePoint2& point, bool allowOutside, cmMeshModel* model)
{
    const bool inMM = m_meshState->m_inMM;
    float h = model->GetHeightAt(point.x, point.y);
    if (IsUnsetFloat(h)) {
        if (!allowOutside)
            return kUnset;
        h = 0.0f;
    }
    const float r = GetRadius(inMM);
    const float w = LookupDepthAtRadius(0.99f * r, inMM);
    const double probes[4][2] = {{0, r}, {r, 0}, {0, -r}, {-r, 0}};
    for (const auto& p : probes) {
        const float z = model->GetHeightAt(point.x + p[0], point.y + p[1]);
        if (!IsUnsetFloat(z))
            h = std::max(h, z - w);
    }
    return h;
}

float mcTool::DropOntoMesh(const gePoint2& point, float initialHeight, const mcCellWindow& window,
                           double maxDistanceSquared, cmMeshModel* model)
{
    const MeshShape shape(this, m_meshState->m_inMM);
    double limit = maxDistanceSquared;
    if (shape.form == MeshShape::SPHERE)
        limit = std::min(limit, double(shape.radius) * shape.radius);
    float best = IsUnsetFloat(initialHeight) ? -99999.0f : initialHeight;
    for (int j = window.y0; j <= window.y1; ++j) {
        const double dy = CellY(model, j) - point.y;
        for (int i = window.x0; i <= window.x1; ++i) {
            const double dx = CellX(model, i) - point.x;
            const double d2 = dx * dx + dy * dy;
            if (d2 > limit)
                continue;
            const float t = model->GetHeight(i, j);
            if (IsUnsetFloat(t))
                continue;
            best = std::max(best, t - shape.Depth(std::sqrt(float(d2))));
        }
    }
    return best == -99999.0f ? kUnset : best;
}

bool mcTool::CutIntoMesh(const mcMovePoint& point, const mcCellWindow& window, double maxDistanceSquared,
                         cmMeshModel* model)
{
    const MeshShape shape(this, m_meshState->m_inMM);
    // The window lies inside the grid (GetCellWindow); clamped again for callers that made their own.
    mcCellWindow w = window;
    w.x0 = std::max(w.x0, 0);
    w.x1 = std::min(w.x1, model->GetCellsX() - 1);
    w.y0 = std::max(w.y0, 0);
    w.y1 = std::min(w.y1, model->GetCellsY() - 1);
    bool changed;
    switch (shape.form) {
    case MeshShape::FLAT:
        changed = CutDisc<false>(model, point, w, maxDistanceSquared, FlatCut{});
        break;
    case MeshShape::SPHERE:
#ifdef __SSE2__
        changed = CutSphereDisc(model, point, w, maxDistanceSquared, SphereCut{shape.radius});
#else
        changed = CutDisc<true>(model, point, w, maxDistanceSquared, SphereCut{shape.radius});
#endif
        break;
    default:
        changed = CutDisc<false>(model, point, w, maxDistanceSquared, ShapeCut{&shape});
        break;
    }
    if (changed)
        model->InvalidateZRange();
    return changed;
}

float mcTool::CutAtPoint(const mcMovePoint& point, float top, bool inMM, cmMeshModel* model)
{
    const float available = top - point.z;
    if (available < 0.0f)
        return 0.0f;
    const float r = CutRadius(*this, available, inMM);
    const mcToolMeshState& ms = *m_meshState;
    const int n = int(std::lround(r / model->GetAverageCellSize()));
    mcCellWindow window;
    if (GetCellWindow(model, model->GetCellX(point.x), model->GetCellY(point.y), n, window) &&
        CutIntoMesh(point, window, double(r) * r, model) && ms.m_observer)
        ms.m_observer->OnCutPoint(point, r);
    return r;
}

float mcTool::CutAlongMove(const mcMovePoint& from, const mcMovePoint& to, bool cutStart, float top, bool inMM,
                           cmMeshModel* model)
{
    const mcToolMeshState& ms = *m_meshState;
    const double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
    const double d2 = dx * dx + dy * dy;
    const double levelTolerance = inMM ? 0.001 : 0.000039370078740000005;
    const bool level = std::fabs(double(to.z) - from.z) <= levelTolerance;
    if (m_type == END_MILL || d2 <= ms.m_sweepThreshold || !level)
        return CutInSteps(from, to, cutStart, top, inMM, model, std::sqrt(d2));
    if (cutStart)
        CutAtPoint(from, top, inMM, model);
    const float r = CutAtPoint(to, top, inMM, model);
    // The band swept between the two end cuts.
    const double length = std::sqrt(d2);
    const double nx = dy / length * r, ny = -dx / length * r;
    const double xs[4] = {from.x + nx, from.x - nx, to.x + nx, to.x - nx};
    const double ys[4] = {from.y + ny, from.y - ny, to.y + ny, to.y - ny};
    mcCellWindow w;
    w.x0 = std::max(0, model->GetCellX(*std::min_element(xs, xs + 4)));
    w.x1 = std::min(model->GetCellsX() - 1, model->GetCellX(*std::max_element(xs, xs + 4)));
    w.y0 = std::max(0, model->GetCellY(*std::min_element(ys, ys + 4)));
    w.y1 = std::min(model->GetCellsY() - 1, model->GetCellY(*std::max_element(ys, ys + 4)));
    if (w.x0 > w.x1 || w.y0 > w.y1)
        return 0.0f;
    const MeshShape shape(this, inMM);
    const gePoint2 a(from.x, from.y), b(to.x, to.y);
    const float r2 = r * r;
    bool changed = false;
    for (int j = w.y0; j <= w.y1; ++j)
        for (int i = w.x0; i <= w.x1; ++i) {
            const float s = SegmentDistanceSq(gePoint2(CellX(model, i), CellY(model, j)), a, b);
            if (s < 0.0f || s > r2)
                continue;
            if (mcLowerCellTo(model, i, j, from.z + shape.Depth(std::sqrt(s))))
                changed = true;
        }
    if (!changed)
        return 0.0f;
    if (ms.m_observer)
        ms.m_observer->OnCutSegment(from, to, r);
    return r;
}

float mcTool::CutInSteps(const mcMovePoint& from, const mcMovePoint& to, bool cutStart, float top, bool inMM,
                         cmMeshModel* model, double xyLength)
{
    const int n = std::max(1, int(std::lround(xyLength / m_meshState->m_stepLength)));
    const float sx = (to.x - from.x) / float(n), sy = (to.y - from.y) / float(n), sz = (to.z - from.z) / float(n);
    if (m_type == END_MILL && from.z == to.z)
        return CutLevelFlatSteps(from, to, cutStart && top > from.z, top, inMM, model, n);
    if (cutStart && top > from.z)
        CutAtPoint(from, top, inMM, model);
    // Every point between the ends, the one before the end included: leaving it out would leave a ridge two
    // steps wide before the end of every stepped move.
    for (int k = 1; k <= n - 1; ++k)
        CutAtPoint(mcMovePoint(from.x + k * sx, from.y + k * sy, from.z + k * sz, from.a), top, inMM, model);
    return CutAtPoint(to, top, inMM, model);
}

float mcTool::CutLevelFlatSteps(const mcMovePoint& from, const mcMovePoint& to, bool cutStart, float top, bool inMM,
                                cmMeshModel* model, int n)
{
    // Every point of a level move of a flat end mill cuts to the same z with the same radius: the cells a point's
    // disc shares with the disc before it are cut already, so only the crescent it adds is cut.
    const float available = top - to.z;
    if (available < 0.0f)
        return 0.0f;
    const float r = CutRadius(*this, available, inMM);
    const double r2 = double(r) * r;
    const int cells = int(std::lround(r / model->GetAverageCellSize()));
    const float sx = (to.x - from.x) / float(n), sy = (to.y - from.y) / float(n), sz = (to.z - from.z) / float(n);
    const CutGrid grid(model);
    const FlatCut flat;
    thread_local RowRuns runs[2];
    RowRuns* previous = &runs[0];
    RowRuns* current = &runs[1];
    previous->Reset(0, -1);
    mcToolpathProgressMonitor* observer = m_meshState->m_observer;
    bool anyChanged = false;
    for (int k = cutStart ? 0 : 1; k <= n; ++k) {
        const mcMovePoint p = k == n ? to : mcMovePoint(from.x + k * sx, from.y + k * sy, from.z + k * sz, from.a);
        mcCellWindow w;
        if (!GetCellWindow(model, model->GetCellX(p.x), model->GetCellY(p.y), cells, w)) {
            previous->Reset(0, -1);
            continue;
        }
        current->Reset(w.y0, w.y1);
        bool changed = false;
        for (int j = w.y0; j <= w.y1; ++j) {
            const double dy = grid.Y(j) - p.y;
            const CutRowTest t{grid, p.x, dy * dy, r2};
            if (t.dy2 > r2)
                continue;
            int lo, hi, a = 0, b = -1;
            const bool before = previous->Get(j, a, b);
            bool found;
            if (before) {
                found = FindRunNear(t, w.x0, w.x1, a, b, lo, hi);
            } else {
                ChordGuess(t, lo, hi);
                found = FindRun(t, w.x0, w.x1, lo, hi, lo, hi);
            }
            if (!found)
                continue;
            current->lo[size_t(j - w.y0)] = lo;
            current->hi[size_t(j - w.y0)] = hi;
            if (!before) {
                changed |= CutRun<false>(model, t, j, lo, hi, p.z, flat);
                continue;
            }
            // The cells of the run left and right of the run before.
            const int leftEnd = std::min(hi, a - 1), rightStart = std::max(lo, b + 1);
            if (lo <= leftEnd)
                changed |= CutRun<false>(model, t, j, lo, leftEnd, p.z, flat);
            if (rightStart <= hi)
                changed |= CutRun<false>(model, t, j, rightStart, hi, p.z, flat);
        }
        if (changed) {
            anyChanged = true;
            if (observer)
                observer->OnCutPoint(p, r);
        }
        std::swap(previous, current);
    }
    if (anyChanged)
        model->InvalidateZRange();
    return r;
}

const std::vector<gePoint3>& mcTool::GetOutlinePoints(bool inMM, bool cycle)
{
    mcToolMeshState& ms = *m_meshState;
    const int counter = ms.m_drawCounter++;
    const size_t index = cycle ? size_t(counter % 3) : 0;
    std::vector<gePoint3>& set = ms.m_outline[index];
    if (ms.m_outlineInMM[index] != inMM) {
        const double f = inMM ? 25.4 : 0.03937007874;
        for (gePoint3& p : set)
            p = gePoint3(p.x * f, p.y * f, p.z * f);
        ms.m_outlineInMM[index] = inMM;
    }
    return set;
}
