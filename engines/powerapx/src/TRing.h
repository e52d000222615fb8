#pragma once
// A sector of an annulus centred on its vertex: the corner part of a one-sided band.

#include "engines/powerapx/src/ApxPoint.h"
#include "engines/powerapx/src/TPart.h"

namespace apx {

class TRing : public TPart
{
public:
    // a > 0: inner radius b, outer a; otherwise inner a, outer b.
    TRing(const CurveNode* vertex, Point centre, Point nA, Point nB, double a, double b);

    bool Shrink() override;
    void ClipTo(const Point& p, int side) override;
    double Extent(int side, int mode) const override;
    double SideExtent(int side) const override;

    Point centre; // the vertex
    Point innerStart;
    Point innerEnd;
    Point outerStart;
    Point outerEnd;
    bool negative = false; // the first radius was negative
};

} // namespace apx
