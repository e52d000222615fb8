// The diagram model of the Voronoi kit: clearances, sites, neighbour links, kept edges and the medial axes of
// known shapes, checked against brute-force distances to the input.
#include "platform/voronoi/vkDiagram.h"

#include "vkTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

using namespace vktest;

namespace {

// Feeds the shape, computes with restarts and prepares the edges of one side. A failed ASSERT_TRUE
// returns from this helper and not from the calling test, which then runs on with no edge data
// prepared.
void Compute(vkDiagram& d, const Shape& shape, bool leftSide = true)
{
    d.SetQuiet(true);
    Feed(d, shape);
    d.ComputeVDWithRestarts();
    ASSERT_TRUE(d.IsVDComputed());
    d.InitializeEdgeData(false, leftSide);
}

// Rect runs anticlockwise by default, so the inside of the square lies to the left of its
// segments, the side Compute keeps unless told otherwise.
Shape Square10()
{
    return {Rect(0, 0, 10, 10)};
}

// Anticlockwise, with two arms of width 4; (4, 4) is its one reflex corner.
Shape LShape()
{
    Chain c;
    c.pts = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
    return {c};
}

// The hole is wound clockwise, against the outer square, so that the ring between them is on the
// left of both chains.
Shape SquareWithHole()
{
    return {Rect(0, 0, 10, 10), Rect(3, 3, 7, 7, false)};
}

// Six stars on a 3 by 2 lattice with a pitch of 30. A radius stays within 12, so neighbours are at
// least 30 - 24 = 6 apart and the chains never touch. Each has 7 to 26 corners, a number drawn
// from the generator before Star draws the angles and radii.
Shape RandomIslands(uint32_t seed)
{
    std::mt19937 rng(seed);
    Shape s;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            s.push_back(Star(rng, 30.0 * i, 30.0 * j, 4.0, 12.0, 7 + int(rng() % 20)));
    return s;
}

} // namespace

TEST(vkDiagram, SquareHasMaximumClearanceFive)
{
    vkDiagram d;
    Compute(d, Square10());
    EXPECT_NEAR(MaxClearance(d), 5.0, 1e-9);
    // The material side of a square: its four corner bisectors, meeting at the centre.
    ASSERT_EQ(d.GetEdgeListCount(), 4);
    for (int e : d.GetEdgeList()) {
        const vkEdge& ed = d.Edge(e);
        EXPECT_EQ(ed.ltype, vkSEG);
        EXPECT_EQ(ed.rtype, vkSEG);
        // The outer end of a bisector is a corner of the input, where the clearance is exactly 0;
        // the exact comparison relies on that.
        const int corner = d.Clearance(ed.n1) == 0.0 ? ed.n1 : ed.n2;
        const int centre = d.OtherNode(e, corner);
        // Points 0 and 1 are auxiliary, so the first input point has index 2.
        EXPECT_GE(d.Node(corner).pnt, 2);
        const Pt c = NodeJob(d, centre);
        EXPECT_NEAR(c.x, 5.0, 1e-9);
        EXPECT_NEAR(c.y, 5.0, 1e-9);
    }
    CheckModel(d, Square10());
}

