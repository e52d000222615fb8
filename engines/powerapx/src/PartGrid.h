#pragma once
// A uniform grid over the parts of a run, so that the overlap tests stay between parts that lie near each other.

#include "engines/powerapx/src/PartBounds.h"

#include <vector>

namespace apx {

class PartGrid
{
public:
    // The grid over the box for n vertices with the given mean segment length and mean side width.
    PartGrid(double minX, double minY, double maxX, double maxY, long long n, double meanSegment, double meanSide);

    // Enters the record into every cell its box touches (after the records entered before it).
    void Insert(PartBounds* record);
    // Every overlapping pair of every cell is resolved, cell by cell in row order and within a cell in the order
    // of entry; false at the first pair that could not be.
    bool CheckOverlaps(bool singleClosedCurve);

    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }

private:
    int CellRange(double lo, double origin, double cell, int count, bool first) const;

    double m_originX, m_originY, m_farX, m_farY;
    int m_columns = 1;
    int m_rows = 1;
    double m_cellWidth = 0.0;
    double m_cellHeight = 0.0;
    // The records entered, with the cells their boxes touch (columns c0 to c1, rows r0 to r1).
    struct Entry
    {
        PartBounds* record;
        int c0, c1, r0, r1;
    };
    std::vector<Entry> m_entries;
    size_t m_cellCount = 1;
};

// Shrinks the parts of two records until they no longer overlap; false when that failed.
bool ResolvePartPair(PartBounds& a, PartBounds& b);

} // namespace apx
