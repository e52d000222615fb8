/*
 * Models a cone-shaped cutter with a ball tip. The angle and tip radius are the inputs; the slope
 * of the cone and the point where ball and cone touch are derived from them and kept for the depth
 * calculation and the getters. BuildProfile computes the touching point as well as the outline, so
 * it has to run after a change of tip radius. Lengths are converted when the tool is copied into
 * other units, while angle and slope are not.
 */
#include "machining/mcRadiusedEngravingTool.h"

#include "machining/mcToolKindSupport.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <QJsonObject>

#include <cmath>
#include <memory>

FW_IMPLEMENT_SERIAL(mcRadiusedEngravingTool, mcTool, 1)

using namespace mcToolKind;

namespace {

// Height gained by the cone for each unit of radius, from the included angle in degrees: 90 gives
// tan 45 = 1, 60 gives tan 60 = about 1.73. Angles near 180 would bring it close to 0.
float Slope(double angle)
{
    return float(std::tan((90.0 - angle / 2.0) * kDegreesToRadians));
}

} // namespace

mcRadiusedEngravingTool::mcRadiusedEngravingTool() = default;

mcRadiusedEngravingTool::mcRadiusedEngravingTool(double angle, double tipRadius, const mcToolData& data)
    : mcTool(RADIUSED_ENGRAVING, data)
{
    // For example 180 becomes 90, while 400 becomes 200 here and then 90 by the next test.
    if (angle > 179.9)
        angle /= 2.0;
    if (angle > 179.9)
        angle = 90.0;
    m_angle = angle;
    m_slope = Slope(angle);
    const double half = m_data.m_diameter / 2.0;
    m_tipRadius = float(tipRadius > half ? half : tipRadius);
    if (!HasName())
        SetDefaultName();
    BuildProfile();
}

bool mcRadiusedEngravingTool::BuildProfile()
{
    const double r = m_data.m_diameter / 2.0;
    const double rho = m_tipRadius;
    const double g = m_slope;
    std::vector<ProfilePoint> points{{0, 0}};
    double rt = 0.0;
    double zt = 0.0;
    if (rho > 0.0) {
        const double c = m_angle / 2.0 * kDegreesToRadians;
        // t is the length of the tangent from the cone's own apex to the touching point. With tip
        // radius 2 and angle 90, t = 2, zt = 2 - 1.414 = 0.586 and rt = 2.828 - 1.414 = 1.414.
        const double t = rho * std::tan(c);
        zt = rho - std::cos(c) * t;
        rt = std::sqrt(rho * rho + t * t) - std::sin(c) * t;
        m_tangentHeight = float(zt);
        m_tangentRadius = float(rt);
        m_tangentRadiusSquared = float(rt * rt);
        // Counter-clockwise about (0, rho) from the bottom of the circle to the tangent point.
        const double sweep = std::atan2(zt - rho, rt) + M_PI / 2.0;
        // The bulge of an arc is the tangent of a quarter of its sweep. In the example the sweep
        // is 45 degrees, so the bulge is tan 11.25 = about 0.199.
        points.push_back({rt, zt, std::tan(sweep / 4.0)});
    }
    // The cone climbs from the touching point to the full radius: with diameter 10 the example
    // gives 0.586 + (5 - 1.414) x 1 = 4.172. With no tip radius it starts at the axis.
    const double h = zt + (r - rt) * g;
    points.push_back({r, h});
    points.push_back({r, h + 6 * r});
    points.push_back({0, h + 6 * r});
    return SetProfile(BuildProfileCurve(points), true);
}

void mcRadiusedEngravingTool::Serialize(fwArchive& ar)
{
    mcTool::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1) << m_angle << m_tipRadius << m_slope << m_tangentRadius << m_tangentHeight;
        return;
    }
    if (ar.ReadInt32() != 1)
        throw fwTextException("mcToolData::Serialize - wrong version");
    ar >> m_angle >> m_tipRadius >> m_slope >> m_tangentRadius >> m_tangentHeight;
    // The square is not in the archive and is derived again from the radius just read.
    m_tangentRadiusSquared = m_tangentRadius * m_tangentRadius;
    if (!HasProfileTables())
        BuildProfile();
}

QString mcRadiusedEngravingTool::Describe(double tip) const
{
    return FillFormat(
        407, {FormatAngle(m_angle), FormatSize(tip), FormatDiameter(m_data.m_diameter, IsInMM()), UnitsText(IsInMM())});
}

QString mcRadiusedEngravingTool::GetDescription() const
{
    return Describe(m_tipRadius);
}

void mcRadiusedEngravingTool::SetDefaultName()
{
    StoreName(Describe(2.0 * double(m_tipRadius)));
}

mcTool* mcRadiusedEngravingTool::Clone(bool inMM) const
{
    auto tool = std::make_unique<mcRadiusedEngravingTool>();
    if (!tool->CopyFrom(*this, inMM))
        return nullptr;
    tool->m_angle = m_angle;
    tool->m_slope = m_slope;
    tool->m_tipRadius = ToCallerUnits(m_tipRadius, inMM);
    tool->m_tangentRadius = ToCallerUnits(m_tangentRadius, inMM);
    tool->m_tangentHeight = ToCallerUnits(m_tangentHeight, inMM);
    // Converting 1 yields the bare unit factor. A squared length needs it twice: a factor of 25.4
    // multiplies the square by 645.16.
    const float f = ToCallerUnits(1.0f, inMM);
    tool->m_tangentRadiusSquared = m_tangentRadiusSquared * f * f;
    return tool.release();
}

mcTool* mcRadiusedEngravingTool::CreateOffsetTool(double offset, bool inMM) const
{
    return GrownCopy(*this, offset, inMM, [offset](mcRadiusedEngravingTool& tool) {
        tool.m_tipRadius = float(double(tool.m_tipRadius) + offset);
        // Angle and slope stay as they are, but the touching point moves with the tip radius, and
        // BuildProfile computes it anew.
        return tool.BuildProfile();
    });
}

float mcRadiusedEngravingTool::GetMaxCuttingDepth(bool inMM) const
{
    return ToCallerUnits((m_maxRadius - m_tangentRadius) * m_slope + m_tangentHeight, inMM);
}

double mcRadiusedEngravingTool::GetAngle() const
{
    return m_angle;
}

float mcRadiusedEngravingTool::GetTipRadius(bool inMM) const
{
    return ToCallerUnits(m_tipRadius, inMM);
}

bool mcRadiusedEngravingTool::IsEqual(const mcTool* other) const
{
    if (!other || !other->IsKindOf(ThisClass()) || !IsSameBaseTool(other))
        return false;
    const auto* o = static_cast<const mcRadiusedEngravingTool*>(other);
    // Slope and touching point are left out because they follow from the angle, the tip radius and
    // the base data.
    return o->m_angle == m_angle && o->m_tipRadius == m_tipRadius;
}

void mcRadiusedEngravingTool::Dump(QJsonObject& out) const
{
    mcTool::Dump(out);
    out[QStringLiteral("angle")] = m_angle;
    out[QStringLiteral("tipRadius")] = double(m_tipRadius);
    out[QStringLiteral("slope")] = double(m_slope);
    out[QStringLiteral("tangentRadius")] = double(m_tangentRadius);
    out[QStringLiteral("tangentHeight")] = double(m_tangentHeight);
}
