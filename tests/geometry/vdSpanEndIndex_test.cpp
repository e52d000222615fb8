// Span end index and the restoration of source spans in contours of lines.

#include "geometry/vdContourBooleans.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "geometry/vdSpanEndIndex.h"
#include "tests/geometry/vdTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kTol = 0.01;
const double kArcBulge = std::tan(M_PI / 12.0);
const gePoint2 kArcEnd(15.0, 10.0 * std::sin(M_PI / 3.0));

// A group of one open contour holding the span described by the builder.
template <class F> std::unique_ptr<vdContourGroup> OneSpanGroup(F build)
{
    auto c = std::make_unique<vdContour>(-1, 0.001);
    build(*c);
    auto g = std::make_unique<vdContourGroup>(true);
    g->AddTail(c.release());
    return g;
}

std::unique_ptr<vdContourGroup> ArcGroup()
{
    // A 60 degree arc of radius 10 about (10, 0), anticlockwise from (20, 0).
    return OneSpanGroup([](vdContour& c) { c.AppendArc(gePoint2(20, 0), kArcEnd, kArcBulge); });
}

// The polygon a span gives at tol, start included.
std::vector<gePoint3> PolygonOf(const vdSpan* s, double tol)
{
    std::vector<gePoint3> pts;
    s->GetPolygonPoints(pts, tol, true);
    return pts;
}

// A tolerance at which the span is polygonized into exactly the given number of chords.
double ToleranceForChords(const vdSpan* s, int chords)
{
    for (double tol = 1.0; tol > 1e-6; tol *= 0.97)
        if (int(PolygonOf(s, tol).size()) - 1 == chords)
            return tol;
    return 0.0;
}

// An open contour of lines through the points.
std::unique_ptr<vdContour> Lines(const std::vector<gePoint3>& pts)
{
    auto c = std::make_unique<vdContour>(-1, 0.001);
    c->AppendPoint(pts.front());
    for (size_t i = 1; i < pts.size(); ++i)
        c->LineTo(pts[i]);
    return c;
}

std::vector<int> TypesOf(const vdContour* c)
{
    std::vector<int> types;
    for (POSITION p = c->GetHeadPosition(); p;)
        types.push_back(vdContour::GetNext(p)->Type());
    return types;
}

void ExpectContinuous(const vdContour* c)
{
    const vdSpan* prev = nullptr;
    for (POSITION p = c->GetHeadPosition(); p;) {
        const vdSpan* s = vdContour::GetNext(p);
        if (prev) {
            EXPECT_TRUE(prev->EndPoint3D().IsCoincident(s->StartPoint3D(), 1e-7));
        }
        prev = s;
    }
}

TEST(SpanEndIndex, BuildsTwoSortedRecordsPerSpanAboutTheFarCorner)
{
    auto g = OneSpanGroup([](vdContour& c) {
        c.AppendPoint(gePoint3(0, 0, 0));
        c.LineTo(gePoint3(4, 0, 0));
        c.LineTo(gePoint3(4, 2, 0));
    });
    vdSpanEndIndex index(g.get(), false);
    ASSERT_EQ(index.Count(), 4);
    EXPECT_DOUBLE_EQ(index.Reference().x, 8.0);
    EXPECT_DOUBLE_EQ(index.Reference().y, 4.0);
    for (int i = 1; i < index.Count(); ++i)
        EXPECT_LE(index.GetRecord(i - 1).distSq, index.GetRecord(i).distSq);
    EXPECT_DOUBLE_EQ(index.GetRecord(0).distSq, 16.0 + 4.0); // (4, 2): end of the second line
    EXPECT_FALSE(index.GetRecord(0).isStart);
    EXPECT_EQ(index.FindByDistance(80.0, 1e-9), 3); // (0, 0)
    EXPECT_EQ(index.FindByDistance(79.0, 1e-9), -1);
}

TEST(SpanEndIndex, EmptyIndexRestoresNothing)
{
    auto empty = std::make_unique<vdContourGroup>(true);
    vdSpanEndIndex none(nullptr, false);
    vdSpanEndIndex emptyIndex(empty.get(), false);
    auto lines = vdtest::Polyline({{0, 0}, {1, 0}});
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(emptyIndex.FindByDistance(1.0, 1e-9), -1);
    EXPECT_EQ(std::unique_ptr<vdContour>(none.RestoreSourceSpans(lines.get(), kTol)), nullptr);
    EXPECT_EQ(std::unique_ptr<vdContour>(emptyIndex.RestoreSourceSpans(lines.get(), kTol)), nullptr);
}

