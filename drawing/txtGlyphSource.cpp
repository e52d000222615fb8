/*
 * Finds the font file for a logical font, opens it with FreeType and reports metrics, outlines and
 * kerning in unscaled font units. Outlines are rewritten as the polygon and curve records that
 * Windows uses for native glyph outlines, with coordinates in 16.16 fixed point. Open is the way
 * in; it returns a source only once the face is loaded, so the other methods use the face without
 * checking it. Each glyph call loads into the face's one glyph slot and replaces what was there,
 * so results are copied out at once and one source must not serve two threads at the same time.
 */
#include "drawing/txtGlyphSource.h"

#include <QFileInfo>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cstring>
#include <map>

// Owns the FreeType handles. The face goes before the library, because closing the library also
// destroys its faces. Either handle may still be null when opening failed halfway.
struct txtGlyphSource::Face
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Face()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

namespace {

// The font configuration of the text code: its own, loaded once and released at the end of the process.
FcConfig* FontConfig()
{
    struct Holder
    {
        FcConfig* config = FcInitLoadConfigAndFonts();
        ~Holder()
        {
            if (config)
                FcConfigDestroy(config);
        }
    };
    // Built on the first call. When loading fails the null is kept, and later matches fail as
    // well.
    static Holder holder;
    return holder.config;
}

// The file and face index fontconfig matches to the logical font; false when nothing matches.
bool MatchFontFile(const txtLogFont& font, QString* path, int* index)
{
    FcConfig* config = FontConfig();
    FcPattern* pattern = config ? FcPatternCreate() : nullptr;
    if (!pattern)
        return false;
    const QByteArray family = font.lfFaceName.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    // Weights are reduced to two: 500 asks for regular, 700 for bold.
    FcPatternAddInteger(pattern, FC_WEIGHT, font.lfWeight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, font.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must run before the match; fontconfig expects a pattern completed by
    // them.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Fontconfig returns the nearest font it has, so success does not mean that the requested
    // family is installed.
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    // The string belongs to the match, so it is copied before the match is destroyed.
    FcChar8* file = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (found) {
        *path = QString::fromUtf8(reinterpret_cast<const char*>(file));
        int faceIndex = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) != FcResultMatch)
            faceIndex = 0;
        *index = faceIndex;
    }
    FcPatternDestroy(match);
    return found;
}

// The whole units go into the upper 16 bits and the fraction is 0: 3 becomes 196608. Values from
// -32768 to 32767 fit.
int32_t Fixed(FT_Pos fontUnits)
{
    return int32_t(fontUnits) * 65536;
}

void PutInt32(std::vector<uint8_t>& out, int32_t value)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

void PutUInt16(std::vector<uint8_t>& out, uint16_t value)
{
    uint8_t bytes[2];
    std::memcpy(bytes, &value, 2);
    out.insert(out.end(), bytes, bytes + 2);
}

// Overwrites four bytes that must already be in the buffer.
void SetInt32(std::vector<uint8_t>& out, size_t at, int32_t value)
{
    std::memcpy(out.data() + at, &value, 4);
}

struct FixedPoint
{
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const FixedPoint&) const = default;
};

void PutRecord(std::vector<uint8_t>& out, uint16_t type, const std::vector<FixedPoint>& points)
{
    // An empty run writes nothing. This happens when a contour ends with a finished curve and no
    // points are left over.
    if (points.empty())
        return;
    PutUInt16(out, type);
    PutUInt16(out, uint16_t(points.size()));
    for (const FixedPoint& p : points) {
        PutInt32(out, p.x);
        PutInt32(out, p.y);
    }
}

