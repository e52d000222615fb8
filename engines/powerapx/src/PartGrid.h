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

    // Enters the record into every cell its box touches.
    void Insert(PartBounds* record);
    // Every overlapping pair of every cell is resolved; false at the first pair that could not be.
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
    std::vector<std::vector<PartBounds*>> m_cells;
};

// Shrinks the parts of two records until they no longer overlap; false when that failed.
bool ResolvePartPair(PartBounds& a, PartBounds& b);

} // namespace apx
