// Drawings as they come from the field: every entity either comes in or is reported, for the DXF reader (fixtures
// written with ezdxf, compared with ezdxf's own reading) and for the DWG mapping (the DWG script's lines); block
// reference cycles and runaway expansions end quickly with a report.

#include "io/OdGiConveyorGeometryDumper.h"
#include "io/odaDwgProcess.h"
#include "platform/dwg/odaDwgJson.h"
#include "platform/dwg/odaDxfReader.h"
#include "tests/io/ioFixtureSuite.h"
#include "tests/io/ioTestSupport.h"
#include "tests/support/kfxToolRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace iotest;

namespace {

using Points = std::vector<std::pair<double, double>>;

// Points on a contour: every span's ends and, for an arc, its middle (to the right of the chord for a positive,
// anticlockwise bulge).
Points Samples(const Contour& c)
{
    Points p;
    // Neighbouring spans share an end, so a joint appears twice in the result. Used as a polyline,
    // the samples of an arc are just two chords: a distance to them is exact at its ends and
    // middle and approximate in between.
    for (const Span& s : c.spans) {
        p.emplace_back(s.x0, s.y0);
        if (s.arc) {
            // The middle lies off the chord's midpoint by bulge times half the chord, along the
            // right-hand normal (dy, -dx). For a chord from (0,0) to (2,0) with bulge 1 this gives
            // (1 + 0, 0 - 1), the lowest point of the anticlockwise half circle; a negative bulge
            // flips the side.
            const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
            const double mx = (s.x0 + s.x1) / 2 + s.bulge * dy / 2, my = (s.y0 + s.y1) / 2 - s.bulge * dx / 2;
            p.emplace_back(mx, my);
        }
        p.emplace_back(s.x1, s.y1);
    }
    return p;
}

// Turns [[x, y], ...] into points. Every item needs at least two numbers, and further ones such as
// a z are passed over.
Points ToPoints(const QJsonArray& a)
{
    Points p;
    for (const QJsonValue& v : a)
        p.emplace_back(v.toArray()[0].toDouble(), v.toArray()[1].toDouble());
    return p;
}

// Measures one way, from the contour's samples to the curve: a contour that covers just a piece of
// the curve also gets a small result, so a caller has to check the contour's extent or span count
// separately. A contour without spans gives 0.
double Farthest(const Contour& c, const Points& curve)
{
    double worst = 0.0;
    for (const auto& [x, y] : Samples(c))
        worst = std::max(worst, DistanceToPolyline(curve, x, y));
    return worst;
}

// Flattens the layers in their order, with the contours of a layer in theirs. Tests index into the
// result, so this order is part of what they check. The contours are copies and stay valid after
// the layers are gone.
std::vector<Contour> AllContours(const std::vector<Layer>& layers)
{
    std::vector<Contour> all;
    for (const Layer& l : layers)
        all.insert(all.end(), l.contours.begin(), l.contours.end());
    return all;
}

// An empty value matches reports with whatever value, so it counts by kind and name alone. The
// name has to match in full. In these tests kind 1 goes with something lost or cut off, and kind 0
// with something knowingly left out of the drawing.
int CountReports(const QList<odaAuditReport>& reports, int kind, const QString& name, const QString& value = {})
{
    int n = 0;
    for (const odaAuditReport& r : reports)
        n += r.kind == kind && r.name == name && (value.isEmpty() || r.value == value);
    return n;
}

// Records what reaches the sink: the number of primitives.
class CountingSink : public odaGeometrySink
{
public:
    // One call counts as one primitive however many vertices or faces it carries, and a layer
    // change is not counted. The expected numbers in the expansion test therefore equal the number
    // of lines drawn.
    long long primitives = 0;
    void SetLayer(const std::string&) override {}
    void LwPolyline(const std::vector<odaVertex>&, bool, const odaVector3&, const odaMatrix2*) override
    {
        ++primitives;
    }
    void PolylineOutput(const std::vector<odaPoint2>&) override { ++primitives; }
    void ArcThreePoints(const odaPoint2&, const odaPoint2&, const odaPoint2&) override { ++primitives; }
    void ArcCentre(const odaPoint2&, double, const odaVector3&, const odaPoint2&, double) override { ++primitives; }
    void Circle(const odaPoint2&, double) override { ++primitives; }
    void CircleThreePoints(const odaPoint2&, const odaPoint2&, const odaPoint2&) override { ++primitives; }
    void Shell(const std::vector<odaPoint2>&, const std::vector<odaShellFace>&) override { ++primitives; }
};

// Writes the one JSON line that opens a block. Entities join the block through their owner field,
// not by following it. The name and handle go in unescaped, so they must hold no quotes or
// backslashes.
QByteArray Block(const char* name, const char* handle = "")
{
    return QByteArray(R"({"kind":"block","name":")") + name + R"(","handle":")" + handle +
           R"(","base":{"x":0,"y":0,"z":0}})"
           "\n";
}

// An empty owner puts the line in model space, otherwise it belongs to the block of that name.
// QByteArray::number writes six significant digits by default, so coordinates that need more would
// be rounded.
QByteArray Line(const char* owner, double x0, double y0, double x1, double y1)
{
    return QByteArray(R"({"kind":"entity","owner":")") + owner + R"(","type":"LINE","layer":"0","startPoint":{"x":)" +
           QByteArray::number(x0) + R"(,"y":)" + QByteArray::number(y0) + R"(},"endPoint":{"x":)" +
           QByteArray::number(x1) + R"(,"y":)" + QByteArray::number(y1) + "}}\n";
}

// One row of the given number of copies, set at the origin with scale 1 and no rotation. The
// spacings in use are 20 and powers of ten, which survive the six digits: 1e10 is written as
// 1e+10, which is valid JSON.
QByteArray Insert(const char* owner, const char* name, int columns, double spacing = 20.0)
{
    return QByteArray(R"({"kind":"entity","owner":")") + owner + R"(","type":"INSERT","layer":"0","name":")" + name +
           R"(","insertionPoint":{"x":0,"y":0},"xScale":1,"yScale":1,"rotation":0,"columnCount":)" +
           QByteArray::number(columns) + R"(,"rowCount":1,"columnSpacing":)" + QByteArray::number(spacing) +
           R"(,"rowSpacing":0})"
           "\n";
}

