// The 3D view's kfxtool commands: arcball, view3d, drawable-plane and screen-layout.

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "tests/support/kfxToolRun.h"
#include "view3d/cmMeshModel.h"

#include <QFile>
#include <QTemporaryDir>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A non-zero status only records a failure and the caller goes on. Output that is not JSON gives a
// null document with an empty array and object, so the array tests check the size before indexing.
QJsonDocument RunTool(const QStringList& args)
{
    const kfxToolRun r = kfxRunTool(args);
    EXPECT_EQ(r.status, 0) << r.err.constData();
    return QJsonDocument::fromJson(r.out);
}

TEST(kfxView3dCommands, Arcball)
{
    // Each command with its operands gives one entry: radius is 0, window 1, the moves 2 and 4,
    // down 3, up 5 and orient 6.
    const QJsonArray steps = RunTool({"arcball", "radius", "0.05", "window", "200", "100", "move", "150", "50", "down",
                                      "100", "50", "move", "120", "50", "up", "orient", "y"})
                                 .array();
    ASSERT_EQ(steps.size(), 7);
    const QJsonArray identity = steps[2].toObject()["q"].toArray();
    EXPECT_EQ(identity[0].toDouble(), 1.0); // a move without a press does not rotate
    // The press is at the centre of the window and the drag goes 20 pixels sideways, which turns
    // about the vertical axis: the scalar q[0] drops below 1 and the y part q[2] leaves 0.
    const QJsonArray turned = steps[4].toObject()["q"].toArray();
    EXPECT_LT(turned[0].toDouble(), 1.0);
    EXPECT_NE(turned[2].toDouble(), 0.0);
    const QJsonArray m = steps[6].toObject()["m"].toArray();
    ASSERT_EQ(m.size(), 16);
    EXPECT_NEAR(m[5].toDouble(), 0.0, 1e-6);
    EXPECT_NEAR(m[6].toDouble(), -1.0, 1e-6);
    EXPECT_NE(kfxRunTool({"arcball", "orient", "sideways"}).status, 0);
}

TEST(kfxView3dCommands, View3d)
{
    // The entries are box 0, persp 1, size 2, wheel 3 and 4, project 5, strip 6 and 7, view 8 and
    // unproject 9; ctrl belongs to the second wheel step.
    const QJsonArray steps =
        RunTool({"view3d", "box",  "none",    "persp", "size",      "400", "300",   "wheel", "120", "wheel",
                 "-1",     "ctrl", "project", "0",     "0",         "0",   "strip", "380",   "15",  "strip",
                 "10",     "10",   "view",    "iso",   "unproject", "200", "150",   "0"})
            .array();
    ASSERT_EQ(steps.size(), 10);
    const QJsonObject fit = steps[2].toObject();
    const double tg = std::tan(15 * 0.017453292519943295);
    // At a half angle of 15 degrees a half extent of 1.5 fills the view at the distance 1.5 /
    // 0.268, about 5.6.
    EXPECT_NEAR(fit["near"].toDouble(), 1.5 / tg, 1e-9);
    const double w = fit["visibleWidth"].toDouble();
    EXPECT_NEAR(steps[3].toObject()["visibleWidth"].toDouble(), 0.8 * w, 1e-9 * w);
    // The wheel factors multiply: 0.8 and then 1.4 give 1.12 of the fitted width.
    EXPECT_NEAR(steps[4].toObject()["visibleWidth"].toDouble(), 0.8 * 1.4 * w, 1e-9 * w);
    const QJsonArray pixel = steps[5].toObject()["pixel"].toArray();
    EXPECT_EQ(pixel[0].toInt(), 200);
    EXPECT_EQ(steps[6].toObject()["command"].toInt(), 33046);
    EXPECT_TRUE(steps[7].toObject()["command"].isNull());
    EXPECT_EQ(steps[9].toObject()["point"].toArray().size(), 3);

    const QJsonArray ortho =
        RunTool({"view3d", "box", "0", "0", "0", "100", "50", "10", "ortho", "size", "400", "300", "fit"}).array();
    ASSERT_EQ(ortho.size(), 4);
    // The width decides the fit: 105 units over 400 pixels mean 78.75 units over 300, more than
    // the 50 of the box.
    EXPECT_NEAR(ortho[3].toObject()["visibleWidth"].toDouble(), 105, 1.5);
    EXPECT_EQ(ortho[3].toObject()["scale"].toDouble(), 1.0);
    EXPECT_NE(kfxRunTool({"view3d", "fit"}).status, 0);
}

