// Band boundaries, cuts, cut smoothing and arc flattening; the area between the boundaries against
// Boost.Geometry's buffer with round joins.

#include "engines/powerapx/src/Approximator.h"
#include "engines/powerapx/src/ApxBiarc.h"
#include "engines/powerapx/src/ApxSeg.h"
#include "tests/powerapx/apxTestCurves.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using apx::BoundaryPiece;
using apx::Curve;
using apx::CurveList;
using apx::Point;

namespace {

// Builds tolerance bands around small outlines and checks the pieces that make them up: the left
// and right boundaries, the cuts across the band and the flattened arcs. The tests that drive the
// steps singly keep one order: BuildParts, then BuildBoundaries, then BuildCuts, SmoothCuts or
// FlattenArcs; others let BuildToleranceBand run the chain. Results are read back through Pieces
// and Cuts, which copy the linked lists into vectors of pointers, and are compared with
// hand-worked numbers, Boost's buffer or a slower walk. Offsets are positive to the left of the
// direction of travel, so on an anticlockwise outline the left boundary is the inner one.
constexpr double kPi = 3.141592653589793;

// Follows next from the first piece and stops at the sentinel, which is left out. The pointers
// still belong to the list and are good only while its pieces live.
std::vector<const BoundaryPiece*> Pieces(const apx::BoundaryList* list)
{
    std::vector<const BoundaryPiece*> out;
    for (const BoundaryPiece* p = list->First(); p != list->Sentinel(); p = p->next)
        out.push_back(p);
    return out;
}

// Gives the cuts in list order, as pointers into the curve's own list; a test that rebuilds or
// smooths the cuts fetches them again.
std::vector<const apx::Cut*> Cuts(const Curve& c)
{
    std::vector<const apx::Cut*> out;
    for (const apx::Cut* p = c.Cuts()->First(); p != c.Cuts()->Sentinel(); p = p->next)
        out.push_back(p);
    return out;
}

// The signed area of a closed boundary, its arcs sampled finely.
double RingArea(const apx::BoundaryList* list)
{
    // Each piece adds its start and its inner points but not its end, which is the start of the
    // next piece. Anticlockwise rings come out positive, clockwise ones negative.
    std::vector<Point> pts;
    for (const BoundaryPiece* p : Pieces(list)) {
        pts.push_back(p->first);
        if (p->type == BoundaryPiece::Arc) {
            const double r = apx::Dist(p->first, p->centre);
            double a = std::atan2(p->first.y - p->centre.y, p->first.x - p->centre.x);
            double b = std::atan2(p->second.y - p->centre.y, p->second.x - p->centre.x);
            // atan2 jumps from pi to -pi, so an arc across that seam needs a full turn added.
            // Anticlockwise from 170 to -170 degrees, the end becomes 190 and the sweep 20
            // degrees; without this it would run 340 degrees the wrong way.
            if (p->ccw && b < a)
                b += 2 * kPi;
            if (!p->ccw && b > a)
                b -= 2 * kPi;
            // Samples 1 to 1999 only, since both ends of the arc are added as starts of pieces.
            for (int i = 1; i < 2000; ++i) {
                const double t = a + (b - a) * i / 2000.0;
                pts.push_back(p->centre + Point{r * std::cos(t), r * std::sin(t)});
            }
        }
        for (const Point& q : p->points)
            pts.push_back(q);
    }
    // The shoelace sum, closed by the modulo. The unit square taken anticlockwise sums to 2, and
    // half of that is 1.
    double area = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Point& a = pts[i];
        const Point& b = pts[(i + 1) % pts.size()];
        area += a.x * b.y - a.y * b.x;
    }
    return area / 2;
}

// Ends are compared exactly and not within a tolerance, so neighbouring pieces must carry the very
// same point. With closed set the list needs at least one piece, as the last and first are read.
bool Continuous(const apx::BoundaryList* list, bool closed)
{
    const auto ps = Pieces(list);
    for (size_t i = 0; i + 1 < ps.size(); ++i)
        if (ps[i]->second != ps[i + 1]->first)
            return false;
    return !closed || ps.back()->second == ps.front()->first;
}

} // namespace

