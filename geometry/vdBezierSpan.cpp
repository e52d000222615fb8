/*
 * Implements the cubic span of a contour and the free functions beneath it for evaluating,
 * splitting, flattening and finding the nearest point. The span passes its ends and control points
 * to them as a plain cubic. A nearest point query turns the distance condition into a degree 5
 * polynomial, isolates its roots by halving and compares them with both ends. Polygonizing halves
 * the cubic until a piece is flat or the depth limit is reached, reporting points in travel order.
 * Construction, reading and control point moves finish with the repair of the control points, on
 * which the end tangents rely.
 */
#include "geometry/vdBezierSpan.h"

#include "geometry/geArchive.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <new>

FW_IMPLEMENT_SERIAL(vdBezierSpan, vdSpan, 1)

namespace {

bool IsFinite(const gePoint2& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Unset coordinates hold DBL_MAX, which is finite, so IsFinite lets them through and they need
// this separate test.
bool IsUnset(const gePoint2& p)
{
    return p.x == DBL_MAX || p.y == DBL_MAX;
}

gePoint2 Mid(const gePoint2& a, const gePoint2& b)
{
    return gePoint2((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
}

gePoint2 Lerp(const gePoint2& a, const gePoint2& b, double t)
{
    return gePoint2(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
}

double Clamp01(double t)
{
    // The negated comparison sends NaN to 0 along with the negative values.
    if (!(t >= 0.0))
        return 0.0;
    return t > 1.0 ? 1.0 : t;
}

// --- nearest point: the roots of (B(t) - p) . B'(t), a polynomial of degree 5 in Bezier form ---------------

constexpr int kDegree = 5;
constexpr int kMaxDepth = 64;
constexpr int kMaxRoots = 8;             // the polynomial has at most 5; rounding may report a few more
constexpr int kMaxSearchNodes = 1 << 12; // a bound on the subdivision however the signs fall
const double kFlatEnough = std::ldexp(1.0, -65);

struct RootSearch
{
    double roots[kMaxRoots];
    int count = 0;
    int nodes = 0;

    void Add(double t)
    {
        if (count < kMaxRoots)
            roots[count++] = t;
    }
};

// Counts sign changes along the control polygon; the curve crosses y = 0 at most that often, so 0
// rules a piece out. Zero counts as not negative: the values -1, 0, 2 give one crossing, 1, 0, 2
// give none.
int CrossingCount(const gePoint2 w[kDegree + 1])
{
    int crossings = 0;
    bool negative = w[0].y < 0.0;
    for (int i = 1; i <= kDegree; ++i) {
        const bool n = w[i].y < 0.0;
        if (n != negative)
            ++crossings;
        negative = n;
    }
    return crossings;
}

// The band of the control polygon about its chord, measured on the x axis, is narrow enough to take the
// chord's crossing of y = 0 as the root.
bool ControlPolygonFlatEnough(const gePoint2 w[kDegree + 1])
{
    const double a = w[0].y - w[kDegree].y;
    const double b = w[kDegree].x - w[0].x;
    const double c = w[0].x * w[kDegree].y - w[kDegree].x * w[0].y;
    if (a == 0.0)
        return false;
    double above = 0.0;
    double below = 0.0;
    for (int i = 1; i < kDegree; ++i) {
        const double d = a * w[i].x + b * w[i].y + c;
        if (d > above)
            above = d;
        else if (d < below)
            below = d;
    }
    // Moving the chord's line by d shifts its crossing of y = 0 by d / a in x, so this is half the
    // x range in which the root can lie.
    const double halfWidth = 0.5 * std::fabs((above - below) / a);
    return halfWidth < kFlatEnough;
}

// Needs end values that differ, which a single counted crossing ensures, as one end is negative
// and the other is not. Ends (0, -1) and (1, 3) give 0 + 1 * 1 / 4 = 0.25.
double ComputeXIntercept(const gePoint2 w[kDegree + 1])
{
    const double dx = w[kDegree].x - w[0].x;
    const double dy = w[kDegree].y - w[0].y;
    return w[0].x - w[0].y * dx / dy;
}

// Row i of the triangle holds the mid points of row i - 1. The left half takes the first entry of
// each row, the right half the last ones in reverse, and both share tmp[5][0]. The evenly spaced x
// values 0, 0.2 ... 1 become 0, 0.1 ... 0.5 on the left, so x remains the parameter of the whole
// curve.
void SplitQuintic(const gePoint2 w[kDegree + 1], gePoint2 left[kDegree + 1], gePoint2 right[kDegree + 1])
{
    gePoint2 tmp[kDegree + 1][kDegree + 1];
    for (int j = 0; j <= kDegree; ++j)
        tmp[0][j] = w[j];
    for (int i = 1; i <= kDegree; ++i)
        for (int j = 0; j <= kDegree - i; ++j)
            tmp[i][j] = Mid(tmp[i - 1][j], tmp[i - 1][j + 1]);
    for (int j = 0; j <= kDegree; ++j) {
        left[j] = tmp[j][0];
        right[j] = tmp[kDegree - j][j];
    }
}

void FindRoots(const gePoint2 w[kDegree + 1], int depth, RootSearch& search)
{
    // The count covers the whole search, not one branch; past the limit the remaining pieces are
    // given up without a root.
    if (++search.nodes > kMaxSearchNodes)
        return;
    const int crossings = CrossingCount(w);
    if (crossings == 0)
        return;
    if (depth >= kMaxDepth) {
        search.Add((w[0].x + w[kDegree].x) / 2.0);
        return;
    }
    if (crossings == 1 && ControlPolygonFlatEnough(w)) {
        search.Add(ComputeXIntercept(w));
        return;
    }
    gePoint2 left[kDegree + 1];
    gePoint2 right[kDegree + 1];
    SplitQuintic(w, left, right);
    // A root exactly on the split is found once: values rising from -1 to 0 cross in the left
    // half, and the right half, starting at 0, does not cross.
    FindRoots(left, depth + 1, search);
    FindRoots(right, depth + 1, search);
}

// --- polygonizing ---------------------------------------------------------------------------------------

struct FlattenWalk
{
    vdPolygonizeCallback callback;
    void* user;
    const vdSpan* span;
    gePoint2 end;
    double endZ;
    double tolSq;
    int depth = 0;
    bool stopped = false;
};

void Flatten(const geBezier2& piece, FlattenWalk& walk)
{
    ++walk.depth;
    // The first call has depth 1, so pieces at depth 11 are emitted however curved they are, which
    // makes at most 2^10 = 1024.
    if (walk.depth > 10 || piece.GetFlatness(walk.tolSq) < walk.tolSq) {
        // Split copies p3 unchanged into its second half, so the last piece ends exactly on
        // walk.end and needs no tolerance here.
        const bool atEnd = piece.p3.x == walk.end.x && piece.p3.y == walk.end.y;
        if (!walk.callback(gePoint3(piece.p3, walk.endZ), atEnd ? 2 : 1, walk.span, NormalLine, walk.user))
            walk.stopped = true;
    } else {
        geBezier2 first;
        geBezier2 second;
        piece.Split(first, second);
        Flatten(first, walk);
        if (!walk.stopped)
            Flatten(second, walk);
    }
    --walk.depth;
}

} // namespace

void geBezier2::Split(geBezier2& first, geBezier2& second) const
{
    const gePoint2 m01 = Mid(p0, p1);
    const gePoint2 m12 = Mid(p1, p2);
    const gePoint2 m23 = Mid(p2, p3);
    const gePoint2 m012 = Mid(m01, m12);
    const gePoint2 m123 = Mid(m12, m23);
    const gePoint2 m = Mid(m012, m123);
    first = geBezier2{p0, m01, m012, m};
    second = geBezier2{m, m123, m23, p3};
}

double geBezier2::GetFlatness(double tolSq) const
{
    geVector2 u = p3 - p0;
    const double len = u.Length();
    // Coincident ends (a closed loop) have no chord: the distances are taken from p0 itself.
    if (len > 0.0)
        u = geVector2(u.x / len, u.y / len);
    else
        u = geVector2(0.0, 0.0);
    const geVector2 v1 = p1 - p0;
    const geVector2 v2 = p2 - p0;
    const double a1 = v1.Dot(u);
    const double a2 = v2.Dot(u);
    // Squared distance from the line by Pythagoras: for p0 (0, 0), p3 (10, 0) and p1 (3, 4) it is
    // 25 - 9 = 16. The curve stays within the hull of its four points, so it strays from the line
    // no further than the farther control point.
    const double d1 = v1.Dot(v1) - a1 * a1;
    const double d2 = v2.Dot(v2) - a2 * a2;
    const double d = d1 > d2 ? d1 : d2;
    return d < tolSq ? 0.0 : d;
}

gePoint2 BezierPoint(const gePoint2 v[4], double t)
{
    t = Clamp01(t);
    const gePoint2 a = Lerp(v[0], v[1], t);
    const gePoint2 b = Lerp(v[1], v[2], t);
    const gePoint2 c = Lerp(v[2], v[3], t);
    const gePoint2 d = Lerp(a, b, t);
    const gePoint2 e = Lerp(b, c, t);
    return Lerp(d, e, t);
}

bool BezierSplit(const gePoint2 v[4], double t, gePoint2 left[4], gePoint2 right[4])
{
    t = Clamp01(t);
    const gePoint2 a = Lerp(v[0], v[1], t);
    const gePoint2 b = Lerp(v[1], v[2], t);
    const gePoint2 c = Lerp(v[2], v[3], t);
    const gePoint2 d = Lerp(a, b, t);
    const gePoint2 e = Lerp(b, c, t);
    const gePoint2 m = Lerp(d, e, t);
    // Collected in local arrays before writing, so left or right may be the same array as v.
    const gePoint2 l[4] = {v[0], a, d, m};
    const gePoint2 r[4] = {m, e, c, v[3]};
    for (int i = 0; i < 4; ++i) {
        left[i] = l[i];
        right[i] = r[i];
    }
    return true;
}

gePoint2 NearestPointOnBezier(const gePoint2& p, const gePoint2 v[4], double* t)
{
    // Weights for multiplying a quadratic by a cubic in Bezier form, C(2,j) * C(3,i) / C(5,i+j):
    // for j = 1, i = 0 this is 2 * 1 / 5 = 0.4.
    static constexpr double z[3][4] = {{1.0, 0.6, 0.3, 0.1}, {0.4, 0.6, 0.6, 0.4}, {0.1, 0.3, 0.6, 1.0}};
    geVector2 c[4];
    geVector2 d[3];
    // c describes B(t) - p and d the derivative B'(t); their dot product is half the slope of the
    // squared distance, so it vanishes at a nearest point between the ends.
    for (int i = 0; i < 4; ++i)
        c[i] = v[i] - p;
    for (int j = 0; j < 3; ++j)
        d[j] = 3.0 * (v[j + 1] - v[j]);
    gePoint2 w[kDegree + 1];
    for (int k = 0; k <= kDegree; ++k)
        w[k] = gePoint2(double(k) / kDegree, 0.0);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            w[i + j].y += d[j].Dot(c[i]) * z[j][i];

    RootSearch search;
    FindRoots(w, 0, search);

    // Roots can also mark a greatest distance, and the nearest point may be an end, so the
    // candidates are compared by distance. Only a strictly smaller distance wins, hence t = 0
    // stays on a tie.
    double bestT = 0.0;
    double best = DistBetweenPointsSq(p, v[0]);
    for (int i = 0; i < search.count; ++i) {
        if (std::isnan(search.roots[i]))
            continue;
        const double root = Clamp01(search.roots[i]);
        const double dist = DistBetweenPointsSq(p, BezierPoint(v, root));
        if (dist < best) {
            best = dist;
            bestT = root;
        }
    }
    if (DistBetweenPointsSq(p, v[3]) < best)
        bestT = 1.0;
    if (t)
        *t = bestT;
    return BezierPoint(v, bestT);
}

vdBezierSpan::vdBezierSpan() = default;

vdBezierSpan::vdBezierSpan(const gePoint3& start, const gePoint3& end, const gePoint2& cp1, const gePoint2& cp2)
    : vdSpan(start, end, Bezier), m_cp1(cp1), m_cp2(cp2)
{
    RepairControlPoints();
}

bool vdBezierSpan::AcceptsTypeCode(int32_t code) const
{
    return code == Bezier;
}

void vdBezierSpan::RepairControlPoints(const gePoint3& start, const gePoint3& end, gePoint2& cp1, gePoint2& cp2)
{
    const bool degenerate = start.IsCoincident(end, 1e-10);
    const gePoint2 s = start.XY();
    const gePoint2 e = end.XY();
    const geVector2 d = e - s;
    if (degenerate) {
        // A curve whose ends coincide keeps its control points on the ends when they are unusable; an unset
        // one counts as unusable too (it would send the curve to the largest double).
        if (!IsFinite(cp1) || IsUnset(cp1))
            cp1 = s;
        if (!IsFinite(cp2) || IsUnset(cp2))
            cp2 = e;
        return;
    }
    // The steps along the chord need ends that differ, which is why the degenerate case has
    // returned already. With ends (0, 0) and (10, 0), a NaN first control point becomes (3, 0) and
    // one on the start becomes (0.1, 0).
    if (!IsFinite(cp1))
        cp1 = s + 0.3 * d;
    if (!IsFinite(cp2))
        cp2 = e - 0.3 * d;
    if (cp1.IsCoincident(s, 1e-10))
        cp1 = s + 0.01 * d;
    if (cp2.IsCoincident(e, 1e-10))
        cp2 = e - 0.01 * d;
    if (IsUnset(cp1))
        cp1 = s + 0.01 * d;
    if (IsUnset(cp2))
        cp2 = e - 0.01 * d;
}

void vdBezierSpan::RepairControlPoints()
{
    RepairControlPoints(m_start, m_end, m_cp1, m_cp2);
}

void vdBezierSpan::Serialize(fwArchive& ar)
{
    vdSpan::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1);
        SerializePoint2(m_cp1, ar);
        SerializePoint2(m_cp2, ar);
        return;
    }
    if (ar.ReadInt32() != 1)
        throw fwTextException("vdBezierSpan::Serialize - wrong version");
    SerializePoint2(m_cp1, ar);
    SerializePoint2(m_cp2, ar);
    // The repair measures along the chord, so it has to wait until the ends have been read.
    RepairControlPoints();
}

void vdBezierSpan::Dump(QJsonObject& out) const
{
    DumpBase(out);
    out.insert(QStringLiteral("cp1"), QJsonArray{m_cp1.x, m_cp1.y});
    out.insert(QStringLiteral("cp2"), QJsonArray{m_cp2.x, m_cp2.y});
}

vdSpan* vdBezierSpan::Clone() const
{
    return new (std::nothrow) vdBezierSpan(m_start, m_end, m_cp1, m_cp2);
}

bool vdBezierSpan::SplitAtParameter(double t, vdSpan** first, vdSpan** second) const
{
    bool settled = false;
    if (SplitAtEnd(t, first, second, settled))
        return settled;
    const geBezier2 curve = Curve();
    const gePoint2 v[4] = {curve.p0, curve.p1, curve.p2, curve.p3};
    gePoint2 l[4];
    gePoint2 r[4];
    BezierSplit(v, t, l, r);
    const double z = m_start.z;
    auto* a = new (std::nothrow) vdBezierSpan(gePoint3(l[0], z), gePoint3(l[3], z), l[1], l[2]);
    auto* b = new (std::nothrow) vdBezierSpan(gePoint3(r[0], z), gePoint3(r[3], z), r[1], r[2]);
    // The outputs are written only when both parts exist; deleting the one that is null does
    // nothing.
    if (!a || !b) {
        delete a;
        delete b;
        return false;
    }
    *first = a;
    *second = b;
    return true;
}

bool vdBezierSpan::Polygonize(vdPolygonizeCallback callback, void* user, bool, double tol) const
{
    // Refuses NaN too. A zero tolerance could never be met, since Flatten asks for a flatness
    // strictly below its square.
    if (!(tol > 0.0))
        return false;
    if (!callback(m_start, 0, this, NormalLine, user))
        return false;
    const gePoint2 s = StartPoint2D();
    if (EndPoint2D().IsCoincident(s, tol) && m_cp1.IsCoincident(s, tol) && m_cp2.IsCoincident(s, tol))
        return callback(m_end, 2, this, NormalLine, user);
    FlattenWalk walk{callback, user, this, EndPoint2D(), m_end.z, tol * tol};
    Flatten(Curve(), walk);
    return !walk.stopped;
}

bool vdBezierSpan::Reverse()
{
    // Both pairs must change together: the curve then keeps its shape and the point at 0.25 moves
    // to 0.75.
    std::swap(m_start, m_end);
    std::swap(m_cp1, m_cp2);
    return true;
}

bool vdBezierSpan::Transform(const geMatrix3& m)
{
    vdSpan::Transform(m);
    m_cp1 = m * m_cp1;
    m_cp2 = m * m_cp2;
    return true;
}

double vdBezierSpan::ClosestDistSq(const gePoint2& p, double* param, gePoint2* closest, double) const
{
    const geBezier2 curve = Curve();
    const gePoint2 v[4] = {curve.p0, curve.p1, curve.p2, curve.p3};
    double t = 0.0;
    const gePoint2 q = NearestPointOnBezier(p, v, &t);
    if (param)
        *param = t;
    if (closest)
        *closest = q;
    return DistBetweenPointsSq(p, q);
}

gePoint2 vdBezierSpan::PointAtParameter(double t, double) const
{
    const geBezier2 curve = Curve();
    const gePoint2 v[4] = {curve.p0, curve.p1, curve.p2, curve.p3};
    return BezierPoint(v, t);
}

int vdBezierSpan::NumberOfControlPoints() const
{
    return 2;
}

gePoint2 vdBezierSpan::GetControlPointPosition(int index) const
{
    return index == 0 ? m_cp1 : m_cp2;
}

bool vdBezierSpan::MoveControlPoint(int index, const gePoint2& position)
{
    if (index == 0)
        m_cp1 = position;
    else if (index == 1)
        m_cp2 = position;
    else
        return false;
    // The stored point can differ from the one given: with ends (0, 0) and (10, 0), moving the
    // first control point onto the start stores (0.1, 0).
    RepairControlPoints();
    return true;
}

bool vdBezierSpan::IsFreeform(int) const
{
    return true;
}

geVector2 vdBezierSpan::StartVector(bool normalise) const
{
    // Without normalising, this is a third of the derivative at t = 0. The negated test also sends
    // NaN to the fallback (1, 0).
    geVector2 v = m_cp1 - StartPoint2D();
    if (!(v.LengthSq() >= vdZeroVectorLengthSq))
        return geVector2(1.0, 0.0);
    if (normalise)
        v.Normalize();
    return v;
}

geVector2 vdBezierSpan::EndVector(bool normalise) const
{
    // Runs from the second control point to the end, so it points in the direction of travel like
    // the start vector.
    geVector2 v = EndPoint2D() - m_cp2;
    if (!(v.LengthSq() >= vdZeroVectorLengthSq))
        return geVector2(1.0, 0.0);
    if (normalise)
        v.Normalize();
    return v;
}
