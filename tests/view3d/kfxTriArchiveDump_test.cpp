// kfxtool archive-dump shows the triangle models, tabs and relief machining data by member, and names the damage
// of a mesh whose triangles point outside its vertex array.

#include "tests/support/kfxArchiveBytes.h"
#include "tests/support/kfxToolRun.h"
#include "view3d/triMachiningData.h"
#include "view3d/triModel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Parsing the expected text makes the comparison independent of key order and spacing. Malformed
// text gives an empty object without complaint, so a typing error shows up as a mismatch.
QJsonObject Json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Builds one triangle over three vertices, so the valid vertex indices are 0 to 2. The caller owns
// the result, and AddMesh takes ownership, which is why the test calls this again for each model.
std::unique_ptr<triIndexedTriMesh> Mesh()
{
    auto mesh = std::make_unique<triIndexedTriMesh>();
    mesh->name = QStringLiteral("faces");
    mesh->vertexArray = std::make_unique<triVertexArray>();
    mesh->vertexArray->AddVertex(0, 0, 0);
    mesh->vertexArray->AddVertex(2, 0, 1);
    mesh->vertexArray->AddVertex(0, 3, 0.5f);
    mesh->triangles.push_back(triTriangle{{0, 1, 2}, {0, 0, 1}});
    return mesh;
}

