#pragma once
// One glyph of a single-line font: its code, its advance and its strokes, in the font's units.

#include "platform/fw/fwObject.h"

#include <QString>

#include <cstdint>

class txtChar;
class vdContourGroup;

class txtKorvaneChar : public fwObject
{
    FW_DECLARE_SERIAL(txtKorvaneChar)
public:
    static constexpr int32_t kVersion = 1;

    txtKorvaneChar();
    // Takes the outline (may be null for an empty glyph).
    txtKorvaneChar(int code, double advance, vdContourGroup* outline);
    ~txtKorvaneChar() override;
    txtKorvaneChar(const txtKorvaneChar&) = delete;
    txtKorvaneChar& operator=(const txtKorvaneChar&) = delete;

    int GetCode() const { return m_code; }
    double GetAdvance() const { return m_advance; }
    const vdContourGroup* GetOutline() const { return m_outline; }

    // A new character at the scale (drawing units per font unit); null for scale 0.
    txtChar* MakeChar(double scale, const QString& description) const;

    void Serialize(fwArchive& ar) override;

private:
    int32_t m_code = 0;
    double m_advance = 0.0;
    vdContourGroup* m_outline = nullptr;
};
