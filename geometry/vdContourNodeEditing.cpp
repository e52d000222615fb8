// The operations on single spans and nodes that the node-editing tools use: changing the kind of one span,
// merging two neighbouring spans when the node between them is deleted, deleting two spans and re-joining
// their neighbours, smoothing Bezier nodes, removing degenerate spans and flattening near-straight arcs, and
// replacing a run of spans by the spans of another contour.
//
// Every operation that changes spans clears the derived values.

#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdGeomUtils.h"
#include "geometry/vdLineSpan.h"

#include <cmath>
#include <memory>
#include <new>

namespace {

// The positions of two spans of the contour; false when either is not in it.
bool FindSpanPositions(const vdContour& contour, const vdSpan* first, const vdSpan* second, POSITION& a, POSITION& b)
{
    // Only the first match is kept for each, and one list entry sets only one of the two, so
    // passing the same span twice yields false.
    a = b = nullptr;
    for (POSITION p = contour.GetHeadPosition(); p; p = p->next) {
        if (vdContour::GetAt(p) == first && !a)
            a = p;
        else if (vdContour::GetAt(p) == second && !b)
            b = p;
    }
    return a && b;
}

// The position after `a`, round to the head on a closed contour; null after the last span of an open one.
POSITION NextPosition(const vdContour& contour, POSITION a)
{
    // On a closed contour of one span this gives back `a` itself.
    return a->next ? a->next : (contour.IsClosed() ? contour.GetHeadPosition() : nullptr);
}

// The shortest half chord from which a merged curve takes its tangent from a straight neighbour.
constexpr double kMinTangentLength = 0.00001;

const vdBezierSpan* AsBezier(const vdSpan* s)
{
    return s && s->IsBezierType() ? fwDynamicCast<vdBezierSpan>(s) : nullptr;
}

const vdArcSpan* AsArc(const vdSpan* s)
{
    return s && s->IsArcType() ? fwDynamicCast<vdArcSpan>(s) : nullptr;
}

// The merged span of the kinds of first and second from s to e, or null when the kinds give the straight
// line (or a curve cannot be made).
vdSpan* MergedCurve(const vdSpan* first, const vdSpan* second, const gePoint3& s, const gePoint3& e)
{
    // The result keeps the shape of first where it leaves s and the shape of second where it
    // reaches e. Kinds are tested in the order Bezier, straight line, arc, so a Bezier on either
    // side of an arc or a NormalLine gives a Bezier.
    const vdBezierSpan* fb = AsBezier(first);
    const vdBezierSpan* sb = AsBezier(second);
    const vdArcSpan* fa = AsArc(first);
    const vdArcSpan* sa = AsArc(second);
    if (fb) {
        if (sb)
            return new (std::nothrow) vdBezierSpan(s, e, fb->ControlPoint1(), sb->ControlPoint2());
        if (sa) {
            // The converted arc only lends its end control point and is freed on return.
            std::unique_ptr<vdBezierSpan> tmp(ArcSpanToBezierSpan(sa));
            if (!tmp)
                return nullptr;
            return new (std::nothrow) vdBezierSpan(s, e, fb->ControlPoint1(), tmp->ControlPoint2());
        }
        // Second is straight here. Its end direction gives the missing control point, set back
        // from e by half its chord: a chord of 10 puts it at 5 times the end vector before e.
        const double h = second->ChordLength() / 2.0;
        if (h <= kMinTangentLength)
            return nullptr;
        return new (std::nothrow) vdBezierSpan(s, e, fb->ControlPoint1(), e.XY() - h * second->EndVector(true));
    }
    // Only a NormalLine passes its direction or an arc's bulge on to the merged span. Any other
    // straight type in first place ends in null, and so in a straight line.
    if (first->Type() == NormalLine) {
        if (sb) {
            const double h = first->ChordLength() / 2.0;
            if (h <= kMinTangentLength)
                return nullptr;
            return new (std::nothrow) vdBezierSpan(s, e, s.XY() + h * first->StartVector(true), sb->ControlPoint2());
        }
        // The bulge is sagitta over half chord, so keeping it keeps the arc's angle while its size
        // follows the new chord. With bulge 0.5, a chord of 10 has sagitta 2.5 and a merged chord
        // of 16 has sagitta 4.
        if (sa)
            return new (std::nothrow) vdArcSpan(s, e, sa->Bulge(), Arc);
        return nullptr;
    }
    if (fa) {
        if (sb) {
            std::unique_ptr<vdBezierSpan> tmp(ArcSpanToBezierSpan(fa));
            if (!tmp)
                return nullptr;
            return new (std::nothrow) vdBezierSpan(s, e, tmp->ControlPoint1(), sb->ControlPoint2());
        }
        // With two arcs the bulge of the first decides and that of the second is dropped.
        return new (std::nothrow) vdArcSpan(s, e, fa->Bulge(), Arc);
    }
    return nullptr;
}

} // namespace

