/*
 * Keeps the picture of a bitmap object in a QImage and works on its palette, pixels and encoded
 * bytes. Callers count rows from the bottom, and ScanLine turns such a row into a QImage row for
 * pixel reads and writes. The mirroring, palette and pixel-setting calls do nothing on an image
 * that is not Indexed8, so other images first go through MakeIndexed8, which raises indexed ones
 * and quantizes and dithers the rest. Conversions and decoding build a new image and store it
 * after it has passed their checks. The transparent index is kept beside the pixels, so a new
 * image does not change it.
 */
#include "drawing/vcCadBitmapImage.h"

#include "util/utCQuantizerImage.h"

#include <QBuffer>
#include <QTransform>

#include <algorithm>

namespace {

// The alpha of the entry is dropped, because qRgb makes an opaque colour.
QRgb ToRgb(const utRGBQuad& q)
{
    return qRgb(q.red, q.green, q.blue);
}

utRGBQuad ToQuad(QRgb c)
{
    // Alpha is set to 0 whatever the source colour has, so it does not survive a trip through
    // ToRgb and back.
    return utRGBQuad{uint8_t(qBlue(c)), uint8_t(qGreen(c)), uint8_t(qRed(c)), 0};
}

const char* FormatName(int format)
{
    switch (format) {
    case vcCadBitmapImage::FormatBmp:
        return "BMP";
    case vcCadBitmapImage::FormatGif:
        return "GIF";
    case vcCadBitmapImage::FormatJpg:
        return "JPG";
    case vcCadBitmapImage::FormatPng:
        return "PNG";
    case vcCadBitmapImage::FormatIco:
        return "ICO";
    case vcCadBitmapImage::FormatTif:
        return "TIFF";
    // An unlisted code gives null, which Decode takes as a refusal.
    default:
        return nullptr;
    }
}

} // namespace

vcCadBitmapImage::vcCadBitmapImage(const QImage& image) : m_image(image) {}

bool vcCadBitmapImage::IsIndexed() const
{
    // One-bit images count as indexed too, so being indexed does not mean one byte per pixel. Code
    // that writes through scanLine must test for Format_Indexed8 itself.
    switch (m_image.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return true;
    default:
        return false;
    }
}

bool vcCadBitmapImage::IncreaseBpp8()
{
    if (!IsIndexed())
        return false;
    if (m_image.format() != QImage::Format_Indexed8) {
        // The existing colour table is passed along so that the raised image keeps its own colours
        // instead of getting a generated palette.
        QImage raised = m_image.convertToFormat(QImage::Format_Indexed8, m_image.colorTable());
        if (raised.isNull())
            return false;
        m_image = raised;
    }
    return true;
}

bool vcCadBitmapImage::DecreaseBpp8(const std::vector<utRGBQuad>& palette)
{
    if (m_image.isNull() || palette.empty())
        return false;
    QList<QRgb> table;
    table.reserve(qsizetype(std::min<size_t>(palette.size(), 256)));
    for (size_t i = 0; i < palette.size() && i < 256; ++i)
        table.push_back(ToRgb(palette[i]));
    // The conversion works on opaque colour; an alpha channel is dropped first.
    QImage source = m_image.hasAlphaChannel() ? m_image.convertToFormat(QImage::Format_RGB32) : m_image;
    QImage lowered = source.convertToFormat(QImage::Format_Indexed8, table, Qt::ColorOnly | Qt::DiffuseDither);
    // The member is replaced after this check, so a failed conversion leaves the old picture in
    // place.
    if (lowered.isNull() || lowered.format() != QImage::Format_Indexed8)
        return false;
    m_image = lowered;
    return true;
}

bool vcCadBitmapImage::MakeIndexed8()
{
    if (m_image.isNull())
        return false;
    if (IsIndexed())
        return IncreaseBpp8();
    // The quantizer reads the same opaque pixels that are later dithered, so the palette fits what
    // DecreaseBpp8 will map onto it.
    utCQuantizer quantizer(256, 8);
    const QImage opaque = m_image.hasAlphaChannel() ? m_image.convertToFormat(QImage::Format_RGB32) : m_image;
    if (!utQuantizerProcessImage(quantizer, opaque))
        return false;
    const std::vector<utRGBQuad> palette = quantizer.GetColorTable();
    if (palette.empty())
        return false;
    m_image = opaque;
    return DecreaseBpp8(palette);
}

std::vector<utRGBQuad> vcCadBitmapImage::GetPalette() const
{
    std::vector<utRGBQuad> out;
    const QList<QRgb> table = m_image.colorTable();
    out.reserve(size_t(table.size()));
    for (QRgb c : table)
        out.push_back(ToQuad(c));
    return out;
}

