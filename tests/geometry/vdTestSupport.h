#pragma once
// Helpers of the span and contour tests: archives in memory, hand-made record bytes and small contours.

#include "geometry/vdContour.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vdtest {

using Bytes = std::vector<uint8_t>;

// The bytes of one object written through the archive's object writing.
inline Bytes StoreObject(const fwObject* obj)
{
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        ar.WriteObject(obj);
        ar.Close();
    }
    return file.TakeData();
}

// Reads one object of class T (or derived) from the bytes; the caller owns it.
template <class T> std::unique_ptr<T> LoadObject(const Bytes& bytes)
{
    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    return std::unique_ptr<T>(ar.ReadObjectOf<T>());
}

// Builds record bytes by hand: little-endian numbers and the archive's new-class tag.
class RecordBuilder
{
public:
    RecordBuilder& NewClass(const char* name, uint16_t schema = 1)
    {
        Word(0xFFFF);
        Word(schema);
        Word(uint16_t(std::strlen(name)));
        bytes.insert(bytes.end(), name, name + std::strlen(name));
        return *this;
    }
    RecordBuilder& ClassRef(uint16_t index) { return Word(uint16_t(0x8000 | index)); }
    RecordBuilder& Word(uint16_t v) { return Raw(&v, 2); }
    RecordBuilder& Int(int32_t v) { return Raw(&v, 4); }
    RecordBuilder& Byte(uint8_t v) { return Raw(&v, 1); }
    RecordBuilder& Double(double v) { return Raw(&v, 8); }
    RecordBuilder& Point(double x, double y, double z) { return Double(x).Double(y).Double(z); }
    // The vdSpan part: version, whole type integer, start, end.
    RecordBuilder& SpanPart(int32_t version, int32_t type, double x0, double y0, double x1, double y1)
    {
        return Int(version).Int(type).Point(x0, y0, 0.0).Point(x1, y1, 0.0);
    }
    RecordBuilder& Raw(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
        return *this;
    }

    Bytes bytes;
};

inline void Append(Bytes& to, const Bytes& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// A closed polygon through the points (a line back to the first point is added).
inline std::unique_ptr<vdContour> Polygon(std::initializer_list<gePoint2> points, double tol = 0.001)
{
    auto c = std::make_unique<vdContour>(-1, tol);
    bool first = true;
    for (const gePoint2& p : points) {
        if (first)
            c->AppendPoint(gePoint3(p, 0.0));
        else
            c->LineTo(gePoint3(p, 0.0));
        first = false;
    }
    c->LineTo(c->StartPoint3D());
    return c;
}

// An open polyline through the points.
inline std::unique_ptr<vdContour> Polyline(std::initializer_list<gePoint2> points, double tol = 0.001)
{
    auto c = std::make_unique<vdContour>(-1, tol);
    bool first = true;
    for (const gePoint2& p : points) {
        if (first)
            c->AppendPoint(gePoint3(p, 0.0));
        else
            c->LineTo(gePoint3(p, 0.0));
        first = false;
    }
    return c;
}

} // namespace vdtest
