// kfxtool ps-scan, ps-parse, ps-import, pipe, ps-fonts, job-open and job-import: the commands that make the
// PostScript import, the console pipe and the opening of vector files as jobs observable.

#include "geometry/vdContourFixture.h"
#include "tests/io/psTestSupport.h"
#include "tests/support/kfxToolRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using namespace pstest;

// Follows PostScript data through the tool's stages: scanning the header, parsing the intermediate
// page description, the full import, and opening or importing the file as a job. Inputs are
// written into a temporary folder, the answer is read as one JSON object, and contours are
// compared after reading their fixture text back. Two results have to be kept apart: the exit
// status, which is 2 for a wrong command line, and the outcome in the JSON, which can report a
// failure while the exit status is 0. Further tests cover the console pipe and the font search.
QJsonObject Json(const kfxToolRun& r)
{
    return QJsonDocument::fromJson(r.out).object();
}

class KfxPs : public ::testing::Test
{
protected:
    QString File(const char* name, const QByteArray& bytes) { return WriteFile(dir.filePath(name), bytes); }
    // Made anew for each test, so files and the include folder of one test cannot be seen by
    // another.
    QTemporaryDir dir;
};

TEST_F(KfxPs, PsScanPrintsTheHeadersProcSetsBoxAndLineEnding)
{
    // The PostScript text sits inside a DOS EPS wrapper, so the scan has to find the embedded part
    // before it can read any header.
    const kfxToolRun r = kfxRunTool(
        {QStringLiteral("ps-scan"),
         File("dos.eps", DosEps("%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 1 2 30 40\r\n"
                                "%%DocumentProcSets: Adobe_Illustrator_AI5 1.0\r\n%%EndComments\r\n"))});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonObject o = Json(r);
    EXPECT_TRUE(o.value("ok").toBool());
    // Only the name of the procedure set is reported; the version 1.0 after it is dropped.
    EXPECT_EQ(o.value("procsets").toArray(), (QJsonArray{"Adobe_Illustrator_AI5"}));
    EXPECT_EQ(o.value("pageBox").toArray(), (QJsonArray{1, 2, 30, 40}));
    EXPECT_EQ(o.value("lineEnding").toString(), QStringLiteral("\r\n"));

    // A file without a PostScript header is a result, not a usage error: ok is false and the page
    // box is null. Leaving out the file name, checked below, ends with status 2.
    const QJsonObject pdf = Json(kfxRunTool({QStringLiteral("ps-scan"), File("x.pdf", "%PDF-1.4\n%%%%EOF\n\n\n\n\n\n")}));
    EXPECT_FALSE(pdf.value("ok").toBool());
    EXPECT_TRUE(pdf.value("pageBox").isNull());
    EXPECT_EQ(kfxRunTool({QStringLiteral("ps-scan")}).status, 2);
}

TEST_F(KfxPs, PsParseReadsAHandWrittenDescription)
{
    const QByteArray description = "<Page Number=\"2\">\n<ExtraJobInfo PageSize=\"72,72\">\n<Stroke>\n"
                                   "<Path Type=\"Moveto\" Value=\"36,36\">\n<Path Type=\"Lineto\" Value=\"72,36\">\n"
                                   "</Stroke>\n";
    const kfxToolRun r = kfxRunTool({QStringLiteral("ps-parse"), File("d.txt", description), QStringLiteral("--inch")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonObject o = Json(r);
    EXPECT_TRUE(o.value("ok").toBool());
    // The description has one page element, numbered 2. The value is thus the page number and not
    // a count of elements, and the contour carries the same number as its tag.
    EXPECT_EQ(o.value("pages").toInt(), 2);
    EXPECT_EQ(o.value("pageBox").toArray(), (QJsonArray{0, 0, 72, 72}));
    EXPECT_EQ(o.value("messages").toArray(), QJsonArray());
    const auto contours = vdContourFixture::Read(o.value("contours").toString().toStdString());
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0]->GetTag(), 2);
    EXPECT_NEAR(contours[0]->StartPoint2D().x, 0, 1e-12); // moved onto the page box's corner, then inches
    // The path runs from 36 to 72 points. Once its start is moved to 0 the end lies at 36 points,
    // and 36 / 72 is 0.5 inch.
    EXPECT_NEAR(contours[0]->EndPoint2D().x, 0.5, 1e-12);

    // The same description is extended by a path type the parser does not know. Parsing then fails
    // with two messages, the first naming the cause.
    const QJsonObject bad = Json(kfxRunTool(
        {QStringLiteral("ps-parse"), File("bad.txt", description + "<Stroke>\n<Path Type=\"Spline\" Value=\"1,1\">\n")}));
    EXPECT_FALSE(bad.value("ok").toBool());
    ASSERT_EQ(bad.value("messages").toArray().size(), 2);
    EXPECT_TRUE(bad.value("messages").toArray()[0].toString().startsWith(QStringLiteral("Unknown move type\n")));
    EXPECT_FALSE(bad.value("contours").toString().isEmpty()); // what was read before stays
}

