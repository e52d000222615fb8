#pragma once
// A through drill: a point of a point angle (0: flat), then the body up to 10 diameters.

#include "machining/mcTool.h"

class mcDrillTool : public mcTool
{
    FW_DECLARE_SERIAL(mcDrillTool)

public:
    mcDrillTool();
    // An angle below 0 or above 179.9 becomes 0 (flat).
    mcDrillTool(const mcToolData& data, double pointAngle);

    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;
    QString GetDescription() const override;
    void SetDefaultName() override;
    mcTool* Clone(bool inMM) const override;
    mcTool* CreateOffsetTool(double offset, bool inMM) const override;
    bool IsEqual(const mcTool* other) const override;

    double GetPointAngle() const { return m_pointAngle; }
    // (0, 0), (R, R / tan(p / 2)) (or (R, 0) when flat), (R, 10D), (0, 10D).
    bool BuildProfile();

private:
    double m_pointAngle = 0.0;
};
