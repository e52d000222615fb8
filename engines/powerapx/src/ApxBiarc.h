#pragma once
// One or two tangent circular arcs between two cuts.

#include "engines/powerapx/src/ApxElem.h"
#include "engines/powerapx/src/ApxPredicates.h"

namespace apx {

class ApxBiarc : public ApxElem
{
public:
    // kind: -1 not buildable, 0 straight line, 1 two equal opposite arcs between parallel tangents, 2, 3, 4, 6
    // general biarc by the junction rule that chose it, 5 single arc.
    ApxBiarc(const Cut& start, const Cut& end, double x);
    // A single arc (kind 5) about the given centre.
    ApxBiarc(Point centre, const Cut& start, const Cut& end, bool ccw);

    bool IsUsable(bool skipGate) const override;
    bool CrossesBoundary(const BoundaryPiece& piece) const override;
    bool CrossesBoundaryInBox(const BoundaryPiece& piece, const Box& pieceBox) const override;
    Box Bounds() const override;
    bool LinesClearOf(const Box& box, const Box& bounds) const override;
    void SetOffsets(double upper, double lower) override;
    bool FitsEdge(const Point& a, const Point& b) override;

    bool HasTwoArcs() const { return kind != -1 && kind != 0 && kind != 5; }
    // The first (only) arc and the second arc as predicate arcs.
    CircularArc Arc1() const;
    CircularArc Arc2() const;

    Point centre1;
    Point centre2;
    Point junction;
    bool ccw1 = false;
    bool ccw2 = false;
    int kind = -1;
    double radius1 = 0.0;
    double radius2 = 0.0;
    Point upperStart, upperEnd, upperJunction, lowerStart, lowerEnd, lowerJunction;
    bool upper1 = false, lower1 = false, upper2 = false, lower2 = false;

private:
    // Whether the piece meets the arc (the line of a straight element is not an arc).
    static bool MeetsArc(const BoundaryPiece& piece, const CircularArc& arc);
    // The boxes (ArcBox) of the two arcs of an element that has two, made at the first query.
    void MakeArcBoxes() const;
    mutable Box m_arcBox1, m_arcBox2;
    mutable bool m_arcBoxes = false;
    // The offset arcs of the last SetOffsets that FitsEdge tests, by centre (index 0 about centre1, 1 about
    // centre2), with their squared radii.
    struct OffsetArc
    {
        CircularArc arc;
        double r2;
    };
    OffsetArc m_offsetArcs[2][2];
    int m_offsetArcCount[2] = {0, 0};
};

} // namespace apx
