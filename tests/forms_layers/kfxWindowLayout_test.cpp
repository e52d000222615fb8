// kfxtool window-layout: the records stored, saved to the user's settings (read back here as text), loaded on the
// same monitors and refused on others.

#include "tests/support/kfxToolRun.h"
#include "util/utProfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Drives the window-layout command of kfxtool through several runs and checks the JSON each one
// prints. Every argument after the command is one step, and the reply holds a "steps" array in the
// same order plus the "records" left at the end. The first run saves its records under the name
// LayoutToolTest, and the later runs load them, so the order of the runs matters. The helper
// expects status 0, so runs that should fail go to kfxRunTool directly.
QJsonObject RunLayoutTool(const QStringList& args)
{
    const kfxToolRun r = kfxRunTool(QStringList{QStringLiteral("window-layout")} + args);
    EXPECT_EQ(r.status, 0) << r.err.data();
    return QJsonDocument::fromJson(r.out).object();
}

TEST(KfxWindowLayout, StoreSaveLoadAndTheMonitorCheck)
{
    // Names match without regard to case, so the third store replaces the first. The fourth has
    // two blanks where its name would stand and is refused.
    const QJsonObject stored = RunLayoutTool({"store MainWindow 1 0 1 -4 -4 1284 1028", "store 2dView 1 0 0 0 0 600 400",
                                    "store mainwindow 0 0 0 1 1 5 5", "store  1 0 0 0 0 1 1", "save LayoutToolTest",
                                    "find MAINWINDOW", "find Nothing", "parse", "parse 1|x y|1|0|0|1 2 3 4|"});
    const QJsonArray steps = stored["steps"].toArray();
    ASSERT_EQ(steps.size(), 9);
    for (int i : {0, 1, 2, 4})
        EXPECT_TRUE(steps[i].toObject()["ok"].toBool()) << i;
    EXPECT_FALSE(steps[3].toObject()["ok"].toBool());
    const QJsonObject found = steps[5].toObject()["record"].toObject();
    // The found record carries the spelling and the rectangle of the later store, not those of
    // "MainWindow".
    EXPECT_EQ(found["name"].toString(), QStringLiteral("mainwindow"));
    EXPECT_EQ(found["rect"].toArray(), (QJsonArray{1, 1, 5, 5}));
    EXPECT_TRUE(steps[6].toObject()["record"].isNull());
    EXPECT_TRUE(steps[7].toObject()["record"].isNull());
    const QJsonObject parsed = steps[8].toObject()["record"].toObject();
    EXPECT_EQ(parsed["name"].toString(), QStringLiteral("x y"));
    EXPECT_TRUE(parsed["visible"].toBool());
    EXPECT_FALSE(parsed["toolDialog"].toBool());
    // Four stores, one refused and one replacing another, leave two records.
    EXPECT_EQ(stored["records"].toArray().size(), 2);

    // The settings file holds the texts.
    QFile file(utProfileFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << utProfileFileName().toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("windowinfocount=2"), Qt::CaseInsensitive));
    EXPECT_TRUE(text.contains(QStringLiteral("1|mainwindow|0|0|0|1 1 5 5|")));
    EXPECT_TRUE(text.contains(QStringLiteral("1|2dView|1|0|0|0 0 600 400|")));

    // This run stores nothing itself, so what it finds came from the saved settings.
    const QJsonObject loaded = RunLayoutTool({"load LayoutToolTest", "find 2dview"});
    EXPECT_TRUE(loaded["steps"].toArray()[0].toObject()["ok"].toBool());
    EXPECT_EQ(loaded["records"].toArray().size(), 2);
    EXPECT_EQ(loaded["steps"].toArray()[1].toObject()["record"].toObject()["rect"].toArray(),
              (QJsonArray{0, 0, 600, 400}));
    // A refused load leaves no records at all, not a partial set.
    const QJsonObject elsewhere = RunLayoutTool({"--screen", "0", "0", "1280", "1024", "load LayoutToolTest"});
    EXPECT_FALSE(elsewhere["steps"].toArray()[0].toObject()["ok"].toBool());
    EXPECT_TRUE(elsewhere["records"].toArray().isEmpty());
    const QJsonObject reset = RunLayoutTool({"load LayoutToolTest", "reset"});
    EXPECT_TRUE(reset["steps"].toArray()[1].toObject()["ok"].toBool());
    EXPECT_TRUE(reset["records"].toArray().isEmpty());
    // A step that is not one is an error.
    EXPECT_EQ(kfxRunTool({"window-layout", "jump"}).status, 2);
    EXPECT_EQ(kfxRunTool({"window-layout"}).status, 2);
}

} // namespace
