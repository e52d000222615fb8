// Planes and their intersection with rays.
#include "geometry/gePlane.h"
#include "geometry/geRay3.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

TEST(gePlane, Construction)
{
    // A default plane is the valid plane z = 0, unlike default points, vectors and matrices, which
    // are invalid.
    const gePlane def;
    EXPECT_EQ(def.normal.x, 0.0);
    EXPECT_EQ(def.normal.y, 0.0);
    EXPECT_EQ(def.normal.z, 1.0);
    EXPECT_EQ(def.d, 0.0);
    EXPECT_FALSE(def.IsInvalid());

    // The normal is kept as given, not normalised.
    const gePlane p(geVector3(0, 0, 2), gePoint3(5, 6, 3));
    // d is the dot product of normal and point, 2 * 3 = 6. It is the distance from the origin only
    // for a unit normal; here the plane lies at z = 6 / 2 = 3.
    EXPECT_EQ(p.normal.z, 2.0);
    EXPECT_EQ(p.d, 6.0);
    const gePlane q(geVector3(1, 0, 0), -4.0);
    EXPECT_EQ(q.d, -4.0);
}

TEST(gePlane, ThroughThreePoints)
{
    struct Case
    {
        const char* what;
        gePoint3 a, b, c;
        double nx, ny, nz, d;
    };
    const double r = 1.0 / std::sqrt(3.0);
    // In the third case the cross product is (0, 0, -200), normalised to (0, 0, -1). With z = 5 on
    // the plane that makes d = -5, so d changes sign together with the normal.
    const Case cases[] = {
        // The normal is (c - a) x (b - a), normalised: points running anticlockwise seen from +z give -z.
        {"z = 0", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 0, -1, 0},
        {"z = 0, other order", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 0, 0, 1, 0},
        {"z = 5, scaled", {1, 1, 5}, {11, 1, 5}, {1, 21, 5}, 0, 0, -1, -5},
        {"x + y + z = 1", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, -r, -r, -r, -r},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const gePlane p(c.a, c.b, c.c);
        ASSERT_FALSE(p.IsInvalid());
        EXPECT_NEAR(p.normal.x, c.nx, 1e-15);
        EXPECT_NEAR(p.normal.y, c.ny, 1e-15);
        EXPECT_NEAR(p.normal.z, c.nz, 1e-15);
        EXPECT_NEAR(p.d, c.d, 1e-15);
        // All three points lie on it.
        for (const gePoint3& v : {c.a, c.b, c.c})
            EXPECT_NEAR(p.normal.Dot(v), p.d, 1e-14);
    }

    // Collinear, coincident or nearly collinear points (|n|^2 <= 1e-14) give the invalid plane.
    const gePoint3 degenerate[][3] = {
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
        {{3, 3, 3}, {3, 3, 3}, {3, 3, 3}},
        {{0, 0, 0}, {1, 0, 0}, {2, 1e-8, 0}},
    };
    // For the last triple the cross product has length 1e-8, so its square 1e-16 is under the
    // limit. With 1.1e-7 the square is 1.21e-14, just over it.
    for (const auto& pts : degenerate) {
        const gePlane p(pts[0], pts[1], pts[2]);
        EXPECT_TRUE(p.IsInvalid());
        EXPECT_EQ(p.normal.x, DBL_MAX);
        // An invalid plane keeps d at 0, a value valid planes have too, so only the normal tells
        // them apart.
        EXPECT_EQ(p.d, 0.0);
    }
    // Just above the limit the plane exists.
    EXPECT_FALSE(gePlane(gePoint3(0, 0, 0), gePoint3(1, 0, 0), gePoint3(2, 1.1e-7, 0)).IsInvalid());
}

TEST(gePlane, RayIntersection)
{
    const gePlane plane(geVector3(0, 0, 1), 2.0); // z = 2
    struct Case
    {
        const char* what;
        geRay3 ray;
        bool hits;
        double t;
        bool hitsForward;
        gePoint3 point;
    };
    // t is (d - normal.origin) / (normal.direction): (2 - 10) / -2 = 4 for the first ray. The
    // direction is not normalised, so t counts direction lengths, not distance. A ray within the
    // plane counts as a miss, as it has no single point of intersection.
    const Case cases[] = {
        {"down from above", {{1, 1, 10}, {0, 0, -2}}, true, 4.0, true, {1, 1, 2}},
        {"slanted", {{0, 0, 0}, {1, 2, 1}}, true, 2.0, true, {2, 4, 2}},
        {"pointing away", {{1, 1, 10}, {0, 0, 1}}, true, -8.0, false, {1, 1, 2}},
        {"parallel above", {{1, 1, 10}, {1, 0, 0}}, false, 0.0, false, {}},
        {"parallel in the plane", {{1, 1, 2}, {0, 1, 0}}, false, 0.0, false, {}},
        {"nearly parallel", {{1, 1, 10}, {1, 0, 1e-15}}, false, 0.0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The start value matches no expected t, so the 0 in the parallel cases shows that a miss
        // also writes the parameter.
        double t = -99.0;
        EXPECT_EQ(plane.IntersectParameter(c.ray, &t), c.hits);
        EXPECT_EQ(t, c.t);

        gePoint3 out(-7, -7, -7);
        EXPECT_EQ(plane.Intersect(c.ray, &out, false), c.hitsForward);
        if (c.hitsForward) {
            EXPECT_EQ(out.x, c.point.x);
            EXPECT_EQ(out.y, c.point.y);
            EXPECT_EQ(out.z, c.point.z);
        } else {
            EXPECT_EQ(out.x, -7.0); // untouched
        }
        gePoint3 behind(-7, -7, -7);
        // With true, hits at negative t count as well. The ray pointing away, with t = -8, is
        // therefore found here but refused by the call above.
        EXPECT_EQ(plane.Intersect(c.ray, &behind, true), c.hits);
        if (c.hits) {
            EXPECT_EQ(behind.z, c.point.z);
        }
    }
}

TEST(geRay3, PointAt)
{
    // The direction has length sqrt(2) and is used as it is: x is 1 + 2.5 * 1 and z is 3 - 2.5 *
    // 1.
    const geRay3 ray(gePoint3(1, 2, 3), geVector3(1, 0, -1));
    const gePoint3 p = ray.PointAt(2.5);
    EXPECT_EQ(p.x, 3.5);
    EXPECT_EQ(p.y, 2.0);
    EXPECT_EQ(p.z, 0.5);
}

} // namespace
