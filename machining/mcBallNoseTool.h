#pragma once
// A ball-nosed cutter: a quarter circle of the cutter's radius from the tip, then the shank up to 10 radii.

#include "machining/mcTool.h"

class mcBallNoseTool : public mcTool
{
    FW_DECLARE_SERIAL(mcBallNoseTool)

public:
    mcBallNoseTool();
    explicit mcBallNoseTool(const mcToolData& data);

    void Serialize(fwArchive& ar) override;
    QString GetDescription() const override;
    void SetDefaultName() override;
    mcTool* Clone(bool inMM) const override;
    mcTool* CreateOffsetTool(double offset, bool inMM) const override;
    bool IsEqual(const mcTool* other) const override;

    // Arc from (0, 0) to (R, R) about (0, R), up to (R, 10R), in to (0, 10R).
    bool BuildProfile();
};
