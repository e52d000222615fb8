// kfxtool component-tree: the step answers of a script against the tree's behaviour, the files it saves and loads,
// and its refusal of bad lines.
#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The fixture gives each test a temporary directory holding two ready height blocks, flat.blk and
// target.blk. A test passes a script to Run, which saves it, runs the tool on it and returns the
// step answers. The whole result stays in the member that Run fills, so a test can still look at
// the error text afterwards.
class kfxComponentTreeCommandTest : public ::testing::Test
{
protected:
    // A failed ASSERT in here makes googletest skip the test body, so no test runs without the
    // block files.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A 20 x 20 model of unit cells, all 2, and a ramp whose heights run with x.
        Write("flat.txt", "grid 20 20 20 20\nfill 2\n");
        ASSERT_EQ(kfxRunTool({"heightmodel", "build", Path("flat.txt"), "--write", Path("flat.blk")}).status, 0);
        // No fill step follows the grid, so the heights that the combine step leaves in out.blk
        // come from the components. Its 40 columns leave room for two 20-wide instances side by
        // side.
        Write("target.txt", "grid 40 20 40 20\n");
        ASSERT_EQ(kfxRunTool({"heightmodel", "build", Path("target.txt"), "--write", Path("target.blk")}).status, 0);
    }
    // ASSERT needs a function returning void, and on failure it leaves only Write, not the caller.
    // The file is closed when f goes out of scope, so the text is on disk before the tool is
    // started.
    void Write(const char* name, const QByteArray& text)
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // QByteArray::replace works in place, so the text is taken by value. Every $D becomes the path
    // of the temporary directory, which lets scripts be written as constants.
    QByteArray Script(QByteArray text) const { return text.replace("$D", QFile::encodeName(dir.path())); }
    // The answers of the script's steps.
    QJsonArray Run(const QByteArray& text, int expectedStatus = 0)
    {
        // Output that is not JSON gives an empty array here rather than an error. That is why the
        // tests assert the number of answers before they index them.
        Write("s.txt", Script(text));
        last = kfxRunTool({"component-tree", Path("s.txt")});
        EXPECT_EQ(last.status, expectedStatus) << last.err.toStdString();
        return QJsonDocument::fromJson(last.out).object().value("steps").toArray();
    }

    QTemporaryDir dir;
    kfxToolRun last;
};

TEST_F(kfxComponentTreeCommandTest, InstancesCombineAndCountTheirUses)
{
    // Each script line gives one answer, so a[n] belongs to line n counted from 0. Inserting a
    // line shifts every index after it.
    const QJsonArray a = Run(R"(model M $D/flat.blk
instance A M mode=0
instance B M mode=0
add A
add B head
transform B 1 0 20 0 1 0
bbox
height 5 5
height 25 5
height 45 5
combine $D/target.blk $D/out.blk
tree
delete A
get M
delete-instances M
tree
)");
    ASSERT_EQ(a.size(), 16);
    EXPECT_EQ(a[3].toBool(), true);
    // The stored height 2 is multiplied by the scale factor checked further down, giving
    // 1.9999808. The tolerance of 1e-6 is tight enough that an unscaled 2 would fail.
    EXPECT_NEAR(a[7].toDouble(), 2 * 0.9999904, 1e-6);
    // The transform moves B by 20 in x, so x = 25 falls on B's own x = 5. At x = 45 both
    // components have ended and the answer is null.
    EXPECT_NEAR(a[8].toDouble(), 2 * 0.9999904, 1e-6);
    EXPECT_TRUE(a[9].isNull());
    EXPECT_EQ(a[10].toBool(), true);
    const QJsonObject tree = a[11].toObject();
    const QJsonArray children = tree["root"].toObject()["children"].toArray();
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(children[0].toObject()["name"].toString(), "B"); // added at the head
    EXPECT_EQ(children[0].toObject()["box"].toArray(), (QJsonArray{20, 0, 40, 20}));
    EXPECT_NEAR(children[0].toObject()["scaleFactor"].toDouble(), 0.9999904, 1e-7);
    // A and B are two uses of the one record M, so the heights are not held once per instance.
    EXPECT_EQ(tree["records"].toArray()[0].toObject()["useCount"].toInt(), 2);
    EXPECT_EQ(a[12].toBool(), true);
    // Deleting A leaves B using M, so M can still be looked up. The delete-instances step then
    // finds just B and answers 1.
    EXPECT_EQ(a[13].toObject()["class"].toString(), "cmModelNode");
    EXPECT_EQ(a[14].toInt(), 1);
    EXPECT_TRUE(a[15].toObject()["records"].toArray().isEmpty()); // the last instance took the record

    const kfxToolRun dump = kfxRunTool({"heightmodel", "dump", Path("out.blk"), "--cells"});
    ASSERT_EQ(dump.status, 0);
    // Heights are indexed by row, then by column. Column 5 lies under A and column 39 under B;
    // both are filled because the combine step ran before A was deleted.
    const QJsonArray row = QJsonDocument::fromJson(dump.out).object()["heights"].toArray()[3].toArray();
    EXPECT_NEAR(row[5].toDouble(), 2 * 0.9999904, 1e-6);
    EXPECT_NEAR(row[39].toDouble(), 2 * 0.9999904, 1e-6);
}

