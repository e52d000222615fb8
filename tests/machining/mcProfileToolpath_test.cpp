// The profile toolpath: its streams against hand-derived record lists (plunged and ramped entries, tabs, arcs),
// the reversal of the caller's contours and its undoing, and the archive forms.

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcLeadInOutData.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcParameterSetEnums.h"
#include "machining/mcProfileToolpath.h"
#include "machining/mcRampingData.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "tests/machining/mcTestContours.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// One expected record, matched by type and end point alone. Start points are not compared here, so
// tests that depend on them read the records directly.
struct E
{
    int type;
    float x, y, z; // end point
};

vdContour* Polygon(std::initializer_list<std::pair<double, double>> points, bool close = true)
{
    // The same 0.001 tolerance that Build hands to the toolpath, in place of the helper's looser
    // default of 0.01.
    return mcTestPolygon(points, close, 0.001);
}

mcTool* EndMill(double diameter = 6.0)
{
    mcToolData data;
    data.m_inMM = true;
    data.m_diameter = diameter;
    return new mcEndMillTool(data, 0.0, false);
}

// The records at the top level: an arc record stands for itself and its lines.
std::vector<const mcMoveRecord*> Records(const mcToolpath& t)
{
    // The pointers collected here point into the toolpath's own move buffer, so they hold only as
    // long as the toolpath lives and its moves are left alone.
    std::vector<const mcMoveRecord*> out;
    const uint8_t* p = t.GetMoves();
    // Records vary in length, so the walk advances in bytes by each record's own StepLength. A
    // null buffer gives an empty list.
    for (int64_t at = 0; p && at < t.GetMovesLength();) {
        const mcMoveRecord* r = mcMoveRecordAt(p, at);
        out.push_back(r);
        // The end record is pushed before the loop stops, so it counts in the sizes the tests
        // expect.
        if (r->IsEnd())
            break;
        at += r->StepLength();
    }
    return out;
}

// An ASSERT inside a helper returns from the helper only, and the calling test runs on. The size
// check has to come first because the loop indexes both lists by the same i.
void ExpectRecords(const mcToolpath& t, const std::vector<E>& expected)
{
    const auto got = Records(t);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(int(got[i]->m_type), expected[i].type) << "record " << i;
        EXPECT_NEAR(got[i]->m_endX, expected[i].x, 1e-4) << "record " << i;
        EXPECT_NEAR(got[i]->m_endY, expected[i].y, 1e-4) << "record " << i;
        EXPECT_NEAR(got[i]->m_endZ, expected[i].z, 1e-4) << "record " << i;
    }
}

class ProfileToolpath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Units and the material block are global and outlive a test, so both are set afresh each
        // time. The block is replaced before its units are set; the other way round the assignment
        // would overwrite them.
        utSetInMM(true);
        mcGetMaterialBlock() = mcMaterialBlock();
        mcGetMaterialBlock().SetUnits(true, false);
        data.ProfileSide = PROFILE_OUTSIDE;
        data.CutDirection = CONVENTIONAL_DIRECTION; // cut as drawn
    }

    // Runs the constructor on the fixture's settings, so a test changes data, ramping or leads
    // before calling it. The depths stay behind in data.PassDepths until the next call replaces
    // them. The constructor's `changed` result is dropped; a test that needs it constructs the
    // toolpath itself.
    std::unique_ptr<mcProfileToolpath> Build(vdContourGroup& group, std::vector<double> depths, bool optimise = false,
                                             bool rampOnly = false)
    {
        data.PassDepths = std::move(depths);
        bool changed = false;
        return std::make_unique<mcProfileToolpath>(QStringLiteral("Profile"), EndMill(), data, ramping, leads, setup,
                                                   &group, nullptr, optimise, 0.001, changed, rampOnly, nullptr);
    }

    mcProfileToolpathData data;
    mcRampingData ramping;
    mcLeadInOutData leads;
    mcToolpathPosData setup; // safe Z 6, home (0, 0, 20)
};

