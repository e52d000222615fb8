#pragma once
// Fuzz input for the readers of compound files: input that begins with the compound-file signature is the whole
// file; any other input is cut into the streams of a table (each a uint16 length and its bytes, in the table's
// order), which are put into a compound file of the table's storages ("A/B" a storage in a storage, "" the root),
// so that the readers behind the container get the bytes.

#include "util/utOleStreamFile.h"
#include "util/utSSFile.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

struct FuzzStreamName
{
    const char* storage;
    const char* stream;
};

inline bool FuzzWriteSplitFile(const QString& path, const std::vector<FuzzStreamName>& streams, const uint8_t* data,
                               size_t size)
{
    utSSFile file;
    if (!file.Create(path, STGM_CREATE | STGM_READWRITE))
        return false;
    size_t at = 0;
    // The storage path of the table's entries: "" for the root, "A/B" for a storage B in a storage A.
    QStringList current;
    for (const FuzzStreamName& s : streams) {
        if (at + 2 > size)
            break;
        size_t n = size_t(data[at]) | size_t(data[at + 1]) << 8;
        at += 2;
        n = std::min(n, size - at);
        const QStringList wanted = QString::fromLatin1(s.storage).split(u'/', Qt::SkipEmptyParts);
        qsizetype common = 0;
        while (common < current.size() && common < wanted.size() && current[common] == wanted[common])
            ++common;
        for (qsizetype i = current.size(); i > common; --i)
            file.CloseStorage();
        for (qsizetype i = common; i < wanted.size(); ++i)
            if (!file.CreateStorage(wanted[i], true, STGM_READWRITE) && !file.OpenStorage(wanted[i], STGM_READWRITE))
                return false;
        current = wanted;
        utOleStreamFile stream;
        if (!file.CreateStream(QLatin1String(s.stream), stream, STGM_READWRITE))
            return false;
        if (n)
            stream.Write(data + at, n);
        stream.Close();
        at += n;
    }
    return file.Close();
}

// Writes the input to `path` as the whole file or split into the streams; false when nothing could be written.
inline bool FuzzWriteCompoundInput(const QString& path, const std::vector<FuzzStreamName>& streams, const uint8_t* data,
                                   size_t size)
{
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        return f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
    }
    return FuzzWriteSplitFile(path, streams, data, size);
}
