/*
 * Opens a glyph source for a logical font and makes characters from its outlines, scaled to the
 * font's height. SetUp runs once from the constructor and settles the metrics, the scale and the
 * kerning pairs. GetChar then reads a code's outline through ConvertOutline and keeps the result
 * in m_made for as long as the scale stays the same. Characters of one code share that outline, so
 * a repeated character costs a lookup instead of a conversion.
 */
#include "drawing/txtTtfFont.h"

#include "drawing/txtChar.h"
#include "drawing/txtCharOutline.h"
#include "drawing/txtKerningPairs.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

#include <cstring>
#include <memory>

txtTtfFont::txtTtfFont(const txtLogFont& font) : txtFont(kTrueType), m_logFont(font)
{
    m_sixthFactor = 1.0;
    m_name = font.lfFaceName;
    // A failed SetUp still leaves an object that can be called: GetChar tests m_invalid and
    // returns null.
    m_invalid = !SetUp();
}

txtTtfFont::~txtTtfFont() = default;

bool txtTtfFont::SetUp()
{
    SetKerningPairs(nullptr);
    txtLogFont request = m_logFont;
    // A leading @ asks for the vertical form of a face. It is removed from the copy handed to Open
    // only; m_logFont keeps it.
    if (!request.lfFaceName.isEmpty() && request.lfFaceName.at(0) == QChar(64)) {
        m_vertical = true;
        request.lfFaceName.remove(0, 1); // the engine has no vertical faces of its own
    }
    // A provisional height, which stays only if the face cannot be opened or has no outlines.
    m_logFont.lfHeight = -50;
    m_logFont.lfWidth = 0;
    m_source = txtGlyphSource::Open(request);
    if (!m_source || !m_source->HasOutlines())
        return false;
    // A font file given by its path is named by its family.
    if (request.lfFaceName.contains('/'))
        m_name = m_source->GetFamilyName();

    const txtGlyphSource::OutlineMetrics metrics = m_source->GetOutlineMetrics();
    // In a logical font a negative height means the em height rather than the cell height.
    m_logFont.lfHeight = -metrics.emSquare;
    m_ascent = metrics.ascent;
    m_descent = metrics.descent;
    m_designHeight = metrics.typoAscent;

    // The ink height of the capital H (code 72) replaces the typographic ascent as design height
    // when the two are of similar size. An ascent of 1500 with an H of 1400 gives a ratio of about
    // 1.07, so 1400 is used; with an H of 400 the ascent stays.
    int blackBoxY = 0, cellIncX = 0;
    if (m_source->GetGlyphMetrics(72, &blackBoxY, &cellIncX) && blackBoxY > 0) {
        const double ratio = m_designHeight / blackBoxY;
        if (ratio > 0.3 && ratio < 3.0)
            m_designHeight = blackBoxY;
    }
    // The order matters: the design height is settled before SetHeight, and m_scale is applied to
    // the metrics only after it.
    SetHeight(m_height);
    m_ascent *= m_scale;
    m_descent *= m_scale;
    m_kerningPairs = new txtKerningPairs(*m_source, m_scale);
    return true;
}

QString txtTtfFont::GetDescription()
{
    QString text = GetBaseDescription();
    text += QStringLiteral("1,");
    // In a font that opened, the height written here is the negated em square from SetUp, not the
    // height at which the text is set.
    const txtLogFont& f = m_logFont;
    text += QString::asprintf("%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%i", int(f.lfHeight), int(f.lfWidth),
                              int(f.lfEscapement), int(f.lfOrientation), int(f.lfWeight), int(f.lfItalic),
                              int(f.lfUnderline), int(f.lfStrikeOut), int(f.lfCharSet), int(f.lfOutPrecision),
                              int(f.lfClipPrecision), int(f.lfQuality), int(f.lfPitchAndFamily));
    return text;
}

