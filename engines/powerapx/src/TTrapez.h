#pragma once
// The tolerance part along the segment from a vertex to the next one: a trapezoid between the base edge and the
// offset edge, folded into a triangle when the offset edge turned over.

#include "engines/powerapx/src/ApxPoint.h"
#include "engines/powerapx/src/TPart.h"

namespace apx {

class TTrapez : public TPart
{
public:
    // Two-sided: base edge A-B, offset edge at signed distance d.
    TTrapez(const CurveNode* a, const CurveNode* b, double d);
    // One-sided: base and offset edge at the distances of L and R (both of one sign); `ok` is and-ed with the
    // result of the fold check.
    TTrapez(const CurveNode* a, const CurveNode* b, double L, double R, bool& ok);

    bool Shrink() override;
    void ClipTo(const Point& p, int side) override;
    double Extent(int side, int mode) const override;
    double SideExtent(int side) const override;

    // Folds the part into a triangle when its offset edge turned over; false when the apex lies too near.
    bool CheckFold(double d);
    Point Apex() const { return offsetStart; }

    Point baseStart;
    Point baseEnd;
    Point offsetStart; // the apex of a triangle
    Point offsetEnd;
    bool clipped = false;

private:
    static Point OffsetPoint(const CurveNode* v, Point normal, double t, bool positiveRule, bool& set);
    Point m_vertexPoint;
};

} // namespace apx
