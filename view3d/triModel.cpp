/*
 * Draws, measures and stores triangle models on three levels: a list owns tabs, a tab owns one
 * model, and a model owns its meshes. Triangle visits, counts, boxes and drawing are handed down
 * from list to tab to model to mesh, and a false result on the way ends the walk. Whatever
 * replaces the contents must call InvalidateBoundingBox, as the readers and AddMesh do. Drawing
 * needs a view that implements both OpenGL interfaces.
 */
#include "view3d/triModel.h"

#include "geometry/geArchive.h"
#include "geometry/geFunctions.h"
#include "geometry/y3dGraphicsView.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "view3d/triGLDrawing.h"
#include "view3d/y3dGLDrawing.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

FW_IMPLEMENT_SERIAL(triModel, y3dDrawable, 1)
FW_IMPLEMENT_SERIAL(triModelTab, y3dDrawable, 1)
FW_IMPLEMENT_SERIAL(triModelTabList, y3dDrawable, 1)

namespace {

// Reads an object that the reader is to own: an object read earlier in the archive belongs to another.
template <class T> std::unique_ptr<T> ReadOwned(fwArchive& ar, const char* damaged)
{
    T* obj = ar.ReadObjectOf<T>();
    if (obj && !ar.LastObjectWasNew())
        throw fwTextException(damaged);
    // Wrapped only after the check: a unique_ptr made earlier would delete the other owner's
    // object when the exception leaves. A null object comes back as an empty pointer, which the
    // caller has to handle.
    return std::unique_ptr<T>(obj);
}

int32_t ReadCount(fwArchive& ar, const char* damaged)
{
    const int32_t count = ar.ReadInt32();
    if (count < 0)
        throw fwTextException(damaged);
    return count;
}

QJsonValue BoxJson(const geBox3& box)
{
    // An unset box has no usable limits, so it appears as JSON null.
    if (box.IsInvalid())
        return QJsonValue();
    return QJsonArray{box.MinX(), box.MinY(), box.MinZ(), box.MaxX(), box.MaxY(), box.MaxZ()};
}

} // namespace

// --- triModel ---

triModel::triModel() : transform(IdentityMatrix3D()) {}

triModel::~triModel() = default;

// Takes the mesh over in any case: a mesh without triangles is not kept and is destroyed on
// return.
void triModel::AddMesh(std::unique_ptr<triIndexedTriMesh> mesh)
{
    if (!mesh || mesh->GetTriangleCount() == 0)
        return;
    meshes.push_back(std::move(mesh));
    InvalidateBoundingBox();
}

// The callback gets the vertices as stored; the model's transform is not applied.
bool triModel::ForEachTriangle(triIndexedTriMesh::TriangleCallback callback, void* user) const
{
    for (const auto& mesh : meshes)
        if (!mesh->ForEachTriangle(callback, user))
            return false;
    return true;
}

int triModel::CountTriangles() const
{
    int n = 0;
    for (const auto& mesh : meshes)
        n += mesh->GetTriangleCount();
    return n;
}

void triModel::ComputeBoundingBox()
{
    geBox3 box;
    // Merges the vertices as stored too, so the transform does not move the box.
    for (const auto& mesh : meshes)
        box.Merge(mesh->GetBoundingBox());
    m_box = box;
}

