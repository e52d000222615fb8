/*
 * Makes, stores and compares cutters whose cross-section is a profile curve. Both value
 * constructors give the data to mcTool, fill in a missing name and hand the curve to SetProfile;
 * IsEqual later fetches it back through GetProfile.
 */
#include "machining/mcFormTool.h"

#include "geometry/geProfileCurve.h"
#include "geometry/vdContour.h"
#include "machining/mcToolKindSupport.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <memory>

FW_IMPLEMENT_SERIAL(mcFormTool, mcTool, 1)

using namespace mcToolKind;

mcFormTool::mcFormTool() = default;

mcFormTool::mcFormTool(const vdContour* contour, const mcToolData& data) : mcTool(FORM_TOOL, data)
{
    if (!HasName())
        SetDefaultName();
    if (contour && !contour->IsClosed())
        SetProfile(geProfileCurve::FromContour(contour), true);
}

mcFormTool::mcFormTool(const geProfileCurve* curve, const mcToolData& data) : mcTool(FORM_TOOL, data)
{
    if (!HasName())
        SetDefaultName();
    if (curve)
        SetProfile(const_cast<geProfileCurve*>(curve), false);
}

void mcFormTool::Serialize(fwArchive& ar)
{
    mcTool::Serialize(ar);
    if (ar.IsStoring()) {
        // This number and the one tested below must change together, or stored tools can't be read
        // back.
        ar << int32_t(1);
        return;
    }
    if (ar.ReadInt32() != 1)
        throw fwTextException("mcFormTool::Serialize - wrong version");
}

QString mcFormTool::GetDescription() const
{
    return FillFormat(330, {FormatDiameter(m_data.m_diameter, IsInMM()), UnitsText(IsInMM())});
}

void mcFormTool::SetDefaultName()
{
    StoreName(GetDescription());
}

mcTool* mcFormTool::Clone(bool inMM) const
{
    auto tool = std::make_unique<mcFormTool>();
    // When the copy fails the unfinished tool is freed here and the caller gets null.
    if (!tool->CopyFrom(*this, inMM))
        return nullptr;
    return tool.release();
}

bool mcFormTool::IsEqual(const mcTool* other) const
{
    if (!other || !other->IsKindOf(ThisClass()) || !IsSameBaseTool(other))
        return false;
    const geProfileCurve* mine = GetProfile();
    const geProfileCurve* theirs = other->GetProfile();
    // Two tools without a profile are equal; one with and one without differ.
    if (!mine || !theirs)
        return !mine && !theirs;
    return mine->IsEqual(theirs, 0.0001);
}
