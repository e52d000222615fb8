#pragma once
// The approximator: turns the cut list of one curve into a chain of fitted elements. From every cut it finds the
// farthest later cut that one element of its class reaches without leaving the band, and falls back to a straight
// segment to the neighbouring cut where nothing fits.

#include "engines/powerapx/src/ApxElem.h"
#include "engines/powerapx/src/Curve.h"

#include <memory>
#include <vector>

namespace apx {

using ElementList = std::vector<std::unique_ptr<ApxElem>>;

class ApproximatorBase
{
public:
    virtual ~ApproximatorBase() = default;

    // Fitting mode 0: the end cut extended one cut at a time.
    virtual std::unique_ptr<ElementList> FitLinear(bool checkPoints) = 0;
    // Fitting mode 1: doubling steps only.
    virtual std::unique_ptr<ElementList> FitDoubling(bool checkPoints) = 0;
    // Fitting mode 2: doubling steps followed by bisection.
    virtual std::unique_ptr<ElementList> FitBisection(bool checkPoints) = 0;
    // True when the element leaves the band between the two cuts.
    virtual bool CrossesBand(const ApxElem& element, const Cut& start, const Cut& end, bool withEndGates) = 0;
    // True when the input polyline between the two cuts lies within the element's own offsets.
    virtual bool KeepsPoints(ApxElem& element, const Cut& start, const Cut& end) = 0;
};

// The candidate parameter of try i out of n: 0 for a single candidate, else 0, 0.5, -0.5, 1, -1 for n = 5.
double CandidateParameter(int i, int n);
// The candidate count of an element class other than the segment: the list's count made odd.
inline int OddCandidateCount(int n)
{
    return n % 2 == 0 ? n + 1 : n;
}

template <class E> class Approximator : public ApproximatorBase
{
public:
    Approximator(CutList* cuts, double left, double right, BoundaryList* leftBoundary, BoundaryList* rightBoundary,
                 bool closed, const CurveNode* vertices, int candidateCount);
    // The form with reference points, used in Voronoi band mode.
    Approximator(CutList* cuts, double left, double right, BoundaryList* leftBoundary, BoundaryList* rightBoundary,
                 bool closed, const CurveNode* vertices, int candidateCount, Point leftReference, Point rightReference);

    std::unique_ptr<ElementList> FitLinear(bool checkPoints) override;
    std::unique_ptr<ElementList> FitDoubling(bool checkPoints) override;
    std::unique_ptr<ElementList> FitBisection(bool checkPoints) override;
    bool CrossesBand(const ApxElem& element, const Cut& start, const Cut& end, bool withEndGates) override;
    bool KeepsPoints(ApxElem& element, const Cut& start, const Cut& end) override;

    // The first candidate between the two cuts that passes every test, or null.
    std::unique_ptr<ApxElem> TryFit(const Cut& start, const Cut& end, bool checkPoints, bool galloping);
    // Whether the element meets a boundary piece from start to end, widened by three pieces on each side.
    bool CrossesBoundaryRange(const ApxElem& element, const BoundaryPiece* start, const BoundaryPiece* end,
                              const BoundaryList* boundary) const;
    // The same by a walk along the boundary that tests every piece of the range exactly, none rejected by a box.
    bool CrossesBoundaryRangeByWalk(const ApxElem& element, const BoundaryPiece* start, const BoundaryPiece* end,
                                    const BoundaryList* boundary) const;
    // The tests of one candidate (steps of TryFit after its construction), shared with the transitions.
    bool Accepts(ApxElem& element, const Cut& start, const Cut& end, bool checkPoints, bool galloping,
                 bool withEndGates);

    int CandidateCount() const { return m_candidateCount; }
    void SetLookahead(Point p) { m_lookahead = p; }
    // The number of element tries since construction (for tests of the search).
    int Tries() const { return m_tries; }
    const std::vector<double>& TriedParameters() const { return m_triedParameters; }

private:
    void CopyCuts(bool closed);
    // The fitting run of mode 0, 1 or 2 over the cut array.
    std::unique_ptr<ElementList> Run(int mode, bool checkPoints);
    // The farthest element from cut i that the mode's search finds (hi: the index of its end cut), or null.
    std::unique_ptr<ApxElem> Reach(int i, int mode, bool checkPoints, int& hi);
    std::unique_ptr<ApxElem> Fallback(const Cut& start, const Cut& end) const;
    bool GateCrossed(const ApxElem& element, const Cut& cut, bool atEnd) const;

    // The range widened by three pieces on each side (start and end in place).
    static void WidenRange(const BoundaryPiece*& start, const BoundaryPiece*& end, const BoundaryList* boundary);
    // Consecutive pieces of a boundary in blocks of kBlockSize, and those blocks in blocks of kBlockSize again, up
    // to a level of at most kBlockSize blocks: the box over the pieces of a block, and whether all of them are
    // lines, so that an element clear of the box skips them all.
    struct PieceBlock
    {
        Box box;
        bool lines = true;
    };
    static constexpr int kBlockSize = 8;
    // The levels of blocks of a boundary (levels[0] over the pieces, each next one over the blocks of the one
    // before), and each piece with its box (PieceBox), by the pieces' order.
    struct BoundaryBoxes
    {
        std::vector<std::vector<PieceBlock>> levels;
        std::vector<const BoundaryPiece*> pieces;
        std::vector<Box> pieceBoxes;
    };
    // The boxes of the boundary, made at its first query (numbering its pieces).
    const BoundaryBoxes& BoxesOf(const BoundaryList* boundary) const;
    // Whether the element meets a piece of order lo to hi (exclusive) within block `block` of level `level`.
    bool CrossesBlock(const ApxElem& element, const Box& bounds, const BoundaryBoxes& boxes, int level, int block,
                      int lo, int hi) const;

    CutList* m_cuts;
    std::vector<Cut> m_cutArray;
    double m_left;
    double m_right;
    BoundaryList* m_leftBoundary;
    BoundaryList* m_rightBoundary;
    bool m_closed;
    const CurveNode* m_vertices;
    int m_candidateCount;
    Point m_lookahead;
    Point m_leftReference;
    Point m_rightReference;
    bool m_useReferences = false;
    int m_tries = 0;
    std::vector<double> m_triedParameters;
    mutable const BoundaryList* m_blockedBoundaries[2] = {nullptr, nullptr};
    mutable BoundaryBoxes m_boxes[2];
};

class ApxSeg;
class ApxBiarc;
class ApxEll;
class ApxSpline;
class ApxBiEll;
extern template class Approximator<ApxSeg>;
extern template class Approximator<ApxBiarc>;
extern template class Approximator<ApxEll>;
extern template class Approximator<ApxSpline>;
extern template class Approximator<ApxBiEll>;

} // namespace apx
