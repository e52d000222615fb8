#pragma once
// One elliptic arc, or two joined at a middle cut.

#include "engines/powerapx/src/ApxEll.h"

#include <memory>

namespace apx {

class ApxBiEll : public ApxElem
{
public:
    ApxBiEll(const Cut& start, const Cut& end, double x);

    bool IsUsable(bool skipGate) const override;
    bool CrossesBoundary(const BoundaryPiece& piece) const override;
    void SetOffsets(double upper, double lower) override;
    bool FitsEdge(const Point& a, const Point& b) override;

    bool straight = false;
    std::unique_ptr<ApxEll> first;
    std::unique_ptr<ApxEll> second; // null when one ellipse suffices
    bool usable = true;
    StraightOffsets offsets;
};

} // namespace apx
