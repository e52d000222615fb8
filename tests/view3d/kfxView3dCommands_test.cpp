// The 3D view's kfxtool commands: arcball, view3d, drawable-plane and screen-layout.

#include "tests/support/kfxToolRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QJsonDocument RunTool(const QStringList& args)
{
    const kfxToolRun r = kfxRunTool(args);
    EXPECT_EQ(r.status, 0) << r.err.constData();
    return QJsonDocument::fromJson(r.out);
}

TEST(kfxView3dCommands, Arcball)
{
    const QJsonArray steps = RunTool({"arcball", "radius", "0.05", "window", "200", "100", "move", "150", "50", "down",
                                  "100", "50", "move", "120", "50", "up", "orient", "y"})
                                 .array();
    ASSERT_EQ(steps.size(), 7);
    const QJsonArray identity = steps[2].toObject()["q"].toArray();
    EXPECT_EQ(identity[0].toDouble(), 1.0); // a move without a press does not rotate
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
    const QJsonArray steps =
        RunTool({"view3d", "box",  "none",    "persp", "size",      "400", "300",   "wheel", "120", "wheel",
             "-1",     "ctrl", "project", "0",     "0",         "0",   "strip", "380",   "15",  "strip",
             "10",     "10",   "view",    "iso",   "unproject", "200", "150",   "0"})
            .array();
    ASSERT_EQ(steps.size(), 10);
    const QJsonObject fit = steps[2].toObject();
    const double tg = std::tan(15 * 0.017453292519943295);
    EXPECT_NEAR(fit["near"].toDouble(), 1.5 / tg, 1e-9);
    const double w = fit["visibleWidth"].toDouble();
    EXPECT_NEAR(steps[3].toObject()["visibleWidth"].toDouble(), 0.8 * w, 1e-9 * w);
    EXPECT_NEAR(steps[4].toObject()["visibleWidth"].toDouble(), 0.8 * 1.4 * w, 1e-9 * w);
    const QJsonArray pixel = steps[5].toObject()["pixel"].toArray();
    EXPECT_EQ(pixel[0].toInt(), 200);
    EXPECT_EQ(steps[6].toObject()["command"].toInt(), 33046);
    EXPECT_TRUE(steps[7].toObject()["command"].isNull());
    EXPECT_EQ(steps[9].toObject()["point"].toArray().size(), 3);

    const QJsonArray ortho =
        RunTool({"view3d", "box", "0", "0", "0", "100", "50", "10", "ortho", "size", "400", "300", "fit"}).array();
    ASSERT_EQ(ortho.size(), 4);
    EXPECT_NEAR(ortho[3].toObject()["visibleWidth"].toDouble(), 105, 1.5);
    EXPECT_EQ(ortho[3].toObject()["scale"].toDouble(), 1.0);
    EXPECT_NE(kfxRunTool({"view3d", "fit"}).status, 0);
}

TEST(kfxView3dCommands, DrawablePlane)
{
    const QJsonObject g = RunTool({"drawable-plane", "length1=10.3", "length2=10", "spacing=1"}).object();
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
    EXPECT_EQ(f["text"].toString(), QStringLiteral("1|2|0 0 3840 1080|0 0 1920 1080|1920 0 3840 1080|"));
    const QJsonObject p = RunTool({"screen-layout", "parse", f["text"].toString()}).object();
    EXPECT_TRUE(p["ok"].toBool());
    EXPECT_EQ(p["monitors"].toArray().size(), 2);
    EXPECT_EQ(p["bounds"].toArray()[2].toInt(), 3840);
    EXPECT_FALSE(RunTool({"screen-layout", "parse", "1|100|0 0 1 1|"}).object()["ok"].toBool());
    EXPECT_FALSE(RunTool({"screen-layout", "equal", "1|2|0 0 2 1|0 0 1 1|1 0 2 1|", "1|2|0 0 2 1|1 0 2 1|0 0 1 1|"})
                     .object()["equal"]
                     .toBool());
}

} // namespace
