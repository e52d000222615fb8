// The triangle models, tabs and relief machining data: archives (versions, dropped hints, damaged meshes), the
// triangle walks and boxes, and what the drawables ask of the OpenGL view.

#include "geometry/geArchive.h"
#include "geometry/geBox3.h"
#include "geometry/geFunctions.h"
#include "geometry/geMatrix4.h"
#include "geometry/y3dGraphicsView.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwRuntimeClass.h"
#include "tests/support/kfxArchiveBytes.h"
#include "view3d/triGLDrawing.h"
#include "view3d/triIndexedTriMesh.h"
#include "view3d/triMachiningData.h"
#include "view3d/triModel.h"
#include "view3d/y3dGLDrawing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = kfxArchiveBytes::Bytes;

// A mesh of the given triangles over the given vertices.
std::unique_ptr<triIndexedTriMesh> MakeMesh(const QString& name, const std::vector<gePoint3>& vertices,
                                            const std::vector<std::array<int32_t, 3>>& triangles)
{
    // Each triangle gets the normal (0, 0, 1) whatever its vertices say, and the coordinates are
    // narrowed to float; the tests use values that float holds exactly.
    auto mesh = std::make_unique<triIndexedTriMesh>();
    mesh->name = name;
    mesh->vertexArray = std::make_unique<triVertexArray>();
    for (const gePoint3& p : vertices)
        mesh->vertexArray->AddVertex(float(p.x), float(p.y), float(p.z));
    for (const auto& t : triangles)
        mesh->triangles.push_back(triTriangle{{t[0], t[1], t[2]}, {0, 0, 1}});
    return mesh;
}

std::unique_ptr<triModel> SquareModel(double x0, double y0, double size, double z)
{
    auto model = std::make_unique<triModel>();
    model->name = QStringLiteral("square");
    // The square is split along the diagonal from corner 0 to corner 2. Later checks rely on this
    // order: the second triangle is 0, 2, 3.
    model->AddMesh(MakeMesh(QStringLiteral("m"),
                            {{x0, y0, z}, {x0 + size, y0, z}, {x0 + size, y0 + size, z}, {x0, y0 + size, z}},
                            {{0, 1, 2}, {0, 2, 3}}));
    return model;
}

Bytes StoreObject(const fwObject* obj)
{
    // WriteObject puts an object header before the data, so the class's own version is not at
    // offset 0 here. Tests that patch the version use StoreData instead.
    return kfxArchiveBytes::Store([&](fwArchive& ar) { ar.WriteObject(obj); });
}

template <class T> std::unique_ptr<T> LoadObject(const Bytes& bytes)
{
    std::unique_ptr<T> out;
    // ReadObjectOf creates the object and returns a raw pointer, which out takes over. If the load
    // throws, the caller gets only the exception.
    kfxArchiveBytes::Load(bytes, [&](fwArchive& ar) { out.reset(ar.ReadObjectOf<T>()); });
    return out;
}

