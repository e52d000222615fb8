#pragma once
// A cut across the tolerance band: where elements may start and end.

#include "engines/powerapx/src/ApxPoint.h"

namespace apx {

struct BoundaryPiece;
struct CurveNode;

struct Cut
{
    Point point;                       // where the centre line of the band crosses the cut
    Point direction;                   // unit vector along the curve
    BoundaryPiece* leftPos = nullptr;  // left boundary piece at the cut, or the boundary's end marker
    BoundaryPiece* rightPos = nullptr; // right boundary piece at the cut, or the boundary's end marker
    const CurveNode* vertex = nullptr; // the input vertex of the cut
    double offset = 0.0;               // signed distance of the point from the vertex along its left normal
    double baseOffset = 0.0;           // the band's inner edge for a one-sided band, else 0
    Cut* prev = nullptr;
    Cut* next = nullptr;
};

} // namespace apx
