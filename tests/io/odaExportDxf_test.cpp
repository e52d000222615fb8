// DXF export: every file written is audited by ezdxf and read back with it; the versions, header values,
// layer records and polylines are compared with the job.

#include "io/odaExportDxf.h"
#include "geometry/vdContourFixture.h"
#include "tests/io/ioTestSupport.h"
#include "util/utColour.h"
#include "util/utMessageSink.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace iotest;

namespace {

// One fixture text and the selection state for what it holds. The flag goes to every contour read
// from the text, so a fixture with several contours gives several objects with the same state.
struct ObjectSpec
{
    const char* fixture;
    bool selected;
};

// A job layer with its objects, one contour object per fixture contour.
vcCadLayer* AddLayer(vcCadLayerManager& layers, const QString& name, COLORREF colour,
                     std::initializer_list<ObjectSpec> objects, bool visible = true, bool locked = false)
{
    auto* layer = new vcCadLayer(name);
    layer->SetColour(colour);
    layers.AddLayer(layer, -1);
    for (const ObjectSpec& o : objects) {
        for (auto& c : vdContourFixture::Read(o.fixture)) {
            // release() gives up the reader's hold on the contour, so the new vcCadContour takes
            // the raw pointer and the fixture's holder no longer deletes it.
            auto* object = new vcCadContour(c.release());
            object->SetFlag(vcCadObject::kStateSelected, o.selected);
            layer->AddObject(object, false);
        }
    }
    layer->SetVisible(visible);
    layer->SetLocked(locked);
    return layer;
}

// The fixtures start at different points, (0,0), (20,0), (40,0) and (0,20), because
// PolylineStartingAt tells polylines apart by their first vertex. A new fixture needs a start
// point of its own.
const char* const kOpenTwoLines = "contour open\n p 0 0 0\n l 10 0 0\n l 10 5 0\nend\n";
const char* const kTriangle = "contour closed\n p 20 0 0\n l 30 0 0\n l 25 8 0\n l 20 0 0\nend\n";
// The last number of the arc is its bulge. A bulge of 1 is a half circle, here about (50,0) with
// radius 10, running counter-clockwise from (40,0) to (60,0) and so down through (50,-10).
const char* const kHalfCircle = "contour open\n p 40 0 0\n a 60 0 0 1\nend\n";
const char* const kBezier = "contour open\n p 0 20 0\n b 0 30 10 30 10 20 0\nend\n";

// Every test starts from a fresh job of four layers in a temporary folder. ExportAndCheck writes
// the job to a new file, runs the Python checker on it and returns the checker's JSON for the test
// to compare. m_last keeps the path for tests that also look at the raw bytes or import the file
// again.
class DxfExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cut mixes selected and unselected contours, and Café has nothing selected. Hidden and
        // Locked do hold a selected contour, so only the layer's state can keep them out of a
        // selection export. The whole job holds 3 + 1 + 1 + 1 = 6 contours, a number the version
        // test relies on.
        AddLayer(m_job, QStringLiteral("Cut"), RGB(255, 0, 0), {{kOpenTwoLines, true}, {kTriangle, false}, {kHalfCircle, true}});
        AddLayer(m_job, QStringLiteral("Café"), RGB(10, 20, 30), {{kBezier, false}});
        AddLayer(m_job, QStringLiteral("Hidden"), RGB(0, 0, 255), {{kTriangle, true}}, false);
        AddLayer(m_job, QStringLiteral("Locked"), RGB(0, 255, 0), {{kTriangle, true}}, true, true);
    }

    QString Out(const QString& name) const { return m_dir.filePath(name); }

    // Exports and reads the file back; asserts the audit found nothing.
    QJsonObject ExportAndCheck(const QString& version, bool selected = false, bool inch = false,
                               odaExportSummary* summary = nullptr, const vcCadLayerManager* job = nullptr)
    {
        // The counter gives each export in a test its own file, so a loop over versions never
        // reads back the result of an earlier pass.
        const QString path = Out(QStringLiteral("out-%1.dxf").arg(++m_count));
        QString message;
        odaExportSummary local;
        // EXPECT is used throughout because the ASSERT macros need a function returning void.
        // After a failure the function therefore goes on and may return an empty object, which
        // callers see as missing values.
        EXPECT_TRUE(odaExportDxf(path, 0.005, version, false, selected, job ? job : &m_job, inch,
                                 summary ? summary : &local, &message))
            << message.toStdString();
        bool ok = false;
        QByteArray errors;
        const QByteArray out = Python({QStringLiteral(KFX_SOURCE_DIR "/tests/io/dxf_check.py"), path}, &ok, &errors);
        EXPECT_TRUE(ok) << errors.constData();
        const QJsonObject check = QJsonDocument::fromJson(out).object();
        // This also catches a checker that printed no usable JSON: the object is then empty, the
        // audit text is an empty string and the phrase is not found.
        EXPECT_TRUE(check.value("audit").toString().contains(QLatin1String("No errors found.")))
            << version.toStdString() << ": " << check.value("audit").toString().toStdString();
        EXPECT_EQ(check.value("fixes").toArray(), QJsonArray())
            << version.toStdString() << ": " << QJsonDocument(check.value("fixes").toArray()).toJson().toStdString();
        m_last = path;
        return check;
    }

    // Returns the first polyline whose first vertex matches, or an empty object, which reads as
    // not closed and without points. The triangle is in three layers, so a search for (20,0) gives
    // whichever copy the checker lists first.
    static QJsonObject PolylineStartingAt(const QJsonObject& check, double x, double y)
    {
        for (const QJsonValue& v : check.value("polylines").toArray()) {
            const QJsonArray pts = v.toObject().value("points").toArray();
            if (!pts.isEmpty() && std::fabs(pts[0].toArray()[0].toDouble() - x) < 1e-12 &&
                std::fabs(pts[0].toArray()[1].toDouble() - y) < 1e-12)
                return v.toObject();
        }
        return {};
    }

    QTemporaryDir m_dir;
    vcCadLayerManager m_job;
    QString m_last;
    int m_count = 0;
};

