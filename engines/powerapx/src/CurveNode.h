#pragma once
// One vertex of a curve's vertex list, with its corner class, unit tangent and tolerance parts.

#include "engines/powerapx/src/ApxPoint.h"
#include "engines/powerapx/src/TTrapez.h"

#include <memory>

namespace apx {

class Curve;

struct CurveNode
{
    enum Kind
    {
        Vertex = 0,
        ClosedSentinel = 1,
        OpenSentinel = 2
    };

    Point point;
    Point tangent;
    int cornerClass = 0;               // 0 degenerate, 1 straight, 2 reversal, 3 left turn, 4 right turn
    std::unique_ptr<TPart> corner;     // a TDisc or TRing, or none
    std::unique_ptr<TTrapez> leftTrap; // of the segment to the next vertex
    std::unique_ptr<TTrapez> rightTrap;
    CurveNode* prev = nullptr;
    CurveNode* next = nullptr;
    int kind = Vertex;

    // Bookkeeping of the overlap resolution: the curve and the position of the vertex in it.
    const Curve* curve = nullptr;
    int index = -1;

    void ClearParts()
    {
        corner.reset();
        leftTrap.reset();
        rightTrap.reset();
    }
};

} // namespace apx
