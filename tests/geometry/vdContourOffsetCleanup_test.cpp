// The clean-up of offset contours: link detours, corner arcs, short links, short spans, square corners and the
// contours too small to keep.
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdLineSpan.h"
#include "vdTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace vdtest;

namespace {

std::vector<const vdSpan*> Spans(const vdContour& c)
{
    std::vector<const vdSpan*> out;
    for (POSITION pos = c.GetHeadPosition(); pos;)
        out.push_back(vdContour::GetNext(pos));
    return out;
}

void ExpectJoined(const vdContour& c, double tol = 1e-12)
{
    const vdSpan* prev = nullptr;
    for (const vdSpan* s : Spans(c)) {
        if (prev) {
            EXPECT_NEAR(prev->EndPoint3D().x, s->StartPoint3D().x, tol);
            EXPECT_NEAR(prev->EndPoint3D().y, s->StartPoint3D().y, tol);
        }
        prev = s;
    }
}

// A contour built from points, each span of the type given with the point it runs to.
struct Step
{
    double x;
    double y;
    int type;
};

std::unique_ptr<vdContour> Path(double x0, double y0, std::initializer_list<Step> steps, double tol = 0.001)
{
    auto c = std::make_unique<vdContour>(-1, tol);
    gePoint3 at(x0, y0, 0);
    for (const Step& s : steps) {
        const gePoint3 to(s.x, s.y, 0);
        EXPECT_TRUE(c->AppendSpan(new vdLineSpan(at, to, s.type)));
        at = to;
    }
    return c;
}

// The offset by r = 1 of the 10 x 10 square from (0, 0) as the diagram walk makes it: every corner is a detour
// from the offset to the square's corner and back out.
std::unique_ptr<vdContour> SquareOffsetWithLinks(double outLength = 1.0)
{
    return Path(0, -1,
                {{10, -1, NormalLine},
                 {10, 0, TempLine3},
                 {10 + outLength, 0, TempLine2},
                 {11, 10, NormalLine},
                 {10, 10, TempLine3},
                 {10, 11, TempLine2},
                 {0, 11, NormalLine},
                 {0, 10, TempLine3},
                 {-1, 10, TempLine2},
                 {-1, 0, NormalLine},
                 {0, 0, TempLine3},
                 {0, -1, TempLine2}});
}

int CornerArcCount(const vdContour& c)
{
    int n = 0;
    for (const vdSpan* s : Spans(c))
        n += (s->IsArcType() && (s->TypeInteger() & vdCornerArcFlag)) ? 1 : 0;
    return n;
}

} // namespace

TEST(vdContourOffsetCleanupTest, AnOutAndBackDetourIsRemoved)
{
    auto c =
        Path(0, 0, {{5, 0, NormalLine}, {5, 3, TempLine3}, {5, 0, TempLine2}, {5, 5, NormalLine}, {0, 0, NormalLine}});
    const vdSpan* after = c->GetSpan(3);
    ASSERT_TRUE(c->RemoveLinkExcursions(1.0));
    ASSERT_EQ(c->Count(), 3);
    EXPECT_EQ(c->GetSpan(1), after);
    EXPECT_EQ(after->StartPoint2D().x, 5.0);
    EXPECT_EQ(after->StartPoint2D().y, 0.0);
    ExpectJoined(*c);
    // A pair across the end of the list: the last span is followed by the first.
    auto wrap =
        Path(5, 3, {{5, 0, TempLine2}, {5, 5, NormalLine}, {0, 5, NormalLine}, {5, 0, NormalLine}, {5, 3, TempLine3}});
    ASSERT_TRUE(wrap->RemoveLinkExcursions(1.0));
    EXPECT_EQ(wrap->Count(), 3);
    EXPECT_TRUE(wrap->IsClosed());
}