TEST(ApxBand, SymmetricBandAroundAnAnticlockwiseSquare)
{
    CurveList list;
    Curve* c = AddPreparedCurve(list, true, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0.1, -0.1);
    ASSERT_TRUE(c->BuildParts());
    c->BuildBoundaries();
    const auto right = Pieces(c->RightBoundary());
    const auto left = Pieces(c->LeftBoundary());
    // Right is the outside here, where every corner opens a gap: four offset sides and four arcs
    // joining them.
    ASSERT_EQ(right.size(), 8u);
    int arcs = 0;
    for (const BoundaryPiece* p : right)
        if (p->type == BoundaryPiece::Arc) {
            ++arcs;
            EXPECT_TRUE(p->ccw);
            EXPECT_NEAR(apx::Dist(p->first, p->centre), 0.1, 1e-15);
            EXPECT_NEAR(apx::Dot(p->first - p->centre, p->second - p->centre), 0.0, 1e-15); // a quarter circle
        }
    EXPECT_EQ(arcs, 4);
    // On the inside the offset sides meet, so no piece is needed between them.
    ASSERT_EQ(left.size(), 4u);
    for (const BoundaryPiece* p : left)
        EXPECT_EQ(p->type, BoundaryPiece::Line);
    EXPECT_NEAR(left[0]->first.x, 0.1, 1e-15); // mitred: the inner square of side 0.8
    EXPECT_NEAR(left[0]->first.y, 0.1, 1e-15);
    EXPECT_TRUE(Continuous(c->LeftBoundary(), true));
    EXPECT_TRUE(Continuous(c->RightBoundary(), true));
}

TEST(ApxBand, BandAreaMatchesBoostBuffer)
{
    namespace bg = boost::geometry;
    using BPoint = bg::model::d2::point_xy<double>;
    using BPolygon = bg::model::polygon<BPoint>; // clockwise
    using BMulti = bg::model::multi_polygon<BPolygon>;
    // an L-shaped outline (anticlockwise) with a reflex corner, and a pentagon
    const std::vector<std::vector<Point>> shapes{
        {{0, 0}, {1, 0}, {1, 0.4}, {0.4, 0.4}, {0.4, 1}, {0, 1}},
        {{0.5, 0}, {1, 0.4}, {0.8, 1}, {0.2, 1}, {0, 0.4}},
    };
    for (const auto& shape : shapes) {
        const double t = 0.05;
        CurveList list;
        Curve* c = AddPreparedCurve(list, true, shape, t, -t);
        // The steps of a whole list in order: the parts are built, then the triangles and overlaps
        // are dealt with, and only then are boundaries drawn from the result.
        ASSERT_TRUE(list.BuildParts());
        list.FixTriangles();
        ASSERT_TRUE(list.ResolveOverlaps());
        c->BuildBoundaries();
        // Both rings run anticlockwise and have positive areas; right is the outer one, so the
        // difference is the area of the band.
        const double ours = RingArea(c->RightBoundary()) - RingArea(c->LeftBoundary());

        BPolygon poly;
        // Boost's polygon is clockwise and closed by default, while the shapes are anticlockwise
        // and open. They are therefore appended backwards, and the point that went in first,
        // shape.back(), is repeated to close the ring.
        for (auto it = shape.rbegin(); it != shape.rend(); ++it)
            bg::append(poly.outer(), BPoint(it->x, it->y));
        bg::append(poly.outer(), BPoint(shape.back().x, shape.back().y));
        bg::correct(poly);
        const bg::strategy::buffer::end_flat endFlat;
        const bg::strategy::buffer::point_circle circle(360);
        const bg::strategy::buffer::side_straight side;
        BMulti outer, inner;
        // With 4000 points to the circle, the chords lose about 4e-7 of a round corner's area,
        // well within the tolerance of a millionth of the band.
        bg::buffer(poly, outer, bg::strategy::buffer::distance_symmetric<double>(t), side,
                   bg::strategy::buffer::join_round(4000), endFlat, circle);
        // A negative distance shrinks the polygon, which gives the band's inner edge.
        bg::buffer(poly, inner, bg::strategy::buffer::distance_symmetric<double>(-t), side,
                   bg::strategy::buffer::join_round(4000), endFlat, circle);
        const double theirs = bg::area(outer) - bg::area(inner);
        EXPECT_NEAR(ours, theirs, 1e-6 * theirs) << "shape with " << shape.size() << " points";
    }
}

