#pragma once
// A tapered ball nose: a ball tip of a tip radius meeting a cone of the included angle at the tangent point
// (r_t, z_t).

#include "machining/mcTool.h"

class mcRadiusedEngravingTool : public mcTool
{
    FW_DECLARE_SERIAL(mcRadiusedEngravingTool)

public:
    mcRadiusedEngravingTool();
    // An angle above 179.9 is halved, and one still above 179.9 becomes 90; the tip radius is capped at half the
    // diameter.
    mcRadiusedEngravingTool(double angle, double tipRadius, const mcToolData& data);

    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;
    QString GetDescription() const override;
    // The description's words with twice the tip radius.
    void SetDefaultName() override;
    mcTool* Clone(bool inMM) const override;
    mcTool* CreateOffsetTool(double offset, bool inMM) const override;
    // (R - r_t) x slope + z_t.
    float GetMaxCuttingDepth(bool inMM) const override;
    double GetAngle() const override;
    bool IsEqual(const mcTool* other) const override;
    virtual float GetTipRadius(bool inMM) const;

    bool BuildProfile();

    float GetTangentRadius() const { return m_tangentRadius; }
    float GetTangentRadiusSquared() const { return m_tangentRadiusSquared; }
    float GetTangentHeight() const { return m_tangentHeight; }

private:
    QString Describe(double tip) const;

    double m_angle = 0.0;
    float m_tipRadius = 0.0f;
    float m_slope = 0.0f;
    float m_tangentRadius = 0.0f;
    float m_tangentRadiusSquared = 0.0f;
    float m_tangentHeight = 0.0f;
};
