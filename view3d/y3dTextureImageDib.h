#pragma once
// The 24-bit picture of a texture in the form archives store it: a device-independent bitmap block of a 40-byte
// information header, no palette, and the pixel rows bottom row first, 3 bytes a pixel (blue, green, red), each row
// padded to a multiple of 4 bytes. Pictures are loaded through QImage and converted to this form.

#include <QString>

#include <cstdint>
#include <memory>

class QImage;

class y3dTextureImageDib
{
public:
    static constexpr int kHeaderSize = 40;

    // The block size of a width x height picture; -1 when either is below 1 or the block would not fit in 31 bits.
    static int64_t BlockSizeFor(int width, int height);
    // Bytes of one padded pixel row.
    static int64_t RowBytes(int width) { return (int64_t(width) * 3 + 3) & ~int64_t(3); }

    // A black picture; null when the size is not positive, too large or cannot be allocated.
    static std::unique_ptr<y3dTextureImageDib> CreateBlank(int width, int height);
    // The picture of an image file (format from the content), converted to 24 bits; null when it cannot be read.
    static std::unique_ptr<y3dTextureImageDib> Load(const QString& path);
    // The picture of an image in memory, converted to 24 bits (alpha dropped); null for a null image.
    static std::unique_ptr<y3dTextureImageDib> FromImage(const QImage& image);

    y3dTextureImageDib(const y3dTextureImageDib&) = delete;
    y3dTextureImageDib& operator=(const y3dTextureImageDib&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int64_t Stride() const { return m_stride; }

    // The whole block: header, then the rows.
    uint8_t* Block() { return m_block.get(); }
    const uint8_t* Block() const { return m_block.get(); }
    int64_t BlockSize() const { return m_blockSize; }

    // Row r counted from the bottom of the picture.
    const uint8_t* Row(int r) const { return m_block.get() + kHeaderSize + r * m_stride; }
    uint8_t* Row(int r) { return m_block.get() + kHeaderSize + r * m_stride; }
    // 0xRRGGBB of column x, row y (from the bottom); no bounds check.
    int GetRgb(int x, int y) const
    {
        const uint8_t* p = Row(y) + x * 3;
        return int(p[0]) | (int(p[1]) << 8) | (int(p[2]) << 16);
    }
    void SetBgr(int x, int y, uint8_t blue, uint8_t green, uint8_t red)
    {
        uint8_t* p = Row(y) + x * 3;
        p[0] = blue;
        p[1] = green;
        p[2] = red;
    }

    // The picture as a QImage (top row first), for saving and showing.
    QImage ToImage() const;

private:
    y3dTextureImageDib() = default;

    std::unique_ptr<uint8_t[]> m_block;
    int64_t m_blockSize = 0;
    int64_t m_stride = 0;
    int m_width = 0;
    int m_height = 0;
};