// Maps the script's lines and draws them into the target through the program's sink; false when no line maps.
bool DrawInto(const QByteArray& lines, vcCadLayerManager& target, odaOpenDwgReader& host, odaDrawing& drawing)
{
    // The reading fills the drawing, its layer table included, and leaves its reports in the host,
    // so it has to come before the layers are handed over and the entities drawn. The caller owns
    // both objects because it looks at the counts and reports afterwards.
    if (!odaReadDwgJson(std::string_view(lines.constData(), size_t(lines.size())), drawing, host))
        return false;
    host.ImportLayers(drawing.layers);
    OdGiConveyorGeometryDumper sink(&target, 0.001);
    odaDrawDrawing(drawing, host, sink, 0.001);
    return true;
}

// What is left of one run once its reader and drawing are gone. The other fields mean something
// for a test only when read is true, which is why the tests assert it first.
struct Drawn
{
    bool read = false;
    long long primitives = 0;
    qint64 ms = 0;
    QList<odaAuditReport> reports;
};

// Like DrawInto, but with a sink that just counts, so that a huge expansion costs no memory for
// contours. It goes on to draw even when the reading fails and leaves the judgement to the caller
// through the read field. The time covers both the reading and the drawing.
Drawn DrawLines(const QByteArray& lines, const odaDrawBudget& budget = {})
{
    Drawn out;
    odaOpenDwgReader host;
    odaDrawing drawing;
    QElapsedTimer timer;
    timer.start();
    out.read = odaReadDwgJson(std::string_view(lines.constData(), size_t(lines.size())), drawing, host);
    CountingSink sink;
    odaDrawDrawing(drawing, host, sink, 0.001, nullptr, budget);
    out.ms = timer.elapsed();
    out.primitives = sink.primitives;
    out.reports = host.Reports();
    return out;
}

TEST(DrawingExpansion, CyclesAreCutWhereTheyCloseAndTheExpansionHasABudget)
{
    // a block that inserts itself in a row of five: without the cut, 5^depth inserts
    {
        // Drawing S gives its line, then meets an insert of S while S is still being drawn. None
        // of the five copies is followed, and the cut is reported once, not once per column.
        const Drawn d = DrawLines(Block("S") + Line("S", 0, 0, 10, 0) + Insert("S", "S", 5) + Insert("", "S", 1));
        ASSERT_TRUE(d.read);
        EXPECT_EQ(d.primitives, 1) << "the block's own line, once";
        EXPECT_EQ(CountReports(d.reports, 1, QStringLiteral("Block reference cycle"), QStringLiteral("S")), 1);
        EXPECT_LT(d.ms, 5000);
    }
    // a cycle through two blocks: A draws its line and B's, B's insert of A is cut
    {
        // A's line makes 1, and the row of three B copies adds a line each, so 1 + 3. The insert
        // of A is met in every copy of B, yet one report is expected, under the name of the block
        // that closes the cycle.
        const Drawn d = DrawLines(Block("A") + Line("A", 0, 0, 1, 0) + Insert("A", "B", 3) + Block("B") +
                                  Line("B", 0, 5, 1, 5) + Insert("B", "A", 3) + Insert("", "A", 1));
        ASSERT_TRUE(d.read);
        EXPECT_EQ(d.primitives, 1 + 3);
        EXPECT_EQ(CountReports(d.reports, 1, QStringLiteral("Block reference cycle"), QStringLiteral("A")), 1);
        EXPECT_LT(d.ms, 5000);
    }
    // ten levels of ten-copy arrays: 10^10 lines, stopped by the budget with one report, what was drawn kept (a
    // tenth of the default budget keeps the test quick under the sanitizers)
    {
        // B0 holds one line and B1 to B9 each hold ten copies of the block below, so B9 stands for
        // 10^9 lines and the model's row of ten for 10^10. The spacing grows tenfold per level,
        // which keeps the copies side by side: ten B0 lines of length 1 at spacing 10 reach to 91,
        // within the next spacing of 100.
        QByteArray lines = Block("B0") + Line("B0", 0, 0, 1, 0);
        for (int level = 1; level < 10; ++level) {
            const QByteArray name = "B" + QByteArray::number(level), inner = "B" + QByteArray::number(level - 1);
            lines += Block(name.constData()) + Insert(name.constData(), inner.constData(), 10, std::pow(10.0, level));
        }
        lines += Insert("", "B9", 10, 1e10);
        // Pins the default, so that the budget below really is a tenth of it; whoever changes the
        // default has to look at this test again.
        EXPECT_EQ(odaDrawBudget{}.primitives, 10'000'000);
        const odaDrawBudget budget{1'000'000, 40'000'000};
        const Drawn d = DrawLines(lines, budget);
        ASSERT_TRUE(d.read);
        // The lower bound shows that what was drawn before the stop is kept: more than 500,000 and
        // at most 1,000,000 primitives. A run that threw its result away would pass the upper
        // bound alone.
        EXPECT_GT(d.primitives, budget.primitives / 2);
        EXPECT_LE(d.primitives, budget.primitives);
        EXPECT_EQ(CountReports(d.reports, 1, QStringLiteral("Drawing too large")), 1);
        // Ten blocks nested without a repeat are deep but not circular, so the budget has to be
        // what stops them.
        EXPECT_EQ(CountReports(d.reports, 1, QStringLiteral("Block reference cycle")), 0);
        EXPECT_LT(d.ms, 5000);
    }
}

// The DXF reader on the field fixtures, each compared with ezdxf's reading of the same file.
struct FieldDxfScript
{
    // The macro and the path join as adjacent string literals, so the macro has to expand to a
    // literal.
    static constexpr const char* kName = KFX_SOURCE_DIR "/tests/io/dxf_field_fixtures.py";
};