bool vcCadBitmapImage::SetPalette(const utRGBQuad* entries, int n)
{
    if (m_image.format() != QImage::Format_Indexed8 || !entries || n <= 0)
        return false;
    // A pixel is one byte, so entries past 256 could not be reached and are cut off.
    n = std::min(n, 256);
    QList<QRgb> table;
    table.reserve(n);
    for (int i = 0; i < n; ++i)
        table.push_back(ToRgb(entries[i]));
    // Pixels may name any entry of 256: a shorter palette is padded with black.
    const qsizetype needed = std::max<qsizetype>(table.size(), m_image.colorCount());
    // For example, 16 entries given to an image with a table of 256 get 240 black ones added.
    // Without them, pixels with index 16 or more would have no entry.
    while (table.size() < needed)
        table.push_back(qRgb(0, 0, 0));
    m_image.setColorTable(table);
    return true;
}

uint8_t vcCadBitmapImage::GetPixelIndex(int x, int y) const
{
    // Index 0 is also a valid pixel value, so a caller that must tell the two apart has to ask
    // IsInside first.
    if (!IsInside(x, y) || !IsIndexed())
        return 0;
    return uint8_t(m_image.pixelIndex(x, ScanLine(y)));
}

void vcCadBitmapImage::SetPixelIndex(int x, int y, uint8_t index)
{
    if (!IsInside(x, y) || m_image.format() != QImage::Format_Indexed8)
        return;
    // Indexing the scan line by x needs one byte per pixel, which is why one-bit images are turned
    // away above.
    m_image.scanLine(ScanLine(y))[x] = index;
}

utRGBQuad vcCadBitmapImage::GetPixelColor(int x, int y) const
{
    if (!IsInside(x, y))
        return utRGBQuad{0, 0, 0, 0};
    if (IsIndexed()) {
        const int index = int(GetPixelIndex(x, y));
        // A colour table may be shorter than the largest index in use; such a pixel reads as
        // black.
        if (index < m_image.colorCount())
            return ToQuad(m_image.color(index));
        return utRGBQuad{0, 0, 0, 0};
    }
    return ToQuad(m_image.pixel(x, ScanLine(y)));
}

bool vcCadBitmapImage::IsTransparent(int x, int y) const
{
    // A negative index means that the image has no transparent colour.
    if (m_transIndex < 0 || !IsInside(x, y) || !IsIndexed())
        return false;
    return int(GetPixelIndex(x, y)) == m_transIndex;
}

void vcCadBitmapImage::MirrorRows()
{
    if (m_image.format() != QImage::Format_Indexed8)
        return;
    const int w = GetWidth();
    // Just the first w bytes are reversed, since QImage pads scan lines to a multiple of four
    // bytes. A width of 5 has 8 bytes per line, and the 3 padding bytes must stay at the end.
    for (int line = 0; line < GetHeight(); ++line)
        std::reverse(m_image.scanLine(line), m_image.scanLine(line) + w);
}

void vcCadBitmapImage::MirrorColumns()
{
    if (m_image.format() != QImage::Format_Indexed8)
        return;
    const int w = GetWidth();
    for (int top = 0, bottom = GetHeight() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(m_image.scanLine(top), m_image.scanLine(top) + w, m_image.scanLine(bottom));
}

std::unique_ptr<vcCadBitmapImage> vcCadBitmapImage::Rotated(double degrees) const
{
    if (m_image.isNull())
        return nullptr;
    // QImage turns clockwise for a positive angle on screen (y down): negate for an anticlockwise turn.
    QImage turned = m_image.transformed(QTransform().rotate(-degrees), Qt::FastTransformation);
    if (turned.isNull())
        return nullptr;
    auto out = std::make_unique<vcCadBitmapImage>(turned);
    // The constructor takes the pixels alone, so the transparency settings are carried over by
    // hand.
    out->m_transIndex = m_transIndex;
    out->m_transColour = m_transColour;
    return out;
}

bool vcCadBitmapImage::Encode(std::vector<uint8_t>& out, int format) const
{
    // Cleared before any check, so a failed call leaves the buffer empty and not with older bytes.
    out.clear();
    if (m_image.isNull() || format != FormatBmp)
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    // Palette entries are opaque, so the writer keeps 8 bits per pixel with the palette.
    QImage opaque = m_image;
    if (opaque.format() == QImage::Format_Indexed8) {
        QList<QRgb> table = opaque.colorTable();
        for (QRgb& c : table)
            c = qRgb(qRed(c), qGreen(c), qBlue(c));
        // QImage shares its data until it is written to; this call detaches the local copy, and
        // the member keeps its own table.
        opaque.setColorTable(table);
    }
    if (!opaque.save(&buffer, "BMP"))
        return false;
    out.assign(reinterpret_cast<const uint8_t*>(bytes.constData()),
               reinterpret_cast<const uint8_t*>(bytes.constData()) + bytes.size());
    return !out.empty();
}

bool vcCadBitmapImage::Decode(const uint8_t* data, size_t size, int format)
{
    const char* name = FormatName(format);
    // The size is cast to int for loadFromData below, hence the upper limit.
    if (!name || !data || size == 0 || size > size_t(INT32_MAX))
        return false;
    QImage decoded;
    if (!decoded.loadFromData(data, int(size), name) || decoded.isNull())
        return false;
    // The decoded picture may have any depth. It is not brought to 8 bits here; MakeIndexed8 does
    // that.
    m_image = decoded;
    return true;
}
