// The toolpath kinds: contour-group and drilling builders against hand-derived record lists, ramped descents and
// the ramp calculation, the composite toolpath (chaining, ordering, flattening, walks), segment ordering of one
// toolpath, the archive forms and the editing of older toolpaths.

#include "tests/machining/mcToolpathTestSupport.h"
#include "tests/support/kfxArchiveBytes.h"

#include "geometry/geFunctions.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcCompositeToolpath.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcDrillingToolpath.h"
#include "machining/mcKerfixToolpath.h"
#include "machining/mcRampingData.h"
#include "machining/mcTPO_ToolpathSegments.h"
#include "machining/mcToolpathOutputContext.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "tests/support/kfxToolRun.h"
#include "util/utMessageSink.h"
#include "util/utParameterObject.h"
#include "util/utProfile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Builds toolpaths from small shapes, holes and settings and compares the resulting move records
// with lists worked out by hand. Contours, drill points and depths go through MakeContours or
// MakeDrill into a byte stream; TopRecords walks that stream and ExpectRecords validates and
// compares it. Composite tests hand such toolpaths over as children and check that each one starts
// where the one before ended. Units, the toolpath host and the message sink are global state, so a
// test that changes them puts them back before it ends. The last tests run the command-line tool
// and read its output instead of calling the builders.
FW_IMPLEMENT_SERIAL(veEntityGroup, fwObject, 1)