TEST(ApxBand, CutsOfAnAsymmetricBandAndCornerFans)
{
    CurveList list;
    // clockwise square: right turns; the cut falls on the outer (left) side of every corner
    Curve* c = AddPreparedCurve(list, true, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 0.2, -0.05);
    ASSERT_TRUE(c->BuildParts());
    c->BuildBoundaries();
    c->BuildCuts(true);
    const auto cuts = Cuts(*c);
    // Three cuts for each of the four corners: one along the incoming side, one along the tangent
    // and one along the outgoing side. The loop below relies on the three standing together in
    // that order.
    ASSERT_EQ(cuts.size(), 12u);
    for (size_t i = 0; i < cuts.size(); i += 3) {
        const apx::CurveNode* v = cuts[i]->vertex;
        EXPECT_EQ(cuts[i + 1]->vertex, v);
        EXPECT_EQ(cuts[i + 2]->vertex, v);
        // h = 0.2 (plain offset on the outer side), l = the mitre side clamped to -0.05
        for (int k = 0; k < 3; ++k) {
            // Half way between the limits: (0.2 - 0.05) / 2 = 0.075.
            EXPECT_NEAR(cuts[i + k]->offset, 0.075, 1e-15);
            EXPECT_NEAR(apx::Dist(cuts[i + k]->point, v->point), 0.075, 1e-15);
        }
        // Compared exactly, so the middle cut must carry the vertex's own tangent and not one
        // worked out again.
        EXPECT_EQ(cuts[i + 1]->direction, v->tangent);
        // the side cuts point along the incoming and outgoing segments
        EXPECT_NEAR(apx::Cross(cuts[i]->direction, v->point - c->PrevVertex(v)->point), 0.0, 1e-15);
        EXPECT_NEAR(apx::Cross(cuts[i + 2]->direction, c->NextVertex(v)->point - v->point), 0.0, 1e-15);
        // the first cut lies before the disc's arc on the left boundary, the others after it
        EXPECT_EQ(cuts[i]->leftPos->type, BoundaryPiece::Arc);
        EXPECT_NE(cuts[i + 1]->leftPos, cuts[i]->leftPos);
    }
    // without the clamp the mitre side counts in full
    c->BuildCuts(false);
    // At a right angle the mitre reaches sqrt(2) times the offset, so l is about -0.0707 and the
    // middle is (0.2 - 0.0707) / 2, about 0.0646. The cuts are fetched anew, as the earlier vector
    // was read before the rebuild.
    EXPECT_NEAR(Cuts(*c)[0]->offset, (0.2 - 0.05 * std::sqrt(2.0)) / 2, 1e-15);
}

TEST(ApxBand, SmoothingMovesFansTogetherAndNeverCutsAtTheirVertex)
{
    CurveList list;
    Curve* c = AddPreparedCurve(list, true, {{0, 0}, {0, 1}, {0.5, 1.2}, {1, 1}, {1, 0}, {0.5, -0.2}}, 0.2, -0.05);
    ASSERT_TRUE(c->BuildParts());
    c->BuildBoundaries();
    c->BuildCuts(true);
    auto cuts = Cuts(*c);
    // raise the fan of the second vertex far above its neighbours
    const apx::CurveNode* fanVertex = c->Vertices()[1];
    for (const apx::Cut* k : cuts)
        if (k->vertex == fanVertex) {
            // The helper hands out const pointers, yet the test has to set up its own starting
            // state.
            auto* m = const_cast<apx::Cut*>(k);
            m->offset = 0.19;
            // Offset and point describe the same place and must change together. The direction is
            // taken from the old point, which works because that point is still away from the
            // vertex.
            m->point = fanVertex->point + 0.19 * apx::Unit(m->point - fanVertex->point);
        }
    // a cut at its vertex
    const apx::CurveNode* zeroVertex = c->Vertices()[4];
    for (const apx::Cut* k : cuts)
        if (k->vertex == zeroVertex) {
            auto* m = const_cast<apx::Cut*>(k);
            m->offset = 0.0;
            m->point = zeroVertex->point;
        }
    c->SmoothCuts();
    cuts = Cuts(*c);
    // A tenth of the band's width, 0.2 - -0.05 = 0.25, so the allowed step between neighbours is
    // 0.025.
    const double a = 0.25 / 10;
    std::vector<double> fan;
    for (const apx::Cut* k : cuts) {
        if (k->vertex == fanVertex) {
            fan.push_back(k->offset);
            EXPECT_NEAR(apx::Dist(k->point, fanVertex->point), k->offset, 1e-15);
        }
        if (k->vertex == zeroVertex) {
            // Exact, since a cut placed at its vertex must be left there and not pulled towards
            // its neighbours.
            EXPECT_EQ(k->offset, 0.0);
            EXPECT_EQ(k->point, zeroVertex->point);
        }
    }
    ASSERT_EQ(fan.size(), 3u);
    // Also exact: the three cuts of a fan share one offset, so smoothing has to move them as one.
    EXPECT_EQ(fan[0], fan[1]);
    EXPECT_EQ(fan[1], fan[2]);
    EXPECT_LT(fan[0], 0.19);
    // neighbouring cuts of different vertices differ by at most a (within rounding)
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        // Pairs with the pinned vertex are left out: it stays at 0 whatever its neighbours do, so
        // a neighbour at 0.075 would already be further off than 0.025.
        if (cuts[i]->vertex != cuts[i + 1]->vertex && cuts[i + 1]->vertex != zeroVertex &&
            cuts[i]->vertex != zeroVertex) {
            EXPECT_LE(std::fabs(cuts[i]->offset - cuts[i + 1]->offset), a + 1e-12);
        }
    }
}

