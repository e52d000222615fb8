// DXF import: fixtures written with ezdxf, read into a fresh layer manager and compared with what the file
// holds (and, for block contents and curves, with what ezdxf itself computes).

#include "io/OdGiConveyorGeometryDumper.h"
#include "io/odaDwgImport.h"
#include "platform/dwg/odaDxfReader.h"
#include "tests/io/ioFixtureSuite.h"
#include "tests/io/ioTestSupport.h"
#include "util/utColour.h"
#include "util/utMessageBox.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace iotest;

namespace {

// Reads DXF input from generated fixtures or from text built in the test, and compares the
// resulting layers, contours and spans with known geometry. DxfImport keeps the last reader so
// that its audit reports can be checked after the layers have been described. Contours are found
// by their starting point and not by index, so most geometry checks do not depend on drawing
// order. Later tests cover damaged input, read once plainly and once audited, and the import
// dialog's question and retry.
constexpr double kPi = 3.14159265358979323846;

// Passes the script's path to FixtureSuite as a type, so it is fixed at compile time;
// KFX_SOURCE_DIR has to be a string literal for the two parts to join.
struct DxfImportScript
{
    static constexpr const char* kName = KFX_SOURCE_DIR "/tests/io/dxf_fixtures.py";
};

class DxfImport : public FixtureSuite<DxfImportScript>
{
protected:
    // Reads a fixture; the layers, with the reports in `reader`.
    std::vector<Layer> Read(const char* name, bool inch = false, bool audited = false)
    {
        m_reader = std::make_unique<odaOpenDwgReader>(inch);
        vcCadLayerManager target;
        // ASSERT_ macros return without a value and cannot be used in a function that returns one.
        // A failed read is therefore recorded here and the caller still gets whatever layers came
        // in.
        EXPECT_TRUE(m_reader->ReadDrawing(Path(name), &target, audited)) << m_reader->LastError().toStdString();
        return Describe(target);
    }

    // Returns the outcome instead of checking it, because several tests expect a failure. The
    // layers are filled in either case, and the vector is replaced, not added to.
    bool ReadText(const QByteArray& text, bool audited, std::vector<Layer>* layers = nullptr)
    {
        m_reader = std::make_unique<odaOpenDwgReader>(false);
        vcCadLayerManager target;
        const bool ok = m_reader->ReadBytes(text, &target, audited);
        if (layers)
            *layers = Describe(target);
        return ok;
    }

    // Needs an earlier Read or ReadText, since there is no reader before that, and looks only at
    // the latest one. The kind must match exactly; the text may be part of the report's name or of
    // its value.
    bool HasReport(int kind, const char* part) const
    {
        for (const odaAuditReport& r : m_reader->Reports())
            if (r.kind == kind && (r.name.contains(QLatin1String(part)) || r.value.contains(QLatin1String(part))))
                return true;
        return false;
    }