namespace {

using kfxArchiveBytes::Bytes;

// One expected record: type, start and end.
struct E
{
    int type;
    // Expected values are floats, like the arrays ExpectRecords fills from the stream, and each
    // coordinate is compared on its own within 1e-4.
    float sx, sy, sz;
    float ex, ey, ez;
};

// Makes a record without travel: start and end are the same point. The start, segment and end
// markers are written this way, so Pt(MT_SEGMENT_END, 20, 0, 6) expects both ends at (20, 0, 6).
E Pt(int type, float x, float y, float z)
{
    return {type, x, y, z, x, y, z};
}
E Mv(int type, float sx, float sy, float sz, float ex, float ey, float ez)
{
    return {type, sx, sy, sz, ex, ey, ez};
}

// The records of a stream at the top level (an arc record and its lines seen as the arc only), the end record
// included.
std::vector<const mcMoveRecord*> TopRecords(const mcToolpath& t)
{
    std::vector<const mcMoveRecord*> out;
    // A toolpath without a stream gives an empty list. The returned pointers point into the
    // toolpath's own buffer, so they hold only while the toolpath lives and its moves are not
    // rebuilt.
    const uint8_t* p = t.GetMoves();
    if (!p)
        return out;
    // The index is a byte offset, not a record number. Each record tells its own step length,
    // because an arc record is longer than the 32 bytes of a plain one.
    for (int64_t at = 0; at < t.GetMovesLength();) {
        const mcMoveRecord* r = mcMoveRecordAt(p, at);
        out.push_back(r);
        // The end record is pushed before this test and the walk stops on it, so its step length
        // is not used.
        if (r->IsEnd())
            break;
        at += r->StepLength();
    }
    return out;
}

std::string Describe(const mcMoveRecord* r)
{
    char text[200];
    // snprintf cuts text that does not fit and still terminates it. %g prints six significant
    // digits, so two values that differ beyond that look equal in a failure listing although the
    // comparison tells them apart.
    std::snprintf(text, sizeof text, "%s (%g %g %g)->(%g %g %g)", mcMoveTypeName(r->m_type).c_str(), r->m_startX,
                  r->m_startY, r->m_startZ, r->m_endX, r->m_endY, r->m_endZ);
    return text;
}

// A failing ASSERT here leaves only this helper; the test that called it goes on with its next
// statement.
void ExpectRecords(const mcToolpath& t, const std::vector<E>& expected)
{
    ASSERT_TRUE(t.GetMoves());
    std::string error;
    // Validation has to come before TopRecords, which relies on the step lengths stored in the
    // records and would walk astray in a malformed stream.
    ASSERT_TRUE(mcValidateMoveStream(t.GetMoves(), t.GetMovesLength(), &error)) << error;
    const std::vector<const mcMoveRecord*> got = TopRecords(t);
    std::string listing;
    for (const mcMoveRecord* r : got)
        listing += Describe(r) + "\n";
    // The loop below indexes the expected list by the position in the stream, so the two sizes
    // must be equal before it starts. The listing shows the whole stream when they are not.
    ASSERT_EQ(got.size(), expected.size()) << listing;
    for (size_t i = 0; i < got.size(); ++i) {
        const mcMoveRecord* r = got[i];
        const E& e = expected[i];
        EXPECT_EQ(int(r->m_type), e.type) << "record " << i << "\n" << listing;
        const float g[6] = {r->m_startX, r->m_startY, r->m_startZ, r->m_endX, r->m_endY, r->m_endZ};
        const float w[6] = {e.sx, e.sy, e.sz, e.ex, e.ey, e.ez};
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(g[k], w[k], 1e-4) << "record " << i << " coordinate " << k << "\n" << listing;
    }
}

// A closed square contour from (x, y) anticlockwise, its spans at z 0.
vdContour* Square(double x, double y, double size, bool canJoin = false)
{
    // Comes back as a raw pointer. Callers pass it to a group's AddTail or wrap it in a
    // unique_ptr, and nothing here deletes it directly.
    auto* c = new vdContour(-1, 0.001);
    c->AppendPoint(gePoint3(x, y, 0.0));
    c->LineTo(gePoint3(x + size, y, 0.0));
    c->LineTo(gePoint3(x + size, y + size, 0.0));
    c->LineTo(gePoint3(x, y + size, 0.0));
    // The last span ends on exactly the first point, which closes the square. A pass around it
    // therefore ends where it began, and the next pass can plunge from there without lifting.
    c->LineTo(gePoint3(x, y, 0.0));
    // The flag decides whether the builder may reach this contour at depth or has to give it a
    // segment of its own, so several tests differ only in it.
    c->SetCanJoinToParent(canJoin);
    return c;
}

mcToolpathDepths Depths(std::initializer_list<double> passes, double start = 0.0)
{
    // Passes are positive numbers that go downwards: with a start depth of 0, {1, 2, 3} gives cuts
    // at z -1, -2 and -3. An empty list is allowed and leaves a toolpath without cuts.
    mcToolpathDepths d;
    d.m_startDepth = start;
    for (double p : passes)
        d.AddDepth(p);
    return d;
}

// The constructor builds the stream, so the records can be read as soon as this returns. The two
// flags give three cutting orders: contour by contour, joined runs pass by pass, or the whole
// group at one depth before the next. The tool is 6 across, so its radius of 3 sets the arc
// tolerance the arc test relies on.
std::unique_ptr<mcContourGroupToolpath> MakeContours(const vdContourGroup& group, const mcToolpathDepths& depths,
                                                     bool levelByLevel = false, bool wholeGroup = false,
                                                     const mcRampingData* ramping = nullptr)
{
    return std::make_unique<mcContourGroupToolpath>(QStringLiteral("Contours"), MakeEndMill(6.0), depths, levelByLevel,
                                                    wholeGroup, TestSetup(), ramping, &group, nullptr);
}

// Each hole point carries its position in x and y and its bottom in z. A peck of 0 means one
// plunge per hole; retractZ is the height the tool lifts to between pecks and has no part in a
// plain plunge.
std::unique_ptr<mcDrillingToolpath> MakeDrill(const std::vector<gePoint3>& holes, double startZ, double peck,
                                              double retractZ, const QString& name = QStringLiteral("Drill"))
{
    return std::make_unique<mcDrillingToolpath>(name, MakeEndMill(3.0), holes, TestSetup(), startZ, peck, retractZ,
                                                nullptr);
}

using kfxArchiveBytes::Load;
using kfxArchiveBytes::Store;

// The text of the exception a call throws, or "" when it throws none.
template <class Fn> std::string ThrownText(Fn fn)
{
    // Only exceptions derived from std::exception are turned into text; another kind passes
    // through and fails the test. The version tests rely on the empty string as the sign that
    // reading succeeded.
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

// The millimetre job is set before each test body, so toolpaths and settings made there start in
// millimetres. mcRampingData takes its defaults from the unit in force: a ramp distance of 100
// here, but 4 after a switch to inches.
class ToolpathKindsTest : public ::testing::Test
{
protected:
    void SetUp() override { SetMillimetreJob(); }
};

// The height of rapids between segments and of the segment markers. It and the home height below
// have to agree with the setup TestSetup returns, because the expected lists are written in terms
// of both.
constexpr float kSafe = 6.0f;
constexpr float kHomeZ = 20.0f;

// --- contour group builder ----------------------------------------------------------------------------------

TEST_F(ToolpathKindsTest, ClosedContourWithThreePassesContourByContour)
{
    vdContourGroup group;
    group.AddTail(Square(0, 0, 10));
    auto t = MakeContours(group, Depths({1, 2, 3}));
    // The first rapid goes from home at z 20 straight to the safe height above the contour's first
    // point, and the segment marker follows once the tool is there.
    std::vector<E> expected = {Pt(MT_START, 0, 0, kHomeZ), Mv(MT_RAPID, 0, 0, kHomeZ, 0, 0, kSafe),
                               Pt(MT_SEGMENT_START, 0, 0, kSafe)};
    float previous = kSafe;
    for (float z : {-1.0f, -2.0f, -3.0f}) {
        // Each pass descends from the level the previous one left.
        expected.push_back(Mv(MT_PLUNGE, 0, 0, previous, 0, 0, z));
        expected.push_back(Mv(MT_FEED, 0, 0, z, 10, 0, z));
        expected.push_back(Mv(MT_FEED, 10, 0, z, 10, 10, z));
        expected.push_back(Mv(MT_FEED, 10, 10, z, 0, 10, z));
        expected.push_back(Mv(MT_FEED, 0, 10, z, 0, 0, z));
        previous = z;
    }
    // One retract serves all three passes, since each pass ends above the start of the next and
    // the tool stays down between them.
    expected.push_back(Mv(MT_RETRACT, 0, 0, -3, 0, 0, kSafe));
    expected.push_back(Pt(MT_SEGMENT_END, 0, 0, kSafe));
    // The end record stands at home although the record before it ended at the safe height over
    // the contour. It is the one place in the list where a record does not start where its
    // predecessor ended.
    expected.push_back(Pt(MT_END, 0, 0, kHomeZ));
    ExpectRecords(*t, expected);
    // A plain record takes 32 bytes. Here there are 3 opening records, 3 passes of 5 and 3 closing
    // ones: 21 records, or 672 bytes.
    EXPECT_EQ(t->GetMovesLength(), int(expected.size()) * 32);
}

TEST_F(ToolpathKindsTest, JoinedContoursWithOnePassStayDownAndOnlyTheLastRetracts)
{
    vdContourGroup group;
    group.AddTail(Square(0, 0, 10, true));
    group.AddTail(Square(20, 0, 10, true));
    // With a single pass and both flags set, the link from (0, 0) to (20, 0) is a feed at z -1,
    // not a lift and a rapid. The group then counts as one segment with one plunge and one
    // retract.
    auto t = MakeContours(group, Depths({1}));
    ExpectRecords(
        *t, {Pt(MT_START, 0, 0, kHomeZ), Mv(MT_RAPID, 0, 0, kHomeZ, 0, 0, kSafe), Pt(MT_SEGMENT_START, 0, 0, kSafe),
             Mv(MT_PLUNGE, 0, 0, kSafe, 0, 0, -1), Mv(MT_FEED, 0, 0, -1, 10, 0, -1), Mv(MT_FEED, 10, 0, -1, 10, 10, -1),
             Mv(MT_FEED, 10, 10, -1, 0, 10, -1), Mv(MT_FEED, 0, 10, -1, 0, 0, -1),
             Mv(MT_FEED, 0, 0, -1, 20, 0, -1), // the second contour reached at depth
             Mv(MT_FEED, 20, 0, -1, 30, 0, -1), Mv(MT_FEED, 30, 0, -1, 30, 10, -1), Mv(MT_FEED, 30, 10, -1, 20, 10, -1),
             Mv(MT_FEED, 20, 10, -1, 20, 0, -1), Mv(MT_RETRACT, 20, 0, -1, 20, 0, kSafe),
             Pt(MT_SEGMENT_END, 20, 0, kSafe), Pt(MT_END, 0, 0, kHomeZ)});
}

TEST_F(ToolpathKindsTest, ContoursThatCannotJoinAreSeparateSegments)
{
    vdContourGroup group;
    group.AddTail(Square(0, 0, 10, true));
    group.AddTail(Square(20, 0, 10, false));
    // With two passes even a contour that can join its parent retracts.
    auto t = MakeContours(group, Depths({1, 2}));
    // Each comparison adds 0 or 1. Two contours give two segments, and within each segment the two
    // passes follow each other without lifting, so there are 2 retracts and not 4.
    int segmentStarts = 0, segmentEnds = 0, retracts = 0;
    for (const mcMoveRecord* r : TopRecords(*t)) {
        segmentStarts += r->m_type == MT_SEGMENT_START;
        segmentEnds += r->m_type == MT_SEGMENT_END;
        retracts += r->m_type == MT_RETRACT;
    }
    EXPECT_EQ(segmentStarts, 2);
    EXPECT_EQ(segmentEnds, 2);
    EXPECT_EQ(retracts, 2);
}

TEST_F(ToolpathKindsTest, LevelByLevelWholeGroupCutsEveryContourAtOneDepthFirst)
{
    vdContourGroup group;
    group.AddTail(Square(0, 0, 10));
    group.AddTail(Square(20, 0, 10));
    auto t = MakeContours(group, Depths({1, 2}), true, true);
    std::vector<E> expected = {Pt(MT_START, 0, 0, kHomeZ)};
    // Follows the tool from segment to segment: the first rapid leaves from home at z 20, each
    // later one from the safe height over the contour just cut.
    mcMovePoint at(0, 0, kHomeZ);
    // Depth is the outer loop and contour the inner one, so the order is x 0 and x 20 at -1, then
    // x 0 and x 20 at -2. Every visit is a complete segment of 9 records, which with the start and
    // the end makes 38.
    for (float z : {-1.0f, -2.0f}) {
        for (float x : {0.0f, 20.0f}) {
            expected.push_back(Mv(MT_RAPID, at.x, at.y, at.z, x, 0, kSafe));
            expected.push_back(Pt(MT_SEGMENT_START, x, 0, kSafe));
            expected.push_back(Mv(MT_PLUNGE, x, 0, kSafe, x, 0, z));
            expected.push_back(Mv(MT_FEED, x, 0, z, x + 10, 0, z));
            expected.push_back(Mv(MT_FEED, x + 10, 0, z, x + 10, 10, z));
            expected.push_back(Mv(MT_FEED, x + 10, 10, z, x, 10, z));
            expected.push_back(Mv(MT_FEED, x, 10, z, x, 0, z));
            expected.push_back(Mv(MT_RETRACT, x, 0, z, x, 0, kSafe));
            expected.push_back(Pt(MT_SEGMENT_END, x, 0, kSafe));
            at = mcMovePoint(x, 0, kSafe);
        }
    }
    expected.push_back(Pt(MT_END, 0, 0, kHomeZ));
    ExpectRecords(*t, expected);
}

TEST_F(ToolpathKindsTest, LevelByLevelWholeGroupJoinedContourPlungesToTheNextLevel)
{
    vdContourGroup group;
    group.AddTail(Square(0, 0, 10, true));
    // The flags are those of the test before; what differs is the contour's join flag. Because the
    // contour is closed, the next level begins right below the end of this one and the builder can
    // plunge on from -1 to -2 instead of ending the segment.
    auto t = MakeContours(group, Depths({1, 2}), true, true);
    ExpectRecords(*t, {Pt(MT_START, 0, 0, kHomeZ), Mv(MT_RAPID, 0, 0, kHomeZ, 0, 0, kSafe),
                       Pt(MT_SEGMENT_START, 0, 0, kSafe), Mv(MT_PLUNGE, 0, 0, kSafe, 0, 0, -1),
                       Mv(MT_FEED, 0, 0, -1, 10, 0, -1), Mv(MT_FEED, 10, 0, -1, 10, 10, -1),
                       Mv(MT_FEED, 10, 10, -1, 0, 10, -1), Mv(MT_FEED, 0, 10, -1, 0, 0, -1),
                       Mv(MT_PLUNGE, 0, 0, -1, 0, 0, -2), // same place, lower: the tool stays down
                       Mv(MT_FEED, 0, 0, -2, 10, 0, -2), Mv(MT_FEED, 10, 0, -2, 10, 10, -2),
                       Mv(MT_FEED, 10, 10, -2, 0, 10, -2), Mv(MT_FEED, 0, 10, -2, 0, 0, -2),
                       Mv(MT_RETRACT, 0, 0, -2, 0, 0, kSafe), // the segment left open is closed at the end
                       Pt(MT_SEGMENT_END, 0, 0, kSafe), Pt(MT_END, 0, 0, kHomeZ)});
}

TEST_F(ToolpathKindsTest, LevelByLevelRunsCutJoinedContoursTogetherPassByPass)
{
    vdContourGroup group;
    group.AddTail(Square(0, 0, 10));
    group.AddTail(Square(20, 0, 10, true)); // joins the run of the first
    // The first square needs no join flag: it opens the run, and the flag of the second one joins
    // it. Both squares and both passes then lie between one pair of segment markers.
    auto t = MakeContours(group, Depths({1, 2}), true, false);
    std::vector<E> expected = {Pt(MT_START, 0, 0, kHomeZ), Mv(MT_RAPID, 0, 0, kHomeZ, 0, 0, kSafe),
                               Pt(MT_SEGMENT_START, 0, 0, kSafe)};
    for (float z : {-1.0f, -2.0f}) {
        // The run ends at (20, 0) but the next pass begins at (0, 0), so the tool has to lift and
        // travel between passes. That lift and rapid stay inside the segment and bring no new
        // markers. The -1 is the depth of the previous pass written out, so a third pass would
        // need its own value here.
        if (z == -2.0f) {
            expected.push_back(Mv(MT_RETRACT, 20, 0, -1, 20, 0, kSafe));
            expected.push_back(Mv(MT_RAPID, 20, 0, kSafe, 0, 0, kSafe));
        }
        expected.push_back(Mv(MT_PLUNGE, 0, 0, kSafe, 0, 0, z));
        for (float x : {0.0f, 20.0f}) {
            if (x == 20.0f)
                expected.push_back(Mv(MT_FEED, 0, 0, z, 20, 0, z));
            expected.push_back(Mv(MT_FEED, x, 0, z, x + 10, 0, z));
            expected.push_back(Mv(MT_FEED, x + 10, 0, z, x + 10, 10, z));
            expected.push_back(Mv(MT_FEED, x + 10, 10, z, x, 10, z));
            expected.push_back(Mv(MT_FEED, x, 10, z, x, 0, z));
        }
    }
    expected.push_back(Mv(MT_RETRACT, 20, 0, -2, 20, 0, kSafe));
    expected.push_back(Pt(MT_SEGMENT_END, 20, 0, kSafe));
    expected.push_back(Pt(MT_END, 0, 0, kHomeZ));
    ExpectRecords(*t, expected);
}

TEST_F(ToolpathKindsTest, ArcsWithinToleranceBecomeOneFeedAndLargerArcsArcRecords)
{
    // Tool radius 3: arc tolerance 0.03. Half chord 5: a bulge of 0.004 has a sagitta of 0.02.
    struct Case
    {
        // The bulge is the tangent of a quarter of the sweep, and the sagitta is bulge times half
        // the chord. A bulge of 1 is a half circle with a sagitta of 5 here, far beyond the
        // tolerance of 0.03.
        double bulge;
        bool arcRecord;
    };
    // 0.004 lies within the tolerance but is a real arc. 1e-7 is almost straight and would have a
    // radius of about 25 million, so it checks that such an arc also ends up as one plain feed.
    for (const Case& c : {Case{0.004, false}, Case{1e-7, false}, Case{1.0, true}}) {
        vdContourGroup group;
        auto* contour = new vdContour(-1, 0.001);
        contour->AppendArc(gePoint3(0, 0, 0), gePoint3(10, 0, 0), c.bulge);
        group.AddTail(contour);
        auto t = MakeContours(group, Depths({1}));
        if (!c.arcRecord) {
            ExpectRecords(*t, {Pt(MT_START, 0, 0, kHomeZ), Mv(MT_RAPID, 0, 0, kHomeZ, 0, 0, kSafe),
                               Pt(MT_SEGMENT_START, 0, 0, kSafe), Mv(MT_PLUNGE, 0, 0, kSafe, 0, 0, -1),
                               Mv(MT_FEED, 0, 0, -1, 10, 0, -1), Mv(MT_RETRACT, 10, 0, -1, 10, 0, kSafe),
                               Pt(MT_SEGMENT_END, 10, 0, kSafe), Pt(MT_END, 0, 0, kHomeZ)});
            continue;
        }
        const std::vector<const mcMoveRecord*> top = TopRecords(*t);
        // The arc and its lines count as one record in TopRecords: start, rapid, segment start,
        // plunge, arc, retract, segment end and end. That puts the arc at index 4.
        ASSERT_EQ(top.size(), 8u);
        const mcArcRecord* arc = top[4]->AsArc();
        ASSERT_TRUE(arc);
        EXPECT_GT(arc->m_lineCount, 2);
        EXPECT_NEAR(arc->m_radius, 5.0, 1e-6);
        // Only the size of the sweep is checked, so this says nothing about the direction of the
        // arc.
        EXPECT_NEAR(std::fabs(arc->m_sweep), 180.0, 1e-6);
        // The last line has to land on the arc's own end, or the retract that follows would start
        // away from the tool.
        EXPECT_NEAR(arc->Line(arc->m_lineCount - 1)->m_endX, 10.0f, 1e-4);
        // The contour itself lies at z 0; the lines inside the arc record must carry the pass
        // depth just as the plain feeds do.
        EXPECT_FLOAT_EQ(arc->Line(0)->m_startZ, -1.0f);
    }
}

TEST_F(ToolpathKindsTest, EmptyGroupGivesNoStreamAndNoPassesOnlyStartAndEnd)
{
    vdContourGroup empty;
    auto none = MakeContours(empty, Depths({1}));
    EXPECT_TRUE(none->IsEmpty());
    EXPECT_EQ(none->GetMovesLength(), 0);

    // Having contours but no passes is a different case from having no contours: the toolpath
    // keeps a stream of two records, both at home, instead of none.
    vdContourGroup group;
    group.AddTail(Square(0, 0, 10));
    auto noPasses = MakeContours(group, Depths({}));
    ExpectRecords(*noPasses, {Pt(MT_START, 0, 0, kHomeZ), Pt(MT_END, 0, 0, kHomeZ)});
}

TEST_F(ToolpathKindsTest, MeasuringAndFillingRunsGiveTheSameSize)
{
    vdContourGroup group;
    group.AddTail(Square(0, 0, 10, true));
    auto* circle = new vdContour(-1, 0.001);
    // Two half circles make a full circle of radius 10 about (50, 0), so the size check also
    // covers arc records, whose length depends on their line count.
    circle->AppendArc(gePoint3(40, 0, 0), gePoint3(60, 0, 0), 1.0);
    circle->AppendArc(gePoint3(60, 0, 0), gePoint3(40, 0, 0), 1.0);
    group.AddTail(circle);
    mcRampingData ramping;
    ramping.DoRamping = true;
    // 15 is not a multiple of a span: on the square the ramp ends halfway along the second side,
    // on the circle within the first half arc. The builder has to split spans there in both runs.
    ramping.RampDistance = 15.0;
    // Mode 0 cuts contour by contour, mode 1 joined runs level by level and mode 2 the whole group
    // level by level, so each of the three cutting orders is measured and filled.
    for (int mode = 0; mode < 3; ++mode) {
        auto t = MakeContours(group, Depths({1, 2.5, 4}), mode > 0, mode > 1, &ramping);
        ASSERT_TRUE(t->GetMoves());
        // With a null buffer BuildMoves returns the number of bytes it would need and writes
        // nothing. A change that adds a record in one run but not in the other shows up here.
        EXPECT_EQ(t->BuildMoves(group, &ramping, nullptr), t->GetMovesLength());
        Bytes again(size_t(t->GetMovesLength()), 0);
        EXPECT_EQ(t->BuildMoves(group, &ramping, again.data()), t->GetMovesLength());
        // Compared byte for byte and not within a tolerance: the same group, depths and ramping
        // have to give an identical stream on a second run.
        EXPECT_EQ(again, MovesOf(*t));
    }
}

// --- ramped descents ----------------------------------------------------------------------------------------

TEST_F(ToolpathKindsTest, RampedDescentGoesForwardAndBackAlongTheContour)
{
    vdContourGroup group;
    group.AddTail(Square(0, 0, 10));
    mcRampingData ramping;
    ramping.DoRamping = true;
    ramping.RampType = RAMP_LINEAR;
    ramping.RampConstraint = CONSTRAIN_DISTANCE;
    // The ramp is exactly as long as one side, so it turns at the corner (10, 0) and no span is
    // split. The start depth is 0, so the tool first plunges straight to z 0 and slopes down only
    // from there.
    ramping.RampDistance = 10.0;
    auto t = MakeContours(group, Depths({2}), false, false, &ramping);
    // The ramp runs along the first 10 of the contour (its first span): down by 1 going, by 1 coming back.
    ExpectRecords(
        *t, {Pt(MT_START, 0, 0, kHomeZ), Mv(MT_RAPID, 0, 0, kHomeZ, 0, 0, kSafe), Pt(MT_SEGMENT_START, 0, 0, kSafe),
             Mv(MT_PLUNGE, 0, 0, kSafe, 0, 0, 0), Mv(MT_PLUNGE, 0, 0, 0, 10, 0, -1), Mv(MT_PLUNGE, 10, 0, -1, 0, 0, -2),
             Mv(MT_FEED, 0, 0, -2, 10, 0, -2), Mv(MT_FEED, 10, 0, -2, 10, 10, -2), Mv(MT_FEED, 10, 10, -2, 0, 10, -2),
             Mv(MT_FEED, 0, 10, -2, 0, 0, -2), Mv(MT_RETRACT, 0, 0, -2, 0, 0, kSafe), Pt(MT_SEGMENT_END, 0, 0, kSafe),
             Pt(MT_END, 0, 0, kHomeZ)});
}

TEST_F(ToolpathKindsTest, RampedDescentByAngleMakesSeveralLegPairsAndSplitsTheSpan)
{
    vdContourGroup group;
    group.AddTail(Square(0, 0, 10));
    mcRampingData ramping;
    ramping.DoRamping = true;
    ramping.RampConstraint = CONSTRAIN_ANGLE;
    ramping.RampAngle = 20.0;
    ramping.RampMaxAngleDist = 2.0;
    // A drop of 2 over legs of 2 at 20 degrees: 2 / (4 tan 20) = 1.37 pairs; the remainder is more than a tenth
    // of a pair, so 2 pairs.
    auto t = MakeContours(group, Depths({2}), false, false, &ramping);
    // Records 0 to 2 open the toolpath, 3 is the straight plunge to z 0, 4 to 7 are the ramp legs
    // and 8 is the first feed of the pass. The fixed indexes below depend on this layout.
    const std::vector<const mcMoveRecord*> recs = TopRecords(*t);
    ASSERT_GT(recs.size(), 10u);
    EXPECT_EQ(recs[3]->m_type, uint32_t(MT_PLUNGE));
    EXPECT_FLOAT_EQ(recs[3]->m_endZ, 0.0f);
    float z = 0.0f;
    // Two pairs share the drop of 2 evenly among four legs: x 2 at -0.5, x 0 at -1, x 2 at -1.5
    // and x 0 at -2. Rounding the pairs up makes the slope gentler than asked: 0.5 over 2 is about
    // 14 degrees, not 20.
    for (int k = 0; k < 4; ++k) {
        const mcMoveRecord* r = recs[size_t(4 + k)];
        EXPECT_EQ(r->m_type, uint32_t(MT_PLUNGE)) << k;
        EXPECT_FLOAT_EQ(r->m_endX, k % 2 == 0 ? 2.0f : 0.0f) << k;
        EXPECT_FLOAT_EQ(r->m_endY, 0.0f);
        EXPECT_LT(r->m_endZ, z);
        EXPECT_NEAR(r->m_endZ, -0.5 * (k + 1), 1e-5);
        z = r->m_endZ;
    }
    EXPECT_EQ(recs[8]->m_type, uint32_t(MT_FEED));
    // The ramp ends back over the contour's start at full depth, so the pass can cut the whole
    // contour, including the part the ramp left sloped.
    EXPECT_FLOAT_EQ(recs[8]->m_startZ, -2.0f);
}

TEST_F(ToolpathKindsTest, RampAlongAnArcFollowsTheArcWithinTolerance)
{
    vdContourGroup group;
    auto* circle = new vdContour(-1, 0.001);
    // Two half circles with chords of 20 make a circle of radius 10 about (10, 0), with a
    // circumference of about 62.8, far less than the ramp distance below.
    circle->AppendArc(gePoint3(0, 0, 0), gePoint3(20, 0, 0), 1.0);
    circle->AppendArc(gePoint3(20, 0, 0), gePoint3(0, 0, 0), 1.0);
    group.AddTail(circle);
    mcRampingData ramping;
    ramping.DoRamping = true;
    ramping.RampDistance = 1000.0; // the whole circle, going round more than once
    auto t = MakeContours(group, Depths({1}), false, false, &ramping);
    int rampPoints = 0;
    for (const mcMoveRecord* r : RecordsOf(*t)) {
        // Leaves out the straight plunge, which ends at z 0, and keeps the sloping points below
        // it.
        if (r->m_type != MT_PLUNGE || r->m_endZ >= 0.0f)
            continue;
        ++rampPoints;
        // Every ramp point lies on the circle about (10, 0) of radius 10: no chord cuts across it.
        EXPECT_NEAR(std::hypot(r->m_endX - 10.0, r->m_endY), 10.0, 1e-3);
    }
    // Makes sure the loop above had points to check; with no ramp at all it would pass without
    // testing anything.
    EXPECT_GT(rampPoints, 20);
}

TEST_F(ToolpathKindsTest, NoRampWhenTheDropIsTooSmallOrRampingIsOff)
{
    vdContourGroup group;
    group.AddTail(Square(0, 0, 10));
    mcRampingData off;
    off.RampDistance = 10.0;
    // Copies the settings, so the two differ only in the switch and any change in the plunge count
    // comes from that.
    mcRampingData on = off;
    on.DoRamping = true;
    struct Case
    {
        const mcRampingData* ramping;
        double start;
        double depth;
        int plunges;
    };
    // The first case has ramping off and the second a drop of only 0.0005, so each needs one
    // straight plunge. The third drops 2 with ramping on and gives 3: the plunge to z 0, a leg out
    // and a leg back.
    for (const Case& c : {Case{&off, 0.0, 2.0, 1}, Case{&on, 1.9995, 2.0, 1}, Case{&on, 0.0, 2.0, 3}}) {
        auto t = MakeContours(group, Depths({c.depth - c.start}, c.start), false, false, c.ramping);
        int plunges = 0;
        for (const mcMoveRecord* r : TopRecords(*t))
            plunges += r->m_type == MT_PLUNGE;
        EXPECT_EQ(plunges, c.plunges) << c.start;
    }
}

// --- ramp calculation and settings -----------------------------------------------------------------------------

std::unique_ptr<vdContour> Line(double length)
{
    // An open path, unlike Square. Line(40) has the same length as the square of side 10, so in
    // the table below the two differ in being closed and not in length.
    auto c = std::make_unique<vdContour>(-1, 0.001);
    c->AppendLine(gePoint3(0, 0, 0), gePoint3(length, 0, 0));
    return c;
}

TEST_F(ToolpathKindsTest, CalculateRampFollowsTheRampSettings)
{
    const double t20 = std::tan(20.0 * M_PI / 180.0);
    struct Case
    {
        const char* name;
        mcRampType type;
        mcRampConstraint constraint;
        double distance, angle, maxDist;
        bool closedPath;
        // The descent is the input of the calculation; the four fields after it are the expected
        // return value and outputs.
        double descent;
        bool ok;
        double length;
        bool backAndForth;
        int count;
    };
    // Unlimited zig-zag by angle needs 0.5 * 2 / tan 20 = 2.75 for one pair. With legs limited to
    // 1 that becomes 2.75 pairs, rounded up to 3. An angle of 0 falls back on the limit, or on the
    // whole path of 40 when there is none. At 45 degrees a linear ramp needs 2 / tan 45 = 2, below
    // its limit of 5. The spiral takes the full 40 and ignores the distance.
    const Case cases[] = {
        {"zig-zag by angle, no limit", RAMP_ZIG_ZAG, CONSTRAIN_ANGLE, 100, 20, 0, true, 2, true, 0.5 * 2 / t20, true,
         1},
        {"zig-zag by angle, limited", RAMP_ZIG_ZAG, CONSTRAIN_ANGLE, 100, 20, 1, true, 2, true, 1, true, 3},
        {"angle 0, limited", RAMP_ZIG_ZAG, CONSTRAIN_ANGLE, 100, 0, 7, true, 2, true, 7, true, 1},
        {"angle 0, no limit", RAMP_ZIG_ZAG, CONSTRAIN_ANGLE, 100, 0, 0, true, 2, true, 40, true, 1},
        {"linear along a closed path by distance", RAMP_LINEAR, CONSTRAIN_DISTANCE, 10, 20, 0, true, 2, true, 10, false,
         0},
        {"linear along a closed path, angle 0", RAMP_LINEAR, CONSTRAIN_ANGLE, 10, 0, 5, true, 2, true, 40, false, 0},
        {"linear by angle", RAMP_LINEAR, CONSTRAIN_ANGLE, 10, 45, 5, true, 2, true, 2, false, 0},
        {"spiral", RAMP_SPIRAL, CONSTRAIN_DISTANCE, 10, 20, 0, true, 2, true, 40, false, 0},
        {"open path goes back and forth", RAMP_LINEAR, CONSTRAIN_DISTANCE, 10, 20, 0, false, 2, true, 10, true, 1},
        {"descent under 0.01", RAMP_LINEAR, CONSTRAIN_DISTANCE, 10, 20, 0, true, 0.009, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        mcRampingData r;
        r.DoRamping = true;
        r.RampType = c.type;
        r.RampConstraint = c.constraint;
        r.RampDistance = c.distance;
        r.RampAngle = c.angle;
        r.RampMaxAngleDist = c.maxDist;
        std::unique_ptr<vdContour> path = c.closedPath ? std::unique_ptr<vdContour>(Square(0, 0, 10)) : Line(40);
        // The outputs start from values the table does not expect: a length and a count of -1 and
        // a lead-in flag of true. A match therefore shows they were written, also in the refused
        // case, which has to set them to 0 and false.
        double length = -1;
        bool backAndForth = false, onLeadIn = true;
        int count = -1;
        EXPECT_EQ(r.CalculateRamp(*path, c.descent, 0.01, length, backAndForth, count, onLeadIn, false), c.ok)
            << c.name;
        EXPECT_NEAR(length, c.length, 1e-9) << c.name;
        EXPECT_EQ(backAndForth, c.backAndForth) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_FALSE(onLeadIn) << c.name;
    }
}

TEST_F(ToolpathKindsTest, CalculateRampRefusesShortPathsAndCorrectsAngles)
{
    mcRampingData r;
    double length;
    bool backAndForth, onLeadIn;
    int count;
    // New settings have ramping switched off, and that alone refuses a path that would otherwise
    // be long enough.
    EXPECT_FALSE(r.CalculateRamp(*Line(40), 2, 0.01, length, backAndForth, count, onLeadIn, false));
    r.DoRamping = true;
    // Ramping is now on, so it is the path length of 0.9 that leads to the refusal.
    EXPECT_FALSE(r.CalculateRamp(*Line(0.9), 2, 0.01, length, backAndForth, count, onLeadIn, false));
    r.RampConstraint = CONSTRAIN_ANGLE;
    r.RampAngle = 95.0;
    r.RampMaxAngleDist = 0.0;
    EXPECT_TRUE(r.CalculateRamp(*Line(40), 2, 0.01, length, backAndForth, count, onLeadIn, false));
    // The calculation writes the corrected angle back into the settings, so it changes the object
    // it is called on. With 45 degrees in place of 95 the length is 0.5 * 2 / tan 45 = 1.
    EXPECT_DOUBLE_EQ(r.RampAngle, 45.0);
    EXPECT_NEAR(length, 1.0, 1e-9);

    // Along a lead-in: its length, and the pass does not cut it again.
    auto led = std::make_unique<vdContour>(-1, 0.001);
    led->AppendLine(gePoint3(-5, 0, 0), gePoint3(0, 0, 0), LeadInLine);
    led->LineTo(gePoint3(10, 0, 0));
    led->LineTo(gePoint3(10, 10, 0));
    mcRampingData lead;
    lead.DoRamping = true;
    lead.RampOnLeadIn = true;
    EXPECT_TRUE(lead.CalculateRamp(*led, 2, 0.01, length, backAndForth, count, onLeadIn, false));
    // The lead-in span runs from x -5 to 0, so the ramp is 5 long whatever the default distance of
    // 100 says.
    EXPECT_NEAR(length, 5.0, 1e-9);
    EXPECT_TRUE(onLeadIn);
    lead.RampType = RAMP_ZIG_ZAG;
    EXPECT_TRUE(lead.CalculateRamp(*led, 2, 0.01, length, backAndForth, count, onLeadIn, false));
    // A zig-zag along the same lead-in turns a little before its end, at 4.75 of 5, and is
    // reported as one pair back and forth.
    EXPECT_NEAR(length, 4.75, 1e-9);
    EXPECT_TRUE(backAndForth);
    EXPECT_EQ(count, 1);
}

TEST_F(ToolpathKindsTest, RampingSettingsRoundTripThroughParametersWithUnits)
{
    mcRampingData r;
    EXPECT_DOUBLE_EQ(r.RampDistance, 100.0);
    // A null owner is refused in both directions, and an owner that holds none of the keys is
    // refused on reading, which is what HasParameters also reports.
    EXPECT_FALSE(r.ReadParameters(nullptr));
    EXPECT_FALSE(r.WriteParameters(nullptr));
    utParameterObject owner;
    EXPECT_FALSE(r.ReadParameters(&owner));
    EXPECT_FALSE(mcRampingData::HasParameters(&owner));

    r.DoRamping = true;
    r.RampType = RAMP_SPIRAL;
    r.RampConstraint = CONSTRAIN_ANGLE;
    r.RampDistance = 50.0;
    r.RampAngle = 12.0;
    r.RampMaxAngleDist = 25.4;
    r.RampOnLeadIn = true;
    r.DoFluting = true;
    ASSERT_TRUE(r.WriteParameters(&owner));
    EXPECT_TRUE(mcRampingData::HasParameters(&owner));
    EXPECT_EQ(owner.GetInt(QStringLiteral("_mcrdVersion"), 0, false), 1);
    // The unit is stored with the values and lengths are written as they are. The conversion
    // belongs to the reader, which compares this flag with the unit in force then.
    EXPECT_TRUE(owner.GetBool(QStringLiteral("_mcrdInMM"), false, false));
    EXPECT_DOUBLE_EQ(owner.GetDouble(QStringLiteral("_mcrdRampingAngleMaxDistance"), 0, false), 25.4);

    const mcRampingData copy(r);
    EXPECT_FALSE(copy.DoFluting); // copying takes the first seven fields

    // The unit is global. The object made next takes the inch default of 4, and reading then
    // replaces it with the converted value.
    utSetInMM(false);
    mcRampingData inch;
    EXPECT_DOUBLE_EQ(inch.RampDistance, 4.0);
    ASSERT_TRUE(inch.ReadParameters(&owner));
    EXPECT_TRUE(inch.DoRamping);
    EXPECT_EQ(inch.RampType, RAMP_SPIRAL);
    EXPECT_EQ(inch.RampConstraint, CONSTRAIN_ANGLE);
    // Angles, switches and types are read back unchanged; only the two lengths are converted.
    EXPECT_DOUBLE_EQ(inch.RampAngle, 12.0);
    EXPECT_TRUE(inch.RampOnLeadIn);
    // 50 millimetres become 1.9685 inches. The comparison is exact to the last few bits, so the
    // reader has to use this very factor; 1 / 25.4 differs from it around the twelfth digit and
    // would fail.
    EXPECT_DOUBLE_EQ(inch.RampDistance, 50.0 * 0.03937007874);
    EXPECT_DOUBLE_EQ(inch.RampMaxAngleDist, 25.4 * 0.03937007874);
    // Back to millimetres before the rest of this test, which makes new settings and would
    // otherwise get inch defaults.
    utSetInMM(true);

    // Missing keys are added with the current values.
    utParameterObject sparse;
    // The version key alone is enough for the object to count as ramping settings. Reading then
    // writes to its argument: keys that are absent appear in it, each with its own type.
    sparse.SetInt(QStringLiteral("_mcrdVersion"), 1);
    mcRampingData d;
    ASSERT_TRUE(d.ReadParameters(&sparse));
    EXPECT_TRUE(sparse.ParameterExists(QStringLiteral("_mcrdRampingDistance"), UTP_DOUBLE));
    EXPECT_TRUE(sparse.ParameterExists(QStringLiteral("_mcrdRampOnLeadIn"), UTP_BOOL));
}

TEST_F(ToolpathKindsTest, RampingSettingsRoundTripThroughTheSettingsStore)
{
    const QString section = QStringLiteral("RampTestSection");
    mcRampingData r;
    r.DoRamping = true;
    r.RampType = RAMP_ZIG_ZAG;
    r.RampDistance = 12.5;
    r.RampMaxAngleDist = 30.0;
    r.WriteToRegistry(section);
    r.WriteToRegistry(QString()); // nothing for an empty name
    // Numbers are stored as text with ten decimals, so a value read back can differ from the
    // original beyond that. 12.5 survives exactly.
    EXPECT_EQ(utGetProfileString(section, QStringLiteral("rampingRampingDistance"), QString()),
              QStringLiteral("12.5000000000"));

    mcRampingData back;
    back.ReadFromRegistry(section);
    EXPECT_TRUE(back.DoRamping);
    EXPECT_EQ(back.RampType, RAMP_ZIG_ZAG);
    EXPECT_DOUBLE_EQ(back.RampDistance, 12.5);

    utSetInMM(false);
    mcRampingData inch;
    inch.ReadFromRegistry(section);
    // The stored settings carry their unit too, so a reader working in inches gets 0.492 for 12.5
    // millimetres. The tolerance allows for the passage through decimal text.
    EXPECT_NEAR(inch.RampDistance, 12.5 * 0.03937007874, 1e-9);
    EXPECT_NEAR(inch.RampMaxAngleDist, 30.0 * 0.03937007874, 1e-9);
    utSetInMM(true);
}

// --- drilling ---------------------------------------------------------------------------------------------------

TEST_F(ToolpathKindsTest, PeckDrillingTenWithPeckThreeGivesFourPecksOfTwoAndAHalf)
{
    // The hole is 10 deep and 10 / 3 is 3.33, so the builder takes 4 equal pecks of 2.5 and none
    // goes deeper than asked. Between pecks the tool lifts to z 2 and plunges again from there;
    // only the last lift goes up to the safe height.
    auto t = MakeDrill({gePoint3(5, 5, -10)}, 0.0, 3.0, 2.0);
    ExpectRecords(
        *t, {Pt(MT_START, 0, 0, kHomeZ), Mv(MT_RAPID, 0, 0, kHomeZ, 5, 5, kSafe), Pt(MT_SEGMENT_START, 5, 5, kSafe),
             Mv(MT_PLUNGE, 5, 5, kSafe, 5, 5, -2.5), Mv(MT_RETRACT, 5, 5, -2.5, 5, 5, 2),
             Mv(MT_PLUNGE, 5, 5, 2, 5, 5, -5), Mv(MT_RETRACT, 5, 5, -5, 5, 5, 2), Mv(MT_PLUNGE, 5, 5, 2, 5, 5, -7.5),
             Mv(MT_RETRACT, 5, 5, -7.5, 5, 5, 2), Mv(MT_PLUNGE, 5, 5, 2, 5, 5, -10),
             Mv(MT_RETRACT, 5, 5, -10, 5, 5, kSafe), Pt(MT_SEGMENT_END, 5, 5, kSafe), Pt(MT_END, 0, 0, kHomeZ)});
}

TEST_F(ToolpathKindsTest, DrillingHolesWithoutPecksAtSafeZAndAboveTheStart)
{
    // Two holes without pecking: a plunge and a retract each, linked over the safe Z.
    auto plain = MakeDrill({gePoint3(5, 5, -4), gePoint3(15, 5, -3)}, 0.0, 0.0, 0.0);
    ExpectRecords(*plain, {Pt(MT_START, 0, 0, kHomeZ), Mv(MT_RAPID, 0, 0, kHomeZ, 5, 5, kSafe),
                           Pt(MT_SEGMENT_START, 5, 5, kSafe), Mv(MT_PLUNGE, 5, 5, kSafe, 5, 5, -4),
                           Mv(MT_RETRACT, 5, 5, -4, 5, 5, kSafe), Pt(MT_SEGMENT_END, 5, 5, kSafe),
                           Mv(MT_RAPID, 5, 5, kSafe, 15, 5, kSafe), Pt(MT_SEGMENT_START, 15, 5, kSafe),
                           Mv(MT_PLUNGE, 15, 5, kSafe, 15, 5, -3), Mv(MT_RETRACT, 15, 5, -3, 15, 5, kSafe),
                           Pt(MT_SEGMENT_END, 15, 5, kSafe), Pt(MT_END, 0, 0, kHomeZ)});

    // A hole at the safe Z: its move and its markers only.
    auto atSafe = MakeDrill({gePoint3(5, 5, kSafe)}, 0.0, 3.0, 2.0);
    ExpectRecords(*atSafe,
                  {Pt(MT_START, 0, 0, kHomeZ), Mv(MT_RAPID, 0, 0, kHomeZ, 5, 5, kSafe),
                   Pt(MT_SEGMENT_START, 5, 5, kSafe), Pt(MT_SEGMENT_END, 5, 5, kSafe), Pt(MT_END, 0, 0, kHomeZ)});

    // Pecking a hole whose bottom lies above the drill start drills nothing (no upward pecks).
    auto above = MakeDrill({gePoint3(5, 5, 1)}, 0.0, 3.0, 2.0);
    ExpectRecords(*above,
                  {Pt(MT_START, 0, 0, kHomeZ), Mv(MT_RAPID, 0, 0, kHomeZ, 5, 5, kSafe),
                   Pt(MT_SEGMENT_START, 5, 5, kSafe), Pt(MT_SEGMENT_END, 5, 5, kSafe), Pt(MT_END, 0, 0, kHomeZ)});

    // No holes: a start and an end record, kept.
    auto none = MakeDrill({}, 0.0, 0.0, 0.0);
    // Two records of 32 bytes. A drilling toolpath without holes keeps its start and end, unlike a
    // contour toolpath made from an empty group, which has no stream.
    EXPECT_EQ(none->GetMovesLength(), 64);
}

TEST_F(ToolpathKindsTest, PeckRetractZIsClampedToTheSafeZ)
{
    auto t = MakeDrill({gePoint3(0, 0, -6)}, 0.0, 3.0, 50.0);
    // The requested 50 lies far above the safe height of 6, so the stored value is cut to 6 and
    // lifts between pecks stay at or below the height of the rapids.
    EXPECT_DOUBLE_EQ(t->GetPeckRetractZ(), kSafe);
    for (const mcMoveRecord* r : TopRecords(*t))
        EXPECT_LE(r->m_endZ, kHomeZ);
    // A small remainder (below 1% of the peck) is spread over the pecks: 9.02 / 3 gives 3 pecks.
    auto spread = MakeDrill({gePoint3(0, 0, -9.02)}, 0.0, 3.0, 2.0);
    // The remainder is 0.02, below the 0.03 that is 1% of the peck. A fourth peck is not worth it,
    // so each of the three goes 3.0067 deep, slightly more than the peck asked for.
    int pecks = 0;
    for (const mcMoveRecord* r : TopRecords(*spread))
        pecks += r->m_type == MT_PLUNGE;
    EXPECT_EQ(pecks, 3);
}

// --- composite toolpaths ---------------------------------------------------------------------------------------

TEST_F(ToolpathKindsTest, CompositeFirstAndLastPointsComeFromItsChildren)
{
    mcCompositeToolpath c(QStringLiteral("Composite"), MakeEndMill(3.0), TestSetup(), nullptr);
    EXPECT_TRUE(c.IsEmpty());
    // Without children there is no position to report, and the unset point says so instead of
    // passing for the origin.
    EXPECT_TRUE(c.GetFirstPoint().IsUnset());
    EXPECT_TRUE(c.GetLastPoint().IsUnset());
    // A composite has no stream of its own; its moves are those of its children.
    EXPECT_EQ(c.GetMoves(), nullptr);

    // release() gives up the pointer, so from here on the child belongs to the composite and the
    // test must not delete it.
    EXPECT_TRUE(c.AddToolpath(MakeDrill({gePoint3(5, 5, -3)}, 0, 0, 0).release()));
    EXPECT_TRUE(c.AddToolpath(MakeDrill({gePoint3(50, 5, -3)}, 0, 0, 0).release()));
    EXPECT_FALSE(c.AddToolpath(nullptr));
    EXPECT_FALSE(c.IsEmpty());
    // The first point is the segment start over the first hole at the safe height, not the home
    // position in the child's start record.
    EXPECT_EQ(c.GetFirstPoint(), mcMovePoint(5, 5, kSafe, 0));
    EXPECT_EQ(c.GetLastPoint(), mcMovePoint(50, 5, kSafe, 0));

    // The second child starts where the first ends.
    const mcMoveRecord* start = mcFirstMoveRecord(c.GetChild(1)->GetMoves());
    EXPECT_EQ(start->GetEnd(), mcMovePoint(5, 5, kSafe, 0));
    EXPECT_EQ(start->Next(false, false)->GetStart(), mcMovePoint(5, 5, kSafe, 0));

    const geBox2 extents = c.GetXYExtents();
    // The home position at x 0 does not count towards the XY extents, although the bounding box
    // below does reach up to the home height.
    EXPECT_DOUBLE_EQ(extents.MinX(), 5.0);
    EXPECT_DOUBLE_EQ(extents.MaxX(), 50.0);
    c.ComputeBoundingBox();
    EXPECT_DOUBLE_EQ(c.GetBoundingBox().MaxZ(), kHomeZ);
    EXPECT_DOUBLE_EQ(c.GetBoundingBox().MinZ(), -3.0);
    const mcMoveStatistics& stats = c.GetMoveStatistics();
    // Each hole is plunged from 6 to -3, so two holes make 2 * 9 = 18, and the retracts cover the
    // same distance upwards.
    EXPECT_NEAR(stats.m_plungeLength, 18.0, 1e-5);
    EXPECT_NEAR(stats.m_retractLength, 18.0, 1e-5);
    EXPECT_NEAR(stats.m_lowestZ, -3.0, 1e-6);
}

TEST_F(ToolpathKindsTest, OptimiseOrderChainsTheChildrenFromHome)
{
    mcCompositeToolpath c(QStringLiteral("Composite"), MakeEndMill(3.0), TestSetup(), nullptr);
    // Each child is named after its x, so the names tell the order after sorting. They are added
    // as 100, 0, 50 on purpose, neither rising nor falling.
    for (double x : {100.0, 0.0, 50.0})
        c.AddToolpath(MakeDrill({gePoint3(x, 0, -3)}, 0, 0, 0, QString::number(x)).release());
    ASSERT_TRUE(c.OptimiseOrder(0, mcMovePoint(), false, false));
    ASSERT_EQ(c.GetCount(), 3);
    EXPECT_EQ(c.GetChild(0)->GetName(), QStringLiteral("0"));
    EXPECT_EQ(c.GetChild(1)->GetName(), QStringLiteral("50"));
    EXPECT_EQ(c.GetChild(2)->GetName(), QStringLiteral("100"));
    // Holds the point where the previous child ended. It begins at home, and both the start record
    // and the first rapid of each child must leave from it, because reordering has to rewrite
    // these links in the children's streams.
    mcMovePoint expectedStart(0, 0, kHomeZ, 0);
    for (int i = 0; i < 3; ++i) {
        const mcMoveRecord* start = mcFirstMoveRecord(c.GetChild(i)->GetMoves());
        EXPECT_EQ(start->GetEnd(), expectedStart) << i;
        const mcMoveRecord* rapid = start->Next(false, false);
        EXPECT_EQ(rapid->m_type, uint32_t(MT_RAPID));
        EXPECT_EQ(rapid->GetStart(), expectedStart) << i;
        expectedStart = c.GetChild(i)->GetLastPoint();
    }
}

TEST_F(ToolpathKindsTest, OptimiseOrderRecursesIntoCompositesAndSegments)
{
    mcCompositeToolpath c(QStringLiteral("Composite"), MakeEndMill(3.0), TestSetup(), nullptr);
    // The plain pointer stays in use after the composite has taken the object over, so reordering
    // may move this child to another place but has to keep the same object.
    auto* inner = new mcCompositeToolpath(QStringLiteral("Inner"), MakeEndMill(3.0), TestSetup(), nullptr);
    inner->AddToolpath(MakeDrill({gePoint3(90, 0, -3)}, 0, 0, 0, QStringLiteral("90")).release());
    inner->AddToolpath(MakeDrill({gePoint3(70, 0, -3)}, 0, 0, 0, QStringLiteral("70")).release());
    c.AddToolpath(inner);
    c.AddToolpath(MakeDrill({gePoint3(30, 0, -3), gePoint3(10, 0, -3), gePoint3(20, 0, -3), gePoint3(0, 0, -3)}, 0, 0,
                            0, QStringLiteral("holes"))
                      .release());
    // The holes child comes first because it lies nearer to home, and inside the inner composite
    // 70 moves ahead of 90. The holes within one toolpath are reordered as well, which rewrites
    // that child's stream and moves its end point.
    ASSERT_TRUE(c.OptimiseOrder(3, mcMovePoint(), true, true));
    ASSERT_EQ(c.GetChild(0)->GetName(), QStringLiteral("holes"));
    EXPECT_EQ(inner->GetChild(0)->GetName(), QStringLiteral("70"));
    std::vector<float> holes;
    for (const mcMoveRecord* r : TopRecords(*c.GetChild(0)))
        if (r->m_type == MT_SEGMENT_START)
            holes.push_back(r->m_startX);
    // A tour and its reverse are equally long: either direction along the line is the shortest.
    const bool ascending = holes == std::vector<float>{0, 10, 20, 30};
    const bool descending = holes == std::vector<float>{30, 20, 10, 0};
    EXPECT_TRUE(ascending || descending);
    std::string error;
    EXPECT_TRUE(mcValidateMoveStream(c.GetChild(0)->GetMoves(), c.GetChild(0)->GetMovesLength(), &error)) << error;
    // Chained again after the children were reordered: the inner composite's first child starts at the holes'
    // new end.
    EXPECT_EQ(mcFirstMoveRecord(inner->GetChild(0)->GetMoves())->GetEnd(), c.GetChild(0)->GetLastPoint());
    EXPECT_EQ(c.GetChild(0)->GetLastPoint().x, holes.back());
}

TEST_F(ToolpathKindsTest, FlattenReplacesChildCompositesByTheirChildren)
{
    mcCompositeToolpath c(QStringLiteral("Composite"), MakeEndMill(3.0), TestSetup(), nullptr);
    c.AddToolpath(MakeDrill({gePoint3(1, 0, -3)}, 0, 0, 0, QStringLiteral("A")).release());
    auto* inner = new mcCompositeToolpath(QStringLiteral("Inner"), MakeEndMill(3.0), TestSetup(), nullptr);
    inner->AddToolpath(MakeDrill({gePoint3(2, 0, -3)}, 0, 0, 0, QStringLiteral("B")).release());
    inner->AddToolpath(MakeDrill({gePoint3(3, 0, -3)}, 0, 0, 0, QStringLiteral("C")).release());
    c.AddToolpath(inner);
    c.AddToolpath(MakeDrill({gePoint3(4, 0, -3)}, 0, 0, 0, QStringLiteral("D")).release());
    // The grandchildren take the place of their parent, so A, Inner (B, C), D becomes A, B, C, D
    // with the cutting order unchanged.
    c.Flatten();
    ASSERT_EQ(c.GetCount(), 4);
    QStringList names;
    for (const mcToolpath* child : c.GetChildren())
        names << child->GetName();
    EXPECT_EQ(names, QStringList({"A", "B", "C", "D"}));
}

TEST_F(ToolpathKindsTest, CompositeOutputWalksEveryChildAndResumesWhenStepping)
{
    mcCompositeToolpath c(QStringLiteral("Composite"), MakeEndMill(3.0), TestSetup(), nullptr);
    c.AddToolpath(MakeDrill({gePoint3(5, 5, -3)}, 0, 0, 0).release());
    auto* inner = new mcCompositeToolpath(QStringLiteral("Inner"), MakeEndMill(3.0), TestSetup(), nullptr);
    inner->AddToolpath(MakeDrill({gePoint3(15, 5, -3)}, 0, 0, 0).release());
    c.AddToolpath(inner);

    RecordingOutput all;
    ASSERT_TRUE(c.OutputMoves(&all, true, nullptr));
    // Per hole: rapid, plunge, retract.
    ASSERT_EQ(all.moves.size(), 6u);
    // The first rapid is flagged once for the whole composite and not per child: move 3 is the
    // rapid to the hole in the nested composite and comes without the flag.
    EXPECT_EQ(all.moves[0].kind, MK_RAPID);
    EXPECT_TRUE(all.moves[0].firstRapid);
    EXPECT_EQ(all.moves[3].kind, MK_RAPID);
    EXPECT_FALSE(all.moves[3].firstRapid);
    EXPECT_DOUBLE_EQ(all.moves[4].x, 15.0);
    EXPECT_DOUBLE_EQ(all.moves[4].z, -3.0);

    // Stepping one record at a time through the same context gives the same moves.
    RecordingOutput stepped;
    mcToolpathOutputHeader header;
    // The header is filled from the composite before the context that refers to it is made, and
    // both have to outlive the stepping loop.
    ASSERT_TRUE(header.Fill(c.GetName(), c.GetNotes(), c.GetPosData(), c.GetTool()));
    mcToolpathOutputContext context(&stepped, &header, nullptr, 0, false, &c);
    // With this mode each call returns after one record and the context keeps the place, so the
    // same context has to be passed on every call.
    context.m_stopMode = SM_EACH_RECORD;
    int calls = 0;
    // Stepping goes on while a record is current or while the position is below the 2 direct
    // children; the nested composite counts as one. Both parts are needed, as no record is current
    // in between two children.
    do {
        ASSERT_TRUE(c.OutputMoves(&stepped, true, &context));
        // Stops the loop if the context no longer advances, which would otherwise hang the test.
        ASSERT_LT(++calls, 100);
    } while (context.m_current || context.m_childPosition < 2);
    ASSERT_EQ(stepped.moves.size(), all.moves.size());
    for (size_t i = 0; i < all.moves.size(); ++i) {
        EXPECT_EQ(stepped.moves[i].kind, all.moves[i].kind) << i;
        EXPECT_DOUBLE_EQ(stepped.moves[i].z, all.moves[i].z) << i;
    }
}

TEST_F(ToolpathKindsTest, CompositeSimulationBeginsOnceAndNeedsAnInstalledOutputMaker)
{
    mcCompositeToolpath c(QStringLiteral("Composite"), MakeEndMill(3.0), TestSetup(), nullptr);
    c.AddToolpath(MakeDrill({gePoint3(5, 5, -3)}, 0, 0, 0).release());
    // A child with no holes has only a start and an end record, so it adds no moves: the 6 counted
    // below are a rapid, a plunge and a retract for each of the two real holes.
    c.AddToolpath(new mcDrillingToolpath(QStringLiteral("Empty"), MakeEndMill(3.0), {}, TestSetup(), 0, 0, 0, nullptr));
    c.AddToolpath(MakeDrill({gePoint3(15, 5, -3)}, 0, 0, 0).release());

    // Nothing installed makes simulation outputs: false, no crash.
    EXPECT_FALSE(c.Simulate(nullptr, nullptr, nullptr, nullptr, false));

    RecordingOutput given;
    EXPECT_TRUE(c.Simulate(nullptr, nullptr, &given, nullptr, false));
    // The output is begun once for the whole composite and not once per child. It is not ended
    // here, because an output handed in by the caller stays open for the caller.
    EXPECT_EQ(given.begun, 1);
    EXPECT_EQ(given.ended, 0);
    EXPECT_EQ(given.headerName, "Composite");
    EXPECT_EQ(given.moves.size(), 6u);

    RecordingHost host;
    // Installed only now, as the first call in this test needs to run with no host. From here on
    // Simulate without an output asks the host to make one, named after the composite.
    mcScopedToolpathHost installed(&host);
    EXPECT_TRUE(c.Simulate(nullptr, nullptr, nullptr, nullptr, false));
    EXPECT_EQ(host.log, QStringList{QStringLiteral("simulation-output:Composite")});
    EXPECT_EQ(host.simulatedMoves.size(), 6u);
}

TEST_F(ToolpathKindsTest, CompositeTransformsReachEveryChild)
{
    mcCompositeToolpath c(QStringLiteral("Composite"), MakeEndMill(3.0), TestSetup(), nullptr);
    c.AddToolpath(MakeDrill({gePoint3(5, 5, -3)}, 0, 0, 0).release());
    c.AddToolpath(MakeDrill({gePoint3(15, 5, -3)}, 0, 0, 0).release());
    // Fills the cached box first, so the check after the transform can show that the composite
    // drops it when its children move.
    c.ComputeBoundingBox();
    c.Transform(TranslationMatrix2D(geVector2(100, 0)));
    EXPECT_TRUE(c.GetCachedBoundingBox().IsInvalid());
    // The steps build on each other: the shift takes the lowest x from 5 to 105 and the highest
    // from 15 to 115, which the scaling at the end doubles to 230.
    EXPECT_DOUBLE_EQ(c.GetXYExtents().MinX(), 105.0);
    c.ClampMinZ(-2.0);
    EXPECT_NEAR(c.GetMoveStatistics().m_lowestZ, -2.0, 1e-6);
    mcToolpathPosData higher = TestSetup();
    higher.m_safeZGap = 10.0;
    c.ChangeSafeZ(higher, 0.0);
    EXPECT_DOUBLE_EQ(c.GetPosData().m_safeZGap, 10.0);
    // The last point is at the safe height, so it moves from 6 to 10 once the new gap has reached
    // the last child's stream.
    EXPECT_EQ(c.GetLastPoint().z, 10.0f);
    c.Scale(2.0);
    EXPECT_DOUBLE_EQ(c.GetXYExtents().MaxX(), 230.0);
}

// --- segment ordering of one toolpath -------------------------------------------------------------------------

TEST_F(ToolpathKindsTest, ToolpathSegmentsReorderAndRelinkTheStream)
{
    auto t = MakeDrill({gePoint3(30, 0, -3), gePoint3(0, 0, -3), gePoint3(20, 0, -3), gePoint3(10, 0, -3)}, 0, 0, 0);
    // The constructor does the ordering and GetResult tells whether it worked. The stream stays as
    // it was until ApplyOrder rewrites it.
    mcTPO_ToolpathSegments segments(t.get(), 3);
    ASSERT_TRUE(segments.GetResult());
    EXPECT_EQ(segments.GetSegmentCount(), 4);
    ASSERT_TRUE(segments.ApplyOrder(t.get()));
    const std::vector<const mcMoveRecord*> recs = TopRecords(*t);
    ASSERT_GE(recs.size(), 3u);
    EXPECT_EQ(recs.front()->m_type, uint32_t(MT_START));
    EXPECT_EQ(recs[1]->m_type, uint32_t(MT_RAPID));
    // The first rapid has to leave from home whichever hole now comes first, since the old rapid
    // led to the hole at x 30.
    EXPECT_EQ(recs[1]->GetStart(), mcMovePoint(0, 0, kHomeZ, 0));
    EXPECT_EQ(recs[2]->m_type, uint32_t(MT_SEGMENT_START));
    std::vector<float> holes;
    for (const mcMoveRecord* r : recs)
        if (r->m_type == MT_SEGMENT_START)
            holes.push_back(r->m_startX);
    EXPECT_TRUE(holes == (std::vector<float>{0, 10, 20, 30}) || holes == (std::vector<float>{30, 20, 10, 0}));
    EXPECT_EQ(recs.back()->m_type, uint32_t(MT_END));
    EXPECT_EQ(recs.back()->GetEnd(), mcMovePoint(0, 0, kHomeZ, 0));
    // Every move starts where the one before ended.
    for (size_t i = 1; i < recs.size(); ++i) {
        // The end record is left out because it stands at home, while the move before it stops at
        // the safe height over the last hole.
        if (recs[i]->m_type != MT_END) {
            EXPECT_EQ(recs[i]->GetStart(), recs[i - 1]->GetEnd()) << i;
        }
    }
    // Applying a second time has nothing left to apply.
    EXPECT_FALSE(segments.ApplyOrder(t.get()));
}

TEST_F(ToolpathKindsTest, ToolpathSegmentsRefuseOpenSegmentsAndMixedHeights)
{
    const mcMovePoint home(0, 0, 20), a(10, 0, 6), b(20, 0, 6), low(30, 0, 3);
    mcToolpath open(QStringLiteral("Open"), MakeEndMill(3.0), TestSetup(), nullptr);
    // Written by hand because the builders close their segments. This stream plunges and then ends
    // without a segment end.
    GiveMoves(open, MakeStream({{MT_START, home, home},
                                {MT_RAPID, home, a},
                                {MT_SEGMENT_START, a, a},
                                {MT_PLUNGE, a, {10, 0, -1}},
                                {MT_END, home, home}}));
    // A copy taken beforehand, so the comparison below shows that a refused order leaves every
    // byte of the stream alone.
    const Bytes before = MovesOf(open);
    mcTPO_ToolpathSegments openSegments(&open, 3);
    EXPECT_FALSE(openSegments.GetResult());
    EXPECT_FALSE(openSegments.ApplyOrder(&open));
    EXPECT_EQ(MovesOf(open), before);

    utRecordingMessageSink sink;
    // The sink has to be in place before the constructor runs, as the message is sent during
    // construction.
    utSetMessageSink(&sink);
    mcToolpath mixed(QStringLiteral("Mixed"), MakeEndMill(3.0), TestSetup(), nullptr);
    GiveMoves(mixed, MakeStream({{MT_START, home, home},
                                 {MT_RAPID, home, a},
                                 {MT_SEGMENT_START, a, a},
                                 {MT_SEGMENT_END, a, a},
                                 {MT_RAPID, a, b},
                                 {MT_SEGMENT_START, b, b},
                                 {MT_SEGMENT_END, b, b},
                                 {MT_RAPID, b, low},
                                 {MT_SEGMENT_START, low, low},
                                 {MT_SEGMENT_END, low, low},
                                 {MT_END, home, home}}));
    mcTPO_ToolpathSegments mixedSegments(&mixed, 3);
    // Taken out before the checks, because the sink is a local object and a failing ASSERT below
    // would leave the test with the global pointer still set to it.
    utSetMessageSink(nullptr);
    EXPECT_FALSE(mixedSegments.GetResult());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_TRUE(sink.messages[0].plain);
    EXPECT_EQ(sink.messages[0].text, mcTPO_ToolpathSegments::DifferentZMessage());
    EXPECT_TRUE(sink.messages[0].text.startsWith(QStringLiteral("Internal Error: Attempt to optimize")));
}

// --- archives ---------------------------------------------------------------------------------------------------

TEST_F(ToolpathKindsTest, CompositeArchiveRoundTripsWithItsChildren)
{
    mcCompositeToolpath c(QStringLiteral("Composite"), MakeEndMill(3.0), TestSetup(), nullptr);
    c.AddToolpath(MakeDrill({gePoint3(5, 5, -3)}, 0, 2, 1).release());
    vdContourGroup group;
    group.AddTail(Square(0, 0, 10));
    c.AddToolpath(MakeContours(group, Depths({1, 2}), true).release());
    // WriteObject stores the class along with the data, which lets reading recreate each child as
    // its own kind and not as a plain toolpath.
    const Bytes bytes = Store([&](fwArchive& ar) { ar.WriteObject(&c); });
    std::unique_ptr<mcCompositeToolpath> back;
    Load(bytes, [&](fwArchive& ar) { back.reset(ar.ReadObjectOf<mcCompositeToolpath>()); });
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetName(), QStringLiteral("Composite"));
    ASSERT_EQ(back->GetCount(), 2);
    EXPECT_STREQ(back->GetChild(0)->GetRuntimeClass()->m_name, "mcDrillingToolpath");
    EXPECT_STREQ(back->GetChild(1)->GetRuntimeClass()->m_name, "mcContourGroupToolpath");
    EXPECT_EQ(MovesOf(*back->GetChild(0)), MovesOf(*c.GetChild(0)));
    EXPECT_EQ(MovesOf(*back->GetChild(1)), MovesOf(*c.GetChild(1)));
    // The casts rely on the class names checked above. The two values show that the settings of
    // the derived classes come back and not only the move stream.
    EXPECT_TRUE(static_cast<mcContourGroupToolpath*>(back->GetChild(1))->IsLevelByLevel());
    EXPECT_DOUBLE_EQ(static_cast<mcDrillingToolpath*>(back->GetChild(0))->GetPeckDepth(), 2.0);
}

TEST_F(ToolpathKindsTest, CompositeArchiveOfVersionTwoIsRefused)
{
    mcCompositeToolpath c(QStringLiteral("Composite"), MakeEndMill(3.0), TestSetup(), nullptr);
    for (int32_t version : {2, 0}) {
        const Bytes bytes = Store([&](fwArchive& ar) {
            // Only the base part is written by the class; the version and the child count follow
            // by hand, which makes it possible to store a version the composite itself would not
            // write.
            c.mcToolpath::Serialize(ar);
            ar << version << int32_t(0);
        });
        mcCompositeToolpath back;
        EXPECT_EQ(ThrownText([&] { Load(bytes, [&](fwArchive& ar) { back.Serialize(ar); }); }),
                  "mcCompositeToolpath::Serialize - wrong version");
    }
    // A child count beyond the bytes left is refused before anything is read.
    const Bytes huge = Store([&](fwArchive& ar) {
        c.mcToolpath::Serialize(ar);
        // Version 1 is accepted, so reading gets as far as the count. A million children with no
        // bytes left has to end in an archive exception and not in a huge allocation or a long
        // loop.
        ar << int32_t(1) << int32_t(1000000);
    });
    mcCompositeToolpath back;
    EXPECT_THROW(Load(huge, [&](fwArchive& ar) { back.Serialize(ar); }), fwArchiveException);
}

TEST_F(ToolpathKindsTest, ContourGroupAndDrillingArchivesReadTheirVersions)
{
    vdContourGroup group;
    group.AddTail(Square(0, 0, 10));
    auto contours = MakeContours(group, Depths({1, 2}, 0.5), true, true);
    const Bytes v2 = Store([&](fwArchive& ar) { contours->Serialize(ar); });
    mcContourGroupToolpath back;
    Load(v2, [&](fwArchive& ar) { back.Serialize(ar); });
    EXPECT_TRUE(back.IsLevelByLevel());
    EXPECT_FALSE(back.IsWholeGroupPerLevel()); // not stored
    ASSERT_EQ(back.GetDepths().GetCount(), 2);
    EXPECT_DOUBLE_EQ(back.GetDepths().m_startDepth, 0.5);
    EXPECT_EQ(MovesOf(back), MovesOf(*contours));

    // Version 1 has no flag byte; version 3 is refused.
    for (int32_t version : {1, 3}) {
        const Bytes bytes = Store([&](fwArchive& ar) {
            contours->mcToolpath::Serialize(ar);
            ar << version;
            // Writes the depths through a temporary copy, which leaves the toolpath that serves
            // both versions untouched.
            mcToolpathDepths(contours->GetDepths()).Serialize(ar);
        });
        mcContourGroupToolpath old;
        const std::string text = ThrownText([&] { Load(bytes, [&](fwArchive& ar) { old.Serialize(ar); }); });
        if (version == 1) {
            EXPECT_EQ(text, "");
            // Without the flag byte the toolpath falls back to contour by contour, although the
            // one it was written from cuts level by level.
            EXPECT_FALSE(old.IsLevelByLevel());
            EXPECT_EQ(old.GetDepths().GetCount(), 2);
        } else {
            EXPECT_EQ(text, "mcContourGroupToolpath::Serialize - wrong version");
        }
    }

    auto drill = MakeDrill({gePoint3(5, 5, -4)}, -0.5, 1.5, 3.0);
    const Bytes d2 = Store([&](fwArchive& ar) { drill->Serialize(ar); });
    mcDrillingToolpath drillBack;
    Load(d2, [&](fwArchive& ar) { drillBack.Serialize(ar); });
    EXPECT_DOUBLE_EQ(drillBack.GetDrillStartZ(), -0.5);
    EXPECT_DOUBLE_EQ(drillBack.GetPeckDepth(), 1.5);
    EXPECT_DOUBLE_EQ(drillBack.GetPeckRetractZ(), 3.0);
    EXPECT_EQ(MovesOf(drillBack), MovesOf(*drill));
    for (int32_t version : {1, 3}) {
        const Bytes bytes = Store([&](fwArchive& ar) {
            drill->mcToolpath::Serialize(ar);
            // The older form ends after the start height and the peck. The peck retract height is
            // absent, so version 1 has to leave it at 0.
            ar << version << -0.5 << 1.5;
        });
        mcDrillingToolpath old;
        const std::string text = ThrownText([&] { Load(bytes, [&](fwArchive& ar) { old.Serialize(ar); }); });
        if (version == 1) {
            EXPECT_EQ(text, "");
            EXPECT_DOUBLE_EQ(old.GetPeckDepth(), 1.5);
            EXPECT_DOUBLE_EQ(old.GetPeckRetractZ(), 0.0);
        } else {
            EXPECT_EQ(text, "mcDrillingToolpath::Serialize - wrong version");
        }
    }
}

TEST_F(ToolpathKindsTest, OldVBitToolpathReadsVersionOneOnly)
{
    mcKerfixToolpath k;
    k.SetName(QStringLiteral("Old carving"));
    const Bytes v1 = Store([&](fwArchive& ar) { ar.WriteObject(&k); });
    std::unique_ptr<mcToolpath> back;
    // Read through the base class, as a caller would that does not know the kind; the archive's
    // class entry gives the real one.
    Load(v1, [&](fwArchive& ar) { back.reset(ar.ReadObjectOf<mcToolpath>()); });
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->GetRuntimeClass()->m_name, "mcKerfixToolpath");
    EXPECT_EQ(back->GetName(), QStringLiteral("Old carving"));
    const Bytes v2 = Store([&](fwArchive& ar) {
        k.mcToolpath::Serialize(ar);
        ar << int32_t(2);
    });
    mcKerfixToolpath refused;
    EXPECT_EQ(ThrownText([&] { Load(v2, [&](fwArchive& ar) { refused.Serialize(ar); }); }),
              "mcKerfixToolpath::Serialize - wrong version");
}

// --- editing older toolpaths ----------------------------------------------------------------------------------

TEST_F(ToolpathKindsTest, OldVBitToolpathEditWritesTheSixKeysAndOpensTheForm)
{
    RecordingHost host;
    mcScopedToolpathHost installed(&host);
    mcKerfixToolpath k;
    k.SetName(QStringLiteral("Carve"));
    k.StoreLegacyParameters();
    utParameterList& list = k.GetParameterList();
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_EQ(list.GetString(QStringLiteral("EditingDialog"), QString(), false),
              QStringLiteral("KerfixFlatToolpathDialog"));
    EXPECT_EQ(list.GetString(QStringLiteral("ToolpathType"), QString(), false), QStringLiteral("KerfixToolpath"));
    EXPECT_TRUE(list.ParameterExists(QStringLiteral("StartDepth"), UTP_DOUBLE));
    // The fallback values here and below differ from the expected ones, -1 against 0 and true
    // against false, so an absent key fails instead of passing by its default.
    EXPECT_DOUBLE_EQ(list.GetDouble(QStringLiteral("StartDepth"), -1, false), 0.0);
    EXPECT_DOUBLE_EQ(list.GetDouble(QStringLiteral("FlatDepth"), -1, false), 0.0);
    EXPECT_TRUE(list.ParameterExists(QStringLiteral("DoFlatBottom"), UTP_BOOL));
    EXPECT_FALSE(list.GetBool(QStringLiteral("DoFlatBottom"), true, false));
    EXPECT_FALSE(list.GetBool(QStringLiteral("UseAreaClearTool"), true, false));
    EXPECT_EQ(host.log, QStringList{QStringLiteral("form:uiKerfixForm:Carve:250:117:250")});

    // Without a host nothing opens and nothing breaks.
    mcSetToolpathHost(nullptr);
    mcKerfixToolpath alone;
    alone.StoreLegacyParameters();
    EXPECT_EQ(alone.GetParameterList().GetCount(), 6);
    // Puts back the host that the scoped object installed, so that object finds the state it left
    // when the test ends.
    mcSetToolpathHost(&host);
}

TEST_F(ToolpathKindsTest, ContourGroupEditSelectsTheSourceObjectsWhenADocumentIsOpen)
{
    RecordingHost host;
    mcScopedToolpathHost installed(&host);
    vdContourGroup group;
    group.AddTail(Square(0, 0, 10));
    auto t = MakeContours(group, Depths({1}));
    t->StoreLegacyParameters();
    EXPECT_TRUE(host.log.isEmpty()); // no source group
    t->SetEntityGroup(new veEntityGroup);
    // The toolpath now has a source group but the host reports no open document, so nothing may be
    // selected. Both conditions are needed before the group is selected.
    host.document = false;
    t->StoreLegacyParameters();
    EXPECT_TRUE(host.log.isEmpty());
    host.document = true;
    t->StoreLegacyParameters();
    // One entry after three calls, so the two earlier ones left no trace.
    EXPECT_EQ(host.log, QStringList{QStringLiteral("select-group")});
    EXPECT_EQ(t->GetParameterList().GetCount(), 0);
}

// --- kfxtool toolpath-build -------------------------------------------------------------------------------------

QString WriteText(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    // The file object closes when the function returns, which puts the text on disk before the
    // tool is started to read it.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

// The record types of a stream-dump listing, one per line.
QStringList DumpedTypes(const QByteArray& listing)
{
    QStringList types;
    for (const QByteArray& line : listing.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        // The type is the second word of a line. Lines that begin with a space are skipped, and so
        // are those with fewer than two words, such as the empty piece after the last newline.
        if (words.size() >= 2 && !line.startsWith(' '))
            types << QString::fromLatin1(words[1]);
    }
    return types;
}

TEST(ToolpathBuildCommand, BuildsContourAndDrillingToolpathsThatStreamDumpShows)
{
    QTemporaryDir dir;
    // Three lines are given for a closed contour; the fourth side comes from closing it, which is
    // why each pass is expected to have four feeds.
    const QString fixture = WriteText(dir, QStringLiteral("square.txt"),
                                      "contour closed\n  p 0 0 0\n  l 10 0 0\n  l 10 10 0\n  l 0 10 0\nend\n");
    const QString out = dir.filePath(QStringLiteral("contours.tp"));
    const QString stream = dir.filePath(QStringLiteral("contours.bin"));
    // Runs under a locale that writes decimals with a comma, where "1,2,3" still has to be read as
    // three depths.
    kfxToolRun r = kfxRunTool({QStringLiteral("toolpath-build"), QStringLiteral("contours"), fixture, out,
                               QStringLiteral("--depths"), QStringLiteral("1,2,3"), QStringLiteral("--stream"), stream},
                              "pt_PT.UTF-8");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonObject summary = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(summary[QStringLiteral("class")].toString(), QStringLiteral("mcContourGroupToolpath"));
    // The same 21 records as in the three-pass contour test, so the tool and the builder have to
    // agree on the stream.
    EXPECT_EQ(summary[QStringLiteral("bytes")].toInt(), 21 * 32);
    EXPECT_EQ(summary[QStringLiteral("segments")].toInt(), 1);

    kfxToolRun dump = kfxRunTool({QStringLiteral("stream-dump"), stream});
    ASSERT_EQ(dump.status, 0) << dump.err.constData();
    QStringList expected = {"START", "RAPID", "SEGMENT_START"};
    for (int pass = 0; pass < 3; ++pass)
        expected << "PLUNGE"
                 << "FEED"
                 << "FEED"
                 << "FEED"
                 << "FEED";
    expected << "RETRACT"
             << "SEGMENT_END"
             << "END";
    EXPECT_EQ(DumpedTypes(dump.out), expected);

    // The archive reads back as a toolpath.
    kfxToolRun archive = kfxRunTool({QStringLiteral("toolpath-dump"), out});
    ASSERT_EQ(archive.status, 0) << archive.err.constData();
    EXPECT_TRUE(archive.out.contains("mcContourGroupToolpath"));

    const QString holes = WriteText(dir, QStringLiteral("holes.txt"), "# x y bottom\n5 5 -10\n");
    const QString drillStream = dir.filePath(QStringLiteral("drill.bin"));
    r = kfxRunTool({QStringLiteral("toolpath-build"), QStringLiteral("drill"), holes,
                    dir.filePath(QStringLiteral("drill.tp")), QStringLiteral("--start-z"), QStringLiteral("0"),
                    QStringLiteral("--peck"), QStringLiteral("3"), QStringLiteral("--retract-z"), QStringLiteral("2"),
                    QStringLiteral("--stream"), drillStream});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    dump = kfxRunTool({QStringLiteral("stream-dump"), drillStream});
    ASSERT_EQ(dump.status, 0);
    // The same hole, peck and retract height as in the peck drilling test: four plunges, the third
    // going from z 2 down to -7.5, as the next check shows.
    EXPECT_EQ(DumpedTypes(dump.out).count(QStringLiteral("PLUNGE")), 4);
    EXPECT_TRUE(dump.out.contains("PLUNGE 5 5 2 -> 5 5 -7.5"));
}

TEST(ToolpathBuildCommand, RefusesBadArguments)
{
    QTemporaryDir dir;
    // The line lacks the bottom height. All the cases share this file, yet only the first expects
    // a complaint about it; the others expect the message about the wrong mode or option instead.
    const QString holes = WriteText(dir, QStringLiteral("holes.txt"), "5 5\n");
    const QString out = dir.filePath(QStringLiteral("x.tp"));
    const struct
    {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"toolpath-build", "drill", holes, out, "--start-z", "0"}, "line 1: expected X Y BOTTOM_Z"},
        {{"toolpath-build", "drill", holes, out}, "drill needs --start-z"},
        {{"toolpath-build", "contours", holes, out, "--depths", "1,x"}, "not a depth"},
        {{"toolpath-build", "contours", holes, out, "--depths", "1", "--ramp", "0"}, "ramp length must be above 0"},
        {{"toolpath-build", "mill", holes, out}, "usage"},
    };
    for (const auto& c : cases) {
        const kfxToolRun r = kfxRunTool(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        // Both texts are lowered before the search, so the case of a message may change but not
        // its wording.
        EXPECT_TRUE(r.err.toLower().contains(QByteArray(c.message).toLower())) << r.err.constData();
    }
}

} // namespace
