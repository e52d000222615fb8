#include "geometry/vdArcSpan.h"

#include "geometry/vdGeomUtils.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <new>

FW_IMPLEMENT_SERIAL(vdArcSpan, vdSpan, 1)

namespace {

// Clamped to [-1, 1]; a bulge that is not a number becomes 0.
double ClampBulge(double b)
{
    if (std::isnan(b))
        return 0.0;
    return std::clamp(b, -1.0, 1.0);
}

int32_t ArcType(int32_t type)
{
    return vdIsArcType(type) ? type : int32_t(Arc);
}

geVector2 UnitOf(const geVector2& v)
{
    geVector2 u = v;
    return u.Normalize();
}

} // namespace

double ArcRadiusAndCentreFromBulge(const gePoint3& start, const gePoint3& end, double bulge, gePoint3* centre)
{
    const gePoint2 m((start.x + end.x) / 2.0, (start.y + end.y) / 2.0);
    const geVector2 h(m.x - start.x, m.y - start.y);
    const double hl = h.Length();
    const double s = bulge * hl;
    if (s != 0.0) {
        const double signedRadius = (s * s + hl * hl) / (2.0 * s);
        const double k = signedRadius / hl - bulge;
        const gePoint3 c(m.x + k * -h.y, m.y + k * h.x, start.z);
        // An arc so flat that its radius overflows is straight: it keeps the degenerate answer below.
        if (std::isfinite(signedRadius) && std::isfinite(c.x) && std::isfinite(c.y)) {
            if (centre)
                *centre = c;
            return std::fabs(signedRadius);
        }
    }
    if (centre)
        *centre = gePoint3(m.x, m.y, start.z);
    return 0.0;
}

gePoint3 ArcMidPointFromBulge(const gePoint3& start, const gePoint3& end, double bulge)
{
    if (start.IsCoincident(end, 1e-9))
        return gePoint3();
    const gePoint2 m((start.x + end.x) / 2.0, (start.y + end.y) / 2.0);
    const geVector2 h(m.x - start.x, m.y - start.y);
    return gePoint3(m.x + bulge * h.y, m.y - bulge * h.x, start.z);
}

double ArcBulgeFromMidPoint(const gePoint3& start, const gePoint3& end, const gePoint2& p)
{
    const geVector2 d(end.x - start.x, end.y - start.y);
    const double dd = d.Dot(d);
    if (dd == 0.0)
        return 0.0;
    const geVector2 v(p.x - start.x, p.y - start.y);
    return 2.0 * (v.x * d.y - v.y * d.x) / dd;
}

double ArcBulgeFromRadiusAndCentre(const gePoint3& start, const gePoint3& end, double radius, const gePoint2& centre)
{
    if (std::fabs(radius) < 1e-24)
        return 0.0;
    const gePoint2 m((start.x + end.x) / 2.0, (start.y + end.y) / 2.0);
    if (m.IsCoincident(centre, 1e-6))
        return radius < 0.0 ? -1.0 : 1.0;
    const gePoint2 p = centre + radius * UnitOf(m - centre);
    return ClampBulge(ArcBulgeFromMidPoint(start, end, p));
}

vdArcSpan::vdArcSpan() = default;

vdArcSpan::vdArcSpan(const gePoint3& start, const gePoint3& end, double bulge, int32_t type)
    : vdSpan(start, end, ArcType(type)), m_bulge(ClampBulge(bulge))
{
}

vdArcSpan::vdArcSpan(const gePoint3& start, const gePoint3& end, const gePoint2& pointOnArc, int32_t type)
    : vdSpan(start, end, ArcType(type))
{
    MoveControlPoint(0, pointOnArc);
}

vdArcSpan::vdArcSpan(const gePoint3& start, const gePoint3& end, const gePoint3& centre, bool anticlockwise,
                     int32_t type)
    : vdSpan(start, end, ArcType(type))
{
    SetBulgeFromCentre(centre, anticlockwise);
}

