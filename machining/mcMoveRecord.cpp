/*
 * Checks a packed move stream before anything walks it and supplies the out-of-line accessors of
 * its records. Validation runs in two tiers: after the first record, a fast loop passes over runs
 * of plain 32-byte records, and whatever stops it goes to the general check, which either accepts
 * the record and resumes the loop or reports the fault. Inside the general check the order
 * matters, because each test makes the next read possible: room for the common words, known type,
 * length word, room for the whole record, then coordinates and arc lines. The throwing variant
 * wraps the same check.
 */
#include "machining/mcMoveRecord.h"

#include "platform/fw/fwException.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The length word a record of the type must carry.
int ExpectedLength(uint32_t type)
{
    // Tests only bit 8, so an unknown code such as 300 would also get 40 here. The validator
    // rejects unknown types before it asks.
    if (mcIsRotaryMoveType(type))
        return mcRotaryMoveRecordSize;
    if (type == MT_ARC)
        return mcArcRecordSize;
    if (type == MT_BLOCK)
        return mcBlockRecordSize;
    return mcMoveRecordSize;
}

// All three values are passed to every format; printf ignores arguments the format does not use.
// Each placeholder must be %lld to match long long, and text beyond 255 characters is cut off.
std::string Format(const char* format, long long a, long long b = 0, long long c = 0)
{
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// Returns false in every case so that a check can store its text and leave in one return
// statement; a null error just drops the text.
bool Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

void mcMoveRecord::SetStart(const mcMovePoint& p)
{
    m_startX = p.x;
    m_startY = p.y;
    m_startZ = p.z;
    // A plain record ends after word 7, so writing an angle there would overwrite the type word of
    // the record behind it, and in an arc record the radius.
    if (IsRotary())
        static_cast<mcRotaryMoveRecord*>(this)->m_startA = p.a;
}

void mcMoveRecord::SetEnd(const mcMovePoint& p)
{
    m_endX = p.x;
    m_endY = p.y;
    m_endZ = p.z;
    if (IsRotary())
        static_cast<mcRotaryMoveRecord*>(this)->m_endA = p.a;
}

const mcArcRecord* mcMoveRecord::AsArc() const
{
    return IsArc() ? static_cast<const mcArcRecord*>(this) : nullptr;
}

mcArcRecord* mcMoveRecord::AsArc()
{
    return IsArc() ? static_cast<mcArcRecord*>(this) : nullptr;
}

const mcMoveRecord* mcArcRecord::Line(int i) const
{
    return mcMoveRecordDetail::Advance(static_cast<const mcMoveRecord*>(this),
                                       mcArcRecordSize + std::ptrdiff_t(i) * mcArcLineRecordSize);
}

mcMoveRecord* mcArcRecord::Line(int i)
{
    return mcMoveRecordDetail::Advance(static_cast<mcMoveRecord*>(this),
                                       mcArcRecordSize + std::ptrdiff_t(i) * mcArcLineRecordSize);
}

std::string mcMoveTypeName(uint32_t type)
{
    switch (type) {
    case MT_SEGMENT_START:
        return "SEGMENT_START";
    case MT_SEGMENT_END:
        return "SEGMENT_END";
    case MT_RAPID:
        return "RAPID";
    case MT_FEED:
        return "FEED";
    case MT_ARC:
        return "ARC";
    case MT_BLOCK:
        return "BLOCK";
    case MT_PLUNGE:
        return "PLUNGE";
    case MT_RETRACT:
        return "RETRACT";
    case MT_START:
        return "START";
    case MT_END:
        return "END";
    case MT_A_SEGMENT_START:
        return "A_SEGMENT_START";
    case MT_A_SEGMENT_END:
        return "A_SEGMENT_END";
    case MT_A_RAPID:
        return "A_RAPID";
    case MT_A_FEED:
        return "A_FEED";
    case MT_A_PLUNGE:
        return "A_PLUNGE";
    case MT_A_RETRACT:
        return "A_RETRACT";
    case MT_A_START:
        return "A_START";
    case MT_A_END:
        return "A_END";
    // MT_UNUSED_6 has no case of its own, so it comes out as "TYPE_6" although it counts as a
    // known type.
    default:
        return "TYPE_" + std::to_string(type);
    }
}

namespace {
// Coordinates of a stream are machine positions: a damaged file must not hand a post-processor NaN or infinity.
// Tested on the words' exponent bits (all set: infinity or NaN), which needs no conversion.
bool FiniteFloatWord(uint32_t word)
{
    return (word & 0x7F800000u) != 0x7F800000u;
}
bool FiniteDoubleWords(const uint32_t* words)
{
    // Joins the two words in memory order, which gives the double's own bit pattern without
    // reading it through a pointer of another type.
    uint64_t v;
    std::memcpy(&v, words, sizeof v);
    return (v & 0x7FF0000000000000ull) != 0x7FF0000000000000ull;
}

// Reads the full 40 or 88 bytes of a rotary or arc record, so the caller must first have
// established that they lie inside the buffer. Type 4 lacks bit 8, so at most one of the two
// longer copies runs; for a plain record the words from 8 on stay unset and are not read.
bool HasFinitePoints(const mcMoveRecord& record)
{
    uint32_t words[mcArcRecordSize / 4];
    const bool rotary = record.IsRotary(), arc = record.IsArc();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
    // Copies of fixed sizes: a copy of a varying size is a slow string move.
    std::memcpy(words, bytes, mcMoveRecordSize);
    if (rotary)
        std::memcpy(words + 8, bytes + mcMoveRecordSize, mcRotaryMoveRecordSize - mcMoveRecordSize);
    if (arc)
        std::memcpy(words + 8, bytes + mcMoveRecordSize, mcArcRecordSize - mcMoveRecordSize);
    bool finite = true;
    for (int i = 1; i <= 6; ++i) // start and end x, y, z
        finite &= FiniteFloatWord(words[i]);
    if (rotary)
        finite &= FiniteFloatWord(words[8]) & FiniteFloatWord(words[9]); // start and end A
    if (arc) {
        // Radius, bulge and sweep, two words each. The line count and the unused word behind them
        // are integers and are not tested as coordinates.
        finite &= FiniteDoubleWords(words + 8) & FiniteDoubleWords(words + 10) & FiniteDoubleWords(words + 18);
        for (int i = 12; i <= 17; ++i) // centre and mid point
            finite &= FiniteFloatWord(words[i]);
    }
    return finite;
}
// The types of the plain 32-byte records that neither begin nor end a stream nor carry more words.
constexpr uint32_t kPlainRecordTypes = (1u << MT_SEGMENT_START) | (1u << MT_SEGMENT_END) | (1u << MT_RAPID) |
                                       (1u << MT_FEED) | (1u << MT_UNUSED_6) | (1u << MT_PLUNGE) | (1u << MT_RETRACT) |
                                       (1u << MT_START);

// The run of plain records from `offset` with the right length word and finite points, the bulk of every stream,
// checked word by word: the offset after it, and the records counted. The record that ends the run is the general
// check's, which reports what is wrong with it.
int64_t PlainRecordsFrom(const uint8_t* stream, int64_t size, int64_t offset, int& count)
{
    int n = 0;
#if defined(__SSE2__)
    const __m128i exponent = _mm_set1_epi32(0x7F800000);
    while (size - offset >= mcMoveRecordSize) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stream + offset));       // words 0-3
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stream + offset + 16)); // words 4-7
        const uint32_t type = uint32_t(_mm_cvtsi128_si32(low));
        // The shuffle brings word 7 into the lowest lane, the only one the conversion reads.
        const uint32_t length = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(high, 3)));
        // The range test must come before the shift, since shifting a 32-bit value by 32 or more
        // is undefined; a rotary code such as 258 ends the run here.
        if (type >= 32 || !((kPlainRecordTypes >> type) & 1u) || length != uint32_t(mcMoveRecordSize))
            break;
        // Words 1-3 and 4-6 with every exponent bit set.
        const int lowInfinite =
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(low, exponent), exponent))) & 0xE;
        // The masks drop the lanes that are not coordinates: bit 0 of the low half is the type
        // word, bit 3 of the high half the length word.
        const int highInfinite =
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(high, exponent), exponent))) & 0x7;
        // Leaves offset on the offending record, so the general check examines it again and words
        // the error.
        if (lowInfinite | highInfinite)
            break;
        offset += mcMoveRecordSize;
        ++n;
    }
