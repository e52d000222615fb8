#pragma once
// A diamond drag engraver: a V-bit that scratches a line of a line width.

#include "machining/mcVBitTool.h"

class mcDiamondDragTool : public mcVBitTool
{
    FW_DECLARE_SERIAL(mcDiamondDragTool)

public:
    // The line width starts at 0.1.
    mcDiamondDragTool();
    // A V-bit of the angle (its name included); the stepdown becomes 0.99 x the depth at half the diameter.
    mcDiamondDragTool(double lineWidth, double angle, const mcToolData& data);

    // The V-bit's record, then version 2 and the line width.
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;
    QString GetDescription() const override;
    mcTool* Clone(bool inMM) const override;
    bool IsEqual(const mcTool* other) const override;

    float GetLineWidth(bool inMM) const;

private:
    double m_lineWidth = 0.1;
};
