// The operations that change an existing contour: taking spans out and putting them in, reversing, choosing the
// start of a closed contour, splitting, closing, changing z, transforming by a 2D matrix, replacing curves by
// lines, and connecting an inner closed contour into an outer one with a pair of link lines.
//
// Positions handed in from outside are checked against the list (a walk that never reads the position itself,
// so a stale one is harmless); the loops inside the contour work on positions they took from the list and
// stay linear.

#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourEditHelpers.h"
#include "geometry/vdLineSpan.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

// The side lengths of the equilateral test triangle of Transform (side 100).
constexpr double kTriangleHeight = 86.60254037844386;
// Two squared side lengths of the mapped triangle that differ by more than this part of the largest one mean
// a transform that does not keep shapes. The test is relative: an absolute bound would see the rounding noise
// of a large uniform scale (25.4 from inches to millimetres, say) as a shear and lose every arc.
constexpr double kSimilarityTolerance = 1e-9;

// Walks the spans setting new heights: the first span keeps its start in x and y, every later span starts
// exactly at the previous span's new end, and a contour that was closed is closed again.
template <class NewZ> void ChangeHeights(vdContour& c, NewZ newZ)
{
    const bool wasClosed = c.IsClosed();
    bool first = true;
    gePoint3 previousEnd;
    for (POSITION pos = c.GetHeadPosition(); pos;) {
        vdSpan* s = vdContour::GetNext(pos);
        gePoint3 a = s->StartPoint3D();
        gePoint3 b = s->EndPoint3D();
        if (first)
            a.z = newZ(a.z);
        else
            a = previousEnd;
        b.z = newZ(b.z);
        s->SetStartPoint3D(a);
        s->SetEndPoint3D(b);
        previousEnd = b;
        first = false;
    }
    if (wasClosed)
        c.Close(0.0);
}

} // namespace

// --- positions -----------------------------------------------------------------------------------------------

bool vdContour::HasPosition(POSITION pos) const
{
    if (!pos)
        return false;
    if (pos == m_spans.GetHeadPosition() || pos == m_spans.GetTailPosition())
        return true;
    for (POSITION p = m_spans.GetHeadPosition(); p; p = p->next)
        if (p == pos)
            return true;
    return false;
}

void vdContour::NeighboursOf(POSITION pos, bool closed, vdSpan** prev, vdSpan** next) const
{
    vdSpan* p = nullptr;
    vdSpan* n = nullptr;
    if (pos->prev)
        p = GetAt(pos->prev);
    else if (closed)
        p = GetLastSpan();
    if (pos->next)
        n = GetAt(pos->next);
    else if (closed)
        n = GetFirstSpan();
    if (prev)
        *prev = p;
    if (next)
        *next = n;
}

void vdContour::RotateToStart(POSITION pos)
{
    // Each step takes the head's node off and puts it back at the tail; the node is reused, so the positions
    // of the spans stay theirs.
    while (m_spans.GetHeadPosition() != pos)
        m_spans.AddTail(m_spans.RemoveHead());
}

// --- taking spans out and putting them in ---------------------------------------------------------------------

vdSpan* vdContour::RemoveHead()
{
    vdSpan* s = m_spans.RemoveHead();
    if (s)
        InvalidateBoundingBox();
    return s;
}

vdSpan* vdContour::RemoveTail()
{
    vdSpan* s = m_spans.RemoveTail();
    if (s)
        InvalidateBoundingBox();
    return s;
}

vdSpan* vdContour::RemoveAt(POSITION pos)
{
    if (!HasPosition(pos))
        return nullptr;
    vdSpan* s = m_spans.RemoveAt(pos);
    InvalidateBoundingBox();
    return s;
}

bool vdContour::DeleteHead()
{
    vdSpan* s = RemoveHead();
    delete s;
    return s != nullptr;
}

bool vdContour::DeleteTail()
{
    vdSpan* s = RemoveTail();
    delete s;
    return s != nullptr;
}

void vdContour::DeleteSpanRange(const vdSpan* first, const vdSpan* last)
{
    POSITION pos = first ? m_spans.Find(first) : nullptr;
    while (pos) {
        POSITION here = pos;
        vdSpan* s = GetNext(pos);
        m_spans.RemoveAt(here);
        delete s;
        if (s == last)
            break;
    }
    InvalidateBoundingBox();
}