class FieldDxf : public FixtureSuite<FieldDxfScript>
{
protected:
    // A name that the results lack gives an empty object, not a failure. Loops over its arrays
    // would then check nothing, which is why tests compare a size with a fixed number or with the
    // contours before they loop.
    static QJsonObject Expected(const char* name) { return s_expected->value(QLatin1String(name)).toObject(); }

    // Reads one fixture into a target of its own and returns its description, which outlives that
    // target. A failed reading is recorded with EXPECT, as a function that returns a value cannot
    // use ASSERT, and the test goes on with whatever came in.
    std::vector<Layer> Read(const char* name)
    {
        // A new reader for every call, so the counts and reports found through m_reader belong to
        // the file read last. A test that reads several files has to look at them before the next
        // Read.
        m_reader = std::make_unique<odaOpenDwgReader>(false);
        vcCadLayerManager target;
        EXPECT_TRUE(m_reader->ReadDrawing(Path(name), &target, false)) << m_reader->LastError().toStdString();
        return Describe(target);
    }

    // Null until the first Read of a test, since googletest builds a new fixture object for each
    // test.
    std::unique_ptr<odaOpenDwgReader> m_reader;
};

TEST_F(FieldDxf, EveryKindIsCountedAsEzdxfCountsItAndEveryKindNotTakenIsReported)
{
    for (const char* name : {"kinds", "hatch", "helix", "mleader", "leaders", "table", "polyline"}) {
        SCOPED_TRACE(name);
        Read(name);
        const QJsonObject counts = Expected(name).value(QLatin1String("counts")).toObject();
        std::map<std::string, long> ezdxf;
        for (auto it = counts.begin(); it != counts.end(); ++it)
            ezdxf[it.key().toStdString()] = long(it.value().toInt());
        // Whole maps are compared, so a kind that is missing, extra or counted differently fails
        // alike. Kinds that do not come in are counted here too.
        EXPECT_EQ(m_reader->EntityCounts(), ezdxf);
        // The one fixture in the list that holds kinds the reader does not take; in the others
        // nothing may be lost.
        if (std::string(name) != "kinds") {
            EXPECT_TRUE(m_reader->NotImportedCounts().empty());
        }
    }
    // Read again because the loop ended on another file, and m_reader now holds that one's counts.
    Read("kinds");
    const std::map<std::string, long> lost = {{"3DLINE", 1},  {"3DSOLID", 1},  {"MESH", 1},   {"MLINE", 1},
                                              {"POINT", 1},   {"POLYLINE", 1}, {"REGION", 1}, {"SOLID", 1},
                                              {"SURFACE", 1}, {"XLINE", 1}};
    EXPECT_EQ(m_reader->NotImportedCounts(), lost);
    const QList<odaAuditReport>& reports = m_reader->Reports();
    // The ten lost kinds split into two sorts of report. These seven share one report name and
    // carry the kind as its value; a polyline mesh is told apart there as "POLYLINE mesh" although
    // the count above files it under POLYLINE.
    for (const char* kind : {"MLINE", "MESH", "REGION", "3DSOLID", "SURFACE", "3DLINE", "POLYLINE mesh"})
        EXPECT_EQ(CountReports(reports, 1, QStringLiteral("Entity not imported"), QLatin1String(kind)), 1) << kind;
    // The other three have a name of their own, such as "POINT ignored", and the milder kind 0,
    // but still appear among the counts of what was not imported.
    for (const char* kind : {"POINT", "XLINE", "SOLID"})
        EXPECT_EQ(CountReports(reports, 0, QLatin1String(kind) + QStringLiteral(" ignored")), 1) << kind;
}

TEST_F(FieldDxf, HatchBoundariesComeInAsClosedContoursOnEzdxfsPaths)
{
    const std::vector<Layer> layers = Read("hatch");
    const Layer* fill = Find(layers, QStringLiteral("Fill"));
    ASSERT_TRUE(fill);
    const QJsonArray loops = Expected("hatch").value(QLatin1String("loops")).toArray();
    // Contours and loops are paired by index below, so the reader has to keep the order of the
    // hatch's paths, and the sizes must agree before anything is indexed.
    ASSERT_EQ(fill->contours.size(), size_t(loops.size()));
    for (qsizetype i = 0; i < loops.size(); ++i) {
        SCOPED_TRACE(i);
        const Contour& c = fill->contours[size_t(i)];
        EXPECT_TRUE(c.closed);
        // every point of ours near one of the loop's edges, and every edge's ends among our points
        std::vector<Points> edges;
        // An edge arrives as a list of points, curves included, so the loop is a set of polylines
        // and not one closed chain.
        for (const QJsonValue& edge : loops[i].toArray())
            edges.push_back(ToPoints(edge.toArray()));
        for (const auto& [x, y] : Samples(c)) {
            double best = 1e300;
            for (const Points& edge : edges)
                best = std::min(best, DistanceToPolyline(edge, x, y));
            // Wider than the tolerance for the ends below, because a point inside a curved edge is
            // held against a polyline that only follows the curve.
            EXPECT_LT(best, 0.0015) << x << " " << y;
        }
        const Points ours = Samples(c);
        // The other direction: without it a contour that leaves out an edge would pass, as its
        // remaining points still lie on the loop. Ends are enough here, because the samples of an
        // arc hold no more of it than its ends and middle.
        for (const Points& edge : edges)
            for (const auto& end : {edge.front(), edge.back()})
                EXPECT_LT(DistanceToPolyline(ours, end.first, end.second), 1e-6) << end.first << " " << end.second;
    }
    // the polyline path's bulge and the clockwise arc edge stay arcs, turning their own way
    bool positive = false, negative = false;
    // Flattened arcs would leave both flags false, and a clockwise arc taken the wrong way round
    // would leave negative false; so both signs have to turn up somewhere in the hatch.
    for (const Contour& c : fill->contours)
        for (const Span& s : c.spans)
            positive |= s.arc && s.bulge > 0, negative |= s.arc && s.bulge < 0;
    EXPECT_TRUE(positive && negative);
    EXPECT_EQ(CountReports(m_reader->Reports(), 0, QStringLiteral("HATCH pattern ignored")), 1);
}