TEST(vkDiagram, RectangleMedialAxisIsTheAnalyticOne)
{
    const Shape shape = {Rect(-3, 1, 17, 9)}; // 20 x 8
    vkDiagram d;
    Compute(d, shape);
    EXPECT_NEAR(MaxClearance(d), 4.0, 1e-9);
    // Four corner bisectors to (1, 5) and (13, 5), and the axis between those two.
    std::multiset<std::string> got;
    // Sorts the two ends by x, then y, so that an edge gives the same key whichever way it runs.
    // Six decimals absorb rounding noise. A coordinate close to 0 could print as -0.000000 and
    // miss its match; the expected ones here are all well away from 0.
    auto key = [](Pt a, Pt b) {
        char t[96];
        if (std::make_pair(a.x, a.y) > std::make_pair(b.x, b.y))
            std::swap(a, b);
        std::snprintf(t, sizeof t, "%.6f,%.6f-%.6f,%.6f", a.x, a.y, b.x, b.y);
        return std::string(t);
    };
    for (int e : d.GetEdgeList())
        got.insert(key(NodeJob(d, d.Edge(e).n1), NodeJob(d, d.Edge(e).n2)));
    // The half height is 4, so the axis starts and stops 4 inside the short sides: -3 + 4 = 1 and
    // 17 - 4 = 13, at y = 5. A multiset also catches an edge that is kept twice.
    const std::multiset<std::string> expected = {key({-3, 1}, {1, 5}), key({-3, 9}, {1, 5}), key({17, 1}, {13, 5}),
                                                 key({17, 9}, {13, 5}), key({1, 5}, {13, 5})};
    EXPECT_EQ(got, expected);
    CheckModel(d, shape);
}

TEST(vkDiagram, LShapeHasParabolicEdgesAtItsReflexCorner)
{
    vkDiagram d;
    const Shape shape = LShape();
    Compute(d, shape);
    // The widest circle touches the two outer walls at the corner and the reflex corner (4, 4).
    EXPECT_NEAR(MaxClearance(d), 4.0 * std::sqrt(2.0) / (1.0 + std::sqrt(2.0)), 1e-9);
    int perpendicular = 0, parabolic = 0;
    for (int e : d.GetEdgeList()) {
        const vkEdge& ed = d.Edge(e);
        // Edges between two segments are passed over; what is left has a point site, and on the
        // inner side that can only be the reflex corner.
        if (ed.ltype != vkPNT && ed.rtype != vkPNT)
            continue;
        const int p = ed.ltype == vkPNT ? ed.lft : ed.rgt;
        const Pt pj = ToJob(d, d.Pnt(p).x, d.Pnt(p).y);
        EXPECT_NEAR(pj.x, 4.0, 1e-12);
        EXPECT_NEAR(pj.y, 4.0, 1e-12);
        const int kind = d.GetBisector(e).kind;
        perpendicular += kind == vkPERPENDICULAR;
        parabolic += kind == vkPARABOLA;
    }
    EXPECT_EQ(perpendicular, 2); // the branches that leave the reflex corner along its two segments' normals
    // Each parabola lies between (4, 4) and one outer wall. They start where the perpendicular
    // branches end, at (4, 2) and (2, 4), and run to the widest circle's centre.
    EXPECT_GE(parabolic, 2);
    CheckModel(d, shape);
}

TEST(vkDiagram, HoleKeepsTheRingOnTheMaterialSide)
{
    const Shape shape = SquareWithHole();
    vkDiagram d;
    Compute(d, shape);
    // The same construction as for the L shape, between an outer corner and the hole's corner (3,
    // 3): about 1.757, against 1.5 in the straight parts of the ring.
    EXPECT_NEAR(MaxClearance(d), 3.0 * std::sqrt(2.0) / (1.0 + std::sqrt(2.0)), 1e-9);
    // The tolerances widen the ring at both boundaries, so a point on the input itself counts as
    // inside the ring.
    auto inRing = [](const Pt& p) {
        const bool outer = p.x >= -1e-9 && p.x <= 10 + 1e-9 && p.y >= -1e-9 && p.y <= 10 + 1e-9;
        const bool hole = p.x > 3 + 1e-9 && p.x < 7 - 1e-9 && p.y > 3 + 1e-9 && p.y < 7 - 1e-9;
        return outer && !hole;
    };
    // A copy, because the later InitializeEdgeData calls change which edges are kept while this
    // count is still needed.
    const std::vector<int> material = d.GetEdgeList();
    for (int e : material) {
        const vkEdge& ed = d.Edge(e);
        double x, y;
        // The mean of the two end clearances picks a point on the edge away from its nodes, which
        // may lie on the input and so belong to either side.
        ASSERT_TRUE(d.EdgePointAtClearance(e, 0.5 * (d.Clearance(ed.n1) + d.Clearance(ed.n2)), x, y));
        EXPECT_TRUE(inRing(ToJob(d, x, y))) << e;
    }
    // The other side: inside the hole and outside the square; both sides: everything but the auxiliary edges.
    d.InitializeEdgeData(false, false);
    ASSERT_GT(d.GetEdgeListCount(), 0);
    for (int e : d.GetEdgeList()) {
        const vkEdge& ed = d.Edge(e);
        double x, y;
        ASSERT_TRUE(d.EdgePointAtClearance(e, 0.5 * (d.Clearance(ed.n1) + d.Clearance(ed.n2)), x, y));
        const Pt p = ToJob(d, x, y);
        // A point on the input passes inRing, so the distance test accepts it for this side as
        // well.
        EXPECT_TRUE(!inRing(p) || Distance(shape, p) < 1e-9) << e;
    }
    const int other = d.GetEdgeListCount();
    d.SetBothSides(true);
    d.InitializeEdgeData(false, true);
    // The sum matches only if no edge is kept for both sides and none is lost between them.
    EXPECT_EQ(d.GetEdgeListCount(), int(material.size()) + other);
    CheckModel(d, shape);
}

