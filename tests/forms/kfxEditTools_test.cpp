// kfxtool fillet, measure and trim; the trimmed and rejoined outlines checked with shapely.

#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives the fillet, measure and trim commands of kfxtool with scripted steps such as "click 10 0"
// and checks the JSON they print. RunTool saves the fixture text in a temporary folder, puts its
// path behind the command name and parses the output; a test then reads one entry of "steps" per
// scripted step. The trim test also passes the resulting fixture to Python, where kReadFixture's
// lines parse it and a few more lines compare it with geometry shapely works out itself. The tests
// share nothing but constants.
const char* const kPython = "/usr/bin/python3";

// The path comes back whether or not the file could be opened, so a failed write shows only in
// what the tool then reports. The file closes when f goes out of scope, so the text is on disk
// before the caller uses the path.
QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& text)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

// args must hold at least the command name, as the fixture path goes in right behind it. Output
// that is not a JSON object gives an empty one, whose lookups return undefined values. The folder
// is removed on return.
QJsonObject RunTool(const QByteArray& fixture, QStringList args, int* status = nullptr)
{
    QTemporaryDir dir;
    args.insert(1, Write(dir, "f.txt", fixture));
    const kfxToolRun r = kfxRunTool(args);
    if (status)
        *status = r.status;
    return QJsonDocument::fromJson(r.out).object();
}

// shapely's answer on the fixture text given on standard input; the script prints one line.
QString Shapely(const QString& script, const QString& input)
{
    QProcess python;
    python.start(QString::fromLatin1(kPython), {QStringLiteral("-c"), script});
    python.write(input.toUtf8());
    // The script reads standard input to its end; without this close it would wait for more until
    // the 30 seconds are up.
    python.closeWriteChannel();
    // A Python that cannot start, runs over 30 seconds or ends with an error, such as a failed
    // assert in the script, gives a message in place of the numbers. The callers print it when the
    // word count is not the one they expect.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return QStringLiteral("python failed: ") + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// Reads the straight contours of a fixture into lists of points.
const char* const kReadFixture = R"(
import sys
from shapely.geometry import Polygon, LineString, Point
from shapely.ops import unary_union
contours, cur = [], None
for line in sys.stdin.read().splitlines():
    w = line.split()
    if not w: continue
    if w[0] == 'contour': cur = (w[1], [])
    elif w[0] in ('p', 'l'): cur[1].append((float(w[1]), float(w[2])))
    elif w[0] == 'end': contours.append(cur)
)";

const QByteArray kSquare = "contour closed\n p 0 0 0\n l 10 0 0\n l 10 10 0\n l 0 10 0\nend\n";

TEST(KfxEditTools, FilletAndRemoveWithCursorsAndUndoTexts)
{
    const QJsonObject out = RunTool(kSquare, {QStringLiteral("fillet"), QStringLiteral("--radius"), QStringLiteral("2"),
                                          QStringLiteral("--job"), QStringLiteral("0"), QStringLiteral("0"),
                                          QStringLiteral("100"), QStringLiteral("50"), QStringLiteral("hover 5 5"),
                                          QStringLiteral("click 10 0"), QStringLiteral("click 9.4142 0.5858"),
                                          QStringLiteral("click 0.1 0.1")});
    const QJsonArray steps = out.value(QStringLiteral("steps")).toArray();
    ASSERT_EQ(steps.size(), 4);
    // The first click rounds the corner (10, 0) with radius 2 about (8, 2). The middle of that arc
    // is (8 + 2 cos 45°, 2 - 2 sin 45°) = (9.4142, 0.5858), where the second click lands, so it
    // removes the fillet. The third rounds the corner (0, 0).
    const struct
    {
        const char* action;
        int cursor;
    } want[4] = {{"none", 479}, {"fillet", 480}, {"remove", 607}, {"fillet", 480}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(steps[i].toObject().value(QStringLiteral("action")).toString(), QLatin1String(want[i].action)) << i;
        EXPECT_EQ(steps[i].toObject().value(QStringLiteral("cursor")).toInt(), want[i].cursor) << i;
        EXPECT_EQ(steps[i].toObject().value(QStringLiteral("side")).toInt(), 0) << i;
    }
    EXPECT_EQ(out.value(QStringLiteral("undo")).toArray(), (QJsonArray{518, 518, 518}));
    const QString fixture = out.value(QStringLiteral("fixture")).toString();
    // One fillet left, at the corner (0, 0): the one at (10, 0) went again.
    EXPECT_EQ(fixture.count(QLatin1String("\n  a ")), 1) << fixture.toStdString();
    EXPECT_TRUE(fixture.contains(QLatin1String("a 2.0"))) << fixture.toStdString();

    // Without a job size no fillet arc is found; the T-bone reports its side.
    const QJsonObject tbone = RunTool(kSquare, {QStringLiteral("fillet"), QStringLiteral("--radius"), QStringLiteral("2"),
                                            QStringLiteral("--type"), QStringLiteral("2"), QStringLiteral("click 8 0")});
    const QJsonObject step = tbone.value(QStringLiteral("steps")).toArray().first().toObject();
    // The click lies on the bottom edge, 2 short of the corner (10, 0), and gives side 1; the
    // clicks in the first run gave side 0.
    EXPECT_EQ(step.value(QStringLiteral("side")).toInt(), 1);
    EXPECT_EQ(step.value(QStringLiteral("cursor")).toInt(), 606);
    int status = 0;
    RunTool(kSquare, {QStringLiteral("fillet"), QStringLiteral("click 1 1")}, &status);
    EXPECT_EQ(status, 2) << "no radius";
    // The usual conversions read "nan" as a number, and a NaN compares false with everything, so a
    // check for radius <= 0 alone would let it pass.
    RunTool(kSquare, {QStringLiteral("fillet"), QStringLiteral("--radius"), QStringLiteral("nan"), QStringLiteral("click 1 1")},
        &status);
    EXPECT_EQ(status, 2);
}

