// kfxtool doc-script as a user runs it: a toolpath archive made by toolpath-make, a script in a folder of its
// own, the options, and the exit status of bad lines and bad options.

#include "tests/app/KorvaneDocTestSupport.h"
#include "tests/support/kfxToolRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

TEST(KfxDocScript, RunsAScriptOverToolMadeFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteText(dir.filePath("sq.fix"), SquareFixture(10, 10, 10));
    const kfxToolRun made = kfxRunTool({"toolpath-make", dir.filePath("sq.fix"), dir.filePath("sq.tp")});
    ASSERT_EQ(made.status, 0) << made.err.data();
    WriteText(dir.filePath("job.txt"), "add sq.fix undo\ntoolpath sq.tp\npreview T1 sq.fix 0 6 marker\noutline T1\n"
                                       "layer Letras e números\nselect #1\ngather-selected\n");
    const kfxToolRun r =
        kfxRunTool({"doc-script", dir.filePath("job.txt"), "--inch", "--size", "40,30,1", "--title", "Placa"});
    ASSERT_EQ(r.status, 0) << r.err.data();
    const QJsonObject run = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(run["title"].toString(), "Placa");
    EXPECT_EQ(run["posted"].toArray(), (QJsonArray{32917, 32922, 32918, 33047}));
    const QJsonArray steps = run["steps"].toArray();
    ASSERT_EQ(steps.size(), 7);
    EXPECT_EQ(steps[6].toObject()["line"].toInt(), 7);
    EXPECT_EQ(steps[6].toObject()["result"].toObject()["contours"].toString().count("contour closed"), 1);
    const QJsonObject state = steps[3].toObject()["state"].toObject();
    EXPECT_EQ(state["counts"].toObject()["Camada 1"].toInt(), 2);
    EXPECT_EQ(state["previews"].toArray().size(), 1);
    QStringList names;
    for (const QJsonValue& layer : run["layers"].toArray())
        names << layer.toObject()["name"].toString();
    EXPECT_TRUE(names.contains("Letras e números"));
}

TEST(KfxDocScript, BadLinesAndOptionsEndWithStatus2)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteText(dir.filePath("bad.txt"), "layer A\n\nselect #4\n");
    kfxToolRun r = kfxRunTool({"doc-script", dir.filePath("bad.txt")});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("line 3")) << r.err.data();
    EXPECT_TRUE(r.out.isEmpty());
    r = kfxRunTool({"doc-script", dir.filePath("bad.txt"), "--size", "10,0,1"});
    EXPECT_EQ(r.status, 2);
    r = kfxRunTool({"doc-script", dir.filePath("missing.txt")});
    EXPECT_EQ(r.status, 2);
    r = kfxRunTool({"doc-script"});
    EXPECT_EQ(r.status, 2);
}

} // namespace
