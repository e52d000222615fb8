/*
 * Checks the texture command on a picture file, then on the same texture stored as an archive
 * object, which archive-dump must also show by member. The picture's colours encode their own
 * position, so an expected colour tells which pixel a lookup hit. The tool counts rows from the
 * bottom while the picture is drawn from the top, so the green values run the other way. The parts
 * share one directory and build on each other: the archive refers to the first picture, and the
 * damaged file is cut from the archive's bytes.
 */
#include "platform/fw/fwArchive.h"
#include "tests/support/kfxArchiveBytes.h"
#include "tests/support/kfxToolRun.h"
#include "view3d/y3dTextureImage.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Pixel (x, y), y from the top, is (10 x, 10 y, 5).
QImage Picture(int width, int height)
{
    // Colour channels hold 0 to 255, so positions stay distinct only up to 25 in each direction;
    // the pictures here are at most 10 x 5. PNG is lossless, so the exact colours survive saving.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(10 * x, 10 * y, 5));
    return image;
}

TEST(kfxTextureCommandTest, PicturesAndArchivedTexturesAnswerTheirLookups)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("t.png"));
    ASSERT_TRUE(Picture(10, 5).save(png));

    kfxToolRun r =
        kfxRunTool({QStringLiteral("texture"), png, QStringLiteral("--fit"), QStringLiteral("20"), QStringLiteral("20"),
                    QStringLiteral("--cell"), QStringLiteral("19"), QStringLiteral("0"), QStringLiteral("--pixel"),
                    QStringLiteral("12"), QStringLiteral("1")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QJsonObject o = QJsonDocument::fromJson(r.out).object();
    // The scale is the smaller of picture size over grid size: 10 / 20 = 0.5 across and 5 / 20 =
    // 0.25 up.
    EXPECT_DOUBLE_EQ(o.value("scale").toDouble(), 0.25);
    // These are the last valid indices, one less than the picture's 10 x 5. They are also the
    // divisors used when a pixel lookup wraps around.
    EXPECT_EQ(o.value("maxX").toInt(), 9);
    EXPECT_EQ(o.value("maxY").toInt(), 4);
    // cell (19, 0) -> pixel column 4 of the bottom row (picture row 4 from the top)
    EXPECT_EQ(o.value("cells").toArray(), (QJsonArray{QJsonArray{40, 40, 5}}));
    // pixel (12, 1) at scale 0.25 -> column 3, row 0 (bottom)
    EXPECT_EQ(o.value("pixels").toArray(), (QJsonArray{QJsonArray{30, 40, 5}}));

    // The same texture stored as an object of an archive.
    y3dTextureImage texture(png, QStringLiteral("t"));
    // Across there are 10 / 5 = 2 pixels per cell and up 5 / 5 = 1, and the smaller one counts.
    texture.FitToGrid(5, 5); // scale 1
    const kfxArchiveBytes::Bytes bytes = kfxArchiveBytes::Store([&](fwArchive& ar) { ar.WriteObject(&texture); });
    const QString archive = dir.filePath(QStringLiteral("t.arc"));
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    // The file object lives until the end of the test, so it has to be closed here for the
    // buffered bytes to reach the disk before the tool opens the file.
    f.close();
    r = kfxRunTool({QStringLiteral("texture"), archive, QStringLiteral("--cell"), QStringLiteral("2"),
                    QStringLiteral("4"), QStringLiteral("--pixel"), QStringLiteral("11"), QStringLiteral("6")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    o = QJsonDocument::fromJson(r.out).object();
    EXPECT_DOUBLE_EQ(o.value("scale").toDouble(), 1.0);
    // At scale 1 the cell (2, 4) is column 2 of the fourth row above the bottom one, which is the
    // picture's top row, so green is 0.
    EXPECT_EQ(o.value("cells").toArray(), (QJsonArray{QJsonArray{20, 0, 5}}));
    // wrapped: column 11 % 9 = 2, row 6 % 4 = 2 from the bottom
    EXPECT_EQ(o.value("pixels").toArray(), (QJsonArray{QJsonArray{20, 20, 5}}));

    // archive-dump shows the texture by member.
    r = kfxRunTool({QStringLiteral("archive-dump"), archive});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject entry = QJsonDocument::fromJson(r.out).object().value("objects").toArray().at(0).toObject();
    EXPECT_EQ(entry.value("class").toString(), QStringLiteral("y3dTextureImage"));
    const QJsonObject fields = entry.value("fields").toObject();
    EXPECT_EQ(fields.value("name").toString(), QStringLiteral("t"));
    EXPECT_EQ(fields.value("path").toString(), png);
    EXPECT_EQ(fields.value("width").toInt(), 10);
    EXPECT_EQ(fields.value("height").toInt(), 5);
    // Ten pixels of three bytes take 30 bytes, rounded up to 32 for a multiple of four. Five such
    // rows follow 40 bytes.
    EXPECT_EQ(fields.value("blockSize").toInt(), 40 + 32 * 5);
    EXPECT_EQ(fields.value("cellsX").toInt(), 5);
    EXPECT_DOUBLE_EQ(fields.value("scale").toDouble(), 1.0);

    // A damaged archive, a tiny picture, a missing file.
    kfxArchiveBytes::Bytes damaged = bytes;
    // Cutting off the end makes the reader run out of data within the object, which must end in
    // status 2.
    damaged.resize(damaged.size() - 10);
    QFile d(dir.filePath(QStringLiteral("d.arc")));
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write(reinterpret_cast<const char*>(damaged.data()), qint64(damaged.size()));
    d.close();
    EXPECT_EQ(kfxRunTool({QStringLiteral("texture"), d.fileName()}).status, 2);
    const QString tiny = dir.filePath(QStringLiteral("tiny.png"));
    // A single column would make the largest index 0, leaving nothing to wrap by; the picture is
    // refused although its height of 4 is enough.
    ASSERT_TRUE(Picture(1, 4).save(tiny));
    r = kfxRunTool({QStringLiteral("texture"), tiny});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.indexOf("2 x 2"), -1) << r.err.toStdString();
    EXPECT_EQ(kfxRunTool({QStringLiteral("texture"), dir.filePath(QStringLiteral("none.png"))}).status, 2);
    // The cell option takes two numbers, so one alone is refused even though the picture itself is
    // good.
    EXPECT_EQ(kfxRunTool({QStringLiteral("texture"), png, QStringLiteral("--cell"), QStringLiteral("1")}).status, 2);
}

} // namespace
