// The machining order of contours: inner rings first with chained start points, ring chains ordered by the
// optimiser, child lists ordered from a point, islands connected per direction, and the group orderings.
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourGroupSorter.h"
#include "geometry/vdContourTree.h"
#include "geometry/vdSpan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A closed square about (cx, cy), anticlockwise unless cw, starting at its lower left corner.
vdContour* Square(double cx, double cy, double half, bool cw = false, int tag = -1)
{
    auto* c = new vdContour(0.001);
    c->SetTag(tag);
    std::vector<gePoint2> p{
        {cx - half, cy - half}, {cx + half, cy - half}, {cx + half, cy + half}, {cx - half, cy + half}};
    // Swapping corners 1 and 3 reverses the direction but leaves corner 0 in place, so clockwise
    // and anticlockwise squares start at the same lower left point.
    if (cw)
        std::swap(p[1], p[3]);
    // The modulo leads the fourth line back to corner 0, which closes the contour exactly, without
    // a rounding gap.
    for (int i = 0; i < 4; ++i)
        c->AppendLine(p[size_t(i)], p[size_t((i + 1) % 4)]);
    return c;
}

std::vector<int> Tags(const vdContourGroup& g)
{
    std::vector<int> out;
    // GetNext returns the member at pos and moves pos on, so the loop ends when pos becomes null
    // after the tail.
    for (POSITION pos = g.GetHeadPosition(); pos;)
        out.push_back(vdContourGroup::GetNext(pos)->GetTag());
    return out;
}

// Distance between the two start points in plan; Z plays no part.
double StartDistance(const vdContour* a, const vdContour* b)
{
    const gePoint2 p = a->StartPoint2D(), q = b->StartPoint2D();
    return std::hypot(p.x - q.x, p.y - q.y);
}

TEST(ContourSorter, ConcentricRingsComeOutInnermostFirstWithChainedStarts)
{
    // The start corners of neighbouring rings differ by 1 in x and in y, so they are about 1.414
    // apart. A chain tolerance of 2.0 admits that step and 0.5 does not, which is why only the
    // first case expects the flag.
    struct Case
    {
        double chainTol;
        bool flagged;
    } cases[] = {{2.0, true}, {0.5, false}};
    for (const Case& k : cases) {
        vdContourGroup g(true);
        // The sorter rearranges this same group in place, and the owning group deletes the squares
        // at the end of the pass. Fresh rings are therefore built for each tolerance.
        g.AddTail(Square(0, 0, 10, false, 0)); // outer first in the group
        g.AddTail(Square(0, 0, 9, false, 1));
        g.AddTail(Square(0, 0, 8, false, 2));
        vdContourGroupSorter sorter;
        ASSERT_TRUE(sorter.Sort(&g, true, 0.001, k.chainTol, nullptr));
        EXPECT_EQ(Tags(g), (std::vector<int>{2, 1, 0}));
        POSITION pos = g.GetHeadPosition();
        const vdContour* inner = vdContourGroup::GetNext(pos);
        const vdContour* middle = vdContourGroup::GetNext(pos);
        const vdContour* outer = vdContourGroup::GetNext(pos);
        EXPECT_EQ(inner->CanJoinToParent(), k.flagged) << k.chainTol;
        EXPECT_EQ(middle->CanJoinToParent(), k.flagged) << k.chainTol;
        // The outermost ring has no ring around it to join, so its flag stays false whatever the
        // tolerance is.
        EXPECT_FALSE(outer->CanJoinToParent());
        // Each ring starts next to its parent's start (at the corners here: one ring spacing apart diagonally).
        EXPECT_NEAR(StartDistance(inner, middle), std::sqrt(2.0), 1e-9);
        // The distance holds for both tolerances: a small tolerance withholds the flag but does
        // not change where the rings start.
        EXPECT_NEAR(StartDistance(middle, outer), std::sqrt(2.0), 1e-9);
    }
}

