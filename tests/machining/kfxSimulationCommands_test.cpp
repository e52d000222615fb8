// kfxtool's tool-drop, tool-cut, simulate, pp-list and tooldb-edit against files made here.

#include "../support/kfxToolRun.h"
#include "mcModelFileTestSupport.h"
#include "mcToolpathTestSupport.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "view3d/cmMeshModel.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs kfxtool subcommands on small inputs built in a temporary directory, then checks the JSON
// they print and the files they leave behind. Height models are written through one helper and
// read back through another, so a cut is judged cell by cell from the saved file and not from the
// tool's own report. Expected values are worked out from the tool shape and the path. Some runs
// read or overwrite what an earlier run wrote, so the order of the calls within a test matters.
QString WriteModel(const QTemporaryDir& dir, const QString& name, float z)
{
    // A side of 20 split into 200 cells gives 0.1 per cell, so a cell index is the coordinate
    // times 10. The index pairs in the tests rest on this: GetHeight(100, 50) probes x 10, y 5.
    // Changing the size or the cell count moves the probed points.
    cmMeshModel model(200, 200, 20.0, 20.0);
    model.Fill(z, false);
    return WriteModelFile(dir, name, model);
}

std::unique_ptr<cmMeshModel> ReadModel(const QString& path)
{
    return ReadModelFile(path);
}

QJsonObject Json(const kfxToolRun& r)
{
    // A fatal ASSERT needs a function that returns void, so this check only records the failure
    // and the caller goes on. Output that is not a JSON object then gives an empty object, whose
    // lookups yield defaults such as 0 or false.
    EXPECT_EQ(r.status, 0) << r.err.constData();
    return QJsonDocument::fromJson(r.out).object();
}

