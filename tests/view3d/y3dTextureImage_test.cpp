#include "view3d/y3dTextureImage.h"
#include "view3d/y3dTextureImageDib.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "tests/support/kfxArchiveBytes.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using Bytes = kfxArchiveBytes::Bytes;

// A picture whose pixel (x, y), y counted from the top, is (x, y, 7).
QImage Gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x, y, 7));
    return image;
}

QString Save(const QTemporaryDir& dir, const char* name, const QImage& image)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(image.save(path)) << name;
    return path;
}

int Rgb(int r, int g, int b)
{
    return (r << 16) | (g << 8) | b;
}

// The texture's archive form, and the exception text of reading it back (empty when it reads).
Bytes Store(y3dTextureImage& t)
{
    return kfxArchiveBytes::Store([&](fwArchive& ar) { t.Serialize(ar); });
}
std::string Load(const Bytes& b, y3dTextureImage& t)
{
    try {
        kfxArchiveBytes::Load(b, [&](fwArchive& ar) { t.Serialize(ar); });
    } catch (const fwException& e) {
        return e.what();
    }
    return {};
}

class y3dTextureImageTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(y3dTextureImageTest, PictureFittedToALargerGridUsesItsLowerLeftSquare)
{
    const QString path = Save(dir, "grad.png", Gradient(100, 50));
    y3dTextureImage t(path, QStringLiteral("Wood"));
    ASSERT_TRUE(t.HasImage());
    EXPECT_EQ(t.GetPath(), path);
    EXPECT_EQ(t.GetName(), QStringLiteral("Wood"));
    EXPECT_EQ(t.GetMaxX(), 99);
    EXPECT_EQ(t.GetMaxY(), 49);
    EXPECT_FLOAT_EQ(t.GetScale(), 1.0f); // fitted to its own size

    t.FitToGrid(200, 200);
    EXPECT_FLOAT_EQ(t.GetScale(), 0.25f);
    EXPECT_EQ(t.GetCellsX(), 200);
    // Row 0 of the grid is the bottom row of the picture (picture row 49 from the top).
    EXPECT_EQ(t.GetCellPixel(0, 0), Rgb(0, 49, 7));
    EXPECT_EQ(t.GetCellPixel(199, 0), Rgb(49, 49, 7));
    EXPECT_EQ(t.GetCellPixel(199, 199), Rgb(49, 0, 7));
    EXPECT_EQ(t.GetCellPixel(7, 13), Rgb(1, 49 - 3, 7));

    // The wrapped lookup: modulo width - 1 and height - 1, red in the low byte.
    t.FitToGrid(100, 50);
    EXPECT_EQ(t.GetPixel(3.0, 2.0), RGB(3, 47, 7));
    EXPECT_EQ(t.GetPixel(99.0, 49.0), RGB(0, 49, 7));
    EXPECT_EQ(t.GetPixel(-3.5, 0.0), RGB(4, 49, 7));
    EXPECT_EQ(t.GetPixel(250.0, 100.0), RGB(250 % 99, 49 - 100 % 49, 7));
}

TEST_F(y3dTextureImageTest, PalettePicturesAreConvertedAndTinyOnesRefused)
{
    QImage indexed(4, 3, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(200, 10, 20), qRgb(0, 255, 0)});
    indexed.fill(0);
    indexed.setPixel(3, 0, 1); // top right
    for (const char* name : {"pal.bmp", "pal.png"}) {
        const QString path = Save(dir, name, indexed);
        y3dTextureImage t(path, QStringLiteral("p"));
        ASSERT_TRUE(t.HasImage()) << name;
        EXPECT_EQ(t.GetCellPixel(0, 0), Rgb(200, 10, 20)) << name;
        EXPECT_EQ(t.GetCellPixel(3, 2), Rgb(0, 255, 0)) << name;
    }

    // One pixel wide or high cannot serve the wrapped lookup: refused, and LoadFile keeps the old picture.
    const QString good = Save(dir, "good.png", Gradient(3, 3));
    for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 5}, std::pair{5, 1}}) {
        const QString tiny = Save(dir, "tiny.png", Gradient(w, h));
        EXPECT_FALSE(y3dTextureImage(tiny, QStringLiteral("t")).HasImage()) << w << "x" << h;
        y3dTextureImage t(good, QStringLiteral("g"));
        EXPECT_FALSE(t.LoadFile(tiny));
        EXPECT_EQ(t.GetMaxX(), 2);
        EXPECT_EQ(t.GetPath(), good);
    }
    // Not a picture, no file, or a missing name.
    QFile junk(dir.filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    EXPECT_FALSE(y3dTextureImage(junk.fileName(), QStringLiteral("j")).HasImage());
    EXPECT_FALSE(y3dTextureImage(dir.filePath(QStringLiteral("none.png")), QStringLiteral("n")).HasImage());
    EXPECT_FALSE(y3dTextureImage(good, QString()).HasImage());
}

