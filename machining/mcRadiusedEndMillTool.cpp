/*
 * Models an end mill with rounded corners by adding one size, the corner radius, to the common
 * tool data and deriving the cutter's outline from it. The constructor, reading and offsetting all
 * set the corner radius first and then go through BuildProfile, which hands the outline to the
 * base class. Whatever changes the radius or the diameter therefore has to rebuild the profile
 * afterwards.
 */
#include "machining/mcRadiusedEndMillTool.h"

#include "machining/mcToolKindSupport.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <QJsonObject>

#include <memory>

FW_IMPLEMENT_SERIAL(mcRadiusedEndMillTool, mcTool, 1)

using namespace mcToolKind;

mcRadiusedEndMillTool::mcRadiusedEndMillTool() = default;

mcRadiusedEndMillTool::mcRadiusedEndMillTool(double cornerRadius, const mcToolData& data)
    : mcTool(RADIUSED_END_MILL, data)
{
    const double half = m_data.m_diameter / 2.0;
    m_cornerRadius = float(cornerRadius > half ? half : cornerRadius);
    // The name is made only once the corner radius is stored, because Describe puts that radius
    // into the text.
    if (!HasName())
        SetDefaultName();
    BuildProfile();
}

bool mcRadiusedEndMillTool::BuildProfile()
{
    const double r = m_data.m_diameter / 2.0;
    const double c = m_cornerRadius;
    // With diameter 10 and corner 2 the points are (0, 0), (3, 0), an arc to (5, 2), then (5, 52)
    // and (0, 52). Without a corner they are (0, 0), (5, 0), (5, 50) and (0, 50).
    std::vector<ProfilePoint> points{{0, 0}};
    double y = 0.0;
    if (c > 0.0) {
        // A ball end has no flat: the quarter circle starts at the tip.
        if (r - c > 0.0)
            points.push_back({r - c, 0});
        points.push_back({r, c, kQuarterBulge});
        y = c;
    } else {
        points.push_back({r, 0});
    }
    points.push_back({r, y + 10 * r});
    points.push_back({0, y + 10 * r});
    return SetProfile(BuildProfileCurve(points), true);
}

void mcRadiusedEndMillTool::Serialize(fwArchive& ar)
{
    mcTool::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1) << m_cornerRadius;
        return;
    }
    if (ar.ReadInt32() != 1)
        throw fwTextException("mcToolData::Serialize - wrong version");
    ar >> m_cornerRadius;
    // The outline is rebuilt only if the base record brought no tables, and only after the corner
    // radius is read, since the outline depends on it.
    if (!HasProfileTables())
        BuildProfile();
}

QString mcRadiusedEndMillTool::Describe(double corner) const
{
    return FillFormat(411, {FormatSize(corner), FormatDiameter(m_data.m_diameter, IsInMM()), UnitsText(IsInMM())});
}

QString mcRadiusedEndMillTool::GetDescription() const
{
    return Describe(m_cornerRadius);
}

void mcRadiusedEndMillTool::SetDefaultName()
{
    StoreName(Describe(2.0 * double(m_cornerRadius)));
}

float mcRadiusedEndMillTool::GetCornerRadius(bool inMM) const
{
    return ToCallerUnits(m_cornerRadius, inMM);
}

mcTool* mcRadiusedEndMillTool::Clone(bool inMM) const
{
    auto tool = std::make_unique<mcRadiusedEndMillTool>();
    if (!tool->CopyFrom(*this, inMM))
        return nullptr;
    tool->m_cornerRadius = ToCallerUnits(m_cornerRadius, inMM);
    return tool.release();
}

mcTool* mcRadiusedEndMillTool::CreateOffsetTool(double offset, bool inMM) const
{
    return GrownCopy(*this, offset, inMM, [offset](mcRadiusedEndMillTool& tool) {
        // The corner grows by the same amount as the offset: a corner of 2 with offset 0.5 becomes
        // 2.5.
        tool.m_cornerRadius = float(double(tool.m_cornerRadius) + offset);
        return tool.BuildProfile();
    });
}

bool mcRadiusedEndMillTool::IsEqual(const mcTool* other) const
{
    // The class check has to come before the cast below; a null tool counts as different.
    if (!other || !other->IsKindOf(ThisClass()) || !IsSameBaseTool(other))
        return false;
    return static_cast<const mcRadiusedEndMillTool*>(other)->m_cornerRadius == m_cornerRadius;
}

void mcRadiusedEndMillTool::Dump(QJsonObject& out) const
{
    mcTool::Dump(out);
    out[QStringLiteral("cornerRadius")] = double(m_cornerRadius);
}