TEST(ApxBand, CutWithinTheDeadZoneSitsOnItsVertex)
{
    CurveList list;
    // The middle of this band lies 5e-12 from the outline, close to the vertex but not on it. The
    // checks below ask for exactly 0, so the tiny offset must be dropped and not merely be small.
    Curve* c = AddPreparedCurve(list, true, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0.1, -0.1 + 1e-11);
    ASSERT_TRUE(c->BuildParts());
    c->BuildBoundaries();
    c->BuildCuts(true);
    c->SmoothCuts();
    for (const apx::Cut* k : Cuts(*c)) {
        EXPECT_EQ(k->offset, 0.0);
        EXPECT_EQ(k->point, k->vertex->point);
    }
}

TEST(ApxBand, FlattenedArcsStayOnTheirSideAndRunInTheirSense)
{
    CurveList list;
    // A single open segment serves as a carrier: the arcs under test are appended by hand once the
    // boundaries exist and before FlattenArcs runs.
    Curve* c = AddPreparedCurve(list, false, {{0, 0}, {1, 0}}, 0.1, -0.1);
    ASSERT_TRUE(c->BuildParts());
    c->BuildBoundaries();
    // deviation (0.1 - -0.1) * 0.01 = 0.002 on a quarter circle of radius 1, inside
    c->LeftBoundary()->Append(BoundaryPiece::MakeArc({1, 0}, {0, 1}, {0, 0}, true, nullptr));
    c->LeftBoundary()->Append(BoundaryPiece::MakeArc({0, 1}, {1, 0}, {0, 0}, false, nullptr));    // clockwise
    c->LeftBoundary()->Append(BoundaryPiece::MakeArc({1, 0}, {1, 1e-13}, {0, 0}, true, nullptr)); // degenerate
    c->FlattenArcs();
    const auto ps = Pieces(c->LeftBoundary());
    // The appended arcs are the last three pieces, so they are counted from the end, whatever the
    // segment itself contributed.
    const BoundaryPiece& ccw = *ps[ps.size() - 3];
    const BoundaryPiece& cw = *ps[ps.size() - 2];
    ASSERT_EQ(ccw.type, BoundaryPiece::Polyline);
    ASSERT_EQ(ccw.points.size(), 11u); // q = 12.416..., m = 12, step pi / 24
    ASSERT_EQ(cw.points.size(), 11u);
    // Twelve steps need only 11 inner points, as the ends stay in first and second. Point i is
    // thus i + 1 steps from the start: 7.5 degrees for the first.
    for (size_t i = 0; i < 11; ++i) {
        const double t = (i + 1) * kPi / 24;
        EXPECT_NEAR(ccw.points[i].x, std::cos(t), 1e-12);
        EXPECT_NEAR(ccw.points[i].y, std::sin(t), 1e-12);
        // the clockwise arc runs from 90 degrees down to 0, on the arc
        EXPECT_NEAR(cw.points[i].x, std::cos(kPi / 2 - t), 1e-12);
        EXPECT_NEAR(cw.points[i].y, std::sin(kPi / 2 - t), 1e-12);
    }
    // An arc of about 1e-13 radians is shorter than one step, so it gets no inner points.
    EXPECT_TRUE(ps.back()->points.empty());
    // outside: on the right boundary of a band that lies to the left (R > 0); m points beyond the circle
    CurveList one;
    Curve* d = AddPreparedCurve(one, false, {{0, 0}, {1, 0}}, 0.25, 0.05);
    ASSERT_TRUE(d->BuildParts());
    d->BuildBoundaries();
    d->RightBoundary()->Append(BoundaryPiece::MakeArc({0, 1}, {1, 0}, {0, 0}, false, nullptr));
    d->FlattenArcs();
    const BoundaryPiece& out = *Pieces(d->RightBoundary()).back();
    // The width is again 0.2 and the deviation 0.002, but now the points may lie as far out as
    // 1.002, so half a step has the cosine 1 / 1.002.
    const double c0 = 1.0 / 1.002;
    // The quotient is about 12.43, rounded up to 13, less one gives m = 12.
    const int m = static_cast<int>(std::ceil((kPi / 2) / (2 * std::acos(c0)))) - 1;
    ASSERT_EQ(static_cast<int>(out.points.size()), m);
    const double step = (kPi / 2) / m;
    for (int i = 0; i < m; ++i) {
        // Points sit in the middle of their steps, from 86.25 degrees down to 3.75. At radius 1 /
        // cos(step / 2) the line between two neighbours just touches the circle, so the flattened
        // path stays outside it.
        const double t = kPi / 2 - (i + 0.5) * step;
        EXPECT_NEAR(apx::Norm(out.points[i]), 1.0 / std::cos(step / 2), 1e-12);
        EXPECT_NEAR(std::atan2(out.points[i].y, out.points[i].x), t, 1e-12);
    }
}

