#pragma once
// The fixed-function drawing that the simple drawables (cylinder, plane) issue, as an interface the OpenGL view
// implements with the matching GL calls. A view without it draws none of them.

#include "geometry/gePoint3.h"
#include "geometry/geVector3.h"

#include <cstdint>

class y3dGLDrawing
{
public:
    enum Capability
    {
        lighting,
        colourMaterial,
        blending,
        depthTest,
        twoSidedLighting,
    };
    enum Primitive
    {
        triangles,
        quads,
        lineStrip,
    };

    virtual ~y3dGLDrawing() = default;
    virtual void SetCapability(Capability capability, bool on) = 0;
    // Polygon mode fill (true) or lines (false), both faces.
    virtual void SetPolygonFill(bool fill) = 0;
    // Blending by source alpha (SRC_ALPHA, ONE_MINUS_SRC_ALPHA).
    virtual void SetAlphaBlendFunction() = 0;
    virtual void SetColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) = 0;
    virtual void Begin(Primitive primitive) = 0;
    virtual void Normal(const geVector3& n) = 0;
    virtual void Vertex(const gePoint3& p) = 0;
    virtual void End() = 0;
};
