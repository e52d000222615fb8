#pragma once
// The cutter as the geometry core asks it: the depth at which its profile reaches a radius, the radius it has
// at a depth, and the radius of its flat tip. The machining model's tool (mcTool) implements it, so that the
// geometry core, which sits below the machining model, can turn clearances into depths without knowing the
// tool kinds.
//
// Every answer is in the caller's units: inMM is the caller's unit flag (true for millimetres), and a cutter
// measured in the other units converts by the factor 25.4 on the way in and out.

class vdCutterShape
{
public:
    virtual ~vdCutterShape();

    // The depth at which the cutter's profile reaches the radius; beyond the profile, its full depth.
    virtual float GetDepthAtRadius(float radius, bool inMM) const = 0;
    // The cutter's radius at the depth; below the profile, its full radius.
    virtual float GetRadiusAtDepth(float depth, bool inMM) const = 0;
    // The radius of the flat tip: 0 for a cutter that comes to a point.
    virtual float GetFlatRadius(bool inMM) const = 0;

protected:
    vdCutterShape() = default;
    vdCutterShape(const vdCutterShape&) = default;
    vdCutterShape& operator=(const vdCutterShape&) = default;
};