bool vdArcSpan::AcceptsTypeCode(int32_t code) const
{
    return vdIsArcType(code);
}

void vdArcSpan::Serialize(fwArchive& ar)
{
    vdSpan::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1) << m_bulge;
        return;
    }
    if (ar.ReadInt32() != 1)
        throw fwTextException("vdArcSpan::Serialize - wrong version");
    m_bulge = ar.ReadDouble();
}

void vdArcSpan::Dump(QJsonObject& out) const
{
    DumpBase(out);
    out.insert(QStringLiteral("bulge"), m_bulge);
}

gePoint3 vdArcSpan::ArcMidPoint() const
{
    const gePoint2 m((m_start.x + m_end.x) / 2.0, (m_start.y + m_end.y) / 2.0);
    const geVector2 h(m.x - m_start.x, m.y - m_start.y);
    return gePoint3(m.x + m_bulge * h.y, m.y - m_bulge * h.x, m_start.z);
}

double vdArcSpan::RadiusAndCentre(gePoint3* centre) const
{
    return ArcRadiusAndCentreFromBulge(m_start, m_end, m_bulge, centre);
}

double vdArcSpan::CalculateArcAngleInRadians(double* radius, gePoint3* centre) const
{
    gePoint3 c;
    const double r = RadiusAndCentre(&c);
    if (radius)
        *radius = r;
    if (centre)
        *centre = c;
    if (r == 0.0)
        return gePi;
    if (m_bulge > 0.0)
        return AngleAtVertexCCW(m_start.x, m_start.y, c.x, c.y, m_end.x, m_end.y);
    return AngleAtVertexCCW(m_end.x, m_end.y, c.x, c.y, m_start.x, m_start.y);
}

double vdArcSpan::GetSagittaSq() const
{
    const double hx = (m_end.x - m_start.x) / 2.0;
    const double hy = (m_end.y - m_start.y) / 2.0;
    return m_bulge * m_bulge * (hx * hx + hy * hy);
}

void vdArcSpan::SetBulgeFromCentre(const gePoint3& centre, bool anticlockwise)
{
    const gePoint2 m((m_start.x + m_end.x) / 2.0, (m_start.y + m_end.y) / 2.0);
    const gePoint2 c = centre.XY();
    if (m.IsCoincident(c, 1e-9)) {
        m_bulge = anticlockwise ? 1.0 : -1.0;
        return;
    }
    const double radius = std::sqrt(DistBetweenPointsSq(m_start, centre));
    const gePoint2 p = c + radius * UnitOf(m - c);
    m_bulge = ClampBulge(ArcBulgeFromMidPoint(m_start, m_end, p));
}

bool vdArcSpan::IsPointInSweep(const gePoint3& p, const gePoint3& centre) const
{
    if (!IsArcType())
        return false;
    const gePoint2 c = centre.XY();
    if (m_bulge > 0.0)
        return AngleAtVertexCCW(StartPoint2D(), c, p.XY()) <= AngleAtVertexCCW(StartPoint2D(), c, EndPoint2D());
    if (m_bulge < 0.0)
        return AngleAtVertexCCW(p.XY(), c, StartPoint2D()) <= AngleAtVertexCCW(EndPoint2D(), c, StartPoint2D());
    return false;
}

double vdArcSpan::SweptAngleTo(const gePoint2& q, const gePoint2& c) const
{
    if (m_bulge > 0.0)
        return AngleAtVertexCCW(StartPoint2D(), c, q);
    return AngleAtVertexCCW(q, c, StartPoint2D());
}

