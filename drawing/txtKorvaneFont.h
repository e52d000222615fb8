#pragma once
// A single-line (engraving) font, read from a ".yfont" compound file: the font header in the storage
// "KorvaneFontInfo" (stream "Info") and the 256 glyphs in "KorvaneFontData" (stream "GLYPHS_0_255").

#include "drawing/txtFont.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class txtCharOutline;
class txtKorvaneChar;

class txtKorvaneFont : public txtFont
{
public:
    static constexpr int32_t kHeaderVersion = 1;
    static constexpr int32_t kGlyphVersion = 1;
    static constexpr int kGlyphCount = 256;

    // The font of the file, its header and (when asked) its glyphs loaded; invalid for an empty path or a
    // file that cannot be read.
    explicit txtKorvaneFont(const QString& path, bool loadGlyphs = true);
    // An empty font for writers: no file, no glyphs.
    txtKorvaneFont();
    ~txtKorvaneFont() override;

    bool LoadFontFile(const QString& path, bool readHeader, bool readGlyphs);
    // Writes the font's header and glyphs in the layout LoadFontFile reads; the target is replaced only after
    // a complete write.
    bool WriteFontFile(const QString& path);

    txtChar* GetChar(int code, txtChar* previous) override;
    QString GetDescription() override;

    void SerializeVersionInfo(fwArchive& ar);
    void SerializeGlyphData(fwArchive& ar);

    const QString& GetPath() const { return m_path; }
    int32_t GetHeaderValue() const { return m_headerValue; }
    void SetHeaderValue(int32_t value)
    {
        m_headerValue = value;
        InvalidateDescription();
    }
    const txtKorvaneChar* GetGlyph(int code) const;
    // Takes the glyph and puts it in its code's slot (replacing the one there); false for a code outside 0..255.
    bool SetGlyph(txtKorvaneChar* glyph);

private:
    void DeleteGlyphs();
    void ForgetMadeChars();

    QString m_path;
    int32_t m_headerValue = 0;
    std::array<txtKorvaneChar*, kGlyphCount> m_glyphs{};
    // The character each glyph slot made at the scale m_madeScale: its scaled, centred outline, which every later
    // character of the slot shares, and its metrics. Forgotten when the scale or a glyph changes.
    struct MadeChar
    {
        std::shared_ptr<txtCharOutline> outline;
        double advance = 0.0;
        double centreOffset = 0.0;
        double inkWidth = 0.0;
    };
    std::array<MadeChar, kGlyphCount> m_made{};
    double m_madeScale = 0.0;
};