// One contour of the outline as a polygon record and its curve records: runs of on-curve points become line
// records, runs of off-curve points with the on-curve point ending them quadratic spline records (implied
// on-curve points left out, as the readers compute them).
void PutContour(std::vector<uint8_t>& out, const FT_Outline& outline, int first, int last)
{
    // The caller passes only contours with at least one point, so n is never 0 in the modulo
    // below.
    const int n = last - first + 1;
    auto pointAt = [&](int i) {
        return FixedPoint{Fixed(outline.points[first + i].x), Fixed(outline.points[first + i].y)};
    };
    auto tagAt = [&](int i) { return FT_CURVE_TAG(outline.tags[first + i]); };

    // The place is kept as an index, because the buffer may move while it grows.
    const size_t header = out.size();
    PutInt32(out, 0); // cb, set below
    PutInt32(out, int32_t(TT_POLYGON_TYPE));

    bool cubic = false;
    int start = -1;
    // The first on-curve point becomes the start, and a single cubic control point makes the whole
    // contour cubic.
    for (int i = 0; i < n; ++i) {
        if (tagAt(i) == FT_CURVE_TAG_CUBIC)
            cubic = true;
        if (start < 0 && tagAt(i) == FT_CURVE_TAG_ON)
            start = i;
    }
    FixedPoint startPoint;
    int firstAfterStart = 0;
    int remaining = n;
    if (start >= 0) {
        startPoint = pointAt(start);
        firstAfterStart = start + 1;
        remaining = n - 1;
    } else {
        // Only off-curve points: the contour starts at the implied point between the last and the first.
        const FixedPoint a = pointAt(n - 1), b = pointAt(0);
        // The sum needs 64 bits: two coordinates of 20000 units are 1310720000 each in fixed
        // point, and together they exceed 32 bits.
        startPoint = FixedPoint{int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
    }
    PutInt32(out, startPoint.x);
    PutInt32(out, startPoint.y);

    if (cubic) {
        std::vector<FixedPoint> points;
        for (int k = 0; k < remaining; ++k)
            points.push_back(pointAt((firstAfterStart + k) % n));
        points.push_back(startPoint);
        PutRecord(out, TT_PRIM_CSPLINE, points);
    } else {
        // For on-curve A and B, off-curve C and on-curve D, A is the start, B is written as a line
        // record, and C with D as a spline. The edge from D back to A is not written, since
        // readers close the contour themselves.
        std::vector<FixedPoint> run;
        bool runIsCurve = false;
        for (int k = 0; k < remaining; ++k) {
            const int i = (firstAfterStart + k) % n;
            const bool on = tagAt(i) == FT_CURVE_TAG_ON;
            if (on) {
                run.push_back(pointAt(i));
                if (runIsCurve) {
                    PutRecord(out, TT_PRIM_QSPLINE, run);
                    run.clear();
                    runIsCurve = false;
                }
            } else {
                // The line ends where the curve begins, so the run is written before the first
                // control point joins it.
                if (!runIsCurve && !run.empty()) {
                    PutRecord(out, TT_PRIM_LINE, run);
                    run.clear();
                }
                runIsCurve = true;
                run.push_back(pointAt(i));
            }
        }
        if (runIsCurve) {
            run.push_back(startPoint); // the last curve runs back into the start
            PutRecord(out, TT_PRIM_QSPLINE, run);
        } else {
            PutRecord(out, TT_PRIM_LINE, run);
        }
    }
    // The size covers the header and its curve records. A triangle of on-curve points takes 16
    // bytes of header and 20 of line record, so 36.
    SetInt32(out, header, int32_t(out.size() - header));
}

// Font tables are stored high byte first. The caller makes sure that both bytes exist.
uint16_t BigUInt16(const std::vector<FT_Byte>& bytes, size_t at)
{
    return uint16_t((bytes[at] << 8) | bytes[at + 1]);
}

} // namespace

txtGlyphSource::txtGlyphSource(std::unique_ptr<Face> face) : m_face(std::move(face)) {}

txtGlyphSource::~txtGlyphSource() = default;

std::unique_ptr<txtGlyphSource> txtGlyphSource::Open(const txtLogFont& font)
{
    QString path;
    int index = 0;
    // A name with a slash that is an existing file is opened directly, at face 0. Other names go
    // to fontconfig, except an empty one, which fails.
    const QFileInfo file(font.lfFaceName);
    if (font.lfFaceName.contains('/') && file.isFile())
        path = file.absoluteFilePath();
    else if (font.lfFaceName.isEmpty() || !MatchFontFile(font, &path, &index))
        return nullptr;

    // From here on the early returns release whatever was opened, through the destructor of Face.
    auto face = std::make_unique<Face>();
    if (FT_Init_FreeType(&face->library) != 0)
        return nullptr;
    if (FT_New_Face(face->library, path.toUtf8().constData(), index, &face->face) != 0)
        return nullptr;
    // Character codes are looked up in the selected map, so this choice makes them Unicode values.
    FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
    std::unique_ptr<txtGlyphSource> source(new txtGlyphSource(std::move(face)));
    source->m_path = path;
    source->m_family = QString::fromUtf8(source->m_face->face->family_name ? source->m_face->face->family_name : "");
    return source;
}

bool txtGlyphSource::HasOutlines() const
{
    const FT_Face face = m_face->face;
    // A scalable font outside the SFNT format, such as a Type 1 font, is refused too.
    return FT_IS_SCALABLE(face) && FT_IS_SFNT(face) && face->units_per_EM > 0;
}

txtGlyphSource::OutlineMetrics txtGlyphSource::GetOutlineMetrics() const
{
    const FT_Face face = m_face->face;
    OutlineMetrics metrics;
    metrics.emSquare = face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF; the general face metrics serve
    // instead.
    if (os2 && os2->version != 0xFFFF) {
        metrics.ascent = os2->usWinAscent;
        metrics.descent = os2->usWinDescent;
        metrics.typoAscent = os2->sTypoAscender;
    } else {
        metrics.ascent = face->ascender;
        // FreeType gives the descender as negative below the baseline, while the Windows descent
        // is positive: -400 becomes 400.
        metrics.descent = -face->descender;
        metrics.typoAscent = face->ascender;
    }
    return metrics;
}

