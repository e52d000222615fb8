// kfxtool offset-form, array and paste-along: the three forms on the program's own job, with its clipboard
// block on the clipboard; the offset's area checked against pyclipper's round-joined offset.

#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The interpreter for the area checks, which also needs pyclipper for the comparison with its
// offset. If it cannot be run, the Python() helper returns a failure text instead of a number.
const char* const kPython = "/usr/bin/python3";

// The outcome of one run: exit status, standard output parsed as a JSON object, and the error
// text. Output that is not a JSON object leaves out empty, and lookups in it then give false, 0 or
// empty values, so the tests look at the status first.
struct Tool
{
    int status = -1;
    QJsonObject out;
    QString err;
};

// The command with the fixture written to a file put in as its first argument after the command name.
Tool RunForm(const QByteArray& fixture, QStringList args)
{
    // Removed with its file when the function returns, so the run has to be over by then and only
    // its results are handed back.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.txt"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(fixture);
    // Closing flushes the buffered text to disk before the tool opens the file.
    f.close();
    // Needs the command name at index 0: {"offset-form", "3"} becomes {"offset-form", path, "3"}.
    // The list is taken by value, so the caller's own list stays as it was.
    args.insert(1, path);
    const kfxToolRun r = kfxRunTool(args);
    return {r.status, QJsonDocument::fromJson(r.out).object(), QString::fromUtf8(r.err)};
}

// A square given by its lower left corner, run anticlockwise. The fourth side is not written out;
// "contour closed" stands for it.
QByteArray Square(double x, double y, double size)
{
    return QStringLiteral("contour closed\n p %1 %2 0\n l %3 %2 0\n l %3 %4 0\n l %1 %4 0\nend\n")
        .arg(x)
        .arg(y)
        .arg(x + size)
        .arg(y + size)
        .toUtf8();
}

// A python snippet on the fixture text given on standard input; it prints one line.
QString Python(const QString& script, const QString& input)
{
    QProcess python;
    python.start(QString::fromLatin1(kPython), {QStringLiteral("-c"), script});
    python.write(input.toUtf8());
    // The scripts read standard input to its end, so without this they would wait for more text
    // until the time limit ran out.
    python.closeWriteChannel();
    // The failure text takes the place of the result. It does not parse as the number or the pair
    // of numbers that the callers expect, so their checks fail and print it.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return QStringLiteral("python failed: ") + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// Reads a fixture of lines and arcs: the signed area of each contour (arcs by their circular segments) and the
// box of all their points and arc extremes sampled.
const char* const kReadFixture = R"(
import sys, math
contours, cur = [], None
for line in sys.stdin.read().splitlines():
    w = line.split()
    if not w: continue
    if w[0] == 'contour': cur = []
    elif w[0] == 'p': cur.append((float(w[1]), float(w[2]), 0.0))
    elif w[0] == 'l': cur.append((float(w[1]), float(w[2]), 0.0))
    elif w[0] == 'a': cur.append((float(w[1]), float(w[2]), float(w[4])))
    elif w[0] == 'end': contours.append(cur)
def area(c):
    a = 0.0
    for (x0, y0, _), (x1, y1, b) in zip(c, c[1:]):
        a += (x0 * y1 - x1 * y0) / 2
        if b:
            t = 4 * math.atan(b); ch = math.hypot(x1 - x0, y1 - y0); r = ch / (2 * math.sin(abs(t) / 2))
            a += math.copysign(r * r / 2 * (abs(t) - math.sin(abs(t))), b)
    return a
)";

// The six numbers are the rows of a plane transform: x' = m0 * x + m1 * y + m2 and y' = m3 * x +
// m4 * y + m5. Indices 2 and 5 are therefore the shift.
QJsonArray Matrix(const QJsonArray& copies, int i)
{
    return copies[i].toObject()[QStringLiteral("matrix")].toArray();
}

// --- offset-form ----------------------------------------------------------------------------------------------