TEST_F(FieldDxf, HelixTableAndMultileaderComeInAsTheirGeometry)
{
    // the helix projected: its turns within the chord deviation of ezdxf's flattening
    std::vector<Contour> helix = AllContours(Read("helix"));
    ASSERT_EQ(helix.size(), 1u);
    EXPECT_LT(Farthest(helix[0], ToPoints(Expected("helix").value(QLatin1String("points")).toArray())), 0.002);
    // Goes with the one-way distance above: a contour that stopped early or collapsed to a few
    // points on the helix could still lie close to it, but would not have this many spans.
    EXPECT_GT(helix[0].spans.size(), 30u);

    // the table's block at the table's insertion point
    const std::vector<Contour> table = AllContours(Read("table"));
    // The points of all the table's contours go into one pool, as the check asks only whether each
    // expected segment end was drawn, not in which contour or order.
    Points drawn;
    for (const Contour& c : table)
        for (const auto& p : Samples(c))
            drawn.push_back(p);
    for (const QJsonValue& segment : Expected("table").value(QLatin1String("segments")).toArray())
        for (const QJsonValue& end : segment.toArray()) {
            const double x = end.toArray()[0].toDouble(), y = end.toArray()[1].toDouble();
            bool found = false;
            // Such a tight tolerance works because moving a block's straight lines to the
            // insertion point involves no curve approximation.
            for (const auto& [px, py] : drawn)
                found |= std::hypot(px - x, py - y) < 1e-9;
            EXPECT_TRUE(found) << x << " " << y;
        }

    // the multileader's block content, scaled and turned as ezdxf places it, and its leader line
    std::vector<Contour> closed, open;
    // Closed contours are taken for the block content and open ones for the leader line. The range
    // expression runs once, so the reports read after the loop are those of this fixture.
    for (const Contour& c : AllContours(Read("mleader")))
        (c.closed ? closed : open).push_back(c);
    EXPECT_EQ(CountReports(m_reader->Reports(), 0, QStringLiteral("MULTILEADER arrowhead ignored")), 1);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(open.size(), 1u);
    const Points corners = ToPoints(Expected("mleader").value(QLatin1String("corners")).toArray());
    // A closed outline has one span for each corner, the last one leading back. Comparing the span
    // starts by index also fixes the starting corner and the direction, so a mirrored or reversed
    // outline fails.
    ASSERT_EQ(closed[0].spans.size(), corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        EXPECT_NEAR(closed[0].spans[i].x0, corners[i].first, 1e-6);
        EXPECT_NEAR(closed[0].spans[i].y0, corners[i].second, 1e-6);
    }
}

TEST_F(FieldDxf, MultileadersBringTheirLeaderLinesArrowheadsAndTextsAsEzdxfDrawsThem)
{
    std::vector<Contour> open, all = AllContours(Read("leaders"));
    for (const Contour& c : all)
        if (!c.closed)
            open.push_back(c);
    // Distance from a point to the closest contour, with arcs taken as two chords. It should be
    // asked about points that lie on straight spans, or at the ends or middle of an arc.
    const auto nearest = [](const std::vector<Contour>& contours, double x, double y) {
        double best = 1e300;
        for (const Contour& c : contours)
            best = std::min(best, DistanceToPolyline(Samples(c), x, y));
        return best;
    };
    const QJsonArray leaders = Expected("leaders").value(QLatin1String("multileaders")).toArray();
    ASSERT_EQ(leaders.size(), 3);
    for (qsizetype k = 0; k < leaders.size(); ++k) {
        SCOPED_TRACE(k);
        const QJsonObject ml = leaders[k].toObject();
        const bool spline = ml.value(QLatin1String("splines")).toInt() > 0;
        // each line one open chain from its tip through its vertices and the last point to the landing's end
        for (const QJsonValue& value : ml.value(QLatin1String("lines")).toArray()) {
            const QJsonObject line = value.toObject();
            Points through = ToPoints(line.value(QLatin1String("vertices")).toArray());
            const Points last =
                ToPoints(QJsonArray{line.value(QLatin1String("last")), line.value(QLatin1String("end"))});
            // The full path of the line: vertices from the tip, the section's last point, then the
            // landing's end. It has at least the two points added here, so front and back are
            // valid below.
            through.insert(through.end(), last.begin(), last.end());
            const auto at = [](double x, double y, const std::pair<double, double>& p) {
                return std::hypot(x - p.first, y - p.second) < 1e-9;
            };
            // A chain is recognised by its two ends, tip first, so a chain running the other way
            // is not found. The pointer stays good because the list of open contours no longer
            // changes.
            const Contour* chain = nullptr;
            for (const Contour& c : open)
                if (at(c.spans.front().x0, c.spans.front().y0, through.front()) &&
                    at(c.spans.back().x1, c.spans.back().y1, through.back()))
                    chain = &c;
            ASSERT_TRUE(chain) << through.front().first << " " << through.front().second;
            // A spline has to pass through the same points but is drawn as an approximation, hence
            // the wider tolerance; straight lines have to meet them exactly but for rounding.
            for (const auto& [x, y] : through)
                EXPECT_LT(DistanceToPolyline(Samples(*chain), x, y), spline ? 0.002 : 1e-9) << x << " " << y;
            if (spline) {
                EXPECT_GT(chain->spans.size(), through.size()) << "a curve through the points";
            } else {
                // Two vertices, the last point and the landing's end make four points and so three
                // spans. One more would mean a split segment, one less a dropped vertex.
                EXPECT_EQ(chain->spans.size(), through.size() - 1) << "straight segments";
            }
        }
        // ezdxf's own segments (its straight lines start behind the arrowhead) and the arrowhead block's lines
        for (const char* key : {"segments", "blockSegments"})
            for (const QJsonValue& segment : ml.value(QLatin1String(key)).toArray())
                for (const auto& [x, y] : ToPoints(segment.toArray()))
                    EXPECT_LT(nearest(all, x, y), 1e-6) << key << " " << x << " " << y;
        // A circle comes as centre x, centre y and radius, and is tested at its rightmost point.
        // That point is met when a span of the drawn circle starts, ends or has its middle there,
        // as those are the points sampled.
        for (const QJsonValue& circle : ml.value(QLatin1String("circles")).toArray()) {
            const QJsonArray c = circle.toArray();
            EXPECT_LT(nearest(all, c[0].toDouble() + c[2].toDouble(), c[1].toDouble()), 1e-6) << "block content";
        }
    }
    const QList<odaAuditReport>& reports = m_reader->Reports();
    EXPECT_EQ(CountReports(reports, 0, QStringLiteral("MULTILEADER arrowhead ignored")), 1) << "the filled ones";
    EXPECT_EQ(CountReports(reports, 1, QStringLiteral("Entity not imported")), 0);
    EXPECT_TRUE(m_reader->NotImportedCounts().empty());

    // the texts as MTEXT at ezdxf's places, on the multileader's layer
    QFile file(Path("leaders"));
    // The file is parsed a second time, straight into entities, because the text, its layer and
    // its position can be compared there without a font having to draw outlines.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    odaDrawing drawing;
    odaOpenDwgReader host;
    ASSERT_TRUE(odaDxfReader::Parse(std::string_view(bytes.constData(), size_t(bytes.size())), drawing, host, false,
                                    std::pmr::get_default_resource()));
    std::vector<const odaEntity*> texts;
    for (const odaEntity& e : drawing.model)
        if (e.kind == odaEntityKind::Text)
            texts.push_back(&e);
    ASSERT_EQ(texts.size(), 2u);
    // Two counters: k walks the multileaders and i the texts found in model order. One without
    // text does not move i, so three multileaders can go with two texts as long as the reader
    // keeps their order.
    for (size_t i = 0, k = 0; k < size_t(leaders.size()); ++k) {
        const QJsonObject ml = leaders[qsizetype(k)].toObject();
        for (const QJsonValue& value : ml.value(QLatin1String("text")).toArray()) {
            const QJsonObject text = value.toObject();
            ASSERT_LT(i, texts.size());
            EXPECT_EQ(texts[i]->name, "MTEXT");
            EXPECT_EQ(QString::fromStdString(texts[i]->text), text.value(QLatin1String("text")).toString());
            EXPECT_EQ(QString::fromStdString(texts[i]->layer), ml.value(QLatin1String("layer")).toString());
            const QJsonArray at = text.value(QLatin1String("at")).toArray();
            // The first two values of a text entity are its position.
            EXPECT_NEAR(texts[i]->values[0], at[0].toDouble(), 1e-9);
            EXPECT_NEAR(texts[i]->values[1], at[1].toDouble(), 1e-9);
            ++i;
        }
    }
}

