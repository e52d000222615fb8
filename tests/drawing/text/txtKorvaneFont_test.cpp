// Single-line font files: writing and reading the compound layout, characters, space substitution, kerning,
// header versions, the folder scan; files checked by gsf and olefile.

#include "drawing/txtChar.h"
#include "drawing/txtKerningPairs.h"
#include "drawing/txtKorvaneChar.h"
#include "drawing/txtKorvaneFont.h"
#include "drawing/txtKorvaneFontList.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/fw/fwArchive.h"
#include "tests/support/kfxToolRun.h"
#include "util/utOleStreamFile.h"
#include "util/utSSFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

// Builds an open contour through (0,0), (5,10) and (10,0), so the ink is 10 font units wide and 10
// high. The tests rely on that width: at scale 0.5 the letter A has an ink width of 5. The group
// comes back as a bare pointer for the glyph that takes it.
vdContourGroup* Stroke()
{
    auto* group = new vdContourGroup(true);
    auto* contour = new vdContour(-1, 0.001);
    contour->AppendPoint(0.0, 0.0);
    contour->LineTo(5.0, 10.0);
    contour->LineTo(10.0, 0.0);
    group->AddTail(contour);
    return group;
}

// A font of name, with a space (unless noSpace) and the letter A, kerning A against A by -2 font units.
void FillFont(txtKorvaneFont& font, const QString& name, bool noSpace = false)
{
    // Height 1 goes with scale 0.1, so a later height of 5 gives scale 0.5, and 12 units of
    // advance become 6.
    font.SetMetrics(name, 1.0, 0.1, 10.0, 2.0, 10.0);
    font.SetHeaderValue(7);
    // Code 32 is what GetChar falls back on for codes without a glyph. Leaving it out gives a font
    // that has nothing to substitute.
    if (!noSpace)
        font.SetGlyph(new txtKorvaneChar(32, 6.0, nullptr));
    font.SetGlyph(new txtKorvaneChar(65, 12.0, Stroke()));
    font.SetKerningPairs(new txtKerningPairs({{65, 65, -2}}, 1.0));
}

// EXPECT is used because the ASSERT macros need a function returning void. The path is therefore
// returned even when writing failed, and the failure is only recorded.
QString WriteFont(const QString& path, const QString& name, bool noSpace = false)
{
    txtKorvaneFont font;
    FillFont(font, name, noSpace);
    EXPECT_TRUE(font.WriteFontFile(path));
    return path;
}

// A file whose header carries the given own version and whose glyph block the given version.
void WriteVersions(const QString& path, int32_t headerVersion, int32_t glyphVersion, bool withGlyphs = true)
{
    // The font is filled only to supply the base part of the header. The storages and streams are
    // then written by hand, so that version numbers can be stored which the reader must refuse. A
    // failed ASSERT leaves this helper, not the test that called it.
    txtKorvaneFont font;
    FillFont(font, QStringLiteral("Versions"));
    utSSFile file;
    ASSERT_TRUE(file.Create(path, STGM_WRITE | STGM_CREATE));
    ASSERT_TRUE(file.CreateStorage(QStringLiteral("KorvaneFontInfo"), true, STGM_WRITE));
    {
        utOleStreamFile stream;
        ASSERT_TRUE(file.CreateStream(QStringLiteral("Info"), stream, STGM_WRITE));
        fwArchive ar(&stream, fwArchive::store);
        // The qualified call writes the txtFont part alone, without virtual dispatch, so that the
        // version under test can follow it by hand.
        font.txtFont::SerializeVersionInfo(ar);
        ar << headerVersion << int32_t(3);
        ar.Close();
    }
    // The inner block has ended by now, so the Info stream is gone before the storage that holds
    // it is closed.
    ASSERT_TRUE(file.CloseStorage());
    // Without glyphs the whole KorvaneFontData storage is left out, not just its stream.
    if (withGlyphs) {
        ASSERT_TRUE(file.CreateStorage(QStringLiteral("KorvaneFontData"), true, STGM_WRITE));
        utOleStreamFile stream;
        ASSERT_TRUE(file.CreateStream(QStringLiteral("GLYPHS_0_255"), stream, STGM_WRITE));
        fwArchive ar(&stream, fwArchive::store);
        ar << glyphVersion;
        // One null object for each code from 0 to 255, as the stream's name says. With glyph
        // version 1 such a block reads as a valid font without characters.
        for (int i = 0; i < 256; ++i)
            ar.WriteObject(nullptr);
        ar.Close();
        // Here the stream is still in scope when its storage closes, so it is closed by hand
        // first.
        stream.Close();
        ASSERT_TRUE(file.CloseStorage());
    }
    ASSERT_TRUE(file.Close());
}