double vdArcSpan::FindClosestParameter(const gePoint3& point, double t0, double t1, double, int) const
{
    // The parametrisation of PointAtParameter is rational and not uniform in angle: the angle swept from the
    // start to the point at t is phi / 2 + 2 atan(|b| (2t - 1)), with phi = 4 atan(|b|) the whole sweep. A
    // bisection that compares distances at the ends of a parameter interval can pick the wrong half and land
    // far from the point; inverting this relation gives the true parameter of the point.
    const double lo = std::min(t0, t1);
    const double hi = std::max(t0, t1);
    const double b = std::fabs(m_bulge);
    double t = 0.5;
    if (b == 0.0 || !std::isfinite(b)) {
        t = ClosestParameterOnLine(point.XY(), StartPoint2D(), EndPoint2D());
    } else {
        gePoint3 c;
        RadiusAndCentre(&c);
        const double phi = 4.0 * std::atan(b);
        const double theta = SweptAngleTo(point.XY(), c.XY());
        if (!std::isfinite(theta)) {
            t = 0.5;
        } else if (theta > phi) {
            // Beyond the end of the sweep: whichever end is nearer in angle.
            t = (theta - phi < 2.0 * gePi - theta) ? 1.0 : 0.0;
        } else {
            t = (std::tan((theta - phi / 2.0) / 2.0) / b + 1.0) / 2.0;
        }
    }
    if (!(t >= lo))
        t = lo;
    if (t > hi)
        t = hi;
    return t;
}

gePoint2 vdArcSpan::PointAtParameter(double t, double) const
{
    if (t <= 0.0)
        return StartPoint2D();
    if (t >= 1.0)
        return EndPoint2D();
    if (t == 0.5)
        return ArcMidPoint().XY();
    const double dx = m_end.x - m_start.x;
    const double dy = m_end.y - m_start.y;
    const double b = m_bulge;
    const double f = b * 2.0 * t * (1.0 - t);
    const double g = 1.0 - 2.0 * t;
    const double a = t * (1.0 - b * b * g);
    const double n = b * b * g * g + 1.0;
    return gePoint2(m_start.x + (a * dx + f * dy) / n, m_start.y + (a * dy - f * dx) / n);
}

// The angle swept from the start to the point at t is phi / 2 + 2 atan(|b| (2t - 1)), with phi = 4 atan(|b|)
// the whole sweep (see FindClosestParameter); the length share is that angle over phi.
double vdArcSpan::LengthFractionAtParameter(double t, double) const
{
    if (!(t > 0.0))
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    const double b = std::fabs(m_bulge);
    if (b == 0.0 || !std::isfinite(b))
        return t;
    const double phi = 4.0 * std::atan(b);
    return std::clamp((phi / 2.0 + 2.0 * std::atan(b * (2.0 * t - 1.0))) / phi, 0.0, 1.0);
}

double vdArcSpan::ParameterAtLengthFraction(double s, double) const
{
    if (!(s > 0.0))
        return 0.0;
    if (s >= 1.0)
        return 1.0;
    const double b = std::fabs(m_bulge);
    if (b == 0.0 || !std::isfinite(b))
        return s;
    const double phi = 4.0 * std::atan(b);
    return std::clamp((std::tan((s * phi - phi / 2.0) / 2.0) / b + 1.0) / 2.0, 0.0, 1.0);
}

gePoint3 vdArcSpan::PointAtParameter3D(double t) const
{
    return gePoint3(PointAtParameter(t), m_start.z);
}

vdSpan* vdArcSpan::Clone() const
{
    auto* copy = new (std::nothrow) vdArcSpan(m_start, m_end, 0.0, Type());
    if (copy)
        copy->m_bulge = m_bulge;
    return copy;
}

