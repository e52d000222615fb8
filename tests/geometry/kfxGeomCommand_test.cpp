// kfxtool geom: the built tool run on fixture files.
#include "geometry/vdArcSpan.h"
#include "geometry/vdContourFixture.h"
#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using ToolRun = kfxToolRun;

ToolRun Tool(const QStringList& args)
{
    return kfxRunTool(args);
}

// A parse error is recorded without stopping the test, and a missing "contours" key yields an
// empty array. Callers therefore check the size before they rely on the elements.
QJsonArray Contours(const ToolRun& r)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.constData();
    return doc.object().value(QStringLiteral("contours")).toArray();
}

class GeomTool : public ::testing::Test
{
protected:
    // If the temporary folder could not be made, the fatal failure here keeps gtest from running
    // the test body.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The local QFile is closed on return, which flushes the text before the tool opens the path.
    QString Write(const char* name, const char* text)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    QTemporaryDir dir;
};

// The square lists three lines after its start, and the closing side back to (0, 0) counts as its
// fourth span. In the run, bulge -1 from (20, 0) to (22, 0) is a clockwise half circle of radius 1
// about (21, 0), so it passes over (21, 1). The last line also drops in z from 0 to -2, which the
// closest-point test uses.
const char* const kShapes = R"(# a 10 x 10 square, anticlockwise, and an open clockwise run with a half circle
contour closed tol=0.001 tag=1
  p 0 0 0
  l 10 0 0
  l 10 10 0
  l 0 10 0
end
contour open tol=0.0001
  p 20 0 0
  a 22 0 0 -1
  l 22 -5 -2
end
)";

} // namespace

