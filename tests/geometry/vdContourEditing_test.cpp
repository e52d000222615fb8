// Editing a contour: taking spans out and putting them in, order and start, splitting, closing, heights,
// transforms, smashing curves into lines and connecting an island into its boundary.
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdLineSpan.h"
#include "vdTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace vdtest;

namespace {

// Collects the spans in list order as plain pointers; the contour keeps ownership, so an entry
// goes stale once its span is deleted. Comparing two of these vectors compares span identity,
// which is stricter than comparing shapes: a span rebuilt with the same ends would show up as a
// difference.
std::vector<const vdSpan*> Spans(const vdContour& c)
{
    std::vector<const vdSpan*> out;
    for (POSITION pos = c.GetHeadPosition(); pos;)
        out.push_back(vdContour::GetNext(pos));
    return out;
}

// Returns the types as plain integers so that a whole contour can be compared with one braced list
// of enumerators.
std::vector<int> Types(const vdContour& c)
{
    std::vector<int> out;
    for (const vdSpan* s : Spans(c))
        out.push_back(s->Type());
    return out;
}

// Every span starts exactly where the previous one ends.
void ExpectJoined(const vdContour& c)
{
    // Stays null until the first span has passed, so the seam from the last span back to the first
    // is not compared here; the tests check IsClosed for that.
    const vdSpan* prev = nullptr;
    for (const vdSpan* s : Spans(c)) {
        if (prev) {
            // Exact equality on purpose: neighbouring spans must carry the same end values bit for
            // bit, not merely lie within the contour's tolerance.
            EXPECT_EQ(prev->EndPoint3D().x, s->StartPoint3D().x);
            EXPECT_EQ(prev->EndPoint3D().y, s->StartPoint3D().y);
            EXPECT_EQ(prev->EndPoint3D().z, s->StartPoint3D().z);
        }
        prev = s;
    }
}

// A closed 10 x 10 square with its corners rounded by quarter arcs of radius 2 (anticlockwise).
std::unique_ptr<vdContour> RoundedSquare(double tol = 0.001)
{
    // A bulge is the tangent of a quarter of the sweep: tan(90 / 4 degrees) = sqrt(2) - 1. For the
    // chord from (8, 0) to (10, 2), half the chord is 1.414, so the arc rises 0.414 x 1.414 =
    // 0.586 above it, which is the height of a quarter circle of radius 2.
    const double q = 0.41421356237309515;
    auto c = std::make_unique<vdContour>(-1, tol);
    // Gives eight spans, lines at the even indices and arcs at the odd ones. Several tests below
    // address spans by these indices, so the start point and the order matter to them.
    c->AppendPoint(gePoint3(2, 0, 0));
    c->LineTo(gePoint3(8, 0, 0));
    c->ArcTo(gePoint3(10, 2, 0), q);
    c->LineTo(gePoint3(10, 8, 0));
    c->ArcTo(gePoint3(8, 10, 0), q);
    c->LineTo(gePoint3(2, 10, 0));
    c->ArcTo(gePoint3(0, 8, 0), q);
    c->LineTo(gePoint3(0, 2, 0));
    c->ArcTo(gePoint3(2, 0, 0), q);
    return c;
}

// Arcs alone contribute, in contour order, so index i is the i-th arc and not the i-th span. The
// type check is what makes the downcast valid.
std::vector<double> Bulges(const vdContour& c)
{
    std::vector<double> out;
    for (const vdSpan* s : Spans(c))
        if (s->IsArcType())
            out.push_back(static_cast<const vdArcSpan*>(s)->Bulge());
    return out;
}

} // namespace

TEST(vdContourEditingTest, RemoveAndDeleteAtTheEnds)
{
    // With nothing to take, the removing calls give null and the deleting calls give false.
    vdContour empty(0.001);
    EXPECT_EQ(empty.RemoveHead(), nullptr);
    EXPECT_EQ(empty.RemoveTail(), nullptr);
    EXPECT_FALSE(empty.DeleteHead());
    EXPECT_FALSE(empty.DeleteTail());

    auto c = Polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    const vdSpan* first = c->GetFirstSpan();
    const vdSpan* last = c->GetLastSpan();
    EXPECT_EQ(c->Length(), 3.0);
    // RemoveHead hands the span over to the caller, hence the unique_ptr; DeleteHead further down
    // destroys it and reports success alone.
    std::unique_ptr<vdSpan> head(c->RemoveHead());
    EXPECT_EQ(head.get(), first);
    // The length was already asked for while it was 3, so a stored total that survived the removal
    // would show here.
    EXPECT_EQ(c->Length(), 2.0);
    std::unique_ptr<vdSpan> tail(c->RemoveTail());
    EXPECT_EQ(tail.get(), last);
    EXPECT_EQ(c->Count(), 1);
    EXPECT_TRUE(c->DeleteHead());
    EXPECT_TRUE(c->IsEmpty());
}

TEST(vdContourEditingTest, RemovalClearsTheCaches)
{
    auto c = Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    // Area and box are read before anything is removed, so that there are stored values which the
    // removals have to drop.
    EXPECT_EQ(c->GetSignedArea(), 16.0);
    EXPECT_EQ(c->BoundingBox2D().MaxX(), 4.0);
    delete c->RemoveAt(c->GetTailPosition());
    // Open now: the area closes with a straight line from (0, 4) back to (0, 0): still 16.
    EXPECT_EQ(c->GetSignedArea(), 16.0);
    // Leaves (4, 0) to (4, 4) to (0, 4). Closed by a straight line that is a triangle of 4 x 4 / 2
    // = 8.
    delete c->RemoveAt(c->GetHeadPosition());
    EXPECT_EQ(c->GetSignedArea(), 8.0);
    EXPECT_EQ(c->BoundingBox2D().MinY(), 0.0);
    EXPECT_EQ(c->BoundingBox2D().MinX(), 0.0);
}

