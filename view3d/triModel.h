#pragma once
// The drawable triangle models of the older relief machining files, the holding tabs built on them and the list
// of tabs. Relief roughing drapes the tabs' triangles into its working model; the 3D view draws all three with
// OpenGL (through triGLDrawing; a view without it draws nothing of them).

#include "geometry/geMatrix4.h"
#include "geometry/gePoint3.h"
#include "geometry/y3dDrawable.h"
#include "util/utColour.h"
#include "view3d/triIndexedTriMesh.h"

#include <QString>

#include <memory>
#include <vector>

class triModel : public y3dDrawable
{
    FW_DECLARE_SERIAL(triModel)
public:
    triModel();
    ~triModel() override;

    // A mesh with triangles is appended (and the box forgotten); any other is deleted.
    void AddMesh(std::unique_ptr<triIndexedTriMesh> mesh);
    const std::vector<std::unique_ptr<triIndexedTriMesh>>& GetMeshes() const { return meshes; }
    bool ForEachTriangle(triIndexedTriMesh::TriangleCallback callback, void* user) const;
    int CountTriangles() const;

    bool Draw(y3dGraphicsView* view) override;
    void ComputeBoundingBox() override;
    // Writes version 2; reads versions 0 to 2 ("triModel::Serialize - wrong version", "- damaged data" for a
    // negative mesh count or a mesh read earlier), the wire colour and wireframe flag from version 2.
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    QString name;
    COLORREF colour = RGB(60, 170, 200);
    geMatrix4 transform;
    bool showAxes = false;
    bool wireframe = false;
    COLORREF wireColour = 0;

private:
    std::vector<std::unique_ptr<triIndexedTriMesh>> meshes;
    // Meshes without triangles that were read: not part of the model, but kept while it lives, since the archive
    // they came from may still name them.
    std::vector<std::unique_ptr<triIndexedTriMesh>> dropped;
};

class triModelTab : public y3dDrawable
{
    FW_DECLARE_SERIAL(triModelTab)
public:
    static constexpr COLORREF kSelectedColour = RGB(200, 70, 70);
    static constexpr COLORREF kColour = RGB(100, 100, 170);

    triModelTab();
    ~triModelTab() override;

    bool ForEachTriangle(triIndexedTriMesh::TriangleCallback callback, void* user) const;
    int CountTriangles() const;

    // False without a model: the box outline of the model (drawAsBox) or the model in the tab colour.
    bool Draw(y3dGraphicsView* view) override;
    void ComputeBoundingBox() override;
    // Writes version 2; reads versions 0 to 2 ("triModelTab::Serialize - wrong version"), the flag and the int
    // from version 2; `selected` is cleared.
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    bool selected = false; // not stored
    std::unique_ptr<triModel> model;
    gePoint3 firstPoint;
    gePoint3 secondPoint;
    double firstValue = 0;
    double secondValue = 0;
    bool drawAsBox = false;
    int32_t extra = 0;
};

class triModelTabList : public y3dDrawable
{
    FW_DECLARE_SERIAL(triModelTabList)
public:
    triModelTabList();
    ~triModelTabList() override;

    bool ForEachTriangle(triIndexedTriMesh::TriangleCallback callback, void* user) const;
    int CountTriangles() const;

    // Every tab; false at the first that fails.
    bool Draw(y3dGraphicsView* view) override;
    void ComputeBoundingBox() override;
    // Writes version 1, the count and each tab; reads version 1 only ("triModelTabList::Serialize - wrong
    // version").
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    std::vector<std::unique_ptr<triModelTab>> tabs;
};
