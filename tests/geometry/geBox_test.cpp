// Axis-aligned 2D and 3D boxes, and the segment clip against a 3D box.
#include "geometry/geBox2.h"
#include "geometry/geBox3.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <optional>

namespace {

// Compares without a tolerance, so the numbers given to it should be exact in binary, such as
// whole numbers and halves. Failures are reported at the lines in here; callers that loop over a
// table name the case with SCOPED_TRACE.
void ExpectBox(const geBox2& b, double minX, double minY, double maxX, double maxY)
{
    EXPECT_EQ(b.MinX(), minX);
    EXPECT_EQ(b.MinY(), minY);
    EXPECT_EQ(b.MaxX(), maxX);
    EXPECT_EQ(b.MaxY(), maxY);
}

TEST(geBox2, InvalidBox)
{
    const geBox2 empty;
    EXPECT_TRUE(empty.IsInvalid());
    ExpectBox(empty, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX);
    EXPECT_EQ(empty.XLength(), 0.0);
    EXPECT_EQ(empty.YLength(), 0.0);
    EXPECT_EQ(empty.MaxLength(), 0.0);
    EXPECT_EQ(empty.MinLength(), 0.0);
    // DBL_MAX + DBL_MAX overflows to infinity, so an empty box can't simply average its corners;
    // its centre is the invalid point.
    EXPECT_TRUE(empty.Centre().IsInvalid());

    geBox2 b(gePoint2(1, 2), gePoint2(3, 4));
    b.SetInvalid();
    ExpectBox(b, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX);

    // The validity test looks at min x alone.
    geBox2 onlyX;
    // The merged point leaves min x at DBL_MAX, so the box still counts as empty although y was
    // given. Merging (5.0, DBL_MAX) below sets min x to 5 and the box counts as valid.
    onlyX.Merge(DBL_MAX, 5.0);
    EXPECT_TRUE(onlyX.IsInvalid());
    geBox2 onlyY;
    onlyY.Merge(5.0, DBL_MAX);
    EXPECT_FALSE(onlyY.IsInvalid());
}

TEST(geBox2, Merges)
{
    const geBox2 base(gePoint2(0, 0), gePoint2(10, 5));
    struct Case
    {
        const char* what;
        geBox2 start;
        // Each case fills either the point or the box; the one left empty is skipped in the loop.
        std::optional<gePoint2> point;
        std::optional<geBox2> box;
        double minX, minY, maxX, maxY;
    };
    // Emptiness matters on both sides. An empty start takes on what is merged, so (3, 4) gives 3,
    // 4, 3, 4. An empty argument must change nothing; taking its DBL_MAX as a coordinate would
    // push the maximum out to DBL_MAX.
    const Case cases[] = {
        {"point into invalid box", geBox2(), gePoint2(3, 4), {}, 3, 4, 3, 4},
        {"point inside", base, gePoint2(3, 4), {}, 0, 0, 10, 5},
        {"point beyond max", base, gePoint2(12, 7), {}, 0, 0, 12, 7},
        {"point beyond min", base, gePoint2(-1, -2), {}, -1, -2, 10, 5},
        {"point beyond min x, max y", base, gePoint2(-1, 9), {}, -1, 0, 10, 9},
        {"invalid box into box", base, {}, geBox2(), 0, 0, 10, 5},
        {"box into invalid box", geBox2(), {}, base, 0, 0, 10, 5},
        {"overlapping box", base, {}, geBox2(gePoint2(5, -3), gePoint2(20, 2)), 0, -3, 20, 5},
        {"box inside", base, {}, geBox2(gePoint2(1, 1), gePoint2(2, 2)), 0, 0, 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        geBox2 b = c.start;
        if (c.point)
            b.Merge(*c.point);
        if (c.box)
            b.Merge(*c.box);
        ExpectBox(b, c.minX, c.minY, c.maxX, c.maxY);
    }

    // The two points share out the corners: min x and max y come from the second, min y and max x
    // from the first. Each axis therefore has to be merged on its own.
    geBox2 xy;
    xy.Merge(2.0, 3.0);
    xy.Merge(-1.0, 8.0);
    ExpectBox(xy, -1, 3, 2, 8);

    // Corners in any order.
    ExpectBox(geBox2(gePoint2(5, 1), gePoint2(2, 7)), 2, 1, 5, 7);
    geBox2 twice;
    twice.Merge(geBox2());
    EXPECT_TRUE(twice.IsInvalid());
}

TEST(geBox2, Expand)
{
    geBox2 b(gePoint2(0, 0), gePoint2(10, 4));
    // Each side moves outwards by the amount, so a length grows by twice as much: the width goes
    // from 10 to 12.
    b.Expand(1.0);
    ExpectBox(b, -1, -1, 11, 5);
    // A negative amount shrinks the current box, not the original one: min x goes from -1 to 1 and
    // max x from 11 to 9.
    b.Expand(-2.0);
    ExpectBox(b, 1, 1, 9, 3);

    geBox2 empty;
    empty.Expand(5.0);
    EXPECT_TRUE(empty.IsInvalid());
    ExpectBox(empty, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX);
}

TEST(geBox2, MeasuresAndCorners)
{
    // The sides differ, 6 and 2, so that the longest and shortest length can't be mistaken for
    // each other. The centre is ((1 + 7) / 2, (2 + 4) / 2).
    const geBox2 b(gePoint2(1, 2), gePoint2(7, 4));
    EXPECT_EQ(b.XLength(), 6.0);
    EXPECT_EQ(b.YLength(), 2.0);
    EXPECT_EQ(b.MaxLength(), 6.0);
    EXPECT_EQ(b.MinLength(), 2.0);
    EXPECT_EQ(b.Centre().x, 4.0);
    EXPECT_EQ(b.Centre().y, 3.0);

    struct Case
    {
        gePoint2 corner;
        double x, y;
    };
    // Listed counter-clockwise from the minimum corner, with y pointing up: BRC joins max x to min
    // y, and TLC joins min x to max y.
    const Case corners[] = {{b.BLC(), 1, 2}, {b.BRC(), 7, 2}, {b.TRC(), 7, 4}, {b.TLC(), 1, 4}};
    for (const Case& c : corners) {
        EXPECT_EQ(c.corner.x, c.x);
        EXPECT_EQ(c.corner.y, c.y);
    }
}

// The tolerance moves each edge outwards before the test; IsInside is strict, while IsInsideOrOn
// accepts the edge too. For x = 10.5, a tol of 0.5 puts the right edge exactly on the point, so
// only the second test holds, and 0.6 moves it to 10.6, so both hold.
TEST(geBox2, PointInsideTests)
{
    const geBox2 b(gePoint2(0, 0), gePoint2(10, 10));
    struct Case
    {
        gePoint2 p;
        double tol;
        bool inside, insideOrOn;
    };
    const Case cases[] = {
        {{5, 5}, 0.0, true, true},      {{0, 5}, 0.0, false, true},  // on the left edge
        {{10, 10}, 0.0, false, true},                                // on a corner
        {{5, 10}, 0.0, false, true},                                 // on the top edge
        {{10.5, 5}, 0.0, false, false},                              // outside
        {{10.5, 5}, 0.5, false, true},                               // on the grown box
        {{10.5, 5}, 0.6, true, true},                                // inside the grown box
        {{0, 5}, 0.1, true, true},      {{5, 5}, -5.0, false, true}, // a negative tol shrinks the box to its centre
        {{5, -0.2}, 0.1, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.IsInside(c.p, c.tol), c.inside) << c.p.x << "," << c.p.y << " tol " << c.tol;
        EXPECT_EQ(b.IsInsideOrOn(c.p, c.tol), c.insideOrOn) << c.p.x << "," << c.p.y << " tol " << c.tol;
    }
    // Nothing is inside the empty box.
    EXPECT_FALSE(geBox2().IsInside(gePoint2(0, 0), 1.0));
    EXPECT_FALSE(geBox2().IsInsideOrOn(gePoint2(0, 0), 1.0));
}

TEST(geBox2, BoxInsideAndIntersects)
{
    const geBox2 b(gePoint2(0, 0), gePoint2(10, 10));
    struct Case
    {
        const char* what;
        geBox2 other;
        double tol;
        // The first result is for b.IsInside(other), which takes no tol, asks whether other lies
        // within b and accepts shared edges. The other two are for Intersects with its flag true,
        // where touching counts, and false, where it doesn't.
        bool inside, inclusive, exclusive;
    };
    // The tolerance closes gaps. Between x = 10 and x = 11, a tol of 1 leaves a mere touch, which
    // only the inclusive test accepts, and 1.5 makes an overlap, which both accept. A negative tol
    // works the other way: with -1 the overlap from 9 to 10 becomes a touch at 9.
    const Case cases[] = {
        {"same box", b, 0.0, true, true, true},
        {"inner box", geBox2(gePoint2(2, 2), gePoint2(8, 8)), 0.0, true, true, true},
        {"inner box touching an edge", geBox2(gePoint2(0, 2), gePoint2(8, 8)), 0.0, true, true, true},
        {"touching on the right", geBox2(gePoint2(10, 2), gePoint2(12, 8)), 0.0, false, true, false},
        {"touching at the top", geBox2(gePoint2(2, 10), gePoint2(3, 12)), 0.0, false, true, false},
        {"touching on the left", geBox2(gePoint2(-2, 2), gePoint2(0, 8)), 0.0, false, true, false},
        {"touching below", geBox2(gePoint2(2, -3), gePoint2(8, 0)), 0.0, false, true, false},
        {"touching at a corner", geBox2(gePoint2(-5, -5), gePoint2(0, 0)), 0.0, false, true, false},
        {"overlapping", geBox2(gePoint2(5, 5), gePoint2(15, 15)), 0.0, false, true, true},
        {"gap of 1", geBox2(gePoint2(11, 2), gePoint2(12, 8)), 0.0, false, false, false},
        {"gap of 1, tol 1", geBox2(gePoint2(11, 2), gePoint2(12, 8)), 1.0, false, true, false},
        {"gap of 1, tol 1.5", geBox2(gePoint2(11, 2), gePoint2(12, 8)), 1.5, false, true, true},
        {"gap below", geBox2(gePoint2(2, -3), gePoint2(8, -1)), 0.0, false, false, false},
        {"separate in y only", geBox2(gePoint2(2, 20), gePoint2(8, 30)), 0.0, false, false, false},
        {"enclosing", geBox2(gePoint2(-1, -1), gePoint2(11, 11)), 0.0, false, true, true},
        {"overlap shrunk away by a negative tol", geBox2(gePoint2(9, 2), gePoint2(12, 8)), -1.0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(b.IsInside(c.other), c.inside);
        EXPECT_EQ(b.Intersects(c.other, true, c.tol), c.inclusive);
        EXPECT_EQ(b.Intersects(c.other, false, c.tol), c.exclusive);
    }
}

TEST(geBox2, Comparison)
{
    const geBox2 b(gePoint2(1, 2), gePoint2(3, 4));
    EXPECT_FALSE(b != geBox2(gePoint2(1, 2), gePoint2(3, 4)));
    EXPECT_TRUE(b == geBox2(gePoint2(3, 4), gePoint2(1, 2)));
    // The first four boxes each differ from b in a single value, so a comparison that left one out
    // would fail on that box.
    const geBox2 differing[] = {geBox2(gePoint2(1.5, 2), gePoint2(3, 4)), geBox2(gePoint2(1, 2.5), gePoint2(3, 4)),
                                geBox2(gePoint2(1, 2), gePoint2(3.5, 4)), geBox2(gePoint2(1, 2), gePoint2(3, 4.5)),
                                geBox2()};
    for (const geBox2& o : differing)
        EXPECT_TRUE(b != o) << o.MinX() << " " << o.MinY() << " " << o.MaxX() << " " << o.MaxY();
    EXPECT_FALSE(geBox2() != geBox2());
}

// Exact, like ExpectBox; the clip table below uses EXPECT_NEAR instead.
void ExpectPoint(const gePoint3& p, double x, double y, double z)
{
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.z, z);
}

TEST(geBox3, InvalidMergesAndMeasures)
{
    geBox3 b;
    EXPECT_TRUE(b.IsInvalid());
    EXPECT_EQ(b.ZLength(), 0.0);
    EXPECT_EQ(b.MaxLength(), 0.0);
    EXPECT_EQ(b.MinLength(), 0.0);
    EXPECT_TRUE(b.Centre().IsInvalid());
    EXPECT_TRUE(b.GetBox2().IsInvalid());
    b.Expand(1.0);
    EXPECT_TRUE(b.IsInvalid());

    // The first point merged into an empty box becomes both of its corners.
    b.Merge(1.0, 2.0, 3.0);
    ExpectPoint(b.BLC(), 1, 2, 3);
    ExpectPoint(b.TRC(), 1, 2, 3);
    b.Merge(gePoint3(-1, 5, 4));
    b.Merge(geBox3());
    // The z values are given in reverse, 10 then 9, and are sorted at construction. The merge then
    // lowers min y from 2 to 0 and raises max z from 4 to 10, while the x range stays -1 to 1.
    b.Merge(geBox3(gePoint3(0, 0, 10), gePoint3(0, 0, 9)));
    EXPECT_EQ(b.MinX(), -1.0);
    EXPECT_EQ(b.MinY(), 0.0);
    EXPECT_EQ(b.MinZ(), 3.0);
    EXPECT_EQ(b.MaxX(), 1.0);
    EXPECT_EQ(b.MaxY(), 5.0);
    EXPECT_EQ(b.MaxZ(), 10.0);
    EXPECT_EQ(b.XLength(), 2.0);
    EXPECT_EQ(b.YLength(), 5.0);
    EXPECT_EQ(b.ZLength(), 7.0);
    EXPECT_EQ(b.MaxLength(), 7.0);
    EXPECT_EQ(b.MinLength(), 2.0);
    ExpectPoint(b.Centre(), 0.0, 2.5, 6.5);

    const geBox2 xy = b.GetBox2();
    ExpectBox(xy, -1, 0, 1, 5);

    // All three axes shrink by 0.5 on each side, so min z goes from 3 to 3.5 and max x from 1 to
    // 0.5.
    b.Expand(-0.5);
    EXPECT_EQ(b.MinZ(), 3.5);
    EXPECT_EQ(b.MaxX(), 0.5);
}

TEST(geBox3, Corners)
{
    const geBox3 b(gePoint3(0, 0, 0), gePoint3(1, 2, 3));
    // In 3D these four don't share one z: BLC and BRC lie at min z, TRC and TLC at max z.
    ExpectPoint(b.BLC(), 0, 0, 0);
    ExpectPoint(b.BRC(), 1, 0, 0);
    ExpectPoint(b.TRC(), 1, 2, 3);
    ExpectPoint(b.TLC(), 0, 2, 3);

    // The caller supplies room for eight points. The face at min z comes first, counter-clockwise,
    // then the face at max z in the same order, so c[i + 4] lies directly above c[i].
    gePoint3 c[8];
    b.GetCorners(c);
    const double expected[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0},
                                   {0, 0, 3}, {1, 0, 3}, {1, 2, 3}, {0, 2, 3}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        ExpectPoint(c[i], expected[i][0], expected[i][1], expected[i][2]);
    }
}

TEST(geBox3, PointAndBoxTests)
{
    const geBox3 b(gePoint3(0, 0, 0), gePoint3(10, 10, 10));
    EXPECT_TRUE(b.IsInside(gePoint3(5, 5, 5), 0.0));
    EXPECT_FALSE(b.IsInside(gePoint3(5, 5, 10), 0.0)); // on the top face
    EXPECT_TRUE(b.IsInsideOrOn(gePoint3(5, 5, 10), 0.0));
    EXPECT_FALSE(b.IsInsideOrOn(gePoint3(5, 5, 10.5), 0.0));
    EXPECT_TRUE(b.IsInsideOrOn(gePoint3(5, 5, 10.5), 0.5));
    EXPECT_TRUE(b.IsInside(gePoint3(5, 5, 10.5), 0.6));

    // The x and y ranges lie well within those of b, so the results here turn on z alone.
    const geBox3 touching(gePoint3(2, 2, 10), gePoint3(3, 3, 12));
    EXPECT_TRUE(b.Intersects(touching, true, 0.0));
    EXPECT_FALSE(b.Intersects(touching, false, 0.0));
    const geBox3 above(gePoint3(2, 2, 11), gePoint3(3, 3, 12));
    EXPECT_FALSE(b.Intersects(above, true, 0.0));
    // The gap from z = 10 to z = 11 becomes a touch with a tol of 1, enough for the inclusive
    // test; the exclusive one needs more, here 1.5.
    EXPECT_TRUE(b.Intersects(above, true, 1.0));
    EXPECT_TRUE(b.Intersects(above, false, 1.5));
    // Reaches both x faces of b and still counts as inside, since the box test accepts shared
    // faces.
    EXPECT_TRUE(b.IsInside(geBox3(gePoint3(0, 1, 1), gePoint3(10, 2, 2))));
    EXPECT_FALSE(b.IsInside(above));

    EXPECT_TRUE(b != geBox3(gePoint3(0, 0, 0), gePoint3(10, 10, 11)));
    EXPECT_TRUE(b == geBox3(gePoint3(10, 10, 10), gePoint3(0, 0, 0)));
}

// Clips a segment against the box. The result is true when the segment crosses or touches a face,
// so one that stays wholly inside gives false. An end that lies inside the box stands in for the
// missing crossing: the start becomes the entry, or the end becomes the exit.
TEST(geBox3, SegmentClip)
{
    const geBox3 box(gePoint3(0, 0, 0), gePoint3(10, 10, 10));
    struct Case
    {
        const char* what;
        gePoint3 start;
        // The way from start to end, not the end point itself: {-5, 5, 5} with {20, 0, 0} ends at
        // x = 15.
        geVector3 delta;
        bool result;
        gePoint3 entry, exit;
    };
    // With t as the fraction along the segment, the graze has x inside from t = 0.5 and y inside
    // until 15 / 30 = 0.5, so they meet in the single point (0, 10). With 40 in y, y leaves at 15
    // / 40 = 0.375, before x enters, and the segment misses. An axis with delta 0 sets no limit on
    // t; the start must just lie between its faces, so y = 10 can hit but y = 11 can't.
    const Case cases[] = {
        {"wholly inside", {1, 1, 1}, {2, 2, 2}, false, {}, {}},
        {"misses beyond x", {20, 20, 20}, {1, 0, 0}, false, {}, {}},
        {"ends before the box", {-10, 5, 5}, {5, 0, 0}, false, {}, {}},
        {"parallel to x, outside in y", {-5, 11, 5}, {20, 0, 0}, false, {}, {}},
        {"parallel to y and z, outside in x", {-1, 5, 5}, {0, 20, 0}, false, {}, {}},
        {"crosses one face from inside", {5, 5, 5}, {10, 0, 0}, true, {5, 5, 5}, {10, 5, 5}},
        {"enters and ends inside", {-5, 5, 5}, {10, 0, 0}, true, {0, 5, 5}, {5, 5, 5}},
        {"passes through along x", {-5, 5, 5}, {20, 0, 0}, true, {0, 5, 5}, {10, 5, 5}},
        {"passes through backwards", {15, 5, 5}, {-20, 0, 0}, true, {10, 5, 5}, {0, 5, 5}},
        {"passes through along y", {5, -5, 5}, {0, 20, 0}, true, {5, 0, 5}, {5, 10, 5}},
        {"passes down through z", {5, 5, 20}, {0, 0, -40}, true, {5, 5, 10}, {5, 5, 0}},
        {"diagonal through two slabs", {-5, -5, 5}, {20, 20, 0}, true, {0, 0, 5}, {10, 10, 5}},
        {"grazes the corner edge", {-5, -5, 5}, {10, 30, 0}, true, {0, 10, 5}, {0, 10, 5}},
        {"misses the corner", {-5, -5, 5}, {10, 40, 0}, false, {}, {}},
        {"lies in a face, passing through", {-5, 10, 5}, {20, 0, 0}, true, {0, 10, 5}, {10, 10, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gePoint3 entry, exit;
        // A wrong result ends the test at once, since the points mean nothing then. A miss has no
        // expected points, so they are compared only on a hit.
        ASSERT_EQ(box.Intersects(c.start, c.delta, &entry, &exit), c.result);
        if (c.result) {
            // Leaves room for rounding in the clipped points.
            EXPECT_NEAR(entry.x, c.entry.x, 1e-12);
            EXPECT_NEAR(entry.y, c.entry.y, 1e-12);
            EXPECT_NEAR(entry.z, c.entry.z, 1e-12);
            EXPECT_NEAR(exit.x, c.exit.x, 1e-12);
            EXPECT_NEAR(exit.y, c.exit.y, 1e-12);
            EXPECT_NEAR(exit.z, c.exit.z, 1e-12);
        }
        // The outputs are optional.
        EXPECT_EQ(box.Intersects(c.start, c.delta, nullptr, nullptr), c.result);
    }

    // A segment that starts inside and leaves: the entry is its start (t0 = 0), untouched by rounding.
    gePoint3 entry, exit;
    // Starting at z = 3.75, the segment reaches the face at z = 10 after 6.25 / 100 = 0.0625 of
    // its length. That fraction is exact in binary, so the exit can be compared exactly too.
    ASSERT_TRUE(box.Intersects(gePoint3(1.25, 2.5, 3.75), geVector3(0, 0, 100), &entry, &exit));
    ExpectPoint(entry, 1.25, 2.5, 3.75);
    ExpectPoint(exit, 1.25, 2.5, 10);

    // Nothing hits the empty box.
    EXPECT_FALSE(geBox3().Intersects(gePoint3(-1, -1, -1), geVector3(5, 5, 5), &entry, &exit));
}

} // namespace
