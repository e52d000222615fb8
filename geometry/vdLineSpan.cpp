/*
 * Builds the straight span on the shared span base, which stores both end points and the type
 * integer. Distance queries first find the parameter, then derive the point and the squared
 * distance from it, so the three answers agree. Splitting lets the base settle missing outputs and
 * end parameters before two pieces are made. Tolerances change nothing here, because a line is its
 * own exact approximation.
 */
#include "geometry/vdLineSpan.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <QJsonObject>

#include <new>

FW_IMPLEMENT_SERIAL(vdLineSpan, vdSpan, 1)

namespace {

int32_t LineType(int32_t type)
{
    // The pass link code 16 needs its own test because vdIsLineType leaves it out. Flags survive:
    // 0x101 stays 0x101, while an arc's 0 becomes 1.
    return vdIsLineType(type) || (type & 0xFF) == vdPassLinkLine ? type : int32_t(NormalLine);
}

} // namespace

vdLineSpan::vdLineSpan() = default;

vdLineSpan::vdLineSpan(const gePoint3& start, const gePoint3& end) : vdSpan(start, end, NormalLine) {}

vdLineSpan::vdLineSpan(const gePoint3& start, const gePoint3& end, int32_t type) : vdSpan(start, end, LineType(type)) {}

bool vdLineSpan::AcceptsTypeCode(int32_t code) const
{
    return vdIsLineType(code) || (code & 0xFF) == vdPassLinkLine;
}

void vdLineSpan::Serialize(fwArchive& ar)
{
    // The base part must come first in both directions; on reading it has already replaced the
    // points and type when the version below is tested.
    vdSpan::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1);
        return;
    }
    if (ar.ReadInt32() != 1)
        throw fwTextException("vdLineSpan::Serialize - wrong version");
}

void vdLineSpan::Dump(QJsonObject& out) const
{
    DumpBase(out);
}

vdSpan* vdLineSpan::Clone() const
{
    return new (std::nothrow) vdLineSpan(m_start, m_end, Type());
}

bool vdLineSpan::SplitAtParameter(double t, vdSpan** first, vdSpan** second) const
{
    bool settled = false;
    if (SplitAtEnd(t, first, second, settled))
        return settled;
    const gePoint3 p = ParameterPoint(m_start, m_end, t);
    *first = new (std::nothrow) vdLineSpan(m_start, p, Type());
    *second = new (std::nothrow) vdLineSpan(p, m_end, Type());
    // Either allocation can fail alone, so a lone piece is deleted and the caller gets both or
    // neither.
    if (*first && *second)
        return true;
    delete *first;
    delete *second;
    *first = *second = nullptr;
    return false;
}

bool vdLineSpan::Polygonize(vdPolygonizeCallback callback, void* user, bool, double) const
{
    const vdSpan* self = this;
    if (!callback(m_start, 0, self, NormalLine, user))
        return false;
    return callback(m_end, 2, self, NormalLine, user);
}

double vdLineSpan::ClosestParameterToPoint(const gePoint2& p) const
{
    return ClosestParameterOnLine(p, StartPoint2D(), EndPoint2D());
}

double vdLineSpan::ClosestDistSq(const gePoint2& p, double* param, gePoint2* closest, double tol) const
{
    const double t = ClosestParameterToPoint(p);
    if (param)
        *param = t;
    // The clamped parameter keeps q on the segment: from (0,0) to (10,0), p = (13,4) gives t = 1,
    // q = (10,0) and 9 + 16 = 25.
    const gePoint2 q = PointAtParameter(t, tol);
    if (closest)
        *closest = q;
    return DistBetweenPointsSq(p, q);
}

gePoint2 vdLineSpan::PointAtParameter(double t, double) const
{
    return ParameterPoint(StartPoint2D(), EndPoint2D(), t);
}

geVector2 vdLineSpan::StartVector(bool normalise) const
{
    geVector2 v = EndPoint2D() - StartPoint2D();
    // Written as a negation so that a NaN length takes the fallback too.
    if (!(v.LengthSq() >= vdZeroVectorLengthSq))
        return geVector2(1.0, 0.0);
    if (normalise)
        v.Normalize();
    return v;
}

geVector2 vdLineSpan::EndVector(bool normalise) const
{
    return StartVector(normalise);
}
