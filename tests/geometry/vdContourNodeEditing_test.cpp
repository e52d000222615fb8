// Node editing: the kind of one span, merging two spans when their node goes, deleting two spans and joining
// their neighbours, smooth Bezier nodes, degenerate spans and replacing a run of spans by another contour.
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

// Exercises edits that change a contour's spans in place, and the cases in which such an edit must
// be refused. Spans made with new are handed to a contour, and from then on the tests hold them
// only as borrowed pointers. Spans() records those pointers in order, which lets a test show that
// a refused edit left the same objects in the same places. An edit may replace or delete spans, so
// coordinates needed afterwards are copied first and the spans are fetched from the contour again.
std::vector<const vdSpan*> Spans(const vdContour& c)
{
    std::vector<const vdSpan*> out;
    for (POSITION pos = c.GetHeadPosition(); pos;)
        out.push_back(vdContour::GetNext(pos));
    return out;
}

void ExpectPoint(const gePoint2& p, double x, double y, double tol = 1e-12)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

const vdBezierSpan* Bez(const vdSpan* s)
{
    // Callers mostly dereference the result at once, so they must already know that the span is a
    // Bezier.
    return fwDynamicCast<vdBezierSpan>(s);
}

const vdArcSpan* ArcOf(const vdSpan* s)
{
    return fwDynamicCast<vdArcSpan>(s);
}

// An open contour of the given spans, joined end to start.
std::unique_ptr<vdContour> Chain(std::initializer_list<vdSpan*> spans, double tol = 0.001)
{
    auto c = std::make_unique<vdContour>(-1, tol);
    // List order is contour order, and each span must start where the one before it ends. A
    // refused append is reported here, not later as a puzzling count.
    for (vdSpan* s : spans)
        EXPECT_TRUE(c->AppendSpan(s));
    return c;
}

} // namespace

TEST(vdContourNodeEditingTest, ConvertSpanToLine)
{
    auto c = Chain({new vdLineSpan(gePoint3(0, 0, 0), gePoint3(1, 0, 0), LeadInLine),
                    new vdArcSpan(gePoint3(1, 0, 0), gePoint3(3, 0, 0), 0.5),
                    new vdLineSpan(gePoint3(3, 0, 0), gePoint3(4, 0, 0))});
    // The last span is already a normal line, so there is nothing to convert and the answer is
    // false. A lead-in line does count as a change and becomes NormalLine.
    EXPECT_FALSE(c->ConvertSpanToLine(c->GetLastSpan()));
    EXPECT_TRUE(c->ConvertSpanToLine(c->GetFirstSpan()));
    EXPECT_EQ(c->GetFirstSpan()->Type(), NormalLine);
    EXPECT_TRUE(c->ConvertSpanToLine(c->GetSpan(1)));
    EXPECT_FALSE(c->ContainsArcs());
    EXPECT_EQ(c->GetSpan(1)->StartPoint2D().x, 1.0);
    // Its type would allow the conversion, as the first span showed; it is refused because it does
    // not belong to this contour.
    vdLineSpan stranger(gePoint3(0, 0, 0), gePoint3(1, 1, 0), LeadInLine);
    EXPECT_FALSE(c->ConvertSpanToLine(&stranger));
    EXPECT_FALSE(c->ConvertSpanToLine(nullptr));
}

TEST(vdContourNodeEditingTest, ConvertSpanToArc)
{
    auto c = Chain({new vdLineSpan(gePoint3(0, 0, 0), gePoint3(2, 0, 0)),
                    new vdBezierSpan(gePoint3(2, 0, 0), gePoint3(6, 0, 0), gePoint2(2, 2), gePoint2(6, 2))});
    ASSERT_TRUE(c->ConvertSpanToArc(c->GetFirstSpan()));
    const vdArcSpan* a = ArcOf(c->GetFirstSpan());
    ASSERT_NE(a, nullptr);
    // A line becomes a counterclockwise semicircle on the same ends: bulge 1 on a chord of 2 gives
    // radius 1 and centre (1,0), and for a span heading in +x the middle lies below, at (1,-1).
    EXPECT_EQ(a->Bulge(), 1.0);
    gePoint3 centre;
    EXPECT_EQ(a->RadiusAndCentre(&centre), 1.0);
    ExpectPoint(centre.XY(), 1, 0);
    ExpectPoint(a->ArcMidPoint().XY(), 1, -1);
    EXPECT_FALSE(c->ConvertSpanToArc(c->GetFirstSpan())); // already an arc
    // A Bezier becomes the arc through its middle.
    const gePoint2 mid = c->GetLastSpan()->PointAtParameter(0.5, 0.0001);
    ASSERT_TRUE(c->ConvertSpanToArc(c->GetLastSpan()));
    const vdArcSpan* b = ArcOf(c->GetLastSpan());
    ASSERT_NE(b, nullptr);
    ExpectPoint(b->ArcMidPoint().XY(), mid.x, mid.y, 1e-9);
}

