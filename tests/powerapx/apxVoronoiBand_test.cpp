// The Voronoi band: the wrapper's index checks, the offset elements of the first diagram (input segments for a
// side of zero tolerance, medial-axis pieces across narrow gaps, reference points of narrow lone curves), the
// cut chain of the second diagram and the axis walk's spike test.

#include "engines/powerapx/src/ApxFrontEnd.h"
#include "engines/powerapx/src/CurveList.h"
#include "engines/powerapx/src/CurveSmoothing.h"
#include "engines/powerapx/src/CurveVoronoi.h"
#include "engines/powerapx/src/VoronoiWrapper.h"
#include "platform/voronoi/vkDiagram.h"
#include "tests/powerapx/apxTestCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using apx::Point;

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<Point> CirclePts(double cx, double cy, double r, int n, bool ccw = true)
{
    std::vector<Point> p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n * (ccw ? 1 : -1);
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

class VoronoiBand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        apx::ResetApproximationState();
        vkKit().ResetAll();
        vkKit().SetQuiet(true);
    }
    void TearDown() override
    {
        apx::ResetApproximationState();
        vkKit().ResetAll();
    }

    // Both diagrams of the list's curves (the tolerances of the list).
    static bool Build(apx::CurveList& list, double left, double right)
    {
        list.m_dl = left;
        list.m_dr = right;
        list.m_checkPoints = true;
        list.BuildFirstDiagram();
        if (!vkKit().IsVDComputed() || !list.BuildOffsetElements())
            return false;
        list.BuildSecondDiagram();
        return true;
    }
};

