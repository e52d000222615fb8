// The colour quantizer: palettes of hand-built bitmaps at every bit count it reads, the merging of leaves for
// small palettes, refused and malformed bitmaps, QImage input, and a plausibility check against ImageMagick.
#include "util/utCQuantizer.h"
#include "util/utCQuantizerImage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Has the ordering that std::set and std::sort need. The order is red, then green, then blue,
// which is not the order of the tree; see TreeKey for that.
struct Rgb
{
    uint8_t r, g, b;
    bool operator<(const Rgb& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// Writes the lowest byte first whatever the host's own byte order, so 40 becomes 28 00 00 00. The
// vector must already reach at + 4.
void Put32(Bytes& d, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A packed bitmap: header, palette, rows (bottom-up, padded to 4 bytes).
Bytes Dib(int width, int height, int bitCount, const std::vector<Rgb>& palette, const std::vector<Bytes>& rows,
          uint8_t padding = 0)
{
    // Rounds the bits of a row up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 +
    // 31) / 32 = 3 words, 12 bytes.
    const size_t stride = (size_t(width) * size_t(bitCount) + 31) / 32 * 4;
    // Everything starts out as the padding value, then the header and palette are cleared and the
    // rows copied in. What keeps the padding value is just the unused end of each row.
    Bytes d(40 + palette.size() * 4 + stride * rows.size(), padding);
    std::fill(d.begin(), d.begin() + 40 + long(palette.size() * 4), 0);
    Put32(d, 0, 40);
    Put32(d, 4, uint32_t(width));
    // The height is written as given and not compared with rows.size(), which alone decides how
    // much pixel data there is. Callers keep the two equal unless they want a malformed bitmap.
    Put32(d, 8, uint32_t(height));
    d[12] = 1;
    d[14] = uint8_t(bitCount);
    Put32(d, 32, uint32_t(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i) {
        // Palette entries are stored blue first, and the fourth byte stays 0.
        d[40 + i * 4] = palette[i].b;
        d[40 + i * 4 + 1] = palette[i].g;
        d[40 + i * 4 + 2] = palette[i].r;
    }
    for (size_t y = 0; y < rows.size(); ++y)
        std::copy(rows[y].begin(), rows[y].end(), d.begin() + long(40 + palette.size() * 4 + y * stride));
    return d;
}

// A 24-bit bitmap from pixels given row by row (first stored row first).
Bytes Dib24(int width, const std::vector<std::vector<Rgb>>& pixels, uint8_t padding = 0)
{
    // Pixels go in as blue, green, red. Each line must hold exactly `width` pixels, since Dib
    // derives the stride from the width and copies the rows without checking their length.
    std::vector<Bytes> rows;
    for (const auto& line : pixels) {
        Bytes row;
        for (const Rgb& c : line) {
            row.push_back(c.b);
            row.push_back(c.g);
            row.push_back(c.r);
        }
        rows.push_back(row);
    }
    return Dib(width, int(pixels.size()), 24, {}, rows, padding);
}

// Drops the fourth byte but keeps the order of the table, so tests can check the order as well as
// the colours.
std::vector<Rgb> Colours(const std::vector<utRGBQuad>& table)
{
    std::vector<Rgb> out;
    for (const utRGBQuad& q : table)
        out.push_back(Rgb{q.red, q.green, q.blue});
    return out;
}

// The octree's order of exact colours: the bits of red, green and blue interleaved from the top.
uint32_t TreeKey(const Rgb& c)
{
    // Each step appends three bits, one octal digit, starting with the top bit of each component.
    // {128, 64, 32} gives the digits 4, 2, 1 and then five zeros, so it sorts before {255, 0, 0},
    // whose digits are all 4.
    uint32_t key = 0;
    for (int bit = 7; bit >= 0; --bit)
        key = (key << 3) | (((c.r >> bit) & 1u) << 2) | (((c.g >> bit) & 1u) << 1) | ((c.b >> bit) & 1u);
    return key;
}

TEST(CQuantizer, OneColourGivesThatColour)
{
    const Rgb c{12, 200, 99};
    // A row is 15 bytes and is padded to 16. With twenty equal pixels the mean of the one leaf is
    // exact, so no rounding can hide an error.
    const Bytes dib = Dib24(5, std::vector<std::vector<Rgb>>(4, std::vector<Rgb>(5, c)));
    utCQuantizer q(256, 8);
    ASSERT_TRUE(q.ProcessImage(dib.data(), dib.size()));
    EXPECT_EQ(q.GetColorCount(), 1u);
    const std::vector<utRGBQuad> table = q.GetColorTable();
    ASSERT_EQ(table.size(), 1u);
    // utRGBQuad lists blue first, hence the reversed numbers.
    EXPECT_EQ(table[0], (utRGBQuad{99, 200, 12, 0}));
}

TEST(CQuantizer, FewColoursMergeRunsOfNeighbouringLeaves)
{
    // Ten colours, colour i on i + 1 pixels.
    const std::vector<Rgb> colours{{255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {250, 250, 250}, {10, 10, 10},
                                   {128, 64, 32}, {32, 64, 128}, {200, 100, 0}, {0, 100, 200},   {90, 180, 45}};
    std::vector<Rgb> line;
    // Sorting by TreeKey predicts the order of the leaves without asking the quantizer. The keys
    // of the ten colours must differ, or an entry would overwrite another.
    std::map<uint32_t, std::pair<Rgb, int>> byKey;
    for (size_t i = 0; i < colours.size(); ++i) {
        for (size_t k = 0; k <= i; ++k)
            line.push_back(colours[i]);
        byKey[TreeKey(colours[i])] = {colours[i], int(i) + 1};
    }
    const Bytes dib = Dib24(int(line.size()), {line});
    utCQuantizer q(4, 8);
    ASSERT_TRUE(q.ProcessImage(dib.data(), dib.size()));
    // The count is that of the leaves in the tree, so it stays 10 although the palette is limited
    // to 4.
    EXPECT_EQ(q.GetColorCount(), 10u);

    // Leaves in tree order, then the runs [k x 10 / 4, (k + 1) x 10 / 4).
    std::vector<std::pair<Rgb, int>> leaves;
    for (const auto& [key, entry] : byKey)
        leaves.push_back(entry);
    std::vector<Rgb> expected;
    // The bounds are 0, 2, 5, 7 and 10, so the runs hold 2, 3, 2 and 3 leaves. The first joins
    // {10, 10, 10} on 5 pixels with {0, 0, 255} on 3: red and green are 50 / 8 = 6 and blue is 815
    // / 8 = 101, both cut off and not rounded.
    for (size_t k = 0; k < 4; ++k) {
        unsigned total = 0, r = 0, g = 0, b = 0;
        for (size_t i = k * 10 / 4; i < (k + 1) * 10 / 4; ++i) {
            total += unsigned(leaves[i].second);
            r += leaves[i].first.r * unsigned(leaves[i].second);
            g += leaves[i].first.g * unsigned(leaves[i].second);
            b += leaves[i].first.b * unsigned(leaves[i].second);
        }
        expected.push_back(Rgb{uint8_t(r / total), uint8_t(g / total), uint8_t(b / total)});
    }
    EXPECT_EQ(Colours(q.GetColorTable()), expected);

    // Asking for more than the leaves gives the leaves.
    utCQuantizer twelve(12, 8);
    ASSERT_TRUE(twelve.ProcessImage(dib.data(), dib.size()));
    std::vector<Rgb> leafColours;
    for (const auto& l : leaves)
        leafColours.push_back(l.first);
    EXPECT_EQ(Colours(twelve.GetColorTable()), leafColours);

    // A limit of 0 is no error: the image is processed and the palette is simply empty.
    utCQuantizer none(0, 8);
    ASSERT_TRUE(none.ProcessImage(dib.data(), dib.size()));
    EXPECT_TRUE(none.GetColorTable().empty());
}

TEST(CQuantizer, AllColoursKeptWhenThePaletteHasRoom)
{
    std::vector<std::vector<Rgb>> pixels(16);
    std::set<Rgb> distinct;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Red is at most 255 and green at most 196, so neither wraps. Red depends on x alone
            // and green on y alone, so each of the 256 pixels has its own colour whatever blue
            // does.
            const Rgb c{uint8_t(x * 17), uint8_t(y * 13 + 1), uint8_t((x * 7 + y * 11) % 256)};
            pixels[size_t(y)].push_back(c);
            distinct.insert(c);
        }
    }
    ASSERT_EQ(distinct.size(), 256u);
    const Bytes dib = Dib24(16, pixels);
    utCQuantizer q(256, 8);
    ASSERT_TRUE(q.ProcessImage(dib.data(), dib.size()));
    std::vector<Rgb> got = Colours(q.GetColorTable());
    ASSERT_EQ(got.size(), 256u);
    // The table comes in tree order while the set is ordered by operator<, so one of them has to
    // be sorted before they can be compared.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, std::vector<Rgb>(distinct.begin(), distinct.end()));

    // Colour bits of 9 or more are 8.
    for (unsigned bits : {9u, 100u, 0xFFFFFFFFu}) {
        utCQuantizer deep(256, bits);
        ASSERT_TRUE(deep.ProcessImage(dib.data(), dib.size()));
        // The tables are compared unsorted, so the order must agree too.
        EXPECT_EQ(deep.GetColorTable(), q.GetColorTable()) << bits;
    }
}

TEST(CQuantizer, ManyColoursAreReducedToTheLimit)
{
    std::vector<std::vector<Rgb>> pixels(64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pixels[size_t(y)].push_back(Rgb{uint8_t(x * 4), uint8_t(y * 4), uint8_t((x + y) * 2)});
    const Bytes dib = Dib24(64, pixels);
    for (unsigned n : {16u, 32u, 100u, 256u}) {
        utCQuantizer q(n, 8);
        ASSERT_TRUE(q.ProcessImage(dib.data(), dib.size()));
        EXPECT_LE(q.GetColorCount(), n);
        // The tree may end below the limit, because folding a node removes several leaves at once.
        // For 100 any count from 50 to 100 passes.
        EXPECT_GE(q.GetColorCount(), n / 2) << n;
        EXPECT_EQ(q.GetColorTable().size(), q.GetColorCount());
    }
    // Below 16 the tree still keeps 16 leaves, and the palette merges them.
    utCQuantizer four(4, 8);
    ASSERT_TRUE(four.ProcessImage(dib.data(), dib.size()));
    EXPECT_LE(four.GetColorCount(), 16u);
    EXPECT_EQ(four.GetColorTable().size(), 4u);
    // Shallow trees hold fewer, coarser colours.
    utCQuantizer shallow(256, 2);
    ASSERT_TRUE(shallow.ProcessImage(dib.data(), dib.size()));
    EXPECT_LE(shallow.GetColorCount(), 64u);
}

TEST(CQuantizer, PaletteImagesAtOneFourAndEightBits)
{
    const std::vector<Rgb> bw{{0, 0, 0}, {255, 255, 255}};
    // 1 bit, 10 pixels a row (bit 7 is the first pixel): 1011000001 and 0000000000.
    const Bytes one = Dib(10, 2, 1, bw, {Bytes{0xB0, 0x40}, Bytes{0x00, 0x00}});
    utCQuantizer q1(1, 8);
    ASSERT_TRUE(q1.ProcessImage(one.data(), one.size()));
    EXPECT_EQ(q1.GetColorCount(), 2u);
    // 4 white of 20 pixels: the weighted mean.
    ASSERT_EQ(q1.GetColorTable().size(), 1u);
    // 4 x 255 / 20 = 51. The two leaves are merged because the limit is 1, while the count above
    // still reports both.
    EXPECT_EQ(Colours(q1.GetColorTable())[0], (Rgb{51, 51, 51}));

    // 4 bits, 3 pixels a row: the high nibble for even x, the low one for odd x.
    const std::vector<Rgb> pal4{{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100}};
    // The indices are 1, 2 and 3. The last nibble lies beyond the width; if it were read, index 0
    // would add black to the result.
    const Bytes four = Dib(3, 1, 4, pal4, {Bytes{0x12, 0x30}});
    utCQuantizer q4(256, 8);
    ASSERT_TRUE(q4.ProcessImage(four.data(), four.size()));
    std::vector<Rgb> got = Colours(q4.GetColorTable());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<Rgb>{{0, 0, 100}, {0, 100, 0}, {100, 0, 0}})); // index 0 is never used

    // 8 bits: the byte is the index; unused entries give nothing.
    std::vector<Rgb> pal8(256, Rgb{1, 2, 3});
    pal8[7] = Rgb{70, 80, 90};
    pal8[200] = Rgb{7, 8, 9};
    const Bytes eight = Dib(5, 1, 8, pal8, {Bytes{7, 7, 200, 7, 200}});
    utCQuantizer q8(2, 8);
    ASSERT_TRUE(q8.ProcessImage(eight.data(), eight.size()));
    EXPECT_EQ(q8.GetColorCount(), 2u);
    got = Colours(q8.GetColorTable());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<Rgb>{{7, 8, 9}, {70, 80, 90}}));
}

