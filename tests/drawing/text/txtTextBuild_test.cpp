// kfxtool text-build: text blocks built, placed, fitted, laid on curves, bent and kerned from the command
// line, in DejaVu Sans and in a single-line font written by yfont-write; the contours and the archive written.

#include "drawing/txtBlock.h"
#include "drawing/txtLine.h"
#include "geometry/vdContourFixture.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "tests/support/kfxToolRun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace {

class TextBuildTest : public testing::Test
{
protected:
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    void Write(const char* name, const char* text) const
    {
        // The text is written as it stands, with its CR LF pairs kept, since the file is not
        // opened in text mode. It reaches the disk when f goes out of scope, before a tool is run.
        // A failed ASSERT leaves only this method.
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Takes the list by value because the command name is put in front of it. A failing tool is
    // recorded but does not stop the test, and output that is not JSON gives an empty object. Runs
    // that are meant to fail therefore call kfxRunTool directly.
    QJsonObject Run(QStringList args)
    {
        args.prepend(QStringLiteral("text-build"));
        const kfxToolRun run = kfxRunTool(args);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return QJsonDocument::fromJson(run.out).object();
    }
    // A missing key gives an empty array, but the line itself must exist, since the index is not
    // checked here. Tests that depend on the number of lines or characters assert it first.
    static QJsonArray Chars(const QJsonObject& out, int line)
    {
        return out.value(QStringLiteral("lines")).toArray()[line].toObject().value(QStringLiteral("chars")).toArray();
    }
    // Coordinate 0 is x and 1 is y. A value that is missing or not a number reads as 0.0.
    static double At(const QJsonArray& chars, int i, int coordinate)
    {
        return chars[i].toObject().value(QStringLiteral("at")).toArray()[coordinate].toDouble();
    }

    QTemporaryDir dir;
};

TEST_F(TextBuildTest, TrueTypeBlocksPlacedFittedAndOnCurves)
{
    // One CR LF break gives two lines, and the pair of double exclamation marks makes ID a field
    // while staying in the line's text.
    Write("t.txt", "No !!ID!!\r\nsecond");
    const QString font = QStringLiteral("DejaVu Sans");
    QJsonObject out = Run({QStringLiteral("--font"), font, QStringLiteral("--text-file"), Path("t.txt"),
                           QStringLiteral("--height"), QStringLiteral("2")});
    const QJsonArray lines = out.value(QStringLiteral("lines")).toArray();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("No !!ID!!"));
    // The line spacing is 1.5 times the height, 1.5 * 2 = 3.
    EXPECT_EQ(lines[1].toObject().value(QStringLiteral("spacing")).toDouble(), 3.0);
    const QJsonArray fields = out.value(QStringLiteral("fields")).toArray();
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("ID"));
    // The field's first mark has index 3 in the line, and the start position holds 2, the index of
    // the space before it.
    EXPECT_EQ(fields[0].toObject().value(QStringLiteral("start")).toArray(), (QJsonArray{0, 2, 0}));
    // A block that was not placed reports no parameters; the placed one below reports 18.
    EXPECT_TRUE(out.value(QStringLiteral("parameters")).toArray().isEmpty());
    const QJsonArray first = Chars(out, 0);
    const QJsonObject n = first[0].toObject();
    // A character's position is the middle of its ink, so text starting at x = 0 puts its first
    // character at half its ink width.
    EXPECT_DOUBLE_EQ(At(first, 0, 0), n.value(QStringLiteral("inkWidth")).toDouble() / 2.0);
    // y grows upwards, so the second line lies one spacing of 3 below the first, at -3.
    EXPECT_DOUBLE_EQ(At(Chars(out, 1), 0, 1), -3.0);

    // Placed at a point, centred: the settings go into the parameters in their order, in inches.
    out = Run({QStringLiteral("--font"), font, QStringLiteral("--text-file"), Path("t.txt"), QStringLiteral("--place"),
               QStringLiteral("100"), QStringLiteral("50"), QStringLiteral("4"), QStringLiteral("--justify"),
               QStringLiteral("2"), QStringLiteral("--inch")});
    const QJsonArray parameters = out.value(QStringLiteral("parameters")).toArray();
    ASSERT_EQ(parameters.size(), 18); // no box keys for an invalid box
    EXPECT_EQ(parameters[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("_txtAL_Version"));
    EXPECT_EQ(parameters[1].toObject().value(QStringLiteral("value")).toBool(), false); // "_txtAL_InMM"
    EXPECT_EQ(parameters[8].toObject().value(QStringLiteral("name")).toString(),
              QStringLiteral("_txtAL_text_box_invalid"));
    EXPECT_EQ(parameters[9].toObject().value(QStringLiteral("name")).toString(),
              QStringLiteral("_txtAL_text_anchor_invalid"));
    // The last parameter keeps the whole text, line break and field marks included, not the split
    // lines.
    EXPECT_EQ(parameters[17].toObject().value(QStringLiteral("value")).toString(),
              QStringLiteral("No !!ID!!\r\nsecond"));
    // The box is left, bottom, right, top. Justification 2 centres the text, so the middle of left
    // and right must be the placing point's x of 100.
    const QJsonArray box = out.value(QStringLiteral("box")).toArray();
    EXPECT_NEAR((box[0].toDouble() + box[2].toDouble()) / 2.0, 100.0, 1e-6);

    // Fitted into a box with margins of 0.1: inside the margins, centred on the box's middle height.
    out = Run({QStringLiteral("--font"), font, QStringLiteral("--text-file"), Path("t.txt"), QStringLiteral("--fit"),
               QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("40"),
               QStringLiteral("--modes"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("--margins"),
               QStringLiteral("1")});
    // On a box of 100 by 40 a margin of 0.1 takes 10 from each side and 4 from top and bottom.
    // That leaves 10 to 90 across and 4 to 36 up, with the middle height at 20.
    const QJsonArray fitted = out.value(QStringLiteral("box")).toArray();
    EXPECT_GE(fitted[0].toDouble(), 10.0 - 1e-6);
    EXPECT_LE(fitted[2].toDouble(), 90.0 + 1e-6);
    EXPECT_GE(fitted[1].toDouble(), 4.0 - 1e-6);
    EXPECT_LE(fitted[3].toDouble(), 36.0 + 1e-6);
    EXPECT_NEAR((fitted[1].toDouble() + fitted[3].toDouble()) / 2.0, 20.0, 1e-6);

    // On a vertical line, below it with a gap: characters turned with the curve, sitting right of it.
    Write("up.fix", "contour open\n  p 0 0 0\n  l 0 100 0\nend\n");
    Write("one.txt", "abc");
    out = Run({QStringLiteral("--font"), font, QStringLiteral("--text-file"), Path("one.txt"),
               QStringLiteral("--curve"), Path("up.fix"), QStringLiteral("--align"), QStringLiteral("5"),
               QStringLiteral("--gap"), QStringLiteral("2"), QStringLiteral("--contours"), Path("abc.fix"),
               QStringLiteral("--out"), Path("abc.krf")});
    const QJsonArray onCurve = Chars(out, 0);
    // The gap of 2 is measured away from the line, so on this vertical line it shows up as x = 2.
    EXPECT_NEAR(At(onCurve, 0, 0), 2.0, 1e-9);
    // The text follows the direction of the line, so a later character sits higher.
    EXPECT_GT(At(onCurve, 2, 1), At(onCurve, 0, 1));
    const vdContourFixture::ContourList contours = vdContourFixture::ReadFile(Path("abc.fix"));
    // The letters a and b usually have an outer and an inner contour each and c a single one. A
    // lower bound is enough and does not tie the test to the exact outlines.
    EXPECT_GE(contours.size(), 4u);
    // The file is declared before the archive that reads from it, so it is destroyed after it.
    fwDiskFile file;
    ASSERT_TRUE(file.Open(Path("abc.krf").toStdString(), fwDiskFile::modeRead));
    fwArchive ar(&file, fwArchive::load);
    // The archive makes a new block, which the test must free. The alignment and the text are then
    // checked on the block read back, not on the tool's JSON.
    std::unique_ptr<txtBlock> block(ar.ReadObjectOf<txtBlock>());
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->FollowsContour());
    EXPECT_EQ(block->GetCurveAlignment(), 5);
    EXPECT_EQ(block->GetLine(0)->GetText(), QStringLiteral("abc"));

    // Bent over an arc by handle 1 and kerned: the characters leave the straight line, the kerned pair closes.
    Write("arc.txt", "Bent text");
    out = Run({QStringLiteral("--font"), font, QStringLiteral("--text-file"), Path("arc.txt"),
               QStringLiteral("--place"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
               QStringLiteral("--justify"), QStringLiteral("2"), QStringLiteral("--handle"), QStringLiteral("1"),
               QStringLiteral("0"), QStringLiteral("4")});
    const QJsonArray bent = Chars(out, 0);
    // Index 4 is the space in the middle of the nine characters of "Bent text", where the arc is
    // highest. The first character must lie clearly lower.
    EXPECT_LT(At(bent, 0, 1), At(bent, 4, 1) - 0.1);
    // The same text without placing or kerning serves as the reference for the kerned run.
    const QJsonArray straight = Chars(Run({QStringLiteral("--font"), font, QStringLiteral("--text-file"),
                                           Path("arc.txt")}),
                                      0);
    // The kerning point is taken from the reference: 0.2 to the right of the second character's
    // middle. Being in the right half picks the gap after that character, so the first one keeps
    // an extra spacing of 0.
    out = Run({QStringLiteral("--font"), font, QStringLiteral("--text-file"), Path("arc.txt"), QStringLiteral("--kern"),
               QString::number(At(straight, 1, 0) + 0.2), QStringLiteral("0.3"), QStringLiteral("decrease"),
               QStringLiteral("0.2")});
    const QJsonArray kerned = Chars(out, 0);
    // The cells start at the line's ink start: the point lies in the second character's cell, its right half.
    EXPECT_EQ(kerned[0].toObject().value(QStringLiteral("extra")).toDouble(), 0.0);
    EXPECT_LT(kerned[1].toObject().value(QStringLiteral("extra")).toDouble(), 0.0);
    // Spacing taken from the second character moves the ones after it to the left.
    EXPECT_LT(At(kerned, 2, 0), At(straight, 2, 0));
}

TEST_F(TextBuildTest, SingleLineFontsAndErrors)
{
    Write("a.fix", "contour open\n  p 0 0 0\n  l 5 10 0\n  l 10 0 0\nend\n");
    // The same letter as in the stroke font above, now with a kern line for A against A.
    Write("font.txt", "font Stick Sans height=1 scale=0.1 ascent=10 descent=2 design=10\n"
                      "glyph 32 6\nglyph 65 12 a.fix\nkern 65 65 -2\n");
    // The font goes into a folder of its own, made before the tool writes there, and --fonts is
    // then pointed at that folder.
    ASSERT_TRUE(QDir().mkpath(Path("fonts")));
    kfxToolRun run = kfxRunTool({QStringLiteral("yfont-write"), Path("font.txt"), Path("fonts/stick.yfont")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // Four characters with a single A-A pair, since the space parts the last A from the others.
    Write("aa.txt", "AA A");
    QJsonObject out = Run({QStringLiteral("--yfont"), QStringLiteral("Stick Sans"), QStringLiteral("--fonts"),
                           Path("fonts"), QStringLiteral("--text-file"), Path("aa.txt"), QStringLiteral("--height"),
                           QStringLiteral("10")});
    const QJsonArray chars = Chars(out, 0);
    ASSERT_EQ(chars.size(), 4);
    // At a height of 10 the scale is 1, so the advance is the glyph's own 12 units.
    EXPECT_DOUBLE_EQ(chars[0].toObject().value(QStringLiteral("advance")).toDouble(), 12.0);
    // Kerning between equal descriptions, at the text's height: -2 font units at scale 1.
    EXPECT_DOUBLE_EQ(chars[0].toObject().value(QStringLiteral("extra")).toDouble(), -2.0);
    EXPECT_EQ(chars[2].toObject().value(QStringLiteral("code")).toInt(), 32);

    // A font name that is not in the folder ends the tool with status 2.
    run = kfxRunTool({QStringLiteral("text-build"), QStringLiteral("--yfont"), QStringLiteral("Missing"),
                      QStringLiteral("--fonts"), Path("fonts"), QStringLiteral("--text-file"), Path("aa.txt")});
    EXPECT_EQ(run.status, 2);
    // The box runs from (0,0) to (10,0) and so has no height.
    run = kfxRunTool({QStringLiteral("text-build"), QStringLiteral("--font"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("--text-file"), Path("aa.txt"), QStringLiteral("--fit"), QStringLiteral("0"),
                      QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("0")});
    EXPECT_EQ(run.status, 2); // a flat box builds nothing
    // Naming no font at all is refused with the same status.
    run = kfxRunTool({QStringLiteral("text-build"), QStringLiteral("--text-file"), Path("aa.txt")});
    EXPECT_EQ(run.status, 2);
}

} // namespace