std::string CheckText(void (*f)())
{
    try {
        f();
    } catch (const apx::InternalError& e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST_F(VoronoiBand, FailedIndexChecksAreInternalErrorsWithTheirText)
{
    EXPECT_EQ(CheckText([] { apx::VNode(-1).coords(); }), "InNodesList(m_node)");
    EXPECT_EQ(CheckText([] { apx::VEdge(7).n1(); }), "InEdgesList(m_edge)");
    EXPECT_EQ(CheckText([] { apx::VSite(3, apx::VSite::PNT).coords(); }), "InPntsList(m_idx)");
    EXPECT_EQ(CheckText([] { apx::VSite(0, apx::VSite::SEG).start(); }), "InSegsList(m_idx)");
    EXPECT_EQ(CheckText([] { apx::VSite(0, apx::VSite::ARC).end(); }), "InArcsList(m_idx)");
    EXPECT_EQ(CheckText([] { apx::VSite(0, apx::VSite::SEG).incidentEdge(); }), "InSegsList(s.m_idx)");
    EXPECT_EQ(CheckText([] { apx::VNode(2).incidentEdge(); }), "InNodesList(n.getIdx())");

    // A node that is not an end of the edge.
    apx::CurveList list;
    AddPreparedCurve(list, true, CirclePts(0.5, 0.5, 0.4, 40), 0.05, -0.05);
    list.BuildFirstDiagram();
    ASSERT_TRUE(vkKit().IsVDComputed());
    const vkEdge& e0 = vkKit().Edge(0);
    int stranger = 0;
    while (stranger == e0.n1 || stranger == e0.n2)
        ++stranger;
    try {
        apx::VEdge(0).firstNeighbour(apx::VNode(stranger));
        ADD_FAILURE() << "no error";
    } catch (const apx::InternalError& e) {
        EXPECT_EQ(std::string(e.what()), "(edges[m_edge].n1 == n.m_node) || (edges[m_edge].n2 == n.m_node)");
    }
}

TEST_F(VoronoiBand, ASideOfZeroToleranceTakesTheInputSegments)
{
    apx::CurveList list;
    AddPreparedCurve(list, true, CirclePts(0.5, 0.5, 0.4, 60), 0.0, -0.05);
    ASSERT_TRUE(Build(list, 0.0, -0.05));
    const apx::VoronoiBandState& st = apx::BandState();
    // The left side: the 60 segments of the input itself, in order, with the curve's id.
    ASSERT_EQ(st.lastLeftElement, 59);
    const std::vector<apx::Curve*> curves{list.Curves()[0].get()};
    const auto vs = curves[0]->Vertices();
    for (int i = 0; i < 60; ++i) {
        EXPECT_NEAR(apx::Dist(st.elements[size_t(i)].start, vs[size_t(i)]->point), 0.0, 1e-8) << i;
        EXPECT_EQ(st.elements[size_t(i)].curveId, 1);
    }
    // The right side: offsets outside the circle at 0.05.
    ASSERT_GT(int(st.elements.size()), 60);
    for (size_t i = 60; i < st.elements.size(); ++i)
        EXPECT_NEAR(apx::Dist(st.elements[i].start, {0.5, 0.5}), 0.45, 1e-3) << i;
}

TEST_F(VoronoiBand, AClosedCurveGetsAClosedChainOfCutsWithBisectorDirections)
{
    apx::CurveList list;
    apx::Curve* c = AddPreparedCurve(list, true, CirclePts(0.5, 0.5, 0.4, 80), 0.02, -0.02);
    ASSERT_TRUE(Build(list, 0.02, -0.02));
    ASSERT_NE(c->Cuts(), nullptr);
    const apx::CutList& cuts = *c->Cuts();
    ASSERT_GT(cuts.Count(), 20);
    ASSERT_FALSE(c->LeftBoundary()->IsEmpty());
    ASSERT_FALSE(c->RightBoundary()->IsEmpty());
    double turned = 0.0;
    for (const apx::Cut* k = cuts.First(); k != cuts.Sentinel(); k = k->next) {
        // On the axis between the two offsets: the circle itself.
        EXPECT_NEAR(apx::Dist(k->point, {0.5, 0.5}), 0.4, 2e-3);
        const apx::Cut* p = k->prev == cuts.Sentinel() ? cuts.Last() : k->prev;
        const apx::Cut* s = k->next == cuts.Sentinel() ? cuts.First() : k->next;
        const Point expect = apx::Unit(apx::Unit(s->point - k->point) + apx::Unit(k->point - p->point));
        EXPECT_NEAR(k->direction.x, expect.x, 1e-12);
        EXPECT_NEAR(k->direction.y, expect.y, 1e-12);
        EXPECT_GT(apx::Dist2(k->point, s->point), 1e-16);
        turned += std::atan2(apx::Cross(k->point - p->point, s->point - k->point),
                             apx::Dot(k->point - p->point, s->point - k->point));
    }
    // Once round, anticlockwise like the input; the left boundary lies inside.
    EXPECT_NEAR(turned, 2 * kPi, 1e-6);
    EXPECT_LT(apx::Dist(c->LeftBoundary()->First()->first, {0.5, 0.5}), 0.4);
    EXPECT_GT(apx::Dist(c->RightBoundary()->First()->first, {0.5, 0.5}), 0.4);
}

TEST_F(VoronoiBand, SpikesAndTooShortAxisEdgesAreDropped)
{
    EXPECT_TRUE(apx::NotSpike({0, 0}, {1, 0}, {2, 0}));
    EXPECT_TRUE(apx::NotSpike({0, 0}, {1, 0}, {1, 1}));
    // Turning back within four degrees.
    EXPECT_FALSE(apx::NotSpike({0, 0}, {1, 0}, {0, std::tan(3.0 * kPi / 180)}));
    EXPECT_TRUE(apx::NotSpike({0, 0}, {1, 0}, {0, std::tan(5.0 * kPi / 180)}));
}

TEST_F(VoronoiBand, CurvesCloserThanTheToleranceAreJoinedByAxisPieces)
{
    // Two squares 0.04 apart, each anticlockwise, with a band of 0.05 on each side: their outer offsets run
    // into each other, and the medial axis between them closes each curve's sites.
    apx::CurveList list;
    AddPreparedCurve(list, true, {{0.0, 0.0}, {0.4, 0.0}, {0.4, 0.4}, {0.0, 0.4}}, 0.05, -0.05);
    AddPreparedCurve(list, true, {{0.44, 0.0}, {0.84, 0.0}, {0.84, 0.4}, {0.44, 0.4}}, 0.05, -0.05);
    ASSERT_TRUE(Build(list, 0.05, -0.05));
    const apx::VoronoiBandState& st = apx::BandState();
    int between = 0;
    for (size_t i = size_t(st.lastLeftElement + 1); i < st.elements.size(); ++i) {
        const apx::OffsetElement& e = st.elements[i];
        if (e.curveId2 > 0 && e.curveId2 != e.curveId) {
            ++between;
            // On the axis between the squares.
            EXPECT_NEAR(0.5 * (e.start.x + e.end.x), 0.42, 1e-6);
        }
    }
    EXPECT_GT(between, 0);
    // Both curves get their cuts.
    for (const auto& c : list.Curves()) {
        ASSERT_NE(c->Cuts(), nullptr);
        EXPECT_GT(c->Cuts()->Count(), 3);
    }
}

TEST_F(VoronoiBand, ALoneNarrowCurveGetsItsWidestCircleAsReferencePoint)
{
    // A circle of radius 0.03 with a band of 0.05 inside (left of an anticlockwise curve) has no inner
    // offset: the centre of its widest empty circle becomes the left reference point; the outside is wide.
    apx::CurveList list;
    apx::Curve* c = AddPreparedCurve(list, true, CirclePts(0.5, 0.5, 0.03, 40), 0.05, -0.01);
    ASSERT_TRUE(Build(list, 0.05, -0.01));
    EXPECT_NEAR(c->m_leftReference.x, 0.5, 2e-3);
    EXPECT_NEAR(c->m_leftReference.y, 0.5, 2e-3);
    EXPECT_EQ(c->m_rightReference.x, 0.0);
    EXPECT_EQ(c->m_rightReference.y, 0.0);
}

TEST_F(VoronoiBand, TheRunFailsWhenTheBandIsTooNarrowOrACurveIsOpen)
{
    // A band narrower than 4e-6 of the unit square.
    apx::SetParameters(2, 1e-6, -1e-6, false, true, true);
    apx::BeginCurve(true);
    for (const Point& p : CirclePts(0, 0, 1, 50))
        apx::AddPoint(p.x, p.y);
    EXPECT_FALSE(apx::RunApproximation());
    EXPECT_EQ(apx::CurrentCurveList(), nullptr);

    // An open curve has no closed axis between its offsets: no cuts, the fit fails, the list is gone.
    apx::SetParameters(2, 0.05, -0.05, false, true, true);
    apx::BeginCurve(false);
    for (int i = 0; i <= 50; ++i)
        apx::AddPoint(i * 0.02, 0.1 * std::sin(i * 0.2));
    EXPECT_FALSE(apx::RunApproximation());
    EXPECT_EQ(apx::CurrentCurveList(), nullptr);
}

TEST_F(VoronoiBand, TheKitKeepsThePrecisionOfItsOtherUsers)
{
    // The band sets the precisions of its two diagrams on the process-wide kit and gives the old one back.
    vkKit().SetPrecision(0.0);
    apx::SetParameters(2, 0.05, -0.05, false, true, true);
    apx::BeginCurve(true);
    for (const Point& p : CirclePts(0, 0, 1, 100))
        apx::AddPoint(p.x, p.y);
    apx::BeginCurve(true);
    for (const Point& p : CirclePts(0, 0, 0.5, 60, false))
        apx::AddPoint(p.x, p.y);
    EXPECT_TRUE(apx::RunApproximation());
    EXPECT_EQ(vkKit().GetPrecision(), 0.0);
}

TEST_F(VoronoiBand, SegmentCircleCrossingsAndArcChords)
{
    struct Case
    {
        Point a, b, expect;
    } cases[] = {
        {{-2, 0}, {2, 0}, {-1, 0}},   // the first crossing from a
        {{0, 0}, {2, 0}, {1, 0}},     // a inside: the second one
        {{0, 3}, {0, 2}, {0, 1}},     // no crossing: towards the end farther from the centre
        {{-2, 1}, {2, 1}, {0, 1}},    // touching
    };
    for (const Case& c : cases) {
        const Point p = apx::SegmentCircleIntersection(c.a, c.b, {0, 0}, 1.0);
        EXPECT_NEAR(p.x, c.expect.x, 1e-9) << c.a.x << " " << c.a.y;
        EXPECT_NEAR(p.y, c.expect.y, 1e-9) << c.a.x << " " << c.a.y;
    }

    // A clockwise half circle of radius 1 at chord tolerance 0.01 outside: a chain from its start to its end
    // whose inner points lie beyond the circle, on the side of the element.
    vkDiagram& kit = vkKit();
    kit.ResetAll();
    apx::OffsetElement arc;
    arc.kind = 1;
    arc.start = {1, 0};
    arc.end = {-1, 0};
    arc.centre = {0, 0};
    arc.ccw = false;
    arc.curveId = 3;
    apx::AddArcAsChords(true, arc, true, 0.01);
    const int n = kit.GetNumberOfSegments();
    EXPECT_GT(n, 10);
    const double step = kPi / (n - 1);
    for (int s = 0; s < n; ++s) {
        const vkSegment& seg = kit.Seg(s);
        EXPECT_EQ(seg.data.curve, 3);
        EXPECT_EQ(seg.data.side, 1);
        const vkPoint& e = kit.Pnt(seg.end);
        if (s + 1 < n) {
            EXPECT_NEAR(std::hypot(e.x, e.y), 1.0 / std::cos(step / 2), 1e-9) << s;
            EXPECT_LT(e.y, 0.0) << s; // clockwise from (1, 0) to (-1, 0) passes below
        } else {
            EXPECT_NEAR(e.x, -1.0, 1e-12);
            EXPECT_NEAR(e.y, 0.0, 1e-12);
        }
    }
    // A sweep beyond a half turn in the element's sense, and a radius below the chord tolerance inside: one
    // segment from start to end.
    kit.ResetAll();
    arc.ccw = true;
    arc.end = {0, -1};
    apx::AddArcAsChords(false, arc, false, 2.0);
    EXPECT_EQ(kit.GetNumberOfSegments(), 1);
}