TEST(vdContourOffsetCleanupTest, AContourShrunkIntoItsCornerCircleIsEmptied)
{
    // Ten spans within r = 3 of the last corner point (5, 0), one of them an excursion.
    auto c = Path(4, 0,
                  {{4, 1, NormalLine},
                   {5, 1, NormalLine},
                   {5, 0, TempLine3},
                   {5, 1, TempLine2},
                   {6, 1, NormalLine},
                   {6, 0, NormalLine},
                   {6, -1, NormalLine},
                   {5, -1, NormalLine},
                   {4, -1, NormalLine},
                   {4, 0, NormalLine}});
    ASSERT_EQ(c->Count(), 10);
    EXPECT_FALSE(c->RemoveLinkExcursions(3.0));
    EXPECT_TRUE(c->IsEmpty());
    // The same with a larger contour keeps it.
    auto big = Path(4, 0,
                    {{4, 1, NormalLine},
                     {5, 1, NormalLine},
                     {5, 0, TempLine3},
                     {5, 1, TempLine2},
                     {16, 1, NormalLine},
                     {16, -1, NormalLine},
                     {4, 0, NormalLine}});
    EXPECT_TRUE(big->RemoveLinkExcursions(3.0));
    EXPECT_EQ(big->Count(), 5);
    // Nothing removed: true, untouched.
    auto none = Path(0, 0, {{1, 0, NormalLine}, {1, 1, TempLine3}, {2, 2, TempLine2}});
    EXPECT_TRUE(none->RemoveLinkExcursions(3.0));
    EXPECT_EQ(none->Count(), 3);
    vdContour empty(0.001);
    EXPECT_FALSE(empty.RemoveLinkExcursions(1.0));
    auto links = Path(0, 0, {{1, 0, TempLine3}, {1, 1, TempLine2}});
    EXPECT_FALSE(links->RemoveLinkExcursions(1.0));
    EXPECT_TRUE(links->IsOnlyLinks());
}

TEST(vdContourOffsetCleanupTest, ALinkPairBecomesTheArcAboutItsCornerPoint)
{
    auto c = Path(-6, 3, {{-4, 3, NormalLine}, {0, 0, TempLine3}, {4, 3, TempLine2}, {6, 3, NormalLine}});
    const POSITION a = c->GetHeadPosition()->next;
    const POSITION at = c->MergeLinkPair(a, a->next);
    ASSERT_NE(at, nullptr);
    ASSERT_EQ(c->Count(), 3);
    const vdSpan* s = vdContour::GetAt(at);
    ASSERT_TRUE(s->IsArcType());
    EXPECT_EQ(s->TypeInteger(), Arc | vdCornerArcFlag);
    const auto* arc = static_cast<const vdArcSpan*>(s);
    gePoint3 centre;
    EXPECT_NEAR(arc->RadiusAndCentre(&centre), 5.0, 1e-9);
    EXPECT_NEAR(centre.x, 0.0, 1e-9);
    EXPECT_NEAR(centre.y, 0.0, 1e-9);
    EXPECT_NEAR(arc->ArcMidPoint().x, 0.0, 1e-9);
    EXPECT_NEAR(arc->ArcMidPoint().y, 5.0, 1e-9);
    EXPECT_EQ(CornerArcCount(*c), 1);
    c->SplitCornerArcs();
    ASSERT_EQ(c->Count(), 4);
    EXPECT_EQ(CornerArcCount(*c), 0);
    EXPECT_EQ(c->GetSpan(1)->TypeInteger(), Arc);
    EXPECT_EQ(c->GetSpan(2)->TypeInteger(), Arc);
    EXPECT_NEAR(c->GetSpan(1)->EndPoint2D().x, 0.0, 1e-9);
    EXPECT_NEAR(c->GetSpan(1)->EndPoint2D().y, 5.0, 1e-9);
    for (int i = 1; i <= 2; ++i) {
        const gePoint2 m = c->GetSpan(i)->PointAtParameter(0.5, 0.001);
        EXPECT_NEAR(std::hypot(m.x, m.y), 5.0, 1e-9); // both halves on the circle about the corner point
    }
    ExpectJoined(*c);
    // A pair that is not a TempLine3 followed by a TempLine2 is not merged.
    EXPECT_EQ(c->MergeLinkPair(c->GetHeadPosition(), c->GetHeadPosition()->next), nullptr);
}