TEST(KfxOffsetForm, DistancesSidesCornersAndDuplicates)
{
    const QByteArray square = Square(0, 0, 10);
    // Each side grows by 3 at both ends, 10 + 6 = 16. A rounded corner loses 9 - 9 * pi / 4, and
    // four of them lose 9 * (4 - pi), about 7.73, which leaves about 248.27.
    const double rounded = 256.0 - 9.0 * (4.0 - M_PI); // 16 x 16 with corners of radius 3
    // The sign of the typed distance has no effect; only --inside chooses the side. Inward by 3
    // leaves a 4 x 4 square with an area of 16, and sharp corners outward give the full 16 x 16.
    const struct
    {
        const char* name;
        QByteArray fixture;
        QStringList options;
        double area; // of all added contours
    } cases[] = {
        {"typed -3 goes outward", square, {QStringLiteral("-3")}, rounded},
        {"3 outward", square, {QStringLiteral("3")}, rounded},
        {"sharp corners", square, {QStringLiteral("3"), QStringLiteral("--sharp")}, 256.0},
        {"inward", square, {QStringLiteral("3"), QStringLiteral("--inside")}, 16.0},
        {"inward -3", square, {QStringLiteral("-3"), QStringLiteral("--inside")}, 16.0},
    };
    for (const auto& c : cases) {
        const Tool t = RunForm(c.fixture, QStringList{QStringLiteral("offset-form")} + c.options);
        ASSERT_EQ(t.status, 0) << c.name << t.err.toStdString();
        EXPECT_FALSE(t.out[QStringLiteral("beep")].toBool()) << c.name;
        EXPECT_TRUE(t.out[QStringLiteral("messages")].toArray().isEmpty()) << c.name;
        const QString added = t.out[QStringLiteral("added")].toString();
        // area() is signed by the direction of the contour, so the absolute value is summed to
        // make the check independent of it. The number of contours comes first in the printed
        // line.
        const QString a = Python(
            QString::fromLatin1(kReadFixture) + "print(len(contours), sum(abs(area(c)) for c in contours))", added);
        const QStringList parts = a.split(QLatin1Char(' '));
        ASSERT_EQ(parts.size(), 2) << c.name << a.toStdString();
        EXPECT_EQ(parts[0], QStringLiteral("1")) << c.name;
        // The tolerance is 0.1% of the area, about 0.25 for the rounded square. That is far less
        // than the 7.73 between round and sharp corners, so the two cannot be confused.
        EXPECT_NEAR(parts[1].toDouble(), c.area, 1e-3 * c.area) << c.name;
        // Comparing the whole array also proves that the offset adds a single undo entry.
        EXPECT_EQ(t.out[QStringLiteral("undo")].toArray(), (QJsonArray{QJsonArray{QStringLiteral("create"), 327}}))
            << c.name;
        const QJsonObject registry = t.out[QStringLiteral("registry")].toObject();
        // Stored as 1 for outward and 0 for inward. The distance is stored without its sign, so a
        // typed -3 is expected back as 3.
        EXPECT_EQ(registry[QStringLiteral("OffsetMode")].toInt(), c.options.contains("--inside") ? 1 : 0) << c.name;
        EXPECT_EQ(registry[QStringLiteral("OffsetDistance")].toDouble(), 3.0) << c.name;
        EXPECT_EQ(registry[QStringLiteral("SharpOffsetCorners")].toBool(), c.options.contains("--sharp")) << c.name;
    }
}

TEST(KfxOffsetForm, OpenVectorsOffsetOnTheNamedSide)
{
    // Drawn towards positive x, which puts its right side below it. Reversing the line would swap
    // the two expected signs.
    const QByteArray line = "contour open\n p 0 0 0\n l 10 0 0\nend\n";
    for (bool inside : {false, true}) {
        QStringList args{QStringLiteral("offset-form"), QStringLiteral("2")};
        if (inside)
            args << QStringLiteral("--inside");
        const Tool t = RunForm(line, args);
        ASSERT_EQ(t.status, 0) << t.err.toStdString();
        // The middle of the offset: on the right (below) outward, on the left (above) inward.
        const QString y =
            Python(QString::fromLatin1(kReadFixture) + "pts = [p for c in contours for p in c]\n"
                                                       "print(round(sum(p[1] for p in pts) / len(pts), 6))",
                   t.out[QStringLiteral("added")].toString());
        // The offset runs parallel to the line, so each of its points has the same y and the mean
        // does not depend on their order or number.
        EXPECT_NEAR(y.toDouble(), inside ? 2.0 : -2.0, 1e-6) << inside << y.toStdString();
    }
}

