// The clean-up of offset and clearance contours built from the Voronoi diagram. Their walk of the diagram
// leaves link lines where it passes between the offset and a corner point: TempLine3 spans lead from the offset
// to the corner point, TempLine2 spans lead back out. A TempLine3 directly followed by a TempLine2 is a detour
// into a corner point and back. The clean-up removes detours that come back to where they left, stretches
// short links to the offset circle about their corner point, replaces each remaining detour by an arc about
// its corner point, joins or cuts neighbouring corner arcs where their circles meet and removes very short
// spans. Corner arcs carry vdCornerArcFlag in their type integer while the clean-up runs.
//
// Distances to a corner point are measured in the plane: a link of a carving contour may end at another depth
// than the offset it leads to, and the corner circle is a circle in x and y.

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourEditHelpers.h"
#include "geometry/vdGeomUtils.h"
#include "geometry/vdLineSpan.h"

#include <cmath>
#include <memory>
#include <new>
#include <utility>

namespace {

// The direction test of MakeOffsetsSquare: 3 degrees.
constexpr double kSquareAngleTolerance = 0.05235987755982989;

bool IsOutLink(const vdSpan* s)
{
    return s->Type() == TempLine2;
}

bool IsBackLink(const vdSpan* s)
{
    return s->Type() == TempLine3;
}

bool IsCornerArc(const vdSpan* s)
{
    return s->IsArcType() && (s->TypeInteger() & vdCornerArcFlag) != 0;
}

const vdArcSpan* AsArc(const vdSpan* s)
{
    return s && s->IsArcType() ? fwDynamicCast<vdArcSpan>(s) : nullptr;
}

double DistSq2(const gePoint3& a, const gePoint3& b)
{
    return DistBetweenPointsSq(a.XY(), b.XY());
}

// The corner arc of the link pair a (from P to the corner point C) and b (from C to Q): the circle about C of
// the links' mean length, from P to Q on the far side of C. Null when P and Q coincide.
vdArcSpan* CornerArc(const vdSpan* a, const vdSpan* b, double tol)
{
    const gePoint3 p = a->StartPoint3D();
    const gePoint3 q = b->EndPoint3D();
    const gePoint2 c = a->EndPoint2D();
    if (p.XY().IsCoincident(q.XY(), tol))
        return nullptr;
    const double radius = (a->ChordLength() + b->ChordLength()) / 2.0;
    const gePoint2 m = MidPoint(p.XY(), q.XY());
    gePoint2 through;
    if (c.IsCoincident(m, 1e-7)) {
        // The corner point on the chord: the half circle on the left of the chord.
        geVector2 n = (q.XY() - p.XY()).NormalTo();
        n.Normalize();
        through = m - radius * n;
    } else {
        // The point of the circle about C beyond the chord's middle, whichever side of the chord C lies on.
        geVector2 u = m - c;
        u.Normalize();
        through = c + radius * u;
    }
    return new (std::nothrow) vdArcSpan(p, q, through, Arc);
}

// The point where the line or arc k crosses the circle of radius r about centre in the plane, the crossing
// nearer to `towards`; false when there is none.
bool CrossingWithCircle(const vdSpan* k, const gePoint3& centre, double r, const gePoint3& towards, gePoint3& x)
{
    gePoint3 p1;
    gePoint3 p2;
    int n = 0;
    if (k->IsArcType()) {
        gePoint3 arcCentre;
        n = IntersectCircleWithArc(k, centre, r, &p1, &p2, &arcCentre);
    } else if (k->IsLineType()) {
        const gePoint3 a = k->StartPoint3D();
        const gePoint3 b = k->EndPoint3D();
        n = IntersectLineSphere(gePoint3(a.XY(), 0.0), gePoint3(b.XY(), 0.0), gePoint3(centre.XY(), 0.0), r, &p1, &p2);
        // Back to the line's heights.
        const geVector2 d = b.XY() - a.XY();
        const double dd = d.Dot(d);
        for (gePoint3* p : {&p1, &p2}) {
            if (p->IsInvalid())
                continue;
            const double t = dd > 0.0 ? d.Dot(p->XY() - a.XY()) / dd : 0.0;
            p->z = a.z + t * (b.z - a.z);
        }
    }
    if (n <= 0)
        return false;
    x = p1;
    if (n == 2 && DistSq2(p2, towards) < DistSq2(p1, towards))
        x = p2;
    return true;
}

} // namespace

