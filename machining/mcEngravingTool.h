#pragma once
// An engraving cutter: a flat tip of a flat diameter, then a cone of the included angle out to the cutter's
// radius.

#include "machining/mcTool.h"

class mcEngravingTool : public mcTool
{
    FW_DECLARE_SERIAL(mcEngravingTool)

public:
    mcEngravingTool();
    // Flat radius = flat diameter / 2; slope = tan(90 - angle / 2).
    mcEngravingTool(double angle, double flatDiameter, const mcToolData& data);

    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;
    QString GetDescription() const override;
    void SetDefaultName() override;
    mcTool* Clone(bool inMM) const override;
    // The flat grows by offset x tan((90 - angle / 2) / 2).
    mcTool* CreateOffsetTool(double offset, bool inMM) const override;
    // 0 on the flat, then (radius - flat radius) x slope.
    float GetDepthAtRadius(float radius, bool inMM) const override;
    // The flat radius at depth 0, else flat radius + depth x tan(angle / 2).
    float GetRadiusAtDepth(float depth, bool inMM) const override;
    float GetFlatRadius(bool inMM) const override;
    bool HasFlat() const override;
    float GetMaxCuttingDepth(bool inMM) const override;
    double GetAngle() const override;
    bool IsEqual(const mcTool* other) const override;

    bool BuildProfile();

private:
    double m_angle = 0.0;
    float m_flatRadius = 0.0f;
    float m_slope = 0.0f;
};