TEST_F(y3dTextureImageTest, LoadFileRefitsToTheStoredGridAndSetPathIgnoresLetterCase)
{
    const QString a = Save(dir, "a.png", Gradient(10, 10));
    const QString b = Save(dir, "b.png", Gradient(40, 20));
    y3dTextureImage t(a, QStringLiteral("a"));
    t.FitToGrid(5, 5);
    EXPECT_FLOAT_EQ(t.GetScale(), 2.0f);
    ASSERT_TRUE(t.LoadFile(b));
    EXPECT_EQ(t.GetPath(), b);
    EXPECT_EQ(t.GetCellsX(), 5);
    EXPECT_FLOAT_EQ(t.GetScale(), 4.0f); // min(20 / 5, 40 / 5)
    EXPECT_EQ(t.GetMaxX(), 39);

    EXPECT_FALSE(t.SetPath(QString()));
    EXPECT_TRUE(t.SetPath(b.toUpper())); // the same file in other case: no reload (the upper-case name does not exist)
    EXPECT_EQ(t.GetPath(), b);
    EXPECT_FALSE(t.SetPath(dir.filePath(QStringLiteral("missing.png"))));
    EXPECT_TRUE(t.SetPath(a));
    EXPECT_EQ(t.GetMaxX(), 9);
}

TEST_F(y3dTextureImageTest, BlankPicturesFillAndCopy)
{
    y3dTextureImage none(0, 4);
    EXPECT_FALSE(none.HasImage());
    EXPECT_EQ(none.GetMaxX(), -1);
    none.FitToGrid(10, 10);
    EXPECT_FLOAT_EQ(none.GetScale(), 1.0f);
    EXPECT_EQ(none.GetMaxY(), -1);
    EXPECT_EQ(none.GetPixel(1, 1), 0u);

    y3dTextureImage source(Save(dir, "src.png", Gradient(8, 8)), QStringLiteral("s"));
    y3dTextureImage target(4, 4);
    ASSERT_TRUE(target.HasImage());
    EXPECT_FLOAT_EQ(target.GetScale(), 1.0f);
    EXPECT_EQ(target.GetCellPixel(3, 3), 0);
    EXPECT_FALSE(none.CopyTo(target));
    EXPECT_FALSE(source.CopyTo(none));
    ASSERT_TRUE(source.CopyTo(target));
    // target (x, y) = source's wrapped pixel (x, y); row 0 = bottom = source picture row 7 from the top.
    EXPECT_EQ(target.GetCellPixel(2, 1), Rgb(2, 6, 7));
    // A target whose scale maps past its own picture writes only what lies inside.
    target.FitToGrid(2, 2); // scale 2
    ASSERT_TRUE(source.CopyTo(target));

    y3dTextureImage filled(Save(dir, "f.png", Gradient(3, 2)), QStringLiteral("f"));
    filled.FillColour(RGB(10, 20, 30));
    EXPECT_TRUE(filled.GetPath().isEmpty());
    EXPECT_EQ(filled.GetCellPixel(2, 1), Rgb(10, 20, 30));
    EXPECT_EQ(filled.GetPixel(1, 0), RGB(10, 20, 30));
    // A blank one-pixel texture (a plain colour) answers its only pixel.
    y3dTextureImage dot(1, 1);
    dot.FillColour(RGB(1, 2, 3));
    EXPECT_EQ(dot.GetPixel(5, 9), RGB(1, 2, 3));
}