// The DWG twin of the polyline fixture: the converter's lines as LibreDWG gives old-style polylines, whose list
// lacks the last vertex, with the vertices the polyline owns beside it.
QByteArray PolylineTwin(const QJsonArray& polylines)
{
    // Nothing here adds a type: it has to be in the fixture's objects already, since the test
    // counts these entities as POLYLINE. The empty owner puts them in model space.
    QByteArray lines = R"({"kind":"layer","name":"0","colorIndex":7})"
                       "\n";
    for (const QJsonValue& value : polylines) {
        QJsonObject p = value.toObject();
        QJsonArray all = p.value(QLatin1String("vertices")).toArray();
        QJsonArray cut = all;
        // Needs at least one vertex. The copy detaches when it is changed, so the complete list
        // stays whole for ownedVertices.
        cut.removeLast();
        p.insert(QStringLiteral("kind"), QStringLiteral("entity"));
        p.insert(QStringLiteral("owner"), QString());
        p.insert(QStringLiteral("layer"), QStringLiteral("0"));
        p.insert(QStringLiteral("vertices"), cut);
        p.insert(QStringLiteral("ownedVertices"), all);
        // Compact output keeps an entity on one line, which the reader of these lines relies on;
        // indented JSON would break it over several.
        lines += QJsonDocument(p).toJson(QJsonDocument::Compact) + "\n";
    }
    return lines;
}

TEST_F(FieldDxf, OldStylePolylinesKeepEveryVertexInBothReaders)
{
    const std::vector<Contour> dxf = AllContours(Read("polyline"));
    const QByteArray lines = PolylineTwin(Expected("polyline").value(QLatin1String("polylines")).toArray());
    vcCadLayerManager target;
    odaOpenDwgReader host;
    odaDrawing drawing;
    ASSERT_TRUE(DrawInto(lines, target, host, drawing));
    EXPECT_EQ(drawing.entityCounts, (std::map<std::string, long>{{"POLYLINE", 2}}));
    const std::vector<Contour> dwg = AllContours(Describe(target));
    ASSERT_EQ(dxf.size(), 2u);
    ASSERT_EQ(dwg.size(), dxf.size());
    // Five vertices give four segments and a closing one. With the last vertex lost the closed
    // outline would have four spans, so this count shows whether it was recovered.
    EXPECT_EQ(dxf[0].spans.size(), 5u) << "closed: four segments and the closing one";
    EXPECT_EQ(dxf[1].spans.size(), 4u);
    for (size_t i = 0; i < dxf.size(); ++i) {
        EXPECT_EQ(dwg[i].closed, dxf[i].closed);
        ASSERT_EQ(dwg[i].spans.size(), dxf[i].spans.size());
        for (size_t k = 0; k < dxf[i].spans.size(); ++k) {
            // Compared to within a few units in the last place: the same vertices, once through
            // DXF text and once through JSON, have to give the same spans in the same order and
            // direction.
            const Span &a = dxf[i].spans[k], &b = dwg[i].spans[k];
            EXPECT_EQ(a.arc, b.arc);
            EXPECT_DOUBLE_EQ(a.x0, b.x0);
            EXPECT_DOUBLE_EQ(a.y0, b.y0);
            EXPECT_DOUBLE_EQ(a.x1, b.x1);
            EXPECT_DOUBLE_EQ(a.y1, b.y1);
            EXPECT_DOUBLE_EQ(a.bulge, b.bulge);
        }
    }
}

