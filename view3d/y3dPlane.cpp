/*
 * Draws a flat rectangle spanned from a corner point by two directions and two lengths, either as
 * a bare outline or as a lit, blended face, with a grid on request. Draw takes its corners from
 * OutlinePoints, which also settles the winding, and leaves the grid to DrawGrid, which gets line
 * counts and lengths from ComputeGrid. Serialize fills the same public fields from an archive and
 * then drops the cached bounding box, which ComputeBoundingBox builds from the corner, edges and
 * normal.
 */
#include "view3d/y3dPlane.h"

#include "geometry/y3dGraphicsView.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "view3d/y3dArchiveTriple.h"
#include "view3d/y3dGLDrawing.h"

#include <QJsonArray>
#include <QJsonObject>

FW_IMPLEMENT_SERIAL(y3dPlane, y3dDrawable, 1)

namespace {

void SetColour(y3dGLDrawing* gl, COLORREF c, uint8_t a)
{
    gl->SetColour(uint8_t(GetRValue(c)), uint8_t(GetGValue(c)), uint8_t(GetBValue(c)), a);
}

} // namespace

y3dPlane::y3dPlane() = default;

y3dPlane::~y3dPlane() = default;

// The counts start as whole cells, rounded down. With toEdges the lines run the full length of the
// rectangle; otherwise the grid is rounded up to whole cells and may reach past it. For l1 = 100
// and s = 30, toEdges gives 4 lines along edge2, at 0, 30, 60 and 90; without it the remainder 10
// exceeds 1.5, so there are 5 lines and those along edge1 are 120 long.
y3dPlane::Grid y3dPlane::ComputeGrid(double l1, double l2, double s, bool toEdges)
{
    Grid g;
    // Written as a negation so that a NaN spacing is refused too; the zero counts then make
    // DrawGrid draw nothing.
    if (!(s > 0))
        return g;
    int count2 = int(l2 / s);
    int count1 = int(l1 / s);
    double run1 = l2; // length of the lines along edge2
    double run2 = l1; // length of the lines along edge1
    if (!toEdges) {
        // The 5 % margin keeps a rounding remainder from adding a cell, and restores one that
        // truncation lost when the quotient came out just below a whole number.
        if (l1 - count1 * s > 0.05 * s)
            ++count1;
        if (l2 - count2 * s > 0.05 * s)
            ++count2;
        run1 = count2 * s;
        run2 = count1 * s;
    }
    g.alongEdge2 = {count1 + 1, run1};
    g.alongEdge1 = {count2 + 1, run2};
    return g;
}

bool y3dPlane::OutlinePoints(gePoint3 out[5]) const
{
    if (axisCode < 0 || axisCode > 2)
        return false;
    const gePoint3 c0 = origin;
    const gePoint3 c1 = origin + length1 * edge1;
    const gePoint3 c2 = c1 + length2 * edge2;
    const gePoint3 c3 = origin + length2 * edge2;
    // The winding has to agree with the normal Draw sends, as two-sided lighting tells front from
    // back by it. With the default fields the order is (0,0), (100,0), (100,100), (0,100),
    // counter-clockwise seen from +z; axis code 1 reverses the sense.
    const bool forward = (axisCode == 1) ? !facesNormal : facesNormal;
    out[0] = c0;
    out[1] = forward ? c1 : c3;
    out[2] = c2;
    out[3] = forward ? c3 : c1;
    out[4] = c0;
    return true;
}

void y3dPlane::ComputeBoundingBox()
{
    geBox3 box(origin, origin + length1 * edge1);
    box.Merge(origin + length2 * edge2);
    // The small step along the normal gives a plane that lies across an axis some thickness there,
    // so its box is not flat.
    box.Merge(origin + 0.0001 * normal);
    m_box = box;
}

void y3dPlane::DrawGrid(y3dGLDrawing* gl) const
{
    const double s = gridSpacing;
    const Grid g = ComputeGrid(length1, length2, s, gridToEdges);
    // Over a filled face the lines are raised by a hundredth of the spacing, to the side of
    // `normal` whatever facesNormal says; a bare outline has no face to clear.
    const geVector3 lift = outlineOnly ? geVector3(0, 0, 0) : (0.01 * s) * normal;
    SetColour(gl, gridColour, 255);
    for (int i = 0; i < g.alongEdge2.count; ++i) {
        const gePoint3 a = origin + (i * s) * edge1 + lift;
        gl->Begin(y3dGLDrawing::lineStrip);
        gl->Vertex(a);
        gl->Vertex(a + g.alongEdge2.length * edge2);
        gl->End();
    }
    for (int j = 0; j < g.alongEdge1.count; ++j) {
        const gePoint3 a = origin + (j * s) * edge2 + lift;
        gl->Begin(y3dGLDrawing::lineStrip);
        gl->Vertex(a);
        gl->Vertex(a + g.alongEdge1.length * edge1);
        gl->End();
    }
}

