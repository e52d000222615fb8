/*
 * Models an engraving cutter as a cone above an optional flat tip. The angle and the flat radius
 * define it; the slope is derived from the angle and kept for quick depth lookups, so it has to be
 * renewed whenever the angle changes. Depth and radius queries work in closed form from these
 * fields, without the profile. Lengths are stored in the tool's units and converted for the
 * caller, while the angle and the slope have no unit.
 */
#include "machining/mcEngravingTool.h"

#include "machining/mcToolKindSupport.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <QJsonObject>

#include <cmath>
#include <memory>

FW_IMPLEMENT_SERIAL(mcEngravingTool, mcTool, 1)

using namespace mcToolKind;

namespace {

// The depth gained per unit of radius: 1 for a 90 degree tool, about 1.732 for a 60 degree one.
float Slope(double angle)
{
    return float(std::tan((90.0 - angle / 2.0) * kDegreesToRadians));
}

} // namespace

mcEngravingTool::mcEngravingTool() = default;

mcEngravingTool::mcEngravingTool(double angle, double flatDiameter, const mcToolData& data)
    : mcTool(ENGRAVING, data), m_angle(angle), m_flatRadius(float(flatDiameter / 2.0)), m_slope(Slope(angle))
{
    if (!HasName())
        SetDefaultName();
    // Needs the angle and the flat radius, which the initialiser list has already set.
    BuildProfile();
}

bool mcEngravingTool::BuildProfile()
{
    const double r = m_data.m_diameter / 2.0;
    const double f = m_flatRadius;
    // The cone's height: a 60 degree tool of diameter 6 with a flat radius of 0.5 gives 1.732 x
    // 2.5, about 4.33.
    const double h = std::tan((180.0 - m_angle) / 2.0 * kDegreesToRadians) * (r - f);
    std::vector<ProfilePoint> points{{0, 0}};
    // Without a flat this point would repeat the origin.
    if (f > 0.0)
        points.push_back({f, 0});
    points.push_back({r, h});
    points.push_back({r, h + 6 * r});
    points.push_back({0, h + 6 * r});
    return SetProfile(BuildProfileCurve(points), true);
}

void mcEngravingTool::Serialize(fwArchive& ar)
{
    mcTool::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1) << m_angle << m_flatRadius;
        return;
    }
    if (ar.ReadInt32() != 1)
        throw fwTextException("mcToolData::Serialize - wrong version");
    ar >> m_angle >> m_flatRadius;
    // The slope isn't in the record, so it is worked out again from the angle just read.
    m_slope = Slope(m_angle);
    // Comes last because the profile is computed from both fields read above; tables that are
    // already there are kept.
    if (!HasProfileTables())
        BuildProfile();
}

QString mcEngravingTool::GetDescription() const
{
    return FillFormat(265, {FormatAngle(m_angle), FormatSize(2.0 * double(m_flatRadius)),
                            FormatDiameter(m_data.m_diameter, IsInMM()), UnitsText(IsInMM())});
}

void mcEngravingTool::SetDefaultName()
{
    StoreName(GetDescription());
}

mcTool* mcEngravingTool::Clone(bool inMM) const
{
    auto tool = std::make_unique<mcEngravingTool>();
    if (!tool->CopyFrom(*this, inMM))
        return nullptr;
    tool->m_angle = m_angle;
    // A ratio of two lengths stays the same in either unit; the flat radius below does not and is
    // converted.
    tool->m_slope = m_slope;
    tool->m_flatRadius = ToCallerUnits(m_flatRadius, inMM);
    return tool.release();
}

mcTool* mcEngravingTool::CreateOffsetTool(double offset, bool inMM) const
{
    return GrownCopy(*this, offset, inMM, [this, offset](mcEngravingTool& tool) {
        // When the outline grows by the offset, the corner between flat and cone moves outwards by
        // the offset times the tangent of half the angle between them. For a 60 degree tool that
        // is tan(30): an offset of 0.1 widens the flat radius by about 0.058.
        const double grow = offset * std::tan((90.0 - m_angle / 2.0) / 2.0 * kDegreesToRadians);
        tool.m_flatRadius = float(double(tool.m_flatRadius) + grow);
        return tool.BuildProfile();
    });
}

// Anything inside the flat is at depth 0. For a 90 degree tool with a flat radius of 0.5, radius 2
// gives depth 1.5.
float mcEngravingTool::GetDepthAtRadius(float radius, bool inMM) const
{
    const float f = ToCallerUnits(m_flatRadius, inMM);
    if (radius < f)
        return 0.0f;
    return (radius - f) * m_slope;
}

float mcEngravingTool::GetRadiusAtDepth(float depth, bool inMM) const
{
    const float f = ToCallerUnits(m_flatRadius, inMM);
    if (depth == 0.0f)
        return f;
    return float(double(f) + double(depth) * std::tan(m_angle / 2.0 * kDegreesToRadians));
}

float mcEngravingTool::GetFlatRadius(bool inMM) const
{
    return ToCallerUnits(m_flatRadius, inMM);
}

bool mcEngravingTool::HasFlat() const
{
    return m_flatRadius > 0.0f;
}

float mcEngravingTool::GetMaxCuttingDepth(bool inMM) const
{
    const double e = std::tan((180.0 - m_angle) / 2.0 * kDegreesToRadians);
    // The height of the cone from the flat out to the largest radius, worked out in the tool's
    // units and converted last.
    return ToCallerUnits(float(e * (double(m_maxRadius) - double(m_flatRadius))), inMM);
}

double mcEngravingTool::GetAngle() const
{
    return m_angle;
}

bool mcEngravingTool::IsEqual(const mcTool* other) const
{
    if (!other || !other->IsKindOf(ThisClass()) || !IsSameBaseTool(other))
        return false;
    const auto* o = static_cast<const mcEngravingTool*>(other);
    // The other tool's flat radius is first brought into this tool's units; the match must then be
    // exact.
    return o->m_angle == m_angle && o->GetFlatRadius(IsInMM()) == m_flatRadius;
}

void mcEngravingTool::Dump(QJsonObject& out) const
{
    mcTool::Dump(out);
    out[QStringLiteral("angle")] = m_angle;
    out[QStringLiteral("flatRadius")] = double(m_flatRadius);
    out[QStringLiteral("slope")] = double(m_slope);
}
