#pragma once
// The sink into which path generators write a path piece by piece; the contour is one.

#include "geometry/gePoint3.h"

class vdVoronoiPathBuilder
{
public:
    virtual ~vdVoronoiPathBuilder() = default;
    // Appends a straight piece.
    virtual bool AddLine(const gePoint3& from, const gePoint3& to) = 0;
    // Appends a circular piece given by its bulge; the last argument is for builders that want it.
    virtual bool AddArc(const gePoint3& from, const gePoint3& to, double bulge, double) = 0;
    // Whether p can continue the path.
    virtual bool IsAtCurrentPoint(const gePoint3& p) = 0;
    // Starts the path at p, or confirms that p is its current end.
    virtual bool MoveTo(const gePoint3& p) = 0;
};
