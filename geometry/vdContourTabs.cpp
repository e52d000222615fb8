// Holding tabs: stretches of a contour turned into tab lines, and the heights given to every run of them.

#include "geometry/vdContour.h"
#include "geometry/vdContourCarriage.h"
#include "geometry/vdTabLineSpan.h"

#include <algorithm>
#include <cfloat>
#include <memory>
#include <new>
#include <vector>

namespace {

// The height of a triangular tab, as a fraction of its thickness, at the fraction t of its length: rising from
// 0 at the start to 1 at the middle and falling back to 0 at the end.
double TabRamp(double t)
{
    if (t < 0.0 || t > 1.0)
        return 0.0;
    if (t <= 0.5)
        return 2.0 * t;
    return 1.0 - (t - 0.5) * 2.0;
}

vdTabLineSpan* AsTab(vdSpan* s)
{
    return s && s->Type() == TabLine ? fwDynamicCast<vdTabLineSpan>(s) : nullptr;
}

} // namespace

bool vdContour::CreateTab(const gePoint2& p, double length, double thickness, bool /*ramp*/, double maxDistance)
{
    if (IsEmpty() || p.x == DBL_MAX || p.y == DBL_MAX || !(length > 0.0) || !(thickness > 0.0))
        return false;
    const double total = Length();

    const vdContourCarriage centre(this, p);
    const gePoint2 at = centre.Position(this);
    if (at.IsInvalid() || DistBetweenPointsSq(at, p) > maxDistance * maxDistance)
        return false;

    const double half = std::min(length, 0.9 * total) * 0.5;
    vdContourCarriage back(centre);
    vdContourCarriage ahead(centre);
    if (!back.Move(this, -half) || !ahead.Move(this, half) || back.SpanIndex() < 0 || ahead.SpanIndex() < 0)
        return false;

    vdSpan* s1 = GetSpan(back.SpanIndex());
    vdSpan* s2 = GetSpan(ahead.SpanIndex());
    double t1 = back.SpanParameter();
    double t2 = ahead.SpanParameter();
    if (!s1 || !s2)
        return false;

    const bool closed = IsClosed() && !IsSinglePoint();
    if (s1 == s2) {
        if (!(closed && t1 > t2))
            return CreateTabOnSpan(s1, std::min(t1, t2), std::max(t1, t2), thickness);
        // The stretch runs from t1 forward around the whole contour back into the same span up to t2: the
        // span is cut at t1 so that the stretch starts on its second part and ends on its first.
        vdSpan* before = nullptr;
        vdSpan* after = nullptr;
        if (!SplitSpanAt(s1, t1, false, &before, &after))
            return false;
        s1 = after;
        t1 = 0.0;
        s2 = before;
        t2 = t2 / back.SpanParameter();
    }

    // The spans of the stretch in the order of travel, taken before any of them is changed: splitting or
    // converting one span leaves the others where they are.
    std::vector<vdSpan*> stretch;
    POSITION pos = m_spans.Find(s1);
    const int limit = 2 * Count();
    bool reached = false;
    for (int step = 0; pos && step < limit; ++step) {
        vdSpan* s = closed ? GetNextCircular(pos) : GetNext(pos);
        stretch.push_back(s);
        if (s == s2 && step > 0) {
            reached = true;
            break;
        }
    }

    for (size_t i = 0; i < stretch.size(); ++i) {
        vdSpan* s = stretch[i];
        const bool last = reached && i + 1 == stretch.size();
        bool ok = false;
        if (i == 0)
            ok = CreateTabOnSpan(s, t1, 1.0, thickness);
        else if (last)
            ok = CreateTabOnSpan(s, 0.0, t2, thickness);
        else
            ok = CreateTabOnSpan(s, 0.0, 1.0, thickness);
        if (!ok)
            return false;
    }
    return reached;
}

