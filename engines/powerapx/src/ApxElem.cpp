/*
 * Holds what the fitted elements share: the spline flattening tolerance, kept together with its
 * square, the defaults for elements without a band test, and the checks of a straight chord
 * against its offsets and against boundary pieces.
 */
#include "engines/powerapx/src/ApxElem.h"

#include "engines/powerapx/src/ApxPredicates.h"

namespace apx {

namespace {
double s_flatness = 0.01;
double s_flatness2 = 0.0001;
} // namespace

void SetSplineFlatness(double f)
{
    s_flatness = f;
    s_flatness2 = f * f;
}

double SplineFlatness()
{
    return s_flatness;
}

double SplineFlatness2()
{
    return s_flatness2;
}

void ApxElem::SetOffsets(double, double) {}

bool ApxElem::FitsEdge(const Point&, const Point&)
{
    return false;
}

void StraightOffsets::Set(Point p0, Point p1, double upper, double lower)
{
    // Distances count to the left of p0-p1: from (0, 0) to (10, 0), upper = 2 gives the line y =
    // 2.
    const Point n = Unit(LeftNormal(p1 - p0));
    upperStart = p0 + upper * n;
    upperEnd = p1 + upper * n;
    lowerStart = p0 + lower * n;
    lowerEnd = p1 + lower * n;
}

bool StraightOffsets::Fits(Point a, Point b) const
{
    return !SegmentsCross(a, b, upperStart, upperEnd) && !SegmentsCross(a, b, lowerStart, lowerEnd);
}

bool ChordCrossesPolylinePiece(Point p0, Point p1, const BoundaryPiece& piece)
{
    if (piece.type == BoundaryPiece::Line)
        return SegmentsCross(p0, p1, piece.first, piece.second);
    if (piece.type != BoundaryPiece::Polyline)
        return false;
    // The list holds the inner vertices only, so an empty one leaves the single segment from first
    // to second.
    Point prev = piece.first;
    for (const Point& q : piece.points) {
        if (SegmentsCross(prev, q, p0, p1))
            return true;
        prev = q;
    }
    return SegmentsCross(prev, piece.second, p0, p1);
}

} // namespace apx
