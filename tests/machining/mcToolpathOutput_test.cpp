// The output interface: the walk of a move stream into a recording output (kinds, arcs, rapid plunges, stop modes,
// the first-rapid flag, refusals), the feed-rate table, the output header and the rotary wrapping state.

#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcRotaryWrap.h"
#include "machining/mcToolpathOutput.h"
#include "machining/mcToolpathOutputContext.h"
#include "machining/mcToolpathOutputHeader.h"

#include "geometry/vdArcSpan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

// One received OutputMove call, copied field by field so that a test can check it after the walk.
// The whole move is kept as well, for the arc fields and the user doubles.
struct Call
{
    mcMoveKind kind;
    double x, y, z, a;
    bool first;
    mcOutputMove move;
};

// Stands in for a real post output. It answers yes only to the features handed to the constructor,
// so a test with the default empty set sees the walk with each optional behaviour switched off.
class RecordingOutput : public mcToolpathOutput
{
public:
    explicit RecordingOutput(std::set<int> features = {}) : m_features(std::move(features)) {}

    bool SupportsFeature(int code) const override
    {
        // Counted inside a const method, hence the mutable member. ContextErrors uses the count to
        // pin how often a context asks.
        ++m_featureQueries;
        return m_features.count(code) != 0;
    }
    bool BeginOutput(const mcToolpathOutputHeader* header, mcToolpath*, utParameterList*) override
    {
        SetCurrentHeader(header);
        return true;
    }
    bool OutputIndexFile(const mcToolpathOutputHeader*) override { return false; }
    bool EndOutput() override { return true; }
    bool OutputMove(const mcOutputMove& move, bool firstRapid) override
    {
        // The call is recorded before the answer is worked out, so a refused move is also in the
        // list: refuseAt = 3 leaves three calls, the third being the refused one.
        calls.push_back({move.m_kind, move.m_x, move.m_y, move.m_z, move.m_a, firstRapid, move});
        return refuseAt < 0 || int(calls.size()) != refuseAt;
    }

    std::vector<mcMoveKind> Kinds() const
    {
        std::vector<mcMoveKind> k;
        for (const Call& c : calls)
            k.push_back(c.kind);
        return k;
    }

    std::vector<Call> calls;
    // A negative value refuses nothing. The number is compared with the size of the list after the
    // push, which is why it counts from 1.
    int refuseAt = -1; // the call (from 1) that returns false
    mutable int m_featureQueries = 0;

private:
    std::set<int> m_features;
};

// Owns the bytes of a built stream. data() only lends a pointer, and tests look at records through
// m_current and m_previous after the walk, so a Stream has to outlive the context that walks it.
struct Stream
{
    mcBuiltMoveStream built;
    const uint8_t* data() const { return built.data.get(); }
    int size() const { return built.size; }
};

// Used for both the start and the end record of each stream, and as the position from which the
// body of Make begins.
const mcMovePoint kHome(0.0f, 0.0f, 20.0f, 0.0f);
const mcLinkMoveSettings kLink(5.0, 0.0f, true);

// Wraps a body of records between a start and an end record. The body gets the offset by reference
// and must advance it past what it writes, because the end record goes wherever the offset is
// left. An empty body gives just the two point records, 64 bytes.
Stream Make(const std::function<void(uint8_t*, int&, mcMovePoint&)>& body)
{
    Stream s;
    s.built = mcMoveStreamBuild([&](uint8_t* b, int o) {
        // Declared inside the callback, so each run of it begins at home again, whatever the body
        // did to the position before.
        mcMovePoint cur = kHome;
        o += WritePointRecord(MT_START, kHome, b, o);
        body(b, o, cur);
        // The builder is handed the offset after the end record, not the size of the last record.
        return o + WritePointRecord(MT_END, kHome, b, o);
    });
    return s;
}

// One square of side 10 with its corner at (x, y), cut at z -3.
void Square(uint8_t* b, int& o, mcMovePoint& cur, float x, float y)
{
    // mcWriteMoveTo returns the new offset and moves cur itself, so its result is assigned. The
    // Write...Record functions return a byte count, so theirs is added. Mixing up the two forms
    // would misplace the records that follow.
    o = mcWriteMoveTo(cur, mcMovePoint(x, y, 5), b, o, kLink);
    // Written at (x, y, 5), between the rapid and the plunge. In the walk it is a silent record:
    // it gives no call to the output.
    o += WritePointRecord(MT_SEGMENT_START, cur, b, o);
    o = mcWriteMoveTo(cur, mcMovePoint(x, y, -3), b, o, kLink);
    // The last corner is the starting point again, so the contour closes and yields four feeds.
    const mcMovePoint corners[] = {{x + 10, y, -3}, {x + 10, y + 10, -3}, {x, y + 10, -3}, {x, y, -3}};
    for (const auto& c : corners) {
        o += WriteMoveRecord(MT_FEED, cur, c, b, o);
        // WriteMoveRecord leaves cur alone; without this the next side would start from the wrong
        // corner.
        cur = c;
    }
    // Lifts to z 5 and leaves cur there, so the segment end below is written at the retracted
    // position.
    o = mcWriteRetract(cur, b, o, kLink);
    o += WritePointRecord(MT_SEGMENT_END, cur, b, o);
}

Stream OneSquare()
{
    return Make([](uint8_t* b, int& o, mcMovePoint& cur) { Square(b, o, cur, 0, 0); });
}

Stream TwoSquares()
{
    // The second square starts from where the first one retracted, (0, 0, 5), not from home. Its
    // first move is a rapid to (20, 0, 5), which gives the stream a second rapid for the stop and
    // first-rapid tests.
    return Make([](uint8_t* b, int& o, mcMovePoint& cur) {
        Square(b, o, cur, 0, 0);
        Square(b, o, cur, 20, 0);
    });
}

