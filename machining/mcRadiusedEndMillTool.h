#pragma once
// A flat-bottomed cutter with rounded corners of a corner radius (at most half the diameter: a ball end).

#include "machining/mcTool.h"

class mcRadiusedEndMillTool : public mcTool
{
    FW_DECLARE_SERIAL(mcRadiusedEndMillTool)

public:
    mcRadiusedEndMillTool();
    // The corner radius is capped at half the diameter.
    mcRadiusedEndMillTool(double cornerRadius, const mcToolData& data);

    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;
    QString GetDescription() const override;
    // The description's words with twice the corner radius.
    void SetDefaultName() override;
    mcTool* Clone(bool inMM) const override;
    mcTool* CreateOffsetTool(double offset, bool inMM) const override;
    bool IsEqual(const mcTool* other) const override;
    // The corner radius in the caller's units.
    virtual float GetCornerRadius(bool inMM) const;

    // (0, 0) to (R - r, 0), a quarter circle to (R, r) (a line to (R, 0) without a corner), up to (R, y + 10R)
    // and in to the axis.
    bool BuildProfile();

private:
    QString Describe(double corner) const;

    float m_cornerRadius = 0.0f;
};
