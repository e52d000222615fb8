// kfxtool apx-band, apx-element, apx-transition and apx-predicate: the built tool run on small files.

#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// QIODevice::WriteOnly truncates, so a name can be written again within one test, as the loop over
// bad queries does with bad.txt. The QFile flushes and closes when it goes out of scope, so the
// text is on disk before the tool is started on it. The path comes back even when the open fails.
QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& text)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

// An anticlockwise 10 x 10 square far from the origin, and an open polyline.
const char* const kShapes = R"(contour closed
  p 1000 2000 0
  l 1010 2000 0
  l 1010 2010 0
  l 1000 2010 0
end
contour open
  p 1000 1990 0
  l 1005 1991 0
  l 1010 1990 0
end
)";

// Output that is no JSON object gives an empty object here. A missing key then reads as undefined,
// which isNull() does not accept, so the isNull() checks below ask for a key that is present and
// explicitly null.
QJsonObject Json(const kfxToolRun& r)
{
    return QJsonDocument::fromJson(r.out).object();
}

// The index must exist in the array.
double At(const QJsonValue& v, int i)
{
    return v.toArray()[i].toDouble();
}

} // namespace

TEST(KfxApxCommands, BandInTheInputUnits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = Write(dir, "shapes.txt", kShapes);
    // The offsets are signed: left 0.5 and right -0.5 reach half a unit to each side of the curve,
    // so the band is 1 wide in the units of the file.
    const kfxToolRun r = kfxRunTool({QStringLiteral("apx-band"), file, QStringLiteral("--left"), QStringLiteral("0.5"),
                                     QStringLiteral("--right"), QStringLiteral("-0.5")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonObject root = Json(r);
    EXPECT_TRUE(root.value(QStringLiteral("ok")).toBool());
    EXPECT_DOUBLE_EQ(root.value(QStringLiteral("scale")).toDouble(), 0.05); // 1 / 20 (the height with the open curve)
    // 1000 is the smallest x of both contours.
    EXPECT_DOUBLE_EQ(At(root.value(QStringLiteral("offset")), 0), 1000.0);
    const QJsonArray curves = root.value(QStringLiteral("curves")).toArray();
    ASSERT_EQ(curves.size(), 2);
    const QJsonObject square = curves[0].toObject();
    EXPECT_TRUE(square.value(QStringLiteral("closed")).toBool());
    const QJsonArray vertices = square.value(QStringLiteral("vertices")).toArray();
    // The file does not repeat the first point, and the closing side still counts: four points
    // give four vertices and four parts.
    ASSERT_EQ(vertices.size(), 4);
    EXPECT_EQ(square.value(QStringLiteral("parts")).toArray().size(), 4);
    for (const QJsonValue& v : vertices)
        EXPECT_EQ(v.toObject().value(QStringLiteral("class")).toInt(), 3);
    // right boundary: four offset lines and four quarter arcs of radius 0.5 about the corners
    int arcs = 0;
    // The square runs anticlockwise, so its right side is the outside. The offset sides leave a
    // gap at each corner there, for example around 1000 2000, and an arc about the corner fills
    // it.
    for (const QJsonValue& v : square.value(QStringLiteral("right")).toArray()) {
        const QJsonObject p = v.toObject();
        if (p.value(QStringLiteral("type")).toInt() != 2)
            continue;
        ++arcs;
        const QJsonValue c = p.value(QStringLiteral("centre"));
        const QJsonValue f = p.value(QStringLiteral("from"));
        // The distance from the centre to the start of the arc is its radius. It must be 0.5 as
        // given, not 0.5 * 0.05 = 0.025, so the reported geometry has the scale taken out again.
        EXPECT_NEAR(std::hypot(At(f, 0) - At(c, 0), At(f, 1) - At(c, 1)), 0.5, 1e-9);
        EXPECT_TRUE(p.value(QStringLiteral("ccw")).toBool());
    }
    // Without this count the loop would also pass on a boundary that has no arcs at all.
    EXPECT_EQ(arcs, 4);
    const QJsonObject firstPart = square.value(QStringLiteral("parts")).toArray()[0].toObject();
    EXPECT_EQ(firstPart.value(QStringLiteral("corner")).toObject().value(QStringLiteral("type")).toInt(), 1);
    EXPECT_EQ(firstPart.value(QStringLiteral("left")).toObject().value(QStringLiteral("type")).toInt(), 4);
    // the open curve: its last vertex has no parts; one cut per vertex
    const QJsonObject open = curves[1].toObject();
    const QJsonArray parts = open.value(QStringLiteral("parts")).toArray();
    ASSERT_EQ(parts.size(), 3);
    // Three points make two segments, but the list keeps one entry per vertex. The last entry is
    // there with a null left side instead of being dropped, so indices of parts and vertices stay
    // in step.
    EXPECT_TRUE(parts[2].toObject().value(QStringLiteral("left")).isNull());
    EXPECT_EQ(open.value(QStringLiteral("cuts")).toArray().size(), 3);
}

// A refused run has a fixed shape: status 2, exactly one line on the error stream and nothing on
// standard output, so no partial result can be mistaken for an answer.
TEST(KfxApxCommands, BandRefusals)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = Write(dir, "shapes.txt", kShapes);
    // Both points coincide, so the contour has no length and no direction to offset from.
    const QString dot = Write(dir, "dot.txt", "contour open\n  p 1 1 0\n  l 1 1 0\nend\n");
    // In order: a left offset below the right one, the contour without length, a missing --right,
    // and 9 as the type. The other arguments of each case are ones that the test above shows to
    // work, or plain offsets.
    struct Case
    {
        QStringList args;
    } cases[] = {
        {{QStringLiteral("apx-band"), file, QStringLiteral("--left"), QStringLiteral("-0.5"), QStringLiteral("--right"),
          QStringLiteral("0.5")}},
        {{QStringLiteral("apx-band"), dot, QStringLiteral("--left"), QStringLiteral("0.5"), QStringLiteral("--right"),
          QStringLiteral("-0.5")}},
        {{QStringLiteral("apx-band"), file, QStringLiteral("--left"), QStringLiteral("0.5")}},
        {{QStringLiteral("apx-band"), file, QStringLiteral("--left"), QStringLiteral("0.5"), QStringLiteral("--right"),
          QStringLiteral("-0.5"), QStringLiteral("--type"), QStringLiteral("9")}},
    };
    for (const Case& k : cases) {
        const kfxToolRun r = kfxRunTool(k.args);
        EXPECT_EQ(r.status, 2) << k.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.err.count('\n'), 1);
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST(KfxApxCommands, ElementTransitionAndPredicate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each line gives one element. The first line holds eight numbers and the second fourteen, and
    // the result of the shorter one must come back without a fits_edge key.
    const QString cases = Write(dir, "cuts.txt", "0 0 1 0 1 1 0 1\n0 0 2 0 2 1 1 0 0.1 -0.1 0.5 0.5 1.5 0.5\n");
    kfxToolRun r = kfxRunTool({QStringLiteral("apx-element"), QStringLiteral("2"), cases});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    QJsonArray elements = Json(r).value(QStringLiteral("elements")).toArray();
    ASSERT_EQ(elements.size(), 2);
    EXPECT_EQ(elements[0].toObject().value(QStringLiteral("kind")).toInt(), 5);
    EXPECT_NEAR(elements[0].toObject().value(QStringLiteral("radius1")).toDouble(), 1.0, 1e-12);
    EXPECT_FALSE(elements[0].toObject().contains(QStringLiteral("fits_edge")));
    EXPECT_EQ(elements[1].toObject().value(QStringLiteral("kind")).toInt(), 1);
    EXPECT_FALSE(elements[1].toObject().value(QStringLiteral("fits_edge")).toBool());

    r = kfxRunTool({QStringLiteral("apx-element"), QStringLiteral("4"), cases, QStringLiteral("--flatness"),
                    QStringLiteral("0.001")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    elements = Json(r).value(QStringLiteral("elements")).toArray();
    // Only a lower bound is checked, so the exact number of points that a flatness of 0.001 leads
    // to may change without breaking the test.
    EXPECT_GT(elements[0].toObject().value(QStringLiteral("flat")).toArray().size(), 10);

    // The line ends at 0 0, which is also the first pair of the neighbour.
    r = kfxRunTool({QStringLiteral("apx-transition"), QStringLiteral("4"), QStringLiteral("--line"),
                    QStringLiteral("-2"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                    QStringLiteral("--neighbour"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                    QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"),
                    QStringLiteral("-1"), QStringLiteral("--fraction"), QStringLiteral("0.25")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    QJsonObject t = Json(r);
    EXPECT_EQ(t.value(QStringLiteral("transition")).toObject().value(QStringLiteral("type")).toInt(), 4);
    EXPECT_EQ(t.value(QStringLiteral("controls")).toArray().size(), 2);
    r = kfxRunTool({QStringLiteral("apx-transition"),
                    QStringLiteral("2"),
                    QStringLiteral("--line"),
                    QStringLiteral("0"),
                    QStringLiteral("0"),
                    QStringLiteral("1"),
                    QStringLiteral("0"),
                    QStringLiteral("--neighbour"),
                    QStringLiteral("1"),
                    QStringLiteral("0"),
                    QStringLiteral("0"),
                    QStringLiteral("1"),
                    QStringLiteral("1"),
                    QStringLiteral("1"),
                    QStringLiteral("0"),
                    QStringLiteral("1"),
                    QStringLiteral("--fraction"),
                    QStringLiteral("0.5"),
                    QStringLiteral("--straight"),
                    QStringLiteral("--line-second")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    // Having no transition is a valid answer and not a refusal: the status stays 0 and both keys
    // are present with null.
    EXPECT_TRUE(Json(r).value(QStringLiteral("transition")).isNull());
    EXPECT_TRUE(Json(r).value(QStringLiteral("controls")).isNull());

    // The comment line yields no result, so six lines give five results and result i belongs to
    // line i + 1, counting lines from zero.
    const QString queries = Write(dir, "q.txt",
                                  "# a comment\n"
                                  "solve 1 -6 11 -6\n"
                                  "segments-cross 0 0 1 0 2 0 3 0\n"
                                  "orient 0 0 1 0 0.5 1e-13 1e-12\n"
                                  "intersect-lines 0 0 1 0 0 1 1 0\n"
                                  "ellipse-distance 0 1.5 0 0 1 0 4 2 2 0 0 1 -2 0 0 -1 1\n");
    r = kfxRunTool({QStringLiteral("apx-predicate"), queries});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonArray results = Json(r).value(QStringLiteral("results")).toArray();
    ASSERT_EQ(results.size(), 5);
    const QJsonArray roots = results[0].toObject().value(QStringLiteral("roots")).toArray();
    ASSERT_EQ(roots.size(), 3);
    // The cubic is (x - 1)(x - 2)(x - 3). Its second listed root is 3, so the roots do not come in
    // ascending order and callers cannot rely on one.
    EXPECT_NEAR(roots[1].toDouble(), 3.0, 1e-12);
    // Both segments lie on the x axis, from 0 to 1 and from 2 to 3, so they are collinear but
    // apart.
    EXPECT_FALSE(results[1].toBool());
    // The cross product is 1 * 1e-13, below the tolerance of 1e-12 given last, so the point counts
    // as lying on the line.
    EXPECT_EQ(results[2].toInt(), 0);
    // Read as point and direction, both lines run along 1 0, one at y = 0 and the other at y = 1.
    // They are parallel, so there is no point to report.
    EXPECT_EQ(results[3].toObject().value(QStringLiteral("status")).toInt(), 0);
    EXPECT_TRUE(results[3].toObject().value(QStringLiteral("point")).isNull());
    // The distance is signed: the point 0 1.5 is 1.5 from the origin and lies within radius 2,
    // which gives 1.5 - 2 = -0.5.
    EXPECT_NEAR(results[4].toDouble(), -0.5, 1e-9);

    // An unknown operation, too few numbers for orient, a solve with just two numbers, and a word
    // where a number belongs. One such line is enough to fail the run.
    for (const char* bad : {"no-such-op 1 2\n", "orient 0 0 1\n", "solve 1 2\n", "orient 0 0 1 0 x 1 1e-12\n"}) {
        r = kfxRunTool({QStringLiteral("apx-predicate"), Write(dir, "bad.txt", bad)});
        EXPECT_EQ(r.status, 2) << bad;
    }
    // The file is the one accepted above for elements 2 and 4, so the refusal comes from the 6.
    r = kfxRunTool({QStringLiteral("apx-element"), QStringLiteral("6"), cases});
    EXPECT_EQ(r.status, 2);
}
