// The packed move stream: record layout, writers, link moves, arc spans, stepping and the check of streams that
// come from files.

#include "geometry/vdArcSpan.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcMoveStreamWriter.h"
#include "platform/fw/fwException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// An 8-byte aligned byte buffer.
struct Bytes
{
    // Held as 64-bit words so that data() is 8-byte aligned. The arc records keep doubles at byte
    // offsets 32, 40 and 72, and the stream check refuses a buffer that is less aligned.
    std::vector<uint64_t> words;
    int size = 0;

    // Rounds the byte count up to whole words and adds a spare one, all zero: 52 bytes give 59 / 8
    // = 7 words plus 1. The spare word also keeps data() pointing at real storage when n is 0.
    explicit Bytes(int n = 0) : words(size_t(n + 7) / 8 + 1, 0), size(n) {}
    uint8_t* data() { return reinterpret_cast<uint8_t*>(words.data()); }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(words.data()); }
};

// Runs the writer twice, as the stream builder does: first with a null buffer to learn the size,
// then into a buffer of that size. The writer starts at offset 0, so the offset it returns is the
// byte count, and it must return the same one in both runs.
Bytes Build(const std::function<int(uint8_t*, int)>& build)
{
    const int size = build(nullptr, 0);
    Bytes b(size);
    EXPECT_EQ(build(b.data(), 0), size);
    return b;
}

uint32_t U32(const uint8_t* p, int offset)
{
    // Copied out with memcpy rather than read through a cast pointer, so the test looks at the raw
    // bytes without aliasing or alignment assumptions.
    uint32_t v;
    std::memcpy(&v, p + offset, 4);
    return v;
}
float F32(const uint8_t* p, int offset)
{
    float v;
    std::memcpy(&v, p + offset, 4);
    return v;
}
double F64(const uint8_t* p, int offset)
{
    double v;
    std::memcpy(&v, p + offset, 8);
    return v;
}

// Lists the types a walk meets with the given Next flags. The walk stops at the end record without
// returning it, so END and A_END are missing from the lists the tests expect. With both flags
// false an arc shows up as its FEED lines and a block not at all.
std::vector<uint32_t> Types(const uint8_t* stream, bool keepArcs = false, bool keepBlocks = false)
{
    std::vector<uint32_t> types;
    for (const mcMoveRecord* r = mcFirstMoveRecord(stream); r; r = r->Next(keepArcs, keepBlocks))
        types.push_back(r->m_type);
    return types;
}

// Home lies at z 20, above the safe Z of 5 in kMM, so the first link move from home needs no
// retract.
const mcMovePoint kHome(0.0f, 0.0f, 20.0f, 0.0f);
// Safe Z 5, home A 0, millimetre tolerances.
const mcLinkMoveSettings kMM(5.0, 0.0f, true);

// START, one square of side 10 at (0, 0) cut at z -3 in one pass, END.
int WriteSquare(uint8_t* buffer, int offset)
{
    // Two return conventions meet here. WritePointRecord and WriteMoveRecord return the bytes of
    // one record, which are added to the offset, while mcWriteMoveTo and mcWriteRetract return the
    // new offset itself. Mixing them up counts the offset twice or loses it.
    mcMovePoint cur = kHome;
    offset += WritePointRecord(MT_START, cur, buffer, offset);
    offset = mcWriteMoveTo(cur, mcMovePoint(0, 0, 5), buffer, offset, kMM);
    offset += WritePointRecord(MT_SEGMENT_START, cur, buffer, offset);
    // Same XY as the current point, so this is a single PLUNGE from z 5 to z -3.
    offset = mcWriteMoveTo(cur, mcMovePoint(0, 0, -3), buffer, offset, kMM);
    const mcMovePoint corners[] = {{10, 0, -3}, {10, 10, -3}, {0, 10, -3}, {0, 0, -3}};
    for (const auto& c : corners) {
        offset += WriteMoveRecord(MT_FEED, cur, c, buffer, offset);
        // WriteMoveRecord leaves the current point alone, unlike the link-move writers, so it has
        // to be advanced by hand or the next feed would not start where this one ended.
        cur = c;
    }
    offset = mcWriteRetract(cur, buffer, offset, kMM);
    offset += WritePointRecord(MT_SEGMENT_END, cur, buffer, offset);
    offset += WritePointRecord(MT_END, kHome, buffer, offset);
    return offset;
}

TEST(mcMoveRecordLayout, CommonWordsOfAMoveRecord)
{
    Bytes b(32);
    // The A values 7 and 8 have no place in a plain record and do not change its 32 bytes.
    EXPECT_EQ(WriteMoveRecord(MT_PLUNGE, mcMovePoint(1, 2, 3, 7), mcMovePoint(4, 5, 6, 8), b.data(), 0), 32);
    const uint8_t* p = b.data();
    EXPECT_EQ(U32(p, 0), 7u);
    // Words 1-3 are the start point and words 4-6 the end point; word 0 holds the type and word 7
    // the record length in bytes.
    const float expected[] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(F32(p, 4 + 4 * i), expected[i]) << "word " << i + 1;
    EXPECT_EQ(U32(p, 28), 32u);
}

TEST(mcMoveRecordLayout, PointRecordHasStartEqualEnd)
{
    Bytes b(32);
    EXPECT_EQ(WritePointRecord(MT_START, mcMovePoint(1.5f, -2, 20), b.data(), 0), 32);
    const mcMoveRecord* r = mcFirstMoveRecord(b.data());
    EXPECT_EQ(r->m_type, uint32_t(MT_START));
    EXPECT_EQ(r->GetStart(), r->GetEnd());
    EXPECT_EQ(r->GetEnd(), mcMovePoint(1.5f, -2, 20, 0));
}

TEST(mcMoveRecordLayout, RotaryRecordCarriesAInWordsEightAndNine)
{
    Bytes b(40);
    // A rotary record is a plain one with two more floats, start A at byte 32 and end A at byte
    // 36, which makes 40 bytes.
    EXPECT_EQ(mcWriteRotaryMoveRecord(MT_A_FEED, mcMovePoint(1, 2, 3, 45), mcMovePoint(4, 5, 6, 90), b.data(), 0), 40);
    const uint8_t* p = b.data();
    EXPECT_EQ(U32(p, 0), 259u);
    EXPECT_EQ(U32(p, 28), 40u);
    EXPECT_EQ(F32(p, 32), 45.0f);
    EXPECT_EQ(F32(p, 36), 90.0f);
    const mcMoveRecord* r = mcFirstMoveRecord(p);
    EXPECT_TRUE(r->IsRotary());
    EXPECT_EQ(r->GetStart().a, 45.0f);
    EXPECT_EQ(r->GetEnd().a, 90.0f);
    // A rotary type handed to the plain writer still gets its rotary words.
    Bytes c(40);
    EXPECT_EQ(WriteMoveRecord(MT_A_RAPID, mcMovePoint(), mcMovePoint(0, 0, 0, 30), c.data(), 0), 40);
    EXPECT_EQ(F32(c.data(), 36), 30.0f);
}