    std::unique_ptr<odaOpenDwgReader> m_reader;
};

bool Near(double a, double b, double tol = 1e-9)
{
    return std::fabs(a - b) <= tol;
}

// Returns the first contour that starts there, or null. The pointer leads into the layer passed
// in, so it is valid only as long as the caller's vector is kept unchanged.
const Contour* StartingAt(const Layer& layer, double x, double y, double tol = 1e-9)
{
    for (const Contour& c : layer.contours)
        if (!c.spans.empty() && Near(c.spans[0].x0, x, tol) && Near(c.spans[0].y0, y, tol))
            return &c;
    return nullptr;
}

// The points of a contour of line spans: every start and the last end.
std::vector<std::pair<double, double>> Points(const Contour& c)
{
    std::vector<std::pair<double, double>> p;
    for (const Span& s : c.spans)
        p.emplace_back(s.x0, s.y0);
    if (!c.spans.empty())
        p.emplace_back(c.spans.back().x1, c.spans.back().y1);
    return p;
}

TEST_F(DxfImport, ClosedPolylinesCloseOnlyWhenTheirLastVertexIsAway)
{
    const auto layers = Read("lw_closing");
    const Layer* cut = Find(layers, QStringLiteral("Cut"));
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->contours.size(), 3u);
    // the repeated vertex: no closing segment, and the line that starts there continues the chain
    const Contour* first = StartingAt(*cut, 0, 0);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->closed);
    // Four segments of the polyline, the last ending 0.000005 from the start, and the line that
    // follows make five. A closing segment would make six and would finish the contour, leaving
    // the line on its own.
    ASSERT_EQ(first->spans.size(), 5u);
    EXPECT_TRUE(Near(first->spans[3].y1, 0.000005));
    EXPECT_TRUE(Near(first->spans[4].x1, -5));
    // the distant last vertex: closed with the arc of its bulge and finished, so the next line starts anew
    const Contour* second = StartingAt(*cut, 20, 0);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->closed);
    ASSERT_EQ(second->spans.size(), 3u);
    EXPECT_TRUE(second->spans[2].arc);
    EXPECT_TRUE(Near(second->spans[2].bulge, 0.5));
    bool lineAlone = false;
    // StartingAt would find the polyline at x = 20 first, so the line is recognised by being a
    // contour of one span that ends at y = -5.
    for (const Contour& c : cut->contours)
        lineAlone |= c.spans.size() == 1 && Near(c.spans[0].y1, -5) && Near(c.spans[0].x0, 20);
    EXPECT_TRUE(lineAlone);
}

TEST_F(DxfImport, NegativeExtrusionMirrorsAndSweepZeroIsACircle)
{
    const auto layers = Read("extrusion");
    const Layer* zero = Find(layers, QStringLiteral("0"));
    ASSERT_TRUE(zero);
    ASSERT_EQ(zero->contours.size(), 3u);
    const Contour* polyline = StartingAt(*zero, -1, 0);
    ASSERT_TRUE(polyline);
    double sweep = 0.0;
    for (const Span& s : polyline->spans) {
        ASSERT_TRUE(s.arc);
        EXPECT_LT(s.bulge, 0.0); // anticlockwise in its plane, clockwise seen from +Z
        // A bulge is tan(sweep / 4), so 4 atan(bulge) gives each span's signed angle. Summing them
        // checks the half turn without depending on how many spans it was split into.
        sweep += 4.0 * std::atan(s.bulge);
    }
    EXPECT_TRUE(Near(sweep, -kPi, 1e-9));
    EXPECT_TRUE(Near(polyline->spans.back().x1, -5));

    const Contour* arc = StartingAt(*zero, -5, 30);
    ASSERT_TRUE(arc);
    ASSERT_EQ(arc->spans.size(), 1u);
    // Seen from +Z the arc runs clockwise about (0, 30) from (-5, 30) up to (0, 35). That is a
    // quarter turn, so its bulge is -tan(pi / 8).
    EXPECT_TRUE(Near(arc->spans[0].x1, 0) && Near(arc->spans[0].y1, 35));
    EXPECT_TRUE(Near(arc->spans[0].bulge, -std::tan(kPi / 8)));

    int circles = 0;
    for (const Contour& c : zero->contours) {
        if (!c.closed)
            continue;
        ++circles;
        // An arc whose start and end angles coincide must come in as a full circle and not as
        // nothing. It arrives as four spans, each starting 4 from the centre (50, 0).
        ASSERT_EQ(c.spans.size(), 4u);
        for (const Span& s : c.spans)
            EXPECT_TRUE(Near(std::hypot(s.x0 - 50, s.y0), 4, 1e-9));
    }
    EXPECT_EQ(circles, 1);
}

