/*
 * Builds palette pictures whose rows are reached through pointers into a single pixel block. The
 * constructor decides whether a size is accepted, and both Doubled and FromQImage rely on it,
 * testing or returning a picture without pixels on refusal.
 */
#include "io/imgIndexedImage.h"

#include <algorithm>

imgIndexedImage::imgIndexedImage(int width, int height, const utRGBQuad* palette, int paletteCount)
{
    // The grey ramp goes in first, so entries beyond a shorter palette stay grey.
    for (int i = 0; i < 256; ++i)
        m_palette[size_t(i)] = utRGBQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    if (paletteCount > 256)
        return;
    if (palette)
        for (int i = 0; i < paletteCount; ++i)
            m_palette[size_t(i)] = palette[i];
    // The product is taken in 64 bits, because two large int sides could overflow before the
    // comparison.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxPixels)
        return;
    m_width = width;
    m_height = height;
    m_pixels.assign(size_t(width) * size_t(height), 0);
    m_rows.resize(size_t(height));
    // These pointers hold only while m_pixels keeps its buffer, so the block must not be resized
    // afterwards.
    for (int y = 0; y < height; ++y)
        m_rows[size_t(y)] = m_pixels.data() + size_t(y) * size_t(width);
}

imgIndexedImage imgIndexedImage::Doubled() const
{
    if (!HasPixels() || static_cast<long long>(m_width) * m_height * 4 > kMaxPixels)
        return imgIndexedImage(0, 0);
    imgIndexedImage out(m_width * 2, m_height * 2, m_palette.data(), 256);
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* from = Row(y);
        uint8_t* to0 = out.Row(2 * y);
        // Source pixel 3 fills columns 6 and 7; the finished row is then copied to the odd row
        // above it.
        for (int x = 0; x < m_width; ++x)
            to0[2 * x] = to0[2 * x + 1] = from[x];
        std::copy_n(to0, out.m_width, out.Row(2 * y + 1));
    }
    return out;
}

bool imgIndexedImage::FromQImage(const QImage& picture, imgIndexedImage& out, QString* reason)
{
    auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return fail(QStringLiteral("the picture has no pixels"));
    const bool grey = picture.format() == QImage::Format_Grayscale8;
    if (!grey && picture.format() != QImage::Format_Indexed8)
        return fail(QStringLiteral("the picture is neither an 8-bit palette nor an 8-bit grey picture"));
    const QList<QRgb> colours = picture.colorTable();
    if (colours.size() > 256)
        return fail(QStringLiteral("the picture has more than 256 palette entries"));
    std::vector<utRGBQuad> palette;
    for (QRgb c : colours)
        palette.push_back(utRGBQuad{uint8_t(qBlue(c)), uint8_t(qGreen(c)), uint8_t(qRed(c)), 0});
    // A null palette with count 0 keeps the constructor's grey ramp, so a grey value serves as its
    // own index.
    imgIndexedImage image(picture.width(), picture.height(), grey ? nullptr : palette.data(),
                          grey ? 0 : int(palette.size()));
    if (!image.HasPixels())
        return fail(QStringLiteral("the picture is too large"));
    const int h = picture.height();
    for (int y = 0; y < h; ++y)
        std::copy_n(picture.constScanLine(h - 1 - y), picture.width(), image.Row(y));
    // The caller's picture is replaced only here, so a failure leaves it as it was.
    out = std::move(image);
    return true;
}
