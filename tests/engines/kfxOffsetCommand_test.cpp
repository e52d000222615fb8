// kfxtool offset: the built tool run on fixture files, its output read back as fixture text.

#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The file is closed when f goes out of scope, so its text is written before the tool is started
// with the path. If the file can't be opened, the path is still returned and the tool then finds
// no text there.
QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& text)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

// A 10 x 10 square, clockwise, so the tool has to orient it.
const char* const kSquare = R"(contour closed
  p 0 0 0
  l 0 10 0
  l 10 10 0
  l 10 0 0
end
)";

// The tool prints its result in the fixture format, so the reader for fixture text also parses its
// output.
vdContourFixture::ContourList Contours(const QByteArray& out)
{
    return vdContourFixture::Read(std::string(out.constData(), size_t(out.size())));
}

} // namespace

TEST(KfxOffsetCommand, InwardAndOutwardOffsetsOfASquare)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = Write(dir, "square.txt", kSquare);
    // A negative distance goes inward, a positive one outward. Inward by 2 leaves a square with
    // side 10 - 2 * 2 = 6, area 36; by 6 nothing is left. Outward by d the area grows by 40 d
    // along the sides and by pi d * d at the four corners, so 2.5 gives 100 + 100 + 6.25 pi.
    struct Case
    {
        // Kept as text and passed to the command line as it stands, so the tool's own number
        // parsing is tested too.
        const char* dist;
        int count;
        double area;
        double tol;
    } cases[] = {
        {"-2", 1, 36.0, 1e-6},
        {"-6", 0, 0.0, 0.0},
        // Outward corner arcs are measured on their chords at the working tolerance 0.05.
        {"1", 1, 100 + 40 + M_PI, 0.1},
        {"2.5", 1, 100 + 100 + M_PI * 6.25, 0.2},
        {"0", 1, 100.0, 1e-9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dist);
        const kfxToolRun r = kfxRunTool({QStringLiteral("offset"), file, QString::fromLatin1(k.dist)});
        // An offset that leaves nothing is still a success: status 0 and no contours.
        ASSERT_EQ(r.status, 0) << r.err.constData();
        const auto contours = Contours(r.out);
        ASSERT_EQ(int(contours.size()), k.count);
        // With no contours there is no first element to look at.
        if (k.count == 1) {
            EXPECT_TRUE(contours[0]->IsClosed());
            // The sign of the area depends on the direction of the contour, which this test leaves
            // open.
            EXPECT_NEAR(std::fabs(contours[0]->Area()), k.area, k.tol);
        }
    }
}