bool txtGlyphSource::GetGlyphMetrics(int code, int* blackBoxY, int* cellIncX) const
{
    const FT_Face face = m_face->face;
    // A code the font lacks maps to glyph 0, so the metrics of the missing-character glyph come
    // back and the call still succeeds.
    if (code < 0 || FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(code)),
                                  FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return false;
    FT_BBox box{};
    // The control box also encloses off-curve points, so it can be taller than the drawn shape. A
    // glyph that is not an outline keeps the zero box.
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
    *blackBoxY = int(box.yMax - box.yMin);
    *cellIncX = int(face->glyph->metrics.horiAdvance);
    return true;
}

bool txtGlyphSource::GetGlyphOutline(int code, std::vector<uint8_t>& buffer, int* cellIncX) const
{
    // Cleared first, so a failed call leaves no earlier outline behind. A space succeeds with an
    // empty buffer and its advance.
    buffer.clear();
    const FT_Face face = m_face->face;
    if (code < 0 || FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(code)),
                                  FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    *cellIncX = int(face->glyph->metrics.horiAdvance);
    const FT_Outline& outline = face->glyph->outline;
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        // The entry is the index of the contour's last point: ends 3 and 7 mean points 0 to 3 and
        // 4 to 7.
        const int last = outline.contours[c];
        if (last >= first && last < outline.n_points)
            PutContour(buffer, outline, first, last);
        first = last + 1;
    }
    return true;
}

std::vector<KERNINGPAIR> txtGlyphSource::GetKerningPairs() const
{
    std::vector<KERNINGPAIR> pairs;
    const FT_Face face = m_face->face;
    FT_ULong length = 0;
    // The first call only asks for the size; the version and the table count need four bytes.
    if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, nullptr, &length) != 0 || length < 4)
        return pairs;
    std::vector<FT_Byte> table(length);
    if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, table.data(), &length) != 0)
        return pairs;
    if (BigUInt16(table, 0) != 0)
        return pairs; // only the common (version 0) layout carries pairs by character

    // The table pairs glyphs, while callers need characters, and one glyph may serve several. Two
    // codes on the left and three on the right give six pairs.
    std::multimap<FT_UInt, uint16_t> codesOfGlyph;
    FT_UInt glyph = 0;
    // Codes come in ascending order and glyph 0 ends them. The loop stops at 0x10000 because a
    // KERNINGPAIR holds 16-bit characters.
    for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0 && code < 0x10000;
         code = FT_Get_Next_Char(face, code, &glyph))
        codesOfGlyph.emplace(glyph, uint16_t(code));

    const int tables = BigUInt16(table, 2);
    size_t at = 4;
    for (int t = 0; t < tables && at + 6 <= table.size(); ++t) {
        const size_t subLength = BigUInt16(table, at + 2);
        const uint16_t coverage = BigUInt16(table, at + 4);
        const bool formatZero = (coverage >> 8) == 0;
        // Usable means format 0 with horizontal kerning; tables of minimum values or cross-stream
        // shifts are passed over.
        const bool usable = formatZero && (coverage & 0x1) && !(coverage & 0x6);
        // The stated length serves for the other formats. For format 0 it can be too small: 11000
        // pairs take 66014 bytes, more than 16 bits can hold.
        size_t step = subLength;
        if (formatZero && at + 14 <= table.size()) {
            // Large tables overflow the 16-bit length: the pair count gives the true size.
            step = 14 + 6 * size_t(BigUInt16(table, at + 6));
        }
        if (usable && at + 14 <= table.size()) {
            const int count = BigUInt16(table, at + 6);
            size_t p = at + 14;
            // The count comes from the font, so the loop also stops at the last whole pair inside
            // the table.
            for (int i = 0; i < count && p + 6 <= table.size(); ++i, p += 6) {
                const FT_UInt left = BigUInt16(table, p), right = BigUInt16(table, p + 2);
                // The amount is signed: 0xFFCE means -50, which draws the pair together.
                const int16_t amount = int16_t(BigUInt16(table, p + 4));
                auto lefts = codesOfGlyph.equal_range(left);
                auto rights = codesOfGlyph.equal_range(right);
                for (auto l = lefts.first; l != lefts.second; ++l) {
                    for (auto r = rights.first; r != rights.second; ++r)
                        pairs.push_back(KERNINGPAIR{l->second, r->second, amount});
                }
            }
        }
        // A step shorter than the six-byte subtable header would land inside the header just read.
        if (step < 6)
            break;
        at += step;
    }
    return pairs;
}
