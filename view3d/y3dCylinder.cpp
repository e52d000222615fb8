/*
 * Draws a translucent triangle mesh through the fixed-function interface, and carries the
 * cylinder's parameters through archive and dump. Mesh and parameters are independent: Draw takes
 * its geometry from what SetMesh stored, while the bounding box comes from the two axis ends, the
 * radius and the axis code. A caller that changes the parameters therefore has to supply a
 * matching mesh itself.
 */
#include "view3d/y3dCylinder.h"

#include "geometry/y3dGraphicsView.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "view3d/y3dArchiveTriple.h"
#include "view3d/y3dGLDrawing.h"

#include <QJsonArray>
#include <QJsonObject>

FW_IMPLEMENT_SERIAL(y3dCylinder, y3dDrawable, 1)

y3dCylinder::y3dCylinder()
{
    // Derived from the defaults in the header: (0, 0, 0) + 100 * (1, 0, 0) gives the end (100, 0,
    // 0), and a second radius of 0 counts as none.
    end = start + length * axis;
    hasSecondRadius = secondRadius > 0;
}

y3dCylinder::~y3dCylinder() = default;

void y3dCylinder::SetMesh(std::vector<gePoint3> meshVertices, std::vector<std::array<int32_t, 3>> meshIndices,
                          std::vector<geVector3> meshNormals)
{
    vertices = std::move(meshVertices);
    indices = std::move(meshIndices);
    normals = std::move(meshNormals);
    // Draw reads one index triple and one normal per triangle, so the shorter list sets the count:
    // 12 triples with 10 normals give 10 triangles.
    triangleCount = int(std::min(indices.size(), normals.size()));
}

void y3dCylinder::ComputeBoundingBox()
{
    // u and w are the two directions across the axis; a code other than 1 or 2 is taken as X. The
    // default cylinder, radius 50, gets the box (0, -50, -50) to (100, 50, 50).
    geVector3 u(0, 1, 0);
    geVector3 w(0, 0, 1);
    if (axisCode == 1) {
        u = geVector3(1, 0, 0);
    } else if (axisCode == 2) {
        u = geVector3(1, 0, 0);
        w = geVector3(0, 1, 0);
    }
    geBox3 box(start, end);
    for (const gePoint3& p : {start, end}) {
        box.Merge(p + radius * u);
        box.Merge(p - radius * u);
        box.Merge(p + radius * w);
        box.Merge(p - radius * w);
    }
    m_box = box;
}

bool y3dCylinder::Draw(y3dGraphicsView* view)
{
    // True although nothing is drawn: false would make the drawable list stop drawing the members
    // that follow.
    y3dGLDrawing* gl = dynamic_cast<y3dGLDrawing*>(view);
    if (!gl)
        return true;
    if (wireframe) {
        gl->SetPolygonFill(false);
    } else {
        gl->SetPolygonFill(true);
        gl->SetCapability(y3dGLDrawing::lighting, true);
    }
    gl->SetCapability(y3dGLDrawing::colourMaterial, true);
    // The default alpha of 0.2 becomes 51 of 255.
    gl->SetColour(uint8_t(GetRValue(colour)), uint8_t(GetGValue(colour)), uint8_t(GetBValue(colour)),
                  uint8_t(alpha * 255.0f));
    gl->SetCapability(y3dGLDrawing::blending, true);
    gl->SetAlphaBlendFunction();
    gl->SetCapability(y3dGLDrawing::twoSidedLighting, true);
    const int n = int(vertices.size());
    gl->Begin(y3dGLDrawing::triangles);
    for (int t = 0; t < triangleCount; ++t) {
        const auto& tri = indices[size_t(t)];
        // SetMesh does not check the indices, so a triangle pointing outside the vertices is left
        // out here.
        if (tri[0] < 0 || tri[0] >= n || tri[1] < 0 || tri[1] >= n || tri[2] < 0 || tri[2] >= n)
            continue;
        gl->Normal(normals[size_t(t)]);
        for (int k = 0; k < 3; ++k)
            gl->Vertex(vertices[size_t(tri[size_t(k)])]);
    }
    gl->End();
    // These settings outlive the call. They are put to fixed values, not to those found on entry,
    // so a drawable that follows must switch on what it needs.
    gl->SetPolygonFill(true);
    gl->SetCapability(y3dGLDrawing::twoSidedLighting, false);
    gl->SetCapability(y3dGLDrawing::depthTest, false);
    gl->SetCapability(y3dGLDrawing::blending, false);
    gl->SetCapability(y3dGLDrawing::colourMaterial, false);
    gl->SetColour(255, 255, 255, 255);
    gl->SetCapability(y3dGLDrawing::lighting, false);
    return true;
}

void y3dCylinder::Serialize(fwArchive& ar)
{
    y3dDrawable::Serialize(ar);
    if (ar.IsStoring()) {
        // The leading 1 is the version. The reading half below must take the fields in exactly
        // this order and with the same types.
        ar << int32_t(1) << axisCode;
        y3dSerializeTriple(ar, axis.x, axis.y, axis.z);
        ar << int32_t(colour) << alpha << wireframe;
        y3dSerializeTriple(ar, start.x, start.y, start.z);
        y3dSerializeTriple(ar, end.x, end.y, end.z);
        ar << radius << secondRadius << startOffset << length << divisions << hasSecondRadius;
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version > 1)
        throw fwTextException("y3dCylinder::Serialize - wrong version");
    ar >> axisCode;
    y3dSerializeTriple(ar, axis.x, axis.y, axis.z);
    colour = COLORREF(ar.ReadInt32());
    ar >> alpha >> wireframe;
    y3dSerializeTriple(ar, start.x, start.y, start.z);
    y3dSerializeTriple(ar, end.x, end.y, end.z);
    ar >> radius >> secondRadius >> startOffset >> length >> divisions >> hasSecondRadius;
    // The ends and radius have just been replaced, so a box computed earlier no longer fits.
    InvalidateBoundingBox();
}

void y3dCylinder::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("axisCode"), axisCode);
    out.insert(QStringLiteral("axis"), y3dTripleJson(axis.x, axis.y, axis.z));
    out.insert(QStringLiteral("colour"), qint64(colour));
    out.insert(QStringLiteral("alpha"), double(alpha));
    out.insert(QStringLiteral("wireframe"), wireframe);
    out.insert(QStringLiteral("start"), y3dTripleJson(start.x, start.y, start.z));
    out.insert(QStringLiteral("end"), y3dTripleJson(end.x, end.y, end.z));
    out.insert(QStringLiteral("radius"), radius);
    out.insert(QStringLiteral("secondRadius"), secondRadius);
    out.insert(QStringLiteral("startOffset"), startOffset);
    out.insert(QStringLiteral("length"), length);
    out.insert(QStringLiteral("divisions"), divisions);
    out.insert(QStringLiteral("hasSecondRadius"), hasSecondRadius);
}