bool vdContour::SetAt(POSITION pos, vdSpan* s)
{
    if (!s || !pos)
        return false;
    bool found = false;
    for (POSITION p = m_spans.GetHeadPosition(); p; p = p->next) {
        if (p == pos)
            found = true;
        else if (GetAt(p) == s)
            return false; // the span would be in the list twice
    }
    if (!found)
        return false;
    m_spans.SetAt(pos, s);
    InvalidateBoundingBox();
    return true;
}

bool vdContour::ReplaceSpan(const vdSpan* old, vdSpan* replacement)
{
    if (!old || !replacement)
        return false;
    POSITION at = nullptr;
    for (POSITION p = m_spans.GetHeadPosition(); p; p = p->next) {
        const vdSpan* s = GetAt(p);
        if (s == old && !at)
            at = p;
        else if (s == replacement)
            return false;
    }
    if (!at)
        return false;
    m_spans.SetAt(at, replacement);
    InvalidateBoundingBox();
    return true;
}

bool vdContour::InsertBefore(POSITION pos, vdSpan* s)
{
    if (!pos || !s || m_spans.Find(s) || !HasPosition(pos))
        return false;
    m_spans.InsertBefore(pos, s);
    // A span put in changes the shape: the derived values are computed again.
    InvalidateBoundingBox();
    return true;
}

bool vdContour::InsertAfter(POSITION pos, vdSpan* s)
{
    if (!pos || !s || m_spans.Find(s) || !HasPosition(pos))
        return false;
    m_spans.InsertAfter(pos, s);
    InvalidateBoundingBox();
    return true;
}

bool vdContour::GetNeighbours(POSITION pos, vdSpan** prev, vdSpan** next) const
{
    if (prev)
        *prev = nullptr;
    if (next)
        *next = nullptr;
    if (!HasPosition(pos))
        return false;
    vdSpan* p = nullptr;
    vdSpan* n = nullptr;
    NeighboursOf(pos, IsClosed(), &p, &n);
    if (prev)
        *prev = p;
    if (next)
        *next = n;
    return p && n && p != n;
}

// --- order and start --------------------------------------------------------------------------------------------

bool vdContour::Reverse()
{
    if (IsEmpty())
        return true;
    for (POSITION pos = m_spans.GetHeadPosition(); pos;)
        if (!GetNext(pos)->Reverse())
            return false;
    POSITION a = m_spans.GetHeadPosition();
    POSITION b = m_spans.GetTailPosition();
    for (size_t i = 0, n = m_spans.GetCount() / 2; i < n; ++i) {
        vdSpan* t = GetAt(a);
        m_spans.SetAt(a, GetAt(b));
        m_spans.SetAt(b, t);
        a = a->next;
        b = b->prev;
    }
    // The same outline run the other way: only the sign of the area changes.
    m_signedArea = -m_signedArea;
    return true;
}

bool vdContour::SetStartSpan(const vdSpan* s)
{
    if (!s || !IsClosed())
        return false;
    const POSITION pos = m_spans.Find(s);
    if (!pos)
        return false;
    RotateToStart(pos);
    return true;
}

bool vdContour::ReorderStartPoint(const gePoint2& p)
{
    if (IsEmpty() || !IsClosed())
        return false;
    const vdSpan* best = nullptr;
    double bestDist = 1e16;
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        const vdSpan* s = GetNext(pos);
        const double d = DistBetweenPointsSq(s->StartPoint2D(), p);
        if (d < bestDist) {
            bestDist = d;
            best = s;
        }
    }
    return best ? SetStartSpan(best) : false;
}

bool vdContour::ReorderStartPoint(int spanIndex, double t)
{
    if (spanIndex < 0 || spanIndex >= Count())
        return false;
    SplitSpanAt(GetSpan(spanIndex), t, true);
    return true;
}

bool vdContour::ReorderStartPointNearestTo(const vdContour* other)
{
    if (!other || IsEmpty() || other->IsEmpty())
        return false;
    double best = 99999999999.999;
    gePoint2 target;
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        const gePoint2 a = GetNext(pos)->StartPoint2D();
        for (POSITION q = other->m_spans.GetHeadPosition(); q;) {
            const gePoint2 b = GetNext(q)->StartPoint2D();
            const double d = DistBetweenPointsSq(a, b);
            if (d < best) {
                best = d;
                target = b;
            }
        }
    }
    if (target.IsInvalid())
        return false;
    return ReorderStartPoint(target);
}

