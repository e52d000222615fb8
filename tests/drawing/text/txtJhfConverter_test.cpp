// Hershey fonts made into single-line fonts: the record layout (continued records, pen-ups, closed strokes),
// damaged files refused by line, the composed Latin-1 letters, and the shipped fonts of the installation
// checked against an independent reading of Debian's .jhf files, olefile and gsf.

#include "drawing/txtChar.h"
#include "drawing/txtJhfConverter.h"
#include "drawing/txtKorvaneChar.h"
#include "drawing/txtKorvaneFont.h"
#include "drawing/txtKorvaneFontList.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "tests/support/kfxToolRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <vector>

namespace {

using Points = std::vector<std::pair<double, double>>;

// Turns a glyph into plain point lists that can be compared with ==. A missing glyph and a blank
// one both give an empty list, so tests that care about the difference check the glyph first.
// Flags are appended to closed in stroke order, without clearing it.
std::vector<Points> Strokes(const txtKorvaneChar* glyph, std::vector<bool>* closed = nullptr)
{
    std::vector<Points> out;
    if (!glyph || !glyph->GetOutline())
        return out;
    const vdContourGroup* group = glyph->GetOutline();
    for (POSITION pos = group->GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        // The spans supply only their end points, so the start has to be put in first.
        Points points{{c->StartPoint2D().x, c->StartPoint2D().y}};
        for (POSITION s = c->GetHeadPosition(); s;) {
            const gePoint2 p = vdContour::GetNext(s)->EndPoint2D();
            // Drops a point equal to the one before it, so spans of no length do not show. Only
            // neighbours are compared; a closed stroke still ends on its start point.
            if (points.back() != std::make_pair(p.x, p.y))
                points.emplace_back(p.x, p.y);
        }
        out.push_back(points);
        if (closed)
            closed->push_back(c->IsClosed());
    }
    return out;
}

struct Ink
{
    // The limits start inverted, so the first point sets all four. If there are no points they
    // stay that way.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
};

// Bounds of the strokes from up to but not including to. Composed glyphs hold the base strokes
// first, so the two indices separate letter and accent.
Ink InkOf(const std::vector<Points>& strokes, size_t from = 0, size_t to = size_t(-1))
{
    Ink ink;
    for (size_t i = from; i < strokes.size() && i < to; ++i)
        for (const auto& [x, y] : strokes[i]) {
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    return ink;
}

// A small font: space, 'H' from y -5 (top) to 5 (baseline), '!' continued over two lines with a pen-up and a
// closed square, the accent strokes and a flat 'A'; more records replace those of their characters.
QByteArray SmallFont(const std::map<char, QByteArray>& more = {})
{
    // One record for each code from 32 to 127, at index code - 32. A record has five columns of
    // number, three of count, then pairs of characters; the count includes the first pair, which
    // holds the left and right edges.
    std::vector<QByteArray> records(96, QByteArray("    1  1RR")); // empty glyphs of advance 0
    // Values count from 'R' as 0, so 'J' is -8 and 'Z' is 8.
    records[0] = "12345  1JZ";
    // The line break falls inside the ninth pair, between 'Q' and 'X', so a reader has to join
    // lines before it splits pairs. The pair of space and 'R' lifts the pen.
    records['!' - 32] = "  714  9MWRMRW RQXSXSZQZQ\nX"; // a line, then a closed square, the record continued
    // The strokes run from 'M' = -5 to 'W' = 5, which makes the design height 10.
    records['H' - 32] = "    8  6H\\LMLW RXMXW";
    // Runs from (-1, -5) to (1, -3), down to the right, which gives the mirrored acute a slope to
    // test.
    records['`' - 32] = "    1  3MWQMSO";
    records['.' - 32] = "    1  3MWRWRX";
    records['o' - 32] = "    1  5MWQQSQSSQQ";
    // A flat line on the baseline, so every accent placed above it has to lie above 0.
    records['A' - 32] = "    1  3JZLWXW";
    // The key is the character itself and must be 32 or higher to give a valid index.
    for (const auto& [ch, record] : more)
        records[size_t(ch - 32)] = record;
    QByteArray data;
    for (const auto& r : records)
        data += r + "\r\n";
    return data;
}

TEST(txtJhfConverterTest, ReadsRecordsAsCodesWithBaselineAtZeroAndStrokesFromPenUps)
{
    txtKorvaneFont font;
    txtJhfConverter::Result result;
    QString error;
    ASSERT_TRUE(txtJhfConverter::Convert(SmallFont(), QStringLiteral("Small"), font, &result, &error))
        << error.toStdString();
    // Empty records count as glyphs too.
    EXPECT_EQ(result.glyphs, 96);
    EXPECT_DOUBLE_EQ(result.design, 10.0);
    EXPECT_EQ(font.GetName(), QStringLiteral("Small"));
    EXPECT_EQ(font.GetKind(), txtFont::kSingleLine);
    EXPECT_DOUBLE_EQ(font.GetHeight(), 1.0);
    // The converter leaves the font at height 1, so the scale is 1 / 10 while the strokes stay in
    // design units.
    EXPECT_DOUBLE_EQ(font.GetScale(), 0.1);
    EXPECT_DOUBLE_EQ(font.GetDesignHeight(), 10.0);

    ASSERT_TRUE(font.GetGlyph(' '));
    EXPECT_DOUBLE_EQ(font.GetGlyph(' ')->GetAdvance(), 16.0); // 'Z' - 'J'
    EXPECT_TRUE(Strokes(font.GetGlyph(' ')).empty());
    // '!': left 'M' = -5; x = value + 5, y = 5 - value.
    std::vector<bool> closed;
    const std::vector<Points> bang = Strokes(font.GetGlyph('!'), &closed);
    ASSERT_EQ(bang.size(), 2u);
    EXPECT_EQ(bang[0], (Points{{5, 10}, {5, 0}}));
    // 'Q' = -1 becomes x = 4, and 'X' = 6 becomes y = 5 - 6 = -1. The file counts y downwards and
    // the font upwards, so the square lies below the baseline.
    EXPECT_EQ(bang[1], (Points{{4, -1}, {6, -1}, {6, -3}, {4, -3}, {4, -1}}));
    // A stroke counts as closed when its last point equals its first.
    EXPECT_EQ(closed, (std::vector<bool>{false, true}));
    EXPECT_DOUBLE_EQ(font.GetGlyph('!')->GetAdvance(), 10.0);
    EXPECT_EQ(font.GetGlyph(127 + 1), nullptr); // nothing past the records but composed letters

    // A character is made at the font's height through the scale 1/design.
    ASSERT_TRUE(font.SetHeight(20.0));
    std::unique_ptr<txtChar> made(font.GetChar('!', nullptr));
    ASSERT_TRUE(made);
}

TEST(txtJhfConverterTest, ComposesAccentedLettersOverTheBaseInkAndCedillaBelowTheBaseline)
{
    // With a 'C' and a ',' the cedilla can be made too.
    const QByteArray data = SmallFont({{'C', "    1  3JZLMLW"}, {',', "    1  3MWRWRZ"}});
    txtKorvaneFont font;
    txtJhfConverter::Result result;
    QString error;
    ASSERT_TRUE(txtJhfConverter::Convert(data, QStringLiteral("Small"), font, &result, &error)) << error.toStdString();
    // Letters made from a base and an accent are counted apart from the 96 records.
    EXPECT_GT(result.composed, 0);

    const std::vector<Points> base = Strokes(font.GetGlyph('A'));
    const Ink baseInk = InkOf(base);
    struct Case
    {
        int code;
        // These strokes come first in the composed glyph and the accent follows, which is what the
        // index ranges below rely on.
        int baseStrokes;
        int accentStrokes;
        bool below;
    };
    // The grave and acute come from '`', the two dots of 196 from '.', the ring of 197 from 'o',
    // and the cedilla of 199 from ','.
    const Case cases[] = {
        {192, 1, 1, false}, {193, 1, 1, false}, {196, 1, 2, false}, {197, 1, 1, false}, {199, 1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const txtKorvaneChar* glyph = font.GetGlyph(c.code);
        ASSERT_TRUE(glyph);
        // The advance is that of the base letter, 'Z' - 'J' = 16 for both 'A' and 'C'; an accent
        // must not widen it.
        EXPECT_DOUBLE_EQ(glyph->GetAdvance(), 16.0);
        const std::vector<Points> strokes = Strokes(glyph);
        ASSERT_EQ(int(strokes.size()), c.baseStrokes + c.accentStrokes);
        const Ink accent = InkOf(strokes, size_t(c.baseStrokes));
        const Ink own = InkOf(strokes, 0, size_t(c.baseStrokes));
        // The accent is centred on the ink of the letter, not on its advance. For 'A' the ink runs
        // from 2 to 14, so the centre is 8.
        EXPECT_NEAR(0.5 * (accent.minX + accent.maxX), 0.5 * (own.minX + own.maxX), 1e-9);
        // The cedilla may touch the baseline, but the other accents must clear the letter's ink.
        if (c.below)
            EXPECT_LE(accent.maxY, 1e-9);
        else
            EXPECT_GT(accent.minY, baseInk.maxY);
    }
    // The acute is the grave mirrored.
    const std::vector<Points> grave = Strokes(font.GetGlyph(192)), acute = Strokes(font.GetGlyph(193));
    ASSERT_EQ(grave[1].size(), 2u);
    // Stroke 0 is the letter and stroke 1 the accent. The grave goes from x -1 to 1, a difference
    // of -2, so the acute must give 2 with the points in the same order and at the same heights.
    EXPECT_DOUBLE_EQ(grave[1][0].first - grave[1][1].first, -(acute[1][0].first - acute[1][1].first));
    EXPECT_DOUBLE_EQ(grave[1][0].second, acute[1][0].second);
    // Letters without a base letter in the font, and those that have no base letter at all, stay empty.
    EXPECT_EQ(font.GetGlyph(198), nullptr); // Æ
    // An empty base yields no glyph at all, not an accent standing alone.
    EXPECT_EQ(font.GetGlyph(233), nullptr); // é: the font's 'e' is empty
}

TEST(txtJhfConverterTest, DamagedDataFailsNamingTheLineAndLeavesTheFont)
{
    struct Case
    {
        const char* data;
        const char* expected;
    };
    // The count has to match the pairs exactly. In the second case 4 pairs need 8 characters and
    // the record has 4. The error names the line where the record begins, and a file that parses
    // still fails without an 'H', which sets the design height.
    const Case cases[] = {
        {"    1  2MWRR\n abc\n", "line 2 does not parse"}, // no number and count
        {"    1  4MWRR\n", "line 1 does not parse"},       // the record ends early
        {"    1  2MWRRRR\n", "line 1 does not parse"},     // more than its pairs
        {"    1  0\n", "line 1 does not parse"},           // no pairs
        {"    1  2MW\x01R\n", "line 1 does not parse"},    // a control character
        {"xx  1  2MWRR\n", "line 1 does not parse"},       // columns shifted
        {"    1  2MWRR\n", "no 'H'"},                      // too few records
        {"", "no 'H'"},                                    // empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        txtKorvaneFont font;
        // Gives the font a known state, so that a failed conversion that touched it would show in
        // the name.
        font.SetMetrics(QStringLiteral("Before"), 2.0, 2.0, 1.0, 0.0, 1.0);
        QString error;
        // The result pointer may be null when the caller does not need the counts.
        EXPECT_FALSE(txtJhfConverter::Convert(QByteArray(c.data), QStringLiteral("After"), font, nullptr, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.expected))) << error.toStdString();
        EXPECT_EQ(font.GetName(), QStringLiteral("Before"));
    }
    // More records than the 224 codes from 32 on.
    QByteArray many = SmallFont();
    // 96 + 130 = 226 records, two more than the codes from 32 to 255 can take.
    for (int i = 0; i < 130; ++i)
        many += "    1  1RR\n";
    txtKorvaneFont font;
    QString error;
    EXPECT_FALSE(txtJhfConverter::Convert(many, QStringLiteral("Many"), font, nullptr, &error));
    EXPECT_TRUE(error.contains(QLatin1String("more records than character codes"))) << error.toStdString();
}

TEST(txtJhfConverterTest, ToolConvertsAndRefusesADamagedFileWithoutWriting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile good(dir.filePath(QStringLiteral("small.jhf")));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write(SmallFont());
    // Closed before the tool starts, so that the other process sees the whole file and not what is
    // still buffered.
    good.close();
    kfxToolRun run =
        kfxRunTool({QStringLiteral("jhf-convert"), good.fileName(), dir.filePath(QStringLiteral("s.yfont")),
                    QStringLiteral("--name"), QStringLiteral("Small")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonObject out = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(out.value(QStringLiteral("glyphs")).toInt(), 96);
    EXPECT_EQ(out.value(QStringLiteral("design")).toDouble(), 10.0);
    EXPECT_TRUE(out.contains(QStringLiteral("composed")));
    // Opens the written file with the font class, so the check covers what is on disk and not only
    // what the tool reports.
    txtKorvaneFont font(dir.filePath(QStringLiteral("s.yfont")));
    EXPECT_FALSE(font.IsInvalid());
    EXPECT_EQ(font.GetName(), QStringLiteral("Small"));

    QFile bad(dir.filePath(QStringLiteral("bad.jhf")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The count says 9 pairs where the line holds 6.
    bad.write(SmallFont({{'H', "    8  9H\\LMLW RXMXW"}}));
    bad.close();
    run = kfxRunTool({QStringLiteral("jhf-convert"), bad.fileName(), dir.filePath(QStringLiteral("b.yfont")),
                      QStringLiteral("--name"), QStringLiteral("Bad")});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains("line 42 does not parse")) << run.err.toStdString();
    // A failed conversion must not leave an output file behind, not even a partial one.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("b.yfont"))));
    // The same good file without a name is refused.
    EXPECT_NE(
        kfxRunTool({QStringLiteral("jhf-convert"), good.fileName(), dir.filePath(QStringLiteral("x.yfont"))}).status,
        0);
}

struct Shipped
{
    // Base name of the .jhf file that the reference script reads.
    const char* source;
    // Both the file name of the installed font and the name stored inside it; the tests require
    // them to be equal.
    const char* name;
};
const Shipped kShipped[] = {
    {"rowmans", "Hershey Roman Simplex"},
    {"rowmand", "Hershey Roman Duplex"},
    {"rowmant", "Hershey Roman Triplex"},
    {"scripts", "Hershey Script Simplex"},
    {"scriptc", "Hershey Script Complex"},
    {"cursive", "Hershey Cursive"},
    {"futural", "Hershey Sans"},
    {"futuram", "Hershey Sans Medium"},
    {"timesr", "Hershey Serif"},
    {"timesrb", "Hershey Serif Bold"},
    {"timesi", "Hershey Serif Italic"},
    {"timesib", "Hershey Serif Bold Italic"},
    {"gothiceng", "Hershey Gothic English"},
    {"gothicger", "Hershey Gothic German"},
    {"gothicita", "Hershey Gothic Italian"},
};

// The macro is a string literal joined at compile time, and the slash at the end lets file names
// be appended directly.
const QString kFonts = QStringLiteral(KFX_INSTALL_TREE "/Fonts/");

TEST(txtJhfShippedFontsTest, InstalledFontsEqualAnIndependentReadingOfTheJhfFiles)
{
    for (const Shipped& s : kShipped) {
        SCOPED_TRACE(s.name);
        const QString path = kFonts + QLatin1String(s.name) + QStringLiteral(".yfont");
        txtKorvaneFont font(path);
        ASSERT_FALSE(font.IsInvalid()) << path.toStdString();
        EXPECT_EQ(font.GetName(), QLatin1String(s.name));

        QProcess python;
        // The script reads the .jhf file on its own, so an error in the converter cannot hide in
        // the expected values.
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(KFX_SOURCE_DIR "/tests/drawing/text/jhf_reference.py"),
                      QStringLiteral("/usr/share/hershey-fonts/%1.jhf").arg(QLatin1String(s.source))});
        // Also false when the interpreter cannot be started, so a missing python3 fails here and
        // not at the JSON.
        ASSERT_TRUE(python.waitForFinished(30000));
        const QJsonObject reference = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        // Output that is not a JSON object gives an empty one, and the script's own error text is
        // shown instead.
        ASSERT_FALSE(reference.isEmpty()) << python.readAllStandardError().toStdString();
        EXPECT_DOUBLE_EQ(font.GetDesignHeight(), reference.value(QStringLiteral("design")).toDouble());
        EXPECT_DOUBLE_EQ(font.GetScale(), 1.0 / font.GetDesignHeight());
        const QJsonObject glyphs = reference.value(QStringLiteral("glyphs")).toObject();
        ASSERT_EQ(glyphs.size(), 96);
        for (auto it = glyphs.begin(); it != glyphs.end(); ++it) {
            const int code = it.key().toInt();
            const txtKorvaneChar* glyph = font.GetGlyph(code);
            ASSERT_TRUE(glyph) << code;
            const QJsonObject g = it.value().toObject();
            // Compared without tolerance, since advances are differences of character codes and so
            // whole numbers.
            EXPECT_EQ(glyph->GetAdvance(), g.value(QStringLiteral("advance")).toDouble()) << code;
            std::vector<Points> expected;
            for (const QJsonValue& run : g.value(QStringLiteral("runs")).toArray()) {
                Points points;
                for (const QJsonValue& p : run.toArray())
                    points.emplace_back(p.toArray()[0].toDouble(), p.toArray()[1].toDouble());
                expected.push_back(points);
            }
            std::vector<bool> closed;
            // Demands the same strokes in the same order with the same points, not just the same
            // picture.
            EXPECT_EQ(Strokes(glyph, &closed), expected) << code;
            // A contour must be marked closed exactly when its run returns to its first point.
            for (size_t i = 0; i < closed.size(); ++i)
                EXPECT_EQ(closed[i], expected[i].front() == expected[i].back()) << code;
        }
        // The grave falls to the right and the acute to the left, whichever way the font's '`' leans.
        for (const int code : {192, 193, 224, 225}) {
            const std::vector<Points> strokes = Strokes(font.GetGlyph(code));
            // The number of strokes in the base letter is the index where the accent begins.
            const size_t own = Strokes(font.GetGlyph(code < 224 ? 'A' : 'a')).size();
            ASSERT_GT(strokes.size(), own) << code;
            // Start values beyond any ink, so the first accent point replaces both.
            std::pair<double, double> top{0, -1e300}, bottom{0, 1e300};
            for (size_t i = own; i < strokes.size(); ++i)
                for (const auto& p : strokes[i]) {
                    if (p.second > top.second)
                        top = p;
                    if (p.second < bottom.second)
                        bottom = p;
                }
            // A grave has its highest point to the left of its lowest, an acute to the right.
            if (code % 2 == 0)
                EXPECT_LT(top.first, bottom.first) << code;
            else
                EXPECT_GT(top.first, bottom.first) << code;
        }
        // Portuguese letters come out with ink, the base letter's advance and the accent above it (the
        // cedilla below the baseline).
        const QString portuguese = QStringLiteral("ÀÁÂÃÇÉÊÍÓÔÕÚÜàáâãçéêíóôõúü");
        for (const QChar ch : portuguese) {
            const int code = ch.unicode();
            const txtKorvaneChar* glyph = font.GetGlyph(code);
            ASSERT_TRUE(glyph) << code;
            // Canonical decomposition puts the base letter first and the combining mark after it,
            // so 'ç' gives 'c'.
            const QChar base = QString(ch).normalized(QString::NormalizationForm_D).at(0);
            const txtKorvaneChar* plain = font.GetGlyph(base.unicode());
            EXPECT_EQ(glyph->GetAdvance(), plain->GetAdvance()) << code;
            const std::vector<Points> strokes = Strokes(glyph), baseStrokes = Strokes(plain);
            // Since the dot is replaced, the stroke count of 'i' need not grow; only a difference
            // from the plain letter is required.
            if (base == QLatin1Char('i')) // its dot gives way to the accent
                ASSERT_NE(strokes, baseStrokes) << code;
            else
                ASSERT_GT(strokes.size(), baseStrokes.size()) << code;
            const Ink all = InkOf(strokes), baseInk = InkOf(baseStrokes);
            // The cedilla must reach below the baseline and also below the letter itself, whose
            // curve may dip under 0.
            if (base.toLower() == QLatin1Char('c')) {
                EXPECT_LT(all.minY, std::min(0.0, baseInk.minY)) << code;
            } else if (base != QLatin1Char('i')) { // the accent of 'i' takes its dot's place
                EXPECT_GT(all.maxY, baseInk.maxY) << code;
            }
        }
    }
}

TEST(txtJhfShippedFontsTest, FolderScanListsTheFifteenFontsAndOutsideReadersOpenThem)
{
    txtKorvaneFontList list;
    ASSERT_TRUE(list.ScanFolder(kFonts, false));
    QStringList names;
    for (int i = 0; i < list.GetCount(); ++i)
        names << list.GetAt(i)->name;
    // Only asks that the shipped fonts are among those found; further fonts in the folder do no
    // harm.
    for (const Shipped& s : kShipped)
        EXPECT_TRUE(names.contains(QLatin1String(s.name))) << s.name;
    // The notice has to be installed next to the fonts, with its credits in the text.
    EXPECT_TRUE(QFile::exists(kFonts + QStringLiteral("Hershey-Fonts.txt")));
    QFile notice(kFonts + QStringLiteral("Hershey-Fonts.txt"));
    ASSERT_TRUE(notice.open(QIODevice::ReadOnly));
    const QByteArray text = notice.readAll();
    EXPECT_TRUE(text.contains("Dr. A. V. Hershey"));
    EXPECT_TRUE(text.contains("James Hurt"));

    const QString path = kFonts + QStringLiteral("Hershey Sans.yfont");
    // The font file is an OLE compound file, so tools that share no code with the font classes can
    // list its streams.
    QProcess gsf;
    gsf.start(QStringLiteral("gsf"), {QStringLiteral("list"), path});
    ASSERT_TRUE(gsf.waitForFinished(30000));
    EXPECT_EQ(gsf.exitCode(), 0);
    const QString listing = QString::fromUtf8(gsf.readAllStandardOutput());
    EXPECT_TRUE(listing.contains(QStringLiteral("KorvaneFontInfo/Info"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("KorvaneFontData/GLYPHS_0_255"))) << listing.toStdString();
    QProcess python;
    // A second outside reader. The names are sorted to make the output independent of directory
    // order.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                                 "print(sorted('/'.join(e) for e in o.listdir()))"),
                  path});
    ASSERT_TRUE(python.waitForFinished(30000));
    // Compares the whole listing, so the file must hold these two streams and nothing else.
    // Trimming removes the line break that print adds.
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QStringLiteral("['KorvaneFontData/GLYPHS_0_255', 'KorvaneFontInfo/Info']"))
        << python.readAllStandardError().toStdString();
}

} // namespace