bool vdContour::CreateTabOnSpan(vdSpan* s, double t0, double t1, double thickness)
{
    if (!s)
        return false;
    const double len = s->GetLength(m_tolerance);
    const double f = t1 - t0;
    if (len * f < 0.001 && f < 0.01)
        return true; // too small to be worth a tab
    if (f > 0.99)
        return ConvertSpanToTabLines(s, thickness);
    if (!m_spans.Find(s))
        return false;

    vdSpan* first = nullptr;
    vdSpan* second = nullptr;
    vdSpan* cut = nullptr;
    if (t0 <= 0.0001) {
        if (!SplitSpanAt(s, t1, false, &first, &second))
            return false;
        cut = first;
    } else if (t1 > 0.9999) {
        if (!SplitSpanAt(s, t0, false, &first, &second))
            return false;
        cut = second;
    } else {
        if (!SplitSpanAt(s, t0, false, &first, &second))
            return false;
        vdSpan* rest = second;
        if (!SplitSpanAt(rest, (t1 - t0) / (1.0 - t0), false, &first, &second))
            return false;
        cut = first;
    }
    return ConvertSpanToTabLines(cut, thickness);
}

bool vdContour::ConvertSpanToTabLines(vdSpan* s, double thickness)
{
    if (!s)
        return false;
    if (AsTab(s))
        return true;
    // A line of any kind, including one that carries the tab code without being a tab line.
    if (s->IsLineType()) {
        auto* tab = new (std::nothrow) vdTabLineSpan(s->StartPoint3D(), s->EndPoint3D(), thickness);
        if (!tab)
            return false;
        if (!ReplaceSpan(s, tab)) {
            delete tab;
            return false;
        }
        delete s;
        return true;
    }

    std::vector<gePoint2> points;
    s->GetPolygonPoints(points, m_tolerance, true);
    const POSITION pos = m_spans.Find(s);
    if (points.size() < 2 || !pos)
        return false;
    const double z = s->StartPoint3D().z;
    for (size_t i = 1; i < points.size(); ++i) {
        auto* tab = new (std::nothrow) vdTabLineSpan(gePoint3(points[i - 1], z), gePoint3(points[i], z), thickness);
        if (!tab)
            return false;
        m_spans.InsertBefore(pos, tab);
    }
    m_spans.RemoveAt(pos);
    delete s;
    // The outline is the same within the tolerance, but its nodes are new.
    InvalidateBoundingBox();
    return true;
}

bool vdContour::AddZMovesToTabs(bool ramp)
{
    if (IsEmpty())
        return true;

    // The runs, as the positions of their first and last spans, found before any of them is shaped (shaping
    // inserts spans beside its own run and keeps the positions of the others).
    std::vector<std::pair<POSITION, POSITION>> runs;
    POSITION runFirst = nullptr;
    POSITION runLast = nullptr;
    auto visit = [&](POSITION p) {
        if (AsTab(GetAt(p))) {
            if (!runFirst)
                runFirst = p;
            runLast = p;
        } else if (runFirst) {
            runs.emplace_back(runFirst, runLast);
            runFirst = runLast = nullptr;
        }
    };
    if (IsClosed()) {
        POSITION plain = nullptr;
        for (POSITION p = m_spans.GetHeadPosition(); p && !plain; p = p->next)
            if (!AsTab(GetAt(p)))
                plain = p;
        if (!plain)
            return true; // tab lines all round: nothing to rise from
        // From the span after the first plain one once around, ending on that plain span, so that a run across
        // the end of the list is found whole.
        POSITION p = plain->next ? plain->next : m_spans.GetHeadPosition();
        for (int i = 0; i < Count(); ++i) {
            visit(p);
            p = p->next ? p->next : m_spans.GetHeadPosition();
        }
    } else {
        for (POSITION p = m_spans.GetHeadPosition(); p; p = p->next)
            visit(p);
        if (runFirst) {
            if (runFirst == m_spans.GetHeadPosition() && runLast == m_spans.GetTailPosition())
                return true; // tab lines from end to end
            runs.emplace_back(runFirst, runLast);
        }
    }

    for (const auto& [first, last] : runs) {
        double tabLength = 0.0;
        for (POSITION p = first;;) {
            tabLength += GetAt(p)->GetLength(m_tolerance);
            if (p == last)
                break;
            p = p->next ? p->next : m_spans.GetHeadPosition();
        }
        if (!ShapeTab(first, last, tabLength, ramp))
            return false;
    }
    return true;
}

