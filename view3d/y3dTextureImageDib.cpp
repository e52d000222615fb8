/*
 * Builds bottom-up 24-bit bitmap blocks and converts them to and from QImage. Load reads a file
 * and hands the picture to FromImage, which lets CreateBlank size, allocate and fill in the header
 * before it copies the pixels; ToImage runs the same copy backwards. Failures come back as a null
 * pointer, or as a null QImage from ToImage.
 */
#include "view3d/y3dTextureImageDib.h"

#include <QImage>
#include <QImageReader>

#include <cstring>
#include <new>

namespace {

// Copies the value in the machine's own byte order; memcpy lets p have any alignment.
void PutU16(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}
void PutU32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

} // namespace

int64_t y3dTextureImageDib::BlockSizeFor(int width, int height)
{
    if (width < 1 || height < 1)
        return -1;
    // The rows must fit in a 32-bit block; asked before multiplying, so that no width and height overflow.
    const int64_t row = RowBytes(width);
    if (row > (int64_t(INT32_MAX) - kHeaderSize) / height)
        return -1;
    // A 5 x 2 picture has rows of 15 bytes padded to 16, so the block takes 40 + 2 * 16 = 72
    // bytes.
    return kHeaderSize + row * int64_t(height);
}

std::unique_ptr<y3dTextureImageDib> y3dTextureImageDib::CreateBlank(int width, int height)
{
    const int64_t size = BlockSizeFor(width, height);
    if (size < 0)
        return nullptr;
    std::unique_ptr<y3dTextureImageDib> dib(new y3dTextureImageDib);
    // With nothrow a failed allocation gives a null block, which the next test reports, instead of
    // an exception.
    dib->m_block.reset(new (std::nothrow) uint8_t[size_t(size)]);
    if (!dib->m_block)
        return nullptr;
    dib->m_blockSize = size;
    dib->m_stride = RowBytes(width);
    dib->m_width = width;
    dib->m_height = height;
    uint8_t* h = dib->m_block.get();
    // Zeroing makes the pixels black and also clears the row padding and the last two header
    // fields, which nothing below sets.
    std::memset(h, 0, size_t(size));
    PutU32(h + 0, kHeaderSize);                   // header size
    PutU32(h + 4, uint32_t(width));               // width
    PutU32(h + 8, uint32_t(height));              // height, positive: rows bottom first
    PutU16(h + 12, 1);                            // planes
    PutU16(h + 14, 24);                           // bits a pixel
    PutU32(h + 16, 0);                            // no compression
    PutU32(h + 20, uint32_t(size - kHeaderSize)); // bytes of the rows
    PutU32(h + 24, 3780);                         // 96 pixels an inch
    PutU32(h + 28, 3780);
    return dib;
}

std::unique_ptr<y3dTextureImageDib> y3dTextureImageDib::Load(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    return FromImage(image);
}

std::unique_ptr<y3dTextureImageDib> y3dTextureImageDib::FromImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        return nullptr;
    std::unique_ptr<y3dTextureImageDib> dib = CreateBlank(rgb.width(), rgb.height());
    if (!dib)
        return nullptr;
    // QImage's Format_RGB888 keeps the bytes red, green, blue; the block wants blue, green, red, bottom row first.
    for (int y = 0; y < dib->m_height; ++y) {
        // In a picture 4 rows high, block row 0 takes image row 3. Only 3 * m_width bytes are
        // copied, so the row padding stays zero.
        const uchar* src = rgb.constScanLine(dib->m_height - 1 - y);
        uint8_t* dst = dib->Row(y);
        for (int x = 0; x < dib->m_width; ++x) {
            dst[3 * x + 0] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x + 0];
        }
    }
    return dib;
}

QImage y3dTextureImageDib::ToImage() const
{
    QImage out(m_width, m_height, QImage::Format_RGB888);
    if (out.isNull())
        return out;
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* src = Row(m_height - 1 - y);
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < m_width; ++x) {
            dst[3 * x + 0] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x + 0];
        }
    }
    return out;
}
