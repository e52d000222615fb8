// Fonts: descriptions, heights, kerning tables, the outline conversion of the glyph records, and TrueType
// characters checked against FreeType's own outlines of the same glyphs.

#include "drawing/txtChar.h"
#include "drawing/txtFont.h"
#include "drawing/txtKerningPairs.h"
#include "drawing/txtTtfFont.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Serves both as the file FreeType opens for the reference outlines and as a face name, where a
// path is given in place of a family name.
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Fills in the face name alone, so the other fields reach txtTtfFont with the defaults of
// txtLogFont. The face may be a family name or the path of a font file; the tests below use both.
txtLogFont LogFont(const char* face)
{
    txtLogFont f;
    f.lfFaceName = QString::fromUtf8(face);
    return f;
}

// A font with settable fields, to check the base class alone.
class PlainFont : public txtFont
{
public:
    // kSingleLine is the kind that shows up as the digit 1 in front of the name in the
    // description.
    PlainFont() : txtFont(kSingleLine) {}
    txtChar* GetChar(int, txtChar*) override { return nullptr; }
    QString GetDescription() override { return GetBaseDescription(); }
};

TEST(txtFont, DescriptionRunsKindAndNameTogetherAndReadsBack)
{
    PlainFont font;
    font.SetMetrics(QStringLiteral("Stick"), 2.5, 0.25, 3.0, 1.0, 10.0);
    font.SetStyle(true, 700, true);
    const QString text = font.GetDescription();
    // The kind has no comma after it, so "1" and "Stick" share one field and the next field is
    // empty. The five SetMetrics values follow in argument order, and the three SetStyle values
    // close the text.
    EXPECT_EQ(text, QStringLiteral("3,1Stick,,2.5000,0.250000,3.000000,1.000000,10.000000,1.0000,1,700,1,"));
    txtFont::Description d;
    ASSERT_TRUE(txtFont::ParseDescription(text, &d));
    EXPECT_EQ(d.version, 3);
    EXPECT_EQ(d.kind, 1); // the leading digits of "1Stick"
    // The name is read from the field after the kind, which is empty here. Reading a description
    // back therefore loses the name written by GetBaseDescription.
    EXPECT_TRUE(d.name.isEmpty());
    EXPECT_DOUBLE_EQ(d.height, 2.5);
    EXPECT_DOUBLE_EQ(d.designHeight, 10.0);
    EXPECT_TRUE(d.styleFlag);
    EXPECT_EQ(d.weight, 700);
    EXPECT_TRUE(d.vertical);
}