// Depths are given as positive numbers below the surface, so 2.0 is cut at Z -2. Without ramping,
// one plunge goes from the safe Z of 6 straight to the pass depth, and the fourth feed closes the
// loop at the start point before the tool retracts.
TEST_F(ProfileToolpath, ASquareAtOnePassPlungesCutsFourSidesAndRetracts)
{
    vdContourGroup g(true);
    g.AddTail(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    auto t = Build(g, {2.0});
    ExpectRecords(*t, {{MT_START, 0, 0, 20},
                       {MT_RAPID, 0, 0, 6},
                       {MT_SEGMENT_START, 0, 0, 6},
                       {MT_PLUNGE, 0, 0, -2},
                       {MT_FEED, 10, 0, -2},
                       {MT_FEED, 10, 10, -2},
                       {MT_FEED, 0, 10, -2},
                       {MT_FEED, 0, 0, -2},
                       {MT_RETRACT, 0, 0, 6},
                       {MT_SEGMENT_END, 0, 0, 6},
                       {MT_END, 0, 0, 20}});
}

TEST_F(ProfileToolpath, ASecondPassPlungesFromTheFirstWithoutRising)
{
    vdContourGroup g(true);
    g.AddTail(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    auto t = Build(g, {1.0, 2.0});
    const auto r = Records(*t);
    // The one-pass square gives 11 records; the second pass adds one plunge and four feeds, which
    // makes 16. Records 0 to 2 lead in, 3 is the first plunge, 4 to 7 its loop, so 8 is the second
    // plunge. A start at Z -1 shows that no retract came between.
    ASSERT_EQ(r.size(), 16u);
    EXPECT_EQ(r[8]->m_type, uint32_t(MT_PLUNGE));
    EXPECT_FLOAT_EQ(r[8]->m_startZ, -1.0f);
    EXPECT_FLOAT_EQ(r[8]->m_endZ, -2.0f);
}

// The tool first plunges to the surface at Z 0, then falls 2 over the first 10 of the bottom edge.
// The loop therefore begins at (10, 0), and once back at (0, 0) it feeds on to (10, 0) at Z -2,
// which takes away the slope the ramp left.
TEST_F(ProfileToolpath, ALinearRampDescendsOverItsDistanceAndTheLoopCutsTheRampedStretchAgain)
{
    vdContourGroup g(true);
    g.AddTail(Polygon({{0, 0}, {25, 0}, {25, 25}, {0, 25}}));
    ramping.DoRamping = true;
    ramping.RampDistance = 10.0;
    auto t = Build(g, {2.0});
    ExpectRecords(*t, {{MT_START, 0, 0, 20},
                       {MT_RAPID, 0, 0, 6},
                       {MT_SEGMENT_START, 0, 0, 6},
                       {MT_PLUNGE, 0, 0, 0},
                       {MT_PLUNGE, 10, 0, -2},
                       {MT_FEED, 25, 0, -2},
                       {MT_FEED, 25, 25, -2},
                       {MT_FEED, 0, 25, -2},
                       {MT_FEED, 0, 0, -2},
                       {MT_FEED, 10, 0, -2},
                       {MT_RETRACT, 10, 0, 6},
                       {MT_SEGMENT_END, 10, 0, 6},
                       {MT_END, 0, 0, 20}});
    // The caller's contour starts where it started.
    EXPECT_NEAR(g.GetHead()->StartPoint3D().x, 0.0, 1e-9);
}

// At 45 degrees a leg 0.5 long drops 0.5, so two pairs, or four legs, drop 4 x 0.5 = 2. The last
// leg ends back at the start point at full depth, so the first feed runs the whole edge to (25,
// 0).
TEST_F(ProfileToolpath, AZigZagRampOfTwoLegPairsEndsAtTheStartAtThePassDepth)
{
    vdContourGroup g(true);
    g.AddTail(Polygon({{0, 0}, {25, 0}, {25, 25}, {0, 25}}));
    ramping.DoRamping = true;
    ramping.RampType = RAMP_ZIG_ZAG;
    ramping.RampConstraint = CONSTRAIN_ANGLE;
    ramping.RampAngle = 45.0;
    ramping.RampMaxAngleDist = 0.5; // h = 1 > 0.5: 2 / (2 x 0.5) = 2 leg pairs
    auto t = Build(g, {2.0});
    const auto r = Records(*t);
    // The loop below reads up to r[3 + 5], which needs nine records. The offset of 3 skips the
    // start, the rapid and the segment start.
    ASSERT_GE(r.size(), 9u);
    const std::vector<E> ramp = {{MT_PLUNGE, 0, 0, 0},        {MT_PLUNGE, 0.5f, 0, -0.5f}, {MT_PLUNGE, 0, 0, -1},
                                 {MT_PLUNGE, 0.5f, 0, -1.5f}, {MT_PLUNGE, 0, 0, -2},       {MT_FEED, 25, 0, -2}};
    for (size_t i = 0; i < ramp.size(); ++i) {
        EXPECT_EQ(int(r[3 + i]->m_type), ramp[i].type) << i;
        EXPECT_NEAR(r[3 + i]->m_endX, ramp[i].x, 1e-5) << i;
        EXPECT_NEAR(r[3 + i]->m_endZ, ramp[i].z, 1e-5) << i;
    }
}

// Each depth takes one loop of the square that sinks along all four sides, so its moves are plunge
// records and not feeds. Only the closing loop is level, which is why a feed at a depth other than
// -3 is an error.
TEST_F(ProfileToolpath, ASpiralRampCutsOneDescendingLoopPerDepthAndOneFlatLoop)
{
    vdContourGroup g(true);
    g.AddTail(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    ramping.DoRamping = true;
    ramping.RampType = RAMP_SPIRAL;
    auto t = Build(g, {1.0, 2.0, 3.0});
    int plunges = 0, feeds = 0;
    for (const mcMoveRecord* r : Records(*t)) {
        plunges += r->m_type == MT_PLUNGE;
        feeds += r->m_type == MT_FEED;
        if (r->m_type == MT_FEED) {
            EXPECT_FLOAT_EQ(r->m_endZ, -3.0f);
        }
    }
    EXPECT_EQ(plunges, 1 + 3 * 4); // down to the start depth, then three loops
    EXPECT_EQ(feeds, 4);           // the flat loop at the last depth
}

TEST_F(ProfileToolpath, DeepPassesRideOverATabAndDropAtItsEnd)
{
    vdContourGroup g(true);
    vdContour* c = Polygon({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    // The tab is centred at x = 20 and 10 long, so it runs from x = 15 to 25 on the bottom edge.
    // With a height of 5 above the final depth of 8, its top is at Z -3.
    ASSERT_TRUE(c->CreateTab(gePoint2(20, 0), 10.0, 5.0, false, 100.0));
    ASSERT_TRUE(c->AddZMovesToTabs(false));
    g.AddTail(c);
    auto t = Build(g, {2.0, 8.0});
    const auto r = Records(*t);
    bool shallowAcross = false, rideTop = false, drop = false;
    for (const mcMoveRecord* m : r) {
        // The three flags look for moves that touch x = 25, the far end of the tab. The pass at Z
        // -2 lies above the tab top and stays level; the pass at Z -8 crosses at Z -3 and then
        // plunges to -8. The values compare exactly because floats hold them without rounding.
        if (m->m_type == MT_FEED && m->m_startZ == -2.0f && m->m_endX == 25.0f && m->m_endZ == -2.0f)
            shallowAcross = true;
        if (m->m_type == MT_FEED && m->m_endX == 25.0f && m->m_endZ == -3.0f && m->m_startZ == -3.0f)
            rideTop = true;
        if (m->m_type == MT_PLUNGE && m->m_startX == 25.0f && m->m_startZ == -3.0f && m->m_endZ == -8.0f)
            drop = true;
        EXPECT_LE(m->m_endZ, 20.0f);
    }
    EXPECT_TRUE(shallowAcross); // 6 above the final depth: the 5 high tab is cut
    EXPECT_TRUE(rideTop);       // at the final depth the tool rides 5 above it
    EXPECT_TRUE(drop);
}

// By the usual bulge rule an arc rises bulge x chord / 2 above its chord. Over the chord of 10, a
// bulge of 1 rises 5 and stays an arc, while 0.0001 rises 0.0005, less than the tolerance of
// 0.001, and comes out as lines.
TEST_F(ProfileToolpath, ArcsBecomeArcRecordsUnlessTheyAreFlatterThanTheTolerance)
{
    for (const auto& [bulge, arcs] : {std::pair{1.0, 1}, std::pair{0.0001, 0}}) {
        vdContourGroup g(true);
        auto* c = new vdContour(0, 0.001);
        c->AppendPoint(0, 0);
        c->LineTo(10, 0);
        c->ArcTo(gePoint2(10, 10), bulge);
        c->LineTo(0, 10);
        c->LineTo(0, 0);
        g.AddTail(c);
        auto t = Build(g, {1.0});
        int found = 0;
        for (const mcMoveRecord* m : Records(*t))
            found += m->IsArc();
        EXPECT_EQ(found, arcs) << bulge;
    }
}

TEST_F(ProfileToolpath, ReversedContoursAreReversedBackExactly)
{
    // Climb cutting outside reverses every contour for the cut: the moves run clockwise round an anticlockwise
    // square, and the caller's contours are as they were afterwards.
    data.CutDirection = CLIMB_DIRECTION;
    vdContourGroup g(true);
    g.AddTail(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    auto t = Build(g, {1.0});
    const auto r = Records(*t);
    ASSERT_GT(r.size(), 4u);
    // Record 4 is the first feed after the plunge. It goes to (0, 10), where the contour as drawn
    // would go to (10, 0), so the cut is reversed. The check on the group below is made while the
    // toolpath still exists, so the constructor itself must restore the contour.
    EXPECT_FLOAT_EQ(r[4]->m_endX, 0.0f);
    EXPECT_FLOAT_EQ(r[4]->m_endY, 10.0f);
    EXPECT_NEAR(g.GetHead()->GetFirstSpan()->EndPoint3D().x, 10.0, 1e-9);

    // On the vectors with start points kept only closed contours are reversed; the open one is left as it is.
    data.ProfileSide = PROFILE_ON;
    vdContourGroup mixed(true);
    mixed.AddTail(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    mixed.AddTail(Polygon({{20, 0}, {30, 0}}, false));
    // The returned toolpath is thrown away at once, as only the state of the contours afterwards
    // matters here.
    Build(mixed, {1.0});
    EXPECT_NEAR(mixed.GetTail()->StartPoint3D().x, 20.0, 1e-9);
    EXPECT_NEAR(mixed.GetHead()->GetFirstSpan()->EndPoint3D().x, 10.0, 1e-9);

    // Nothing is reversed for a ramp-only build, so nothing is reversed back.
    vdContourGroup flute(true);
    flute.AddTail(Polygon({{0, 0}, {10, 0}}, false));
    ramping.DoRamping = true;
    ramping.RampType = RAMP_SPIRAL;
    Build(flute, {1.0}, false, true);
    EXPECT_NEAR(flute.GetHead()->StartPoint3D().x, 0.0, 1e-9);
}

// With the orientation taken from the side, climb cutting reverses outside and on the line, and
// conventional cutting reverses inside; the unknown side 7 is not reversed. The last two cases
// repeat pairs that give false and expect true once OrientationFromSide is off.
TEST_F(ProfileToolpath, NeedsReverseFollowsSideAndDirection)
{
    struct Case
    {
        int side, direction;
        bool fromSide, reverse;
    };
    for (const Case& k :
         {Case{PROFILE_OUTSIDE, CLIMB_DIRECTION, true, true},
          Case{PROFILE_OUTSIDE, CONVENTIONAL_DIRECTION, true, false}, Case{PROFILE_ON, CLIMB_DIRECTION, true, true},
          Case{PROFILE_INSIDE, CLIMB_DIRECTION, true, false}, Case{PROFILE_INSIDE, CONVENTIONAL_DIRECTION, true, true},
          Case{7, CLIMB_DIRECTION, true, false}, Case{PROFILE_INSIDE, CLIMB_DIRECTION, false, true},
          Case{PROFILE_OUTSIDE, CONVENTIONAL_DIRECTION, false, true}}) {
        mcProfileToolpathData d;
        d.ProfileSide = k.side;
        d.CutDirection = k.direction;
        d.OrientationFromSide = k.fromSide;
        EXPECT_EQ(d.NeedsReverse(), k.reverse) << k.side << " " << k.direction << " " << k.fromSide;
    }
}

TEST_F(ProfileToolpath, EmptyGroupsGiveNoMoves)
{
    vdContourGroup g(true);
    EXPECT_TRUE(Build(g, {1.0})->IsEmpty());
    // Starts as true so that the final check proves the constructor writes false even when it is
    // given no group.
    bool changed = true;
    mcProfileToolpath t(QStringLiteral("P"), EndMill(), data, ramping, leads, setup, nullptr, nullptr, false, 0.001,
                        changed, false, nullptr);
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_FALSE(changed);
}

TEST_F(ProfileToolpath, ArchivesRoundTripAndRefuseLaterVersions)
{
    vdContourGroup g(true);
    g.AddTail(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    // The side differs from the one SetUp chooses, and two unequal depths are used, so a lost or
    // reordered value would show after loading.
    data.ProfileSide = PROFILE_INSIDE;
    data.OrientationFromSide = false;
    auto t = Build(g, {1.0, 2.5});
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        ar.WriteObject(t.get());
        ar.Close();
    }
    std::vector<uint8_t> bytes = file.Data();
    {
        fwMemFile in(bytes);
        fwArchive ar(&in, fwArchive::load);
        std::unique_ptr<mcProfileToolpath> back(ar.ReadObjectOf<mcProfileToolpath>());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetData().ProfileSide, PROFILE_INSIDE);
        EXPECT_FALSE(back->GetData().OrientationFromSide);
        EXPECT_EQ(back->GetData().PassDepths, (std::vector<double>{1.0, 2.5}));
        EXPECT_DOUBLE_EQ(back->GetTolerance(), 0.001);
        // Only the length of the moves is compared, not their contents.
        EXPECT_EQ(back->GetMovesLength(), t->GetMovesLength());
    }
    // The data record of a later version is refused with its own text.
    fwMemFile dataFile;
    {
        fwArchive ar(&dataFile, fwArchive::store);
        // The record holds a version number and nothing more, so the version has to be checked
        // before any other field is read.
        ar << int32_t(3);
        ar.Close();
    }
    fwMemFile dataIn(dataFile.Data());
    fwArchive ar(&dataIn, fwArchive::load);
    mcProfileToolpathData d;
    try {
        d.Serialize(ar);
        FAIL() << "a version-3 record was read";
    } catch (const fwException& e) {
        EXPECT_STREQ(e.what(), "mcProfileToolpathData::Serialize - wrong version");
    }
}

} // namespace
