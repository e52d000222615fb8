#pragma once
// The filled shapes a 2D view draws for the solid band of toolpath previews: circles of a pixel radius and
// polygons, in a colour used for both pen and brush. The 2D view implements it beside vcCadView; a view without
// it gets no band.

#include "geometry/gePoint2.h"
#include "util/utColour.h"

class vcFilledShapeView
{
public:
    virtual ~vcFilledShapeView() = default;
    virtual void DrawFilledCircle(const gePoint2& centre, int pixelRadius, COLORREF colour) = 0;
    virtual void DrawFilledPolygon(const gePoint2* points, int count, COLORREF colour) = 0;
};