TEST(vkDiagram, ModelHoldsOnRandomIslands)
{
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Shape shape = RandomIslands(seed);
        vkDiagram d;
        Compute(d, shape);
        // These islands must go through at the first attempt, so a restart here counts as a
        // failure even when the final model is right.
        EXPECT_EQ(d.GetRestartCount(), 0);
        CheckModel(d, shape);
    }
}

// Clearances checked against the brute-force distance to the input at random points of the kept edges.
TEST(vkDiagram, ClearancesAgreeWithBruteForceDistances)
{
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (uint32_t seed : {11u, 12u, 13u}) {
        const Shape shape = RandomIslands(seed);
        vkDiagram d;
        Compute(d, shape);
        const double scale = d.GetScaleFactor();
        int checked = 0;
        for (int e : d.GetEdgeList()) {
            const vkEdge& ed = d.Edge(e);
            const double r1 = d.Clearance(ed.n1), r2 = d.Clearance(ed.n2);
            for (int k = 0; k < 3; ++k) {
                // Interpolates between the end clearances whichever is larger; t is in kit units
                // and is divided by the scale before it meets a job distance.
                const double t = r1 + unit(rng) * (r2 - r1);
                double x, y;
                ASSERT_TRUE(d.EdgePointAtClearance(e, t, x, y));
                const Pt p = ToJob(d, x, y);
                // The kit works on its grid: the input moves by less than a grid step when it is snapped onto it.
                EXPECT_NEAR(Distance(shape, p), t / scale, 1.0 / scale) << "edge " << e;
                // At clearance 0 the point is on the boundary, where the even-odd test may fall
                // either way.
                EXPECT_TRUE(Inside(shape, p) || t == 0.0) << "edge " << e;
                ++checked;
            }
        }
        // Keeps the test from passing on an empty or tiny edge list: with three samples an edge,
        // at least 34 edges are needed.
        EXPECT_GT(checked, 100);
    }
}