TEST(CQuantizer, RowPaddingOfTwentyFourBitImagesIsSkipped)
{
    // Three pixels (9 bytes) a row, stride 12: the padding bytes hold a colour that must not appear.
    const Rgb c{10, 20, 30};
    // A reader that took the padding for pixels, or began the second row at byte 9 instead of 12,
    // would find more than one colour.
    const Bytes dib = Dib24(3, std::vector<std::vector<Rgb>>(3, std::vector<Rgb>(3, c)), 0x77);
    utCQuantizer q(256, 8);
    ASSERT_TRUE(q.ProcessImage(dib.data(), dib.size()));
    EXPECT_EQ(Colours(q.GetColorTable()), std::vector<Rgb>{c});
}

TEST(CQuantizer, OtherBitCountsAndMalformedBitmapsAreRefused)
{
    const Rgb c{1, 2, 3};
    // Every case below changes one thing in a copy of this bitmap, so a refusal can be put down to
    // that change.
    const Bytes good = Dib24(4, std::vector<std::vector<Rgb>>(2, std::vector<Rgb>(4, c)));
    for (uint8_t bits : {0, 2, 16, 32, 48}) {
        Bytes d = good;
        d[14] = bits;
        utCQuantizer q(256, 8);
        EXPECT_FALSE(q.ProcessImage(d.data(), d.size())) << int(bits);
        EXPECT_EQ(q.GetColorCount(), 0u);
        EXPECT_TRUE(q.GetColorTable().empty());
    }
    // Takes a copy and also checks that a refused bitmap leaves no colours behind.
    auto refused = [](Bytes d) {
        utCQuantizer q(256, 8);
        const bool ok = q.ProcessImage(d.data(), d.size());
        EXPECT_EQ(q.GetColorCount(), 0u);
        return !ok;
    };
    Bytes compressed = good;
    // Offset 16 is the compression field, where 0 stands for plain rows.
    Put32(compressed, 16, 1);
    EXPECT_TRUE(refused(compressed));
    Bytes wide = good;
    // This width times 24 bits does not fit in 32 bits, so the size check must not be done in
    // 32-bit arithmetic. The same goes for the height below, at 12 bytes a row.
    Put32(wide, 4, 0x7FFFFFFF);
    EXPECT_TRUE(refused(wide));
    Bytes tall = good;
    Put32(tall, 8, 0x7FFFFFFF);
    EXPECT_TRUE(refused(tall));
    Bytes truncated = good;
    // Rows of four pixels fill their 12 bytes exactly, so the missing byte belongs to a pixel and
    // not to padding.
    truncated.resize(good.size() - 1);
    EXPECT_TRUE(refused(truncated));
    EXPECT_TRUE(refused(Bytes(good.begin(), good.begin() + 20)));
    Bytes header = good;
    // Adding 16 or more to this header size wraps around in 32 bits and would look like a small,
    // valid offset.
    Put32(header, 0, 0xFFFFFFF0);
    EXPECT_TRUE(refused(header));
    Bytes palette = good;
    // Times 4 bytes an entry this is exactly 2 to the power of 32, which a 32-bit product would
    // turn into 0.
    Put32(palette, 32, 0x40000000);
    EXPECT_TRUE(refused(palette));
    // An index beyond the palette: nothing is taken, not even the pixels before it.
    const Bytes badIndex = Dib(3, 1, 8, {{1, 1, 1}, {2, 2, 2}}, {Bytes{0, 1, 2}});
    EXPECT_TRUE(refused(badIndex));
    utCQuantizer q(256, 8);
    EXPECT_FALSE(q.ProcessImage(nullptr, 100));

    // A top-down bitmap (negative height) is read as well.
    Bytes topDown = good;
    // Only the sign changes: there are still two rows, and their size has to be worked out from
    // the absolute value.
    Put32(topDown, 8, uint32_t(-2));
    utCQuantizer t(256, 8);
    EXPECT_TRUE(t.ProcessImage(topDown.data(), topDown.size()));
    EXPECT_EQ(t.GetColorCount(), 1u);
    // A palette image without a stated palette size has the full palette.
    Bytes full = Dib(2, 1, 1, {{0, 0, 0}, {200, 100, 50}}, {Bytes{0x40}});
    Put32(full, 32, 0);
    utCQuantizer f(256, 8);
    EXPECT_TRUE(f.ProcessImage(full.data(), full.size()));
    EXPECT_EQ(f.GetColorCount(), 2u);
}

