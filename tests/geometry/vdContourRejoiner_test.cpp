// The contour rejoiner: joining broken outlines end to end, reversing pieces, closing chains, the corner-span
// pairing of offset pieces, the U-turn check, single points and the ids of absorbed contours.
#include "drawing/veEntityGroup.h"
#include "geometry/geFunctions.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourRejoiner.h"
#include "geometry/vdEntityIdSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// An aggregate, so the tests can write points as plain nested braces. It has no z: the builders
// that take it put their spans at z = 0.
struct Pt
{
    double x, y;
};

// An open polyline through the points, with its own tolerance and a UUID whose first word is id (0: nil).
vdContour* Polyline(std::initializer_list<Pt> pts, uint32_t id = 0, int type = NormalLine)
{
    auto* c = new vdContour(0.001);
    // Each line runs from the point before to the current one, so n points give n - 1 spans. A
    // single point gives none, which is why SinglePoint exists.
    const Pt* prev = nullptr;
    for (const Pt& p : pts) {
        if (prev)
            c->AppendLine(gePoint3(prev->x, prev->y, 0.0), gePoint3(p.x, p.y, 0.0), type);
        prev = &p;
    }
    // Zeroing the whole UUID first makes id 0 exactly the nil UUID, and makes ids differ in their
    // first word alone.
    UUID u{};
    u.Data1 = id;
    c->SetUUID(u);
    return c;
}

// A contour holding a point but no span. The tests hand the raw pointer to AddContour and do not
// delete it themselves.
vdContour* SinglePoint(double x, double y)
{
    auto* c = new vdContour(0.001);
    c->AppendPoint(x, y);
    return c;
}

// The start point followed by the end of every span, so n spans give n + 1 points and a closed
// contour lists its start twice. Joints are read from the span before them only; a gap to the next
// span's start would not show here.
std::vector<gePoint3> Vertices(const vdContour* c)
{
    std::vector<gePoint3> out;
    if (c->IsEmpty())
        return out;
    out.push_back(c->StartPoint3D());
    for (POSITION pos = c->GetHeadPosition(); pos;)
        out.push_back(vdContour::GetNext(pos)->EndPoint3D());
    return out;
}

// Compares x and y separately, so the tolerance is a box rather than a circle. z is ignored.
bool Near(const gePoint3& p, double x, double y, double tol = 1e-6)
{
    return std::fabs(p.x - x) < tol && std::fabs(p.y - y) < tol;
}

// Records what it is given.
class RecordingIds : public vdEntityIdSink
{
public:
    bool AddId(const UUID& id) override
    {
        // The first word is enough to tell the ids apart, because Polyline sets nothing else. Ids
        // stay in the order they arrive, duplicates included.
        ids.push_back(id.Data1);
        return true;
    }
    std::vector<uint32_t> ids;
};

// One row of the table: the pieces to add, the arguments for Rejoin and the group counts expected
// afterwards. A piece with one point stands for a single-point contour.
struct JoinCase
{
    // Used in failure messages and, with punctuation replaced, as the test's name, so it must stay
    // unique after that replacement.
    const char* name;
    std::vector<std::vector<Pt>> pieces;
    bool allowReverse;
    bool skipTangentCheck;
    double tol;
    int open, closed, points;
};

class RejoinCases : public ::testing::TestWithParam<JoinCase>
{
};

TEST_P(RejoinCases, GroupCounts)
{
    const JoinCase& k = GetParam();
    vdContourRejoiner r;
    for (const auto& piece : k.pieces) {
        // The span loop below starts at the second point and would leave a one-point piece as an
        // empty contour, which AddContour accepts but does not keep.
        if (piece.size() == 1) {
            ASSERT_TRUE(r.AddContour(SinglePoint(piece[0].x, piece[0].y)));
            continue;
        }
        // Built by hand because Polyline takes an initializer list, which cannot be made from the
        // vector in the table.
        auto* c = new vdContour(0.001);
        for (size_t i = 1; i < piece.size(); ++i)
            c->AppendLine(gePoint3(piece[i - 1].x, piece[i - 1].y, 0.0), gePoint3(piece[i].x, piece[i].y, 0.0));
        ASSERT_TRUE(r.AddContour(c));
    }
    ASSERT_TRUE(r.Rejoin(k.tol, k.allowReverse, nullptr, k.skipTangentCheck));
    EXPECT_EQ(r.GetNumberOfOpenContours(), k.open) << k.name;
    EXPECT_EQ(r.GetNumberOfClosedContours(), k.closed) << k.name;
    EXPECT_EQ(r.GetNumberOfSinglePoints(), k.points) << k.name;
}