TEST(SpanEndIndex, RefusesNullEmptyContourAndNonPositiveTolerance)
{
    auto g = ArcGroup();
    vdSpanEndIndex index(g.get(), false);
    auto lines = Lines(PolygonOf(g->GetHead()->GetFirstSpan(), kTol));
    vdContour empty(-1, 0.001);
    EXPECT_EQ(std::unique_ptr<vdContour>(index.RestoreSourceSpans(nullptr, kTol)), nullptr);
    EXPECT_EQ(std::unique_ptr<vdContour>(index.RestoreSourceSpans(&empty, kTol)), nullptr);
    EXPECT_EQ(std::unique_ptr<vdContour>(index.RestoreSourceSpans(lines.get(), 0.0)), nullptr);
    EXPECT_EQ(std::unique_ptr<vdContour>(index.RestoreSourceSpans(lines.get(), -1.0)), nullptr);
}

TEST(SpanEndIndex, OwnedGroupIsDeletedWithTheIndex)
{
    // Under the address sanitizer a group left behind is reported as a leak.
    auto* g = ArcGroup().release();
    vdSpanEndIndex index(g, true);
    EXPECT_EQ(index.Count(), 2);
}

struct ChordCase
{
    const char* name;
    bool reverseLines;
};

class SpanEndIndexChords : public ::testing::TestWithParam<ChordCase>
{
};

TEST_P(SpanEndIndexChords, EightChordsBecomeTheSourceArc)
{
    auto g = ArcGroup();
    const vdSpan* arc = g->GetHead()->GetFirstSpan();
    const double tol = ToleranceForChords(arc, 8);
    ASSERT_GT(tol, 0.0);
    std::vector<gePoint3> pts = PolygonOf(arc, tol);
    if (GetParam().reverseLines)
        std::reverse(pts.begin(), pts.end());
    auto lines = Lines(pts);
    ASSERT_EQ(lines->Count(), 8);

    vdSpanEndIndex index(g.get(), false);
    std::unique_ptr<vdContour> r(index.RestoreSourceSpans(lines.get(), tol));
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Count(), 1);
    const vdSpan* s = r->GetFirstSpan();
    EXPECT_TRUE(s->IsArcType());
    EXPECT_TRUE(s->StartPoint3D().IsCoincident(pts.front(), 1e-12));
    EXPECT_TRUE(s->EndPoint3D().IsCoincident(pts.back(), 1e-12));
    // The midpoint lies on the source circle, on the upper half.
    const gePoint2 mid = s->PointAtParameter(0.5, tol);
    EXPECT_NEAR(std::hypot(mid.x - 10.0, mid.y), 10.0, 1e-9);
    EXPECT_NEAR(mid.y, 5.0, 1e-9);
    // The input is left as it was.
    EXPECT_EQ(lines->Count(), 8);
}

