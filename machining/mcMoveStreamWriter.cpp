/*
 * Packs tool moves into fixed-size binary records and builds whole streams of them. The record
 * writers fill a local struct and copy it to the buffer, or just report its size when the buffer
 * is null, so one builder can both measure and fill. Arc spans go further: the span is flattened
 * first, and an arc record is then followed by the line records that trace it. The stream builder
 * runs the caller's function twice from offset 0 and hands over the buffer only when both runs
 * agree.
 */
#include "machining/mcMoveStreamWriter.h"

#include "geometry/vdArcSpan.h"
#include "machining/mcToolpathPosData.h"
#include "util/utUnits.h"

#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// The length stored must be the size the calling writer returns, since each writer passes one
// constant for both. For an arc it covers the 88 bytes of the arc record alone, not the lines
// after it.
void FillCommon(mcMoveRecord& r, uint32_t type, const mcMovePoint& start, const mcMovePoint& end, int length)
{
    r.m_type = type;
    r.m_startX = start.x;
    r.m_startY = start.y;
    r.m_startZ = start.z;
    r.m_endX = end.x;
    r.m_endY = end.y;
    r.m_endZ = end.z;
    r.m_length = length;
}

// The cast relies on the caller passing a std::vector<gePoint3>, as WriteArcSpanRecords does with
// its scratch array.
bool CollectPoint(const gePoint3& point, int, const vdSpan*, int, void* user)
{
    static_cast<std::vector<gePoint3>*>(user)->push_back(point);
    return true;
}

} // namespace

int mcWriteRotaryMoveRecord(int type, const mcMovePoint& start, const mcMovePoint& end, uint8_t* buffer, int offset)
{
    if (buffer) {
        mcRotaryMoveRecord r;
        FillCommon(r, uint32_t(type), start, end, mcRotaryMoveRecordSize);
        r.m_startA = start.a;
        r.m_endA = end.a;
        // sizeof r bytes are copied but the size constant is returned, so the two must agree or
        // the next record lands at a wrong offset. Copying bytes also means the offset needs no
        // alignment.
        std::memcpy(buffer + offset, &r, sizeof r);
    }
    return mcRotaryMoveRecordSize;
}

int mcWriteBlockRecord(const mcMovePoint& start, const mcMovePoint& end, uint8_t* buffer, int offset)
{
    if (buffer) {
        // The empty braces zero the part of the block that FillCommon does not set.
        mcBlockRecord r{};
        FillCommon(r, MT_BLOCK, start, end, mcBlockRecordSize);
        std::memcpy(buffer + offset, &r, sizeof r);
    }
    return mcBlockRecordSize;
}

int WriteArcRecord(int type, const mcMovePoint& start, const mcMovePoint& end, uint8_t* buffer, int offset,
                   double radius, double bulge, const gePoint3& centre, const gePoint3& mid, double sweepDegrees,
                   int lineCount)
{
    if (buffer) {
        mcArcRecord r;
        FillCommon(r, uint32_t(type), start, end, mcArcRecordSize);
        r.m_radius = radius;
        r.m_bulge = bulge;
        r.m_centreX = float(centre.x);
        r.m_centreY = float(centre.y);
        r.m_centreZ = float(centre.z);
        r.m_midX = float(mid.x);
        r.m_midY = float(mid.y);
        r.m_midZ = float(mid.z);
        r.m_sweep = sweepDegrees;
        r.m_lineCount = lineCount;
        r.m_unused = 0;
        std::memcpy(buffer + offset, &r, sizeof r);
    }
    return mcArcRecordSize;
}

int WriteArcSpanRecords(const vdArcSpan& span, const mcMovePoint& current, const mcMovePoint& end, uint8_t* buffer,
                        int offset, double tolerance, std::vector<gePoint3>& scratch)
{
    const double bulge = span.Bulge();
    double radius = 0.0;
    gePoint3 centre;
    const double sweep = span.CalculateArcAngleInRadians(&radius, &centre);
    const gePoint3 mid = span.ArcMidPoint();
    const gePoint3 chordMid = MidPoint(span.StartPoint3D(), span.EndPoint3D());
    // The distance between the two mid points is the height of the arc over its chord, taken in XY
    // only. A chord of 10 on a radius of 20000 rises about 0.000625, so at a tolerance of 0.001
    // the span becomes one line.
    const double dx = mid.x - chordMid.x;
    const double dy = mid.y - chordMid.y;
    if (std::fabs(bulge) < 1e-6 || std::sqrt(dx * dx + dy * dy) < tolerance)
        return WriteMoveRecord(MT_FEED, current, end, buffer, offset);

    scratch.clear();
    if (!span.Polygonize(CollectPoint, &scratch, false, tolerance))
        return 0;
    const int points = int(scratch.size());
    // Two points are just the chord, which a single feed describes without an arc record.
    if (points < 3)
        return WriteMoveRecord(MT_FEED, current, end, buffer, offset);

    const int n = points - 1;
    const gePoint3 centreAtZ(centre.x, centre.y, double(current.z));
    const gePoint3 midAtZ(mid.x, mid.y, double(current.z));
    // With 5 polygon points n is 4: the arc record takes 88 bytes, the lines start at offset + 88,
    // and the total is 88 + 4 * 32 = 216.
    int bytes = WriteArcRecord(MT_ARC, current, end, buffer, offset, radius, bulge, centreAtZ, midAtZ,
                               sweep * 57.29577951308232, n);
    mcMovePoint from(current.x, current.y, current.z, 0.0f);
    // Starts at 1 because the current point stands in for polygon point 0, which joins the first
    // line to the previous move without a gap.
    for (int i = 1; i <= n; ++i) {
        const mcMovePoint to(float(scratch[size_t(i)].x), float(scratch[size_t(i)].y), current.z, 0.0f);
        bytes += WriteMoveRecord(MT_FEED, from, to, buffer, offset + bytes);
        from = to;
    }
    return bytes;
}

mcLinkMoveSettings mcLinkMoveSettings::FromSetup(const mcToolpathPosData& setup)
{
    return mcLinkMoveSettings(setup.GetSafeZ(), setup.m_homeA, InMM());
}

// The old stream is taken by value, so its buffer is either moved into the result or freed on
// return, also when nothing is kept.
mcBuiltMoveStream mcMoveStreamBuild(const std::function<int(uint8_t* buffer, int offset)>& build,
                                    mcBuiltMoveStream reuse)
{
    mcBuiltMoveStream result;
    const int measured = build(nullptr, 0);
    if (measured <= mcMinimumKeptStreamSize)
        return result;
    std::unique_ptr<uint8_t[]> data;
    int capacity = measured;
    // A larger buffer keeps its own capacity for later rebuilds. With a capacity of 320 and 192
    // bytes measured, 192 are filled, the last 128 are zeroed and the capacity stays 320.
    if (reuse.data && reuse.capacity >= measured) {
        data = std::move(reuse.data);
        capacity = reuse.capacity;
    } else {
        reuse.data.reset(); // before the new buffer: a stream's worth less at a time
        data.reset(new (std::nothrow) uint8_t[size_t(measured)]);
        if (!data)
            return result;
    }
    const int filled = build(data.get(), 0);
    if (filled != measured)
        throw std::logic_error("move stream builder filled " + std::to_string(filled) + " bytes after measuring " +
                               std::to_string(measured));
    std::memset(data.get() + measured, 0, size_t(capacity - measured));
    result.data = std::move(data);
    result.size = measured;
    result.capacity = capacity;
    return result;
}