TEST(vdContourOffsetCleanupTest, TheCornerArcLiesBeyondTheCornerPointOnEitherSide)
{
    // The corner point left of the chord from P to Q (a walk the other way round): the arc still runs on the
    // circle about it, on the far side of the chord.
    auto c = Path(-6, 3, {{-4, 3, NormalLine}, {0, 6, TempLine3}, {4, 3, TempLine2}, {6, 3, NormalLine}});
    const POSITION a = c->GetHeadPosition()->next;
    const POSITION at = c->MergeLinkPair(a, a->next);
    ASSERT_NE(at, nullptr);
    const auto* arc = static_cast<const vdArcSpan*>(vdContour::GetAt(at));
    gePoint3 centre;
    EXPECT_NEAR(arc->RadiusAndCentre(&centre), 5.0, 1e-12);
    EXPECT_NEAR(centre.y, 6.0, 1e-12);
    EXPECT_NEAR(arc->ArcMidPoint().y, 1.0, 1e-12);
}

TEST(vdContourOffsetCleanupTest, CleanUpOfASquareOffset)
{
    auto c = SquareOffsetWithLinks();
    ASSERT_TRUE(c->IsClosed());
    ASSERT_TRUE(c->CleanUpOffsetCorners(1.0));
    // Four sides and every corner arc in two halves.
    ASSERT_EQ(c->Count(), 12);
    int arcs = 0;
    for (const vdSpan* s : Spans(*c)) {
        EXPECT_EQ(s->TypeInteger() & vdCornerArcFlag, 0);
        EXPECT_NE(s->Type(), TempLine2);
        EXPECT_NE(s->Type(), TempLine3);
        arcs += s->IsArcType() ? 1 : 0;
    }
    EXPECT_EQ(arcs, 8);
    EXPECT_TRUE(c->IsClosed());
    ExpectJoined(*c);
    // The corner arcs are polygonized at 0.001: the area is that of the rounded square within 0.005.
    EXPECT_NEAR(c->GetSignedArea(), 100.0 + 40.0 + gePi, 0.005);
}

TEST(vdContourOffsetCleanupTest, AShortOutLinkIsStretchedToTheOffsetCircle)
{
    // The link out of the first corner ends half way to the offset: it is stretched to the circle of radius 1
    // about its start (10, 0), and the side after it starts there.
    auto c = SquareOffsetWithLinks(0.5);
    ASSERT_EQ(c->ExtendShortOutLinks(1.0), 1);
    const vdSpan* link = c->GetSpan(2);
    ASSERT_EQ(link->Type(), TempLine2);
    EXPECT_NEAR(std::hypot(link->EndPoint2D().x - 10, link->EndPoint2D().y), 1.0, 1e-12);
    EXPECT_EQ(c->GetSpan(3)->StartPoint3D().x, link->EndPoint3D().x);
    EXPECT_EQ(c->GetSpan(3)->StartPoint3D().y, link->EndPoint3D().y);
    EXPECT_EQ(c->GetSpan(3)->EndPoint2D().y, 10.0);
    EXPECT_EQ(c->Count(), 12);
    // The whole clean-up then makes the same corners.
    auto d = SquareOffsetWithLinks(0.5);
    ASSERT_TRUE(d->CleanUpOffsetCorners(1.0));
    EXPECT_EQ(d->Count(), 12);
    ExpectJoined(*d);
}

TEST(vdContourOffsetCleanupTest, ShortLinksSwallowSpansInsideTheCircle)
{
    // Forward: the TempLine2 from (0, 0) of length 0.2 runs into two short lines inside the circle of radius 1
    // and a long one that leaves it.
    auto c = Path(0, -3,
                  {{0, 0, TempLine3},
                   {0.2, 0, TempLine2},
                   {0.4, 0, NormalLine},
                   {0.6, 0, NormalLine},
                   {5, 0, NormalLine},
                   {5, -3, NormalLine},
                   {0, -3, NormalLine}});
    ASSERT_EQ(c->ExtendShortOutLinks(1.0), 1);
    ASSERT_EQ(c->Count(), 5);
    EXPECT_NEAR(c->GetSpan(1)->EndPoint2D().x, 1.0, 1e-12);
    EXPECT_NEAR(c->GetSpan(2)->StartPoint2D().x, 1.0, 1e-12);
    EXPECT_EQ(c->GetSpan(2)->EndPoint2D().x, 5.0);
    ExpectJoined(*c);

    // Backward, the mirror: the TempLine3 ending at (0, 0) swallows the spans before it inside the circle.
    auto b = Path(0, -3,
                  {{-5, 0, NormalLine},
                   {-0.6, 0, NormalLine},
                   {-0.4, 0, NormalLine},
                   {-0.2, 0, NormalLine},
                   {0, 0, TempLine3},
                   {0, -3, TempLine2}});
    ASSERT_EQ(b->ExtendShortBackLinks(1.0), 1);
    ASSERT_EQ(b->Count(), 4);
    const vdSpan* link = b->GetSpan(2);
    EXPECT_EQ(link->Type(), TempLine3);
    EXPECT_NEAR(link->StartPoint2D().x, -1.0, 1e-12);
    EXPECT_NEAR(b->GetSpan(1)->EndPoint2D().x, -1.0, 1e-12);
    ExpectJoined(*b);
}