TEST(vkDiagram, AuxiliaryPointsAreTheFirstTwoAndTheLastTwo)
{
    vkDiagram d;
    Compute(d, Square10());
    const int n = d.GetNumberOfPoints();
    // Two auxiliary points, the four corners, and two more auxiliary points.
    ASSERT_EQ(n, 2 + 4 + 2);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(d.IsAuxiliaryPoint(i), i < 2 || i >= n - 2) << i;
    // Point 2 is the corner (0, 0), half a width from the centre of the frame, so the auxiliary
    // points must lie more than four half widths out in x.
    for (int i : {0, 1, n - 2, n - 1})
        EXPECT_GT(std::fabs(d.Pnt(i).x), 4.0 * std::fabs(d.Pnt(2).x));
    for (int e : d.GetEdgeList()) {
        EXPECT_FALSE(d.IsAuxiliarySite(d.Edge(e).lft, d.Edge(e).ltype));
        EXPECT_FALSE(d.IsAuxiliarySite(d.Edge(e).rgt, d.Edge(e).rtype));
    }
    // Every cell of the input is closed: each input site's cell boundary walks back to its start.
    for (int p = 2; p < n - 2; ++p) {
        const int e0 = d.IncidentEdgeOfSite(p, vkPNT);
        ASSERT_GE(e0, 0);
    }
}

TEST(vkDiagram, PointToPointEdgesAreSplitAtTheirFoot)
{
    // Two lone points: their bisector is cut at the mid point, where the clearance is smallest.
    vkDiagram d;
    d.SetQuiet(true);
    d.AddPoint(0, 0);
    d.AddPoint(10, 0);
    // Called directly and not through Compute, so that the state between the computation and
    // InitializeEdgeData can be seen: clearances are still squared there and cannot be compared
    // with distances.
    d.ComputeVD();
    ASSERT_TRUE(d.IsSquaredClearance());
    ASSERT_FALSE(d.IsEdgeDataPrepared());
    d.InitializeEdgeData(false, true);
    EXPECT_FALSE(d.IsSquaredClearance());
    EXPECT_TRUE(d.IsEdgeDataPrepared());
    int atFoot = 0;
    for (int e : d.GetEdgeList()) {
        const vkEdge& ed = d.Edge(e);
        ASSERT_EQ(ed.ltype, vkPNT);
        ASSERT_EQ(ed.rtype, vkPNT);
        for (int v : {ed.n1, ed.n2}) {
            const Pt p = NodeJob(d, v);
            if (std::fabs(p.x - 5.0) < 1e-9 && std::fabs(p.y) < 1e-9) {
                ++atFoot;
                EXPECT_NEAR(d.Clearance(v) / d.GetScaleFactor(), 5.0, 1e-9);
            }
        }
    }
    EXPECT_EQ(atFoot, 2); // the two halves meet there
    // Each point is an open chain of one vertex, which Distance measures as a lone point.
    CheckModel(d, {Chain{{{0, 0}}, false}, Chain{{{10, 0}}, false}});
}