TEST(txtFont, DescriptionVersions)
{
    struct Case
    {
        const char* text;
        bool readable;
        double height;
        bool style;
        int weight;
        bool vertical;
    };
    // Each version adds fields at the end: 2 brings the style flag and weight, 3 the vertical
    // flag. What an older version lacks reads as false, 400 and false. A version above 3 is
    // refused even when its fields would parse.
    const Case cases[] = {
        {"1,0Arial,,4.0000,1,1,0,1,1,", true, 4.0, false, 400, false},
        {"2,0Arial,,4.0000,1,1,0,1,1,1,300,", true, 4.0, true, 300, false},
        {"3,0Arial,,4.0000,1,1,0,1,1,0,400,1,", true, 4.0, false, 400, true},
        {"4,0Arial,,4.0000,1,1,0,1,1,0,400,1,", false, 0, false, 400, false},
        {"3,0Arial,,4.0000,1,1", false, 0, false, 400, false}, // fields missing
        {"", false, 0, false, 400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        txtFont::Description d;
        ASSERT_EQ(txtFont::ParseDescription(QString::fromLatin1(c.text), &d), c.readable);
        // Starts at a value no case expects, so a true result that leaves the height unwritten is
        // caught by the comparison below.
        double height = -1;
        EXPECT_EQ(txtFont::GetDescriptionHeight(QString::fromLatin1(c.text), &height), c.readable);
        if (!c.readable)
            continue;
        EXPECT_DOUBLE_EQ(height, c.height);
        EXPECT_EQ(d.styleFlag, c.style);
        EXPECT_EQ(d.weight, c.weight);
        EXPECT_EQ(d.vertical, c.vertical);
    }
}

TEST(txtFont, SetHeight)
{
    PlainFont font;
    // With a design height of 4 the scale is height / 4: 0 gives 0, and 2 gives 0.5.
    font.SetMetrics(QString(), 1.0, 1.0, 1.0, 0.0, 4.0);
    EXPECT_TRUE(font.SetHeight(0.0));
    EXPECT_EQ(font.GetScale(), 0.0);
    EXPECT_TRUE(font.SetHeight(2.0));
    EXPECT_DOUBLE_EQ(font.GetScale(), 0.5);
    // A refused height must change nothing, so both the height and the scale still have the values
    // of the last accepted call.
    EXPECT_FALSE(font.SetHeight(-1.0));
    EXPECT_DOUBLE_EQ(font.GetHeight(), 2.0);
    EXPECT_DOUBLE_EQ(font.GetScale(), 0.5);
    // A design height of zero leaves nothing to divide by, so SetHeight refuses even an ordinary
    // height.
    font.SetMetrics(QString(), 1.0, 1.0, 1.0, 0.0, 0.0);
    EXPECT_FALSE(font.SetHeight(1.0));
}

TEST(txtKerningPairs, ArchiveRoundTripAndErrors)
{
    // The pair 65, 86 appears twice on purpose. The lookup takes the first record, and the factor
    // 0.5 turns its -120 into -60. Pairs are ordered, so 86 before 65 finds nothing and gives 0.
    txtKerningPairs pairs({{65, 86, -120}, {65, 86, 7}, {84, 111, -50}}, 0.5);
    EXPECT_DOUBLE_EQ(pairs.GetKerning(65, 86), -60.0); // the first record of the pair
    EXPECT_EQ(pairs.GetKerning(86, 65), 0.0);
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        pairs.Serialize(ar);
        ar.Close();
    }
    // Version and count take 4 bytes each, the next 8 bytes complete the header, and each record
    // takes 8: 40 bytes in all. The duplicate record is stored too, which is why the count read
    // back is 3.
    EXPECT_EQ(file.GetLength(), 4u + 4 + 8 + 3 * 8);
    file.SeekToBegin();
    txtKerningPairs back;
    {
        fwArchive ar(&file, fwArchive::load);
        back.Serialize(ar);
    }
    EXPECT_EQ(back.GetCount(), 3);
    // -50 * 0.5 = -25 shows that the factor travels with the records; back was default constructed
    // and has no other source for it.
    EXPECT_DOUBLE_EQ(back.GetKerning(84, 111), -25.0);

    // Loads pairs from raw 32-bit words. Four words make exactly the 16-byte header: the version,
    // the count and the 8 bytes after them, with no records following.
    auto load = [](const std::vector<int32_t>& words) {
        fwMemFile f;
        f.Write(words.data(), words.size() * 4);
        f.SeekToBegin();
        fwArchive ar(&f, fwArchive::load);
        txtKerningPairs p;
        p.Serialize(ar);
        return p.GetCount();
    };
    try {
        load({2, 0, 0, 0});
        FAIL();
    } catch (const fwTextException& e) {
        EXPECT_STREQ(e.what(), "txtKerningPairs::Serialize - wrong version");
    }
    try {
        // The count passes the version check first, then asks for 2147483647 records of 8 bytes,
        // about 16 GB. The failure must arrive as the class's own text exception.
        load({1, 0x7FFFFFFF, 0, 0}); // a count no memory holds
        FAIL();
    } catch (const fwTextException& e) {
        EXPECT_STREQ(e.what(), "txtKerningPairs::Serialize - out of memory");
    }
}

// --- the outline conversion on records made by hand ------------------------------------------------------------