INSTANTIATE_TEST_SUITE_P(Directions, SpanEndIndexChords,
                         ::testing::Values(ChordCase{"Forwards", false}, ChordCase{"Backwards", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpanEndIndex, PartialRunCutsTheSourceExactlyWhereTheRunLeavesIt)
{
    auto g = ArcGroup();
    const vdSpan* arc = g->GetHead()->GetFirstSpan();
    const double tol = ToleranceForChords(arc, 8);
    ASSERT_GT(tol, 0.0);
    const std::vector<gePoint3> pts = PolygonOf(arc, tol);
    // Five chords, then a line to X inside the sixth chord, then away from the source.
    const gePoint3 x(0.3 * pts[5].x + 0.7 * pts[6].x, 0.3 * pts[5].y + 0.7 * pts[6].y, 0.0);
    std::vector<gePoint3> run(pts.begin(), pts.begin() + 6);
    run.push_back(x);
    run.push_back(gePoint3(x.x, 30.0, 0.0));
    auto lines = Lines(run);
    ASSERT_EQ(lines->Count(), 7);

    vdSpanEndIndex index(g.get(), false);
    std::unique_ptr<vdContour> r(index.RestoreSourceSpans(lines.get(), tol));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(TypesOf(r.get()), (std::vector<int>{Arc, NormalLine}));
    const vdSpan* piece = r->GetFirstSpan();
    EXPECT_TRUE(piece->StartPoint3D().IsCoincident(pts.front(), 1e-12));
    EXPECT_EQ(piece->EndPoint3D().x, x.x);
    EXPECT_EQ(piece->EndPoint3D().y, x.y);
    // The piece follows the circle up to there (X lies on a chord, within tol inside the circle).
    const gePoint2 mid = piece->PointAtParameter(0.5, tol);
    EXPECT_NEAR(std::hypot(mid.x - 10.0, mid.y), 10.0, tol);
    EXPECT_GT(std::hypot(mid.x - 10.0, mid.y), std::hypot(0.5 * (pts[0].x + x.x) - 10.0, 0.5 * (pts[0].y + x.y)));
    EXPECT_TRUE(r->GetLastSpan()->EndPoint3D().IsCoincident(gePoint3(x.x, 30.0, 0.0), 1e-12));
    ExpectContinuous(r.get());
}

TEST(SpanEndIndex, RunStartingInsideAChordIsFoundFromItsOtherEnd)
{
    auto g = ArcGroup();
    const vdSpan* arc = g->GetHead()->GetFirstSpan();
    const double tol = ToleranceForChords(arc, 8);
    ASSERT_GT(tol, 0.0);
    const std::vector<gePoint3> pts = PolygonOf(arc, tol);
    // From away to X inside the third chord, then along the source to its end.
    const gePoint3 x(0.5 * (pts[2].x + pts[3].x), 0.5 * (pts[2].y + pts[3].y), 0.0);
    std::vector<gePoint3> run{gePoint3(x.x, -10.0, 0.0), x};
    run.insert(run.end(), pts.begin() + 3, pts.end());
    auto lines = Lines(run);

    vdSpanEndIndex index(g.get(), false);
    std::unique_ptr<vdContour> r(index.RestoreSourceSpans(lines.get(), tol));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(TypesOf(r.get()), (std::vector<int>{NormalLine, Arc}));
    const vdSpan* piece = r->GetLastSpan();
    EXPECT_EQ(piece->StartPoint3D().x, x.x);
    EXPECT_EQ(piece->StartPoint3D().y, x.y);
    EXPECT_TRUE(piece->EndPoint3D().IsCoincident(pts.back(), 1e-12));
    const gePoint2 mid = piece->PointAtParameter(0.5, tol);
    EXPECT_NEAR(std::hypot(mid.x - 10.0, mid.y), 10.0, tol);
    ExpectContinuous(r.get());
}

TEST(SpanEndIndex, RunLeavingAtAChordEndKeepsTheSpanThatLeaves)
{
    // The run follows five chords and then turns away from the source at a polygon vertex: the line leaving is
    // not along the source and stays.
    auto g = ArcGroup();
    const vdSpan* arc = g->GetHead()->GetFirstSpan();
    const double tol = ToleranceForChords(arc, 8);
    ASSERT_GT(tol, 0.0);
    const std::vector<gePoint3> pts = PolygonOf(arc, tol);
    std::vector<gePoint3> run(pts.begin(), pts.begin() + 6);
    run.push_back(gePoint3(pts[5].x, -20.0, 0.0));
    auto lines = Lines(run);

    vdSpanEndIndex index(g.get(), false);
    std::unique_ptr<vdContour> r(index.RestoreSourceSpans(lines.get(), tol));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(TypesOf(r.get()), (std::vector<int>{Arc, NormalLine}));
    EXPECT_TRUE(r->GetFirstSpan()->EndPoint3D().IsCoincident(pts[5], 1e-12));
    EXPECT_TRUE(r->GetLastSpan()->EndPoint3D().IsCoincident(gePoint3(pts[5].x, -20.0, 0.0), 1e-12));
    ExpectContinuous(r.get());
}

TEST(SpanEndIndex, UnmatchedLinesAndSourceLinesStayLines)
{
    auto g = OneSpanGroup([](vdContour& c) {
        c.AppendPoint(gePoint3(0, 0, 0));
        c.LineTo(gePoint3(10, 0, 0));
        c.ArcTo(gePoint3(20, 0, 0), 1.0);
    });
    vdSpanEndIndex index(g.get(), false);
    // The source line itself, and a line starting at no source end point.
    auto lines = vdtest::Polyline({{0, 0}, {10, 0}});
    lines->LineTo(gePoint3(10, -5, 0));
    lines->LineTo(gePoint3(3, -5, 0));
    std::unique_ptr<vdContour> r(index.RestoreSourceSpans(lines.get(), kTol));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(TypesOf(r.get()), (std::vector<int>{NormalLine, NormalLine, NormalLine}));
    EXPECT_TRUE(r->EndPoint3D().IsCoincident(gePoint3(3, -5, 0), 1e-12));
}

TEST(SpanEndIndex, SingleChordSourceReplacesTheLine)
{
    // An arc so flat that its polygon at the tolerance is one chord comes back as the arc.
    auto g = OneSpanGroup([](vdContour& c) { c.AppendArc(gePoint2(0, 0), gePoint2(10, 0), 0.0001); });
    const vdSpan* arc = g->GetHead()->GetFirstSpan();
    ASSERT_EQ(PolygonOf(arc, 0.01).size(), 2u);
    vdSpanEndIndex index(g.get(), false);
    for (bool backwards : {false, true}) {
        auto lines = backwards ? vdtest::Polyline({{10, 0}, {0, 0}}) : vdtest::Polyline({{0, 0}, {10, 0}});
        std::unique_ptr<vdContour> r(index.RestoreSourceSpans(lines.get(), 0.01));
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->Count(), 1);
        EXPECT_TRUE(r->GetFirstSpan()->IsArcType());
        EXPECT_EQ(r->StartPoint2D().x, backwards ? 10.0 : 0.0);
        // Walking backwards turns the other way round.
        const gePoint2 mid = r->GetFirstSpan()->PointAtParameter(0.5, 0.01);
        EXPECT_LT(mid.y, 0.0);
    }
}

TEST(SpanEndIndex, RunAcrossTheEndOfAClosedContourIsRestored)
{
    // Source: the arc closed by its chord.
    auto g = OneSpanGroup([](vdContour& c) {
        c.AppendArc(gePoint2(20, 0), kArcEnd, kArcBulge);
        c.LineTo(gePoint3(20, 0, 0));
    });
    const vdSpan* arc = g->GetHead()->GetFirstSpan();
    const double tol = ToleranceForChords(arc, 8);
    ASSERT_GT(tol, 0.0);
    const std::vector<gePoint3> pts = PolygonOf(arc, tol);
    // Chords 2..8, the closing chord, then chord 1 as the last span.
    std::vector<gePoint3> ring(pts.begin() + 1, pts.end());
    ring.push_back(pts[0]);
    ring.push_back(pts[1]);
    auto lines = Lines(ring);
    ASSERT_TRUE(lines->IsClosed());
    ASSERT_EQ(lines->Count(), 9);

    vdSpanEndIndex index(g.get(), false);
    std::unique_ptr<vdContour> r(index.RestoreSourceSpans(lines.get(), tol));
    ASSERT_NE(r, nullptr);
    std::vector<int> types = TypesOf(r.get());
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<int>{Arc, NormalLine}));
    EXPECT_TRUE(r->IsClosed());
    ExpectContinuous(r.get());
    EXPECT_NEAR(std::abs(r->GetSignedArea()), 50.0 * (M_PI / 3.0 - std::sin(M_PI / 3.0)), 0.01);
}

