// Cross-checks of the contour measures against Boost.Geometry: signed area, centre of gravity and point
// containment of the polygonised contours must agree with an independent implementation.
#define BOOST_ALLOW_DEPRECATED_HEADERS
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BRing = bg::model::ring<BPoint, false, true>; // anticlockwise, closed: signed area as ours

namespace {

// A closed blob around (cx, cy): a wavy outline of lines, arcs and Beziers, anticlockwise or clockwise.
std::unique_ptr<vdContour> Blob(std::mt19937& rng, double cx, double cy, double size, int spans, bool ccw)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double phase = u(rng) * 6.28;
    const int lobes = 2 + int(u(rng) * 5);
    auto radius = [&](double a) { return size * (1.0 + 0.25 * std::sin(lobes * a + phase)); };
    auto at = [&](int k) {
        const double a = (ccw ? 1 : -1) * 2 * gePi * k / spans;
        return gePoint3(cx + radius(a) * std::cos(a), cy + radius(a) * std::sin(a), 0.0);
    };
    auto c = std::make_unique<vdContour>(-1, 0.004);
    c->AppendPoint(at(0));
    for (int k = 1; k <= spans; ++k) {
        const gePoint3 from = at(k - 1);
        const gePoint3 to = k == spans ? at(0) : at(k);
        switch (k % 3) {
        case 0:
            c->LineTo(to);
            break;
        case 1:
            c->ArcTo(to, (u(rng) - 0.5) * 0.3);
            break;
        default: {
            const geVector2 d = to.XY() - from.XY();
            const geVector2 n(-d.y, d.x);
            const double w1 = (u(rng) - 0.5) * 0.4;
            const double w2 = (u(rng) - 0.5) * 0.4;
            c->BezierTo(to, from.XY() + d * (1.0 / 3) + n * w1, from.XY() + d * (2.0 / 3) + n * w2);
        }
        }
    }
    return c;
}

BRing RingOf(const vdContour& c)
{
    std::vector<gePoint2> pts;
    const int n = c.GetPolygonPoints(pts, c.GetTolerance());
    BRing ring;
    for (int i = 0; i < n; ++i)
        ring.push_back(BPoint(pts[size_t(i)].x, pts[size_t(i)].y));
    return ring;
}

} // namespace

TEST(vdContourBoost, AreaCentroidAndContainmentAgree)
{
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int shape = 0; shape < 30; ++shape) {
        const bool ccw = shape % 2 == 0;
        auto c = Blob(rng, 50 * u(rng), 50 * u(rng), 5 + 20 * std::fabs(u(rng)), 30 + shape * 5, ccw);
        ASSERT_TRUE(c->IsClosed());
        const BRing points = RingOf(*c);
        ASSERT_GT(points.size(), 30u);
        // The ring type runs anticlockwise: its area of the points as they come is the signed area; for
        // validity, centroid and containment a clockwise contour's points are reversed.
        const double area = bg::area(points);
        BRing ring = points;
        if (!ccw)
            std::reverse(ring.begin(), ring.end());
        ASSERT_TRUE(bg::is_valid(ring)) << shape;

        EXPECT_NEAR(c->GetSignedArea(), area, 1e-9 * std::fabs(area)) << shape;
        EXPECT_EQ(c->IsCCW(), ccw);

        BPoint centroid;
        bg::centroid(ring, centroid);
        const gePoint2 cog = c->CentreOfGravity();
        EXPECT_NEAR(cog.x, centroid.x(), 1e-9 * (1 + std::fabs(centroid.x())));
        EXPECT_NEAR(cog.y, centroid.y(), 1e-9 * (1 + std::fabs(centroid.y())));

        bg::model::box<BPoint> box;
        bg::envelope(ring, box);
        const geBox2 extents = c->BoundingBox2D();
        EXPECT_DOUBLE_EQ(extents.MinX(), box.min_corner().x());
        EXPECT_DOUBLE_EQ(extents.MaxY(), box.max_corner().y());

        std::uniform_real_distribution<double> ux(box.min_corner().x() - 1, box.max_corner().x() + 1);
        std::uniform_real_distribution<double> uy(box.min_corner().y() - 1, box.max_corner().y() + 1);
        const bg::model::linestring<BPoint> boundary(ring.begin(), ring.end());
        int inside = 0;
        for (int i = 0; i < 300; ++i) {
            const BPoint p(ux(rng), uy(rng));
            if (bg::distance(p, boundary) < 1e-9)
                continue; // on the border the two rules may differ
            const bool theirs = bg::within(p, ring);
            EXPECT_EQ(c->IsPointInside(gePoint2(p.x(), p.y())), theirs) << shape << " " << p.x() << " " << p.y();
            inside += theirs;
        }
        EXPECT_GT(inside, 0);
    }
}

TEST(vdContourBoost, LoopBeziersKeepTheirArea)
{
    // A teardrop made of one Bezier back to its start has the area of the loop, not zero.
    vdContour c(-1, 0.0005);
    c.AppendPoint(gePoint3(0, 0, 0));
    ASSERT_TRUE(c.BezierTo(gePoint3(0, 0, 0), gePoint2(20, 20), gePoint2(-20, 20)));
    ASSERT_TRUE(c.IsClosed());
    const BRing ring = RingOf(c);
    EXPECT_NEAR(c.GetSignedArea(), bg::area(ring), 1e-9);
    // The loop's exact area (by Green's theorem over the cubic) is 120, anticlockwise.
    EXPECT_NEAR(c.GetSignedArea(), 120.0, 0.1);
}