// The tolerance is 0.01 throughout: a gap of 0.005 joins, one of 0.05 does not. In the triangle
// with gaps the ends lie 0.005, 0.002 and 0.004 apart. In the U-turn rows the second line runs
// straight back over the first, so only skipping the tangent check joins them. Where three ends
// meet at (1, 0), one pair joins and the third piece stays, hence two open contours.
INSTANTIATE_TEST_SUITE_P(
    Rejoiner, RejoinCases,
    ::testing::Values(
        JoinCase{"chain", {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}}, false, false, 0.01, 1, 0, 0},
        JoinCase{"gap within tolerance", {{{0, 0}, {1, 0}}, {{1.005, 0}, {1, 1}}}, false, false, 0.01, 1, 0, 0},
        JoinCase{"gap beyond tolerance", {{{0, 0}, {1, 0}}, {{1.05, 0}, {1, 1}}}, false, false, 0.01, 2, 0, 0},
        JoinCase{"reversed piece without reversal", {{{0, 0}, {1, 0}}, {{1, 1}, {1, 0}}}, false, false, 0.01, 2, 0, 0},
        JoinCase{"reversed piece with reversal", {{{0, 0}, {1, 0}}, {{1, 1}, {1, 0}}}, true, false, 0.01, 1, 0, 0},
        JoinCase{"triangle", {{{0, 0}, {4, 0}}, {{4, 0}, {2, 3}}, {{2, 3}, {0, 0}}}, false, false, 0.01, 0, 1, 0},
        JoinCase{"triangle with gaps and a reversed side",
                 {{{0, 0}, {4, 0}}, {{2, 3}, {4.004, 0.003}}, {{2.002, 3}, {0, 0.004}}},
                 true,
                 false,
                 0.01,
                 0,
                 1,
                 0},
        JoinCase{"broken square in shuffled pieces",
                 {{{10, 0}, {10, 10}}, {{0, 10}, {0, 0}}, {{0, 0}, {10, 0}}, {{10, 10}, {0, 10}}},
                 false,
                 false,
                 0.01,
                 0,
                 1,
                 0},
        JoinCase{"U-turn refused", {{{0, 0}, {5, 0}}, {{5, 0}, {2, 0}}}, false, false, 0.01, 2, 0, 0},
        JoinCase{"U-turn joined without the check", {{{0, 0}, {5, 0}}, {{5, 0}, {2, 0}}}, false, true, 0.01, 1, 0, 0},
        JoinCase{
            "point on an end deleted", {{{0, 0}, {1, 0}}, {{1, 1}, {2, 1}}, {{1, 0}}}, false, false, 0.01, 2, 0, 0},
        JoinCase{"isolated point kept", {{{0, 0}, {1, 0}}, {{1, 1}, {2, 1}}, {{7, 7}}}, false, false, 0.01, 2, 0, 1},
        JoinCase{
            "one contour closed by tolerance", {{{0, 0}, {3, 0}, {3, 3}, {0.004, 0}}}, false, false, 0.01, 0, 1, 0},
        JoinCase{"one single point", {{{3, 3}}}, false, false, 0.01, 0, 0, 1},
        JoinCase{"three ends at one point join one pair",
                 {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, {{1, 0}, {1, 5}}},
                 false,
                 false,
                 0.01,
                 2,
                 0,
                 0}),
    [](const ::testing::TestParamInfo<JoinCase>& info) {
        // gtest accepts only letters, digits and underscores in a parameter name: "U-turn refused"
        // becomes U_turn_refused. The cast matters because isalnum is undefined for negative char
        // values.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(Rejoiner, ChainKeepsItsPointsInOrder)
{
    vdContourRejoiner r;
    // The middle piece is added first. Without reversal only one order of the points is possible,
    // so the vertices can be checked one by one.
    r.AddContour(Polyline({{1, 0}, {1, 1}}));
    r.AddContour(Polyline({{0, 0}, {1, 0}}));
    r.AddContour(Polyline({{1, 1}, {3, 1}}));
    ASSERT_TRUE(r.Rejoin(0.01, false, nullptr, false));
    std::unique_ptr<vdContourGroup> g(r.DetachAllContours());
    ASSERT_EQ(g->Count(), 1);
    const auto v = Vertices(g->GetHead());
    ASSERT_EQ(v.size(), 4u);
    EXPECT_TRUE(Near(v[0], 0, 0));
    EXPECT_TRUE(Near(v[1], 1, 0));
    EXPECT_TRUE(Near(v[2], 1, 1));
    EXPECT_TRUE(Near(v[3], 3, 1));
}

TEST(Rejoiner, ReversedPieceIsTurnedRound)
{
    vdContourRejoiner r;
    r.AddContour(Polyline({{0, 0}, {5, 0}}, 1));
    // Both pieces end at (5, 0), so no end meets a start until one of them is reversed.
    r.AddContour(Polyline({{8, 4}, {5, 0}}, 2));
    ASSERT_TRUE(r.Rejoin(0.01, true, nullptr, false));
    std::unique_ptr<vdContourGroup> g(r.DetachAllContours());
    ASSERT_EQ(g->Count(), 1);
    const auto v = Vertices(g->GetHead());
    ASSERT_EQ(v.size(), 3u);
    // Either piece may be the one reversed; the result runs through (5, 0) between the two far ends.
    EXPECT_TRUE(Near(v[1], 5, 0));
    EXPECT_TRUE((Near(v[0], 0, 0) && Near(v[2], 8, 4)) || (Near(v[0], 8, 4) && Near(v[2], 0, 0)));
}

TEST(Rejoiner, AbsorbedIdsAreRecordedExceptNil)
{
    RecordingIds ids;
    vdContourRejoiner r;
    r.AddContour(Polyline({{0, 0}, {1, 0}}, 11));
    r.AddContour(Polyline({{1, 0}, {2, 0}}, 0)); // nil UUID: not recorded
    r.AddContour(Polyline({{2, 0}, {2, 2}}, 13));
    r.AddContour(Polyline({{2, 2}, {0, 0}}, 14));
    ASSERT_TRUE(r.Rejoin(0.01, false, &ids, false));
    EXPECT_EQ(r.GetNumberOfClosedContours(), 1);
    // Three contours were appended to others; the nil one leaves no trace. The survivor's id is never recorded.
    std::unique_ptr<vdContourGroup> g(r.DetachAllContours());
    ASSERT_EQ(g->Count(), 1);
    const uint32_t survivor = g->GetHead()->GetUUID().Data1;
    // Four pieces make one loop, so three are absorbed. If the survivor has an id, the nil piece
    // is among those three and two ids are recorded: 2 + 1 = 3. If the nil piece survives, all
    // three ids are recorded: 3 + 0 = 3.
    EXPECT_EQ(ids.ids.size() + (survivor == 0 ? 0u : 1u), 3u);
    for (uint32_t id : ids.ids) {
        EXPECT_NE(id, 0u);
        EXPECT_NE(id, survivor);
    }
}

TEST(Rejoiner, EntityGroupSwitchesToUuidModeWhenIdsArrive)
{
    veEntityGroup group;
    EXPECT_TRUE(group.IsNumericMode());
    EXPECT_EQ(group.GetCount(), 0);
    vdContourRejoiner r;
    r.AddContour(Polyline({{0, 0}, {1, 0}}, 21));
    r.AddContour(Polyline({{1, 0}, {2, 0}}, 22));
    // The group itself serves as the id sink. The first id it receives takes it out of numeric
    // mode.
    ASSERT_TRUE(r.Rejoin(0.01, false, &group, false));
    EXPECT_FALSE(group.IsNumericMode());
    ASSERT_EQ(group.GetCount(), 1);
    // Which of the two pieces absorbs the other is left open, so either id is accepted.
    const uint32_t absorbed = group.GetIdAt(0).Data1;
    EXPECT_TRUE(absorbed == 21u || absorbed == 22u);
    // With one id held, indexes 1 and -1 are both out of range and give the nil UUID.
    EXPECT_EQ(group.GetIdAt(1), UUID{});
    EXPECT_EQ(group.GetIdAt(-1), UUID{});
}

TEST(Rejoiner, CornerSpansPairOnlyKindFourWithKindThree)
{
    // endKind is the type of the first contour's last span, startKind that of the second contour's
    // first span. The two link types pair with each other in either order, but not with their own
    // kind or with a plain line.
    struct Case
    {
        int endKind, startKind;
        bool joins;
    } cases[] = {
        {TempLine3, TempLine2, true},   {TempLine2, TempLine3, true},   {TempLine3, TempLine3, false},
        {TempLine2, TempLine2, false},  {TempLine3, NormalLine, false}, {NormalLine, TempLine2, false},
        {NormalLine, NormalLine, true},
    };
    for (const Case& k : cases) {
        vdContourRejoiner r;
        // The contours meet at (2, 0) in a right angle and their other ends are far apart, so
        // neither the U-turn check nor another pairing can affect the result.
        auto* a = new vdContour(0.001);
        a->AppendLine(gePoint3(0, 0, 0), gePoint3(1, 0, 0));
        a->AppendLine(gePoint3(1, 0, 0), gePoint3(2, 0, 0), k.endKind);
        auto* b = new vdContour(0.001);
        b->AppendLine(gePoint3(2, 0, 0), gePoint3(2, 1, 0), k.startKind);
        b->AppendLine(gePoint3(2, 1, 0), gePoint3(2, 2, 0));
        r.AddContour(a);
        r.AddContour(b);
        ASSERT_TRUE(r.Rejoin(0.01, false, nullptr, false));
        EXPECT_EQ(r.GetNumberOfOpenContours(), k.joins ? 1 : 2) << k.endKind << " -> " << k.startKind;
    }
}

TEST(Rejoiner, ThreeDimensionalEndsMustMeetInZ)
{
    vdContourRejoiner r;
    auto* a = new vdContour(0.001);
    a->AppendLine(gePoint3(0, 0, 0), gePoint3(1, 0, 0));
    auto* b = new vdContour(0.001);
    // Same x and y as the end of the first line but 0.5 higher, against a tolerance of 0.01. A
    // comparison in the plane alone would join them and leave one contour.
    b->AppendLine(gePoint3(1, 0, 0.5), gePoint3(1, 1, 0.5));
    r.AddContour(a);
    r.AddContour(b);
    ASSERT_TRUE(r.Rejoin(0.01, false, nullptr, false));
    EXPECT_EQ(r.GetNumberOfOpenContours(), 2);
}

TEST(Rejoiner, AddContourSortsAndRefuses)
{
    vdContourRejoiner r;
    EXPECT_FALSE(r.AddContour(nullptr));
    EXPECT_TRUE(r.AddContour(Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 0}})));
    EXPECT_TRUE(r.AddContour(Polyline({{0, 0}, {1, 0}})));
    EXPECT_TRUE(r.AddContour(SinglePoint(4, 4)));
    EXPECT_TRUE(r.AddContour(new vdContour(0.001))); // empty: deleted
    EXPECT_EQ(r.GetNumberOfClosedContours(), 1);
    // The plain line and the single point. Until Rejoin has run, a single point is counted among
    // the open contours, which is why the points count below is still 0.
    EXPECT_EQ(r.GetNumberOfOpenContours(), 2);
    EXPECT_EQ(r.GetNumberOfSinglePoints(), 0);
}