// SetCellsFrom against the cell-by-cell copy it stands for, over fits that shrink, stretch and wrap either side,
// grids that reach past the target's picture and a source without picture; the whole bitmap blocks compared.
TEST_F(y3dTextureImageTest, CellCopyEqualsTheCellByCellCopy)
{
    struct Case
    {
        int sourceW, sourceH, sourceCellsX, sourceCellsY; // source picture (0: none) and the grid it is fitted to
        int targetW, targetH, targetCellsX, targetCellsY;
        int cellsX, cellsY;
        bool plain = false; // the source filled with one colour
    };
    const Case cases[] = {
        {256, 256, 1001, 251, 1000, 250, 1000, 250, 1000, 250}, // the composite's case: a small picture spread
        {9, 7, 3, 2, 13, 11, 13, 11, 13, 11},                   // a source scale above 1 wraps
        {31, 17, 31, 17, 10, 6, 4, 3, 9, 6},                    // a target scale above 1 maps past its picture
        {12, 12, 40, 40, 7, 5, 14, 10, 14, 10},                 // a target scale below 1: cells share pixels
        {0, 0, 5, 5, 6, 4, 6, 4, 6, 4},                         // no source picture: black
        {8, 8, 8, 8, 5, 5, 5, 5, 0, 5},                         // no cells: nothing changes
        {256, 256, 301, 91, 300, 90, 300, 90, 300, 90, true},   // a plain colour's rows are all alike
        {6, 6, 3, 3, 9, 9, 9, 9, 9, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceW << "x" << c.sourceH << " -> " << c.targetW << "x" << c.targetH);
        const auto made =
            c.sourceW > 0 ? std::make_unique<y3dTextureImage>(Save(dir, "cells.png", Gradient(c.sourceW, c.sourceH)),
                                                              QStringLiteral("s"))
                          : std::make_unique<y3dTextureImage>();
        y3dTextureImage& source = *made;
        ASSERT_EQ(source.HasImage(), c.sourceW > 0);
        if (c.plain)
            source.FillColour(RGB(3, 140, 250));
        source.FitToGrid(c.sourceCellsX, c.sourceCellsY);
        y3dTextureImage plain(c.targetW, c.targetH);
        y3dTextureImage fast(c.targetW, c.targetH);
        plain.FillColour(RGB(90, 91, 92));
        fast.FillColour(RGB(90, 91, 92));
        plain.FitToGrid(c.targetCellsX, c.targetCellsY);
        fast.FitToGrid(c.targetCellsX, c.targetCellsY);
        for (int j = 0; j < c.cellsY; ++j)
            for (int i = 0; i < c.cellsX; ++i)
                plain.SetPixel(i, j, source.GetPixel(i, j));
        fast.SetCellsFrom(source, c.cellsX, c.cellsY);
        ASSERT_EQ(plain.GetImage()->BlockSize(), fast.GetImage()->BlockSize());
        EXPECT_EQ(
            std::memcmp(plain.GetImage()->Block(), fast.GetImage()->Block(), size_t(fast.GetImage()->BlockSize())), 0);
    }
}

TEST_F(y3dTextureImageTest, ArchiveRoundTripAndVersions)
{
    y3dTextureImage t(Save(dir, "t.png", Gradient(5, 3)), QStringLiteral("Oak"));
    t.FitToGrid(10, 6);
    const Bytes b = Store(t);
    // version, path, name, present, width, height, block size, block, four ints and the scale
    int32_t version;
    std::memcpy(&version, b.data(), 4);
    EXPECT_EQ(version, 2);
    const size_t block = 40 + 16 * 3; // rows of 15 bytes padded to 16
    const size_t tail = 4 * 4 + 4;
    int32_t storedSize;
    const size_t sizeAt = b.size() - tail - block - 4;
    std::memcpy(&storedSize, b.data() + sizeAt, 4);
    EXPECT_EQ(storedSize, int32_t(block));

    y3dTextureImage back;
    ASSERT_EQ(Load(b, back), "");
    EXPECT_EQ(back.GetPath(), t.GetPath());
    EXPECT_EQ(back.GetName(), QStringLiteral("Oak"));
    EXPECT_EQ(back.GetCellsX(), 10);
    EXPECT_FLOAT_EQ(back.GetScale(), 0.5f);
    EXPECT_EQ(back.GetCellPixel(9, 5), Rgb(4, 0, 7));
    EXPECT_EQ(Store(back), b);

    // Through the run-time class, as component models store their textures; null too.
    const Bytes objects = kfxArchiveBytes::Store([&](fwArchive& ar) {
        ar.WriteObject(&t);
        ar.WriteObject(nullptr);
    });
    kfxArchiveBytes::Load(objects, [&](fwArchive& ar) {
        std::unique_ptr<y3dTextureImage> read(ar.ReadObjectOf<y3dTextureImage>());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetMaxX(), 4);
        EXPECT_EQ(ar.ReadObjectOf<y3dTextureImage>(), nullptr);
    });

    // Version 1 has no name.
    Bytes v1 = kfxArchiveBytes::Store([](fwArchive& ar) {
        ar << int32_t(1) << QStringLiteral("old.bmp") << false << int32_t(-1) << int32_t(-1) << int32_t(3) << int32_t(4)
           << 1.0f;
    });
    y3dTextureImage old;
    ASSERT_EQ(Load(v1, old), "");
    EXPECT_EQ(old.GetPath(), QStringLiteral("old.bmp"));
    EXPECT_TRUE(old.GetName().isEmpty());
    EXPECT_FALSE(old.HasImage());
    EXPECT_EQ(old.GetCellsY(), 4);
}

