#pragma once
// A one-byte-per-pixel picture for boundary tracing: one contiguous block of width x height bytes with a pointer
// per row (row 0 is the first row of the block) and a 256-entry palette (blue, green, red, 0), grey by default.
// Every pixel starts at index 0.
//
// The pictures traced by the program count their rows from the bottom (as the bitmap objects and potrace do), so
// that the traced boundaries come out upright in drawing coordinates.

#include "util/utCQuantizer.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class imgIndexedImage
{
public:
    // The largest picture accepted, in pixels (a guard against sizes no allocation can hold).
    static constexpr long long kMaxPixels = 1LL << 28;

    // A picture of width x height pixels of index 0; a size of 0 or less, or above kMaxPixels, gives a picture
    // without pixels. The palette, when given, replaces the grey one entry by entry; more than 256 entries are
    // refused and leave the picture without pixels.
    imgIndexedImage(int width, int height, const utRGBQuad* palette = nullptr, int paletteCount = 0);
    // The row pointers point into the block: moving keeps them, a copy would not.
    imgIndexedImage(imgIndexedImage&&) = default;
    imgIndexedImage& operator=(imgIndexedImage&&) = default;
    imgIndexedImage(const imgIndexedImage&) = delete;
    imgIndexedImage& operator=(const imgIndexedImage&) = delete;

    bool HasPixels() const { return m_width > 0 && m_height > 0; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    uint8_t* Row(int y) { return m_rows[size_t(y)]; }
    const uint8_t* Row(int y) const { return m_rows[size_t(y)]; }
    uint8_t GetPixel(int x, int y) const { return m_rows[size_t(y)][x]; }
    void SetPixel(int x, int y, uint8_t index) { m_rows[size_t(y)][x] = index; }
    const std::array<utRGBQuad, 256>& GetPalette() const { return m_palette; }

    // The same picture with every pixel made 2 x 2 pixels (for tracing at twice the resolution); a picture
    // without pixels when the doubled size is refused.
    imgIndexedImage Doubled() const;

    // An 8-bit palette or grey picture as an indexed image, its rows from the bottom (the picture's last scan
    // line becomes row 0): the palette index or the grey value of every pixel, the picture's palette. False
    // with a reason for any other pixel format, a picture without pixels or more than 256 palette entries.
    static bool FromQImage(const QImage& picture, imgIndexedImage& out, QString* reason);

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
    std::vector<uint8_t*> m_rows;
    std::array<utRGBQuad, 256> m_palette{};
};