TEST(KfxEditTools, MeasureStepsAndFields)
{
    const QByteArray fixture = kSquare + "contour open\n p 20 0 0\n l 30 0 0\nend\n";
    const QJsonObject out =
        RunTool(fixture, {QStringLiteral("measure"), QStringLiteral("press 0.2 0.1"), QStringLiteral("move 3 4"),
                      QStringLiteral("press 3 4"), QStringLiteral("mode contour"), QStringLiteral("press 25 0"),
                      QStringLiteral("mode point")});
    const QJsonArray steps = out.value(QStringLiteral("steps")).toArray();
    ASSERT_EQ(steps.size(), 6);
    const QJsonObject first = steps[0].toObject();
    // The state is 1 while a first point waits for its second, 0 once the pair is complete, and 2
    // after a contour is picked.
    EXPECT_EQ(first.value(QStringLiteral("state")).toInt(), 1);
    EXPECT_EQ(first.value(QStringLiteral("first")).toArray(), (QJsonArray{0.0, 0.0})) << "snapped to the node";
    // isNull accepts a JSON null only; a key left out would read as undefined and fail here.
    EXPECT_TRUE(first.value(QStringLiteral("second")).isNull());
    const QJsonObject done = steps[2].toObject().value(QStringLiteral("fields")).toObject();
    EXPECT_EQ(steps[2].toObject().value(QStringLiteral("state")).toInt(), 0);
    // From (0, 0) to (3, 4): the length is 5 and the angle atan(4 / 3) = 53.13 degrees, shown with
    // one decimal.
    EXPECT_EQ(done.value(QString::fromUtf8("Distância")).toString(), QStringLiteral("5.0 mm"));
    EXPECT_EQ(done.value(QString::fromUtf8("Ângulo")).toString(), QStringLiteral("53.1 graus"));
    EXPECT_TRUE(done.value(QStringLiteral("Tipo")).isNull()) << "contour groups hidden in point mode";
    const QJsonObject contour = steps[4].toObject().value(QStringLiteral("fields")).toObject();
    EXPECT_EQ(steps[4].toObject().value(QStringLiteral("state")).toInt(), 2);
    EXPECT_EQ(contour.value(QStringLiteral("Tipo")).toString(), QStringLiteral("Recta"));
    EXPECT_EQ(contour.value(QString::fromUtf8("Área")).toString(), QStringLiteral("- Vector Aberto -"));
    EXPECT_EQ(contour.value(QString::fromUtf8("Distância")).toString(), QString()) << "point fields emptied";
    const QJsonObject back = steps[5].toObject().value(QStringLiteral("fields")).toObject();
    EXPECT_EQ(back.value(QStringLiteral("Tipo")).toString(), QString()) << "emptied, still shown";
}

