/*
 * Finds the pixels per inch that a PNG, JPEG, TIFF or BMP states about itself by walking the raw
 * bytes, without decoding the picture. KorvaneReadImageResolution picks a parser by the leading
 * signature; the parser locates its density fields, converts them to inches and hands both numbers
 * to Give, which alone writes the results. The integer reads in Bytes do no bounds check, so a
 * parser relies on Has, or on the signature already matched, before it reads.
 */
#include "app/KorvaneImageResolution.h"

#include <cmath>
#include <cstdint>

namespace {

// A density per metre is divided by this, about 39.37: a PNG's 11811 per metre comes out at about
// 300 per inch.
constexpr double kInchesPerMetre = 1.0 / 0.0254;
constexpr double kCentimetresPerInch = 2.54;

// Holds a reference to the caller's array, not a copy, so an instance must not outlive that array.
class Bytes
{
public:
    explicit Bytes(const QByteArray& data) : m_data(data) {}
    qsizetype Size() const { return m_data.size(); }
    // Subtracting count from the size, rather than adding it to the offset, keeps a large offset
    // from overflowing. With 10 bytes, Has(6, 4) holds and Has(7, 4) does not, as 7 is above 10 -
    // 4.
    bool Has(qsizetype at, qsizetype count) const { return at >= 0 && count >= 0 && at <= Size() - count; }
    uint8_t U8(qsizetype at) const { return uint8_t(m_data[at]); }
    uint32_t Be16(qsizetype at) const { return uint32_t(U8(at)) << 8 | U8(at + 1); }
    uint32_t Be32(qsizetype at) const { return Be16(at) << 16 | Be16(at + 2); }
    uint32_t Le16(qsizetype at) const { return uint32_t(U8(at + 1)) << 8 | U8(at); }
    uint32_t Le32(qsizetype at) const { return Le16(at + 2) << 16 | Le16(at); }
    bool StartsWith(const char* magic, qsizetype count) const
    {
        return Has(0, count) && m_data.left(count) == QByteArray(magic, count);
    }

private:
    const QByteArray& m_data;
};

// Leaves the outputs untouched unless both values are finite and above zero, so the parsers need
// no test of their own for a zero density.
bool Give(double x, double y, double* xPerInch, double* yPerInch)
{
    if (!std::isfinite(x) || !std::isfinite(y) || x <= 0.0 || y <= 0.0)
        return false;
    *xPerInch = x;
    *yPerInch = y;
    return true;
}

bool Png(const Bytes& b, double* x, double* y)
{
    // Chunks after the signature: length, type, data, CRC; pHYs comes before the image data.
    qsizetype at = 8;
    while (b.Has(at, 8)) {
        const qsizetype length = qsizetype(b.Be32(at));
        const uint32_t type = b.Be32(at + 4);
        if (type == 0x70485973 /* pHYs */) {
            if (length != 9 || !b.Has(at + 8, 9))
                return false;
            // Unit 1 is the metre; unit 0 states only the aspect ratio.
            if (b.U8(at + 16) != 1)
                return false;
            return Give(b.Be32(at + 8) / kInchesPerMetre, b.Be32(at + 12) / kInchesPerMetre, x, y);
        }
        if (type == 0x49444154 /* IDAT */ || type == 0x49454E44 /* IEND */ || length < 0 || length > b.Size())
            return false;
        // The 12 are the length, type and CRC fields of 4 bytes each, which the stored length
        // leaves out.
        at += 12 + length;
    }
    return false;
}

bool Jpeg(const Bytes& b, double* x, double* y)
{
    // Markers from the start of the image up to the start of the scan; JFIF's APP0 holds the density.
    qsizetype at = 2;
    while (b.Has(at, 4)) {
        if (b.U8(at) != 0xFF)
            return false;
        const uint8_t marker = b.U8(at + 1);
        if (marker == 0xDA || marker == 0xD9)
            return false;
        const qsizetype length = qsizetype(b.Be16(at + 2));
        // A segment's length counts its own two bytes, so less than 2 is malformed, and the step
        // to the next marker adds just the 2 marker bytes.
        if (length < 2 || !b.Has(at + 2, length))
            return false;
        // A length of 14 covers at + 2 to at + 15, which is exactly up to the last density byte
        // read below. An APP0 that is not JFIF is stepped over like any other segment.
        if (marker == 0xE0 && length >= 14 && b.Has(at + 4, 5) && b.Be32(at + 4) == 0x4A464946 /* JFIF */ &&
            b.U8(at + 8) == 0) {
            const uint8_t units = b.U8(at + 11);
            const double dx = b.Be16(at + 12);
            const double dy = b.Be16(at + 14);
            if (units == 1)
                return Give(dx, dy, x, y);
            if (units == 2)
                return Give(dx * kCentimetresPerInch, dy * kCentimetresPerInch, x, y);
            return false;
        }
        at += 2 + length;
    }
    return false;
}

bool Tiff(const Bytes& b, double* x, double* y)
{
    const bool little = b.U8(0) == 'I';
    auto u16 = [&](qsizetype at) { return little ? b.Le16(at) : b.Be16(at); };
    auto u32 = [&](qsizetype at) { return little ? b.Le32(at) : b.Be32(at); };
    if (!b.Has(0, 8) || u16(2) != 42)
        return false;
    const qsizetype ifd = qsizetype(u32(4));
    if (!b.Has(ifd, 2))
        return false;
    const qsizetype count = qsizetype(u16(ifd));
    double rx = 0.0;
    double ry = 0.0;
    uint32_t unit = 2; // inches unless the file says otherwise
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype entry = ifd + 2 + 12 * i;
        if (!b.Has(entry, 12))
            return false;
        const uint32_t tag = u16(entry);
        const uint32_t type = u16(entry + 2);
        if ((tag == 282 || tag == 283) && type == 5 /* RATIONAL */) {
            // A RATIONAL takes 8 bytes, so the entry's 4-byte value field holds an offset to it;
            // 3000000 over 10000 gives 300.
            const qsizetype value = qsizetype(u32(entry + 8));
            if (!b.Has(value, 8) || u32(value + 4) == 0)
                return false;
            (tag == 282 ? rx : ry) = double(u32(value)) / double(u32(value + 4));
        } else if (tag == 296 && type == 3 /* SHORT */) {
            unit = u16(entry + 8);
        }
    }
    // A tag that was absent leaves rx or ry at 0.0, which Give refuses.
    if (unit == 3)
        return Give(rx * kCentimetresPerInch, ry * kCentimetresPerInch, x, y);
    if (unit == 2)
        return Give(rx, ry, x, y);
    return false;
}

bool Bmp(const Bytes& b, double* x, double* y)
{
    // The file header (14 bytes), then an information header of at least 40 bytes with the pixels per metre.
    if (!b.Has(0, 14 + 40) || b.Le32(14) < 40)
        return false;
    // The fields are signed: the cast makes a negative density arrive as negative, to be refused,
    // instead of as a huge positive one.
    const double px = double(int32_t(b.Le32(14 + 24)));
    const double py = double(int32_t(b.Le32(14 + 28)));
    return Give(px / kInchesPerMetre, py / kInchesPerMetre, x, y);
}

} // namespace

bool KorvaneReadImageResolution(const QByteArray& file, double* xPerInch, double* yPerInch)
{
    const Bytes b(file);
    if (b.StartsWith("\x89PNG\r\n\x1a\n", 8))
        return Png(b, xPerInch, yPerInch);
    if (b.StartsWith("\xFF\xD8", 2))
        return Jpeg(b, xPerInch, yPerInch);
    if (b.StartsWith("II*\0", 4) || b.StartsWith("MM\0*", 4))
        return Tiff(b, xPerInch, yPerInch);
    if (b.StartsWith("BM", 2))
        return Bmp(b, xPerInch, yPerInch);
    return false;
}
