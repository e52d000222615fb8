// kfxtool view2d, transform and guides-make, and archive-dump of the guide and grid records.

#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Returns the full path for use as a tool argument. The file is closed on return, so the tool
// finds the complete text.
QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& text)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

// The objects the script printed, one a line.
std::vector<QJsonObject> RunScript(const QByteArray& script, int* status = nullptr)
{
    // Must live until the tool has returned, since the script file is deleted with it.
    QTemporaryDir dir;
    const kfxToolRun r = kfxRunTool({QStringLiteral("view2d"), Write(dir, "s.txt", script)});
    if (status)
        *status = r.status;
    // Each command that succeeds prints one object, so out[i] belongs to the script's line i,
    // counted from 0. When a command fails, the objects printed before it are still returned.
    std::vector<QJsonObject> out;
    for (const QByteArray& line : r.out.split('\n'))
        if (!line.isEmpty())
            out.push_back(QJsonDocument::fromJson(line).object());
    return out;
}

// A missing key gives an empty array, and reading past its end gives an undefined value instead of
// a crash, so a wrong answer shows up as a failed comparison.
QJsonArray A(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toArray();
}

TEST(KfxView2d, MappingZoomFitPanAndBars)
{
    const auto out = RunScript("size 800 600\n"
                               "w2s 0 0\n"
                               "job 0 0 100 50\n"
                               "fit 0 0 100 50 0.05\n"
                               "bars\n"
                               "fit 3 3 3 3 0\n"
                               "pan 0 0 1 0\n"
                               "pan 0 0 60 0\n"
                               "pan unset 1 1\n"
                               "wheel 0 0 120 right\n"
                               "wheel 0 599 -120\n"
                               "scroll h line-down\n"
                               "scroll h bogus\n");
    ASSERT_EQ(out.size(), 12u); // the bad scroll code stops the script
    // World y grows upwards and pixel rows grow downwards, so the origin lies in the last of the
    // 600 rows, 599.
    EXPECT_EQ(A(out[1], "pixel"), (QJsonArray{0, 599}));
    const double scale = out[3].value(QLatin1String("scale")).toDouble();
    // The 5 percent margin widens the 100 units to 105. Width is the tighter side: 800 / 105 is
    // about 7.62 pixels a unit, while the height would allow more than 10.
    EXPECT_NEAR(scale, 800 / 105.0, 1e-9);
    // The bar's page is in thousandths of its range: 105 / 300 * 1000 = 350.
    EXPECT_EQ(A(out[4], "h").at(1).toInt(), 350); // 105 of the 300 units of the range
    EXPECT_EQ(out[5].value(QLatin1String("scale")).toDouble(), scale); // a point leaves the mapping
    EXPECT_TRUE(out[6].value(QLatin1String("moved")).toBool());
    // One unit is about 7.62 pixels, and the scroll distance is rounded to whole pixels, here 8.
    EXPECT_EQ(A(out[6], "scroll").at(0).toInt(), int(std::lround(scale)));
    EXPECT_TRUE(out[7].value(QLatin1String("moved")).toBool());
    // Sixty units are about 457 of the 800 pixels. The view still moves, but no scroll distance is
    // given for a pan this long.
    EXPECT_TRUE(out[7].value(QLatin1String("scroll")).isNull());
    // With an unset start point there is nothing to measure the pan from, so the view stays.
    EXPECT_FALSE(out[8].value(QLatin1String("moved")).toBool());
    EXPECT_EQ(out[9].value(QLatin1String("scale")).toDouble(), scale); // a button is down
    // One notch backwards multiplies the scale by 0.8. The starting scale is still that of the
    // fit, because neither the pans nor the wheel turn with a button down changed it.
    EXPECT_NEAR(out[10].value(QLatin1String("scale")).toDouble(), scale * 0.8, 1e-9);
}

