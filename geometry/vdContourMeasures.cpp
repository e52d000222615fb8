// The read-only geometry of a contour: its chordal approximation, length, signed area, centre of gravity,
// extents, z range, containment, closest points, corners and straightness. Every measure that needs the
// curves works on the polygonization at the contour's own tolerance, walked once through a callback without
// building a point list.

#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

// Fills an existing vector from the front and appends only when it runs out, so a caller can reuse
// one buffer for many contours.
struct PolygonWriter
{
    std::vector<gePoint2>* out;
    size_t written = 0;
};

bool WritePoint(const gePoint3& p, int kind, const vdSpan*, int, void* user)
{
    auto* w = static_cast<PolygonWriter*>(user);
    // A later span's start repeats the previous end.
    if (kind == 0 && w->written != 0)
        return true;
    if (w->written < w->out->size())
        (*w->out)[w->written] = p.XY();
    else
        w->out->push_back(p.XY());
    ++w->written;
    return true;
}

// A span's start point only resets prev and adds nothing, so a gap between two spans would not
// count as length.
struct LengthWalk
{
    gePoint2 prev;
    double length = 0.0;
};

bool AddLength(const gePoint3& p, int kind, const vdSpan*, int, void* user)
{
    auto* w = static_cast<LengthWalk*>(user);
    const gePoint2 cur = p.XY();
    if (kind != 0)
        w->length += std::sqrt(DistBetweenPointsSq(w->prev, cur));
    w->prev = cur;
    return true;
}

struct AreaWalk
{
    gePoint2 prev;
    double sum = 0.0;
};

// The signed trapezoid between an edge and the x axis. For the square (0,0), (1,0), (1,1), (0,1)
// the only non-zero term is the top edge, (1 - 0) * (1 + 1) * 0.5 = 1, so counter-clockwise
// contours come out positive and clockwise ones negative.
double AreaTerm(const gePoint2& prev, const gePoint2& cur)
{
    return (prev.x - cur.x) * (prev.y + cur.y) * 0.5;
}

bool AddArea(const gePoint3& p, int kind, const vdSpan*, int, void* user)
{
    auto* w = static_cast<AreaWalk*>(user);
    const gePoint2 cur = p.XY();
    if (kind != 0)
        w->sum += AreaTerm(w->prev, cur);
    w->prev = cur;
    return true;
}

struct CentroidWalk
{
    gePoint2 prev;
    double a = 0.0;
    double cx = 0.0;
    double cy = 0.0;

    // Adds the triangle formed by the origin and the edge: c is twice its signed area, and the cx
    // and cy terms weight it by the sum of its corners. Triangles outside the contour cancel
    // through their sign, so the origin may lie anywhere.
    void Add(const gePoint2& from, const gePoint2& to)
    {
        const double c = from.x * to.y - from.y * to.x;
        a += c;
        cx += c * (from.x + to.x);
        cy += c * (from.y + to.y);
    }
};

bool AddCentroid(const gePoint3& p, int kind, const vdSpan*, int, void* user)
{
    auto* w = static_cast<CentroidWalk*>(user);
    const gePoint2 cur = p.XY();
    if (kind != 0)
        w->Add(w->prev, cur);
    w->prev = cur;
    return true;
}

// Span starts are left out because each repeats the previous end; the caller merges the contour's
// first point itself.
bool MergeExtents(const gePoint3& p, int kind, const vdSpan*, int, void* user)
{
    if (kind != 0)
        static_cast<geBox2*>(user)->Merge(p.x, p.y);
    return true;
}

// The walk never sets prev from a span start, so the caller must initialise it with the contour's
// start point.
struct InsideWalk
{
    gePoint2 p;
    gePoint2 prev;
    bool inside = false;
};

bool CrossEdge(const gePoint3& q, int kind, const vdSpan*, int, void* user)
{
    auto* w = static_cast<InsideWalk*>(user);
    if (kind == 0)
        return true;
    const gePoint2 cur = q.XY();
    vdToggleIfEdgeCrosses(w->p, w->prev, cur, w->inside);
    w->prev = cur;
    return true;
}

// Tests n points in a single polygonization, so the curves are flattened once instead of once per
// point.
struct InsideWalkMany
{
    const gePoint2* p;
    bool* inside;
    int n;
    gePoint2 prev;
};

