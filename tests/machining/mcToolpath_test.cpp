// The toolpath base: archive versions, statistics, the stream rewrites, the rotary move length, the 3D drawing
// and the walk into an output.

#include "mcToolpathTestSupport.h"

#include "geometry/geFunctions.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"

#include <QByteArray>
#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

// Tests a toolpath from its stored bytes to its drawn and simulated moves. Move streams are built
// in memory, handed to a toolpath, put through one operation and then read back as records,
// statistics or recorded calls. Archive cases pair Store with Load, and LoadError turns a failed
// read into text that can be compared. Drawing and output end in recording classes, so the checks
// look at what the receiver was given. Material block, units and rotary wrapping are global state,
// which the fixture sets before each test and whose wrapping it resets afterwards.
FW_IMPLEMENT_SERIAL(veEntityGroup, fwObject, 1)

namespace {

// Writes through WriteObject, so the bytes begin with the class record that ReadObjectOf needs to
// create the object again. Close comes before Data so that the file holds the whole archive when
// its bytes are taken.
std::vector<uint8_t> Store(const mcToolpath& t)
{
    fwMemFile file;
    fwArchive ar(&file, fwArchive::store);
    ar.WriteObject(&t);
    ar.Close();
    return file.Data();
}

// The file is declared before the archive that points at it, so the archive is destroyed first.
// The object read is wrapped at once, which makes the caller its owner. A failed read leaves by
// exception, not by a null result.
std::unique_ptr<mcToolpath> Load(std::vector<uint8_t> bytes)
{
    fwMemFile file(std::move(bytes));
    fwArchive ar(&file, fwArchive::load);
    return std::unique_ptr<mcToolpath>(ar.ReadObjectOf<mcToolpath>());
}

// Gives the exception's text, or "no error" when the read succeeds, so one string comparison
// covers both outcomes. An object that does load is destroyed at once, because the result of Load
// is dropped.
std::string LoadError(std::vector<uint8_t> bytes)
{
    try {
        Load(std::move(bytes));
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// Wrapping is reset in TearDown and not at the end of the tests that switch it on, because a
// failing ASSERT leaves a test early and would otherwise pass the wrapping on to whatever runs
// next.
class ToolpathTest : public ::testing::Test
{
protected:
    void SetUp() override { SetMillimetreJob(); }
    void TearDown() override { ResetRotaryWrap(); }
};

// --- archive ---------------------------------------------------------------------------------------------------

TEST_F(ToolpathTest, Version5RoundTripKeepsEveryStoredField)
{
    // The test goes on reading this group after the toolpath has been given the pointer, and does
    // not delete it. Two ids are used so that both the count and the order can be checked after
    // the load.
    auto group = new veEntityGroup;
    group->m_ids = {NewId(), NewId()};
    mcToolpath t(QStringLiteral("Perfil 1"), MakeEndMill(6.35), TestSetup(), group);
    auto square = MakeSquareToolpath(QStringLiteral("x"));
    GiveMoves(t, MovesOf(*square));
    const UUID association = NewId();
    t.SetAssociationUUID(association);
    t.SetSourcesClosed(true);
    t.SetString(QStringLiteral("EditingDialog"), QStringLiteral("uiDrillForm"));
    t.SetNotes(QStringLiteral("notas"));
    t.SetVisible(false);
    t.SetSimulationColourMode(3);
    t.SetSimulationColourWord(0x05112233u);

    // The scoped object is declared after the host, so it is destroyed first and the host is still
    // alive while it is being unregistered. The host answers 42 for the time estimate, which gives
    // the toolpath a machining time before it is stored.
    RecordingHost host;
    mcScopedToolpathHost scoped(&host);
    EXPECT_EQ(t.GetMachiningTime(false), 42);

    const std::vector<uint8_t> bytes = Store(t);
    std::unique_ptr<mcToolpath> back = Load(bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(utUuidEqual(&back->GetUUID(), &t.GetUUID()));
    EXPECT_TRUE(utUuidEqual(&back->GetAssociationUUID(), &association));
    EXPECT_EQ(back->GetName(), QStringLiteral("Perfil 1"));
    ASSERT_TRUE(back->GetTool());
    EXPECT_STREQ(back->GetTool()->GetRuntimeClass()->m_name, "mcEndMillTool");
    EXPECT_DOUBLE_EQ(back->GetTool()->GetToolData().m_diameter, 6.35);
    EXPECT_TRUE(back->GetPosData().IsEqual(TestSetup(), 0.0));
    const veEntityGroup* g = fwDynamicCast<veEntityGroup>(back->GetEntityGroup());
    ASSERT_TRUE(g);
    ASSERT_EQ(g->m_ids.size(), 2u);
    EXPECT_TRUE(utUuidEqual(&g->m_ids[1], &group->m_ids[1]));
    EXPECT_EQ(MovesOf(*back), MovesOf(t));
    EXPECT_TRUE(back->GetSourcesClosed());
    EXPECT_EQ(back->GetString(QStringLiteral("EditingDialog"), QString(), false), QStringLiteral("uiDrillForm"));
    EXPECT_EQ(back->GetNotes(), QStringLiteral("notas"));
    EXPECT_FALSE(back->IsVisible());
    EXPECT_EQ(back->GetSimulationColourMode(), 3);
    EXPECT_EQ(back->GetSimulationColourWord(), 0x05112233u);
    QJsonObject dump;
    back->Dump(dump);
    // The machining time is not part of the record: the stored toolpath had 42, and the loaded one
    // reports -1, so it has to be worked out again after a load.
    EXPECT_EQ(dump.value(QStringLiteral("machiningTime")).toInt(), -1);

    // The record begins with the class record, then version 5 and the UUID's 16 bytes.
    const size_t header = 2 + 2 + 2 + std::strlen("mcToolpath");
    // The class record is three 16-bit words and the 10 letters of the name, 16 bytes in all. The
    // version is therefore at offset 16 and the UUID at 20. Copying with memcpy avoids reading an
    // int32 through a byte pointer.
    int32_t version = 0;
    std::memcpy(&version, bytes.data() + header, 4);
    EXPECT_EQ(version, 5);
    EXPECT_EQ(std::memcmp(bytes.data() + header + 4, &t.GetUUID(), 16), 0);
}

// A version 1 record: version, UUID, name, tool, setup, group byte, stream; nothing after it.
std::vector<uint8_t> Version1Record(const std::vector<uint8_t>& stream, const UUID& id)
{
    fwMemFile file;
    fwArchive ar(&file, fwArchive::store);
    // The class record, written by hand as the archive writes a new class.
    ar << uint16_t(0xFFFF) << uint16_t(1) << uint16_t(std::strlen("mcToolpath"));
    // The name goes out as bare characters without a terminator, as its length was written just
    // before. The word in front of that length is the schema number.
    ar.Write("mcToolpath", std::strlen("mcToolpath"));
    ar << int32_t(1) << id << QStringLiteral("Old");
    // A null object stands for a toolpath without a tool, and the reader must accept it: GetTool
    // is expected to be null after the load.
    ar.WriteObject(nullptr);
    mcToolpathPosData setup = TestSetup();
    setup.Serialize(ar);
    // The zero byte says that no entity group follows. The stream's length word comes directly
    // before its bytes, and the stream ends the record; the damage tests count back from the end
    // on that basis.
    ar << uint8_t(0) << int32_t(stream.size());
    ar.Write(stream.data(), stream.size());
    ar.Close();
    return file.Data();
}

// Fields that came with later versions are absent from the record, so they must keep what the
// constructor gave them. The colour word 0x00020100 is such a value: it was not read from the
// bytes.
TEST_F(ToolpathTest, Version1RecordKeepsConstructionValuesOfLaterFields)
{
    auto square = MakeSquareToolpath(QStringLiteral("x"));
    const UUID id = NewId();
    std::unique_ptr<mcToolpath> t = Load(Version1Record(MovesOf(*square), id));
    ASSERT_TRUE(t);
    EXPECT_TRUE(utUuidEqual(&t->GetUUID(), &id));
    EXPECT_EQ(t->GetName(), QStringLiteral("Old"));
    EXPECT_EQ(t->GetTool(), nullptr);
    EXPECT_EQ(t->GetEntityGroup(), nullptr);
    EXPECT_EQ(MovesOf(*t), MovesOf(*square));
    EXPECT_FALSE(t->GetSourcesClosed());
    EXPECT_TRUE(t->GetParameterList().IsEmpty());
    EXPECT_FALSE(t->HasAssociationUUID());
    EXPECT_TRUE(t->IsVisible());
    EXPECT_EQ(t->GetSimulationColourMode(), 0);
    EXPECT_EQ(t->GetSimulationColourWord(), 0x00020100u);
}

// Each case damages one thing in an otherwise valid record, so the error can be traced to that
// damage. The version 1 layout is used for the targeted cases because its offsets are easy to
// count.
TEST_F(ToolpathTest, DamagedRecordsAreRefusedWithTheirText)
{
    auto square = MakeSquareToolpath(QStringLiteral("x"));
    const std::vector<uint8_t> good = MovesOf(*square);

    std::vector<uint8_t> v6 = Version1Record(good, NewId());
    const size_t versionAt = 2 + 2 + 2 + std::strlen("mcToolpath");
    // Changes the low byte of the little-endian version from 1 to 6, one above the version 5 that
    // Store writes.
    v6[versionAt] = 6;
    EXPECT_EQ(LoadError(v6), "mcToolpath::Serialize - wrong version");

    // A length word of 0 would make every walk loop for ever.
    std::vector<uint8_t> zeroLength = good;
    int32_t zero = 0;
    // The first 32 bytes are the start record. In the next one the type and six coordinates take 7
    // * 4 = 28 bytes, so its length word is at 60.
    std::memcpy(zeroLength.data() + 32 + 28, &zero, 4);
    EXPECT_NE(LoadError(Version1Record(zeroLength, NewId())).find("mcToolpath::Serialize - invalid move stream"),
              std::string::npos);

    // No end record: walks would run off the buffer.
    std::vector<uint8_t> noEnd(good.begin(), good.end() - 32);
    EXPECT_NE(LoadError(Version1Record(noEnd, NewId())).find("invalid move stream"), std::string::npos);

    // A stream length far beyond the data fails before anything is allocated.
    std::vector<uint8_t> huge = Version1Record(good, NewId());
    // The stream is the last thing in the record, so its length word is the four bytes in front of
    // it. The value put there is close to the largest int32 but still positive, so it has to be
    // caught by comparing it with the data left.
    const size_t lengthAt = huge.size() - good.size() - 4;
    int32_t big = 0x7FFFFFF0;
    std::memcpy(huge.data() + lengthAt, &big, 4);
    // Load is called directly because the cause code matters here, and LoadError would return the
    // text alone.
    try {
        Load(huge);
        ADD_FAILURE() << "a stream longer than the data was read";
    } catch (const fwArchiveException& e) {
        EXPECT_EQ(e.GetCause(), fwArchiveException::endOfFile);
    }

    // Truncated anywhere: an archive error, never a crash.
    const std::vector<uint8_t> full = Store(*square);
    // Steps of 7 bytes do not line up with the 4-byte fields or the 32-byte move records, so the
    // cuts fall inside fields as well as between them. The first cut, at 0, is an empty archive.
    // The full length is left out, since that one loads.
    for (size_t n = 0; n < full.size(); n += 7) {
        std::vector<uint8_t> cut(full.begin(), full.begin() + long(n));
        EXPECT_NE(LoadError(cut), "no error") << n;
    }
}

TEST_F(ToolpathTest, AToolMetTwiceInAnArchiveIsOwnedOnce)
{
    // A group of toolpaths (found by fuzzing) whose inner toolpath names the outer one's tool by reference and
    // whose reading then fails: both toolpaths had owned, and deleted, the same tool.
    QFile fixture(QStringLiteral(KFX_TEST_DATA "/toolpaths/shared-tool-reference.tp"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray bytes = fixture.readAll();
    // The error text is secondary. A tool deleted twice would show while the partly read objects
    // are being destroyed, before LoadError can return.
    EXPECT_NE(LoadError(std::vector<uint8_t>(bytes.begin(), bytes.end())), "no error");
}

// --- statistics and points -------------------------------------------------------------------------------------

TEST_F(ToolpathTest, StatisticsOfAToolpathWithoutMovesAreZero)
{
    // With no stream, asking for the statistics still marks them valid, and the lowest Z is a
    // plain 0, not a start value left over from a minimum search. Points answer "unset" and the
    // extents "invalid", so callers can tell no moves from moves at the origin.
    mcToolpath t;
    const mcMoveStatistics& s = t.GetMoveStatistics();
    EXPECT_EQ(s.m_valid, 1);
    EXPECT_EQ(s.m_feedLength, 0.0);
    EXPECT_EQ(s.m_plungeLength, 0.0);
    EXPECT_EQ(s.m_retractLength, 0.0);
    EXPECT_EQ(s.m_rapidLength, 0.0);
    EXPECT_EQ(s.m_lowestZ, 0.0);
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_TRUE(t.GetLastPoint().IsUnset());
    EXPECT_TRUE(t.GetFirstPoint().IsUnset());
    EXPECT_TRUE(t.GetXYExtents().IsInvalid());
}

// With a depth of 1.5 the plunge runs from Z 6 to -1.5, which is 7.5, and the retract covers the
// same way back. The four sides of the 10 square give a feed length of 40.
TEST_F(ToolpathTest, StatisticsSumEachKindAndKeepTheLowestZ)
{
    auto t = MakeSquareToolpath(QStringLiteral("S"), 1.5);
    const mcMoveStatistics& s = t->GetMoveStatistics();
    EXPECT_DOUBLE_EQ(s.m_feedLength, 40.0);
    EXPECT_DOUBLE_EQ(s.m_plungeLength, 7.5);
    EXPECT_DOUBLE_EQ(s.m_retractLength, 7.5);
    // Each rapid joins (0, 0, 20) and (10, 10, 6), so it covers 10 in x, 10 in y and 14 in z,
    // about 19.9. The stream has two of them, out and home.
    const double rapid = std::sqrt(10.0 * 10.0 * 2 + 14.0 * 14.0);
    EXPECT_NEAR(s.m_rapidLength, 2 * rapid, 1e-12);
    EXPECT_DOUBLE_EQ(s.m_lowestZ, -1.5);

    EXPECT_EQ(t->GetFirstPoint(), mcMovePoint(10, 10, 6, 0));
    EXPECT_EQ(t->GetLastPoint(), mcMovePoint(0, 0, 20, 0));
    const geBox2 box = t->GetXYExtents();
    // The XY extents start at 10 although the rapids begin at x = 0, so they describe the cut and
    // not the way to it. The bounding box below does include the rapids: its top is the home
    // height of 20.
    EXPECT_EQ(box.MinX(), 10.0);
    EXPECT_EQ(box.MaxX(), 20.0);
    t->ComputeBoundingBox();
    EXPECT_EQ(t->GetBoundingBox().MinZ(), -1.5);
    EXPECT_EQ(t->GetBoundingBox().MaxZ(), 20.0);
}

// The stream holds no feed and no plunge, so there is no first point even though the toolpath is
// not empty. The last point has no such condition and gives the end of the stream.
TEST_F(ToolpathTest, FirstPointIgnoresRapidsRetractsAndMarkers)
{
    mcToolpath t;
    const mcMovePoint a(0, 0, 20), b(5, 5, 6);
    GiveMoves(t, MakeStream({{MT_START, a, a}, {MT_RAPID, a, b}, {MT_SEGMENT_START, b, b}, {MT_RETRACT, b, b}}));
    EXPECT_TRUE(t.GetFirstPoint().IsUnset());
    EXPECT_EQ(t.GetLastPoint(), b);
}

// --- rotary move length ------------------------------------------------------------------------------------------

TEST_F(ToolpathTest, RotaryMoveLengthFollowsTheAxis)
{
    // No angle: the straight distance.
    EXPECT_DOUBLE_EQ(RotaryMoveLength({0, 0, 0, 0}, {3, 4, 0, 0}), 5.0);
    // A quarter turn at radius 10: 181 chords of 90/181 degrees.
    const double quarter = RotaryMoveLength({0, 0, 10, 0}, {0, 0, 10, 90});
    // The number of steps grows by two per degree, plus one: 2 * 90 + 1 = 181. Each chord is 2 * r
    // * sin(half its angle), and their sum is slightly below the true arc of 5 pi, hence the wider
    // tolerance on the next check.
    EXPECT_NEAR(quarter, 181 * 2 * 10 * std::sin(90.0 / 181 / 2 * M_PI / 180), 1e-9);
    EXPECT_NEAR(quarter, 5 * M_PI, 1e-3);
    // One degree while moving 3 along x: 3 steps, each 1 along x and a chord of 1/3 degree.
    const double chord = 2 * 10 * std::sin(1.0 / 3 / 2 * M_PI / 180);
    EXPECT_NEAR(RotaryMoveLength({0, 0, 10, 0}, {3, 0, 10, 1}), 3 * std::sqrt(1 + chord * chord), 1e-9);
    // The radius comes from y and z (6, 8 gives 10) and moves linearly to 20.
    const double spiral = RotaryMoveLength({0, 6, 8, 0}, {0, 0, 20, 0.5});
    // Half a degree gives 2 steps of 0.25 degrees, with the radius going 10, 15, 20. Each step is
    // the third side of a triangle between two radii, found by the law of cosines.
    const double r0 = 10, r1 = 20, da = 0.25 * M_PI / 180;
    const double step = std::sqrt(r0 * r0 + 15 * 15 - 2 * r0 * 15 * std::cos(da)) +
                        std::sqrt(15 * 15 + r1 * r1 - 2 * 15 * r1 * std::cos(da));
    EXPECT_NEAR(spiral, step, 1e-5);
}

// --- rewrites ----------------------------------------------------------------------------------------------------

std::vector<uint8_t> ArcStream()
{
    // start, feed to (10, 0), an arc of a half circle about (10, 5) through (15, 5) to (10, 10) with two lines.
    std::vector<uint8_t> b(32 * 3 + 88 + 32 * 2 + 32);
    int off = 0;
    const mcMovePoint home(0, 0, 20), p0(0, 0, -1), p1(10, 0, -1), pm(15, 5, -1), p2(10, 10, -1);
    off += WritePointRecord(MT_START, home, b.data(), off);
    off += WriteMoveRecord(MT_PLUNGE, {0, 0, 6}, p0, b.data(), off);
    off += WriteMoveRecord(MT_FEED, p0, p1, b.data(), off);
    // The arc is stored once as an arc record and again as the lines that follow it. The last
    // argument, 2, is the number of those lines and must match them, because a reader takes either
    // the arc or its lines. The bulge of 1 belongs to a half circle, being the tangent of a
    // quarter of 180 degrees.
    off += WriteArcRecord(MT_ARC, p1, p2, b.data(), off, 5.0, 1.0, gePoint3(10, 5, -1), gePoint3(15, 5, -1), 180.0, 2);
    off += WriteMoveRecord(MT_FEED, p1, pm, b.data(), off);
    off += WriteMoveRecord(MT_FEED, pm, p2, b.data(), off);
    off += WritePointRecord(MT_END, home, b.data(), off);
    // The buffer was sized from the expected record sizes; it is cut to the bytes really written
    // so that the stream ends with its end record.
    b.resize(size_t(off));
    return b;
}

// Walks with arcs reported as such, unlike RecordsOf, which passes over the arc record and returns
// its lines. Tests that rewrite points therefore need both walks to see everything that has to
// change.
const mcArcRecord* ArcOf(const mcToolpath& t)
{
    for (const mcMoveRecord* r = mcFirstMoveRecord(t.GetMoves()); r; r = r->Next(true, false))
        if (r->AsArc())
            return r->AsArc();
    return nullptr;
}

TEST_F(ToolpathTest, TransformMovesEveryPointAndTheArcRecords)
{
    mcToolpath t(QStringLiteral("T"), nullptr, TestSetup(), nullptr);
    GiveMoves(t, ArcStream());
    // Fills the statistics before the transform, so that there is a cached result for the rewrite
    // to invalidate.
    t.GetMoveStatistics();
    // The right-hand matrix acts first: the quarter turn takes (x, y) to (-y, x), and the shift
    // then gives (100 - y, 50 + x). The point (10, 0) ends at (100, 60).
    t.Transform(TranslationMatrix2D(geVector2(100, 50)) * RotationMatrix2D(gePoint2(0, 0), 90.0));
    EXPECT_EQ(t.GetMoveStatistics().m_valid, 1); // recomputed after the invalidation
    const auto recs = RecordsOf(t);
    // Start, plunge, the feed and the arc's two lines. The arc record is passed over, and the walk
    // stops before the end record.
    ASSERT_EQ(recs.size(), 5u);
    // (x, y) -> (100 - y, 50 + x); z untouched.
    EXPECT_EQ(recs[2]->GetEnd(), mcMovePoint(100, 60, -1));
    EXPECT_EQ(recs[3]->GetEnd(), mcMovePoint(95, 65, -1));
    EXPECT_EQ(recs[4]->GetEnd(), mcMovePoint(90, 60, -1));
    EXPECT_EQ(recs[0]->GetStart(), mcMovePoint(100, 50, 20));
    const mcArcRecord* arc = ArcOf(t);
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->m_centreX, 95.0f);
    EXPECT_EQ(arc->m_centreY, 60.0f);
    EXPECT_EQ(arc->m_midX, 95.0f);
    EXPECT_EQ(arc->m_midY, 65.0f);
    EXPECT_EQ(arc->m_endX, 90.0f);
    // Turning and shifting keep shape, so radius, bulge and sweep must come through unchanged
    // while the arc's points move.
    EXPECT_DOUBLE_EQ(arc->m_radius, 5.0);
    EXPECT_EQ(arc->m_bulge, 1.0);
    EXPECT_EQ(arc->m_sweep, 180.0);
}

TEST_F(ToolpathTest, ScaleMultipliesEveryCoordinateAndRefusesNonPositiveFactors)
{
    mcToolpath t;
    GiveMoves(t, ArcStream());
    const std::vector<uint8_t> before = MovesOf(t);
    // A factor of 0 would collapse the path to one point and a negative one would mirror it. Both
    // must leave the bytes exactly as they were.
    t.Scale(0.0);
    t.Scale(-2.0);
    EXPECT_EQ(MovesOf(t), before);

    t.Scale(2.0);
    const auto recs = RecordsOf(t);
    EXPECT_EQ(recs[0]->GetStart(), mcMovePoint(0, 0, 40));
    EXPECT_EQ(recs[1]->GetStart(), mcMovePoint(0, 0, 12));
    EXPECT_EQ(recs[3]->GetEnd(), mcMovePoint(30, 10, -2));
    const mcArcRecord* arc = ArcOf(t);
    // The arc carries its own centre, middle, end and radius, so these must be scaled along with
    // the lines. The centre goes from (10, 5) to (20, 10) and the radius from 5 to 10. Otherwise
    // an output that takes arcs would cut something else than one that takes lines.
    EXPECT_EQ(arc->m_centreX, 20.0f);
    EXPECT_EQ(arc->m_centreY, 10.0f);
    EXPECT_EQ(arc->m_midZ, -2.0f);
    EXPECT_EQ(arc->m_endY, 20.0f);
    EXPECT_DOUBLE_EQ(arc->m_radius, 10.0);
}

// The limit of -0.25 lies above the cut at -1, so the cut is raised to it, while 6 and 20 are
// already higher and stay. A float holds -0.25 exactly, which is why the Z values can be compared
// without a tolerance. The arc's centre is raised too, keeping it in the plane of its ends.
TEST_F(ToolpathTest, ClampMinZRaisesEveryLowerZ)
{
    mcToolpath t;
    GiveMoves(t, ArcStream());
    t.ClampMinZ(-0.25);
    const auto recs = RecordsOf(t);
    EXPECT_EQ(recs[1]->GetStart().z, 6.0f);
    EXPECT_EQ(recs[1]->GetEnd().z, -0.25f);
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(recs[i]->GetStart().z, -0.25f);
        EXPECT_EQ(recs[i]->GetEnd().z, -0.25f);
    }
    EXPECT_EQ(recs[0]->GetStart().z, 20.0f);
    EXPECT_EQ(ArcOf(t)->m_startZ, -0.25f);
    EXPECT_EQ(ArcOf(t)->m_centreZ, -0.25f);
}

// ChangeSafeZ: S is the old safe Z (6), N the new one (10), records start with START (home) then the case.
struct SafeZCase
{
    const char* name;
    std::vector<Rec> records;                  // after the start record
    // Added to the Z values that move, so -1.0 takes a cut at -1 down to -2.
    double shift;                              // depth shift
    bool newSafe;                              // new setup with a safe gap of 10
    std::vector<std::pair<float, float>> want; // start and end z of each record after the start record
};

class ChangeSafeZTest : public ToolpathTest, public ::testing::WithParamInterface<SafeZCase>
{
};

// The setup built here differs from the stored one at most in its safe gap, so a change of Z comes
// from the shift, the new gap or both. The surface is at 0, which makes a gap equal to its safe Z.
TEST_P(ChangeSafeZTest, RewritesTheRightZValues)
{
    const SafeZCase& c = GetParam();
    mcToolpath t(QStringLiteral("Z"), nullptr, TestSetup(), nullptr);
    std::vector<Rec> recs{{MT_START, {0, 0, 20}, {0, 0, 20}}};
    recs.insert(recs.end(), c.records.begin(), c.records.end());
    GiveMoves(t, MakeStream(recs));
    mcToolpathPosData setup = TestSetup();
    if (c.newSafe)
        setup.m_safeZGap = 10.0;
    t.ChangeSafeZ(setup, c.shift);
    const auto out = RecordsOf(t);
    // One more than the expected pairs, for the start record put in front. The end record that
    // MakeStream adds is not listed.
    ASSERT_EQ(out.size(), c.want.size() + 1) << c.name;
    for (size_t i = 0; i < c.want.size(); ++i) {
        EXPECT_EQ(out[i + 1]->m_startZ, c.want[i].first) << c.name << " record " << i;
        EXPECT_EQ(out[i + 1]->m_endZ, c.want[i].second) << c.name << " record " << i;
    }
    // The toolpath must also take over the setup it was rewritten for, because the next
    // ChangeSafeZ measures from the stored one.
    EXPECT_EQ(t.GetPosData().m_safeZGap, setup.m_safeZGap);
}

const mcMovePoint kAtS(5, 5, 6);

// A Z equal to S counts as the clearance height and not as depth, and for feeds the neighbouring
// record decides. A feed from S after a plunge keeps 6, as the cut starts there; after another
// feed it is a point within a cut and goes to 5 with a shift of -1. The same holds for feed ends,
// judged by the next record. Test names use the index because GoogleTest does not accept the
// spaces in the descriptions.
INSTANTIATE_TEST_SUITE_P(
    Rules, ChangeSafeZTest,
    ::testing::Values(
        SafeZCase{"marker at S keeps its start, shifts an end below",
                  {{MT_SEGMENT_START, kAtS, {5, 5, -1}}},
                  -1.0,
                  false,
                  {{6.0f, -2.0f}}},
        SafeZCase{
            "marker below S shifts both", {{MT_SEGMENT_END, {5, 5, -1}, {5, 5, -1}}}, -1.0, false, {{-2.f, -2.f}}},
        SafeZCase{"retract shifts its start only", {{MT_RETRACT, {5, 5, -1}, kAtS}}, -1.0, false, {{-2.f, 6.f}}},
        SafeZCase{"plunge keeps a start at S", {{MT_PLUNGE, kAtS, {5, 5, -1}}}, -1.0, false, {{6.f, -2.f}}},
        SafeZCase{"rapids stay", {{MT_RAPID, {5, 5, -1}, {6, 6, -3}}}, -1.0, false, {{-1.f, -3.f}}},
        SafeZCase{"feed from S after a non-feed keeps its start",
                  {{MT_PLUNGE, kAtS, kAtS}, {MT_FEED, kAtS, {6, 5, -1}}},
                  -1.0,
                  false,
                  {{6.f, 5.f}, {6.f, -2.f}}},
        SafeZCase{"feed from S after a feed shifts its start",
                  {{MT_FEED, {4, 5, -1}, kAtS}, {MT_FEED, kAtS, {6, 5, -1}}},
                  -1.0,
                  false,
                  {{-2.f, 5.f}, {5.f, -2.f}}},
        SafeZCase{"feed ending at S before a non-feed keeps its end",
                  {{MT_FEED, {4, 5, -1}, kAtS}, {MT_RETRACT, kAtS, kAtS}},
                  -1.0,
                  false,
                  {{-2.f, 6.f}, {5.f, 6.f}}},
        SafeZCase{"new safe Z: markers and rapids at S move to N",
                  {{MT_RAPID, {0, 0, 20}, kAtS}, {MT_SEGMENT_START, kAtS, kAtS}, {MT_RAPID, kAtS, {9, 9, 6}}},
                  0.0,
                  true,
                  {{20.f, 10.f}, {10.f, 10.f}, {10.f, 10.f}}},
        SafeZCase{"new safe Z: plunge starts and retract ends",
                  {{MT_PLUNGE, kAtS, {5, 5, -1}}, {MT_RETRACT, {5, 5, -1}, kAtS}},
                  0.0,
                  true,
                  {{10.f, -1.f}, {-1.f, 10.f}}},
        SafeZCase{"new safe Z: feed ends at S move only before a non-feed",
                  {{MT_FEED, {4, 5, -1}, kAtS},
                   {MT_FEED, kAtS, {6, 5, -1}},
                   {MT_FEED, {6, 5, -1}, kAtS},
                   {MT_RETRACT, kAtS, kAtS}},
                  0.0,
                  true,
                  {{-1.f, 6.f}, {6.f, -1.f}, {-1.f, 10.f}, {6.f, 10.f}}},
        SafeZCase{"new safe Z: a feed from S after a retract moves",
                  {{MT_RETRACT, {5, 5, -1}, kAtS}, {MT_FEED, kAtS, {6, 5, -1}}},
                  0.0,
                  true,
                  {{-1.f, 10.f}, {10.f, -1.f}}}),
    [](const ::testing::TestParamInfo<SafeZCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(ToolpathTest, ChangeSafeZWithAnEqualSetupAndNoShiftChangesNothing)
{
    auto t = MakeSquareToolpath(QStringLiteral("S"));
    // The box is worked out first so that the check below can see whether it survives: a rewrite
    // that changes nothing must not throw the cached box away.
    t->ComputeBoundingBox();
    t->GetMoveStatistics();
    const std::vector<uint8_t> before = MovesOf(*t);
    mcToolpathPosData same = TestSetup();
    same.m_homeZ += 0.0005f; // within the millimetre tolerance
    t->ChangeSafeZ(same, 0.0);
    EXPECT_EQ(MovesOf(*t), before);
    EXPECT_FALSE(t->GetBoundingBox().IsInvalid());
    EXPECT_EQ(t->GetMoveStatistics().m_valid, 1);
}

// The start record and the start of the rapid after it must move together, or the path would have
// a gap between them. The rapid's end stays over the cut at (10, 10, 6).
TEST_F(ToolpathTest, ChangeSafeZMovesTheStartToTheNewHome)
{
    auto t = MakeSquareToolpath(QStringLiteral("S"));
    mcToolpathPosData setup = TestSetup();
    setup.m_homeX = 1.0f;
    setup.m_homeZ = 30.0f;
    t->ChangeSafeZ(setup, 0.0);
    const auto recs = RecordsOf(*t);
    EXPECT_EQ(recs[0]->m_type, uint32_t(MT_START));
    EXPECT_EQ(recs[0]->GetStart(), mcMovePoint(1, 0, 30));
    EXPECT_EQ(recs[1]->GetStart(), mcMovePoint(1, 0, 30));
    EXPECT_EQ(recs[1]->GetEnd(), mcMovePoint(10, 10, 6));
    EXPECT_EQ(t->GetPosData().m_homeZ, 30.0f);
}

// Without moves there is nothing to rewrite, so the call succeeds and just stores the point as
// home. With moves, the record after the start must be a rapid, since that is the one that can be
// stretched to a new beginning. A plunge there would become slanted, so the call fails and leaves
// the stream alone.
TEST_F(ToolpathTest, SetStartPointNeedsAStartAndARapid)
{
    mcToolpath none;
    EXPECT_TRUE(none.SetStartPoint({1, 2, 3}));
    EXPECT_EQ(none.GetPosData().m_homeY, 2.0f);

    mcToolpath t;
    GiveMoves(t, MakeStream({{MT_START, {0, 0, 20}, {0, 0, 20}}, {MT_PLUNGE, {0, 0, 20}, {0, 0, 1}}}));
    const std::vector<uint8_t> before = MovesOf(t);
    EXPECT_FALSE(t.SetStartPoint({1, 2, 3}));
    EXPECT_EQ(MovesOf(t), before);
}

TEST_F(ToolpathTest, ConvertOldMoveStreamJoinsTheSegments)
{
    mcToolpath t(QStringLiteral("Old"), nullptr, TestSetup(), nullptr);
    // An older stream: no end record; two segments joined by a rapid after the first segment end.
    std::vector<uint8_t> s = MakeStream({{MT_START, {0, 0, 20}, {0, 0, 20}},
                                         {MT_SEGMENT_START, {1, 1, 6}, {1, 1, 6}},
                                         {MT_FEED, {1, 1, 6}, {2, 1, -1}},
                                         {MT_SEGMENT_END, {2, 1, 6}, {2, 1, 6}},
                                         {MT_RAPID, {2, 1, 6}, {3, 1, 6}},
                                         {MT_SEGMENT_START, {3, 1, 6}, {3, 1, 6}},
                                         {MT_FEED, {3, 1, 6}, {4, 1, -1}},
                                         {MT_SEGMENT_END, {4, 1, 6}, {4, 1, 6}}});
    s.resize(s.size() - 32); // the older streams end without an end record
    GiveMoves(t, s);
    ASSERT_TRUE(t.ConvertOldMoveStream());
    std::vector<uint32_t> types;
    for (const mcMoveRecord* r : RecordsOf(t))
        types.push_back(r->m_type);
    // The first segment end and the second segment start are gone, and a feed stands where the
    // rapid between them was. Of the 8 records 6 remain, and with the added end record the stream
    // is 7 * 32 bytes.
    EXPECT_EQ(types, (std::vector<uint32_t>{MT_START, MT_SEGMENT_START, MT_FEED, MT_FEED, MT_FEED, MT_SEGMENT_END}));
    EXPECT_EQ(t.GetMovesLength(), 7 * 32);
    std::string error;
    EXPECT_TRUE(mcValidateMoveStream(t.GetMoves(), t.GetMovesLength(), &error)) << error;

    // Without segment markers it fails; a stream that cannot even be walked is not kept.
    mcToolpath bad;
    // The length words in these bytes do not lead from record to record, so the conversion has to
    // stop without following them. The toolpath is empty afterwards.
    std::vector<uint8_t> junk(64, 0xAB);
    GiveMoves(bad, junk);
    EXPECT_FALSE(bad.ConvertOldMoveStream());
    EXPECT_TRUE(bad.IsEmpty());

    // A stream that begins with its end record cannot be walked: it is not kept either.
    mcToolpath ended;
    // A second complete stream is placed behind the end record. A walk stops at the first record
    // and would not see the rapid, so the zero rapid length at the end shows that nothing of it
    // was kept.
    std::vector<uint8_t> e = MakeStream({{MT_END, {0, 0, 20}, {0, 0, 20}}});
    const std::vector<uint8_t> tail = MakeStream({{MT_RAPID, {0, 0, 20}, {0, 0, 5}}});
    e.insert(e.end(), tail.begin(), tail.end());
    GiveMoves(ended, e);
    EXPECT_FALSE(ended.ConvertOldMoveStream());
    EXPECT_TRUE(ended.IsEmpty());
    EXPECT_EQ(ended.GetMoveStatistics().m_rapidLength, 0.0);
}

// --- settings ----------------------------------------------------------------------------------------------------

TEST_F(ToolpathTest, SettingsKeepTheirOwnParts)
{
    mcToolpath t;
    t.SetName(QStringLiteral("A"));
    // An empty name is ignored, so a toolpath that has a name keeps it.
    t.SetName(QString());
    EXPECT_EQ(t.GetName(), QStringLiteral("A"));
    EXPECT_FALSE(t.SetTool(nullptr));
    std::unique_ptr<mcTool> tool(MakeEndMill(3.0));
    EXPECT_TRUE(t.SetTool(tool.get()));
    // SetTool stores a copy. The test still owns its own tool and frees it, so keeping the pointer
    // would mean two owners.
    EXPECT_NE(t.GetTool(), tool.get());
    EXPECT_DOUBLE_EQ(t.GetTool()->GetToolData().m_diameter, 3.0);

    t.SetSimulationTextureSlot(7);
    t.SetSimulationColour(RGB(1, 2, 3));
    // The word holds the texture slot in its top byte and the colour in the lower three. RGB(1, 2,
    // 3) is 0x00030201, and with slot 7 the word is 0x07030201. Setting the colour after the slot
    // must leave the top byte alone.
    EXPECT_EQ(t.GetSimulationColourWord(), 0x07030201u);
    EXPECT_EQ(t.GetSimulationColour(), RGB(1, 2, 3));
    EXPECT_EQ(t.GetSimulationTextureSlot(), 7);
    EXPECT_EQ(t.GetNotes(), QStringLiteral(""));

    const UUID assoc = NewId();
    EXPECT_FALSE(t.IsAssociatedWith(assoc));
    t.SetAssociationUUID(assoc);
    EXPECT_TRUE(t.IsAssociatedWith(assoc));
    UUID nil{};
    EXPECT_FALSE(t.IsAssociatedWith(nil));

    mcToolpath other;
    other.SetString(QStringLiteral("Key"), QStringLiteral("v"));
    other.SetString(QStringLiteral("_Private"), QStringLiteral("p"));
    auto* g = new veEntityGroup;
    g->m_ids = {NewId()};
    other.SetEntityGroup(g);
    // With all four choices off nothing is copied, and the call reports that by returning false.
    EXPECT_FALSE(t.CopySettingsFrom(&other, false, false, false, false));
    EXPECT_TRUE(t.CopySettingsFrom(&other, true, true, true, true));
    EXPECT_TRUE(utUuidEqual(&t.GetUUID(), &other.GetUUID()));
    EXPECT_EQ(t.GetString(QStringLiteral("_Private"), QString(), false), QStringLiteral("p"));
    const veEntityGroup* copied = fwDynamicCast<veEntityGroup>(t.GetEntityGroup());
    ASSERT_TRUE(copied);
    // The group has to be a separate object with the same ids, because each toolpath needs one of
    // its own to outlive the other.
    EXPECT_NE(copied, g);
    EXPECT_TRUE(utUuidEqual(&copied->m_ids[0], &g->m_ids[0]));
}

// --- drawing -----------------------------------------------------------------------------------------------------

class RecordingView : public y3dGraphicsView, public mcToolpathDrawSink
{
public:
    // One entry per draw call, with the pen colour in force at that moment. Order and number of
    // the entries therefore show how the moves were grouped into runs.
    struct Line
    {
        COLORREF colour;
        std::vector<gePoint3> points;
        bool markers;
    };
    void SetPenColour(COLORREF c) override { pen = c; }
    void DrawPolyline(const gePoint3* p, int n) override { lines.push_back({pen, {p, p + n}, false}); }
    void DrawPointMarkers(const gePoint3* p, int half, int n) override
    {
        lines.push_back({pen, {p, p + n}, true});
        markerHalf = half;
    }
    bool ShowRapidMoves() const override { return rapids; }
    bool ShowPlungeMoves() const override { return plunges; }
    bool ShowRetractMoves() const override { return retracts; }
    bool UseLineDepthOffset() const override { return depthOffset; }
    void SetLineDepthTest(bool on) override { depthCalls.push_back(on); }

    bool rapids = true, plunges = true, retracts = true, depthOffset = false;
    COLORREF pen = 0;
    int markerHalf = 0;
    std::vector<Line> lines;
    std::vector<bool> depthCalls;

protected:
    // These two overrides drop what they get, so anything drawn through them would be missing from
    // the recorded lines.
    void SelectPen(COLORREF) override {}
    void DrawLineStrip(const gePoint2*, int, double, COLORREF) override {}
};

TEST_F(ToolpathTest, DrawMovesColoursEachKindAndFollowsTheViewSettings)
{
    auto t = MakeSquareToolpath(QStringLiteral("D"));
    RecordingView view;
    view.depthOffset = true;
    ASSERT_TRUE(t->Draw(&view));
    // rapid, plunge split at the start Z (2): rapid 6 -> 2 and plunge 2 -> -1, the feed run, retract, rapid.
    ASSERT_EQ(view.lines.size(), 6u);
    EXPECT_EQ(view.lines[0].colour, RGB(160, 0, 0));
    EXPECT_EQ(view.lines[1].colour, RGB(160, 0, 0));
    // The start gap of 2 over the surface at 0 puts the split at Z 2. Above it the tool is still
    // in the air, so the part from 6 to 2 has the rapid colour, and just 2 to -1 counts as plunge.
    EXPECT_EQ(view.lines[1].points.back().z, 2.0);
    EXPECT_EQ(view.lines[2].colour, RGB(0, 180, 180));
    EXPECT_EQ(view.lines[2].points.front().z, 2.0);
    EXPECT_EQ(view.lines[3].colour, RGB(0, 0, 180));
    // Four feeds joined into one polyline: the first start and four ends.
    EXPECT_EQ(view.lines[3].points.size(), 5u);
    EXPECT_EQ(view.lines[4].colour, RGB(180, 0, 180));
    EXPECT_EQ(view.lines[5].colour, RGB(160, 0, 0));
    // With the depth offset in use, the line depth test is switched on and then off. The next view
    // does not use it, and there the single call is the one that switches it off.
    EXPECT_EQ(view.depthCalls, (std::vector<bool>{true, false}));

    RecordingView quiet;
    quiet.rapids = quiet.plunges = quiet.retracts = false;
    t->Draw(&quiet);
    ASSERT_EQ(quiet.lines.size(), 1u);
    EXPECT_EQ(quiet.lines[0].colour, RGB(0, 0, 180));
    EXPECT_EQ(quiet.depthCalls, (std::vector<bool>{false}));

    RecordingView plungesOnly;
    plungesOnly.rapids = plungesOnly.retracts = false;
    t->Draw(&plungesOnly);
    // Hiding the rapids also hides the upper part of the split plunge, as it is drawn as a rapid.
    // What remains is the plunge below Z 2 and the feed run.
    ASSERT_EQ(plungesOnly.lines.size(), 2u);
    EXPECT_EQ(plungesOnly.lines[0].colour, RGB(0, 180, 180));

    // Cut-point markers: every point of the run, crosses of 2 pixels, in the feed colour.
    t->SetDrawMoves(false);
    t->SetDrawCutPointMarkers(true);
    RecordingView marks;
    t->Draw(&marks);
    ASSERT_EQ(marks.lines.size(), 1u);
    EXPECT_TRUE(marks.lines[0].markers);
    EXPECT_EQ(marks.lines[0].points.size(), 5u);
    EXPECT_EQ(marks.markerHalf, 2);
    EXPECT_EQ(marks.lines[0].colour, RGB(0, 0, 180));
}

TEST_F(ToolpathTest, WrappedFeedRunsAreSplitAfterAThousandPoints)
{
    mcMaterialBlock& block = mcGetMaterialBlock();
    // The block is 10 thick with its top at 0, so the wrapped surface has radius 10 and one turn
    // is 20 pi long. One twentieth of that is 18 degrees.
    ASSERT_TRUE(SetRotaryWrap(RW_WRAP_X, &block, 0.0));
    const double circumference = GetRotaryWrapCircumference(); // 20 pi
    mcToolpath t(QStringLiteral("W"), nullptr, TestSetup(), nullptr);
    std::vector<Rec> recs{{MT_START, {0, 0, 20}, {0, 0, 20}}};
    // 40 feeds of 18 degrees each (37 samples each): 1440 samples in one run.
    const float step = float(circumference / 20.0);
    // Both ends are computed from the index and not by adding up, so each feed starts on exactly
    // the value where the previous one ended and the run has no rounding gaps.
    for (int i = 0; i < 40; ++i)
        recs.push_back({MT_FEED, {step * i, 0, -1}, {step * (i + 1), 0, -1}});
    recs.push_back({MT_RETRACT, {step * 40, 0, -1}, {step * 40, 0, 6}});
    GiveMoves(t, MakeStream(recs));
    RecordingView view;
    view.retracts = false;
    t.Draw(&view);
    ASSERT_GE(view.lines.size(), 2u);
    size_t total = 0;
    for (size_t i = 0; i < view.lines.size(); ++i) {
        const auto& pts = view.lines[i].points;
        if (i + 1 < view.lines.size()) {
            EXPECT_GT(pts.size(), 1000u);
            // A run may go beyond 1000 points by at most the samples of one feed: 28 feeds of 37
            // samples and the first point make 1 + 28 * 37 = 1037. The next run then repeats the
            // last point, otherwise a gap would be visible between the two.
            EXPECT_LE(pts.size(), 1000u + 37u);
            const gePoint3& last = pts.back();
            const gePoint3& next = view.lines[i + 1].points.front();
            EXPECT_EQ(last.x, next.x);
            EXPECT_EQ(last.y, next.y);
            EXPECT_EQ(last.z, next.z);
        }
        total += pts.size();
    }
    // The first point, 37 samples for each of the 40 feeds, and one repeated point per split. A
    // sample lost or doubled elsewhere would change this sum.
    EXPECT_EQ(total, 1u + 40u * 37u + (view.lines.size() - 1));
    // On the cylinder: radius = z + axis height (10) = 9 for every feed sample.
    for (const auto& l : view.lines)
        for (const gePoint3& p : l.points)
            EXPECT_NEAR(std::hypot(p.x, p.z), 9.0, 1e-4);
}

TEST_F(ToolpathTest, BoundingBoxFollowsTheWrapping)
{
    mcMaterialBlock& block = mcGetMaterialBlock();
    ASSERT_TRUE(SetRotaryWrap(RW_WRAP_Y, &block, 0.0));
    const float c = GetRotaryWrapCircumference();
    mcToolpath t;
    // Half a turn along y at z = 0 (radius 10): from A = 90 to A = 270.
    GiveMoves(t, MakeStream({{MT_START, {0, 0, 0}, {0, 0, 0}}, {MT_FEED, {0, 0, 0}, {0, c / 2, 0}}}));
    t.ComputeBoundingBox();
    const geBox3& box = t.GetBoundingBox();
    // Both points of the flat move have Z 0, so a box of the unwrapped stream would have no
    // height. Wrapped, half a turn goes from the top of the cylinder to its bottom, 10 to either
    // side of the axis.
    EXPECT_NEAR(box.MaxZ(), 10.0, 1e-4);
    EXPECT_NEAR(box.MinZ(), -10.0, 1e-4);
}

// A damaged file may hold any finite angle or coordinate: the samples of one move stay bounded (at most 3600 and
// the end), and the count never overflows.
TEST_F(ToolpathTest, MovesOfHugeAnglesAndLengthsTakeABoundedNumberOfSamples)
{
    const struct
    {
        float endA;
        size_t samples; // of the drawn feed, the first point included
    } cases[] = {{90.0f, 182}, {2.0e6f, 3602}, {1.0e30f, 3602}, {FLT_MAX, 3602}, {-FLT_MAX, 3602}};
    // 90 degrees take 181 steps and the first point, 182 in all. From 2.0e6 degrees on the limit
    // applies: 3600, the end and the first point make 3602. The negative angle must meet the same
    // limit, so the count has to come from the size of the turn and not its sign.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endA);
        const double length = RotaryMoveLength({0, 0, 10, 0}, {5, 0, 10, c.endA});
        EXPECT_TRUE(std::isfinite(length));
        // The move covers 5 along x, and any turn adds to that, so the length has to be greater
        // than 5 even when the number of steps is limited.
        EXPECT_GT(length, 5.0);

        mcToolpath t(QStringLiteral("R"), nullptr, TestSetup(), nullptr);
        // The stream uses the rotary record types, and this setting marks the toolpath itself as
        // rotary. Output reads the setting too: further down it makes a flat output refuse the
        // moves.
        t.SetBool(QStringLiteral("IsRotaryToolpath"), true);
        GiveMoves(t, MakeStream({{MT_A_START, {0, 0, 20, 0}, {0, 0, 20, 0}},
                                 {MT_A_FEED, {0, 0, 10, 0}, {5, 0, 10, c.endA}},
                                 {MT_A_RETRACT, {5, 0, 10, c.endA}, {5, 0, 20, c.endA}}}));
        EXPECT_TRUE(std::isfinite(t.GetMoveStatistics().m_feedLength));
        RecordingView view;
        view.retracts = false;
        t.Draw(&view);
        ASSERT_EQ(view.lines.size(), 1u);
        EXPECT_EQ(view.lines[0].points.size(), c.samples);
    }

    // Wrapped, a flat move of 2e30 is boxed from a bounded number of samples.
    mcMaterialBlock& block = mcGetMaterialBlock();
    ASSERT_TRUE(SetRotaryWrap(RW_WRAP_X, &block, 0.0));
    mcToolpath t;
    GiveMoves(t, MakeStream({{MT_START, {0, 0, 0}, {0, 0, 0}}, {MT_FEED, {-1.0e30f, 0, 0}, {1.0e30f, 0, 0}}}));
    t.ComputeBoundingBox();
    // However many turns the move makes, its points stay on a cylinder of radius 10, so the box
    // cannot rise above that. The small allowance is for float rounding.
    EXPECT_LE(t.GetBoundingBox().MaxZ(), 10.0 + 1e-4);
}

// --- output ------------------------------------------------------------------------------------------------------

TEST_F(ToolpathTest, OutputMovesHandsEachMoveToTheOutput)
{
    auto t = MakeSquareToolpath(QStringLiteral("O"));
    RecordingOutput out;
    ASSERT_TRUE(t->OutputMoves(&out, true, nullptr));
    std::vector<mcMoveKind> kinds;
    for (const auto& m : out.moves)
        kinds.push_back(m.kind);
    // Twelve records give eight moves: the start, both segment markers and the end are not handed
    // over. The output sees movement alone.
    EXPECT_EQ(kinds,
              (std::vector<mcMoveKind>{MK_RAPID, MK_PLUNGE, MK_FEED, MK_FEED, MK_FEED, MK_FEED, MK_RETRACT, MK_RAPID}));
    // The flag marks the opening rapid and is off for the one that goes home, so an output can
    // treat the first approach differently.
    EXPECT_TRUE(out.moves[0].firstRapid);
    EXPECT_FALSE(out.moves[7].firstRapid);

    // A rotary toolpath is refused by an output without rotary support.
    t->SetBool(QStringLiteral("IsRotaryToolpath"), true);
    RecordingOutput flat;
    EXPECT_FALSE(t->OutputMoves(&flat, true, nullptr));
    EXPECT_TRUE(flat.moves.empty());

    // Without a tool there is no header to fill.
    mcToolpath bare;
    GiveMoves(bare, MovesOf(*t));
    // The moves themselves are fine here, so the missing tool alone makes the call fail.
    EXPECT_FALSE(bare.OutputMoves(&out, true, nullptr));
}

TEST_F(ToolpathTest, StreamIsCheckedOnceWhenSetOrRead)
{
    auto t = MakeSquareToolpath(QStringLiteral("C"));
    EXPECT_TRUE(t->IsMoveStreamChecked());
    EXPECT_EQ(t->GetMoveStreamCheck(), mcStreamCheck::kAlreadyChecked);
    auto loaded = Load(Store(*t));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->IsMoveStreamChecked());

    // A rewrite in place is checked again: an infinite coordinate makes the stream unchecked.
    mcMoveRecordAt(t->GetMoves(), 32)->m_endX = INFINITY;
    t->InvalidateCaches();
    EXPECT_FALSE(t->IsMoveStreamChecked());
    RecordingOutput refused;
    EXPECT_FALSE(t->OutputMoves(&refused, true, nullptr));

    // A stream that does not pass stays unchecked, and its walk still refuses it.
    std::vector<uint8_t> bytes = MovesOf(*loaded);
    mcMoveRecordAt(bytes.data(), 32)->m_length = 0;
    GiveMoves(*t, bytes);
    // SetMoves takes a stream that fails the check but does not mark it as checked.
    // GetMoveStreamCheck then answers kCheck in place of kAlreadyChecked, and OutputMoves refuses
    // before the first move is handed over.
    EXPECT_FALSE(t->IsMoveStreamChecked());
    EXPECT_EQ(t->GetMoveStreamCheck(), mcStreamCheck::kCheck);
    RecordingOutput out;
    EXPECT_FALSE(t->OutputMoves(&out, true, nullptr));
    EXPECT_TRUE(out.moves.empty());
    t->SetMoves(nullptr, 0);
    // Without a stream there is nothing that could count as checked, so the mark must not be left
    // over from an earlier one.
    EXPECT_FALSE(t->IsMoveStreamChecked());
}

TEST_F(ToolpathTest, SimulateBeginsWalksAndEndsItsOwnOutput)
{
    auto t = MakeSquareToolpath(QStringLiteral("Sim"));
    // Without an application there is no simulation output.
    EXPECT_FALSE(t->Simulate(nullptr, nullptr, nullptr, nullptr, false));

    RecordingHost host;
    mcScopedToolpathHost scoped(&host);
    EXPECT_TRUE(t->Simulate(nullptr, nullptr, nullptr, nullptr, false));
    // The log must hold exactly this entry, so simulating asks the application for an output and
    // makes no other logged call, such as a redraw.
    EXPECT_EQ(host.log, QStringList{QStringLiteral("simulation-output:Sim")});
    // The output was created inside the host and the test has no pointer to it. Its moves reach
    // the host when EndOutput copies them, so finding eight here also proves that the output was
    // ended.
    EXPECT_EQ(host.simulatedMoves.size(), 8u);

    // An output given by the caller is used in place of one from the host, and it stays the
    // caller's: this one is on the stack. When BeginOutput returns false, no move may follow.
    RecordingOutput refusing;
    refusing.acceptBegin = false;
    EXPECT_FALSE(t->Simulate(nullptr, nullptr, &refusing, nullptr, false));
    EXPECT_EQ(refusing.begun, 1);
    EXPECT_TRUE(refusing.moves.empty());

    mcToolpath noTool;
    GiveMoves(noTool, MovesOf(*t));
    EXPECT_FALSE(noTool.Simulate(nullptr, nullptr, &refusing, nullptr, false));
}

} // namespace
