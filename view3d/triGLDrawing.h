#pragma once
// What the triangle models, their tabs and tab lists need of an OpenGL view beyond the simple drawing of
// y3dGLDrawing: a model matrix pushed and popped round a model, the axis arrows of a model and a box outline in
// the view's pen colour. The OpenGL view implements it; a view without it draws none of them.

#include "geometry/geBox3.h"
#include "geometry/gePoint3.h"
#include "util/utColour.h"

class geMatrix4;

class triGLDrawing
{
public:
    virtual ~triGLDrawing() = default;
    // Pushes the model-view matrix and multiplies it by m; PopTransform restores it.
    virtual void PushTransform(const geMatrix4& m) = 0;
    virtual void PopTransform() = 0;
    // An arrow along X or Y of length a from the origin: shaft, head width and head length as proportions b, c,
    // d of a, gap e before the letter, letter width f, height g and stroke proportion h.
    virtual void DrawAxisArrowX(const gePoint3& origin, double a, double b, double c, double d, double e, double f,
                                double g, double h, COLORREF colour, bool filled) = 0;
    virtual void DrawAxisArrowY(const gePoint3& origin, double a, double b, double c, double d, double e, double f,
                                double g, double h, COLORREF colour, bool filled) = 0;
    // The box's twelve edges in the pen colour.
    virtual void DrawBoxOutline(const geBox3& box) = 0;
};