struct Records
{
    // The record stream, written with memcpy in the byte order of the machine, as ConvertOutline
    // reads it from memory.
    std::vector<uint8_t> bytes;
    // Offset of the polygon being built, where End writes its size.
    size_t polygon = 0;
    void I32(int32_t v)
    {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        bytes.insert(bytes.end(), b, b + 4);
    }
    void U16(uint16_t v)
    {
        uint8_t b[2];
        std::memcpy(b, &v, 2);
        bytes.insert(bytes.end(), b, b + 2);
    }
    // Finishes the polygon before this one, then writes a 16-byte header: size, type and start
    // point. The size is 0 until End patches it. Coordinates are 16.16 fixed point, so 10 is
    // stored as 655360.
    void Polygon(double x, double y, uint32_t type = TT_POLYGON_TYPE)
    {
        End();
        polygon = bytes.size();
        I32(0);
        I32(int32_t(type));
        I32(int32_t(std::lround(x * 65536)));
        I32(int32_t(std::lround(y * 65536)));
    }
    // Appends one curve to the open polygon: type, point count, then 8 bytes per point. The curve
    // starts at the point where the previous one ended, so that point is not repeated here.
    void Curve(uint16_t type, const std::vector<std::pair<double, double>>& points)
    {
        U16(type);
        U16(uint16_t(points.size()));
        for (auto [x, y] : points) {
            I32(int32_t(std::lround(x * 65536)));
            I32(int32_t(std::lround(y * 65536)));
        }
    }
    // Writes the size of the open polygon, header included, into its first field. It has to run
    // after the last curve; earlier polygons are finished by the next call of Polygon. Calling it
    // twice writes the same value.
    void End()
    {
        // False only on the first call from Polygon, when there is no header to patch yet.
        if (bytes.size() > polygon) {
            const int32_t cb = int32_t(bytes.size() - polygon);
            std::memcpy(bytes.data() + polygon, &cb, 4);
        }
    }
};

TEST(txtTtfFontConversion, LinesQuadraticsAndRefusedRecords)
{
    Records lines;
    lines.Polygon(0, 0);
    lines.Curve(TT_PRIM_LINE, {{10, 0}, {10, 10}});
    lines.End();
    std::unique_ptr<vdContourGroup> square(txtTtfFont::ConvertOutline(lines.bytes.data(), lines.bytes.size(), 0.001));
    ASSERT_TRUE(square);
    ASSERT_EQ(square->Count(), 1);
    EXPECT_FALSE(square->ContainsBeziers()); // closed by a line back to the start
    // The points (0,0), (10,0) and (10,10) enclose 0.5 * 10 * 10 = 50. The sign depends on the
    // direction of the contour and is not under test.
    EXPECT_NEAR(std::fabs(square->GetHead()->GetSignedArea()), 50.0, 1e-9);

    // Two control points: the implied on-curve point between them is their exact half, (5, 7.5) + ...
    Records q;
    q.Polygon(0, 0);
    // The first two points are controls and the last is the end point. Between the controls lies
    // the implied point ((0+10)/2, (10+10)/2) = (5, 10).
    q.Curve(TT_PRIM_QSPLINE, {{0, 10}, {10, 10}, {10, 0}});
    q.End();
    std::unique_ptr<vdContourGroup> curve(txtTtfFont::ConvertOutline(q.bytes.data(), q.bytes.size(), 0.001));
    ASSERT_TRUE(curve);
    const vdContour* contour = curve->GetHead();
    std::vector<gePoint2> ends;
    for (POSITION pos = contour->GetHeadPosition(); pos;)
        ends.push_back(vdContour::GetNext(pos)->EndPoint2D());
    ASSERT_GE(ends.size(), 3u);
    EXPECT_TRUE(curve->ContainsBeziers());
    // Counted from the back, the ends are the closing line at (0,0), the second arc at (10,0) and
    // the first arc at the implied point.
    EXPECT_NEAR(ends[ends.size() - 3].x, 5.0, 1e-12);
    EXPECT_NEAR(ends[ends.size() - 3].y, 10.0, 1e-12);
    // Quadratic (0,0)-(0,10)-(5,10) and (5,10)-(10,10)-(10,0), closed by the line (10,0)-(0,0).
    const double quadArea = 2 * (0.5 * 5 * 10 + 2.0 / 3.0 * 0.5 * 5 * 10);       // under both arcs
    // Each arc covers 25 + 16.67, together about 83.33, which allows a difference of about 0.083.
    EXPECT_NEAR(std::fabs(contour->GetSignedArea()), quadArea, 1e-3 * quadArea); // measured on the polygon

    // The record is well formed apart from its type, so the type alone causes the refusal. A known
    // cubic and an unknown number are treated alike.
    for (uint16_t bad : {TT_PRIM_CSPLINE, uint16_t(9)}) {
        Records r;
        r.Polygon(0, 0);
        r.Curve(bad, {{1, 1}, {2, 2}, {3, 0}});
        r.End();
        EXPECT_EQ(txtTtfFont::ConvertOutline(r.bytes.data(), r.bytes.size(), 0.001), nullptr);
    }
    Records wrongType;
    wrongType.Polygon(0, 0, 25);
    wrongType.Curve(TT_PRIM_LINE, {{1, 1}});
    wrongType.End();
    EXPECT_EQ(txtTtfFont::ConvertOutline(wrongType.bytes.data(), wrongType.bytes.size(), 0.001), nullptr);
    // A buffer cut inside a record is refused, never read past its end.
    for (size_t cut = 1; cut < lines.bytes.size(); ++cut)
        EXPECT_EQ(txtTtfFont::ConvertOutline(lines.bytes.data(), cut, 0.001), nullptr) << cut;
    // No bytes means no contours, which is a valid empty group. Null is kept for refused data, and
    // that is why the cuts above start at 1.
    std::unique_ptr<vdContourGroup> empty(txtTtfFont::ConvertOutline(nullptr, 0, 0.001));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->IsEmpty());
}