TEST(KfxView2d, RulersBandNudgeRound)
{
    const auto out = RunScript("size 1000 300\n"
                               "ruler h\n"
                               "size 500 300\n"
                               "ruler h\n"
                               "band 10 10 4 12 square\n"
                               "band 0 0 5 -3 centred\n"
                               "scale 4\n"
                               "nudge up shift\n"
                               "nudge up ctrl\n"
                               "round -12.5 0.3\n");
    ASSERT_EQ(out.size(), 10u);
    EXPECT_EQ(out[1].value(QLatin1String("major")).toDouble(), 10.0);
    EXPECT_EQ(out[1].value(QLatin1String("labelStep")).toDouble(), 20.0);
    EXPECT_EQ(out[1].value(QLatin1String("format")).toString(), QStringLiteral("%1.0f"));
    // Label 20 lies at pixel 200, which makes 10 pixels a unit and 100 units across the view.
    // Labels then stand at every second major mark; at half the width, every major mark has one.
    EXPECT_EQ(A(out[1], "labels").at(1).toArray(), (QJsonArray{QStringLiteral("20"), 200}));
    EXPECT_EQ(out[3].value(QLatin1String("labelStep")).toDouble(), 10.0); // 50 units in 500 pixels
    // The drag covers 6 to the left and 2 up. The square takes the longer side, 6, and keeps the
    // drag's directions from (10, 10), giving x 4 to 10 and y 10 to 16. Going left makes it
    // reversed.
    EXPECT_EQ(A(out[4], "box"), (QJsonArray{4, 10, 10, 16}));
    EXPECT_TRUE(out[4].value(QLatin1String("reversed")).toBool());
    // Centred, the start is the middle of the box: the offset (5, -3) is laid out to both sides,
    // and the corners come back in ascending order.
    EXPECT_EQ(A(out[5], "box"), (QJsonArray{-5, -3, 5, 3}));
    EXPECT_EQ(A(out[7], "v"), (QJsonArray{0, 5}));
    EXPECT_NEAR(A(out[8], "v").at(1).toDouble(), 0.2, 1e-12);
    // The half goes away from zero, to -13 and not to -12.
    EXPECT_EQ(out[9].value(QLatin1String("value")).toDouble(), -13.0);
}

TEST(KfxView2d, SnappingOnTheDocument)
{
    QTemporaryDir dir;
    const QString square = Write(dir, "sq.txt", "contour closed\n p 0 0 0\n l 10 0 0\n l 10 10 0\n l 0 10 0\nend\n");
    // The commands share one state, so their order matters: a snap source is switched off before
    // the next one is tried, and the returned code then tells which source answered.
    const auto out = RunScript("size 400 300\n"
                               "guide 10 0 90\n"
                               "snap 10.5 3 0.5\n"
                               "snap 10.625 3 0.5\n"
                               "guides off\n"
                               "grid 5 snap\n"
                               "snap 9.7 10.2 0.4\n"
                               "grid 5 nosnap\n"
                               "contours " + square.toUtf8() + "\n"
                               "snap 9.9 0.2 0.5\n"
                               "setting vcGSM_SnapEnds 0\n"
                               "snap 9.9 0.2 0.5\n"
                               "snap 50 50.2 1 ref 0 50\n"
                               "setting vcSM_SnapVertHoriz 0\n"
                               "snap 50 50.2 1 ref 0 50\n"
                               "guides on\n"
                               "toolsnap 10.2 5.2 start 0 5\n"
                               "toolsnap 10.2 5.2 start 0 5 shift\n"
                               "scale 1\n"
                               "grid 1 nosnap visible\n"
                               "griddraw\n");
    ASSERT_EQ(out.size(), 21u);
    // The distance to the guide at x 10 is exactly the tolerance, 0.5, and still snaps; 0.625 does
    // not. Both numbers are exact in binary, so rounding cannot blur the limit.
    EXPECT_EQ(out[2].value(QLatin1String("code")).toInt(), 1);
    EXPECT_EQ(out[3].value(QLatin1String("code")).toInt(), 0);
    EXPECT_EQ(out[6].value(QLatin1String("code")).toInt(), 5);
    // The nearest point of the 5-unit grid is (10, 10), off by 0.3 and 0.2, which is about 0.36
    // and within the tolerance of 0.4.
    EXPECT_EQ(A(out[6], "point"), (QJsonArray{10, 10}));
    // The contour's corner (10, 0) is about 0.22 away. With end snapping switched off, the same
    // query must not return this code again.
    EXPECT_EQ(out[9].value(QLatin1String("code")).toInt(), 6);
    EXPECT_NE(out[11].value(QLatin1String("code")).toInt(), 6);
    // The point is only 0.2 above the horizontal line through the reference (0, 50). Once that
    // snap is switched off, the next query is answered by another rule.
    EXPECT_EQ(out[12].value(QLatin1String("code")).toInt(), 11);
    EXPECT_EQ(out[14].value(QLatin1String("code")).toInt(), 12); // the angle constraint at 0 degrees
    EXPECT_TRUE(out[16].value(QLatin1String("snapped")).toBool());
    EXPECT_EQ(out[16].value(QLatin1String("cursor")).toInt(), 4);
    // The result has the x of the guide at 10 and the y of the start point, 5. With shift held,
    // the same position is not snapped.
    EXPECT_EQ(A(out[16], "point"), (QJsonArray{10, 5}));
    EXPECT_FALSE(out[17].value(QLatin1String("snapped")).toBool());
    EXPECT_EQ(out[20].value(QLatin1String("k")).toInt(), 25);
}