TEST(vdContourEditingTest, PositionsOfAnotherContourChangeNothing)
{
    // The two triangles have the same number of spans and lie apart, so an edit that reached the
    // wrong list would show in the pointers or the count.
    auto c = Polygon({{0, 0}, {4, 0}, {4, 4}});
    auto other = Polygon({{10, 0}, {14, 0}, {14, 4}});
    const POSITION foreign = other->GetHeadPosition();
    const std::vector<const vdSpan*> before = Spans(*c);
    EXPECT_EQ(c->RemoveAt(foreign), nullptr);
    EXPECT_EQ(c->RemoveAt(nullptr), nullptr);
    // The unique_ptr keeps ownership through all the calls below: a refused span still belongs to
    // the caller. If one of them took it, it would be freed twice.
    auto s = std::make_unique<vdLineSpan>(gePoint3(0, 0, 0), gePoint3(1, 1, 0));
    EXPECT_FALSE(c->SetAt(foreign, s.get()));
    EXPECT_FALSE(c->InsertBefore(foreign, s.get()));
    EXPECT_FALSE(c->InsertAfter(foreign, s.get()));
    EXPECT_FALSE(c->InsertBefore(nullptr, s.get()));
    EXPECT_FALSE(c->InsertAfter(c->GetHeadPosition(), nullptr));
    EXPECT_FALSE(c->SplitLineSpanAt(foreign, 0.5));
    EXPECT_FALSE(c->SmashSpanAt(foreign, 0.01));
    // A non-null dummy that is never dereferenced. It proves that GetNeighbours writes null into
    // both outputs even when it fails, so callers don't read leftovers.
    vdSpan* p = reinterpret_cast<vdSpan*>(1);
    vdSpan* n = p;
    EXPECT_FALSE(c->GetNeighbours(foreign, &p, &n));
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(n, nullptr);
    EXPECT_FALSE(c->ReplaceSpan(other->GetFirstSpan(), s.get()));
    // Same pointers in the same order: the refusals neither replaced nor moved a span.
    EXPECT_EQ(Spans(*c), before);
    EXPECT_EQ(Spans(*other).size(), 3u);
}

TEST(vdContourEditingTest, ASpanIsNeverInTheListTwice)
{
    auto c = Polyline({{0, 0}, {1, 0}, {2, 0}});
    // A span listed at two positions would be destroyed twice by the contour that owns it, so each
    // way of putting one in has to look for it first.
    vdSpan* first = c->GetFirstSpan();
    EXPECT_FALSE(c->InsertAfter(c->GetTailPosition(), first));
    EXPECT_FALSE(c->InsertBefore(c->GetHeadPosition(), first));
    EXPECT_FALSE(c->SetAt(c->GetTailPosition(), first));
    // Here the span to be replaced is found; the refusal comes from the replacement already being
    // in the list.
    EXPECT_FALSE(c->ReplaceSpan(c->GetLastSpan(), first));
    EXPECT_EQ(c->Count(), 2);
    // Putting a span at its own position is allowed.
    EXPECT_TRUE(c->SetAt(c->GetHeadPosition(), first));
}

TEST(vdContourEditingTest, SetAtReplaceAndInsert)
{
    auto c = Polyline({{0, 0}, {1, 0}, {2, 0}});
    // Ends at x = 1.5 while the span after it starts at x = 1. Inserting does not check that the
    // ends meet; keeping the contour joined is up to the caller.
    auto* middle = new vdLineSpan(gePoint3(1, 0, 0), gePoint3(1.5, 0, 0));
    EXPECT_TRUE(c->InsertAfter(c->GetHeadPosition(), middle));
    EXPECT_EQ(Spans(*c)[1], middle);
    auto* front = new vdLineSpan(gePoint3(-1, 0, 0), gePoint3(0, 0, 0));
    EXPECT_TRUE(c->InsertBefore(c->GetHeadPosition(), front));
    EXPECT_EQ(c->GetFirstSpan(), front);
    EXPECT_EQ(c->Count(), 4);

    // Takes ownership before the swap, because ReplaceSpan unlinks the old span without deleting
    // it. The pointer therefore remains valid for the second call, which has to fail.
    std::unique_ptr<vdSpan> old(c->GetLastSpan());
    auto* arc = new vdArcSpan(gePoint3(1, 0, 0), gePoint3(2, 0, 0), 0.5);
    EXPECT_TRUE(c->ReplaceSpan(old.get(), arc));
    EXPECT_EQ(c->GetLastSpan(), arc);
    EXPECT_FALSE(c->ReplaceSpan(old.get(), arc)); // old is gone
    EXPECT_FALSE(c->ReplaceSpan(nullptr, arc));

    // SetAt likewise leaves the displaced span to the caller, so it is held here before front2
    // takes its place.
    std::unique_ptr<vdSpan> replacedFront(front);
    auto* front2 = new vdLineSpan(gePoint3(-2, 0, 0), gePoint3(0, 0, 0));
    EXPECT_TRUE(c->SetAt(c->GetHeadPosition(), front2));
    EXPECT_EQ(c->GetFirstSpan(), front2);
    EXPECT_FALSE(c->SetAt(c->GetHeadPosition(), nullptr));
}

// The range includes both ends, and the two lookups fail differently: an unknown first span
// deletes nothing, while a last span that is not met on the way lets the deletion run to the end
// of the list.
TEST(vdContourEditingTest, DeleteSpanRange)
{
    struct Case
    {
        int first; // index, -1 for a span not in the contour
        int last;
        // Spans remaining of the five. For {3, 1} the walk starts at span 3, never meets span 1
        // and removes 3 and 4, which leaves 3.
        int left;
    };
    const Case cases[] = {
        {1, 2, 3},  // spans 1 and 2
        {2, 2, 4},  // one span
        {3, 1, 3},  // last does not follow: to the end
        {-1, 2, 5}, // first not found: nothing
        {0, -1, 0}, // last not found: to the end
    };
    // Lives on the stack, so it may serve as a search key but must never be deleted by the
    // contour.
    vdLineSpan stranger(gePoint3(0, 0, 0), gePoint3(1, 1, 0));
    for (const Case& k : cases) {
        auto c = Polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
        const vdSpan* f = k.first < 0 ? &stranger : c->GetSpan(k.first);
        const vdSpan* l = k.last < 0 ? &stranger : c->GetSpan(k.last);
        c->DeleteSpanRange(f, l);
        EXPECT_EQ(c->Count(), k.left) << k.first << " " << k.last;
    }
}