TEST(vdContourOffsetCleanupTest, AShortLinkCutsAnArcWhereItLeavesTheCircle)
{
    vdContour c(-1, 0.001);
    c.AppendSpan(new vdLineSpan(gePoint3(0, -2, 0), gePoint3(0, 0, 0), TempLine3));
    c.AppendSpan(new vdLineSpan(gePoint3(0, 0, 0), gePoint3(0.5, 0, 0), TempLine2));
    // A half circle of radius 2 about (2.5, 0), anticlockwise from (0.5, 0) through (2.5, -2) to (4.5, 0).
    c.AppendSpan(new vdArcSpan(gePoint3(0.5, 0, 0), gePoint3(4.5, 0, 0), 1.0));
    c.AppendSpan(new vdLineSpan(gePoint3(4.5, 0, 0), gePoint3(0, -2, 0)));
    ASSERT_EQ(c.ExtendShortOutLinks(1.0), 1);
    ASSERT_EQ(c.Count(), 4);
    const gePoint2 x = c.GetSpan(1)->EndPoint2D();
    EXPECT_NEAR(std::hypot(x.x, x.y), 1.0, 1e-9);       // on the circle about the link's start
    EXPECT_NEAR(std::hypot(x.x - 2.5, x.y), 2.0, 1e-9); // and on the arc's circle
    const auto* part = fwDynamicCast<vdArcSpan>(c.GetSpan(2));
    ASSERT_NE(part, nullptr);
    gePoint3 centre;
    EXPECT_NEAR(part->RadiusAndCentre(&centre), 2.0, 1e-9);
    EXPECT_NEAR(centre.x, 2.5, 1e-9);
    EXPECT_NEAR(centre.y, 0.0, 1e-9);
    EXPECT_GT(part->Bulge(), 0.0);
    EXPECT_EQ(part->EndPoint2D().x, 4.5);
    ExpectJoined(c);
}

TEST(vdContourOffsetCleanupTest, JoinCornerArcsMeetWhereTheirCirclesCross)
{
    // Two clockwise corner arcs about (0, 0) and (6, 0), radius 5, that do not quite meet: the first ends at
    // (4, 3), the second starts at (2, 3). They are rebuilt to meet at (3, 4), where their circles cross.
    vdContour c(-1, 3.0);
    auto* a = new vdArcSpan(gePoint3(0, 5, 0), gePoint3(4, 3, 0), gePoint3(0, 0, 0), false);
    auto* b = new vdArcSpan(gePoint3(2, 3, 0), gePoint3(6, 5, 0), gePoint3(6, 0, 0), false);
    a->SetTypeInteger(Arc | vdCornerArcFlag);
    b->SetTypeInteger(Arc | vdCornerArcFlag);
    ASSERT_TRUE(c.AppendSpan(a));
    ASSERT_TRUE(c.AppendSpan(b));
    c.AppendSpan(new vdLineSpan(gePoint3(6, 5, 0), gePoint3(6, 8, 0)));
    c.AppendSpan(new vdLineSpan(gePoint3(6, 8, 0), gePoint3(0, 8, 0)));
    c.AppendSpan(new vdLineSpan(gePoint3(0, 8, 0), gePoint3(0, 5, 0)));
    ASSERT_TRUE(c.IsClosed());
    c.JoinCornerArcs();
    ASSERT_EQ(c.Count(), 5);
    EXPECT_EQ(CornerArcCount(c), 0);
    EXPECT_NEAR(c.GetSpan(0)->EndPoint2D().x, 3.0, 1e-9);
    EXPECT_NEAR(c.GetSpan(0)->EndPoint2D().y, 4.0, 1e-9);
    EXPECT_EQ(c.GetSpan(0)->EndPoint3D().x, c.GetSpan(1)->StartPoint3D().x);
    gePoint3 ca;
    gePoint3 cb;
    EXPECT_NEAR(static_cast<const vdArcSpan*>(c.GetSpan(0))->RadiusAndCentre(&ca), 5.0, 1e-9);
    EXPECT_NEAR(static_cast<const vdArcSpan*>(c.GetSpan(1))->RadiusAndCentre(&cb), 5.0, 1e-9);
    EXPECT_NEAR(ca.x, 0.0, 1e-9);
    EXPECT_NEAR(cb.x, 6.0, 1e-9);
}