bool CrossEdgeMany(const gePoint3& q, int kind, const vdSpan*, int, void* user)
{
    auto* w = static_cast<InsideWalkMany*>(user);
    if (kind == 0)
        return true;
    const gePoint2 cur = q.XY();
    for (int i = 0; i < w->n; ++i)
        vdToggleIfEdgeCrosses(w->p[i], w->prev, cur, w->inside[i]);
    w->prev = cur;
    return true;
}

// Bounds are shrunk by this factor, so that rounding in the spans' own answers can never make a bound exceed
// the distance a span reports.
constexpr double kBoundMargin = 1.0 - 1e-12;

// The squared distance from p to the box, 0 inside it.
double BoxDistSq(const gePoint2& p, double minX, double minY, double maxX, double maxY)
{
    const double dx = p.x < minX ? minX - p.x : (p.x > maxX ? p.x - maxX : 0.0);
    const double dy = p.y < minY ? minY - p.y : (p.y > maxY ? p.y - maxY : 0.0);
    return (dx * dx + dy * dy) * kBoundMargin;
}

// A lower bound of the squared distance from p to the span, cheap to compute: the box of a line, the circle
// of an arc, the box of a Bezier's control points (which holds the curve). A span whose bound is not below
// the best distance found so far cannot come nearer, so the closest-point searches pass it over; the
// answers stay those of the full search.
double LowerBoundSq(const vdSpan* s, const gePoint2& p)
{
    const gePoint2 a = s->StartPoint2D();
    const gePoint2 b = s->EndPoint2D();
    if (const auto* arc = s->IsArcType() ? fwDynamicCast<vdArcSpan>(s) : nullptr) {
        // A nearly flat arc has a huge radius and an ill-conditioned centre, so the box of its
        // chord is used instead of the circle.
        if (arc->GetSagittaSq() >= 1e-9) {
            gePoint3 c;
            const double r = arc->RadiusAndCentre(&c);
            if (r > 0.0) {
                // The arc is part of the circle, so it cannot be nearer than the circle is. With
                // radius 5 and p at 8 from the centre the bound is 3 squared, 9, even if the arc
                // lies on the far side.
                const double d = std::fabs(std::sqrt(DistBetweenPointsSq(p, c.XY())) - r);
                return d * d * kBoundMargin;
            }
        }
        return BoxDistSq(p, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    }
    if (const auto* bz = s->IsBezierType() ? fwDynamicCast<vdBezierSpan>(s) : nullptr) {
        const gePoint2& c1 = bz->ControlPoint1();
        const gePoint2& c2 = bz->ControlPoint2();
        return BoxDistSq(
            p, std::min(std::min(a.x, b.x), std::min(c1.x, c2.x)), std::min(std::min(a.y, b.y), std::min(c1.y, c2.y)),
            std::max(std::max(a.x, b.x), std::max(c1.x, c2.x)), std::max(std::max(a.y, b.y), std::max(c1.y, c2.y)));
    }
    // Any other span, a plain line included, gets 0. The closest-point search then skips it only
    // once the best distance is 0, and the radius search never does, so its exact distance is
    // computed.
    return 0.0;
}

} // namespace

// Casts a ray from p towards +x and flips inside for each edge it crosses; an odd number of flips
// means inside. For p (0,1) and the edge (2,0) to (4,2), x comes to 3, which is right of p, so the
// flag flips.
void vdToggleIfEdgeCrosses(const gePoint2& p, const gePoint2& edgeStart, const gePoint2& edgeEnd, bool& inside)
{
    const gePoint2& prev = edgeStart;
    const gePoint2& cur = edgeEnd;
    // Each edge includes its lower end and excludes its upper one, so a ray through a shared
    // vertex is not counted twice where the outline passes upward through it. Horizontal edges
    // never qualify, which also keeps the division below from hitting zero.
    if ((cur.y <= p.y && p.y < prev.y) || (prev.y <= p.y && p.y < cur.y)) {
        const double x = cur.x + (prev.x - cur.x) * (p.y - cur.y) / (prev.y - cur.y);
        if (x > p.x)
            inside = !inside;
    }
}

// Runs the callback over every span in order and stops at the first span that returns false.
// Points delivered before a failure have already reached the callback, so callers must discard
// their partial results.
bool vdContour::Polygonize(vdPolygonizeCallback callback, void* user, bool endsOnly, double tol) const
{
    // Written as a negated comparison so that a NaN tolerance is refused too.
    if (!(tol > 0.0) || IsEmpty() || IsSinglePoint())
        return false;
    try {
        // The try block also catches what the callback throws, such as running out of memory while
        // a point list grows.
        for (POSITION pos = m_spans.GetHeadPosition(); pos;)
            if (!GetNext(pos)->Polygonize(callback, user, endsOnly, tol))
                return false;
    } catch (...) {
        return false;
    }
    return true;
}

