#pragma once
// The cutter as the pass-depth planner asks it. The engines sit below the machining model, so the planner does not
// know the tool classes; the machining model's tool (mcTool) answers these same questions under the same names and
// can implement this interface directly.
//
// Every length answer is in the caller's units: inMM is the caller's unit flag (true for millimetres), and a tool
// measured in the other units converts by the factor 25.4. The answers are single-precision numbers, as the tool
// keeps them.

class vdPassPlannerTool
{
public:
    // The tool kinds the planner tells apart.
    static constexpr int kRoundTipped = 0;
    static constexpr int kEndMill = 1;
    static constexpr int kVBit = 3;
    static constexpr int kDrill = 6;

    virtual ~vdPassPlannerTool();

    // The tool kind (see the constants above).
    virtual int GetToolType() const = 0;
    // The stepdown of the cutting data.
    virtual float GetStepdown(bool inMM) const = 0;
    // The stepover of the cutting data.
    virtual float GetStepover(bool inMM) const = 0;
    // The clearance stepover; the normal stepover when the clearance stepover is 0 or less.
    virtual float GetClearStepover(bool inMM) const = 0;
    // The cutter radius.
    virtual float GetRadius(bool inMM) const = 0;
    // The depth at which the profile reaches the radius; beyond the profile, its full depth.
    virtual float GetDepthAtRadius(float radius, bool inMM) const = 0;
    // The radius at the depth; below the profile, the full radius.
    virtual float GetRadiusAtDepth(float depth, bool inMM) const = 0;
    // The radius of the flat tip: 0 for a cutter that comes to a point.
    virtual float GetFlatRadius(bool inMM) const = 0;
    // The profile radius at the depth; 9999999 when the depth lies below the profile.
    virtual float LookupRadiusAtDepth(float depth, bool inMM) const = 0;

protected:
    vdPassPlannerTool() = default;
    vdPassPlannerTool(const vdPassPlannerTool&) = default;
    vdPassPlannerTool& operator=(const vdPassPlannerTool&) = default;
};