TEST(ContourSorter, TwoPocketsFormTwoChainsOrderedFromTheOrigin)
{
    vdContourGroup g(true);
    // The far pocket comes first in the group; the near one must be cut first.
    g.AddTail(Square(100, 100, 10, false, 10));
    g.AddTail(Square(100, 100, 9, false, 11));
    g.AddTail(Square(100, 100, 8, false, 12));
    g.AddTail(Square(20, 20, 10, false, 20));
    g.AddTail(Square(20, 20, 9, false, 21));
    g.AddTail(Square(20, 20, 8, false, 22));
    vdContourGroupSorter sorter;
    ASSERT_TRUE(sorter.Sort(&g, false, 0.001, 2.0, nullptr));
    // Two rules show here. Within a pocket the order runs from the inner ring outwards (22, 21,
    // 20), and the pocket around (20, 20) precedes the one around (100, 100) although it was added
    // later.
    EXPECT_EQ(Tags(g), (std::vector<int>{22, 21, 20, 12, 11, 10}));
    EXPECT_EQ(g.Count(), 6);
}

TEST(ContourSorter, ParentWithTwoChildrenChainsOnlyTheLastChild)
{
    vdContourGroup g(true);
    // The parent spans -20 to 20, and the children span -15 to -5 and 5 to 15 in both axes. Both
    // lie inside the parent and neither contains the other, so they are siblings.
    g.AddTail(Square(0, 0, 20, false, 0));
    g.AddTail(Square(-10, -10, 5, false, 1));
    g.AddTail(Square(10, 10, 5, false, 2));
    vdContourGroupSorter sorter;
    // A tolerance of 100 exceeds the parent's diagonal of about 56.6, so distance cannot be what
    // keeps the first child from being flagged.
    ASSERT_TRUE(sorter.Sort(&g, true, 0.001, 100.0, nullptr));
    ASSERT_EQ(g.Count(), 3);
    EXPECT_EQ(g.GetTail()->GetTag(), 0);
    const vdContour* first = g.GetHead();
    POSITION pos = g.GetHeadPosition();
    vdContourGroup::GetNext(pos);
    const vdContour* second = vdContourGroup::GetNext(pos);
    // The child visited last is the chained one: flagged, and the parent starts next to it.
    EXPECT_FALSE(first->CanJoinToParent());
    EXPECT_TRUE(second->CanJoinToParent());
    // Which child is visited last is left open; the test only ties the flag to the child whose
    // start lies closer to the parent's start.
    EXPECT_LT(StartDistance(second, g.GetTail()), StartDistance(first, g.GetTail()));
}

TEST(ContourSorter, StripLinkSpans)
{
    // link out, link back, line, link out, line, link back, link out
    const vdSpanType kinds[] = {LinkOutLine, LinkBackLine, NormalLine, LinkOutLine,
                                NormalLine,  LinkBackLine, LinkOutLine};
    // Stripping from the head removes the two leading links and stops at the first normal line,
    // leaving 7 - 2 = 5 spans that still end in a link. Stripping from the tail removes the last
    // two and leaves the links at the front. The link in the middle stays in both cases.
    struct Case
    {
        bool fromHead;
        int spansLeft;
        vdSpanType firstLeft, lastLeft;
    } cases[] = {{true, 5, NormalLine, LinkOutLine}, {false, 5, LinkOutLine, NormalLine}};
    for (const Case& k : cases) {
        vdContourGroup g(true);
        // Two members, at y = 0 and y = 1, show that the stripping goes beyond the head of the
        // group.
        for (int copy = 0; copy < 2; ++copy) {
            auto* c = new vdContour(0.001);
            for (int i = 0; i < 7; ++i)
                c->AppendLine(gePoint2(i, copy), gePoint2(i + 1, copy), kinds[i]);
            g.AddTail(c);
        }
        StripLinkSpans(g, k.fromHead);
        for (POSITION pos = g.GetHeadPosition(); pos;) {
            const vdContour* left = vdContourGroup::GetNext(pos);
            EXPECT_EQ(left->Count(), k.spansLeft) << k.fromHead;
            EXPECT_EQ(left->GetFirstSpan()->Type(), k.firstLeft) << k.fromHead;
            EXPECT_EQ(left->GetLastSpan()->Type(), k.lastLeft) << k.fromHead;
        }
    }
    // A contour of nothing but links is emptied.
    vdContourGroup g(true);
    auto* c = new vdContour(0.001);
    c->AppendLine(gePoint2(0, 0), gePoint2(1, 0), LinkOutLine);
    c->AppendLine(gePoint2(1, 0), gePoint2(2, 0), LinkBackLine);
    g.AddTail(c);
    StripLinkSpans(g, true);
    // The emptied contour is still a member: the function removes spans, not contours, so callers
    // must expect empty members afterwards.
    EXPECT_TRUE(g.GetHead()->IsEmpty());
}

