#pragma once
// The packed move stream: every toolpath keeps its moves in one contiguous byte buffer of variable-length records
// made of 32-bit words, from a start record to an end record. Coordinates are 32-bit floats in the job's units,
// absolute machine coordinates; the bytes are stored in the machine's little-endian order and written raw into the
// job file.
//
// Every record begins with the same eight words (mcMoveRecord). A record whose type has bit 8 (0x100) set is a
// rotary record and carries the start and end angle A in words 8 and 9 (mcRotaryMoveRecord, 40 bytes). An arc record
// (mcArcRecord, 88 bytes) is followed by its n line records; a block (type 5) takes 64 bytes.
//
// Records are read and rewritten in place through these structures. A buffer must be 8-byte aligned (operator new
// and malloc give that) so that the doubles of arc records are aligned; every record length of a valid stream is a
// multiple of 8.
//
// Streams that come from outside (files, the clipboard) must pass mcValidateMoveStream before they are walked:
// stepping trusts the length words and arc line counts.

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

// The record types. The rotary codes are read only (no builder writes them) and are not the plain codes with bit 8
// added: the plunge is 260 and the end 263.
enum mcMoveType : uint32_t
{
    MT_SEGMENT_START = 0, // point record: a machining segment begins; the tool stands above its first point at safe Z
    MT_SEGMENT_END = 1,   // point record: the segment ends, after its retract to safe Z
    MT_RAPID = 2,
    MT_FEED = 3,     // also every line record that follows an arc record
    MT_ARC = 4,      // mcArcRecord, 88 bytes, followed by its line records
    MT_BLOCK = 5,    // 64-byte block that walks pass over
    MT_UNUSED_6 = 6, // never written; a walk passes over it like a start record
    MT_PLUNGE = 7,
    MT_RETRACT = 8,
    MT_START = 9, // first record of every stream, at the home position
    MT_END = 10,  // last record of every stream, at the home position

    MT_A_SEGMENT_START = 256,
    MT_A_SEGMENT_END = 257,
    MT_A_RAPID = 258,
    MT_A_FEED = 259,
    MT_A_PLUNGE = 260,
    MT_A_RETRACT = 261,
    MT_A_START = 262,
    MT_A_END = 263,
};

// Bit 8 of a type marks a rotary record.
inline constexpr uint32_t mcRotaryTypeBit = 0x100;

// Record sizes in bytes.
inline constexpr int mcMoveRecordSize = 32;
inline constexpr int mcRotaryMoveRecordSize = 40;
inline constexpr int mcBlockRecordSize = 64;
inline constexpr int mcArcRecordSize = 88;
inline constexpr int mcArcLineRecordSize = 32;

// A stream of this many bytes or fewer is never kept: the toolpath then has no stream.
inline constexpr int mcMinimumKeptStreamSize = 9;

// Whether a type is one of the codes this program knows (0-10, 256-263).
constexpr bool mcIsKnownMoveType(uint32_t type)
{
    return type <= MT_END || (type >= MT_A_SEGMENT_START && type <= MT_A_END);
}
constexpr bool mcIsRotaryMoveType(uint32_t type)
{
    return (type & mcRotaryTypeBit) != 0;
}
// A stream ends at the first record of type 10 or 263.
constexpr bool mcIsEndMoveType(uint32_t type)
{
    return type == MT_END || type == MT_A_END;
}

// A tool position of the builders and walkers: x, y, z and the rotary angle a in degrees (0 without one).
struct mcMovePoint
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float a = 0.0f;

    constexpr mcMovePoint() = default;
    constexpr mcMovePoint(float px, float py, float pz, float pa = 0.0f) : x(px), y(py), z(pz), a(pa) {}

    // All four coordinates FLT_MAX: the position of a walk that has not moved yet.
    static constexpr mcMovePoint Unset() { return mcMovePoint(FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX); }
    constexpr bool IsUnset() const { return x == FLT_MAX; }
    // The distance in x, y and z (in double precision).
    double Distance3(const mcMovePoint& o) const;

    constexpr bool operator==(const mcMovePoint& o) const { return x == o.x && y == o.y && z == o.z && a == o.a; }
    constexpr bool operator!=(const mcMovePoint& o) const { return !(*this == o); }
};