// Returns the number of valid points and never shrinks out: with 10 elements in the buffer and 4
// points written, the result is 4 and the last 6 elements are stale. On failure it returns 0,
// although the front of the buffer may have been overwritten.
int vdContour::GetPolygonPoints(std::vector<gePoint2>& out, double tol) const
{
    PolygonWriter w{&out};
    if (!Polygonize(WritePoint, &w, false, tol))
        return 0;
    return int(w.written);
}

// Measured in the XY plane; changes in z add nothing.
double vdContour::Length() const
{
    LengthWalk w;
    if (!Polygonize(AddLength, &w, false, m_tolerance))
        return 0.0;
    return w.length;
}

double vdContour::GetLeadInLength(double tol) const
{
    if (!(tol > 0.0))
        tol = m_tolerance;
    double length = 0.0;
    // Only the unbroken run of lead-in spans at the head counts; the first span of another type
    // ends it.
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        const vdSpan* s = GetNext(pos);
        if (s->Type() != LeadInLine && s->Type() != LeadInArc)
            break;
        length += s->GetLength(tol);
    }
    return length;
}

double vdContour::GetSignedArea() const
{
    // The cached value holds only as long as the spans and the tolerance stay the same, so code
    // that changes either must clear m_areaValid.
    if (m_areaValid)
        return m_signedArea;
    if (IsEmpty() || IsSinglePoint())
        return 0.0;
    AreaWalk w;
    Polygonize(AddArea, &w, false, m_tolerance);
    // An open contour is measured as if a straight edge led from its end back to its start.
    if (!IsClosed())
        w.sum += AreaTerm(EndPoint2D(), StartPoint2D());
    m_signedArea = w.sum;
    m_areaValid = true;
    return m_signedArea;
}

double vdContour::Area() const
{
    return std::fabs(GetSignedArea());
}

gePoint2 vdContour::CentreOfGravity() const
{
    // DBL_MAX in either coordinate marks the centre as not computed yet.
    if (m_centreOfGravity.x != DBL_MAX && m_centreOfGravity.y != DBL_MAX)
        return m_centreOfGravity;
    if (IsEmpty())
        return gePoint2();
    // A single span gets the midpoint of its chord, even when it is curved; a lone line encloses
    // no area and would have no centroid.
    if (m_spans.GetCount() == 1) {
        const vdSpan* s = GetFirstSpan();
        m_centreOfGravity = MidPoint(s->StartPoint2D(), s->EndPoint2D());
        return m_centreOfGravity;
    }
    CentroidWalk w;
    Polygonize(AddCentroid, &w, false, m_tolerance);
    if (!IsClosed())
        w.Add(EndPoint2D(), StartPoint2D());
    // Here w.a is twice the area, so the usual division by six times the area becomes 3 * w.a. The
    // unit square gives a = 2 and cx = cy = 3, hence 3 / 6 = 0.5. A zero sum, as for a line traced
    // out and back, has no centroid and would divide by zero.
    if (w.a != 0.0)
        m_centreOfGravity = gePoint2(w.cx / (3.0 * w.a), w.cy / (3.0 * w.a));
    else
        m_centreOfGravity.SetInvalid();
    return m_centreOfGravity;
}

geBox2 vdContour::BoundingBox2D() const
{
    if (!m_extents.IsInvalid())
        return m_extents;
    if (IsEmpty())
        return m_extents;
    geBox2 box;
    // Needed because the callback skips span starts; it is also the entire box of a single-point
    // contour.
    box.Merge(StartPoint2D());
    if (!IsSinglePoint()) {
        for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
            try {
                // GetNext moves pos on before the span is polygonized, so after an exception the
                // loop goes on with the next span instead of repeating this one.
                GetNext(pos)->Polygonize(MergeExtents, &box, false, m_tolerance);
            } catch (...) {
                // A span that stops early contributes what it gave.
            }
        }
    }
    m_extents = box;
    return m_extents;
}