bool vdContour::SetStartAtLowestZ()
{
    if (IsEmpty() || !IsClosed())
        return false;
    const vdSpan* best = GetFirstSpan();
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        const vdSpan* s = GetNext(pos);
        if (s->StartPoint3D().z < best->StartPoint3D().z)
            best = s;
    }
    return SetStartSpan(best);
}

// --- splitting and closing --------------------------------------------------------------------------------------

bool vdContour::SplitSpanAt(vdSpan* s, double t, bool makeStart, vdSpan** first, vdSpan** second)
{
    if (first)
        *first = nullptr;
    if (second)
        *second = nullptr;
    if (!s)
        return false;
    if (!(t > 0.0 && t < 1.0)) {
        if (!makeStart || !IsClosed())
            return false;
        if (t <= 0.0) {
            const bool wasFirst = GetFirstSpan() == s;
            if (!SetStartSpan(s))
                return false;
            return !wasFirst;
        }
        if (t >= 1.0) {
            const POSITION pos = m_spans.Find(s);
            if (!pos)
                return false;
            RotateToStart(pos->next ? pos->next : m_spans.GetHeadPosition());
            return true;
        }
        return false; // not a number
    }
    const POSITION pos = m_spans.Find(s);
    if (!pos)
        return false;
    vdSpan* a = nullptr;
    vdSpan* b = nullptr;
    if (!s->SplitAtParameter(t, &a, &b) || !a || !b) {
        delete a;
        delete b;
        return false;
    }
    try {
        m_spans.InsertAfter(pos, b);
    } catch (...) {
        delete a;
        delete b;
        return false;
    }
    m_spans.SetAt(pos, a);
    delete s;
    if (first)
        *first = a;
    if (second)
        *second = b;
    if (makeStart && IsClosed()) {
        RotateToStart(pos->next);
        // The outline is the same, but the new node is a snap point.
        m_snapPoints.Invalidate();
        return true;
    }
    InvalidateBoundingBox();
    return true;
}

bool vdContour::SplitLineSpanAt(POSITION pos, double t)
{
    if (!(t > 0.0 && t < 1.0) || !HasPosition(pos))
        return false;
    vdSpan* s = GetAt(pos);
    if (!s->IsLineType())
        return false;
    const gePoint3 m = ParameterPoint(s->StartPoint3D(), s->EndPoint3D(), t);
    auto* second = new (std::nothrow) vdLineSpan(m, s->EndPoint3D(), NormalLine);
    if (!second)
        return false;
    m_spans.InsertAfter(pos, second);
    s->SetEndPoint3D(m);
    // The outline is unchanged; the new node is a snap point.
    m_snapPoints.Invalidate();
    return true;
}

vdContour* vdContour::SplitAtSpan(vdSpan* s, bool deleteIt)
{
    POSITION pos = s ? m_spans.Find(s) : nullptr;
    if (!pos)
        return nullptr;
    auto part = std::make_unique<vdContour>(m_tag, m_tolerance);
    {
        const POSITION here = pos;
        GetNext(pos);
        m_spans.RemoveAt(here);
        if (deleteIt)
            delete s;
        else
            part->m_spans.AddTail(s);
    }
    while (pos) {
        const POSITION here = pos;
        vdSpan* span = GetNext(pos);
        m_spans.RemoveAt(here);
        // The spans of a contour are joined, so each continues the part; one that does not (a contour built
        // without the checks) is kept all the same rather than lost.
        if (!part->AppendSpan(span))
            part->m_spans.AddTail(span);
    }
    InvalidateBoundingBox();
    if (part->IsEmpty())
        return nullptr;
    part->InvalidateBoundingBox();
    part->m_uuid = m_uuid;
    return part.release();
}

bool vdContour::Close(double tol)
{
    if (Count() < 2)
        return false;
    if (!(tol > 0.0))
        tol = m_tolerance;
    vdSpan* first = GetFirstSpan();
    vdSpan* last = GetLastSpan();
    const gePoint3 a = first->StartPoint3D();
    const gePoint3 b = last->EndPoint3D();
    if (!a.IsCoincident(b, tol))
        return false;
    if (a.x != b.x || a.y != b.y || a.z != b.z) {
        const gePoint3 m = MidPoint(a, b);
        first->SetStartPoint3D(m);
        last->SetEndPoint3D(m);
        InvalidateBoundingBox();
    }
    m_forcedOpen = false;
    return true;
}

