#pragma once
// The eight-direction bounding record of one tolerance part: an octagon with edges along the axes and the
// diagonals.

#include "engines/powerapx/src/ApxPoint.h"

namespace apx {

class TPart;

class PartBounds
{
public:
    PartBounds(TPart* part, int side);

    // Recomputes the eight minima from the part's bounding points.
    void Compute();
    // On each of the four directions the intervals of the two octagons intersect.
    bool Overlaps(const PartBounds& other) const;

    double MinX() const { return m_min[0]; }
    double MaxX() const { return -m_min[1]; }
    double MinY() const { return m_min[2]; }
    double MaxY() const { return -m_min[3]; }

    TPart* part;
    int side;
    bool dirty = false;

private:
    void Add(Point p);
    // minima of x, -x, y, -y, x+y, -(x+y), x-y, -(x-y)
    double m_min[8];
};

} // namespace apx