TEST(mcMoveRecordLayout, PlainRecordReadsAsZero)
{
    Bytes b(32);
    // The A values 12 and 13 are dropped by the writer, and the getters answer 0 instead of
    // reading the words that follow the 32 bytes.
    WriteMoveRecord(MT_FEED, mcMovePoint(0, 0, 0, 12), mcMovePoint(1, 1, 1, 13), b.data(), 0);
    const mcMoveRecord* r = mcFirstMoveRecord(b.data());
    EXPECT_EQ(r->GetStart().a, 0.0f);
    EXPECT_EQ(r->GetEnd().a, 0.0f);
}

TEST(mcMoveRecordLayout, ArcRecordWords)
{
    Bytes b(88);
    // WriteArcRecord writes only the 88-byte header. The count of 37 is stored but the line
    // records themselves are left to the caller, so the return value does not include them.
    EXPECT_EQ(WriteArcRecord(MT_ARC, mcMovePoint(0, 0, -1), mcMovePoint(20, 0, -1), b.data(), 0, 10.0, -1.0,
                             gePoint3(10, 0, -1), gePoint3(10, 10, -1), -180.0, 37),
              88);
    const uint8_t* p = b.data();
    EXPECT_EQ(U32(p, 0), 4u);
    EXPECT_EQ(U32(p, 28), 88u);
    EXPECT_EQ(F64(p, 32), 10.0);  // words 8-9 radius
    EXPECT_EQ(F64(p, 40), -1.0);  // words 10-11 bulge
    EXPECT_EQ(F32(p, 48), 10.0f); // words 12-14 centre
    EXPECT_EQ(F32(p, 52), 0.0f);
    EXPECT_EQ(F32(p, 56), -1.0f);
    EXPECT_EQ(F32(p, 60), 10.0f); // words 15-17 mid point
    EXPECT_EQ(F32(p, 64), 10.0f);
    EXPECT_EQ(F32(p, 68), -1.0f);
    EXPECT_EQ(F64(p, 72), -180.0); // words 18-19 sweep
    EXPECT_EQ(U32(p, 80), 37u);    // word 20 n
    const mcMoveRecord* r = mcFirstMoveRecord(p);
    // The step over a whole arc covers its header and its lines: 88 + 32 * 37 = 1272 bytes. The
    // length word at byte 28 stays 88, so stepping by that word alone lands on the first line.
    EXPECT_EQ(r->StepLength(), 88 + 32 * 37);
    ASSERT_NE(r->AsArc(), nullptr);
    EXPECT_TRUE(r->AsArc()->IsClockwise());
}

TEST(mcMoveRecordLayout, BlockTakesSixtyFourBytes)
{
    Bytes b(64);
    // Twice the size of a plain record, although the block is given just two points.
    EXPECT_EQ(mcWriteBlockRecord(mcMovePoint(1, 1, 1), mcMovePoint(2, 2, 2), b.data(), 0), 64);
    EXPECT_EQ(U32(b.data(), 0), 5u);
    EXPECT_EQ(U32(b.data(), 28), 64u);
}

TEST(mcMoveStreamWriters, NullBufferOnlyMeasures)
{
    const gePoint3 c(0, 0, 0);
    // The returned size does not depend on the offset, and with a null buffer the offset is not
    // used to write anything. This lets one builder function serve for both measuring and filling.
    EXPECT_EQ(WriteMoveRecord(MT_FEED, mcMovePoint(), mcMovePoint(), nullptr, 1000000), 32);
    EXPECT_EQ(WritePointRecord(MT_END, mcMovePoint(), nullptr, 5), 32);
    // Still 88 with a count of 3, as the lines are not part of this record.
    EXPECT_EQ(WriteArcRecord(MT_ARC, mcMovePoint(), mcMovePoint(), nullptr, 0, 1, 1, c, c, 1, 3), 88);
    EXPECT_EQ(mcWriteRotaryMoveRecord(MT_A_END, mcMovePoint(), mcMovePoint(), nullptr, 0), 40);
    EXPECT_EQ(mcWriteBlockRecord(mcMovePoint(), mcMovePoint(), nullptr, 0), 64);
}

TEST(mcMoveStreamBuilding, OneSquareAtOnePass)
{
    const mcBuiltMoveStream built = mcMoveStreamBuild(WriteSquare);
    ASSERT_TRUE(built.data);
    // START, RAPID, SEGMENT_START, PLUNGE, four FEEDs, RETRACT, SEGMENT_END and END: 11 plain
    // records, 352 bytes.
    EXPECT_EQ(built.size, 11 * 32);
    EXPECT_EQ(Types(built.data.get()), (std::vector<uint32_t>{MT_START, MT_RAPID, MT_SEGMENT_START, MT_PLUNGE, MT_FEED,
                                                              MT_FEED, MT_FEED, MT_FEED, MT_RETRACT, MT_SEGMENT_END}));
    // Every move starts where the previous one ended.
    const mcMoveRecord* prev = nullptr;
    // END is not visited, which matters here: it sits at home, z 20, while the last move ends at
    // the safe Z of 5, so it would break the chain.
    for (const mcMoveRecord* r = mcFirstMoveRecord(built.data.get()); r; r = r->Next(false, false)) {
        if (prev) {
            EXPECT_EQ(r->GetStart(), prev->GetEnd()) << mcMoveTypeName(r->m_type);
        }
        prev = r;
    }
    const mcMoveRecord* rapid = mcFirstMoveRecord(built.data.get())->Next(false, false);
    EXPECT_EQ(rapid->GetStart(), kHome); // one combined rapid from home down to the safe Z
    EXPECT_EQ(rapid->GetEnd(), mcMovePoint(0, 0, 5));
    std::string error;
    EXPECT_TRUE(mcValidateMoveStream(built.data.get(), built.size, &error)) << error;
}