void vdContour::SetZHeight(double z)
{
    ChangeHeights(*this, [z](double) { return z; });
}

void vdContour::OffsetInZ(double dz)
{
    ChangeHeights(*this, [dz](double old) { return old + dz; });
}

void vdContour::ScaleZ(double factor)
{
    ChangeHeights(*this, [factor](double old) { return old * factor; });
}

// --- geometry -----------------------------------------------------------------------------------------------

bool vdContour::Transform(const geMatrix3& m)
{
    for (int r = 0; r < 2; ++r)
        if (!std::isfinite(m[r].x) || !std::isfinite(m[r].y) || !std::isfinite(m[r].z))
            return false;
    // The equilateral triangle (0, 0), (100, 0), (50, 86.6...) through the linear part of m (the translation
    // moves every corner alike and changes no side).
    const double ax = m[0].x * 100.0;
    const double ay = m[1].x * 100.0;
    const double bx = m[0].x * 50.0 + m[0].y * kTriangleHeight;
    const double by = m[1].x * 50.0 + m[1].y * kTriangleHeight;
    const double s01 = ax * ax + ay * ay;
    const double s02 = bx * bx + by * by;
    const double s12 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
    const double largest = std::max(s01, std::max(s02, s12));
    const double spread = std::max(std::fabs(s01 - s02), std::max(std::fabs(s01 - s12), std::fabs(s02 - s12)));
    if (spread > kSimilarityTolerance * largest) {
        // Shears and unequal scales make ellipses of circles; a Bezier's control points transform exactly.
        ConvertArcsToBeziers();
    } else {
        // The signed area of the mapped triangle, its first corner at the origin.
        const double area = (ay) * (0.0 - ax) / 2.0 + (ay + by) * (ax - bx) / 2.0 + (by) * (bx - 0.0) / 2.0;
        if (area < 0.0)
            NegateArcBulges();
    }
    bool ok = true;
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        if (!GetNext(pos)->Transform(m)) {
            ok = false;
            break;
        }
    }
    InvalidateBoundingBox();
    return ok;
}

bool vdContour::Smash(double tol, bool keepArcs)
{
    if (!(tol > 0.0))
        tol = m_tolerance;
    bool ok = true;
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        const vdSpan* s = GetNext(pos);
        if (s->IsBezierType() || (!keepArcs && s->IsArcType())) {
            if (!SmashAt(here, tol)) {
                ok = false;
                break;
            }
        }
    }
    InvalidateBoundingBox();
    return ok;
}

bool vdContour::SmashSpanAt(POSITION pos, double tol)
{
    if (!HasPosition(pos))
        return false;
    if (!(tol > 0.0))
        tol = m_tolerance;
    if (GetAt(pos)->Type() == NormalLine)
        return true;
    // Lines made before a failure stay in front of the span: the shape changed either way.
    const bool ok = SmashAt(pos, tol);
    InvalidateBoundingBox();
    return ok;
}

bool vdContour::SmashAt(POSITION pos, double tol)
{
    vdSpan* s = GetAt(pos);
    if (s->Type() == NormalLine)
        return true;
    std::vector<gePoint2> points;
    if (!vdEdit::SpanPolygon(s, tol, points) || points.size() < 2)
        return false;
    const std::vector<double> z = vdEdit::PolygonHeights(points, s->StartPoint3D().z, s->EndPoint3D().z);
    for (size_t i = 1; i < points.size(); ++i) {
        auto* line =
            new (std::nothrow) vdLineSpan(gePoint3(points[i - 1], z[i - 1]), gePoint3(points[i], z[i]), NormalLine);
        if (!line)
            return false;
        try {
            m_spans.InsertBefore(pos, line);
        } catch (...) {
            delete line;
            return false;
        }
    }
    m_spans.RemoveAt(pos);
    delete s;
    return true;
}