// --- TrueType fonts ---------------------------------------------------------------------------------------------

TEST(txtTtfFont, SetUpGivesTheMetricsAndLogicalFont)
{
    txtTtfFont font(LogFont("DejaVu Sans"));
    ASSERT_FALSE(font.IsInvalid());
    EXPECT_EQ(font.GetName(), QStringLiteral("DejaVu Sans"));
    // A negative lfHeight asks for the em height, not the cell height. At 2048, the em size of
    // DejaVu Sans, outlines come in font units.
    EXPECT_EQ(font.GetLogFont().lfHeight, -2048);
    EXPECT_EQ(font.GetLogFont().lfWidth, 0);
    EXPECT_DOUBLE_EQ(font.GetDesignHeight(), 1493.0); // the capital H
    // The height is 1 after set-up, so the scale is 1 / 1493, printed as 0.000670 in the
    // description below.
    EXPECT_DOUBLE_EQ(font.GetScale(), 1.0 / 1493.0);
    EXPECT_DOUBLE_EQ(font.GetAscent(), 1901.0 / 1493.0); // usWinAscent at the font's scale
    EXPECT_TRUE(font.GetDescription().startsWith(QStringLiteral("3,0DejaVu Sans,,1.0000,0.000670,")));
    // The tail lists the logical font in the order of the LOGFONT members, from the height -2048
    // to pitch and family.
    EXPECT_TRUE(font.GetDescription().endsWith(QStringLiteral(",1,-2048,0,0,0,400,0,0,0,1,0,0,4,0")));
    // With a path as face name, the font must still report the family name and not the path.
    txtTtfFont byFile(LogFont(kDejaVu));
    ASSERT_FALSE(byFile.IsInvalid());
    EXPECT_EQ(byFile.GetName(), QStringLiteral("DejaVu Sans"));
}

TEST(txtTtfFont, SpaceEmptyGlyphsAndCubicFontsRefused)
{
    txtTtfFont font(LogFont("DejaVu Sans"));
    ASSERT_FALSE(font.IsInvalid());
    std::unique_ptr<txtChar> space(font.GetChar(32, nullptr));
    ASSERT_TRUE(space);
    // A space is a real character whose outline exists but is empty, so that its advance can still
    // move the text on.
    EXPECT_TRUE(space->GetOutline()->IsEmpty());
    EXPECT_DOUBLE_EQ(space->GetAdvance(), 651.0 / 1493.0);
    EXPECT_EQ(space->GetInkWidth(), 0.0);
    // A blank glyph other than a space makes no character.
    std::unique_ptr<txtChar> blank(font.GetChar(0x2002, nullptr)); // en space
    EXPECT_EQ(blank, nullptr);

    const char* cff = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
    if (!QFileInfo::exists(QString::fromLatin1(cff)))
        GTEST_SKIP() << "no CFF font on this machine";
    txtTtfFont cubic(LogFont(cff));
    // Set-up succeeds for a font with cubic outlines; the refusal comes per character. A caller
    // has to test the result of GetChar as well as IsInvalid.
    ASSERT_FALSE(cubic.IsInvalid());
    std::unique_ptr<txtChar> o(cubic.GetChar('o', nullptr));
    EXPECT_EQ(o, nullptr); // cubic records are refused
}

