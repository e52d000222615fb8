#pragma once
// Narrow text from files: UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252 (the code page
// of the files written on the platform that created them).

#include <QByteArray>
#include <QString>

QString fwDecodeNarrowText(const char* data, qsizetype n);
inline QString fwDecodeNarrowText(const QByteArray& bytes)
{
    return fwDecodeNarrowText(bytes.constData(), bytes.size());
}
// Windows-1252 alone (every byte maps to one character).
QString fwDecodeWindows1252(const char* data, qsizetype n);