TEST(vdContourNodeEditingTest, ConvertSpanToBezier)
{
    auto c = Chain({new vdLineSpan(gePoint3(0, 0, 0), gePoint3(10, 0, 0)),
                    new vdArcSpan(gePoint3(10, 0, 0), gePoint3(10, 10, 0), 1.0)});
    // The returned span is the one now in the contour; go on with it and not with the pointer
    // passed in. The control points sit at 0.3 and 0.7 of the line, not at its thirds.
    vdSpan* b = c->ConvertSpanToBezier(c->GetFirstSpan());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(c->GetFirstSpan(), b);
    ExpectPoint(Bez(b)->ControlPoint1(), 3, 0);
    ExpectPoint(Bez(b)->ControlPoint2(), 7, 0);
    EXPECT_EQ(c->ConvertSpanToBezier(b), nullptr); // already a Bezier
    vdSpan* fromArc = c->ConvertSpanToBezier(c->GetLastSpan());
    ASSERT_NE(fromArc, nullptr);
    ExpectPoint(fromArc->PointAtParameter(0.5, 0.0), 15, 5, 1e-9);
    vdLineSpan stranger(gePoint3(0, 0, 0), gePoint3(1, 1, 0));
    EXPECT_EQ(c->ConvertSpanToBezier(&stranger), nullptr);
}

