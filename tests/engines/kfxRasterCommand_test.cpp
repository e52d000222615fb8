/*
 * Runs the built tool's raster command on small contour files and checks the path it prints, its
 * independence of the locale and its refusals. Each test writes its input into a temporary
 * directory, starts the tool with kfxRunTool and checks the status and the streams that come back.
 * Accepted output is read back as contours and walked span by span, or compared as bytes between
 * two runs. A refused call must give status 2, a message on the error stream and an empty standard
 * output.
 */
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Leaving the function closes the file, so the tool finds the full text. The path is returned even
// when the file can't be opened.
QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& text)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

// A 100 x 50 rectangle, clockwise, and an open line that the tool ignores.
const char* const kRectangle = R"(contour closed tol=0.001
  p 0 0 0
  l 0 50 0
  l 100 50 0
  l 100 0 0
end
contour open
  p 0 0 0
  l 500 500 0
end
)";

TEST(kfxRasterCommandTest, ClearsARectangleWithOneZigZag)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = Write(dir, "rect.txt", kRectangle);
    const kfxToolRun run = kfxRunTool({QStringLiteral("raster"), path, QStringLiteral("--stepover"),
                                       QStringLiteral("10"), QStringLiteral("--angle"), QStringLiteral("0")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const auto paths = vdContourFixture::Read(run.out.toStdString());
    // One contour means that the passes and the links between them form a single path.
    ASSERT_EQ(paths.size(), 1u) << run.out.toStdString();
    int passes = 0;
    // Just a start value: the distance to lastY is checked from the second pass on.
    double lastY = -1.0;
    for (POSITION pos = paths[0]->GetHeadPosition(); pos;) {
        const vdSpan* s = vdContour::GetNext(pos);
        // A pass is a span along X; other spans are links and aren't counted. Both directions are
        // taken, since a zigzag runs back and forth.
        if (std::fabs(s->StartPoint2D().y - s->EndPoint2D().y) < 1e-9 &&
            std::fabs(s->StartPoint2D().x - s->EndPoint2D().x) > 1e-6) {
            if (passes > 0) {
                EXPECT_NEAR(std::fabs(s->StartPoint2D().y - lastY), 10.0, 1e-9);
            }
            lastY = s->StartPoint2D().y;
            EXPECT_NEAR(std::fabs(s->EndPoint2D().x - s->StartPoint2D().x), 100.0, 1e-9);
            ++passes;
        }
        // Passes and links alike must start inside the rectangle. The open line of the input
        // reaches (500, 500), so a path that followed it would leave these bounds.
        EXPECT_GE(s->StartPoint2D().x, -1e-9);
        EXPECT_LE(s->StartPoint2D().x, 100.0 + 1e-9);
        EXPECT_GE(s->StartPoint2D().y, -1e-9);
        EXPECT_LE(s->StartPoint2D().y, 50.0 + 1e-9);
    }
    // Five passes 10 apart span 40 of the 50 in Y.
    EXPECT_EQ(passes, 5);
}

TEST(kfxRasterCommandTest, ReadsNumbersWithoutTheLocale)
{
    QTemporaryDir dir;
    const QString path = Write(dir, "rect.txt", kRectangle);
    // German settings use a decimal comma, so parsing that follows the locale could stop at the
    // point in 2.5 and read 2. The last argument names the locale for the run.
    const kfxToolRun a = kfxRunTool({QStringLiteral("raster"), path, QStringLiteral("--stepover"),
                                     QStringLiteral("2.5"), QStringLiteral("--angle"), QStringLiteral("22.5")},
                                    "de_DE.UTF-8");
    ASSERT_EQ(a.status, 0) << a.err.toStdString();
    // A number printed with a decimal comma would show up here, as the expected output has no
    // commas at all.
    EXPECT_EQ(a.out.indexOf(','), -1);
    const kfxToolRun b = kfxRunTool({QStringLiteral("raster"), path, QStringLiteral("--stepover"),
                                     QStringLiteral("2.5"), QStringLiteral("--angle"), QStringLiteral("22.5")});
    EXPECT_EQ(a.out, b.out);
}

TEST(kfxRasterCommandTest, RefusesBadArguments)
{
    QTemporaryDir dir;
    const QString path = Write(dir, "rect.txt", kRectangle);
    // Open contours are ignored, so this file holds nothing to clear and is refused.
    const QString onlyOpen = Write(dir, "open.txt", "contour open\n  p 0 0 0\n  l 5 5 0\nend\n");
    const QString broken = Write(dir, "broken.txt", "contour closed\n  p 0 zero 0\nend\n");
    // The stepover must be above 0, yet 1e-9 is refused as well: over a height of 50 it would mean
    // 5e10 passes. A second --stepover in place of --angle gives the right number of arguments and
    // still fails.
    const QStringList cases[] = {
        {QStringLiteral("raster"), path, QStringLiteral("--stepover"), QStringLiteral("0"), QStringLiteral("--angle"),
         QStringLiteral("0")},
        {QStringLiteral("raster"), path, QStringLiteral("--stepover"), QStringLiteral("-3"), QStringLiteral("--angle"),
         QStringLiteral("0")},
        {QStringLiteral("raster"), path, QStringLiteral("--stepover"), QStringLiteral("2,5"), QStringLiteral("--angle"),
         QStringLiteral("0")},
        {QStringLiteral("raster"), path, QStringLiteral("--stepover"), QStringLiteral("5"), QStringLiteral("--angle"),
         QStringLiteral("north")},
        {QStringLiteral("raster"), path, QStringLiteral("--stepover"), QStringLiteral("1e-9"),
         QStringLiteral("--angle"), QStringLiteral("0")},
        {QStringLiteral("raster"), path, QStringLiteral("--stepover"), QStringLiteral("5")},
        {QStringLiteral("raster"), path, QStringLiteral("--stepover"), QStringLiteral("5"),
         QStringLiteral("--stepover"), QStringLiteral("5")},
        {QStringLiteral("raster"), onlyOpen, QStringLiteral("--stepover"), QStringLiteral("5"),
         QStringLiteral("--angle"), QStringLiteral("0")},
        {QStringLiteral("raster"), broken, QStringLiteral("--stepover"), QStringLiteral("5"), QStringLiteral("--angle"),
         QStringLiteral("0")},
        {QStringLiteral("raster"), dir.filePath(QStringLiteral("missing.txt")), QStringLiteral("--stepover"),
         QStringLiteral("5"), QStringLiteral("--angle"), QStringLiteral("0")},
    };
    for (const QStringList& args : cases) {
        const kfxToolRun run = kfxRunTool(args);
        EXPECT_EQ(run.status, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty()) << args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << args.join(' ').toStdString();
    }
}

} // namespace
