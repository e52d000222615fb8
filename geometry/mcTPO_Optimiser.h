#pragma once
// Puts segments into an order that shortens the rapid moves between them. The segments are sorted into a
// uniform grid of buckets about one and a half typical segment sizes wide; the buckets are taken in a fixed
// serpentine order (column by column, strategy 0, or row by row, strategy 1) or greedily by their nearest
// segment start (strategy 2), and the segments inside each bucket greedily by the nearest start. Strategy 3
// tries the three and keeps the one with the shortest travel. The grid keeps every greedy search local to a
// bucket, so thousands of segments order in a moment.

#include "geometry/geBox2.h"
#include "geometry/mcTPO_Segment.h"

#include <memory>
#include <vector>

using mcTPO_SegmentArray = std::vector<const mcTPO_Segment*>;

struct mcTPO_GridCell
{
    geBox2 box;
    mcTPO_SegmentArray segments;
};

class mcTPO_Grid
{
public:
    // nx by ny cells over the extents grown by 0.01 on every side, in the serpentine order of the strategy.
    mcTPO_Grid(const geBox2& extents, int nx, int ny, int strategy);

    int CellCount() const { return m_cellCount; }
    int Strategy() const { return m_strategy; }
    int Columns() const { return m_nx; }
    int Rows() const { return m_ny; }
    // The first cell in the cell order whose box holds the point (the border counts), else the first cell.
    mcTPO_GridCell* CellFor(double x, double y);
    // The column and row of the cell the point falls in, clamped to the grid.
    void CellIndex(double x, double y, int& i, int& j) const;
    // The position of a stored cell in the cell order as it was made.
    int Rank(int storedIndex) const { return m_rank[size_t(storedIndex)]; }
    double CellWidth() const { return m_cellWidth; }
    double CellHeight() const { return m_cellHeight; }

    std::vector<mcTPO_GridCell*> order;  // the cells in their order
    std::vector<mcTPO_GridCell> storage; // nx * ny cells, column-major

private:
    int m_cellCount = 0;
    int m_nx = 1;
    int m_ny = 1;
    int m_strategy = 0;
    geBox2 m_box;
    double m_cellWidth = 0.0;
    double m_cellHeight = 0.0;
    std::vector<int> m_rank; // position in the cell order of each stored cell
};

class mcTPO_Optimiser
{
public:
    // The travel counted for a strategy that produced nothing.
    static constexpr double kNoTravel = 9999999.9;

    // No segments, invalid extents, no grid.
    mcTPO_Optimiser();
    virtual ~mcTPO_Optimiser();
    mcTPO_Optimiser(const mcTPO_Optimiser&) = delete;
    mcTPO_Optimiser& operator=(const mcTPO_Optimiser&) = delete;

    // Orders the segments (the array stays the caller's and must outlive the optimiser's use of it) with the
    // strategy 0, 1, 2 or 3 from the start point. limit > 0 with strategy 3: false when every strategy's
    // travel exceeds it. False when no order could be made (no array, invalid extents, unknown strategy, no
    // memory); an empty array gives true without a grid.
    bool Optimise(const mcTPO_SegmentArray* segments, int strategy, const mcTPO_Point& start, double limit);
    // The segments in the chosen order, bucket by bucket; null when there is no grid.
    std::unique_ptr<mcTPO_SegmentArray> GetOrderedSegments() const;
    // Deletes the grid, forgets the segments, invalidates the extents.
    void Clear();

    // The travel of the present order: from the start to the first segment's start, from each segment's start
    // to the next one's, and from the last back to the start; kNoTravel without a grid.
    double TourLength(const mcTPO_Point& start) const;
    const mcTPO_Grid* GetGrid() const { return m_grid.get(); }
    const geBox2& GetExtents() const { return m_extents; }

    // The grid size for the segments: 1 x 1 for three or fewer, 20 x 20 when the typical size is below 1e-8,
    // else the extents over 1.5 typical sizes, clamped to 1 .. 200.
    static void GridSize(const mcTPO_SegmentArray& segments, const geBox2& extents, int& nx, int& ny);

private:
    bool Build(int strategy, const mcTPO_Point& start);
    bool Solve(const mcTPO_Point& start);
    void OrderCellsGreedily(const mcTPO_Point& start);

    const mcTPO_SegmentArray* m_segments = nullptr;
    geBox2 m_extents;
    std::unique_ptr<mcTPO_Grid> m_grid;
};