TEST(vdContourOffsetCleanupTest, CrossingCornerArcsAreCutBackToTheirChord)
{
    // Two half circles of radius 5 about (0, 0) and (6, 0) that overlap between x = 1 and x = 5: both are cut
    // back to the chord from (3, -4) to (3, 4) where their circles cross.
    vdContour c(-1, 0.001);
    auto* a = new vdArcSpan(gePoint3(0, -5, 0), gePoint3(0, 5, 0), 1.0);
    auto* b = new vdArcSpan(gePoint3(6, 5, 0), gePoint3(6, -5, 0), 1.0);
    a->SetTypeInteger(Arc | vdCornerArcFlag);
    b->SetTypeInteger(Arc | vdCornerArcFlag);
    c.AppendSpan(a);
    c.AppendSpan(new vdLineSpan(gePoint3(0, 5, 0), gePoint3(6, 5, 0)));
    c.AppendSpan(b);
    c.AppendSpan(new vdLineSpan(gePoint3(6, -5, 0), gePoint3(0, -5, 0)));
    ASSERT_TRUE(c.IsClosed());
    c.CutCrossingCornerArcs();
    EXPECT_EQ(CornerArcCount(c), 0);
    ASSERT_EQ(c.Count(), 8);
    std::vector<int> types;
    for (const vdSpan* s : Spans(c))
        types.push_back(s->Type());
    EXPECT_EQ(types, (std::vector<int>{Arc, NormalLine, Arc, NormalLine, Arc, NormalLine, Arc, NormalLine}));
    EXPECT_NEAR(c.GetSpan(1)->StartPoint2D().x, 3.0, 1e-9);
    EXPECT_NEAR(c.GetSpan(1)->StartPoint2D().y, -4.0, 1e-9);
    EXPECT_NEAR(c.GetSpan(1)->EndPoint2D().y, 4.0, 1e-9);
    EXPECT_NEAR(c.GetSpan(5)->StartPoint2D().y, 4.0, 1e-9);
    EXPECT_NEAR(c.GetSpan(5)->EndPoint2D().y, -4.0, 1e-9);
    ExpectJoined(c, 1e-9);
    // Open contours are left alone.
    auto open = Path(0, 0, {{1, 0, NormalLine}});
    open->CutCrossingCornerArcs();
    open->JoinCornerArcs();
    EXPECT_EQ(open->Count(), 1);
}

