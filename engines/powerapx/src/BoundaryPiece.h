#pragma once
// One piece of a band boundary: a line, a circular arc, a polyline or a single point.

#include "engines/powerapx/src/ApxPoint.h"

#include <vector>

namespace apx {

struct CurveNode;

struct BoundaryPiece
{
    enum Type
    {
        Line = 1,
        Arc = 2,
        Polyline = 3,
        SinglePoint = 4
    };

    const CurveNode* vertex = nullptr; // the vertex the piece comes from
    Point first;
    Point second;
    int type = 0;              // 0 only in the list's end marker
    Point centre;              // arc only
    bool ccw = false;          // arc only: anticlockwise from the first to the second point
    std::vector<Point> points; // polyline only: the interior points in order
    BoundaryPiece* prev = nullptr;
    BoundaryPiece* next = nullptr;
    int order = -1; // the piece's place in its list, set by the approximator's blocks of pieces

    static BoundaryPiece* MakeLine(Point a, Point b, const CurveNode* v)
    {
        auto* p = new BoundaryPiece;
        p->first = a;
        p->second = b;
        p->type = Line;
        p->vertex = v;
        return p;
    }
    static BoundaryPiece* MakeArc(Point a, Point b, Point c, bool ccw, const CurveNode* v)
    {
        auto* p = MakeLine(a, b, v);
        p->type = Arc;
        p->centre = c;
        p->ccw = ccw;
        return p;
    }
};

} // namespace apx