bool triModel::Draw(y3dGraphicsView* view)
{
    y3dGLDrawing* gl = dynamic_cast<y3dGLDrawing*>(view);
    triGLDrawing* tri = dynamic_cast<triGLDrawing*>(view);
    // A view without these interfaces counts as success, so a tab list goes on to its next tab.
    if (!gl || !tri)
        return true;
    // Must be paired with PopTransform below, so nothing between the two may return early.
    tri->PushTransform(transform);
    if (wireframe) {
        // Without the depth test the edges on the far side show through as well.
        gl->SetCapability(y3dGLDrawing::depthTest, false);
        gl->SetPolygonFill(false);
        gl->SetCapability(y3dGLDrawing::colourMaterial, true);
        gl->SetColour(uint8_t(GetRValue(wireColour)), uint8_t(GetGValue(wireColour)), uint8_t(GetBValue(wireColour)),
                      255);
    } else {
        gl->SetCapability(y3dGLDrawing::lighting, true);
        gl->SetCapability(y3dGLDrawing::depthTest, true);
        gl->SetPolygonFill(true);
        // Lights the back faces too, so triangles seen from behind are not left dark.
        gl->SetCapability(y3dGLDrawing::twoSidedLighting, true);
        // Makes the colour set next act as the material colour under lighting.
        gl->SetCapability(y3dGLDrawing::colourMaterial, true);
        gl->SetColour(uint8_t(GetRValue(colour)), uint8_t(GetGValue(colour)), uint8_t(GetBValue(colour)), 255);
    }
    gl->Begin(y3dGLDrawing::triangles);
    for (const auto& mesh : meshes) {
        if (!mesh->vertexArray)
            continue;
        for (const triTriangle& t : mesh->triangles) {
            // One normal set before the three vertices applies to all of them, which shades the
            // triangle flat.
            gl->Normal(geVector3(t.normal[0], t.normal[1], t.normal[2]));
            for (int32_t v : t.v)
                gl->Vertex(mesh->vertexArray->GetVertex(v));
        }
    }
    gl->End();
    tri->PopTransform();
    // Sets fixed values instead of restoring earlier ones: whoever draws next finds white, filled
    // polygons, and lighting and depth test off.
    gl->SetColour(255, 255, 255, 255);
    gl->SetPolygonFill(true);
    gl->SetCapability(y3dGLDrawing::twoSidedLighting, false);
    gl->SetCapability(y3dGLDrawing::colourMaterial, false);
    gl->SetCapability(y3dGLDrawing::depthTest, false);
    gl->SetCapability(y3dGLDrawing::lighting, false);
    const geBox3& box = GetBoundingBox();
    if (showAxes && !box.IsInvalid()) {
        // The arrows are half as long as the shorter side of the box. A box of 100 x 60 gives g =
        // 30: the X arrow starts 9 below the lower edge, the Y arrow 9 left of the left edge, and
        // the letter's gap, width and height are 3 each.
        const double g = 0.5 * std::min(box.MaxX() - box.MinX(), box.MaxY() - box.MinY());
        // COLORREF keeps red in the low byte, so 200 is a red; 38400 is 150 x 256, a green of 150
        // for the Y arrow.
        tri->DrawAxisArrowX(gePoint3(box.MinX(), box.MinY() - 0.3 * g, box.MinZ()), g, 0.1, 0.2, 0.1, 0.1 * g, 0.1 * g,
                            0.1 * g, 0.1, COLORREF(200), true);
        tri->DrawAxisArrowY(gePoint3(box.MinX() - 0.3 * g, box.MinY(), box.MinZ()), g, 0.1, 0.2, 0.1, 0.1 * g, 0.1 * g,
                            0.1 * g, 0.1, COLORREF(38400), true);
    }
    return true;
}

void triModel::Serialize(fwArchive& ar)
{
    y3dDrawable::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(2) << name << int32_t(colour);
        SerializeMatrix4(transform, ar);
        ar << showAxes << int32_t(meshes.size());
        for (const auto& mesh : meshes)
            ar.WriteObject(mesh.get());
        // These two fields came with version 2 and stand after the meshes, so the part before them
        // reads the same for versions 0 to 2.
        ar << int32_t(wireColour) << wireframe;
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version < 0 || version > 2)
        throw fwTextException("triModel::Serialize - wrong version");
    meshes.clear();
    InvalidateBoundingBox();
    ar >> name;
    colour = COLORREF(ar.ReadInt32());
    SerializeMatrix4(transform, ar);
    ar >> showAxes;
    const int32_t count = ReadCount(ar, "triModel::Serialize - damaged data");
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<triIndexedTriMesh> mesh =
            ReadOwned<triIndexedTriMesh>(ar, "triModel::Serialize - damaged data");
        // An empty mesh is moved to dropped because AddMesh would destroy it at once. The archive
        // can return an object it read earlier, which is what ReadOwned checks for, so the mesh
        // has to stay alive. A null mesh goes to AddMesh, which ignores it.
        if (mesh && mesh->GetTriangleCount() == 0)
            dropped.push_back(std::move(mesh));
        else
            AddMesh(std::move(mesh));
    }
    // Older versions leave the wire colour and the wireframe mode as they were.
    if (version >= 2) {
        wireColour = COLORREF(ar.ReadInt32());
        ar >> wireframe;
    }
}

void triModel::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("name"), name);
    out.insert(QStringLiteral("colour"), qint64(colour));
    out.insert(QStringLiteral("showAxes"), showAxes);
    out.insert(QStringLiteral("wireframe"), wireframe);
    out.insert(QStringLiteral("wireColour"), qint64(wireColour));
    out.insert(QStringLiteral("meshes"), int(meshes.size()));
    out.insert(QStringLiteral("triangles"), CountTriangles());
    out.insert(QStringLiteral("box"), BoxJson(GetBoundingBox()));
}