#else
    // The same tests without SSE2. Either loop may stop early without harm, as the general check
    // takes over, but neither may accept a record which that check would refuse.
    while (size - offset >= mcMoveRecordSize) {
        uint32_t w[8];
        std::memcpy(w, stream + offset, sizeof w);
        if (w[0] >= 32 || !((kPlainRecordTypes >> w[0]) & 1u) || w[7] != uint32_t(mcMoveRecordSize))
            break;
        uint32_t infinite = 0;
        for (int i = 1; i <= 6; ++i)
            infinite |= uint32_t((w[i] & 0x7F800000u) == 0x7F800000u);
        if (infinite)
            break;
        offset += mcMoveRecordSize;
        ++n;
    }
#endif
    count += n;
    return offset;
}

} // namespace

bool mcValidateMoveStream(const uint8_t* stream, int64_t size, std::string* error, mcMoveStreamInfo* info,
                          bool requireStart, bool requireEnd)
{
    mcMoveStreamInfo found;
    // Resets the caller's info first, so a fault found during the walk leaves it at zero records
    // and no end.
    if (info)
        *info = found;
    // This bound only catches streams too short to be kept; one of 10 to 31 bytes passes here and
    // fails below for lack of a whole record.
    if (!stream || size <= mcMinimumKeptStreamSize)
        return Fail(error,
                    Format("a stream of %lld bytes is too short (more than 9 bytes are needed)", stream ? size : 0));
    if (reinterpret_cast<uintptr_t>(stream) % 8 != 0)
        return Fail(error, "the stream buffer is not 8-byte aligned");

    int64_t offset = 0;
    while (offset < size) {
        // The first record must take the general path: the fast loop accepts any plain type, so a
        // stream opening with a rapid would slip past the requireStart test.
        if (found.recordCount > 0) {
            offset = PlainRecordsFrom(stream, size, offset, found.recordCount);
            if (offset >= size)
                break;
        }
        // The type and length words may be read only once 32 bytes are known to remain.
        const int64_t left = size - offset;
        if (left < mcMoveRecordSize)
            return Fail(error, Format("the record at byte %lld runs past the end of the stream (%lld bytes left)",
                                      offset, left));
        const mcMoveRecord* record = mcMoveRecordAt(stream, offset);
        const uint32_t type = record->m_type;
        if (!mcIsKnownMoveType(type))
            return Fail(error, Format("the record at byte %lld has the unknown type %lld", offset, type));
        if (found.recordCount == 0 && requireStart && type != MT_START && type != MT_A_START)
            return Fail(error, "the first record is " + mcMoveTypeName(type) + ", not a start record");
        const int expected = ExpectedLength(type);
        if (record->m_length != expected)
            return Fail(error, Format("the record at byte %lld of type %lld has the length %lld", offset, type,
                                      record->m_length) +
                                   Format(" (a record of that type takes %lld bytes)", expected));
        // The earlier test covered just the common words. An arc record with 40 bytes left passes
        // that one and is stopped here, before its longer fields are read.
        if (expected > left)
            return Fail(error, Format("the record at byte %lld runs past the end of the stream (%lld bytes left)",
                                      offset, left));
        // A block is exempt as a whole, its common words 1 to 6 included.
        if (type != MT_BLOCK && !HasFinitePoints(*record))
            return Fail(error, Format("the record at byte %lld has a coordinate that is not a finite number", offset));
        int64_t step = expected;
        ++found.recordCount;
        if (type == MT_ARC) {
            const int64_t n = static_cast<const mcArcRecord*>(record)->m_lineCount;
            // Whole line records that fit behind the arc: with 200 bytes left, (200 - 88) / 32 =
            // 3. Comparing n with this before the loop keeps every line read inside the buffer.
            const int64_t room = (left - mcArcRecordSize) / mcArcLineRecordSize;
            if (n < 1)
                return Fail(error, Format("the arc record at byte %lld has %lld line records", offset, n));
            if (n > room)
                return Fail(error, Format("the arc record at byte %lld announces %lld line records, only %lld fit",
                                          offset, n, room));
            for (int64_t i = 0; i < n; ++i) {
                const int64_t lineOffset = offset + mcArcRecordSize + i * mcArcLineRecordSize;
                const mcMoveRecord* line = mcMoveRecordAt(stream, lineOffset);
                // Walks that skip arcs see these lines as ordinary feeds and step by their length
                // word, so both words must be exact.
                if (line->m_type != MT_FEED || line->m_length != mcArcLineRecordSize)
                    return Fail(error, Format("line record %lld of the arc record at byte %lld is not a 32-byte feed",
                                              i + 1, offset));
                if (!HasFinitePoints(*line))
                    return Fail(error, Format("line record %lld of the arc record at byte %lld has a coordinate that "
                                              "is not a finite number",
                                              i + 1, offset));
            }
            step += n * mcArcLineRecordSize;
            found.recordCount += int(n);
        }
        offset += step;
        if (mcIsEndMoveType(type)) {
            found.hasEnd = true;
            break;
        }
    }
    // Without an end record the loop stops only when offset equals size, because no accepted
    // record reaches past the buffer.
    found.endOffset = offset;
    if (info)
        *info = found;
    // Tested after info is filled, so on this failure the caller still gets the record count and
    // end offset.
    if (!found.hasEnd && requireEnd)
        return Fail(error, "the stream has no end record");
    return true;
}

void mcCheckMoveStream(const uint8_t* stream, int64_t size, const char* where, bool requireStart, bool requireEnd)
{
    std::string error;
    // A null where yields an empty prefix, since building a std::string from a null pointer is
    // undefined.
    if (!mcValidateMoveStream(stream, size, &error, nullptr, requireStart, requireEnd))
        throw fwArchiveException(fwArchiveException::generic,
                                 std::string(where ? where : "") + " - invalid move stream: " + error);
}

// Widening before subtracting keeps the squares in range even for FLT_MAX coordinates, whose
// squares overflow a float. The angle a does not count: from (0, 0, 0) to (3, 4, 12) is 13
// whatever the angles.
double mcMovePoint::Distance3(const mcMovePoint& o) const
{
    const double dx = double(o.x) - double(x);
    const double dy = double(o.y) - double(y);
    const double dz = double(o.z) - double(z);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
