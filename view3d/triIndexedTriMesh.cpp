/*
 * Writes and reads vertex arrays and the indexed triangle meshes built on them. One Serialize
 * serves both directions and branches on ar.IsStoring(), so the two halves must keep the same
 * field order. A mesh owns its vertex array, and its triangles name vertices by index. Reading
 * checks those indices, because visiting the triangles looks the vertices up without a check of
 * its own. The bounding box is worked out on first request and forgotten when new data is read.
 */
#include "view3d/triIndexedTriMesh.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <QJsonArray>
#include <QJsonObject>

#include <new>

FW_IMPLEMENT_SERIAL(triVertexArray, fwObject, 1)
FW_IMPLEMENT_SERIAL(triIndexedTriMesh, fwObject, 1)

namespace {

QJsonArray Triple(double x, double y, double z)
{
    return QJsonArray{x, y, z};
}

} // namespace

triVertexArray::~triVertexArray() = default;

void triVertexArray::AddVertex(float x, float y, float z)
{
    // Three floats go in together, so the vector's length stays a multiple of three, on which
    // GetCount and GetVertex rest. The new vertex gets the old count as its index.
    vertices.insert(vertices.end(), {x, y, z});
}

void triVertexArray::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(1) << GetCount();
        // A vertex takes 12 bytes, three floats of 4 bytes, written as one raw block.
        ar.Write(vertices.data(), size_t(GetCount()) * 12);
        return;
    }
    if (ar.ReadInt32() != 1)
        throw fwTextException("triVertexArray::Serialize - unsupported version");
    const int32_t count = ar.ReadInt32();
    if (count < 0)
        throw fwTextException("triVertexArray::Serialize - damaged data");
    ar.CheckAvailable(uint64_t(count) * 12); // a count the data cannot hold allocates nothing
    try {
        // A count of 8 gives 24 floats, which the 96 bytes read below fill exactly.
        vertices.assign(size_t(count) * 3, 0.0f);
    } catch (const std::bad_alloc&) {
        throw fwTextException("triVertexArray::Serialize - out of memory");
    }
    ar.Read(vertices.data(), size_t(count) * 12);
}

void triVertexArray::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("count"), GetCount());
    QJsonArray list;
    for (int i = 0; i < GetCount(); ++i) {
        const gePoint3 p = GetVertex(i);
        list.append(Triple(p.x, p.y, p.z));
    }
    out.insert(QStringLiteral("vertices"), list);
}

triIndexedTriMesh::~triIndexedTriMesh() = default;

geBox3 triIndexedTriMesh::GetBoundingBox()
{
    // Vertices that no triangle uses widen the box too. Once valid, the box is kept until
    // Serialize resets it, so later changes to the vertices do not show in it.
    if (box.IsInvalid() && !triangles.empty() && vertexArray) {
        for (int i = 0; i < vertexArray->GetCount(); ++i)
            box.Merge(vertexArray->GetVertex(i));
    }
    return box;
}

bool triIndexedTriMesh::ForEachTriangle(TriangleCallback callback, void* user) const
{
    if (!vertexArray)
        return true;
    for (const triTriangle& t : triangles) {
        if (!callback(vertexArray->GetVertex(t.v[0]), vertexArray->GetVertex(t.v[1]), vertexArray->GetVertex(t.v[2]),
                      user))
            return false;
    }
    return true;
}

void triIndexedTriMesh::Serialize(fwArchive& ar)
{
    // The triangles are written and read as raw memory, so the struct's layout is the file format:
    // 3 x 4 bytes of indices and 3 x 4 bytes of normal, without padding.
    static_assert(sizeof(triTriangle) == 24, "a triangle record is 24 bytes");
    if (ar.IsStoring()) {
        ar << int32_t(1) << name;
        ar.WriteObject(vertexArray.get());
        ar << GetTriangleCount();
        ar.Write(triangles.data(), triangles.size() * sizeof(triTriangle));
        return;
    }
    if (ar.ReadInt32() != 1)
        throw fwTextException("triIndexedTriMesh::Serialize - unsupported version");
    // The cached box describes the old vertices.
    box = geBox3();
    ar >> name;
    triVertexArray* read = ar.ReadObjectOf<triVertexArray>();
    // An array read earlier belongs to the mesh that read it.
    if (read && !ar.LastObjectWasNew())
        throw fwTextException("triIndexedTriMesh::Serialize - damaged data");
    // The mesh takes ownership only after the check above, since a second owner would delete the
    // array twice. A null array is accepted here.
    vertexArray.reset(read);
    const int32_t count = ar.ReadInt32();
    if (count < 0)
        throw fwTextException("triIndexedTriMesh::Serialize - damaged data");
    ar.CheckAvailable(uint64_t(count) * sizeof(triTriangle));
    try {
        triangles.assign(size_t(count), triTriangle{});
    } catch (const std::bad_alloc&) {
        throw fwTextException("triIndexedTriMesh::Serialize - out of memory");
    }
    ar.Read(triangles.data(), size_t(count) * sizeof(triTriangle));
    // With 8 vertices the indices 0 to 7 pass. Without a vertex array the count is 0, so a single
    // triangle is enough to refuse the mesh.
    const int32_t vertices = GetVertexCount();
    for (const triTriangle& t : triangles)
        for (int32_t v : t.v)
            if (v < 0 || v >= vertices)
                throw fwTextException("triIndexedTriMesh::Serialize - damaged data");
}

void triIndexedTriMesh::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("name"), name);
    out.insert(QStringLiteral("triangleCount"), GetTriangleCount());
    QJsonArray tris;
    QJsonArray normals;
    for (const triTriangle& t : triangles) {
        tris.append(QJsonArray{t.v[0], t.v[1], t.v[2]});
        normals.append(Triple(t.normal[0], t.normal[1], t.normal[2]));
    }
    out.insert(QStringLiteral("triangles"), tris);
    out.insert(QStringLiteral("normals"), normals);
    QJsonArray vertices;
    // The count is 0 without a vertex array, so the loop body can use the pointer unchecked.
    for (int i = 0; i < GetVertexCount(); ++i) {
        const gePoint3 p = vertexArray->GetVertex(i);
        vertices.append(Triple(p.x, p.y, p.z));
    }
    out.insert(QStringLiteral("vertices"), vertices);
}
