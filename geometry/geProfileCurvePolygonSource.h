#pragma once
// A profile curve as the curve interpolator reads it: the points its polygonizing reports, in order, the start
// point of every segment included.

#include "util/utCurveInterpolator.h"

class geProfileCurve;

class geProfileCurvePolygonSource : public utCurvePolygonSource
{
public:
    // The curve is not owned and must outlive the source; null stands for no profile.
    explicit geProfileCurvePolygonSource(const geProfileCurve* curve) : m_curve(curve) {}

    // No curve, or a curve without segments.
    bool IsEmpty() const override;
    // Polygonizes the curve at tol (arcs approximated, not reported by their ends); false when that fails.
    bool WalkPolygon(double tol, const std::function<void(double x, double y)>& visit) const override;
    // The curve's block without its UUID, which the polygonizing never reads (a clone or a flattened copy of the
    // same segments is the same profile).
    bool Identity(std::string& out) const override;

private:
    const geProfileCurve* m_curve;
};
