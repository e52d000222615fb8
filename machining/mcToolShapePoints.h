#pragma once
// The sampled shape of a small tool (under 8 cells across): drops onto a height model test these 61 points of the
// tool's surface instead of a window of cells. The tip comes first, then five rings from just inside the radius
// inwards, each with two points fewer (16, 14, 12, 10, 8) and turned by half a step against the ring before.

#include "geometry/gePoint3.h"

#include <vector>

class cmMeshModel;
class mcTool;

class mcToolShapePoints
{
public:
    // The shape of the tool in the units; empty when a point cannot be stored.
    mcToolShapePoints(const mcTool& tool, bool inMM);

    // The highest tip height at which a shape point rests on the model, started from `height` (9999999 when no
    // point was over a cell with height and `height` was 9999999).
    float Drop(const cmMeshModel* model, double x, double y, float height) const;

    float GetRadius() const { return m_radius; }
    bool IsInMM() const { return m_inMM; }
    const std::vector<gePoint3>& GetPoints() const { return m_points; }

private:
    float m_radius = 0.0f;
    bool m_inMM = true;
    std::vector<gePoint3> m_points; // x, y about the axis; z = the surface's height above the tip there
};
