/*
 * Models a drill whose profile follows from its diameter and point angle. The constructor settles
 * the name and the angle before it builds the profile, because the profile is computed from the
 * stored angle. Copies, records and comparisons take the shared tool data from the base class and
 * add the angle to it.
 */
#include "machining/mcDrillTool.h"

#include "machining/mcToolKindSupport.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <QJsonObject>

#include <cmath>
#include <memory>

FW_IMPLEMENT_SERIAL(mcDrillTool, mcTool, 1)

using namespace mcToolKind;

mcDrillTool::mcDrillTool() = default;

mcDrillTool::mcDrillTool(const mcToolData& data, double pointAngle) : mcTool(THROUGH_DRILL, data)
{
    if (!HasName())
        SetDefaultName();
    m_pointAngle = (pointAngle < 0.0 || pointAngle > 179.9) ? 0.0 : pointAngle;
    BuildProfile();
}

bool mcDrillTool::BuildProfile()
{
    const double d = m_data.m_diameter;
    const double r = d / 2.0;
    // The height of the point: with diameter 10 and a 90 degree angle, r is 5 and h is 5 / tan(45)
    // = 5. An angle of 0 is handled apart because its tangent would be a zero divisor.
    const double h = m_pointAngle > 0.0 ? r / std::tan(m_pointAngle / 2.0 * kDegreesToRadians) : 0.0;
    return SetProfile(BuildProfileCurve({{0, 0}, {r, h}, {r, 10 * d}, {0, 10 * d}}), true);
}

void mcDrillTool::Serialize(fwArchive& ar)
{
    mcTool::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1) << m_pointAngle;
        return;
    }
    if (ar.ReadInt32() != 1)
        throw fwTextException("mcDrillTool::Serialize - wrong version");
    ar >> m_pointAngle;
    // A NaN or infinite angle is refused here, before it can reach the tangent in BuildProfile.
    if (!std::isfinite(m_pointAngle))
        throw fwTextException("mcDrillTool::Serialize - invalid data");
}

QString mcDrillTool::GetDescription() const
{
    return FillFormat(357, {FormatDiameter(m_data.m_diameter, IsInMM()), UnitsText(IsInMM())});
}

void mcDrillTool::SetDefaultName()
{
    StoreName(GetDescription());
}

mcTool* mcDrillTool::Clone(bool inMM) const
{
    auto tool = std::make_unique<mcDrillTool>();
    if (!tool->CopyFrom(*this, inMM))
        return nullptr;
    // An angle has no length unit, so it is copied unchanged whatever inMM asks for.
    tool->m_pointAngle = m_pointAngle;
    return tool.release();
}

mcTool* mcDrillTool::CreateOffsetTool(double offset, bool inMM) const
{
    return GrownCopy(*this, offset, inMM);
}

bool mcDrillTool::IsEqual(const mcTool* other) const
{
    if (!other || !other->IsKindOf(ThisClass()) || !IsSameBaseTool(other))
        return false;
    // The angles are compared exactly, without a tolerance.
    return static_cast<const mcDrillTool*>(other)->m_pointAngle == m_pointAngle;
}

void mcDrillTool::Dump(QJsonObject& out) const
{
    mcTool::Dump(out);
    out[QStringLiteral("pointAngle")] = m_pointAngle;
}