TEST(mcMoveStreamBuilding, RebuildReusesABufferThatHoldsTheStream)
{
    // Makes a builder for a number of separate cuts, 10 long and 20 apart. Each cut after the
    // first adds a retract, a rapid, a plunge and a feed, so 128 bytes. The current point is local
    // to the lambda because the builder is run more than once and has to start from home each
    // time.
    auto squares = [](int count) {
        return [count](uint8_t* b, int o) {
            mcMovePoint cur = kHome;
            o += WritePointRecord(MT_START, cur, b, o);
            for (int i = 0; i < count; ++i) {
                const float x = 20.0f * float(i);
                o = mcWriteMoveTo(cur, mcMovePoint(x, 0, -1), b, o, kMM);
                o += WriteMoveRecord(MT_FEED, cur, mcMovePoint(x + 10, 0, -1), b, o);
                cur = mcMovePoint(x + 10, 0, -1);
            }
            return o + WritePointRecord(MT_END, kHome, b, o);
        };
    };
    // Copies the used part only, size and not capacity, so that a reused buffer can be compared
    // with a fresh one.
    auto bytes = [](const mcBuiltMoveStream& s) { return std::vector<uint8_t>(s.data.get(), s.data.get() + s.size); };
    mcBuiltMoveStream big = mcMoveStreamBuild(squares(5));
    ASSERT_TRUE(big.data);
    EXPECT_EQ(big.capacity, big.size);
    // Size and address are noted before big is moved from; the address is used only for comparing.
    const int bigSize = big.size;
    const uint8_t* buffer = big.data.get();

    // Fewer moves: the same buffer, the bytes of a fresh build, zeros after them.
    const mcBuiltMoveStream small = mcMoveStreamBuild(squares(2), std::move(big));
    // Two cuts need 3 * 128 = 384 bytes less than five, so they fit the old buffer. The capacity
    // keeps telling the full size of the buffer, not that of the shorter stream.
    EXPECT_EQ(small.data.get(), buffer);
    EXPECT_EQ(small.capacity, bigSize);
    EXPECT_EQ(bytes(small), bytes(mcMoveStreamBuild(squares(2))));
    // Without the clearing, records of the longer stream would remain behind the new end.
    EXPECT_TRUE(std::all_of(small.data.get() + small.size, small.data.get() + small.capacity,
                            [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(mcValidateMoveStream(small.data.get(), small.size));

    // More moves than the buffer holds: a new buffer.
    mcBuiltMoveStream tiny = mcMoveStreamBuild(squares(1));
    const mcBuiltMoveStream grown = mcMoveStreamBuild(squares(3), std::move(tiny));
    // A capacity equal to the size shows that the buffer was allocated for this stream.
    EXPECT_EQ(grown.capacity, grown.size);
    EXPECT_EQ(bytes(grown), bytes(mcMoveStreamBuild(squares(3))));
}

TEST(mcMoveStreamBuilding, StartAndEndOnlyIsKept)
{
    // The smallest stream with both a start and an end, 2 * 32 = 64 bytes, is kept although it
    // holds no moves.
    const mcBuiltMoveStream built = mcMoveStreamBuild([](uint8_t* b, int o) {
        o += WritePointRecord(MT_START, kHome, b, o);
        return o + WritePointRecord(MT_END, kHome, b, o);
    });
    ASSERT_TRUE(built.data);
    EXPECT_EQ(built.size, 64);
}

TEST(mcMoveStreamBuilding, NineBytesOrLessIsNotKept)
{
    // The limit is on the measured size alone: 9 bytes give a null pointer and size 0, while 10
    // bytes are kept even though this builder writes no records. The build does not check the
    // contents; that is left to mcValidateMoveStream.
    for (int n : {0, 1, 9}) {
        const mcBuiltMoveStream built = mcMoveStreamBuild([n](uint8_t*, int o) { return o + n; });
        EXPECT_FALSE(built.data) << n;
        EXPECT_EQ(built.size, 0) << n;
    }
    EXPECT_TRUE(mcMoveStreamBuild([](uint8_t*, int o) { return o + 10; }).data);
}

TEST(mcMoveStreamBuilding, BuilderThatFillsOtherThanItMeasuredIsCaught)
{
    int runs = 0;
    // Measures three records, 96 bytes, but fills only two, 64 bytes. The difference goes in this
    // direction so that the fill stays inside the allocated buffer.
    auto unstable = [&runs](uint8_t* b, int o) {
        ++runs;
        o += WritePointRecord(MT_START, kHome, b, o);
        if (!b)
            o += WritePointRecord(MT_FEED, kHome, b, o);
        return o + WritePointRecord(MT_END, kHome, b, o);
    };
    EXPECT_THROW(mcMoveStreamBuild(unstable), std::logic_error);
    // One measuring and one filling run: the mismatch is found after the fill, not by a further
    // run.
    EXPECT_EQ(runs, 2);
}

// WriteMoveTo: the records written from a current point to a target.
struct MoveToCase
{
    const char* name;
    mcMovePoint current;
    mcMovePoint target;
    // Selects the tolerance for points that count as equal: an offset of 0.0005 is within it in
    // millimetres but not in inches.
    bool inMM;
    std::vector<uint32_t> types;
    // Where the current point must be left. If nothing is written it stays as it was and does not
    // take the target's value: a target at z -2.0005 leaves it at -2.
    mcMovePoint after;
};

TEST(mcMoveStreamLinkMoves, WriteMoveToRules)
{
    // The rules behind the table: at the same XY and A one PLUNGE is enough, up or down. Otherwise
    // the tool goes by the safe Z in up to three moves, RETRACT, RAPID and PLUNGE, and a part is
    // left out where it would not move. Coming from above the safe Z, the rapid goes straight to
    // the point above the target and no retract is written.
    const MoveToCase cases[] = {
        {"coincident points below safe Z", {1, 1, -2}, {1, 1, -2}, true, {}, {1, 1, -2}},
        {"same XY going down", {1, 1, -2}, {1, 1, -4}, true, {MT_PLUNGE}, {1, 1, -4}},
        {"same XY going up is still one plunge", {1, 1, -4}, {1, 1, -1}, true, {MT_PLUNGE}, {1, 1, -1}},
        {"XY within the mm tolerance", {1, 1, -2}, {1.0005f, 1, -3}, true, {MT_PLUNGE}, {1.0005f, 1, -3}},
        {"Z within the tolerance writes nothing", {1, 1, -2}, {1, 1, -2.0005f}, true, {}, {1, 1, -2}},
        {"the same XY offset is too far in an inch job",
         {1, 1, -2},
         {1.0005f, 1, -3},
         false,
         {MT_RETRACT, MT_RAPID, MT_PLUNGE},
         {1.0005f, 1, -3}},
        {"A differing by more than 0.001",
         {1, 1, -2, 0},
         {1, 1, -3, 0.01f},
         true,
         {MT_RETRACT, MT_PLUNGE}, // the via point above is where the retract ends: no rapid
         {1, 1, -3, 0.01f}},
        {"another XY below safe Z", {0, 0, -2}, {5, 5, -2}, true, {MT_RETRACT, MT_RAPID, MT_PLUNGE}, {5, 5, -2}},
        {"from home above the safe Z: one combined rapid",
         {0, 0, 20},
         {5, 5, -2},
         true,
         {MT_RAPID, MT_PLUNGE},
         {5, 5, -2}},
        {"from home to a point at the safe Z", {0, 0, 20}, {5, 5, 5}, true, {MT_RAPID}, {5, 5, 5}},
        {"already above the target at safe Z", {5, 5, 5}, {5, 5, -1}, true, {MT_PLUNGE}, {5, 5, -1}},
        {"from safe Z to a point at safe Z", {0, 0, 5}, {5, 5, 5}, true, {MT_RAPID}, {5, 5, 5}},
    };
    for (const MoveToCase& c : cases) {
        const mcLinkMoveSettings s(5.0, 0.0f, c.inMM);
        // The measuring run works on its own copy of the current point, and that copy must end up
        // equal to the one of the filling run. Otherwise later records of a builder would differ
        // between its two runs.
        mcMovePoint measured = c.current;
        const int size = mcWriteMoveTo(measured, c.target, nullptr, 0, s);
        // Leaves 32 bytes for the END record added below.
        Bytes b(size + 32);
        mcMovePoint cur = c.current;
        int end = mcWriteMoveTo(cur, c.target, b.data(), 0, s);
        EXPECT_EQ(end, size) << c.name;
        EXPECT_EQ(measured, cur) << c.name;
        end += WritePointRecord(MT_END, cur, b.data(), end);
        std::vector<uint32_t> types;
        // Steps by a fixed 32 bytes, which holds because the link moves in this table are plain
        // records, also where the A values differ.
        for (int o = 0; o < size; o += 32)
            types.push_back(mcMoveRecordAt(b.data(), o)->m_type);
        EXPECT_EQ(types, c.types) << c.name;
        EXPECT_EQ(cur, c.after) << c.name;
        // The moves chain and the last one ends at the target.
        mcMovePoint at = c.current;
        // Compares coordinates and not whole points, since the plain records read back A as 0
        // while the current point may carry another value.
        for (int o = 0; o < size; o += 32) {
            const mcMoveRecord* r = mcMoveRecordAt(b.data(), o);
            EXPECT_EQ(r->m_startX, at.x) << c.name;
            EXPECT_EQ(r->m_startZ, at.z) << c.name;
            at = r->GetEnd();
        }
        // With nothing written the target may differ from the current point by up to the
        // tolerance, so there is no end point to compare.
        if (size > 0) {
            EXPECT_EQ(at.x, c.target.x) << c.name;
            EXPECT_EQ(at.z, c.target.z) << c.name;
        }
    }
}

TEST(mcMoveStreamLinkMoves, RetractGoesToTheSafeZAndRapidTakesTheHomeA)
{
    const mcLinkMoveSettings s(5.0, 33.0f, true);
    mcMovePoint cur(2, 3, -4, 7);
    Bytes b(96);
    // Three moves are needed: up from z -4 to 5, across to (8, 9), down to z -1. That is 3 * 32 =
    // 96 bytes.
    const int end = mcWriteMoveTo(cur, mcMovePoint(8, 9, -1, 7), b.data(), 0, s);
    ASSERT_EQ(end, 96);
    const mcMoveRecord* retract = mcMoveRecordAt(b.data(), 0);
    EXPECT_EQ(retract->m_type, uint32_t(MT_RETRACT));
    // The expected points have A 0, because plain records do not store the current A of 7.
    EXPECT_EQ(retract->GetEnd(), mcMovePoint(2, 3, 5));
    const mcMoveRecord* rapid = mcMoveRecordAt(b.data(), 32);
    EXPECT_EQ(rapid->GetEnd(), mcMovePoint(8, 9, 5));
    // The plunge target keeps its own A; the via point took the home A, which the next move then starts from.
    EXPECT_EQ(cur, mcMovePoint(8, 9, -1, 7));

    // The target lies at the safe Z, so the rapid is the last move and no plunge puts the target's
    // A back: the point ends with the home A of 33 and not with 7. The null buffer shows that the
    // current point is advanced while measuring, too.
    mcMovePoint viaOnly(2, 3, 20, 7);
    mcWriteMoveTo(viaOnly, mcMovePoint(8, 9, 5, 7), nullptr, 0, s);
    EXPECT_EQ(viaOnly, mcMovePoint(8, 9, 5, 33));
}

TEST(mcMoveStreamLinkMoves, RetractAtTheSafeZWritesNothing)
{
    const mcLinkMoveSettings s(5.0, 0.0f, true);
    mcMovePoint cur(1, 1, 5);
    // Nothing to do at the safe Z, so the given offset comes back unchanged.
    EXPECT_EQ(mcWriteRetract(cur, nullptr, 64, s), 64);
    mcMovePoint low(1, 1, -1, 4);
    Bytes b(32);
    EXPECT_EQ(mcWriteRetract(low, b.data(), 0, s), 32);
    // A retract changes Z only; X, Y and the A of 4 are kept.
    EXPECT_EQ(low, mcMovePoint(1, 1, 5, 4));
    EXPECT_EQ(mcFirstMoveRecord(b.data())->m_type, uint32_t(MT_RETRACT));
}

// WriteArcSpanRecords into a measured buffer; returns the bytes.
Bytes WriteArc(const vdArcSpan& span, float z, double tol, int& written)
{
    // Starts with a stray point and is used for both runs, so a writer that did not clear it first
    // would put the leftovers into the stream.
    std::vector<gePoint3> scratch{gePoint3(99, 99, 99)};
    // The span works in doubles and the records in floats. The ends are narrowed here, and Z comes
    // from the caller, not from the span.
    const mcMovePoint cur(float(span.StartPoint3D().x), float(span.StartPoint3D().y), z);
    const mcMovePoint end(float(span.EndPoint3D().x), float(span.EndPoint3D().y), z);
    const int size = WriteArcSpanRecords(span, cur, end, nullptr, 0, tol, scratch);
    Bytes b(size);
    written = WriteArcSpanRecords(span, cur, end, b.data(), 0, tol, scratch);
    EXPECT_EQ(written, size);
    return b;
}

TEST(mcMoveStreamArcSpans, HalfCircleBecomesArcRecordAndItsLines)
{
    // The bulge is the tangent of a quarter of the swept angle, so 1 means tan 45 degrees and a
    // sweep of 180. Over a chord of 20 this gives a radius of 10 around (10, 0).
    const vdArcSpan span(gePoint3(0, 0, -2), gePoint3(20, 0, -2), 1.0); // anticlockwise half circle, below
    int written = 0;
    const Bytes b = WriteArc(span, -2.0f, 0.01, written);
    ASSERT_GT(written, 88);
    const mcArcRecord* arc = mcFirstMoveRecord(b.data())->AsArc();
    ASSERT_NE(arc, nullptr);
    const int n = arc->m_lineCount;
    // Unlike WriteArcRecord, the span writer counts the line records in its result.
    EXPECT_EQ(written, 88 + 32 * n);
    // A half circle in steps of at most pi/20 needs at least 20 lines; the tolerance may ask for
    // more.
    EXPECT_GE(n, 20); // steps of at most pi/20
    EXPECT_NEAR(arc->m_radius, 10.0, 1e-12);
    EXPECT_EQ(arc->m_bulge, 1.0);
    EXPECT_NEAR(arc->m_sweep, 180.0, 1e-9);
    EXPECT_FLOAT_EQ(arc->m_centreX, 10.0f);
    EXPECT_FLOAT_EQ(arc->m_centreY, 0.0f);
    EXPECT_EQ(arc->m_centreZ, -2.0f);
    EXPECT_NEAR(arc->m_midX, 10.0f, 1e-5);
    EXPECT_NEAR(arc->m_midY, -10.0f, 1e-5); // anticlockwise from (0,0) to (20,0) passes below
    EXPECT_EQ(arc->m_midZ, -2.0f);
    EXPECT_EQ(arc->GetStart(), mcMovePoint(0, 0, -2));
    EXPECT_EQ(arc->GetEnd(), mcMovePoint(20, 0, -2));
    // The lines must chain without gaps from the arc's start, since a walk that does not keep arcs
    // follows them instead of the arc record. Their ends are rounded to float, so their distance
    // from the centre is compared with a margin.
    mcMovePoint at = arc->GetStart();
    for (int i = 0; i < n; ++i) {
        const mcMoveRecord* line = arc->Line(i);
        EXPECT_EQ(line->m_type, uint32_t(MT_FEED));
        EXPECT_EQ(line->m_length, 32);
        EXPECT_EQ(line->GetStart(), at);
        EXPECT_EQ(line->m_endZ, -2.0f);
        EXPECT_NEAR(std::hypot(line->m_endX - 10.0, line->m_endY), 10.0, 1e-4);
        at = line->GetEnd();
    }
    EXPECT_NEAR(at.x, 20.0f, 1e-5);
    EXPECT_NEAR(at.y, 0.0f, 1e-5);
}

TEST(mcMoveStreamArcSpans, ClockwiseArcKeepsItsNegativeBulge)
{
    // The arc rises above its chord by |bulge| times half the chord, 0.5 * 5 = 2.5, so its mid
    // point is near (5, 2.5).
    const vdArcSpan span(gePoint3(0, 0, 0), gePoint3(10, 0, 0), -0.5);
    int written = 0;
    const Bytes b = WriteArc(span, 0.0f, 0.01, written);
    const mcArcRecord* arc = mcFirstMoveRecord(b.data())->AsArc();
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->m_bulge, -0.5);
    EXPECT_TRUE(arc->IsClockwise());
    EXPECT_GT(arc->m_midY, 0.0f);
}

TEST(mcMoveStreamArcSpans, Fallbacks)
{
    struct Case
    {
        const char* name;
        double bulge;
        double tol;
        // Bytes expected from the span writer: 32 for one straight feed in place of the arc, 0
        // when nothing is written.
        int bytes;
        uint32_t type; // of the first record, when any
    };
    // In the second case the sagitta is 0.001 * 10 = 0.01, within the tolerance of 0.02, so the
    // chord stands in for the arc. In the third the tolerance of 0 leaves no polygon, and the
    // writer returns 0 instead of a feed.
    const Case cases[] = {
        {"bulge below 1e-6", 9e-7, 0.0001, 32, MT_FEED},
        {"sagitta within the tolerance", 0.001, 0.02, 32, MT_FEED},
        {"polygonising fails", 0.5, 0.0, 0, 0},
    };
    for (const Case& c : cases) {
        const vdArcSpan span(gePoint3(0, 0, -1), gePoint3(20, 0, -1), c.bulge);
        int written = -1;
        const Bytes b = WriteArc(span, -1.0f, c.tol, written);
        EXPECT_EQ(written, c.bytes) << c.name;
        // With 0 bytes written there is no record to look at.
        if (c.bytes > 0) {
            const mcMoveRecord* r = mcFirstMoveRecord(b.data());
            EXPECT_EQ(r->m_type, c.type) << c.name;
            EXPECT_EQ(r->GetEnd(), mcMovePoint(20, 0, -1)) << c.name;
        }
    }
}

// An arc whose polygon has only its two ends (a step wider than the arc is not reachable through the tolerance
// alone, since the mid-point test catches such arcs first).
class TwoPointArc : public vdArcSpan
{
public:
    using vdArcSpan::vdArcSpan;
    bool Polygonize(vdPolygonizeCallback callback, void* user, bool, double) const override
    {
        // Stops at the first point the callback turns down and passes its refusal on as the
        // result.
        return callback(StartPoint3D(), 0, this, NormalLine, user) && callback(EndPoint3D(), 2, this, NormalLine, user);
    }
};

TEST(mcMoveStreamArcSpans, PolygonOfTwoPointsIsOneFeed)
{
    const TwoPointArc span(gePoint3(0, 0, -1), gePoint3(20, 0, -1), 1.0);
    int written = 0;
    const Bytes b = WriteArc(span, -1.0f, 0.01, written);
    // A single line would only repeat the chord, so a plain feed is written and not an arc header
    // with one line, which would take 88 + 32 = 120 bytes.
    EXPECT_EQ(written, 32);
    const mcMoveRecord* r = mcFirstMoveRecord(b.data());
    EXPECT_EQ(r->m_type, uint32_t(MT_FEED));
    EXPECT_EQ(r->GetStart(), mcMovePoint(0, 0, -1));
    EXPECT_EQ(r->GetEnd(), mcMovePoint(20, 0, -1));
}

// A stream with an arc, a block and the rotary end: START, RAPID, ARC(+lines), BLOCK, FEED, end.
Bytes ArcAndBlockStream(int endType, int& arcLines)
{
    const vdArcSpan span(gePoint3(0, 0, 0), gePoint3(10, 0, 0), 1.0);
    std::vector<gePoint3> scratch;
    // The lambda is run twice by Build. The scratch vector is shared by both runs, which is fine
    // because the span writer does not depend on its old contents.
    Bytes b = Build([&](uint8_t* buf, int o) {
        o += WritePointRecord(MT_START, kHome, buf, o);
        o += WriteMoveRecord(MT_RAPID, kHome, mcMovePoint(0, 0, 0), buf, o);
        o += WriteArcSpanRecords(span, mcMovePoint(0, 0, 0), mcMovePoint(10, 0, 0), buf, o, 0.05, scratch);
        o += mcWriteBlockRecord(mcMovePoint(10, 0, 0), mcMovePoint(10, 0, 0), buf, o);
        o += WriteMoveRecord(MT_FEED, mcMovePoint(10, 0, 0), mcMovePoint(10, 5, 0), buf, o);
        if (endType == MT_A_END)
            o += mcWriteRotaryMoveRecord(endType, kHome, kHome, buf, o);
        else
            o += WritePointRecord(endType, kHome, buf, o);
        // Bytes after the end record are never reached.
        return o + WritePointRecord(MT_FEED, kHome, buf, o);
    });
    // Two steps lead from START over RAPID to the arc. The arcs have to be kept for this;
    // otherwise the second step would end on the first line and AsArc would have no arc to give.
    arcLines = mcFirstMoveRecord(b.data())->Next(true, false)->Next(true, false)->AsArc()->m_lineCount;
    return b;
}

TEST(mcMoveStreamStepping, ArcsAreSeenOnceOrAsTheirLines)
{
    int n = 0;
    const Bytes b = ArcAndBlockStream(MT_END, n);
    ASSERT_GE(n, 3);
    // The last FEED is the move after the block: a walk that keeps arcs passes over all the lines
    // behind the arc record.
    std::vector<uint32_t> withArcs = {MT_START, MT_RAPID, MT_ARC, MT_FEED};
    EXPECT_EQ(Types(b.data(), true, false), withArcs);
    std::vector<uint32_t> asLines = {MT_START, MT_RAPID};
    // Without the arcs there are n feeds from the arc's lines and then the feed after the block, n
    // + 1 in all.
    asLines.insert(asLines.end(), size_t(n), MT_FEED);
    asLines.push_back(MT_FEED);
    EXPECT_EQ(Types(b.data(), false, false), asLines);
    std::vector<uint32_t> withBlocks = {MT_START, MT_RAPID, MT_ARC, MT_BLOCK, MT_FEED};
    EXPECT_EQ(Types(b.data(), true, true), withBlocks);
}

TEST(mcMoveStreamStepping, RotaryEndEndsTheStreamLikeTheEnd)
{
    int n = 0;
    const Bytes plain = ArcAndBlockStream(MT_END, n);
    const Bytes rotary = ArcAndBlockStream(MT_A_END, n);
    // The end records differ in type and size, 32 against 40 bytes, but neither is listed, so the
    // walks look the same.
    EXPECT_EQ(Types(plain.data()), Types(rotary.data()));
    EXPECT_TRUE(mcValidateMoveStream(rotary.data(), rotary.size));
}

TEST(mcMoveStreamStepping, ConsecutiveRecordsToPassOverAreAllPassed)
{
    // An arc right after a block: a walk that keeps neither never sees either.
    Bytes b = Build([](uint8_t* buf, int o) {
        const gePoint3 c(0, 0, 0);
        o += WritePointRecord(MT_START, kHome, buf, o);
        o += mcWriteBlockRecord(kHome, kHome, buf, o);
        o += WriteArcRecord(MT_ARC, kHome, kHome, buf, o, 1, 1, c, c, 180, 1);
        // This feed is the one line announced by the arc header before it, and that is why the
        // walk still returns it.
        o += WriteMoveRecord(MT_FEED, kHome, kHome, buf, o);
        return o + WritePointRecord(MT_END, kHome, buf, o);
    });
    EXPECT_EQ(Types(b.data()), (std::vector<uint32_t>{MT_START, MT_FEED}));
}

TEST(mcMoveStreamNames, TypeNames)
{
    EXPECT_EQ(mcMoveTypeName(MT_SEGMENT_START), "SEGMENT_START");
    EXPECT_EQ(mcMoveTypeName(MT_A_PLUNGE), "A_PLUNGE");
    EXPECT_EQ(mcMoveTypeName(263), "A_END");
    EXPECT_EQ(mcMoveTypeName(6), "TYPE_6");
    // Numbers without a name are printed as TYPE_ and the number, so a message about a damaged
    // stream can still name the record.
    EXPECT_EQ(mcMoveTypeName(264), "TYPE_264");
    // The rotary types are not the plain ones plus 256: PLUNGE is 7, but 7 + 256 = 263 is A_END
    // and A_PLUNGE is 260. These numbers are stored in the streams, so changing one would alter
    // the meaning of saved files.
    EXPECT_EQ(uint32_t(MT_A_PLUNGE), 260u);
    EXPECT_EQ(uint32_t(MT_A_END), 0x107u);
}

// Joins records given as 32-bit words into one aligned buffer. Nothing is checked, so damaged
// streams can be put together freely.
Bytes Concat(std::initializer_list<std::vector<uint32_t>> parts)
{
    std::vector<uint32_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    Bytes b(int(all.size()) * 4);
    std::memcpy(b.data(), all.data(), all.size() * 4);
    return b;
}

// A record with zero coordinates. The length word and the real size, 32 bytes plus 4 for each
// extra word, are set separately, so a record can claim a length it does not have.
std::vector<uint32_t> Rec(uint32_t type, uint32_t length, size_t extraWords = 0)
{
    std::vector<uint32_t> w = {type, 0, 0, 0, 0, 0, 0, length};
    w.resize(8 + extraWords, 0);
    return w;
}

std::vector<uint32_t> Arc(uint32_t n, uint32_t length = 88)
{
    std::vector<uint32_t> w = Rec(MT_ARC, length, 14);
    // Word 20, byte 80, is the line count. The lines are not added here; the caller places them
    // after the record, or leaves some out.
    w[20] = n;
    return w;
}

TEST(mcMoveStreamValidation, MalformedStreamsAreRefused)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        int size; // -1: the whole buffer
        // A part of the expected message, so each case must fail for its own reason and not just
        // fail.
        const char* fault;
    };
    const std::vector<uint32_t> start = Rec(MT_START, 32);
    const std::vector<uint32_t> end = Rec(MT_END, 32);
    const std::vector<uint32_t> feed = Rec(MT_FEED, 32);
    std::vector<Case> cases;
    cases.push_back({"empty", Bytes(0), 0, "too short"});
    cases.push_back({"nine bytes", Concat({start}), 9, "9 bytes is too short"});
    cases.push_back({"no end record", Concat({start, feed}), -1, "no end record"});
    // A walk stepping by a length of 0 would stay on the same record for ever.
    cases.push_back({"length word 0", Concat({start, Rec(MT_FEED, 0), end}), -1, "has the length 0"});
    // The 64 bytes are really there, but a feed has one permitted length, so the claim is refused
    // all the same.
    cases.push_back({"feed claiming 64 bytes", Concat({start, Rec(MT_FEED, 64, 8), end}), -1, "has the length 64"});
    cases.push_back({"rotary record of 32 bytes", Concat({start, Rec(MT_A_FEED, 32), end}), -1, "has the length 32"});
    cases.push_back({"block of 32 bytes", Concat({start, Rec(MT_BLOCK, 32), end}), -1, "type 5 has the length 32"});
    cases.push_back({"arc of 32 bytes", Concat({start, Rec(MT_ARC, 32), end}), -1, "type 4 has the length 32"});
    // Of the second record only 52 - 32 = 20 bytes are inside the given size.
    cases.push_back({"record cut by the end of the buffer", Concat({start, feed}), 52, "runs past the end"});
    // The 36 bytes left would hold a plain record but not the 40 of a rotary one.
    cases.push_back({"rotary record cut", Concat({start, Rec(MT_A_FEED, 40, 2)}), 68, "runs past the end"});
    // The room is counted in bytes left over 32, whatever the records there are: two feeds and the
    // end make 3.
    cases.push_back({"arc announcing more lines than fit", Concat({start, Arc(4), feed, feed, end}), -1,
                     "announces 4 line records, only 3 fit"});
    // 0x7FFFFFFF * 32 does not fit in 32 bits, so the count has to be compared with the room
    // without such a product wrapping round.
    cases.push_back({"arc announcing a huge count", Concat({start, Arc(0x7FFFFFFF), feed, end}), -1, "only 2 fit"});
    // The count is read as signed, so all bits set means -1.
    cases.push_back({"arc with a negative count", Concat({start, Arc(0xFFFFFFFF), feed, end}), -1, "has -1 line"});
    cases.push_back({"arc without lines", Concat({start, Arc(0), end}), -1, "has 0 line records"});
    // The two lines fit, but the second is an END. Lines are numbered from 1 in the message.
    cases.push_back({"arc line of another type", Concat({start, Arc(2), feed, end, end}), -1,
                     "line record 2 of the arc record at byte 32"});
    cases.push_back({"unknown type", Concat({start, Rec(11, 32), end}), -1, "unknown type 11"});
    cases.push_back({"first record not a start", Concat({feed, end}), -1, "the first record is FEED"});
    cases.push_back({"end only", Concat({end}), -1, "the first record is END"});
    std::vector<uint32_t> nanFeed = feed;
    nanFeed[5] = 0x7FC00000u; // end y: a quiet NaN
    cases.push_back({"coordinate NaN", Concat({start, nanFeed, end}), -1, "byte 32 has a coordinate that is not"});
    std::vector<uint32_t> infRotary = Rec(MT_A_FEED, 40, 2);
    infRotary[9] = 0x7F800000u; // end A: infinity
    cases.push_back({"rotary angle infinite", Concat({start, infRotary, end}), -1, "not a finite number"});
    std::vector<uint32_t> nanLine = feed;
    nanLine[1] = 0xFFC00000u;
    std::vector<uint32_t> infArc = Arc(1);
    // Words 18 and 19 form the sweep. On a little-endian machine the second one holds the
    // exponent, and with a zero low word the value is infinity.
    infArc[19] = 0x7FF00000u; // sweep: the high word of a double infinity
    cases.push_back({"arc sweep infinite", Concat({start, infArc, feed, end}), -1, "byte 32 has a coordinate"});
    cases.push_back({"arc line NaN", Concat({start, Arc(1), nanLine, end}), -1,
                     "line record 1 of the arc record at byte 32 has a coordinate"});
    // Faults deep in a long run of plain records, record 57 (byte 32 + 56 * 32 = 1824) being the damaged one.
    auto run = [&](std::vector<uint32_t> damaged) {
        // A hundred feeds with a few other plain types mixed in early, so that the check passes
        // through a long run before it meets the damaged record.
        std::vector<std::vector<uint32_t>> parts(100, feed);
        parts[20] = Rec(MT_SEGMENT_END, 32);
        parts[21] = Rec(MT_RAPID, 32);
        parts[22] = Rec(MT_SEGMENT_START, 32);
        parts[23] = Rec(MT_PLUNGE, 32);
        parts[56] = std::move(damaged);
        std::vector<uint32_t> all = start;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        all.insert(all.end(), end.begin(), end.end());
        return Concat({all});
    };
    // Start x, start z and end z, so the first and last coordinate words of the record are
    // covered.
    for (const int word : {1, 3, 6}) {
        std::vector<uint32_t> bad = feed;
        bad[size_t(word)] = word == 3 ? 0xFF800000u : 0x7FC00001u; // minus infinity, a NaN
        cases.push_back({"coordinate not finite in a run", run(bad), -1, "byte 1824 has a coordinate that is not"});
    }
    // The type must be printed as unsigned: 4000000000 begins with 4, whereas a signed value would
    // begin with a minus sign.
    cases.push_back({"unknown type in a run", run(Rec(4000000000u, 32)), -1, "byte 1824 has the unknown type 4"});
    cases.push_back({"type 11 in a run", run(Rec(11, 32)), -1, "byte 1824 has the unknown type 11"});
    cases.push_back({"length word 40 in a run", run(Rec(MT_RETRACT, 40)), -1, "byte 1824 of type 8 has the length 40"});
    // Behind the arc come parts 57 to 99, which are 43 feeds, and the END: 44 records.
    cases.push_back({"arc in a run", run(Arc(90)), -1, "at byte 1824 announces 90 line records, only 44 fit"});
    for (const Case& c : cases) {
        const int size = c.size < 0 ? c.bytes.size : c.size;
        std::string error;
        // The empty case hands over a null pointer, which must be refused by its size and not
        // read.
        EXPECT_FALSE(mcValidateMoveStream(c.size == 0 ? nullptr : c.bytes.data(), size, &error)) << c.name;
        EXPECT_NE(error.find(c.fault), std::string::npos) << c.name << ": " << error;
        EXPECT_THROW(mcCheckMoveStream(c.bytes.data(), size, "mcToolpath::Serialize"), fwArchiveException) << c.name;
    }
}

