// kfxtool trace and rasterise, the tracing checked against potrace's own program on the same picture.

#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Output that is not JSON becomes an empty object, whose values read as 0, false or empty. The
// tests therefore assert the exit status first and print the tool's error text with it.
QJsonObject Json(const kfxToolRun& r)
{
    return QJsonDocument::fromJson(r.out).object();
}

class KfxTrace : public ::testing::Test
{
protected:
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // A 40 x 30 palette picture of index 0 with the rows given from the top of the picture.
    QString Palette(const char* name, int w, int h, const std::function<int(int, int)>& index)
    {
        // An indexed format keeps the numbers given by the callback as pixel values, which is what
        // the --index option selects by.
        QImage image(w, h, QImage::Format_Indexed8);
        // Eight entries cover the indices 0 and 5 that the tests draw with. The colours differ
        // from one another, from (0, 255, 0) for index 0 to (210, 45, 0) for index 7.
        image.setColorCount(8);
        for (int i = 0; i < 8; ++i)
            image.setColor(i, qRgb(i * 30, 255 - i * 30, 0));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, uint(index(x, y)));
        const QString path = Path(name);
        // A function that returns a value cannot use ASSERT, so a failed save is recorded and the
        // test goes on.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(KfxTrace, PrintsTheBoundariesBottomRowFirstAndTheirContours)
{
    // a 3 x 3 square in the picture's top rows: its rows count from the bottom of the picture
    const QString picture =
        Palette("sq.png", 6, 6, [](int x, int y) { return x >= 1 && x <= 3 && y >= 0 && y <= 2 ? 5 : 0; });
    const kfxToolRun r = kfxRunTool({QStringLiteral("trace"), picture, QStringLiteral("--index"), QStringLiteral("5")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonObject o = Json(r);
    const QJsonArray boundaries = o.value("boundaries").toArray();
    ASSERT_EQ(boundaries.size(), 1);
    const QJsonObject b = boundaries[0].toObject();
    EXPECT_EQ(b.value("hole").toInt(), 0);
    EXPECT_EQ(b.value("area").toDouble(), 9.0);
    const QJsonArray points = b.value("points").toArray();
    ASSERT_EQ(points.size(), 12);
    // The square fills rows 0 to 2 from the top of a picture 6 high, which are rows 5 to 3 from
    // the bottom. Its boundary therefore spans y from 3 to 6 and starts at (1, 3); three unit
    // steps later it is at (4, 3).
    EXPECT_EQ(points[0].toArray(), (QJsonArray{1, 3}));
    EXPECT_EQ(points[3].toArray(), (QJsonArray{4, 3}));
    const auto contours = vdContourFixture::Read(o.value("contours").toString().toStdString());
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0]->Count(), 12);
    // No curve options were given, so these are the settings the tool starts with.
    EXPECT_EQ(o.value("cornerLimit").toDouble(), 1.0);
    EXPECT_EQ(o.value("pixelTolerance").toDouble(), 0.2);
    EXPECT_FALSE(o.value("cancelled").toBool());

    // the curve stages without their polygon: the merged lines; the settings clamped as given
    const kfxToolRun c =
        kfxRunTool({QStringLiteral("trace"), picture, QStringLiteral("--index"), QStringLiteral("5"),
                    QStringLiteral("--curves"), QStringLiteral("--no-polygon"), QStringLiteral("--corner"),
                    QStringLiteral("7"), QStringLiteral("--tolerance"), QStringLiteral("0")});
    ASSERT_EQ(c.status, 0) << c.err.constData();
    const auto merged = vdContourFixture::Read(Json(c).value("contours").toString().toStdString());
    ASSERT_EQ(merged.size(), 1u);
    // Each side of three unit steps becomes two lines, so 12 spans shrink to 8.
    EXPECT_EQ(merged[0]->Count(), 8);
    // Out-of-range settings are not errors for the tool: 7 is lowered to 5.0 and 0 raised to 0.01,
    // and the output reports the values in force.
    EXPECT_EQ(Json(c).value("cornerLimit").toDouble(), 5.0);
    EXPECT_EQ(Json(c).value("pixelTolerance").toDouble(), 0.01);
}

TEST_F(KfxTrace, HalfResolutionMinimumAreaAndCancel)
{
    // two squares: 3 x 3 and 2 x 2
    const QString picture = Palette("two.png", 12, 6, [](int x, int y) {
        // The second square has an area of 4, below the minimum of 5 used next, and the first has
        // 9. Both sizes are in pixels of the picture as given.
        return (x >= 1 && x <= 3 && y >= 1 && y <= 3) || (x >= 6 && x <= 7 && y >= 1 && y <= 2) ? 5 : 0;
    });
    const QString index = QStringLiteral("5");
    const kfxToolRun half = kfxRunTool({QStringLiteral("trace"), picture, QStringLiteral("--index"), index,
                                        QStringLiteral("--half"), QStringLiteral("--min-area"), QStringLiteral("5")});
    ASSERT_EQ(half.status, 0) << half.err.constData();
    const QJsonArray kept = Json(half).value("boundaries").toArray();
    ASSERT_EQ(kept.size(), 1);
    // With --half the area is still 9, so the minimum area and the output both count in the given
    // picture's pixels.
    EXPECT_EQ(kept[0].toObject().value("area").toDouble(), 9.0);
    const kfxToolRun cancelled = kfxRunTool({QStringLiteral("trace"), picture, QStringLiteral("--index"), index,
                                             QStringLiteral("--cancel-after"), QStringLiteral("1")});
    // A cancelled trace is a normal end for the tool, with status 0. The cancelled flag is what
    // tells its empty list from a picture in which nothing was found.
    ASSERT_EQ(cancelled.status, 0) << cancelled.err.constData();
    EXPECT_TRUE(Json(cancelled).value("cancelled").toBool());
    EXPECT_TRUE(Json(cancelled).value("boundaries").toArray().isEmpty());
}

TEST_F(KfxTrace, BadArgumentsAndPicturesExitWithTwo)
{
    // This picture is valid, so the cases that use it fail on their arguments alone.
    const QString picture = Palette("p.png", 4, 4, [](int, int) { return 0; });
    // An RGB picture has no palette indices to trace, although it is a proper PNG.
    QImage rgb(4, 4, QImage::Format_RGB32);
    rgb.fill(Qt::red);
    ASSERT_TRUE(rgb.save(Path("rgb.png"), "PNG"));
    QFile junk(Path("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The first four bytes match the start of a PNG signature and the rest does not, so the file
    // looks like a picture by name and first bytes but cannot be decoded.
    junk.write("\x89PNG not really");
    // Closing flushes the bytes to disk before the tool opens the file.
    junk.close();
    // In order: an index above 255, an index that is no number, no index at all, a minimum area
    // that is not finite, --corner without the --curves it accompanies elsewhere, the two unusable
    // pictures, and a contour file that does not exist.
    const QStringList cases[] = {
        {QStringLiteral("trace"), picture, QStringLiteral("--index"), QStringLiteral("256")},
        {QStringLiteral("trace"), picture, QStringLiteral("--index"), QStringLiteral("abc")},
        {QStringLiteral("trace"), picture},
        {QStringLiteral("trace"), picture, QStringLiteral("--index"), QStringLiteral("1"), QStringLiteral("--min-area"),
         QStringLiteral("nan")},
        {QStringLiteral("trace"), picture, QStringLiteral("--index"), QStringLiteral("1"), QStringLiteral("--corner"),
         QStringLiteral("2")},
        {QStringLiteral("trace"), Path("rgb.png"), QStringLiteral("--index"), QStringLiteral("1")},
        {QStringLiteral("trace"), Path("junk.png"), QStringLiteral("--index"), QStringLiteral("1")},
        {QStringLiteral("rasterise"), Path("none.txt"), QStringLiteral("--size"), QStringLiteral("4"),
         QStringLiteral("4"), QStringLiteral("--box"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
         QStringLiteral("1")},
    };
    for (const QStringList& args : cases) {
        const kfxToolRun r = kfxRunTool(args);
        // The arguments are joined into the message because a failure inside the loop would not
        // show which case it was.
        EXPECT_EQ(r.status, 2) << args.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(KfxTrace, RasterisePrintsTheMaskRowZeroFirst)
{
    QFile f(Path("rect.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("contour closed tol=0.001\n  p 0 0 0\n  l 8 0 0\n  l 8 2 0\n  l 0 2 0\n  l 0 0 0\nend\n");
    f.close();
    const kfxToolRun r =
        kfxRunTool({QStringLiteral("rasterise"), Path("rect.txt"), QStringLiteral("--size"), QStringLiteral("10"),
                    QStringLiteral("4"), QStringLiteral("--box"), QStringLiteral("0"), QStringLiteral("0"),
                    QStringLiteral("10"), QStringLiteral("4")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonObject o = Json(r);
    EXPECT_EQ(o.value("bytesPerRow").toInt(), 2);
    // The box is 10 x 4 units on 10 x 4 pixels, so one unit is one pixel. The outline counts as
    // filled: x from 0 to 8 sets nine pixels and y from 0 to 2 sets three rows. Row 0 is the lower
    // edge, so the clear row comes last.
    EXPECT_EQ(o.value("rows").toArray(), (QJsonArray{"1111111110", "1111111110", "1111111110", "0000000000"}));
    const kfxToolRun flat =
        kfxRunTool({QStringLiteral("rasterise"), Path("rect.txt"), QStringLiteral("--size"), QStringLiteral("10"),
                    QStringLiteral("4"), QStringLiteral("--box"), QStringLiteral("0"), QStringLiteral("0"),
                    QStringLiteral("10"), QStringLiteral("0")});
    // The same call with a box of height 0 is refused with the status used for bad arguments.
    EXPECT_EQ(flat.status, 2);
}

// potrace's own program on the same picture: the same number of paths, the areas within 1 %.
TEST_F(KfxTrace, TheCurvesMatchPotracesOwnProgram)
{
    const int w = 240, h = 180;
    QImage grey(w, h, QImage::Format_Grayscale8);
    grey.fill(255);
    auto disc = [](double x, double y, double cx, double cy, double r) { return std::hypot(x - cx, y - cy) <= r; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // The four shapes keep clear of one another, so each gives paths of its own. The ring
            // and the frame have a hole and count twice.
            const bool ring = disc(px, py, 60, 60, 40) && !disc(px, py, 60, 60, 18);
            // The centres are about 35 apart and the radii add up to 50, so the two discs overlap
            // and share one outline with two notches, which tests corners between curves.
            const bool blob = disc(px, py, 170, 50, 30) || disc(px, py, 195, 75, 20);
            const bool box =
                px > 110 && px < 220 && py > 120 && py < 160 && !(px > 140 && px < 170 && py > 130 && py < 150);
            const bool ell = std::pow((px - 50) / 35, 2) + std::pow((py - 145) / 20, 2) <= 1.0;
            if (ring || blob || box || ell)
                grey.setPixel(x, y, 0);
        }
    const QString pgm = Path("shapes.pgm");
    ASSERT_TRUE(grey.save(pgm, "PGM"));
    // The shapes are drawn with grey value 0 on 255, so index 0 selects them. The corner limit 1
    // and tolerance 0.2 are the same numbers that potrace gets below as -a and -O.
    const kfxToolRun r = kfxRunTool({QStringLiteral("trace"), pgm, QStringLiteral("--index"), QStringLiteral("0"),
                                     QStringLiteral("--curves"), QStringLiteral("--corner"), QStringLiteral("1"),
                                     QStringLiteral("--tolerance"), QStringLiteral("0.2")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const auto contours = vdContourFixture::Read(Json(r).value("contours").toString().toStdString());
    std::vector<double> ours;
    for (const auto& c : contours)
        ours.push_back(std::fabs(c->GetSignedArea()));
    // The two programs may list their paths in different orders, so areas are compared by rank.
    std::sort(ours.begin(), ours.end());

    QProcess potrace;
    // The name has no path, so potrace must be found through PATH. -t 0 keeps it from dropping
    // small paths, to match a trace run without a minimum area.
    potrace.start(QStringLiteral("potrace"),
                  {QStringLiteral("-a"), QStringLiteral("1"), QStringLiteral("-O"), QStringLiteral("0.2"),
                   QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-b"), QStringLiteral("svg"),
                   QStringLiteral("-o"), Path("shapes.svg"), pgm});
    // This is also false when the program could not be started, so a machine without potrace fails
    // the test.
    ASSERT_TRUE(potrace.waitForFinished(30000));
    ASSERT_EQ(potrace.exitCode(), 0) << potrace.readAllStandardError().constData();
    QProcess areas;
    areas.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(KFX_SOURCE_DIR "/tests/trace/potrace_svg_areas.py"), Path("shapes.svg")});
    ASSERT_TRUE(areas.waitForFinished(30000));
    ASSERT_EQ(areas.exitCode(), 0) << areas.readAllStandardError().constData();
    // The list is not sorted here; the script has to print the areas in ascending order for the
    // comparison by index to hold.
    const QJsonArray theirs = QJsonDocument::fromJson(areas.readAllStandardOutput()).array();
    // Equal lengths are asserted first because the loop below indexes both lists with one counter.
    ASSERT_EQ(size_t(theirs.size()), ours.size());
    ASSERT_EQ(ours.size(), 6u); // ring (two), blob, frame (two), ellipse
    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_NEAR(ours[i], theirs[int(i)].toDouble(), 0.01 * theirs[int(i)].toDouble()) << i;
}

} // namespace
