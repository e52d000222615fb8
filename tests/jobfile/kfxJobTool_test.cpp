// kfxtool job-new, job-dump and job-save as a user runs them: a job made from a fixture and a toolpath archive,
// dumped, saved again and dumped again the same; a file that is no job and a damaged job fail with their codes;
// sizes the job setup form refuses are refused, with nothing written.

#include "tests/app/KorvaneDocTestSupport.h"
#include "tests/support/kfxToolRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Drives the kfxtool job commands and judges them by exit status, by the JSON on their standard
// output and by the files they leave. Json parses that output; anything but a JSON object becomes
// an empty object, so checks that expect a real value then fail. The stages share nothing but
// files in a temporary folder: a fixture becomes a toolpath archive, both go into a job, and the
// job is dumped, saved and dumped again. The failing cases start from a damaged copy of a good job
// or from refused sizes.
QJsonObject Json(const kfxToolRun& r)
{
    return QJsonDocument::fromJson(r.out).object();
}

TEST(KfxJobTool, NewDumpSaveAndDumpAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The third number is the side: the first square runs from (10, 10) to (20, 20), which the
    // contour check at the end relies on.
    WriteText(dir.filePath("sq.fix"), SquareFixture(10, 10, 10) + SquareFixture(40, 10, 5));
    ASSERT_EQ(kfxRunTool({"toolpath-make", dir.filePath("sq.fix"), dir.filePath("sq.tp")}).status, 0);
    // The same archive is given twice on purpose: a repeated --toolpath adds to the job, so two
    // toolpaths are expected below.
    const kfxToolRun made = kfxRunTool({"job-new",     dir.filePath("a.krf"),
                                        "--size",      "200,100,12",
                                        "--xy-origin", "4",
                                        "--z-origin",  "2",
                                        "--origin",    "5,6",
                                        "--title",     "Placa",
                                        "--notes",     ".ler",
                                        "--fixture",   dir.filePath("sq.fix"),
                                        "--toolpath",  dir.filePath("sq.tp"),
                                        "--toolpath",  dir.filePath("sq.tp")});
    ASSERT_EQ(made.status, 0) << made.err.data();
    const QJsonObject m = Json(made);
    EXPECT_TRUE(m["written"].toBool());
    EXPECT_EQ(m["toolpaths"].toInt(), 2);
    // Stays false if no layer has the name, so a missing layer fails just as a wrong object count
    // does.
    bool found = false;
    for (const QJsonValue& l : m["layers"].toArray())
        if (l.toObject()["name"] == "Camada 1")
            found = l.toObject()["objects"].toInt() == 2;
    EXPECT_TRUE(found) << made.out.data();

    const kfxToolRun dumped = kfxRunTool({"job-dump", dir.filePath("a.krf")});
    ASSERT_EQ(dumped.status, 0) << dumped.err.data();
    // Not const, so looking up an absent key would add it as null; the comparison with the second
    // dump would then fail, as that dump lacks the key.
    QJsonObject d = Json(dumped);
    EXPECT_TRUE(d["ok"].toBool());
    EXPECT_EQ(d["error"], QJsonValue::Null);
    EXPECT_EQ(d["posted"].toArray(), (QJsonArray{32917, 32922, 32918, 33047, 33143, 33250, 33255}));
    const QJsonObject block = d["materialBlock"].toObject();
    EXPECT_EQ(block["xyOrigin"].toInt(), 4);
    EXPECT_EQ(block["zOrigin"].toInt(), 2);
    // The origin is the centre of the sheet: x runs from 5 - 200 / 2 = -95 to 105, y from 6 - 100
    // / 2 = -44 to 56. Z runs from 0 up to the thickness, 12.
    EXPECT_EQ(block["box"].toArray(), (QJsonArray{-95.0, -44.0, 0.0, 105.0, 56.0, 12.0}));
    EXPECT_EQ(d["parameters"].toObject()["Notes"].toString(), ".ler");
    EXPECT_EQ(d["toolpaths"].toArray().size(), 2);
    EXPECT_EQ(d["version"].toObject()["productName"].toString(), "Kerfix Pro");
    EXPECT_EQ(d["documentDataVersion"].toInt(), 10);
    EXPECT_FALSE(d["modelManager"].toBool());

    const kfxToolRun saved = kfxRunTool({"job-save", dir.filePath("a.krf"), dir.filePath("b.krf")});
    ASSERT_EQ(saved.status, 0) << saved.err.data();
    const kfxToolRun again = kfxRunTool({"job-dump", dir.filePath("b.krf")});
    ASSERT_EQ(again.status, 0) << again.err.data();
    // Compares the whole dump, so the output must not hold anything that differs between the two
    // files, such as their names.
    EXPECT_EQ(Json(again), d);

    // The vectors come back as the contours they were made of.
    const kfxToolRun gathered = kfxRunTool({"job-contours", dir.filePath("b.krf"), "--layer", "Camada 1"});
    ASSERT_EQ(gathered.status, 0) << gathered.err.data();
    const QString contours = Json(gathered)["contours"].toString();
    EXPECT_EQ(contours.count("contour closed"), 2);
    EXPECT_TRUE(contours.contains("p 10 10 0\n  l 20 10 0\n  l 20 20 0\n  l 10 20 0")) << contours.toStdString();
    EXPECT_TRUE(Json(gathered)["allHaveFlag20"].toBool());
    // An unknown layer gives 2, whereas a job that cannot be read gives 1 in the next test.
    EXPECT_EQ(kfxRunTool({"job-contours", dir.filePath("b.krf"), "--layer", "Nenhuma"}).status, 2);
}

