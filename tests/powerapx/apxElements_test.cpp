// Approximation elements between two cuts: biarcs, elliptic arcs, splines and bi-ellipses.

#include "engines/powerapx/src/ApxBiEll.h"
#include "engines/powerapx/src/ApxBiarc.h"
#include "engines/powerapx/src/ApxEll.h"
#include "engines/powerapx/src/ApxSeg.h"
#include "engines/powerapx/src/ApxSpline.h"
#include "engines/powerapx/src/BoundaryPiece.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

using apx::Cut;
using apx::Point;

namespace {

constexpr double kPi = 3.141592653589793;

Cut MakeCut(Point p, Point d)
{
    Cut c;
    c.point = p;
    c.direction = apx::Unit(d);
    return c;
}

Point Dir(double angle)
{
    return {std::cos(angle), std::sin(angle)};
}

// The point of the ellipse at parameter t, and whether p lies on it with tangent parallel to d.
double EllipseResidual(const apx::ApxEll& e, Point p)
{
    const Point d = p - e.centre;
    const double xi = apx::Dot(d, e.axis), eta = apx::Cross(e.axis, d);
    const double a = e.major / 2, b = e.minor / 2;
    return xi * xi / (a * a) + eta * eta / (b * b) - 1.0;
}

Point EllipseTangentAt(const apx::ApxEll& e, Point p)
{
    const Point d = p - e.centre;
    const double xi = apx::Dot(d, e.axis), eta = apx::Cross(e.axis, d);
    const double a = e.major / 2, b = e.minor / 2;
    // the gradient's normal
    const Point gradLocal{xi / (a * a), eta / (b * b)};
    const Point grad = gradLocal.x * e.axis + gradLocal.y * apx::LeftNormal(e.axis);
    return apx::Unit(apx::LeftNormal(grad));
}

// A thread-wide setting restored at the end of each test.
class ApxSplineFlatness : public ::testing::Test
{
protected:
    void TearDown() override { apx::SetSplineFlatness(0.01); }
};

} // namespace

TEST(ApxBiarc, KindsOnATableOfCutPairs)
{
    struct Case
    {
        const char* name;
        Point p0, t0, p1, t1;
        int kind;
        double radius1;
    } cases[] = {
        {"equal points", {1, 1}, {1, 0}, {1, 1}, {0, 1}, -1, 0},
        {"forward chord", {0, 0}, {1, 0}, {2, 0}, {1, 0}, 0, 0},
        {"backward chord", {0, 0}, {1, 0}, {-2, 0}, {1, 0}, -1, 0},
        {"quarter circle", {0, 0}, {1, 0}, {1, 1}, {0, 1}, 5, 1.0},           // L / (2 sin(45))
        {"half turn, square chord", {0, 0}, {1, 0}, {0, 2}, {-1, 0}, 5, 1.0}, // L / 2
        {"clockwise quarter", {0, 0}, {1, 0}, {1, -1}, {0, -1}, 5, 1.0},
        {"parallel, lateral", {0, 0}, {1, 0}, {2, 1}, {1, 0}, 1, 1.25}, // L / (4 |y1|)
    };
    for (const auto& k : cases) {
        const apx::ApxBiarc b(MakeCut(k.p0, k.t0), MakeCut(k.p1, k.t1), 0.0);
        EXPECT_EQ(b.kind, k.kind) << k.name;
        EXPECT_EQ(b.IsUsable(false), k.kind != -1) << k.name;
        if (k.kind == 5 || k.kind == 1) {
            EXPECT_NEAR(b.radius1, k.radius1, 1e-12) << k.name;
        }
    }
    const apx::ApxBiarc lateral(MakeCut({0, 0}, {1, 0}), MakeCut({2, 1}, {1, 0}), 0.0);
    EXPECT_NEAR(lateral.junction.x, 1.0, 1e-12);
    EXPECT_NEAR(lateral.junction.y, 0.5, 1e-12);
    EXPECT_TRUE(lateral.ccw1);
    EXPECT_FALSE(lateral.ccw2);
}