// The caller owns the returned character. Kerning is written into previous, not into the new
// character, because extra spacing counts after the character that carries it.
txtChar* txtTtfFont::GetChar(int code, txtChar* previous)
{
    if (m_invalid || !m_source)
        return nullptr;
    // Characters repeat: each code is read, converted, scaled and measured once per scale.
    if (m_madeScale != m_scale) {
        // The kept outlines and measurements already contain the old scale. Characters made
        // earlier hold their own share of an outline, so clearing the map does not take it from
        // them.
        m_made.clear();
        m_madeScale = m_scale;
    }
    const QString& description = GetCachedDescription();
    auto made = m_made.find(code);
    if (made == m_made.end()) {
        std::vector<uint8_t> buffer;
        int cellIncX = 0;
        if (!m_source->GetGlyphOutline(code, buffer, &cellIncX))
            return nullptr;
        std::unique_ptr<vdContourGroup> outline(ConvertOutline(buffer.data(), buffer.size(), 0.001));
        if (!outline)
            return nullptr;
        // Only the space and the ideographic space (0x3000) may have no ink; another code with an
        // empty outline counts as missing.
        if (outline->IsEmpty() && code != 32 && code != 0x3000)
            return nullptr;
        const geMatrix3 scale(geVector3(m_scale, 0, 0), geVector3(0, m_scale, 0), geVector3(0, 0, 1));
        outline->Transform(scale);
        // This short-lived character serves only to measure. It takes over the scaled outline, and
        // the map keeps a clone of what it then holds, with the advance, centre offset and ink
        // width it reports.
        txtChar measured(code, description, outline.release(), cellIncX * m_scale);
        MadeGlyph glyph;
        std::unique_ptr<vdContourGroup> copy(measured.GetOutline()->Clone());
        if (!copy)
            return nullptr;
        glyph.outline = std::make_shared<txtCharOutline>(std::move(copy));
        glyph.advance = measured.GetAdvance();
        glyph.centreOffset = measured.GetCentreOffset();
        glyph.inkWidth = measured.GetInkWidth();
        made = m_made.emplace(code, std::move(glyph)).first;
    }
    auto* character = new txtChar(code, description, made->second.outline, made->second.advance,
                                  made->second.centreOffset, made->second.inkWidth);
    // The pairs belong to this font, so a neighbour with another description is not kerned. An
    // amount of -100 at a scale of 0.01 gives previous an extra spacing of -1.
    if (previous && m_kerningPairs && previous->GetDescription() == description) {
        // The pairs hold font units: kern at the font's present height, not the height they were read at.
        previous->SetExtraSpacing(m_kerningPairs->GetAmount(previous->GetCode(), code) * m_scale);
    }
    return character;
}