TEST(ApxBand, OneSidedBandUsesRingsAndBaseOffsets)
{
    CurveList list;
    // clockwise square, band entirely to the left (outside) between 0.05 and 0.15
    Curve* c = AddPreparedCurve(list, true, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 0.15, 0.05);
    ASSERT_TRUE(c->BuildParts());
    const apx::CurveNode* v = c->FirstVertex();
    // Fatal, because the corner is dereferenced on the next line.
    ASSERT_TRUE(v->corner);
    EXPECT_EQ(v->corner->Type(), apx::TPart::Ring);
    EXPECT_FALSE(v->rightTrap);
    c->BuildBoundaries();
    c->BuildCuts(true);
    EXPECT_TRUE(Continuous(c->LeftBoundary(), true));
    EXPECT_TRUE(Continuous(c->RightBoundary(), true));
    for (const apx::Cut* k : Cuts(*c)) {
        EXPECT_NEAR(k->baseOffset, 0.05, 1e-15);
        // The middle of the band, (0.15 + 0.05) / 2, measured from the vertex and not from the
        // base offset.
        EXPECT_NEAR(k->offset, 0.1, 1e-15);
    }
    // Clockwise rings have negative areas and the left one is the outer, so the difference is
    // minus the band's area: four sides of 0.1 and four quarter rings, about 0.4 + 0.0628 =
    // 0.4628. The tolerance allows for the sampled arcs.
    EXPECT_NEAR(RingArea(c->LeftBoundary()) - RingArea(c->RightBoundary()),
                -(4 * 0.1 + kPi * (0.15 * 0.15 - 0.05 * 0.05)), 1e-5);
}

