#pragma once
// Contours for the machining tests: a polygon through the points, closed back to its first point unless asked
// not to.

#include "geometry/vdContour.h"

#include <initializer_list>
#include <utility>

inline vdContour* mcTestPolygon(std::initializer_list<std::pair<double, double>> points, bool close = true,
                                double tolerance = 0.01)
{
    auto* c = new vdContour(0, tolerance);
    bool first = true;
    for (const auto& [x, y] : points) {
        if (first)
            c->AppendPoint(x, y);
        else
            c->LineTo(x, y);
        first = false;
    }
    if (close)
        c->LineTo(points.begin()->first, points.begin()->second);
    return c;
}
