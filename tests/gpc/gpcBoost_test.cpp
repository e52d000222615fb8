// The four operations against Boost.Geometry on random simple polygons, some with holes: the covered area
// and the numbers of pieces and holes must agree with an independent implementation.
#ifndef BOOST_ALLOW_DEPRECATED_HEADERS
#define BOOST_ALLOW_DEPRECATED_HEADERS
#endif
// Boost.Geometry's default rescaling of the operands to an integer grid of its own costs it about 1e-8 of the
// areas; without it the two implementations agree to 1e-9 on these generic operands.
#define BOOST_GEOMETRY_NO_ROBUSTNESS
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include "gpcTestSupport.h"

#include <numbers>
#include <random>
#include <string>

using namespace gpctest;

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint, false, true>; // anticlockwise outer rings, closed
using BMulti = bg::model::multi_polygon<BPolygon>;

namespace {

// A star-shaped ring around (cx, cy): n vertices at increasing angles with radii between rMin and rMax,
// so it is simple; anticlockwise.
Ring Star(std::mt19937_64& rng, double cx, double cy, double rMin, double rMax, int n)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Ring r;
    const double phase = u(rng) * 2 * std::numbers::pi;
    for (int i = 0; i < n; ++i) {
        const double a = phase + 2 * std::numbers::pi * (i + 0.8 * u(rng)) / n;
        const double rad = rMin + (rMax - rMin) * u(rng);
        r.push_back({cx + rad * std::cos(a), cy + rad * std::sin(a)});
    }
    return r;
}

// One operand: a star, with a star-shaped hole around the same centre half the time. With 4 vertices or more
// no angle step reaches a half turn, so the ring is simple; with 12 or more its edges stay further than 0.58
// sizes from the centre, outside any hole.
std::vector<Ring> Operand(std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double cx = u(rng) * 10, cy = u(rng) * 10, size = 2 + u(rng) * 4;
    const int n = 4 + int(u(rng) * 80);
    std::vector<Ring> rings{Star(rng, cx, cy, 0.6 * size, size, n)};
    if (n >= 12 && u(rng) < 0.6)
        rings.push_back(Star(rng, cx, cy, 0.1 * size, 0.5 * size, 4 + int(u(rng) * 30)));
    return rings;
}

BPolygon ToBoost(const std::vector<Ring>& rings)
{
    BPolygon p;
    for (size_t i = 0; i < rings.size(); ++i) {
        auto& ring = i == 0 ? p.outer() : p.inners().emplace_back();
        for (const gpc_vertex& v : rings[i])
            ring.push_back(BPoint(v.x, v.y));
    }
    bg::correct(p); // closes the rings and turns the hole clockwise
    return p;
}

} // namespace

TEST(GpcBoost, AreasAndPiecesMatchBoostGeometryOnRandomPolygons)
{
    std::mt19937_64 rng(4242);
    const gpc_op ops[4] = {GPC_DIFF, GPC_INT, GPC_XOR, GPC_UNION};
    const char* const names[4] = {"difference", "intersection", "exclusive or", "union"};
    int nonEmpty[4] = {0, 0, 0, 0};
    for (int trial = 0; trial < 300; ++trial) {
        const std::vector<Ring> a = Operand(rng);
        const std::vector<Ring> b = Operand(rng);
        const BPolygon ba = ToBoost(a);
        const BPolygon bb = ToBoost(b);
        ASSERT_TRUE(bg::is_valid(ba));
        ASSERT_TRUE(bg::is_valid(bb));
        Polygon subject(a);
        Polygon clip(b);
        const double scale = bg::area(ba) + bg::area(bb);

        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(std::string(names[k]) + " trial " + std::to_string(trial));
            BMulti want;
            switch (ops[k]) {
            case GPC_DIFF:
                bg::difference(ba, bb, want);
                break;
            case GPC_INT:
                bg::intersection(ba, bb, want);
                break;
            case GPC_XOR: {
                // As the two differences: Boost.Geometry 1.74's sym_difference loses pieces on some of
                // these operands (it answered 7.44 where a - b and b - a cover 57.14).
                BMulti back;
                bg::difference(ba, bb, want);
                bg::difference(bb, ba, back);
                want.insert(want.end(), back.begin(), back.end());
                break;
            }
            case GPC_UNION:
                bg::union_(ba, bb, want);
                break;
            }
            Polygon result;
            ASSERT_TRUE(gpc_polygon_clip(ops[k], &subject.p, &clip.p, &result.p));
            ExpectWellFormedResult(result.p);
            EXPECT_NEAR(NetArea(result.p), bg::area(want), 1e-9 * scale);

            // The exclusive or of crossing operands has two equal layouts: the pieces of a - b and b - a,
            // which meet at the crossings, as above; or, as the clipper gives it, the outline of the union with
            // the pieces of the intersection as holes that meet it there. Only the area compares.
            if (ops[k] != GPC_XOR) {
                int wantHoles = 0;
                for (const BPolygon& piece : want)
                    wantHoles += int(piece.inners().size());
                EXPECT_EQ(result.p.num_contours - CountHoles(result.p), int(want.size()));
                EXPECT_EQ(CountHoles(result.p), wantHoles);
            }
            nonEmpty[k] += want.empty() ? 0 : 1;
        }
    }
    // The random operands overlap often enough for every operation to be tried on real pieces.
    for (int k = 0; k < 4; ++k)
        EXPECT_GT(nonEmpty[k], 100) << names[k];
}
