#pragma once
// The height grid on which every 3D part works: component models, the composite model, the working and the
// simulation models and, through the relief drawable, everything the 3D view shades.
//
// The grid is regular in X and Y with one float height per cell; cell (ix, iy) is sampled at its low corner,
// (originX + ix * cellSizeX, originY + iy * cellSizeY), and rows grow in +Y. Cells are kept in tiles of 16 x 16
// (cmMeshTile), each an array or, while flat, one constant. The float 9999999 (kUnsetHeight) marks a cell without
// height. There are always (cells >> 4) + 1 tiles each way, one more than needed for a multiple of 16; the spare
// tiles are never addressed but are stored.
//
// Threads: any number may read at once. A cell write may allocate its tile's array, so concurrent writers must
// write to different tiles. The cached height range is written by GetZRange: do not query it while another thread
// writes cells.

#include "util/utColour.h"
#include "view3d/cmCellRect.h"
#include "view3d/cmMeshFastFloor.h"
#include "view3d/cmMeshTile.h"

#include <cstdint>
#include <memory>

class QImage;
class fwArchive;
class geBox2;
class geVector3;
class gePoint3;
class utProgressBar;

class cmMeshModel
{
public:
    static constexpr int kTileShift = 4;
    static constexpr int kTileMask = 15;
    // The most cells a model holds (16384 x 16384): a larger grid gets no tiles, and a file that claims one is
    // damaged.
    static constexpr int64_t kMaxCells = int64_t(1) << 28;

    // Combine modes.
    enum CombineMode
    {
        combineAdd = 0,
        combineSubtract = 1,
        combineHigher = 2,
        combineLower = 3,
        combineMultiply = 4,
        combineReplace = 5,
    };

    // No tiles, every field 0 but the range (unset): only for reading a block into.
    cmMeshModel();
    // A grid of unset cells. A size <= 0 is replaced by the cell count (one unit a cell). When the tiles cannot be
    // allocated (or a count is negative, or the cells are more than kMaxCells) the model has no tiles: HasTiles()
    // is false and callers treat it as absent.
    cmMeshModel(int cellsX, int cellsY, double sizeX, double sizeY);
    cmMeshModel(const cmMeshModel&) = delete;
    cmMeshModel& operator=(const cmMeshModel&) = delete;

    // --- the overridable operations, in their order ---
    virtual ~cmMeshModel();
    // A new model of the same class with the same cell counts, world size, origin and base height (OnChanged(false)
    // on it); with `copyHeights` every cell is copied, else all are unset. Null when the tiles cannot be allocated.
    virtual std::unique_ptr<cmMeshModel> Clone(bool copyHeights) const;
    // A new empty model of this object's own class; null when the tiles cannot be allocated.
    virtual std::unique_ptr<cmMeshModel> CreateModel(int cellsX, int cellsY, double sizeX, double sizeY) const;
    // Stores the world size and recomputes both cell sizes.
    virtual void SetSize(double sizeX, double sizeY);
    // The height range of the set cells (the cached one while it is valid), a minimum above 0 reported as 0; the
    // result is cached. False (both 9999999, nothing cached) when no cell has a height.
    virtual bool GetZRange(float& minZ, float& maxZ) const;
    // The same over a block of cells, not cached; false when the block is not inside the grid, is reversed, or
    // holds no set cell.
    virtual bool GetZRangeInCells(float& minZ, float& maxZ, const cmCellRect& cells) const;
    // The uncached scans behind the two above.
    virtual bool GetModelZRange(float& minZ, float& maxZ) const;
    virtual bool GetModelZRangeInCells(float& minZ, float& maxZ, const cmCellRect& cells) const;
    // Forgets the cached range. Every cell write calls it first.
    virtual void InvalidateZRange() const;
    // 0 here; the relief drawable answers with its material block.
    virtual double GetMaterialThickness() const;
    virtual double GetMaterialZ() const;
    // Called after heights or the placement changed (gridChanged: the cell counts changed); nothing here.
    virtual void OnChanged(bool gridChanged);
    // Exchanges the grid and every field with `other`; false for null.
    virtual bool Swap(cmMeshModel* other);

