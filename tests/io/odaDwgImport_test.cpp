// DWG import through LibreDWG's WebAssembly build under Node.js: each DWG fixture (made from the DXF beside it)
// comes in as its DXF does, and what is missing or goes wrong around the outside process fails the read with a
// message that names it.

#include "io/OdGiConveyorGeometryDumper.h"
#include "io/odaDwgProcess.h"
#include "platform/dwg/odaDwgJson.h"
#include "util/utMessageBox.h"
#include "tests/io/ioTestSupport.h"
#include "util/utColour.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace iotest;

namespace {

// Checks the DWG path at two levels. The DwgImport tests read whole drawings through the outside
// process, compare the layers with those of the matching DXF, and provoke failures by changing
// limits, the script path or PATH. The DwgLines tests feed text straight to odaReadDwgJson, so
// they need neither Node.js nor the package. Import() gathers the outcome of a read into plain
// values, which outlive the reader and the layer manager.
QString Fixture(const char* name)
{
    return QStringLiteral(KFX_TEST_DATA "/dwg/") + QString::fromLatin1(name);
}

struct Imported
{
    bool ok = false;
    QString error;
    std::vector<Layer> layers;
    QList<odaAuditReport> reports;
};

Imported Import(const QString& path)
{
    Imported result;
    odaOpenDwgReader reader;
    vcCadLayerManager target;
    result.ok = reader.ReadDrawing(path, &target, false);
    result.error = reader.LastError();
    // The layers are described whether or not the read succeeded, and before the target goes out
    // of scope.
    result.layers = Describe(target);
    result.reports = reader.Reports();
    return result;
}

// Compares in order: contour i with contour i and span k with span k. A closed outline that starts
// at another vertex, or runs the other way, counts as different even when its shape is the same.
// The tolerance applies to the coordinates and to the bulge alike.
bool SameContours(const Layer& a, const Layer& b, double tol)
{
    // Equal counts are needed before the loop, since it indexes b with a's positions; the span
    // counts are checked in the same way below.
    if (a.contours.size() != b.contours.size())
        return false;
    for (size_t i = 0; i < a.contours.size(); ++i) {
        const Contour &x = a.contours[i], &y = b.contours[i];
        if (x.closed != y.closed || x.spans.size() != y.spans.size())
            return false;
        for (size_t k = 0; k < x.spans.size(); ++k) {
            const Span &s = x.spans[k], &t = y.spans[k];
            if (s.arc != t.arc || std::fabs(s.x0 - t.x0) > tol || std::fabs(s.y0 - t.y0) > tol ||
                std::fabs(s.x1 - t.x1) > tol || std::fabs(s.y1 - t.y1) > tol || std::fabs(s.bulge - t.bulge) > tol)
                return false;
        }
    }
    return true;
}

class DwgImport : public ::testing::Test
{
protected:
    // GTEST_SKIP in SetUp keeps the test body from running, so on a machine without the installed
    // script these tests show as skipped and not as failed.
    void SetUp() override
    {
        if (odaDwgProcess::ScriptPath().isEmpty())
            GTEST_SKIP() << "the DWG script and LibreDWG's WebAssembly build are not installed (scripts/setup)";
    }
};

TEST_F(DwgImport, EachFixtureComesInAsItsDxf)
{
    for (const char* name : {"basic", "blocks", "curves"}) {
        SCOPED_TRACE(name);
        const Imported dwg = Import(Fixture(name) + ".dwg");
        ASSERT_TRUE(dwg.ok) << dwg.error.toStdString();
        const Imported dxf = Import(Fixture(name) + ".dxf");
        ASSERT_TRUE(dxf.ok);
        int contours = 0;
        for (const Layer& l : dxf.layers) {
            const Layer* other = Find(dwg.layers, l.name);
            ASSERT_TRUE(other) << l.name.toStdString();
            EXPECT_EQ(other->colour, l.colour) << l.name.toStdString();
            EXPECT_TRUE(SameContours(l, *other, 1e-6)) << l.name.toStdString();
            contours += int(l.contours.size());
        }
        // Two empty drawings would pass the loop above without a single comparison, so at least
        // one contour is required.
        EXPECT_GT(contours, 0);
    }
}

TEST_F(DwgImport, BasicDrawingHasItsLayersChainsAndClosedPolyline)
{
    const Imported dwg = Import(Fixture("basic.dwg"));
    ASSERT_TRUE(dwg.ok) << dwg.error.toStdString();
    const Layer* cut = Find(dwg.layers, QStringLiteral("Cut"));
    const Layer* engrave = Find(dwg.layers, QStringLiteral("Engrave"));
    ASSERT_TRUE(cut && engrave);
    EXPECT_EQ(cut->colour, RGB(255, 0, 0));
    EXPECT_EQ(engrave->colour, RGB(0, 0, 255));
    ASSERT_EQ(cut->contours.size(), 1u) << "the lines and the arc chain into one outline";
    EXPECT_TRUE(cut->contours[0].closed);
    EXPECT_EQ(cut->contours[0].spans.size(), 4u);
    ASSERT_EQ(engrave->contours.size(), 2u);
    // the lightweight polyline is closed by DWG's bit 512, with the closing segment's bulge
    bool polyline = false;
    for (const Contour& c : engrave->contours) {
        // The polyline is picked out by its first x, which must be exactly 120.0. The flag makes
        // the test fail if no contour matches, as the checks in the loop would then not run.
        if (c.spans.empty() || c.spans[0].x0 != 120.0)
            continue;
        polyline = true;
        EXPECT_TRUE(c.closed);
        ASSERT_EQ(c.spans.size(), 4u);
        // Span 3 is the closing segment, from the last vertex back to the first at x = 120. A
        // bulge is the tangent of a quarter of the sweep, so -0.25 is a clockwise arc of about 56
        // degrees.
        EXPECT_DOUBLE_EQ(c.spans[3].bulge, -0.25);
        EXPECT_DOUBLE_EQ(c.spans[3].x1, 120.0);
    }
    EXPECT_TRUE(polyline);
}

TEST_F(DwgImport, FailuresNameWhatIsMissingOrWrong)
{
    QTemporaryDir dir;
    // a DWG file cut short
    QFile source(Fixture("basic.dwg"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString cut = dir.filePath(QStringLiteral("cut.dwg"));
    QFile target(cut);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write(source.read(3000));
    // Closing writes out the buffered bytes, so the importer sees the full 3000 and not a shorter
    // file.
    target.close();
    Imported broken = Import(cut);
    EXPECT_FALSE(broken.ok);
    EXPECT_TRUE(broken.error.contains(QLatin1String("not a readable DWG file"))) << broken.error.toStdString();

    odaDrawing drawing;
    odaOpenDwgReader host;
    odaDwgProcess limited;
    // The process object is driven directly here, since Import() gives no way to set its limits. A
    // cap of 100 is passed by the fixture's output, and the time limit of one millisecond further
    // down ends before Node.js can answer.
    limited.outputCap = 100;
    EXPECT_FALSE(limited.Read(Fixture("basic.dwg"), drawing, host));
    EXPECT_TRUE(limited.LastError().contains(QLatin1String("MB of data"))) << limited.LastError().toStdString();
    odaDwgProcess hurried;
    hurried.timeLimitMs = 1;
    EXPECT_FALSE(hurried.Read(Fixture("basic.dwg"), drawing, host));
    EXPECT_TRUE(hurried.LastError().contains(QLatin1String("took longer"))) << hurried.LastError().toStdString();

    // a script without the package beside it
    const QString lonely = dir.filePath(QStringLiteral("dwg-entities.mjs"));
    ASSERT_TRUE(QFile::copy(odaDwgProcess::ScriptPath(), lonely));
    odaDwgProcess::SetScriptPath(lonely);
    broken = Import(Fixture("basic.dwg"));
    // The override is static and would stay for later reads, so it is cleared straight after the
    // import; the PATH case below needs the installed script to be in use again.
    odaDwgProcess::SetScriptPath(QString());
    EXPECT_FALSE(broken.ok);
    EXPECT_TRUE(broken.error.contains(QLatin1String("@mlightcad/libredwg-web"))) << broken.error.toStdString();

    // no node on the path
    const QByteArray path = qgetenv("PATH");
    // The temporary directory holds no node program, so the process cannot start. PATH belongs to
    // the whole test process and is put back before the result is checked.
    qputenv("PATH", dir.path().toUtf8());
    broken = Import(Fixture("basic.dwg"));
    qputenv("PATH", path);
    EXPECT_FALSE(broken.ok);
    EXPECT_TRUE(broken.error.contains(QLatin1String("Node.js"))) << broken.error.toStdString();
}

} // namespace

namespace {

// The script's lines mapped without Node.js: DWG's own conventions and what cannot be mapped.
TEST(DwgLines, MapDwgConventionsAndReportTheRest)
{
    // One JSON object to a line. The two polylines differ in their flag, 512 against 1, and the
    // first also has a zero extrusion direction, which must not cost the entity. The last three
    // lines cannot become contours and must each show up in the reports.
    const char* lines =
        R"({"kind":"layer","name":"L","colorIndex":1})" "\n"
        R"({"kind":"entity","owner":"","type":"LWPOLYLINE","layer":"L","flag":512,"extrusionDirection":{"x":0,"y":0,"z":0},)"
        R"("vertices":[{"x":0,"y":0,"bulge":0},{"x":10,"y":0,"bulge":0},{"x":10,"y":10,"bulge":0}]})" "\n"
        R"({"kind":"entity","owner":"","type":"LWPOLYLINE","layer":"L","flag":1,)"
        R"("vertices":[{"x":20,"y":0,"bulge":0},{"x":30,"y":0,"bulge":0},{"x":30,"y":10,"bulge":0}]})" "\n"
        R"({"kind":"entity","owner":"","type":"ARC","layer":"L","center":{"x":0,"y":50},"radius":5,"startAngle":0,)"
        R"("endAngle":1.5707963267948966,"extrusionDirection":{"x":0,"y":0,"z":1}})" "\n"
        R"({"kind":"entity","owner":"","type":"WIPEOUT","layer":"L"})" "\n"
        R"({"kind":"entity","owner":"","type":"MLINE","layer":"L"})" "\n"
        "this is not JSON\n";
    odaOpenDwgReader host;
    std::string error;
    odaDrawing none;
    // Input without one readable line fails with an error text, whereas a single bad line among
    // good ones, as at the end of the sample, is only reported.
    EXPECT_FALSE(odaReadDwgJson("garbage\n", none, host, &error));
    EXPECT_FALSE(error.empty());

    vcCadLayerManager layers;
    {
        // The scope destroys the sink before the layers are described, so the checks below see
        // them as they are after its destructor has run.
        odaOpenDwgReader reader;
        odaDrawing d;
        ASSERT_TRUE(odaReadDwgJson(lines, d, reader));
        auto* layer = new vcCadLayer(QStringLiteral("L"));
        layers.AddLayer(layer, -1);
        OdGiConveyorGeometryDumper sink(&layers, 0.001);
        odaDrawDrawing(d, reader, sink, 0.001);
        int ignored = 0, unmapped = 0, unreadable = 0;
        // Each comparison adds 0 or 1. Kind 0 goes with an entity left out on purpose and kind 1
        // with something that could not be taken in.
        for (const odaAuditReport& r : reader.Reports()) {
            ignored += r.kind == 0 && r.name == QLatin1String("WIPEOUT ignored");
            unmapped += r.kind == 1 && r.value == QLatin1String("MLINE");
            unreadable += r.kind == 1 && r.name.contains(QLatin1String("Unreadable lines"));
        }
        EXPECT_EQ(ignored + unmapped + unreadable, 3);
    }
    const std::vector<Layer> described = Describe(layers);
    ASSERT_EQ(described.size(), 1u);
    ASSERT_EQ(described[0].contours.size(), 3u);
    EXPECT_TRUE(described[0].contours[0].closed) << "bit 512 closes a DWG polyline";
    EXPECT_EQ(described[0].contours[0].spans.size(), 3u);
    EXPECT_FALSE(described[0].contours[1].closed) << "bit 1 does not";
    EXPECT_EQ(described[0].contours[1].spans.size(), 2u);
    const Span& arc = described[0].contours[2].spans[0];
    EXPECT_TRUE(arc.arc);
    // Centre (0, 50), radius 5, from 0 to pi/2: the arc starts at (5, 50) and ends at (0, 55). Its
    // bulge is tan(sweep / 4) = tan(pi / 8), about 0.414; an end angle read as degrees would give
    // a bulge close to zero.
    EXPECT_NEAR(arc.x0, 5, 1e-12);
    EXPECT_NEAR(arc.y1, 55, 1e-12);
    EXPECT_NEAR(arc.bulge, std::tan(3.14159265358979323846 / 8), 1e-12) << "angles in radians";
}

TEST(DwgLines, AWarningAnsweredNoEndsTheRead)
{
    const char* lines = R"({"kind":"warning","code":64})" "\n" R"({"kind":"layer","name":"L","colorIndex":1})" "\n";
    utRecordingMessageSink sink;
    utSetMessageSink(&sink);
    for (const int answer : {IDNO, IDYES}) {
        // The recorded messages are cleared on each pass, so the count of one below holds for the
        // second answer as well as for the first.
        sink.messages.clear();
        sink.answers = {answer};
        odaOpenDwgReader host;
        odaDrawing drawing;
        EXPECT_EQ(odaReadDwgJson(lines, drawing, host), answer == IDYES);
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].caption, QStringLiteral("Warning!"));
        EXPECT_TRUE(sink.messages[0].text.endsWith(QLatin1String("\n\nDo you want to continue processing the file ?")));
        EXPECT_EQ(sink.messages[0].flags & MB_TYPEMASK, unsigned(MB_YESNO));
    }
    // The sink is a local object, so it is detached before it goes out of scope; a later message
    // would otherwise reach a destroyed object.
    utSetMessageSink(nullptr);
}

} // namespace