TEST_F(y3dTextureImageTest, DamagedArchivesAreRefused)
{
    // Sizes whose block would not fit in 32 bits are refused without overflowing on the way.
    EXPECT_EQ(y3dTextureImageDib::BlockSizeFor(INT32_MAX, INT32_MAX), -1);
    EXPECT_EQ(y3dTextureImageDib::BlockSizeFor(1970632053, 1970632053), -1);
    EXPECT_EQ(y3dTextureImageDib::BlockSizeFor(4, 2), 40 + 12 * 2);
    auto withImage = [](int32_t version, int32_t w, int32_t h, int32_t size, int32_t bytes) {
        return kfxArchiveBytes::Store([&](fwArchive& ar) {
            ar << version << QStringLiteral("p") << QStringLiteral("n") << true << w << h << size;
            for (int32_t i = 0; i < bytes; ++i)
                ar << uint8_t(0);
            ar << int32_t(w - 1) << int32_t(h - 1) << w << h << 1.0f;
        });
    };
    struct Case
    {
        Bytes bytes;
        const char* error;
    };
    const Case cases[] = {
        {withImage(3, 2, 2, 56, 56), "y3dTextureImage::Serialize - wrong version"},
        {withImage(2, 2, 2, 57, 57), "y3dTextureImage::Serialize - wrong image size!"},
        {withImage(2, 3, 2, 40 + 9 * 2, 58), "y3dTextureImage::Serialize - wrong image size!"}, // rows are padded
        {withImage(2, 0, 2, 40, 40), "y3dTextureImage::Serialize - failed to create image"},
        {withImage(2, -4, 2, 40, 40), "y3dTextureImage::Serialize - failed to create image"},
        {withImage(2, 100000, 100000, 1, 1), "y3dTextureImage::Serialize - failed to create image"},
    };
    for (const Case& c : cases) {
        y3dTextureImage t;
        EXPECT_EQ(Load(c.bytes, t), c.error);
    }
    // A block promised but not there fails before the picture is made.
    Bytes truncated = withImage(2, 1000, 1000, 40 + 3000 * 1000, 0);
    y3dTextureImage t;
    EXPECT_FALSE(Load(truncated, t).empty());
    EXPECT_FALSE(t.HasImage());
    // Ranges that do not fit the picture are taken from the picture itself.
    Bytes odd = kfxArchiveBytes::Store([](fwArchive& ar) {
        ar << int32_t(2) << QString() << QString() << true << int32_t(2) << int32_t(2) << int32_t(56);
        for (int i = 0; i < 56; ++i)
            ar << uint8_t(0xFF);
        ar << int32_t(500) << int32_t(500) << int32_t(2) << int32_t(2) << 1.0f;
    });
    y3dTextureImage o;
    ASSERT_EQ(Load(odd, o), "");
    EXPECT_EQ(o.GetMaxX(), 1);
    EXPECT_EQ(o.GetPixel(400, 400), RGB(255, 255, 255));
}

TEST_F(y3dTextureImageTest, BitmapBlockIsAWindowsBitmapThatImageMagickReads)
{
    y3dTextureImage t(Save(dir, "g.png", Gradient(7, 5)), QStringLiteral("g"));
    ASSERT_TRUE(t.HasImage());
    const y3dTextureImageDib* dib = t.GetImage();
    ASSERT_EQ(dib->BlockSize(), 40 + 24 * 5);
    // A BMP file is the 14-byte file header and the block.
    QByteArray file("BM");
    auto u32 = [&](uint32_t v) { file.append(reinterpret_cast<const char*>(&v), 4); };
    u32(uint32_t(14 + dib->BlockSize()));
    u32(0);
    u32(14 + 40);
    file.append(reinterpret_cast<const char*>(dib->Block()), int(dib->BlockSize()));
    const QString path = dir.filePath(QStringLiteral("block.bmp"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();

    QProcess identify;
    identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h %z %m"), path});
    ASSERT_TRUE(identify.waitForFinished(30000));
    ASSERT_EQ(identify.exitCode(), 0) << identify.readAllStandardError().toStdString();
    // A Windows 3 bitmap: the 40-byte information header.
    EXPECT_EQ(identify.readAllStandardOutput().trimmed().toStdString(), "7 5 8 BMP3");

    QProcess convert;
    convert.start(
        QStringLiteral("convert"),
        {path, QStringLiteral("-format"), QStringLiteral("%[pixel:p{6,1}] %[pixel:p{0,4}]"), QStringLiteral("info:")});
    ASSERT_TRUE(convert.waitForFinished(30000));
    ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    EXPECT_EQ(convert.readAllStandardOutput().trimmed().toStdString(), "srgb(6,1,7) srgb(0,4,7)");
}

} // namespace