// The result says whether there are two distinct neighbours; the outputs are filled as far as they
// exist even when it is false.
TEST(vdContourEditingTest, Neighbours)
{
    auto closed = Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    const std::vector<const vdSpan*> s = Spans(*closed);
    vdSpan* p = nullptr;
    vdSpan* n = nullptr;
    // In a closed contour the list wraps: the span before the head is the tail, and the span after
    // the tail is the head.
    EXPECT_TRUE(closed->GetNeighbours(closed->GetHeadPosition(), &p, &n));
    EXPECT_EQ(p, s[3]);
    EXPECT_EQ(n, s[1]);
    EXPECT_TRUE(closed->GetNeighbours(closed->GetTailPosition(), &p, &n));
    EXPECT_EQ(p, s[2]);
    EXPECT_EQ(n, s[0]);

    auto open = Polyline({{0, 0}, {1, 0}, {2, 0}});
    // False because nothing comes before the head of an open contour, yet the following span is
    // still delivered.
    EXPECT_FALSE(open->GetNeighbours(open->GetHeadPosition(), &p, &n));
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(n, open->GetLastSpan());
    EXPECT_FALSE(open->GetNeighbours(open->GetTailPosition(), &p, &n));
    EXPECT_EQ(p, open->GetFirstSpan());
    EXPECT_EQ(n, nullptr);

    // Two spans closed: before and after are the same span.
    vdContour two(-1, 0.001);
    two.AppendPoint(gePoint3(0, 0, 0));
    // Two half circles, bulge 1 each, from (0, 0) to (2, 0) and back.
    two.ArcTo(gePoint3(2, 0, 0), 1.0);
    two.ArcTo(gePoint3(0, 0, 0), 1.0);
    ASSERT_TRUE(two.IsClosed());
    // False although the contour is closed, so code that needs two separate spans around a
    // position can rely on the result.
    EXPECT_FALSE(two.GetNeighbours(two.GetHeadPosition(), &p, &n));
    EXPECT_EQ(p, n);
}

TEST(vdContourEditingTest, ReverseUsesTheCachedAreaAndNegatesBulges)
{
    auto square = Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_EQ(square->GetSignedArea(), 1.0);
    // A change that bypasses the contour: a new polygonization would see it, the cache does not.
    square->GetSpan(1)->SetEndPoint2D(gePoint2(1, 3));
    // Reverse flips the sign of the stored area, 1 to -1, instead of measuring the contour again;
    // the corner moved behind its back does not enter the result.
    EXPECT_TRUE(square->Reverse());
    EXPECT_EQ(square->GetSignedArea(), -1.0);

    auto rounded = RoundedSquare();
    const std::vector<double> before = Bulges(*rounded);
    const gePoint2 start = rounded->StartPoint2D();
    const double area = rounded->GetSignedArea();
    ASSERT_TRUE(rounded->Reverse());
    EXPECT_EQ(rounded->GetSignedArea(), -area);
    const std::vector<double> after = Bulges(*rounded);
    ASSERT_EQ(after.size(), before.size());
    // Reversing turns the list round as well as each arc, so arc i now corresponds to arc n - 1 -
    // i: with four arcs, after[0] belongs to before[3]. The sign changes because the same arc run
    // backwards curves to the other side.
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], -before[after.size() - 1 - i]);
    ExpectJoined(*rounded);
    EXPECT_EQ(rounded->EndPoint2D().x, start.x);
    // Drops the stored values so that the next call measures the reversed spans themselves. The
    // sum runs in another order, hence a tolerance in place of exact equality.
    rounded->InvalidateBoundingBox();
    EXPECT_NEAR(rounded->GetSignedArea(), -area, 1e-9);

    vdContour empty(0.001);
    // An empty contour counts as reversed, not as a failure.
    EXPECT_TRUE(empty.Reverse());
}

TEST(vdContourEditingTest, SetStartSpanTurnsClosedContoursOnly)
{
    auto c = Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    const double area = c->GetSignedArea();
    vdSpan* third = c->GetSpan(2);
    // Turns the list without touching a span: the one from (4, 4) to (0, 4) comes first and those
    // before it move behind the old tail. Shape, direction and area stay as they were.
    EXPECT_TRUE(c->SetStartSpan(third));
    EXPECT_EQ(c->GetFirstSpan(), third);
    EXPECT_EQ(c->StartPoint2D().x, 4.0);
    EXPECT_EQ(c->StartPoint2D().y, 4.0);
    EXPECT_TRUE(c->IsClosed());
    ExpectJoined(*c);
    EXPECT_EQ(c->GetSignedArea(), area);
    // Asking for the span that already starts the contour succeeds, so callers need not test for
    // it.
    EXPECT_TRUE(c->SetStartSpan(third)); // already first
    vdLineSpan stranger(gePoint3(0, 0, 0), gePoint3(1, 1, 0));
    EXPECT_FALSE(c->SetStartSpan(&stranger));
    EXPECT_FALSE(c->SetStartSpan(nullptr));

    auto open = Polyline({{0, 0}, {1, 0}, {2, 0}});
    // Turning an open contour would put its two loose ends next to each other in the middle of the
    // list, so it is refused and the order stays.
    EXPECT_FALSE(open->SetStartSpan(open->GetLastSpan()));
    EXPECT_EQ(open->StartPoint2D().x, 0.0);
}

