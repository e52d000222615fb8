#pragma once
// The writers of the packed move stream, shared by every builder (contour group, drilling, profile, composite
// linking).
//
// Streams are built in two runs of the same code: first with a null buffer, summing the sizes the writers return;
// then, when the sum is greater than 9, into a buffer of exactly that many bytes. Each writer takes the buffer and
// a byte offset, writes only when the buffer is not null, and always returns the bytes its records take (the link
// move writers return the new offset instead). Builders must therefore be deterministic: the filling run writes
// exactly the bytes the measuring run counted. mcMoveStreamBuild runs a builder both ways and checks that.

#include "machining/mcMoveRecord.h"

#include "geometry/gePoint3.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class vdArcSpan;
class mcToolpathPosData;

// A 32-byte record: x, y, z of start and end, length word 32; returns 32. A rotary type (bit 8 set) is written as
// the 40-byte rotary record (mcWriteRotaryMoveRecord) and returns 40, so that no writer makes a malformed record.
// (Defined below: every builder calls it once per move.)
inline int WriteMoveRecord(int type, const mcMovePoint& start, const mcMovePoint& end, uint8_t* buffer, int offset);
// A 32-byte record whose start and end are the point (40 bytes for a rotary type, with A); returns its size.
inline int WritePointRecord(int type, const mcMovePoint& point, uint8_t* buffer, int offset)
{
    return WriteMoveRecord(type, point, point, buffer, offset);
}
// An 88-byte arc record; the double points are stored as floats; returns 88. The caller writes the lineCount line
// records that must follow.
int WriteArcRecord(int type, const mcMovePoint& start, const mcMovePoint& end, uint8_t* buffer, int offset,
                   double radius, double bulge, const gePoint3& centre, const gePoint3& mid, double sweepDegrees,
                   int lineCount);
// One arc span of a contour from `current` to `end`:
// - a bulge below 1e-6 in size, or a chord mid point within the tolerance of the arc's mid point: one MT_FEED;
// - else the span is polygonised at the tolerance into the scratch array (emptied first); a failure writes nothing
//   and returns 0; fewer than 3 points give one MT_FEED;
// - else an arc record (radius, bulge, centre and mid point at the current z, sweep in degrees, n = points - 1)
//   and n MT_FEED lines from the current point through polygon points 1 .. n, all at the current z.
// Returns the bytes written. The caller then sets the current point to the span's end.
int WriteArcSpanRecords(const vdArcSpan& span, const mcMovePoint& current, const mcMovePoint& end, uint8_t* buffer,
                        int offset, double tolerance, std::vector<gePoint3>& scratch);

// Records that no builder of this program writes, for fixtures and tools that must make them: a 40-byte rotary
// record (A in words 8 and 9) and a 64-byte block (its 32 data bytes zero).
int mcWriteRotaryMoveRecord(int type, const mcMovePoint& start, const mcMovePoint& end, uint8_t* buffer, int offset);
int mcWriteBlockRecord(const mcMovePoint& start, const mcMovePoint& end, uint8_t* buffer, int offset);

int WriteMoveRecord(int type, const mcMovePoint& start, const mcMovePoint& end, uint8_t* buffer, int offset)
{
    if (mcIsRotaryMoveType(uint32_t(type)))
        return mcWriteRotaryMoveRecord(type, start, end, buffer, offset);
    if (buffer) {
        // Word by word: a record gathered first and copied whole makes the processor wait for the points' stores.
        uint8_t* r = buffer + offset;
        const uint32_t words[2] = {uint32_t(type), uint32_t(mcMoveRecordSize)};
        std::memcpy(r, &words[0], 4);
        std::memcpy(r + 4, &start.x, 4);
        std::memcpy(r + 8, &start.y, 4);
        std::memcpy(r + 12, &start.z, 4);
        std::memcpy(r + 16, &end.x, 4);
        std::memcpy(r + 20, &end.y, 4);
        std::memcpy(r + 24, &end.z, 4);
        std::memcpy(r + 28, &words[1], 4);
    }
    return mcMoveRecordSize;
}

// What the link moves need of the toolpath: the safe Z (absolute), the home A and the XY tolerance (0.001 in
// millimetre jobs, 0.000039370078740000005 in inch jobs).
struct mcLinkMoveSettings
{
    double safeZ = 0.0;
    float homeA = 0.0f;
    double tolerance = 0.001;

    static constexpr double kToleranceMM = 0.001;
    static constexpr double kToleranceInch = 0.000039370078740000005;