TEST_F(DxfExport, VersionTextsChooseTheFormat)
{
    struct Case
    {
        const char* text;
        const char* code;
        const char* entity;
        bool measurement;
    };
    // The last two rows fix the fallback: a known text in lower case and an unlisted version both
    // give the Release 12 format. The measurement column says whether the checker reports a number
    // for it at all, not which one.
    const Case cases[] = {
        {"ACAD12", "AC1009", "POLYLINE", false},     {"ACAD13", "AC1012", "LWPOLYLINE", true},
        {"ACAD14", "AC1014", "LWPOLYLINE", true},    {"ACAD2000", "AC1015", "LWPOLYLINE", true},
        {"ACAD2004", "AC1018", "LWPOLYLINE", true},  {"ACAD2007", "AC1021", "LWPOLYLINE", true},
        {"acad2000", "AC1009", "POLYLINE", false},   {"ACAD2010", "AC1009", "POLYLINE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        odaExportSummary summary;
        const QJsonObject check = ExportAndCheck(QString::fromLatin1(c.text), false, false, &summary);
        EXPECT_EQ(summary.versionCode, QLatin1String(c.code));
        QFile f(m_last);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file is opened without text mode, so these comparisons also require plain line feeds
        // as line ends.
        EXPECT_TRUE(bytes.contains(QByteArray("$ACADVER\n1\n") + c.code + "\n"));
        EXPECT_TRUE(bytes.startsWith("999\nFile was created by Korvane Software\n"));
        EXPECT_EQ(check.value("measurement").isDouble(), c.measurement);
        const QJsonArray polylines = check.value("polylines").toArray();
        // Without selection-only, hidden and locked layers are written too, so all six contours of
        // the job are expected.
        ASSERT_EQ(polylines.size(), 6);
        EXPECT_EQ(summary.polylines, 6);
        for (const QJsonValue& p : polylines)
            EXPECT_EQ(p.toObject().value("type").toString(), QLatin1String(c.entity));
        EXPECT_EQ(check.value("linetypes").toObject().value("Continuous2").toString(), QLatin1String("Solid Line"));
        // layer records with their colours: indexed in Release 12, true colours from 2004
        bool cut = false;
        for (const QJsonValue& v : check.value("layers").toArray()) {
            const QJsonObject l = v.toObject();
            if (l.value("name").toString() != QLatin1String("Cut"))
                continue;
            // The flag is needed because the loop checks nothing when no layer is called Cut.
            cut = true;
            EXPECT_EQ(l.value("aci").toInt(), 1);
            EXPECT_EQ(l.value("linetype").toString().toUpper(), QLatin1String("CONTINUOUS"));
            // Comparing as text orders the codes correctly because they share the prefix and the
            // length: AC1021 is at or above AC1018, AC1015 is below it.
            if (QLatin1String(c.code) >= QLatin1String("AC1018"))
                EXPECT_EQ(l.value("rgb").toArray(), (QJsonArray{255, 0, 0}));
        }
        EXPECT_TRUE(cut);
    }
}

TEST_F(DxfExport, ContoursBecomePolylinesWithBulges)
{
    // One version for each entity type, POLYLINE and LWPOLYLINE.
    for (const char* version : {"ACAD12", "ACAD2000"}) {
        SCOPED_TRACE(version);
        const QJsonObject check = ExportAndCheck(QString::fromLatin1(version));
        const QJsonObject open = PolylineStartingAt(check, 0, 0);
        EXPECT_FALSE(open.value("closed").toBool());
        EXPECT_EQ(open.value("points").toArray().size(), 3);
        EXPECT_EQ(open.value("layer").toString(), QLatin1String("Cut"));
        const QJsonObject closed = PolylineStartingAt(check, 20, 0);
        EXPECT_TRUE(closed.value("closed").toBool());
        // The fixture lists four points, the last equal to the first. The export drops the
        // repeated one and lets the closed flag supply the last side.
        EXPECT_EQ(closed.value("points").toArray().size(), 3);
        const QJsonArray half = PolylineStartingAt(check, 40, 0).value("points").toArray();
        ASSERT_EQ(half.size(), 2);
        // The third number of a point is the bulge of the span that starts there, so the arc's
        // bulge sits on its first vertex. Only the size is checked here; the import test below
        // also checks the sign.
        EXPECT_EQ(std::fabs(half[0].toArray()[2].toDouble()), 1.0);
        EXPECT_EQ(half[1].toArray()[0].toDouble(), 60.0);
        // the Bezier span as line segments within the tolerance of the curve
        const QJsonArray bezier = PolylineStartingAt(check, 0, 20).value("points").toArray();
        EXPECT_GT(bezier.size(), 4);
        for (const QJsonValue& p : bezier) {
            EXPECT_EQ(p.toArray()[2].toDouble(), 0.0);
            EXPECT_LE(p.toArray()[1].toDouble(), 27.5 + 1e-9); // the curve's highest point: 20 + 0.75 * 10
        }
        EXPECT_NEAR(bezier.last().toArray()[0].toDouble(), 10.0, 1e-12);
        // the box of the written contours, the half circle's arc included
        EXPECT_EQ(check.value("extmin").toArray(), (QJsonArray{0.0, -10.0}));
        EXPECT_EQ(check.value("extmax").toArray()[0].toDouble(), 60.0);
        // The top must match the true height of the curve to 1e-9, far closer than the flattening
        // tolerance of 0.005.
        EXPECT_NEAR(check.value("extmax").toArray()[1].toDouble(), 27.5, 1e-9);
    }
}

TEST_F(DxfExport, OurImportReadsTheExportBack)
{
    for (const char* version : {"ACAD12", "ACAD2000", "ACAD2007"}) {
        SCOPED_TRACE(version);
        ExportAndCheck(QString::fromLatin1(version));
        // A new target for each version keeps layers of an earlier pass out of the counts.
        odaOpenDwgReader reader;
        vcCadLayerManager target;
        ASSERT_TRUE(reader.ReadDrawing(m_last, &target, false));
        const std::vector<Layer> layers = Describe(target);
        const Layer* cut = Find(layers, QStringLiteral("Cut"));
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->colour, RGB(255, 0, 0));
        ASSERT_EQ(cut->contours.size(), 3u);
        EXPECT_EQ(cut->contours[0].spans.size(), 2u);
        EXPECT_FALSE(cut->contours[0].closed);
        EXPECT_TRUE(cut->contours[1].closed);
        ASSERT_EQ(cut->contours[2].spans.size(), 1u);
        EXPECT_DOUBLE_EQ(cut->contours[2].spans[0].bulge, 1.0);
        EXPECT_TRUE(Find(layers, QString::fromUtf8("Café")));
    }
}