TEST_F(FieldDxf, KfxtoolPrintsTheCountsBesideTheLayersAndReports)
{
    const kfxToolRun run = kfxRunTool({QStringLiteral("dxf-import"), Path("kinds")});
    ASSERT_EQ(run.status, 0) << run.err.constData();
    // Output that is not JSON gives an empty object, so the comparisons below fail instead of
    // crashing.
    const QJsonObject root = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(root.value(QLatin1String("entities")).toObject(),
              Expected("kinds").value(QLatin1String("counts")).toObject());
    const QJsonObject lost = root.value(QLatin1String("notImported")).toObject();
    EXPECT_EQ(lost.value(QLatin1String("MLINE")).toInt(), 1);
    // A kind that came in must be absent from the list, not present with a count of 0.
    EXPECT_FALSE(lost.contains(QLatin1String("LINE")));
    EXPECT_TRUE(root.contains(QLatin1String("layers")) && root.contains(QLatin1String("reports")));
}

// dxflib stops reading at a line longer than its own and never reaches the end of the text: such a line is cut
// and reported, and the drawing comes in.
TEST(DxfText, ALineLongerThanTheParsersIsCutAndTheDrawingReadOn)
{
    // Code and value lines alternate. The 5000 letters are the first piece of the MTEXT's content
    // (code 3) and "end" the last (code 1); the LINE to (5,0) after it shows that pairing is still
    // in step once the long line has been cut.
    const QByteArray text = "  0\nSECTION\n  2\nENTITIES\n  0\nMTEXT\n  8\n0\n 10\n0\n 20\n0\n 40\n2\n  3\n" +
                            QByteArray(5000, 'A') + "\n  1\nend\n  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n5\n 21\n0\n" +
                            "  0\nENDSEC\n  0\nEOF\n";
    odaOpenDwgReader reader;
    vcCadLayerManager target;
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(reader.ReadBytes(text, &target, false));
    EXPECT_LT(timer.elapsed(), 10000);
    const std::vector<Contour> all = AllContours(Describe(target));
    ASSERT_FALSE(all.empty());
    // The LINE comes last in the file and so is the last contour, whether or not the MTEXT before
    // it drew outlines of its own.
    EXPECT_DOUBLE_EQ(all.back().spans.back().x1, 5.0) << "the line after the long one";
    EXPECT_EQ(CountReports(reader.Reports(), 1, QStringLiteral("Lines too long"), QStringLiteral("1 lines")), 1);
    EXPECT_EQ(reader.EntityCounts(), (std::map<std::string, long>{{"LINE", 1}, {"MTEXT", 1}}));
}

// A DWG that LibreDWG reads with recoverable errors: kfxtool asks on standard error whether to go on; the end of
// its input takes the default, which keeps the data, and "n" stops the read.
TEST(DwgRecoverable, TheQuestionTakesItsDefaultAtTheEndOfInput)
{
    if (odaDwgProcess::ScriptPath().isEmpty())
        GTEST_SKIP() << "the DWG script and LibreDWG's WebAssembly build are not installed (scripts/setup)";
    struct Case
    {
        QByteArray input;
        int status;
    };
    // An empty input is the end of input at once, and "\n" is an empty answer: both take the
    // default and succeed like "yes". A refusal ends the tool with status 2.
    for (const Case& c : {Case{"", 0}, Case{"\n", 0}, Case{"yes\n", 0}, Case{"n\n", 2}}) {
        SCOPED_TRACE(c.input.constData());
        QProcess tool;
        tool.start(QStringLiteral(KFX_BINARY_DIR "/bin/kfxtool"),
                   {QStringLiteral("dxf-import"), QStringLiteral(KFX_TEST_DATA "/dwg/recoverable.dwg")});
        ASSERT_TRUE(tool.waitForStarted());
        tool.write(c.input);
        // Closing the channel lets the tool see the end of input after what was written. In the
        // case with no input this is the only thing that answers the question, and the tool would
        // otherwise wait for it.
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), c.status);
        EXPECT_TRUE(tool.readAllStandardError().contains("Do you want to continue processing the file ?"));
        // After a refusal there is no drawing to look at; the status and the question have been
        // checked by then.
        if (c.status != 0)
            continue;
        const QJsonObject root = QJsonDocument::fromJson(tool.readAllStandardOutput()).object();
        // Each layer's fixture text names its contours with the word counted here, so the sum over
        // the layers is the number of contours.
        int contours = 0;
        for (const QJsonValue& layer : root.value(QLatin1String("layers")).toArray())
            contours +=
                int(layer.toObject().value(QLatin1String("fixture")).toString().count(QLatin1String("contour ")));
        EXPECT_EQ(contours, 3) << "the data kept: the outline, the circle and the polyline";
        EXPECT_EQ(root.value(QLatin1String("entities")).toObject().value(QLatin1String("LINE")).toInt(), 3);
    }
}

// The DWG script's lines as LibreDWG gives them for drawings from the field.
TEST(DwgFieldLines, OneEntityTheConverterCannotWriteIsLostAloneWithAReport)
{
    // The raw string with the delimiter j is needed because the message holds a closing bracket
    // followed by a quote, which would end a plain raw string too early.
    const QByteArray lines =
        R"({"kind":"layer","name":"0","colorIndex":7})"
        "\n" +
        Line("", 0, 0, 10, 0) +
        R"j({"kind":"entity","owner":"","type":"SECTION","handle":"2A","notSerialised":"its values could not be written (Do not know how to serialize a BigInt)"})j"
        "\n"
        R"({"kind":"entity","owner":"","type":"SECTION","handle":"2B","geometrySettingHardId":"0"})"
        "\n" +
        Line("", 10, 0, 10, 10);
    odaOpenDwgReader host;
    odaDrawing drawing;
    ASSERT_TRUE(odaReadDwgJson(std::string_view(lines.constData(), size_t(lines.size())), drawing, host));
    EXPECT_EQ(drawing.model.size(), 2u) << "the lines around the lost entity";
    // Counted as met in the drawing, so the two lost sections appear here as well as among the
    // kinds not imported: four entities counted, two in the model.
    EXPECT_EQ(drawing.entityCounts, (std::map<std::string, long>{{"LINE", 2}, {"SECTION", 2}}));
    EXPECT_EQ(drawing.notImportedCounts, (std::map<std::string, long>{{"SECTION", 2}}));
    int lost = 0;
    for (const odaAuditReport& r : host.Reports())
        lost += r.kind == 1 && r.name == QLatin1String("Entity not imported") && r.value == QLatin1String("SECTION");
    EXPECT_EQ(lost, 2) << "the one the script could not write and the kind without a mapping";
}