bool y3dPlane::Draw(y3dGraphicsView* view)
{
    y3dGLDrawing* gl = dynamic_cast<y3dGLDrawing*>(view);
    gePoint3 pts[5];
    // A view that offers no GL drawing and an axis code that draws nothing both count as success.
    if (!gl || !OutlinePoints(pts))
        return true;
    auto outline = [&] {
        SetColour(gl, colour, 255);
        gl->Begin(y3dGLDrawing::lineStrip);
        for (const gePoint3& p : pts)
            gl->Vertex(p);
        gl->End();
    };
    if (outlineOnly) {
        gl->SetCapability(y3dGLDrawing::depthTest, false);
        outline();
    } else {
        gl->SetCapability(y3dGLDrawing::lighting, true);
        gl->SetPolygonFill(true);
        // alpha must stay within 0 to 1 to fit the byte: 0.5 gives 127.
        SetColour(gl, colour, uint8_t(alpha * 255.0f));
        gl->SetCapability(y3dGLDrawing::colourMaterial, true);
        gl->SetCapability(y3dGLDrawing::depthTest, true);
        gl->SetCapability(y3dGLDrawing::blending, true);
        gl->SetAlphaBlendFunction();
        gl->SetCapability(y3dGLDrawing::twoSidedLighting, true);
        gl->Begin(y3dGLDrawing::quads);
        gl->Normal(facesNormal ? normal : -normal);
        for (int k = 0; k < 4; ++k)
            gl->Vertex(pts[k]);
        gl->End();
        if (drawOutline)
            outline();
        // The states are set to fixed values, not to what they were before. This comes ahead of
        // the grid, so the grid lines are drawn unlit, unblended and without depth test.
        gl->SetCapability(y3dGLDrawing::twoSidedLighting, false);
        gl->SetCapability(y3dGLDrawing::depthTest, false);
        gl->SetCapability(y3dGLDrawing::blending, false);
        gl->SetCapability(y3dGLDrawing::colourMaterial, false);
        gl->SetColour(255, 255, 255, 255);
        gl->SetCapability(y3dGLDrawing::lighting, false);
    }
    if (showGrid)
        DrawGrid(gl);
    return true;
}

// Both branches must keep the same field order. drawOutline is not stored, so it keeps its current
// value on loading.
void y3dPlane::Serialize(fwArchive& ar)
{
    y3dDrawable::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(2) << axisCode;
        y3dSerializeTriple(ar, normal.x, normal.y, normal.z);
        ar << facesNormal << int32_t(colour) << alpha << showGrid << gridSpacing << gridToEdges << int32_t(gridColour);
        y3dSerializeTriple(ar, origin.x, origin.y, origin.z);
        y3dSerializeTriple(ar, edge1.x, edge1.y, edge1.z);
        ar << length1;
        y3dSerializeTriple(ar, edge2.x, edge2.y, edge2.z);
        ar << length2 << outlineOnly;
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version > 2)
        throw fwTextException("y3dPlane::Serialize - wrong version");
    ar >> axisCode;
    y3dSerializeTriple(ar, normal.x, normal.y, normal.z);
    ar >> facesNormal;
    colour = COLORREF(ar.ReadInt32());
    ar >> alpha >> showGrid >> gridSpacing >> gridToEdges;
    gridColour = COLORREF(ar.ReadInt32());
    y3dSerializeTriple(ar, origin.x, origin.y, origin.z);
    y3dSerializeTriple(ar, edge1.x, edge1.y, edge1.z);
    ar >> length1;
    y3dSerializeTriple(ar, edge2.x, edge2.y, edge2.z);
    ar >> length2;
    // Version 1 archives end before this flag; reading it there would consume bytes of whatever
    // follows.
    if (version >= 2)
        ar >> outlineOnly;
    InvalidateBoundingBox();
}

void y3dPlane::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("axisCode"), axisCode);
    out.insert(QStringLiteral("normal"), y3dTripleJson(normal.x, normal.y, normal.z));
    out.insert(QStringLiteral("facesNormal"), facesNormal);
    out.insert(QStringLiteral("colour"), qint64(colour));
    out.insert(QStringLiteral("alpha"), double(alpha));
    out.insert(QStringLiteral("showGrid"), showGrid);
    out.insert(QStringLiteral("gridSpacing"), gridSpacing);
    out.insert(QStringLiteral("gridToEdges"), gridToEdges);
    out.insert(QStringLiteral("gridColour"), qint64(gridColour));
    out.insert(QStringLiteral("origin"), y3dTripleJson(origin.x, origin.y, origin.z));
    out.insert(QStringLiteral("edge1"), y3dTripleJson(edge1.x, edge1.y, edge1.z));
    out.insert(QStringLiteral("length1"), length1);
    out.insert(QStringLiteral("edge2"), y3dTripleJson(edge2.x, edge2.y, edge2.z));
    out.insert(QStringLiteral("length2"), length2);
    out.insert(QStringLiteral("outlineOnly"), outlineOnly);
}
