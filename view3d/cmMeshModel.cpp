/*
 * Stores a height grid as square tiles, each either one constant or a full array of floats, and
 * provides its queries, edits, palette image and binary block. The range of heights is cached:
 * edits clear it and GetZRange scans again on demand. An unset height is a marker value that
 * arithmetic must step around. For archiving, MeasureBlock fixes the length, WriteBlockTo sends
 * the bytes to memory or to the archive, and DecodeFrom takes them back after checking the header.
 */
#include "view3d/cmMeshModel.h"

#include "geometry/geBox2.h"
#include "geometry/geVector3.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utMessageBox.h"

#include <QImage>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Release builds never report themselves as beta builds, so the repair of invalid heights stays silent.
constexpr bool kIsBetaBuild = false;

// Eighteen fields of four bytes, at offsets 0 to 68 as WriteBlockTo lays them out.
constexpr uint32_t kBlockHeaderSize = 72;
// A tile record is one code byte followed by a single float, 5 bytes in total, or by the floats of
// the whole tile.
constexpr uint32_t kConstantRecordSize = 1 + 4;
constexpr uint32_t kArrayRecordSize = 1 + 4 * cmMeshTile::kCells;
constexpr uint8_t kConstantRecord = 1;
constexpr uint8_t kArrayRecord = 2;

const char* const kReadError = "cmMeshModel::ReadFromArchive - insufficient memory";
const char* const kWriteError = "cmMeshModel::WriteToArchive - insufficient memory";

bool IsSetHeight(float z)
{
    return !IsUnsetFloat(z) && !std::isnan(z);
}

// Calls fn(tile, cx0, cy0, cx1, cy1) for every tile that the inclusive cell block meets, with the inclusive part
// of the block inside that tile in tile coordinates; tiles in row order.
template <class Fn> void ForEachTileInBlock(const cmMeshModel& m, int x0, int y0, int x1, int y1, Fn fn)
{
    // With a tile edge of 16, for example, rows 10 to 20 would give rows 10 to 15 of tile 0 and
    // rows 0 to 4 of tile 1. The max and min do this clipping.
    for (int ty = y0 >> cmMeshModel::kTileShift; ty <= (y1 >> cmMeshModel::kTileShift); ++ty) {
        const int cy0 = std::max(y0 - (ty << cmMeshModel::kTileShift), 0);
        const int cy1 = std::min(y1 - (ty << cmMeshModel::kTileShift), cmMeshModel::kTileMask);
        for (int tx = x0 >> cmMeshModel::kTileShift; tx <= (x1 >> cmMeshModel::kTileShift); ++tx) {
            const int cx0 = std::max(x0 - (tx << cmMeshModel::kTileShift), 0);
            const int cx1 = std::min(x1 - (tx << cmMeshModel::kTileShift), cmMeshModel::kTileMask);
            fn(m.GetTile(tx, ty), cx0, cy0, cx1, cy1);
        }
    }
}

// The range of the set cells of an inclusive block; a minimum above 0 becomes 0.
bool ScanRange(const cmMeshModel& m, int x0, int y0, int x1, int y1, float& minZ, float& maxZ)
{
    float lo = FLT_MAX;
    float hi = -FLT_MAX;
    bool found = false;
    auto add = [&](float z) {
        if (!IsSetHeight(z))
            return;
        found = true;
        lo = std::min(lo, z);
        hi = std::max(hi, z);
    };
    ForEachTileInBlock(m, x0, y0, x1, y1, [&](const cmMeshTile& t, int cx0, int cy0, int cx1, int cy1) {
        // Without an array, one value stands for the whole tile, so a single look is enough.
        if (!t.values) {
            add(t.constant);
            return;
        }
        for (int cy = cy0; cy <= cy1; ++cy) {
            const float* row = t.values + cy * cmMeshTile::kEdge;
            for (int cx = cx0; cx <= cx1; ++cx)
                add(row[cx]);
        }
    });
    if (!found) {
        minZ = kUnsetHeight;
        maxZ = kUnsetHeight;
        return false;
    }
    // Heights from 2 to 5 give the range 0 to 5, while heights from -1 to 5 keep -1. The maximum
    // is not adjusted.
    minZ = lo > 0.0f ? 0.0f : lo;
    maxZ = hi;
    return true;
}

// Interpolation from a to b where either may be unset: an unset end counts as 0 unless the other end is below 0
// (then that end is the result) or is unset or below 0 too (then the result is unset).
float LerpHeights(float a, float b, float t)
{
    // The two ends are not treated alike: with a unset and b below 0 the result is unset, but with
    // b unset and a below 0 the result is a. GetHeightAt therefore gets different answers from its
    // two orders.
    if (IsUnsetFloat(a)) {
        if (IsUnsetFloat(b) || b < 0.0f)
            return kUnsetHeight;
        a = 0.0f;
    } else if (IsUnsetFloat(b)) {
        if (a < 0.0f)
            return a;
        b = 0.0f;
    }
    // With a unset, b = 4 and t = 0.25 this gives 0 + 4 * 0.25 = 1.
    const float d = b - a;
    const float step = d * t;
    return a + step;
}