    // --- cells ---
    bool HasTiles() const { return m_tiles != nullptr; }
    int GetCellsX() const { return m_cellsX; }
    int GetCellsY() const { return m_cellsY; }
    int GetTilesX() const { return m_tilesX; }
    int GetTilesY() const { return m_tilesY; }
    const cmMeshTile& GetTile(int tx, int ty) const { return m_tiles[ty * m_tilesX + tx]; }
    // The tile for writing cells in runs. Writes through it keep the cached range: call InvalidateZRange once
    // after them (before anything reads the range again).
    cmMeshTile& GetTileForWrite(int tx, int ty) { return m_tiles[ty * m_tilesX + tx]; }
    bool IsValidIndex(int ix, int iy) const { return ix >= 0 && iy >= 0 && ix < m_cellsX && iy < m_cellsY; }
    // One cell; no bounds check (keep 0 <= ix < cellsX, 0 <= iy < cellsY).
    float GetHeight(int ix, int iy) const
    {
        const cmMeshTile& t = m_tiles[(iy >> kTileShift) * m_tilesX + (ix >> kTileShift)];
        return t.values ? t.values[((iy & kTileMask) << kTileShift) | (ix & kTileMask)] : t.constant;
    }
    void SetHeight(int ix, int iy, float z)
    {
        InvalidateZRange();
        m_tiles[(iy >> kTileShift) * m_tilesX + (ix >> kTileShift)].SetHeight(ix & kTileMask, iy & kTileMask, z);
    }
    // The same write without forgetting the cached range: for loops that invalidate it once before they write
    // (threads writing cells of different tiles at once must not all touch the cache).
    void SetHeightKeepRange(int ix, int iy, float z)
    {
        m_tiles[(iy >> kTileShift) * m_tilesX + (ix >> kTileShift)].SetHeight(ix & kTileMask, iy & kTileMask, z);
    }
    // The column or row of a world coordinate (the 16.16 fixed-point floor); not range-checked.
    int GetCellX(double x) const { return cmFastFloor((x - m_originX) / m_cellSizeX); }
    int GetCellY(double y) const { return cmFastFloor((y - m_originY) / m_cellSizeY); }

    // --- placement ---
    float GetSizeX() const { return m_sizeX; }
    float GetSizeY() const { return m_sizeY; }
    float GetCellSizeX() const { return m_cellSizeX; }
    float GetCellSizeY() const { return m_cellSizeY; }
    float GetOriginX() const { return m_originX; }
    float GetOriginY() const { return m_originY; }
    float GetBaseZ() const { return m_baseZ; }
    // The cached range values (9999999 while not computed).
    float GetCachedMinZ() const { return m_minZ; }
    float GetCachedMaxZ() const { return m_maxZ; }
    // Origin and base height, then OnChanged(false).
    void SetOffset(double x, double y, double z);
    float GetAverageCellSize() const { return (m_cellSizeX + m_cellSizeY) * 0.5f; }
    // (originX, originY) to (originX + sizeX, originY + sizeY).
    void GetBoundingBox2D(geBox2& box) const;
    // Equal cell counts (sizes and origins are not compared); false for null.
    bool HasSameGrid(const cmMeshModel* other) const;

    // --- whole-grid changes ---
    // Every cell becomes z; `compact` turns every tile back into a constant one.
    void Fill(float z, bool compact);
    // Every unset cell becomes z.
    void ReplaceUnset(float z);
    // Add dz to, or multiply by f, every set cell; unset cells stay unset.
    void AddHeight(float dz);
    void ScaleHeights(float f);
    // Millimetres to inches (false) or back (true): sizes, origin, base height, cached range and heights.
    void ConvertUnits(bool toMM);
    // Replaces NaN heights by 9999999; true when there was none.
    bool CheckValid();
    // Bytes the model takes; `percent`, when given, receives that as a share of a plain float grid.
    int GetMemorySize(double* percent) const;

    // --- queries ---
    // The bilinear height at a world point; 9999999 outside the grid. An unset neighbour pulls a non-negative
    // surface towards 0.
    float GetHeightAt(double x, double y) const;
    // The surface normal at an inner cell with a height; false at the border or for an unset cell.
    bool GetNormalAt(int ix, int iy, geVector3& normal, bool normalise) const;
    // True when no cell has a height (also for a grid without cells).
    bool IsEmpty() const;
    // The block of cells whose height differs from `background` by more than 0.000001, grown by `margin` and
    // clamped to the grid; the whole grid when none. True when the block is smaller than the grid.
    bool FindUsedCells(float background, int& x0, int& y0, int& x1, int& y1, int& width, int& height, int margin) const;

    // --- regions ---
    // Every cell that is unset or within `tolerance` of `level` and is joined to the grid's border through such
    // cells (sideways, not diagonally) gets z: a flat surround becomes z, a plateau inside it stays. False when
    // the mask cannot be allocated or the model has no tiles.
    bool FillBorderRegion(float level, float z, float tolerance);
    // The height block of the sibling products' older files: `length` bytes of a zlib stream that must inflate
    // to exactly 8 + 2 x cellsX x cellsY bytes (float base, float range, then the rows of uint16 values, each row
    // from column 0: 0 unset, else base + range x (v - 1) / 65000) written into the cells. False, the model left
    // as it was, for any other length, a damaged stream or a model without tiles; a stream too short to inflate
    // to that size (zlib packs at most kMaxInflateRatio to 1) is refused before anything is allocated.
    static constexpr uint64_t kMaxInflateRatio = 1032;
    bool ReadPacked16(const uint8_t* data, unsigned long length);