TEST(vdContourEditingTest, ReorderStart)
{
    auto c = Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    // The nearest span start wins: (4, 4) is about 0.22 away from the given point, the other
    // corners nearly 4 or more.
    EXPECT_TRUE(c->ReorderStartPoint(gePoint2(3.9, 4.2)));
    EXPECT_EQ(c->StartPoint2D().x, 4.0);
    EXPECT_EQ(c->StartPoint2D().y, 4.0);
    // A default-constructed point is refused and leaves the start at (4, 4), which the indices
    // used next depend on.
    EXPECT_FALSE(c->ReorderStartPoint(gePoint2()));

    // Split the span at index 1 (now from (0, 4) to (0, 0)) at a quarter and start there.
    EXPECT_FALSE(c->ReorderStartPoint(4, 0.5));
    EXPECT_FALSE(c->ReorderStartPoint(-1, 0.5));
    // A quarter of the way from (0, 4) to (0, 0) is (0, 3). The split adds one span, so four
    // become five, and its second part leads the contour.
    EXPECT_TRUE(c->ReorderStartPoint(1, 0.25));
    EXPECT_EQ(c->Count(), 5);
    EXPECT_EQ(c->StartPoint2D().x, 0.0);
    EXPECT_EQ(c->StartPoint2D().y, 3.0);
    EXPECT_TRUE(c->IsClosed());

    auto d = Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    auto near = Polygon({{5, 5}, {6, 5}, {6, 6}});
    // Compares the starts of both contours: the closest pair is (4, 4) here and (5, 5) there.
    EXPECT_TRUE(d->ReorderStartPointNearestTo(near.get()));
    EXPECT_EQ(d->StartPoint2D().x, 4.0);
    EXPECT_EQ(d->StartPoint2D().y, 4.0);
    EXPECT_FALSE(d->ReorderStartPointNearestTo(nullptr));

    vdContour z(-1, 0.001);
    z.AppendPoint(gePoint3(0, 0, 0));
    z.LineTo(gePoint3(1, 0, -1));
    z.LineTo(gePoint3(1, 1, -3));
    z.LineTo(gePoint3(0, 1, -3)); // the first of two equal lows
    z.LineTo(gePoint3(0, 0, 0));
    // The spans start at z 0, -1, -3 and -3. On a tie the earlier one is kept, so the contour
    // starts at (1, 1) and not at (0, 1).
    EXPECT_TRUE(z.SetStartAtLowestZ());
    EXPECT_EQ(z.StartPoint3D().z, -3.0);
    EXPECT_EQ(z.StartPoint2D().x, 1.0);
    EXPECT_EQ(z.StartPoint2D().y, 1.0);
    auto open = Polyline({{0, 0}, {1, 0}});
    EXPECT_FALSE(open->SetStartAtLowestZ());
}

TEST(vdContourEditingTest, SplitSpanAt)
{
    auto c = Polyline({{0, 0}, {2, 0}, {2, 2}});
    vdSpan* s = c->GetFirstSpan();
    vdSpan* a = nullptr;
    vdSpan* b = nullptr;
    // After the split the two parts should be reached through a and b; the test does not use the
    // old pointer s again.
    ASSERT_TRUE(c->SplitSpanAt(s, 0.5, false, &a, &b));
    EXPECT_EQ(c->Count(), 3);
    EXPECT_EQ(c->GetSpan(0), a);
    EXPECT_EQ(c->GetSpan(1), b);
    EXPECT_EQ(a->GetLength(0.001), 1.0);
    EXPECT_EQ(b->GetLength(0.001), 1.0);
    EXPECT_EQ(a->EndPoint2D().x, 1.0);
    ExpectJoined(*c);
    vdLineSpan stranger(gePoint3(0, 0, 0), gePoint3(1, 1, 0));
    // A failed split also resets the outputs, so the parts from the previous call are not mistaken
    // for new ones.
    EXPECT_FALSE(c->SplitSpanAt(&stranger, 0.5, false, &a, &b));
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    // A split at either end would leave a part of zero length, so with no start to move there is
    // nothing to do.
    EXPECT_FALSE(c->SplitSpanAt(c->GetFirstSpan(), 0.0, false));
    EXPECT_FALSE(c->SplitSpanAt(c->GetFirstSpan(), 1.0, false));
    // NaN compares false with any bound, so a test such as t <= 0 || t >= 1 would let it through;
    // a range check has to be written to catch it.
    EXPECT_FALSE(c->SplitSpanAt(c->GetFirstSpan(), std::nan(""), true));
}

TEST(vdContourEditingTest, SplitSpanAtMovesTheStartOfClosedContours)
{
    auto c = Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    vdSpan* first = c->GetFirstSpan();
    const std::vector<const vdSpan*> before = Spans(*c);
    // t = 0 on the first span: nothing to do.
    EXPECT_FALSE(c->SplitSpanAt(first, 0.0, true));
    EXPECT_EQ(Spans(*c), before);
    // t = 0 on another span: it becomes the first.
    EXPECT_TRUE(c->SplitSpanAt(c->GetSpan(2), 0.0, true));
    EXPECT_EQ(c->GetFirstSpan(), before[2]);
    // t = 1: the span after it becomes the first (around the end).
    EXPECT_TRUE(c->SplitSpanAt(c->GetLastSpan(), 1.0, true));
    EXPECT_EQ(c->GetFirstSpan(), before[2]);
    // Inside the span: the second part starts the contour.
    vdSpan* a = nullptr;
    vdSpan* b = nullptr;
    // Index 1 is now the original closing side from (0, 4) to (0, 0). It divides at (0, 2): b runs
    // on from there and leads the contour, while a, which arrives there, becomes the last span.
    EXPECT_TRUE(c->SplitSpanAt(c->GetSpan(1), 0.5, true, &a, &b));
    EXPECT_EQ(c->GetFirstSpan(), b);
    EXPECT_EQ(c->GetLastSpan(), a);
    EXPECT_EQ(c->StartPoint2D().x, 0.0);
    EXPECT_EQ(c->StartPoint2D().y, 2.0);
    EXPECT_TRUE(c->IsClosed());
    // Turning and splitting along a straight side do not change the enclosed area.
    EXPECT_EQ(c->GetSignedArea(), 16.0);
}