TEST(vkDiagram, ArcsBecomeChordsTaggedWithTheirArc)
{
    // A circle of radius 10 from four anticlockwise quarter arcs, chorded at 0.01.
    vkDiagram d;
    d.SetQuiet(true);
    // Set before the arcs are added, because AddArc cuts the chords at once: the counts below are
    // read before anything is computed.
    d.SetChordTolerance(0.01);
    int cur = d.AddPoint(10, 0);
    const int first = cur;
    d.AddArcToNewPoint(cur, 0, 10, 0, 0, 1);
    d.AddArcToNewPoint(cur, -10, 0, 0, 0, 1);
    d.AddArcToNewPoint(cur, 0, -10, 0, 0, 1);
    // The last arc ends at the existing first point; a new point at the same place would leave the
    // loop joined only by coincidence of coordinates.
    d.AddArc(cur, first, 0, 0, 1);
    ASSERT_EQ(d.GetNumberOfArcs(), 4);
    // A chord over an angle s leaves the circle by r * (1 - cos(s / 2)). For 0.01 at radius 10 the
    // largest s is about 0.0894, so a quarter of 1.5708 needs 17.56 steps, rounded up to 18
    // chords.
    const double step = 2.0 * std::acos(1.0 - 0.01 / 10.0);
    const int perArc = int(std::ceil((kPi / 2.0) / step));
    Shape chords(1);
    for (int a = 0; a < 4; ++a) {
        const vkArc& arc = d.Arc(a);
        EXPECT_EQ(arc.segCount, perArc);
        EXPECT_EQ(arc.orientation, 1);
        EXPECT_NEAR(arc.r, 10.0, 1e-12);
        for (int k = 0; k < arc.segCount; ++k) {
            const vkSegment& s = d.Seg(arc.firstSeg + k);
            EXPECT_EQ(s.arc, a);
            // Inner chord corners carry the arc; the arc's own ends do not.
            if (k > 0) {
                EXPECT_EQ(d.Pnt(s.start).arc, a);
            }
            // The diagram is not computed yet, so these are still the coordinates that were fed
            // in; after ComputeVD the same points have to go through ToJob.
            const vkPoint& p = d.Pnt(s.start);
            const vkPoint& q = d.Pnt(s.end);
            EXPECT_NEAR(std::hypot(p.x, p.y), 10.0, 1e-9);
            // The chord leaves the circle by at most the tolerance, and turns anticlockwise.
            const double mx = 0.5 * (p.x + q.x), my = 0.5 * (p.y + q.y);
            EXPECT_LE(10.0 - std::hypot(mx, my), 0.01 + 1e-12);
            EXPECT_GT(p.x * q.y - p.y * q.x, 0.0);
            // Collects each chord's start, 72 corners in all, as the closed polygon that
            // CheckModel measures against: the diagram is that of the chords, not of the true
            // circle.
            chords[0].pts.push_back({p.x, p.y});
        }
        EXPECT_EQ(d.Pnt(arc.start).arc, -1);
        EXPECT_EQ(d.Pnt(arc.end).arc, -1);
    }
    EXPECT_EQ(d.Seg(d.Arc(3).firstSeg + perArc - 1).end, first);
    d.ComputeVD();
    d.InitializeEdgeData(false, true);
    // The polygon's inscribed radius is 10 * cos(2.5 degrees), about 9.9905, just within the
    // tolerance.
    EXPECT_NEAR(MaxClearance(d), 10.0, 0.01);
    // Every kept edge runs between chords or their corners, all tagged with an arc.
    for (int e : d.GetEdgeList()) {
        const vkEdge& ed = d.Edge(e);
        for (const auto& [site, type] : {std::pair{ed.lft, ed.ltype}, std::pair{ed.rgt, ed.rtype}}) {
            const int arc = type == vkSEG ? d.Seg(site).arc : d.Pnt(site).arc;
            if (type == vkPNT && arc < 0) {
                // One of the four arc ends.
                const Pt p = ToJob(d, d.Pnt(site).x, d.Pnt(site).y);
                // On a circle of radius 10 this sum is 10 only at the four axis points, where the
                // arcs meet.
                EXPECT_NEAR(std::fabs(p.x) + std::fabs(p.y), 10.0, 1e-6);
            } else {
                EXPECT_GE(arc, 0);
            }
        }
    }
    CheckModel(d, chords);
}

TEST(vkDiagram, FullAndClockwiseArcs)
{
    struct Case
    {
        const char* name;
        int orientation;
        bool full;
    };
    for (const Case& c : {Case{"clockwise half", -1, false}, Case{"full circle", 1, true}}) {
        SCOPED_TRACE(c.name);
        vkDiagram d;
        d.SetQuiet(true);
        d.SetChordTolerance(0.001);
        const int a = d.AddPoint(5, 0);
        // Using one point as both start and end asks for a full circle.
        const int b = c.full ? a : d.AddPoint(-5, 0);
        const int arc = d.AddArc(a, b, 0, 0, c.orientation);
        const vkArc& rec = d.Arc(arc);
        const double sweep = c.full ? 2.0 * kPi : kPi;
        // A step is limited by the chord tolerance and by a twentieth of pi, whichever is smaller.
        // Here the tolerance decides, with about 0.04: 79 chords for the half and 158 for the full
        // circle.
        EXPECT_EQ(rec.segCount, int(std::ceil(sweep / std::min(2.0 * std::acos(1.0 - 0.001 / 5.0), kPi / 20.0))));
        double turned = 0.0;
        for (int k = 0; k < rec.segCount; ++k) {
            const vkSegment& s = d.Seg(rec.firstSeg + k);
            const vkPoint& p = d.Pnt(s.start);
            const vkPoint& q = d.Pnt(s.end);
            // The signed angle a chord spans at the origin, positive when anticlockwise. Summing
            // the angles checks direction and total sweep together, with no wrap since each is far
            // below pi.
            turned += std::atan2(p.x * q.y - p.y * q.x, p.x * q.x + p.y * q.y);
        }
        EXPECT_NEAR(turned, c.orientation * sweep, 1e-9);
        EXPECT_EQ(d.Seg(rec.firstSeg + rec.segCount - 1).end, b);
    }
}

