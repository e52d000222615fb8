#pragma once
// A disc sector centred on its vertex, filling the outer side of a corner.

#include "engines/powerapx/src/ApxPoint.h"
#include "engines/powerapx/src/TPart.h"

namespace apx {

class TDisc : public TPart
{
public:
    // start = vertex + r nA, end = vertex + r nB.
    TDisc(const CurveNode* vertex, Point centre, Point nA, Point nB, double r);

    bool Shrink() override;
    void ClipTo(const Point& p, int side) override;
    double Extent(int side, int mode) const override;
    double SideExtent(int side) const override;

    Point centre; // the vertex
    Point start;
    Point end;
    bool negative = false; // the radius was negative: the sector lies on the right, its arc anticlockwise
};

} // namespace apx