TEST(KfxView2d, DragMatricesAndErrors)
{
    const auto out = RunScript("size 400 300\n"
                               "drag 14 30 5 10 25 0 0 20 10\n"
                               "drag 2 5 5 9 6 0 0 20 10 shift\n"
                               "guide 14.2 0 90\n"
                               "drag 2 5 5 9 6 0 0 20 10\n"
                               "drag 2 5 5 9 6 0 0 20 10 shift\n");
    ASSERT_EQ(out.size(), 6u);
    const QJsonArray rot = A(out[1], "matrix");
    // The matrix lists two rows of three, with the offsets at indexes 2 and 5. The box's centre is
    // (10, 5): the pointer goes from 20 to the right of it to 20 above it, which turns the box by
    // 90 degrees, with cosine 0 and sine 1.
    EXPECT_NEAR(rot.at(0).toDouble(), 0.0, 1e-12); // a quarter turn
    EXPECT_NEAR(rot.at(3).toDouble(), 1.0, 1e-12);
    EXPECT_EQ(out[1].value(QLatin1String("undo")).toInt(), 304);
    // The pointer moves by (4, 1). Shift keeps the longer component and drops the other, leaving
    // (4, 0).
    EXPECT_EQ(A(out[2], "matrix"), (QJsonArray{1, 0, 4, 0, 1, 0}));
    EXPECT_EQ(out[2].value(QLatin1String("undo")).toInt(), 303);
    // The box's centre moved to x 14 lies within 4 pixels of the guide: the move snaps it there, freely.
    EXPECT_NEAR(A(out[4], "matrix").at(2).toDouble(), 4.2, 1e-9);
    EXPECT_NEAR(A(out[4], "matrix").at(5).toDouble(), 1.0, 1e-9);
    // Shift suspends the snap and locks the move to an axis.
    EXPECT_EQ(A(out[5], "matrix"), (QJsonArray{1, 0, 4, 0, 1, 0}));
    int status = 0;
    // The first command is valid, so the status comes from the unknown second one.
    RunScript("size 10 10\nbogus 1\n", &status);
    EXPECT_EQ(status, 2);
}

