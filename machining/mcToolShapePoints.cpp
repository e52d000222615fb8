/*
 * Samples a tool's surface once into points about its axis, then finds the tip height at which
 * that shape rests on a height model by keeping the highest contact among the points.
 */
#include "machining/mcToolShapePoints.h"

#include "machining/mcTool.h"
#include "view3d/cmMeshModel.h"

#include <cmath>
#include <new>

mcToolShapePoints::mcToolShapePoints(const mcTool& tool, bool inMM) : m_radius(tool.GetRadius(inMM)), m_inMM(inMM)
{
    const float r = m_radius;
    try {
        m_points.emplace_back(0.0, 0.0, 0.0);
        double phase = 0.0;
        int count = 16;
        double ring = 0.999 * r;
        for (int k = 0; k < 5; ++k) {
            const double z = tool.LookupDepthAtRadius(float(ring), inMM);
            const double step = 2.0 * M_PI / count;
            for (int i = 0; i < count; ++i) {
                const double a = phase + i * step;
                m_points.emplace_back(ring * std::cos(a), ring * std::sin(a), z);
            }
            phase += step / 2.0;
            ring -= r / 6.0;
            count = std::max(4, count - 2);
        }
    } catch (const std::bad_alloc&) {
        // Without points Drop returns the height it was given.
        m_points.clear();
    }
}

float mcToolShapePoints::Drop(const cmMeshModel* model, double x, double y, float height) const
{
    float h = height;
    for (const gePoint3& s : m_points) {
        const float p = model->GetHeightAt(x + s.x, y + s.y);
        if (IsUnsetFloat(p))
            continue;
        // Where the model is 5 high under a point 2 above the tip, the tip must stay at 3.
        const float c = float(p - s.z);
        h = IsUnsetFloat(h) ? c : std::max(h, c);
    }
    return h;
}