    mcLinkMoveSettings() = default;
    mcLinkMoveSettings(double safe, float a, bool jobInMM)
        : safeZ(safe), homeA(a), tolerance(jobInMM ? kToleranceMM : kToleranceInch)
    {
    }
    // The setup's safe Z (through the job's material block), its home A, and the job's units (InMM).
    static mcLinkMoveSettings FromSetup(const mcToolpathPosData& setup);
};

// The link moves from the current position to a target over the safe height (mcToolpath::WriteMoveTo delegates
// here):
// 1. tool down (safe Z above the current z): when current and target coincide in XY within the tolerance and
//    their A differ by at most 0.001, write nothing for a Z difference within the tolerance, else one MT_PLUNGE
//    from current to target (also upwards) and stop; otherwise retract first (mcWriteRetract);
// 2. an MT_RAPID to (target x, target y, safe Z) unless the current point is there already (squared distance
//    above 1e-11); the current point becomes that point with the home A;
// 3. an MT_PLUNGE to the target when the z differ by more than 0.00001.
// Updates `current`; returns the new offset.
inline int mcWriteMoveTo(mcMovePoint& current, const mcMovePoint& target, uint8_t* buffer, int offset,
                         const mcLinkMoveSettings& settings);
// An MT_RETRACT straight up (or down) to the safe Z when the squared z difference exceeds 1e-11; the current point
// takes that z. Returns the new offset.
inline int mcWriteRetract(mcMovePoint& current, uint8_t* buffer, int offset, const mcLinkMoveSettings& settings);

// The squared distance of two points in x, y and z (in double precision).
inline double mcMoveDistanceSq(const mcMovePoint& a, const mcMovePoint& b)
{
    const double dx = double(a.x) - double(b.x);
    const double dy = double(a.y) - double(b.y);
    const double dz = double(a.z) - double(b.z);
    return dx * dx + dy * dy + dz * dz;
}

// (The link moves are defined here: builders call them once or more per segment.)
int mcWriteRetract(mcMovePoint& current, uint8_t* buffer, int offset, const mcLinkMoveSettings& settings)
{
    const double dz = double(current.z) - settings.safeZ;
    if (dz * dz > 1e-11) {
        mcMovePoint up = current;
        up.z = float(settings.safeZ);
        offset += WriteMoveRecord(MT_RETRACT, current, up, buffer, offset);
        current.z = up.z;
    }
    return offset;
}

int mcWriteMoveTo(mcMovePoint& current, const mcMovePoint& target, uint8_t* buffer, int offset,
                  const mcLinkMoveSettings& settings)
{
    const double tol = settings.tolerance;
    if (settings.safeZ > double(current.z)) {
        const double dx = double(current.x) - double(target.x);
        const double dy = double(current.y) - double(target.y);
        const bool sameXY = dx * dx + dy * dy < tol * tol;
        if (sameXY && std::fabs(double(current.a) - double(target.a)) <= 0.001) {
            if (std::fabs(double(current.z) - double(target.z)) <= tol)
                return offset;
            offset += WriteMoveRecord(MT_PLUNGE, current, target, buffer, offset);
            current = target;
            return offset;
        }
        offset = mcWriteRetract(current, buffer, offset, settings);
    }
    const mcMovePoint via(target.x, target.y, float(settings.safeZ), settings.homeA);
    if (mcMoveDistanceSq(current, via) > 1e-11) {
        offset += WriteMoveRecord(MT_RAPID, current, via, buffer, offset);
        current = via;
    }
    if (std::fabs(double(current.z) - double(target.z)) > 0.00001) {
        offset += WriteMoveRecord(MT_PLUNGE, current, target, buffer, offset);
        current = target;
    }
    return offset;
}

// A stream built by the two-pass rule: the buffer (null when no stream is kept), its size, and the bytes the
// buffer holds (at least the size; more when a larger buffer was reused).
struct mcBuiltMoveStream
{
    std::unique_ptr<uint8_t[]> data;
    int size = 0;
    int capacity = 0;
};

// Runs `build` (buffer, offset) -> end offset twice: measuring with a null buffer, then, when the size is above
// 9, filling a buffer of that size. The buffer of `reuse` is filled again when it holds enough bytes (a stream
// rebuilt with as many moves or fewer), else a new one is allocated; either way the bytes past the stream are
// zero, and the builder writes every byte of its records. A filling run that ends at another offset than the
// measuring run throws std::logic_error: the builder is not deterministic. A size of 9 or less, or an allocation
// that fails, gives no stream.
mcBuiltMoveStream mcMoveStreamBuild(const std::function<int(uint8_t* buffer, int offset)>& build,
                                    mcBuiltMoveStream reuse = {});
