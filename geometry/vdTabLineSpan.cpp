/*
 * Carries a tab's thickness and two height fractions along with the end points of a line. The
 * fractions stay tied to their ends through storing, reversing and splitting, and they alter no
 * coordinate until ApplyZParameters turns them into z values.
 */
#include "geometry/vdTabLineSpan.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <QJsonObject>

#include <new>
#include <utility>

FW_IMPLEMENT_SERIAL(vdTabLineSpan, vdLineSpan, 1)

namespace {

// Clamped to [0, 1]; a value that is not a number becomes 0.
double Clamp01(double v)
{
    // The test is negated because every ordered comparison with NaN is false: v < 0.0 would let
    // NaN through.
    if (!(v >= 0.0))
        return 0.0;
    return v > 1.0 ? 1.0 : v;
}

} // namespace

vdTabLineSpan::vdTabLineSpan() = default;

vdTabLineSpan::vdTabLineSpan(const gePoint3& start, const gePoint3& end, double thickness)
    : vdLineSpan(start, end, TabLine), m_thickness(thickness)
{
}

bool vdTabLineSpan::AcceptsTypeCode(int32_t code) const
{
    return code == TabLine;
}

void vdTabLineSpan::Serialize(fwArchive& ar)
{
    vdLineSpan::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(2) << m_thickness << m_startZ << m_endZ;
        return;
    }
    // Fields are read in the order they were stored. Versions 0 and 1 hold no fractions, so both
    // are set to 1 explicitly, whatever the object held before.
    const int32_t version = ar.ReadInt32();
    if (version > 2 || version < 0)
        throw fwTextException("vdTabLineSpan::Serialize - wrong version");
    m_thickness = ar.ReadDouble();
    if (version >= 2) {
        m_startZ = ar.ReadDouble();
        m_endZ = ar.ReadDouble();
    } else {
        m_startZ = 1.0;
        m_endZ = 1.0;
    }
}

void vdTabLineSpan::Dump(QJsonObject& out) const
{
    DumpBase(out);
    out.insert(QStringLiteral("thickness"), m_thickness);
    out.insert(QStringLiteral("startZParameter"), m_startZ);
    out.insert(QStringLiteral("endZParameter"), m_endZ);
}

vdSpan* vdTabLineSpan::Clone() const
{
    // The constructor leaves both fractions at 1, so they have to be copied separately.
    auto* copy = new (std::nothrow) vdTabLineSpan(m_start, m_end, m_thickness);
    if (copy) {
        copy->m_startZ = m_startZ;
        copy->m_endZ = m_endZ;
    }
    return copy;
}

bool vdTabLineSpan::Reverse()
{
    vdLineSpan::Reverse();
    std::swap(m_startZ, m_endZ);
    return true;
}

bool vdTabLineSpan::SplitAtParameter(double t, vdSpan** first, vdSpan** second) const
{
    bool settled = false;
    if (SplitAtEnd(t, first, second, settled))
        return settled;
    const gePoint3 p = ParameterPoint(m_start, m_end, t);
    // Fractions 0.2 and 0.6 split at t = 0.5 give g = 0.4: the pieces run from 0.2 to 0.4 and from
    // 0.4 to 0.6, so they meet at one height.
    const double g = m_startZ + t * (m_endZ - m_startZ);
    auto* a = new (std::nothrow) vdTabLineSpan(m_start, p, m_thickness);
    auto* b = new (std::nothrow) vdTabLineSpan(p, m_end, m_thickness);
    if (!a || !b) {
        delete a;
        delete b;
        return false;
    }
    a->m_startZ = m_startZ;
    a->m_endZ = g;
    b->m_startZ = g;
    b->m_endZ = m_endZ;
    *first = a;
    *second = b;
    return true;
}

void vdTabLineSpan::Set3dTabParameters(double start, double end)
{
    m_startZ = Clamp01(start);
    m_endZ = Clamp01(end);
}

void vdTabLineSpan::ApplyZParameters(bool absolute)
{
    gePoint3 s = m_start;
    // With thickness 4, fraction 0.5 and z = -10, the start goes to 2 when absolute and to -8
    // otherwise. The relative form adds the height again on each call.
    s.z = (absolute ? 0.0 : s.z) + m_startZ * m_thickness;
    SetStartPoint3D(s);
    gePoint3 e = m_end;
    e.z = (absolute ? 0.0 : e.z) + m_endZ * m_thickness;
    SetEndPoint3D(e);
}
