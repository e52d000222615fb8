#pragma once
// A translucent rectangle in space with an optional outline and grid, read from older job files.

#include "geometry/gePoint3.h"
#include "geometry/geVector3.h"
#include "geometry/y3dDrawable.h"
#include "util/utColour.h"

class y3dPlane : public y3dDrawable
{
    FW_DECLARE_SERIAL(y3dPlane)
public:
    // The grid lines of one family: how many and how long.
    struct GridLines
    {
        int count = 0;
        double length = 0;
    };
    struct Grid
    {
        GridLines alongEdge2; // lines from origin + i s edge1, running along edge2
        GridLines alongEdge1; // lines from origin + j s edge2, running along edge1
    };

    y3dPlane();
    ~y3dPlane() override;

    bool Draw(y3dGraphicsView* view) override;
    void ComputeBoundingBox() override;
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    // The grid of a plane of these lengths and spacing.
    static Grid ComputeGrid(double length1, double length2, double spacing, bool toEdges);

    int32_t axisCode = 2;
    geVector3 normal{0, 0, 1};
    bool facesNormal = true;
    COLORREF colour = RGB(200, 200, 200);
    float alpha = 0.5f;
    bool outlineOnly = false;
    bool drawOutline = false;
    bool showGrid = false;
    double gridSpacing = 1;
    bool gridToEdges = false;
    COLORREF gridColour = RGB(100, 100, 100);
    gePoint3 origin{0, 0, 0};
    geVector3 edge1{1, 0, 0};
    double length1 = 100;
    geVector3 edge2{0, 1, 0};
    double length2 = 100;

private:
    // The five outline points in drawing order; false for an axis code that draws nothing.
    bool OutlinePoints(gePoint3 out[5]) const;
    void DrawGrid(class y3dGLDrawing* gl) const;
};
