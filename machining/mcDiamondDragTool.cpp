/*
 * Extends the V-bit with a line width kept beside the inherited angle and profile. The V-bit part
 * is built first, and the constructor then reads a depth back from it to set the stepdown.
 * Reading, writing, copying and dumping follow the same pattern: the inherited step runs first,
 * then the line width is added. The width is held in the tool's own units and converted when a
 * caller asks for it.
 */
#include "machining/mcDiamondDragTool.h"

#include "machining/mcToolKindSupport.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <QJsonObject>

#include <memory>

FW_IMPLEMENT_SERIAL(mcDiamondDragTool, mcVBitTool, 1)

using namespace mcToolKind;

mcDiamondDragTool::mcDiamondDragTool() = default;

mcDiamondDragTool::mcDiamondDragTool(double lineWidth, double angle, const mcToolData& data)
    : mcVBitTool(angle, data), m_lineWidth(lineWidth)
{
    m_type = DIAMOND_DRAG;
    const float half = float(m_data.m_diameter / 2.0);
    float depth = LookupDepthAtRadius(half, IsInMM());
    // A V-bit that got no profile answers in closed form.
    if (depth == kBeyondProfile)
        depth = GetDepthAtRadius(half, IsInMM());
    // One percent less than the depth at the full radius: a depth of 0.25 gives a stepdown of
    // 0.2475.
    m_data.m_stepdown = 0.99 * double(depth);
}

void mcDiamondDragTool::Serialize(fwArchive& ar)
{
    mcVBitTool::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(2) << m_lineWidth;
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version < 1 || version > 2)
        throw fwTextException("mcDiamondDragTool::Serialize - wrong version");
    // A version 1 record ends here, so the width keeps the value it had, 0.1 on a newly made tool.
    if (version >= 2)
        ar >> m_lineWidth;
}

QString mcDiamondDragTool::GetDescription() const
{
    return FillFormat(367, {FormatAngle(m_angle), FormatDiameter(m_lineWidth, IsInMM()), UnitsText(IsInMM())});
}

mcTool* mcDiamondDragTool::Clone(bool inMM) const
{
    auto tool = std::make_unique<mcDiamondDragTool>();
    if (!tool->CopyFrom(*this, inMM))
        return nullptr;
    CopyVBitFields(*tool);
    tool->m_lineWidth = double(ToCallerUnits(float(m_lineWidth), inMM));
    return tool.release();
}

bool mcDiamondDragTool::IsEqual(const mcTool* other) const
{
    // The kind test must come before the cast below, which does no check of its own.
    if (!other || !other->IsKindOf(ThisClass()) || !IsSameBaseTool(other))
        return false;
    return static_cast<const mcDiamondDragTool*>(other)->m_angle == m_angle;
}

float mcDiamondDragTool::GetLineWidth(bool inMM) const
{
    return ToCallerUnits(float(m_lineWidth), inMM);
}

void mcDiamondDragTool::Dump(QJsonObject& out) const
{
    mcVBitTool::Dump(out);
    out[QStringLiteral("lineWidth")] = m_lineWidth;
}