// A square's first side replaced by an anticlockwise half circle below it.
Stream WithArc(double bulge, int& lines)
{
    return Make([&](uint8_t* b, int& o, mcMovePoint& cur) {
        o = mcWriteMoveTo(cur, mcMovePoint(0, 0, -3), b, o, kLink);
        // The sign of the bulge sets the direction. Both 1 and -1 give a half circle of radius 5
        // about (5, 0): 1 runs anticlockwise through (5, -5), -1 clockwise through (5, 5).
        const vdArcSpan span(gePoint3(0, 0, -3), gePoint3(10, 0, -3), bulge);
        std::vector<gePoint3> scratch;
        const mcMovePoint end(10, 0, -3);
        const int bytes = WriteArcSpanRecords(span, cur, end, b, o, 0.05, scratch);
        // Takes the 88 fixed bytes off the total and divides the rest by 32 bytes a line: 184
        // bytes would be 3 lines. The caller needs the number to know how many feeds an output
        // without arcs must receive.
        lines = (bytes - 88) / 32;
        o += bytes;
        cur = end;
        // A straight feed after the arc, so that a test can tell whether the walk resumed at the
        // right record once the arc was handed out.
        o += WriteMoveRecord(MT_FEED, cur, mcMovePoint(10, 10, -3), b, o);
        cur = mcMovePoint(10, 10, -3);
        o = mcWriteRetract(cur, b, o, kLink);
    });
}

// Sets only the two Z gaps and leaves the rest at the defaults. The default pair has the safe Z
// above the start Z, which the splitting of plunges requires.
mcToolpathOutputHeader Header(double safeGap = 5.0, double startGap = 1.0)
{
    mcToolpathOutputHeader h;
    h.m_posData.m_safeZGap = safeGap;
    h.m_posData.m_startZGap = startGap;
    return h;
}

// Runs each walk against a known material block. The block is shared state reached through a
// reference, so the fixture keeps a copy and puts it back, and tests outside it see no change.
class mcToolpathOutputWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = mcGetMaterialBlock();
        mcGetMaterialBlock() = mcMaterialBlock(); // unset: the surface is at 0, so the gaps are absolute Z
    }
    void TearDown() override { mcGetMaterialBlock() = m_saved; }

    mcMaterialBlock m_saved;
};

TEST_F(mcToolpathOutputWalk, SquareContourCallsInOrder)
{
    const Stream s = OneSquare();
    RecordingOutput out;
    const mcToolpathOutputHeader h = Header();
    mcToolpathOutputContext ctx(&out, &h, s.data(), s.size(), false);
    // The walk of a context in error returns false without a call, so the test stops here and
    // shows the reason instead of failing on each check below.
    ASSERT_FALSE(ctx.IsInError()) << ctx.GetErrorText();
    EXPECT_TRUE(mcWalkMoveStream(ctx));
    EXPECT_EQ(out.Kinds(),
              (std::vector<mcMoveKind>{MK_RAPID, MK_PLUNGE, MK_FEED, MK_FEED, MK_FEED, MK_FEED, MK_RETRACT}));
    ASSERT_EQ(out.calls.size(), 7u);
    EXPECT_TRUE(out.calls[0].first);
    for (size_t i = 1; i < out.calls.size(); ++i)
        EXPECT_FALSE(out.calls[i].first) << i;
    EXPECT_EQ(out.calls[0].z, 5.0);
    EXPECT_EQ(out.calls[1].z, -3.0);
    // Calls 0 and 1 are the rapid and the plunge, so call 3 is the second feed, ending at the
    // corner (10, 10).
    EXPECT_EQ(out.calls[3].x, 10.0);
    EXPECT_EQ(out.calls[3].y, 10.0);
    EXPECT_EQ(out.calls[6].z, 5.0);
    // The two doubles and the leading field are left as they were.
    EXPECT_EQ(out.calls[2].move.m_flags, 0);
    EXPECT_EQ(out.calls[2].move.m_user1, 1.0);
    EXPECT_EQ(out.calls[2].move.m_user2, 0.0);
    EXPECT_EQ(ctx.m_state, WS_FINISHED);
    // A finished walk has no current record, unlike a stopped or refused one, where m_current
    // points at the record still to be handled.
    EXPECT_EQ(ctx.m_current, nullptr);
    EXPECT_EQ(ctx.m_recordCount, 10); // every record but the end
    // The segment end after the retract does not move the last position.
    EXPECT_EQ(ctx.m_lastPosition, mcMovePoint(0, 0, 5));
    // The segment end was the last record before the end, yet m_previous still names the retract:
    // the marker does not replace it.
    EXPECT_EQ(ctx.m_previous->m_type, uint32_t(MT_RETRACT));
}