TEST(ApxBand, TheRunsBandNarrowsSplinesAndRefusesAVanishingWidth)
{
    for (int type : {2, 4}) {
        CurveList list;
        Curve* c = AddPreparedCurve(list, true, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0.1, -0.1);
        // BuildToleranceBand is called on the list, so the list gets the band as well as the
        // curve.
        list.m_dl = 0.1;
        list.m_dr = -0.1;
        list.m_elementType = type;
        ASSERT_TRUE(list.BuildToleranceBand(true));
        EXPECT_EQ(c->m_elementType, type);
        // The tolerance is 0.004 for a width of 0.2. For type 4 it is taken off both sides, so 0.1
        // becomes 0.096; type 2 keeps its band.
        EXPECT_DOUBLE_EQ(c->m_elementTolerance, 0.004);
        EXPECT_DOUBLE_EQ(c->m_dl, type == 4 ? 0.096 : 0.1);
        EXPECT_DOUBLE_EQ(c->m_dr, type == 4 ? -0.096 : -0.1);
        EXPECT_EQ(Cuts(*c).size(), 4u);
    }
    CurveList thin;
    // The two limits are only 1.9e-10 apart, and the build must report failure for such a width.
    AddPreparedCurve(thin, true, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1e-10, -1e-10 + 1e-11);
    thin.m_dl = 1e-10;
    thin.m_dr = -1e-10 + 1e-11;
    EXPECT_FALSE(thin.BuildToleranceBand(true));
}

TEST(ApxBand, RandomOutlinesGiveClosedBoundariesForEveryKindOfBand)
{
    // A fixed seed, so that a failure can be met again on the next run.
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // Symmetric, asymmetric, resting on the outline from either side, and wholly to the left or
    // right of it. Sixty stars over six bands give each band ten.
    const double bands[][2] = {{0.01, -0.01}, {0.02, -0.005}, {0.0, -0.01}, {0.01, 0.0}, {0.02, 0.01}, {-0.01, -0.02}};
    int built = 0;
    for (int k = 0; k < 60; ++k) {
        std::vector<Point> star;
        // From 8 to 47 points, as u stays below 1.
        const int n = 8 + static_cast<int>(u(rng) * 40);
        for (int i = 0; i < n; ++i) {
            // The angle only grows and the radius stays between 0.3 and 0.5, so the star runs
            // anticlockwise and cannot cross itself.
            const double a = 2 * kPi * i / n, r = 0.3 + 0.2 * u(rng);
            star.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
        }
        const auto& band = bands[k % 6];
        for (int type = 1; type <= 5; type += 2) {
            CurveList list;
            Curve* c = AddPreparedCurve(list, true, star, band[0], band[1]);
            list.m_dl = band[0];
            list.m_dr = band[1];
            list.m_elementType = type;
            // A refused band is no failure here; the count at the end keeps refusals from hiding
            // the checks.
            if (!list.BuildToleranceBand(true))
                continue;
            ++built;
            EXPECT_TRUE(Continuous(c->LeftBoundary(), true)) << k << " type " << type;
            EXPECT_TRUE(Continuous(c->RightBoundary(), true)) << k << " type " << type;
            // a two-sided band clamps the cuts into it (a one-sided band measures along the mitre at sharp
            // corners, where the band reaches beyond its offsets)
            if (band[0] >= 0 && band[1] <= 0) {
                for (const apx::Cut* cut : Cuts(*c)) {
                    EXPECT_LE(cut->offset, band[0] + 1e-12);
                    EXPECT_GE(cut->offset, band[1] - 1e-12);
                }
            }
        }
    }
    // Out of 60 stars times 3 types, 180 builds in all, fewer than 30 may be refused.
    EXPECT_GT(built, 150);
}

