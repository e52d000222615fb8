// The geometric predicates and root solvers of the approximation library, against GSL's polynomial solvers,
// Boost.Geometry's segment intersection and brute-force nearest points on elliptic arcs.

#include "engines/powerapx/src/ApxPredicates.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <gsl/gsl_poly.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using apx::Point;

namespace {

constexpr double kPi = 3.141592653589793;

std::vector<double> Sorted(const double* r, int n)
{
    std::vector<double> v(r, r + std::max(n, 0));
    std::sort(v.begin(), v.end());
    return v;
}

// The real roots of a polynomial (coefficients from the highest power) by GSL's companion-matrix solver.
std::vector<double> GslRealRoots(std::vector<double> highFirst)
{
    while (!highFirst.empty() && highFirst.front() == 0.0)
        highFirst.erase(highFirst.begin());
    const size_t n = highFirst.size();
    std::vector<double> a(highFirst.rbegin(), highFirst.rend());
    std::vector<double> z(2 * (n - 1));
    gsl_poly_complex_workspace* w = gsl_poly_complex_workspace_alloc(n);
    gsl_poly_complex_solve(a.data(), n, w, z.data());
    gsl_poly_complex_workspace_free(w);
    std::vector<double> out;
    for (size_t i = 0; i + 1 < n; ++i)
        if (std::fabs(z[2 * i + 1]) < 1e-7 * std::max(1.0, std::fabs(z[2 * i])))
            out.push_back(z[2 * i]);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(ApxPredicates, OrientHasADeadZoneOnTheRawCrossProduct)
{
    const Point a{0, 0}, b{1, 0};
    EXPECT_EQ(apx::Orient(a, b, {0.5, 1e-13}, 1e-12), 0);
    EXPECT_EQ(apx::Orient(a, b, {0.5, 2e-12}, 1e-12), 1);
    EXPECT_EQ(apx::Orient(a, b, {0.5, -2e-12}, 1e-12), -1);
    // the same offset counts once the segment is scaled up: the zone narrows with the input's scale
    EXPECT_EQ(apx::Orient(a, {1000, 0}, {500, 2e-15}, 1e-12), 1);
    EXPECT_EQ(apx::Orient(a, b, {0.5, 2e-15}, 1e-12), 0);
}

TEST(ApxPredicates, Solve2x2AndLineIntersection)
{
    struct Case
    {
        double m[4];
        double rhs[2];
        int status;
        Point x;
    } cases[] = {
        {{2, 0, 0, 4}, {2, 8}, 1, {1, 2}}, {{0, 1, 1, 0}, {3, 5}, 1, {5, 3}},   // pivot in the second row
        {{0, 0, 0, 0}, {0, 0}, 2, {0, 0}},                                      // vanishes identically
        {{0, 0, 0, 0}, {1, 0}, 0, {0, 0}}, {{0, 2, 0, 4}, {1, 2}, 2, {0, 0.5}}, // first column zero, consistent
        {{1, 2, 2, 4}, {1, 3}, 0, {0, 0}},                                      // singular, inconsistent
        {{1, 2, 2, 4}, {1, 2}, 2, {1, 0}}, // singular, consistent: free variable 0, pivot row 2
    };
    for (const Case& c : cases) {
        Point out;
        EXPECT_EQ(apx::Solve2x2(c.m, c.rhs, out), c.status);
        if (c.status != 0) {
            EXPECT_NEAR(out.x, c.x.x, 1e-12);
            EXPECT_NEAR(out.y, c.x.y, 1e-12);
        }
    }
    Point p;
    ASSERT_EQ(apx::IntersectLines({0, 0}, {1, 1}, {2, 0}, {0, 1}, p), 1);
    EXPECT_NEAR(p.x, 2, 1e-12);
    EXPECT_NEAR(p.y, 2, 1e-12);
    EXPECT_EQ(apx::IntersectLines({0, 0}, {1, 0}, {0, 1}, {2, 0}, p), 0);
}

TEST(ApxPredicates, SegmentsCrossTableAndBoostOracle)
{
    struct Case
    {
        Point a, b, c, d;
        bool cross;
    } cases[] = {
        {{0, 0}, {1, 0}, {1, 0}, {2, 1}, true},     // shared end point
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, true},     // collinear overlap
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, false},    // collinear disjoint
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true},     // proper crossing
        {{0, 0}, {1, 0}, {0.5, 0}, {0.5, 1}, true}, // T touch
        {{0, 0}, {1, 0}, {0.5, 0.1}, {0.5, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(apx::SegmentsCross(c.a, c.b, c.c, c.d), c.cross);
        EXPECT_EQ(apx::SegmentsCross(c.c, c.d, c.a, c.b), c.cross);
    }
    namespace bg = boost::geometry;
    using BPoint = bg::model::d2::point_xy<double>;
    using BSeg = bg::model::segment<BPoint>;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int disagreements = 0;
    for (int i = 0; i < 20000; ++i) {
        const Point a{u(rng), u(rng)}, b{u(rng), u(rng)}, c{u(rng), u(rng)}, d{u(rng), u(rng)};
        const bool ours = apx::SegmentsCross(a, b, c, d);
        const bool theirs =
            bg::intersects(BSeg(BPoint(a.x, a.y), BPoint(b.x, b.y)), BSeg(BPoint(c.x, c.y), BPoint(d.x, d.y)));
        disagreements += ours != theirs;
    }
    EXPECT_EQ(disagreements, 0);
}

TEST(ApxPredicates, InSectorBelowAndBeyondAHalfTurn)
{
    const Point c{0, 0};
    struct Case
    {
        Point p, a, b;
        bool ccw, half, inside;
    } cases[] = {
        {{1, 1}, {1, 0}, {0, 1}, true, false, true},    // quarter sweep, inside
        {{-1, -1}, {1, 0}, {0, 1}, true, false, false}, // quarter sweep, outside
        {{1, 1}, {1, 0}, {0, 1}, false, false, false},  // the clockwise sweep from a to b is three quarters
        {{-1, -1}, {1, 0}, {0, 1}, false, false, true},
        {{-1, -1}, {1, 0}, {0, -1}, true, false, true}, // three quarters anticlockwise
        {{1, -1}, {1, 0}, {0, -1}, true, false, false},
        {{-1, 0}, {1, 0}, {0, 1}, true, false, false},
        {{-2, 0}, {1, 0}, {-1, 0}, true, false, true}, // half turn: collinear with the bounds
        {{0, -1}, {1, 0}, {-1, 0}, true, false, false},
        {{2, 0}, {1, 0}, {0, 1}, true, true, true},   // on the bounding ray
        {{-2, 0}, {1, 0}, {0, 1}, true, true, false}, // not outside A, but outside B
        {{0, -2}, {1, 0}, {0, 1}, true, true, false},
        {{0, 2}, {1, 0}, {0, 1}, true, true, true}, // collinear with B
        {{0, -2}, {1, 0}, {0, 1}, true, false, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(apx::InSector(k.p, c, k.a, k.b, k.ccw, k.half), k.inside)
            << k.p.x << "," << k.p.y << " ccw " << k.ccw << " half " << k.half;
}

TEST(ApxPredicates, ArcNegligibleWithinTwoDegreesInItsSense)
{
    const Point c{0, 0}, q{1, 0};
    EXPECT_TRUE(apx::ArcIsNegligible(c, q, {std::cos(0.01), std::sin(0.01)}, true));
    EXPECT_FALSE(apx::ArcIsNegligible(c, q, {std::cos(0.01), std::sin(0.01)}, false));
    EXPECT_TRUE(apx::ArcIsNegligible(c, q, {std::cos(-0.01), std::sin(-0.01)}, false));
    EXPECT_FALSE(apx::ArcIsNegligible(c, q, {std::cos(0.1), std::sin(0.1)}, true));
    EXPECT_FALSE(apx::ArcIsNegligible(c, q, {-1, 0.0001}, true)); // nearly a half turn
    EXPECT_TRUE(apx::ArcIsNegligible(c, c, q, true));
}

TEST(ApxPredicates, TangentLineMeetsOnceButNeverCrosses)
{
    const apx::CircularArc top{{0, 0}, {1, 0}, {-1, 0}, true}; // upper half circle
    double params[2];
    Point pts[2];
    ASSERT_EQ(apx::LineMeetsArc({-2, 1}, {1, 0}, top, params, pts), 1);
    EXPECT_NEAR(pts[0].x, 0, 1e-12);
    EXPECT_NEAR(params[0], 2, 1e-12);
    EXPECT_FALSE(apx::SegmentCrossesArc({-2, 1}, {2, 1}, top));
    EXPECT_FALSE(apx::ArcsCross(top, {{0, 2}, {0, 1}, {1, 2}, false})); // tangent circles
    ASSERT_EQ(apx::LineMeetsArc({-2, 0.5}, {1, 0}, top, params, pts), 2);
    EXPECT_LT(params[0], params[1]);
    EXPECT_TRUE(apx::SegmentCrossesArc({-2, 0.5}, {0, 0.5}, top));
    EXPECT_FALSE(apx::SegmentCrossesArc({-2, -0.5}, {2, -0.5}, top)); // meets the lower, missing half only
    EXPECT_TRUE(apx::ArcsCross(top, {{1, 0}, {2, 0}, {0, 0}, true}));
    // the same circle: the arcs meet when an end of one lies in the other's sweep
    EXPECT_TRUE(apx::ArcsCross(top, {{0, 0}, {0, 1}, {-1, 0}, true}));
    EXPECT_FALSE(apx::ArcsCross(top, {{0, 0}, {0, -1}, {0.5, -std::sqrt(0.75)}, true}));
}

TEST(ApxPredicates, SegmentFromInsideAnEllipseCrossesBetweenTheArcsEnds)
{
    // upper half of an ellipse with semi-axes 2 and 1, anticlockwise from (2, 0) to (-2, 0)
    const apx::EllipticArc arc{{0, 0}, {1, 0}, 4.0, 2.0, {2, 0}, {-2, 0}, true};
    EXPECT_TRUE(apx::SegmentCrossesEllipseArc({0, 0}, {0, 3}, arc));
    EXPECT_FALSE(apx::SegmentCrossesEllipseArc({0, 0}, {0, -3}, arc));
    EXPECT_FALSE(apx::SegmentCrossesEllipseArc({0.1, 0.1}, {0.2, 0.3}, arc)); // both inside
    EXPECT_TRUE(apx::SegmentCrossesEllipseArc({-3, 0.5}, {3, 0.5}, arc));     // both outside, through the arc
    EXPECT_FALSE(apx::SegmentCrossesEllipseArc({-3, -0.5}, {3, -0.5}, arc));  // through the missing half
    EXPECT_TRUE(apx::SegmentCrossesEllipseArc({1, -3}, {1, 3}, arc));         // constant xi
    EXPECT_FALSE(apx::SegmentCrossesEllipseArc({-3, 2}, {3, 2}, arc));        // misses
    // a rotated copy gives the same answers
    const double t = 0.7;
    const Point e{std::cos(t), std::sin(t)};
    auto rot = [&](Point p) { return Point{p.x * e.x - p.y * e.y, p.x * e.y + p.y * e.x}; };
    const apx::EllipticArc r{{0, 0}, e, 4.0, 2.0, rot({2, 0}), rot({-2, 0}), true};
    EXPECT_TRUE(apx::SegmentCrossesEllipseArc(rot({-3, 0.5}), rot({3, 0.5}), r));
    EXPECT_FALSE(apx::SegmentCrossesEllipseArc(rot({-3, -0.5}), rot({3, -0.5}), r));
}

TEST(ApxPredicates, EllipseDistanceAgreesWithBruteForceNearestPoints)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int checked = 0;
    for (int k = 0; k < 300; ++k) {
        const double a = 0.5 + u(rng), b = 0.2 + 0.8 * u(rng) * a;
        const double rot = 2 * kPi * u(rng);
        const Point e{std::cos(rot), std::sin(rot)}, en{-e.y, e.x};
        const Point o{u(rng), u(rng)};
        const double t0 = 2 * kPi * u(rng);
        const double sweep = 0.3 + 2.5 * u(rng); // less than a half turn of the parameter
        const bool ccw = u(rng) < 0.5;
        const double t1 = ccw ? t0 + sweep : t0 - sweep;
        auto at = [&](double t) { return o + a * std::cos(t) * e + b * std::sin(t) * en; };
        auto tangent = [&](double t) {
            const Point d = -a * std::sin(t) * e + b * std::cos(t) * en;
            return apx::Unit(ccw ? d : -d);
        };
        const apx::EllipticArc arc{o, e, 2 * a, 2 * b, at(t0), at(t1), ccw};
        if (apx::Orient(at(t0), at(t1), o, 1e-12) == (ccw ? -1 : 1))
            continue; // keep arcs whose centre lies on the concave side of the chord
        for (int j = 0; j < 10; ++j) {
            const Point p = o + Point{3 * u(rng) - 1.5, 3 * u(rng) - 1.5};
            double best = 1e300;
            for (int i = 0; i <= 20000; ++i) {
                const double t = t0 + (t1 - t0) * i / 20000.0;
                best = std::min(best, apx::Dist(p, at(t)));
            }
            const double d = apx::EllipseArcSignedDistance(p, arc, tangent(t0), tangent(t1));
            EXPECT_NEAR(std::fabs(d), best, 1e-4) << "case " << k << "," << j;
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
    // the sign: positive left of the direction of travel
    const apx::EllipticArc top{{0, 0}, {1, 0}, 4.0, 2.0, {2, 0}, {-2, 0}, true};
    EXPECT_GT(apx::EllipseArcSignedDistance({0, 0.5}, top, {0, 1}, {0, -1}), 0.0);
    EXPECT_LT(apx::EllipseArcSignedDistance({0, 1.5}, top, {0, 1}, {0, -1}), 0.0);
    EXPECT_NEAR(apx::EllipseArcSignedDistance({0, 1.5}, top, {0, 1}, {0, -1}), -0.5, 1e-9);
    const apx::EllipticArc back{{0, 0}, {1, 0}, 4.0, 2.0, {-2, 0}, {2, 0}, false};
    EXPECT_NEAR(apx::EllipseArcSignedDistance({0, 1.5}, back, {0, 1}, {0, -1}), 0.5, 1e-9);
}

TEST(ApxPredicates, RootSolversInTheirOrder)
{
    double r[4];
    ASSERT_EQ(apx::SolveCubic(1, 0, 0, -8, r), 1);
    EXPECT_NEAR(r[0], 2, 1e-12);
    ASSERT_EQ(apx::SolveCubic(1, -6, 11, -6, r), 3);
    EXPECT_NEAR(r[0], 1, 1e-12);
    EXPECT_NEAR(r[1], 3, 1e-12);
    EXPECT_NEAR(r[2], 2, 1e-12);
    ASSERT_EQ(apx::SolveQuartic(1, 0, -5, 0, 4, r), 4); // (x^2 - 1)(x^2 - 4), biquadratic
    EXPECT_EQ(Sorted(r, 4), (std::vector<double>{-2, -1, 1, 2}));
    EXPECT_EQ(apx::SolveQuadratic(0, 0, 0, r), -1);
    EXPECT_EQ(apx::SolveQuadratic(0, 0, 1, r), 0);
    ASSERT_EQ(apx::SolveQuadratic(0, 2, -1, r), 1);
    EXPECT_DOUBLE_EQ(r[0], 0.5);
    ASSERT_EQ(apx::SolveQuadratic(1, -2, 1, r), 1);
    EXPECT_DOUBLE_EQ(r[0], 1.0);
    // tiny coefficients are scaled up by 128 until one exceeds 2^-7: the double root is still found
    ASSERT_EQ(apx::SolveQuadratic(1e-60, -2e-60, 1e-60, r), 1);
    EXPECT_DOUBLE_EQ(r[0], 1.0);
    EXPECT_EQ(apx::SolveQuartic(0, 0, 0, 0, 0, r), -1);
    ASSERT_EQ(apx::SolveQuartic(0, 1, -6, 11, -6, r), 3); // reduces to the cubic
    EXPECT_NEAR(r[0], 1, 1e-12);
}

TEST(ApxPredicates, RootSolversAgreeWithGsl)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-3.0, 3.0);
    for (int degree = 2; degree <= 4; ++degree)
        for (int k = 0; k < 3000; ++k) {
            // from chosen real roots, so that the comparison does not hinge on near-double roots
            std::vector<double> roots;
            const int real = degree == 4 ? 2 * (k % 3) : (degree == 3 ? 1 + 2 * (k % 2) : 2 * (k % 2));
            for (int i = 0; i < real; ++i)
                roots.push_back(u(rng));
            std::vector<double> poly{1.0 + std::fabs(u(rng))};
            auto multiply = [&](std::vector<double> f) {
                std::vector<double> out(poly.size() + f.size() - 1, 0.0);
                for (size_t i = 0; i < poly.size(); ++i)
                    for (size_t j = 0; j < f.size(); ++j)
                        out[i + j] += poly[i] * f[j];
                poly = out;
            };
            for (double x : roots)
                multiply({1.0, -x});
            while (static_cast<int>(poly.size()) < degree + 1) {
                const double re = u(rng), im = 0.3 + std::fabs(u(rng));
                multiply({1.0, -2 * re, re * re + im * im});
            }
            std::sort(roots.begin(), roots.end());
            bool close = true;
            for (size_t i = 1; i < roots.size(); ++i)
                close = close && roots[i] - roots[i - 1] > 0.05;
            if (!close)
                continue;
            double r[4];
            int n = 0;
            if (degree == 2)
                n = apx::SolveQuadratic(poly[0], poly[1], poly[2], r);
            else if (degree == 3)
                n = apx::SolveCubic(poly[0], poly[1], poly[2], poly[3], r);
            else
                n = apx::SolveQuartic(poly[0], poly[1], poly[2], poly[3], poly[4], r);
            const std::vector<double> ours = Sorted(r, n);
            const std::vector<double> gsl = GslRealRoots(poly);
            ASSERT_EQ(ours.size(), gsl.size()) << "degree " << degree << " case " << k;
            for (size_t i = 0; i < ours.size(); ++i)
                EXPECT_NEAR(ours[i], gsl[i], 1e-6) << "degree " << degree << " case " << k;
        }
}

namespace {

// The segment-arc crossing test in its full form alone, without the cheap rejection that comes first.
bool SegmentCrossesArcInFull(Point a, Point b, const apx::CircularArc& arc)
{
    const Point u = apx::Unit(b - a);
    const double l = apx::Dot(arc.c - a, u);
    const Point f = a + l * u;
    const double m2 = apx::Dist2(arc.c, arc.s) - apx::Dist2(arc.c, f);
    if (m2 <= 1e-20)
        return false;
    const double m = std::sqrt(m2);
    const double len = apx::Dist(a, b);
    if (l - m >= 0.0 && l - m <= len && apx::InSector(f - m * u, arc.c, arc.s, arc.e, arc.ccw, false))
        return true;
    return l + m >= 0.0 && l + m <= len && apx::InSector(f + m * u, arc.c, arc.s, arc.e, arc.ccw, false);
}

// A random arc about a point of the plane, of a radius from a pixel to far beyond the picture.
apx::CircularArc RandomArc(std::mt19937& rng)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const Point c{4000.0 * unit(rng), 4000.0 * unit(rng)};
    const double r = std::pow(10.0, 6.0 * unit(rng));
    const double a0 = 2.0 * kPi * unit(rng), a1 = a0 + 2.0 * kPi * unit(rng);
    return {c, c + r * Point{std::cos(a0), std::sin(a0)}, c + r * Point{std::cos(a1), std::sin(a1)}, unit(rng) < 0.5};
}

// A point at the given share of the radius from the centre, in a random direction.
Point AtRadius(std::mt19937& rng, const apx::CircularArc& arc, double share)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double a = 2.0 * kPi * unit(rng);
    return arc.c + share * apx::Dist(arc.c, arc.s) * Point{std::cos(a), std::sin(a)};
}

} // namespace