TEST(KfxTransform, FormsOnAFixture)
{
    QTemporaryDir dir;
    const QString box = Write(dir, "box.txt", "contour closed\n p 10 0 0\n l 20 0 0\n l 20 5 0\n l 10 5 0\nend\n");
    // Each call starts again from the untouched box, 10 wide and 5 high, so the forms below do not
    // build on one another.
    auto run = [&](QStringList args) {
        args.prepend(box);
        args.prepend(QStringLiteral("transform"));
        const kfxToolRun r = kfxRunTool(args);
        EXPECT_EQ(r.status, 0) << r.err.constData();
        return QJsonDocument::fromJson(r.out).object();
    };
    QJsonObject o = run({QStringLiteral("move"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("--anchor"),
                         QStringLiteral("2")});
    EXPECT_TRUE(o.value(QLatin1String("changed")).toBool());
    EXPECT_EQ(o.value(QLatin1String("undo")).toInt(), 320);
    // Anchor 2 is the lower left corner, (10, 0). Bringing it to the origin is an offset of -10 in
    // x.
    EXPECT_EQ(A(o, "matrix"), (QJsonArray{1, 0, -10, 0, 1, 0}));
    o = run({QStringLiteral("move"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("--relative")});
    // A relative move by nothing is no change, so it reports neither an undo state nor a matrix.
    EXPECT_FALSE(o.value(QLatin1String("changed")).toBool());
    EXPECT_TRUE(o.value(QLatin1String("undo")).isNull());
    EXPECT_TRUE(o.value(QLatin1String("matrix")).isNull());
    o = run({QStringLiteral("size"), QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("--anchor"),
             QStringLiteral("2")});
    // Width 10 becomes 5, a factor of 0.5, and the linked height follows although it is given as
    // 0. The offset 5 keeps the corner in place: 0.5 * 10 + 5 = 10.
    EXPECT_EQ(A(o, "matrix"), (QJsonArray{0.5, 0, 5, 0, 0.5, 0}));
    o = run({QStringLiteral("size"), QStringLiteral("20"), QStringLiteral("0"), QStringLiteral("--unlinked"),
             QStringLiteral("--anchor"), QStringLiteral("2")});
    // Unlinked, a height of 0 leaves the height as it is. The width doubles, and 2 * 10 - 10 = 10
    // keeps the corner in place.
    EXPECT_EQ(A(o, "matrix"), (QJsonArray{2, 0, -10, 0, 1, 0}));
    // Two quarter turns about the top-left corner of the first box: half a turn about (10, 5).
    o = run({QStringLiteral("rotate"), QStringLiteral("90"), QStringLiteral("--times"), QStringLiteral("2"),
             QStringLiteral("--anchor"), QStringLiteral("0")});
    // The corner (10, 0) lands at (10, 10) up to rounding, so only the leading digits of a value
    // just below 10 are matched.
    EXPECT_TRUE(o.value(QLatin1String("fixture")).toString().contains(QLatin1String("p 10 9.99999")));
    o = run({QStringLiteral("mirror"), QStringLiteral("1"), QStringLiteral("--copy")});
    const QString text = o.value(QLatin1String("fixture")).toString();
    EXPECT_TRUE(text.startsWith(QLatin1String("contour closed tol=0.001 tag=-1\n  p 10 0 0\n")));
    // The copy is mirrored at x 20.001, a thousandth beyond the right edge: 2 * 20.001 - 10 =
    // 30.002. Original and copy therefore do not touch.
    EXPECT_TRUE(text.contains(QLatin1String("p 30.002")));
    o = run({QStringLiteral("mirror"), QStringLiteral("1"), QStringLiteral("--copy"), QStringLiteral("--inch")});
    // In inches the gap is the same 0.001 mm, converted: 2 * (20 + 0.001 / 25.4) =
    // 40.00007874015748.
    EXPECT_NEAR(A(o, "matrix").at(2).toDouble(), 40.00007874015748, 1e-12);
    o = run({QStringLiteral("mirror"), QStringLiteral("4"), QStringLiteral("--job"), QStringLiteral("0"),
             QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("100")});
    // With a job area given, the mirror line is the middle of the job, x 50, so x becomes 100 - x.
    EXPECT_EQ(A(o, "matrix"), (QJsonArray{-1, 0, 100, 0, 1, 0}));
}

TEST(KfxGuides, MakeAndDump)
{
    QTemporaryDir dir;
    const QString guideList = Write(dir, "g.txt",
                               "shown 0\n"
                               "guide 10 0 90\n"
                               "guide 0 5 0 locked id {01234567-89AB-CDEF-0123-456789ABCDEF}\n"
                               "guide 1 1 30\n");
    const QString bin = dir.filePath(QStringLiteral("g.bin"));
    ASSERT_EQ(kfxRunTool({QStringLiteral("guides-make"), guideList, bin}).status, 0);
    const kfxToolRun dump = kfxRunTool({QStringLiteral("archive-dump"), bin});
    ASSERT_EQ(dump.status, 0) << dump.err.constData();
    const QJsonObject first =
        QJsonDocument::fromJson(dump.out).object().value(QLatin1String("objects")).toArray().at(0).toObject();
    EXPECT_EQ(first.value(QLatin1String("class")).toString(), QStringLiteral("vcGuideLineManager"));
    const QJsonObject fields = first.value(QLatin1String("fields")).toObject();
    EXPECT_FALSE(fields.value(QLatin1String("shown")).toBool());
    const QJsonArray guides = fields.value(QLatin1String("guides")).toArray();
    ASSERT_EQ(guides.size(), 3);
    const QJsonObject locked = guides.at(1).toObject();
    EXPECT_EQ(locked.value(QLatin1String("id")).toString(), QStringLiteral("{01234567-89AB-CDEF-0123-456789ABCDEF}"));
    EXPECT_TRUE(locked.value(QLatin1String("locked")).toBool());
    // The kind follows the angle: the guide at 0 degrees has kind 2, and the slanted one at 30
    // degrees has kind 3.
    EXPECT_EQ(locked.value(QLatin1String("kind")).toInt(), 2);
    EXPECT_EQ(guides.at(2).toObject().value(QLatin1String("kind")).toInt(), 3);
    // The identifier's first word lies little-endian in the file.
    QFile f(bin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The two 16-bit groups are swapped as well, 89AB to ab 89 and CDEF to ef cd, while the last
    // eight bytes keep the order of the text.
    EXPECT_TRUE(f.readAll().contains(QByteArray::fromHex("67452301ab89efcd0123456789abcdef")));

    // A wrong version is reported with its text; a bad guide list writes nothing.
    QByteArray bytes;
    {
        QFile in(bin);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        bytes = in.readAll();
    }
    // The version number starts right behind the class name, so this offset is its lowest byte,
    // and writing 9 there changes nothing else.
    const qsizetype at = bytes.indexOf("vcGuideLineManager") + qsizetype(std::strlen("vcGuideLineManager"));
    bytes[at] = 9;
    const QString wrong = Write(dir, "wrong.bin", bytes);
    const kfxToolRun bad = kfxRunTool({QStringLiteral("archive-dump"), wrong});
    EXPECT_EQ(bad.status, 2);
    // The version error is part of the dump on standard output, while the exit status still marks
    // the failure.
    EXPECT_TRUE(bad.out.contains("vcGuideLineManager::Serialize - wrong version"));
    const QString none = dir.filePath(QStringLiteral("none.bin"));
    EXPECT_EQ(kfxRunTool({QStringLiteral("guides-make"), Write(dir, "b.txt", "guide 1 x 0\n"), none}).status, 2);
    // The list fails at the "x", and no output file may be left behind that could pass for a
    // finished one.
    EXPECT_FALSE(QFile::exists(none));
}

TEST(KfxGuides, SnapGridRecordDumps)
{
    // The framework's class record of "vcSnapGrid" (schema 1), then version 1, visible, snap on, spacing 2.5.
    QByteArray bytes = QByteArray::fromHex("ffff01000a00") + QByteArray("vcSnapGrid") + QByteArray::fromHex("01000000") +
                       QByteArray::fromHex("0100") + QByteArray::fromHex("0000000000000440");
    QTemporaryDir dir;
    const kfxToolRun r = kfxRunTool({QStringLiteral("archive-dump"), Write(dir, "grid.bin", bytes)});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonObject first =
        QJsonDocument::fromJson(r.out).object().value(QLatin1String("objects")).toArray().at(0).toObject();
    EXPECT_EQ(first.value(QLatin1String("class")).toString(), QStringLiteral("vcSnapGrid"));
    EXPECT_EQ(first.value(QLatin1String("schema")).toInt(), 1);
    const QJsonObject fields = first.value(QLatin1String("fields")).toObject();
    // The flag bytes 01 00 come in the order visible, snap, so the grid is shown but does not
    // snap. The last eight bytes are the spacing as a little-endian double.
    EXPECT_TRUE(fields.value(QLatin1String("visible")).toBool());
    EXPECT_FALSE(fields.value(QLatin1String("snap")).toBool());
    EXPECT_EQ(fields.value(QLatin1String("spacing")).toDouble(), 2.5);
    // Six bytes of record header and the ten letters of the class name come first, so index 16 is
    // the lowest byte of the version.
    bytes[16] = 2; // version 2
    const kfxToolRun bad = kfxRunTool({QStringLiteral("archive-dump"), Write(dir, "bad.bin", bytes)});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.out.contains("vcSnapGrid::Serialize - wrong version"));
}

} // namespace