TEST(vdContourEditingTest, SplitLineSpanAt)
{
    vdContour c(-1, 0.001);
    // Has its own type and a slope, to show what each part inherits from the line.
    c.AppendSpan(new vdLineSpan(gePoint3(0, 0, 0), gePoint3(4, 0, -2), LeadInLine));
    c.AppendSpan(new vdArcSpan(gePoint3(4, 0, -2), gePoint3(4, 4, -2), 0.5));
    EXPECT_FALSE(c.SplitLineSpanAt(c.GetTailPosition(), 0.5)); // an arc
    EXPECT_FALSE(c.SplitLineSpanAt(c.GetHeadPosition(), 0.0));
    EXPECT_FALSE(c.SplitLineSpanAt(c.GetHeadPosition(), 1.0));
    // At a quarter of (0, 0, 0) to (4, 0, -2) the joint lies at x = 1, z = -0.5, so height is
    // interpolated along with x and y. The first part keeps the lead-in type and the second
    // becomes a NormalLine, so a lead is not carried on past the split.
    ASSERT_TRUE(c.SplitLineSpanAt(c.GetHeadPosition(), 0.25));
    EXPECT_EQ(Types(c), (std::vector<int>{LeadInLine, NormalLine, Arc}));
    EXPECT_EQ(c.GetFirstSpan()->EndPoint3D().x, 1.0);
    EXPECT_EQ(c.GetFirstSpan()->EndPoint3D().z, -0.5);
    ExpectJoined(c);
}

TEST(vdContourEditingTest, SplitAtSpan)
{
    struct Case
    {
        int at;
        bool deleteIt;
        int left;
        int taken; // -1: null
    };
    // Of five spans, splitting at index 2 leaves 0 and 1. The named span goes to the new contour,
    // giving 3, or is deleted, giving 2. Deleting the last span leaves nothing to hand out, and
    // the result is null, not an empty contour.
    const Case cases[] = {{2, false, 2, 3}, {2, true, 2, 2}, {0, false, 0, 5}, {4, true, 4, -1}, {4, false, 4, 1}};
    for (const Case& k : cases) {
        auto c = Polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
        UUID id{};
        // A recognisable identity, to show that the part split off carries the identity of the
        // contour it came from.
        id.Data1 = 77;
        c->SetUUID(id);
        // The returned contour belongs to the caller.
        std::unique_ptr<vdContour> part(c->SplitAtSpan(c->GetSpan(k.at), k.deleteIt));
        EXPECT_EQ(c->Count(), k.left) << k.at;
        if (k.taken < 0) {
            EXPECT_EQ(part, nullptr);
            continue;
        }
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->Count(), k.taken);
        EXPECT_EQ(part->GetUUID(), id);
        EXPECT_EQ(part->EndPoint2D().x, 5.0);
        ExpectJoined(*part);
    }
    auto c = Polyline({{0, 0}, {1, 0}, {2, 0}});
    vdLineSpan stranger(gePoint3(0, 0, 0), gePoint3(1, 1, 0));
    // A span that is not found must leave the whole contour in place, even with deletion asked
    // for.
    EXPECT_EQ(c->SplitAtSpan(&stranger, true), nullptr);
    EXPECT_EQ(c->Count(), 2);
}

TEST(vdContourEditingTest, Close)
{
    const double tol = 0.01;
    vdContour c(-1, tol);
    c.AppendSpan(new vdLineSpan(gePoint3(0, 0, 0), gePoint3(4, 0, 0)));
    c.AppendSpan(new vdLineSpan(gePoint3(4, 0, 0), gePoint3(4, 4, 0)));
    // Ends 0.005 short of the start, within the contour's tolerance of 0.01.
    c.AppendSpan(new vdLineSpan(gePoint3(4, 4, 0), gePoint3(0.005, 0, 0)));
    c.SetForcedOpen(true);
    // A tolerance of 0 stands for the contour's own. Both ends move to the middle of the gap,
    // 0.0025, so that they coincide exactly and neither takes the whole shift; closing also clears
    // the forced-open flag.
    EXPECT_TRUE(c.Close(0.0));
    EXPECT_FALSE(c.IsForcedOpen());
    EXPECT_EQ(c.StartPoint3D().x, 0.0025);
    EXPECT_EQ(c.EndPoint3D().x, 0.0025);
    EXPECT_TRUE(c.IsClosed());

    vdContour gap(-1, tol);
    gap.AppendSpan(new vdLineSpan(gePoint3(0, 0, 0), gePoint3(4, 0, 0)));
    gap.AppendSpan(new vdLineSpan(gePoint3(4, 0, 0), gePoint3(0.02, 0, 0)));
    // A gap of 0.02 exceeds 0.01. The refusal must leave the ends untouched, which the next line
    // checks.
    EXPECT_FALSE(gap.Close(0.0));
    EXPECT_EQ(gap.StartPoint3D().x, 0.0);
    EXPECT_TRUE(gap.Close(0.05)); // a tolerance of its own
    EXPECT_EQ(gap.StartPoint3D().x, 0.01);

    vdContour one(-1, tol);
    one.AppendSpan(new vdLineSpan(gePoint3(0, 0, 0), gePoint3(0.001, 0, 0)));
    // The ends of this single line are within tolerance of each other, but bringing them together
    // would leave a line of no length, so one line cannot be closed.
    EXPECT_FALSE(one.Close(0.0));
}

TEST(vdContourEditingTest, HeightsKeepTheSpansJoined)
{
    auto c = RoundedSquare();
    // Sets both ends of each span to the height; the calls after it work on that: -2 - 1 = -3,
    // then -3 x 2 = -6.
    c->SetZHeight(-2);
    for (const vdSpan* s : Spans(*c)) {
        EXPECT_EQ(s->StartPoint3D().z, -2.0);
        EXPECT_EQ(s->EndPoint3D().z, -2.0);
    }
    const double area = c->GetSignedArea();
    c->OffsetInZ(-1);
    EXPECT_TRUE(c->IsClosed());
    for (const vdSpan* s : Spans(*c))
        EXPECT_EQ(s->EndPoint3D().z, -3.0);
    c->ScaleZ(2);
    EXPECT_EQ(c->StartPoint3D().z, -6.0);
    // The signed area is taken in the plane, so changes of height must not alter it.
    EXPECT_EQ(c->GetSignedArea(), area);
    ExpectJoined(*c);

    // Spans that did not meet exactly in z now do: each starts at the previous one's new end.
    vdContour ramp(-1, 0.01);
    ramp.AppendSpan(new vdLineSpan(gePoint3(0, 0, 0), gePoint3(1, 0, -1)));
    // Starts 0.005 below the end of the first span, a step that fits within the tolerance of 0.01.
    // Moving each end on its own would carry it along as -2 and -2.005.
    ramp.AppendSpan(new vdLineSpan(gePoint3(1, 0, -1.005), gePoint3(2, 0, -2)));
    ramp.OffsetInZ(-1);
    EXPECT_EQ(ramp.GetSpan(1)->StartPoint3D().z, -2.0);
    EXPECT_EQ(ramp.GetSpan(1)->EndPoint3D().z, -3.0);
}

