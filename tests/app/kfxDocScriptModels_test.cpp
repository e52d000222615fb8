// The model manager driven through kfxtool doc-script: components from height-model files, grouping and its undo,
// the update lock, the composite's heights, and the job file's "ObjectData" stream read back by job-dump and by
// an independent compound-file reader.
#include "tests/app/KorvaneDocTestSupport.h"
#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

class kfxDocScriptModelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A 40 x 30 mm model of 1 mm cells, 3 high over a block of 26 x 16 cells.
        WriteText(dir.filePath("m.txt"), "grid 40 30 40 30\nblock 5 5 30 20 3\n");
        ASSERT_EQ(kfxRunTool({"heightmodel", "build", dir.filePath("m.txt"), "--write", dir.filePath("m.blk")}).status,
                  0);
    }
    QJsonArray Run(const QString& script)
    {
        WriteText(dir.filePath("job.txt"), script);
        const kfxToolRun r = kfxRunTool({"doc-script", dir.filePath("job.txt"), "--size", "100,80,20"});
        EXPECT_EQ(r.status, 0) << r.err.data();
        QJsonArray results;
        for (const QJsonValue& step : QJsonDocument::fromJson(r.out).object()["steps"].toArray())
            results.push_back(step.toObject()["result"]);
        return results;
    }
    QJsonArray Components(const QJsonValue& models) { return models.toObject()["components"].toArray(); }

    QTemporaryDir dir;
};

TEST_F(kfxDocScriptModelsTest, ComponentsGroupUndoAndRedoKeepTheSharedMode)
{
    const QJsonArray r = Run("component m.blk mode=1 name=A\ncomponent m.blk mode=1 name=B\n"
                             "component m.blk mode=2 name=C\ngroup-components A,B\nmodels\nundo\nredo\nmodels\n"
                             "group-components Grupo de Componentes,C\nmodels\nungroup-components Grupo de "
                             "Componentes\nmodels\n");
    ASSERT_EQ(r.size(), 12);
    EXPECT_EQ(r[0].toObject()["component"].toString(), "A");
    EXPECT_EQ(r[3].toBool(), true);
    QJsonArray top = Components(r[4]);
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[1].toObject()["mode"].toInt(), 1); // the members' shared mode
    EXPECT_EQ(top[1].toObject()["children"].toArray().size(), 2);
    // The redone grouping gets its mode back.
    EXPECT_EQ(Components(r[7]), top);
    // Members of modes 1 and 2 leave the new group at its own mode 0.
    top = Components(r[9]);
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(top[0].toObject()["mode"].toInt(), 0);
    ASSERT_EQ(Components(r[11]).size(), 2);
    EXPECT_EQ(r[11].toObject()["records"].toArray().size(), 3);
}

TEST_F(kfxDocScriptModelsTest, TheCompositeFollowsTheLockAndTheJobFileKeepsTheManager)
{
    const QJsonArray r = Run("component m.blk mode=0 name=A\nheights 10,10 1,1\nlock\ncomponent m.blk mode=0 "
                             "name=B\nheights 10,10\nrelease\nheights 10,10\nlock\nrelease\nmodels\nsave job.krf\n");
    ASSERT_EQ(r.size(), 11);
    const double one = 3 * 0.9999904;
    EXPECT_NEAR(r[1].toArray()[0].toDouble(), one, 1e-5);
    EXPECT_TRUE(r[1].toArray()[1].isNull());
    EXPECT_EQ(r[2].toBool(), true);
    EXPECT_NEAR(r[4].toArray()[0].toDouble(), one, 1e-5); // suspended: not rebuilt yet
    EXPECT_EQ(r[5].toBool(), true);
    EXPECT_NEAR(r[6].toArray()[0].toDouble(), 2 * one, 1e-5);
    EXPECT_EQ(r[8].toBool(), true);
    EXPECT_EQ(r[10].toBool(), true);

    const kfxToolRun dump = kfxRunTool({"job-dump", dir.filePath("job.krf")});
    ASSERT_EQ(dump.status, 0) << dump.err.data();
    const QJsonObject read = QJsonDocument::fromJson(dump.out).object()["modelManager"].toObject();
    EXPECT_EQ(read["components"], r[9].toObject()["components"]);
    EXPECT_EQ(read["records"], r[9].toObject()["records"]);
    EXPECT_FALSE(read["composite"].isNull()); // rebuilt after the open

    // The stream as another reader of compound files sees it: version 1, then the manager's class record, and
    // the same bytes once the job is read and written again.
    ASSERT_EQ(kfxRunTool({"job-save", dir.filePath("job.krf"), dir.filePath("again.krf")}).status, 0);
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c",
                  "import olefile,sys\n"
                  "s=[olefile.OleFileIO(p).openstream('ModelObjects/ObjectData').read() for p in sys.argv[1:]]\n"
                  "print(s[0][:4].hex(), s[0][4:8].hex(), s[0][10:29].decode(), s[0]==s[1])",
                  dir.filePath("job.krf"), dir.filePath("again.krf")});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), "01000000 ffff0100 KorvaneModelManager True")
        << python.readAllStandardError().data();
}

TEST_F(kfxDocScriptModelsTest, TheCompositeExportsAsAGreyPictureOfItsCellsInTheThreeTypes)
{
    const QJsonArray r = Run("command 33246 file=none.bmp\ncomponent m.blk mode=0 name=A\ncommand 33246 file=grey.bmp\n"
                             "command 33246 file=grey.jpg\ncommand 33246 file=grey.gif\ncommand 33246 file=grey.png\n"
                             "models\n");
    ASSERT_EQ(r.size(), 7);
    const QJsonObject composite = r[6].toObject()["composite"].toObject();
    const QString size = QStringLiteral("%1x%2").arg(composite["cellsX"].toInt()).arg(composite["cellsY"].toInt());
    EXPECT_FALSE(QFile::exists(dir.filePath("none.bmp"))); // an empty composite: message 654
    EXPECT_FALSE(QFile::exists(dir.filePath("grey.png"))); // an unknown type: message 224
    const struct
    {
        const char* file;
        const char* format;
    } files[] = {{"grey.bmp", "BMP3"}, {"grey.jpg", "JPEG"}, {"grey.gif", "GIF"}};
    for (const auto& f : files) {
        QProcess identify;
        identify.start("identify", {"-format", "%m %wx%h", dir.filePath(f.file)});
        ASSERT_TRUE(identify.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(identify.readAllStandardOutput()).trimmed(),
                  QStringLiteral("%1 %2").arg(f.format, size))
            << f.file << identify.readAllStandardError().data();
    }
}

} // namespace