TEST(ApxBiarc, ArcsPassThroughTheCutsAndMeetTangentially)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int seen[8] = {};
    for (int k = 0; k < 5000; ++k) {
        const Point p0{u(rng), u(rng)}, p1 = p0 + 0.2 * Dir(2 * kPi * u(rng));
        const Point t0 = Dir(2 * kPi * u(rng)), t1 = Dir(2 * kPi * u(rng));
        const double x = std::vector<double>{0, 0.5, -0.5, 1, -1}[k % 5];
        const apx::ApxBiarc b(MakeCut(p0, t0), MakeCut(p1, t1), x);
        ASSERT_GE(b.kind, -1);
        seen[b.kind + 1]++;
        if (b.kind == 5) {
            EXPECT_NEAR(apx::Dist(p0, b.centre1), b.radius1, 1e-9);
            EXPECT_NEAR(apx::Dist(p1, b.centre1), b.radius1, 1e-9);
        } else if (b.kind >= 1) {
            EXPECT_NEAR(apx::Dist(p0, b.centre1), b.radius1, 1e-9 * (1 + b.radius1)) << k;
            EXPECT_NEAR(apx::Dist(b.junction, b.centre1), b.radius1, 1e-9 * (1 + b.radius1)) << k;
            EXPECT_NEAR(apx::Dist(b.junction, b.centre2), b.radius2, 1e-9 * (1 + b.radius2)) << k;
            EXPECT_NEAR(apx::Dist(p1, b.centre2), b.radius2, 1e-9 * (1 + b.radius2)) << k;
            // centre 1, the junction and centre 2 on one line: the arcs are tangent at the junction
            const double scale = (1 + b.radius1) * (1 + b.radius2);
            EXPECT_NEAR(apx::Cross(b.junction - b.centre1, b.centre2 - b.centre1), 0.0, 1e-9 * scale) << k;
            // the tangent at the start is T0 in the arc's sense
            const Point t =
                b.ccw1 ? apx::LeftNormal(apx::Unit(p0 - b.centre1)) : -apx::LeftNormal(apx::Unit(p0 - b.centre1));
            EXPECT_NEAR(apx::Dot(t, t0), 1.0, 1e-9) << k;
        }
    }
    for (int kind : {2, 3, 4, 6})
        EXPECT_GT(seen[kind + 1], 0) << "kind " << kind;
}

// The crossing test given the piece's box, which tests each arc only where its box meets the piece's, answers as
// the test of both arcs, for lines and arcs of the boundary near the biarc, crossing it, grazing it and clear of it.
TEST(ApxBiarc, CrossingsTestedWithThePiecesBoxAreTheFullTests)
{
    std::mt19937 rng(20261218);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int crossings = 0, twoArcs = 0;
    for (int k = 0; k < 20000; ++k) {
        const Point p0{u(rng), u(rng)}, p1 = p0 + 0.2 * Dir(2 * kPi * u(rng));
        const apx::ApxBiarc b(MakeCut(p0, Dir(2 * kPi * u(rng))), MakeCut(p1, Dir(2 * kPi * u(rng))), u(rng) - 0.5);
        twoArcs += b.HasTwoArcs();
        // A piece from near a point of the element, of a length from a millionth to half the element's.
        const Point near = b.HasTwoArcs() && k % 3 == 0 ? b.junction : p0 + u(rng) * (p1 - p0);
        const double spread = std::pow(10.0, -6.0 + 5.0 * u(rng));
        const Point a = near + spread * Point{u(rng) - 0.5, u(rng) - 0.5};
        const Point e = a + 0.1 * std::pow(10.0, -5.0 * u(rng)) * Dir(2 * kPi * u(rng));
        std::unique_ptr<apx::BoundaryPiece> piece(
            k % 4 == 0 ? apx::BoundaryPiece::MakeArc(a, e, 0.5 * (a + e) + u(rng) * apx::LeftNormal(e - a), k % 8 == 0,
                                                     nullptr)
                       : apx::BoundaryPiece::MakeLine(a, e, nullptr));
        const bool full = b.CrossesBoundary(*piece);
        crossings += full;
        const apx::Box box = apx::PieceBox(*piece);
        if (b.Bounds().Meets(box))
            ASSERT_EQ(b.CrossesBoundaryInBox(*piece, box), full) << k;
        else
            ASSERT_FALSE(full) << k;
    }
    EXPECT_GT(crossings, 1000);
    EXPECT_GT(twoArcs, 10000);
}