TEST(Rejoiner, DetachingLeavesAFreshRejoinerThatRunsAgain)
{
    vdContourRejoiner r;
    r.AddContour(Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 0}}));
    r.AddContour(Polyline({{5, 5}, {6, 5}}));
    r.AddContour(Polyline({{9, 9}, {9, 8}}));
    r.AddContour(SinglePoint(20, 20));
    ASSERT_TRUE(r.Rejoin(0.01, false, nullptr, false));
    std::unique_ptr<vdContourGroup> all(r.DetachAllContours());
    // One closed and two open contours. The single point is not part of this group and has to be
    // detached separately.
    ASSERT_EQ(all->Count(), 3);
    EXPECT_TRUE(all->GetHead()->IsClosed()); // closed ones first
    EXPECT_EQ(r.GetNumberOfOpenContours(), 0);
    EXPECT_EQ(r.GetNumberOfClosedContours(), 0);
    std::unique_ptr<vdContourGroup> points(r.DetachSinglePoints());
    ASSERT_TRUE(points);
    EXPECT_EQ(points->Count(), 1);
    // The first call handed the group over to its caller, so a second one finds nothing and
    // returns null.
    EXPECT_EQ(r.DetachSinglePoints(), nullptr);

    // The same rejoiner again: a count of one shows that the new lines join and that nothing is
    // left from the first run.
    r.AddContour(Polyline({{0, 0}, {1, 0}}));
    r.AddContour(Polyline({{1, 0}, {1, 1}}));
    ASSERT_TRUE(r.Rejoin(0.01, false, nullptr, false));
    EXPECT_EQ(r.GetNumberOfOpenContours(), 1);
}