// The approximator's range test, which skips the blocks of pieces that a candidate is clear of and the pieces whose
// boxes lie apart from it, answers as the walk that tests every piece of the range: for biarcs and segments between
// near and far cuts, over ranges between any two pieces (the end marker, one place for both, around the seam too).
TEST(ApxBand, TheBoxedRangeTestAnswersAsTheWalkOverEveryPiece)
{
    std::mt19937 rng(1218);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double bands[][2] = {{0.01, -0.01}, {0.02, -0.005}, {0.0, -0.01}, {0.02, 0.01}};
    int crossing = 0, clear = 0, built = 0;
    for (int k = 0; k < 24; ++k) {
        // Stars of up to 700 points, so that the blocks have several levels.
        std::vector<Point> star;
        const int n = 20 + static_cast<int>(u(rng) * 680);
        for (int i = 0; i < n; ++i) {
            // The sine gives seven broad lobes and the random part a fine roughness, so a
            // candidate can be clear of one stretch and cross another.
            const double a = 2 * kPi * i / n, r = 0.4 + 0.05 * std::sin(7 * a) + 0.01 * u(rng);
            star.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
        }
        const auto& band = bands[k % 4];
        CurveList list;
        Curve* c = AddPreparedCurve(list, true, star, band[0], band[1]);
        list.m_dl = band[0];
        list.m_dr = band[1];
        list.m_elementType = 2;
        if (!list.BuildToleranceBand(true))
            continue;
        ++built;
        const std::vector<const apx::Cut*> cuts = Cuts(*c);
        // Fatal, since indices are drawn from this vector and taken modulo its size.
        ASSERT_GE(cuts.size(), 4u);
        apx::Approximator<apx::ApxBiarc> biarcs(c->Cuts(), c->m_dl, c->m_dr, c->LeftBoundary(), c->RightBoundary(),
                                                true, c->Sentinel(), 5);
        apx::Approximator<apx::ApxSeg> segments(c->Cuts(), c->m_dl, c->m_dr, c->LeftBoundary(), c->RightBoundary(),
                                                true, c->Sentinel(), 1);
        for (int t = 0; t < 400; ++t) {
            const size_t i = size_t(u(rng) * double(cuts.size()));
            // Odd trials join cuts 1 to 4 places apart, even ones any distance, 0 included, which
            // makes both ends the same cut.
            const size_t reach = t % 2 ? 1 + size_t(u(rng) * 4) : size_t(u(rng) * double(cuts.size()));
            const apx::Cut& a = *cuts[i];
            // The modulo carries the range over the seam: with 100 cuts, i = 98 and a reach of 4
            // end at cut 2.
            const apx::Cut& b = *cuts[(i + reach) % cuts.size()];
            std::unique_ptr<apx::ApxElem> e;
            // Every fifth candidate is a segment; the others are biarcs that go through the
            // parameters 0 to 3 of 5.
            if (t % 5 == 4)
                e = std::make_unique<apx::ApxSeg>(a, b);
            else
                e = std::make_unique<apx::ApxBiarc>(a, b, apx::CandidateParameter(t % 5, 5));
            for (const apx::BoundaryList* boundary : {c->LeftBoundary(), c->RightBoundary()}) {
                if (!boundary || boundary->IsEmpty())
                    continue;
                std::vector<const BoundaryPiece*> pieces = Pieces(boundary);
                // The sentinel joins the pool because a range may begin or end at it.
                pieces.push_back(boundary->Sentinel());
                // The cuts' own range, and one between any two pieces.
                const bool left = boundary == c->LeftBoundary();
                // Each cut stores its place on both boundaries, and the one for the boundary under
                // test must be taken, as a piece of the other list would never be met on the walk.
                const BoundaryPiece* from[2] = {left ? a.leftPos : a.rightPos,
                                                pieces[size_t(u(rng) * double(pieces.size()))]};
                // Every seventh trial uses one random piece for both ends, a case that chance
                // would seldom give on a long boundary.
                const BoundaryPiece* to[2] = {left ? b.leftPos : b.rightPos,
                                              t % 7 == 0 ? from[1] : pieces[size_t(u(rng) * double(pieces.size()))]};
                for (int r = 0; r < 2; ++r) {
                    // The walk is the reference. Both questions go to the same approximator with
                    // the same candidate and range, so a difference can only come from the
                    // skipping.
                    const bool walk = t % 5 == 4 ? segments.CrossesBoundaryRangeByWalk(*e, from[r], to[r], boundary)
                                                 : biarcs.CrossesBoundaryRangeByWalk(*e, from[r], to[r], boundary);
                    const bool boxed = t % 5 == 4 ? segments.CrossesBoundaryRange(*e, from[r], to[r], boundary)
                                                  : biarcs.CrossesBoundaryRange(*e, from[r], to[r], boundary);
                    // Fatal, so the first mismatch is shown with its star, trial and range, and is
                    // not buried under thousands more.
                    ASSERT_EQ(boxed, walk) << k << " " << t << " " << r;
                    (walk ? crossing : clear)++;
                }
            }
        }
    }
    // These counts keep the test from passing emptily. A star gives up to 400 * 2 * 2 = 1600
    // answers, so twelve stars give up to 19200, and both outcomes must turn up often enough to
    // mean something.
    EXPECT_GE(built, 12);
    EXPECT_GT(crossing, 5000);
    EXPECT_GT(clear, 5000);
}