geBox3 vdContour::BoundingBox3D() const
{
    const geBox2 box = BoundingBox2D();
    if (box.IsInvalid())
        return geBox3();
    double minZ = 0.0;
    double maxZ = 0.0;
    GetZRange(&minZ, &maxZ);
    return geBox3(gePoint3(box.MinX(), box.MinY(), minZ), gePoint3(box.MaxX(), box.MaxY(), maxZ));
}

// Looks at span end points only. Either pointer may be null, and an empty contour returns false
// with both outputs untouched.
bool vdContour::GetZRange(double* minZ, double* maxZ) const
{
    if (IsEmpty())
        return false;
    double lo = GetFirstSpan()->StartPoint3D().z;
    double hi = lo;
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        const double z = GetNext(pos)->EndPoint3D().z;
        if (z < lo)
            lo = z;
        if (z > hi)
            hi = z;
    }
    if (minZ)
        *minZ = lo;
    if (maxZ)
        *maxZ = hi;
    return true;
}

bool vdContour::IsPointInside(const gePoint2& p) const
{
    if (IsEmpty() || IsSinglePoint())
        return false;
    // A cheap rejection that avoids flattening the curves for points far away.
    if (!BoundingBox2D().IsInside(p, 0.0))
        return false;
    InsideWalk w{p, StartPoint2D()};
    if (!Polygonize(CrossEdge, &w, false, m_tolerance))
        return false;
    return w.inside;
}

void vdContour::ArePointsInside(const gePoint2* points, int n, bool* inside) const
{
    // Cleared before any early return so that each flag is defined, and because the walk toggles
    // the flags in place from false.
    for (int i = 0; i < n; ++i)
        inside[i] = false;
    if (n <= 0 || IsEmpty() || IsSinglePoint())
        return;
    const geBox2 box = BoundingBox2D();
    bool any = false;
    for (int i = 0; i < n && !any; ++i)
        any = box.IsInside(points[i], 0.0);
    if (!any)
        return;
    InsideWalkMany w{points, inside, n, StartPoint2D()};
    if (!Polygonize(CrossEdgeMany, &w, false, m_tolerance)) {
        for (int i = 0; i < n; ++i)
            inside[i] = false;
        return;
    }
    // A point outside the box is outside, whatever its crossings came to.
    for (int i = 0; i < n; ++i)
        inside[i] = inside[i] && box.IsInside(points[i], 0.0);
}

// Keeps the nearest span seen so far and uses the lower bound to avoid exact distance
// calculations. For an invalid point or an empty contour it returns before writing spanIndex and
// param, so callers must preset them.
gePoint2 vdContour::FindClosestPoint(const gePoint2& p, int* spanIndex, double* param, double tol) const
{
    gePoint2 best;
    if (p.x == DBL_MAX || p.y == DBL_MAX || IsEmpty())
        return best;
    if (!(tol > 0.0))
        tol = m_tolerance;
    // A squared distance, so spans about 10 million units away or further are not found and the
    // index stays -1.
    double bestDist = 99999998000000.02;
    int bestIndex = -1;
    double bestParam = 0.0;
    int index = 0;
    for (POSITION pos = m_spans.GetHeadPosition(); pos; ++index) {
        const vdSpan* s = GetNext(pos);
        if (LowerBoundSq(s, p) >= bestDist)
            continue;
        double t = 0.0;
        gePoint2 q;
        const double d = s->ClosestDistSq(p, &t, &q, tol);
        // The strict comparison lets the earlier span win a tie, as at a vertex shared by two
        // spans.
        if (d < bestDist) {
            bestDist = d;
            bestIndex = index;
            bestParam = t;
            best = q;
        }
    }
    if (spanIndex)
        *spanIndex = bestIndex;
    if (param)
        *param = bestParam;
    return best;
}

// Returns the nearest point of the first span that comes within radius, in the chosen direction,
// even if a later span is closer. The index counts from the head in both directions, and is -1
// when no span is near enough.
gePoint2 vdContour::FindFirstPointWithin(const gePoint2& p, double radius, bool fromStart, int* spanIndex,
                                         double* param, double tol) const
{
    gePoint2 result;
    if (p.x == DBL_MAX || p.y == DBL_MAX || IsEmpty())
        return result;
    if (!(tol > 0.0))
        tol = m_tolerance;
    const double radiusSq = radius * radius;
    int foundIndex = -1;
    double foundParam = 0.0;
    const int count = Count();
    POSITION pos = fromStart ? m_spans.GetHeadPosition() : m_spans.GetTailPosition();
    for (int index = fromStart ? 0 : count - 1; pos; index += fromStart ? 1 : -1) {
        const vdSpan* s = fromStart ? GetNext(pos) : GetPrev(pos);
        // Uses > where the closest-point search uses >=, because a span exactly at the radius
        // still qualifies.
        if (LowerBoundSq(s, p) > radiusSq)
            continue;
        double t = 0.0;
        gePoint2 q;
        if (s->ClosestDistSq(p, &t, &q, tol) <= radiusSq) {
            result = q;
            foundIndex = index;
            foundParam = t;
            break;
        }
    }
    if (spanIndex)
        *spanIndex = foundIndex;
    if (param)
        *param = foundParam;
    return result;
}