TEST(CQuantizer, QImagesGoInByTheirFormat)
{
    QImage rgb(8, 4, QImage::Format_RGB32);
    rgb.fill(QColor(10, 20, 30));
    rgb.setPixel(0, 0, qRgb(200, 100, 50));
    utCQuantizer q(256, 8);
    ASSERT_TRUE(utQuantizerProcessImage(q, rgb));
    std::vector<Rgb> got = Colours(q.GetColorTable());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<Rgb>{{10, 20, 30}, {200, 100, 50}}));

    QImage indexed(5, 3, QImage::Format_Indexed8);
    // The third entry is used by no pixel and must not influence the mean.
    indexed.setColorTable({qRgb(1, 2, 3), qRgb(40, 50, 60), qRgb(9, 9, 9)});
    indexed.fill(1);
    indexed.setPixel(4, 2, 0);
    utCQuantizer qi(1, 8);
    ASSERT_TRUE(utQuantizerProcessImage(qi, indexed));
    EXPECT_EQ(qi.GetColorCount(), 2u);
    // One pixel of entry 0 and 14 of entry 1 make the single colour {37, 46, 56}, with the
    // fractions cut off.
    EXPECT_EQ(Colours(qi.GetColorTable())[0],
              (Rgb{uint8_t((1 + 40 * 14) / 15), uint8_t((2 + 50 * 14) / 15), uint8_t((3 + 60 * 14) / 15)}));

    // In this format the first pixel of a byte is its lowest bit, the reverse of the bitmaps
    // above. Pixel 8 is bit 0 of the second byte; read the other way round it would be pixel 15,
    // beyond the width of 9, and only one colour would be counted.
    QImage mono(9, 2, QImage::Format_MonoLSB);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    mono.setPixel(8, 1, 1);
    utCQuantizer qm(256, 8);
    ASSERT_TRUE(utQuantizerProcessImage(qm, mono));
    EXPECT_EQ(qm.GetColorCount(), 2u);

    QImage alpha(4, 4, QImage::Format_ARGB32);
    alpha.fill(qRgba(1, 2, 3, 128));
    utCQuantizer qa(256, 8);
    // An image with alpha is refused rather than read without it, and so is a null image.
    EXPECT_FALSE(utQuantizerProcessImage(qa, alpha));
    EXPECT_EQ(qa.GetColorCount(), 0u);
    EXPECT_FALSE(utQuantizerProcessImage(qa, QImage()));
}