bool vdContour::IsOnlyLinks() const
{
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        const vdSpan* s = GetNext(pos);
        if (!IsOutLink(s) && !IsBackLink(s))
            return false;
    }
    return true;
}

// --- link pairs -------------------------------------------------------------------------------------------------

POSITION vdContour::DeleteLinkPair(POSITION a, POSITION b)
{
    if (!a || !b || a == b || !HasPosition(a) || !HasPosition(b))
        return nullptr;
    if ((a->next ? a->next : m_spans.GetHeadPosition()) != b)
        return nullptr;
    const POSITION after = DeleteLinkPairAt(a, b);
    // Within the clean-up the derived values are cleared once at its end; on its own the step clears them.
    InvalidateBoundingBox();
    return after;
}

POSITION vdContour::DeleteLinkPairAt(POSITION a, POSITION b)
{
    const POSITION after = b->next ? b->next : m_spans.GetHeadPosition();
    if (!after || after == a || after == b) {
        DeleteAllSpans();
        return nullptr;
    }
    vdSpan* sa = GetAt(a);
    vdSpan* sb = GetAt(b);
    GetAt(after)->SetStartPoint3D(sa->StartPoint3D());
    m_spans.RemoveAt(a);
    m_spans.RemoveAt(b);
    delete sa;
    delete sb;
    return after;
}

POSITION vdContour::MergeLinkPair(POSITION a, POSITION b)
{
    if (!a || !b || a == b || !HasPosition(a) || !HasPosition(b))
        return nullptr;
    if ((a->next ? a->next : m_spans.GetHeadPosition()) != b || !IsBackLink(GetAt(a)) || !IsOutLink(GetAt(b)))
        return nullptr;
    const POSITION at = MergeLinkPairAt(a, b);
    InvalidateBoundingBox();
    return at;
}

POSITION vdContour::MergeLinkPairAt(POSITION a, POSITION b)
{
    vdSpan* sa = GetAt(a);
    vdSpan* sb = GetAt(b);
    if (vdArcSpan* arc = CornerArc(sa, sb, m_tolerance)) {
        arc->SetTypeInteger(arc->TypeInteger() | vdCornerArcFlag);
        m_spans.RemoveAt(a);
        delete sa;
        m_spans.SetAt(b, arc);
        delete sb;
        return b;
    }
    // The detour leaves and returns at one point: it goes, and the span after it keeps its start.
    POSITION after = b->next ? b->next : m_spans.GetHeadPosition();
    if (after == a || after == b)
        after = nullptr;
    m_spans.RemoveAt(a);
    m_spans.RemoveAt(b);
    delete sa;
    delete sb;
    return after;
}

bool vdContour::RemoveLinkExcursions(double r)
{
    if (IsEmpty() || IsOnlyLinks())
        return false;
    bool removed = false;
    gePoint3 q;
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        vdSpan* a = GetAt(pos);
        if (!IsBackLink(a)) {
            pos = pos->next;
            continue;
        }
        q = a->EndPoint3D();
        const bool wraps = !pos->next;
        const POSITION bpos = wraps ? m_spans.GetHeadPosition() : pos->next;
        const vdSpan* b = GetAt(bpos);
        if (bpos != pos && IsOutLink(b) && b->EndPoint3D().IsCoincident(a->StartPoint3D(), m_tolerance)) {
            const bool lastPair = wraps || !bpos->next;
            const POSITION next = DeleteLinkPairAt(pos, bpos);
            removed = true;
            if (lastPair || !next)
                break;
            pos = next;
            continue;
        }
        pos = pos->next;
    }
    if (!removed)
        return true;
    InvalidateBoundingBox();
    if (Count() >= 20)
        return true;
    const double rSq = r * r;
    for (POSITION pos = m_spans.GetHeadPosition(); pos;)
        if (DistSq2(GetNext(pos)->EndPoint3D(), q) > rSq)
            return true;
    // The contour has shrunk into the circle about the corner point.
    DeleteAllSpans();
    return false;
}