TEST_F(DxfImport, ChainsJoinWithinTheGapOnOneLayerOnly)
{
    const auto layers = Read("chains");
    const Layer* a = Find(layers, QStringLiteral("A"));
    const Layer* b = Find(layers, QStringLiteral("B"));
    const Layer* c = Find(layers, QStringLiteral("C"));
    ASSERT_TRUE(a && b && c);
    // colour 7 (white) comes in black; ACI 5 is blue; a true colour is taken as it is
    EXPECT_EQ(a->colour, COLORREF(0));
    EXPECT_EQ(b->colour, RGB(0, 0, 255));
    EXPECT_EQ(c->colour, RGB(10, 20, 30));

    // Three contours: the two joined lines, the circle drawn between them, and the line at x = 100
    // whose would-be partner lies on another layer.
    ASSERT_EQ(a->contours.size(), 3u);
    const Contour* joined = StartingAt(*a, 0, 0);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->spans.size(), 2u) << "the circle between the lines must not break their chain";
    const Contour* single = StartingAt(*a, 100, 0);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->spans.size(), 1u) << "the chain ends where the layer changes";
    ASSERT_EQ(b->contours.size(), 1u);
    EXPECT_EQ(c->contours.size(), 2u) << "a gap of 0.002 does not join";
}

TEST_F(DxfImport, CurvesStayWithinTheChordDeviation)
{
    for (const bool inch : {false, true}) {
        // The same tolerance in two units: 0.001 mm is 0.0000394 inch, which is taken as 0.00004.
        const double deviation = inch ? 0.00004 : 0.001;
        const auto layers = Read("curves", inch);
        const Layer* zero = Find(layers, QStringLiteral("0"));
        ASSERT_TRUE(zero);
        // the rational quarter circle: every point on the circle, every chord within the deviation
        const Contour* quarter = StartingAt(*zero, 10, 0);
        ASSERT_TRUE(quarter);
        const auto pts = Points(*quarter);
        // The end points alone lie on the circle too, so a minimum number of points shows that the
        // curve was really divided.
        EXPECT_GT(pts.size(), 10u);
        for (size_t i = 0; i < pts.size(); ++i) {
            EXPECT_NEAR(std::hypot(pts[i].first, pts[i].second), 10.0, 1e-9);
            if (i > 0) {
                // On a circle the chord's midpoint is where it lies furthest inside, so 10 minus
                // the midpoint's distance is the deviation. For 0.001 a chord may be about 0.283
                // long, which takes at least 56 chords for the quarter; the factor 1.0001 leaves
                // room for rounding.
                const double mx = (pts[i].first + pts[i - 1].first) / 2, my = (pts[i].second + pts[i - 1].second) / 2;
                EXPECT_LE(10.0 - std::hypot(mx, my), deviation * 1.0001);
            }
        }
        EXPECT_TRUE(Near(pts.back().first, 0, 1e-9) && Near(pts.back().second, 10, 1e-9));

        // the spline through fit points passes through them
        const Contour* fitted = StartingAt(*zero, 0, 50);
        ASSERT_TRUE(fitted);
        for (const QJsonValue& v : s_expected->value("curves").toObject().value("fit").toArray()) {
            const QJsonArray p = v.toArray();
            // The fit points lie on the curve but need not be vertices of the polyline, so they
            // may be as far from the nearest chord as the deviation allows.
            EXPECT_LE(DistanceToPolyline(Points(*fitted), p[0].toDouble(), p[1].toDouble()), deviation + 1e-9);
        }

        // the full ellipse closes on itself, every point on it
        const Contour* ellipse = StartingAt(*zero, 130, 10);
        ASSERT_TRUE(ellipse);
        EXPECT_TRUE(ellipse->closed);
        // The ellipse has its centre at (100, 0), the major axis vector (30, 10) and a minor axis
        // 0.4 times as long. (ux, uy) is the unit vector along the major axis.
        const double a = std::hypot(30, 10), b = 0.4 * a, ux = 30 / a, uy = 10 / a;
        for (const auto& [x, y] : Points(*ellipse)) {
            // Each point is expressed along the two axes and scaled by their lengths, so a point
            // on the ellipse gives u² + w² = 1. For the start (130, 10), u = (900 + 100) / 1000 =
            // 1 and w = 0.
            const double u = ((x - 100) * ux + y * uy) / a, w = (-(x - 100) * uy + y * ux) / b;
            EXPECT_NEAR(u * u + w * w, 1.0, 1e-9);
        }
        // the partial ellipse starts at its start parameter
        EXPECT_TRUE(StartingAt(*zero, 200 - 10 * std::sin(0.5), 20 * std::cos(0.5)));
        // the 3D polyline with z dropped
        const Contour* poly3d = StartingAt(*zero, 0, -50);
        ASSERT_TRUE(poly3d);
        EXPECT_EQ(poly3d->spans.size(), 2u);
    }
}