TEST(KfxJobTool, FilesThatAreNoJobFailWithTheirCodes)
{
    QTemporaryDir dir;
    ASSERT_EQ(kfxRunTool({"job-new", dir.filePath("a.krf")}).status, 0);
    QFile whole(dir.filePath("a.krf"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // Cut in the middle: the compound file itself can no longer be read.
    {
        // The inner block closes the file, which flushes its buffer, before the tool reads it.
        QFile cut(dir.filePath("cut.krf"));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        // Keeps the first half and 100 bytes more, so the start of the file is still intact and
        // the damage shows only further in.
        cut.write(bytes.left(bytes.size() / 2 + 100));
    }
    for (const char* name : {"missing.krf", "cut.krf"}) {
        SCOPED_TRACE(name);
        const kfxToolRun r = kfxRunTool({"job-dump", dir.filePath(name)});
        EXPECT_EQ(r.status, 1) << r.err.data();
        // Const, so an absent key reads as undefined, which is not equal to null: "error" must be
        // present even when there is no error.
        const QJsonObject d = Json(r);
        EXPECT_FALSE(d["ok"].toBool());
        EXPECT_EQ(d["posted"].toArray(), (QJsonArray{33143}));
        EXPECT_EQ(d["layers"].toArray().size(), 0);
        // A missing file is no open at all (no message); one that cannot be opened is code 1.
        if (QString(name) == "cut.krf") {
            EXPECT_EQ(d["error"].toObject()["code"].toInt(), 1);
            EXPECT_EQ(d["error"].toObject()["stringId"].toInt(), 151);
            EXPECT_EQ(d["messages"].toArray().size(), 1);
        } else {
            EXPECT_EQ(d["error"], QJsonValue::Null);
            EXPECT_EQ(d["messages"].toArray().size(), 0);
        }
    }
    // The target is the good job from above. A source that cannot be opened must leave it byte for
    // byte as it was.
    const kfxToolRun saved = kfxRunTool({"job-save", dir.filePath("cut.krf"), dir.filePath("a.krf")});
    EXPECT_EQ(saved.status, 1);
    QFile after(dir.filePath("a.krf"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
}

TEST(KfxJobTool, SizesTheJobSetupRefusesWriteNothing)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* size;
        const char* field; // named in the message; empty: not a size at all
    };
    // 1e308 is a valid double but far too large, -5 is a number out of range, and nan is refused
    // before a field can be named.
    const Case cases[] = {{"1e308,100,10", "width"}, {"100,100,-5", "thickness"}, {"nan,100,10", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const QString out = dir.filePath("bad.krf");
        const kfxToolRun r = kfxRunTool({"job-new", out, "--size", c.size});
        EXPECT_NE(r.status, 0);
        // Shells report death by a signal as 128 plus its number, so a status below that asks for
        // an orderly refusal, not a crash.
        EXPECT_LT(r.status, 128);
        EXPECT_FALSE(QFile::exists(out));
        if (*c.field) {
            EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromLatin1(c.field))) << r.err.data();
        }
    }
    const kfxToolRun origin = kfxRunTool({"job-new", dir.filePath("o.krf"), "--origin", "1e308,0"});
    EXPECT_NE(origin.status, 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("o.krf")));
}

} // namespace