TEST_F(DxfExport, HeaderHoldsUnitsAndTheFixedCreationDate)
{
    const QDateTime created(QDate(2009, 3, 19), QTime(12, 0), Qt::LocalTime);
    // 2440587.5 is the Julian date of the Unix epoch and 86400000 the milliseconds in a day. The
    // UTC value depends on the time zone of the machine, so it is computed: one hour ahead of UTC
    // gives about 2454909.95833, while the local value stays 2454910.0.
    const double julianUtc = 2440587.5 + double(created.toMSecsSinceEpoch()) / 86400000.0;
    for (const bool inch : {false, true}) {
        const QJsonObject check = ExportAndCheck(QStringLiteral("ACAD2000"), false, inch);
        EXPECT_EQ(check.value("measurement").toInt(), inch ? 0 : 1);
        EXPECT_DOUBLE_EQ(check.value("tdcreate").toDouble(), 2454910.0); // local noon of 19 March 2009
        EXPECT_NEAR(check.value("tducreate").toDouble(), julianUtc, 1e-9);
    }
}

TEST_F(DxfExport, SelectionOnlySkipsHiddenAndLockedLayersAndLayersWithoutSelection)
{
    odaExportSummary summary;
    const QJsonObject check = ExportAndCheck(QStringLiteral("ACAD2000"), true, false, &summary);
    EXPECT_EQ(summary.layers, QStringList{QStringLiteral("Cut")});
    // Of Cut's three contours the triangle is not selected, which leaves the open lines and the
    // half circle.
    EXPECT_EQ(check.value("polylines").toArray().size(), 2);
    QStringList names;
    for (const QJsonValue& v : check.value("layers").toArray())
        names << v.toObject().value("name").toString();
    EXPECT_FALSE(names.contains(QStringLiteral("Hidden")));
    EXPECT_FALSE(names.contains(QStringLiteral("Locked")));
    EXPECT_FALSE(names.contains(QString::fromUtf8("Café")));

    // The same job without the selection switch shows that hidden and locked layers are left out
    // only in selection mode.
    odaExportSummary all;
    ExportAndCheck(QStringLiteral("ACAD2000"), false, false, &all);
    EXPECT_EQ(all.layers.size(), 4);
}