bool vdContour::ShapeTab(POSITION first, POSITION last, double tabLength, bool ramp)
{
    if (!first || !last || !(tabLength > 0.0) || !HasPosition(first) || !HasPosition(last))
        return false;
    vdTabLineSpan* head = AsTab(GetAt(first));
    if (!head || !(head->Thickness() > 0.0) || !AsTab(GetAt(last)))
        return false;
    const double thickness = head->Thickness();
    if (!ramp)
        return AddZMovesToTab(first, last, GetAt(first), GetAt(last), thickness);

    const bool closed = IsClosed();
    double done = 0.0;
    // Every span of the contour is visited at most once.
    const int limit = Count();
    POSITION pos = first;
    for (int step = 0; pos && step < limit; ++step) {
        vdTabLineSpan* s = AsTab(GetAt(pos));
        if (!s)
            return false;
        const double d = s->GetLength(m_tolerance);
        s->SetThickness(thickness);
        const double f = done / tabLength;
        const double g = (done + d) / tabLength;
        if (f < 0.49 && g > 0.51) {
            // The middle of the tab: split there, so that the top is a node.
            vdSpan* a = nullptr;
            vdSpan* b = nullptr;
            if (!s->SplitAtParameter((0.5 - f) / (g - f), &a, &b) || !AsTab(a) || !AsTab(b)) {
                delete a;
                delete b;
                return false;
            }
            AsTab(a)->Set3dTabParameters(TabRamp(f), 1.0);
            AsTab(a)->ApplyZParameters(false);
            AsTab(b)->Set3dTabParameters(1.0, TabRamp(g));
            AsTab(b)->ApplyZParameters(false);
            m_spans.SetAt(pos, b);
            m_spans.InsertBefore(pos, a);
            delete s;
        } else {
            s->Set3dTabParameters(TabRamp(f), TabRamp(g));
            s->ApplyZParameters(false);
        }
        done += d;
        if (pos == last) {
            InvalidateBoundingBox();
            return true;
        }
        pos = pos->next ? pos->next : (closed ? m_spans.GetHeadPosition() : nullptr);
    }
    InvalidateBoundingBox();
    // The end of an open list ends the walk; a run that never reached last is no run of this contour.
    return !pos;
}

bool vdContour::AddZMovesToTab(POSITION first, POSITION last, vdSpan* firstSpan, vdSpan* lastSpan, double thickness)
{
    if (!first || !last || !firstSpan || !lastSpan || !HasPosition(first) || !HasPosition(last))
        return false;
    const gePoint3 bottomStart = firstSpan->StartPoint3D();
    const gePoint3 bottomEnd = lastSpan->EndPoint3D();
    const gePoint3 topStart(bottomStart.x, bottomStart.y, bottomStart.z + thickness);
    const gePoint3 topEnd(bottomEnd.x, bottomEnd.y, bottomEnd.z + thickness);
    std::unique_ptr<vdTabLineSpan> rise(new (std::nothrow) vdTabLineSpan(bottomStart, topStart, thickness));
    std::unique_ptr<vdTabLineSpan> fall(new (std::nothrow) vdTabLineSpan(topEnd, bottomEnd, thickness));
    if (!rise || !fall)
        return false;
    rise->Set3dTabParameters(0.0, 1.0);
    fall->Set3dTabParameters(1.0, 0.0);
    m_spans.InsertBefore(first, rise.release());
    m_spans.InsertAfter(last, fall.release());

    const bool closed = IsClosed();
    const int limit = Count();
    POSITION pos = first;
    for (int step = 0; pos && step < limit; ++step) {
        vdTabLineSpan* s = AsTab(GetAt(pos));
        if (!s) {
            InvalidateBoundingBox();
            return false;
        }
        s->SetThickness(thickness);
        s->Set3dTabParameters(1.0, 1.0);
        s->ApplyZParameters(false);
        if (pos == last)
            break;
        pos = pos->next ? pos->next : (closed ? m_spans.GetHeadPosition() : nullptr);
    }
    InvalidateBoundingBox();
    return true;
}