// The edge test, which shares an edge's distances from a centre between the offset arcs about it, answers as the
// crossing test of every offset arc on its own, for edges within the offsets, across them and along them.
TEST(ApxBiarc, EdgeTestsAnswerAsTheTestsOfEachOffsetArc)
{
    std::mt19937 rng(1812);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int outside = 0, inside = 0;
    for (int k = 0; k < 20000; ++k) {
        const Point p0{u(rng), u(rng)}, p1 = p0 + 0.2 * Dir(2 * kPi * u(rng));
        apx::ApxBiarc b(MakeCut(p0, Dir(2 * kPi * u(rng))), MakeCut(p1, Dir(2 * kPi * u(rng))), u(rng) - 0.5);
        if (b.kind == -1 || b.kind == 0 || b.kind == 5)
            continue;
        // Offsets from a thousandth to a tenth, some beyond the smaller radius.
        const double upper = 0.1 * std::pow(10.0, -2.0 * u(rng)), lower = -0.1 * std::pow(10.0, -2.0 * u(rng));
        b.SetOffsets(upper, lower);
        const Point near = k % 2 ? b.junction : p0 + u(rng) * (p1 - p0);
        const Point a = near + 0.05 * Point{u(rng) - 0.5, u(rng) - 0.5};
        const Point e = a + 0.1 * std::pow(10.0, -3.0 * u(rng)) * Dir(2 * kPi * u(rng));
        bool crosses = b.upper1 && apx::SegmentCrossesArc(a, e, {b.centre1, b.upperStart, b.upperJunction, b.ccw1});
        crosses =
            crosses || (b.upper2 && apx::SegmentCrossesArc(a, e, {b.centre2, b.upperJunction, b.upperEnd, b.ccw2}));
        crosses =
            crosses || (b.lower1 && apx::SegmentCrossesArc(a, e, {b.centre1, b.lowerStart, b.lowerJunction, b.ccw1}));
        crosses =
            crosses || (b.lower2 && apx::SegmentCrossesArc(a, e, {b.centre2, b.lowerJunction, b.lowerEnd, b.ccw2}));
        ASSERT_EQ(b.FitsEdge(a, e), !crosses) << k;
        (crosses ? outside : inside)++;
    }
    EXPECT_GT(outside, 2000);
    EXPECT_GT(inside, 2000);
}

TEST(ApxBiarc, OffsetsBelowTheRadiusAreNotTested)
{
    // a quarter circle of radius 1 turning left: its upper offset at 1.5 would have a negative radius
    apx::ApxBiarc b(MakeCut({0, 0}, {1, 0}), MakeCut({1, 1}, {0, 1}), 0.0);
    ASSERT_EQ(b.kind, 5);
    b.SetOffsets(1.5, -0.1);
    EXPECT_FALSE(b.upper1);
    EXPECT_TRUE(b.lower1);
    EXPECT_TRUE(b.FitsEdge({0.1, 0.5}, {0.5, 0.9}));  // inside the arc: only the lower offset counts
    EXPECT_FALSE(b.FitsEdge({0.5, 0.5}, {1.5, 0.5})); // crosses the lower offset arc (radius 1.1)
    // a boundary piece line across the arc
    apx::BoundaryPiece line;
    line.type = apx::BoundaryPiece::Line;
    line.first = {0, 1};
    line.second = {1, 0};
    EXPECT_TRUE(b.CrossesBoundary(line));
    line.first = {0.2, 0.5};
    line.second = {0.5, 0.8};
    EXPECT_FALSE(b.CrossesBoundary(line));
}

TEST(ApxSeg, GateOffsetsAndBoundaries)
{
    apx::BoundaryPiece left, right;
    left.first = {0, 1};
    right.first = {0, -1};
    Cut s = MakeCut({0, 0}, {1, 0});
    s.leftPos = &left;
    s.rightPos = &right;
    apx::ApxSeg ahead(s, MakeCut({2, 0.5}, {1, 0}));
    EXPECT_TRUE(ahead.IsUsable(false));
    apx::ApxSeg behind(s, MakeCut({-2, 0.5}, {1, 0}));
    EXPECT_FALSE(behind.IsUsable(false));
    EXPECT_TRUE(behind.IsUsable(true));
    ahead.SetOffsets(0.1, -0.1);
    EXPECT_TRUE(ahead.FitsEdge({0.5, 0.2}, {1.5, 0.3}));
    EXPECT_FALSE(ahead.FitsEdge({0.5, 0.2}, {1.5, 1.5}));
}