TEST(vdContourNodeEditingTest, MergeAdjacentSpansTable)
{
    struct Case
    {
        const char* name;
        std::vector<vdSpan*> (*make)();
        int kind; // Arc, NormalLine or Bezier
        void (*check)(const vdSpan* merged);
    };
    // A Bezier on either side makes the result a Bezier; without one, an arc beside a normal line
    // gives an arc, and two lines give a line. An arc keeps its bulge, not its size: in the first
    // case bulge 0.5 stays while the chord grows from 2 to 4, so the height goes from 0.5 to 1.
    const Case cases[] = {
        {"line + arc",
         [] {
             return std::vector<vdSpan*>{new vdLineSpan(gePoint3(0, 0, 0), gePoint3(2, 0, 0)),
                                         new vdArcSpan(gePoint3(2, 0, 0), gePoint3(4, 0, 0), 0.5)};
         },
         Arc, [](const vdSpan* m) { EXPECT_EQ(ArcOf(m)->Bulge(), 0.5); }},
        {"two lines",
         [] {
             return std::vector<vdSpan*>{new vdLineSpan(gePoint3(0, 0, 0), gePoint3(2, 0, 0)),
                                         new vdLineSpan(gePoint3(2, 0, 0), gePoint3(4, 1, 0))};
         },
         NormalLine, nullptr},
        {"arc + Bezier",
         [] {
             return std::vector<vdSpan*>{
                 new vdArcSpan(gePoint3(0, 0, 0), gePoint3(2, 0, 0), -0.4),
                 new vdBezierSpan(gePoint3(2, 0, 0), gePoint3(6, 0, 0), gePoint2(3, 1), gePoint2(5, 2))};
         },
         Bezier, [](const vdSpan* m) { ExpectPoint(Bez(m)->ControlPoint2(), 5, 2); }},
        {"arc + line",
         [] {
             return std::vector<vdSpan*>{new vdArcSpan(gePoint3(0, 0, 0), gePoint3(2, 0, 0), -0.4),
                                         new vdLineSpan(gePoint3(2, 0, 0), gePoint3(4, 0, 0))};
         },
         Arc, [](const vdSpan* m) { EXPECT_EQ(ArcOf(m)->Bulge(), -0.4); }},
        {"Bezier + Bezier",
         [] {
             return std::vector<vdSpan*>{
                 new vdBezierSpan(gePoint3(0, 0, 0), gePoint3(2, 0, 0), gePoint2(0, 1), gePoint2(1, 1)),
                 new vdBezierSpan(gePoint3(2, 0, 0), gePoint3(6, 0, 0), gePoint2(3, 1), gePoint2(5, 2))};
         },
         Bezier,
         [](const vdSpan* m) {
             ExpectPoint(Bez(m)->ControlPoint1(), 0, 1);
             ExpectPoint(Bez(m)->ControlPoint2(), 5, 2);
         }},
        {"Bezier + line: the line's direction at the end",
         [] {
             return std::vector<vdSpan*>{
                 new vdBezierSpan(gePoint3(0, 0, 0), gePoint3(2, 0, 0), gePoint2(0, 1), gePoint2(1, 1)),
                 new vdLineSpan(gePoint3(2, 0, 0), gePoint3(2, 4, 0))};
         },
         Bezier,
         [](const vdSpan* m) {
             ExpectPoint(Bez(m)->ControlPoint1(), 0, 1);
             ExpectPoint(Bez(m)->ControlPoint2(), 2, 2); // E - (half of 4) x (0, 1)
         }},
        {"line + Bezier: the line's direction at the start",
         [] {
             return std::vector<vdSpan*>{
                 new vdLineSpan(gePoint3(0, 0, 0), gePoint3(0, 6, 0)),
                 new vdBezierSpan(gePoint3(0, 6, 0), gePoint3(4, 6, 0), gePoint2(1, 7), gePoint2(3, 8))};
         },
         Bezier,
         [](const vdSpan* m) {
             // Half the line's length along its direction from the start: (0,0) + 3 x (0,1).
             ExpectPoint(Bez(m)->ControlPoint1(), 0, 3);
             ExpectPoint(Bez(m)->ControlPoint2(), 3, 8);
         }},
        {"lead-in line + arc: a line",
         [] {
             // The geometry is that of the first case; only the line's lead-in type differs, and
             // it keeps the arc from deciding the result.
             return std::vector<vdSpan*>{new vdLineSpan(gePoint3(0, 0, 0), gePoint3(2, 0, 0), LeadInLine),
                                         new vdArcSpan(gePoint3(2, 0, 0), gePoint3(4, 0, 0), 0.5)};
         },
         NormalLine, nullptr},
    };
    for (const Case& k : cases) {
        std::vector<vdSpan*> spans = k.make();
        vdContour c(-1, 0.001);
        // A line in front gives the pair a neighbour that must survive: three spans become two,
        // and the merged one is the last.
        c.AppendSpan(new vdLineSpan(gePoint3(-1, -1, 0), spans[0]->StartPoint3D()));
        for (vdSpan* s : spans)
            c.AppendSpan(s);
        // Copied now, because the merge may delete either span, after which the pointers in spans
        // must not be read.
        const gePoint3 s = spans[0]->StartPoint3D();
        const gePoint3 e = spans[1]->EndPoint3D();
        ASSERT_TRUE(c.MergeAdjacentSpans(spans[0], spans[1])) << k.name;
        ASSERT_EQ(c.Count(), 2) << k.name;
        const vdSpan* m = c.GetLastSpan();
        EXPECT_EQ(m->Type(), k.kind) << k.name;
        ExpectPoint(m->StartPoint2D(), s.x, s.y);
        ExpectPoint(m->EndPoint2D(), e.x, e.y);
        if (k.check)
            k.check(m);
    }
}

TEST(vdContourNodeEditingTest, MergingSpansWhoseOuterEndsMeetDeletesBoth)
{
    // The outer ends of spans 1 and 2 are 1e-7 apart, well within the tolerance of 0.001, so a
    // merged span would have next to no length. Both are removed instead, and the ends at 2 and
    // 2.0000001 meet halfway.
    auto c = Chain({new vdLineSpan(gePoint3(0, 0, 0), gePoint3(2, 0, 0)),
                    new vdLineSpan(gePoint3(2, 0, 0), gePoint3(3, 1, 0)),
                    new vdLineSpan(gePoint3(3, 1, 0), gePoint3(2.0000001, 0, 0)),
                    new vdLineSpan(gePoint3(2.0000001, 0, 0), gePoint3(5, 0, 0))});
    ASSERT_TRUE(c->MergeAdjacentSpans(c->GetSpan(1), c->GetSpan(2)));
    ASSERT_EQ(c->Count(), 2);
    // The neighbours meet at the mid point of the gap between them.
    EXPECT_DOUBLE_EQ(c->GetFirstSpan()->EndPoint3D().x, 2.00000005);
    EXPECT_EQ(c->GetLastSpan()->StartPoint3D().x, c->GetFirstSpan()->EndPoint3D().x);
}

