/*
 * Models a V-shaped cutter whose geometry follows from its included angle and diameter. The
 * constructor and Serialize turn the angle into a depth-per-radius factor, which the depth and
 * radius conversions use, and give the base class a profile curve. Code that changes m_angle must
 * change m_depthPerRadius with it, because the two are held separately.
 */
#include "machining/mcVBitTool.h"

#include "machining/mcToolKindSupport.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <memory>

FW_IMPLEMENT_SERIAL(mcVBitTool, mcTool, 1)

using namespace mcToolKind;

namespace {

// The most passes counted; a depth that needs more is cut in this many.
constexpr int kMaxPasses = 100;

// Half the angle lies on each side of the axis, so the slope is the tangent of its complement: 90
// degrees gives tan 45 = 1, 60 degrees gives tan 60, about 1.73.
float DepthPerRadius(double angle)
{
    return float(std::tan((90.0 - angle / 2.0) * kDegreesToRadians));
}

} // namespace

mcVBitTool::mcVBitTool() = default;

mcVBitTool::mcVBitTool(double angle, const mcToolData& data)
    : mcTool(VBIT, data), m_angle(angle), m_depthPerRadius(DepthPerRadius(angle))
{
    if (!HasName())
        mcVBitTool::SetDefaultName();
    BuildProfile();
}

// Lists the outline from the tip outwards and up. A 10 mm, 90 degree tool has e = 1 and s = 6, so
// the cone ends at (5, 5), the body at height 8, and a shank of radius 3 runs up to 26.
bool mcVBitTool::BuildProfile()
{
    const double d = m_data.m_diameter;
    const double r = d / 2.0;
    const double e = std::tan((180.0 - m_angle) / 2.0 * kDegreesToRadians);
    const double s = std::min(d, IsInMM() ? 6.0 : 0.25);
    const double top = e * r + s / 2.0;
    return SetProfile(
        BuildProfileCurve({{0, 0}, {r, e * r}, {r, top}, {s / 2.0, top}, {s / 2.0, top + 3 * s}, {0, top + 3 * s}}),
        true);
}

void mcVBitTool::Serialize(fwArchive& ar)
{
    mcTool::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1) << m_angle;
        return;
    }
    if (ar.ReadInt32() != 1)
        throw fwTextException("mcToolData::Serialize - wrong version");
    ar >> m_angle;
    if (!std::isfinite(m_angle)) // the depth of every cut follows from it
        throw fwTextException("mcVBitTool::Serialize - invalid data");
    // The factor is not in the archive and has to be derived again from the angle just read.
    m_depthPerRadius = DepthPerRadius(m_angle);
    if (!HasProfileTables())
        BuildProfile();
}

QString mcVBitTool::GetDescription() const
{
    return FillFormat(146, {FormatAngle(m_angle), FormatDiameter(m_data.m_diameter, IsInMM()), UnitsText(IsInMM())});
}

void mcVBitTool::SetDefaultName()
{
    StoreName(mcVBitTool::GetDescription());
}

void mcVBitTool::CopyVBitFields(mcVBitTool& to) const
{
    to.m_angle = m_angle;
    to.m_depthPerRadius = m_depthPerRadius;
}

mcTool* mcVBitTool::Clone(bool inMM) const
{
    auto tool = std::make_unique<mcVBitTool>();
    if (!tool->CopyFrom(*this, inMM))
        return nullptr;
    // Angle and slope carry no length unit, so they are copied unchanged whatever units CopyFrom
    // was asked for.
    CopyVBitFields(*tool);
    return tool.release();
}

float mcVBitTool::GetDepthAtRadius(float radius, bool) const
{
    return m_depthPerRadius * radius;
}

float mcVBitTool::GetRadiusAtDepth(float depth, bool) const
{
    return depth / m_depthPerRadius;
}

float mcVBitTool::GetMaxCuttingDepth(bool inMM) const
{
    const double e = std::tan((180.0 - m_angle) / 2.0 * kDegreesToRadians);
    return ToCallerUnits(float(e * double(m_maxRadius)), inMM);
}

double mcVBitTool::GetAngle() const
{
    return m_angle;
}

bool mcVBitTool::IsEqual(const mcTool* other) const
{
    if (!other || !other->IsKindOf(ThisClass()) || !IsSameBaseTool(other))
        return false;
    return static_cast<const mcVBitTool*>(other)->m_angle == m_angle;
}

float mcVBitTool::GetPassDepth(int index, double stepdown) const
{
    if (index <= 0)
        return float(stepdown);
    // The area of a V cut grows with the square of its depth, so depths of 1, 1.41, 1.73 and 2 for
    // a stepdown of 1 each add the same area.
    return float(stepdown * std::sqrt(double(index) + 1.0));
}

int mcVBitTool::GetNumPasses(double stepdown, double depth) const
{
    if (!(stepdown > 0.0))
        return 1;
    for (int i = 0; i < kMaxPasses; ++i)
        if (double(GetPassDepth(i, stepdown)) >= depth)
            return i;
    return kMaxPasses;
}

void mcVBitTool::Dump(QJsonObject& out) const
{
    mcTool::Dump(out);
    out[QStringLiteral("angle")] = m_angle;
    out[QStringLiteral("depthPerRadius")] = double(m_depthPerRadius);
}