TEST(ApxEll, ThroughBothCutsWithTheirTangents)
{
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int usable = 0;
    for (int k = 0; k < 4000; ++k) {
        const Point p0{u(rng), u(rng)};
        const double chord = 2 * kPi * u(rng);
        const Point p1 = p0 + (0.1 + u(rng)) * Dir(chord);
        const double turn = (u(rng) < 0.5 ? 1 : -1) * (0.2 + 2.6 * u(rng));
        const double lean = (u(rng) - 0.5) * 0.8 * std::fabs(turn);
        const Point t0 = Dir(chord - turn / 2 + lean), t1 = Dir(chord + turn / 2 + lean);
        const double x = std::vector<double>{0, 0.5, -0.5, 1, -1}[k % 5];
        const apx::ApxEll e(MakeCut(p0, t0), MakeCut(p1, t1), x);
        if (!e.usable || e.straight)
            continue;
        ++usable;
        EXPECT_NEAR(EllipseResidual(e, p0), 0.0, 1e-7) << k;
        EXPECT_NEAR(EllipseResidual(e, p1), 0.0, 1e-7) << k;
        EXPECT_NEAR(std::fabs(apx::Dot(EllipseTangentAt(e, p0), t0)), 1.0, 1e-7) << k;
        EXPECT_NEAR(std::fabs(apx::Dot(EllipseTangentAt(e, p1), t1)), 1.0, 1e-7) << k;
        EXPECT_GE(e.major, e.minor - 1e-12);
    }
    EXPECT_GT(usable, 2000);
}

TEST(ApxEll, SpecialCases)
{
    // half ellipse between antiparallel tangents square to the chord: minor L, major L (1 + 0.9 x)
    for (double x : {0.0, 0.5, -1.0}) {
        const apx::ApxEll e(MakeCut({0, 0}, {0, 1}), MakeCut({2, 0}, {0, -1}), x);
        ASSERT_TRUE(e.usable);
        EXPECT_NEAR(e.minor, 2.0, 1e-12);
        EXPECT_NEAR(e.major, 2.0 * (1 + 0.9 * x), 1e-12);
        EXPECT_FALSE(e.ccw);
    }
    const apx::ApxEll ahead(MakeCut({0, 0}, {1, 0}), MakeCut({1, 0}, {1, 0}), 0.0);
    EXPECT_TRUE(ahead.straight);
    EXPECT_TRUE(ahead.usable);
    EXPECT_FALSE(apx::ApxEll(MakeCut({0, 0}, {1, 0}), MakeCut({0, 0}, {0, 1}), 0.0).usable);           // equal points
    EXPECT_FALSE(apx::ApxEll(MakeCut({0, 0}, {1, 1}), MakeCut({2, 0}, {1, 1}), 0.0).usable);           // inflection
    EXPECT_FALSE(apx::ApxBiEll(MakeCut({0, 0}, {1, 0}), MakeCut({0, 0}, {0, 1}), 0.0).IsUsable(true)); // equal points
    EXPECT_TRUE(apx::ApxBiEll(MakeCut({0, 0}, {1, 0}), MakeCut({1, 0.001}, {1, 0}), 0.0).straight);
}

TEST(ApxEll, ConcaveSideExemptionAndTheRememberedPoint)
{
    // a quarter of the unit circle over the top, clockwise from 135 to 45 degrees: the end normals meet at the
    // origin
    const double h = std::sqrt(0.5);
    const Cut s = MakeCut({-h, h}, {h, h}), e = MakeCut({h, h}, {h, -h});
    apx::ApxEll ell(s, e, 0.0);
    ASSERT_TRUE(ell.usable);
    EXPECT_NEAR(ell.major, 2.0, 1e-12);
    EXPECT_NEAR(ell.minor, 2.0, 1e-12);
    ell.SetOffsets(0.1, -0.1);
    EXPECT_TRUE(ell.FitsEdge({0, 0.95}, {0.1, 0.96}));
    // below the centre: on the concave side and outside the span, so not measured
    EXPECT_TRUE(ell.FitsEdge({0, -0.5}, {0, 0.98}));
    // inside the span: measured and refused
    apx::ApxEll fresh(s, e, 0.0);
    fresh.SetOffsets(0.1, -0.1);
    EXPECT_FALSE(fresh.FitsEdge({0, 0.3}, {0, 0.98}));
    // the end point of one edge is measured once: as the start of the next edge it is not measured again
    EXPECT_FALSE(fresh.FitsEdge({0, 0.98}, {0, 0.3}));
    EXPECT_TRUE(fresh.FitsEdge({0, 0.3}, {0, 0.98}));
    // the same for a spline over the same cuts
    apx::ApxSpline sp(s, e, 0.0);
    sp.SetOffsets(0.1, -0.1);
    EXPECT_TRUE(sp.FitsEdge({0, -0.5}, {0, -0.6}));
    EXPECT_FALSE(sp.FitsEdge({0, 0.3}, {0, 0.35}));
}

