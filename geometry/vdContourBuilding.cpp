// Growing a contour and the copies that build a new contour from an old one. The join rule keeps
// consecutive spans meeting exactly: a span appended by its end points starts at the mid point of the given
// start and the contour's current end, and the previous span's end moves there.

#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdLineSpan.h"

#include <cmath>
#include <memory>
#include <new>

namespace {

constexpr double kQuarterBulge = 0.41421356237309515; // tan(pi / 8)

// The squared distance below which two directions of the run test are looked at (1e-4 apart).
constexpr double kRunDirectionSq = 1e-8;
// |u + w|^2 of two unit directions at most about 42.3 degrees apart.
constexpr double kRunTurnSq = 3.48;

} // namespace

bool vdContour::CanAppendSpan(const vdSpan* s) const
{
    if (IsEmpty())
        return true;
    if (!s || GetFirstSpan()->Type() == Point || s->Type() == Point)
        return false;
    return s->StartPoint3D().IsCoincident(EndPoint3D(), m_tolerance);
}

bool vdContour::CanAppendContour(const vdContour* other) const
{
    return other && !other->IsEmpty() && CanAppendSpan(other->GetFirstSpan());
}

bool vdContour::AppendSpan(vdSpan* s)
{
    if (!s || !CanAppendSpan(s))
        return false;
    m_spans.AddTail(s);
    InvalidateBoundingBox();
    return true;
}

bool vdContour::AppendContour(vdContour* other)
{
    if (!other || other == this || other->IsEmpty())
        return false;
    if (!IsEmpty()) {
        const gePoint3 m = MidPoint(EndPoint3D(), other->StartPoint3D());
        GetLastSpan()->SetEndPoint3D(m);
        other->GetFirstSpan()->SetStartPoint3D(m);
        if (other->m_tag < m_tag)
            m_tag = other->m_tag;
    }
    while (vdSpan* s = other->m_spans.RemoveHead())
        m_spans.AddTail(s);
    delete other;
    InvalidateBoundingBox();
    return true;
}

bool vdContour::AppendPoint(const gePoint3& p)
{
    if (!IsEmpty())
        return false;
    vdSpan* s = new vdSpan(p);
    m_spans.AddTail(s);
    InvalidateBoundingBox();
    return true;
}

gePoint3 vdContour::JoinStart(const gePoint3& from)
{
    if (IsEmpty())
        return from;
    const gePoint3 start = MidPoint(from, EndPoint3D());
    GetLastSpan()->SetEndPoint3D(start);
    return start;
}

bool vdContour::AppendLine(const gePoint3& from, const gePoint3& to, int type)
{
    if (!IsEmpty() && GetFirstSpan()->Type() == Point) {
        if (!from.IsCoincident(GetFirstSpan()->StartPoint3D(), m_tolerance))
            return false;
        DeleteAllSpans();
    }
    if (from.IsCoincident(to, 1e-10)) {
        if (IsEmpty())
            return AppendPoint(from);
        // No span: the end moves onto `to` (the shape changes by less than 1e-10, the caches are kept).
        GetLastSpan()->SetEndPoint3D(to);
        return true;
    }
    const gePoint3 start = JoinStart(from);
    std::unique_ptr<vdSpan> s(new vdLineSpan(start, to, type));
    if (!AppendSpan(s.get()))
        return false;
    s.release();
    return true;
}

bool vdContour::AppendClosedPolygon(const gePoint2* points, size_t n, int type)
{
    // One pass gives what the lines one by one give when each line starts exactly where the last one ends
    // (the mid point of a coordinate and itself is that coordinate below half the largest double), none of
    // them is too short to be a span, and every join passes the tolerance test.
    bool direct = IsEmpty() && n > 1 && m_tolerance * m_tolerance > 0.0;
    for (size_t k = 0; direct && k < n; ++k) {
        const gePoint2& a = points[k];
        const gePoint2& b = points[k + 1 < n ? k + 1 : 0];
        direct = std::fabs(a.x) < 0x1p1023 && std::fabs(a.y) < 0x1p1023 && !a.IsCoincident(b, 1e-10);
    }
    if (!direct) {
        for (size_t k = 0; k < n; ++k)
            if (!AppendLine(points[k], points[k + 1 < n ? k + 1 : 0], type))
                return false;
        return true;
    }
    for (size_t k = 0; k < n; ++k) {
        const gePoint2& b = points[k + 1 < n ? k + 1 : 0];
        std::unique_ptr<vdSpan> s(new vdLineSpan(gePoint3(points[k], 0.0), gePoint3(b, 0.0), type));
        m_spans.AddTail(s.get());
        s.release();
    }
    // As many changes as spans, as appending them one by one counts.
    InvalidateBoundingBox();
    m_changeCount += n - 1;
    return true;
}