// Model space's splines are tessellated ahead on several threads once there are many: each comes in as the same
// points as its twin drawn through an insert at the origin (drawn on this thread), and a spline with decreasing
// knots among them is reported in both places.
TEST_F(DxfImport, ManySplinesComeInAsTheirTwinsThroughAnInsert)
{
    // A DXF group is two lines, the code and then its value; the text below is built from such
    // pairs.
    auto pair = [](QByteArray& out, int code, const QByteArray& value) {
        out += QByteArray::number(code) + '\n' + value + '\n';
    };
    // Writes 300 cubic splines, 20 to a row and 40 apart. Their shape changes slightly with i, so
    // results put back in the wrong order would differ from their twins. Each has 4 control points
    // and degree 3, which calls for 4 + 3 + 1 = 8 knots.
    auto splines = [&](QByteArray& out, const char* layer) {
        for (int i = 0; i < 300; ++i) {
            const double x = (i % 20) * 40.0, y = (i / 20) * 40.0;
            pair(out, 0, "SPLINE"), pair(out, 8, layer), pair(out, 70, "8"), pair(out, 71, "3");
            pair(out, 72, "8"), pair(out, 73, "4");
            // Spline 150 gets the knots 0.5 and then 0.2. Decreasing knots make it invalid, so 299
            // contours are expected on each layer.
            const bool bad = i == 150;
            for (double k : {0.0, 0.0, 0.0, 0.0, bad ? 0.5 : 1.0, bad ? 0.2 : 1.0, 1.0, 1.0})
                pair(out, 40, QByteArray::number(k));
            for (int k = 0; k < 4; ++k) {
                // 17 significant digits carry a double through text without loss.
                pair(out, 10, QByteArray::number(x + k * 3.0 + i * 0.01, 'g', 17));
                pair(out, 20, QByteArray::number(y + (k % 2) * (4.0 + i * 0.001), 'g', 17));
                pair(out, 30, "0");
            }
        }
    };
    QByteArray text;
    pair(text, 0, "SECTION"), pair(text, 2, "TABLES"), pair(text, 0, "TABLE"), pair(text, 2, "LAYER");
    for (const char* name : {"0", "MODEL", "THROUGH"})
        pair(text, 0, "LAYER"), pair(text, 2, name), pair(text, 70, "0"), pair(text, 62, "7"),
            pair(text, 6, "CONTINUOUS");
    pair(text, 0, "ENDTAB"), pair(text, 0, "ENDSEC");
    pair(text, 0, "SECTION"), pair(text, 2, "BLOCKS");
    pair(text, 0, "BLOCK"), pair(text, 8, "0"), pair(text, 2, "TWINS"), pair(text, 70, "0");
    pair(text, 10, "0"), pair(text, 20, "0"), pair(text, 30, "0");
    // Entities on layer "0" of a block take the layer of the insert, so these twins end up on
    // THROUGH. The block's base point and the insert are both at the origin, which leaves the
    // coordinates unchanged.
    splines(text, "0");
    pair(text, 0, "ENDBLK"), pair(text, 0, "ENDSEC");
    pair(text, 0, "SECTION"), pair(text, 2, "ENTITIES");
    splines(text, "MODEL");
    pair(text, 0, "INSERT"), pair(text, 8, "THROUGH"), pair(text, 2, "TWINS");
    pair(text, 10, "0"), pair(text, 20, "0"), pair(text, 30, "0");
    pair(text, 0, "ENDSEC"), pair(text, 0, "EOF");

    std::vector<Layer> layers;
    ASSERT_TRUE(ReadText(text, false, &layers));
    const Layer* model = Find(layers, QStringLiteral("MODEL"));
    const Layer* through = Find(layers, QStringLiteral("THROUGH"));
    ASSERT_TRUE(model && through);
    ASSERT_EQ(model->contours.size(), 299u);
    ASSERT_EQ(through->contours.size(), model->contours.size());
    for (size_t c = 0; c < model->contours.size(); ++c) {
        const std::vector<Span>& a = model->contours[c].spans;
        const std::vector<Span>& b = through->contours[c].spans;
        ASSERT_EQ(a.size(), b.size()) << c;
        EXPECT_GT(a.size(), 20u);
        // Compared with == and not with a tolerance: work done on several threads must give the
        // same numbers as work done on one, and in the same order.
        for (size_t k = 0; k < a.size(); ++k)
            ASSERT_TRUE(a[k].x0 == b[k].x0 && a[k].y0 == b[k].y0 && a[k].x1 == b[k].x1 && a[k].y1 == b[k].y1)
                << c << " " << k;
    }
    int reported = 0;
    for (const odaAuditReport& r : m_reader->Reports())
        reported += r.name.contains(QLatin1String("SPLINE with invalid knots")) ? 1 : 0;
    // The invalid spline is reported once from model space and once through the insert, so a
    // report made on another thread must not be lost or doubled.
    EXPECT_EQ(reported, 2);
}