TEST(vdContourEditingTest, TransformTable)
{
    struct Case
    {
        const char* name;
        geMatrix3 m;
        bool arcs;        // arcs stay arcs
        double bulgeSign; // bulges multiplied by
    };
    // A bulge describes part of a circle. Uniform scales, rotations, shifts and mirrors keep
    // circles circular; unequal scales and shears turn them into ellipses, which an arc span
    // cannot hold, so those arcs have to become Beziers.
    const Case cases[] = {
        {"uniform scale 2", ScalingMatrix2D(geVector2(2, 2)), true, 1.0},
        {"mirror about the y axis", ScalingMatrix2D(geVector2(-1, 1)), true, -1.0},
        {"rotation", RotationMatrix2D(gePoint2(3, 4), 33.0), true, 1.0},
        {"translation", TranslationMatrix2D(geVector2(1e6, -5e5)), true, 1.0},
        {"scale 2, 1", ScalingMatrix2D(geVector2(2, 1)), false, 0.0},
        {"shear", geMatrix3(geVector3(1, 0.5, 0), geVector3(0, 1, 0), geVector3(0, 0, 1)), false, 0.0},
    };
    for (const Case& k : cases) {
        auto c = RoundedSquare();
        const std::vector<double> before = Bulges(*c);
        std::vector<gePoint2> mids;
        // Taken before the transform, which changes the contour in place; afterwards there would
        // be nothing to compare with.
        for (const vdSpan* s : Spans(*c))
            mids.push_back(k.m * s->PointAtParameter(0.5, 0.001));
        ASSERT_TRUE(c->Transform(k.m)) << k.name;
        EXPECT_EQ(c->ContainsArcs(), k.arcs) << k.name;
        EXPECT_EQ(c->ContainsBeziers(), !k.arcs) << k.name;
        if (k.arcs) {
            const std::vector<double> after = Bulges(*c);
            ASSERT_EQ(after.size(), before.size());
            // A bulge is a ratio, the arc's height over half its chord, so scaling leaves it
            // unchanged and a mirror flips its sign alone. That is why exact equality can be asked
            // for.
            for (size_t i = 0; i < after.size(); ++i)
                EXPECT_EQ(after[i], k.bulgeSign * before[i]) << k.name;
        }
        // Every span still passes through the transformed middle of the original one.
        const std::vector<const vdSpan*> spans = Spans(*c);
        for (size_t i = 0; i < spans.size(); ++i) {
            const gePoint2 p = spans[i]->PointAtParameter(0.5, 0.001);
            // The allowance grows with the coordinate, because rounding does: for the shift by 1e6
            // it is about 1e-3, and near the origin 1e-9.
            EXPECT_NEAR(p.x, mids[i].x, 1e-9 * std::max(1.0, std::fabs(mids[i].x))) << k.name << " " << i;
            EXPECT_NEAR(p.y, mids[i].y, 1e-9 * std::max(1.0, std::fabs(mids[i].y))) << k.name << " " << i;
        }
        ExpectJoined(*c);
    }
}

TEST(vdContourEditingTest, TransformSimilarityIsRelativeToTheScale)
{
    // A uniform scale, with or without rotation and mirror, keeps every arc: 25.4 (inches to millimetres), 30,
    // and every 0.05 from 1 to 100.
    int checked = 0;
    // i = 1980 gives 1 + 0.05 x 1980 = 100. Steps of 0.05 are mostly not exact in binary, so the
    // two scales measured from a matrix can differ in the last digits, more so in absolute terms
    // as they grow.
    for (int i = 0; i <= 1980; ++i) {
        const double s = 1.0 + 0.05 * i;
        // Variant 0 scales alone, 1 adds a rotation about (1, 2), and 2 mirrors and rotates, which
        // is the one that reverses the bulges.
        for (int variant = 0; variant < 3; ++variant) {
            geMatrix3 m = ScalingMatrix2D(geVector2(s, s));
            double sign = 1.0;
            if (variant == 1) {
                m = RotationMatrix2D(gePoint2(1, 2), 17.0 + i) * m;
            } else if (variant == 2) {
                m = RotationMatrix2D(gePoint2(0, 0), 5.0 * i) * ScalingMatrix2D(geVector2(-s, s));
                sign = -1.0;
            }
            auto c = RoundedSquare();
            const double b0 = Bulges(*c)[0];
            ASSERT_TRUE(c->Transform(m));
            ASSERT_FALSE(c->ContainsBeziers()) << "scale " << s << " variant " << variant;
            ASSERT_EQ(Bulges(*c)[0], sign * b0) << "scale " << s << " variant " << variant;
            ++checked;
        }
    }
    // Confirms that the loops really covered all 5943 combinations.
    EXPECT_EQ(checked, 1981 * 3);
    // Also tries values well below 1 and above the range of the loop, where a fixed absolute
    // tolerance would be too loose or too strict.
    for (double s : {25.4, 30.0, 1.0 / 25.4, 1000.0}) {
        auto c = RoundedSquare();
        ASSERT_TRUE(c->Transform(ScalingMatrix2D(geVector2(s, s))));
        EXPECT_TRUE(c->ContainsArcs()) << s;
    }
    // A real difference of scales is still seen, however small against the size.
    auto c = RoundedSquare();
    // The scales differ by one part in a million, 2.54e-5 in absolute terms. The comparison has to
    // be coarser than rounding and yet finer than this.
    ASSERT_TRUE(c->Transform(ScalingMatrix2D(geVector2(25.4, 25.4 * (1 + 1e-6)))));
    EXPECT_TRUE(c->ContainsBeziers());
    EXPECT_FALSE(c->ContainsArcs());
}