TEST(ContourSorter, GroupOrderings)
{
    // A single contour: true and unchanged.
    vdContourGroup one(true);
    one.AddTail(Square(5, 5, 1, false, 7));
    EXPECT_TRUE(OptimiseCuttingOrder(one, 3, gePoint3(0, 0, 0)));
    EXPECT_EQ(Tags(one), (std::vector<int>{7}));

    // Far, middle, near from the origin; an empty contour leaves the group.
    auto fill = [](vdContourGroup& g) {
        g.AddTail(Square(90, 0, 1, false, 3));
        g.AddTail(Square(50, 0, 1, false, 2));
        g.AddTail(Square(10, 0, 1, false, 1));
    };
    // With three squares in a row, strategies 0 to 3 must agree. Starting at x = 0 gives 1, 2, 3
    // and starting at x = 100 gives the reverse, so the start point decides and not the order of
    // adding.
    for (int strategy : {0, 1, 2, 3}) {
        vdContourGroup g(true);
        fill(g);
        EXPECT_TRUE(OptimiseCuttingOrder(g, strategy, gePoint3(0, 0, 0)));
        EXPECT_EQ(Tags(g), (std::vector<int>{1, 2, 3})) << strategy;
        vdContourGroup h(true);
        fill(h);
        EXPECT_TRUE(OptimiseCuttingOrder(h, strategy, gePoint3(100, 0, 0)));
        EXPECT_EQ(Tags(h), (std::vector<int>{3, 2, 1})) << strategy;
        vdContourGroup s(true);
        fill(s);
        EXPECT_TRUE(OptimiseContourListOrder(s, strategy, gePoint3(0, 0, 0)));
        EXPECT_EQ(Tags(s), (std::vector<int>{1, 2, 3})) << strategy;
    }
    // An unknown strategy leaves the order alone.
    vdContourGroup u(true);
    fill(u);
    EXPECT_FALSE(OptimiseCuttingOrder(u, 7, gePoint3(0, 0, 0)));
    EXPECT_EQ(Tags(u), (std::vector<int>{3, 2, 1}));
}

TEST(ContourSorter, EmptyMembersFailTheListOrderings)
{
    // Empty contours cannot be added through AddTail (it deletes them), so they are emptied in place.
    vdContourGroup g(true);
    g.AddTail(Square(90, 0, 1, false, 3));
    g.AddTail(Square(10, 0, 1, false, 1));
    g.AddTail(Square(50, 0, 1, false, 2));
    g.GetTail()->DeleteAllSpans();
    // The list ordering refuses a group with an empty member and changes neither its order nor its
    // count, whereas the cutting order below drops that member and sorts the rest.
    EXPECT_FALSE(OptimiseContourListOrder(g, 3, gePoint3(0, 0, 0)));
    EXPECT_EQ(g.Count(), 3);
    EXPECT_EQ(Tags(g), (std::vector<int>{3, 1, 2}));
    EXPECT_TRUE(OptimiseCuttingOrder(g, 3, gePoint3(0, 0, 0)));
    EXPECT_EQ(Tags(g), (std::vector<int>{1, 3})); // the empty one is gone

    vdContourGroupList list(true);
    auto* a = new vdContourGroup(true);
    a->AddTail(Square(80, 0, 1, false, 8));
    auto* b = new vdContourGroup(true);
    b->AddTail(Square(5, 0, 1, false, 5));
    list.AddTail(a);
    list.AddTail(b);
    // This overload orders whole groups: the one with its contour at x = 5 moves ahead of the one
    // at x = 80.
    EXPECT_TRUE(OptimiseCuttingOrder(list, 3, gePoint3(0, 0, 0)));
    EXPECT_EQ(list.GetHead(), b);
    list.AddTail(new vdContourGroup(true));
    // An empty group makes the call fail, and the list keeps its three groups in the order they
    // had.
    EXPECT_FALSE(OptimiseCuttingOrder(list, 3, gePoint3(0, 0, 0)));
    EXPECT_EQ(list.GetHead(), b);
    EXPECT_EQ(list.Count(), 3);
}