// m is the height in place and v the one folded into it. An unset v leaves m alone except in
// replace mode, which takes v as it is. An unset m with v = 3 gives 3 for add, higher and lower,
// -3 for subtract, and stays unset for multiply. An unknown mode returns m.
float CombineHeights(float m, float v, int mode)
{
    const bool mUnset = IsUnsetFloat(m);
    const bool vUnset = IsUnsetFloat(v);
    switch (mode) {
    case cmMeshModel::combineAdd:
        if (mUnset)
            return v;
        return vUnset ? m : m + v;
    case cmMeshModel::combineSubtract:
        if (mUnset)
            return vUnset ? kUnsetHeight : -v;
        return vUnset ? m : m - v;
    case cmMeshModel::combineHigher:
        if (mUnset)
            return v;
        return vUnset ? m : (v > m ? v : m);
    case cmMeshModel::combineLower:
        if (mUnset)
            return v;
        return vUnset ? m : (v < m ? v : m);
    case cmMeshModel::combineMultiply:
        if (mUnset)
            return kUnsetHeight;
        return vUnset ? m : m * v;
    case cmMeshModel::combineReplace:
        return v;
    default:
        return m;
    }
}

void PutU32(uint8_t* p, uint32_t v)
{
    // Copying bytes instead of casting the pointer allows odd addresses such as record + 1. The
    // bytes keep the machine's own order.
    std::memcpy(p, &v, 4);
}
void PutI32(uint8_t* p, int32_t v)
{
    std::memcpy(p, &v, 4);
}
void PutF32(uint8_t* p, float v)
{
    std::memcpy(p, &v, 4);
}
uint32_t GetU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
int32_t GetI32(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
float GetF32(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

cmMeshModel::cmMeshModel() = default;

// A size of 0 or less is replaced by the cell count, which makes the cells 1 unit wide.
// Construction can end without tiles, so callers check HasTiles before using the model.
cmMeshModel::cmMeshModel(int cellsX, int cellsY, double sizeX, double sizeY) : m_cellsX(cellsX), m_cellsY(cellsY)
{
    if (sizeX <= 0.0)
        sizeX = cellsX;
    if (sizeY <= 0.0)
        sizeY = cellsY;
    m_sizeX = float(sizeX);
    m_sizeY = float(sizeY);
    m_cellSizeX = m_sizeX / float(cellsX);
    m_cellSizeY = m_sizeY / float(cellsY);
    // The product is taken in 64 bits so that large counts cannot wrap below the limit. The + 1
    // covers a partly filled last tile; when the count divides evenly it adds a spare one, so 32
    // cells with an edge of 16 would get 3 tiles. DecodeFrom expects the same formula.
    if (cellsX >= 0 && cellsY >= 0 && int64_t(cellsX) * int64_t(cellsY) <= kMaxCells)
        AllocateTiles((cellsX >> kTileShift) + 1, (cellsY >> kTileShift) + 1);
}

cmMeshModel::~cmMeshModel()
{
    delete[] m_tiles;
}

// Frees the old tiles first, so their heights are gone even when the allocation fails. The tile
// counts are stored in that case too, which is why the other methods test m_tiles before they rely
// on the counts.
bool cmMeshModel::AllocateTiles(int tilesX, int tilesY)
{
    delete[] m_tiles;
    m_tiles = nullptr;
    m_tilesX = tilesX;
    m_tilesY = tilesY;
    const int64_t count = int64_t(tilesX) * int64_t(tilesY);
    if (tilesX <= 0 || tilesY <= 0 || count > INT32_MAX)
        return false;
    m_tiles = new (std::nothrow) cmMeshTile[size_t(count)];
    return m_tiles != nullptr;
}

std::unique_ptr<cmMeshModel> cmMeshModel::Clone(bool copyHeights) const
{
    std::unique_ptr<cmMeshModel> copy = CreateModel(m_cellsX, m_cellsY, m_sizeX, m_sizeY);
    if (!copy)
        return nullptr;
    copy->m_originX = m_originX;
    copy->m_originY = m_originY;
    copy->m_baseZ = m_baseZ;
    // Without copyHeights the clone shares the grid size and placement, but its tiles stay as they
    // were constructed.
    if (copyHeights && m_tiles)
        CopyCellsTo(*copy, 0, 0, m_cellsX, m_cellsY);
    copy->OnChanged(false);
    return copy;
}

std::unique_ptr<cmMeshModel> cmMeshModel::CreateModel(int cellsX, int cellsY, double sizeX, double sizeY) const
{
    auto model = std::make_unique<cmMeshModel>(cellsX, cellsY, sizeX, sizeY);
    if (!model->HasTiles())
        return nullptr;
    return model;
}

// Stretches the grid without touching the cells: 100 cells over a size of 50 become 0.5 wide.
void cmMeshModel::SetSize(double sizeX, double sizeY)
{
    m_sizeX = float(sizeX);
    m_sizeY = float(sizeY);
    m_cellSizeX = m_sizeX / float(m_cellsX);
    m_cellSizeY = m_sizeY / float(m_cellsY);
}

bool cmMeshModel::GetZRange(float& minZ, float& maxZ) const
{
    // Both limits must hold real values for the cache to count; InvalidateZRange sets them to
    // unset to force a new scan.
    if (!IsUnsetFloat(m_minZ) && !IsUnsetFloat(m_maxZ) && !std::isnan(m_minZ) && !std::isnan(m_maxZ)) {
        minZ = m_minZ;
        maxZ = m_maxZ;
        return true;
    }
    if (!cmMeshModel::GetModelZRange(minZ, maxZ))
        return false;
    // Reached only after a successful scan, so a grid without set heights is scanned again at the
    // next call.
    m_minZ = minZ;
    m_maxZ = maxZ;
    return true;
}

bool cmMeshModel::GetZRangeInCells(float& minZ, float& maxZ, const cmCellRect& cells) const
{
    return cmMeshModel::GetModelZRangeInCells(minZ, maxZ, cells);
}

bool cmMeshModel::GetModelZRange(float& minZ, float& maxZ) const
{
    if (!m_tiles || m_cellsX < 1 || m_cellsY < 1) {
        minZ = kUnsetHeight;
        maxZ = kUnsetHeight;
        return false;
    }
    return ScanRange(*this, 0, 0, m_cellsX - 1, m_cellsY - 1, minZ, maxZ);
}

bool cmMeshModel::GetModelZRangeInCells(float& minZ, float& maxZ, const cmCellRect& cells) const
{
    // The block is refused, not clipped, when it leaves the grid. right and top are inclusive, so
    // a value equal to the cell count is already outside.
    if (!m_tiles || cells.left < 0 || cells.right >= m_cellsX || cells.bottom < 0 || cells.top >= m_cellsY ||
        cells.right < cells.left || cells.top < cells.bottom) {
        minZ = kUnsetHeight;
        maxZ = kUnsetHeight;
        return false;
    }
    return ScanRange(*this, cells.left, cells.bottom, cells.right, cells.top, minZ, maxZ);
}

void cmMeshModel::InvalidateZRange() const
{
    m_minZ = kUnsetHeight;
    m_maxZ = kUnsetHeight;
}

double cmMeshModel::GetMaterialThickness() const
{
    return 0.0;
}

double cmMeshModel::GetMaterialZ() const
{
    return 0.0;
}

// Does nothing here. The callers in this class reach it after their fields are updated, and
// CropToCells passes true because the number of cells may have changed.
void cmMeshModel::OnChanged(bool /*gridChanged*/) {}

// Exchanges the tile pointers, so no height is copied. The counts, sizes, origin and cached range
// must travel with the tiles; a field left out would describe the other model's grid.
bool cmMeshModel::Swap(cmMeshModel* other)
{
    if (!other)
        return false;
    std::swap(m_tiles, other->m_tiles);
    std::swap(m_cellsX, other->m_cellsX);
    std::swap(m_cellsY, other->m_cellsY);
    std::swap(m_tilesX, other->m_tilesX);
    std::swap(m_tilesY, other->m_tilesY);
    std::swap(m_sizeX, other->m_sizeX);
    std::swap(m_sizeY, other->m_sizeY);
    std::swap(m_cellSizeX, other->m_cellSizeX);
    std::swap(m_cellSizeY, other->m_cellSizeY);
    std::swap(m_originX, other->m_originX);
    std::swap(m_originY, other->m_originY);
    std::swap(m_baseZ, other->m_baseZ);
    std::swap(m_minZ, other->m_minZ);
    std::swap(m_maxZ, other->m_maxZ);
    return true;
}

// Copies a block of this grid to the target's cells from (0, 0) on. Nothing is checked: both
// models need tiles, the source block must lie inside this grid, and the target must have room for
// countX by countY cells.
void cmMeshModel::CopyCellsTo(cmMeshModel& target, int x0, int y0, int countX, int countY) const
{
    target.InvalidateZRange();
    for (int j = 0; j < countY; ++j) {
        cmMeshTile* row = target.m_tiles + (j >> kTileShift) * target.m_tilesX;
        for (int i = 0; i < countX; ++i)
            row[i >> kTileShift].SetHeight(i & kTileMask, j & kTileMask, GetHeight(x0 + i, y0 + j));
    }
}

void cmMeshModel::SetOffset(double x, double y, double z)
{
    m_originX = float(x);
    m_originY = float(y);
    // Stored heights are relative to m_baseZ, so a new base moves the whole model while the cells
    // and the cached range stay valid.
    m_baseZ = float(z);
    OnChanged(false);
}

void cmMeshModel::GetBoundingBox2D(geBox2& box) const
{
    box = geBox2(gePoint2(m_originX, m_originY), gePoint2(double(m_originX) + m_sizeX, double(m_originY) + m_sizeY));
}

bool cmMeshModel::HasSameGrid(const cmMeshModel* other) const
{
    return other && other->m_cellsX == m_cellsX && other->m_cellsY == m_cellsY;
}

void cmMeshModel::Fill(float z, bool compact)
{
    // The product fits an int because AllocateTiles refuses a larger count.
    const int count = m_tiles ? m_tilesX * m_tilesY : 0;
    for (int i = 0; i < count; ++i)
        m_tiles[i].Fill(z, compact);
    InvalidateZRange();
}

void cmMeshModel::ReplaceUnset(float z)
{
    InvalidateZRange();
    const int count = m_tiles ? m_tilesX * m_tilesY : 0;
    for (int i = 0; i < count; ++i)
        m_tiles[i].ReplaceHeight(kUnsetHeight, z);
}

void cmMeshModel::AddHeight(float dz)
{
    InvalidateZRange();
    const int count = m_tiles ? m_tilesX * m_tilesY : 0;
    for (int i = 0; i < count; ++i)
        m_tiles[i].AddHeight(dz);
}

void cmMeshModel::ScaleHeights(float f)
{
    InvalidateZRange();
    const int count = m_tiles ? m_tilesX * m_tilesY : 0;
    for (int i = 0; i < count; ++i)
        m_tiles[i].ScaleHeights(f);
}

void cmMeshModel::ConvertUnits(bool toMM)
{
    // Inches to millimetres and back, the second factor being 1 / 25.4 rounded. Sizes, origin,
    // base and heights take the same factor, so a width of 10 becomes 254 and the proportions
    // stay.
    const float factor = toMM ? 25.4f : 0.03937008f;
    m_sizeX *= factor;
    m_sizeY *= factor;
    m_cellSizeX *= factor;
    m_cellSizeY *= factor;
    m_originX *= factor;
    m_originY *= factor;
    m_baseZ *= factor;
    if (!IsUnsetFloat(m_minZ) && !IsUnsetFloat(m_maxZ)) {
        m_minZ *= factor;
        m_maxZ *= factor;
    }
    ScaleHeights(factor);
    OnChanged(false);
}

// Turns NaN heights into unset ones. True means that nothing had to be changed, which includes a
// grid without tiles; false means that cells were repaired. The first pass only reads, and the
// slower pass over the cells runs when it has found something.
bool cmMeshModel::CheckValid()
{
    if (!m_tiles || m_cellsX < 1 || m_cellsY < 1)
        return true;
    bool any = false; // a quick look first: most grids hold no NaN
    ForEachTileInBlock(*this, 0, 0, m_cellsX - 1, m_cellsY - 1,
                       [&](const cmMeshTile& t, int cx0, int cy0, int cx1, int cy1) {
                           // The tile walk cannot be broken off, so once a NaN is found the
                           // remaining tiles return at once.
                           if (any)
                               return;
                           if (!t.values) {
                               any = std::isnan(t.constant);
                               return;
                           }
                           for (int cy = cy0; cy <= cy1; ++cy) {
                               for (int cx = cx0; cx <= cx1; ++cx)
                                   any = any || std::isnan(t.values[cy * cmMeshTile::kEdge + cx]);
                           }
                       });
    if (!any)
        return true;
    bool fixed = false;
    for (int iy = 0; iy < m_cellsY; ++iy) {
        for (int ix = 0; ix < m_cellsX; ++ix) {
            if (std::isnan(GetHeight(ix, iy))) {
                SetHeight(ix, iy, kUnsetHeight);
                fixed = true;
            }
        }
    }
    if (!fixed)
        return true;
    InvalidateZRange();
    if (kIsBetaBuild)
        utMessageBox(QStringLiteral("cmMeshModel::CheckValid() - fixed invalid heights"));
    return false;
}

int cmMeshModel::GetMemorySize(double* percent) const
{
    const int64_t tileCount = m_tiles ? int64_t(m_tilesX) * m_tilesY : 0;
    int64_t bytes = int64_t(sizeof(cmMeshModel)) + tileCount * int64_t(4 + sizeof(cmMeshTile));
    for (int64_t i = 0; i < tileCount; ++i) {
        if (m_tiles[i].values)
            bytes += int64_t(sizeof(float)) * cmMeshTile::kCells;
    }
    if (percent) {
        // The share is measured against a plain array of floats with one extra column: 100 by 100
        // cells count as 101 * 100 * 4 = 40400 bytes plus the object.
        const double plain = (double(m_cellsX) + 1.0) * double(m_cellsY) * 4.0 + double(sizeof(cmMeshModel));
        *percent = double(bytes) / plain * 100.0;
    }
    // A size beyond the int range is reported as INT_MAX instead of wrapping.
    return int(std::min<int64_t>(bytes, INT_MAX));
}

// Interpolates between the four cells around a point. The result is relative to m_baseZ, like the
// stored heights, and is unset outside the grid.
float cmMeshModel::GetHeightAt(double x, double y) const
{
    const double u = (x - m_originX) / m_cellSizeX;
    const double v = (y - m_originY) / m_cellSizeY;
    const int ix = cmFastFloor(u);
    const int iy = cmFastFloor(v);
    if (!m_tiles || ix < 0 || iy < 0 || ix >= m_cellsX || iy >= m_cellsY)
        return kUnsetHeight;
    // Can be slightly negative, since cmFastFloor takes a value just under 3 as 3.
    const float fx = float(u - ix);
    const float fy = float(v - iy);
    // The last column and row serve as their own neighbours, so the height runs level there
    // instead of reading past the grid.
    const int ix1 = ix + 1 < m_cellsX ? ix + 1 : ix;
    const int iy1 = iy + 1 < m_cellsY ? iy + 1 : iy;
    const float a = GetHeight(ix, iy);
    const float b = GetHeight(ix1, iy);
    const float c = GetHeight(ix, iy1);
    const float d = GetHeight(ix1, iy1);
    // The two orders agree when all corners are set, but an unset corner can pull them apart. With
    // a = 4, b = 8, c = -2, d unset and both fractions 0.5, the first order gives 6 and -2, hence
    // 2; the second gives 1 and 4, hence 2.5. Their mean, 2.25, is returned.
    const float first = LerpHeights(LerpHeights(a, b, fx), LerpHeights(c, d, fx), fy);
    const float second = LerpHeights(LerpHeights(a, c, fy), LerpHeights(b, d, fy), fx);
    if (IsUnsetFloat(first))
        return second;
    if (IsUnsetFloat(second))
        return first;
    return (first + second) * 0.5f;
}

bool cmMeshModel::GetNormalAt(int ix, int iy, geVector3& normal, bool normalise) const
{
    // Border cells have no neighbour on one side, so they get no normal.
    if (!m_tiles || ix <= 0 || iy <= 0 || ix >= m_cellsX - 1 || iy >= m_cellsY - 1)
        return false;
    const float d = GetHeight(ix, iy);
    if (IsUnsetFloat(d))
        return false;
    // Looks at the cache without filling it, so the treatment of unset neighbours depends on
    // whether the range is known. Call GetZRange first if the minimum is to stand in for them.
    const bool haveMin = !IsUnsetFloat(m_minZ);
    // The slope between two neighbours over `run`; an unset neighbour takes the cached minimum, or the centre
    // with the run one cell shorter.
    auto slope = [&](float lo, float hi, double cell, double& run) {
        run = 2.0 * cell;
        if (IsUnsetFloat(lo)) {
            if (haveMin) {
                lo = m_minZ;
            } else {
                lo = d;
                run -= cell;
            }
        }
        if (IsUnsetFloat(hi)) {
            if (haveMin) {
                hi = m_minZ;
            } else {
                hi = d;
                run -= cell;
            }
        }
        return double(hi) - double(lo);
    };
    double runX = 0.0;
    double runY = 0.0;
    const double dzX = slope(GetHeight(ix - 1, iy), GetHeight(ix + 1, iy), m_cellSizeX, runX);
    const double dzY = slope(GetHeight(ix, iy - 1), GetHeight(ix, iy + 1), m_cellSizeY, runY);
    // With cells 1 wide and neighbours 2 and 4 in x, the tangent is (2, 0, 2); with y level the
    // cross product is (-2, 0, 2), leaning away from the rise. The unit axes also cover the case
    // of two unset neighbours without a minimum, where the run is 0 and the tangent would be null.
    const geVector3 tangentX = dzX == 0.0 ? geVector3(1.0, 0.0, 0.0) : geVector3(runX, 0.0, dzX);
    const geVector3 tangentY = dzY == 0.0 ? geVector3(0.0, 1.0, 0.0) : geVector3(0.0, runY, dzY);
    normal = tangentX.Cross(tangentY);
    if (normalise)
        normal.Normalize();
    return true;
}

bool cmMeshModel::IsEmpty() const
{
    if (!m_tiles || m_cellsX < 1 || m_cellsY < 1)
        return true;
    bool empty = true;
    ForEachTileInBlock(*this, 0, 0, m_cellsX - 1, m_cellsY - 1,
                       [&](const cmMeshTile& t, int cx0, int cy0, int cx1, int cy1) {
                           // One set cell settles the answer, so the tiles after it are passed
                           // over.
                           if (!empty)
                               return;
                           if (!t.values) {
                               empty = IsUnsetFloat(t.constant);
                               return;
                           }
                           for (int cy = cy0; cy <= cy1 && empty; ++cy) {
                               for (int cx = cx0; cx <= cx1; ++cx) {
                                   if (!IsUnsetFloat(t.values[cy * cmMeshTile::kEdge + cx])) {
                                       empty = false;
                                       break;
                                   }
                               }
                           }
                       });
    return empty;
}

// Finds the smallest block of cells whose heights differ from the background, widened by margin
// and cut to the grid. In a grid 100 wide, used columns 10 to 95 with a margin of 8 give 2 to 99
// and a width of 98. The result is true when the block is smaller than the grid, so that a crop
// would remove something.
bool cmMeshModel::FindUsedCells(float background, int& x0, int& y0, int& x1, int& y1, int& width, int& height,
                                int margin) const
{
    if (!m_tiles || m_cellsX < 1 || m_cellsY < 1) {
        x0 = y0 = x1 = y1 = width = height = 0;
        return false;
    }
    auto used = [background](float z) { return std::fabs(double(z) - double(background)) > 0.000001; };
    int loX = INT_MAX, loY = INT_MAX, hiX = -1, hiY = -1;
    for (int ty = 0; ty <= ((m_cellsY - 1) >> kTileShift); ++ty) {
        for (int tx = 0; tx <= ((m_cellsX - 1) >> kTileShift); ++tx) {
            const cmMeshTile& t = GetTile(tx, ty);
            const int bx = tx << kTileShift;
            const int by = ty << kTileShift;
            // The last tile can reach past the grid; only its cells inside count, or a constant
            // tile would report columns that do not exist.
            const int nx = std::min(cmMeshTile::kEdge, m_cellsX - bx);
            const int ny = std::min(cmMeshTile::kEdge, m_cellsY - by);
            if (!t.values) {
                if (used(t.constant)) {
                    loX = std::min(loX, bx);
                    loY = std::min(loY, by);
                    hiX = std::max(hiX, bx + nx - 1);
                    hiY = std::max(hiY, by + ny - 1);
                }
                continue;
            }
            for (int cy = 0; cy < ny; ++cy) {
                for (int cx = 0; cx < nx; ++cx) {
                    if (!used(t.values[cy * cmMeshTile::kEdge + cx]))
                        continue;
                    loX = std::min(loX, bx + cx);
                    loY = std::min(loY, by + cy);
                    hiX = std::max(hiX, bx + cx);
                    hiY = std::max(hiY, by + cy);
                }
            }
        }
    }
    // hiX is still -1 when no cell differs from the background; the whole grid is then taken as
    // used.
    if (hiX < 0) {
        loX = 0;
        loY = 0;
        hiX = m_cellsX - 1;
        hiY = m_cellsY - 1;
    }
    auto clampTo = [](int v, int count) { return std::max(0, std::min(v, count - 1)); };
    x0 = clampTo(loX - margin, m_cellsX);
    x1 = clampTo(hiX + margin, m_cellsX);
    y0 = clampTo(loY - margin, m_cellsY);
    y1 = clampTo(hiY + margin, m_cellsY);
    width = std::max(x1 - x0 + 1, 0);
    height = std::max(y1 - y0 + 1, 0);
    return x0 > 0 || y0 > 0 || x1 < m_cellsX - 1 || y1 < m_cellsY - 1;
}

// Folds the other model into this one cell by cell. Cells are paired by index, so the counts must
// match, while origins and cell sizes are not compared.
bool cmMeshModel::Combine(const cmMeshModel* other, int mode)
{
    if (!other || other->m_cellsX != m_cellsX || other->m_cellsY != m_cellsY || !m_tiles || !other->m_tiles)
        return false;
    const bool changes = mode >= combineAdd && mode <= combineReplace; // other modes leave every cell as it is
    if (changes) {
        for (int iy = 0; iy < m_cellsY; ++iy) {
            for (int ix = 0; ix < m_cellsX; ++ix) {
                float m = GetHeight(ix, iy);
                // Each side is raised by its own base before the heights are compared, and the
                // result is lowered by this model's base. With base 1 and height 2 against base 0
                // and height 5, the higher mode picks 5 over 3 and stores 4. Unset values skip the
                // shifts, or the marker would no longer be recognised.
                if (!IsUnsetFloat(m))
                    m += m_baseZ;
                float v = other->GetHeight(ix, iy);
                if (!IsUnsetFloat(v))
                    v += other->m_baseZ;
                float r = CombineHeights(m, v, mode);
                if (!IsUnsetFloat(r))
                    r -= m_baseZ;
                SetHeight(ix, iy, r);
            }
        }
    }
    InvalidateZRange();
    OnChanged(false);
    return true;
}

std::unique_ptr<cmMeshModel> cmMeshModel::ExtractCells(int x0, int y0, int x1, int y1) const
{
    // The block needs at least two cells in both directions, whereas CropToCells also accepts a
    // single row or column.
    if (!m_tiles || x0 < 0 || y0 < 0 || x0 >= x1 || y0 >= y1 || x1 >= m_cellsX || y1 >= m_cellsY)
        return nullptr;
    const int countX = x1 - x0 + 1;
    const int countY = y1 - y0 + 1;
    std::unique_ptr<cmMeshModel> block =
        CreateModel(countX, countY, double(countX) * m_cellSizeX, double(countY) * m_cellSizeY);
    if (!block)
        return nullptr;
    // Puts the block where its cells lay before: origin 10, cell size 0.5 and x0 = 4 give a new
    // origin of 12.
    block->SetOffset(double(m_originX) + double(x0) * m_cellSizeX, double(m_originY) + double(y0) * m_cellSizeY,
                     m_baseZ);
    CopyCellsTo(*block, x0, y0, countX, countY);
    return block;
}

// Builds the smaller grid on the side and swaps it in at the end, so a refused range or a failed
// allocation leaves this model as it was.
bool cmMeshModel::CropToCells(int x0, int y0, int x1, int y1)
{
    if (!m_tiles || x0 < 0 || y0 < 0 || x0 > x1 || y0 > y1 || x1 >= m_cellsX || y1 >= m_cellsY)
        return false;
    const int countX = x1 - x0 + 1;
    const int countY = y1 - y0 + 1;
    cmMeshModel block(countX, countY, float(countX) * m_cellSizeX, float(countY) * m_cellSizeY);
    if (!block.HasTiles())
        return false;
    CopyCellsTo(block, x0, y0, countX, countY);
    block.SetOffset(m_originX + float(x0) * m_cellSizeX, m_originY + float(y0) * m_cellSizeY, m_baseZ);
    Swap(&block); // the old grid goes with `block`
    OnChanged(true);
    return true;
}

bool cmMeshModel::RenderToImage(QImage* image, int firstIndex, int lastIndex, COLORREF colour,
                                COLORREF background) const
{
    if (!m_tiles || !image || image->format() != QImage::Format_Indexed8 || image->width() != m_cellsX ||
        image->height() != m_cellsY)
        return false;
    float minZ = kUnsetHeight;
    float maxZ = kUnsetHeight;
    GetZRange(minZ, maxZ);
    // Catches a flat model at 0 and a model without set heights, where both limits are unset;
    // either would make step 0.
    if (minZ == maxZ) {
        minZ = 0.0f;
        maxZ = 1.0f;
    }
    // The height covered by one palette entry. For heights 0 to 10 and indices 1 to 255 it is 10 /
    // 254, so a height of 4 has a share of 101.6, cut to 101, and gets entry 102.
    const float step = (maxZ - minZ) / float(lastIndex - firstIndex);

    QList<QRgb> palette(256);
    // Entry 0 is fully transparent and marks unset cells. Entry i holds the colour at i / 255 of
    // its strength: a red of 200 becomes 100 at entry 128.
    palette[0] = qRgba(GetRValue(background), GetGValue(background), GetBValue(background), 0);
    for (int i = 1; i < 256; ++i)
        palette[i] = qRgba(GetRValue(colour) * i / 255, GetGValue(colour) * i / 255, GetBValue(colour) * i / 255, 255);
    image->setColorTable(palette);

    for (int iy = 0; iy < m_cellsY; ++iy) {
        uchar* line = image->scanLine(m_cellsY - 1 - iy); // cell row 0 is the bottom row
        for (int ix = 0; ix < m_cellsX; ++ix) {
            const float z = GetHeight(ix, iy);
            if (IsUnsetFloat(z)) {
                line[ix] = 0;
                continue;
            }
            const double share = double((z - minZ) / step);
            // firstIndex + the share, at most 255; a share that no index can hold (NaN, or below the first entry)
            // is cut to the table.
            double index = std::isnan(share) ? 0.0 : double(firstIndex) + std::trunc(share);
            index = std::max(0.0, std::min(index, 255.0));
            line[ix] = uchar(index);
        }
    }
    return true;
}

namespace {

// Where a block goes and where it comes from: a memory block, or the archive itself (so that a model of millions of
// cells needs no second copy of its heights in memory).
struct MemorySink
{
    uint8_t* p;
    void Write(const void* data, size_t n)
    {
        // There is no end check, so the buffer must be as long as MeasureBlock said.
        std::memcpy(p, data, n);
        p += n;
    }
};
struct ArchiveSink
{
    fwArchive& ar;
    void Write(const void* data, size_t n) { ar.Write(data, n); }
};
// Sources are only asked for bytes that the block's length still holds.
struct MemorySource
{
    const uint8_t* p;
    void Read(void* data, size_t n)
    {
        std::memcpy(data, p, n);
        p += n;
    }
    void Skip(size_t n) { p += n; }
};
struct ArchiveSource
{
    fwArchive& ar;
    void Read(void* data, size_t n) { ar.Read(data, n); }
    void Skip(size_t n)
    {
        // Skipped bytes are read and dropped in small pieces: 600 bytes go as 256, 256 and 88,
        // with no buffer of the full length.
        uint8_t scrap[256];
        while (n > 0) {
            const size_t piece = std::min(n, sizeof scrap);
            ar.Read(scrap, piece);
            n -= piece;
        }
    }
};

} // namespace

// Must agree record for record with WriteBlockTo, since MakeBlock allocates exactly this many
// bytes. Three tiles of which two are constant take 72 + 5 + 5 + 1 bytes plus the floats of one
// tile. The heights may not change between measuring and writing.
uint64_t cmMeshModel::MeasureBlock() const
{
    const int64_t tileCount = m_tiles ? int64_t(m_tilesX) * m_tilesY : 0;
    uint64_t size = kBlockHeaderSize;
    for (int64_t i = 0; i < tileCount; ++i) {
        float z;
        size += m_tiles[i].IsConstant(z) ? kConstantRecordSize : kArrayRecordSize;
    }
    return size;
}

template <class Sink> void cmMeshModel::WriteBlockTo(Sink& sink) const
{
    uint8_t h[kBlockHeaderSize];
    PutU32(h + 0, 1);
    PutU32(h + 4, 1);
    PutI32(h + 8, m_cellsX);
    PutI32(h + 12, m_cellsY);
    PutI32(h + 16, m_tilesX);
    PutI32(h + 20, m_tilesY);
    PutF32(h + 24, m_sizeX);
    PutF32(h + 28, m_sizeY);
    PutF32(h + 32, m_cellSizeX);
    PutF32(h + 36, m_cellSizeY);
    PutF32(h + 40, m_originX);
    PutF32(h + 44, m_originY);
    PutF32(h + 48, m_baseZ);
    PutF32(h + 52, m_minZ);
    PutF32(h + 56, m_maxZ);
    // The tile layout is stored so that a reader with another layout refuses the block instead of
    // spreading its heights over the wrong cells.
    PutU32(h + 60, cmMeshTile::kEdge);
    PutU32(h + 64, kTileShift);
    PutU32(h + 68, kTileMask);
    sink.Write(h, sizeof h);
    const int64_t tileCount = m_tiles ? int64_t(m_tilesX) * m_tilesY : 0;
    for (int64_t i = 0; i < tileCount; ++i) {
        float z;
        if (m_tiles[i].IsConstant(z)) {
            uint8_t record[kConstantRecordSize];
            record[0] = kConstantRecord;
            PutF32(record + 1, z);
            sink.Write(record, sizeof record);
        } else {
            const uint8_t code = kArrayRecord;
            sink.Write(&code, 1);
            sink.Write(m_tiles[i].values, sizeof(float) * cmMeshTile::kCells);
        }
    }
}

std::unique_ptr<uint8_t[]> cmMeshModel::MakeBlock(uint32_t& length) const
{
    length = 0;
    const uint64_t size = MeasureBlock();
    // The length is limited to what a signed 32-bit field holds. On this and on a failed
    // allocation the caller gets null with length 0.
    if (size > uint64_t(INT32_MAX))
        return nullptr;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size]);
    if (!block)
        return nullptr;
    MemorySink sink{block.get()};
    WriteBlockTo(sink);
    length = uint32_t(size);
    return block;
}