TEST_F(DxfImport, InsertsExpandAsEzdxfExplodesThem)
{
    const auto layers = Read("blocks");
    const QJsonArray expected = s_expected->value("blocks").toObject().value("lines").toArray();
    ASSERT_EQ(expected.size(), 8);
    int spans = 0;
    for (const Layer& l : layers)
        for (const Contour& c : l.contours)
            spans += int(c.spans.size());
    // The equal count is the other half of the search below: the search shows that each expected
    // line is present, the count that nothing was added.
    EXPECT_EQ(spans, expected.size());
    for (const QJsonValue& v : expected) {
        const QJsonObject line = v.toObject();
        const QString layer = line.value("layer").toString();
        const QJsonArray s = line.value("start").toArray(), e = line.value("end").toArray();
        const Layer* l = Find(layers, layer);
        ASSERT_TRUE(l) << layer.toStdString();
        bool found = false;
        // Start and end are compared separately, so a line that came in reversed does not match.
        for (const Contour& c : l->contours)
            for (const Span& span : c.spans)
                found |= Near(span.x0, s[0].toDouble(), 1e-9) && Near(span.y0, s[1].toDouble(), 1e-9) &&
                         Near(span.x1, e[0].toDouble(), 1e-9) && Near(span.y1, e[1].toDouble(), 1e-9);
        EXPECT_TRUE(found) << layer.toStdString() << " " << s[0].toDouble() << "," << s[1].toDouble();
    }
    EXPECT_TRUE(Find(layers, QStringLiteral("Parts")));
    EXPECT_EQ(Find(layers, QStringLiteral("0"))->contours.size(), 0u) << "layer 0 of a block takes the insert's";
}

TEST_F(DxfImport, ModelSpaceOnlyWithTextsReportedAndDimensionsDrawn)
{
    const auto layers = Read("spaces");
    const Layer* zero = Find(layers, QStringLiteral("0"));
    ASSERT_TRUE(zero);
    // the line, the seven outlines of "Hello" and the hatch's boundary; the paper-space line and the hatch's
    // pattern are not taken
    ASSERT_EQ(zero->contours.size(), 9u);
    EXPECT_TRUE(StartingAt(*zero, 0, 0));
    EXPECT_TRUE(HasReport(0, "HATCH pattern ignored"));
    const Layer* dims = Find(layers, QStringLiteral("Dims"));
    ASSERT_TRUE(dims);
    EXPECT_GE(dims->contours.size(), 3u) << "dimension line and extension lines from the dimension's block";
}

// The box of the closed contours of a layer whose first point lies within the given box.
struct Box
{
    // The limits start inverted, so the first point sets all four. A box without contours stays
    // inverted, which is why the tests check the contour count first.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    int contours = 0;
};

