/*
 * Runs the heightmodel command of kfxtool from text description to JSON answer. The build form
 * carries out a description's steps in order, collects the answers of its query steps in "queries"
 * and can write the model as a block file, which dump or a later combine step reads. Each test
 * writes its inputs into a temporary directory, calls Run and compares the returned object; for
 * refusals it searches the error text that Run leaves behind. The height 9999999 marks a cell that
 * was never set.
 */
#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

class kfxHeightModelCommandTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Returning the path lets a call stand directly inside an argument list. Because of that
    // return value EXPECT is used, as ASSERT works only in void functions. Opening for writing
    // truncates, so a name can be used again for the next case.
    QString Write(const char* name, const QByteArray& text)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Runs the tool and returns its JSON object; `status` receives the exit status.
    QJsonObject Run(const QStringList& args, int expectedStatus = 0)
    {
        // The result is kept in the member so that a caller can check the error text after Run has
        // returned only the JSON. Output that is not JSON becomes an empty object.
        last = kfxRunTool(args);
        EXPECT_EQ(last.status, expectedStatus) << last.err.toStdString();
        return QJsonDocument::fromJson(last.out).object();
    }

    QTemporaryDir dir;
    kfxToolRun last;
};

TEST_F(kfxHeightModelCommandTest, BuildsQueriesWritesAndDumpsAModel)
{
    // The 20 cells span 40 units, so a cell is 2 wide, and 18 cells over 18 units make it 1 high.
    // The point 102, 201 is 2 and 1 past the offset and so lies in cell (1, 1), inside the raised
    // block.
    const QString desc = Write("m.txt", R"(# a 20 x 18 grid of 2 x 1 cells
grid 20 18 40 18
offset 100 200 1.5
block 0 0 3 2 4       # a raised corner
set 19 17 -2
height 1 1
height 20 0
at 102 201
at 140 201
range
range-cells 4 0 19 16
range-cells 0 0 20 0
normal 0 5
empty
)");
    const QString out = Path("m.blk");
    const QJsonObject r =
        Run({QStringLiteral("heightmodel"), QStringLiteral("build"), desc, QStringLiteral("--write"), out});
    EXPECT_EQ(r.value("cellsX").toInt(), 20);
    EXPECT_EQ(r.value("tilesX").toInt(), 2);
    EXPECT_EQ(r.value("tilesY").toInt(), 2);
    EXPECT_EQ(r.value("cellSize").toArray(), (QJsonArray{2.0, 1.0}));
    EXPECT_EQ(r.value("origin").toArray(), (QJsonArray{100.0, 200.0}));
    EXPECT_DOUBLE_EQ(r.value("baseZ").toDouble(), 1.5);
    // The first and last tiles contain the set cells, the corner block and cell (19, 17), and have
    // records of 2. The two tiles without a set cell have records of 1.
    EXPECT_EQ(r.value("records").toArray(), (QJsonArray{2, 1, 1, 2}));
    EXPECT_EQ(r.value("cachedRange").toArray(), (QJsonArray{-2.0, 4.0})); // cached by "range"
    const QJsonArray heights = r.value("heights").toArray();
    ASSERT_EQ(heights.size(), 18);
    // Indexed by row, then column: this is x = 3, y = 2, the far corner of the block step, so both
    // ends of its ranges are included. Column 4 is the first one past it and stays unset.
    EXPECT_EQ(heights[2].toArray()[3].toDouble(), 4.0);
    EXPECT_EQ(heights[0].toArray()[4].toDouble(), 9999999.0);
    const QJsonArray q = r.value("queries").toArray();
    ASSERT_EQ(q.size(), 9);
    // The height is answered as 4 although the offset step set a base of 1.5, so the base is not
    // added to it.
    EXPECT_EQ(q[0].toDouble(), 4.0);
    EXPECT_TRUE(q[1].isNull());
    EXPECT_EQ(q[2].toDouble(), 4.0);
    EXPECT_EQ(q[3].toDouble(), 9999999.0); // originX + cellsX * cellSizeX
    EXPECT_EQ(q[4].toArray(), (QJsonArray{-2.0, 4.0}));
    // Columns 4 to 19 and rows 0 to 16 miss both the block in columns 0 to 3 and the single cell
    // in row 17.
    EXPECT_TRUE(q[5].isNull()); // no set cell there
    EXPECT_TRUE(q[6].isNull()); // outside
    EXPECT_TRUE(q[7].isNull()); // a border cell has no normal
    EXPECT_EQ(q[8].toBool(), false);

    // Reading the written block back must give the same records, heights and cached range, so the
    // range found by the query is saved with the model.
    const QJsonObject d = Run({QStringLiteral("heightmodel"), QStringLiteral("dump"), out, QStringLiteral("--cells")});
    EXPECT_EQ(d.value("records").toArray(), r.value("records").toArray());
    EXPECT_EQ(d.value("heights").toArray(), heights);
    EXPECT_EQ(d.value("cachedRange").toArray(), r.value("cachedRange").toArray());
    const QJsonObject plain = Run({QStringLiteral("heightmodel"), QStringLiteral("dump"), out});
    EXPECT_FALSE(plain.contains("heights"));
    QFile blk(out);
    ASSERT_TRUE(blk.open(QIODevice::ReadOnly));
    // The tiles follow the first 4 + 72 bytes, two of 1025 and two of 5, in line with the two
    // kinds of record. A change to the stored layout shows up here.
    EXPECT_EQ(blk.size(), 4 + 72 + 2 * 1025 + 2 * 5);
}