void cmMeshModel::WriteToArchive(fwArchive& ar)
{
    // Comes before the measurement because replacing NaN heights changes the cells, and with them
    // possibly the kind of record a tile needs.
    CheckValid();
    const uint64_t size = MeasureBlock();
    if (size > uint64_t(INT32_MAX)) // a length the block's 4 bytes cannot hold
        throw fwTextException(kWriteError);
    ar << int32_t(size);
    ArchiveSink sink{ar};
    WriteBlockTo(sink);
}

// Checks the header before any member is written, so a bad header leaves the model untouched. A
// failure among the tile records comes later and leaves the new header with part of the tiles, so
// after false the model should not be used. left counts the bytes of the block not yet taken and
// is tested before each record is read.
template <class Source> bool cmMeshModel::DecodeFrom(Source& source, uint32_t length)
{
    if (length <= kBlockHeaderSize)
        return false;
    uint8_t block[kBlockHeaderSize];
    source.Read(block, sizeof block);
    uint32_t left = length - kBlockHeaderSize;
    if (GetU32(block + 0) != 1 || GetU32(block + 4) != 1)
        return false;
    const int32_t cellsX = GetI32(block + 8);
    const int32_t cellsY = GetI32(block + 12);
    const int32_t tilesX = GetI32(block + 16);
    const int32_t tilesY = GetI32(block + 20);
    // A model that already has tiles accepts only a block with its own cell counts; one without
    // tiles takes its size from the block.
    if (m_tiles && (cellsX != m_cellsX || cellsY != m_cellsY))
        return false;
    if (GetU32(block + 60) != uint32_t(cmMeshTile::kEdge) || GetU32(block + 64) != uint32_t(kTileShift) ||
        GetU32(block + 68) != uint32_t(kTileMask))
        return false;
    // A damaged block must not leave tile counts that do not cover the cells, nor promise more records than it
    // holds: cell access has no bounds check.
    if (cellsX < 1 || cellsY < 1 || tilesX != (cellsX >> kTileShift) + 1 || tilesY != (cellsY >> kTileShift) + 1)
        return false;
    const int64_t tileCount = int64_t(tilesX) * int64_t(tilesY);
    // Even if all tiles were constant they would need 5 bytes each, so 100 tiles need at least 500
    // bytes. Testing this first avoids a large allocation for a short block.
    if (tileCount * kConstantRecordSize > int64_t(left))
        return false;
    const float sizeX = GetF32(block + 24);
    const float sizeY = GetF32(block + 28);
    const float cellSizeX = GetF32(block + 32);
    const float cellSizeY = GetF32(block + 36);
    if (!std::isfinite(sizeX) || !std::isfinite(sizeY) || !std::isfinite(cellSizeX) || !std::isfinite(cellSizeY))
        return false;

    m_cellsX = cellsX;
    m_cellsY = cellsY;
    m_sizeX = sizeX;
    m_sizeY = sizeY;
    m_cellSizeX = cellSizeX;
    m_cellSizeY = cellSizeY;
    m_originX = GetF32(block + 40);
    m_originY = GetF32(block + 44);
    m_baseZ = GetF32(block + 48);
    m_minZ = GetF32(block + 52);
    m_maxZ = GetF32(block + 56);
    // A range with NaN in it is treated as not known, and GetZRange will scan the cells.
    if (std::isnan(m_minZ) || std::isnan(m_maxZ)) {
        m_minZ = kUnsetHeight;
        m_maxZ = kUnsetHeight;
    }
    if (!m_tiles) {
        if (!AllocateTiles(tilesX, tilesY))
            return false;
    }
    m_tilesX = tilesX;
    m_tilesY = tilesY;

    for (int64_t i = 0; i < tileCount; ++i) {
        if (left < 1)
            return false;
        cmMeshTile& tile = m_tiles[i];
        uint8_t code;
        source.Read(&code, 1);
        --left;
        if (code == kConstantRecord) {
            if (left < kConstantRecordSize - 1)
                return false;
            uint8_t z[4];
            source.Read(z, 4);
            // A reused tile may still hold an array, which would take precedence over the
            // constant.
            tile.FreeArray();
            tile.constant = GetF32(z);
        } else if (code == kArrayRecord) {
            if (left < kArrayRecordSize - 1 || !tile.AllocateArray())
                return false;
            source.Read(tile.values, sizeof(float) * cmMeshTile::kCells);
        } else {
            return false;
        }
        // The code byte was already taken off above, so only the rest of the record is subtracted:
        // 4 for a constant.
        left -= (code == kConstantRecord ? kConstantRecordSize : kArrayRecordSize) - 1;
    }
    source.Skip(left); // whatever a longer block holds after the records
    // The floats are taken over as raw bytes, so NaN values among them become unset here.
    CheckValid();
    return true;
}

// block must really hold length bytes, because the memory source has no limit of its own.
bool cmMeshModel::DecodeBlock(const uint8_t* block, uint32_t length)
{
    if (!block)
        return false;
    MemorySource source{block};
    return DecodeFrom(source, length);
}

void cmMeshModel::ReadFromArchive(fwArchive& ar)
{
    bool decoded = false;
    try {
        int32_t length = 0;
        ar >> length;
        // The whole block must be there before anything of it is taken.
        if (length > int32_t(kBlockHeaderSize) && ar.BytesLeft() >= uint64_t(length)) {
            ArchiveSource source{ar};
            decoded = DecodeFrom(source, uint32_t(length));
        }
    } catch (const fwException&) {
        // A failed archive read ends in the same error as a damaged block, so callers have one
        // message to deal with. Exceptions of other types pass through.
        decoded = false;
    }
    if (!decoded)
        throw fwTextException(kReadError);
}