TEST(DwgFieldLines, ReferencesWithoutANameFindTheirBlockByHandle)
{
    // R2.6 to R11: the converter leaves the names of inserts and dimensions empty
    const QByteArray lines =
        R"({"kind":"layer","name":"0","colorIndex":7})"
        "\n" +
        Block("PART", "1F") + Line("PART", 0, 0, 4, 0) + Block("*D1", "2C") + Line("*D1", 0, 9, 6, 9) +
        R"({"kind":"entity","owner":"","type":"INSERT","layer":"0","name":"","blockHandle":"1F","insertionPoint":{"x":100,"y":0},"xScale":1,"yScale":1,"rotation":0})"
        "\n"
        R"({"kind":"entity","owner":"","type":"DIMENSION","layer":"0","name":"","blockHandle":"2C"})"
        "\n"
        R"({"kind":"entity","owner":"","type":"INSERT","layer":"0","name":"","blockHandle":"77","insertionPoint":{"x":0,"y":0}})"
        "\n";
    vcCadLayerManager target;
    odaOpenDwgReader host;
    odaDrawing drawing;
    ASSERT_TRUE(DrawInto(lines, target, host, drawing));
    const QList<odaAuditReport>& reports = host.Reports();
    const std::vector<Contour> all = AllContours(Describe(target));
    // Handle 1F leads to PART and 2C to *D1, one line each. Nothing has handle 77, so the third
    // reference adds no contour.
    ASSERT_EQ(all.size(), 2u);
    // PART's line starts at x 0 and is moved by the insertion point, 100. The dimension's block is
    // drawn where its own coordinates put it, at y 9.
    EXPECT_DOUBLE_EQ(all[0].spans[0].x0, 100.0);
    EXPECT_DOUBLE_EQ(all[1].spans[0].y0, 9.0) << "the dimension draws its block";
    // With the name empty, the report identifies the missing block by its handle.
    EXPECT_EQ(CountReports(reports, 1, QStringLiteral("INSERT of an unknown block"), QStringLiteral("handle 77")), 1);
}