// On success s is deleted and the caller must go on with the returned span. Null means that
// nothing has changed, which includes a span that is a Bezier already.
vdSpan* vdContour::ConvertSpanToBezier(vdSpan* s)
{
    if (!s || s->IsBezierType() || s->Type() == Point)
        return nullptr;
    const POSITION pos = m_spans.Find(s);
    if (!pos)
        return nullptr;
    vdSpan* b = nullptr;
    if (const vdArcSpan* arc = AsArc(s)) {
        b = ArcSpanToBezierSpan(arc);
    } else {
        const gePoint3 a = s->StartPoint3D();
        const gePoint3 e = s->EndPoint3D();
        const geVector2 d = e.XY() - a.XY();
        // Both control points lie on the chord, so the curve still looks straight: from (0,0) to
        // (10,0) they are (3,0) and (7,0).
        b = new (std::nothrow) vdBezierSpan(a, e, a.XY() + 0.3 * d, a.XY() + 0.7 * d);
    }
    if (!b)
        return nullptr;
    // The list takes the new span before the old one is deleted, so it holds no dangling pointer
    // at any time.
    m_spans.SetAt(pos, b);
    delete s;
    InvalidateBoundingBox();
    return b;
}

// Any curve or temporary line becomes a NormalLine between the same end points, heights included.
// On true the pointer s is no longer valid.
bool vdContour::ConvertSpanToLine(vdSpan* s)
{
    if (!s || s->Type() == NormalLine || s->Type() == Point)
        return false;
    const POSITION pos = m_spans.Find(s);
    if (!pos)
        return false;
    auto* line = new (std::nothrow) vdLineSpan(s->StartPoint3D(), s->EndPoint3D(), NormalLine);
    if (!line)
        return false;
    m_spans.SetAt(pos, line);
    delete s;
    InvalidateBoundingBox();
    return true;
}

bool vdContour::ConvertSpanToArc(vdSpan* s)
{
    if (!s || s->IsArcType() || s->Type() == Point)
        return false;
    const POSITION pos = m_spans.Find(s);
    if (!pos)
        return false;
    vdArcSpan* arc = nullptr;
    // A Bezier becomes the arc through its point at parameter 0.5. A straight span has no bend to
    // follow and gets bulge 1, a half circle: a chord of 10 gives a sagitta of 5, equal to the
    // radius.
    if (s->IsBezierType())
        arc = new (std::nothrow) vdArcSpan(s->StartPoint3D(), s->EndPoint3D(), s->PointAtParameter(0.5, 0.0001), Arc);
    else
        arc = new (std::nothrow) vdArcSpan(s->StartPoint3D(), s->EndPoint3D(), 1.0, Arc);
    if (!arc)
        return false;
    m_spans.SetAt(pos, arc);
    delete s;
    InvalidateBoundingBox();
    return true;
}