TEST(vdContourEditingTest, TransformRefusesMatricesThatAreNotFinite)
{
    auto c = RoundedSquare();
    const std::vector<const vdSpan*> before = Spans(*c);
    geMatrix3 m = IdentityMatrix2D();
    m[0].z = std::nan("");
    EXPECT_FALSE(c->Transform(m));
    // Back to the identity, so that the infinite entry is the sole reason for the second refusal.
    m = IdentityMatrix2D();
    m[1].y = HUGE_VAL;
    EXPECT_FALSE(c->Transform(m));
    // The check must come before the first span is changed: a matrix found bad halfway would leave
    // a contour that is partly transformed.
    EXPECT_EQ(Spans(*c), before);
    EXPECT_EQ(c->StartPoint2D().x, 2.0);
}

TEST(vdContourEditingTest, ArcToBezier)
{
    struct Case
    {
        gePoint3 s;
        gePoint3 e;
        double bulge;
    };
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 1.0},  {{0, 0, 0}, {10, 0, 0}, -0.3}, {{1, 2, -1}, {3, 9, -1}, 0.41},
        {{5, 5, 0}, {5, -5, 0}, -0.8}, {{0, 0, 0}, {1, 1, 0}, 0.01},
    };
    for (const Case& k : cases) {
        const vdArcSpan arc(k.s, k.e, k.bulge);
        // The caller owns the new span; the arc is left as it is.
        std::unique_ptr<vdBezierSpan> b(ArcSpanToBezierSpan(&arc));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Type(), Bezier);
        EXPECT_EQ(b->StartPoint3D().z, k.s.z);
        const gePoint2 m = arc.ArcMidPoint().XY();
        // The curve passes the middle of the arc at parameter 0.5. The transform test, which
        // compares middles by parameter, depends on this as well.
        const gePoint2 bm = b->PointAtParameter(0.5, 0.0);
        EXPECT_NEAR(bm.x, m.x, 1e-9);
        EXPECT_NEAR(bm.y, m.y, 1e-9);
        // The end tangents are the arc's.
        const geVector2 ts = arc.StartVector(true);
        const geVector2 bs = b->StartVector(true);
        EXPECT_NEAR(ts.x, bs.x, 1e-9);
        EXPECT_NEAR(ts.y, bs.y, 1e-9);
        const geVector2 te = arc.EndVector(true);
        const geVector2 be = b->EndVector(true);
        EXPECT_NEAR(te.x, be.x, 1e-9);
        EXPECT_NEAR(te.y, be.y, 1e-9);
        // Close to the circle everywhere: a cubic through the mid point with the end tangents strays from a
        // quarter circle by 2.7e-4 of the radius, growing with the sixth power of the sweep.
        gePoint3 c;
        double r = 0.0;
        // Also delivers the radius and the centre, against which the points of the curve are
        // measured below.
        const double sweep = arc.CalculateArcAngleInRadians(&r, &c);
        // The factor 4.5e-4 leaves room above the 2.7e-4 of a quarter circle. For bulge 1 the
        // sweep is twice a quarter, so the allowance is 4.5e-4 x 64 x 5 = 0.144 at radius 5. The
        // 1e-12 leaves room for rounding where the sweep is tiny, and the even power makes the
        // sign of the sweep irrelevant.
        const double allowed = 4.5e-4 * std::pow(sweep / (gePi / 2), 6.0) * r + 1e-12;
        for (int i = 1; i < 10; ++i) {
            const gePoint2 p = b->PointAtParameter(i / 10.0, 0.0);
            EXPECT_NEAR(std::sqrt(DistBetweenPointsSq(p, c.XY())), r, allowed) << k.bulge;
        }
    }
    // So flat that its radius would be about 2.5e7 for a chord of 10. It is treated as straight,
    // with control points at 0.3 and 0.6 of the chord, so 3 and 6.
    const vdArcSpan flat(gePoint3(0, 0, 0), gePoint3(10, 0, 0), 1e-7);
    std::unique_ptr<vdBezierSpan> f(ArcSpanToBezierSpan(&flat));
    EXPECT_EQ(f->ControlPoint1().x, 3.0);
    EXPECT_EQ(f->ControlPoint2().x, 6.0);
    EXPECT_EQ(ArcSpanToBezierSpan(nullptr), nullptr);
}

TEST(vdContourEditingTest, SmashReplacesCurvesByLines)
{
    auto c = RoundedSquare(0.01);
    // Appended at the end, so smashing it leaves the indices of the lines and arcs before it as
    // they are.
    c->BezierTo(gePoint3(-3, -3, 0), gePoint2(1, -2), gePoint2(-2, -1));
    const std::vector<const vdSpan*> lines = {c->GetSpan(0), c->GetSpan(2)};
    // The second argument keeps arcs: this pass divides the Bezier alone, and the next one takes
    // the arcs too.
    ASSERT_TRUE(c->Smash(0.01, true));
    EXPECT_FALSE(c->ContainsBeziers());
    EXPECT_TRUE(c->ContainsArcs());
    EXPECT_EQ(c->GetSpan(0), lines[0]); // lines keep their spans
    EXPECT_EQ(c->GetSpan(2), lines[1]);
    ExpectJoined(*c);
    const int withArcs = c->Count();
    ASSERT_TRUE(c->Smash(0.01, false));
    EXPECT_FALSE(c->ContainsArcs());
    EXPECT_GT(c->Count(), withArcs);
    for (const vdSpan* s : Spans(*c))
        EXPECT_EQ(s->Type(), NormalLine);
    ExpectJoined(*c);
    // Index 0 can still be compared, but index 2 cannot: the arc at index 1 is now several lines
    // and has pushed the later spans back.
    EXPECT_EQ(c->GetSpan(0), lines[0]);
}