bool vdArcSpan::SplitAtParameter(double t, vdSpan** first, vdSpan** second) const
{
    bool settled = false;
    if (SplitAtEnd(t, first, second, settled))
        return settled;
    const gePoint3 p = PointAtParameter3D(t);
    // Both pieces are arcs of this circle: the first through the point at t / 2, the second through the
    // point at t + (1 - t) / 2. Their bulges come straight from the angles those points sweep, so even a tiny
    // arc (whose three-point circle would be lost below the collinearity threshold) splits into arcs.
    const double b = std::fabs(m_bulge);
    const double sign = m_bulge < 0.0 ? -1.0 : 1.0;
    const double phi = 4.0 * std::atan(b);
    const double theta = phi / 2.0 + 2.0 * std::atan(b * (2.0 * t - 1.0));
    auto* a = new (std::nothrow) vdArcSpan(m_start, p, 0.0, Type());
    auto* c = new (std::nothrow) vdArcSpan(p, m_end, 0.0, Type());
    if (!a || !c) {
        delete a;
        delete c;
        return false;
    }
    a->m_bulge = sign * std::tan(theta / 4.0);
    c->m_bulge = sign * std::tan((phi - theta) / 4.0);
    *first = a;
    *second = c;
    return true;
}

bool vdArcSpan::Polygonize(vdPolygonizeCallback callback, void* user, bool endsOnly, double tol) const
{
    if (!(tol > 0.0))
        return false;
    const vdSpan* self = this;
    if (endsOnly) {
        if (!callback(m_start, 0, self, Type(), user))
            return false;
        return callback(m_end, 2, self, Type(), user);
    }
    double r = 0.0;
    gePoint3 c;
    const double phi = CalculateArcAngleInRadians(&r, &c);
    if (!callback(m_start, 0, self, NormalLine, user))
        return false;
    if (tol > r || !std::isfinite(r) || !std::isfinite(phi))
        return callback(m_end, 2, self, NormalLine, user);
    const double alpha = std::min(2.0 * std::acos((r - tol) / r), 0.15707963267948966);
    const double pieces = std::ceil(phi / alpha);
    int n = kMaxPolygonPieces;
    if (pieces <= double(kMaxPolygonPieces)) // also false for a step angle of 0 or not a number
        n = int(pieces);
    if (n > 1) {
        // The points lie at equal angles about the centre, so that every chord keeps the tolerance (equal
        // steps of the parameter are wider in angle near the middle of the arc).
        const double startAngle = std::atan2(m_start.y - c.y, m_start.x - c.x);
        const double step = (m_bulge > 0.0 ? phi : -phi) / n;
        for (int k = 1; k < n; ++k) {
            const double a = startAngle + step * k;
            const gePoint3 q(c.x + r * std::cos(a), c.y + r * std::sin(a), m_start.z);
            if (!callback(q, 1, self, NormalLine, user))
                return false;
        }
    }
    return callback(m_end, 2, self, NormalLine, user);
}

bool vdArcSpan::Reverse()
{
    std::swap(m_start, m_end);
    m_bulge = -m_bulge;
    return true;
}

double vdArcSpan::ClosestDistSq(const gePoint2& p, double* param, gePoint2* closest, double) const
{
    const gePoint2 s = StartPoint2D();
    const gePoint2 e = EndPoint2D();
    if (GetSagittaSq() < 1e-9) {
        // So flat that it answers as the line between its ends.
        const double t = ClosestParameterOnLine(p, s, e);
        const gePoint2 q = ParameterPoint(s, e, t);
        if (param)
            *param = t;
        if (closest)
            *closest = q;
        return DistBetweenPointsSq(p, q);
    }
    gePoint3 c3;
    const double r = RadiusAndCentre(&c3);
    const gePoint2 c = c3.XY();
    // A point at the centre is equally far from every point of the arc: the answer is the mid point. It is
    // taken before the sweep test, whose side tests cannot place the centre itself on either side.
    if (DistBetweenPointsSq(p, c) < 1e-14) {
        if (param)
            *param = 0.5;
        if (closest)
            *closest = ArcMidPoint().XY();
        return r * r;
    }
    bool inSweep = false;
    if (std::fabs(m_bulge) <= 1.0) {
        if (m_bulge > 0.0)
            inSweep = SideOfPointOnLine(p, c, s) == 1 && SideOfPointOnLine(p, c, e) == -1;
        else
            inSweep = SideOfPointOnLine(p, c, s) == -1 && SideOfPointOnLine(p, c, e) == 1;
    } else {
        // More than a half circle (a bulge stored beyond 1): the two half-planes no longer describe the
        // sweep, the swept angle does.
        inSweep = SweptAngleTo(p, c) <= 4.0 * std::atan(std::fabs(m_bulge));
    }
    if (inSweep) {
        const gePoint2 q = c + r * UnitOf(p - c);
        if (param)
            *param = FindClosestParameter(gePoint3(q, m_start.z), 0.0, 1.0, 1e-12);
        if (closest)
            *closest = q;
        return DistBetweenPointsSq(p, q);
    }
    const double ds = DistBetweenPointsSq(s, p);
    const double de = DistBetweenPointsSq(e, p);
    if (de > ds) {
        if (param)
            *param = 0.0;
        if (closest)
            *closest = s;
        return ds;
    }
    if (param)
        *param = 1.0;
    if (closest)
        *closest = e;
    return de;
}

