#pragma once
// A V-shaped cutter of an included angle: a cone from the tip to the cutter's radius, then a shank of at most
// 6 mm (0.25 in).

#include "machining/mcTool.h"

class mcVBitTool : public mcTool
{
    FW_DECLARE_SERIAL(mcVBitTool)

public:
    mcVBitTool();
    // Depth per radius = tan(90 - angle / 2).
    mcVBitTool(double angle, const mcToolData& data);

    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;
    QString GetDescription() const override;
    void SetDefaultName() override;
    mcTool* Clone(bool inMM) const override;
    // The cone answers in closed form: depth = radius x depth per radius, in any units alike.
    float GetDepthAtRadius(float radius, bool inMM) const override;
    float GetRadiusAtDepth(float depth, bool inMM) const override;
    // The height of the cone: tan((180 - angle) / 2) x R.
    float GetMaxCuttingDepth(bool inMM) const override;
    double GetAngle() const override;
    bool IsEqual(const mcTool* other) const override;
    // Equal cross-sections per pass: pass i is stepdown x sqrt(i + 1).
    int GetNumPasses(double stepdown, double depth) const override;
    float GetPassDepth(int index, double stepdown) const override;

    bool BuildProfile();

    float GetDepthPerRadius() const { return m_depthPerRadius; }

protected:
    // Copies the V-bit's own fields into a clone.
    void CopyVBitFields(mcVBitTool& to) const;

    double m_angle = 0.0;
    float m_depthPerRadius = 0.0f;
};
