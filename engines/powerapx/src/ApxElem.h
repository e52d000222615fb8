#pragma once
// The base of the fitted elements: an element runs from a start cut to an end cut across the band.

#include "engines/powerapx/src/ApxPredicates.h"
#include "engines/powerapx/src/BoundaryPiece.h"
#include "engines/powerapx/src/Cut.h"

namespace apx {

class ApxElem
{
public:
    ApxElem(const Cut& start, const Cut& end, int type) : m_start(start), m_end(end), m_type(type) {}
    virtual ~ApxElem() = default;

    // Whether the candidate may be tested further.
    virtual bool IsUsable(bool skipGate) const = 0;
    // True when the element meets the boundary piece.
    virtual bool CrossesBoundary(const BoundaryPiece& piece) const = 0;
    // The same, for a piece whose box (PieceBox) meets the element's Bounds: an element of several parts tests only
    // the parts whose own boxes meet it.
    virtual bool CrossesBoundaryInBox(const BoundaryPiece& piece, const Box& pieceBox) const
    {
        (void)pieceBox;
        return CrossesBoundary(piece);
    }
    // A box outside which CrossesBoundary finds no crossing, so that a piece whose box lies apart needs no test.
    virtual Box Bounds() const { return Box::Everywhere(); }
    // True when CrossesBoundary finds no crossing with any line piece within the box (bounds: the element's Bounds).
    virtual bool LinesClearOf(const Box& box, const Box& bounds) const { return !bounds.Meets(box); }
    // The band in the element's terms: the input must stay strictly between these signed distances.
    virtual void SetOffsets(double upper, double lower);
    // True when the input edge a-b respects the band of the last SetOffsets.
    virtual bool FitsEdge(const Point& a, const Point& b);

    int Type() const { return m_type; }
    const Cut& StartCut() const { return m_start; }
    const Cut& EndCut() const { return m_end; }
    Point StartPoint() const { return m_start.point; }
    Point EndPoint() const { return m_end.point; }
    Point StartTangent() const { return m_start.direction; }
    Point EndTangent() const { return m_end.direction; }
    // A neighbouring transition took over a piece of the element: it now starts or ends at that cut.
    void SetStartCut(const Cut& cut) { m_start = cut; }
    void SetEndCut(const Cut& cut) { m_end = cut; }

protected:
    Cut m_start;
    Cut m_end;
    int m_type;
};

// Offsets of the chord P0-P1 at two signed distances, shared by the straight elements.
struct StraightOffsets
{
    Point upperStart, upperEnd, lowerStart, lowerEnd;

    void Set(Point p0, Point p1, double upper, double lower);
    bool Fits(Point a, Point b) const;
};

// Whether the element runs straight from its start to its end point (a segment, or a biarc, ellipse or
// bi-ellipse that degenerated into one).
bool IsStraightElement(const ApxElem& element);

// Whether the chord p0-p1 meets a line or polyline piece.
bool ChordCrossesPolylinePiece(Point p0, Point p1, const BoundaryPiece& piece);

// Sets the flattening tolerance of splines (and its square).
void SetSplineFlatness(double f);
double SplineFlatness();
double SplineFlatness2();

} // namespace apx