TEST(vdContourOffsetCleanupTest, MakeOffsetsSquare)
{
    // The offset by 5 of the 10 x 10 square: sides and corner arcs of radius 5.
    const double q = 0.41421356237309515;
    auto build = [q](double radius, double tol) {
        auto c = std::make_unique<vdContour>(-1, tol);
        c->AppendPoint(gePoint3(0, -radius, 0));
        c->LineTo(gePoint3(10, -radius, 0));
        c->ArcTo(gePoint3(10 + radius, 0, 0), q);
        c->LineTo(gePoint3(10 + radius, 10, 0));
        c->ArcTo(gePoint3(10, 10 + radius, 0), q);
        c->LineTo(gePoint3(0, 10 + radius, 0));
        c->ArcTo(gePoint3(-radius, 10, 0), q);
        c->LineTo(gePoint3(-radius, 0, 0));
        c->ArcTo(gePoint3(0, -radius, 0), q);
        return c;
    };
    auto c = build(5, 0.01);
    ASSERT_TRUE(c->MakeOffsetsSquare(5, true, 10));
    ASSERT_EQ(c->Count(), 4);
    EXPECT_FALSE(c->ContainsArcs());
    EXPECT_NEAR(c->GetSignedArea(), 400.0, 1e-9);
    EXPECT_NEAR(c->GetFirstSpan()->EndPoint2D().x, 15.0, 1e-9);
    EXPECT_NEAR(c->GetFirstSpan()->EndPoint2D().y, -5.0, 1e-9);
    ExpectJoined(*c, 1e-9);

    auto other = build(4.9, 0.01);
    EXPECT_FALSE(other->MakeOffsetsSquare(5, true, 10)); // not arcs of this offset
    EXPECT_TRUE(other->ContainsArcs());
    auto against = build(5, 0.01);
    EXPECT_FALSE(against->MakeOffsetsSquare(5, false, 10)); // they turn with the contour
    auto near = build(5, 0.01);
    EXPECT_FALSE(near->MakeOffsetsSquare(5, true, 2)); // the corners lie 2.07 beyond the arcs
    EXPECT_FALSE(near->MakeOffsetsSquare(0, true, 10));
    EXPECT_FALSE(near->MakeOffsetsSquare(5, true, 0));

    // Without straight neighbours the corner is made of two lines of its own.
    vdContour lone(-1, 0.01);
    lone.AppendSpan(new vdArcSpan(gePoint3(5, 0, 0), gePoint3(0, 5, 0), q));
    ASSERT_TRUE(lone.MakeOffsetsSquare(5, true, 10));
    ASSERT_EQ(lone.Count(), 2);
    EXPECT_NEAR(lone.GetFirstSpan()->EndPoint2D().x, 5.0, 1e-9);
    EXPECT_NEAR(lone.GetFirstSpan()->EndPoint2D().y, 5.0, 1e-9);
}

TEST(vdContourOffsetCleanupTest, RemoveShortSpans)
{
    auto c = Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    // A zero-length span between the second and third sides.
    auto* zero = new vdLineSpan(gePoint3(4, 4, 0), gePoint3(4, 4, 0));
    ASSERT_TRUE(c->InsertAfter(c->GetHeadPosition()->next, zero));
    ASSERT_EQ(c->Count(), 5);
    EXPECT_EQ(c->RemoveShortSpans(0.00001), 1);
    ASSERT_EQ(c->Count(), 4);
    EXPECT_EQ(c->GetSpan(1)->EndPoint2D().y, 4.0);
    EXPECT_EQ(c->GetSpan(2)->StartPoint2D().x, 4.0);
    ExpectJoined(*c);

    // Between a line and an arc the joint takes the arc's end z.
    vdContour mixed(-1, 0.001);
    mixed.AppendSpan(new vdLineSpan(gePoint3(0, 0, 0), gePoint3(1, 0, 0)));
    mixed.AppendSpan(new vdLineSpan(gePoint3(1, 0, 0), gePoint3(1, 0, -0.000001)));
    mixed.AppendSpan(new vdArcSpan(gePoint3(1, 0, -0.000001), gePoint3(3, 0, -2), 0.5));
    EXPECT_EQ(mixed.RemoveShortSpans(0.00001), 1);
    EXPECT_EQ(mixed.GetFirstSpan()->EndPoint3D().z, -2.0);
    EXPECT_EQ(mixed.GetLastSpan()->StartPoint3D().z, -2.0);

    // Repeated passes: what a removal leaves short goes too; a single point is left alone.
    vdContour point(0.001);
    point.AppendPoint(gePoint3(1, 1, 0));
    EXPECT_EQ(point.RemoveShortSpans(1.0), 0);
    auto open = Polyline({{0, 0}, {0.000001, 0}, {5, 0}});
    EXPECT_EQ(open->RemoveShortSpans(0.00001), 1);
    EXPECT_EQ(open->Count(), 1);
    EXPECT_EQ(open->StartPoint2D().x, 0.0);
}

TEST(vdContourOffsetCleanupTest, ContoursNotWorthKeeping)
{
    // Only links left after the clean-up steps, or nothing at all.
    auto links = Path(0, 0, {{1, 0, TempLine3}, {1, 1, TempLine2}, {0, 0, TempLine3}});
    EXPECT_FALSE(links->CleanUpOffsetCorners(1.0));
    vdContour empty(0.001);
    EXPECT_FALSE(empty.CleanUpOffsetCorners(1.0));
    auto tiny = Path(0, 0, {{1, 0, TempLine1}, {1, 1, TempLine1}, {0, 1, NormalLine}, {0, 0, TempLine1}});
    EXPECT_TRUE(tiny->IsTiny());
    auto square = Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_FALSE(square->IsTiny());
    EXPECT_TRUE(square->CleanUpOffsetCorners(1.0));
    EXPECT_EQ(square->Count(), 4);
}