TEST(mcMoveStreamValidation, SoundStreamsPass)
{
    int n = 0;
    const Bytes withArc = ArcAndBlockStream(MT_END, n);
    mcMoveStreamInfo info;
    std::string error;
    ASSERT_TRUE(mcValidateMoveStream(withArc.data(), withArc.size, &error, &info)) << error;
    EXPECT_TRUE(info.hasEnd);
    // The end offset is the byte just past the END record, not where that record begins.
    EXPECT_EQ(info.endOffset, withArc.size - 32); // the trailing record after the end is not part of the stream
    // START, RAPID, ARC, BLOCK, FEED and END are 6; the n lines of the arc are counted as records
    // as well.
    EXPECT_EQ(info.recordCount, 6 + n);

    const Bytes rotary =
        Concat({Rec(MT_A_START, 40, 2), Rec(MT_A_PLUNGE, 40, 2), Rec(MT_UNUSED_6, 32), Rec(MT_A_END, 40, 2)});
    EXPECT_TRUE(mcValidateMoveStream(rotary.data(), rotary.size, &error)) << error;

    // Every kind of plain record in runs, between the records that carry more words; the stream ends at its end
    // record, whatever follows it.
    std::vector<uint32_t> finite = Rec(MT_FEED, 32);
    for (int i = 1; i <= 6; ++i)
        finite[size_t(i)] = i == 2 ? 0x7F7FFFFFu : 0x80000001u; // FLT_MAX and the smallest negative subnormal
    const Bytes mixed =
        Concat({Rec(MT_START, 32), Rec(MT_SEGMENT_START, 32), Rec(MT_RAPID, 32), Rec(MT_PLUNGE, 32), finite,
                Rec(MT_UNUSED_6, 32), Rec(MT_START, 32), Rec(MT_A_FEED, 40, 2), Rec(MT_FEED, 32), Rec(MT_BLOCK, 64, 8),
                Rec(MT_RETRACT, 32), Rec(MT_SEGMENT_END, 32), Rec(MT_END, 32), Rec(MT_FEED, 32), Rec(77, 3)});
    ASSERT_TRUE(mcValidateMoveStream(mixed.data(), mixed.size, &error, &info)) << error;
    // The count runs up to and including END. A second START in the middle is accepted, and the
    // last record with type 77 and length 3 does no harm because it comes after the end.
    EXPECT_EQ(info.recordCount, 13);
    EXPECT_EQ(info.endOffset, mixed.size - 64);
}