bool vdContour::AppendArc(const gePoint3& from, const gePoint3& to, double bulge, int type)
{
    if (!IsEmpty() && GetFirstSpan()->Type() == Point)
        return false;
    if (std::isnan(bulge))
        return false;
    const gePoint3 start = JoinStart(from);
    if (std::fabs(bulge) > 1.0) {
        // More than a half circle: two arcs meeting at the mid point. The halves are taken from the joined
        // start, where the arc now begins.
        const gePoint3 m = ArcMidPointFromBulge(start, to, bulge);
        if (m.IsInvalid() || !std::isfinite(m.x) || !std::isfinite(m.y))
            return false;
        gePoint3 centre;
        const double r = ArcRadiusAndCentreFromBulge(start, to, bulge, &centre);
        if (r == 0.0)
            return AppendLine(start, to, NormalLine);
        const double b1 = ArcBulgeFromRadiusAndCentre(start, m, r, centre.XY());
        const double b2 = ArcBulgeFromRadiusAndCentre(m, to, r, centre.XY());
        if (!(std::fabs(b1) <= std::fabs(bulge) && std::fabs(b2) <= std::fabs(bulge)))
            return false;
        if (!AppendArc(start, m, b1, type))
            return false;
        return AppendArc(m, to, b2, type);
    }
    std::unique_ptr<vdSpan> s(new vdArcSpan(start, to, bulge, type));
    if (!AppendSpan(s.get()))
        return false;
    s.release();
    return true;
}

bool vdContour::AppendBezier(const gePoint3& from, const gePoint3& to, const gePoint2& cp1, const gePoint2& cp2)
{
    return AppendBezierPiece(from, to, cp1, cp2, 0);
}

bool vdContour::AppendBezierPiece(const gePoint3& from, const gePoint3& to, const gePoint2& cp1, const gePoint2& cp2,
                                  int depth)
{
    // Halves of a loop are loops again only for curves that run back through their start; a few levels
    // always leave pieces with ends of their own, and a piece that still closes on itself is kept whole.
    if (depth < 8 && from.IsCoincident(to, 1e-10)) {
        // A curve whose ends coincide is a closed loop (a teardrop): it is kept as its two halves, which have
        // ends of their own. Only a curve whose four points all coincide is nothing.
        gePoint2 c1 = cp1;
        gePoint2 c2 = cp2;
        vdBezierSpan::RepairControlPoints(from, to, c1, c2);
        const gePoint2 s = from.XY();
        if (c1.IsCoincident(s, 1e-10) && c2.IsCoincident(s, 1e-10)) {
            if (from.IsCoincident(to, 1e-21))
                return true;
        } else {
            const gePoint2 v[4] = {s, c1, c2, to.XY()};
            gePoint2 l[4];
            gePoint2 r[4];
            BezierSplit(v, 0.5, l, r);
            const gePoint3 m(l[3], from.z);
            if (!AppendBezierPiece(from, m, l[1], l[2], depth + 1))
                return false;
            return AppendBezierPiece(m, to, r[1], r[2], depth + 1);
        }
    }
    if (!IsEmpty() && GetFirstSpan()->Type() == Point) {
        if (Count() == 1 && IsAtCurrentPoint(from))
            DeleteAllSpans();
        else
            return false;
    }
    const gePoint3 start = JoinStart(from);
    std::unique_ptr<vdSpan> s(new vdBezierSpan(start, to, cp1, cp2));
    if (!AppendSpan(s.get()))
        return false;
    s.release();
    return true;
}

void vdContour::RemoveLonePoint()
{
    if (Count() == 1 && GetFirstSpan()->Type() == Point) {
        delete m_spans.RemoveHead();
        InvalidateBoundingBox();
    }
}