TEST_F(kfxComponentTreeCommandTest, GroupsPropertiesPreviewAndTheTreeFileRoundTrip)
{
    const QJsonArray a = Run(R"(model M $D/flat.blk
group G mode=0
instance I M mode=0
placeholder P
add G
add I to=G
add P
set I zscale=2 base=1 colour=10,20,30 selected=1
colour-mode I 1
tilt I 0 0 10 0 95
fade I 0 0 0 10 1.5
tilt-enabled I 1
bbox
get I
preview I 400 1
save $D/tree.bin
load $D/tree.bin
get I
validate
)");
    ASSERT_EQ(a.size(), 19);
    EXPECT_EQ(a[5].toBool(), true);
    EXPECT_EQ(a[6].toBool(), false); // placeholders are refused
    EXPECT_EQ(a[8].toBool(), true);
    EXPECT_EQ(a[9].toBool(), true);
    const QJsonObject i = a[13].toObject();
    EXPECT_EQ(i["parent"].toString(), "G");
    // The script asks for an angle of 95 and reads back 80, and asks for a fade of 1.5 and reads
    // back 1. Both steps are accepted, so success does not mean that the value was kept as given.
    EXPECT_EQ(i["tiltAngle"].toDouble(), 80);
    EXPECT_EQ(i["fadeAmount"].toDouble(), 1);
    EXPECT_EQ(i["tilt"].toArray(), (QJsonArray{0, 0, 10, 0}));
    EXPECT_EQ(i["colour"].toArray(), (QJsonArray{10, 20, 30}));
    // The base is held divided by the scale factor: 1 / 0.9999904 is about 1.0000096, which
    // multiplied by the factor gives the requested 1 again.
    EXPECT_NEAR(i["baseHeight"].toDouble(), 1 / 0.9999904, 1e-5);
    EXPECT_EQ(i["selected"].toBool(), true);
    const QJsonObject p = a[14].toObject();
    EXPECT_EQ(p["palette0"].toArray(), (QJsonArray{0, 255, 0}));
    EXPECT_EQ(p["transparent"].toInt(), 0);
    // The rows are compared with the reported height and width, so the test does not depend on the
    // exact size that the budget of 400 leads to.
    EXPECT_EQ(p["rows"].toArray().size(), p["height"].toInt());
    EXPECT_EQ(p["rows"].toArray()[0].toArray().size(), p["width"].toInt());
    EXPECT_EQ(p["rows"].toArray()[0].toArray()[0].toInt(), 0); // the border
    EXPECT_EQ(a[15].toObject()["ok"].toBool(), true);
    EXPECT_EQ(a[16].toObject()["ok"].toBool(), true);
    // Everything but the selection (which the archive does not keep) reads back.
    QJsonObject back = a[17].toObject();
    // The answer read before the save is const, so a copy is made to drop the selection from. With
    // that key gone from both sides, one comparison covers all remaining members.
    QJsonObject before = i;
    EXPECT_EQ(back.take("selected").toBool(), false);
    before.remove("selected");
    EXPECT_EQ(back, before);
    EXPECT_EQ(a[18].toBool(), true);
}

TEST_F(kfxComponentTreeCommandTest, DamagedFilesAnswerTheirTextAndBadLinesFail)
{
    // The length 4 has to be passed because the data contains zero bytes; without it QByteArray
    // would end after the first byte.
    Write("bad.bin", QByteArray("\x07\x00\x00\x00", 4));
    // A file that cannot be read is an answer with ok false, not a failed script: the exit status
    // stays 0 and the following steps still run.
    const QJsonArray a = Run(R"(group G
add G
load $D/bad.bin
load-node N $D/bad.bin
tree
)");
    ASSERT_EQ(a.size(), 5);
    EXPECT_EQ(a[2].toObject()["ok"].toBool(), false);
    EXPECT_EQ(a[2].toObject()["error"].toString(), "cmModelTree::Serialize - wrong version");
    EXPECT_EQ(a[3].toObject()["ok"].toBool(), false);
    // Nothing was lost to the failed reads.
    EXPECT_EQ(a[4].toObject()["root"].toObject()["children"].toArray().size(), 1);

    struct Case
    {
        const char* script;
        const char* error;
    };
    // The line number in each message shows that the good first line was accepted. The last case
    // has all three arguments, so the usage text also answers a call whose argument count is
    // right.
    const Case cases[] = {
        {"group G\nget H\n", "line 2: H: no such node"},
        {"group G\ntransform G 1 0 nan 0 1 0\n", "line 2: nan: not a number"},
        {"group G\nset G zscale=1e308\n", "line 2: zscale=1e308: not a setting of set"},
        {"group G\nset G colour=300,0,0\n", "line 2: colour=300,0,0: R,G,B of 0 to 255, or none"},
        {"group G\ngroup G\n", "line 2: G: the name is taken"},
        {"frobnicate\n", "line 1: frobnicate: no such step"},
        {"group G\npreview G 0 0\n", "line 2: preview NAME BUDGET BORDER"},
    };
    for (const Case& c : cases) {
        Run(c.script, 2);
        // The message only has to occur somewhere in the error output; indexOf gives -1 when it
        // does not.
        EXPECT_NE(last.err.indexOf(c.error), -1) << c.script << last.err.toStdString();
    }
}

} // namespace
