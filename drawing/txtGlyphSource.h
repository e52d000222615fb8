#pragma once
// The TrueType glyph source: what the text code asks of the system's font engine, given by FreeType and
// fontconfig. A source is opened from a logical font (face name, weight, italic; or the path of a font file
// as face name) and hands out, in font units at the em square:
// - the native outline of a glyph as the system's records (TTPOLYGONHEADER / TTPOLYCURVE, 16.16 fixed-point
//   coordinates, TT_PRIM_LINE and TT_PRIM_QSPLINE; a cubic outline as TT_PRIM_CSPLINE, which readers refuse);
// - the outline metrics (em square, Win ascent and descent, typographic ascender);
// - a glyph's black box height and cell advance;
// - the pairs of the 'kern' table by character code.

#include "drawing/txtKerningPairs.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The logical font (the system's LOGFONTW): the values that font descriptions carry.
struct txtLogFont
{
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 400;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 1; // DEFAULT_CHARSET
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 4; // ANTIALIASED_QUALITY
    uint8_t lfPitchAndFamily = 0;
    QString lfFaceName;
};

constexpr uint32_t TT_POLYGON_TYPE = 24;
constexpr uint16_t TT_PRIM_LINE = 1;
constexpr uint16_t TT_PRIM_QSPLINE = 2;
constexpr uint16_t TT_PRIM_CSPLINE = 3;

class txtGlyphSource
{
public:
    struct OutlineMetrics
    {
        int emSquare = 0;
        int ascent = 0;     // tmAscent
        int descent = 0;    // tmDescent
        int typoAscent = 0; // otmAscent
    };

    // The face for the logical font: a face name looked up through fontconfig, or a font file's path. Null
    // when no face can be opened.
    static std::unique_ptr<txtGlyphSource> Open(const txtLogFont& font);
    ~txtGlyphSource();
    txtGlyphSource(const txtGlyphSource&) = delete;
    txtGlyphSource& operator=(const txtGlyphSource&) = delete;

    // The family name of the opened face and its file.
    const QString& GetFamilyName() const { return m_family; }
    const QString& GetFilePath() const { return m_path; }
    // False for faces without scalable outlines (bitmap fonts): they have no outline metrics.
    bool HasOutlines() const;
    OutlineMetrics GetOutlineMetrics() const;
    // Black box height and cell advance of the code's glyph; false when the glyph cannot be loaded.
    bool GetGlyphMetrics(int code, int* blackBoxY, int* cellIncX) const;
    // The native outline buffer of the code's glyph (empty for a blank glyph); false when the glyph cannot be
    // loaded.
    bool GetGlyphOutline(int code, std::vector<uint8_t>& buffer, int* cellIncX) const;
    // The 'kern' table's format 0 pairs, glyphs mapped to the character codes (below 0x10000) that use them.
    std::vector<KERNINGPAIR> GetKerningPairs() const;

private:
    struct Face;
    explicit txtGlyphSource(std::unique_ptr<Face> face);

    std::unique_ptr<Face> m_face;
    QString m_family;
    QString m_path;
};