TEST(KfxOffsetForm, DuplicatesAreReportedAndLeftOut)
{
    // Run in both units, since the count of duplicates and the message must not depend on them.
    for (bool inch : {false, true}) {
        QStringList args{QStringLiteral("offset-form"), QStringLiteral("1")};
        if (inch)
            args << QStringLiteral("--inch");
        const Tool t = RunForm(Square(0, 0, 10) + Square(0, 0, 10) + Square(20, 0, 5), args);
        // The first two squares coincide, so one is left out: 1 duplicate, 2 remaining and none
        // open. Grown by 1, the remaining two end at x = 11 and begin at x = 19, so they stay
        // separate and two contours are added.
        ASSERT_EQ(t.status, 0) << t.err.toStdString();
        const QJsonArray messages = t.out[QStringLiteral("messages")].toArray();
        ASSERT_EQ(messages.size(), 1) << inch;
        EXPECT_EQ(messages[0].toObject()[QStringLiteral("id")].toInt(), 229);
        const QString text = messages[0].toObject()[QStringLiteral("text")].toString();
        EXPECT_TRUE(text.contains(QStringLiteral("0 vectores abertos"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("1 vectores duplicados"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("2 vectores restantes"))) << text.toStdString();
        EXPECT_EQ(t.out[QStringLiteral("added")].toString().count(QStringLiteral("contour")), 2) << inch;
    }
}

TEST(KfxOffsetForm, RefusedInputChangesNothingAndWritesNoSettings)
{
    // A message of 0 is an expected identifier and not "none", which is why the checks below
    // compare with zero instead of testing for a nonzero value.
    const struct
    {
        const char* name;
        QByteArray fixture;
        const char* distance;
        bool beep;
        int message; // -1 none
    } cases[] = {
        {"distance 0 beeps", Square(0, 0, 10), "0", true, -1}, {"-0 beeps", Square(0, 0, 10), "-0", true, -1},
        {"nothing selected", QByteArray(), "3", false, 102},   {"not a number", Square(0, 0, 10), "abc", false, 0},
        {"too large", Square(0, 0, 10), "1e308", false, 0},    {"nan", Square(0, 0, 10), "nan", false, 0},
    };
    for (const auto& c : cases) {
        const Tool t = RunForm(c.fixture, {QStringLiteral("offset-form"), QString::fromLatin1(c.distance)});
        // Input that the form refuses is still a successful run with status 0; the refusal shows
        // only in the beep or the message.
        ASSERT_EQ(t.status, 0) << c.name << t.err.toStdString();
        EXPECT_EQ(t.out[QStringLiteral("beep")].toBool(), c.beep) << c.name;
        const QJsonArray messages = t.out[QStringLiteral("messages")].toArray();
        ASSERT_EQ(messages.size(), c.message < 0 ? 0 : 1) << c.name;
        if (c.message >= 0) {
            EXPECT_EQ(messages[0].toObject()[QStringLiteral("id")].toInt(), c.message) << c.name;
        }
        // isNull() is false for a key that does not exist, so the tool has to write these keys
        // with an explicit null when nothing was added or stored.
        EXPECT_TRUE(t.out[QStringLiteral("added")].isNull()) << c.name;
        EXPECT_TRUE(t.out[QStringLiteral("undo")].toArray().isEmpty()) << c.name;
        EXPECT_TRUE(t.out[QStringLiteral("registry")].isNull()) << c.name;
    }
}

TEST(KfxOffsetForm, OutwardAreaMatchesPyclipperRoundJoins)
{
    // An L with a notch: convex and concave corners.
    const QByteArray shape = "contour closed\n p 0 0 0\n l 40 0 0\n l 40 10 0\n l 25 10 0\n l 25 6 0\n l 10 6 0\n"
                             " l 10 30 0\n l 0 30 0\nend\n";
    const Tool t = RunForm(shape, {QStringLiteral("offset-form"), QStringLiteral("2.5")});
    ASSERT_EQ(t.status, 0) << t.err.toStdString();
    // Clipper works on integers, so the points and the distance are scaled by 1000 and the area is
    // divided by 1000 squared. Our area keeps its sign here: the added contour must run
    // anticlockwise like the shape, or the relative difference would be about 2. The point list in
    // the script repeats the fixture and has to change with it.
    const QString script = QString::fromLatin1(kReadFixture) + R"(
import pyclipper
ours = sum(area(c) for c in contours)
pc = pyclipper.PyclipperOffset()
pc.ArcTolerance = 0.5
s = 1000
pc.AddPath([(int(x * s), int(y * s)) for x, y in [(0,0),(40,0),(40,10),(25,10),(25,6),(10,6),(10,30),(0,30)]],
           pyclipper.JT_ROUND, pyclipper.ET_CLOSEDPOLYGON)
theirs = sum(pyclipper.Area(p) for p in pc.Execute(2.5 * s)) / (s * s)
print(abs(ours - theirs) / theirs)
)";
    const QString relative = Python(script, t.out[QStringLiteral("added")].toString());
    bool ok = false;
    EXPECT_LT(relative.toDouble(&ok), 1e-3) << relative.toStdString();
    EXPECT_TRUE(ok) << relative.toStdString();
}

// --- array ----------------------------------------------------------------------------------------------------

TEST(KfxArray, RectangularBlockSnakesAsOneUndoStep)
{
    const Tool t = RunForm(Square(0, 0, 10),
                           {QStringLiteral("array"), QStringLiteral("rect"), QStringLiteral("2"), QStringLiteral("2"),
                            QStringLiteral("gaps"), QStringLiteral("5"), QStringLiteral("5")});
    ASSERT_EQ(t.status, 0) << t.err.toStdString();
    EXPECT_TRUE(t.out[QStringLiteral("canCopy")].toBool());
    const QJsonArray copies = t.out[QStringLiteral("copies")].toArray();
    ASSERT_EQ(copies.size(), 3);
    // The step is the size plus the gap, 10 + 5 = 15. The second row runs backwards: right, up,
    // then left to end above the original. The original fills the fourth place, hence three
    // copies.
    const double want[3][2] = {{15, 0}, {15, 15}, {0, 15}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Matrix(copies, i), (QJsonArray{1.0, 0.0, want[i][0], 0.0, 1.0, want[i][1]})) << i;
    // The original stays selected along with its three copies.
    EXPECT_EQ(t.out[QStringLiteral("selected")].toInt(), 4);
    EXPECT_EQ(t.out[QStringLiteral("undoSteps")].toInt(), 1);
    const QString fixture = t.out[QStringLiteral("fixture")].toString();
    // Splitting at this word gives an empty field 0 before the first contour, so field 4 in the
    // check below is the fourth contour, the last copy.
    EXPECT_EQ(fixture.count(QStringLiteral("contour")), 4);
    // Originals first, then the copies in run order: the last copy starts at (0, 15).
    EXPECT_TRUE(fixture.section(QStringLiteral("contour"), 4).contains(QStringLiteral("p 0 15 0")))
        << fixture.toStdString();
}

TEST(KfxArray, CircularCopiesAndCancel)
{
    // A square centred at (10, 0).
    const QByteArray square = Square(9, -1, 2);
    for (bool rotate : {true, false}) {
        QStringList args{QStringLiteral("array"), QStringLiteral("circ"), QStringLiteral("4"), QStringLiteral("total"),
                         QStringLiteral("360"),   QStringLiteral("0"),    QStringLiteral("0")};
        if (!rotate)
            args << QStringLiteral("norotate");
        const Tool t = RunForm(square, args);
        ASSERT_EQ(t.status, 0) << t.err.toStdString();
        const QJsonArray copies = t.out[QStringLiteral("copies")].toArray();
        ASSERT_EQ(copies.size(), 3);
        // A total of 360 over 4 places is 90 degrees a step, and the copies go round clockwise:
        // from (10, 0) first to (0, -10).
        const double centres[3][2] = {{0, -10}, {-10, 0}, {0, 10}};
        for (int i = 0; i < 3; ++i) {
            const QJsonArray m = Matrix(copies, i);
            // Puts the square's centre (10, 0) through the matrix. Its y is 0, so the terms with
            // m1 and m4 drop out. The centres must come out the same with and without rotation.
            const double x = m[0].toDouble() * 10 + m[2].toDouble();
            const double y = m[3].toDouble() * 10 + m[5].toDouble();
            EXPECT_NEAR(x, centres[i][0], 1e-9) << rotate << i;
            EXPECT_NEAR(y, centres[i][1], 1e-9) << rotate << i;
            // Only moved: the linear part stays the identity.
            EXPECT_EQ(std::abs(m[0].toDouble() - 1.0) < 1e-12 && std::abs(m[1].toDouble()) < 1e-12, !rotate)
                << rotate << i;
        }
    }
    // A 3 x 3 block would make 8 copies. Cancelling after 2 keeps those two, selects them with the
    // original and still records one undo step.
    const Tool cancelled =
        RunForm(Square(0, 0, 10), {QStringLiteral("array"), QStringLiteral("rect"), QStringLiteral("3"),
                                   QStringLiteral("3"), QStringLiteral("gaps"), QStringLiteral("1"),
                                   QStringLiteral("1"), QStringLiteral("--cancel-after"), QStringLiteral("2")});
    ASSERT_EQ(cancelled.status, 0) << cancelled.err.toStdString();
    EXPECT_EQ(cancelled.out[QStringLiteral("copies")].toArray().size(), 2);
    EXPECT_EQ(cancelled.out[QStringLiteral("selected")].toInt(), 3);
    EXPECT_EQ(cancelled.out[QStringLiteral("undoSteps")].toInt(), 1);
}

TEST(KfxArray, DisabledCopyAndBadArguments)
{
    const Tool off = RunForm(Square(0, 0, 10),
                             {QStringLiteral("array"), QStringLiteral("rect"), QStringLiteral("1"), QStringLiteral("3"),
                              QStringLiteral("distance"), QStringLiteral("0"), QStringLiteral("5")});
    // A copy that the form does not allow is not an error: the status is 0 and canCopy is false,
    // with no copies and no undo step. The malformed commands below end with status 2 instead.
    ASSERT_EQ(off.status, 0) << off.err.toStdString();
    EXPECT_FALSE(off.out[QStringLiteral("canCopy")].toBool());
    EXPECT_TRUE(off.out[QStringLiteral("copies")].toArray().isEmpty());
    EXPECT_EQ(off.out[QStringLiteral("undoSteps")].toInt(), 0);
    // In turn: the spacing arguments are left out, "all" stands where "total" is accepted, and the
    // cancel count is not a number.
    for (const QStringList& bad :
         {QStringList{QStringLiteral("array"), QStringLiteral("rect"), QStringLiteral("2")},
          QStringList{QStringLiteral("array"), QStringLiteral("circ"), QStringLiteral("4"), QStringLiteral("all"),
                      QStringLiteral("360"), QStringLiteral("0"), QStringLiteral("0")},
          QStringList{QStringLiteral("array"), QStringLiteral("rect"), QStringLiteral("2"), QStringLiteral("2"),
                      QStringLiteral("gaps"), QStringLiteral("1"), QStringLiteral("1"),
                      QStringLiteral("--cancel-after"), QStringLiteral("x")}}) {
        const Tool t = RunForm(Square(0, 0, 10), bad);
        EXPECT_EQ(t.status, 2) << bad.join(' ').toStdString();
        EXPECT_EQ(t.err.count(QLatin1Char('\n')), 1) << t.err.toStdString();
    }
}

// --- paste-along ----------------------------------------------------------------------------------------------

const QByteArray kObjectAndPath = Square(-1, -1, 2) + "contour open\n p 0 0 0\n l 100 0 0\nend\n";

// Gives an empty object when no layer has the name. Its "objects" then reads as 0, so a missing
// layer fails the count checks.
QJsonObject LayerNamed(const QJsonObject& out, const QString& name)
{
    for (const QJsonValue& l : out[QStringLiteral("layers")].toArray())
        if (l.toObject()[QStringLiteral("name")].toString() == name)
            return l.toObject();
    return {};
}

TEST(KfxPasteAlong, RepeatReplacesUntilTheSelectionChanges)
{
    // Six steps, each with its own entry in the output. The second copy follows only a changed
    // setting, so it replaces the first; the select before the third makes that one start afresh.
    const Tool t =
        RunForm(kObjectAndPath, {QStringLiteral("paste-along"), QStringLiteral("set Distance=30"),
                                 QStringLiteral("copy"), QStringLiteral("set Distance=50"), QStringLiteral("copy"),
                                 QStringLiteral("select 0 1"), QStringLiteral("copy")});
    ASSERT_EQ(t.status, 0) << t.err.toStdString();
    const QJsonArray steps = t.out[QStringLiteral("steps")].toArray();
    ASSERT_EQ(steps.size(), 6);
    // On the path of length 100, a distance of 30 gives 4 copies and 50 gives 3, at 0, 50 and 100.
    // The replacing copy goes back to "Camada 2", while the copy after the select gets a layer of
    // its own.
    const struct
    {
        bool undone;
        const char* layer;
        int copies;
    } want[6] = {{false, nullptr, 0},   {false, "Camada 2", 4}, {false, nullptr, 0},
                 {true, "Camada 2", 3}, {false, nullptr, 0},    {false, "Camada 3", 3}};
    for (int i = 0; i < 6; ++i) {
        const QJsonObject s = steps[i].toObject();
        EXPECT_TRUE(s[QStringLiteral("canPaste")].toBool()) << i;
        EXPECT_EQ(s[QStringLiteral("undone")].toBool(), want[i].undone) << i;
        EXPECT_EQ(s[QStringLiteral("layer")].isNull(), !want[i].layer) << i;
        // For steps without a layer both sides are empty strings: fromLatin1() accepts a null
        // pointer, and toString() of a JSON null is empty.
        EXPECT_EQ(s[QStringLiteral("layer")].toString(), QString::fromLatin1(want[i].layer)) << i;
        EXPECT_EQ(s[QStringLiteral("copies")].toArray().size(), want[i].copies) << i;
    }
    // Distance 30 on 100 with even spacing: thirds.
    const QJsonArray first = steps[1].toObject()[QStringLiteral("copies")].toArray();
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(Matrix(first, i)[2].toDouble(), 100.0 / 3.0 * i, 1e-6) << i;
    // Three objects and not seven: the four from the first copy were taken back before the second
    // was made.
    EXPECT_EQ(LayerNamed(t.out, QStringLiteral("Camada 2"))[QStringLiteral("objects")].toInt(), 3);
    EXPECT_EQ(LayerNamed(t.out, QStringLiteral("Camada 3"))[QStringLiteral("objects")].toInt(), 3);
}

TEST(KfxPasteAlong, CirclesAroundAClosedPathAndTheNextFreeLayer)
{
    // A circle of length 100 starting at (r, 0), anticlockwise.
    const double r = 100.0 / (2.0 * M_PI);
    // The last number of an arc line is the tangent of a quarter of its angle, so 1 means a half
    // circle, and the second arc ends where the first began. Seventeen digits let the radius be
    // read back as the same double.
    const QByteArray circle = QStringLiteral("contour closed\n p %1 0 0\n a %2 0 0 1\n a %1 0 0 1\nend\n")
                                  .arg(r, 0, 'g', 17)
                                  .arg(-r, 0, 'g', 17)
                                  .toUtf8();
    // The layer step takes the name "Camada 2" beforehand, so the copy has to move on to "Camada
    // 3". With CopyObject=0 circles are placed, so the path alone is enough as the fixture.
    const Tool t =
        RunForm(circle, {QStringLiteral("paste-along"), QStringLiteral("layer Camada 2"),
                         QStringLiteral("set CopyObject=0"), QStringLiteral("set UseDistance=false"),
                         QStringLiteral("set NumCopies=4"), QStringLiteral("set CircleDia=0"), QStringLiteral("copy")});
    ASSERT_EQ(t.status, 0) << t.err.toStdString();
    const QJsonObject last = t.out[QStringLiteral("steps")].toArray().last().toObject();
    EXPECT_EQ(last[QStringLiteral("layer")].toString(), QStringLiteral("Camada 3"));
    const QJsonArray copies = last[QStringLiteral("copies")].toArray();
    ASSERT_EQ(copies.size(), 4);
    // Four copies on a length of 100 lie 25 apart, a quarter turn each. Start and end of a closed
    // path coincide, so no copy is placed at the end, unlike on the open line above.
    const double at[4][2] = {{r, 0}, {0, r}, {-r, 0}, {0, -r}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(Matrix(copies, i)[2].toDouble(), at[i][0], 0.05) << i;
        EXPECT_NEAR(Matrix(copies, i)[5].toDouble(), at[i][1], 0.05) << i;
    }
    // Circles of the default 2.5 mm on the new layer.
    EXPECT_EQ(LayerNamed(t.out, QStringLiteral("Camada 3"))[QStringLiteral("objects")].toInt(), 4);
}

TEST(KfxPasteAlong, BadStepsEndWithOneLine)
{
    // In turn: an unknown step, an unknown setting, a value that is not a truth value, an index
    // beyond the two objects 0 and 1, and a layer step without its name.
    for (const char* step : {"jump", "set Colour=1", "set AlignCopies=maybe", "select 7", "layer"}) {
        const Tool t = RunForm(kObjectAndPath, {QStringLiteral("paste-along"), QString::fromLatin1(step)});
        EXPECT_EQ(t.status, 2) << step;
        // Exactly one line break in the error text, so each failure is reported as a single line.
        EXPECT_EQ(t.err.count(QLatin1Char('\n')), 1) << step << t.err.toStdString();
    }
}

} // namespace