// Walks the same stream twice, once for an output without arcs and once for one with them. The
// first must get the line records of the arc as feeds, the second a single arc call with those
// lines skipped.
TEST_F(mcToolpathOutputWalk, ArcsAsArcsOrAsTheirFeeds)
{
    for (const double bulge : {1.0, -1.0}) {
        int lines = 0;
        const Stream s = WithArc(bulge, lines);
        // With a single line, an arc wrongly handed out as its chord would look the same as a
        // correct set of feeds.
        ASSERT_GE(lines, 3);
        const mcToolpathOutputHeader h = Header();

        RecordingOutput plain;
        EXPECT_TRUE(mcOutputMoveStream(&plain, s.data(), s.size(), &h, false));
        std::vector<mcMoveKind> feeds = {MK_RAPID, MK_PLUNGE};
        // The lines of the arc plus the one straight feed to (10, 10).
        feeds.insert(feeds.end(), size_t(lines) + 1, MK_FEED);
        feeds.push_back(MK_RETRACT);
        EXPECT_EQ(plain.Kinds(), feeds);

        RecordingOutput arcs({OF_ARCS});
        EXPECT_TRUE(mcOutputMoveStream(&arcs, s.data(), s.size(), &h, false));
        const mcMoveKind arcKind = bulge < 0 ? MK_CW_ARC : MK_CCW_ARC;
        EXPECT_EQ(arcs.Kinds(), (std::vector<mcMoveKind>{MK_RAPID, MK_PLUNGE, arcKind, MK_FEED, MK_RETRACT}));
        const mcOutputMove& m = arcs.calls[2].move;
        EXPECT_EQ(m.m_x, 10.0);
        EXPECT_EQ(m.m_y, 0.0);
        EXPECT_EQ(m.m_z, -3.0);
        EXPECT_EQ(m.m_arcStartX, 0.0);
        EXPECT_EQ(m.m_arcStartY, 0.0);
        EXPECT_NEAR(m.m_arcCentreX, 5.0, 1e-6);
        EXPECT_NEAR(m.m_arcCentreY, 0.0, 1e-6);
        EXPECT_NEAR(m.m_arcMidX, 5.0, 1e-6);
        // The middle point is what tells the two directions apart in position: start, end, centre
        // and radius are the same for both bulges.
        EXPECT_NEAR(m.m_arcMidY, bulge > 0 ? -5.0 : 5.0, 1e-5);
        EXPECT_NEAR(m.m_arcRadius, 5.0, 1e-12);
        // Only the size of the sweep is checked; the direction is checked through the kind of the
        // call.
        EXPECT_NEAR(std::fabs(m.m_arcSweep), 180.0, 1e-9);
        // The feed after the arc is the record after the arc's lines.
        EXPECT_EQ(arcs.calls[3].y, 10.0);
    }
}

// A vertical plunge that starts above the start Z is split when the output has the feature: from 5
// to -3 with the start Z at 1 it becomes a rapid to 1 and a plunge to -3. One that ends above the
// start Z, 5 to 2, becomes a rapid as a whole. Ramps and plunges starting at or below the start Z
// stay as they are.
TEST_F(mcToolpathOutputWalk, RapidPlungeToStartZ)
{
    struct Case
    {
        const char* name;
        mcMovePoint from;
        mcMovePoint to;
        std::vector<mcMoveKind> kinds;
        // The end Z of each expected call, in step with kinds.
        std::vector<double> zs;
    };
    // Safe Z 5, start Z 1.
    const Case cases[] = {
        {"vertical from the safe Z", {0, 0, 5}, {0, 0, -3}, {MK_RAPID, MK_PLUNGE}, {1, -3}},
        {"starting at the start Z", {0, 0, 1}, {0, 0, -3}, {MK_PLUNGE}, {-3}},
        {"starting below the start Z", {0, 0, 0.5f}, {0, 0, -3}, {MK_PLUNGE}, {-3}},
        {"moving in XY (a ramp)", {0, 0, 5}, {1, 0, -3}, {MK_PLUNGE}, {-3}},
        {"ending above the start Z", {0, 0, 5}, {0, 0, 2}, {MK_RAPID}, {2}},
    };
    for (const Case& c : cases) {
        // The stream holds no rapid of its own, so a rapid that reaches the output can only come
        // from the split.
        const Stream s =
            Make([&](uint8_t* b, int& o, mcMovePoint&) { o += WriteMoveRecord(MT_PLUNGE, c.from, c.to, b, o); });
        const mcToolpathOutputHeader h = Header(5.0, 1.0);
        RecordingOutput out({OF_RAPID_PLUNGE_TO_STARTZ});
        EXPECT_TRUE(mcOutputMoveStream(&out, s.data(), s.size(), &h, false)) << c.name;
        EXPECT_EQ(out.Kinds(), c.kinds) << c.name;
        std::vector<double> zs;
        for (const Call& call : out.calls)
            zs.push_back(call.z);
        EXPECT_EQ(zs, c.zs) << c.name;
        if (!out.calls.empty() && out.calls[0].kind == MK_RAPID) {
            // A rapid made from a plunge counts as the first rapid of the toolpath, just as a
            // recorded one does.
            EXPECT_TRUE(out.calls[0].first) << c.name;
        }

        // The same stream without the feature must give one plunge, which shows that the split
        // depends on the output and not on the records.
        RecordingOutput without;
        mcOutputMoveStream(&without, s.data(), s.size(), &h, false);
        EXPECT_EQ(without.Kinds(), std::vector<mcMoveKind>{MK_PLUNGE}) << c.name;
    }
    // With the safe Z not above the start Z nothing is split.
    const Stream s = Make([](uint8_t* b, int& o, mcMovePoint&) {
        o += WriteMoveRecord(MT_PLUNGE, mcMovePoint(0, 0, 5), mcMovePoint(0, 0, -3), b, o);
    });
    const mcToolpathOutputHeader level = Header(1.0, 1.0);
    RecordingOutput out({OF_RAPID_PLUNGE_TO_STARTZ});
    mcOutputMoveStream(&out, s.data(), s.size(), &level, false);
    EXPECT_EQ(out.Kinds(), std::vector<mcMoveKind>{MK_PLUNGE});
}