// A contour belongs to the text if its first point is in the window, even if it reaches outside.
// The extent is taken from the start points of the spans; on a closed contour these are all its
// vertices, while an arc's swell between them is not counted.
Box TextBox(const Layer& layer, double xa, double ya, double xb, double yb)
{
    Box box;
    for (const Contour& c : layer.contours) {
        if (c.spans.empty() || c.spans[0].x0 < xa || c.spans[0].x0 > xb || c.spans[0].y0 < ya || c.spans[0].y0 > yb)
            continue;
        EXPECT_TRUE(c.closed);
        ++box.contours;
        for (const Span& s : c.spans) {
            box.x0 = std::min(box.x0, s.x0), box.x1 = std::max(box.x1, s.x0);
            box.y0 = std::min(box.y0, s.y0), box.y1 = std::max(box.y1, s.y0);
        }
    }
    return box;
}

TEST_F(DxfImport, TextsComeInAsOutlinesOfATrueTypeFace)
{
    const auto layers = Read("texts");
    const Layer* zero = Find(layers, QStringLiteral("0"));
    ASSERT_TRUE(zero);
    // "AB" turned a quarter: its baseline runs up from (10, 10), the glyphs stand to its left
    const Box ab = TextBox(*zero, 0, 5, 15, 40);
    // A has its outer edge and one hole, B its outer edge and two holes. The quarter turn sends
    // the glyphs' height towards smaller x, so the extent lies to the left of x = 10 and the
    // text's length runs along y.
    EXPECT_EQ(ab.contours, 2 + 3) << "A has two loops, B three";
    EXPECT_GT(ab.x0, 10 - 5.5);
    EXPECT_LT(ab.x1, 10 + 0.01);
    EXPECT_GT(ab.y0, 10 - 0.01);
    EXPECT_GT(ab.y1, 10 + 5);
    // "I" centred on x = 50 above y = 0, as tall as the text's height
    const Box i = TextBox(*zero, 40, -5, 60, 10);
    EXPECT_EQ(i.contours, 1);
    EXPECT_NEAR((i.x0 + i.x1) / 2, 50.0, 0.05);
    EXPECT_GT(i.y0, -0.01);
    EXPECT_NEAR(i.y1 - i.y0, 4.0, 1e-6);
    // the MTEXT's two lines hang below its top-left point
    const Box xy = TextBox(*zero, 95, -10, 110, 5);
    EXPECT_EQ(xy.contours, 2);
    EXPECT_GT(xy.x0, 100 - 0.01);
    EXPECT_LT(xy.y1, 0.01);
    EXPECT_LT(xy.y0, -3.3);
    // without the text service a text is reported instead
    QFile file(Path("texts"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    odaOpenDwgReader host;
    vcCadLayerManager target;
    {
        OdGiConveyorGeometryDumper sink(&target, 0.001);
        // The DXF reader is called directly with its own host and sink, passing by ReadDrawing.
        // The view refers to the bytes without copying them, so the array has to live until the
        // read is done.
        ASSERT_TRUE(odaDxfReader(0.001).Read(std::string_view(bytes.constData(), size_t(bytes.size())), host, sink, false));
    }
    EXPECT_EQ(target.GetObjectCount(), 0);
    int reported = 0;
    for (const odaAuditReport& r : host.Reports())
        reported += r.kind == 0 && r.name.contains(QLatin1String("not converted to outlines"));
    EXPECT_EQ(reported, 4);
}

TEST_F(DxfImport, ReleaseTwelveNamesComeFromTheirCodePage)
{
    const auto layers = Read("codepage");
    // The lookup works only if the name's bytes were decoded with the code page the file declares;
    // read in another encoding, they would give a different name and no layer.
    const Layer* layer = Find(layers, QString::fromUtf8("Слой"));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->colour, RGB(255, 0, 255));
    EXPECT_EQ(layer->contours.size(), 1u);
}

// Stops inside the ENTITIES section on purpose: callers append the ending they need, and without
// one it is a damaged file. %1 is the second line's starting x. With 5 it starts where the first
// line ends, at (5, 0), so the two join into one contour beside the circle.
const char* const kMinimal = "  0\nSECTION\n  2\nENTITIES\n"
                             "  0\nLINE\n  8\nX\n 10\n0\n 20\n0\n 11\n5\n 21\n0\n"
                             "  0\nLINE\n  8\nX\n 10\n%1\n 20\n0\n 11\n5\n 21\n5\n"
                             "  0\nCIRCLE\n  8\nX\n 10\n0\n 20\n0\n 40\n3\n";

TEST_F(DxfImport, AnInsertArrayBeyondTheBudgetStopsWithAReport)
{
    // 4000 x 3000 inserts of a block that inserts an empty one: twelve million entities to draw
    const QByteArray text = "  0\nSECTION\n  2\nBLOCKS\n"
                            "  0\nBLOCK\n  8\n0\n  2\nE\n 70\n0\n 10\n0\n 20\n0\n  0\nENDBLK\n"
                            "  0\nBLOCK\n  8\n0\n  2\nA\n 70\n0\n 10\n0\n 20\n0\n"
                            "  0\nINSERT\n  8\n0\n  2\nE\n 10\n0\n 20\n0\n  0\nENDBLK\n  0\nENDSEC\n"
                            "  0\nSECTION\n  2\nENTITIES\n"
                            "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n5\n 21\n0\n"
                            "  0\nINSERT\n  8\n0\n  2\nA\n 10\n0\n 20\n0\n 70\n4000\n 71\n3000\n 44\n1\n 45\n1\n"
                            "  0\nENDSEC\n  0\nEOF\n";
    std::vector<Layer> layers;
    // Reaching the limit is not a failure: the read returns true and the drawing keeps the line
    // that came before the insert.
    ASSERT_TRUE(ReadText(text, false, &layers));
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].contours.size(), 1u) << "what was drawn before stays";
    EXPECT_TRUE(HasReport(1, "Drawing too large"));
}