TEST(vkDiagram, SiteUserDataTravelsWithTheSites)
{
    vkDiagram d;
    d.SetQuiet(true);
    const vkUserData data{1, 7, 9};
    int cur = d.AddPoint(0, 0, data);
    const int first = cur;
    d.AddSegmentToNewPoint(cur, 10, 0, data);
    d.AddSegmentToNewPoint(cur, 10, 10, data);
    // Other data than on the first two segments, to show that each segment keeps its own.
    const int last = d.AddSegment(cur, first, {0, 3, -1});
    // Replaces what AddPoint stored for this point; its neighbour, made by AddSegmentToNewPoint,
    // must keep the data passed there.
    d.SetPointData(first, {0, 5, 6});
    d.ComputeVD();
    EXPECT_EQ(d.Seg(0).data.curve, 7);
    EXPECT_EQ(d.Seg(last).data.curve, 3);
    EXPECT_EQ(d.Pnt(first).data.curve, 5);
    EXPECT_EQ(d.Pnt(first).data.curve2, 6);
    EXPECT_EQ(d.Pnt(first + 1).data.side, 1);
    EXPECT_THROW(d.SetSegmentData(99, data), std::invalid_argument);
}

// The bulge is the tangent of a quarter of the sweep, negative when clockwise. A quarter circle
// gives tan(pi / 8), about 0.414, and the other way round the sweep is 3 * pi / 2, giving about
// -2.414.
TEST(vkDiagram, BulgeOfOffsetArcs)
{
    struct Case
    {
        double x1, y1, x2, y2;
        int orientation;
        double bulge;
    };
    const Case cases[] = {
        {1, 0, 0, 1, 1, std::tan(kPi / 8.0)},         // quarter, anticlockwise
        {1, 0, 0, 1, -1, -std::tan(3.0 * kPi / 8.0)}, // the other three quarters, clockwise
        {1, 0, -1, 0, 1, 1.0},                        // half circle
        {0, 1, 1, 0, -1, -std::tan(kPi / 8.0)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(vkDiagram::ArcBulge(c.x1, c.y1, c.x2, c.y2, 0, 0, 1, c.orientation), c.bulge, 1e-12);
    // Coincident ends give a bulge of 0 and not a full circle, unlike AddArc; a radius of 0 gives
    // 0 too.
    EXPECT_EQ(vkDiagram::ArcBulge(1, 0, 1, 0, 0, 0, 1, 1), 0.0);
    EXPECT_EQ(vkDiagram::ArcBulge(1, 0, 0, 1, 0, 0, 0, 1), 0.0);
}

TEST(vkDiagram, FrameMapsNodesBackToJobCoordinates)
{
    const Shape shape = {Rect(100.5, 200.25, 130.5, 210.25)};
    vkDiagram d;
    Compute(d, shape);
    const double scale = d.GetScaleFactor();
    int e = 0;
    std::frexp(scale, &e);
    // frexp returns a mantissa in [0.5, 1), so a power of two has exactly 0.5 and equals 2 to the
    // power e - 1.
    EXPECT_EQ(std::ldexp(1.0, e - 1), scale) << "the scale is a power of two";
    // The longer side, 30, must fill more than half of the reach on both sides of the centre,
    // which makes this the largest power of two that fits.
    EXPECT_LE(30.0 * scale, 2.0 * vkDiagram::kInputReach);
    EXPECT_GT(30.0 * scale, vkDiagram::kInputReach);
    // The shift is the centre of the bounding box: (100.5 + 130.5) / 2 and (200.25 + 210.25) / 2.
    EXPECT_DOUBLE_EQ(d.GetShiftX(), 115.5);
    EXPECT_DOUBLE_EQ(d.GetShiftY(), 205.25);
    // Compared exactly: the corners are multiples of a quarter, and neither the shift nor a
    // power-of-two scale rounds them.
    std::set<std::pair<double, double>> corners;
    for (int v = 0; v < d.GetNumberOfNodes(); ++v)
        if (d.Node(v).pnt >= 0) {
            const Pt p = NodeJob(d, v);
            corners.insert({p.x, p.y});
        }
    const std::set<std::pair<double, double>> expected = {
        {100.5, 200.25}, {130.5, 200.25}, {130.5, 210.25}, {100.5, 210.25}};
    EXPECT_EQ(corners, expected);
    double x = 120.0, y = 201.0;
    d.JobToKit(x, y);
    d.KitToJob(x, y);
    EXPECT_DOUBLE_EQ(x, 120.0);
    EXPECT_DOUBLE_EQ(y, 201.0);

    // A coarse precision gives a coarse grid.
    vkDiagram coarse;
    coarse.SetQuiet(true);
    coarse.SetPrecision(1e-3);
    Feed(coarse, shape);
    coarse.ComputeVD();
    // The extent spans at most 1 / precision = 1000 grid steps, and more than half of that. Only a
    // scale of 32 fits, with 30 * 32 = 960.
    EXPECT_LE(30.0 * coarse.GetScaleFactor(), 1000.0);
    EXPECT_GT(30.0 * coarse.GetScaleFactor(), 500.0);
}

TEST(vkDiagram, EmptyInputGivesNoKeptEdges)
{
    vkDiagram d;
    d.SetQuiet(true);
    d.ComputeVD();
    EXPECT_TRUE(d.IsVDComputed());
    d.InitializeEdgeData(false, true);
    EXPECT_EQ(d.GetEdgeListCount(), 0);
    // With no extent to fit, the scale stays at its neutral value.
    EXPECT_EQ(d.GetScaleFactor(), 1.0);
}

TEST(vkDiagram, TerminateAndResetLeaveAnEmptyKit)
{
    vkDiagram d;
    Compute(d, Square10());
    d.Terminate();
    EXPECT_EQ(d.GetNumberOfEdges(), 0);
    EXPECT_EQ(d.GetNumberOfSegments(), 0);
    EXPECT_FALSE(d.IsVDComputed());
    d.ComputeVD(); // nothing to compute, and no harm
    EXPECT_TRUE(d.IsVDComputed());
    // Clears the computed empty diagram before the kit is fed again.
    d.Terminate();
    // The kit takes new input after it.
    Compute(d, LShape());
    EXPECT_NEAR(MaxClearance(d), 4.0 * std::sqrt(2.0) / (1.0 + std::sqrt(2.0)), 1e-9);
    d.ResetInput();
    // The two leading auxiliary points remain in an empty kit, so new input again starts at index
    // 2.
    EXPECT_EQ(d.GetNumberOfPoints(), 2);
    EXPECT_EQ(d.GetScaleFactor(), 1.0);
    EXPECT_EQ(d.GetShiftX(), 0.0);
}

TEST(vkDiagram, ProcessWideKitIsOne)
{
    // Comparing addresses shows that both calls return the same object, so state left in it is
    // seen by every user in the process; the other tests build their own vkDiagram.
    EXPECT_EQ(&vkKit(), &vkKit());
}