    // --- shaping (cmMeshShaping.cpp) ---
    // Keeps only the islands higher than `level` that do not touch the border: every other cell gets z. False,
    // nothing changed, when fewer than 10 such cells remain, the mask cannot be allocated or there are no tiles.
    bool IsolateEnclosedRegions(float level, float z);
    // A new model whose heights are those a sphere's centre reaches resting on this surface from above (the
    // caller owns it); a copy for radius <= 0. Null when the copy or the kernel cannot be allocated, for a radius
    // that is not finite, or when the progress is cancelled. Rows run on OpenMP threads, whole tile rows each.
    std::unique_ptr<cmMeshModel> OffsetBySphere(double radius, utProgressBar* progress) const;
    // Drapes the triangle (world points) into the cells inside it in plan, at its plane's height clamped to its
    // z range: with `keepHigher` a cell takes that height when it is unset or lower, else when unset or higher.
    // True; false only for a point that is not finite.
    bool DrapeTriangle(const gePoint3& a, const gePoint3& b, const gePoint3& c, bool keepHigher);
    // Whether p lies in the triangle in plan; barycentric coordinates within `tolerance` of 0 count as on an edge
    // or a corner. False for a triangle without area.
    static bool IsPointInTriangle2D(const gePoint3& a, const gePoint3& b, const gePoint3& c, const gePoint3& p,
                                    double tolerance);
    // Every set cell below the level (z, or z - baseZ with `relativeToBase`), and every unset cell unless
    // `keepUnset`, takes the level.
    void RaiseToLevel(float z, bool relativeToBase, bool keepUnset);
    // Every set cell below `level` takes z; true when any cell changed.
    bool ReplaceBelow(float level, float z);

    // --- combination and blocks ---
    // Cell by cell with a grid of equal cell counts (CombineMode); false for null or other counts.
    bool Combine(const cmMeshModel* other, int mode);
    // A new model of this class holding the inclusive block (at least 2 x 2 cells), or null.
    std::unique_ptr<cmMeshModel> ExtractCells(int x0, int y0, int x1, int y1) const;
    // Shrinks this model to the inclusive block (a single cell is allowed); false when outside.
    bool CropToCells(int x0, int y0, int x1, int y1);
    // Paints the heights into an 8-bit palette image of exactly cellsX x cellsY pixels (QImage::Format_Indexed8;
    // cell row 0 is the image's bottom row): unset cells index 0, set cells firstIndex + their share of the range
    // in steps of (max - min) / (lastIndex - firstIndex), at most 255. Entry 0 of the colour table is the
    // background, transparent (alpha 0); entry i of 1..255 is `colour` scaled by i / 255. False for another size
    // or format, or without tiles.
    bool RenderToImage(QImage* image, int firstIndex, int lastIndex, COLORREF colour, COLORREF background) const;

    // --- the archive block: a 4-byte length L and L bytes ---
    // Throws fwTextException "cmMeshModel::WriteToArchive - insufficient memory" when the block is too long for
    // its length field.
    void WriteToArchive(fwArchive& ar);
    // Throws fwTextException "cmMeshModel::ReadFromArchive - insufficient memory" for every failure (bad or
    // truncated block, a grid of other cell counts than this model's); the model is then to be discarded.
    void ReadFromArchive(fwArchive& ar);
    // The block in memory, and its decoding into this model (false where ReadFromArchive throws).
    std::unique_ptr<uint8_t[]> MakeBlock(uint32_t& length) const;
    bool DecodeBlock(const uint8_t* block, uint32_t length);

protected:
    // The block's length in bytes, and its bytes in order.
    uint64_t MeasureBlock() const;
    template <class Sink> void WriteBlockTo(Sink& sink) const;
    // Decodes `length` bytes of a block from the source (false where ReadFromArchive throws).
    template <class Source> bool DecodeFrom(Source& source, uint32_t length);
    // Frees the tiles and allocates tilesX x tilesY unset ones; false (no tiles) when that fails.
    bool AllocateTiles(int tilesX, int tilesY);
    // Copies every cell of the block (x0, y0) .. into `target` from its cell (0, 0) on, with one range
    // invalidation.
    void CopyCellsTo(cmMeshModel& target, int x0, int y0, int countX, int countY) const;

    cmMeshTile* m_tiles = nullptr; // owned; tilesX * tilesY of them
    int32_t m_cellsX = 0;
    int32_t m_cellsY = 0;
    int32_t m_tilesX = 0;
    int32_t m_tilesY = 0;
    float m_sizeX = 0.0f;
    float m_sizeY = 0.0f;
    float m_cellSizeX = 0.0f;
    float m_cellSizeY = 0.0f;
    float m_originX = 0.0f;
    float m_originY = 0.0f;
    float m_baseZ = 0.0f;
    mutable float m_minZ = kUnsetHeight; // cached range
    mutable float m_maxZ = kUnsetHeight;
};
