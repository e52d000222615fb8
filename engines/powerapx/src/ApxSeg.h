/*
 * Declares the straight element: crossing tests and bounds need just the two cut points, while
 * FitsEdge depends on the offsets that SetOffsets fills in beforehand.
 */
#pragma once
// A straight element.

#include "engines/powerapx/src/ApxElem.h"

namespace apx {

class ApxSeg : public ApxElem
{
public:
    ApxSeg(const Cut& start, const Cut& end) : ApxElem(start, end, 1) {}

    bool IsUsable(bool skipGate) const override;
    bool CrossesBoundary(const BoundaryPiece& piece) const override;
    Box Bounds() const override;
    void SetOffsets(double upper, double lower) override;
    bool FitsEdge(const Point& a, const Point& b) override;

    StraightOffsets offsets; // all zero after construction
};

} // namespace apx