// The order of the arguments counts: second must directly follow first, where the head follows the
// tail on a closed contour. On success both pointers are invalid.
bool vdContour::MergeAdjacentSpans(vdSpan* first, vdSpan* second)
{
    if (!first || !second || first == second)
        return false;
    POSITION a = nullptr;
    POSITION b = nullptr;
    if (!FindSpanPositions(*this, first, second, a, b))
        return false;
    const POSITION after = NextPosition(*this, a);
    if (after != b)
        return false;
    return MergeAt(a, b);
}

bool vdContour::MergeAt(POSITION a, POSITION b)
{
    vdSpan* first = GetAt(a);
    vdSpan* second = GetAt(b);
    const gePoint3 s = first->StartPoint3D();
    const gePoint3 e = second->EndPoint3D();
    // A merged span would have no length here, so both spans go instead. That needs at least three
    // spans: a closed contour of two always comes here, gets false and keeps its spans.
    if (s.IsCoincident(e, m_tolerance)) {
        InvalidateBoundingBox();
        return DeleteSpansAndJoinAt(a, b);
    }
    vdSpan* merged = MergedCurve(first, second, s, e);
    if (!merged)
        merged = new (std::nothrow) vdLineSpan(s, e, NormalLine);
    if (!merged)
        return false;
    // The merged span takes the place of first. When the pair is tail and head, it becomes the
    // tail and the contour then starts at the span after second.
    m_spans.SetAt(a, merged);
    delete first;
    m_spans.RemoveAt(b);
    delete second;
    InvalidateBoundingBox();
    return true;
}

bool vdContour::DeleteSpansAndJoin(POSITION a, POSITION b)
{
    if (Count() < 3 || !a || !b || a == b || !HasPosition(a) || !HasPosition(b))
        return false;
    const POSITION after = NextPosition(*this, a);
    if (after != b)
        return false;
    return DeleteSpansAndJoinAt(a, b);
}

// Expects b to follow a directly, which the callers have checked.
bool vdContour::DeleteSpansAndJoinAt(POSITION a, POSITION b)
{
    if (Count() < 3)
        return false;
    // Closedness and the neighbours must be read before the removal, because the gap it leaves
    // would change both answers.
    const bool closed = IsClosed();
    vdSpan* prev = nullptr;
    vdSpan* next = nullptr;
    NeighboursOf(a, closed, &prev, nullptr);
    NeighboursOf(b, closed, nullptr, &next);
    vdSpan* sa = GetAt(a);
    vdSpan* sb = GetAt(b);
    m_spans.RemoveAt(a);
    m_spans.RemoveAt(b);
    delete sa;
    delete sb;
    // Two different neighbours meet halfway: an end at (4,0) and a start at (6,2) both move to
    // (5,1). At the end of an open contour one neighbour is missing, and in a closed contour of
    // three the remaining span is both, so nothing is moved.
    if (prev && next && prev != next && prev != sa && prev != sb && next != sa && next != sb) {
        const gePoint3 m = MidPoint(prev->EndPoint3D(), next->StartPoint3D());
        prev->SetEndPoint3D(m);
        next->SetStartPoint3D(m);
    }
    InvalidateBoundingBox();
    return true;
}

bool vdContour::SmoothBezierJoin(vdSpan* first, vdSpan* second)
{
    if (!AsBezier(first) || !AsBezier(second) || first == second)
        return false;
    POSITION a = nullptr;
    POSITION b = nullptr;
    if (!FindSpanPositions(*this, first, second, a, b))
        return false;
    const POSITION after = NextPosition(*this, a);
    if (after != b || !SmoothJoin(first, second))
        return false;
    InvalidateBoundingBox();
    return true;
}