bool vdContour::LineTo(const gePoint3& to, int type)
{
    if (IsEmpty())
        return false;
    const gePoint3 from = EndPoint3D();
    RemoveLonePoint();
    return AppendLine(from, to, type);
}

bool vdContour::LineTo(double x, double y)
{
    if (IsEmpty())
        return false;
    return LineTo(gePoint3(x, y, EndPoint3D().z), NormalLine);
}

bool vdContour::ArcTo(const gePoint3& to, double bulge, int type)
{
    if (IsEmpty())
        return false;
    const gePoint3 from = EndPoint3D();
    RemoveLonePoint();
    return AppendArc(from, to, bulge, type);
}

bool vdContour::ArcTo(const gePoint2& to, const gePoint2& centre, bool anticlockwise)
{
    if (IsEmpty())
        return false;
    const vdArcSpan arc(EndPoint3D(), gePoint3(to, 0.0), gePoint3(centre, 0.0), anticlockwise);
    return ArcTo(gePoint3(to, 0.0), arc.Bulge(), Arc);
}

bool vdContour::BezierTo(const gePoint3& to, const gePoint2& cp1, const gePoint2& cp2)
{
    if (IsEmpty())
        return false;
    const gePoint3 from = EndPoint3D();
    RemoveLonePoint();
    return AppendBezier(from, to, cp1, cp2);
}

vdContour* vdContour::CreateCircle(double cx, double cy, double radius, double tolerance, double z)
{
    const double r = std::fabs(radius);
    if (!(r >= 1e-11 && r <= 99999999.0) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(z))
        return nullptr;
    auto circle = std::make_unique<vdContour>(0, tolerance);
    const gePoint3 top(cx, cy + r, z);
    const gePoint3 left(cx - r, cy, z);
    const gePoint3 bottom(cx, cy - r, z);
    const gePoint3 right(cx + r, cy, z);
    const bool ok = radius > 0.0 ? circle->AppendArc(top, left, kQuarterBulge, Arc) &&
                                       circle->AppendArc(left, bottom, kQuarterBulge, Arc) &&
                                       circle->AppendArc(bottom, right, kQuarterBulge, Arc) &&
                                       circle->AppendArc(right, top, kQuarterBulge, Arc)
                                 : circle->AppendArc(top, right, -kQuarterBulge, Arc) &&
                                       circle->AppendArc(right, bottom, -kQuarterBulge, Arc) &&
                                       circle->AppendArc(bottom, left, -kQuarterBulge, Arc) &&
                                       circle->AppendArc(left, top, -kQuarterBulge, Arc);
    return ok ? circle.release() : nullptr;
}

bool vdContour::AppendSpanAsLines(const vdSpan* s, double tol)
{
    if (!s)
        return false;
    if (!(tol > 0.0))
        tol = m_tolerance;
    if (s->IsLineType()) {
        vdSpan* copy = s->Clone();
        if (!copy)
            return false;
        if (AppendSpan(copy))
            return true;
        delete copy;
        return false;
    }
    std::vector<gePoint2> points;
    struct Collector
    {
        std::vector<gePoint2>* out;
        static bool Add(const gePoint3& p, int, const vdSpan*, int, void* user)
        {
            static_cast<Collector*>(user)->out->push_back(p.XY());
            return true;
        }
    } collector{&points};
    if (!s->Polygonize(Collector::Add, &collector, false, tol) || points.empty())
        return false;
    if (IsEmpty() && !AppendPoint(gePoint3(points.front(), 0.0)))
        return false;
    for (size_t i = 1; i < points.size(); ++i)
        if (!LineTo(gePoint3(points[i], 0.0), NormalLine))
            return false;
    return true;
}