// --- short links --------------------------------------------------------------------------------------------------

int vdContour::ExtendShortOutLinks(double r)
{
    return ExtendShortLinks(r, true);
}

int vdContour::ExtendShortBackLinks(double r)
{
    return ExtendShortLinks(r, false);
}

int vdContour::ExtendShortLinks(double r, bool forward)
{
    // Forward: a short TempLine2 about its start S runs into the spans after it. Backward (the mirror): a short
    // TempLine3 about its end runs into the spans before it.
    const int32_t linkType = forward ? TempLine2 : TempLine3;
    const double rSq = r * r;
    const double swallowTol = 0.01 * m_tolerance;
    int found = 0;
    POSITION link = nullptr;
    gePoint3 centre;
    bool wrapped = false;
    POSITION pos = forward ? m_spans.GetHeadPosition() : m_spans.GetTailPosition();
    for (;;) {
        if (!pos) {
            // A link still pending at the end goes on once from the other end of the list.
            if (!link || wrapped)
                break;
            wrapped = true;
            pos = forward ? m_spans.GetHeadPosition() : m_spans.GetTailPosition();
            if (!pos)
                break;
        }
        const POSITION here = pos;
        const POSITION onward = forward ? here->next : here->prev;
        vdSpan* k = GetAt(here);
        if (here == link)
            break; // round to the link itself
        if (IsOutLink(k) || IsBackLink(k)) {
            // A link ends the pending one; a short link of the kind looked for begins the next (not on the
            // second pass, which only finishes the pending link).
            link = nullptr;
            if (wrapped)
                break;
            if (k->Type() == linkType && k->ChordLength() < 0.999 * r) {
                link = here;
                centre = forward ? k->StartPoint3D() : k->EndPoint3D();
                ++found;
            }
            pos = onward;
            continue;
        }
        if (!link) {
            pos = onward;
            continue;
        }
        vdSpan* ls = GetAt(link);
        const gePoint3 nearEnd = forward ? k->StartPoint3D() : k->EndPoint3D();
        const gePoint3 farEnd = forward ? k->EndPoint3D() : k->StartPoint3D();
        bool swallow = false;
        if (DistSq2(nearEnd, centre) > rSq) {
            link = nullptr; // the span does not start inside the circle
        } else if (DistSq2(farEnd, centre) < rSq) {
            swallow = true;
        } else {
            gePoint3 x;
            if (!CrossingWithCircle(k, centre, r, farEnd, x)) {
                link = nullptr;
            } else if (x.IsCoincident(farEnd, swallowTol)) {
                swallow = true;
            } else {
                vdSpan* part = nullptr;
                if (const vdArcSpan* arc = AsArc(k)) {
                    gePoint3 c;
                    arc->RadiusAndCentre(&c);
                    part = forward ? vdEdit::ArcAbout(x, farEnd, c.XY(), arc->Bulge() > 0.0, k->Type())
                                   : vdEdit::ArcAbout(farEnd, x, c.XY(), arc->Bulge() > 0.0, k->Type());
                } else {
                    part = forward ? new (std::nothrow) vdLineSpan(x, farEnd, k->Type())
                                   : new (std::nothrow) vdLineSpan(farEnd, x, k->Type());
                }
                if (part) {
                    m_spans.SetAt(here, part);
                    delete k;
                    if (forward)
                        ls->SetEndPoint3D(x);
                    else
                        ls->SetStartPoint3D(x);
                }
                link = nullptr;
            }
        }
        if (swallow) {
            if (forward)
                ls->SetEndPoint3D(farEnd);
            else
                ls->SetStartPoint3D(farEnd);
            m_spans.RemoveAt(here);
            delete k;
        }
        if (wrapped && !link)
            break;
        pos = onward;
    }
    InvalidateBoundingBox();
    return found;
}

// --- corner arcs ----------------------------------------------------------------------------------------------------