TEST(vdContourOffsetCleanupTest, APendingLinkGoesOnFromTheHeadOnce)
{
    // The short link is the last span of the list: the side it runs into is the first.
    auto c = SquareOffsetWithLinks(0.5);
    ASSERT_TRUE(c->SetStartSpan(c->GetSpan(3)));
    ASSERT_EQ(c->GetLastSpan()->Type(), TempLine2);
    ASSERT_EQ(c->ExtendShortOutLinks(1.0), 1);
    EXPECT_NEAR(std::hypot(c->GetLastSpan()->EndPoint2D().x - 10, c->GetLastSpan()->EndPoint2D().y), 1.0, 1e-12);
    EXPECT_EQ(c->GetFirstSpan()->StartPoint3D().x, c->GetLastSpan()->EndPoint3D().x);
    EXPECT_EQ(c->GetFirstSpan()->StartPoint3D().y, c->GetLastSpan()->EndPoint3D().y);
    EXPECT_TRUE(c->IsClosed());
    EXPECT_EQ(c->Count(), 12);
}

TEST(vdContourOffsetCleanupTest, AdjacentCornerArcsAreJoinedWhereTheirCirclesCross)
{
    // Two corner points 6 apart with the offset 5: the detours about them follow each other directly, and the
    // two corner arcs meet at (3, 4), where the circles about the corner points cross.
    auto c =
        Path(-4, 3, {{0, 0, TempLine3}, {3, 4, TempLine2}, {6, 0, TempLine3}, {10, 3, TempLine2}, {-4, 3, NormalLine}});
    ASSERT_TRUE(c->IsClosed());
    ASSERT_TRUE(c->CleanUpOffsetCorners(5.0));
    ASSERT_EQ(c->Count(), 3);
    EXPECT_EQ(CornerArcCount(*c), 0);
    const auto* a = fwDynamicCast<vdArcSpan>(c->GetSpan(0));
    const auto* b = fwDynamicCast<vdArcSpan>(c->GetSpan(1));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    gePoint3 ca;
    gePoint3 cb;
    EXPECT_NEAR(a->RadiusAndCentre(&ca), 5.0, 1e-9);
    EXPECT_NEAR(b->RadiusAndCentre(&cb), 5.0, 1e-9);
    EXPECT_NEAR(ca.x, 0.0, 1e-9);
    EXPECT_NEAR(cb.x, 6.0, 1e-9);
    EXPECT_NEAR(a->EndPoint2D().x, 3.0, 1e-9);
    EXPECT_NEAR(a->EndPoint2D().y, 4.0, 1e-9);
    // The first arc runs over the top of its circle, through the point above its chord's middle (-0.5, 3.5).
    EXPECT_NEAR(a->ArcMidPoint().y, 5.0 * 3.5 / std::hypot(3.5, 0.5), 1e-9);
    EXPECT_TRUE(c->IsClosed());
    ExpectJoined(*c, 1e-9);
}

TEST(vdContourOffsetCleanupTest, LinkPairPositionsAreChecked)
{
    auto c = Path(-6, 3, {{-4, 3, NormalLine}, {0, 0, TempLine3}, {4, 3, TempLine2}, {6, 3, NormalLine}});
    auto other = Path(0, 0, {{1, 0, TempLine3}, {1, 1, TempLine2}});
    const POSITION a = c->GetHeadPosition()->next;
    EXPECT_EQ(c->DeleteLinkPair(a, a->next->next), nullptr); // not the span after a
    EXPECT_EQ(c->DeleteLinkPair(other->GetHeadPosition(), other->GetTailPosition()), nullptr);
    EXPECT_EQ(c->MergeLinkPair(a->next, a), nullptr);
    EXPECT_EQ(c->Count(), 4);
    const POSITION after = c->DeleteLinkPair(a, a->next);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(vdContour::GetAt(after)->StartPoint2D().x, -4.0);
    EXPECT_EQ(c->Count(), 2);
    // The last pair of a contour with nothing else: every span goes.
    EXPECT_EQ(other->DeleteLinkPair(other->GetHeadPosition(), other->GetTailPosition()), nullptr);
    EXPECT_TRUE(other->IsEmpty());
}