// Drives the walk one record at a time. Each call goes on from the state held in the context until
// that state is no longer WS_STOPPED.
TEST_F(mcToolpathOutputWalk, StopModeEachRecordResumedWithTheSameContext)
{
    const Stream s = OneSquare();
    RecordingOutput out;
    const mcToolpathOutputHeader h = Header();
    mcToolpathOutputContext ctx(&out, &h, s.data(), s.size(), false);
    ctx.m_stopMode = SM_EACH_RECORD;
    std::vector<size_t> movesPerCall;
    std::vector<int> states;
    // The bound keeps a walk that fails to advance from looping forever; nine calls are enough for
    // this stream.
    for (int guard = 0; guard < 50; ++guard) {
        const size_t before = out.calls.size();
        // The stream and header arguments are empty because the context passed last already
        // carries its own.
        EXPECT_TRUE(mcOutputMoveStream(&out, nullptr, 0, nullptr, false, &ctx));
        movesPerCall.push_back(out.calls.size() - before);
        states.push_back(ctx.m_state);
        if (ctx.m_state != WS_STOPPED)
            break;
    }
    // START (no move), RAPID, PLUNGE (after the silent segment start), 4 feeds, RETRACT, and the last call
    // passes the segment end and reaches the end.
    EXPECT_EQ(movesPerCall, (std::vector<size_t>{0, 1, 1, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(states.back(), WS_FINISHED);
    for (size_t i = 0; i + 1 < states.size(); ++i)
        EXPECT_EQ(states[i], WS_STOPPED) << i;
    EXPECT_EQ(out.Kinds(),
              (std::vector<mcMoveKind>{MK_RAPID, MK_PLUNGE, MK_FEED, MK_FEED, MK_FEED, MK_FEED, MK_RETRACT}));
    // The start record updated the last position after the first call.
    EXPECT_EQ(ctx.m_recordCount, 10);
}

// The walk must stop in front of the second square's rapid without handing it out, and the next
// call must begin with that rapid rather than stop at it again.
TEST_F(mcToolpathOutputWalk, StopModeBeforeRapid)
{
    const Stream s = TwoSquares();
    RecordingOutput out;
    const mcToolpathOutputHeader h = Header();
    mcToolpathOutputContext ctx(&out, &h, s.data(), s.size(), false);
    ctx.m_stopMode = SM_BEFORE_RAPID;
    const std::vector<mcMoveKind> square = {MK_RAPID, MK_PLUNGE, MK_FEED, MK_FEED, MK_FEED, MK_FEED, MK_RETRACT};
    EXPECT_TRUE(mcWalkMoveStream(ctx));
    EXPECT_EQ(ctx.m_state, WS_STOPPED);
    EXPECT_EQ(out.Kinds(), square); // the rapid after the start record does not stop the walk
    ASSERT_NE(ctx.m_current, nullptr);
    EXPECT_EQ(ctx.m_current->m_type, uint32_t(MT_RAPID));
    // Cleared so that the second half can be compared with the same list of kinds as the first.
    out.calls.clear();
    EXPECT_TRUE(mcWalkMoveStream(ctx));
    EXPECT_EQ(ctx.m_state, WS_FINISHED);
    EXPECT_EQ(out.Kinds(), square);
    EXPECT_FALSE(out.calls[0].first); // the first rapid was handed out in the first call
    EXPECT_EQ(out.calls[0].x, 20.0);
}

TEST_F(mcToolpathOutputWalk, FirstRapidOnlyOnce)
{
    const Stream s = TwoSquares();
    RecordingOutput out;
    const mcToolpathOutputHeader h = Header();
    ASSERT_TRUE(mcOutputMoveStream(&out, s.data(), s.size(), &h, false));
    int firsts = 0;
    for (const Call& c : out.calls)
        firsts += c.first ? 1 : 0;
    EXPECT_EQ(firsts, 1);
    EXPECT_TRUE(out.calls[0].first);
    EXPECT_EQ(out.calls[0].kind, MK_RAPID);
}

// SetStream makes the state ready for another walk but does not start the toolpath afresh: the
// first-rapid flag stays used up and the record count goes on, 10 records from each stream making
// 20.
TEST_F(mcToolpathOutputWalk, OneContextOverTwoStreams)
{
    const Stream a = OneSquare();
    const Stream b = OneSquare();
    RecordingOutput out;
    const mcToolpathOutputHeader h = Header();
    mcToolpathOutputContext ctx(&out, &h, a.data(), a.size(), false);
    EXPECT_TRUE(mcWalkMoveStream(ctx));
    ctx.SetStream(b.data(), b.size(), false);
    EXPECT_EQ(ctx.m_state, WS_NOT_BEGUN);
    EXPECT_TRUE(mcWalkMoveStream(ctx));
    ASSERT_EQ(out.calls.size(), 14u);
    EXPECT_TRUE(out.calls[0].first);
    // Each square gives 7 calls, so call 7 is the opening rapid of the second stream.
    EXPECT_FALSE(out.calls[7].first);
    EXPECT_EQ(ctx.m_recordCount, 20);
}

// A refusal is reported as false and freezes the context at the refused move: neither the current
// record nor the last position goes past it.
TEST_F(mcToolpathOutputWalk, RefusedMoveStopsTheWalk)
{
    const Stream s = OneSquare();
    RecordingOutput out;
    out.refuseAt = 3;
    const mcToolpathOutputHeader h = Header();
    mcToolpathOutputContext ctx(&out, &h, s.data(), s.size(), false);
    EXPECT_FALSE(mcWalkMoveStream(ctx));
    EXPECT_EQ(ctx.m_state, WS_REFUSED);
    EXPECT_EQ(out.calls.size(), 3u);
    ASSERT_NE(ctx.m_current, nullptr);
    EXPECT_EQ(ctx.m_current->m_type, uint32_t(MT_FEED));  // the refused move stays the current record
    EXPECT_EQ(ctx.m_lastPosition, mcMovePoint(0, 0, -3)); // end of the plunge, the last move taken
}

TEST_F(mcToolpathOutputWalk, NothingToOutputReturnsTrue)
{
    const Stream s = Make([](uint8_t*, int&, mcMovePoint&) {});
    // Two point records of 32 bytes each, the start and the end.
    ASSERT_EQ(s.size(), 64);
    RecordingOutput out;
    const mcToolpathOutputHeader h = Header();
    mcToolpathOutputContext ctx(&out, &h, s.data(), s.size(), false);
    EXPECT_TRUE(mcWalkMoveStream(ctx));
    EXPECT_TRUE(out.calls.empty());
    EXPECT_EQ(ctx.m_state, WS_FINISHED);
    EXPECT_EQ(ctx.m_lastPosition, kHome); // the start record is passed with update

    // A toolpath without a stream: nothing, true.
    mcToolpathOutputContext none(&out, &h, nullptr, 0, false);
    // A null stream of size 0 is a valid empty toolpath, whereas a null output or header puts the
    // context in error.
    EXPECT_FALSE(none.IsInError());
    EXPECT_TRUE(mcWalkMoveStream(none));
    EXPECT_EQ(none.m_state, WS_FINISHED);
}

// Three point records that give no calls. Only the middle one may change the last position, so it
// ends at (3, 3, 3) and not at either marker, nor at home, where the end record lies.
TEST_F(mcToolpathOutputWalk, MarkersDoNotMoveTheLastPositionOtherRecordsDo)
{
    const Stream s = Make([](uint8_t* b, int& o, mcMovePoint&) {
        o += WritePointRecord(MT_SEGMENT_START, mcMovePoint(7, 7, 7), b, o);
        o += WritePointRecord(MT_UNUSED_6, mcMovePoint(3, 3, 3), b, o);
        o += WritePointRecord(MT_SEGMENT_END, mcMovePoint(8, 8, 8), b, o);
    });
    RecordingOutput out;
    const mcToolpathOutputHeader h = Header();
    mcToolpathOutputContext ctx(&out, &h, s.data(), s.size(), false);
    EXPECT_EQ(ctx.m_lastPosition, mcMovePoint::Unset());
    EXPECT_TRUE(mcWalkMoveStream(ctx));
    EXPECT_TRUE(out.calls.empty());
    EXPECT_EQ(ctx.m_lastPosition, mcMovePoint(3, 3, 3));
}

// Rotary counterparts of the usual moves. The feed keeps X, Y and Z fixed and turns A from 90 to
// 270, so a lost A value would make it a move to the same place.
Stream RotaryStream()
{
    return Make([](uint8_t* b, int& o, mcMovePoint&) {
        o += mcWriteRotaryMoveRecord(MT_A_RAPID, kHome, mcMovePoint(0, 1, 5, 90), b, o);
        o += mcWriteRotaryMoveRecord(MT_A_PLUNGE, mcMovePoint(0, 1, 5, 90), mcMovePoint(0, 1, -1, 90), b, o);
        o += mcWriteRotaryMoveRecord(MT_A_FEED, mcMovePoint(0, 1, -1, 90), mcMovePoint(0, 1, -1, 270), b, o);
        o += mcWriteRotaryMoveRecord(MT_A_RETRACT, mcMovePoint(0, 1, -1, 270), mcMovePoint(0, 1, 5, 270), b, o);
        o += mcWriteRotaryMoveRecord(MT_A_SEGMENT_END, mcMovePoint(0, 1, 5, 270), mcMovePoint(0, 1, 5, 270), b, o);
    });
}

// A toolpath marked rotary is refused before any move is handed out unless the output supports
// rotary. The mark is the last argument and is separate from the record types.
TEST_F(mcToolpathOutputWalk, RotaryToolpathNeedsTheRotaryFeature)
{
    const Stream s = RotaryStream();
    const mcToolpathOutputHeader h = Header();
    RecordingOutput flat;
    mcToolpathOutputContext refused(&flat, &h, s.data(), s.size(), true);
    EXPECT_TRUE(refused.IsInError());
    EXPECT_FALSE(mcWalkMoveStream(refused));
    EXPECT_FALSE(mcOutputMoveStream(&flat, s.data(), s.size(), &h, true));
    EXPECT_TRUE(flat.calls.empty());

    RecordingOutput rotary({OF_ROTARY_SUPPORT});
    EXPECT_TRUE(mcOutputMoveStream(&rotary, s.data(), s.size(), &h, true));
    // Five records but four calls: the rotary segment end is silent like the plain one.
    EXPECT_EQ(rotary.Kinds(), (std::vector<mcMoveKind>{MK_RAPID, MK_PLUNGE, MK_FEED, MK_RETRACT}));
    EXPECT_EQ(rotary.calls[0].a, 90.0);
    EXPECT_EQ(rotary.calls[2].a, 270.0);

    // The same records in a toolpath not marked rotary hand A = 0.
    RecordingOutput plain;
    EXPECT_TRUE(mcOutputMoveStream(&plain, s.data(), s.size(), &h, false));
    for (const Call& c : plain.calls)
        EXPECT_EQ(c.a, 0.0);
}

// Covers the ways a context can start out in error, and that an error keeps the walk from making
// any call.
TEST_F(mcToolpathOutputWalk, ContextErrors)
{
    const Stream s = OneSquare();
    const mcToolpathOutputHeader h = Header();
    RecordingOutput out;
    EXPECT_TRUE(mcToolpathOutputContext(nullptr, &h, s.data(), s.size(), false).IsInError());
    EXPECT_TRUE(mcToolpathOutputContext(&out, nullptr, s.data(), s.size(), false).IsInError());
    EXPECT_TRUE(mcToolpathOutputContext().IsInError());
    EXPECT_FALSE(mcOutputMoveStream(nullptr, s.data(), s.size(), &h, false));

    // A stream that does not pass the check is never walked.
    std::vector<uint64_t> words(s.size() / 8);
    // The stream is lent out as const, so it is copied before being damaged. Words of 64 bits keep
    // the copy aligned for access as records.
    std::memcpy(words.data(), s.data(), size_t(s.size()));
    uint8_t* bytes = reinterpret_cast<uint8_t*>(words.data());
    // Damages a record past the start record. With a length of 0 there would be no way to step
    // from it to the next one.
    mcMoveRecordAt(bytes, 64)->m_length = 0;
    mcToolpathOutputContext broken(&out, &h, bytes, s.size(), false);
    EXPECT_TRUE(broken.IsInError());
    EXPECT_NE(broken.GetErrorText().find("invalid move stream"), std::string::npos) << broken.GetErrorText();
    EXPECT_FALSE(mcWalkMoveStream(broken));
    EXPECT_TRUE(out.calls.empty());

    // The context asks the output for the features it records.
    RecordingOutput asked({OF_ARCS, OF_TAPE_SPLITTING});
    mcToolpathOutputContext ctx(&asked, &h, s.data(), s.size(), false);
    EXPECT_TRUE(ctx.m_arcsSupported);
    EXPECT_TRUE(ctx.m_tapeSplitting);
    EXPECT_FALSE(ctx.m_rotarySupported);
    EXPECT_FALSE(ctx.m_rapidPlungeToStartZ);
    EXPECT_FALSE(ctx.m_stopOnBlocks);
    // Pins the number of questions asked by the constructor; a further feature query there has to
    // change this number.
    EXPECT_EQ(asked.m_featureQueries, 4);
}

// Rates come out in mm or inches per minute according to the output setting. With a rate of 10,
// INCHES_SEC gives 10 * 25.4 * 60 = 15240 mm/min or 600 in/min.
TEST(mcToolpathOutputFeedRate, ConversionTable)
{
    struct Case
    {
        // A plain int, so that the table can hold 6 and -1, which are no known unit. Such rates
        // come back unchanged for either output.
        int units;
        double mm;
        double inch;
    };
    const double r = 10.0;
    const Case cases[] = {
        {MM_SEC, r * 60.0, r * 0.03937007874 * 60.0},
        {MM_MIN, r, r * 0.03937007874},
        {METRES_MIN, r * 1000.0, r * 1000.0 * 0.03937007874},
        {INCHES_SEC, r * 25.4 * 60.0, r * 60.0},
        {INCHES_MIN, r * 25.4, r},
        {FEET_MIN, r * 12.0 * 25.4, r * 12.0},
        {6, r, r},
        {-1, r, r},
    };
    for (const Case& c : cases) {
        mcToolpathOutputHeader h;
        h.m_toolData.m_rateUnits = mcFeedRateUnits(c.units);
        RecordingOutput out;
        out.SetCurrentHeader(&h);
        // Compared exactly, so the products in the table must round the same way as the
        // conversion; writing the factors in another order could break the match in the last bit.
        EXPECT_EQ(out.ConvertFeedRate(r), c.mm) << c.units;
        out.SetOutputInMM(false);
        EXPECT_EQ(out.ConvertFeedRate(r), c.inch) << c.units;
        EXPECT_EQ(mcToolpathOutput::ConvertFeedRate(r, c.units, true), c.mm) << c.units;
    }
    EXPECT_DOUBLE_EQ(mcToolpathOutput::ConvertFeedRate(1.0, FEET_MIN, true), 304.8);
    RecordingOutput noHeader;
    // Without a current header the units are not known, and the rate passes through as given.
    EXPECT_EQ(noHeader.ConvertFeedRate(12.5), 12.5);
}

TEST(mcToolpathOutputBase, DefaultAnswers)
{
    RecordingOutput out;
    EXPECT_TRUE(out.IsOutputInMM());
    EXPECT_EQ(out.GetCurrentHeader(), nullptr);
    // The qualified name bypasses virtual dispatch, so this tests the answers of the base class
    // and not the overrides of the recorder.
    EXPECT_EQ(out.mcToolpathOutput::GetDirectOutputText(), nullptr);
    for (int code = 0; code <= 11; ++code)
        EXPECT_FALSE(out.mcToolpathOutput::SupportsFeature(code)) << code;
    // The recorder declares no runtime class of its own and therefore reports that of the base.
    EXPECT_STREQ(out.GetRuntimeClass()->m_name, "mcToolpathOutput");
}

// Fill takes the names, the position data and, if there is one, the tool data. The copy must then
// own its texts, so that changing the original cannot reach it.
TEST(mcToolpathOutputHeaderTest, FillAndCopy)
{
    mcToolpathPosData setup;
    setup.m_safeZGap = 7.5;
    setup.m_homeA = 12.0f;
    mcToolpathOutputHeader h;
    EXPECT_EQ(h.m_size, int32_t(sizeof(mcToolpathOutputHeader)));
    EXPECT_EQ(h.m_units, 1);
    EXPECT_EQ(h.GetOutputFileName(), nullptr);
    // The result says whether a tool was given, not whether the rest was filled: the checks below
    // find the texts and the position data in place despite the false.
    EXPECT_FALSE(h.Fill(QStringLiteral("Perfil 1 ç"), QStringLiteral("notas"), setup, nullptr));
    // The text is held as UTF-8, where the last letter takes the two bytes C3 A7.
    EXPECT_STREQ(h.GetToolpathName(), "Perfil 1 \xC3\xA7");
    EXPECT_STREQ(h.GetToolpathNotes(), "notas");
    EXPECT_EQ(h.m_posData.m_safeZGap, 7.5);

    mcToolData data;
    data.m_inMM = true;
    data.m_diameter = 6.0;
    data.m_feedRate = 1200.0;
    data.m_rateUnits = MM_MIN;
    mcEndMillTool tool(data, 0.0, false);
    EXPECT_TRUE(h.Fill(QStringLiteral("P"), QString(), setup, &tool));
    EXPECT_TRUE(h.m_toolData.m_inMM);
    EXPECT_EQ(h.m_toolData.m_diameter, 6.0);
    EXPECT_EQ(h.m_toolData.m_rateUnits, MM_MIN);

    h.SetOutputFileName("/tmp/out.nc");
    h.m_reserved[1] = 3.0;
    mcToolpathOutputHeader copy(h);
    EXPECT_STREQ(copy.GetOutputFileName(), "/tmp/out.nc");
    // Compares the two pointers, not the characters they point to.
    EXPECT_NE(copy.GetOutputFileName(), h.GetOutputFileName()); // its own text
    EXPECT_STREQ(copy.GetToolpathName(), "P");
    EXPECT_EQ(copy.m_reserved[1], 3.0);
    EXPECT_EQ(copy.m_posData.m_homeA, 12.0f);
    EXPECT_EQ(copy.m_toolData.m_diameter, 6.0);
    // Clearing the original is the real proof of separate ownership: with a shared text the check
    // on the copy below would fail.
    h.SetOutputFileName(nullptr);
    EXPECT_EQ(h.GetOutputFileName(), nullptr);
    EXPECT_STREQ(copy.GetOutputFileName(), "/tmp/out.nc");
}

// The wrap mode, circumference and axis height are shared between the free functions, so each test
// ends by resetting them and leaves nothing for the next.
class mcRotaryWrapTest : public ::testing::Test
{
protected:
    void TearDown() override { ResetRotaryWrap(); }

    static mcMaterialBlock Block(double thickness, mcMBZOrigin z)
    {
        mcMaterialBlock b;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(b.SetBlock(true, 100, 50, thickness, BLC, gePoint2(0, 0), z));
        return b;
    }
};

// With a diameter of 0 the thickness serves as the radius: 10 gives a circumference of 20 pi. An X
// of 10 pi is then half a turn, A = 180, and Z -10 is raised by the axis height of 10 to 0. The
// wrapped coordinate itself becomes 0.
TEST_F(mcRotaryWrapTest, ThicknessAsRadiusExample)
{
    const mcMaterialBlock block = Block(10, Z_TOP);
    EXPECT_TRUE(SetRotaryWrap(RW_WRAP_X, &block, 0));
    EXPECT_EQ(GetRotaryWrapMode(), RW_WRAP_X);
    EXPECT_FLOAT_EQ(GetRotaryWrapCircumference(), float(20 * std::numbers::pi));
    EXPECT_EQ(GetRotaryAxisHeight(), 10.0f);
    EXPECT_TRUE(IsRotaryWrapActive());
    mcMovePoint p(float(10 * std::numbers::pi), 3.0f, -10.0f);
    EXPECT_TRUE(WrapPoint(&p));
    EXPECT_FLOAT_EQ(p.a, 180.0f);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 3.0f);
    EXPECT_EQ(p.z, 0.0f);
}

// The axis height follows the Z origin alone: for a thickness of 10 it is 10, 5 or 0 for top,
// centre or bottom. A given diameter changes only the circumference, 30 pi for 30. An unknown mode
// is reported as false and also turns the wrap off.
TEST_F(mcRotaryWrapTest, ModesDiametersAndOrigins)
{
    struct Case
    {
        int mode;
        double thickness;
        mcMBZOrigin origin;
        double diameter;
        bool result;
        int modeAfter;
        float circumference;
        float axisHeight;
    };
    const Case cases[] = {
        {RW_WRAP_Y, 10, Z_CENTRE, 0, true, RW_WRAP_Y, float(20 * std::numbers::pi), 5.0f},
        {RW_WRAP_X, 10, Z_BOTTOM, 0, true, RW_WRAP_X, float(20 * std::numbers::pi), 0.0f},
        {RW_WRAP_X, 10, Z_TOP, 30, true, RW_WRAP_X, float(30 * std::numbers::pi), 10.0f},
        {RW_OFF, 10, Z_TOP, 30, true, RW_OFF, 0.0f, 0.0f},
        {3, 10, Z_TOP, 30, false, RW_OFF, 0.0f, 0.0f},
        {-1, 10, Z_TOP, 0, false, RW_OFF, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const mcMaterialBlock block = Block(c.thickness, c.origin);
        // Leaves a circumference of 50 pi behind, so a call that fails to overwrite or clear the
        // state shows up.
        SetRotaryWrap(RW_WRAP_X, &block, 50); // some earlier state
        EXPECT_EQ(SetRotaryWrap(c.mode, &block, c.diameter), c.result) << c.mode;
        EXPECT_EQ(GetRotaryWrapMode(), c.modeAfter) << c.mode;
        EXPECT_FLOAT_EQ(GetRotaryWrapCircumference(), c.circumference) << c.mode;
        EXPECT_FLOAT_EQ(GetRotaryAxisHeight(), c.axisHeight) << c.mode;
    }
    // An unset block gives zeros; so does no block.
    const mcMaterialBlock unset;
    EXPECT_TRUE(SetRotaryWrap(RW_WRAP_X, &unset, 0));
    EXPECT_EQ(GetRotaryWrapCircumference(), 0.0f);
    EXPECT_EQ(GetRotaryAxisHeight(), 0.0f);
    // The call above succeeded, but a wrap with a circumference of 0 does not count as active.
    EXPECT_FALSE(IsRotaryWrapActive());
    EXPECT_TRUE(SetRotaryWrap(RW_WRAP_Y, nullptr, 0));
    EXPECT_EQ(GetRotaryWrapCircumference(), 0.0f);
}

// An update recomputes the sizes from another block under the mode already set: thickness 8 from
// the centre gives 16 pi and a height of 4.
TEST_F(mcRotaryWrapTest, UpdateKeepsTheModeAndResetClears)
{
    const mcMaterialBlock thin = Block(5, Z_TOP);
    const mcMaterialBlock thick = Block(8, Z_CENTRE);
    ASSERT_TRUE(SetRotaryWrap(RW_WRAP_Y, &thin, 0));
    EXPECT_TRUE(UpdateRotaryWrap(&thick));
    EXPECT_EQ(GetRotaryWrapMode(), RW_WRAP_Y);
    EXPECT_FLOAT_EQ(GetRotaryWrapCircumference(), float(16 * std::numbers::pi));
    EXPECT_EQ(GetRotaryAxisHeight(), 4.0f);
    ResetRotaryWrap();
    EXPECT_EQ(GetRotaryWrapMode(), RW_OFF);
    EXPECT_EQ(GetRotaryWrapCircumference(), 0.0f);
    EXPECT_EQ(GetRotaryAxisHeight(), 0.0f);
    EXPECT_TRUE(UpdateRotaryWrap(&thick)); // off stays off
    EXPECT_EQ(GetRotaryWrapMode(), RW_OFF);
}

TEST_F(mcRotaryWrapTest, WrapPointModesAndGuards)
{
    EXPECT_FALSE(WrapPoint(nullptr));
    EXPECT_FALSE(WrapPointToCartesian(nullptr));
    mcMovePoint p(1, 2, 3, 4);
    EXPECT_TRUE(WrapPoint(&p)); // off: unchanged
    EXPECT_EQ(p, mcMovePoint(1, 2, 3, 4));
    EXPECT_TRUE(WrapPointToCartesian(&p));
    EXPECT_EQ(p, mcMovePoint(1, 2, 3, 4));

    const mcMaterialBlock block = Block(10, Z_TOP);
    SetRotaryWrap(RW_WRAP_Y, &block, 0); // circumference 20 pi, axis height 10
    mcMovePoint q(4.0f, float(5 * std::numbers::pi), -2.0f);
    EXPECT_TRUE(WrapPoint(&q));
    // The angle from the arc length is 5 pi / 20 pi * 360 = 90; wrapping Y adds a further 90,
    // which wrapping X does not.
    EXPECT_FLOAT_EQ(q.a, 90.0f + 90.0f);
    EXPECT_EQ(q.x, 4.0f);
    EXPECT_EQ(q.y, 0.0f);
    // Z is now the distance from the axis: -2 plus the axis height of 10.
    EXPECT_EQ(q.z, 8.0f);

    // Mode 2 to Cartesian: (x, -cos(A) r, sin(A) r); y = 5 pi is a quarter turn, A = 180.
    mcMovePoint c(4.0f, float(5 * std::numbers::pi), -2.0f);
    EXPECT_TRUE(WrapPointToCartesian(&c));
    EXPECT_EQ(c.x, 4.0f);
    // The radius is -2 + 10 = 8 and A is 180, so y = -cos(180) * 8 = 8 and z = sin(180) * 8 = 0.
    // The tolerance is for the rounding of pi in a float.
    EXPECT_NEAR(c.y, 8.0f, 1e-5);
    EXPECT_NEAR(c.z, 0.0f, 1e-5);
    EXPECT_EQ(c.a, 0.0f);

    // Mode 1 to Cartesian: (-cos(A + 90) r, y, sin(A + 90) r); x = 0 gives A = 0: straight up.
    SetRotaryWrap(RW_WRAP_X, &block, 0);
    mcMovePoint d(0.0f, 7.0f, -1.0f);
    EXPECT_TRUE(WrapPointToCartesian(&d));
    EXPECT_NEAR(d.x, 0.0f, 1e-5);
    EXPECT_EQ(d.y, 7.0f);
    // At A = 0 the whole radius goes into Z: -1 + 10 = 9.
    EXPECT_NEAR(d.z, 9.0f, 1e-5);
    // A quarter of the circumference: A = 90, on the +X side.
    mcMovePoint e(float(5 * std::numbers::pi), 0.0f, 0.0f);
    EXPECT_TRUE(WrapPointToCartesian(&e));
    // A = 90 with a radius of 10 gives x = -cos(180) * 10 = 10 and z = sin(180) * 10 = 0.
    EXPECT_NEAR(e.x, 10.0f, 1e-5);
    EXPECT_NEAR(e.z, 0.0f, 1e-5);

    // The arguments are the position along the axis, the radius and the angle in degrees; the
    // result follows the formula for mode 1, so 3 becomes y and the radius 2 points straight up.
    const gePoint3 r = RotaryToCartesian(3.0, 2.0, 0.0);
    EXPECT_NEAR(r.x, 0.0, 1e-12);
    EXPECT_EQ(r.y, 3.0);
    EXPECT_NEAR(r.z, 2.0, 1e-12);

    // A wrap without a circumference cannot turn anything.
    const mcMaterialBlock unset;
    // The mode is on here but the circumference is 0, and an angle would need a division by it.
    // The point must be refused and left alone, in contrast to the mode off, where leaving it
    // alone counts as success.
    SetRotaryWrap(RW_WRAP_X, &unset, 0);
    mcMovePoint f(5, 5, 5);
    EXPECT_FALSE(WrapPoint(&f));
    EXPECT_EQ(f, mcMovePoint(5, 5, 5));
    EXPECT_FALSE(WrapPointToCartesian(&f));
}

} // namespace