TEST(mcMoveStreamValidation, OptionsForOlderStreams)
{
    const Bytes noEnd = Concat({Rec(MT_START, 32), Rec(MT_FEED, 32)});
    EXPECT_FALSE(mcValidateMoveStream(noEnd.data(), noEnd.size));
    // The last two arguments allow a missing end record and a missing start record, in that order.
    // Both are refused by default.
    EXPECT_TRUE(mcValidateMoveStream(noEnd.data(), noEnd.size, nullptr, nullptr, true, false));
    const Bytes noStart = Concat({Rec(MT_SEGMENT_START, 32), Rec(MT_END, 32)});
    EXPECT_FALSE(mcValidateMoveStream(noStart.data(), noStart.size));
    EXPECT_TRUE(mcValidateMoveStream(noStart.data(), noStart.size, nullptr, nullptr, false, true));
    // Without the end record the records must still fill the buffer exactly.
    EXPECT_FALSE(mcValidateMoveStream(noEnd.data(), noEnd.size - 4, nullptr, nullptr, true, false));
}

TEST(mcMoveStreamValidation, MisalignedBufferIsRefused)
{
    const Bytes good = Concat({Rec(MT_START, 32), Rec(MT_END, 32)});
    // Offset by 4 from an aligned buffer, which would do for the floats but not for the doubles of
    // an arc. The contents are sound, so only the address can be the reason for the refusal.
    Bytes shifted(good.size + 4);
    std::memcpy(shifted.data() + 4, good.data(), size_t(good.size));
    std::string error;
    EXPECT_FALSE(mcValidateMoveStream(shifted.data() + 4, good.size, &error));
    EXPECT_NE(error.find("aligned"), std::string::npos) << error;
}