TEST_F(DxfExport, NothingToWriteGivesTheEmptyBox)
{
    vcCadLayerManager empty;
    AddLayer(empty, QStringLiteral("Nothing"), RGB(1, 2, 3), {});
    for (const char* version : {"ACAD12", "ACAD2000", "ACAD2007"}) {
        SCOPED_TRACE(version);
        odaExportSummary summary;
        const QJsonObject check = ExportAndCheck(QString::fromLatin1(version), false, false, &summary, &empty);
        EXPECT_EQ(check.value("polylines").toArray().size(), 0);
        // Both corners hold DBL_MAX, the maximum included. The comparison is exact, so the number
        // has to survive being written as text and read back without losing a digit.
        EXPECT_EQ(check.value("extmin").toArray(), (QJsonArray{DBL_MAX, DBL_MAX}));
        EXPECT_EQ(check.value("extmax").toArray(), (QJsonArray{DBL_MAX, DBL_MAX}));
        EXPECT_EQ(summary.extMin[0], DBL_MAX);
    }
}

TEST_F(DxfExport, NamesInTheVersionsCodePage)
{
    // The é is the single byte E9 in the 2004 file and the UTF-8 pair C3 A9 in the 2007 file.
    for (const auto& [version, bytes] : {std::pair{"ACAD2004", QByteArray("Caf\xE9")},
                                         std::pair{"ACAD2007", QByteArray("Caf\xC3\xA9")}}) {
        SCOPED_TRACE(version);
        const QJsonObject check = ExportAndCheck(QString::fromLatin1(version));
        QFile f(m_last);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The line feeds on both sides make the name a whole value line, so a longer text
        // containing it does not count.
        EXPECT_TRUE(f.readAll().contains("\n" + bytes + "\n"));
        bool found = false;
        for (const QJsonValue& v : check.value("layers").toArray())
            found |= v.toObject().value("name").toString() == QString::fromUtf8("Café");
        EXPECT_TRUE(found);
    }
}