// The file is truncated on opening, so a second call with the same path replaces the first
// archive, and closed on return, before the tool reads it. A failed ASSERT leaves this function
// but not the test.
void WriteFile(const QString& path, const kfxArchiveBytes::Bytes& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// Writes one object of each class to an archive twice, with a different object in front each time.
// The first archive must be refused, the second shown in full.
TEST(kfxTriArchiveDump, ShowsEveryClassByMember)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tri.bin"));
    std::unique_ptr<triIndexedTriMesh> mesh = Mesh();
    triModel model;
    model.name = QStringLiteral("tab model");
    model.AddMesh(Mesh());
    model.showAxes = true;
    model.wireColour = 255;
    triModelTab tab;
    tab.model = std::make_unique<triModel>();
    tab.model->AddMesh(Mesh());
    tab.drawAsBox = true;
    triModelTabList tabs;
    tabs.tabs.push_back(std::make_unique<triModelTab>());
    tabs.tabs[0]->model = std::make_unique<triModel>();
    tabs.tabs[0]->model->AddMesh(Mesh());
    tabs.tabs[0]->model->AddMesh(Mesh());
    // This tab has no model. It still counts as a tab but adds no triangles, so the list is
    // expected to show 2 tabs and only the 2 triangles of the first one.
    tabs.tabs.push_back(std::make_unique<triModelTab>());
    triMachiningDepths depths;
    depths.value = 2;
    depths.doubles = {1, 2, 3, 4, 5, 6.5};
    // Only some members are set; the expected text also fixes the defaults of the others, such as
    // right, bottom and top at 0 and uniform as true.
    triModelMargins margins;
    margins.margin = 1.5;
    margins.left = 3;
    margins.extra = {7, 8};
    margins.flags = {false, true};
    triMC_HintList hints;
    // The larger key goes in first on purpose of order: the dump must list 4 before 1, as the
    // hints were set, not sorted by key.
    hints.SetHint(4, 0.25);
    hints.SetHint(1, 2);
    triMC_SideData side;
    side.SetHint(0, 1);
    side.sideCode = 3;
    side.doubles = {0.5, 0.75};
    triMC_SideDataArray sides;
    for (int code : {0, 1, 4}) {
        sides.sides.push_back(std::make_unique<triMC_SideData>());
        sides.sides.back()->sideCode = code;
    }
    // The objects, after a first one.
    const auto writeAll = [&](const fwObject* first) {
        // The order of writing decides the position in the dump, and the expected lists further
        // down rely on it. The list's element type is spelled out because the pointers are of
        // different classes and no common type could be deduced.
        WriteFile(path, kfxArchiveBytes::Store([&](fwArchive& ar) {
                      ar.WriteObject(first);
                      for (const fwObject* obj : std::initializer_list<const fwObject*>{
                               mesh.get(), &model, &tab, &tabs, &depths, &margins, &hints, &side, &sides})
                          ar.WriteObject(obj);
                  }));
    };
    writeAll(mesh->vertexArray.get());
    // The vertex array, written first, is the mesh's own object again: the mesh's reader refuses to share it.
    kfxToolRun run = kfxRunTool({QStringLiteral("archive-dump"), path});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.indexOf("triIndexedTriMesh::Serialize - damaged data"), -1) << run.err.toStdString();

    // This array belongs to no mesh, so every mesh in the second archive has its vertices to
    // itself and all ten objects can be read.
    triVertexArray array;
    array.AddVertex(1, 2, 3);
    writeAll(&array);
    run = kfxRunTool({QStringLiteral("archive-dump"), path});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonArray objects = QJsonDocument::fromJson(run.out).object().value("objects").toArray();
    ASSERT_EQ(objects.size(), 10);
    // This list and the next one are matched by position with the objects written. A new class
    // needs an entry in both, its place in the writing order, and a higher count in the check
    // above and the loop below.
    const char* const classes[] = {"triVertexArray",  "triIndexedTriMesh",  "triModel",        "triModelTab",
                                   "triModelTabList", "triMachiningDepths", "triModelMargins", "triMC_HintList",
                                   "triMC_SideData",  "triMC_SideDataArray"};
    // The model's box comes from the three vertices: the smallest coordinates are 0, 0, 0 and the
    // largest 2, 3, 1. The colour is not set by the test, so its number is the default of the
    // class.
    const char* const fields[] = {
        R"({"count": 1, "vertices": [[1, 2, 3]]})",
        R"({"name": "faces", "triangleCount": 1, "triangles": [[0, 1, 2]], "normals": [[0, 0, 1]],
            "vertices": [[0, 0, 0], [2, 0, 1], [0, 3, 0.5]]})",
        R"({"name": "tab model", "colour": 13150780, "showAxes": true, "wireframe": false, "wireColour": 255,
            "meshes": 1, "triangles": 1, "box": [0, 0, 0, 2, 3, 1]})",
        R"({"drawAsBox": true, "triangles": 1})",
        R"({"count": 2, "triangles": 2})",
        R"({"value": 2, "doubles": [1, 2, 3, 4, 5, 6.5], "flag": true})",
        R"({"left": 3, "right": 0, "bottom": 0, "top": 0, "extra": [7, 8], "uniform": true, "margin": 1.5,
            "flags": [false, true], "hasMargins": true})",
        R"({"hints": [[4, 0.25], [1, 2]]})",
        R"({"hints": [[0, 1]], "sideCode": 3, "doubles": [0.5, 0.75]})",
        R"({"sides": [0, 1, 4]})",
    };
    for (int i = 0; i < 10; ++i) {
        const QJsonObject o = objects[i].toObject();
        EXPECT_EQ(o.value("class").toString(), QLatin1String(classes[i]));
        // The whole object is compared, so a member that is added, missing or renamed fails as
        // well as a wrong value. The actual fields are printed to show which.
        EXPECT_EQ(o.value("fields").toObject(), Json(fields[i]))
            << classes[i] << ": " << QJsonDocument(o.value("fields").toObject()).toJson().toStdString();
    }
}

TEST(kfxTriArchiveDump, DamagedMeshesAreNamed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.bin"));
    std::unique_ptr<triIndexedTriMesh> mesh = Mesh();
    // With three vertices, 3 is the first index past the end. Storing the mesh still works, so the
    // mistake is found when the archive is read.
    mesh->triangles[0].v[1] = 3;
    WriteFile(path, kfxArchiveBytes::Store([&](fwArchive& ar) { ar.WriteObject(mesh.get()); }));
    const kfxToolRun run = kfxRunTool({QStringLiteral("archive-dump"), path});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.indexOf("triIndexedTriMesh::Serialize - damaged data"), -1) << run.err.toStdString();
    // Even on failure the output is valid JSON: it repeats the error text and lists no objects,
    // since the damaged mesh was the only one and is not shown in part.
    const QJsonObject out = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(out.value("error").toString(), QStringLiteral("triIndexedTriMesh::Serialize - damaged data"));
    EXPECT_EQ(out.value("objects").toArray().size(), 0);
}

} // namespace