vdBezierSpan* ArcSpanToBezierSpan(const vdArcSpan* a)
{
    if (!a)
        return nullptr;
    const gePoint3 s = a->StartPoint3D();
    const gePoint3 e = a->EndPoint3D();
    const gePoint2 s2 = s.XY();
    const gePoint2 e2 = e.XY();
    const geVector2 chord = e2 - s2;
    const gePoint2 flat1 = s2 + 0.3 * chord;
    const gePoint2 flat2 = s2 + 0.6 * chord;
    if (std::fabs(a->Bulge()) < 1e-6)
        return new (std::nothrow) vdBezierSpan(s, e, flat1, flat2);
    // The cubic through the arc's mid point with the arc's end tangents: B(1/2) = (S + 3 C1 + 3 C2 + E) / 8
    // with C1 = S + k ts and C2 = E + k te gives k from one coordinate of the mid point. The coordinate is the
    // one across the chord, where ts + te is largest.
    const gePoint2 m = a->PointAtParameter(0.5, 1e-6);
    const geVector2 ts = a->StartVector(false);
    const geVector2 te = -a->EndVector(false);
    const bool useX = std::fabs(s.y - e.y) > std::fabs(s.x - e.x);
    const double num = useX ? 8.0 * m.x - 4.0 * s.x - 4.0 * e.x : 8.0 * m.y - 4.0 * s.y - 4.0 * e.y;
    const double den = useX ? 3.0 * ts.x + 3.0 * te.x : 3.0 * ts.y + 3.0 * te.y;
    const double k = num / den;
    if (!std::isfinite(k) || ts.IsInvalid() || te.IsInvalid())
        return new (std::nothrow) vdBezierSpan(s, e, flat1, flat2);
    return new (std::nothrow) vdBezierSpan(s, e, s2 + k * ts, e2 + k * te);
}

bool vdContour::ConvertArcsToBeziers()
{
    bool ok = true;
    for (POSITION pos = m_spans.GetHeadPosition(); pos; pos = pos->next) {
        vdSpan* s = GetAt(pos);
        if (!s->IsArcType())
            continue;
        const vdArcSpan* arc = fwDynamicCast<vdArcSpan>(s);
        vdBezierSpan* b = arc ? ArcSpanToBezierSpan(arc) : nullptr;
        if (!b) {
            ok = false;
            break;
        }
        m_spans.SetAt(pos, b);
        delete s;
    }
    InvalidateBoundingBox();
    return ok;
}

void vdContour::NegateArcBulges()
{
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        vdSpan* s = GetNext(pos);
        if (!s->IsArcType())
            continue;
        if (auto* arc = fwDynamicCast<vdArcSpan>(s))
            arc->SetBulge(-arc->Bulge());
    }
    InvalidateBoundingBox();
}

bool vdContour::ConnectTo(vdContour* other, double tol, bool searchAllStarts)
{
    if (!other || other == this || IsEmpty() || other->IsEmpty() || !other->IsClosed() || other->IsSinglePoint())
        return false;
    const double tolSq = tol > 0.0 ? tol * tol : 0.0;
    double best = 99999999999.999;
    POSITION from = nullptr;
    const vdSpan* to = nullptr;
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        const gePoint2 a = GetNext(pos)->StartPoint2D();
        bool close = false;
        for (POSITION q = other->m_spans.GetHeadPosition(); q;) {
            const vdSpan* o = GetNext(q);
            const double d = DistBetweenPointsSq(a, o->StartPoint2D());
            if (d < best) {
                best = d;
                from = here;
                to = o;
                if (d < tolSq) {
                    close = true;
                    break;
                }
            }
        }
        if (close || !searchAllStarts)
            break;
    }
    if (!from || !other->SetStartSpan(to))
        return false;
    const gePoint3 bs = GetAt(from)->StartPoint3D();
    const gePoint3 os = other->StartPoint3D();
    std::unique_ptr<vdLineSpan> out(new (std::nothrow) vdLineSpan(bs, os, LinkOutLine));
    std::unique_ptr<vdLineSpan> back(new (std::nothrow) vdLineSpan(os, bs, LinkBackLine));
    if (!out || !back)
        return false;
    m_spans.InsertBefore(from, out.release());
    while (vdSpan* s = other->m_spans.RemoveHead())
        m_spans.InsertBefore(from, s);
    m_spans.InsertBefore(from, back.release());
    delete other;
    // A whole contour came in: the derived values are computed again.
    InvalidateBoundingBox();
    return true;
}
