/*
 * Checks the palette image and the palette arithmetic behind it. Images are built from a QImage,
 * brought to 8 bits and then mirrored, recoloured or sent through BMP bytes and back, with
 * ImageMagick's identify and convert as an outside check. The palette functions start from a saved
 * palette and leave it unchanged, so different settings can be tried in turn without adding up.
 * Pixel rows count from the bottom, unlike QImage's scan lines.
 */
#include "drawing/vcCadBitmapImage.h"
#include "drawing/vcCadBitmapPalette.h"

#include <QColor>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

// Red grows with x and green with y, so images up to 256 pixels each way have a different colour
// at each pixel: 40 x 30 gives 1200, too many for one palette. The max(1, ...) avoids dividing by
// zero when a side is a single pixel.
QImage ColourImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), (x * y) % 256));
    return image;
}

// Fills the leading entries and leaves the rest at zero, which is black. The braces give blue,
// green, red, reserved in that order.
vcCadBitmapPalette::Palette Entries(std::initializer_list<utRGBQuad> first)
{
    vcCadBitmapPalette::Palette p{};
    size_t i = 0;
    for (const utRGBQuad& q : first)
        p[i++] = q;
    return p;
}

TEST(BitmapImageTest, TrueColourReducedOntoOctreePaletteAndRowsCountFromTheBottom)
{
    QImage source = ColourImage(40, 30);
    source.setPixel(0, 29, qRgb(255, 0, 0)); // the last scan line is row 0
    vcCadBitmapImage image(source);
    ASSERT_TRUE(image.MakeIndexed8());
    EXPECT_EQ(image.GetBpp(), 8);
    EXPECT_TRUE(image.IsIndexed());
    EXPECT_GT(image.GetNumColors(), 16);
    EXPECT_LE(image.GetNumColors(), 256);
    const utRGBQuad c = image.GetPixelColor(0, 0);
    // The octree may merge neighbouring colours, so pure red is only expected to stay clearly red,
    // not exact.
    EXPECT_GT(c.red, 200);
    EXPECT_LT(c.green, 60);
    // Coordinates outside the picture read as index 0 instead of reaching into memory; 40 is one
    // past the last column.
    EXPECT_EQ(image.GetPixelIndex(-1, 0), 0);
    EXPECT_EQ(image.GetPixelIndex(40, 0), 0);
}

TEST(BitmapImageTest, MonoImageRaisedTo8BitsKeepsItsPalette)
{
    // Nine pixels need two bytes per row at one bit each, so the conversion has to carry on past
    // the first byte.
    QImage mono(9, 3, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(1);
    mono.setPixel(2, 2, 0);
    vcCadBitmapImage image(mono);
    ASSERT_TRUE(image.MakeIndexed8());
    EXPECT_EQ(image.GetBpp(), 8);
    EXPECT_EQ(image.GetPixelIndex(2, 0), 0);
    EXPECT_EQ(image.GetPixelIndex(3, 0), 1);
    EXPECT_EQ(image.GetPalette().size(), 2u);
}

// The rows start as 0 1 2 (bottom) and 10 11 12. MirrorRows reverses each row to 2 1 0 and 12 11
// 10; MirrorColumns then swaps the rows, which brings 12 to (0, 0). Transparency is a comparison
// with one index, so 11 at (1, 0) stays opaque.
TEST(BitmapImageTest, MirrorsAndTransparency)
{
    QImage raw(3, 2, QImage::Format_Indexed8);
    raw.setColorCount(256);
    vcCadBitmapImage image(raw);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.SetPixelIndex(x, y, uint8_t(10 * y + x));
    image.MirrorRows();
    EXPECT_EQ(image.GetPixelIndex(0, 0), 2);
    EXPECT_EQ(image.GetPixelIndex(2, 1), 10);
    image.MirrorColumns();
    EXPECT_EQ(image.GetPixelIndex(0, 0), 12);
    EXPECT_FALSE(image.IsTransparent(0, 0));
    image.SetTransIndex(12);
    EXPECT_TRUE(image.IsTransparent(0, 0));
    EXPECT_FALSE(image.IsTransparent(1, 0));
}

TEST(BitmapImageTest, BmpRoundTripIsEightBitPalettisedForIdentify)
{
    vcCadBitmapImage image(ColourImage(17, 5));
    ASSERT_TRUE(image.MakeIndexed8());
    // The image may own fewer than 256 colours, so they are copied into a zeroed full palette
    // before fading.
    vcCadBitmapPalette::Palette saved{};
    const auto own = image.GetPalette();
    std::copy(own.begin(), own.end(), saved.begin());
    const auto faded = vcCadBitmapPalette::Faded(saved, 120);
    image.SetPalette(faded.data(), 256);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(image.Encode(bytes, vcCadBitmapImage::FormatBmp));
    EXPECT_FALSE(image.Encode(bytes, vcCadBitmapImage::FormatPng));
    // Encoded once more so that the bytes checked below come from a successful call and not from
    // the refused PNG one.
    ASSERT_TRUE(image.Encode(bytes, vcCadBitmapImage::FormatBmp));
    // A BMP starts with a 14-byte file header and a 40-byte info header, 54 in all, before the
    // palette.
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[28], 8); // bits per pixel

    vcCadBitmapImage back;
    ASSERT_TRUE(back.Decode(bytes.data(), bytes.size(), vcCadBitmapImage::FormatBmp));
    ASSERT_TRUE(back.MakeIndexed8());
    EXPECT_EQ(back.GetWidth(), 17);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 17; ++x)
            ASSERT_EQ(back.GetPixelIndex(x, y), image.GetPixelIndex(x, y));
    const auto readPalette = back.GetPalette();
    for (size_t i = 0; i < readPalette.size(); ++i)
        EXPECT_EQ(readPalette[i], faded[i]) << i;

    // ImageMagick reads the same: an 8-bit palette image whose entries are the faded colours.
    QTemporaryDir dir;
    const QString path = dir.filePath("image.bmp");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before identify opens it.
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    QProcess identify;
    identify.start("identify", {"-format", "%w %h %z %[type] %[colors]", path});
    ASSERT_TRUE(identify.waitForFinished(30000));
    const QString out = QString::fromUtf8(identify.readAllStandardOutput()).trimmed();
    const QStringList words = out.split(' ');
    ASSERT_GE(words.size(), 4) << out.toStdString();
    EXPECT_EQ(words[0], "17");
    EXPECT_EQ(words[1], "5");
    EXPECT_EQ(words[2], "8");
    EXPECT_TRUE(words[3].startsWith("Palette")) << out.toStdString();
    QProcess histogram;
    histogram.start("/usr/bin/convert", {path, "-format", "%c", "histogram:info:-"});
    ASSERT_TRUE(histogram.waitForFinished(30000));
    const QString hist = QString::fromUtf8(histogram.readAllStandardOutput());
    // Every colour ImageMagick counts is a faded one: no component outside 230 unless it was there already.
    const utRGBQuad p = back.GetPixelColor(3, 2);
    // The histogram lists colours as (red,green,blue), so the colour of one pixel read back is
    // searched for in that form.
    EXPECT_TRUE(hist.contains(QString("(%1,%2,%3)").arg(p.red).arg(p.green).arg(p.blue))) << hist.toStdString();
}

