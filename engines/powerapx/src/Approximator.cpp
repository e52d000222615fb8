/*
 * Replaces a run of cuts by a chain of elements of type E, each reaching as far as the chosen
 * search finds while it keeps inside the band between two boundaries. Run copies the cuts and asks
 * Reach for an element from the current cut; Reach tries end cuts through TryFit, which builds
 * candidates and has Accepts judge them. The crossing tests use a tree of bounding boxes built
 * once for a boundary. Reach sets m_lookahead before each TryFit, because CrossesBand reads it for
 * the end gates.
 */
#include "engines/powerapx/src/Approximator.h"

#include "engines/powerapx/src/ApxBiEll.h"
#include "engines/powerapx/src/ApxBiarc.h"
#include "engines/powerapx/src/ApxEll.h"
#include "engines/powerapx/src/ApxPredicates.h"
#include "engines/powerapx/src/ApxSeg.h"
#include "engines/powerapx/src/ApxSpline.h"

#include <algorithm>

namespace apx {

bool IsStraightElement(const ApxElem& element)
{
    switch (element.Type()) {
    case 1:
        return true;
    case 2:
        return static_cast<const ApxBiarc&>(element).kind == 0;
    case 3:
        return static_cast<const ApxEll&>(element).straight;
    case 5:
        return static_cast<const ApxBiEll&>(element).straight;
    default:
        return false;
    }
}

// Works outwards from the middle, odd indexes positive and even ones negative: for n = 5 the
// parameters are 0, 0.5, -0.5, 1, -1. A single candidate gets 0, which also avoids dividing by
// zero.
double CandidateParameter(int i, int n)
{
    if (n <= 1)
        return 0.0;
    if (i % 2 == 1)
        return double(i + 1) / double(n - 1);
    return -double(i) / double(n - 1);
}

namespace {

template <class E> std::unique_ptr<ApxElem> MakeCandidate(const Cut& start, const Cut& end, double t)
{
    if constexpr (std::is_same_v<E, ApxSeg>) {
        (void)t;
        return std::make_unique<ApxSeg>(start, end);
    } else {
        return std::make_unique<E>(start, end, t);
    }
}

bool IsPointBoundary(const BoundaryList* boundary)
{
    return boundary && !boundary->IsEmpty() && boundary->First()->type == BoundaryPiece::SinglePoint;
}

bool CrossesLine(const ApxElem& element, Point a, Point b)
{
    BoundaryPiece piece;
    piece.first = a;
    piece.second = b;
    piece.type = BoundaryPiece::Line;
    return element.CrossesBoundary(piece);
}

} // namespace

template <class E>
Approximator<E>::Approximator(CutList* cuts, double left, double right, BoundaryList* leftBoundary,
                              BoundaryList* rightBoundary, bool closed, const CurveNode* vertices, int candidateCount)
    : m_cuts(cuts), m_left(left), m_right(right), m_leftBoundary(leftBoundary), m_rightBoundary(rightBoundary),
      m_closed(closed), m_vertices(vertices),
      m_candidateCount(std::is_same_v<E, ApxSeg> ? 1 : OddCandidateCount(candidateCount))
{
}

template <class E>
Approximator<E>::Approximator(CutList* cuts, double left, double right, BoundaryList* leftBoundary,
                              BoundaryList* rightBoundary, bool closed, const CurveNode* vertices, int candidateCount,
                              Point leftReference, Point rightReference)
    : Approximator(cuts, left, right, leftBoundary, rightBoundary, closed, vertices, candidateCount)
{
    m_leftReference = leftReference;
    m_rightReference = rightReference;
    m_useReferences = true;
}

template <class E> void Approximator<E>::CopyCuts(bool closed)
{
    m_cutArray.clear();
    if (!m_cuts)
        return;
    for (Cut* c = m_cuts->First(); c != m_cuts->Sentinel(); c = c->next)
        m_cutArray.push_back(*c);
    // The first cut is repeated, so A, B, C becomes A, B, C, A and the last element can close the
    // curve. The sentinel positions make its boundary range end after the last piece, not back at
    // the first.
    if (closed && !m_cutArray.empty()) {
        Cut closing = m_cutArray.front();
        closing.leftPos = m_leftBoundary ? m_leftBoundary->Sentinel() : nullptr;
        closing.rightPos = m_rightBoundary ? m_rightBoundary->Sentinel() : nullptr;
        m_cutArray.push_back(closing);
    }
}

template <class E> std::unique_ptr<ApxElem> Approximator<E>::Fallback(const Cut& start, const Cut& end) const
{
    return std::make_unique<ApxSeg>(start, end);
}

// The first accepted candidate wins, so the order of CandidateParameter is an order of preference.
// Refused tries are counted and recorded as well.
template <class E>
std::unique_ptr<ApxElem> Approximator<E>::TryFit(const Cut& start, const Cut& end, bool checkPoints, bool galloping)
{
    for (int i = 0; i < m_candidateCount; ++i) {
        const double t = CandidateParameter(i, m_candidateCount);
        ++m_tries;
        m_triedParameters.push_back(t);
        std::unique_ptr<ApxElem> element = MakeCandidate<E>(start, end, t);
        if (Accepts(*element, start, end, checkPoints, galloping, true))
            return element;
    }
    return nullptr;
}

template <class E>
bool Approximator<E>::Accepts(ApxElem& element, const Cut& start, const Cut& end, bool checkPoints, bool galloping,
                              bool withEndGates)
{
    // Set before KeepsPoints runs, which tests the input's edges against them. They are the band's
    // limits negated and swapped: left 2 and right -1 become 1 and -2.
    if (checkPoints)
        element.SetOffsets(-m_right, -m_left);
    bool skipGate = galloping && ((m_leftBoundary && start.leftPos == m_leftBoundary->Sentinel()) ||
                                  (m_rightBoundary && start.rightPos == m_rightBoundary->Sentinel()));
    const bool straight = IsStraightElement(element);
    const Point a = element.StartPoint(), b = element.EndPoint();
    if (IsPointBoundary(m_leftBoundary)) {
        // CrossesBoundaryRange passes over a single-point boundary, so the side is tested here:
        // Orient must answer 1 for the left point and -1 for the right one, and 0 refuses too.
        if (straight && Orient(a, b, m_leftBoundary->First()->first, 1e-12) != 1)
            return false;
        skipGate = true;
    }
    if (IsPointBoundary(m_rightBoundary)) {
        if (straight && Orient(a, b, m_rightBoundary->First()->first, 1e-12) != -1)
            return false;
        skipGate = true;
    }
    if (m_useReferences) {
        if (straight) {
            if ((!m_leftBoundary || m_leftBoundary->IsEmpty()) && Orient(a, b, m_leftReference, 1e-12) != 1)
                return false;
            if ((!m_rightBoundary || m_rightBoundary->IsEmpty()) && Orient(a, b, m_rightReference, 1e-12) != -1)
                return false;
        }
        skipGate = true;
    }
    if (!element.IsUsable(skipGate))
        return false;
    // Both tests answer for themselves; a candidate that leaves the band almost always lets the input out of its
    // offsets too, and the input's edges are fewer to test than the band's pieces on both sides.
    if (checkPoints && !KeepsPoints(element, start, end))
        return false;
    return !CrossesBand(element, start, end, withEndGates);
}

template <class E> bool Approximator<E>::GateCrossed(const ApxElem& element, const Cut& cut, bool atEnd) const
{
    const CurveNode* v = cut.vertex;
    if (!v)
        return false;
    const TTrapez* trap = v->cornerClass == 3 ? v->leftTrap.get() : v->cornerClass == 4 ? v->rightTrap.get() : nullptr;
    if (!trap)
        return false;
    if (IsPointBoundary(atEnd ? m_rightBoundary : m_leftBoundary))
        return false;
    const Point P = trap->offsetStart;
    // Begins one hundredth of the way out, so that merely meeting the cut point does not count as
    // crossing: for a cut at (0, 0) and P = (10, 0) the gate starts at (0.1, 0).
    const Point Q = cut.point + 0.01 * (P - cut.point);
    return CrossesLine(element, Q, P);
}

template <class E>
bool Approximator<E>::CrossesBand(const ApxElem& element, const Cut& start, const Cut& end, bool withEndGates)
{
    if (withEndGates && m_useReferences) {
        const Point m = 0.5 * (end.point + m_lookahead);
        const Point d = m_lookahead - end.point;
        // Picks the end of the piece that lies farther towards the next cut. With the end cut at
        // (0, 0) and the lookahead at (4, 0), a piece from (1, 1) to (3, 1) gives 4 and 12, so the
        // gate runs from m = (2, 0) to (3, 1).
        auto gatePoint = [&](const BoundaryList* boundary, const BoundaryPiece* pos, Point reference) {
            if (!boundary || boundary->IsEmpty())
                return reference;
            const BoundaryPiece* piece = pos == boundary->Sentinel() || !pos ? boundary->Last() : pos;
            return Dot(piece->first, d) > Dot(piece->second, d) ? piece->first : piece->second;
        };
        if (CrossesLine(element, m, gatePoint(m_leftBoundary, end.leftPos, m_leftReference)))
            return true;
        if (CrossesLine(element, m, gatePoint(m_rightBoundary, end.rightPos, m_rightReference)))
            return true;
    } else if (withEndGates) {
        if (GateCrossed(element, start, false) || GateCrossed(element, end, true))
            return true;
    }
    return CrossesBoundaryRange(element, start.leftPos, end.leftPos, m_leftBoundary) ||
           CrossesBoundaryRange(element, start.rightPos, end.rightPos, m_rightBoundary);
}

// The range includes start and excludes end. In a ring of pieces 0 to 9, start 4 and end 6 become
// 1 and 9, so pieces 1 to 8 are tested; start and end both at 4 become 1 and 7. The sentinel is
// stepped over because it is no piece.
template <class E>
void Approximator<E>::WidenRange(const BoundaryPiece*& start, const BoundaryPiece*& end, const BoundaryList* boundary)
{
    const BoundaryPiece* marker = boundary->Sentinel();
    // Both ends at one place (a closed curve's seam, where the last cut and the first are the same): the pieces
    // on both sides of it are seen, not none.
    const bool onePlace = start == end;
    for (int k = 0; k < 3 && (onePlace || start != end); ++k) {
        const BoundaryPiece* p = start->prev;
        if (p == marker)
            p = p->prev;
        if (p == end && !onePlace)
            break;
        start = p;
    }
    for (int k = 0; k < 3 && start != end; ++k) {
        const BoundaryPiece* p = end->next;
        if (p == marker)
            p = p->next;
        if (p == start)
            break;
        end = p;
    }
}

template <class E>
bool Approximator<E>::CrossesBoundaryRange(const ApxElem& element, const BoundaryPiece* start, const BoundaryPiece* end,
                                           const BoundaryList* boundary) const
{
    if (!boundary || boundary->IsEmpty() || boundary->First()->type == BoundaryPiece::SinglePoint || !start || !end)
        return false;
    WidenRange(start, end, boundary);
    if (start == end)
        return false;
    // The range by the pieces' order: from start up to end, around the boundary's end when end comes first. A
    // piece that is not the one of its order (the boundary changed since its numbering) leaves the range to the
    // walk.
    const BoundaryBoxes& boxes = BoxesOf(boundary);
    const BoundaryPiece* marker = boundary->Sentinel();
    const int n = int(boxes.pieces.size());
    auto orderOf = [&](const BoundaryPiece* p) {
        if (p == marker)
            return n;
        return p->order >= 0 && p->order < n && boxes.pieces[size_t(p->order)] == p ? p->order : -1;
    };
    // A range starting at the sentinel begins with the first piece, hence 0; one ending there runs
    // through the last, hence n.
    const int s = start == marker ? 0 : orderOf(start), e = orderOf(end);
    if (s < 0 || e < 0)
        return CrossesBoundaryRangeByWalk(element, start, end, boundary);
    // Every piece at most once. The blocks that the element is clear of, at every level, need no look inside, and
    // a piece whose box lies apart from the element's no exact test.
    const Box bounds = element.Bounds();
    const int top = int(boxes.levels.size()) - 1;
    auto crosses = [&](int lo, int hi) {
        if (lo >= hi)
            return false;
        int span = kBlockSize;
        for (int l = 0; l < top; ++l)
            span *= kBlockSize;
        for (int b = lo / span; b <= (hi - 1) / span; ++b)
            if (CrossesBlock(element, bounds, boxes, top, b, lo, hi))
                return true;
        return false;
    };
    if (s < e)
        return crosses(s, e);
    // With n = 10, s = 7 and e = 2 this tests pieces 7 to 9, then 0 and 1.
    return crosses(s, n) || crosses(0, e);
}

template <class E>
bool Approximator<E>::CrossesBlock(const ApxElem& element, const Box& bounds, const BoundaryBoxes& boxes, int level,
                                   int block, int lo, int hi) const
{
    const PieceBlock& b = boxes.levels[size_t(level)][size_t(block)];
    if (!bounds.Meets(b.box) || (b.lines && element.LinesClearOf(b.box, bounds)))
        return false;
    if (level == 0) {
        const int from = std::max(lo, block * kBlockSize), to = std::min(hi, (block + 1) * kBlockSize);
        for (int i = from; i < to; ++i) {
            const Box& pieceBox = boxes.pieceBoxes[size_t(i)];
            if (bounds.Meets(pieceBox) && element.CrossesBoundaryInBox(*boxes.pieces[size_t(i)], pieceBox))
                return true;
        }
        return false;
    }
    // Pieces under one child block: kBlockSize to the power level. Dividing lo and hi - 1 by it
    // gives the children that hold part of the range; as hi is at most the piece count, the index
    // stays within the level below.
    int span = 1;
    for (int l = 0; l < level; ++l)
        span *= kBlockSize;
    const int first = std::max(block * kBlockSize, lo / span),
              last = std::min((block + 1) * kBlockSize - 1, (hi - 1) / span);
    for (int c = first; c <= last; ++c)
        if (CrossesBlock(element, bounds, boxes, level - 1, c, lo, hi))
            return true;
    return false;
}

template <class E>
bool Approximator<E>::CrossesBoundaryRangeByWalk(const ApxElem& element, const BoundaryPiece* start,
                                                 const BoundaryPiece* end, const BoundaryList* boundary) const
{
    if (!boundary || boundary->IsEmpty() || boundary->First()->type == BoundaryPiece::SinglePoint || !start || !end)
        return false;
    WidenRange(start, end, boundary);
    const BoundaryPiece* marker = boundary->Sentinel();
    // Bounds the walk to the pieces plus the sentinel, so it stops even when end is not met.
    int guard = boundary->Count() + 1;
    for (const BoundaryPiece* p = start; p != end && guard-- > 0; p = p->next)
        if (p != marker && element.CrossesBoundary(*p))
            return true;
    return false;
}

// Builds the tables at the first request and finds them by the list's address afterwards, so the
// list must keep its pieces while they are in use. The numbers written into the pieces are what
// CrossesBoundaryRange reads back.
template <class E>
const typename Approximator<E>::BoundaryBoxes& Approximator<E>::BoxesOf(const BoundaryList* boundary) const
{
    for (int k = 0; k < 2; ++k)
        if (m_blockedBoundaries[k] == boundary)
            return m_boxes[k];
    const int k = m_blockedBoundaries[0] ? 1 : 0;
    m_blockedBoundaries[k] = boundary;
    BoundaryBoxes& boxes = m_boxes[k];
    boxes.levels.clear();
    boxes.pieces.clear();
    boxes.pieceBoxes.clear();
    boxes.levels.emplace_back();
    std::vector<PieceBlock>& blocks = boxes.levels[0];
    const size_t count = size_t(std::max(0, boundary->Count()));
    boxes.pieces.reserve(count);
    boxes.pieceBoxes.reserve(count);
    blocks.reserve(count / kBlockSize + 1);
    int order = 0;
    const BoundaryPiece* marker = boundary->Sentinel();
    for (BoundaryPiece* p = boundary->First(); p && p != marker; p = p->next, ++order) {
        p->order = order;
        if (order % kBlockSize == 0)
            blocks.emplace_back();
        boxes.pieces.push_back(p);
        boxes.pieceBoxes.push_back(PieceBox(*p));
        PieceBlock& b = blocks.back();
        b.box.Add(boxes.pieceBoxes.back());
        b.lines = b.lines && p->type == BoundaryPiece::Line;
    }
    // Each pass groups kBlockSize blocks into one, rounding up so that an incomplete last group
    // gets its own block, until the top level is short enough to scan.
    while (boxes.levels.back().size() > size_t(kBlockSize)) {
        std::vector<PieceBlock> upper((boxes.levels.back().size() + kBlockSize - 1) / kBlockSize);
        const std::vector<PieceBlock>& lower = boxes.levels.back();
        for (size_t i = 0; i < lower.size(); ++i) {
            PieceBlock& b = upper[i / kBlockSize];
            b.box.Add(lower[i].box);
            b.lines = b.lines && lower[i].lines;
        }
        // Pushed after the loop, since growing levels may move the vector that lower refers to.
        boxes.levels.push_back(std::move(upper));
    }
    return m_boxes[k];
}

// Tests the input edges between the two cuts' vertices: from vertex 2 to vertex 5 these are 2-3,
// 3-4 and 4-5. The walk also stops at a node that is not a vertex; without a start vertex the
// answer is true.
template <class E> bool Approximator<E>::KeepsPoints(ApxElem& element, const Cut& start, const Cut& end)
{
    const CurveNode* v = start.vertex;
    while (v && v != end.vertex && v->kind == CurveNode::Vertex) {
        const CurveNode* next = v->next;
        if (!next || next->kind != CurveNode::Vertex)
            break;
        if (!element.FitsEdge(v->point, next->point))
            return false;
        v = next;
    }
    return true;
}

// Returns the element to the farthest end accepted, with that cut's index in hi; null and hi = i
// when the next cut is not reached. Mode 0 steps cut by cut, mode 1 doubles the distance, mode 2
// doubles and then bisects. The index i must be below the last one.
template <class E> std::unique_ptr<ApxElem> Approximator<E>::Reach(int i, int mode, bool checkPoints, int& hi)
{
    const int n = int(m_cutArray.size());
    const int last = n - 1;
    std::unique_ptr<ApxElem> best;
    hi = i;
    if (mode == 0) {
        // One cut at a time, up to the first end that no element reaches.
        for (int j = i + 1; j <= last; ++j) {
            // On a closed curve index last repeats index 0, so the cycle has last entries: with A,
            // B, C, A and j = 3 the next cut is index 1, B.
            m_lookahead = m_cutArray[(j + 1) % last].point;
            std::unique_ptr<ApxElem> e = TryFit(m_cutArray[i], m_cutArray[j], checkPoints, false);
            if (!e)
                break;
            best = std::move(e);
            hi = j;
        }
        return best;
    }
    int lo = i + 1, step = 1;
    bool atEnd = false;
    for (;;) {
        m_lookahead = m_cutArray[(lo + 1) % last].point;
        std::unique_ptr<ApxElem> e = TryFit(m_cutArray[i], m_cutArray[lo], checkPoints, true);
        if (!e) {
            // The distance that fitted before: from i = 0 the ends 1, 2 and 4 fit and 8 fails, so
            // hi is 4. A failure at the first step gives 1 / 2 = 0 and hi = i.
            hi = i + step / 2;
            // Bisection between the last end reached (hi) and the first one missed (lo).
            while (mode == 2 && hi < lo - 1) {
                // For hi = 4 and lo = 8 the tries are 6 and then, if it fits, 7. best belongs to
                // hi, so the two change together.
                const int mid = (lo + hi) / 2;
                m_lookahead = m_cutArray[(mid + 1) % last].point;
                std::unique_ptr<ApxElem> m = TryFit(m_cutArray[i], m_cutArray[mid], checkPoints, false);
                if (m) {
                    best = std::move(m);
                    hi = mid;
                } else {
                    lo = mid;
                }
            }
            return best;
        }
        best = std::move(e);
        if (atEnd) {
            hi = lo;
            return best;
        }
        step *= 2;
        hi = i + step;
        if (hi >= last)
            atEnd = true;
        lo = std::min(hi, last);
        if (lo >= n) {
            hi = lo;
            return best;
        }
    }
}

template <class E> std::unique_ptr<ElementList> Approximator<E>::Run(int mode, bool checkPoints)
{
    auto result = std::make_unique<ElementList>();
    CopyCuts(m_closed);
    // With no cut or a single one this is 0 or less: the loop is not entered, the result is empty
    // and no index is taken modulo zero.
    const int last = int(m_cutArray.size()) - 1;
    int i = 0;
    while (i < last) {
        int hi = i;
        std::unique_ptr<ApxElem> best = Reach(i, mode, checkPoints, hi);
        if (best) {
            result->push_back(std::move(best));
            // The end cut of one element starts the next, so the chain has no gaps. hi is above i
            // whenever best is set, so the loop moves on.
            i = hi;
        } else {
            // Joins two neighbouring cuts without asking Accepts, so the chain is completed even
            // where no candidate passes.
            result->push_back(Fallback(m_cutArray[i], m_cutArray[i + 1]));
            m_lookahead = m_cutArray[(i + 2) % last].point;
            i = i + 1;
        }
    }
    m_cutArray.clear();
    return result;
}

template <class E> std::unique_ptr<ElementList> Approximator<E>::FitLinear(bool checkPoints)
{
    return Run(0, checkPoints);
}

// Keeps the last doubled distance that fits: where 7 cuts could be reached it settles for 4, after
// trying 1, 2, 4 and 8.
template <class E> std::unique_ptr<ElementList> Approximator<E>::FitDoubling(bool checkPoints)
{
    return Run(1, checkPoints);
}

// Finds 7 in the same case, by trying 6 and 7 once 8 has failed.
template <class E> std::unique_ptr<ElementList> Approximator<E>::FitBisection(bool checkPoints)
{
    return Run(2, checkPoints);
}

// The member templates are defined in this source, so an element type used elsewhere needs its own
// line here to link.
template class Approximator<ApxSeg>;
template class Approximator<ApxBiarc>;
template class Approximator<ApxEll>;
template class Approximator<ApxSpline>;
template class Approximator<ApxBiEll>;

} // namespace apx
