#pragma once
// An elliptic arc through the two cut points, tangent to both cut directions.

#include "engines/powerapx/src/ApxElem.h"
#include "engines/powerapx/src/ApxPredicates.h"

namespace apx {

class ApxEll : public ApxElem
{
public:
    ApxEll(const Cut& start, const Cut& end, double x);

    bool IsUsable(bool skipGate) const override;
    bool CrossesBoundary(const BoundaryPiece& piece) const override;
    void SetOffsets(double upper, double lower) override;
    bool FitsEdge(const Point& a, const Point& b) override;

    EllipticArc Arc() const;

    Point centre;
    Point axis;         // unit direction of the major axis
    double major = 0.0; // full axis lengths
    double minor = 0.0;
    bool ccw = false;
    bool straight = false;
    bool usable = true;
    double upperBound = 0.0;
    double lowerBound = 0.0;
    Point remembered;
    bool rememberedValid = false;
    StraightOffsets offsets;

private:
    bool Exempt(Point p, int status, Point x) const;
    double Distance(Point p) const;
};

} // namespace apx