TEST_F(kfxHeightModelCommandTest, CombineExtractAndCropAnswerBooleans)
{
    // The two blocks must be written before the description that combines them is run. One matches
    // its 4 x 4 grid, the other has a column too many and makes the second combine step answer
    // false.
    const QString other = Path("other.blk");
    Run({QStringLiteral("heightmodel"), QStringLiteral("build"), Write("o.txt", "grid 4 4 4 4\nfill 2 compact\n"),
         QStringLiteral("--write"), other});
    Run({QStringLiteral("heightmodel"), QStringLiteral("build"), Write("p.txt", "grid 5 4 5 4\n"),
         QStringLiteral("--write"), Path("five.blk")});
    // Mode 1 subtracts the block of 2s: the 5 at (1, 1) becomes 3 and an unset cell becomes 0 - 2
    // = -2. Extracting from column 1 on moves the 3 to (0, 1). The crop then keeps only cell (0,
    // 0), which holds -2.
    const QJsonObject r = Run({QStringLiteral("heightmodel"), QStringLiteral("build"), Write("c.txt", R"(grid 4 4 4 4
set 1 1 5
combine 1 other.blk
combine 0 five.blk
extract 1 1 1 2
extract 1 0 3 3
height 0 1
crop 0 0 0 0
height 0 0
)")});
    EXPECT_EQ(r.value("queries").toArray(), (QJsonArray{true, false, false, true, 3.0, true, -2.0}));
    EXPECT_EQ(r.value("cellsX").toInt(), 1);
    // The extract step dropped one column of width 1, so the origin moved from 0 to 1 in x; the
    // crop began at cell (0, 0) and did not move it further.
    EXPECT_EQ(r.value("origin").toArray(), (QJsonArray{1.0, 0.0}));
}

TEST_F(kfxHeightModelCommandTest, BadDescriptionsAndBlocksAreReported)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Each text breaks one rule, and the message needs to match only in part. The comment-only
    // description shows that having no steps at all is an error too.
    const Case cases[] = {
        {"set 0 0 1\n", "before any grid"},         {"grid 4 4 4 4\nset 4 0 1\n", "outside the grid"},
        {"grid 4 4 4 4\nwobble\n", "unknown step"}, {"grid 4 4 4 4\nfill x\n", "not a number"},
        {"grid 0 4 4 4\n", "cell counts"},          {"grid 4 4 4 4\ncombine 0 missing.blk\n", "cannot be opened"},
        {"# nothing\n", "makes no grid"},
    };
    for (const Case& c : cases) {
        Run({QStringLiteral("heightmodel"), QStringLiteral("build"), Write("bad.txt", c.text)}, 2);
        EXPECT_NE(last.err.indexOf(c.message), -1) << c.text << " -> " << last.err.toStdString();
    }
    // The first byte repeats the count of the zero bytes behind the 4-byte start. The text
    // expected below is the reader's own, passed on by the tool with status 2.
    QByteArray damaged(4 + 72, '\0');
    damaged[0] = char(72);
    Run({QStringLiteral("heightmodel"), QStringLiteral("dump"), Write("bad.blk", damaged)}, 2);
    EXPECT_NE(last.err.indexOf("cmMeshModel::ReadFromArchive - insufficient memory"), -1) << last.err.toStdString();
    Run({QStringLiteral("heightmodel"), QStringLiteral("spin")}, 2);
}

TEST_F(kfxHeightModelCommandTest, ShapingStepsAnswerIntoQueries)
{
    // A 2 x 1 packed block: base 1, range 65000 (value v gives base + v - 1), the cells 0 (unset) and 4.
    QByteArray plain(8 + 4, '\0');
    const float base = 1.0f, range = 65000.0f;
    std::memcpy(plain.data(), &base, 4);
    std::memcpy(plain.data() + 4, &range, 4);
    // Byte 10 is the low byte of the second 16-bit value, after the two floats and the first
    // value. That cell therefore reads as 1 + 5 - 1 = 5, while the first value stays 0 and its
    // cell unset.
    plain[10] = 5;
    Write("heights.z", qCompress(plain).mid(4)); // qCompress puts the length before the zlib stream
    // Ten bytes hold the two floats and only one of the two cells, so this step answers false. The
    // heights asked for next still come from the complete file.
    Write("short.z", qCompress(plain.left(10)).mid(4));
    // With keep-unset the first cell stays unset; the plain raise counts it as 0 and makes it 2.
    // The first replace-below turns that 2 into -1, and the second finds nothing left to change,
    // so it answers false. The point (2, 0) lies on the triangle's edge, while (3, 3) is beyond
    // its long side. The drape with "higher" lifts the cell from -1 to 7, and the one without it
    // brings it down to 0.
    const QJsonObject r = Run({QStringLiteral("heightmodel"), QStringLiteral("build"), Write("s.txt", R"(grid 2 1 2 1
packed16 heights.z
packed16 short.z
height 0 0
height 1 0
raise 2 keep-unset
height 0 0
raise 2
height 0 0
replace-below 3 -1
replace-below 3 -1
in-triangle 0 0 4 0 0 4 2 0 0.01
in-triangle 0 0 4 0 0 4 3 3 0.01
drape 0 0 7 2 0 7 0 2 7 higher
height 0 0
drape 0 0 0 2 0 0 0 2 0
height 0 0
isolate -5 9999999
sphere 1 cancel-at 0
sphere 1
height 1 0
)")});
    // The description has 20 steps after the grid, but the two raise steps put nothing into
    // "queries", which leaves 18 answers.
    EXPECT_EQ(r.value("queries").toArray(), (QJsonArray{true, false, 9999999.0, 5.0, 9999999.0, 2.0, true, false, true,
                                                        false, true, 7.0, true, 0.0, false, false, true, 1.0}));
    struct Case
    {
        const char* text;
        const char* message;
    };
    // 1e999 is too large for a double, whereas 1e39 fits a double but not a float, hence the
    // different messages. A repeated or unknown option word is refused with the usage text.
    const Case cases[] = {
        {"grid 2 2 2 2\nsphere 1e999\n", "not a finite number"},
        {"grid 2 2 2 2\nsphere 1 cancel-at\n", "\"sphere R [cancel-at P]\""},
        {"grid 2 2 2 2\nisolate nan 1\n", "not a finite number"},
        {"grid 2 2 2 2\nreplace-below 1 1e39\n", "out of range"},
        {"grid 2 2 2 2\nraise 1 relative relative\n", "\"raise Z [relative] [keep-unset]\""},
        {"grid 2 2 2 2\ndrape 0 0 0 1 0 0 0 1 0 lower\n", "[higher]"},
        {"grid 2 2 2 2\npacked16 missing.z\n", "cannot be opened"},
    };
    for (const Case& c : cases) {
        Run({QStringLiteral("heightmodel"), QStringLiteral("build"), Write("bad.txt", c.text)}, 2);
        EXPECT_NE(last.err.indexOf(c.message), -1) << c.text << " -> " << last.err.toStdString();
    }
}

} // namespace