class txtKorvaneFontTest : public ::testing::Test
{
protected:
    // gtest makes a new fixture object for each test, so each one starts with an empty folder,
    // which is removed with the object.
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(txtKorvaneFontTest, RoundTripCharactersSpacesAndKerning)
{
    WriteFont(Path("stick.yfont"), QStringLiteral("Stick"));
    txtKorvaneFont font(Path("stick.yfont"));
    ASSERT_FALSE(font.IsInvalid());
    EXPECT_EQ(font.GetName(), QStringLiteral("Stick"));
    EXPECT_EQ(font.GetKind(), 1);
    EXPECT_EQ(font.GetHeaderValue(), 7);
    EXPECT_DOUBLE_EQ(font.GetScale(), 0.1);
    // The numbers after the name repeat those of SetMetrics, and the 7 near the end is the header
    // value.
    EXPECT_EQ(font.GetDescription(),
              QStringLiteral("3,1Stick,,1.0000,0.100000,10.000000,2.000000,10.000000,1.0000,0,400,0,1,7,"));
    ASSERT_TRUE(font.SetHeight(5.0)); // scale 0.5
    // GetChar hands over a new object, so the caller must keep it in an owning pointer. At scale
    // 0.5 the advance is 12 * 0.5 = 6 and the ink width 10 * 0.5 = 5.
    std::unique_ptr<txtChar> a(font.GetChar('A', nullptr));
    ASSERT_TRUE(a);
    EXPECT_DOUBLE_EQ(a->GetAdvance(), 6.0);
    EXPECT_DOUBLE_EQ(a->GetInkWidth(), 5.0);
    // Passing the previous character is what applies kerning. The pair's value lands in the extra
    // spacing of that previous character, here -2 * 0.5 = -1, and not in the new one.
    std::unique_ptr<txtChar> a2(font.GetChar('A', a.get()));
    EXPECT_DOUBLE_EQ(a->GetExtraSpacing(), -2.0 * 0.5);
    // A height set after characters were made: the next characters carry it in their description.
    ASSERT_TRUE(font.SetHeight(20.0));
    std::unique_ptr<txtChar> big(font.GetChar('A', nullptr));
    EXPECT_DOUBLE_EQ(big->GetHeight(), 20.0);
    EXPECT_DOUBLE_EQ(a->GetHeight(), 5.0);
    // Back to scale 0.5, which the space's advance of 6 * 0.5 = 3 below depends on.
    ASSERT_TRUE(font.SetHeight(5.0));
    // A code without a glyph, or beyond 255, is typed as a space.
    for (int code : {233, 0x416, -1}) {
        std::unique_ptr<txtChar> c(font.GetChar(code, nullptr));
        ASSERT_TRUE(c) << code;
        EXPECT_EQ(c->GetCode(), 32);
        EXPECT_DOUBLE_EQ(c->GetAdvance(), 3.0);
        // The space glyph was made with a null outline, yet the character made from it has an
        // outline object that is merely empty.
        EXPECT_TRUE(c->GetOutline()->IsEmpty());
    }
    EXPECT_EQ(txtKorvaneChar(65, 1.0, nullptr).MakeChar(0.0, QString()), nullptr);

    WriteFont(Path("nospace.yfont"), QStringLiteral("NoSpace"), true);
    txtKorvaneFont noSpace(Path("nospace.yfont"));
    ASSERT_FALSE(noSpace.IsInvalid());
    // With no space to fall back on, a missing glyph gives null, so callers must check the result.
    EXPECT_EQ(noSpace.GetChar(233, nullptr), nullptr);
}

TEST_F(txtKorvaneFontTest, VersionsAndBrokenFilesMakeTheFontInvalid)
{
    // Header version 0 is accepted as well as 1, while 2 is refused.
    WriteVersions(Path("v0.yfont"), 0, 1);
    EXPECT_FALSE(txtKorvaneFont(Path("v0.yfont")).IsInvalid());
    WriteVersions(Path("v2.yfont"), 2, 1);
    EXPECT_TRUE(txtKorvaneFont(Path("v2.yfont")).IsInvalid());
    // The header is a good one here, so it is the glyph block's version 2 that makes the font
    // invalid.
    WriteVersions(Path("g2.yfont"), 1, 2);
    EXPECT_TRUE(txtKorvaneFont(Path("g2.yfont")).IsInvalid());
    EXPECT_FALSE(txtKorvaneFont(Path("g2.yfont"), false).IsInvalid()); // the header alone reads
    WriteVersions(Path("noglyphs.yfont"), 1, 1, false);
    EXPECT_TRUE(txtKorvaneFont(Path("noglyphs.yfont")).IsInvalid());
    QFile junk(Path("junk.yfont"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a compound file");
    // Closing flushes the text to disk before the font opens the same path.
    junk.close();
    EXPECT_TRUE(txtKorvaneFont(Path("junk.yfont")).IsInvalid());
    EXPECT_TRUE(txtKorvaneFont(QString()).IsInvalid());
    EXPECT_TRUE(txtKorvaneFont(Path("missing.yfont")).IsInvalid());
}

TEST_F(txtKorvaneFontTest, ScanTakesYfontFilesOfTheFolderFirstByCaseBlindName)
{
    // Two files carry the same font name, which shows that duplicates are kept in the list and
    // that the first one wins a lookup.
    WriteFont(Path("b.yfont"), QStringLiteral("Same"));
    WriteFont(Path("A.YFONT"), QStringLiteral("Same"));
    WriteFont(Path("other.txt"), QStringLiteral("NotListed"));
    // This file and the junk one have the right extension but cannot be read as fonts, so the scan
    // passes over them.
    WriteVersions(Path("c.yfont"), 2, 1);
    QFile junk(Path("d.yfont"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("junk");
    junk.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    WriteFont(Path("sub/e.yfont"), QStringLiteral("Below"));

    txtKorvaneFontList list;
    EXPECT_FALSE(list.ScanFolder(QString(), false));
    ASSERT_TRUE(list.ScanFolder(dir.path(), false));
    // Only A.YFONT and b.yfont remain: other.txt has the wrong extension, c and d do not read, and
    // sub is not entered. The extension is matched whatever its case.
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_TRUE(list.GetAt(0)->path.endsWith(QStringLiteral("/A.YFONT")));
    EXPECT_EQ(list.GetAt(0)->kind, 1);
    ASSERT_TRUE(list.FindPath(QStringLiteral("Same")));
    EXPECT_EQ(*list.FindPath(QStringLiteral("Same")), list.GetAt(0)->path);
    // Font names are compared with their case, unlike the file names that set the order.
    EXPECT_EQ(list.FindPath(QStringLiteral("same")), nullptr);
    EXPECT_EQ(list.FindPath(QString()), nullptr);
    // With true the entries already listed stay and the same two files are added again, 2 + 2 = 4.
    ASSERT_TRUE(list.ScanFolder(dir.path(), true));
    EXPECT_EQ(list.GetCount(), 4);

    // A height of zero gives no font, even though the name is listed.
    EXPECT_EQ(list.CreateFont(QStringLiteral("Same"), 0.0), nullptr);
    EXPECT_EQ(list.CreateFont(QStringLiteral("Nothing"), 1.0), nullptr);
    std::unique_ptr<txtKorvaneFont> font(list.CreateFont(QStringLiteral("Same"), 2.0));
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->IsInvalid());
    EXPECT_DOUBLE_EQ(font->GetHeight(), 2.0);
    EXPECT_TRUE(font->GetGlyph('A'));
}

TEST_F(txtKorvaneFontTest, ToolWritesFilesThatGsfAndOlefileRead)
{
    QFile fixture(Path("a.fix"));
    ASSERT_TRUE(fixture.open(QIODevice::WriteOnly));
    fixture.write("contour open\n  p 0 0 0\n  l 5 10 0\n  l 10 0 0\nend\n");
    fixture.close();
    QFile desc(Path("font.txt"));
    ASSERT_TRUE(desc.open(QIODevice::WriteOnly));
    // Describes the stroke font again as text, with the contour of the letter taken from a.fix and
    // without a kern line.
    desc.write("font Stick Sans height=1 scale=0.1 ascent=10 descent=2 design=10 value=7\n"
               "glyph 32 6\nglyph 65 12 a.fix\n");
    desc.close();
    kfxToolRun run = kfxRunTool({QStringLiteral("yfont-write"), Path("font.txt"), Path("stick.yfont")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();

    txtKorvaneFont font(Path("stick.yfont"));
    ASSERT_FALSE(font.IsInvalid());
    EXPECT_EQ(font.GetName(), QStringLiteral("Stick Sans"));
    EXPECT_EQ(font.GetKerningPairs(), nullptr); // no kern line: a null pairs object
    ASSERT_TRUE(font.GetGlyph('A'));
    EXPECT_EQ(font.GetGlyph('A')->GetOutline()->Count(), 1);

    QProcess gsf;
    gsf.start(QStringLiteral("gsf"), {QStringLiteral("list"), Path("stick.yfont")});
    // exitCode means something only once the process has finished. A missing gsf also ends in the
    // else branch, which records a failure but lets the olefile check run.
    if (gsf.waitForFinished(30000) && gsf.exitCode() == 0) {
        const QString listing = QString::fromUtf8(gsf.readAllStandardOutput());
        EXPECT_TRUE(listing.contains(QStringLiteral("KorvaneFontInfo/Info")));
        EXPECT_TRUE(listing.contains(QStringLiteral("KorvaneFontData/GLYPHS_0_255")));
    } else {
        ADD_FAILURE() << "gsf list failed";
    }
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                                 "print(sorted('/'.join(e) for e in o.listdir()))"),
                  Path("stick.yfont")});
    ASSERT_TRUE(python.waitForFinished(30000));
    // Sorting makes the result independent of the directory order, and comparing the whole list
    // shows that the file holds these two streams and no others.
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QStringLiteral("['KorvaneFontData/GLYPHS_0_255', 'KorvaneFontInfo/Info']"))
        << python.readAllStandardError().toStdString();

    // The folder also holds a.fix and font.txt, so the listing has to pick the font out from among
    // other files.
    run = kfxRunTool({QStringLiteral("yfont-list"), dir.path()});
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.contains("\"name\": \"Stick Sans\""));
    EXPECT_TRUE(run.out.contains("\"kind\": 1"));
}

} // namespace