struct mcArcRecord;

// The eight words every record begins with.
struct mcMoveRecord
{
    uint32_t m_type; // word 0: mcMoveType; bit 8 marks a rotary record
    float m_startX;  // words 1-3: start point
    float m_startY;
    float m_startZ;
    float m_endX; // words 4-6: end point
    float m_endY;
    float m_endZ;
    int32_t m_length; // word 7: byte length of this record (32; 40 rotary; 64 block; 88 arc, without its lines)

    bool IsRotary() const { return mcIsRotaryMoveType(m_type); }
    bool IsEnd() const { return mcIsEndMoveType(m_type); }
    bool IsArc() const { return m_type == MT_ARC; }
    bool IsBlock() const { return m_type == MT_BLOCK; }

    // The bytes from this record to the one after it: 88 + 32 n for an arc record (over the arc and its lines),
    // else the length word.
    inline int StepLength() const;

    // The record after this one, or null when that record is an end record (10 or 263). Without keepArcs an arc
    // record reached is passed over onto its first line record (the walk sees the arc as n feeds); without
    // keepBlocks a block reached is passed over. Passing over is repeated while the record reached is again one
    // to pass over (an arc without lines, a block after a block), so a walk never sees a record it did not ask for.
    inline const mcMoveRecord* Next(bool keepArcs, bool keepBlocks) const;
    inline mcMoveRecord* Next(bool keepArcs, bool keepBlocks);

    // Start and end with A from words 8 and 9 for a rotary record, else A = 0.
    inline mcMovePoint GetStart() const;
    inline mcMovePoint GetEnd() const;
    // x, y, z of start or end; A too when the record is rotary.
    void SetStart(const mcMovePoint& p);
    void SetEnd(const mcMovePoint& p);

    // The arc fields of an arc record; null for any other type.
    const mcArcRecord* AsArc() const;
    mcArcRecord* AsArc();
};
static_assert(sizeof(mcMoveRecord) == mcMoveRecordSize);

// A rotary record: the common words plus the start and end angle in degrees.
struct mcRotaryMoveRecord : mcMoveRecord
{
    float m_startA; // word 8
    float m_endA;   // word 9
};
static_assert(sizeof(mcRotaryMoveRecord) == mcRotaryMoveRecordSize);

// An arc record (type 4, length word 88), followed by its m_lineCount line records (type MT_FEED, 32 bytes each):
// the arc's polygon, the first line starting at the arc's start, each ending at the next polygon point, all at the
// start z.
struct mcArcRecord : mcMoveRecord
{
    double m_radius; // words 8-9
    double m_bulge;  // words 10-11: sagitta / half chord; negative means clockwise
    float m_centreX; // words 12-14: centre (z = start z)
    float m_centreY;
    float m_centreZ;
    float m_midX; // words 15-17: the point half way along the arc (z = start z)
    float m_midY;
    float m_midZ;
    double m_sweep;      // words 18-19: swept angle in degrees
    int32_t m_lineCount; // word 20: n
    int32_t m_unused;    // word 21: 0

    bool IsClockwise() const { return m_bulge < 0.0; }
    // Line record i (0 .. n-1) behind the arc record.
    const mcMoveRecord* Line(int i) const;
    mcMoveRecord* Line(int i);
};
static_assert(sizeof(mcArcRecord) == mcArcRecordSize);
// The word offsets of the fields are checked by the tests on written bytes.

// A block (type 5): the common words and 32 bytes whose meaning belongs to its producer.
struct mcBlockRecord : mcMoveRecord
{
    uint32_t m_data[8];
};
static_assert(sizeof(mcBlockRecord) == mcBlockRecordSize);

// The accessors every walk calls once or more per record, defined here so that the walks inline them.
namespace mcMoveRecordDetail {
template <class R> R* Advance(R* record, std::ptrdiff_t bytes)
{
    using Byte = std::conditional_t<std::is_const_v<R>, const uint8_t, uint8_t>;
    return reinterpret_cast<R*>(reinterpret_cast<Byte*>(record) + bytes);
}
template <class R> R* NextRecord(R* record, bool keepArcs, bool keepBlocks)
{
    R* next = Advance(record, record->StepLength());
    for (;;) {
        if (!keepArcs && next->IsArc())
            next = Advance(next, mcArcRecordSize);
        else if (!keepBlocks && next->IsBlock())
            next = Advance(next, mcBlockRecordSize);
        else
            break;
    }
    return next->IsEnd() ? nullptr : next;
}
} // namespace mcMoveRecordDetail