TEST(txtTtfFont, KerningOnlyBetweenEqualDescriptionsAndAtTheTextHeight)
{
    txtTtfFont font(LogFont("Liberation Sans"));
    ASSERT_FALSE(font.IsInvalid());
    ASSERT_TRUE(font.GetKerningPairs());
    const int32_t amount = font.GetKerningPairs()->GetAmount('A', 'V');
    ASSERT_NE(amount, 0) << "Liberation Sans kerns A against V";
    // Set before the characters are made, because the height is part of the description that
    // GetChar compares between neighbours.
    ASSERT_TRUE(font.SetHeight(10.0));
    std::unique_ptr<txtChar> a(font.GetChar('A', nullptr));
    // GetChar receives the previous character and writes the kerning into that one, not into the
    // new one. The A must therefore still be alive when the V is made.
    std::unique_ptr<txtChar> v(font.GetChar('V', a.get()));
    ASSERT_TRUE(a && v);
    // The amount is in font units, so it grows with the text height through the scale.
    EXPECT_DOUBLE_EQ(a->GetExtraSpacing(), amount * font.GetScale());
    EXPECT_DOUBLE_EQ(v->GetExtraSpacing(), 0.0);

    txtTtfFont other(LogFont("Liberation Sans"));
    ASSERT_TRUE(other.SetHeight(5.0)); // another height: another description
    std::unique_ptr<txtChar> a5(other.GetChar('A', nullptr));
    // Same face, but heights 5 and 10 give different descriptions, so the A keeps a spacing of 0.
    std::unique_ptr<txtChar> v10(font.GetChar('V', a5.get()));
    EXPECT_EQ(a5->GetExtraSpacing(), 0.0);
}

// FreeType's own view of a glyph: its contours as decomposed segments, the points a span may end on, the area.
struct FreeTypeGlyph
{
    std::vector<int> segments; // per contour
    std::vector<std::pair<double, double>> ends;
    double area = 0.0; // summed |area| of the contours
};

struct Decompose
{
    FreeTypeGlyph* glyph;
    double x = 0, y = 0, contourArea = 0;
    // Adds the area without its sign, so a hole counts as positive. The test sums the contours of
    // the outline in the same way.
    void Close()
    {
        glyph->area += std::fabs(contourArea);
        contourArea = 0;
    }
    // FreeType starts each contour with this call and has none for the end of a contour. The
    // previous contour is closed here, and the last one by LoadWithFreeType.
    static int Move(const FT_Vector* to, void* user)
    {
        auto* d = static_cast<Decompose*>(user);
        if (!d->glyph->segments.empty())
            d->Close();
        d->glyph->segments.push_back(0);
        d->x = double(to->x), d->y = double(to->y);
        return 0;
    }
    static int Line(const FT_Vector* to, void* user)
    {
        auto* d = static_cast<Decompose*>(user);
        // Signed area of the triangle between the origin and the line; over a closed contour these
        // add up to its area.
        d->contourArea += 0.5 * (d->x * to->y - to->x * d->y);
        d->x = double(to->x), d->y = double(to->y);
        ++d->glyph->segments.back();
        return 0;
    }
    static int Conic(const FT_Vector* c, const FT_Vector* to, void* user)
    {
        auto* d = static_cast<Decompose*>(user);
        auto cross = [](double ax, double ay, double bx, double by) { return ax * by - bx * ay; };
        const double c02 = cross(d->x, d->y, double(to->x), double(to->y));
        const double c01 = cross(d->x, d->y, double(c->x), double(c->y));
        const double c12 = cross(double(c->x), double(c->y), double(to->x), double(to->y));
        // The chord's triangle plus two thirds of the triangle formed with the control point. For
        // (0,0), (0,10), (5,10) the cross products are c02 = 0, c01 = 0 and c12 = -50, which gives
        // -16.67.
        d->contourArea += 0.5 * c02 + (c01 + c12 - c02) / 3.0;
        d->x = double(to->x), d->y = double(to->y);
        ++d->glyph->segments.back();
        return 0;
    }
    // A result other than 0 stops the decomposition, so a cubic segment fails the check on
    // FT_Outline_Decompose.
    static int Cubic(const FT_Vector*, const FT_Vector*, const FT_Vector*, void*) { return 1; }
};

