// kfxtool dxf-import, dxf-export and dwg-pool: the commands that make the drawing import, the export and the
// drawing kit's memory pool observable.

#include "geometry/vdContourFixture.h"
#include "tests/io/ioTestSupport.h"
#include "tests/support/kfxToolRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cfloat>

namespace {

// Checks three commands of the tool from the outside: a test writes its input into a temporary
// folder, runs the tool, and judges it by exit status, error text and the JSON on its standard
// output. Import results come back as contour fixtures, which are read again to count and inspect
// contours. Exports are judged by the printed summary and, once, by a separate DXF reader. The
// exit status is checked before the JSON where success is expected, because output that does not
// parse turns into an empty object here. One test starts the binary through a shell, since it
// needs a file size limit around the process.
QJsonObject Json(const kfxToolRun& r)
{
    return QJsonDocument::fromJson(r.out).object();
}

class KfxIo : public ::testing::Test
{
protected:
    // The local QFile closes on return, so the bytes are on disk before the tool is started with
    // the returned path. EXPECT is used because a gtest ASSERT can only stand in a function
    // returning void.
    QString Write(const char* name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // gtest builds a new fixture for each test, so every test begins with an empty folder that is
    // removed with the fixture. The file count in the cut-short export test relies on this.
    QTemporaryDir m_dir;
};

// Ends right after the circle, without ENDSEC and EOF. Used as it stands it is the damaged file; a
// test that wants a complete drawing must append the two end markers. The first line ends at 5,0,
// where the second begins, so the two can be joined.
const QByteArray kDrawing = "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n"
                            "  0\nLAYER\n  2\nCut\n 70\n0\n 62\n1\n  6\nCONTINUOUS\n"
                            "  0\nLAYER\n  2\nWhite\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n  0\nENDTAB\n  0\nENDSEC\n"
                            "  0\nSECTION\n  2\nENTITIES\n"
                            "  0\nLINE\n  8\nCut\n 10\n0\n 20\n0\n 11\n5\n 21\n0\n"
                            "  0\nLINE\n  8\nCut\n 10\n5\n 20\n0\n 11\n5\n 21\n5\n"
                            "  0\nCIRCLE\n  8\nWhite\n 10\n0\n 20\n0\n 40\n2\n";

TEST_F(KfxIo, DxfImportPrintsEveryLayerWithItsContours)
{
    const kfxToolRun r = kfxRunTool({QStringLiteral("dxf-import"),
                                     Write("d.dxf", kDrawing + "  0\nENDSEC\n  0\nEOF\n")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonArray layers = Json(r).value("layers").toArray();
    ASSERT_EQ(layers.size(), 2);
    EXPECT_EQ(layers[0].toObject().value("name").toString(), QStringLiteral("Cut"));
    EXPECT_EQ(layers[0].toObject().value("colour").toArray(), (QJsonArray{255, 0, 0}));
    // Colour index 7 of the layer White is expected as black, while index 1 of the layer Cut is
    // plain red.
    EXPECT_EQ(layers[1].toObject().value("colour").toArray(), (QJsonArray{0, 0, 0}));
    const auto cut = vdContourFixture::Read(layers[0].toObject().value("fixture").toString().toStdString());
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0]->Count(), 2);
    const auto white = vdContourFixture::Read(layers[1].toObject().value("fixture").toString().toStdString());
    ASSERT_EQ(white.size(), 1u);
    EXPECT_TRUE(white[0]->IsClosed());
    EXPECT_EQ(Json(r).value("reports").toArray().size(), 0);
}

TEST_F(KfxIo, DxfImportFailuresAndAuditedReports)
{
    // The same truncated file is imported twice: refused without --audited, accepted with it and
    // then listed in one report.
    const QString damaged = Write("damaged.dxf", kDrawing);
    kfxToolRun r = kfxRunTool({QStringLiteral("dxf-import"), damaged});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("No data was imported from the DXF / DWG file")) << r.err.constData();
    r = kfxRunTool({QStringLiteral("dxf-import"), damaged, QStringLiteral("--audited")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonArray reports = Json(r).value("reports").toArray();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].toObject().value("kind").toInt(), 1);
    EXPECT_EQ(reports[0].toObject().value("name").toString(), QStringLiteral("File damaged"));
    // The option only helps with a drawing that can be repaired. Text that is no drawing at all
    // still ends with status 2, and with a different message from the damaged file.
    r = kfxRunTool({QStringLiteral("dxf-import"), Write("x.dxf", "not a drawing\n"), QStringLiteral("--audited")});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("Failed to import data")) << r.err.constData();
}