TEST(DwgFieldLines, HatchHelixTableAndMultileaderMapAsTheDxfReaderTakesThem)
{
    // A half turn in radians, the end angle of the hatch's arc. It is written with 17 digits so
    // that the same double is read back; with the usual six the arc would end slightly off the
    // start of the line at (40,0).
    const double half = 3.14159265358979323846;
    const QByteArray lines =
        R"({"kind":"layer","name":"0","colorIndex":7})"
        "\n"
        R"({"kind":"layer","name":"Note","colorIndex":1})"
        "\n" +
        Block("*T1", "40") + Line("*T1", 0, 0, 30, 0) + Block("TAG", "41") + Line("TAG", 0, 0, 10, 0) +
        // a polyline path with a bulge and an edge path of a line and a half circle
        R"({"kind":"entity","owner":"","type":"HATCH","layer":"0","extrusionDirection":{"x":0,"y":0,"z":1},"boundaryPaths":[)"
        R"({"boundaryPathTypeFlag":3,"vertices":[{"x":0,"y":0,"bulge":0.5},{"x":20,"y":0,"bulge":0},{"x":20,"y":10,"bulge":0}]},)"
        R"({"boundaryPathTypeFlag":1,"edges":[{"type":1,"start":{"x":40,"y":0},"end":{"x":60,"y":0}},)"
        R"({"type":2,"center":{"x":50,"y":0},"radius":10,"startAngle":0,"endAngle":)" +
        QByteArray::number(half, 'g', 17) +
        R"(,"isCCW":1}]}]})"
        "\n"
        R"({"kind":"entity","owner":"","type":"HELIX","layer":"0","degree":3,"knots":[0,0,0,0,1,1,1,1],)"
        R"("controlPoints":[{"x":0,"y":50},{"x":10,"y":60},{"x":20,"y":40},{"x":30,"y":50}]})"
        "\n"
        R"({"kind":"entity","owner":"","type":"ACAD_TABLE","layer":"0","blockRecordHandle":"40","startPoint":{"x":100,"y":50}})"
        "\n"
        // the converter's multileaders: block content with a leader line and its landing, text content with
        // invisible leaders, and one with neither
        R"({"kind":"entity","owner":"","type":"MULTILEADER","layer":"0","hasBlock":true,"hasMText":false,)"
        R"("blockContent":{"blockContentId":"41","position":{"x":200,"y":0},"scale":{"x":2,"y":2},"rotation":0},)"
        R"("leaderLineType":1,"doglegEnabled":true,"arrowheadSize":4,"textAttachmentDirection":0,)"
        R"("leaderSections":[{"lastLeaderLinePoint":{"x":190,"y":0,"z":0},"lastLeaderLinePointSet":true,)"
        R"("doglegVector":{"x":1,"y":0,"z":0},"doglegVectorSet":true,"doglegLength":8,)"
        R"("leaderLines":[{"vertices":[{"x":150,"y":-20,"z":0},{"x":170,"y":-10,"z":0}]}]}]})"
        "\n"
        R"({"kind":"entity","owner":"","type":"MULTILEADER","layer":"Note","hasBlock":false,"hasMText":true,)"
        R"("textContent":"\\fArial|b0;Cut here","textAnchor":{"x":100,"y":50,"z":0},"textHeight":2.5,)"
        R"("textDirection":{"x":0,"y":1,"z":0},"textAttachmentPoint":1,"leaderLineType":0,)"
        R"("leaderSections":[{"lastLeaderLinePoint":{"x":90,"y":48},"leaderLines":[{"vertices":[{"x":60,"y":20}]}]}]})"
        "\n"
        R"({"kind":"entity","owner":"","type":"MULTILEADER","layer":"0","hasBlock":false,"hasMText":false})"
        "\n";
    vcCadLayerManager target;
    odaOpenDwgReader host;
    odaDrawing drawing;
    ASSERT_TRUE(DrawInto(lines, target, host, drawing));
    EXPECT_EQ(drawing.entityCounts,
              (std::map<std::string, long>{{"ACAD_TABLE", 1}, {"HATCH", 1}, {"HELIX", 1}, {"MULTILEADER", 3}}));
    // Of the three multileaders the last has neither block nor text, so there is nothing to draw
    // and it is counted as lost.
    EXPECT_EQ(drawing.notImportedCounts, (std::map<std::string, long>{{"MULTILEADER", 1}}));
    // (the text's outlines, where a font draws them, come after these)
    const std::vector<Contour> all = AllContours(Describe(target));
    // The indices below follow the order of the script's lines: two hatch loops, helix, table,
    // then the multileader's block content and its leader line. A lower bound is used because text
    // outlines may add contours after them.
    ASSERT_GE(all.size(), 6u);
    EXPECT_TRUE(all[0].closed && all[1].closed) << "hatch loops";
    EXPECT_NEAR(all[0].spans[0].bulge, 0.5, 1e-12);
    ASSERT_EQ(all[1].spans.size(), 2u);
    // The bulge is the tangent of a quarter of the arc's angle, so a half circle gives tan(45°) =
    // 1, positive as it runs anticlockwise from (60,0) to (40,0).
    EXPECT_NEAR(all[1].spans[1].bulge, 1.0, 1e-9) << "the half circle back to the start";
    // Four control points joined directly would make three spans; more than that means the curve
    // itself was followed.
    EXPECT_GT(all[2].spans.size(), 3u) << "the helix's spline";
    EXPECT_DOUBLE_EQ(all[3].spans[0].x0, 100.0);
    EXPECT_DOUBLE_EQ(all[3].spans[0].y0, 50.0);
    // The block's line ends at x 10: 200 + 2 * 10 = 220.
    EXPECT_DOUBLE_EQ(all[4].spans[0].x1, 220.0) << "the block content scaled 2";
    // the leader line: tip, vertex, last point, landing's end
    ASSERT_EQ(all[5].spans.size(), 3u);
    EXPECT_FALSE(all[5].closed);
    // The landing runs from the last point along the dogleg vector for its length: (190,0) + 8 *
    // (1,0) = (198,0). Span i goes from row i to row i + 1, so four rows serve three spans.
    const double leader[][2] = {{150, -20}, {170, -10}, {190, 0}, {198, 0}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(all[5].spans[i].x0, leader[i][0]);
        EXPECT_DOUBLE_EQ(all[5].spans[i].y0, leader[i][1]);
        EXPECT_DOUBLE_EQ(all[5].spans[i].x1, leader[i + 1][0]);
        EXPECT_DOUBLE_EQ(all[5].spans[i].y1, leader[i + 1][1]);
    }
    // the text content as an MTEXT, turned along its direction, its leader invisible
    std::vector<const odaEntity*> texts;
    for (const odaEntity& e : drawing.model)
        if (e.kind == odaEntityKind::Text)
            texts.push_back(&e);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->name, "MTEXT");
    // The font code in front of the words is dropped. In the JSON its backslash is doubled, so the
    // reader gets a single one.
    EXPECT_EQ(texts[0]->text, "Cut here");
    EXPECT_EQ(texts[0]->layer, "Note");
    ASSERT_GE(texts[0]->values.size(), 6u);
    EXPECT_DOUBLE_EQ(texts[0]->values[0], 100.0);
    EXPECT_DOUBLE_EQ(texts[0]->values[2], 2.5);
    // The text's direction (0,1) comes out as a rotation in degrees; a direction along x would
    // give 0.
    EXPECT_NEAR(texts[0]->values[3], 90.0, 1e-12);
    EXPECT_EQ(CountReports(host.Reports(), 1, QStringLiteral("Entity not imported"), QStringLiteral("MULTILEADER")), 1);
    EXPECT_EQ(CountReports(host.Reports(), 0, QStringLiteral("HATCH pattern ignored")), 1);
    EXPECT_EQ(CountReports(host.Reports(), 0, QStringLiteral("MULTILEADER arrowhead ignored")), 1);
}

TEST(DwgFieldLines, EveryVersionLibreDwgReadsIsRecognisedAsDwg)
{
    struct Case
    {
        const char* head;
        bool dwg;
    };
    const Case cases[] = {{"AC1.40", true}, {"AC1.50", true},   {"AC2.10", true}, {"AC2.21", true},
                          {"AC2.22", true}, {"AC1001", true},   {"AC1009", true}, {"AC1015", true},
                          {"AC1032", true}, {"  0\nSE", false}, {"AC", false},    {"ACxx10", false}};
    // The zero bytes make every sample longer than its signature, so a short head such as "AC" is
    // refused for what follows it and not for the length of the data.
    for (const Case& c : cases)
        EXPECT_EQ(odaDwgProcess::LooksLikeDwg(QByteArray(c.head) + QByteArray(20, '\0')), c.dwg) << c.head;

    // an old DWG is read as one: whatever fails, it is never told it is no ASCII DXF
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.dwg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A valid old signature followed by bytes that form no drawing: the reading has to fail, but
    // on the DWG path. The file is closed before the reader opens it, so the bytes are on disk by
    // then.
    f.write(QByteArray("AC1.50") + QByteArray(200, '\x01'));
    f.close();
    odaOpenDwgReader reader;
    vcCadLayerManager target;
    EXPECT_FALSE(reader.ReadDrawing(path, &target, false));
    // Checks what the message must not say, not its exact words, since those may differ with
    // whether the DWG script is installed.
    EXPECT_FALSE(reader.LastError().contains(QLatin1String("ASCII DXF"))) << reader.LastError().toStdString();
}

} // namespace