TEST(Rejoiner, ExplodedLoopsRejoinQuickly)
{
    // 2,000 squares of four separate lines each, the lines added in an interleaved order.
    const int loops = 2000;
    vdContourRejoiner r;
    // Sides in the outer loop put the four lines of a square 2,000 additions apart, so neighbours
    // in the input are never neighbours in a loop.
    for (int side = 0; side < 4; ++side) {
        for (int k = 0; k < loops; ++k) {
            // A grid of 50 columns and 40 rows; k / 50 is an integer division, so k = 51 gives (3,
            // 3). Squares of side 2 at a pitch of 3 leave gaps of 1, far above the tolerance of
            // 0.001, so no square can join another.
            const double x = (k % 50) * 3.0, y = (k / 50) * 3.0;
            // The first corner is repeated at the end so that side 3 can use corner[side + 1] and
            // close the square.
            const Pt corner[5] = {{x, y}, {x + 2, y}, {x + 2, y + 2}, {x, y + 2}, {x, y}};
            r.AddContour(Polyline({corner[side], corner[side + 1]}));
        }
    }
    ASSERT_TRUE(r.Rejoin(0.001, false, nullptr, false));
    EXPECT_EQ(r.GetNumberOfClosedContours(), loops);
    EXPECT_EQ(r.GetNumberOfOpenContours(), 0);
}

} // namespace
