#pragma once
// The triangle meshes of the older relief machining files: a vertex array and an indexed mesh over it. Both are
// read by name from archives; a mesh whose triangles name vertices outside its array, or a negative count, is
// refused as damaged data.

#include "geometry/geBox3.h"
#include "geometry/gePoint3.h"
#include "platform/fw/fwObject.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class triVertexArray : public fwObject
{
    FW_DECLARE_SERIAL(triVertexArray)
public:
    triVertexArray() = default;
    ~triVertexArray() override;

    int32_t GetCount() const { return int32_t(vertices.size() / 3); }
    // Vertex i (0 <= i < count).
    gePoint3 GetVertex(int i) const
    {
        return gePoint3(vertices[size_t(i) * 3], vertices[size_t(i) * 3 + 1], vertices[size_t(i) * 3 + 2]);
    }
    void AddVertex(float x, float y, float z);

    // Writes version 1, the count and count x 12 bytes; reads throw "triVertexArray::Serialize - unsupported
    // version", "- out of memory" and, for a negative count, "- damaged data".
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    std::vector<float> vertices; // x, y, z of each vertex
};

// One triangle: three vertex indices and the face normal.
struct triTriangle
{
    int32_t v[3];
    float normal[3];
};

class triIndexedTriMesh : public fwObject
{
    FW_DECLARE_SERIAL(triIndexedTriMesh)
public:
    triIndexedTriMesh() = default;
    ~triIndexedTriMesh() override;

    using TriangleCallback = bool (*)(const gePoint3& a, const gePoint3& b, const gePoint3& c, void* user);

    int32_t GetTriangleCount() const { return int32_t(triangles.size()); }
    int32_t GetVertexCount() const { return vertexArray ? vertexArray->GetCount() : 0; }
    // The box of the vertices, cached; unset for a mesh without triangles or vertices.
    geBox3 GetBoundingBox();
    // Calls back with each triangle's vertices in order; false as soon as the callback says false.
    bool ForEachTriangle(TriangleCallback callback, void* user) const;

    // Writes version 1, the name, the vertex array as an object, the triangle count and 24 bytes a triangle;
    // reads throw "triIndexedTriMesh::Serialize - unsupported version", "- out of memory" and, for a negative
    // count, an index outside the vertex array or a vertex array read earlier, "- damaged data".
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    QString name;
    std::vector<triTriangle> triangles;
    std::unique_ptr<triVertexArray> vertexArray;

private:
    geBox3 box;
};