vdContour* vdContour::CreatePolygonizedCopy(double tol, double maxSegmentLength) const
{
    if (!(tol > 0.0))
        tol = m_tolerance;
    std::vector<gePoint2> points;
    const int n = GetPolygonPoints(points, tol);
    if (n <= 0)
        return nullptr;
    auto copy = std::make_unique<vdContour>(m_tolerance);
    copy->AppendPoint(gePoint3(points[0], 0.0));
    const double maxSq = maxSegmentLength * maxSegmentLength;
    for (int i = 1; i < n; ++i) {
        const gePoint2 p = points[size_t(i)];
        const gePoint2 q = points[size_t(i) - 1];
        const double dSq = DistBetweenPointsSq(q, p);
        if (maxSegmentLength > 0.0 && dSq > maxSq) {
            const double pieces = std::floor(std::sqrt(dSq) / maxSegmentLength);
            // A segment cut into more pieces than any polygon can hold is left whole.
            if (pieces < 1e7) {
                const long extra = long(pieces);
                const geVector2 step = (p - q) * (1.0 / double(extra + 1));
                gePoint2 at = q;
                for (long k = 0; k < extra; ++k) {
                    at = at + step;
                    if (!copy->LineTo(gePoint3(at, 0.0), NormalLine))
                        return nullptr;
                }
            }
        }
        if (!copy->LineTo(gePoint3(p, 0.0), NormalLine))
            return nullptr;
    }
    return copy.release();
}

bool vdContour::RunPasses(POSITION f, POSITION s, double tolSq) const
{
    // The run from f to the span before s has passed already; only the span s itself is new. Its end must
    // keep the run's turns gentle and every span end of the run within the tolerance of the new chord.
    if (!s)
        return false;
    const vdSpan* first = GetAt(f);
    const vdSpan* cand = GetAt(s);
    if (first->IsArcType() || cand->IsArcType() || first->IsBezierType() || cand->IsBezierType())
        return false;
    const gePoint3 r = first->StartPoint3D();
    const gePoint3 e = GetAt(s->prev)->EndPoint3D();
    const gePoint3 p = cand->EndPoint3D();
    if (DistBetweenPointsSq(e, r) > kRunDirectionSq && DistBetweenPointsSq(p, e) > kRunDirectionSq) {
        geVector3 u = e - r;
        geVector3 w = p - e;
        u.Normalize();
        w.Normalize();
        if (!((u + w).LengthSq() >= kRunTurnSq))
            return false;
    }
    for (POSITION k = f;;) {
        const vdSpan* span = GetNext(k);
        const gePoint3 q = span->EndPoint3D();
        if (DistBetweenPointsSq(q, ClosestPointOnSegment(r, p, q)) > tolSq)
            return false;
        if (span == cand)
            return true;
        if (!k)
            return false;
    }
}

bool vdContour::EmitRun(vdContour& copy, POSITION f, POSITION g, bool singlePoint) const
{
    const vdSpan* first = GetAt(f);
    const vdSpan* last = GetAt(g);
    if (f == g) {
        if (first->IsArcType())
            return copy.AppendArc(first->StartPoint3D(), first->EndPoint3D(),
                                  static_cast<const vdArcSpan*>(first)->Bulge(), first->Type());
        if (first->IsBezierType()) {
            const auto* b = static_cast<const vdBezierSpan*>(first);
            return copy.AppendBezier(b->StartPoint3D(), b->EndPoint3D(), b->ControlPoint1(), b->ControlPoint2());
        }
        return copy.AppendLine(first->StartPoint3D(), first->EndPoint3D(), first->Type());
    }
    if (!first->StartPoint3D().IsCoincident(last->EndPoint3D(), 1e-10))
        return copy.AppendLine(first->StartPoint3D(), last->EndPoint3D(), NormalLine);
    if (singlePoint && copy.IsEmpty())
        return copy.AppendPoint(first->StartPoint3D());
    return true;
}

vdContour* vdContour::CreateTolerancedCopy(double tol) const
{
    if (!(tol > 0.0) || IsEmpty())
        return nullptr;
    if (Count() == 1)
        return Clone();
    auto copy = std::make_unique<vdContour>(m_tag, m_tolerance);
    copy->m_canJoinToParent = m_canJoinToParent;
    const double tolSq = tol * tol;
    POSITION runStart = m_spans.GetHeadPosition();
    POSITION runEnd = runStart;
    for (POSITION pos = runStart->next; pos; pos = pos->next) {
        if (RunPasses(runStart, pos, tolSq)) {
            runEnd = pos;
            continue;
        }
        if (!EmitRun(*copy, runStart, runEnd, false))
            return nullptr;
        runStart = runEnd = pos;
    }
    if (!EmitRun(*copy, runStart, runEnd, true))
        return nullptr;
    return copy.release();
}