TEST_F(KfxPs, PsImportConvertsAFileWithItsIncludesAndLimit)
{
    kfxToolRun r = kfxRunTool({QStringLiteral("ps-import"), File("a.eps", kEps)});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    QJsonObject o = Json(r);
    EXPECT_EQ(o.value("status").toInt(), 0);
    EXPECT_EQ(o.value("pages").toInt(), 1);
    EXPECT_EQ(o.value("pageBox").toArray(), (QJsonArray{100, 200, 300, 400}));
    auto contours = vdContourFixture::Read(o.value("contours").toString().toStdString());
    ASSERT_EQ(contours.size(), 3u);
    EXPECT_EQ(contours[0]->GetTag(), 1);
    // Without --inch the result is in millimetres: 100 points times 25.4 / 72 are about 35.28.
    EXPECT_NEAR(contours[0]->StartPoint2D().x, 100 * 25.4 / 72, 0.001);

    // the include folder of the installation given
    QDir(dir.path()).mkpath(QStringLiteral("inst/Exec/PSInclude"));
    // The file user.eps calls dot without defining it, so a contour can only appear if Adobe_Dot
    // is resolved to this file below the folder given with --install.
    WriteFile(dir.filePath("inst/Exec/PSInclude/Dot.ps_inc"), "/dot { newpath 0 0 moveto 5 0 lineto stroke } def\n");
    r = kfxRunTool({QStringLiteral("ps-import"),
                    File("user.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%IncludeResource: procset Adobe_Dot\ndot showpage\n"),
                    QStringLiteral("--install"), dir.filePath("inst"), QStringLiteral("--inch")});
    o = Json(r);
    EXPECT_EQ(o.value("status").toInt(), 0) << r.out.constData();
    contours = vdContourFixture::Read(o.value("contours").toString().toStdString());
    ASSERT_EQ(contours.size(), 1u);
    // The line is 5 points long, about 0.069 inch. Comparing the difference of the two ends makes
    // the test independent of where the contour is placed.
    EXPECT_NEAR(contours[0]->EndPoint2D().x - contours[0]->StartPoint2D().x, 5.0 / 72, 1e-6);

    // a converter that does not end is stopped at the limit
    r = kfxRunTool({QStringLiteral("ps-import"), File("loop.ps", "%!PS\n{ } loop\n"), QStringLiteral("--time-limit"),
                    QStringLiteral("1")});
    // The tool itself ends normally. That the converter was stopped shows only as status 3 in the
    // JSON, together with a null page box and no contours.
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(Json(r).value("status").toInt(), 3);
    EXPECT_TRUE(Json(r).value("pageBox").isNull());
    EXPECT_EQ(Json(r).value("contours").toString(), QString());

    EXPECT_EQ(kfxRunTool({QStringLiteral("ps-import"), QStringLiteral("a.eps"), QStringLiteral("--time-limit"),
                          QStringLiteral("nan")})
                  .status,
              2);
}