// The text of the exception that reading the bytes into an object of the class throws, or empty.
template <class T> std::string LoadError(const Bytes& bytes)
{
    try {
        LoadObject<T>(bytes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// The raw data of one object (without the archive's object header).
template <class T> Bytes StoreData(T& obj)
{
    return kfxArchiveBytes::Store([&](fwArchive& ar) { obj.Serialize(ar); });
}

template <class T> std::string LoadDataError(const Bytes& bytes, T& obj)
{
    try {
        kfxArchiveBytes::Load(bytes, [&](fwArchive& ar) { obj.Serialize(ar); });
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

void PutInt(Bytes& b, size_t at, int32_t v)
{
    // Overwrites four bytes in place in the machine's own byte order. The caller must keep at + 4
    // within the buffer; memcpy is used because the position may be unaligned.
    std::memcpy(b.data() + at, &v, 4);
}

void AppendInt(Bytes& b, int32_t v)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + 4);
}

void AppendDouble(Bytes& b, double v)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + 8);
}

TEST(triModels, EveryClassIsCreatedByNameAndRoundTrips)
{
    for (const char* name :
         {"triVertexArray", "triIndexedTriMesh", "triModel", "triModelTab", "triModelTabList", "triMachiningDepths",
          "triModelMargins", "triMC_HintList", "triMC_SideData", "triMC_SideDataArray"}) {
        const fwRuntimeClass* cls = fwRuntimeClass::FromName(name);
        ASSERT_NE(cls, nullptr) << name;
        std::unique_ptr<fwObject> obj(cls->CreateObject());
        ASSERT_TRUE(obj) << name;
        EXPECT_STREQ(obj->GetRuntimeClass()->m_name, name);
    }

    // A tab list of two tabs on models with their fields set.
    triModelTabList list;
    // The two tabs differ in position, wireframe and drawAsBox, so a reader that mixed them up
    // would show: tab 0 spans x 0 to 5 and is drawn as a box, tab 1 spans x 10 to 15 at z = 1 and
    // is a wireframe.
    for (int i = 0; i < 2; ++i) {
        auto tab = std::make_unique<triModelTab>();
        tab->model = SquareModel(10 * i, 0, 5, i);
        tab->model->colour = RGB(1, 2, 3);
        tab->model->wireframe = i == 1;
        tab->model->wireColour = RGB(9, 8, 7);
        tab->model->showAxes = true;
        tab->model->transform = TranslationMatrix3D(geVector3(1, 2, 3));
        tab->firstPoint = gePoint3(1, 2, 3);
        tab->secondValue = 4.5;
        tab->drawAsBox = i == 0;
        tab->extra = 7;
        tab->selected = true;
        list.tabs.push_back(std::move(tab));
    }
    std::unique_ptr<triModelTabList> back = LoadObject<triModelTabList>(StoreObject(&list));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->tabs.size(), 2u);
    const triModelTab& t = *back->tabs[1];
    // selected was set to true before storing; it is not kept in the archive and comes back as
    // false.
    EXPECT_FALSE(t.selected);
    EXPECT_FALSE(t.drawAsBox);
    EXPECT_TRUE(back->tabs[0]->drawAsBox);
    EXPECT_EQ(t.extra, 7);
    EXPECT_EQ(t.firstPoint.y, 2.0);
    EXPECT_TRUE(t.secondPoint.IsInvalid());
    EXPECT_EQ(t.secondValue, 4.5);
    ASSERT_TRUE(t.model);
    EXPECT_EQ(t.model->colour, RGB(1, 2, 3));
    EXPECT_TRUE(t.model->wireframe);
    EXPECT_EQ(t.model->wireColour, RGB(9, 8, 7));
    EXPECT_TRUE(t.model->showAxes);
    // The translation sits in the last column, so row 1 holds the y offset 2.
    EXPECT_EQ(t.model->transform[1][3], 2.0);
    ASSERT_EQ(t.model->GetMeshes().size(), 1u);
    const triIndexedTriMesh& mesh = *t.model->GetMeshes()[0];
    EXPECT_EQ(mesh.name, QStringLiteral("m"));
    EXPECT_EQ(mesh.GetVertexCount(), 4);
    EXPECT_EQ(mesh.triangles[1].v[2], 3);
    EXPECT_EQ(mesh.triangles[1].normal[2], 1.0f);
    EXPECT_EQ(back->CountTriangles(), 4);
    const geBox3& box = back->GetBoundingBox();
    EXPECT_EQ(box.MinX(), 0.0);
    // The box is that of the bare vertices: the transform by (1, 2, 3) would have moved MaxX to 16
    // and MaxZ to 4.
    EXPECT_EQ(box.MaxX(), 15.0);
    EXPECT_EQ(box.MaxZ(), 1.0);

    // The data classes.
    triMachiningDepths depths;
    depths.value = 3;
    depths.doubles[5] = 2.5;
    depths.flag = false;
    triModelMargins margins;
    margins.uniform = false;
    margins.top = 1.5;
    margins.extra[1] = 8;
    margins.flags = {true, false};
    triMC_SideDataArray sides;
    for (int code : {0, 4}) {
        auto side = std::make_unique<triMC_SideData>();
        side->sideCode = code;
        side->doubles = {1.5, 2.5};
        side->SetHint(1, code + 0.5);
        side->SetString(QStringLiteral("Name"), QStringLiteral("side"));
        sides.sides.push_back(std::move(side));
    }
    Bytes bytes = kfxArchiveBytes::Store([&](fwArchive& ar) {
        ar.WriteObject(&depths);
        ar.WriteObject(&margins);
        ar.WriteObject(&sides);
        ar << int32_t(12345);
    });
    kfxArchiveBytes::Load(bytes, [&](fwArchive& ar) {
        std::unique_ptr<triMachiningDepths> d(ar.ReadObjectOf<triMachiningDepths>());
        std::unique_ptr<triModelMargins> m(ar.ReadObjectOf<triModelMargins>());
        std::unique_ptr<triMC_SideDataArray> s(ar.ReadObjectOf<triMC_SideDataArray>());
        EXPECT_EQ(ar.ReadInt32(), 12345); // each reader stops after its last field
        EXPECT_EQ(d->value, 3);
        EXPECT_EQ(d->doubles[5], 2.5);
        EXPECT_FALSE(d->flag);
        EXPECT_FALSE(m->uniform);
        EXPECT_EQ(m->top, 1.5);
        EXPECT_EQ(m->extra[1], 8.0);
        EXPECT_TRUE(m->flags[0]);
        EXPECT_FALSE(m->flags[1]);
        ASSERT_EQ(s->sides.size(), 2u);
        EXPECT_EQ(s->sides[1]->sideCode, 4);
        EXPECT_EQ(s->sides[1]->doubles[1], 2.5);
        double v = 0;
        EXPECT_TRUE(s->sides[1]->GetHint(1, &v));
        EXPECT_EQ(v, 4.5);
        EXPECT_EQ(s->sides[1]->GetString(QStringLiteral("Name"), QString(), false), QStringLiteral("side"));
    });
}