// Puts the control points on either side of the node on one line along the bisector of the two
// chord directions, each a third of its own chord away. For (0,0), node (10,0) and (10,10) they
// become about (7.65,-2.35) and (12.35,2.35). Only end points are read, never old control points,
// so the order in which nodes are smoothed does not matter.
bool vdContour::SmoothJoin(vdSpan* first, vdSpan* second)
{
    const gePoint2 n = first->EndPoint2D();
    geVector2 u = n - first->StartPoint2D();
    geVector2 w = second->EndPoint2D() - n;
    const double la = u.Length();
    const double lb = w.Length();
    // A chord this short has no usable direction and would be divided by almost zero; both spans
    // stay as they are.
    if (la < 1e-11 || lb < 1e-11)
        return false;
    u /= la;
    w /= lb;
    geVector2 d = u + w;
    if (d.Length() < 1e-14)
        d = w.NormalTo(); // the spans double back on each other
    else
        d.Normalize();
    first->MoveControlPoint(1, n - (0.333 * la) * d);
    second->MoveControlPoint(0, n + (0.333 * lb) * d);
    return true;
}

void vdContour::SmoothBezierNodes()
{
    if (Count() < 2)
        return;
    const bool closed = IsClosed();
    for (POSITION pos = m_spans.GetHeadPosition(); pos; pos = pos->next) {
        vdSpan* s = GetAt(pos);
        vdSpan* prev = nullptr;
        NeighboursOf(pos, closed, &prev, nullptr);
        if (prev && prev != s && AsBezier(prev) && AsBezier(s))
            SmoothJoin(prev, s);
    }
    // Must follow the loop, which may have moved the second control point read here.
    if (!closed) {
        if (auto* b = fwDynamicCast<vdBezierSpan>(GetFirstSpan()); b && b->IsBezierType()) {
            // The first control point leaves the chord in parallel with the second.
            const gePoint2 s = b->StartPoint2D();
            const geVector2 chord = b->EndPoint2D() - s;
            // The offset of the second control point from the chord at two thirds is applied at
            // one third. From (0,0) to (9,0) with the second at (6,2), the offset is about (0,2)
            // and the first goes to about (3,2).
            const geVector2 d = b->ControlPoint2() - (s + 0.66666 * chord);
            if (!(d.LengthSq() < 1e-14))
                b->MoveControlPoint(0, s + 0.333333 * chord + d);
        }
    }
    InvalidateBoundingBox();
}

void vdContour::RemoveDegenerateSpans()
{
    const bool closed = IsClosed();
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        // Moves pos on before the entry at `here` can be removed.
        vdSpan* s = GetNext(pos);
        vdSpan* prev = nullptr;
        vdSpan* next = nullptr;
        NeighboursOf(here, closed, &prev, &next);
        // Removal needs two distinct neighbours to close the gap, so end spans of an open contour
        // and spans of a closed pair are not removed.
        const bool both = prev && next && prev != next && prev != s && next != s;
        if (both && s->GetLength(m_tolerance) < 1e-10) {
            const gePoint3 m = MidPoint(s->StartPoint3D(), s->EndPoint3D());
            prev->SetEndPoint3D(m);
            next->SetStartPoint3D(m);
            m_spans.RemoveAt(here);
            delete s;
            continue;
        }
        const vdArcSpan* arc = AsArc(s);
        if (!arc)
            continue;
        const double bulge = arc->Bulge();
        // The second test is the sagitta: chord 0.1 and bulge 0.1 give 0.005, flattened at a
        // tolerance of 0.01. The bulge limit keeps small but strongly curved arcs, whose sagitta
        // is a fifth of the chord or more.
        if (!(std::fabs(bulge) < 0.4 && std::fabs(s->ChordLength() * 0.5 * bulge) < m_tolerance))
            continue;
        if (both && prev->IsLineType() && next->IsLineType()) {
            // Two lines filleted by an arc whose sagitta is within the tolerance: back to their corner when it
            // lies near the arc's middle.
            const gePoint2 p = IntersectSegments(prev->StartPoint2D(), prev->EndPoint2D(), next->StartPoint2D(),
                                                 next->EndPoint2D(), true);
            // Without a valid corner near the arc, control falls through and the arc is replaced
            // by its chord.
            if (!p.IsInvalid() && p.IsCoincident(arc->ArcMidPoint().XY(), m_tolerance)) {
                prev->SetEndPoint2D(p);
                next->SetStartPoint2D(p);
                m_spans.RemoveAt(here);
                delete s;
                continue;
            }
        }
        if (auto* line = new (std::nothrow) vdLineSpan(s->StartPoint3D(), s->EndPoint3D(), NormalLine)) {
            m_spans.SetAt(here, line);
            delete s;
        }
    }
    InvalidateBoundingBox();
}