TEST(vdContourNodeEditingTest, MergeNeedsTwoConsecutiveSpans)
{
    auto c = Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    const std::vector<const vdSpan*> s = Spans(*c);
    EXPECT_FALSE(c->MergeAdjacentSpans(c->GetSpan(0), c->GetSpan(2)));
    EXPECT_FALSE(c->MergeAdjacentSpans(c->GetSpan(1), c->GetSpan(0))); // the wrong way round
    EXPECT_FALSE(c->MergeAdjacentSpans(c->GetSpan(1), c->GetSpan(1)));
    vdLineSpan stranger(gePoint3(0, 0, 0), gePoint3(1, 1, 0));
    EXPECT_FALSE(c->MergeAdjacentSpans(c->GetSpan(1), &stranger));
    // Pointers are compared, so the refusals must leave the same span objects in the same order,
    // not merely equal geometry.
    EXPECT_EQ(Spans(*c), s);
    // On a closed contour the first span follows the last.
    ASSERT_TRUE(c->MergeAdjacentSpans(c->GetSpan(3), c->GetSpan(0)));
    EXPECT_EQ(c->Count(), 3);
    EXPECT_TRUE(c->IsClosed());
    auto open = Polyline({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    EXPECT_FALSE(open->MergeAdjacentSpans(open->GetSpan(2), open->GetSpan(0)));
}

TEST(vdContourNodeEditingTest, DeleteSpansAndJoin)
{
    auto three = Polygon({{0, 0}, {4, 0}, {4, 4}});
    const vdSpan* third = three->GetSpan(2);
    const gePoint3 s = third->StartPoint3D();
    const gePoint3 e = third->EndPoint3D();
    // The one span left is its own neighbour on both sides. Joining its end to its start would
    // shrink it to a point, so it has to keep both ends, (4,4) and (0,0).
    ASSERT_TRUE(three->DeleteSpansAndJoin(three->GetHeadPosition(), three->GetHeadPosition()->next));
    ASSERT_EQ(three->Count(), 1);
    EXPECT_EQ(three->GetFirstSpan(), third);
    EXPECT_EQ(third->StartPoint3D().x, s.x);
    EXPECT_EQ(third->EndPoint3D().y, e.y);
    EXPECT_FALSE(three->DeleteSpansAndJoin(three->GetHeadPosition(), three->GetHeadPosition()));

    auto c = Polyline({{0, 0}, {1, 0}, {2, 1}, {3, 0}, {5, 0}});
    POSITION a = c->GetHeadPosition()->next;
    POSITION b = a->next;
    EXPECT_FALSE(c->DeleteSpansAndJoin(b, a)); // b must follow a
    // Without the peak there is a gap from (1,0) to (3,0); both neighbours move to its middle,
    // (2,0).
    ASSERT_TRUE(c->DeleteSpansAndJoin(a, b));
    ASSERT_EQ(c->Count(), 2);
    ExpectPoint(c->GetFirstSpan()->EndPoint2D(), 2, 0);
    ExpectPoint(c->GetLastSpan()->StartPoint2D(), 2, 0);
}

TEST(vdContourNodeEditingTest, SmoothBezierJoin)
{
    auto c = Chain({new vdBezierSpan(gePoint3(0, 0, 0), gePoint3(10, 0, 0), gePoint2(3, -1), gePoint2(9, -2)),
                    new vdBezierSpan(gePoint3(10, 0, 0), gePoint3(10, 10, 0), gePoint2(12, 1), gePoint2(11, 9))});
    ASSERT_TRUE(c->SmoothBezierJoin(c->GetFirstSpan(), c->GetLastSpan()));
    // The tangent at the node comes out at 45 degrees, and each control point lies on it at 0.333
    // of its span's chord of 10. That is 3.33 along the line, or about 2.355 in x and in y, giving
    // (7.645, -2.355) and (12.355, 2.355).
    const double k = 0.333 * 10 / std::sqrt(2.0);
    ExpectPoint(Bez(c->GetFirstSpan())->ControlPoint2(), 10 - k, -k);
    ExpectPoint(Bez(c->GetLastSpan())->ControlPoint1(), 10 + k, k);
    // The two control points and the node are on one 45 degree line.
    const gePoint2 p = Bez(c->GetFirstSpan())->ControlPoint2();
    const gePoint2 q = Bez(c->GetLastSpan())->ControlPoint1();
    EXPECT_NEAR(q.x - p.x, q.y - p.y, 1e-12);
    EXPECT_FALSE(c->SmoothBezierJoin(c->GetLastSpan(), c->GetFirstSpan()));

    // A chord of 1e-12 is too short for a smooth join, so the call is refused. The contour's
    // tolerance of 1e-14 is below that length, so the span is not already zero-length by the
    // contour's own measure.
    auto shortOne = Chain({new vdBezierSpan(gePoint3(0, 0, 0), gePoint3(1e-12, 0, 0), gePoint2(0, 1), gePoint2(1, 1)),
                           new vdBezierSpan(gePoint3(1e-12, 0, 0), gePoint3(5, 0, 0), gePoint2(1, 1), gePoint2(4, 1))},
                          1e-14);
    EXPECT_FALSE(shortOne->SmoothBezierJoin(shortOne->GetFirstSpan(), shortOne->GetLastSpan()));
    auto mixed = Chain({new vdLineSpan(gePoint3(0, 0, 0), gePoint3(1, 0, 0)),
                        new vdBezierSpan(gePoint3(1, 0, 0), gePoint3(5, 0, 0), gePoint2(1, 1), gePoint2(4, 1))});
    EXPECT_FALSE(mixed->SmoothBezierJoin(mixed->GetFirstSpan(), mixed->GetLastSpan()));
}

TEST(vdContourNodeEditingTest, SmoothBezierNodes)
{
    auto c = Chain({new vdBezierSpan(gePoint3(0, 0, 0), gePoint3(9, 0, 0), gePoint2(3, 0), gePoint2(6, 2)),
                    new vdBezierSpan(gePoint3(9, 0, 0), gePoint3(9, 9, 0), gePoint2(12, 1), gePoint2(11, 9))});
    c->SmoothBezierNodes();
    const vdBezierSpan* first = Bez(c->GetFirstSpan());
    const gePoint2 n(9, 0);
    const gePoint2 p = first->ControlPoint2();
    const gePoint2 q = Bez(c->GetLastSpan())->ControlPoint1();
    // Smooth node: both control points on one line through it.
    EXPECT_NEAR((p.x - n.x) * (q.y - n.y) - (p.y - n.y) * (q.x - n.x), 0.0, 1e-12);
    // The open contour's first control point leaves the chord as the second one does.
    const gePoint2 d(p.x - (0 + 0.66666 * 9), p.y);
    ExpectPoint(first->ControlPoint1(), 0.333333 * 9 + d.x, d.y, 1e-12);
}

TEST(vdContourNodeEditingTest, RemoveDegenerateSpans)
{
    // A corner filleted by an arc whose sagitta is within the tolerance: back to the sharp corner.
    const double tol = 0.01;
    vdContour c(-1, tol);
    c.AppendSpan(new vdLineSpan(gePoint3(0, 0, 0), gePoint3(9.99, 0, 0)));
    // The height of an arc is half its chord times its bulge: 0.00707 x 0.39, about 0.0028, below
    // 0.01. The lines beside it are extended until y = 0 meets x = 10, and with the zero-length
    // span gone too, five spans become three.
    c.AppendSpan(new vdArcSpan(gePoint3(9.99, 0, 0), gePoint3(10, 0.01, 0), 0.39));
    c.AppendSpan(new vdLineSpan(gePoint3(10, 0.01, 0), gePoint3(10, 10, 0)));
    c.AppendSpan(new vdLineSpan(gePoint3(10, 10, 0), gePoint3(10, 10, 0))); // zero length
    c.AppendSpan(new vdLineSpan(gePoint3(10, 10, 0), gePoint3(0, 10, 0)));
    c.RemoveDegenerateSpans();
    ASSERT_EQ(c.Count(), 3);
    EXPECT_FALSE(c.ContainsArcs());
    ExpectPoint(c.GetFirstSpan()->EndPoint2D(), 10, 0, 1e-12);
    ExpectPoint(c.GetSpan(1)->StartPoint2D(), 10, 0, 1e-12);

    // A flat arc between two arcs becomes a line.
    vdContour arcs(-1, tol);
    arcs.AppendSpan(new vdArcSpan(gePoint3(0, 0, 0), gePoint3(2, 0, 0), 0.5));
    // The height is 0.5 x 0.001 = 0.0005. There are no straight neighbours to extend to a corner,
    // so the span stays and only changes kind, and the count remains 3.
    arcs.AppendSpan(new vdArcSpan(gePoint3(2, 0, 0), gePoint3(3, 0, 0), 0.001));
    arcs.AppendSpan(new vdArcSpan(gePoint3(3, 0, 0), gePoint3(5, 0, 0), 0.5));
    arcs.RemoveDegenerateSpans();
    ASSERT_EQ(arcs.Count(), 3);
    EXPECT_EQ(arcs.GetSpan(1)->Type(), NormalLine);
    EXPECT_TRUE(arcs.GetSpan(0)->IsArcType());

    // An arc that bulges beyond the tolerance stays.
    vdContour round(-1, tol);
    round.AppendSpan(new vdLineSpan(gePoint3(0, 0, 0), gePoint3(8, 0, 0)));
    // The bulge equals that of the fillet above, but on a chord of 2.83 the height is about 0.55:
    // the height decides, not the bulge.
    round.AppendSpan(new vdArcSpan(gePoint3(8, 0, 0), gePoint3(10, 2, 0), 0.39));
    round.AppendSpan(new vdLineSpan(gePoint3(10, 2, 0), gePoint3(10, 10, 0)));
    round.RemoveDegenerateSpans();
    EXPECT_TRUE(round.ContainsArcs());
}

TEST(vdContourNodeEditingTest, ReplaceSpansWithContour)
{
    auto c = Polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    const std::vector<const vdSpan*> before = Spans(*c);
    // Ends that do not match: nothing changes, on either side.
    auto bad = Polyline({{1, 0}, {2, 5}, {3.5, 0}});
    EXPECT_FALSE(c->ReplaceSpansWithContour(c->GetSpan(1), c->GetSpan(2), bad.get()));
    EXPECT_EQ(Spans(*c), before);
    EXPECT_EQ(bad->Count(), 2);
    // Backwards on an open contour: refused.
    auto back = Polyline({{3, 0}, {2, 5}, {2, 0}});
    EXPECT_FALSE(c->ReplaceSpansWithContour(c->GetSpan(3), c->GetSpan(1), back.get()));
    EXPECT_EQ(Spans(*c), before);

    auto good = Polyline({{1, 0}, {2, 5}, {3, 0}});
    ASSERT_TRUE(c->ReplaceSpansWithContour(c->GetSpan(1), c->GetSpan(2), good.release()));
    ASSERT_EQ(c->Count(), 4);
    ExpectPoint(c->GetSpan(1)->EndPoint2D(), 2, 5);
    // Spans outside the range must be the same objects as before, not copies.
    EXPECT_EQ(c->GetSpan(0), before[0]);
    EXPECT_EQ(c->GetSpan(3), before[3]);

    // The last spans of an open contour (nothing after them).
    auto tail = Polyline({{3, 0}, {3.5, 1}, {4, 0}});
    ASSERT_TRUE(c->ReplaceSpansWithContour(c->GetSpan(3), c->GetSpan(3), tail.release()));
    ASSERT_EQ(c->Count(), 5);
    ExpectPoint(c->GetSpan(3)->EndPoint2D(), 3.5, 1);

    // The whole closed contour, and a range around its end.
    auto square = Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    auto across = Polyline({{0, 4}, {-1, 2}, {0, 0}, {2, -1}, {4, 0}});
    // The range runs over the closing node, span 3 and then span 0, from (0,4) to (4,0). Two spans
    // go and four come in: 4 - 2 + 4 = 6.
    ASSERT_TRUE(square->ReplaceSpansWithContour(square->GetSpan(3), square->GetSpan(0), across.release()));
    EXPECT_EQ(square->Count(), 6);
    EXPECT_TRUE(square->IsClosed());
    auto whole = Polygon({{0, 4}, {5, 0}, {5, 5}});
    ASSERT_TRUE(square->ReplaceSpansWithContour(square->GetFirstSpan(), square->GetLastSpan(), whole.release()));
    EXPECT_EQ(square->Count(), 3);
}
