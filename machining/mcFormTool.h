#pragma once
// A cutter of the user's own profile: an open vector drawn as the cross-section.

#include "machining/mcTool.h"

class vdContour;

class mcFormTool : public mcTool
{
    FW_DECLARE_SERIAL(mcFormTool)

public:
    mcFormTool();
    // An open contour becomes the profile; a closed contour or none leaves the tool without one.
    mcFormTool(const vdContour* contour, const mcToolData& data);
    // The curve is copied as the profile (none without a curve).
    mcFormTool(const geProfileCurve* curve, const mcToolData& data);

    void Serialize(fwArchive& ar) override;
    QString GetDescription() const override;
    void SetDefaultName() override;
    // Null for a tool without a profile.
    mcTool* Clone(bool inMM) const override;
    // The profiles are equal within 0.0001.
    bool IsEqual(const mcTool* other) const override;
};