void vdContour::JoinCornerArcs()
{
    if (!IsClosed())
        return;
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        pos = pos->next;
        const POSITION apos = here->prev ? here->prev : m_spans.GetTailPosition();
        if (apos == here)
            break;
        vdSpan* a = GetAt(apos);
        vdSpan* b = GetAt(here);
        if (!IsCornerArc(a) || !IsCornerArc(b))
            continue;
        if (a->StartPoint3D().IsCoincident(b->EndPoint3D(), m_tolerance)) {
            // The two arcs make a loop back to where the first began: both go.
            const POSITION after = here->next ? here->next : m_spans.GetHeadPosition();
            if (after == apos || after == here) {
                DeleteAllSpans();
                return;
            }
            GetAt(after)->SetStartPoint3D(a->StartPoint3D());
            m_spans.RemoveAt(apos);
            m_spans.RemoveAt(here);
            delete a;
            delete b;
            continue;
        }
        const vdArcSpan* arcA = static_cast<const vdArcSpan*>(a);
        const vdArcSpan* arcB = static_cast<const vdArcSpan*>(b);
        gePoint3 ca;
        gePoint3 cb;
        const double ra = arcA->RadiusAndCentre(&ca);
        const double rb = arcB->RadiusAndCentre(&cb);
        double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
        if (!IntersectCircles(ca.x, ca.y, ra, cb.x, cb.y, rb, &x1, &y1, &x2, &y2))
            continue;
        const double z = b->EndPoint3D().z;
        const gePoint3 p1(x1, y1, z);
        const gePoint3 p2(x2, y2, z);
        const gePoint3 m = MidPoint(a->StartPoint3D(), b->EndPoint3D());
        const gePoint3 x = DistBetweenPointsSq(p2, m) < DistBetweenPointsSq(p1, m) ? p2 : p1;
        std::unique_ptr<vdArcSpan> na(vdEdit::ArcAbout(a->StartPoint3D(), x, ca.XY(), arcA->Bulge() > 0.0, a->Type()));
        std::unique_ptr<vdArcSpan> nb(vdEdit::ArcAbout(x, b->EndPoint3D(), cb.XY(), arcB->Bulge() > 0.0, b->Type()));
        if (!na || !nb)
            continue;
        m_spans.SetAt(apos, na.release());
        m_spans.SetAt(here, nb.release());
        delete a;
        delete b;
    }
    InvalidateBoundingBox();
}

bool vdContour::SplitArcByChord(POSITION pos, const gePoint3& px, const gePoint3& py)
{
    const vdArcSpan* arc = AsArc(GetAt(pos));
    if (!arc)
        return false;
    gePoint3 c;
    arc->RadiusAndCentre(&c);
    if (!arc->IsPointInSweep(px, c) || !arc->IsPointInSweep(py, c) || px.IsCoincident(py, m_tolerance))
        return false;
    const gePoint3 s = arc->StartPoint3D();
    const gePoint3 e = arc->EndPoint3D();
    gePoint3 x = px;
    gePoint3 y = py;
    if (DistBetweenPointsSq(y, s) < DistBetweenPointsSq(x, s))
        std::swap(x, y);
    const bool anticlockwise = arc->Bulge() > 0.0;
    const int32_t type = arc->Type();
    std::unique_ptr<vdSpan> first;
    std::unique_ptr<vdSpan> last;
    const bool startAtX = s.IsCoincident(x, m_tolerance);
    const bool endAtY = y.IsCoincident(e, m_tolerance);
    if (!startAtX) {
        first.reset(vdEdit::ArcAbout(s, x, c.XY(), anticlockwise, type));
        if (!first)
            return false;
    }
    std::unique_ptr<vdSpan> chord(new (std::nothrow) vdLineSpan(startAtX ? s : x, endAtY ? e : y, NormalLine));
    if (!chord)
        return false;
    if (!endAtY) {
        last.reset(vdEdit::ArcAbout(y, e, c.XY(), anticlockwise, type));
        if (!last)
            return false;
    }
    POSITION at = pos;
    if (first)
        at = m_spans.InsertAfter(at, first.release());
    at = m_spans.InsertAfter(at, chord.release());
    if (last)
        m_spans.InsertAfter(at, last.release());
    return true;
}