TEST_F(KfxPs, PipeRunsAProgramWithItsFlagsAndInput)
{
    // One run of the pipe command: its arguments, the start code expected, the collected output,
    // and whether the program is reported as ended.
    struct Case
    {
        QStringList args;
        int start;
        QString output;
        bool ended;
    };
    // The first case joins two writes, and cat only ends once its input is closed. In the second,
    // "a b" must arrive as one argument, since printf would otherwise print just a. In the third,
    // the written text is itself run as a command after the given one, which yields one;two. In
    // the last the program does not exist, so start is 1 and nothing has ended.
    const std::vector<Case> cases = {
        {{QStringLiteral("--write"), QStringLiteral("ab"), QStringLiteral("--write"), QStringLiteral("c"),
          QStringLiteral("--"), QStringLiteral("cat")},
         0, QStringLiteral("abc"), true},
        {{QStringLiteral("--flags"), QStringLiteral("8"), QStringLiteral("--"), QStringLiteral("printf"),
          QStringLiteral("a b")},
         0, QStringLiteral("a b"), true},
        {{QStringLiteral("--flags"), QStringLiteral("4"), QStringLiteral("--write"), QStringLiteral("printf two\n"),
          QStringLiteral("--"), QStringLiteral("printf"), QStringLiteral("one;")},
         0, QStringLiteral("one;two"), true},
        {{QStringLiteral("--"), QStringLiteral("/no/such/program")}, 1, QString(), false},
    };
    for (const Case& c : cases) {
        // Names the arguments in a failure message, since all cases share the checks below.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const kfxToolRun r = kfxRunTool(QStringList{QStringLiteral("pipe")} + c.args);
        ASSERT_EQ(r.status, 0) << r.err.constData();
        const QJsonObject o = Json(r);
        EXPECT_EQ(o.value("start").toInt(), c.start);
        EXPECT_EQ(o.value("output").toString(), c.output);
        EXPECT_EQ(o.value("ended").toBool(), c.ended);
        // How many pieces the output arrives in depends on timing, so the test only asks for some
        // when there is output and none when there is not.
        EXPECT_EQ(o.value("pieces").toInt() > 0, !c.output.isEmpty());
    }
    // flag 2: every line begins with the pipe's prefix
    const QJsonObject o = Json(kfxRunTool({QStringLiteral("pipe"), QStringLiteral("--flags"), QStringLiteral("2"),
                                           QStringLiteral("--"), QStringLiteral("printf"), QStringLiteral("x\ny\n")}));
    const QStringList lines = o.value("output").toString().split(QLatin1Char('\n'));
    // Two lines that both end in a line break split into three parts. The last must be empty, so
    // no prefix may follow the final line break.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("PIPE ")) && lines[0].endsWith(QStringLiteral(": x")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(": y")));
    EXPECT_EQ(lines[2], QString());
    // The program has to come after a -- separator; without it the command line is refused.
    EXPECT_EQ(kfxRunTool({QStringLiteral("pipe"), QStringLiteral("cat")}).status, 2);
}

TEST_F(KfxPs, PsFontsFindsTheBaseFontsOfGhostscript)
{
    // The command needs no input file; its answer depends on the fonts of the machine running the
    // test.
    const kfxToolRun r = kfxRunTool({QStringLiteral("ps-fonts")});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(Json(r).value("missing").toDouble(), 0.0); // fonts-urw-base35 is installed
}

TEST_F(KfxPs, JobOpenAndJobImportTakeEpsFiles)
{
    const QString eps = File("Logo.eps", kEps);
    const QString job = dir.filePath("logo.krf");
    kfxToolRun r = kfxRunTool({QStringLiteral("job-open"), eps, job});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(Json(r).value("ok").toBool()) << r.out.constData();
    QJsonObject dump = Json(kfxRunTool({QStringLiteral("job-dump"), job}));
    ASSERT_TRUE(dump.value("ok").toBool());
    // The three objects match the three contours that the import test gets from the same EPS data.
    EXPECT_EQ(dump.value("layers").toArray().at(0).toObject().value("objects").toInt(), 3);

    // the job takes the file in once more, on a layer of the file's title
    const QString twice = dir.filePath("twice.krf");
    // The arguments are the existing job, the file to add and the job to write. The result goes to
    // a new path, so the dump reads the combined job.
    r = kfxRunTool({QStringLiteral("job-import"), job, eps, twice});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(Json(r).value("ok").toBool()) << r.out.constData();
    dump = Json(kfxRunTool({QStringLiteral("job-dump"), twice}));
    bool found = false;
    // The layer is searched by name, so the test does not depend on its position in the job. The
    // name ends in Logo, taken from Logo.eps.
    for (const QJsonValue& layer : dump.value("layers").toArray())
        if (layer.toObject().value("name").toString() == QStringLiteral("Importar - Logo")) {
            found = true;
            EXPECT_EQ(layer.toObject().value("objects").toInt(), 3);
        }
    EXPECT_TRUE(found) << QJsonDocument(dump.value("layers").toArray()).toJson().constData();

    // not PostScript: string 162, nothing written
    r = kfxRunTool({QStringLiteral("job-open"), File("bad.pdf", "no PDF"), dir.filePath("bad.krf")});
    // Refused content still ends with status 0, and the failure is told by ok and a message.
    // Status 2 is kept for the call below, which lacks the output path.
    ASSERT_EQ(r.status, 0);
    EXPECT_FALSE(Json(r).value("ok").toBool());
    EXPECT_TRUE(Json(r).value("messages").toArray().at(0).toObject().value("text").toString().contains(
        QStringLiteral("EPS/AI/PDF")));
    EXPECT_FALSE(QFile::exists(dir.filePath("bad.krf")));
    EXPECT_EQ(kfxRunTool({QStringLiteral("job-open"), eps}).status, 2);
}

} // namespace
