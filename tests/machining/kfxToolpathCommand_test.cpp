// kfxtool toolpath-make and toolpath-dump: a toolpath file made from a contour fixture, read back as JSON.

#include "tests/support/kfxToolRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the tool's two commands one after the other: toolpath-make turns a contour text into a
// file, and toolpath-dump reads that file back as JSON, which the tests compare field by field.
// Each test keeps its files in its own temporary folder and checks the first command's status
// before it dumps the result. The square has sides of 20 and names only three lines, since
// "closed" supplies the fourth side.
const char kSquare[] = "contour closed\n"
                       "  p 10 10 0\n"
                       "  l 30 10 0\n"
                       "  l 30 30 0\n"
                       "  l 10 30 0\n"
                       "end\n";

// The file closes when f goes out of scope, so the bytes are on disk before the tool opens the
// returned path.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Output that is no JSON object gives an empty object, so a lookup yields a default value and the
// comparison fails without a crash.
QJsonObject Json(const kfxToolRun& r)
{
    return QJsonDocument::fromJson(r.out).object();
}

TEST(KfxToolpathCommand, MadeToolpathDumpsItsMovesAndFields)
{
    QTemporaryDir dir;
    const QString fixture = WriteFile(dir, "square.txt", kSquare);
    const QString out = dir.filePath("square.tp");
    const kfxToolRun made = kfxRunTool({"toolpath-make", fixture, out, "--diameter", "3", "--depth", "1.5"});
    ASSERT_EQ(made.status, 0) << made.err.constData();
    EXPECT_EQ(Json(made).value("contours").toInt(), 1);

    const kfxToolRun dump = kfxRunTool({"toolpath-dump", out});
    ASSERT_EQ(dump.status, 0) << dump.err.constData();
    const QJsonObject o = Json(dump);
    EXPECT_EQ(o.value("kind").toString(), "toolpath");
    EXPECT_EQ(o.value("class").toString(), "mcToolpath");
    EXPECT_EQ(o.value("name").toString(), "Made");
    EXPECT_EQ(o.value("tool").toObject().value("toolData").toObject().value("diameter").toDouble(), 3.0);
    // A missing field would read as 0, so -1 also shows that the field was written.
    EXPECT_EQ(o.value("machiningTime").toInt(), -1);
    EXPECT_TRUE(o.value("visible").toBool());
    QStringList types;
    for (const QJsonValue& v : o.value("records").toArray())
        types << v.toObject().value("type").toString();
    // The three lines and the closing side make the four FEED moves.
    EXPECT_EQ(types, (QStringList{"START", "RAPID", "SEGMENT_START", "PLUNGE", "FEED", "FEED", "FEED", "FEED",
                                  "RETRACT", "SEGMENT_END", "RAPID"}));
    const QJsonObject stats = o.value("statistics").toObject();
    // Four sides of 20 make 80, so the plunge and the retract are not counted as feed length.
    EXPECT_DOUBLE_EQ(stats.value("feedLength").toDouble(), 80.0);
    // The depth is given as a positive 1.5 and comes back as a negative Z.
    EXPECT_DOUBLE_EQ(stats.value("lowestZ").toDouble(), -1.5);
    EXPECT_EQ(o.value("streamLength").toInt(), 12 * 32);
    EXPECT_EQ(Json(made).value("streamLength").toInt(), 12 * 32);
}

TEST(KfxToolpathCommand, ManagerArchiveAndDamagedFiles)
{
    QTemporaryDir dir;
    const QString fixture = WriteFile(dir, "square.txt", kSquare);
    const QString out = dir.filePath("list.tpm");
    ASSERT_EQ(kfxRunTool({"toolpath-make", fixture, out, "--manager", "--inch"}).status, 0);
    const kfxToolRun dump = kfxRunTool({"toolpath-dump", out});
    ASSERT_EQ(dump.status, 0) << dump.err.constData();
    const QJsonObject o = Json(dump);
    EXPECT_EQ(o.value("kind").toString(), "manager");
    EXPECT_EQ(o.value("count").toInt(), 1);
    EXPECT_EQ(o.value("currentIndex").toInt(), 0);
    // The manager's list of used slots and the toolpath's own slot must name the same number.
    EXPECT_EQ(o.value("textureSlotsInUse").toArray(), QJsonArray{1});
    EXPECT_EQ(o.value("toolpaths").toArray().at(0).toObject().value("textureSlot").toInt(), 1);

    // A cut file is refused with the archive's text.
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    const QString cut = WriteFile(dir, "cut.tpm", bytes.left(bytes.size() / 2));
    const kfxToolRun bad = kfxRunTool({"toolpath-dump", cut});
    EXPECT_EQ(bad.status, 2);
    EXPECT_FALSE(bad.err.isEmpty());

    const kfxToolRun missing = kfxRunTool({"toolpath-dump", dir.filePath("none")});
    EXPECT_EQ(missing.status, 2);
    // The output path is left out here, and the status is the same 2 as for an unreadable file.
    EXPECT_EQ(kfxRunTool({"toolpath-make", fixture}).status, 2);
}

} // namespace
