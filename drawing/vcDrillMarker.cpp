/*
 * Traces a circle and then a cross through its centre as one connected contour, and hands the
 * caller ownership of it, or null if a span could not be added.
 */
#include "drawing/vcDrillMarker.h"

#include "geometry/vdContour.h"
#include "util/utUnits.h"

#include <cfloat>
#include <cmath>
#include <memory>

namespace {

// The bulge of a clockwise quarter circle.
constexpr double kClockwiseQuarter = -0.41421356237309515;

} // namespace

vdContour* MakeDrillMarkerContour(const gePoint2& centre, double diameter)
{
    // The negated comparison also turns away a NaN diameter. DBL_MAX is a finite number, so
    // isfinite alone would let such a coordinate through.
    if (!(diameter > 0.0) || !std::isfinite(diameter) || !std::isfinite(centre.x) || !std::isfinite(centre.y) ||
        centre.x == DBL_MAX || centre.y == DBL_MAX)
        return nullptr;
    const double r = diameter / 2.0;
    const double x = centre.x, y = centre.y;
    // Held by unique_ptr so that the early return below frees a half-built contour.
    auto c = std::make_unique<vdContour>(-1, InMM() ? 0.001 : 0.00004);
    bool ok = c->AppendPoint(x, y) && c->LineTo(x, y + r);
    ok = ok && c->ArcTo(gePoint2(x + r, y), kClockwiseQuarter) && c->ArcTo(gePoint2(x, y - r), kClockwiseQuarter) &&
         c->ArcTo(gePoint2(x - r, y), kClockwiseQuarter) && c->ArcTo(gePoint2(x, y + r), kClockwiseQuarter);
    ok = ok && c->LineTo(x, y - r) && c->LineTo(x, y) && c->LineTo(x + r, y) && c->LineTo(x - r, y);
    if (!ok)
        return nullptr;
    c->SetZHeight(diameter);
    return c.release();
}
