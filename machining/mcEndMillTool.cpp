/*
 * Models a flat-bottomed cutter whose length and taper shape the profile but are not kept as
 * members. They are therefore passed to BuildProfile when the profile is built, with a length of 0
 * standing for a default in the tool's units. The remaining methods rely on the base tool's data.
 */
#include "machining/mcEndMillTool.h"

#include "machining/mcToolKindSupport.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <algorithm>
#include <cmath>
#include <memory>

FW_IMPLEMENT_SERIAL(mcEndMillTool, mcTool, 1)

using namespace mcToolKind;

double EndMillTaperOffset(double length)
{
    // A length of 25 gives about 0.873, a length of 1 about 0.035.
    return std::tan(2.0 * kDegreesToRadians) * length;
}

mcEndMillTool::mcEndMillTool() = default;

mcEndMillTool::mcEndMillTool(const mcToolData& data, double length, bool tapered) : mcTool(END_MILL, data)
{
    if (length == 0.0)
        length = data.m_inMM ? 25.0 : 1.0;
    if (!HasName())
        SetDefaultName();
    BuildProfile(length, tapered);
}

bool mcEndMillTool::BuildProfile(double length, bool tapered)
{
    if (length == 0.0)
        length = IsInMM() ? 25.0 : 1.0;
    const double d = m_data.m_diameter;
    const double r = d / 2.0;
    // A negative length gets no taper, even when one is asked for.
    const double taper = (tapered && length > 0.0) ? EndMillTaperOffset(length) : 0.0;
    // The cap keeps the tip from shrinking below 3/8 of the diameter: with D = 6 and length 25 the
    // taper of 0.873 is cut to 0.75, leaving a tip radius of 2.25.
    return SetProfile(
        BuildProfileCurve({{0, 0}, {r - std::min(taper, d / 8.0), 0}, {r, length}, {r, 8 * d}, {0, 8 * d}}), true);
}

void mcEndMillTool::Serialize(fwArchive& ar)
{
    mcTool::Serialize(ar);
    if (ar.IsStoring()) {
        // Just a version follows the base record, as this class has no fields of its own.
        ar << int32_t(1);
        return;
    }
    if (ar.ReadInt32() != 1)
        throw fwTextException("mcEndMillTool::Serialize - wrong version");
}

QString mcEndMillTool::GetDescription() const
{
    return FillFormat(145, {FormatDiameter(m_data.m_diameter, IsInMM()), UnitsText(IsInMM())});
}

void mcEndMillTool::SetDefaultName()
{
    StoreName(GetDescription());
}

mcTool* mcEndMillTool::Clone(bool inMM) const
{
    auto tool = std::make_unique<mcEndMillTool>();
    if (!tool->CopyFrom(*this, inMM))
        return nullptr;
    return tool.release();
}

mcTool* mcEndMillTool::CreateOffsetTool(double offset, bool inMM) const
{
    // The copy is built anew with the default length and straight sides, since this tool holds no
    // length or taper to hand on.
    return GrownCopy(*this, offset, inMM, [](mcEndMillTool& tool) { return tool.BuildProfile(0.0, false); });
}

float mcEndMillTool::GetFlatRadius(bool inMM) const
{
    return GetRadius(inMM);
}

bool mcEndMillTool::HasFlat() const
{
    return true;
}

bool mcEndMillTool::IsEqual(const mcTool* other) const
{
    return other && other->IsKindOf(ThisClass()) && IsSameBaseTool(other);
}