TEST_F(DxfImport, DrawingWithoutLayersGoesToDxfData)
{
    std::vector<Layer> layers;
    ASSERT_TRUE(ReadText(QByteArray(kMinimal).replace("%1", "5") + "  0\nENDSEC\n  0\nEOF\n", false, &layers));
    // There is no layer table and the entities name a layer X that is not defined, so they are
    // gathered on one substitute layer.
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].name, QStringLiteral("DXF Data"));
    EXPECT_EQ(layers[0].contours.size(), 2u); // the joined lines and the circle
    // what follows the end of file is not read, however broken
    ASSERT_TRUE(ReadText(QByteArray(kMinimal).replace("%1", "5") + "  0\nENDSEC\n  0\nEOF\n"
                         "  0\nSPLINE\n 72\n-5\n 73\n1500000000\n  0\nLINE\n 10\nx\n", false, &layers));
    EXPECT_EQ(layers[0].contours.size(), 2u);
}

TEST_F(DxfImport, NonFiniteCoordinatesSkipTheEntityWithAReport)
{
    std::vector<Layer> layers;
    ASSERT_TRUE(ReadText(QByteArray(kMinimal).replace("%1", "nan") + "  0\nENDSEC\n  0\nEOF\n", false, &layers));
    ASSERT_EQ(layers.size(), 1u);
    // The count equals that of the intact file but the contours differ: the second line is gone,
    // so the first one stands alone instead of being joined.
    EXPECT_EQ(layers[0].contours.size(), 2u); // the first line and the circle
    EXPECT_TRUE(HasReport(1, "non-finite"));
}

