#pragma once
// Small helpers shared by the contour editing sources: a span's polygon, heights along it, and an arc given
// by its centre and direction with its exact sweep.

#include "geometry/vdArcSpan.h"
#include "geometry/vdGeomUtils.h"
#include "geometry/vdSpan.h"

#include <cmath>
#include <new>
#include <vector>

namespace vdEdit {

// The span's chordal approximation at tol, start and end included; false when the span cannot be polygonized.
inline bool SpanPolygon(const vdSpan* s, double tol, std::vector<gePoint2>& points)
{
    struct Collector
    {
        std::vector<gePoint2>* out;
        static bool Add(const gePoint3& p, int, const vdSpan*, int, void* user)
        {
            static_cast<Collector*>(user)->out->push_back(p.XY());
            return true;
        }
    };
    points.clear();
    Collector c{&points};
    try {
        return s->Polygonize(Collector::Add, &c, false, tol);
    } catch (...) {
        return false;
    }
}

// Values along a polygon from v0 at its first point to v1 at its last, in proportion to the length walked.
// Lines made from a curve whose ends differ in z keep joining the spans around them.
inline std::vector<double> PolygonHeights(const std::vector<gePoint2>& points, double v0, double v1)
{
    std::vector<double> v(points.size(), v0);
    if (v0 == v1 || points.size() < 2)
        return v;
    std::vector<double> walked(points.size(), 0.0);
    for (size_t i = 1; i < points.size(); ++i)
        walked[i] = walked[i - 1] + std::sqrt(DistBetweenPointsSq(points[i - 1], points[i]));
    const double total = walked.back();
    for (size_t i = 1; i < points.size(); ++i)
        v[i] = total > 0.0 ? v0 + (v1 - v0) * (walked[i] / total) : v1;
    v.back() = v1;
    return v;
}

// The arc from start to end about the centre in the given direction, its bulge taken from the angle it sweeps
// (so an arc of more than a half circle keeps its sweep). Null when memory runs out.
inline vdArcSpan* ArcAbout(const gePoint3& start, const gePoint3& end, const gePoint2& centre, bool anticlockwise,
                           int32_t type)
{
    const double sweep =
        anticlockwise ? AngleAtVertexCCW(start.XY(), centre, end.XY()) : AngleAtVertexCCW(end.XY(), centre, start.XY());
    const double bulge = std::tan(sweep / 4.0);
    auto* arc = new (std::nothrow) vdArcSpan(start, end, 0.0, type);
    if (arc)
        arc->SetBulge(anticlockwise ? bulge : -bulge);
    return arc;
}

} // namespace vdEdit
