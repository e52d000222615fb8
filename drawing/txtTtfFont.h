#pragma once
// A TrueType or OpenType font: outlines, metrics and kerning read through the glyph source at the em square,
// quadratic outlines turned into cubic contours and scaled to the font's height.

#include "drawing/txtFont.h"
#include "drawing/txtGlyphSource.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class txtCharOutline;
class vdContourGroup;

class txtTtfFont : public txtFont
{
public:
    // The font made from the logical font (face name or font file, weight, italic). Invalid when no face
    // can be opened or the face has no outlines.
    explicit txtTtfFont(const txtLogFont& font);
    ~txtTtfFont() override;

    txtChar* GetChar(int code, txtChar* previous) override;
    QString GetDescription() override;

    const txtLogFont& GetLogFont() const { return m_logFont; }
    const txtGlyphSource* GetSource() const { return m_source.get(); }

    // The native glyph buffer (polygon and curve records, 16.16 coordinates) as an owning group of contours
    // with the tolerance; null when a record is not understood or a contour cannot be built.
    static vdContourGroup* ConvertOutline(const uint8_t* buffer, size_t size, double tolerance);

private:
    bool SetUp();

    // A character as made at one scale: its centred outline, which every later character of the code shares,
    // and its metrics.
    struct MadeGlyph
    {
        std::shared_ptr<txtCharOutline> outline;
        double advance = 0.0;
        double centreOffset = 0.0;
        double inkWidth = 0.0;
    };

    txtLogFont m_logFont;
    std::unique_ptr<txtGlyphSource> m_source;
    std::unordered_map<int, MadeGlyph> m_made;
    double m_madeScale = 0.0;
};