void vdContour::CutCrossingCornerArcs()
{
    if (!IsClosed())
        return;
    for (POSITION pa = m_spans.GetHeadPosition(); pa;) {
        vdSpan* a = GetAt(pa);
        if (!IsCornerArc(a)) {
            pa = pa->next;
            continue;
        }
        const vdArcSpan* arcA = static_cast<const vdArcSpan*>(a);
        gePoint3 ca;
        const double ra = arcA->RadiusAndCentre(&ca);
        const double z = a->EndPoint3D().z;
        bool splitA = false;
        for (POSITION pb = pa->next; pb; pb = pb->next) {
            vdSpan* b = GetAt(pb);
            if (!IsCornerArc(b))
                continue;
            gePoint3 cb;
            const double rb = static_cast<const vdArcSpan*>(b)->RadiusAndCentre(&cb);
            double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
            if (!IntersectCircles(ca.x, ca.y, ra, cb.x, cb.y, rb, &x1, &y1, &x2, &y2))
                continue;
            const gePoint3 x(x1, y1, z);
            const gePoint3 y(x2, y2, z);
            if (x.IsCoincident(y, m_tolerance))
                continue; // touching circles: no chord
            splitA = SplitArcByChord(pa, x, y);
            const bool splitB = SplitArcByChord(pb, x, y);
            if (splitB) {
                m_spans.RemoveAt(pb);
                delete b;
            }
            if (splitA || splitB)
                break;
        }
        const POSITION next = pa->next;
        if (splitA) {
            m_spans.RemoveAt(pa);
            delete a;
        }
        pa = next;
    }
    InvalidateBoundingBox();
}

void vdContour::SplitCornerArcs()
{
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        pos = pos->next;
        vdSpan* s = GetAt(here);
        if (!IsCornerArc(s))
            continue;
        vdSpan* a = nullptr;
        vdSpan* b = nullptr;
        // The halves of an arc split at its middle are arcs about its centre in its direction, of its type
        // without the flag.
        if (!s->SplitAtParameter(0.5, &a, &b) || !a || !b) {
            delete a;
            delete b;
            s->SetTypeInteger(s->TypeInteger() & ~vdCornerArcFlag);
            continue;
        }
        m_spans.SetAt(here, a);
        m_spans.InsertAfter(here, b);
        delete s;
    }
    InvalidateBoundingBox();
}

// --- the whole clean-up ---------------------------------------------------------------------------------------------

bool vdContour::CleanUpOffsetCorners(double r)
{
    if (!RemoveLinkExcursions(r))
        return false;
    ExtendShortOutLinks(r);
    ExtendShortBackLinks(r);
    if (IsEmpty() || IsOnlyLinks())
        return false;
    int merged = 0;
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        const vdSpan* a = GetAt(pos);
        if (!IsBackLink(a)) {
            pos = pos->next;
            continue;
        }
        const bool wraps = !pos->next;
        const POSITION bpos = wraps ? m_spans.GetHeadPosition() : pos->next;
        if (bpos == pos)
            break;
        const vdSpan* b = GetAt(bpos);
        if (!IsOutLink(b)) {
            pos = pos->next;
            continue;
        }
        // After the last pair of the list the walk would start again at the head: it ends there.
        const bool lastPair = wraps || !bpos->next;
        if (a->StartPoint3D().IsCoincident(b->EndPoint3D(), m_tolerance)) {
            const POSITION next = DeleteLinkPairAt(pos, bpos);
            if (lastPair || !next)
                break;
            pos = next;
        } else {
            const POSITION at = MergeLinkPairAt(pos, bpos);
            ++merged;
            if (lastPair || !at)
                break;
            pos = at == bpos ? at->next : at;
        }
    }
    if (merged >= 2) {
        JoinCornerArcs();
        CutCrossingCornerArcs();
    }
    SplitCornerArcs();
    InvalidateBoundingBox();
    RemoveShortSpans(0.00001);
    return !IsEmpty();
}

