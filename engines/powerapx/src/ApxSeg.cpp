/*
 * Tests the straight line between two cuts against the gate at its start, boundary pieces and
 * given edges. FitsEdge reads the offsets that SetOffsets stores, so SetOffsets must run first.
 */
#include "engines/powerapx/src/ApxSeg.h"

#include "engines/powerapx/src/ApxPredicates.h"

namespace apx {

bool ApxSeg::IsUsable(bool skipGate) const
{
    if (skipGate)
        return true;
    if (!m_start.leftPos || !m_start.rightPos)
        return true;
    // The sweep runs clockwise about the start point, from the left position to the right one.
    return InSector(EndPoint(), StartPoint(), m_start.leftPos->first, m_start.rightPos->first, false, false);
}

bool ApxSeg::CrossesBoundary(const BoundaryPiece& piece) const
{
    if (piece.type == BoundaryPiece::Line)
        return SegmentsCross(StartPoint(), EndPoint(), piece.first, piece.second);
    if (piece.type == BoundaryPiece::Arc)
        return SegmentCrossesArc(StartPoint(), EndPoint(), {piece.centre, piece.first, piece.second, piece.ccw});
    return false;
}

Box ApxSeg::Bounds() const
{
    return SegmentBox(StartPoint(), EndPoint());
}

void ApxSeg::SetOffsets(double upper, double lower)
{
    offsets.Set(StartPoint(), EndPoint(), upper, lower);
}

bool ApxSeg::FitsEdge(const Point& a, const Point& b)
{
    return offsets.Fits(a, b);
}

} // namespace apx