// The mean squared distance from every pixel to its nearest palette colour.
double MeanError(const QImage& image, const std::vector<Rgb>& palette)
{
    // Tries every palette colour for every pixel, which is affordable for 96 x 64 pixels and at
    // most 64 colours.
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Far above the largest possible distance, 3 x 255 x 255 = 195075, so the first colour
            // always replaces it. With an empty palette it would remain and make the error
            // enormous.
            double best = 1e18;
            for (const Rgb& c : palette) {
                const double dr = qRed(p) - c.r, dg = qGreen(p) - c.g, db = qBlue(p) - c.b;
                best = std::min(best, dr * dr + dg * dg + db * db);
            }
            sum += best;
        }
    }
    return sum / (image.width() * image.height());
}

TEST(CQuantizer, PaletteIsAsGoodAsImageMagicksForAGradient)
{
    const QString convert = QStringLiteral("/usr/bin/convert");
    if (!QFile::exists(convert))
        GTEST_SKIP() << "ImageMagick is not installed (scripts/setup installs it)";
    QTemporaryDir temp;
    QImage gradient(96, 64, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x * 255 / 95, y * 255 / 63, (x + y) * 255 / 158));
    const QString input = temp.path() + QStringLiteral("/gradient.ppm");
    ASSERT_TRUE(gradient.save(input, "PPM"));

    for (unsigned n : {8u, 16u, 64u}) {
        QProcess im;
        // Dithering is switched off, the image is reduced to one pixel per remaining colour, and
        // these are printed as text, one to a line.
        im.start(convert, {input, QStringLiteral("+dither"), QStringLiteral("-colors"), QString::number(n),
                           QStringLiteral("-unique-colors"), QStringLiteral("txt:-")});
        ASSERT_TRUE(im.waitForFinished(60000));
        ASSERT_EQ(im.exitCode(), 0) << im.readAllStandardError().toStdString();
        std::vector<Rgb> theirs;
        for (const QByteArray& line : im.readAllStandardOutput().split('\n')) {
            const int hash = line.indexOf('#');
            // Skips the header, which begins with '#', the blank end of the output and lines
            // without six digits after the '#'. From "#0A141E" the code below makes {10, 20, 30}.
            if (line.startsWith('#') || hash < 0 || line.size() < hash + 7)
                continue;
            bool ok = false;
            const uint v = line.mid(hash + 1, 6).toUInt(&ok, 16);
            ASSERT_TRUE(ok) << line.toStdString();
            theirs.push_back(Rgb{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
        }
        ASSERT_FALSE(theirs.empty());
        ASSERT_LE(theirs.size(), n);

        utCQuantizer q(n, 8);
        ASSERT_TRUE(utQuantizerProcessImage(q, gradient));
        const std::vector<Rgb> ours = Colours(q.GetColorTable());
        EXPECT_LE(ours.size(), std::max(n, 16u));
        // The lower bound applies only from 16 up, and for 8 the upper bound above is 16.
        if (n >= 16) {
            EXPECT_GE(ours.size(), n / 2);
        }
        const double ourError = MeanError(gradient, ours);
        const double theirError = MeanError(gradient, theirs);
        RecordProperty("colours_" + std::to_string(n),
                       std::to_string(ourError) + " vs ImageMagick " + std::to_string(theirError));
        // The fixed 10 keeps the limit from becoming too tight when the other error is near zero:
        // an error of 20 allows up to 60, an error of 1 up to 12.5.
        EXPECT_LT(ourError, 2.5 * theirError + 10.0) << n << " colours";
    }
}

} // namespace
