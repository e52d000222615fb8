// Building and releasing clipper polygons: contours are copied in, hole flags kept as 0 or 1, malformed
// input refused without touching the polygon, and release leaves an empty polygon.
#include "gpcTestSupport.h"

#include <climits>
#include <string>

using namespace gpctest;

// Both rings are changed after the calls, so a polygon that had kept the caller's vertex pointers
// would fail the coordinate checks at the end.
TEST(GpcPolygon, AddContourCopiesVerticesAndKeepsHoleFlags)
{
    Polygon poly;
    Ring a = Rect(0, 0, 1, 1);
    Ring b = {{0.25, 0.25}, {0.5, 0.75}, {0.75, 0.25}};
    gpc_vertex_list la{int(a.size()), a.data()};
    gpc_vertex_list lb{int(b.size()), b.data()};
    ASSERT_TRUE(gpc_add_contour(&poly.p, &la, 0));
    // A nonzero hole flag is stored as 1: the 7 passed here reads back as hole[1] == 1.
    ASSERT_TRUE(gpc_add_contour(&poly.p, &lb, 7));
    a[0].x = 99; // the polygon holds its own copy
    b.clear();

    ASSERT_EQ(poly.p.num_contours, 2);
    EXPECT_EQ(poly.p.hole[0], 0);
    EXPECT_EQ(poly.p.hole[1], 1);
    ASSERT_EQ(poly.p.contour[0].num_vertices, 4);
    EXPECT_EQ(poly.p.contour[0].vertex[0].x, 0.0);
    EXPECT_EQ(poly.p.contour[0].vertex[2].y, 1.0);
    ASSERT_EQ(poly.p.contour[1].num_vertices, 3);
    EXPECT_EQ(poly.p.contour[1].vertex[1].x, 0.5);
    EXPECT_EQ(poly.p.contour[1].vertex[1].y, 0.75);
}

TEST(GpcPolygon, ManyContoursKeepTheirOrder)
{
    Polygon poly;
    for (int i = 0; i < 5000; ++i) {
        // The index is built into each contour: contour 7 has 3 + 7 % 5 = 5 vertices, flag 1 and
        // points (7, -7). A contour lost or swapped while the arrays grow shows up in the second
        // loop, and vertex[2] exists because 3 is the smallest count.
        Ring r(size_t(3 + i % 5), gpc_vertex{double(i), double(-i)});
        gpc_vertex_list list{int(r.size()), r.data()};
        ASSERT_TRUE(gpc_add_contour(&poly.p, &list, i % 2));
    }
    ASSERT_EQ(poly.p.num_contours, 5000);
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(poly.p.contour[i].num_vertices, 3 + i % 5);
        EXPECT_EQ(poly.p.hole[i], i % 2);
        EXPECT_EQ(poly.p.contour[i].vertex[0].x, double(i));
        EXPECT_EQ(poly.p.contour[i].vertex[2].y, double(-i));
    }
}

// A null vertex pointer is accepted here because the count is 0; with a count of 3 the same
// pointer is refused in the test of malformed input.
TEST(GpcPolygon, EmptyContourIsStored)
{
    Polygon poly;
    gpc_vertex_list empty{0, nullptr};
    ASSERT_TRUE(gpc_add_contour(&poly.p, &empty, 0));
    ASSERT_EQ(poly.p.num_contours, 1);
    EXPECT_EQ(poly.p.contour[0].num_vertices, 0);
    EXPECT_EQ(poly.p.contour[0].vertex, nullptr);
}

TEST(GpcPolygon, MalformedInputIsRefusedAndLeavesThePolygonAlone)
{
    gpc_vertex v[3] = {{0, 0}, {1, 0}, {0, 1}};
    gpc_vertex_list good{3, v};
    gpc_vertex_list negative{-1, v};
    gpc_vertex_list missing{3, nullptr};
    // hole and list live on the stack and only give the cases non-null arrays. The test therefore
    // uses plain gpc_polygon values: the Polygon helper would pass these addresses to
    // gpc_free_polygon.
    int hole = 0;
    gpc_vertex_list list{3, v};

    struct Case
    {
        std::string name;
        gpc_polygon polygon; // before the call
        const gpc_vertex_list* contour;
        bool usePolygon;
    };
    const Case cases[] = {
        {"no polygon", {0, nullptr, nullptr}, &good, false},
        {"no contour", {0, nullptr, nullptr}, nullptr, true},
        {"negative vertex count", {0, nullptr, nullptr}, &negative, true},
        {"vertices missing", {0, nullptr, nullptr}, &missing, true},
        {"negative contour count", {-2, nullptr, nullptr}, &good, true},
        {"contour array missing", {1, &hole, nullptr}, &good, true},
        {"hole array missing", {1, nullptr, &list}, &good, true},
        {"contour count at the limit", {INT_MAX, &hole, &list}, &good, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call works on a copy, so c.polygon still holds the state from before. The arrays are
        // compared by address, which also shows that none was reallocated.
        gpc_polygon p = c.polygon;
        EXPECT_FALSE(gpc_add_contour(c.usePolygon ? &p : nullptr, c.contour, 0));
        EXPECT_EQ(p.num_contours, c.polygon.num_contours);
        EXPECT_EQ(p.hole, c.polygon.hole);
        EXPECT_EQ(p.contour, c.polygon.contour);
    }
}

TEST(GpcPolygon, FreeLeavesAnEmptyPolygonAndMayBeRepeated)
{
    gpc_polygon p{0, nullptr, nullptr};
    Ring r = Rect(0, 0, 2, 2);
    gpc_vertex_list list{int(r.size()), r.data()};
    ASSERT_TRUE(gpc_add_contour(&p, &list, 0));
    ASSERT_TRUE(gpc_add_contour(&p, &list, 1));
    gpc_free_polygon(&p);
    EXPECT_EQ(p.num_contours, 0);
    EXPECT_EQ(p.hole, nullptr);
    EXPECT_EQ(p.contour, nullptr);
    // Releasing twice and releasing null have no result to compare; the test only has to get past
    // these two lines.
    gpc_free_polygon(&p);
    gpc_free_polygon(nullptr);

    // A released polygon can be built again.
    ASSERT_TRUE(gpc_add_contour(&p, &list, 0));
    EXPECT_EQ(p.num_contours, 1);
    gpc_free_polygon(&p);
}