// On true the replacement has been used up and the caller must not touch it again. Each false
// return comes before the first change, so the contour is intact and the replacement still belongs
// to the caller.
bool vdContour::ReplaceSpansWithContour(vdSpan* first, vdSpan* last, vdContour* replacement)
{
    if (!first || !last || !replacement || replacement == this || replacement->IsEmpty())
        return false;
    if (!first->StartPoint3D().IsCoincident(replacement->StartPoint3D(), m_tolerance) ||
        !last->EndPoint3D().IsCoincident(replacement->EndPoint3D(), m_tolerance))
        return false;
    POSITION pf = nullptr;
    POSITION pl = nullptr;
    int indexFirst = -1;
    int indexLast = -1;
    int index = 0;
    for (POSITION p = m_spans.GetHeadPosition(); p; p = p->next, ++index) {
        if (GetAt(p) == first && !pf) {
            pf = p;
            indexFirst = index;
        }
        if (GetAt(p) == last && !pl) {
            pl = p;
            indexLast = index;
        }
    }
    if (!pf || !pl)
        return false;
    const bool closed = IsClosed();
    // On an open contour the range runs forward; only a closed one may wrap around its end.
    if (!closed && indexLast < indexFirst)
        return false;
    // Both anchors are taken while the range is still linked. With five closed spans, a range from
    // index 4 to 0 has index 1 after it and index 3 before it.
    const POSITION after = pl->next ? pl->next : (closed ? m_spans.GetHeadPosition() : nullptr);
    const POSITION before = pf->prev ? pf->prev : (closed ? m_spans.GetTailPosition() : nullptr);
    // Kept aside so that the flag survives DeleteAllSpans.
    const bool canJoin = m_canJoinToParent;
    if (after == pl || after == pf) {
        // The range is the whole closed contour.
        DeleteAllSpans();
        m_canJoinToParent = canJoin;
        AppendContour(replacement);
        return true;
    }
    // Steps circularly because a range on a closed contour may pass from tail to head; pos moves
    // on before its entry is removed.
    for (POSITION pos = pf;;) {
        const POSITION here = pos;
        vdSpan* s = GetNextCircular(pos);
        m_spans.RemoveAt(here);
        delete s;
        if (here == pl)
            break;
    }
    if (after) {
        // Taking from the head and inserting before a fixed entry keeps the order. After a wrapped
        // range that entry is the new head, so the contour then starts with the replacement.
        while (vdSpan* s = replacement->m_spans.RemoveHead())
            m_spans.InsertBefore(after, s);
    } else if (before) {
        // Reached when the range ends an open contour. Taking from the tail and inserting after a
        // fixed entry keeps the order too: 3, 2, 1 go in and 1, 2, 3 result.
        while (vdSpan* s = replacement->m_spans.RemoveTail())
            m_spans.InsertAfter(before, s);
    } else {
        // The range was the whole open contour.
        DeleteAllSpans();
        m_canJoinToParent = canJoin;
        AppendContour(replacement);
        return true;
    }
    // Its list is empty by now, so the spans that moved over are not deleted with it.
    delete replacement;
    InvalidateBoundingBox();
    return true;
}