TEST(KfxEditTools, TrimmedAndRejoinedOutlinesMatchShapely)
{
    // The squares cross at (10, 5) and (5, 10). The click at (10, 7) takes the first square's part
    // inside the second, the one at (7, 5) the second's part inside the first. What remains is the
    // outline of the union, with area 100 + 100 - 25 = 175.
    const QByteArray squares = kSquare + "contour closed\n p 5 5 0\n l 15 5 0\n l 15 15 0\n l 5 15 0\nend\n";
    const QJsonObject joined = RunTool(squares, {QStringLiteral("trim"), QStringLiteral("click 10 7"),
                                             QStringLiteral("click 7 5"), QStringLiteral("leave")});
    const QJsonArray steps = joined.value(QStringLiteral("steps")).toArray();
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0].toObject().value(QStringLiteral("action")).toString(), QStringLiteral("trim"));
    // A trim replaces the contour: the old one is deleted and the remainder created, all in one
    // batch, so that it undoes as a whole.
    EXPECT_EQ(steps[0].toObject().value(QStringLiteral("undo")).toArray(),
              (QJsonArray{QJsonArray{QStringLiteral("batch-start"), 718}, QJsonArray{QStringLiteral("delete"), 718},
                          QJsonArray{QStringLiteral("create"), 718}, QJsonArray{QStringLiteral("batch-end"), 718}}));
    EXPECT_EQ(steps[2].toObject().value(QStringLiteral("undo")).toArray().first(),
              (QJsonArray{QStringLiteral("batch-start"), 328}));
    EXPECT_TRUE(joined.value(QStringLiteral("joined")).toBool());
    EXPECT_EQ(joined.value(QStringLiteral("cutPoints")).toArray().size(), 4);
    const QString script = QString::fromLatin1(kReadFixture) + QStringLiteral(R"(
a = Polygon([(0, 0), (10, 0), (10, 10), (0, 10)])
b = Polygon([(5, 5), (15, 5), (15, 15), (5, 15)])
want = unary_union([a, b])
assert len(contours) == 1, contours
got = Polygon(contours[0][1])
print('%.4f %.4f' % (abs(got.area - want.area), got.symmetric_difference(want).area))
)");
    const QStringList r = Shapely(script, joined.value(QStringLiteral("fixture")).toString()).split(QLatin1Char(' '));
    ASSERT_EQ(r.size(), 2) << r.join(QLatin1Char(' ')).toStdString();
    // The join meets the two ends half way, cutting the two corners by a sliver.
    EXPECT_LT(r[0].toDouble(), 0.1);
    // Equal areas would not be enough, since a shifted outline has the same area; the symmetric
    // difference also grows with every part that lies elsewhere.
    EXPECT_LT(r[1].toDouble(), 0.1);

    // Without joining: the two remainders, whose ends lie 1.5 t past the crossings shapely finds.
    const QJsonObject apart = RunTool(squares, {QStringLiteral("trim"), QStringLiteral("--no-join"),
                                            QStringLiteral("click 10 7"), QStringLiteral("click 7 5"),
                                            QStringLiteral("leave")});
    EXPECT_FALSE(apart.value(QStringLiteral("joined")).toBool());
    const QString ends = QString::fromLatin1(kReadFixture) + QStringLiteral(R"(
a = LineString([(0, 0), (10, 0), (10, 10), (0, 10), (0, 0)])
b = LineString([(5, 5), (15, 5), (15, 15), (5, 15), (5, 5)])
cross = [(p.x, p.y) for p in a.intersection(b).geoms]
assert len(contours) == 2 and all(c[0] == 'open' for c in contours), contours
d = [min(Point(c[1][k]).distance(Point(x)) for x in cross) for c in contours for k in (0, -1)]
print(' '.join('%.5f' % v for v in d))
)");
    const QStringList dist = Shapely(ends, apart.value(QStringLiteral("fixture")).toString()).split(QLatin1Char(' '));
    ASSERT_EQ(dist.size(), 4) << dist.join(QLatin1Char(' ')).toStdString();
    // 0.015 is 1.5 t with t = 0.01. The script prints five decimals, so rounding adds at most
    // 0.000005, which is inside the 1e-5 allowed.
    for (const QString& v : dist)
        EXPECT_NEAR(v.toDouble(), 0.015, 1e-5);

    // A lone circle: a click does nothing, Shift deletes it; Ctrl on an X shows the stop.
    const QJsonObject lone = RunTool("contour closed\n p 5 0 0\n a -5 0 0 1\n a 5 0 0 1\nend\n",
                                 {QStringLiteral("trim"), QStringLiteral("click 0 5"), QStringLiteral("click 0 5 shift"),
                                  QStringLiteral("click 40 40")});
    const QJsonArray l = lone.value(QStringLiteral("steps")).toArray();
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0].toObject().value(QStringLiteral("action")).toString(), QStringLiteral("none"));
    EXPECT_EQ(l[1].toObject().value(QStringLiteral("action")).toString(), QStringLiteral("delete"));
    EXPECT_FALSE(l[2].toObject().value(QStringLiteral("hit")).toBool());
    // The diagonals cross at (5, 5). On the clicked one, (2, 2) lies between the free end (0, 0)
    // and that crossing, so there is one stop to mark.
    const QJsonObject x = RunTool("contour open\n p 0 0 0\n l 10 10 0\nend\ncontour open\n p 0 10 0\n l 10 0 0\nend\n",
                              {QStringLiteral("trim"), QStringLiteral("click 2 2 ctrl")});
    const QJsonObject mark = x.value(QStringLiteral("steps")).toArray().first().toObject();
    EXPECT_EQ(mark.value(QStringLiteral("action")).toString(), QStringLiteral("markers"));
    EXPECT_EQ(mark.value(QStringLiteral("markers")).toArray(),
              (QJsonArray{QJsonObject{{QStringLiteral("text"), QStringLiteral("Right")},
                                      {QStringLiteral("point"), QJsonArray{5.0, 5.0}}}}));
}

} // namespace
