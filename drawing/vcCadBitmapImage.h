#pragma once
// The picture of a bitmap object: an 8-bit palette image with a transparent palette index and colour kept beside
// it, encoded to and decoded from memory by format code (1 is BMP, the only code written).
//
// Pixel rows count from the bottom, as in a device-independent bitmap: row 0 is the image's last scan line, the
// one that lies at the frame's minimum y in the drawing.

#include "util/utCQuantizer.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class vcCadBitmapImage
{
public:
    // The format codes of the encoded bytes in archives.
    enum Format
    {
        FormatUnknown = 0,
        FormatBmp = 1,
        FormatGif = 2,
        FormatJpg = 3,
        FormatPng = 4,
        FormatIco = 5,
        FormatTif = 6,
    };

    vcCadBitmapImage() = default;
    // The image as given (any format); see IsIndexed and the conversions below.
    explicit vcCadBitmapImage(const QImage& image);

    bool IsValid() const { return !m_image.isNull(); }
    int GetWidth() const { return m_image.width(); }
    int GetHeight() const { return m_image.height(); }
    int GetBpp() const { return m_image.isNull() ? 0 : m_image.depth(); }
    bool IsIndexed() const;
    const QImage& Image() const { return m_image; }
    // For painters that write the pixels and palette directly (the height model's rendering).
    QImage& MutableImage() { return m_image; }

    // An indexed image of fewer than 8 bits raised to 8 bits (its palette kept); true when the image is then
    // an 8-bit palette image.
    bool IncreaseBpp8();
    // A true-colour image lowered to 8 bits onto the palette with error diffusion; false for an empty palette
    // or when the conversion fails (the image is unchanged then).
    bool DecreaseBpp8(const std::vector<utRGBQuad>& palette);
    // An image of any kind brought to 8 bits: raised when indexed, otherwise reduced onto the octree palette
    // of 256 colours (8 colour bits). False when that fails.
    bool MakeIndexed8();

    // The palette entries (empty without a palette) and their number.
    std::vector<utRGBQuad> GetPalette() const;
    int GetNumColors() const { return int(m_image.colorCount()); }
    // The first n entries (at most 256) become the palette; only on an 8-bit image.
    bool SetPalette(const utRGBQuad* entries, int n);

    // Row y counts from the bottom. Outside the image: 0, and setting does nothing.
    uint8_t GetPixelIndex(int x, int y) const;
    void SetPixelIndex(int x, int y, uint8_t index);
    // The colour of the pixel (its palette entry), as red, green, blue.
    utRGBQuad GetPixelColor(int x, int y) const;
    bool IsInside(int x, int y) const { return x >= 0 && y >= 0 && x < GetWidth() && y < GetHeight(); }
    // True when the image has a transparent index and the pixel holds it.
    bool IsTransparent(int x, int y) const;

    int GetTransIndex() const { return m_transIndex; }
    void SetTransIndex(int index) { m_transIndex = index < 0 ? -1 : index; }
    const utRGBQuad& GetTransColor() const { return m_transColour; }
    void SetTransColor(const utRGBQuad& colour) { m_transColour = colour; }

    // Mirrors left to right (pixels of every row swapped) and top to bottom (pixels of every column swapped).
    void MirrorRows();
    void MirrorColumns();
    // A copy turned by the angle in degrees (anticlockwise positive) into a new image large enough to hold
    // it; the corners outside the source take palette index 0.
    std::unique_ptr<vcCadBitmapImage> Rotated(double degrees) const;

    // The encoded bytes; false for an empty image or a format that cannot be written (only BMP is).
    bool Encode(std::vector<uint8_t>& out, int format) const;
    // Replaces the image by the decoded bytes; false (the image unchanged) when they cannot be decoded as the
    // format. The transparent index is left as it is.
    bool Decode(const uint8_t* data, size_t size, int format);

private:
    // QImage rows run from the top.
    int ScanLine(int y) const { return GetHeight() - 1 - y; }

    QImage m_image;
    int m_transIndex = -1;
    utRGBQuad m_transColour{0, 0, 0, 0};
};