TEST(triModels, OlderVersionsAndDroppedHints)
{
    // Keys above 4 and below 0 are read and dropped.
    triMC_HintList hints;
    for (int key : {2, 4, 7, -1})
        hints.SetHint(key, key * 10.0);
    triMC_HintList read;
    // This hint is there before the load and must be gone after it: reading replaces the list and
    // does not merge.
    read.SetHint(3, 1);
    ASSERT_EQ(LoadDataError(StoreData(hints), read), "");
    ASSERT_EQ(read.GetHints().size(), 2u);
    EXPECT_EQ(read.GetHints()[0]->key, 2);
    EXPECT_EQ(read.GetHints()[1]->key, 4);
    EXPECT_FALSE(read.GetHint(3, nullptr));

    // A version 1 side record holds one double, which fills both; version 0 none.
    triMC_SideData side;
    side.sideCode = 2;
    Bytes v2 = StoreData(side);
    // The record ends with the version, the side code and two doubles, 4 + 4 + 16 = 24 bytes.
    // Those are cut off and an older tail is appended; what comes before them stays as stored. The
    // version is thus not at the start, and PutInt at 0 would not reach it.
    Bytes v1(v2.begin(), v2.end() - 24);
    AppendInt(v1, 1);
    AppendInt(v1, 3);
    AppendDouble(v1, 6.25);
    triMC_SideData one;
    ASSERT_EQ(LoadDataError(v1, one), "");
    EXPECT_EQ(one.sideCode, 3);
    EXPECT_EQ(one.doubles[0], 6.25);
    EXPECT_EQ(one.doubles[1], 6.25);
    Bytes v0(v2.begin(), v2.end() - 24);
    AppendInt(v0, 0);
    AppendInt(v0, 1);
    triMC_SideData zero;
    ASSERT_EQ(LoadDataError(v0, zero), "");
    EXPECT_EQ(zero.sideCode, 1);
    EXPECT_EQ(zero.doubles[1], 0.0);
    Bytes v3(v2.begin(), v2.end() - 24);
    AppendInt(v3, 3);
    AppendInt(v3, 1);
    // The tail stops after the side code, yet the error names the version: the check comes before
    // any double is read.
    EXPECT_EQ(LoadDataError(v3, zero), "triMC_SideData::Serialize - wrong version");

    // Margins: version 1 holds the first flag only, the second reads as true.
    triModelMargins margins;
    // The second flag is stored as false and its byte then removed, so the true read back can only
    // be the value for the older format.
    margins.flags = {true, false};
    Bytes m = StoreData(margins);
    m.pop_back();
    PutInt(m, 0, 1);
    triModelMargins back;
    ASSERT_EQ(LoadDataError(m, back), "");
    EXPECT_TRUE(back.flags[0]);
    EXPECT_TRUE(back.flags[1]);

    // Depths: version 1 has no flag, which keeps its default.
    triMachiningDepths depths;
    depths.flag = false;
    Bytes d = StoreData(depths);
    d.pop_back();
    PutInt(d, 0, 1);
    triMachiningDepths dback;
    ASSERT_EQ(LoadDataError(d, dback), "");
    EXPECT_TRUE(dback.flag);

    // A model of version 1 has no wire colour or wireframe flag.
    std::unique_ptr<triModel> model = SquareModel(0, 0, 1, 0);
    model->wireframe = true;
    model->wireColour = 5;
    Bytes mb = StoreData(*model);
    // The cut takes the last five bytes, four of the wire colour and one of the wireframe flag.
    // Both were set to non-default values above, so a leftover would show.
    mb.resize(mb.size() - 5);
    PutInt(mb, 0, 1);
    triModel mback;
    ASSERT_EQ(LoadDataError(mb, mback), "");
    EXPECT_FALSE(mback.wireframe);
    EXPECT_EQ(mback.wireColour, 0u);
    EXPECT_EQ(mback.CountTriangles(), 2);

    // Wrong versions.
    struct Case
    {
        // make runs first and produces the patched bytes; load then reads them into an object of
        // the same class. The calls are deferred so that one loop can treat nine different types
        // alike.
        std::function<Bytes()> make;
        std::function<std::string(const Bytes&)> load;
        const char* text;
    };
    // Works only for a class whose data begins with its version, which is why triMC_SideData is
    // checked by hand above.
    const auto withVersion = [](Bytes b, int32_t v) {
        PutInt(b, 0, v);
        return b;
    };
    triVertexArray va;
    triIndexedTriMesh mesh;
    triModelTab tab;
    triModelTabList tabs;
    triMC_SideDataArray sides;
    // Numbers above and below the accepted range are tried; 0 for the mesh and the tab list and -1
    // for the tab show that a low number is not taken for an old format.
    const Case cases[] = {
        {[&] { return withVersion(StoreData(va), 2); }, [&](const Bytes& b) { return LoadDataError(b, va); },
         "triVertexArray::Serialize - unsupported version"},
        {[&] { return withVersion(StoreData(mesh), 0); }, [&](const Bytes& b) { return LoadDataError(b, mesh); },
         "triIndexedTriMesh::Serialize - unsupported version"},
        {[&] { return withVersion(StoreData(*model), 3); }, [&](const Bytes& b) { return LoadDataError(b, mback); },
         "triModel::Serialize - wrong version"},
        {[&] { return withVersion(StoreData(tab), -1); }, [&](const Bytes& b) { return LoadDataError(b, tab); },
         "triModelTab::Serialize - wrong version"},
        {[&] { return withVersion(StoreData(tabs), 0); }, [&](const Bytes& b) { return LoadDataError(b, tabs); },
         "triModelTabList::Serialize - wrong version"},
        {[&] { return withVersion(StoreData(depths), 3); }, [&](const Bytes& b) { return LoadDataError(b, dback); },
         "triMachiningDepths::Serialize - wrong version"},
        {[&] { return withVersion(StoreData(margins), 3); }, [&](const Bytes& b) { return LoadDataError(b, back); },
         "triModelMargins::Serialize - wrong version"},
        {[&] { return withVersion(StoreData(hints), 2); }, [&](const Bytes& b) { return LoadDataError(b, read); },
         "triMC_HintList::Serialize - wrong version"},
        {[&] { return withVersion(StoreData(sides), 2); }, [&](const Bytes& b) { return LoadDataError(b, sides); },
         "triMC_SideDataArray::Serialize - wrong version"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.load(c.make()), c.text);
}

TEST(triModels, DamagedMeshesAreRefused)
{
    // A mesh of one triangle over three vertices, stored as an object.
    std::unique_ptr<triIndexedTriMesh> mesh =
        MakeMesh(QStringLiteral("t"), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    const Bytes good = StoreObject(mesh.get());
    // The untouched bytes must load, otherwise the failures below would prove nothing about the
    // damage.
    ASSERT_TRUE(LoadObject<triIndexedTriMesh>(good));
    // The triangle record is the last 24 bytes; its count the 4 before; the vertex count sits before the 36
    // bytes of vertices that come before the triangle count.
    const size_t triangle = good.size() - 24;
    const size_t triangleCount = triangle - 4;
    const size_t vertexCount = triangleCount - 36 - 4;
    struct Case
    {
        size_t at;
        int32_t value;
        const char* text;
    };
    const Case cases[] = {
        {triangle, 3, "triIndexedTriMesh::Serialize - damaged data"},       // index past the last vertex
        {triangle + 8, -1, "triIndexedTriMesh::Serialize - damaged data"},  // negative index
        {triangleCount, -2, "triIndexedTriMesh::Serialize - damaged data"}, // negative triangle count
        {vertexCount, -1, "triVertexArray::Serialize - damaged data"},      // negative vertex count
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the damage to a single field.
        Bytes b = good;
        PutInt(b, c.at, c.value);
        EXPECT_EQ(LoadError<triIndexedTriMesh>(b), c.text) << c.at;
    }
    // Counts that the data cannot hold allocate nothing and fail as a short archive.
    Bytes b = good;
    // At 24 bytes a triangle this count would ask for about 51 GB, and the vertex count below at
    // 12 bytes a vertex for about 26 GB. Only some error is required, not a particular text.
    PutInt(b, triangleCount, 0x7FFFFFFF);
    EXPECT_NE(LoadError<triIndexedTriMesh>(b), "");
    b = good;
    PutInt(b, vertexCount, 0x7FFFFFFF);
    EXPECT_NE(LoadError<triIndexedTriMesh>(b), "");

    // A triangle over a mesh without a vertex array names no vertex.
    triIndexedTriMesh bare;
    bare.triangles.push_back(triTriangle{{0, 0, 0}, {0, 0, 1}});
    EXPECT_EQ(LoadError<triIndexedTriMesh>(StoreObject(&bare)), "triIndexedTriMesh::Serialize - damaged data");

    // One vertex array stored for two meshes: the second would share it.
    triModel sharing;
    auto first = MakeMesh(QStringLiteral("a"), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    auto second = std::make_unique<triIndexedTriMesh>();
    // The second mesh needs triangles of its own, since AddMesh drops a mesh without any.
    second->triangles = first->triangles;
    // For a while two unique_ptrs hold the same array, so that the writer meets one object twice.
    // Neither mesh may be destroyed until release() below, otherwise the array would be deleted
    // twice.
    second->vertexArray.reset(first->vertexArray.get());
    // The plain pointer stays usable after the mesh has moved into the model and is the way back
    // to it for release().
    triIndexedTriMesh* secondMesh = second.get();
    sharing.AddMesh(std::move(first));
    sharing.AddMesh(std::move(second));
    const Bytes shared = StoreData(sharing);
    (void)secondMesh->vertexArray.release(); // the first mesh owns it
    triModel model;
    EXPECT_EQ(LoadDataError(shared, model), "triIndexedTriMesh::Serialize - damaged data");
}

bool Collect(const gePoint3& a, const gePoint3& b, const gePoint3& c, void* user)
{
    // user must point to a vector of double. The walk goes on while fewer than six values are
    // collected: 3 after the first triangle continues, 6 after the second returns false and stops
    // it.
    auto* out = static_cast<std::vector<double>*>(user);
    out->insert(out->end(), {a.x, b.x, c.x});
    return out->size() < 6;
}

TEST(triModels, TrianglesBoxesHintsAndMargins)
{
    triModel model;
    model.AddMesh(std::make_unique<triIndexedTriMesh>()); // no triangles: dropped
    model.AddMesh(nullptr);
    EXPECT_TRUE(model.GetMeshes().empty());
    EXPECT_TRUE(model.GetBoundingBox().IsInvalid());
    model.AddMesh(MakeMesh(QStringLiteral("a"), {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}, {2, 1, 0}}));
    model.AddMesh(MakeMesh(QStringLiteral("b"), {{5, 0, 0}, {6, 0, -1}, {7, 0, 0}}, {{0, 1, 2}}));
    EXPECT_EQ(model.GetBoundingBox().MaxX(), 7.0); // the box was forgotten when the mesh came
    EXPECT_EQ(model.GetBoundingBox().MinZ(), -1.0);
    std::vector<double> xs;
    EXPECT_FALSE(model.ForEachTriangle(Collect, &xs)); // the callback stops after the second triangle
    // The x values 0, 1, 2 and then 2, 1, 0 are the two triangles of mesh a in stored order. The
    // stop also kept the walk out of mesh b, whose triangle CountTriangles still counts.
    EXPECT_EQ(xs, (std::vector<double>{0, 1, 2, 2, 1, 0}));
    EXPECT_EQ(model.CountTriangles(), 3);

    triModelTab tab;
    // xs already holds six values, so a call of Collect would return false; true shows that a tab
    // without a model makes no call and counts as a finished walk.
    EXPECT_TRUE(tab.ForEachTriangle(Collect, &xs));
    EXPECT_EQ(tab.CountTriangles(), 0);
    EXPECT_TRUE(tab.GetBoundingBox().IsInvalid());
    EXPECT_FALSE(tab.Draw(nullptr));

    // A mesh read with no triangles leaves the model.
    triModel empty;
    std::unique_ptr<triModel> withEmpty = SquareModel(0, 0, 1, 0);
    // The record is written by hand because AddMesh would not let an empty mesh into a model to be
    // stored. It opens with version 2, gives the mesh count 2 before the two meshes and closes
    // with the wire colour and the wireframe flag.
    const Bytes bytes = kfxArchiveBytes::Store([&](fwArchive& ar) {
        ar << int32_t(2) << QString() << int32_t(0);
        SerializeMatrix4(withEmpty->transform, ar);
        ar << false << int32_t(2);
        // The same object is written again at the end; the archive then stores a reference, which
        // LastObjectWasNew reports as false on reading.
        triIndexedTriMesh none;
        ar.WriteObject(&none);
        ar.WriteObject(withEmpty->GetMeshes()[0].get());
        ar << int32_t(0) << false;
        ar.WriteObject(&none); // named again after the model
    });
    kfxArchiveBytes::Load(bytes, [&](fwArchive& ar) {
        empty.Serialize(ar);
        // The dropped mesh still lives (with the model) for the archive's later reference to it.
        auto* again = ar.ReadObjectOf<triIndexedTriMesh>();
        ASSERT_NE(again, nullptr);
        EXPECT_FALSE(ar.LastObjectWasNew());
        EXPECT_EQ(again->GetTriangleCount(), 0);
    });
    EXPECT_EQ(empty.GetMeshes().size(), 1u);

    triMC_HintList a;
    a.SetHint(1, 1);
    a.SetHint(2, 2);
    // A key occurs once: this replaces the value 1 by 3. MergeHints then lets b win for key 2, 5
    // over 2, and adds key 4, which leaves the three keys 1, 2 and 4.
    a.SetHint(1, 3);
    triMC_HintList b;
    b.SetHint(2, 5);
    b.SetHint(4, 6);
    a.MergeHints(b);
    double v = 0;
    ASSERT_EQ(a.GetHints().size(), 3u);
    EXPECT_TRUE(a.GetHint(1, &v));
    EXPECT_EQ(v, 3.0);
    EXPECT_TRUE(a.GetHint(2, &v));
    EXPECT_EQ(v, 5.0);
    a.DeleteAll();
    EXPECT_FALSE(a.GetHint(4, &v));
    EXPECT_EQ(triMC_SideData().sideCode, -1);

    triModelMargins m;
    m.left = 3;
    EXPECT_FALSE(m.HasMargins()); // uniform: the side margins do not count
    m.margin = 1;
    EXPECT_TRUE(m.HasMargins());
    m.uniform = false;
    m.margin = 0;
    EXPECT_TRUE(m.HasMargins());
    m.left = 0;
    // The reverse of the first case: with uniform off the common margin of 2 is ignored and the
    // sides, now 0, decide.
    m.margin = 2;
    EXPECT_FALSE(m.HasMargins());
}

// A view that records what the drawables ask of OpenGL.
class RecordingView : public y3dGraphicsView, public y3dGLDrawing, public triGLDrawing
{
public:
    // Writes the capability as its number with + or - for on and off, such as cap3-, so that whole
    // sequences compare as plain strings.
    void SetCapability(Capability c, bool on) override { Log("cap" + std::to_string(int(c)) + (on ? "+" : "-")); }
    void SetPolygonFill(bool fill) override { Log(fill ? "fill" : "lines"); }
    void SetAlphaBlendFunction() override {}
    void SetColour(uint8_t r, uint8_t g, uint8_t b, uint8_t) override { colours.push_back(RGB(r, g, b)); }
    void Begin(Primitive) override { Log("begin"); }
    void Normal(const geVector3&) override { ++normals; }
    void Vertex(const gePoint3& p) override { vertices.push_back(p); }
    void End() override { Log("end"); }
    void PushTransform(const geMatrix4& m) override
    {
        Log("push");
        pushed = m;
    }
    void PopTransform() override { Log("pop"); }
    void DrawAxisArrowX(const gePoint3& o, double a, double b, double c, double d, double e, double f, double g,
                        double h, COLORREF colour, bool) override
    {
        // One row holds twelve numbers: the origin, the eight values in call order and the colour.
        // The filled flag is not recorded.
        arrows.push_back({o.x, o.y, o.z, a, b, c, d, e, f, g, h, double(colour)});
    }
    void DrawAxisArrowY(const gePoint3& o, double a, double b, double c, double d, double e, double f, double g,
                        double h, COLORREF colour, bool filled) override
    {
        DrawAxisArrowX(o, a, b, c, d, e, f, g, h, colour, filled);
    }
    void DrawBoxOutline(const geBox3& box) override
    {
        COLORREF pen = 0;
        // The box call carries no colour, so the pen valid at that moment is asked from the base
        // class. This works although SelectPen below does nothing, because the base keeps the
        // colour itself.
        GetPenColour(&pen);
        outlines.push_back({box, pen});
    }

    std::vector<std::string> log;
    std::vector<COLORREF> colours;
    std::vector<gePoint3> vertices;
    int normals = 0;
    geMatrix4 pushed;
    std::vector<std::vector<double>> arrows;
    std::vector<std::pair<geBox3, COLORREF>> outlines;

protected:
    void SelectPen(COLORREF) override {}
    void DrawLineStrip(const gePoint2*, int, double, COLORREF) override {}

private:
    void Log(const std::string& s) { log.push_back(s); }
};

TEST(triModels, DrawingAsksTheViewForTheModelsTrianglesAxesAndTabOutlines)
{
    // The two meshes have 2 + 1 triangles, which gives the 9 vertices and 3 normals below, one
    // normal a triangle. Their common box is 20 x 40 because the second mesh reaches further in y.
    std::unique_ptr<triModel> model = SquareModel(0, 0, 20, 1);
    model->AddMesh(MakeMesh(QStringLiteral("tall"), {{0, 0, 0}, {10, 0, 0}, {0, 40, 0}}, {{0, 1, 2}}));
    model->transform = TranslationMatrix3D(geVector3(5, 0, 0));
    model->showAxes = true;
    RecordingView view;
    ASSERT_TRUE(model->Draw(&view));
    // One begin and end enclose both meshes. Each capability switched on before them is switched
    // off again after the pop and the fill mode is set once more, so the state does not leak into
    // the next drawable.
    const std::vector<std::string> filled = {"push", "cap0+", "cap3+", "fill",  "cap4+", "cap1+", "begin",
                                             "end",  "pop",   "fill",  "cap4-", "cap1-", "cap3-", "cap0-"};
    EXPECT_EQ(view.log, filled);
    EXPECT_EQ(view.colours, (std::vector<COLORREF>{RGB(60, 170, 200), RGB(255, 255, 255)}));
    EXPECT_EQ(view.vertices.size(), 9u);
    EXPECT_EQ(view.normals, 3);
    EXPECT_EQ(view.vertices[5].y, 20.0); // the second triangle: 0, 2, 3
    EXPECT_EQ(view.pushed[0][3], 5.0);
    // The box is 20 x 40: g = 10; the arrows sit 3 below and 3 left of the box's low corner.
    ASSERT_EQ(view.arrows.size(), 2u);
    // The low corner is that of the untransformed box, at x = 0 and not at 5. The last number is
    // the colour: 200 is RGB(200, 0, 0) and 38400 = 150 * 256 is RGB(0, 150, 0), as red is the low
    // byte of a COLORREF.
    EXPECT_EQ(view.arrows[0], (std::vector<double>{0, -3, 0, 10, 0.1, 0.2, 0.1, 1, 1, 1, 0.1, 200}));
    EXPECT_EQ(view.arrows[1], (std::vector<double>{-3, 0, 0, 10, 0.1, 0.2, 0.1, 1, 1, 1, 0.1, 38400}));

    // A second recorder starts with an empty log. Capability 3, on for the filled model, is
    // switched off for the wireframe, and lines replace fill.
    RecordingView wire;
    model->wireframe = true;
    model->wireColour = RGB(0, 200, 0);
    model->showAxes = false;
    ASSERT_TRUE(model->Draw(&wire));
    EXPECT_EQ(std::vector<std::string>(wire.log.begin(), wire.log.begin() + 4),
              (std::vector<std::string>{"push", "cap3-", "lines", "cap1+"}));
    EXPECT_EQ(wire.colours.front(), RGB(0, 200, 0));
    EXPECT_TRUE(wire.arrows.empty());

    // Tabs: a box outline in the tab colour, or the model in it; a list draws every tab.
    triModelTabList list;
    for (bool asBox : {true, false}) {
        auto tab = std::make_unique<triModelTab>();
        tab->model = SquareModel(0, 0, 4, 2);
        tab->drawAsBox = asBox;
        list.tabs.push_back(std::move(tab));
    }
    list.tabs[1]->selected = true;
    RecordingView tabs;
    ASSERT_TRUE(list.Draw(&tabs));
    ASSERT_EQ(tabs.outlines.size(), 1u);
    EXPECT_EQ(tabs.outlines[0].second, RGB(100, 100, 170));
    EXPECT_EQ(tabs.outlines[0].first.MaxX(), 4.0);
    EXPECT_EQ(tabs.colours.front(), RGB(200, 70, 70));
    // Drawing a tab writes the tab colour into its model, so the model's earlier colour is lost;
    // here it is the colour for a selected tab.
    EXPECT_EQ(list.tabs[1]->model->colour, RGB(200, 70, 70));
    // The box tab sends no vertices; the six are the two triangles of the other tab.
    EXPECT_EQ(tabs.vertices.size(), 6u);
    list.tabs.push_back(std::make_unique<triModelTab>()); // no model: the list stops there
    EXPECT_FALSE(list.Draw(&tabs));
}

} // namespace
