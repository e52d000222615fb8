#pragma once
// Archive bytes assembled by hand, for the fixtures of the drawing model's records: little-endian numbers, raw
// UUIDs in GUID order, wide texts, and object references with their class records.

#include "platform/fw/fwGuid.h"
#include "util/utUuid.h"

#include <QString>
#include <QStringList>

#include <ostream>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

class vcDrawingBytes
{
public:
    std::vector<uint8_t> bytes;

    vcDrawingBytes& U8(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    vcDrawingBytes& U16(uint16_t v) { return Raw(&v, 2); }
    vcDrawingBytes& I32(int32_t v) { return Raw(&v, 4); }
    vcDrawingBytes& U32(uint32_t v) { return Raw(&v, 4); }
    vcDrawingBytes& F64(double v) { return Raw(&v, 8); }
    // The 16 bytes as written, e.g. "43726685021385 4AB3ACC7BF39B332EC" (spaces ignored).
    vcDrawingBytes& Hex(const char* text)
    {
        for (const char* p = text; *p;) {
            if (*p == ' ') {
                ++p;
                continue;
            }
            const char hex[3] = {p[0], p[1], 0};
            bytes.push_back(uint8_t(std::strtoul(hex, nullptr, 16)));
            p += 2;
        }
        return *this;
    }
    vcDrawingBytes& Id(const UUID& id) { return Raw(&id, 16); }
    // 0xFF, 0xFFFE, a one-byte length (texts below 255 units), then the UTF-16 units.
    vcDrawingBytes& Text(const QString& text)
    {
        U8(0xFF).U16(0xFFFE).U8(uint8_t(text.size()));
        for (QChar c : text)
            U16(c.unicode());
        return *this;
    }
    // A class record not yet written: 0xFFFF, schema 1, the name length and the name.
    vcDrawingBytes& NewClass(const char* name)
    {
        U16(0xFFFF).U16(1).U16(uint16_t(std::strlen(name)));
        return Raw(name, std::strlen(name));
    }
    // A class written before as number n.
    vcDrawingBytes& OldClass(uint16_t n) { return U16(uint16_t(0x8000 | n)); }
    vcDrawingBytes& Null() { return U16(0); }
    vcDrawingBytes& Append(const vcDrawingBytes& other)
    {
        bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
        return *this;
    }
    // The nine doubles of a translation matrix, row by row.
    vcDrawingBytes& Translation(double tx, double ty)
    {
        return F64(1).F64(0).F64(tx).F64(0).F64(1).F64(ty).F64(0).F64(0).F64(1);
    }

private:
    vcDrawingBytes& Raw(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
        return *this;
    }
};

// A UUID from its 36-character text (GUID rules: the first three groups are little-endian numbers).
inline UUID vcTestId(const char* text)
{
    UUID id{};
    utUuidFromString(text, &id);
    return id;
}

// Readable test failures for texts and lists of texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << "{";
    for (const QString& text : list)
        *os << "\n  \"" << text.toStdString() << '"';
    *os << " }";
}