int vdContour::RemoveShortSpans(double minLength)
{
    if (IsSinglePoint())
        return 0;
    const bool closed = IsClosed();
    const double minSq = minLength * minLength;
    int removed = 0;
    for (;;) {
        int pass = 0;
        vdSpan* prev = closed ? GetLastSpan() : nullptr;
        for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
            const POSITION here = pos;
            vdSpan* s = GetNext(pos);
            if (!(DistBetweenPointsSq(s->StartPoint3D(), s->EndPoint3D()) < minSq)) {
                prev = s;
                continue;
            }
            vdSpan* next = pos ? GetAt(pos) : (closed ? GetFirstSpan() : nullptr);
            vdSpan* before = prev == s ? nullptr : prev;
            if (next == s)
                next = nullptr;
            if (before && next) {
                gePoint3 m = MidPoint(s->StartPoint3D(), s->EndPoint3D());
                const bool beforeArc = before->IsArcType();
                const bool nextArc = next->IsArcType();
                if (beforeArc != nextArc)
                    m.z = beforeArc ? before->EndPoint3D().z : next->EndPoint3D().z;
                before->SetEndPoint3D(m);
                next->SetStartPoint3D(m);
            } else if (before) {
                before->SetEndPoint3D(s->EndPoint3D());
            } else if (next) {
                next->SetStartPoint3D(s->StartPoint3D());
            }
            m_spans.RemoveAt(here);
            delete s;
            ++pass;
        }
        removed += pass;
        if (pass == 0 || Count() <= 1)
            break;
    }
    InvalidateBoundingBox();
    return removed;
}

bool vdContour::MakeOffsetsSquare(double offset, bool sameTurn, double maxExtension)
{
    if (IsEmpty() || offset == 0.0 || !(maxExtension > 0.0))
        return false;
    const bool anticlockwise = !(GetSignedArea() < 0.0);
    const bool closed = IsClosed();
    int replaced = 0;
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        vdSpan* s = GetNext(pos);
        const vdArcSpan* arc = AsArc(s);
        if (!arc)
            continue;
        const bool turnsWith = anticlockwise ? arc->Bulge() > 0.0 : !(arc->Bulge() > 0.0);
        if (turnsWith != sameTurn)
            continue;
        double rho = 0.0;
        gePoint3 o;
        const double theta = arc->CalculateArcAngleInRadians(&rho, &o);
        const double half = std::cos(theta / 2.0);
        if (!(std::fabs(rho - offset) < m_tolerance) || half == 0.0)
            continue;
        const double d = std::fabs(rho / half);
        if (!(d < maxExtension + rho))
            continue;
        geVector2 toStart = s->StartPoint2D() - o.XY();
        geVector2 toEnd = s->EndPoint2D() - o.XY();
        toStart.Normalize();
        toEnd.Normalize();
        geVector2 u = toStart + toEnd;
        if (!(u.LengthSq() > 0.0))
            continue;
        u.Normalize();
        const gePoint2 k = o.XY() + d * u;
        vdSpan* prev = nullptr;
        vdSpan* next = nullptr;
        NeighboursOf(here, closed, &prev, &next);
        bool extend = false;
        if (prev && next && prev != next && prev != s && next != s && prev->IsLineType() && next->IsLineType()) {
            const double into = AngleCCWBetween(k - prev->EndPoint2D(), prev->EndVector(true));
            const double outOf = AngleCCWBetween(next->StartPoint2D() - k, next->StartVector(true));
            extend = std::fabs(into - gePi) < kSquareAngleTolerance && std::fabs(outOf - gePi) < kSquareAngleTolerance;
        }
        if (extend) {
            prev->SetEndPoint2D(k);
            next->SetStartPoint2D(k);
        } else {
            const gePoint3 k3(k, s->StartPoint3D().z);
            std::unique_ptr<vdSpan> l1(new (std::nothrow) vdLineSpan(s->StartPoint3D(), k3, NormalLine));
            std::unique_ptr<vdSpan> l2(new (std::nothrow) vdLineSpan(k3, s->EndPoint3D(), NormalLine));
            if (!l1 || !l2)
                continue;
            const POSITION at = m_spans.InsertAfter(here, l1.release());
            m_spans.InsertAfter(at, l2.release());
        }
        m_spans.RemoveAt(here);
        delete s;
        ++replaced;
    }
    if (replaced == 0)
        return false;
    InvalidateBoundingBox();
    return true;
}