TEST(KfxOffsetCommand, PassSeriesInPassOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = Write(dir, "square.txt", kSquare);
    // Pass i, counted from 0, lies i stepovers beyond the first distance, on the side that the
    // sign of the distance names. From -0.5 by 1.5 the passes lie 0.5, 2 and 3.5 inside, with
    // sides 9, 6 and 3 and so areas 81, 36 and 9.
    struct Case
    {
        const char* name;
        QStringList args;
        std::vector<double> areas; // of the passes in order
        double tol;
    } cases[] = {
        {"inward 3 passes",
         {QStringLiteral("-1"), QStringLiteral("--passes"), QStringLiteral("3"), QStringLiteral("--stepover"),
          QStringLiteral("1")},
         {64, 36, 16},
         1e-6},
        // The options in the other order; the series stops at distance 5, where nothing is left.
        {"inward until nothing is left",
         {QStringLiteral("-1"), QStringLiteral("--stepover"), QStringLiteral("1"), QStringLiteral("--passes"),
          QStringLiteral("10")},
         {64, 36, 16, 4},
         1e-6},
        {"inward from 0.5 by 1.5",
         {QStringLiteral("-0.5"), QStringLiteral("--passes"), QStringLiteral("3"), QStringLiteral("--stepover"),
          QStringLiteral("1.5")},
         {81, 36, 9},
         1e-6},
        // Outward rings at 1 and 2.5, corner arcs measured on their chords at the working tolerance 0.05.
        {"outward 2 passes",
         {QStringLiteral("1"), QStringLiteral("--passes"), QStringLiteral("2"), QStringLiteral("--stepover"),
          QStringLiteral("1.5")},
         {100 + 40 + M_PI, 100 + 100 + M_PI * 6.25},
         0.2},
        {"one pass",
         {QStringLiteral("-2"), QStringLiteral("--passes"), QStringLiteral("1"), QStringLiteral("--stepover"),
          QStringLiteral("1")},
         {36},
         1e-6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const kfxToolRun r = kfxRunTool(QStringList{QStringLiteral("offset"), file} + k.args);
        ASSERT_EQ(r.status, 0) << r.err.constData();
        const auto contours = Contours(r.out);
        // Must stop the test on a mismatch, because the loop below uses one index for both lists.
        // Where 10 passes are asked for, 4 come back, with sides 8, 6, 4 and 2.
        ASSERT_EQ(contours.size(), k.areas.size());
        for (size_t i = 0; i < contours.size(); ++i) {
            EXPECT_TRUE(contours[i]->IsClosed());
            // Comparing by index is what fixes the order: the ring nearest to the input contour
            // comes first.
            EXPECT_NEAR(std::fabs(contours[i]->Area()), k.areas[i], k.tol) << i;
            EXPECT_EQ(contours[i]->StartPoint3D().z, 0.0);
        }
    }
}

TEST(KfxOffsetCommand, RefusesBadArguments)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = Write(dir, "square.txt", kSquare);
    const QString broken = Write(dir, "broken.txt", "contour closed\n  p 0 zero 0\nend\n");
    // A single offset takes the distance 0, as the first test shows, but a pass series doesn't,
    // since 0 names no side to step to. The case with --passes given twice has as many arguments
    // as a valid one, so their number alone doesn't decide; the same holds for the unknown option
    // --count.
    const QStringList bad[] = {
        {QStringLiteral("offset"), file},
        {QStringLiteral("offset"), file, QStringLiteral("1,5")},
        {QStringLiteral("offset"), file, QStringLiteral("nan")},
        {QStringLiteral("offset"), broken, QStringLiteral("1")},
        {QStringLiteral("offset"), dir.filePath(QStringLiteral("missing.txt")), QStringLiteral("1")},
        // Pass series: both options, a whole count from 1 to 10000, a stepover above 0, a distance other than 0.
        {QStringLiteral("offset"), file, QStringLiteral("-1"), QStringLiteral("--passes"), QStringLiteral("3")},
        {QStringLiteral("offset"), file, QStringLiteral("-1"), QStringLiteral("--passes"), QStringLiteral("3"),
         QStringLiteral("--passes"), QStringLiteral("3")},
        {QStringLiteral("offset"), file, QStringLiteral("-1"), QStringLiteral("--passes"), QStringLiteral("0"),
         QStringLiteral("--stepover"), QStringLiteral("1")},
        {QStringLiteral("offset"), file, QStringLiteral("-1"), QStringLiteral("--passes"), QStringLiteral("2.5"),
         QStringLiteral("--stepover"), QStringLiteral("1")},
        {QStringLiteral("offset"), file, QStringLiteral("-1"), QStringLiteral("--passes"), QStringLiteral("10001"),
         QStringLiteral("--stepover"), QStringLiteral("1")},
        {QStringLiteral("offset"), file, QStringLiteral("-1"), QStringLiteral("--passes"), QStringLiteral("3"),
         QStringLiteral("--stepover"), QStringLiteral("0")},
        {QStringLiteral("offset"), file, QStringLiteral("-1"), QStringLiteral("--passes"), QStringLiteral("3"),
         QStringLiteral("--stepover"), QStringLiteral("-1")},
        {QStringLiteral("offset"), file, QStringLiteral("0"), QStringLiteral("--passes"), QStringLiteral("3"),
         QStringLiteral("--stepover"), QStringLiteral("1")},
        {QStringLiteral("offset"), file, QStringLiteral("-1"), QStringLiteral("--count"), QStringLiteral("3"),
         QStringLiteral("--stepover"), QStringLiteral("1")},
    };
    for (const QStringList& args : bad) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const kfxToolRun r = kfxRunTool(args);
        // A refusal is status 2 with a message on the error stream and nothing on standard output,
        // so a caller that reads the output doesn't get part of a result.
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(r.err.isEmpty());
    }
}