TEST(KfxSimulationCommands, DropAndCutAgainstClosedForms)
{
    QTemporaryDir dir;
    const QString model = WriteModel(dir, QStringLiteral("m.model"), 0.0f);
    const QString out = dir.filePath(QStringLiteral("cut.model"));
    // The groove runs along y = 10 from x 5 to x 15 with the tip at -1. The point at 3,3 has its
    // tip at 1, clear of the surface at 0. The move and the point give one radius each, and the
    // word start between them adds no entry.
    const QJsonObject cut =
        Json(kfxRunTool({QStringLiteral("tool-cut"), model, out, QStringLiteral("--tool"), QStringLiteral("ballnose:6"),
                         QStringLiteral("--top"), QStringLiteral("0"), QStringLiteral("move"), QStringLiteral("5"),
                         QStringLiteral("10"), QStringLiteral("-1"), QStringLiteral("15"), QStringLiteral("10"),
                         QStringLiteral("-1"), QStringLiteral("start"), QStringLiteral("point"), QStringLiteral("3"),
                         QStringLiteral("3"), QStringLiteral("1")}));
    const QJsonArray radii = cut.value(QStringLiteral("radii")).toArray();
    ASSERT_EQ(radii.size(), 2);
    // The ball has radius 3 and its tip is 1 below the surface, so its centre is 2 above it. The
    // cut is then sqrt(3 * 3 - 2 * 2) = sqrt(5), about 2.236, to each side.
    EXPECT_NEAR(radii[0].toDouble(), std::sqrt(5.0), 0.02);
    EXPECT_EQ(radii[1].toDouble(), 0.0); // above the top
    auto cutModel = ReadModel(out);
    // Column 100 is x = 10, halfway along the move and away from its rounded ends. Rows 80 to 120
    // are y 8 to 12, which reaches 2 to each side of the centre line.
    for (int j = 80; j <= 120; ++j) {
        const double d = std::fabs(j * 0.1 - 10.0);
        // The underside of the ball at distance d is tip + radius - sqrt(radius² - d²). At d = 0
        // that is -1, and at d = 2 it is 2 - sqrt(5), about -0.236.
        const double expected = d <= std::sqrt(5.0) ? -1.0 + 3.0 - std::sqrt(9.0 - d * d) : 0.0;
        EXPECT_NEAR(cutModel->GetHeight(100, j), expected, 2e-3) << j;
    }
    // The ball resting over the groove's centre touches its edges; outside the grid with and without the outside
    // height.
    const QJsonObject drop =
        Json(kfxRunTool({QStringLiteral("tool-drop"), out, QStringLiteral("--tool"), QStringLiteral("ballnose:6"),
                         QStringLiteral("10,10"), QStringLiteral("50,50"), QStringLiteral("--allow-outside")}));
    const QJsonArray heights = drop.value(QStringLiteral("heights")).toArray();
    ASSERT_EQ(heights.size(), 2);
    // The same ball that cut the groove fits it exactly, so its tip comes to rest back at the cut
    // depth of -1.
    EXPECT_NEAR(heights[0].toDouble(), -1.0, 0.01);
    EXPECT_EQ(heights[1].toDouble(), 0.0); // minus the base level 0
    const QJsonObject strict = Json(kfxRunTool({QStringLiteral("tool-drop"), out, QStringLiteral("--tool"),
                                                QStringLiteral("vbit:10:90"), QStringLiteral("50,50")}));
    // Without --allow-outside a position off the 20 by 20 model still exits with 0, and the height
    // comes back as this large marker value.
    EXPECT_EQ(strict.value(QStringLiteral("heights")).toArray()[0].toDouble(), 9999999.0);
    // A damaged model file is refused.
    QFile bad(dir.filePath(QStringLiteral("bad.model")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The length is passed explicitly because the literal holds zero bytes: 4 bytes of prefix plus
    // the 5 letters make 9. Without it the text would end at the first zero.
    bad.write("\x10\x00\x00\x00short", 9);
    // Closing flushes the buffered bytes, so the tool finds the whole file when it opens it.
    bad.close();
    const kfxToolRun refused = kfxRunTool({QStringLiteral("tool-drop"), bad.fileName(), QStringLiteral("--tool"),
                                           QStringLiteral("endmill:6"), QStringLiteral("1,1")});
    EXPECT_EQ(refused.status, 2);
}

TEST(KfxSimulationCommands, SimulateAStreamAndCancel)
{
    QTemporaryDir dir;
    const QString model = WriteModel(dir, QStringLiteral("m.model"), 0.0f);
    const mcMovePoint home(0, 0, 20), over(5, 5, 5);
    const std::vector<uint8_t> stream = MakeStream({{MT_START, home, home},
                                                    {MT_RAPID, home, over},
                                                    {MT_PLUNGE, over, {5, 5, -1}},
                                                    {MT_FEED, {5, 5, -1}, {15, 5, -1}},
                                                    {MT_FEED, {15, 5, -1}, {15, 15, -1}},
                                                    {MT_RETRACT, {15, 15, -1}, {15, 15, 5}},
                                                    {MT_RAPID, {15, 15, 5}, home},
                                                    {MT_END, home, home}});
    QFile f(dir.filePath(QStringLiteral("s.stream")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(stream.data()), qint64(stream.size()));
    f.close();
    const QString out = dir.filePath(QStringLiteral("out.model"));
    const QJsonObject full = Json(kfxRunTool({QStringLiteral("simulate"), QStringLiteral("--stream"), f.fileName(),
                                              model, out, QStringLiteral("--tool"), QStringLiteral("endmill:2")}));
    EXPECT_FALSE(full.value(QStringLiteral("cancelled")).toBool());
    // Each of the two feeds is 10 long. Rapids, the plunge and the retract add nothing to the
    // distance.
    EXPECT_NEAR(full.value(QStringLiteral("distance")).toDouble(), 20.0, 1e-4); // the two feeds only
    // Six motion records lie between START and END, yet the expected count is 5, so this number is
    // not simply the record count.
    EXPECT_EQ(full.value(QStringLiteral("moves")).toInt(), 5);
    auto cut = ReadModel(out);
    // The end mill has radius 1. The first two probes lie at 10,5 and 15,10, the middle of each
    // feed. The third, at 10,10, is 5 away from both paths and must keep its height.
    EXPECT_FLOAT_EQ(cut->GetHeight(100, 50), -1.0f);
    EXPECT_FLOAT_EQ(cut->GetHeight(150, 100), -1.0f);
    EXPECT_FLOAT_EQ(cut->GetHeight(100, 100), 0.0f);

    // The input model is still uncut because the first run wrote to a separate file. This run
    // overwrites that output, and Json also requires a cancelled run to exit with 0.
    const QJsonObject cancelled = Json(kfxRunTool({QStringLiteral("simulate"), QStringLiteral("--stream"), f.fileName(),
                                                   model, out, QStringLiteral("--tool"), QStringLiteral("endmill:2"),
                                                   QStringLiteral("--cancel-at"), QStringLiteral("10")}));
    EXPECT_TRUE(cancelled.value(QStringLiteral("cancelled")).toBool());
    const QJsonArray progress = cancelled.value(QStringLiteral("progress")).toArray();
    // QJsonArray::last() must not be called on an empty array, so this check has to stop the test
    // first.
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_GE(progress.last().toInt(), 10);
    cut = ReadModel(out);
    EXPECT_FLOAT_EQ(cut->GetHeight(100, 50), -1.0f); // cut before the cancel
    // Cell 150,140 is 15,14, on the second feed's path, and the full run left it at -1. Finding 0
    // here therefore also shows that the cancelled run wrote its own model over the earlier one.
    EXPECT_FLOAT_EQ(cut->GetHeight(150, 140), 0.0f); // the second feed's end never reached
}

TEST(KfxSimulationCommands, PostProcessorListAndToolDatabaseEditing)
{
    QTemporaryDir dir;
    // The two descriptions differ only in case, and the file names sort the opposite way, so the
    // result shows which of the two decides the order.
    for (const char* name : {"b.pp", "a.pp"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("POST_NAME = \"") + (name[0] == 'a' ? "abc" : "Abc") +
                "\"\nFILE_EXTENSION = \"nc\"\nUNITS = MM\nbegin HEADER\n\"%\"\nbegin RAPID_MOVE\n\"G0[X][Y][Z]\"\n"
                "begin FEED_MOVE\n\"G1[X][Y][Z]\"\nbegin FOOTER\n\"M2\"\n");
    }
    const kfxToolRun list = kfxRunTool({QStringLiteral("pp-list"), dir.path()});
    ASSERT_EQ(list.status, 0) << list.err.constData();
    // The list is a top-level JSON array, so the Json helper, which returns an object, does not
    // fit here.
    const QJsonArray entries = QJsonDocument::fromJson(list.out).array();
    ASSERT_EQ(entries.size(), 2);
    // "Abc" from b.pp comes first although a.pp is the earlier file name. A capital A sorts before
    // a small a when case counts.
    EXPECT_EQ(entries[0].toObject().value(QStringLiteral("description")).toString(), QStringLiteral("Abc"));
    EXPECT_EQ(entries[0].toObject().value(QStringLiteral("base")).toString(), QStringLiteral("b"));

    const QString db = dir.filePath(QStringLiteral("tools.tool_db"));
    QProcess p;
    // The editor takes its commands from standard input, so the process is driven directly here.
    p.start(QStringLiteral(KFX_BINARY_DIR "/bin/kfxtool"), {QStringLiteral("tooldb-edit"), db});
    ASSERT_TRUE(p.waitForStarted());
    p.write("new\ntype 3\nset diameter 6\npercent stepover 25\nset stepdown 2\napply\ncopy\nok\n");
    // Closing the channel signals the end of the input, after which the tool has nothing more to
    // wait for.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
    // Eight commands give nine lines: one for the state before the first command and one after
    // each. Line n is thus the state after command n. Trimming removes the final newline, which
    // would otherwise split off an empty tenth entry.
    ASSERT_EQ(lines.size(), 9);
    const QJsonObject afterPercent = QJsonDocument::fromJson(lines[4]).object();
    EXPECT_EQ(afterPercent.value(QStringLiteral("fields")).toObject().value(QStringLiteral("stepover")).toString(),
              QStringLiteral("1.5"));
    const QJsonObject last = QJsonDocument::fromJson(lines[8]).object();
    const QJsonArray names = last.value(QStringLiteral("names")).toArray();
    ASSERT_EQ(names.size(), 2);
    // The copy must get a name of its own, made by adding a counter to the end.
    EXPECT_TRUE(names[1].toString().endsWith(QStringLiteral(" (1)")));
    // The test never creates this file itself, so its presence shows that the editor wrote it.
    EXPECT_TRUE(QFile::exists(db));
}

TEST(KfxSimulationCommands, SaveButtonThroughPpSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(KFX_SOURCE_DIR "/data/PostP/GRBL_mm.pp"), dir.filePath(QStringLiteral("g.pp"))));
    QFile desc(dir.filePath(QStringLiteral("d.json")));
    ASSERT_TRUE(desc.open(QIODevice::WriteOnly));
    desc.write(R"({"units": "MM", "material": {"width": 100, "height": 100, "thickness": 10},
        "toolpaths": [{"name": "Pocket: 1/2", "tool": {"name": "End 6", "number": 1}, "current": true,
                       "moves": [["rapid", 10, 10, 5], ["plunge", 10, 10, -1], ["feed", 20, 10, -1]]},
                      {"name": "Hidden", "tool": {"name": "End 3", "number": 2}, "visible": false,
                       "moves": [["rapid", 30, 10, 5], ["feed", 40, 10, -1]]}]})");
    desc.close();
    const QString out = dir.filePath(QStringLiteral("out.gcode"));
    const QJsonObject r =
        Json(kfxRunTool({QStringLiteral("pp-save"), QStringLiteral("--pp-dir"), dir.path(), QStringLiteral("--index"),
                         QStringLiteral("7"), QStringLiteral("--toolpath"), desc.fileName(), QStringLiteral("--out"),
                         out, QStringLiteral("--visible")}));
    // The directory holds a single post-processor, so index 7 is out of range and the selection
    // falls back to 0.
    EXPECT_EQ(r.value(QStringLiteral("selected")).toInt(), 0);
    // The colon and the slash each become an underscore in the suggested file name, while the
    // space stays. The checks below expect the unchanged toolpath name in the parameters and in
    // the G-code.
    EXPECT_EQ(r.value(QStringLiteral("suggestedName")).toString(), QStringLiteral("Pocket_ 1_2"));
    EXPECT_TRUE(r.value(QStringLiteral("result")).toBool());
    EXPECT_EQ(r.value(QStringLiteral("files")).toArray().size(), 1);
    const QJsonObject p = r.value(QStringLiteral("parameters")).toObject();
    // Only the visible toolpath is listed. "Hidden" would add a second line if --visible did not
    // filter it out.
    EXPECT_EQ(p.value(QStringLiteral("ppToolpathsOutput")).toString(), QStringLiteral("Pocket: 1/2\r\n"));
    QFile g(out);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_TRUE(g.readAll().startsWith("(Toolpath: Pocket: 1/2)"));
}

} // namespace