TEST(ContourSorter, SortFromPointOrdersChildrenFromTheStart)
{
    for (const auto& [start, expected] : std::vector<std::pair<gePoint3, std::vector<int>>>{
             {gePoint3(0, 0, 0), {1, 2, 3, 0}}, {gePoint3(100, 0, 0), {3, 2, 1, 0}}}) {
        vdContourGroup g(true);
        // The parent covers x from -10 to 110 and y from -50 to 70, so it encloses the three small
        // squares. It must come last for either start point, because children precede their
        // parent.
        g.AddTail(Square(50, 10, 60, false, 0));
        g.AddTail(Square(50, 10, 2, false, 2));
        g.AddTail(Square(90, 10, 2, false, 3));
        g.AddTail(Square(10, 10, 2, false, 1));
        vdContourGroupSorter sorter;
        ASSERT_TRUE(sorter.SortFromPoint(&g, 0.001, start, nullptr));
        EXPECT_EQ(Tags(g), expected);
    }
}

TEST(ContourSorter, SortAndConnectIslandsDirections)
{
    for (bool same : {true, false}) {
        vdContourGroup g(true);
        g.AddTail(Square(0, 0, 5, true, 1));   // clockwise
        g.AddTail(Square(50, 0, 5, false, 2)); // anticlockwise
        g.AddTail(Square(100, 0, 5, true, 3)); // clockwise
        vdContourGroupSorter sorter;
        EXPECT_TRUE(sorter.SortAndConnectIslands(&g, 0.001, 1.0, same, nullptr));
        ASSERT_EQ(g.Count(), 3);
        // The clockwise contours come first.
        std::vector<int> tags = Tags(g);
        // Only the last place is checked, since the order of the two clockwise contours between
        // themselves is not part of this test.
        EXPECT_EQ(tags.back(), 2);
        for (POSITION pos = g.GetHeadPosition(); pos;) {
            const vdContour* c = vdContourGroup::GetNext(pos);
            const bool wasClockwise = c->GetTag() != 2;
            // The flag decides the final direction only. With false, contours 1 and 3 end up
            // anticlockwise and 2 clockwise, yet the order still follows the directions they had
            // before the call.
            EXPECT_EQ(c->IsClockwise(), same ? wasClockwise : !wasClockwise) << same << " " << c->GetTag();
        }
    }
}

TEST(ContourSorter, FailedTreeLeavesTheGroupAlone)
{
    vdContourGroup g(true);
    vdContourGroupSorter sorter;
    // An empty group gives no tree to sort, and a null group is refused in the same way; the
    // result is false, not an exception.
    EXPECT_FALSE(sorter.Sort(&g, true, 0.001, 1.0, nullptr));
    EXPECT_FALSE(sorter.SortFromPoint(&g, 0.001, gePoint3(0, 0, 0), nullptr));
    EXPECT_FALSE(sorter.Sort(nullptr, true, 0.001, 1.0, nullptr));
}

TEST(ContourSorter, ManyContoursFromTheOrigin)
{
    vdContourGroup g(true);
    // The positions repeat after 1000 steps, as 37000 is a multiple of 1000 and 91000 of 700.
    // Contours i and i + 1000 therefore coincide, and the count of 2000 below shows that ordering
    // does not merge them.
    for (int i = 0; i < 2000; ++i)
        g.AddTail(Square((i * 37) % 1000, ((i * 91) % 700), 2.0, false, i));
    EXPECT_TRUE(OptimiseCuttingOrder(g, 3, gePoint3(0, 0, 0)));
    EXPECT_EQ(g.Count(), 2000);
    double travel = 0.0;
    gePoint2 at(0, 0);
    for (POSITION pos = g.GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        // Only the moves between contours are summed, from the end of one to the start of the
        // next, beginning at the origin. The limit of 60,000 allows about 30 per contour.
        travel += std::hypot(c->StartPoint2D().x - at.x, c->StartPoint2D().y - at.y);
        at = c->EndPoint2D();
    }
    EXPECT_LT(travel, 60000.0); // the group order travels about 900,000
}

} // namespace
