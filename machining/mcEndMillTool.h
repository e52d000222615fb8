#pragma once
// A flat-bottomed cutter, straight or tapered by 2 degrees over its cutting length.

#include "machining/mcTool.h"

// The taper of a tapered end mill over a length: tan(2 degrees) x length.
double EndMillTaperOffset(double length);

class mcEndMillTool : public mcTool
{
    FW_DECLARE_SERIAL(mcEndMillTool)

public:
    mcEndMillTool();
    // A length of 0 becomes 25 (millimetre data) or 1 (inch data).
    mcEndMillTool(const mcToolData& data, double length, bool tapered);

    void Serialize(fwArchive& ar) override;
    QString GetDescription() const override;
    void SetDefaultName() override;
    mcTool* Clone(bool inMM) const override;
    mcTool* CreateOffsetTool(double offset, bool inMM) const override;
    // The cutter's radius.
    float GetFlatRadius(bool inMM) const override;
    bool HasFlat() const override;
    bool IsEqual(const mcTool* other) const override;

    // (0, 0), (R - min(taper, D / 8), 0), (R, L), (R, 8D), (0, 8D); the taper is EndMillTaperOffset(L) when
    // tapered, else 0.
    bool BuildProfile(double length, bool tapered);
};