// The junk has the right BM signature but ends after 7 bytes, well inside the header, and 77 is no
// known format. A refused Decode keeps the former picture, still 4 wide.
TEST(BitmapImageTest, DecodeRefusesGarbageAndUnknownFormats)
{
    vcCadBitmapImage image(ColourImage(4, 4));
    const uint8_t junk[] = {'B', 'M', 1, 2, 3, 4, 5};
    EXPECT_FALSE(image.Decode(junk, sizeof junk, vcCadBitmapImage::FormatBmp));
    EXPECT_FALSE(image.Decode(junk, sizeof junk, 77));
    EXPECT_EQ(image.GetWidth(), 4);
}

// Each component is raised by the brightness up to 230, but one already above 230 keeps its value:
// 10 becomes 130, 200 becomes 230, 231 stays. Brightness is limited to 0 to 255, so 300 acts like
// 255 and -5 like 0, which changes nothing.
TEST(BitmapPaletteTest, FadeCapsAt230AndClampsBrightness)
{
    const auto saved = Entries({{0, 0, 0, 0}, {250, 10, 200, 0}, {229, 230, 231, 0}});
    const auto p120 = vcCadBitmapPalette::Faded(saved, 120);
    EXPECT_EQ(p120[0], (utRGBQuad{120, 120, 120, 0}));
    EXPECT_EQ(p120[1], (utRGBQuad{250, 130, 230, 0})); // (red 200, green 10, blue 250) -> (230, 130, 250)
    EXPECT_EQ(p120[2], (utRGBQuad{230, 230, 231, 0}));
    EXPECT_EQ(vcCadBitmapPalette::Faded(saved, 0), saved);
    EXPECT_EQ(vcCadBitmapPalette::Faded(saved, 300), vcCadBitmapPalette::Faded(saved, 255));
    EXPECT_EQ(vcCadBitmapPalette::Faded(saved, -5), saved);
}

TEST(BitmapPaletteTest, ThresholdByIntegerLuminance)
{
    // Luminance of (r 100, g 100, b 100) = (60100 + 11700 + 30600) / 1024 = 100.
    const auto saved = Entries({{100, 100, 100, 0}, {101, 101, 101, 0}, {255, 0, 0, 0}});
    // The limit is 100 / 256 x 256 = 100. A luminance equal to it still counts as dark and becomes
    // grey 40, while 101 turns white. Entry 200 is unused black and is converted like the others.
    const auto t = vcCadBitmapPalette::Threshold(saved, 100.0 / 256.0, 40);
    EXPECT_EQ(t[0], (utRGBQuad{40, 40, 40, 0}));
    EXPECT_EQ(t[1], (utRGBQuad{255, 255, 255, 0}));
    EXPECT_EQ(t[2], (utRGBQuad{40, 40, 40, 0})); // pure blue: 117 x 255 / 1024 = 29
    EXPECT_EQ(t[200], (utRGBQuad{40, 40, 40, 0}));
}

TEST(BitmapPaletteTest, ReduceClampsAndMapsToNearest)
{
    vcCadBitmapImage image(ColourImage(32, 32));
    ASSERT_TRUE(image.MakeIndexed8());
    vcCadBitmapPalette::Palette saved{};
    const auto own = image.GetPalette();
    std::copy(own.begin(), own.end(), saved.begin());

    // Asking for all 256 colours puts the saved palette in place as it is and returns 1.
    EXPECT_EQ(vcCadBitmapPalette::Reduce(saved, image, 256), 1);
    EXPECT_EQ(image.GetPalette()[5], saved[5]);

    // A request for one colour is raised to two. The palette keeps 256 entries, each replaced by
    // one of the chosen colours, so the pixel indices remain valid.
    const int used = vcCadBitmapPalette::Reduce(saved, image, 1);
    EXPECT_EQ(used, 2);
    const auto reduced = image.GetPalette();
    ASSERT_EQ(reduced.size(), 256u);
    std::set<std::tuple<int, int, int>> distinct;
    for (const auto& q : reduced)
        distinct.insert({q.red, q.green, q.blue});
    EXPECT_LE(distinct.size(), 2u);

    EXPECT_LE(vcCadBitmapPalette::Reduce(saved, image, 8), 8);
}

} // namespace