TEST_F(GeomTool, Measure)
{
    const ToolRun r = Tool({QStringLiteral("geom"), QStringLiteral("measure"), Write("s.txt", kShapes)});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonArray c = Contours(r);
    ASSERT_EQ(c.size(), 2);
    const QJsonObject square = c[0].toObject();
    EXPECT_TRUE(square.value(QStringLiteral("closed")).toBool());
    EXPECT_EQ(square.value(QStringLiteral("spans")).toInt(), 4);
    EXPECT_DOUBLE_EQ(square.value(QStringLiteral("area")).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(square.value(QStringLiteral("length")).toDouble(), 40.0);
    const QJsonArray box = square.value(QStringLiteral("extents")).toArray();
    ASSERT_EQ(box.size(), 4);
    EXPECT_EQ(box[2].toDouble(), 10.0);
    const QJsonObject run = c[1].toObject();
    EXPECT_FALSE(run.value(QStringLiteral("closed")).toBool());
    EXPECT_EQ(run.value(QStringLiteral("spans")).toInt(), 2);
    // The clockwise half circle above the chord, closed by the line back: a negative area.
    const double half = gePi / 2;
    // The half disc gives pi / 2 and the triangle (20, 0), (22, 0), (22, -5) gives 2 * 5 / 2 = 5.
    // Both turn clockwise, so they add up to about -6.571.
    EXPECT_NEAR(run.value(QStringLiteral("area")).toDouble(), -(half + 5.0), 1e-3);
    // Length is measured in the plane: the tail counts as 5, although its drop of 2 in z would
    // make it about 5.385 in space.
    EXPECT_NEAR(run.value(QStringLiteral("length")).toDouble(), gePi + 5.0, 1e-3);
    // The extents run min x, min y, max x, max y, so index 3 is the top of the half circle. Its
    // end points alone would give 0.
    EXPECT_NEAR(run.value(QStringLiteral("extents")).toArray()[3].toDouble(), 1.0, 1e-4);
}

TEST_F(GeomTool, InsideAndClosest)
{
    const QString path = Write("s.txt", kShapes);
    ToolRun r =
        Tool({QStringLiteral("geom"), QStringLiteral("inside"), path, QStringLiteral("5"), QStringLiteral("5")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    QJsonArray c = Contours(r);
    ASSERT_EQ(c.size(), 2);
    EXPECT_TRUE(c[0].toObject().value(QStringLiteral("inside")).toBool());
    // An open contour reports false for "inside", but it still has an entry, so the array stays in
    // step with the file.
    EXPECT_FALSE(c[1].toObject().value(QStringLiteral("inside")).toBool());

    // (22, -4) lies right of and below the square, so the nearest point there is the corner (10,
    // 0), 12 across and 4 down. It also lies exactly on the run's tail, which gives distance 0.
    r = Tool({QStringLiteral("geom"), QStringLiteral("closest"), path, QStringLiteral("22"), QStringLiteral("-4")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    c = Contours(r);
    const QJsonArray sq = c[0].toObject().value(QStringLiteral("point")).toArray();
    EXPECT_EQ(sq[0].toDouble(), 10.0);
    EXPECT_EQ(sq[1].toDouble(), 0.0);
    EXPECT_NEAR(c[0].toObject().value(QStringLiteral("distance")).toDouble(), std::hypot(12.0, 4.0), 1e-12);
    const QJsonArray onLine = c[1].toObject().value(QStringLiteral("point")).toArray();
    EXPECT_EQ(onLine[0].toDouble(), 22.0);
    EXPECT_EQ(onLine[1].toDouble(), -4.0);
    // The point is 4 / 5 of the way along the tail, so z is 0.8 * -2 = -1.6.
    EXPECT_NEAR(onLine[2].toDouble(), -1.6, 1e-12); // z along the line from 0 to -2
    EXPECT_EQ(c[1].toObject().value(QStringLiteral("distance")).toDouble(), 0.0);
}

TEST_F(GeomTool, PolygonizeKeepsEveryChordWithinTheTolerance)
{
    const ToolRun r =
        Tool({QStringLiteral("geom"), QStringLiteral("polygonize"), Write("s.txt", kShapes), QStringLiteral("0.001")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    // The command prints fixture text, not JSON, so its output goes back through the fixture
    // reader. The explicit length is passed along because the view is built from raw bytes.
    auto lines = vdContourFixture::Read(std::string_view(r.out.constData(), size_t(r.out.size())));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->Count(), 4);
    EXPECT_EQ(lines[0]->GetTag(), 1);
    EXPECT_FALSE(lines[1]->ContainsArcs());
    // The half circle of radius 1 about (21, 0): every vertex on it, every chord within 0.001 of it.
    int onCircle = 0;
    // GetNext returns the span at pos and moves pos on, so the continue below cannot stall the
    // loop; pos turns null after the last span.
    for (POSITION pos = lines[1]->GetHeadPosition(); pos;) {
        const vdSpan* s = vdContour::GetNext(pos);
        const gePoint2 a = s->StartPoint2D(), b = s->EndPoint2D();
        // The slack keeps the chord that ends at (22, 0) even if rounding puts its y a hair below
        // zero. Only the tail, which ends at y = -5, is skipped.
        if (b.y < -1e-9)
            continue; // the straight tail
        EXPECT_NEAR(std::hypot(b.x - 21, b.y), 1.0, 1e-9);
        const gePoint2 m = MidPoint(a, b);
        // The middle of a chord is where it lies farthest from its arc, so 1 minus its distance
        // from the centre is the largest deviation of that chord.
        EXPECT_LE(1.0 - std::hypot(m.x - 21, m.y), 0.001 + 1e-12);
        ++onCircle;
    }
    // A chord over angle t deviates by 1 - cos(t / 2). With 35 chords that is about 0.001007, over
    // the limit; with 36 it is about 0.000952. So 36 is the smallest count of equal chords that
    // fits, and a finer division would fail here too.
    EXPECT_EQ(onCircle, 36);
}

TEST_F(GeomTool, MalformedFixtureIsAnErrorWithItsLine)
{
    const QString bad = Write("bad.txt", "contour open\n  p 0 0 0\n  l 1 x 0\nend\n");
    // Each command gets the arguments it needs, a tolerance for polygonize and a point for inside
    // and closest, so that the complaint comes from the fixture and not from the usage check.
    for (const char* what : {"measure", "inside", "polygonize", "closest"}) {
        QStringList args{QStringLiteral("geom"), QString::fromLatin1(what), bad};
        if (QLatin1String(what) == QLatin1String("polygonize"))
            args << QStringLiteral("0.01");
        else if (QLatin1String(what) != QLatin1String("measure"))
            args << QStringLiteral("1") << QStringLiteral("1");
        const ToolRun r = Tool(args);
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains("line 3")) << r.err.constData();
        EXPECT_TRUE(r.err.contains("not a number")) << r.err.constData();
    }
}

TEST_F(GeomTool, UsageErrors)
{
    const QString good = Write("s.txt", kShapes);
    // In order: no command, an unknown command, a point without its y, a decimal comma, a zero
    // tolerance and a file that does not exist. The comma case shows that "1,5" is refused rather
    // than read as 1.
    const QStringList cases[] = {
        {QStringLiteral("geom")},
        {QStringLiteral("geom"), QStringLiteral("weigh"), good},
        {QStringLiteral("geom"), QStringLiteral("inside"), good, QStringLiteral("1")},
        {QStringLiteral("geom"), QStringLiteral("inside"), good, QStringLiteral("1,5"), QStringLiteral("2")},
        {QStringLiteral("geom"), QStringLiteral("polygonize"), good, QStringLiteral("0")},
        {QStringLiteral("geom"), QStringLiteral("measure"), dir.filePath(QStringLiteral("missing.txt"))},
    };
    for (const QStringList& args : cases) {
        const ToolRun r = Tool(args);
        EXPECT_EQ(r.status, 2) << args.join(u' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

namespace {

// A 10 x 10 square with two rounded corners (arcs of bulge tan(pi / 8)), and an open run with a half circle.
const char* const kRounded = R"(contour closed tol=0.001 tag=4
  p 2 0 0
  l 10 0 0
  l 10 8 0
  a 8 10 0 0.41421356237309515
  l 0 10 0
  l 0 2 0
  a 2 0 0 0.41421356237309515
end
contour open tol=0.001
  p 20 0 0
  a 22 0 0 -1
  l 22 -5 -2
end
)";

// For commands that answer in fixture text; the list owns the contours, so callers must keep it
// alive while they use spans from it.
vdContourFixture::ContourList Fixture(const ToolRun& r)
{
    return vdContourFixture::Read(std::string_view(r.out.constData(), size_t(r.out.size())));
}

// Lists the bulges in span order and leaves out lines and Beziers. The cast to vdArcSpan is valid
// only behind the IsArcType check.
std::vector<double> FixtureBulges(const vdContour& c)
{
    std::vector<double> out;
    for (POSITION pos = c.GetHeadPosition(); pos;) {
        const vdSpan* s = vdContour::GetNext(pos);
        if (s->IsArcType())
            out.push_back(static_cast<const vdArcSpan*>(s)->Bulge());
    }
    return out;
}

} // namespace

TEST_F(GeomTool, TransformForms)
{
    const QString path = Write("r.txt", kRounded);
    struct Case
    {
        QStringList args;
        bool arcs;
        double bulgeSign;
        double x0, y0; // where the first contour's start goes
    };
    // Six numbers are two rows, x' = a x + b y + c and y' = d x + e y + f. The first contour
    // starts at (2, 0). Scaling by 2 about (1, 1) takes it to (1 + 2 * 1, 1 + 2 * -1) = (3, -1).
    // "mirror x" negates x, and "mirror y 5" reflects in the line y = 5, taking y = 0 to 10.
    const Case cases[] = {
        {{"2", "0", "0", "0", "2", "0"}, true, 1.0, 4, 0},
        {{"scale", "25.4", "25.4"}, true, 1.0, 50.8, 0},
        {{"scale", "2", "2", "1", "1"}, true, 1.0, 3, -1},
        {{"scale", "2", "1"}, false, 0.0, 4, 0},
        {{"rotate", "90"}, true, 1.0, 0, 2},
        {{"rotate", "180", "1", "0"}, true, 1.0, 0, 0},
        {{"mirror", "x"}, true, -1.0, -2, 0},
        {{"mirror", "y", "5"}, true, -1.0, 2, 10},
        {{"1", "0.5", "0", "0", "1", "0"}, false, 0.0, 2, 0},
    };
    for (const Case& k : cases) {
        const ToolRun r = Tool(QStringList{QStringLiteral("geom"), QStringLiteral("transform"), path} + k.args);
        ASSERT_EQ(r.status, 0) << k.args.join(u' ').toStdString() << r.err.constData();
        auto out = Fixture(r);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0]->GetTag(), 4);
        EXPECT_TRUE(out[0]->IsClosed());
        EXPECT_EQ(out[0]->ContainsArcs(), k.arcs) << k.args.join(u' ').toStdString();
        // Uneven scaling and shear turn a circle into an ellipse, which a bulge cannot describe,
        // so the arcs must come out as Beziers. The other forms keep circles round and must keep
        // the arcs.
        EXPECT_EQ(out[0]->ContainsBeziers(), !k.arcs) << k.args.join(u' ').toStdString();
        if (k.arcs) {
            const std::vector<double> bulges = FixtureBulges(*out[0]);
            EXPECT_EQ(bulges.size(), 2u);
            // The bulge depends on the arc's angle alone, so scaling and rotation leave it
            // unchanged. A mirror reverses the turning direction and with it the sign.
            for (double b : bulges)
                EXPECT_DOUBLE_EQ(b, k.bulgeSign * 0.41421356237309515);
        }
        EXPECT_NEAR(out[0]->StartPoint2D().x, k.x0, 1e-9) << k.args.join(u' ').toStdString();
        EXPECT_NEAR(out[0]->StartPoint2D().y, k.y0, 1e-9) << k.args.join(u' ').toStdString();
    }
    // The half circle of the second contour under a scale of (2, 1): a Bezier through the stretched middle.
    const ToolRun r = Tool({QStringLiteral("geom"), QStringLiteral("transform"), path, QStringLiteral("scale"),
                            QStringLiteral("2"), QStringLiteral("1")});
    auto out = Fixture(r);
    const vdSpan* b = out[1]->GetFirstSpan();
    ASSERT_TRUE(b->IsBezierType());
    // The top of the half circle, (21, 1), goes to (42, 1). Finding it at parameter 0.5 of the
    // first span also shows that a single Bezier covers the whole half circle.
    const gePoint2 m = b->PointAtParameter(0.5, 0.0);
    EXPECT_NEAR(m.x, 42.0, 1e-9);
    EXPECT_NEAR(m.y, 1.0, 1e-9);
}

TEST_F(GeomTool, ReverseAndSplit)
{
    const QString path = Write("r.txt", kRounded);
    ToolRun r = Tool({QStringLiteral("geom"), QStringLiteral("reverse"), path});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    auto rev = Fixture(r);
    ASSERT_EQ(rev.size(), 2u);
    // The fixture runs anticlockwise, so its area is positive until the direction is turned round.
    EXPECT_LT(rev[0]->GetSignedArea(), 0.0);
    EXPECT_EQ(rev[1]->StartPoint3D().x, 22.0);
    // The z values travel with their points: the reversed run starts at the old end (22, -5, -2).
    EXPECT_EQ(rev[1]->StartPoint3D().z, -2.0);
    EXPECT_EQ(rev[1]->EndPoint3D().x, 20.0);
    // The same half circle walked backwards turns anticlockwise, so -1 becomes 1.
    EXPECT_EQ(FixtureBulges(*rev[1]), std::vector<double>{1.0});

    // With a parameter, the given span of every contour is divided in place: 6 spans become 7 and
    // 2 become 3. A quarter of the way from (2, 0) to (10, 0) is x = 4.
    r = Tool({QStringLiteral("geom"), QStringLiteral("split"), path, QStringLiteral("0"), QStringLiteral("0.25")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    auto split = Fixture(r);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0]->Count(), 7);
    EXPECT_EQ(split[0]->GetFirstSpan()->EndPoint2D().x, 4.0);
    EXPECT_EQ(split[1]->Count(), 3);
    EXPECT_TRUE(split[1]->GetFirstSpan()->IsArcType()); // the half circle split into two arcs
    EXPECT_TRUE(split[1]->GetSpan(1)->IsArcType());

    // Without a parameter, each contour is cut in two at the start of the given span. The 6 spans
    // fall into 1 and 5, both contours give two pieces, and the last piece is the tail from (22,
    // 0).
    r = Tool({QStringLiteral("geom"), QStringLiteral("split"), path, QStringLiteral("1")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    auto cut = Fixture(r);
    ASSERT_EQ(cut.size(), 4u);
    EXPECT_EQ(cut[0]->Count(), 1);
    EXPECT_EQ(cut[1]->Count(), 5);
    EXPECT_FALSE(cut[1]->IsClosed());
    EXPECT_EQ(cut[3]->StartPoint2D().x, 22.0);

    // The first contour does have a span 2, but the second has only spans 0 and 1. Nothing is
    // printed for either, so a failure gives no partial result. The message numbers contours from
    // 1 and spans from 0.
    r = Tool({QStringLiteral("geom"), QStringLiteral("split"), path, QStringLiteral("2")});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains("contour 2 has no span 2")) << r.err.constData();
}

TEST_F(GeomTool, JoinAnIslandIntoItsBoundary)
{
    const QString path = Write("j.txt", R"(contour closed
  p 0 0 0
  l 10 0 0
  l 10 10 0
  l 0 10 0
end
contour closed
  p 6 6 0
  l 6 8 0
  l 8 8 0
  l 8 6 0
end
)");
    // Both forms must give one closed outline of 4 + 4 sides plus a link there and a link back, 10
    // spans. The links cancel in the area, and the island turns clockwise, which leaves 100 - 4 =
    // 96.
    for (const bool all : {false, true}) {
        QStringList args{QStringLiteral("geom"), QStringLiteral("join"), path};
        if (all)
            args << QStringLiteral("0") << QStringLiteral("all");
        const ToolRun r = Tool(args);
        ASSERT_EQ(r.status, 0) << r.err.constData();
        auto out = Fixture(r);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0]->Count(), 10);
        EXPECT_TRUE(out[0]->IsClosed());
        EXPECT_NEAR(out[0]->GetSignedArea(), 96.0, 1e-12);
        // Without "all" the link leaves from the boundary's start; with it from (10, 10), nearest to (8, 8).
        const vdSpan* link = out[0]->GetSpan(all ? 2 : 0);
        EXPECT_EQ(link->StartPoint2D().x, all ? 10.0 : 0.0);
        EXPECT_EQ(link->EndPoint2D().x, all ? 8.0 : 6.0);
        EXPECT_EQ(link->EndPoint2D().y, all ? 8.0 : 6.0);
    }
    const QString open = Write("o.txt", R"(contour closed
  p 0 0 0
  l 10 0 0
  l 10 10 0
end
contour open
  p 2 2 0
  l 3 3 0
end
)");
    const ToolRun r = Tool({QStringLiteral("geom"), QStringLiteral("join"), open});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains("contour 2 is not closed")) << r.err.constData();
}

TEST_F(GeomTool, GroupDedupe)
{
    const QString path = Write("d.txt", R"(contour closed
  p 0 0 0
  l 3 0 0
  l 3 3 0
end
contour closed
  p 10 0 0
  l 13 0 0
  l 13 3 0
end
contour closed
  p 0 0 0
  l 3 0 0
  l 3 3 0
end
contour closed
  p 0.0002 0 0
  l 3.0002 0 0
  l 3.0002 3 0
end
)");
    // The third contour repeats the first exactly, and the fourth is the same triangle moved by
    // 0.0002. A tolerance of 0.001 therefore removes both, while 0.0001 removes just the exact
    // copy.
    ToolRun r = Tool({QStringLiteral("geom"), QStringLiteral("group-dedupe"), path, QStringLiteral("0.001")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(r.out.startsWith("# removed 2 duplicate contours\n")) << r.out.constData();
    // The count line starts with #, a comment in fixture text, so the whole output can still be
    // read back.
    EXPECT_EQ(Fixture(r).size(), 2u);
    r = Tool({QStringLiteral("geom"), QStringLiteral("group-dedupe"), path, QStringLiteral("0.0001")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(r.out.startsWith("# removed 1 duplicate contours\n")) << r.out.constData();
    EXPECT_EQ(Fixture(r).size(), 3u);
}

TEST_F(GeomTool, EditingUsageErrors)
{
    const QString good = Write("r.txt", kRounded);
    // Besides missing, surplus and misspelt arguments, these cover values that look plausible:
    // "nan" as a matrix entry, a negative number for join, a split parameter of 1, which is the
    // end of the span, and a zero tolerance.
    const QStringList cases[] = {
        {QStringLiteral("geom"), QStringLiteral("transform"), good},
        {QStringLiteral("geom"), QStringLiteral("transform"), good, QStringLiteral("1"), QStringLiteral("0")},
        {QStringLiteral("geom"), QStringLiteral("transform"), good, QStringLiteral("scale"), QStringLiteral("2")},
        {QStringLiteral("geom"), QStringLiteral("transform"), good, QStringLiteral("rotate"), QStringLiteral("9,5")},
        {QStringLiteral("geom"), QStringLiteral("transform"), good, QStringLiteral("mirror"), QStringLiteral("z")},
        {QStringLiteral("geom"), QStringLiteral("transform"), good, QStringLiteral("1"), QStringLiteral("0"),
         QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("nan")},
        {QStringLiteral("geom"), QStringLiteral("reverse"), good, QStringLiteral("1")},
        {QStringLiteral("geom"), QStringLiteral("join"), good, QStringLiteral("-1")},
        {QStringLiteral("geom"), QStringLiteral("join"), good, QStringLiteral("0"), QStringLiteral("some")},
        {QStringLiteral("geom"), QStringLiteral("split"), good},
        {QStringLiteral("geom"), QStringLiteral("split"), good, QStringLiteral("x")},
        {QStringLiteral("geom"), QStringLiteral("split"), good, QStringLiteral("0"), QStringLiteral("1")},
        {QStringLiteral("geom"), QStringLiteral("group-dedupe"), good},
        {QStringLiteral("geom"), QStringLiteral("group-dedupe"), good, QStringLiteral("0")},
    };
    for (const QStringList& args : cases) {
        const ToolRun r = Tool(args);
        EXPECT_EQ(r.status, 2) << args.join(u' ').toStdString();
        // Usage errors must leave standard output empty, so that a caller who redirects it does
        // not take an error for a result.
        EXPECT_TRUE(r.out.isEmpty()) << args.join(u' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

namespace {

// The two squares share the region from (5, 5) to (10, 10), an area of 25, from which the expected
// results below follow.
const char* const kSquareA = "contour closed tol=0.001\n  p 0 0 0\n  l 10 0 0\n  l 10 10 0\n  l 0 10 0\nend\n";
const char* const kSquareB = "contour closed tol=0.001\n  p 5 5 0\n  l 15 5 0\n  l 15 15 0\n  l 5 15 0\nend\n";

// The areas are signed, so a clockwise hole is subtracted from the outline around it.
double NetArea(const vdContourFixture::ContourList& contours)
{
    double a = 0.0;
    for (const auto& c : contours)
        a += c->GetSignedArea();
    return a;
}

} // namespace

TEST_F(GeomTool, BooleanOfTwoSquares)
{
    const struct
    {
        const char* op;
        size_t contours;
        // From 100 + 100 with 25 shared: the union is 175, the difference 75, and xor leaves two L
        // shapes of 75 each, 150 together.
        double area;
    } cases[] = {{"union", 1, 175.0}, {"intersect", 1, 25.0}, {"difference", 1, 75.0}, {"xor", 2, 150.0}};
    const QString a = Write("a.txt", kSquareA);
    const QString b = Write("b.txt", kSquareB);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.op);
        const ToolRun r = Tool({QStringLiteral("geom"), QStringLiteral("boolean"), QString::fromLatin1(k.op), a, b});
        ASSERT_EQ(r.status, 0) << r.err.constData();
        const auto contours = vdContourFixture::Read(r.out.toStdString());
        ASSERT_EQ(contours.size(), k.contours);
        EXPECT_NEAR(NetArea(contours), k.area, 1e-9);
        for (const auto& c : contours)
            EXPECT_TRUE(c->IsClosed());
    }
    // Disjoint squares intersect in nothing; an empty file is an empty operand.
    const QString far = Write("far.txt", "contour closed\n  p 50 50 0\n  l 60 50 0\n  l 60 60 0\nend\n");
    const QString none = Write("none.txt", "# nothing\n");
    const ToolRun disjoint =
        Tool({QStringLiteral("geom"), QStringLiteral("boolean"), QStringLiteral("intersect"), a, far});
    // An empty result is a success with status 0, not an error.
    ASSERT_EQ(disjoint.status, 0);
    EXPECT_TRUE(vdContourFixture::Read(disjoint.out.toStdString()).empty());
    const ToolRun withEmpty =
        Tool({QStringLiteral("geom"), QStringLiteral("boolean"), QStringLiteral("union"), none, a});
    ASSERT_EQ(withEmpty.status, 0);
    const auto kept = vdContourFixture::Read(withEmpty.out.toStdString());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NEAR(NetArea(kept), 100.0, 1e-9);

    const ToolRun badOp = Tool({QStringLiteral("geom"), QStringLiteral("boolean"), QStringLiteral("merge"), a, b});
    EXPECT_EQ(badOp.status, 2);
    EXPECT_TRUE(badOp.err.contains("merge"));
    const ToolRun missing = Tool({QStringLiteral("geom"), QStringLiteral("boolean"), QStringLiteral("union"), a});
    EXPECT_EQ(missing.status, 2);
    // The unreadable fixture is the second operand, so this checks that errors in that file are
    // also reported with their line.
    const ToolRun badFile = Tool({QStringLiteral("geom"), QStringLiteral("boolean"), QStringLiteral("union"), a,
                                  Write("bad.txt", "contour closed\n  q 1 2\nend\n")});
    EXPECT_EQ(badFile.status, 2);
    EXPECT_TRUE(badFile.err.contains("line 2"));
}

TEST_F(GeomTool, ContainmentTreeAsJson)
{
    // 0: outer, 1: a hole, 2: an island in the hole, 3: a separate square, 4: an open line inside the outer one.
    const char* text = R"(contour closed
  p 0 0 0
  l 100 0 0
  l 100 100 0
  l 0 100 0
end
contour closed
  p 10 10 0
  l 40 10 0
  l 40 40 0
  l 10 40 0
end
contour closed
  p 20 20 0
  l 30 20 0
  l 30 30 0
  l 20 30 0
end
contour closed
  p 200 0 0
  l 210 0 0
  l 210 10 0
end
contour open
  p 50 50 0
  l 60 60 0
end
)";
    const QString path = Write("tree.txt", text);
    // The hole is written anticlockwise in the file but must be reported as clockwise, so the flag
    // follows from the depth: odd levels of closed contours turn clockwise. The open line has no
    // parent by default. With "open" it gets parent 0 and depth 1, yet its flag stays false.
    const struct
    {
        const char* option;
        const char* json;
    } cases[] = {
        // Oriented by level: the hole turns clockwise, the island in it anticlockwise.
        {nullptr, R"({"contours":[{"parent":-1,"depth":0,"clockwise":false},{"parent":0,"depth":1,"clockwise":true},)"
                  R"({"parent":1,"depth":2,"clockwise":false},{"parent":-1,"depth":0,"clockwise":false},)"
                  R"({"parent":-1,"depth":0,"clockwise":false}]})"},
        {"open", R"({"contours":[{"parent":-1,"depth":0,"clockwise":false},{"parent":0,"depth":1,"clockwise":true},)"
                 R"({"parent":1,"depth":2,"clockwise":false},{"parent":-1,"depth":0,"clockwise":false},)"
                 R"({"parent":0,"depth":1,"clockwise":false}]})"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.option ? k.option : "plain");
        QStringList args{QStringLiteral("geom"), QStringLiteral("tree"), path};
        if (k.option)
            args << QString::fromLatin1(k.option);
        const ToolRun r = Tool(args);
        ASSERT_EQ(r.status, 0) << r.err.constData();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        // Comparing parsed documents makes key order and spacing irrelevant, while the order of
        // the contours in the array still counts.
        EXPECT_EQ(doc, QJsonDocument::fromJson(QByteArray(k.json)));
    }
    const ToolRun empty = Tool({QStringLiteral("geom"), QStringLiteral("tree"), Write("none.txt", "# none\n")});
    ASSERT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out.trimmed(), QByteArray(R"({"contours":[]})"));
    const ToolRun bad = Tool({QStringLiteral("geom"), QStringLiteral("tree"), path, QStringLiteral("deep")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.err.contains("deep"));
}

TEST_F(GeomTool, MachiningOrderPutsInnerContoursFirst)
{
    // An outer square given first and the square inside it given second: the inner one is cut first.
    const char* text = R"(contour closed
  p 0 0 0
  l 100 0 0
  l 100 100 0
  l 0 100 0
end
contour closed
  p 10 10 0
  l 20 10 0
  l 20 20 0
  l 10 20 0
end
)";
    const ToolRun r = Tool({QStringLiteral("geom"), QStringLiteral("order"), Write("order.txt", text)});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    // Byte offsets in the output stand for the cutting order. "p 10 " occurs just in the inner
    // square's start line, since the trailing space rules out 100, and " 100 " just in the outer
    // square's coordinates.
    const qsizetype inner = r.out.indexOf("p 10 ");
    const qsizetype outer = r.out.indexOf(" 100 ");
    // indexOf gives -1 when the text is absent, which would pass the comparison below for a lost
    // inner square, so both offsets are checked first.
    ASSERT_GE(inner, 0) << r.out.constData();
    ASSERT_GE(outer, 0) << r.out.constData();
    EXPECT_LT(inner, outer) << r.out.constData();
    EXPECT_EQ(r.out.count("contour closed"), 2);
    const ToolRun bad = Tool({QStringLiteral("geom"), QStringLiteral("order")});
    EXPECT_EQ(bad.status, 2);
}
