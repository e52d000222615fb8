// kfxtool y3d-read and job-import on 3D project files packed by gsf: the printed fields, the block given to the
// reader, the exit codes, and a job that takes the file's toolpaths in, or keeps what it had when the file fails.

#include "tests/io/ioY3dFixture.h"
#include "tests/support/kfxToolRun.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using y3dtest::Y3d;

namespace {

// Writes 3D project files into a temporary directory, runs the tool on them and compares its exit
// status and the JSON it prints. Each variant starts from a default Y3d with a field or two
// changed, which ties a difference in the output to those fields. Output that does not parse
// becomes an empty object in Json(), and lookups in it give undefined values, so the key list and
// the status are compared as well as single fields.
QJsonObject Json(const kfxToolRun& r)
{
    return QJsonDocument::fromJson(r.out).object();
}

TEST(KfxY3dRead, PrintsWhatTheReaderKept)
{
    QTemporaryDir dir;
    Y3d y;
    y.zOrigin = Z_BOTTOM;
    const QString path = y3dtest::WriteY3d(dir.path(), "Painel.y3d", y);
    ASSERT_FALSE(path.isEmpty());

    kfxToolRun r = kfxRunTool({"y3d-read", path, "--block", "300,200,25"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    QJsonObject out = Json(r);
    // QJsonObject::keys() returns the names sorted, so this list is alphabetical and not in the
    // order of printing. It must match in full: a field added to the output has to be added here
    // at its sorted place.
    EXPECT_EQ(out.keys(),
              (QStringList{"block", "boundary", "failed", "header", "messages", "relief", "toolpaths", "unitsMM"}));
    EXPECT_FALSE(out.value("failed").toBool());
    const QJsonObject header = out.value("header").toObject();
    EXPECT_EQ(header.value("ProductId").toInt(), 5);
    EXPECT_EQ(header.value("Author").toString(), QStringLiteral("Oficina"));
    EXPECT_EQ(header.size(), 8);
    const QJsonArray toolpaths = out.value("toolpaths").toArray();
    ASSERT_EQ(toolpaths.size(), 3);
    EXPECT_EQ(toolpaths.at(0).toObject(), (QJsonObject{{"name", "Roughing"}, {"class", "mcToolpath"}}));
    EXPECT_EQ(toolpaths.at(2).toObject().value("name").toString(), QStringLiteral("CutOut"));
    EXPECT_EQ(out.value("relief").toObject(), (QJsonObject{{"cellsX", 6}, {"cellsY", 4}}));
    EXPECT_EQ(out.value("boundary").toObject(), (QJsonObject{{"count", 1}}));
    EXPECT_EQ(out.value("unitsMM").toInt(), 1);
    // The file's block replaced the one given.
    const QJsonObject block = out.value("block").toObject();
    EXPECT_TRUE(block.value("inMM").toBool());
    EXPECT_EQ(block.value("zOrigin").toInt(), 2);
    // The box is the low corner followed by the high one. Z_BOTTOM prints as 2 and puts zero on
    // the underside, so the 18 mm thickness runs from 0 to 18; with zero on top it would run from
    // -18 to 0.
    EXPECT_EQ(block.value("box").toArray(), (QJsonArray{0.0, 0.0, 0.0, 120.0, 80.0, 18.0}));
    EXPECT_TRUE(out.value("messages").toArray().isEmpty());

    // Without a block in the file the given one stays: 300 x 200 x 25 mm, Z zero on top.
    y.withMaterial = false;
    const QString bare = y3dtest::WriteY3d(dir.path(), "bare.y3d", y);
    out = Json(kfxRunTool({"y3d-read", bare, "--block", "300,200,25"}));
    EXPECT_EQ(out.value("block").toObject(),
              (QJsonObject{{"inMM", true}, {"box", QJsonArray{0.0, 0.0, -25.0, 300.0, 200.0, 0.0}}, {"zOrigin", 0}}));
    // With neither a block in the file nor --block, the key is still printed, holding null. A
    // missing key would give an undefined value, for which isNull() is false.
    EXPECT_TRUE(Json(kfxRunTool({"y3d-read", bare})).value("block").isNull());
}

TEST(KfxY3dRead, FailsWithTheReadersMessages)
{
    QTemporaryDir dir;
    Y3d y;
    y.streamVersions[QStringLiteral("Finishing_0")] = 3;
    const QString path = y3dtest::WriteY3d(dir.path(), "newer.y3d", y);
    kfxToolRun r = kfxRunTool({"y3d-read", path});
    ASSERT_EQ(r.status, 1) << r.err.constData();
    QJsonObject out = Json(r);
    EXPECT_TRUE(out.value("failed").toBool());
    EXPECT_TRUE(out.value("header").isNull());
    // The toolpath read before the refused stream is still printed, while the header is null and
    // the units stay 0, so a failed read can leave part of the result filled.
    EXPECT_EQ(out.value("toolpaths").toArray().size(), 1); // "Roughing_0" came before
    EXPECT_EQ(out.value("unitsMM").toInt(), 0);
    const QJsonArray messages = out.value("messages").toArray();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.at(0).toString(),
              QStringLiteral("O ficheiro foi escrito por uma versão mais recente não suportada"));
    EXPECT_TRUE(messages.at(1).toString().endsWith(path + QStringLiteral("\r\n[1200]")));

    const QString text = dir.filePath("text.y3d");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("plain text");
    f.close();
    // The assignment inside the call keeps the run in r, so that the status checked next belongs
    // to the text file and not to the earlier run.
    out = Json(r = kfxRunTool({"y3d-read", text}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(out.value("messages").toArray().at(0).toString(),
              QStringLiteral("Falha de leitura ao abrir ficheiro\r\n\r\n") + text + QStringLiteral("\r\n[100]"));

    // Sizes that are not three finite numbers above zero are refused before anything is read.
    for (const char* bad : {"300,200", "300,200,0", "nan,1,1", "abc,1,1", "1e999,1,1", "300,200,-4"})
        EXPECT_EQ(kfxRunTool({"y3d-read", path, "--block", bad}).status, 2) << bad;
    // Status 2 stands for a command line that cannot be used, here a missing path or an unknown
    // option, and status 1 for a file that could not be read.
    EXPECT_EQ(kfxRunTool({"y3d-read"}).status, 2);
    EXPECT_EQ(kfxRunTool({"y3d-read", path, "--blocks"}).status, 2);
}

TEST(KfxY3dRead, JobImportTakesTheToolpathsOrKeepsTheJob)
{
    QTemporaryDir dir;
    const QString job = dir.filePath("job.krf");
    ASSERT_EQ(kfxRunTool({"job-new", job, "--size", "300,200,18"}).status, 0);
    const QString good = y3dtest::WriteY3d(dir.path(), "Painel_da_Porta.y3d", Y3d());
    const QString out = dir.filePath("with.krf");
    kfxToolRun r = kfxRunTool({"job-import", job, good, out});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    QJsonObject result = Json(r);
    EXPECT_TRUE(result.value("ok").toBool()) << r.out.constData();
    QStringList names;
    for (const QJsonValue& t : result.value("toolpaths").toArray())
        names << t.toObject().value("name").toString();
    // A name is built from the first 12 characters of the file's base name, " - " and one letter:
    // "Painel_da_Porta" is cut to "Painel_da_Po", and Roughing and CutOut give R and C.
    EXPECT_EQ(names, (QStringList{"Painel_da_Po - R", "Painel_da_Po - F", "Painel_da_Po - C"}));

    // A file whose machining set fails: nothing taken, no job written.
    Y3d bad;
    bad.sideLast = 2;
    const QString failed = dir.filePath("failed.krf");
    r = kfxRunTool({"job-import", job, y3dtest::WriteY3d(dir.path(), "bad.y3d", bad), failed});
    result = Json(r);
    EXPECT_FALSE(result.value("ok").toBool());
    EXPECT_TRUE(result.value("toolpaths").toArray().isEmpty());
    // The output path must not exist at all; an empty or partial job left there would count as a
    // failure too.
    EXPECT_FALSE(QFile::exists(failed));
}

} // namespace
