#pragma once
// A translucent cylinder along one axis, read from older job files. Its triangle mesh is filled by a caller and
// not stored; a cylinder read from an archive has none and draws no triangle.

#include "geometry/gePoint3.h"
#include "geometry/geVector3.h"
#include "geometry/y3dDrawable.h"
#include "util/utColour.h"

#include <array>
#include <vector>

class y3dCylinder : public y3dDrawable
{
    FW_DECLARE_SERIAL(y3dCylinder)
public:
    y3dCylinder();
    ~y3dCylinder() override;

    bool Draw(y3dGraphicsView* view) override;
    void ComputeBoundingBox() override;
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    // The mesh: vertices, index triples and one normal per triangle.
    void SetMesh(std::vector<gePoint3> meshVertices, std::vector<std::array<int32_t, 3>> meshIndices,
                 std::vector<geVector3> meshNormals);

    int32_t axisCode = 0;
    geVector3 axis{1, 0, 0};
    COLORREF colour = RGB(200, 200, 200);
    float alpha = 0.2f;
    bool wireframe = true;
    gePoint3 start{0, 0, 0};
    gePoint3 end{100, 0, 0};
    double radius = 50;
    double secondRadius = 0;
    double startOffset = 0;
    double length = 100;
    int32_t divisions = 100;
    bool hasSecondRadius = false;

private:
    std::vector<gePoint3> vertices;
    std::vector<std::array<int32_t, 3>> indices;
    int triangleCount = 0;
    std::vector<geVector3> normals;
};