TEST_F(ApxSplineFlatness, FlatnessResetAndDepthBound)
{
    const Cut s = MakeCut({0, 0}, {0, 1}), e = MakeCut({1, 0}, {0, -1});
    const size_t coarse = apx::ApxSpline(s, e, 0.0).polyline.size();
    apx::SetSplineFlatness(0.0001);
    EXPECT_DOUBLE_EQ(apx::SplineFlatness2(), 1e-8);
    const size_t fine = apx::ApxSpline(s, e, 0.0).polyline.size();
    EXPECT_GT(fine, 4 * coarse);
    apx::SetSplineFlatness(0.0); // can never become flat: the depth bound stops it
    const apx::ApxSpline deep(s, e, 0.0);
    EXPECT_EQ(deep.polyline.size(), (1u << apx::ApxSpline::kMaxDepth) + 1);
    EXPECT_EQ(deep.polyline.back(), (Point{1, 0}));
    apx::SetSplineFlatness(0.01);
    EXPECT_DOUBLE_EQ(apx::SplineFlatness(), 0.01);
    EXPECT_DOUBLE_EQ(apx::SplineFlatness2(), 0.0001);
    EXPECT_EQ(apx::ApxSpline(s, e, 0.0).polyline.size(), coarse);
}

TEST_F(ApxSplineFlatness, SplineControlsPointTestAndBoundaries)
{
    const apx::ApxSpline same(MakeCut({1, 1}, {1, 0}), MakeCut({1, 1}, {0, 1}), 0.0);
    EXPECT_FALSE(same.IsUsable(false));
    apx::ApxSpline sp(MakeCut({0, 0}, {0, 1}), MakeCut({3, 0}, {0, -1}), 0.5);
    EXPECT_EQ(sp.control1, (Point{0, 1.45})); // k = 1, f = 0.45
    EXPECT_EQ(sp.control2, (Point{3, 0.55})); // k - f
    EXPECT_EQ(sp.polyline.front(), (Point{0, 0}));
    EXPECT_EQ(sp.polyline.back(), (Point{3, 0}));
    sp.SetOffsets(0.2, -0.2);
    // the top of the curve is about 0.75 high; a point 0.05 below it passes (left of the travel direction is
    // below, the inner side), one far above does not
    const Point top = sp.polyline[sp.polyline.size() / 2];
    EXPECT_TRUE(sp.FitsEdge(top + Point{0, -0.05}, top + Point{0, -0.1}));
    EXPECT_FALSE(sp.FitsEdge(top + Point{0, 0.5}, top));
    apx::BoundaryPiece line;
    line.type = apx::BoundaryPiece::Line;
    line.first = {1.5, -1};
    line.second = {1.5, 2};
    EXPECT_TRUE(sp.CrossesBoundary(line));
    line.type = apx::BoundaryPiece::SinglePoint;
    EXPECT_FALSE(sp.CrossesBoundary(line));
}

TEST(ApxBiEll, OneOrTwoEllipses)
{
    const apx::ApxBiEll one(MakeCut({0, 0}, {0, 1}), MakeCut({2, 0}, {0, -1}), 0.0);
    ASSERT_TRUE(one.first);
    EXPECT_FALSE(one.second);
    EXPECT_TRUE(one.IsUsable(false));
    // an S-curve: two ellipses through a middle cut
    const apx::ApxBiEll two(MakeCut({0, 0}, {1, 1}), MakeCut({2, 0}, {1, 1}), 0.0);
    ASSERT_TRUE(two.first && two.second);
    EXPECT_EQ(two.first->EndPoint(), two.second->StartPoint());
    EXPECT_TRUE(two.IsUsable(false));
    EXPECT_NEAR(EllipseResidual(*two.first, two.first->EndPoint()), 0.0, 1e-9);
}