int mcMoveRecord::StepLength() const
{
    if (m_type == MT_ARC)
        return mcArcRecordSize + mcArcLineRecordSize * static_cast<const mcArcRecord*>(this)->m_lineCount;
    return m_length;
}

const mcMoveRecord* mcMoveRecord::Next(bool keepArcs, bool keepBlocks) const
{
    return mcMoveRecordDetail::NextRecord(this, keepArcs, keepBlocks);
}

mcMoveRecord* mcMoveRecord::Next(bool keepArcs, bool keepBlocks)
{
    return mcMoveRecordDetail::NextRecord(this, keepArcs, keepBlocks);
}

mcMovePoint mcMoveRecord::GetStart() const
{
    const float a = IsRotary() ? static_cast<const mcRotaryMoveRecord*>(this)->m_startA : 0.0f;
    return mcMovePoint(m_startX, m_startY, m_startZ, a);
}

mcMovePoint mcMoveRecord::GetEnd() const
{
    const float a = IsRotary() ? static_cast<const mcRotaryMoveRecord*>(this)->m_endA : 0.0f;
    return mcMovePoint(m_endX, m_endY, m_endZ, a);
}

// The record at a byte offset of a stream buffer (no check).
inline const mcMoveRecord* mcMoveRecordAt(const uint8_t* stream, std::ptrdiff_t offset)
{
    return reinterpret_cast<const mcMoveRecord*>(stream + offset);
}
inline mcMoveRecord* mcMoveRecordAt(uint8_t* stream, std::ptrdiff_t offset)
{
    return reinterpret_cast<mcMoveRecord*>(stream + offset);
}
// The first record of a stream (the start record), or null without a stream.
inline const mcMoveRecord* mcFirstMoveRecord(const uint8_t* stream)
{
    return stream ? mcMoveRecordAt(stream, 0) : nullptr;
}
inline mcMoveRecord* mcFirstMoveRecord(uint8_t* stream)
{
    return stream ? mcMoveRecordAt(stream, 0) : nullptr;
}

// The name of a record type as stream dumps show it ("START", "RAPID", "A_PLUNGE", ...); "TYPE_<n>" for an
// unknown code.
std::string mcMoveTypeName(uint32_t type);

// What the validation of a stream found.
struct mcMoveStreamInfo
{
    int recordCount = 0;   // records up to and including the end record (arc lines counted as records)
    int64_t endOffset = 0; // byte offset just past the end record (or past the last record without one)
    bool hasEnd = false;   // an end record was found
};

// Checks a stream that comes from outside before anything walks it:
// - more than 9 bytes, an 8-byte aligned buffer;
// - with requireStart, the first record is a start record (9 or 262);
// - every record lies inside the buffer and its length word fits its type: 32 for the plain types, 40 for the
//   rotary codes, 64 for a block, 88 for an arc whose n (at least 1) line records are present, each of type 3
//   and length 32;
// - no unknown type code;
// - with requireEnd, an end record (10 or 263) is present; without it the records must fill the buffer exactly
//   (the older streams that are converted before they are kept have no end record).
// Bytes after the end record are not looked at. Returns false with a text naming the fault and its byte offset.
bool mcValidateMoveStream(const uint8_t* stream, int64_t size, std::string* error = nullptr,
                          mcMoveStreamInfo* info = nullptr, bool requireStart = true, bool requireEnd = true);

// Whether a walk checks the stream it is given (mcValidateMoveStream), or trusts one that has passed that check
// already: a toolpath's stream is checked once, when it is set or read (mcToolpath::IsMoveStreamChecked).
enum class mcStreamCheck
{
    kCheck,
    kAlreadyChecked,
};

// mcValidateMoveStream that throws an fwArchiveException with the text "<where> - invalid move stream: <fault>"
// (where is, for example, "mcToolpath::Serialize").
void mcCheckMoveStream(const uint8_t* stream, int64_t size, const char* where, bool requireStart = true,
                       bool requireEnd = true);