int vdArcSpan::NumberOfControlPoints() const
{
    return 1;
}

gePoint2 vdArcSpan::GetControlPointPosition(int index) const
{
    if (index != 0)
        return gePoint2();
    return ArcMidPoint().XY();
}

bool vdArcSpan::MoveControlPoint(int index, const gePoint2& p)
{
    if (index != 0)
        return false;
    const gePoint2 s = StartPoint2D();
    const gePoint2 e = EndPoint2D();
    const bool anticlockwise = SideOfPointOnLine(p, s, e) == -1;
    const gePoint2 m = MidPoint(s, e);
    const double halfChord = ChordLength() / 2.0;
    if (DistBetweenPointsSq(p, m) > halfChord * halfChord) {
        m_bulge = anticlockwise ? 1.0 : -1.0;
        return true;
    }
    gePoint2 centre;
    const double radius = CircleFromThreePoints(s, e, p, &centre);
    if (radius == 0.0) {
        m_bulge = 0.0;
        return true;
    }
    double b = ArcBulgeFromRadiusAndCentre(m_start, m_end, radius, centre);
    if ((b > 0.0) != anticlockwise)
        b = -b;
    m_bulge = b;
    return true;
}

geVector2 vdArcSpan::TangentAt(const gePoint2& p, bool normalise) const
{
    if (m_bulge != 0.0) {
        gePoint3 c;
        RadiusAndCentre(&c);
        geVector2 r = p - c.XY();
        if (r.LengthSq() >= vdZeroVectorLengthSq) {
            if (normalise)
                r.Normalize();
            return m_bulge < 0.0 ? geVector2(r.y, -r.x) : geVector2(-r.y, r.x);
        }
    }
    // A straight arc (or one without a usable centre) follows the line's rule.
    geVector2 v = EndPoint2D() - StartPoint2D();
    if (!(v.LengthSq() >= vdZeroVectorLengthSq))
        return geVector2(1.0, 0.0);
    if (normalise)
        v.Normalize();
    return v;
}

geVector2 vdArcSpan::StartVector(bool normalise) const
{
    return TangentAt(StartPoint2D(), normalise);
}

geVector2 vdArcSpan::EndVector(bool normalise) const
{
    return TangentAt(EndPoint2D(), normalise);
}

int vdArcSpan::GetNumberOfSnapPoints() const
{
    return 2;
}

void vdArcSpan::GetSnapPoint(int index, double tol, vdSnapPoint* out) const
{
    if (!out)
        return;
    if (index == 0) {
        out->type = vdSnapPoint::spanMidPoint;
        out->position = PointAtParameter(0.5, tol);
    } else if (index == 1) {
        gePoint3 c;
        RadiusAndCentre(&c);
        out->type = vdSnapPoint::arcCentre;
        out->position = c.XY();
    }
}