TEST(vdContourEditingTest, SmashSpanAt)
{
    vdContour c(-1, 0.01);
    c.AppendSpan(new vdLineSpan(gePoint3(0, 0, 0), gePoint3(1, 0, 0), LeadInLine));
    // A half circle of radius 1 that also descends, so the lines replacing it must share out the
    // drop in height.
    c.AppendSpan(new vdArcSpan(gePoint3(1, 0, 0), gePoint3(3, 0, -1), 1.0, LeadOutArc));
    c.AppendSpan(new vdLineSpan(gePoint3(3, 0, -1), gePoint3(4, 0, -1)));
    // Succeeds without doing anything, since a plain line is already in its final form; the result
    // does not tell whether the contour changed.
    EXPECT_TRUE(c.SmashSpanAt(c.GetTailPosition(), 0.01)); // a NormalLine stays
    EXPECT_EQ(c.Count(), 3);
    EXPECT_TRUE(c.SmashSpanAt(c.GetHeadPosition(), 0.01)); // a lead-in line becomes a NormalLine
    EXPECT_EQ(c.GetFirstSpan()->Type(), NormalLine);
    // Fetched after the head was handled; once the arc itself is smashed, this position should not
    // be used again.
    POSITION arc = c.GetHeadPosition()->next;
    ASSERT_TRUE(c.SmashSpanAt(arc, 0.01));
    EXPECT_FALSE(c.ContainsArcs());
    EXPECT_GT(c.Count(), 4);
    // The arc went from z 0 to z -1: its lines run down along it and meet the spans around them.
    ExpectJoined(c);
    EXPECT_EQ(c.GetSpan(1)->StartPoint3D().z, 0.0);
    // The last span is the untouched line, so Count() - 2 is the last line made from the arc.
    EXPECT_EQ(c.GetSpan(c.Count() - 2)->EndPoint3D().z, -1.0);
}

TEST(vdContourEditingTest, NegateAndConvertArcs)
{
    auto c = RoundedSquare();
    const std::vector<double> b = Bulges(*c);
    // Each arc keeps its ends and swings to the other side of its chord, so the rounded corners
    // turn into scooped ones.
    c->NegateArcBulges();
    EXPECT_EQ(Bulges(*c)[0], -b[0]);
    EXPECT_EQ(c->GetSpan(1)->StartPoint2D().x, 8.0); // the ends stay
    EXPECT_TRUE(c->ConvertArcsToBeziers());
    EXPECT_FALSE(c->ContainsArcs());
    // One Bezier for each arc: the four lines and four curves still make eight spans.
    EXPECT_EQ(c->Count(), 8);
    ExpectJoined(*c);
}

TEST(vdContourEditingTest, ConnectToJoinsAnIslandIntoItsBoundary)
{
    for (const bool allStarts : {false, true}) {
        auto outer = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        // Runs against the boundary, so its area counts negative: 100 - 4 = 96 is the area with
        // the hole taken out.
        auto inner = Polygon({{6, 6}, {6, 8}, {8, 8}, {8, 6}}); // clockwise
        const double expected = outer->GetSignedArea() + inner->GetSignedArea();
        // Noted before the island is given away. Its spans are moved into the boundary and not
        // copied, so these pointers can be looked for there afterwards.
        const std::vector<const vdSpan*> innerSpans = Spans(*inner);
        // On success the boundary takes over the island, hence release().
        ASSERT_TRUE(outer->ConnectTo(inner.release(), 0.0, allStarts));
        // Four sides, four island spans and two link lines.
        EXPECT_EQ(outer->Count(), 10);
        ExpectJoined(*outer);
        EXPECT_TRUE(outer->IsClosed());
        // Makes the area be measured anew over the joined outline. The links run along the same
        // line out and back, so their contributions cancel and the sum of the two areas remains.
        outer->InvalidateBoundingBox();
        EXPECT_NEAR(outer->GetSignedArea(), expected, 1e-12);
        const std::vector<int> types = Types(*outer);
        if (!allStarts) {
            // From the start of the first span (0, 0) to the nearest start of the island, (6, 6).
            EXPECT_EQ(types, (std::vector<int>{LinkOutLine, NormalLine, NormalLine, NormalLine, NormalLine,
                                               LinkBackLine, NormalLine, NormalLine, NormalLine, NormalLine}));
            EXPECT_EQ(outer->GetFirstSpan()->EndPoint2D().x, 6.0);
            EXPECT_EQ(outer->GetFirstSpan()->EndPoint2D().y, 6.0);
        } else {
            // The nearest pair of starts: (10, 10) of the boundary and (8, 8) of the island.
            EXPECT_EQ(types, (std::vector<int>{NormalLine, NormalLine, LinkOutLine, NormalLine, NormalLine, NormalLine,
                                               NormalLine, LinkBackLine, NormalLine, NormalLine}));
            // The corner (10, 10) is the start of span 2, so the link goes in there, after the
            // first two sides. The distance to (8, 8) is about 2.83.
            const vdSpan* out = outer->GetSpan(2);
            EXPECT_EQ(out->StartPoint2D().x, 10.0);
            EXPECT_EQ(out->EndPoint2D().x, 8.0);
            EXPECT_EQ(outer->GetSpan(3), innerSpans[2]); // the island turned to start there
        }
    }
}

TEST(vdContourEditingTest, ConnectToRefusesWhatCannotBeJoined)
{
    auto outer = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    auto open = Polyline({{2, 2}, {3, 2}, {3, 3}});
    vdContour empty(0.001);
    vdContour point(0.001);
    point.AppendPoint(gePoint3(5, 5, 0));
    // Plain pointers, some to objects on the stack: a refused contour stays with the caller, so
    // ConnectTo may neither keep nor delete it.
    EXPECT_FALSE(outer->ConnectTo(open.get(), 0.0, true));
    EXPECT_FALSE(outer->ConnectTo(&empty, 0.0, true));
    EXPECT_FALSE(outer->ConnectTo(&point, 0.0, true));
    EXPECT_FALSE(outer->ConnectTo(nullptr, 0.0, true));
    // A contour cannot be its own island: its spans would be moved into the list they come from.
    EXPECT_FALSE(outer->ConnectTo(outer.get(), 0.0, true));
    EXPECT_EQ(outer->Count(), 4);
    EXPECT_EQ(open->Count(), 2);
    vdContour none(0.001);
    auto island = Polygon({{2, 2}, {3, 2}, {3, 3}});
    // An empty receiver has no span start to link from, and the island keeps its spans.
    EXPECT_FALSE(none.ConnectTo(island.get(), 0.0, true));
    EXPECT_EQ(island->Count(), 3);
}