namespace {

int32_t ReadInt32At(const uint8_t* p)
{
    // Copied bytewise because a pointer into the buffer need not be aligned for an int32_t.
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint16_t ReadUInt16At(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Points stay in fixed form while a polygon is followed, so its last point can be compared with
// its start exactly.
struct FixedPoint
{
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const FixedPoint&) const = default;
};

double ToDouble(int32_t fixed)
{
    // The shift rounds down and the fraction is added back, which also holds below zero: -32768
    // gives -1 + 0.5 = -0.5.
    return double(fixed >> 16) + double(fixed & 0xFFFF) / 65536.0;
}

gePoint2 ToPoint(const FixedPoint& p)
{
    return gePoint2(ToDouble(p.x), ToDouble(p.y));
}

FixedPoint ReadPoint(const uint8_t* p)
{
    return FixedPoint{ReadInt32At(p), ReadInt32At(p + 4)};
}

} // namespace

// Each polygon is first gathered as a list of cubic segments and then replayed into a contour.
// Sizes are checked against the bytes left before the data is read, so a truncated buffer gives
// null, while an empty one gives an empty group.
vdContourGroup* txtTtfFont::ConvertOutline(const uint8_t* buffer, size_t size, double tolerance)
{
    auto group = std::make_unique<vdContourGroup>(true);
    struct Triple
    {
        gePoint2 c1, c2, end;
    };
    size_t at = 0;
    while (at < size) {
        if (size - at < 16)
            return nullptr;
        const int32_t polygonBytes = ReadInt32At(buffer + at);
        const uint32_t type = uint32_t(ReadInt32At(buffer + at + 4));
        // The polygon's byte count includes its own 16-byte header; a smaller value would keep the
        // loop from moving on properly.
        if (type != TT_POLYGON_TYPE || polygonBytes < 16 || size_t(polygonBytes) > size - at)
            return nullptr;
        const FixedPoint startFixed = ReadPoint(buffer + at + 8);
        const gePoint2 start = ToPoint(startFixed);
        std::vector<Triple> triples;
        FixedPoint last = startFixed;
        const size_t end = at + size_t(polygonBytes);
        size_t curve = at + 16;
        while (curve < end) {
            if (end - curve < 4)
                return nullptr;
            const uint16_t kind = ReadUInt16At(buffer + curve);
            const uint16_t count = ReadUInt16At(buffer + curve + 2);
            // A curve record is a 4-byte head and 8 bytes per point, so three points need 28
            // bytes.
            if (size_t(count) * 8 > end - curve - 4)
                return nullptr;
            const uint8_t* points = buffer + curve + 4;
            if (kind == TT_PRIM_LINE) {
                for (int i = 0; i < count; ++i) {
                    const FixedPoint p = ReadPoint(points + 8 * i);
                    // A line is stored with its control points swapped, the first at the end and
                    // the second at the start. The replay below recognises it by that.
                    triples.push_back({ToPoint(p), ToPoint(last), ToPoint(p)});
                    last = p;
                }
            } else if (kind == TT_PRIM_QSPLINE) {
                // All points but the last are control points off the curve. Between two of them
                // the curve passes through their midpoint: (0,10), (10,10), (10,0) gives one
                // segment ending at (5,10) and one ending at (10,0).
                for (int i = 0; i + 1 < count; ++i) {
                    const FixedPoint b = ReadPoint(points + 8 * i);
                    FixedPoint c;
                    if (i == count - 2) {
                        c = ReadPoint(points + 8 * (i + 1));
                    } else {
                        const FixedPoint next = ReadPoint(points + 8 * (i + 1));
                        // Summed in 64 bits, as two large 32-bit coordinates could overflow.
                        c = FixedPoint{int32_t((int64_t(b.x) + next.x) / 2), int32_t((int64_t(b.y) + next.y) / 2)};
                    }
                    const gePoint2 p0 = ToPoint(last), pb = ToPoint(b), pc = ToPoint(c);
                    // Raises the quadratic to a cubic of the same shape. From (0,0) over (3,3) to
                    // (6,0) the control points become (2,2) and (4,2).
                    const gePoint2 c1(p0.x + 2.0 / 3.0 * (pb.x - p0.x), p0.y + 2.0 / 3.0 * (pb.y - p0.y));
                    const gePoint2 c2(pb.x + 1.0 / 3.0 * (pc.x - pb.x), pb.y + 1.0 / 3.0 * (pc.y - pb.y));
                    triples.push_back({c1, c2, pc});
                    last = c;
                }
            } else {
                return nullptr;
            }
            curve += 4 + 8 * size_t(count);
        }
        // A polygon that does not end on its start gets a closing line, in the same swapped form.
        if (!(last == startFixed))
            triples.push_back({start, ToPoint(last), start});

        auto contour = std::make_unique<vdContour>(-1, tolerance);
        if (!contour->AppendPoint(start))
            return nullptr;
        gePoint2 previous = start;
        for (const Triple& t : triples) {
            bool ok;
            if (t.c1.IsCoincident(t.end, 0.00001) && t.c2.IsCoincident(previous, 0.00001))
                ok = contour->LineTo(t.end);
            else
                ok = contour->BezierTo(t.end, t.c1, t.c2);
            if (!ok)
                return nullptr;
            previous = t.end;
        }
        if (!group->AddTail(contour.release()))
            return nullptr;
        at = end;
    }
    return group.release();
}
