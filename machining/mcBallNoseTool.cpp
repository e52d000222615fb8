/*
 * Builds the ball-nosed cutter from its tool data and hands the remaining work to the shared tool
 * helpers. The constructor from data names the tool if it has no name, then makes the profile,
 * both from the stored diameter.
 */
#include "machining/mcBallNoseTool.h"

#include "machining/mcToolKindSupport.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <memory>

FW_IMPLEMENT_SERIAL(mcBallNoseTool, mcTool, 1)

using namespace mcToolKind;

mcBallNoseTool::mcBallNoseTool() = default;

mcBallNoseTool::mcBallNoseTool(const mcToolData& data) : mcTool(BALL_NOSE, data)
{
    if (!HasName())
        SetDefaultName();
    BuildProfile();
}

bool mcBallNoseTool::BuildProfile()
{
    // All profile sizes follow from the radius: a diameter of 6 gives r = 3, so the arc runs from
    // (0, 0) to (3, 3) and the shank goes up to (3, 30) and in to (0, 30).
    const double r = m_data.m_diameter / 2.0;
    return SetProfile(BuildProfileCurve({{0, 0}, {r, r, kQuarterBulge}, {r, 10 * r}, {0, 10 * r}}), true);
}

void mcBallNoseTool::Serialize(fwArchive& ar)
{
    mcTool::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1);
        return;
    }
    if (ar.ReadInt32() != 1)
        throw fwTextException("mcToolData::Serialize - wrong version");
}

QString mcBallNoseTool::GetDescription() const
{
    const QString units = IsInMM() ? UnitsText(true) : QStringLiteral(" ") + UnitsText(false);
    return FillFormat(264, {FormatDiameter(m_data.m_diameter, IsInMM()), units});
}

void mcBallNoseTool::SetDefaultName()
{
    StoreName(GetDescription());
}

mcTool* mcBallNoseTool::Clone(bool inMM) const
{
    auto tool = std::make_unique<mcBallNoseTool>();
    // A failed copy returns null, and the half-made tool is freed by its unique_ptr.
    if (!tool->CopyFrom(*this, inMM))
        return nullptr;
    return tool.release();
}

mcTool* mcBallNoseTool::CreateOffsetTool(double offset, bool inMM) const
{
    return GrownCopy(*this, offset, inMM);
}

bool mcBallNoseTool::IsEqual(const mcTool* other) const
{
    return other && other->IsKindOf(ThisClass()) && IsSameBaseTool(other);
}
