// kfxtool shape, shape recognise and polyline.

#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The numbers of the fixture's point lines (p, l), in order.
std::vector<std::pair<double, double>> Points(const QByteArray& fixture)
{
    // Arc (a) and curve (b) lines are skipped, so the result holds start points and the ends of
    // straight lines only.
    std::vector<std::pair<double, double>> out;
    for (const QByteArray& line : fixture.split('\n')) {
        // Point lines are indented; untrimmed, the split would put empty words in front of the
        // "p".
        const QList<QByteArray> w = line.trimmed().split(' ');
        if (w.size() >= 3 && (w[0] == "p" || w[0] == "l"))
            out.emplace_back(w[1].toDouble(), w[2].toDouble());
    }
    return out;
}

TEST(kfxShapeTest, StarOfTheExample)
{
    const kfxToolRun r = kfxRunTool({"shape", "star", "outer=10", "inner=4", "points=5", "cx=0", "cy=0"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const auto p = Points(r.out);
    // Inner and outer points alternate every 36 degrees, anticlockwise, from the inner one at 54
    // degrees: (4 cos 54°, 4 sin 54°) = (2.351, 3.236). The next is the outer tip at 90 degrees,
    // (0, 10).
    const double expected[][2] = {{2.351141, 3.236068},   {0, 10},        {-2.351141, 3.236068},
                                  {-9.510565, 3.090170},  {-3.804226, -1.236068}, {-5.877853, -8.090170},
                                  {0, -4},                {5.877853, -8.090170}, {3.804226, -1.236068},
                                  {9.510565, 3.090170},   {2.351141, 3.236068}};
    // Ten corners and the first one again, which closes the outline.
    ASSERT_EQ(p.size(), 11u);
    for (size_t i = 0; i < p.size(); ++i) {
        EXPECT_NEAR(p[i].first, expected[i][0], 1e-6) << i;
        EXPECT_NEAR(p[i].second, expected[i][1], 1e-6) << i;
    }
    // The percent form gives the same star.
    const kfxToolRun q = kfxRunTool({"shape", "star", "outer=10", "percent=40", "points=5", "cx=0", "cy=0"});
    ASSERT_EQ(q.status, 0);
    // 40 percent of 10 is the inner radius 4.
    EXPECT_NEAR(Points(q.out)[0].first, 2.351141, 1e-6);
}

TEST(kfxShapeTest, KindsAnchorsUnitsAndRefusals)
{
    // Anchor 0 (top left) at (1, 5) of a 4 x 2 rectangle: lower-left (1, 3).
    kfxToolRun r = kfxRunTool({"shape", "rectangle", "width=4", "height=2", "anchor=0", "ax=1", "ay=5"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_EQ(Points(r.out)[0], std::make_pair(1.0, 3.0));
    r = kfxRunTool({"shape", "rectangle", "width=4", "height=2", "x=-1", "y=-2", "--inch"});
    ASSERT_EQ(r.status, 0);
    // The switch --inch changes the tolerance written with the contour as well: 4e-05 here,
    // against the 0.001 that the polyline test below gets without it.
    EXPECT_TRUE(r.out.startsWith("contour closed tol=4e-05")) << r.out.constData();
    r = kfxRunTool({"shape", "polygon", "radius=1", "sides=6", "cx=2", "cy=0"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(Points(r.out).size(), 7u);
    r = kfxRunTool({"shape", "ellipse", "width=10", "height=4"});
    ASSERT_EQ(r.status, 0);
    // This is the quarter from (5, 0) to (10, 2). Its control points use the usual circle factor k
    // = 0.5522847: 5 + 5k = 7.7614237 and 2 - 2k = 0.8954305.
    EXPECT_TRUE(r.out.contains("b 7.761423749154 0 10 0.8954305003384 10 2 0")) << r.out.constData();
    r = kfxRunTool({"shape", "circle", "diameter=4", "cx=1", "cy=1"});
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.contains("p 1 3 0")) << r.out.constData();

    // Some cases sit right at the limit: two sides or two points enclose nothing, and an inner
    // radius equal to the outer one leaves no star. The last two are an unknown key and an unknown
    // kind.
    const QStringList refused[] = {
        {"shape", "rectangle", "width=0", "height=2"},
        {"shape", "ellipse", "width=2", "height=2", "anchor=1", "ax=3"}, // unset corner
        {"shape", "circle", "diameter=2", "cx=0"},                       // unset centre
        {"shape", "polygon", "radius=1", "sides=2", "cx=0", "cy=0"},
        {"shape", "star", "outer=1", "inner=1", "points=5", "cx=0", "cy=0"},
        {"shape", "star", "outer=1", "inner=0.5", "points=2", "cx=0", "cy=0"},
        {"shape", "polygon", "radius=1", "sides=5", "cx=0", "cy=0", "colour=3"},
        {"shape", "hexagon", "radius=1"},
    };
    for (const QStringList& args : refused) {
        const kfxToolRun x = kfxRunTool(args);
        EXPECT_EQ(x.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(x.out.isEmpty());
        EXPECT_FALSE(x.err.isEmpty());
    }
}

TEST(kfxShapeTest, RecogniseEachShape)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shapes.txt"));
    QByteArray text;
    const QStringList shapes[] = {
        {"shape", "rectangle", "width=40", "height=20", "radius=5", "x=0", "y=0"},
        {"shape", "rectangle", "width=40", "height=20", "radius=-5", "x=0", "y=0"},
        {"shape", "ellipse", "width=10", "height=4"},
        {"shape", "circle", "diameter=10", "cx=0", "cy=0"},
        {"shape", "polygon", "radius=2", "sides=5", "cx=1", "cy=1"},
        {"shape", "star", "outer=10", "inner=3.3", "points=6", "cx=0", "cy=0"},
    };
    for (const QStringList& s : shapes) {
        const kfxToolRun r = kfxRunTool(s);
        ASSERT_EQ(r.status, 0);
        // The six outputs are joined into one fixture, and the indices into "contours" below
        // follow this order.
        text += r.out;
    }
    {
        // The block ends the life of f, which flushes and closes the file before the tool reads
        // it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const kfxToolRun r = kfxRunTool({"shape", "recognise", path});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonArray c = QJsonDocument::fromJson(r.out).object().value("contours").toArray();
    ASSERT_EQ(c.size(), 6);
    EXPECT_NEAR(c[0]["rectangle"]["radius"].toDouble(), 5.0, 1e-9);
    // The sign has to survive: the rectangles with radius 5 and -5 differ in nothing else.
    EXPECT_NEAR(c[1]["rectangle"]["radius"].toDouble(), -5.0, 1e-9);
    EXPECT_TRUE(c[2]["rectangle"].isNull());
    EXPECT_TRUE(c[2]["ellipse"].toBool());
    EXPECT_FALSE(c[2]["circle"].toBool());
    EXPECT_TRUE(c[3]["circle"].toBool());
    // Circle and ellipse exclude each other in the report, although a circle is a special ellipse.
    EXPECT_FALSE(c[3]["ellipse"].toBool());
    EXPECT_EQ(c[4]["polygon"]["sides"].toInt(), 5);
    EXPECT_NEAR(c[4]["polygon"]["centre"][0].toDouble(), 1.0, 1e-9);
    EXPECT_NEAR(c[4]["polygon"]["radius"].toDouble(), 2.0, 1e-9);
    EXPECT_TRUE(c[4]["star"].isNull());
    EXPECT_EQ(c[5]["star"]["points"].toInt(), 6);
    EXPECT_EQ(c[5]["star"]["percent"].toInt(), 33);
    EXPECT_NEAR(c[5]["star"]["inner"].toDouble(), 3.3, 1e-9);
    EXPECT_TRUE(c[5]["polygon"].isNull());

    const kfxToolRun bad = kfxRunTool({"shape", "recognise", dir.filePath("missing.txt")});
    EXPECT_EQ(bad.status, 2);
}

TEST(kfxShapeTest, PolylineSteps)
{
    // The contour runs (0, 0), (10, 0), then polar -90 10 to (10, -10), and the click at (0.1,
    // 0.1) is near enough to the start to close it there. The click at (3, 3) then starts a new
    // one. Refused steps are counted from 0 behind "polyline": 1 is too close to the start, 6
    // moves by nothing, 7 has the angle 370 and 10 repeats the point (3, 3).
    const kfxToolRun r = kfxRunTool({"polyline", "click 0 0", "click 0 0.1", "click 10 0", "tip 5 -5",
                                     "polar -90 10", "readout 0 0", "rel 0 0", "polar 370 5", "click 0.1 0.1",
                                     "click 3 3", "abs 3 3", "tip 3 8", "readout 3 3"});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    const QJsonArray polylines = o["polylines"].toArray();
    ASSERT_EQ(polylines.size(), 1);
    EXPECT_EQ(polylines[0].toString(),
              QStringLiteral("contour closed tol=0.001 tag=-1\n  p 0 0 0\n  l 10 0 0\n  l 10 -10 0\n  l 0 0 0\nend\n"));
    EXPECT_EQ(o["refused"].toArray(), (QJsonArray{1, 6, 7, 10}));
    // The first tip goes from (10, 0) to (5, -5): length 7.071, angle -135, which folding shows as
    // 45. The run with --no-fold below gives the -135.
    EXPECT_EQ(o["tips"].toArray(), (QJsonArray{"L:7.071\nA:45.0", "L:5.0\nA:90.0"}));
    const QJsonArray ro = o["readouts"].toArray();
    ASSERT_EQ(ro.size(), 2);
    // From (10, -10) to (0, 0): 135 degrees and 10 times the root of 2.
    EXPECT_EQ(ro[0]["angle"].toString(), QStringLiteral("135.0"));
    EXPECT_EQ(ro[0]["length"].toString(), QStringLiteral("14.142"));
    EXPECT_EQ(ro[1]["dx"].toString(), QStringLiteral("0.0"));
    EXPECT_TRUE(o["current"].toString().contains("p 3 3 0"));

    // Smooth, unfolded, a wider pick distance, Space finishing and an unknown step.
    const kfxToolRun s = kfxRunTool({"polyline", "--smooth", "--no-fold", "--pick", "2", "click 0 0",
                                     "click 1.5 0", "click 10 0", "tip 5 -5", "click 10 10", "finish", "finish"});
    ASSERT_EQ(s.status, 0);
    const QJsonObject so = QJsonDocument::fromJson(s.out).object();
    // (1.5, 0) lies within the pick distance 2 of the first point. The second "finish" finds no
    // open polyline and is no refusal.
    EXPECT_EQ(so["refused"].toArray(), (QJsonArray{1}));
    EXPECT_EQ(so["tips"].toArray(), (QJsonArray{"L:7.071\nA:-135.0"}));
    ASSERT_EQ(so["polylines"].toArray().size(), 1);
    EXPECT_EQ(so["polylines"][0].toString().count(QLatin1String("\n  b ")), 2);
    EXPECT_TRUE(so["current"].isNull());
    EXPECT_EQ(kfxRunTool({"polyline", "jump 1 2"}).status, 2);
    EXPECT_EQ(kfxRunTool({"polyline", "click 1"}).status, 2);
}

} // namespace