TEST(SpanEndIndex, BezierIsRestored)
{
    auto g = OneSpanGroup(
        [](vdContour& c) { c.AppendBezier(gePoint2(0, 0), gePoint2(30, 0), gePoint2(5, 20), gePoint2(25, -20)); });
    const vdSpan* bez = g->GetHead()->GetFirstSpan();
    std::vector<gePoint3> pts = PolygonOf(bez, kTol);
    ASSERT_GT(pts.size(), 3u);
    vdSpanEndIndex index(g.get(), false);
    for (bool backwards : {false, true}) {
        std::vector<gePoint3> run = pts;
        if (backwards)
            std::reverse(run.begin(), run.end());
        auto lines = Lines(run);
        std::unique_ptr<vdContour> r(index.RestoreSourceSpans(lines.get(), kTol));
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->Count(), 1);
        EXPECT_TRUE(r->GetFirstSpan()->IsBezierType());
        EXPECT_TRUE(r->StartPoint3D().IsCoincident(run.front(), 1e-12));
        EXPECT_TRUE(r->EndPoint3D().IsCoincident(run.back(), 1e-12));
    }
}

TEST(SpanEndIndex, SpansSharingAnEndPointAreToldApart)
{
    // Two arcs start at the same point: their start records have the same distance, and the lines of the second
    // must be found among them.
    auto g = std::make_unique<vdContourGroup>(true);
    for (double bulge : {1.0, -1.0}) {
        auto c = std::make_unique<vdContour>(-1, 0.001);
        c->AppendArc(gePoint2(0, 0), gePoint2(10, 0), bulge);
        g->AddTail(c.release());
    }
    vdSpanEndIndex index(g.get(), false);
    for (POSITION p = g->GetHeadPosition(); p;) {
        const vdSpan* source = vdContourGroup::GetNext(p)->GetFirstSpan();
        auto lines = Lines(PolygonOf(source, kTol));
        std::unique_ptr<vdContour> r(index.RestoreSourceSpans(lines.get(), kTol));
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->Count(), 1);
        const gePoint2 mid = r->GetFirstSpan()->PointAtParameter(0.5, kTol);
        const gePoint2 want = source->PointAtParameter(0.5, kTol);
        EXPECT_NEAR(mid.x, want.x, 1e-9);
        EXPECT_NEAR(mid.y, want.y, 1e-9);
    }
}