TEST_F(KfxIo, DxfExportWritesTheJobAndSaysWhat)
{
    // In a raw string the \n stay as two characters, so the JSON parser is what turns them into
    // the line breaks of the fixtures. The layers differ on purpose: Cut is visible with one
    // selected and one unselected object, Off is hidden with a selected one.
    const QByteArray job = R"({"layers":[
        {"name":"Cut","colour":[255,0,0],"visible":true,"locked":false,"objects":[
            {"selected":true,"fixture":"contour open\n p 0 0 0\n a 20 0 0 -1\nend\n"},
            {"selected":false,"fixture":"contour closed\n p 0 5 0\n l 5 5 0\n l 5 9 0\nend\n"}]},
        {"name":"Off","colour":[0,0,255],"visible":false,"locked":false,"objects":[
            {"selected":true,"fixture":"contour open\n p 50 50 0\n l 60 50 0\nend\n"}]}]})";
    const QString jobPath = Write("job.json", job);
    const QString out = m_dir.filePath(QStringLiteral("out.dxf"));
    kfxToolRun r = kfxRunTool({QStringLiteral("dxf-export"), jobPath, out});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    QJsonObject o = Json(r);
    EXPECT_EQ(o.value("version").toString(), QStringLiteral("AC1009"));
    EXPECT_EQ(o.value("layers").toArray(), (QJsonArray{"Cut", "Off"}));
    // Without --selected the hidden layer is written too: two contours from Cut and one from Off.
    // The maximum of 60,50 also comes from the line on Off.
    EXPECT_EQ(o.value("polylines").toInt(), 3);
    EXPECT_EQ(o.value("extmin").toArray(), (QJsonArray{0.0, 0.0}));
    EXPECT_EQ(o.value("extmax").toArray(), (QJsonArray{60.0, 50.0}));
    bool ok = false;
    const QByteArray audit = iotest::Python({QStringLiteral("-m"), QStringLiteral("ezdxf"), QStringLiteral("audit"), out}, &ok);
    EXPECT_TRUE(audit.contains("No errors found.")) << audit.constData();

    r = kfxRunTool({QStringLiteral("dxf-export"), jobPath, out, QStringLiteral("--version"), QStringLiteral("ACAD2004"),
                    QStringLiteral("--selected"), QStringLiteral("--inch")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    o = Json(r);
    EXPECT_EQ(o.value("version").toString(), QStringLiteral("AC1018"));
    // With --selected the hidden layer drops out although its object is marked as selected, which
    // leaves only the arc of Cut.
    EXPECT_EQ(o.value("layers").toArray(), (QJsonArray{"Cut"}));
    EXPECT_EQ(o.value("polylines").toInt(), 1);
    EXPECT_EQ(o.value("extmin").toArray(), (QJsonArray{0.0, 0.0}));
    // Both ends of the arc lie at y 0, 20 apart, so 10 can only be the height of the half circle
    // between them. The number also shows that --inch does not scale the extent.
    EXPECT_EQ(o.value("extmax").toArray()[1].toDouble(), 10.0) << "the arc's extent counts";

    r = kfxRunTool({QStringLiteral("dxf-export"), Write("empty.json", R"({"layers":[]})"), out});
    ASSERT_EQ(r.status, 0);
    // Without contours nothing lowers the minimum, so it is printed as DBL_MAX, and the JSON text
    // has to carry that value without loss.
    EXPECT_EQ(Json(r).value("extmin").toArray(), (QJsonArray{DBL_MAX, DBL_MAX}));

    r = kfxRunTool({QStringLiteral("dxf-export"), jobPath, out, QStringLiteral("--dwg")});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("DWG")) << r.err.constData();
    r = kfxRunTool({QStringLiteral("dxf-export"), jobPath, out, QStringLiteral("--tol"), QStringLiteral("0")});
    EXPECT_EQ(r.status, 2);
}