TEST(mcMoveStreamValidation, ExceptionNamesWhereTheStreamCameFrom)
{
    const Bytes noEnd = Concat({Rec(MT_START, 32), Rec(MT_FEED, 32)});
    try {
        mcCheckMoveStream(noEnd.data(), noEnd.size, "mcToolpath::Serialize");
        FAIL() << "no exception";
    } catch (const fwArchiveException& e) {
        // The caller's name, a fixed text and the message of the validation, joined into one line.
        EXPECT_EQ(std::string(e.what()), "mcToolpath::Serialize - invalid move stream: the stream has no end record");
    }
}

// Damaged copies of a sound stream: whatever the check lets through can be walked without leaving the buffer
// (AddressSanitizer watches the walks).
TEST(mcMoveStreamValidation, WalksOfStreamsThatPassStayInside)
{
    int n = 0;
    const Bytes base = ArcAndBlockStream(MT_END, n);
    // A fixed seed, so a failing round can be repeated.
    std::mt19937 random(12345);
    int passed = 0;
    for (int round = 0; round < 3000; ++round) {
        // Any length from 0 to the full stream, so many copies are cut in the middle of a record.
        const int size = int(random() % uint32_t(base.size + 1));
        // An exact-size heap copy so that any read past the end is caught.
        std::unique_ptr<uint64_t[]> copy(new uint64_t[size_t(size + 7) / 8]);
        std::memcpy(copy.get(), base.data(), size_t(size));
        uint8_t* bytes = reinterpret_cast<uint8_t*>(copy.get());
        // Changes up to three bytes. With none changed and enough length left the copy is still
        // sound, and such rounds get past the check.
        for (int k = int(random() % 4); k > 0 && size > 0; --k) {
            const int at = int(random() % uint32_t(size));
            const uint32_t pick = random() % 4;
            // A random byte, all bits clear, all bits set, or the old value plus one, which hits
            // neighbouring types, lengths and counts.
            bytes[at] = pick == 0 ? uint8_t(random()) : pick == 1 ? 0 : pick == 2 ? 0xFF : uint8_t(bytes[at] + 1);
        }
        if (!mcValidateMoveStream(bytes, size))
            continue;
        ++passed;
        // Bit 0 keeps the arcs and bit 1 the blocks, so the four values cover each way of walking.
        for (int flags = 0; flags < 4; ++flags) {
            int steps = 0;
            for (const mcMoveRecord* r = mcFirstMoveRecord(bytes); r; r = r->Next(flags & 1, flags & 2)) {
                // The volatile variable forces the read of the end point, so a record reaching
                // outside the buffer is really touched.
                volatile float sink = r->GetEnd().z;
                (void)sink;
                // The smallest record has 32 bytes, so a walk that always moves forward takes at
                // most size / 32 steps. This also ends a walk that would go round in circles.
                ASSERT_LE(++steps, size / 32);
            }
        }
    }
    // Guards against a test that checks nothing because all of the copies were refused.
    EXPECT_GT(passed, 0);
}

} // namespace