TEST(kfxView3dCommands, DrawablePlane)
{
    const QJsonObject g = RunTool({"drawable-plane", "length1=10.3", "length2=10", "spacing=1"}).object();
    // The 10.3 of edge 1 is rounded up to 11 spacings, so 12 lines run along edge 2, and the 11
    // lines along edge 1 grow to 11.0. With toEdges only the 10 whole spacings count and the lines
    // keep 10.3.
    EXPECT_EQ(g["alongEdge2"].toObject()["count"].toInt(), 12);
    EXPECT_DOUBLE_EQ(g["alongEdge2"].toObject()["length"].toDouble(), 10.0);
    EXPECT_EQ(g["alongEdge1"].toObject()["count"].toInt(), 11);
    EXPECT_DOUBLE_EQ(g["alongEdge1"].toObject()["length"].toDouble(), 11.0);
    const QJsonObject e = RunTool({"drawable-plane", "length1=10.3", "length2=10", "spacing=1", "toEdges"}).object();
    EXPECT_EQ(e["alongEdge2"].toObject()["count"].toInt(), 11);
    EXPECT_DOUBLE_EQ(e["alongEdge1"].toObject()["length"].toDouble(), 10.3);
}

TEST(kfxView3dCommands, ScreenLayout)
{
    const QJsonObject f =
        RunTool({"screen-layout", "format", "0", "0", "1920", "1080", "1920", "0", "3840", "1080"}).object();
    // After the leading 1 come the monitor count, the bounds and each monitor, as left, top,
    // right, bottom; the second monitor therefore ends at 3840.
    EXPECT_EQ(f["text"].toString(), QStringLiteral("1|2|0 0 3840 1080|0 0 1920 1080|1920 0 3840 1080|"));
    const QJsonObject p = RunTool({"screen-layout", "parse", f["text"].toString()}).object();
    EXPECT_TRUE(p["ok"].toBool());
    EXPECT_EQ(p["monitors"].toArray().size(), 2);
    EXPECT_EQ(p["bounds"].toArray()[2].toInt(), 3840);
    // A bad text is reported through ok and not through the exit status, which RunTool expects to
    // be 0. This one announces 100 monitors but ends after one rectangle.
    EXPECT_FALSE(RunTool({"screen-layout", "parse", "1|100|0 0 1 1|"}).object()["ok"].toBool());
    // Order counts: the same two monitors swapped make a different layout.
    EXPECT_FALSE(RunTool({"screen-layout", "equal", "1|2|0 0 2 1|0 0 1 1|1 0 2 1|", "1|2|0 0 2 1|1 0 2 1|0 0 1 1|"})
                     .object()["equal"]
                     .toBool());
}

TEST(kfxView3dCommands, ReliefRender)
{
    // A 20 x 20 model at height 0 with a pocket 2 deep in its middle.
    cmMeshModel model(20, 20, 20, 20);
    model.Fill(0, true);
    for (int j = 8; j < 12; ++j)
        for (int i = 8; i < 12; ++i)
            model.SetHeight(i, j, -2);
    fwMemFile mem;
    {
        // The archive must be closed before TakeData below, and the file before the tool opens it
        // by path; the two scopes see to that.
        fwArchive ar(&mem, fwArchive::store);
        model.WriteToArchive(ar);
        ar.Close();
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("model.blk"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::vector<uint8_t> bytes = mem.TakeData();
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    // The results keep this order: the corner beside the model, the pocket, its diagonal neighbour
    // and the uncut surface. (30, 20) and (31, 21) both fall in block (15, 10) of the 2 x 2 grid
    // used while dragging.
    auto pixels = [&](QStringList extra) {
        QStringList args{"relief-render", path, "--size", "60", "40", "--ortho"};
        args << extra << "--pixel"
             << "0"
             << "0"
             << "--pixel"
             << "30"
             << "20"
             << "--pixel"
             << "31"
             << "21"
             << "--pixel"
             << "30"
             << "3";
        return RunTool(args).object()["pixels"].toArray();
    };
    const QJsonArray lit = pixels({});
    ASSERT_EQ(lit.size(), 4);
    EXPECT_EQ(lit[0].toArray(), (QJsonArray{180, 180, 255, 255})); // the top background colour
    const QJsonArray unlit = pixels({"--unlit"});
    EXPECT_EQ(unlit[3].toArray(), (QJsonArray{255, 204, 0, 255})); // the inlay colour as the solid colour
    EXPECT_NE(unlit[3].toArray(), lit[3].toArray());
    // Fill mode 1: the pocket floor (below the surface) in the inlay colour, lit.
    const QJsonArray fill = pixels({"--fill-mode", "1", "--inlay", "0,0,255"});
    EXPECT_GT(fill[1].toArray()[2].toInt(), fill[1].toArray()[0].toInt() + 50);
    // The surface takes the inlay colour as its solid colour too, but keeps the surface record.
    EXPECT_GT(fill[3].toArray()[2].toInt(), fill[3].toArray()[0].toInt() + 50);
    EXPECT_NE(fill[1].toArray(), fill[3].toArray());
    // Dragging: 2 x 2 blocks.
    const QJsonArray drag = pixels({"--drag"});
    EXPECT_EQ(drag[1].toArray(), drag[2].toArray());
    EXPECT_NE(
        kfxRunTool({"relief-render", dir.filePath(QStringLiteral("missing")), "--size", "4", "4", "--pixel", "0", "0"})
            .status,
        0);
}

} // namespace