TEST_F(KfxIo, AnExportCutShortLeavesTheOldFile)
{
    // 500 contours, far more than the 4000 bytes the tool may write under its file size limit
    QByteArray objects;
    // The comma goes in front of every object except the first, which keeps the array valid JSON.
    for (int i = 0; i < 500; ++i)
        objects += QByteArray(i ? "," : "") + R"({"selected":false,"fixture":"contour open\n p )" + QByteArray::number(i) +
                   R"( 0 0\n l 0 5 0\nend\n"})";
    const QString job = Write("big.json", R"({"layers":[{"name":"Cut","colour":[1,2,3],"objects":[)" + objects + "]}]}");
    const QString out = Write("kept.dxf", "old");
    QProcess p;
    // Ignoring XFSZ survives the exec, so a write beyond the limit fails with an error the tool
    // can handle instead of killing it. After bash -c the first extra argument is $0, here the
    // tool itself. The exec makes its exit code the one QProcess sees.
    p.start(QStringLiteral("/bin/bash"),
            {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; exec prlimit --fsize=4000 \"$0\" dxf-export \"$1\" \"$2\""),
             QStringLiteral(KFX_BINARY_DIR "/bin/kfxtool"), job, out});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2) << p.readAllStandardError().constData();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    // The two files are big.json and kept.dxf.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 2) << "no half-written file is left beside it";
}

TEST_F(KfxIo, DwgPoolFollowsItsClassesAndFreeLists)
{
    // Ten steps, indexed from 0 below. The expected headers follow the size divided by 16 and
    // rounded up: 1015 gives 64, 40 gives 3, 20 gives 2 and 8 gives 1. One byte more than 1015
    // gives -1 instead.
    const kfxToolRun r = kfxRunTool({"dwg-pool", "alloc", "a", "1015", "alloc", "b", "1016", "alloc", "c", "40",
                                     "realloc", "c", "20", "alloc", "d", "48", "free", "a", "free", "b", "free", "c",
                                     "free", "d", "alloc", "e", "8"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonArray steps = Json(r).value("steps").toArray();
    ASSERT_EQ(steps.size(), 10);
    auto step = [&](int i) { return steps[i].toObject(); };
    EXPECT_EQ(step(0).value("header").toInt(), 64);
    EXPECT_EQ(step(1).value("header").toInt(), -1);
    EXPECT_EQ(step(2).value("header").toInt(), 3);
    EXPECT_EQ(step(3).value("header").toInt(), 2);
    // Shrinking from 40 to 20 bytes copies the smaller of the two sizes. The live count stays at
    // 3, because the new block replaces the old one.
    EXPECT_EQ(step(3).value("copied").toInt(), 20);
    EXPECT_TRUE(step(3).value("intact").toBool());
    EXPECT_EQ(step(3).value("live").toInt(), 3);
    // 40 and 48 bytes round up to the same class, so d can take the slot that c left when it was
    // reallocated.
    EXPECT_EQ(step(4).value("address"), step(2).value("address")) << "the freed 48-byte slot comes back first";
    EXPECT_EQ(step(8).value("live").toInt(), 0);
    EXPECT_EQ(step(8).value("pool").toInt(), 1);
    EXPECT_EQ(step(9).value("pool").toInt(), 2) << "the last free ended the pool";
    EXPECT_EQ(step(9).value("header").toInt(), 1);
}

} // namespace