// Considers span end points, not the bulge of a curve below them, and for an open contour only its
// two ends. Equal heights go to the smaller x: of (3,0) and (1,0) the second is returned.
gePoint2 vdContour::GetLowestPoint() const
{
    if (IsEmpty())
        return gePoint2();
    if (!IsClosed()) {
        const gePoint2 s = StartPoint2D();
        const gePoint2 e = EndPoint2D();
        if (s.y < e.y || (s.y == e.y && s.x < e.x))
            return s;
        return e;
    }
    gePoint2 best = StartPoint2D();
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        const gePoint2 q = GetNext(pos)->EndPoint2D();
        if (q.y < best.y || (q.y == best.y && q.x < best.x))
            best = q;
    }
    return best;
}

// Returns the span that begins at the corner. Passing that position back as after continues with
// the next corner, until null ends the search.
POSITION vdContour::FindNextCorner(POSITION after, double angleDegrees, double minSpanLength) const
{
    if (!(angleDegrees > 0.0))
        return nullptr;
    const double limit = angleDegrees * kDegreesToRadians;
    const double minSq = minSpanLength * minSpanLength;
    POSITION pos = nullptr;
    const vdSpan* prev = nullptr;
    if (after) {
        prev = GetAt(after);
        pos = after->next;
    } else {
        pos = m_spans.GetHeadPosition();
        // On a closed contour the last span leads into the first, so the start point can be a
        // corner as well; an open contour has none there.
        if (IsClosed())
            prev = GetLastSpan();
    }
    while (pos) {
        const POSITION here = pos;
        const vdSpan* s = GetNext(pos);
        if (prev) {
            const double turn = AngleCCWBetween(prev->EndVector(true), s->StartVector(true));
            // The angle is compared with pi, so turns to either side count alike. With a limit of
            // 30 degrees, values between about 2.618 and 3.665 radians are no corner.
            if (std::fabs(gePi - turn) > limit) {
                if (minSpanLength <= 0.0)
                    return here;
                const double prevSq = DistBetweenPointsSq(prev->StartPoint2D(), prev->EndPoint2D());
                const double curSq = DistBetweenPointsSq(s->StartPoint2D(), s->EndPoint2D());
                // Both neighbours must be longer than the minimum, measured along their chords, so
                // a tiny span next to a sharp turn does not make a corner.
                if (prevSq > minSq && curSq > minSq)
                    return here;
            }
        }
        prev = s;
    }
    return nullptr;
}

bool vdContour::HasCorner(double angleDegrees, double minSpanLength) const
{
    if (!(angleDegrees > 0.0))
        return false;
    return FindNextCorner(nullptr, angleDegrees, minSpanLength) != nullptr;
}

// Checks whether the spans from first up to, but not including, last could be replaced by one
// straight segment. A null last means the end of the contour; otherwise last must follow first.
// The points (0,0), (5,0.01), (10,0) pass with a tolerance of 0.02, since 0.0001 is not above
// 0.0004.
bool vdContour::AreSpansWithinTolerance(POSITION first, POSITION last, double tol) const
{
    if (first == last)
        return true;
    if (!first)
        return false;
    const gePoint3 a = GetAt(first)->StartPoint3D();
    const gePoint3 b = last ? GetAt(last)->StartPoint3D() : EndPoint3D();
    const double tolSq = tol * tol;
    for (POSITION pos = first; pos && pos != last;) {
        // Only span ends are measured, in 3D; the bulge of a curve between them is not seen here.
        const gePoint3 p = GetNext(pos)->EndPoint3D();
        if (DistBetweenPointsSq(p, ClosestPointOnSegment(a, b, p)) > tolSq)
            return false;
    }
    return true;
}