// The cheap rejections (segments well inside or outside the circle, and boxes of segments that are) answer as the
// full test does, also for segments that graze the circle or end on it within a millionth of the radius.
TEST(ApxPredicates, CheapRejectionsOfSegmentsAgainstArcsAnswerAsTheFullTest)
{
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int crossings = 0;
    for (int i = 0; i < 200000; ++i) {
        const apx::CircularArc arc = RandomArc(rng);
        const double spread = std::pow(10.0, -9.0 + 9.0 * unit(rng)); // how far from the circle the ends lie
        const Point a = AtRadius(rng, arc, 1.0 + spread * (2.0 * unit(rng) - 1.0));
        const Point b = i % 2 ? AtRadius(rng, arc, 1.0 + spread * (2.0 * unit(rng) - 1.0))
                              : a + spread * apx::Dist(arc.c, arc.s) * Point{unit(rng) - 0.5, unit(rng) - 0.5};
        const bool full = SegmentCrossesArcInFull(a, b, arc);
        crossings += full;
        ASSERT_EQ(apx::SegmentCrossesArc(a, b, arc), full) << i;
    }
    EXPECT_GT(crossings, 1000);

    int clearBoxes = 0;
    for (int i = 0; i < 20000; ++i) {
        const apx::CircularArc arc = RandomArc(rng);
        const double r = apx::Dist(arc.c, arc.s);
        const Point corner = AtRadius(rng, arc, 1.0 + 0.01 * (2.0 * unit(rng) - 1.0));
        apx::Box box;
        box.Add(corner);
        box.Add(corner + 0.005 * r * Point{unit(rng), unit(rng)});
        if (!apx::BoxClearOfCircle(box, arc))
            continue;
        ++clearBoxes;
        for (int k = 0; k < 20; ++k) {
            const Point a{box.x0 + (box.x1 - box.x0) * unit(rng), box.y0 + (box.y1 - box.y0) * unit(rng)};
            const Point b{box.x0 + (box.x1 - box.x0) * unit(rng), box.y0 + (box.y1 - box.y0) * unit(rng)};
            ASSERT_FALSE(SegmentCrossesArcInFull(a, b, arc)) << i;
        }
    }
    EXPECT_GT(clearBoxes, 1000);
}