struct BooleanCase
{
    const char* name;
    int kind;
    int arcs; // arcs of the restored outline, every span of it an arc
    double area;
};

class SpanEndIndexBooleans : public ::testing::TestWithParam<BooleanCase>
{
};

double LensArea(double r, double d)
{
    return 2.0 * r * r * std::acos(d / (2.0 * r)) - 0.5 * d * std::sqrt(4.0 * r * r - d * d);
}

// Two circles of radius 10 made of quarter arcs, 12 apart: the outline of the result follows the sources but for
// its vertices where the circles cross.
TEST_P(SpanEndIndexBooleans, TwoCirclesGetTheirArcsBack)
{
    const double tol = 0.01;
    auto a = std::make_unique<vdContourGroup>(true);
    a->AddTail(vdContour::CreateCircle(0, 0, 10, 0.001, 0));
    auto b = std::make_unique<vdContourGroup>(true);
    b->AddTail(vdContour::CreateCircle(12, 0, 10, 0.001, 0));
    std::unique_ptr<vdContourGroup> result(ContourGroupBoolean(a.get(), b.get(), GetParam().kind, tol));
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->Count(), 1);
    const vdContour* polygon = result->GetHead();
    ASSERT_FALSE(polygon->ContainsArcs());
    EXPECT_GT(polygon->Count(), 4 * GetParam().arcs);

    // The index over both sources.
    auto sources = std::make_unique<vdContourGroup>(true);
    sources->AddTail(a->RemoveHead());
    sources->AddTail(b->RemoveHead());
    vdSpanEndIndex index(sources.get(), false);
    std::unique_ptr<vdContour> r(index.RestoreSourceSpans(polygon, tol));
    ASSERT_NE(r, nullptr);

    // Quarters lying wholly on the outline come back whole, the ones meeting a crossing cut there.
    int arcs = 0;
    for (POSITION p = r->GetHeadPosition(); p;) {
        const vdSpan* s = vdContour::GetNext(p);
        if (!s->IsArcType())
            continue;
        ++arcs;
        const gePoint2 mid = s->PointAtParameter(0.5, tol);
        const double r0 = std::hypot(mid.x, mid.y);
        const double r1 = std::hypot(mid.x - 12.0, mid.y);
        EXPECT_NEAR(std::min(std::abs(r0 - 10.0), std::abs(r1 - 10.0)), 0.0, tol);
    }
    EXPECT_EQ(arcs, GetParam().arcs);
    EXPECT_EQ(r->Count(), GetParam().arcs);
    EXPECT_TRUE(r->IsClosed());
    ExpectContinuous(r.get());
    // Areas are measured on the polygon at the contour's tolerance: within a chord's sagitta along the outline.
    EXPECT_NEAR(std::abs(r->GetSignedArea()), GetParam().area, 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SpanEndIndexBooleans,
    ::testing::Values(BooleanCase{"Union", vdBooleanUnion, 8, 2.0 * M_PI * 100.0 - LensArea(10.0, 12.0)},
                      BooleanCase{"Intersection", vdBooleanIntersection, 4, LensArea(10.0, 12.0)},
                      BooleanCase{"Difference", vdBooleanDifference, 6, M_PI * 100.0 - LensArea(10.0, 12.0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpanEndIndex, FloatPointDistanceIsComputedInSinglePrecision)
{
    const float a[3] = {1.0f, 2.0f, 3.0f};
    const float b[3] = {4.0f, 6.0f, 3.0f};
    EXPECT_EQ(DistBetweenFloatPointsSq(a, b), 25.0f);
    const float c[3] = {0.1f, 0.0f, 0.0f};
    const float o[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(DistBetweenFloatPointsSq(c, o), float(double(0.1f) * double(0.1f)));
}

} // namespace
