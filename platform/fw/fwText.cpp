/*
 * Turns narrow bytes into a QString by trying the strictest reading first: plain ASCII, then
 * UTF-8, then Windows-1252, which accepts every byte and so ends the chain.
 */
#include "platform/fw/fwText.h"

#include <QStringDecoder>

namespace {
// The characters of bytes 0x80..0x9F in Windows-1252; the five unassigned bytes keep their C1 code.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

QString fwDecodeWindows1252(const char* data, qsizetype n)
{
    QString out(n, Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        // Only 0x80 to 0x9F differ from Latin-1: 0x80 becomes U+20AC through the table, while 0xE9
        // stays U+00E9.
        dst[i] = (c >= 0x80 && c < 0xA0) ? QChar(kCp1252High[c - 0x80]) : QChar(char16_t(c));
    }
    return out;
}

QString fwDecodeNarrowText(const char* data, qsizetype n)
{
    bool ascii = true;
    for (qsizetype i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(data, n);
    // Stateless makes a sequence cut off at the end an error instead of a wait for more input, so
    // a final lone 0xE9 falls through to Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(data, n));
    if (!utf8.hasError())
        return text;
    return fwDecodeWindows1252(data, n);
}