TEST_F(DxfImport, DamagedFilesFailPlainAndKeepTheCompleteEntitiesAudited)
{
    const QByteArray good = QByteArray(kMinimal).replace("%1", "5");
    struct Case
    {
        const char* what;
        QByteArray text;
        // An entity is complete only when the next group 0 arrives. Without any ending the circle
        // is still open and is dropped, which leaves the joined lines: 1. In the other cases
        // another entity begins after the circle, so it is kept: 2.
        size_t keptContours; // audited
    };
    const Case cases[] = {
        {"no end of file", good, 1},
        {"a broken group code", good + "  0\nLINE\n  8\nX\n 1x0\n0\n  0\nENDSEC\n  0\nEOF\n", 2},
        {"a pair cut short", good + "  0\nLINE\n  8\nX\n 10", 2},
        // counts that the parser would allocate by
        {"an impossible vertex count", good + "  0\nLWPOLYLINE\n  8\nX\n 90\n2000000000\n 10\n0\n 20\n0\n  0\nENDSEC\n  0\nEOF\n", 2},
        {"a negative knot count", good + "  0\nSPLINE\n  8\nX\n 72\n-5\n  0\nENDSEC\n  0\nEOF\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same bytes are read twice. A plain read rejects the damage outright, while an
        // audited one succeeds with what was complete and reports the damage.
        EXPECT_FALSE(ReadText(c.text, false));
        std::vector<Layer> layers;
        ASSERT_TRUE(ReadText(c.text, true, &layers));
        ASSERT_EQ(layers.size(), 1u);
        EXPECT_EQ(layers[0].contours.size(), c.keptContours);
        EXPECT_TRUE(HasReport(1, "File damaged"));
    }
}

TEST_F(DxfImport, BytesThatAreNotDxfFailTheRead)
{
    // The last two have embedded zero bytes, so their lengths are given, 22 and 21; without them
    // the array would end at the first zero.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("hello world\nthis is not a drawing\n"),
        QByteArray("AutoCAD Binary DXF\r\n\x1a\0", 22),
        QByteArray("  0\nSECTION\n\0\0\0binary", 21),
    };
    for (const QByteArray& bytes : cases) {
        EXPECT_FALSE(ReadText(bytes, false));
        // Auditing rescues a damaged drawing but not input that is no text DXF, so this mode must
        // fail as well.
        EXPECT_FALSE(ReadText(bytes, true));
    }
    odaOpenDwgReader reader;
    vcCadLayerManager target;
    // An empty path, a null target and a file that does not exist all have to end in a false
    // return and not in a crash.
    EXPECT_FALSE(reader.ReadDrawing(QString(), &target, false));
    EXPECT_FALSE(reader.ReadDrawing(Path("chains"), nullptr, false));
    EXPECT_FALSE(reader.ReadDrawing(s_dir->filePath(QStringLiteral("missing.dxf")), &target, false));
}

TEST_F(DxfImport, FailedPlainImportAsksAndRetriesAudited)
{
    QFile f(s_dir->filePath(QStringLiteral("damaged.dxf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(kMinimal).replace("%1", "5"));
    f.close();
    utRecordingMessageSink sink;
    utSetMessageSink(&sink);
    // The viewer lambda captures nothing and can reach the counter only because it is static. A
    // static keeps its value between calls, hence the reset on the next line when the test is
    // repeated in one process.
    static int viewed = 0;
    viewed = 0;
    odaDwgImport::SetReportViewer([](const odaOpenDwgReader&) { ++viewed; });

    odaDwgImport refused;
    sink.answers = {IDNO};
    EXPECT_FALSE(refused.Import(f.fileName(), false, 714));
    // After a refusal no partly filled layer manager is left in the importer.
    EXPECT_EQ(refused.target, nullptr);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_TRUE(sink.messages[0].text.contains(QLatin1String("No data was imported from the DXF / DWG file")));
    EXPECT_EQ(sink.messages[0].flags & MB_TYPEMASK, unsigned(MB_YESNO));
    EXPECT_EQ(viewed, 0);

    odaDwgImport retried;
    sink.answers = {IDYES};
    EXPECT_TRUE(retried.Import(f.fileName(), false, 714));
    ASSERT_NE(retried.target, nullptr);
    // The one object is the joined pair of lines; the circle was still open at the end of the file
    // and is dropped, as in the audited damage cases.
    EXPECT_EQ(retried.target->GetObjectCount(), 1);
    EXPECT_EQ(viewed, 1) << "the audit reports are shown after the audited retry";
    EXPECT_EQ(sink.messages.size(), 2u);

    odaDwgImport silent;
    EXPECT_TRUE(silent.Import(Path("chains"), false, 714));
    // The messages are not cleared between the imports, so an unchanged total of two shows that
    // this one asked nothing.
    EXPECT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(viewed, 1) << "a plain read that succeeds shows nothing";

    // Both hooks are static and would stay set for later tests. The sink is also a local object,
    // so it must be detached before this function ends.
    odaDwgImport::SetReportViewer(nullptr);
    utSetMessageSink(nullptr);
}

} // namespace