// --- triModelTab ---

triModelTab::triModelTab() = default;

triModelTab::~triModelTab() = default;

bool triModelTab::ForEachTriangle(triIndexedTriMesh::TriangleCallback callback, void* user) const
{
    // A tab without a model has nothing to visit and reports true, so the list carries on.
    return !model || model->ForEachTriangle(callback, user);
}

int triModelTab::CountTriangles() const
{
    return model ? model->CountTriangles() : 0;
}

void triModelTab::ComputeBoundingBox()
{
    m_box = model ? model->GetBoundingBox() : geBox3();
}

bool triModelTab::Draw(y3dGraphicsView* view)
{
    if (!model)
        return false;
    const COLORREF tabColour = selected ? kSelectedColour : kColour;
    if (drawAsBox) {
        // In box mode a view without triGLDrawing draws nothing, and the result is still true.
        if (triGLDrawing* tri = dynamic_cast<triGLDrawing*>(view)) {
            view->SetPenColour(tabColour);
            tri->DrawBoxOutline(model->GetBoundingBox());
        }
        return true;
    }
    // model->Draw takes the colour from the model itself, so the selection is shown by overwriting
    // it. The new colour stays there and is written when the model is stored.
    model->colour = tabColour;
    return model->Draw(view);
}

void triModelTab::Serialize(fwArchive& ar)
{
    y3dDrawable::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(2);
        ar.WriteObject(model.get());
        SerializePoint3(firstPoint, ar);
        SerializePoint3(secondPoint, ar);
        ar << firstValue << secondValue << drawAsBox << extra;
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version < 0 || version > 2)
        throw fwTextException("triModelTab::Serialize - wrong version");
    // The selection is not stored, so a tab that has been read starts unselected.
    selected = false;
    model = ReadOwned<triModel>(ar, "triModelTab::Serialize - damaged data");
    InvalidateBoundingBox();
    SerializePoint3(firstPoint, ar);
    SerializePoint3(secondPoint, ar);
    ar >> firstValue >> secondValue;
    // Versions 0 and 1 end before these two fields, which then keep their present values.
    if (version >= 2)
        ar >> drawAsBox >> extra;
}

void triModelTab::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("drawAsBox"), drawAsBox);
    out.insert(QStringLiteral("triangles"), CountTriangles());
}

// --- triModelTabList ---

triModelTabList::triModelTabList() = default;

triModelTabList::~triModelTabList() = default;

bool triModelTabList::ForEachTriangle(triIndexedTriMesh::TriangleCallback callback, void* user) const
{
    for (const auto& tab : tabs)
        if (!tab->ForEachTriangle(callback, user))
            return false;
    return true;
}

int triModelTabList::CountTriangles() const
{
    int n = 0;
    for (const auto& tab : tabs)
        n += tab->CountTriangles();
    return n;
}

void triModelTabList::ComputeBoundingBox()
{
    geBox3 box;
    for (const auto& tab : tabs)
        box.Merge(tab->GetBoundingBox());
    m_box = box;
}

bool triModelTabList::Draw(y3dGraphicsView* view)
{
    // Tabs are drawn in list order, and the first that returns false ends the drawing.
    for (const auto& tab : tabs)
        if (!tab->Draw(view))
            return false;
    return true;
}

void triModelTabList::Serialize(fwArchive& ar)
{
    y3dDrawable::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1) << int32_t(tabs.size());
        for (const auto& tab : tabs)
            ar.WriteObject(tab.get());
        return;
    }
    // Unlike the model and the tab, the list accepts a single version.
    if (ar.ReadInt32() != 1)
        throw fwTextException("triModelTabList::Serialize - wrong version");
    tabs.clear();
    InvalidateBoundingBox();
    const int32_t count = ReadCount(ar, "triModelTabList::Serialize - damaged data");
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<triModelTab> tab = ReadOwned<triModelTab>(ar, "triModelTabList::Serialize - damaged data");
        // Null entries are left out because the loops over the tabs use each pointer unchecked.
        if (tab)
            tabs.push_back(std::move(tab));
    }
}

void triModelTabList::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("count"), int(tabs.size()));
    out.insert(QStringLiteral("triangles"), CountTriangles());
}