TEST_F(DxfExport, RefusalsWriteNothingAndFailuresKeepTheOldFile)
{
    const QString path = Out(QStringLiteral("kept.dxf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Known content, so that any refused call that touched the file would show up below.
    f.write("old");
    f.close();
    QString message;
    utRecordingMessageSink sink;
    utSetMessageSink(&sink);
    // An empty path, an empty version, a zero or negative tolerance and a missing job are refused
    // in turn. The count of one message after the DWG call proves that these five sent nothing to
    // the sink.
    EXPECT_FALSE(odaExportDxf(QString(), 0.005, QStringLiteral("ACAD12"), false, false, &m_job));
    EXPECT_FALSE(odaExportDxf(path, 0.005, QString(), false, false, &m_job));
    EXPECT_FALSE(odaExportDxf(path, 0.0, QStringLiteral("ACAD12"), false, false, &m_job));
    EXPECT_FALSE(odaExportDxf(path, -1.0, QStringLiteral("ACAD12"), false, false, &m_job));
    EXPECT_FALSE(odaExportDxf(path, 0.005, QStringLiteral("ACAD12"), false, false, nullptr));
    // The fourth argument asks for DWG. This refusal gives the same text to the sink and to the
    // caller's message.
    EXPECT_FALSE(odaExportDxf(path, 0.005, QStringLiteral("ACAD2000"), true, false, &m_job, false, nullptr, &message));
    EXPECT_TRUE(message.contains(QLatin1String("DWG")));
    ASSERT_EQ(sink.messages.size(), 1u) << "argument errors say nothing; the refusal of DWG is shown";
    EXPECT_TRUE(sink.messages[0].plain);
    EXPECT_EQ(sink.messages[0].text, message);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    f.close();
    // Cleared so that the next check cannot pass on the text of the DWG refusal.
    message.clear();
    // The parent folder does not exist, so the arguments are valid and it is the writing that
    // fails. Unlike an argument error, this is reported to the sink.
    EXPECT_FALSE(odaExportDxf(Out(QStringLiteral("no/such/folder/out.dxf")), 0.005, QStringLiteral("ACAD12"), false,
                              false, &m_job, false, nullptr, &message));
    EXPECT_TRUE(message.startsWith(QLatin1String("\n\nError: ")));
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[1].text, message);
    // The sink is a local object, so it has to be taken out before the test returns and destroys
    // it.
    utSetMessageSink(nullptr);
    // a complete write replaces the file and leaves nothing beside it
    EXPECT_TRUE(odaExportDxf(path, 0.005, QStringLiteral("ACAD12"), false, false, &m_job));
    // The listing covers the earlier refusals and the failed write as well: none of them may have
    // left a file in the folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.dxf")});
}

} // namespace