// Collects the possible end points straight from the point tags, and the segment counts and areas
// through the callbacks. The glyph stays loaded in the face, and the test reads its advance from
// there afterwards.
FreeTypeGlyph LoadWithFreeType(FT_Face face, int code)
{
    FreeTypeGlyph glyph;
    EXPECT_EQ(FT_Load_Char(face, FT_ULong(code), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
    FT_Outline& outline = face->glyph->outline;
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        // FreeType stores the index of the last point of each contour. A first contour ending at 3
        // has 4 points, and the next one starts at 4.
        const int last = outline.contours[c];
        const int n = last - first + 1;
        for (int i = 0; i < n; ++i) {
            const FT_Vector p = outline.points[first + i];
            // The modulo pairs the last point with the first, since an implied point may also lie
            // across the seam.
            const FT_Vector q = outline.points[first + (i + 1) % n];
            const bool pOn = FT_CURVE_TAG(outline.tags[first + i]) == FT_CURVE_TAG_ON;
            const bool qOn = FT_CURVE_TAG(outline.tags[first + (i + 1) % n]) == FT_CURVE_TAG_ON;
            if (pOn)
                glyph.ends.emplace_back(double(p.x), double(p.y));
            if (!pOn && !qOn)
                glyph.ends.emplace_back((double(p.x) + double(q.x)) / 2, (double(p.y) + double(q.y)) / 2);
        }
        first = last + 1;
    }
    // Zero-initialised, so shift and delta are 0 and the callbacks get the coordinates unchanged.
    FT_Outline_Funcs funcs{};
    funcs.move_to = Decompose::Move;
    funcs.line_to = Decompose::Line;
    funcs.conic_to = Decompose::Conic;
    funcs.cubic_to = Decompose::Cubic;
    Decompose d{&glyph};
    EXPECT_EQ(FT_Outline_Decompose(&outline, &funcs, &d), 0);
    if (!glyph.segments.empty())
        d.Close();
    return glyph;
}

TEST(txtTtfFont, GlyphsMatchFreeTypesOutlines)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, kDejaVu, 0, &face), 0);

    txtTtfFont font(LogFont("DejaVu Sans"));
    ASSERT_FALSE(font.IsInvalid());
    // Height equal to design height makes the scale 1, so outline and advance compare directly
    // with FreeType's unscaled values.
    ASSERT_TRUE(font.SetHeight(font.GetDesignHeight())); // scale 1: font units
    std::vector<int> codes;
    for (int code = 33; code < 127; ++code)
        codes.push_back(code);
    for (int code : {0xE9, 0xDF, 0x3A9, 0x416, 0x20AC, 0x2665})
        codes.push_back(code);
    for (int code : codes) {
        SCOPED_TRACE(code);
        const FreeTypeGlyph reference = LoadWithFreeType(face, code);
        std::unique_ptr<txtChar> character(font.GetChar(code, nullptr));
        ASSERT_TRUE(character);
        const vdContourGroup* outline = character->GetOutline();
        // Contours are matched by position below, so their order has to agree with FreeType's as
        // well as their number.
        ASSERT_EQ(outline->Count(), int(reference.segments.size()));
        double area = 0.0;
        int index = 0;
        for (POSITION pos = outline->GetHeadPosition(); pos; ++index) {
            const vdContour* contour = vdContourGroup::GetNext(pos);
            area += std::fabs(contour->GetSignedArea());
            int spans = 0;
            for (POSITION s = contour->GetHeadPosition(); s;) {
                const vdSpan* span = vdContour::GetNext(s);
                ++spans;
                // The outline is stored shifted in x, and adding the centre offset brings it back
                // to the glyph's own origin. There is no such shift in y.
                const double x = span->EndPoint2D().x + character->GetCentreOffset();
                const double y = span->EndPoint2D().y;
                bool onPoint = false;
                for (auto [ex, ey] : reference.ends)
                    onPoint = onPoint || (std::fabs(ex - x) < 1e-6 && std::fabs(ey - y) < 1e-6);
                EXPECT_TRUE(onPoint) << x << " " << y;
            }
            // FreeType also reports the line that closes a contour, so the count agrees only if
            // the outline has a span for it.
            EXPECT_EQ(spans, reference.segments[size_t(index)]);
        }
        EXPECT_NEAR(area, reference.area, 1e-3 * reference.area);
        // Reads the glyph slot that LoadWithFreeType filled for this code; another load in between
        // would replace it.
        EXPECT_DOUBLE_EQ(character->GetAdvance(), double(face->glyph->metrics.horiAdvance));
    }
    // The face goes first, because FT_Done_FreeType also destroys the faces still open in the
    // library.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

} // namespace
