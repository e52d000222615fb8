// Containment trees of contour groups: nesting, options, walks, group lists and the edits on the tree.

#include "geometry/vdContourGroup.h"
#include "geometry/vdContourOutline.h"
#include "geometry/vdContourTree.h"
#include "tests/geometry/vdTestSupport.h"
#include "util/utMessageSink.h"
#include "util/utProgressBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vdtest::Polygon;
using vdtest::Polyline;

// Both forms start at (x0, y0), the lower-left corner, and differ in direction alone: the default
// runs anticlockwise, the other goes up the left side first. The start matters because the place
// of a contour in the tree depends on it.
std::unique_ptr<vdContour> Square(double x0, double y0, double x1, double y1, bool clockwise = false)
{
    if (clockwise)
        return Polygon({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
    return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// A group owning the contours, and the raw pointers in the order given.
struct Fixture
{
    // The group is created as owner of its contours, so the raw pointers in c stay usable as long
    // as the fixture lives. Trees built on it pass false for ownership and leave the contours to
    // this group.
    std::unique_ptr<vdContourGroup> group = std::make_unique<vdContourGroup>(true);
    std::vector<vdContour*> c;
    vdContour* Add(std::unique_ptr<vdContour> contour)
    {
        // The pointer is recorded before release() empties the unique_ptr; after that the group is
        // the owner.
        c.push_back(contour.get());
        group->AddTail(contour.release());
        return c.back();
    }
};

// The four option bytes of a tree, all off. In the tests below the byte at index 2 lets open
// contours be placed under a parent, and the byte at index 3 nests contours whose outlines cross.
const unsigned char kNone[4] = {0, 0, 0, 0};

// The node of a contour.
vdContourTreeNode* NodeOf(const vdContourTree& t, const vdContour* c)
{
    // A linear search by address, so a clone of a contour is not found. It is fine for the small
    // trees here; the wide and deep test does not use it.
    for (int i = 0; i < t.GetNodeCount(); ++i)
        if (t.GetNode(i)->contour == c)
            return t.GetNode(i);
    return nullptr;
}

vdContour* ParentOf(const vdContourTree& t, const vdContour* c)
{
    // Null has more than one meaning here: the contour may be missing from the tree or its node
    // may have no parent. Tests for a top-level contour therefore compare the node's parent with
    // GetRoot().
    vdContourTreeNode* n = NodeOf(t, c);
    return n && n->parent ? n->parent->contour : nullptr;
}

// Keeps one letter per node in two strings, one for the order of entering and one for the order of
// visiting, so that a whole walk can be compared with a literal. The two orders differ when
// children are visited first.
class Recorder : public vdContourTreeVisitor
{
public:
    explicit Recorder(const std::vector<std::pair<const vdContour*, char>>& names) : m_names(names) {}
    bool EnterNode(vdContourTreeNode* node, int depth) override
    {
        entered += Name(node);
        depths.push_back(depth);
        return true;
    }
    bool VisitNode(vdContourTreeNode* node, int) override
    {
        visited += Name(node);
        // The current node is already in the string when the limit is checked. With stopAt 2 the
        // first visit gives 1 < 2 and goes on, the second gives 2 < 2 and stops with two letters
        // recorded. Zero means no limit.
        return stopAt == 0 || visited.size() < size_t(stopAt);
    }
    std::string entered, visited;
    std::vector<int> depths;
    int stopAt = 0;

private:
    char Name(const vdContourTreeNode* n) const
    {
        // A contour that is not in the list falls through to the '*' as well. With an empty list
        // the whole walk is recorded as stars, which is enough to count the nodes.
        for (const auto& [c, name] : m_names)
            if (c == n->contour)
                return name;
        return '*'; // the root
    }
    std::vector<std::pair<const vdContour*, char>> m_names;
};

TEST(vdContourTree, ConcentricSquaresNestAndAlternate)
{
    // Given in the wrong directions and out of order.
    Fixture f;
    vdContour* middle = f.Add(Square(2, 2, 8, 8));
    vdContour* inner = f.Add(Square(4, 4, 6, 6, true));
    vdContour* outer = f.Add(Square(0, 0, 10, 10, true));
    // The contours are turned only when both flags are set; either flag without the other must
    // leave the directions alone.
    const struct
    {
        const char* name;
        bool a, b;
        bool oriented;
    } cases[] = {{"a and b", true, true, true}, {"a only", true, false, false}, {"neither", false, true, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Has to be read before the tree is built, because the constructor itself may turn the
        // contours. All cases share one fixture, so the later ones start from the directions the
        // first case left behind, with the outer square anticlockwise.
        const bool wasOuterCW = outer->IsClockwise();
        vdContourTree t(f.group.get(), false, k.a, k.b, 0.001);
        ASSERT_FALSE(t.HasError());
        EXPECT_EQ(t.GetNumberOfOutermostContours(), 1);
        EXPECT_EQ(ParentOf(t, inner), middle);
        EXPECT_EQ(ParentOf(t, middle), outer);
        EXPECT_EQ(NodeOf(t, outer)->parent, t.GetRoot());
        EXPECT_TRUE(t.IsOutermostContour(outer));
        EXPECT_FALSE(t.IsOutermostContour(middle));
        // Directions alternate from the outside in: level 1 anticlockwise, level 2 clockwise,
        // level 3 anticlockwise. Each of the three squares was given the other way round, so each
        // must have been turned.
        if (k.oriented) {
            EXPECT_TRUE(outer->IsAntiClockwise());
            EXPECT_TRUE(middle->IsClockwise());
            EXPECT_TRUE(inner->IsAntiClockwise());
        } else {
            EXPECT_EQ(outer->IsClockwise(), wasOuterCW);
        }
    }
}

TEST(vdContourTree, OpenContoursAndTestPoints)
{
    Fixture f;
    vdContour* box = f.Add(Square(0, 0, 10, 10));
    // Starts outside the box, its middle lies inside.
    vdContour* open = f.Add(Polyline({{-4, 5}, {6, 5}}));
    // Same options as kNone except for the byte that lets an open contour take a parent.
    const unsigned char placeOpen[4] = {0, 0, 1, 0};
    {
        vdContourTree t(f.group.get(), false, kNone, 0.001);
        EXPECT_EQ(NodeOf(t, open)->parent, t.GetRoot());
        // The test point of the open line is the middle of its single span: (-4 + 6) / 2 = 1 at y
        // = 5. That point is inside the box, yet without the option the line stays directly under
        // the root.
        const gePoint2 p = NodeOf(t, open)->GetTestPoint();
        EXPECT_NEAR(p.x, 1.0, 1e-9);
        EXPECT_NEAR(p.y, 5.0, 1e-9);
        // An open contour counts as having no area, whereas the closed box reports 10 x 10 = 100.
        EXPECT_EQ(NodeOf(t, open)->GetAbsoluteArea(), 0.0);
        EXPECT_NEAR(NodeOf(t, box)->GetAbsoluteArea(), 100.0, 1e-9);
    }
    vdContourTree t(f.group.get(), false, placeOpen, 0.001);
    EXPECT_EQ(ParentOf(t, open), box);
}

TEST(vdContourTree, CrossingAndTouchingContours)
{
    // Two squares whose outlines cross, each starting outside the other.
    Fixture f;
    vdContour* big = f.Add(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    // Starts at (12, 4), to the right of the big square, and reaches back to x = 5. Its area is 7
    // x 2 = 14 against 100, and with nesting on it goes under the larger one.
    vdContour* small = f.Add(Polygon({{12, 4}, {12, 6}, {5, 6}, {5, 4}}));
    const unsigned char nest[4] = {0, 0, 0, 1};
    {
        vdContourTree t(f.group.get(), false, kNone, 0.001);
        EXPECT_EQ(t.GetNumberOfOutermostContours(), 2);
    }
    {
        vdContourTree t(f.group.get(), false, nest, 0.001);
        EXPECT_EQ(t.GetNumberOfOutermostContours(), 1);
        EXPECT_EQ(ParentOf(t, small), big);
    }
    // A contour starting outside its would-be parent stays at the parent's level, even though its other
    // points are inside; one starting on the parent's left edge (the crossing rule: on the lower-left border
    // is outside) does too; one touching the parent from inside at a corner other than its start is a child.
    Fixture g;
    g.Add(Square(0, 0, 10, 10));
    vdContour* outside = g.Add(Polygon({{11, 1}, {9, 1}, {9, 2}, {1, 2}, {1, 1.5}}));
    vdContour* onEdge = g.Add(Polygon({{0, 5}, {3, 5}, {3, 6}, {0.5, 6}}));
    // The start (5, 5) lies inside the box, while the corners (10, 5) and (10, 8) lie on its right
    // edge.
    vdContour* touching = g.Add(Polygon({{5, 5}, {10, 5}, {10, 8}, {5, 8}}));
    vdContourTree t(g.group.get(), false, kNone, 0.001);
    EXPECT_EQ(NodeOf(t, outside)->parent, t.GetRoot());
    EXPECT_EQ(NodeOf(t, onEdge)->parent, t.GetRoot());
    EXPECT_EQ(ParentOf(t, touching), g.c[0]);

    // Neighbours sharing an edge or a corner are separate outermost contours.
    Fixture h;
    h.Add(Square(0, 0, 10, 10));
    h.Add(Square(10, 0, 20, 10));
    h.Add(Square(20, 10, 25, 15));
    // The first two squares share the edge x = 10, the last two meet at the point (20, 10).
    // Contact of this kind must not count as a crossing, so the result is the same with the
    // nesting byte set.
    for (const unsigned char* options : {kNone, nest}) {
        vdContourTree n(h.group.get(), false, options, 0.001);
        EXPECT_EQ(n.GetNumberOfOutermostContours(), 3);
    }
}

TEST(vdContourTree, IslandsInHolesGiveGroupsPerOuterLevel)
{
    Fixture f;
    vdContour* boundary = f.Add(Square(0, 0, 100, 100));
    vdContour* hole1 = f.Add(Square(10, 10, 40, 40));
    vdContour* hole2 = f.Add(Square(60, 60, 90, 90));
    vdContour* island = f.Add(Square(20, 20, 30, 30));
    // Levels: the boundary is 1, both holes are 2 and the island is 3. With both flags set, odd
    // levels end up anticlockwise and even levels clockwise.
    vdContourTree t(f.group.get(), false, true, true, 0.001);
    ASSERT_FALSE(t.HasError());
    EXPECT_EQ(ParentOf(t, island), hole1);
    EXPECT_TRUE(island->IsAntiClockwise());
    EXPECT_TRUE(hole2->IsClockwise());
    std::unique_ptr<vdContourGroupList> list(t.CreateContourGroupList());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->OwnsGroups());
    // Each odd level opens a group that also takes the contours directly inside it. The boundary
    // brings its two holes, giving 3 contours, and the island has nothing inside, giving 1.
    ASSERT_EQ(list->Count(), 2);
    const vdContourGroup* first = list->GetHead();
    // The list owns its groups but the groups do not own their contours, so deleting the list
    // leaves the contours to the fixture.
    EXPECT_FALSE(first->OwnsContours());
    ASSERT_EQ(first->Count(), 3);
    EXPECT_EQ(first->GetHead(), boundary);
    const vdContourGroup* second = list->GetTail();
    ASSERT_EQ(second->Count(), 1);
    EXPECT_EQ(second->GetHead(), island);
}

// Square i runs from i to 2n - i, so each lies strictly inside the one before. For n = 5 they run
// 0 to 10, 1 to 9 and so on down to 4 to 6; the innermost has side 2 for any n, so none collapses.
std::unique_ptr<vdContourGroup> NestedSquares(int n)
{
    auto g = std::make_unique<vdContourGroup>(true);
    for (int i = 0; i < n; ++i)
        g->AddTail(Square(i, i, 2.0 * n - i, 2.0 * n - i).release());
    return g;
}

TEST(vdContourTree, NestingLimitOfGroupList)
{
    const struct
    {
        // The number of squares is also the number of nesting levels. 100 is the last depth
        // accepted; one more makes the list null and sends a single message, although the tree
        // itself is built without error.
        int depth;
        bool ok;
    } cases[] = {{100, true}, {101, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.depth);
        utRecordingMessageSink sink;
        // The scope is given a pointer to the sink, so the sink is declared first and thereby
        // destroyed last.
        utScopedMessageSink scope(&sink);
        vdContourTree t(NestedSquares(k.depth).release(), true, kNone, 0.001);
        ASSERT_FALSE(t.HasError());
        std::unique_ptr<vdContourGroupList> list(t.CreateContourGroupList());
        EXPECT_EQ(bool(list), k.ok);
        if (k.ok) {
            EXPECT_TRUE(sink.messages.empty());
            // One group for each odd level, 100 / 2 = 50, each holding a square and the one
            // directly inside it.
            EXPECT_EQ(list->Count(), 50);
        } else {
            ASSERT_EQ(sink.messages.size(), 1u);
            EXPECT_TRUE(sink.messages[0].plain);
            EXPECT_EQ(sink.messages[0].text,
                      QStringLiteral("Maximum level of vector nesting exceeded - check vectors for overlaps"));
        }
    }
}

TEST(vdContourTree, WalkOrders)
{
    Fixture f;
    // The outer areas are 100, 121 and 144, the inner ones 1, 4 and 9, so the order among siblings
    // is fixed.
    vdContour* A = f.Add(Square(0, 0, 10, 10));
    vdContour* a = f.Add(Square(1, 1, 2, 2));
    vdContour* B = f.Add(Square(20, 0, 31, 11));
    vdContour* b = f.Add(Square(21, 1, 23, 3));
    vdContour* C = f.Add(Square(40, 0, 52, 12));
    vdContour* c = f.Add(Square(41, 1, 44, 4));
    const std::vector<std::pair<const vdContour*, char>> names = {{A, 'A'}, {a, 'a'}, {B, 'B'},
                                                                  {b, 'b'}, {C, 'C'}, {c, 'c'}};
    vdContourTree t(f.group.get(), false, kNone, 0.001);
    // Equal areas would leave the child order open: the areas differ, the root children come in area order.
    Recorder childrenFirst(names);
    EXPECT_TRUE(t.Traverse(&childrenFirst, true));
    // Each parent is visited after its child and the root comes last. Entering still goes from
    // parent to child, which is why the two strings differ for the same walk.
    EXPECT_EQ(childrenFirst.visited, "aAbBcC*");
    EXPECT_EQ(childrenFirst.entered, "*AaBbCc");
    Recorder parentFirst(names);
    EXPECT_TRUE(t.Traverse(&parentFirst, false));
    // Here the level of A, B and C is finished before anything below it is visited, and the level
    // below comes out in reverse, from c back to a. The depths confirm it: one 0, three 1s, three
    // 2s.
    EXPECT_EQ(parentFirst.visited, "*ABCcba");
    EXPECT_EQ(parentFirst.depths, (std::vector<int>{0, 1, 1, 1, 2, 2, 2}));
    // A false answer ends the walk with false.
    Recorder stopping(names);
    stopping.stopAt = 2;
    EXPECT_FALSE(t.Traverse(&stopping, true));
    EXPECT_EQ(stopping.visited, "aA");
}

TEST(vdContourTree, EmptyGroupAndCancelFailTheBuild)
{
    vdContourGroup empty(true);
    // A failed build still leaves an object that can be asked: the error flag is set and the count
    // of outermost contours is 0. A null group is treated as the same kind of failure.
    vdContourTree t(&empty, false, kNone, 0.001);
    EXPECT_TRUE(t.HasError());
    EXPECT_EQ(t.GetNumberOfOutermostContours(), 0);
    vdContourTree none(nullptr, false, kNone, 0.001);
    EXPECT_TRUE(none.HasError());

    class Cancelling : public utProgressBar
    {
    public:
        bool SetProgress(int) override { return !cancelled; }
        bool Step() override
        {
            // The first step goes through and the second one cancels. Five squares would give the
            // build more to do, so exactly two recorded steps show that it stops at the first
            // refusal.
            if (++steps >= 2)
                cancelled = true;
            return !cancelled;
        }
        bool IsCancelled() override { return cancelled; }
        bool SetText(const QString&, bool) override { return true; }
        int steps = 0;
        bool cancelled = false;
    } progress;
    auto group = NestedSquares(5);
    vdContourTree cancelled(group.get(), false, kNone, 0.001, &progress);
    EXPECT_TRUE(cancelled.HasError());
    EXPECT_EQ(progress.steps, 2);
}

TEST(vdContourTree, SortChildrenByHeight)
{
    Fixture f;
    f.Add(Square(0, 0, 100, 100));
    vdContour* flat = f.Add(Square(1, 1, 20, 20));
    vdContour* deep = f.Add(Square(30, 30, 90, 90));
    f.Add(Square(40, 40, 80, 80));
    f.Add(Square(50, 50, 60, 60));
    vdContourTree t(f.group.get(), false, kNone, 0.001);
    vdContourTreeNode* top = t.GetRoot()->firstChild;
    ASSERT_TRUE(top);
    // The build orders siblings by area: flat has 19 x 19 = 361, deep has 60 x 60 = 3600.
    EXPECT_EQ(top->firstChild->contour, flat); // smaller first
    // True puts the taller subtree first, false the lower one. The height counts the levels below
    // a node: flat has 0, deep has 2, the top square 3 and the root 4.
    ASSERT_TRUE(t.SortChildren(true));
    EXPECT_EQ(top->firstChild->contour, deep);
    EXPECT_EQ(NodeOf(t, deep)->height, 2);
    EXPECT_EQ(t.GetRoot()->height, 4);
    ASSERT_TRUE(t.SortChildren(false));
    EXPECT_EQ(top->firstChild->contour, flat);
    EXPECT_EQ(top->firstChild->nextSibling->contour, deep);
}

TEST(vdContourTree, ConnectIslandsOfTheSameDirection)
{
    // A raw pointer, because two trees use the group in turn. The first tree does not own it; the
    // second does and frees it, so nothing here deletes the group.
    auto* group = new vdContourGroup(true);
    group->AddTail(Square(0, 0, 100, 100).release());
    vdContour* same = Square(10, 10, 20, 20).release();
    vdContour* opposite = Square(50, 50, 60, 60, true).release();
    group->AddTail(same);
    group->AddTail(opposite);
    {
        // Not owning: refused.
        vdContourTree t(group, false, kNone, 0.001);
        // Connecting changes the contents of the group, and a tree that does not own its group
        // answers false.
        EXPECT_FALSE(t.ConnectIslands(0.001, false));
    }
    vdContourTree t(group, true, kNone, 0.001);
    ASSERT_TRUE(t.ConnectIslands(0.001, false));
    ASSERT_EQ(group->Count(), 2);
    // Children first: the opposite island, then the boundary holding the other one with its links.
    EXPECT_EQ(group->GetHead(), opposite);
    // The joined outline has the four sides of the boundary, the four of the island and two link
    // lines, 10 spans in all. The joined island has left the group, so its old pointer is not used
    // again.
    EXPECT_EQ(group->GetTail()->Count(), 4 + 4 + 2);
    // The tree is updated along with the group: the joined island is no longer a node and the
    // opposite one remains the single child.
    EXPECT_EQ(t.GetRoot()->firstChild->CountChildren(), 1);
}

TEST(vdContourTree, OutermostContoursAndCrossingIslands)
{
    Fixture f;
    vdContour* outer = f.Add(Square(0, 0, 10, 10));
    f.Add(Polygon({{5, 5}, {15, 5}, {15, 6}, {5, 6}})); // starts inside, sticks out
    vdContour* second = f.Add(Square(20, 0, 30, 10));
    {
        vdContourTree t(f.group.get(), false, kNone, 0.001);
        // The caller gets a new group with copies and has to delete it; the unique_ptr does that
        // here.
        std::unique_ptr<vdContourGroup> copies(t.CloneOutermostContours());
        ASSERT_TRUE(copies);
        ASSERT_EQ(copies->Count(), 2);
        EXPECT_NE(copies->GetHead(), outer);
        EXPECT_NEAR(copies->GetHead()->Area() + copies->GetTail()->Area(), 200.0, 1e-9);
        // The outer square grows in place to the box around itself and its island: x from 0 to 15,
        // y from 0 to 10, area 150, four sides. The pointer to it stays valid.
        ASSERT_TRUE(t.BoxCrossingIslands());
        const geBox2 box = outer->BoundingBox2D();
        EXPECT_DOUBLE_EQ(box.MaxX(), 15.0);
        EXPECT_NEAR(outer->GetSignedArea(), 150.0, 1e-9);
        EXPECT_EQ(outer->Count(), 4);
        EXPECT_NEAR(second->Area(), 100.0, 1e-9); // no island: unchanged
    }
    // A new tree is built from the changed outline. Keeping the outermost contours takes the
    // island out of both the group and the tree, so the count falls from 3 to 2.
    vdContourTree t(f.group.get(), false, kNone, 0.001);
    ASSERT_TRUE(t.KeepOutermostContours());
    EXPECT_EQ(f.group->Count(), 2);
    EXPECT_EQ(t.GetRoot()->firstChild->firstChild, nullptr);

    vdContourTree owner(NestedSquares(3).release(), true, kNone, 0.001);
    // Detaching hands the group to the caller, who must delete it. The tree is left without a
    // root, and a second call returns null.
    vdContourGroup* detached = owner.DetachGroup();
    ASSERT_TRUE(detached);
    EXPECT_EQ(detached->Count(), 3);
    EXPECT_EQ(owner.GetRoot(), nullptr);
    EXPECT_EQ(owner.DetachGroup(), nullptr);
    delete detached;
}

TEST(vdContourTree, LinkerFindsSources)
{
    // An outward offset (tag 7) around a source square, and an inward one inside a source hole.
    Fixture f;
    vdContour* source = f.Add(Square(0, 0, 10, 10));
    vdContour* outward = f.Add(Square(-1, -1, 11, 11));
    outward->SetTag(7);
    UUID id{};
    id.Data1 = 0x12345678;
    // The linker copies the id from the source to the offset contour, so it has to be set before
    // the walk.
    source->SetUUID(id);
    vdContourTree t(f.group.get(), false, kNone, 0.001);
    vdContourTreeLinker linker(true, 7, false);
    EXPECT_TRUE(t.Traverse(&linker, false));
    EXPECT_FALSE(linker.Failed());
    EXPECT_EQ(linker.LinkedCount(), 1);
    EXPECT_EQ(outward->GetUUID().Data1, 0x12345678u);
    // Inward on the same tree: an anticlockwise root child looks at its parent, the root: no source.
    vdContourTreeLinker inward(false, 7, false);
    t.Traverse(&inward, false);
    EXPECT_TRUE(inward.Failed());
    EXPECT_EQ(inward.LinkedCount(), 0);
}

TEST(vdContourOutline, SpacingInsertsPointsAndCrossing)
{
    auto line = Polyline({{0, 0}, {2.5, 0}});
    vdContourOutline o(line.get(), 0.001, 1.0);
    // A length of 2.5 at a spacing of 1.0 is cut into 3 equal pieces of about 0.833, the fewest
    // that keep within the spacing. That makes 4 points with both ends.
    ASSERT_EQ(o.PointCount(), 4);
    EXPECT_NEAR(o.Points()[1].x, 2.5 / 3.0, 1e-12);
    EXPECT_NEAR(o.Points()[2].x, 5.0 / 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(o.SquaredSpacing(), 1.0);
    EXPECT_TRUE(vdContourOutline(nullptr, 0.001, 0).IsEmpty());

    auto sq = Square(0, 0, 10, 10);
    vdContourOutline s(sq.get(), 0.001, 0.0);
    EXPECT_TRUE(s.Contains(gePoint2(5, 5)));
    EXPECT_FALSE(s.Contains(gePoint2(10, 5))); // on the border
    EXPECT_FALSE(s.Contains(gePoint2(11, 5)));
    // Long edges without spacing hide a crossing; with spacing it is seen.
    auto bar = Polygon({{-5, 4}, {15, 4}, {15, 6}, {-5, 6}});
    // The four corners of the bar lie outside the square, and the square's corners lie outside the
    // bar. Spacing 1.0 adds points such as (5, 4), which fall inside; spacing one of the two
    // outlines is enough.
    EXPECT_FALSE(vdContourOutline(bar.get(), 0.001, 0.0).Crosses(&s));
    EXPECT_TRUE(vdContourOutline(bar.get(), 0.001, 1.0).Crosses(&s));
}

// Wide and deep trees: every walk is a loop, so neither exhausts the stack.
TEST(vdContourTree, WideAndDeepTrees)
{
    {
        auto* group = new vdContourGroup(true);
        for (int i = 0; i < 50000; ++i) {
            // A grid of 250 columns and 200 rows with a pitch of 3. The widths run from 1.0 to
            // 1.6, so neighbours stay apart and nothing nests. The row uses integer division: i =
            // 251 gives column 1, row 1.
            const double x = (i % 250) * 3.0;
            const double y = (i / 250) * 3.0;
            group->AddTail(Square(x, y, x + 1.0 + (i % 7) * 0.1, y + 1.0).release());
        }
        vdContourTree t(group, true, true, true, 0.001);
        ASSERT_FALSE(t.HasError());
        EXPECT_EQ(t.GetNumberOfOutermostContours(), 50000);
        Recorder r({});
        EXPECT_TRUE(t.Traverse(&r, true));
        // The 50000 contours and the root. The later walk adds to the same recorder, so the size
        // is checked before it.
        EXPECT_EQ(r.visited.size(), 50001u);
        EXPECT_TRUE(t.Traverse(&r, false));
        EXPECT_TRUE(t.SortChildren(true));
        std::unique_ptr<vdContourGroupList> list(t.CreateContourGroupList());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->Count(), 50000);
    }
    {
        const int n = 10000;
        vdContourTree t(NestedSquares(n).release(), true, true, true, 0.001);
        ASSERT_FALSE(t.HasError());
        EXPECT_EQ(t.GetNumberOfOutermostContours(), 1);
        // Alternating directions all the way down.
        int depth = 0;
        bool alternating = true;
        // Following the first child is enough, because each square contains just one other
        // directly.
        for (vdContourTreeNode* node = t.GetRoot()->firstChild; node; node = node->firstChild) {
            ++depth;
            alternating = alternating && node->contour->IsAntiClockwise() == (depth % 2 == 1);
        }
        EXPECT_EQ(depth, n);
        EXPECT_TRUE(alternating);
        Recorder r({});
        EXPECT_TRUE(t.Traverse(&r, true));
        EXPECT_TRUE(t.Traverse(&r, false));
        EXPECT_TRUE(t.SortChildren(true));
        EXPECT_EQ(t.GetRoot()->height, n);
        // The depth is far beyond the nesting limit, so the list is refused with a message; the
        // sink catches it.
        utRecordingMessageSink sink;
        utScopedMessageSink scope(&sink);
        EXPECT_FALSE(std::unique_ptr<vdContourGroupList>(t.CreateContourGroupList()));
        EXPECT_TRUE(t.ConnectIslands(0.001, false)); // opposite directions: nothing joins
        EXPECT_EQ(t.GetGroup()->Count(), n);
        // Comes last because it removes the rest of the tree; of the 10000 contours the outermost
        // is left.
        EXPECT_TRUE(t.KeepOutermostContours());
        EXPECT_EQ(t.GetGroup()->Count(), 1);
    }
}

} // namespace
