// Polygon booleans of contour groups, clipping against a boundary and the clipping heap.

#include "geometry/gpcBoundary.h"
#include "geometry/gpcHeap.h"
#include "geometry/vdContourBooleans.h"
#include "geometry/vdContourGroup.h"
#include "platform/fw/fwException.h"
#include "platform/gpc/gpc.h"
#include "tests/geometry/vdTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using vdtest::Polygon;
using vdtest::Polyline;

// Each release() gives up the unique_ptr's claim as the group takes the pointer, so the group,
// built with true, must be what deletes the contours. The vector is taken by value, so callers
// have to std::move it in.
std::unique_ptr<vdContourGroup> Group(std::vector<std::unique_ptr<vdContour>> contours)
{
    auto g = std::make_unique<vdContourGroup>(true);
    for (auto& c : contours)
        g->AddTail(c.release());
    return g;
}

// Corners run anticlockwise as long as x0 < x1 and y0 < y1, which makes the signed area positive.
// The tests rely on this when they expect +400 for an outer square and +2 for one of 1 x 2.
std::unique_ptr<vdContour> Square(double x0, double y0, double x1, double y1)
{
    return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

std::unique_ptr<vdContourGroup> SquareGroup(double x0, double y0, double x1, double y1)
{
    // The vector is filled with push_back because a braced list would have to copy the unique_ptr,
    // which cannot be copied.
    std::vector<std::unique_ptr<vdContour>> v;
    v.push_back(Square(x0, y0, x1, y1));
    return Group(std::move(v));
}

// The filled area: outer contours count positive, holes negative (their orientation gives the sign).
double NetArea(const vdContourGroup& g)
{
    // A 20 x 20 square with a 10 x 10 hole gives 400 + (-100) = 300. GetNext moves pos on by
    // itself, so the loop has no step of its own.
    double a = 0.0;
    for (POSITION pos = g.GetHeadPosition(); pos;)
        a += vdContourGroup::GetNext(pos)->GetSignedArea();
    return a;
}

// Checks the form a boolean result must have whatever its operands were: closed contours with tag
// -1, made of straight spans that start at z = 0. Arcs in the operands would come back as lines
// too.
void ExpectStraightClosed(const vdContourGroup& g)
{
    for (POSITION pos = g.GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        EXPECT_TRUE(c->IsClosed());
        EXPECT_EQ(c->GetTag(), -1);
        for (POSITION sp = c->GetHeadPosition(); sp;) {
            const vdSpan* s = vdContour::GetNext(sp);
            EXPECT_EQ(s->Type(), NormalLine);
            EXPECT_EQ(s->StartPoint3D().z, 0.0);
        }
    }
}

struct BooleanCase
{
    // Shown by SCOPED_TRACE when a row fails, as the checks are shared by all rows.
    const char* name;
    int kind;
    // Expected number of contours in the result, holes included.
    int contours;
    // Expected net area as NetArea computes it, so holes are already taken off.
    double area;
};

// The squares share the 5 x 5 corner from (5,5) to (10,10). Union is 100 + 100 - 25 = 175,
// difference 100 - 25 = 75, and xor 75 + 75 = 150. The two L shapes of the xor meet only at the
// points (10,5) and (5,10), so they stay two contours.
TEST(ContourGroupBoolean, TwoOverlappingSquares)
{
    const BooleanCase cases[] = {
        {"union", vdBooleanUnion, 1, 175.0},
        {"difference", vdBooleanDifference, 1, 75.0},
        {"intersection", vdBooleanIntersection, 1, 25.0},
        {"xor", vdBooleanXor, 2, 150.0},
    };
    auto a = SquareGroup(0, 0, 10, 10);
    auto b = SquareGroup(5, 5, 15, 15);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The result is a raw pointer that the caller owns, hence the unique_ptr around each call.
        // The operands are reused by every row, so the call must leave them unchanged.
        std::unique_ptr<vdContourGroup> r(ContourGroupBoolean(a.get(), b.get(), k.kind, 0.001));
        // ASSERT rather than EXPECT, because the lines below dereference the result.
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->OwnsContours());
        EXPECT_EQ(r->Count(), k.contours);
        EXPECT_NEAR(NetArea(*r), k.area, 1e-9);
        ExpectStraightClosed(*r);
    }
    // The difference is the L of six corners.
    std::unique_ptr<vdContourGroup> l(ContourGroupBoolean(a.get(), b.get(), vdBooleanDifference, 0.001));
    ASSERT_TRUE(l);
    // The corners are (0,0), (10,0), (10,5), (5,5), (5,10) and (0,10), one span for each. A
    // leftover collinear vertex would raise the count.
    EXPECT_EQ(l->GetHead()->Count(), 6);
    // Cutting away the corner leaves the extent in x as it was, since the bottom side still runs
    // from 0 to 10.
    const geBox2 box = l->BoundingBox2D();
    EXPECT_DOUBLE_EQ(box.MinX(), 0.0);
    EXPECT_DOUBLE_EQ(box.MaxX(), 10.0);
}

TEST(ContourGroupBoolean, EvenOddOperandsAndHoles)
{
    // Two overlapping squares in one operand leave their overlap outside; a square inside another is a hole
    // whatever its direction.
    std::vector<std::unique_ptr<vdContour>> v;
    v.push_back(Square(0, 0, 10, 10));
    v.push_back(Square(5, 0, 15, 10));
    // Even-odd filling leaves two strips of 5 x 10, so the area is 100. Filling by union would
    // give 150.
    auto pair = Group(std::move(v));
    std::vector<std::unique_ptr<vdContour>> w;
    w.push_back(Square(0, 0, 20, 20));
    w.push_back(Square(5, 5, 15, 15)); // anticlockwise like the outer one
    auto ring = Group(std::move(w));
    // Covers both operands entirely, so intersecting with it returns an operand's own region as
    // the fill rule sees it, and xor returns the rest of the 200 x 200 square.
    auto all = SquareGroup(-100, -100, 100, 100);

    const struct
    {
        const char* name;
        const vdContourGroup* a;
        int kind;
        double area;
    } cases[] = {
        {"pair", pair.get(), vdBooleanIntersection, 100.0},
        {"ring", ring.get(), vdBooleanIntersection, 300.0},
        {"complement of ring", ring.get(), vdBooleanXor, 40000.0 - 300.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<vdContourGroup> r(ContourGroupBoolean(k.a, all.get(), k.kind, 0.001));
        ASSERT_TRUE(r);
        EXPECT_NEAR(NetArea(*r), k.area, 1e-9);
    }
    // The ring comes back as an anticlockwise outer contour and a clockwise hole.
    std::unique_ptr<vdContourGroup> r(ContourGroupBoolean(ring.get(), all.get(), vdBooleanIntersection, 0.001));
    ASSERT_TRUE(r);
    // The count is asserted first because head and tail are then read as two different contours.
    // The test also fixes their order: outer contour first, hole last.
    ASSERT_EQ(r->Count(), 2);
    EXPECT_NEAR(r->GetHead()->GetSignedArea(), 400.0, 1e-9);
    // The inner square went in anticlockwise with area +100 and comes out as -100: the direction
    // in a result tells holes from outer contours, not the direction in the operand.
    EXPECT_NEAR(r->GetTail()->GetSignedArea(), -100.0, 1e-9);
}

// Null stands both for arguments that are refused and for valid operands whose result has no area,
// so a caller cannot tell the two apart from the return value.
TEST(ContourGroupBoolean, RefusedInputsGiveNull)
{
    auto a = SquareGroup(0, 0, 10, 10);
    auto b = SquareGroup(5, 5, 15, 15);
    auto far = SquareGroup(50, 50, 60, 60);
    // A group with no contours at all is refused even for a union. That differs from a group
    // holding only open contours, which the end of this test passes to a union and gets the other
    // operand back.
    vdContourGroup empty(true);
    std::vector<std::unique_ptr<vdContour>> v;
    // Two points make a single open line, which encloses nothing.
    v.push_back(Polyline({{0, 0}, {20, 20}}));
    auto openOnly = Group(std::move(v));
    // Where the kind is written as 0 it is the union, the operation that would have something to
    // return if only one operand were usable. A null there shows that the argument itself is
    // refused.
    const struct
    {
        const char* name;
        const vdContourGroup* a;
        const vdContourGroup* b;
        int kind;
        double tol;
    } cases[] = {
        {"null a", nullptr, b.get(), 0, 0.001},
        {"null b", a.get(), nullptr, 0, 0.001},
        {"empty a", &empty, b.get(), 0, 0.001},
        {"empty b", a.get(), &empty, 0, 0.001},
        {"zero tolerance", a.get(), b.get(), 0, 0.0},
        {"negative tolerance", a.get(), b.get(), 0, -1.0},
        {"kind 4", a.get(), b.get(), 4, 0.001},
        {"kind -1", a.get(), b.get(), -1, 0.001},
        {"disjoint intersection", a.get(), far.get(), vdBooleanIntersection, 0.001},
        {"open only intersection", a.get(), openOnly.get(), vdBooleanIntersection, 0.001},
        {"b covers a", a.get(), SquareGroup(-1, -1, 11, 11).release(), vdBooleanDifference, 0.001},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<vdContourGroup> r(ContourGroupBoolean(k.a, k.b, k.kind, k.tol));
        EXPECT_FALSE(r);
    }
    // The row "b covers a" released its group from the unique_ptr, so the table holds the only
    // pointer to it. Index 10 is that row's position and has to follow if rows are added or moved
    // before it.
    delete cases[10].b;
    // A group of open contours only counts as empty: the union is the other operand.
    std::unique_ptr<vdContourGroup> u(ContourGroupBoolean(a.get(), openOnly.get(), vdBooleanUnion, 0.001));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->Count(), 1);
    EXPECT_NEAR(NetArea(*u), 100.0, 1e-9);
}

// Every result vertex that lies on a source polygon vertex carries its exact coordinates, so that the source
// spans (arcs among them) can be found again from the result.
TEST(ContourGroupBoolean, ResultVerticesAreSourceVerticesBitForBit)
{
    // The same tolerance is used to build the contours, to collect the source points and to run
    // the booleans. Another value in one of these places could split the circle into other points,
    // and the comparison would lose its basis.
    const double tol = 0.01;
    std::vector<std::unique_ptr<vdContour>> v;
    v.push_back(std::unique_ptr<vdContour>(vdContour::CreateCircle(0.1, 0.3, 7.3, tol, 0.0)));
    // Values such as 1/3, 12.1 and 0.7 have no exact binary form, so a round trip through scaling
    // or shifting would be likely to change their last bits and show up below.
    v.push_back(Polygon({{1.0 / 3.0, -9.7}, {12.1, -9.7}, {12.1, 0.7}, {1.0 / 3.0, 0.7}}, tol));
    // Checked before the contour is handed to a group, as CreateCircle returns a raw pointer that
    // could be null.
    ASSERT_TRUE(v[0]);
    auto circle = Group({});
    circle->AddTail(v[0].release());
    auto box = Group({});
    box->AddTail(v[1].release());

    // Holds the polygon points of both operands, with the arc of the circle already broken into
    // its chord points.
    std::vector<gePoint2> source;
    for (const vdContourGroup* g : {circle.get(), box.get()}) {
        std::vector<gePoint2> pts;
        // The returned count says how many entries of pts are valid, so the copy below goes by n
        // and not by the vector's size.
        const int n = g->GetHead()->GetPolygonPoints(pts, tol);
        source.insert(source.end(), pts.begin(), pts.begin() + n);
    }
    // Runs through union, difference, intersection and xor, whose values are 0 to 3.
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        std::unique_ptr<vdContourGroup> r(ContourGroupBoolean(circle.get(), box.get(), kind, tol));
        ASSERT_TRUE(r);
        int matched = 0;
        for (POSITION pos = r->GetHeadPosition(); pos;) {
            const vdContour* c = vdContourGroup::GetNext(pos);
            for (POSITION sp = c->GetHeadPosition(); sp;) {
                const gePoint2 p = vdContour::GetNext(sp)->StartPoint2D();
                for (const gePoint2& q : source) {
                    // The squared limit 1e-14 is a distance of 1e-7, far below the tolerance of
                    // 0.01. It only picks out the pairs meant to be the same vertex; the two
                    // checks after it then demand exact equality. New vertices where two sides
                    // cross normally match no source point and are passed over.
                    if (DistBetweenPointsSq(p, q) < 1e-14) {
                        EXPECT_EQ(p.x, q.x);
                        EXPECT_EQ(p.y, q.y);
                        ++matched;
                    }
                }
            }
        }
        // Guards against an empty pass: if the result vertices had all moved by more than 1e-7, no
        // pair would be compared and the checks above would never run.
        EXPECT_GT(matched, 3);
    }
}

// The polygon of a group is what the contours' own polygons give, contour by contour, added one at a time:
// arcs, Beziers and lines, the closing point dropped, open contours left out, the same doubles.
TEST(ContourGroupConversion, ToPolygonIsEachClosedContoursPolygon)
{
    // Builds six closed contours of different size and place, so that a mix-up of contours or of
    // their order shows in the vertices.
    std::vector<std::unique_ptr<vdContour>> v;
    for (int k = 0; k < 6; ++k) {
        auto c = std::make_unique<vdContour>(-1, 0.001);
        const double x = 3.7 * k, r = 1.0 + 0.3 * k;
        c->AppendPoint(gePoint2(x + r, 0.1 * k));
        c->ArcTo(gePoint2(x - r, 0.1 * k), 0.7);
        // Every second contour gets a Bezier between the arc and the closing line, so both kinds
        // of curve go through the conversion.
        if (k % 2)
            c->BezierTo(gePoint3(x + 0.5 * r, -r, 0.0), gePoint2(x - r, -2 * r), gePoint2(x, -1.5 * r));
        // Repeats the expressions of the starting point exactly, so the end meets the start in the
        // same doubles and the contour counts as closed.
        c->LineTo(gePoint2(x + r, 0.1 * k));
        ASSERT_TRUE(c->IsClosed());
        v.push_back(std::move(c));
        // The open line sits in the middle of the group, after the third closed contour. Leaving
        // it out must not disturb the contours that follow.
        if (k == 2)
            v.push_back(Polyline({{0, 0}, {5, 5}}));
    }
    auto g = Group(std::move(v));
    // Two tolerances give two different divisions of the curves, which shows that the tolerance
    // passed to the conversion is the one used, not the 0.001 stored in the contours.
    for (const double tol : {0.1, 0.001}) {
        // Starts as a valid polygon of no contours, the state gpc_add_contour needs to grow it
        // from.
        gpc_polygon want{0, nullptr, nullptr};
        std::vector<gePoint2> points;
        for (POSITION pos = g->GetHeadPosition(); pos;) {
            const vdContour* c = vdContourGroup::GetNext(pos);
            if (!c->IsClosed())
                continue;
            // The points vector is reused from contour to contour, so n, and not its size, limits
            // what is read.
            int n = c->GetPolygonPoints(points, tol);
            // A closing point that repeats the first is dropped, because a gpc contour closes
            // implicitly. The comparison is exact, and n > 1 keeps a lone point from being
            // compared with itself and removed.
            if (n > 1 && points[0].x == points[size_t(n) - 1].x && points[0].y == points[size_t(n) - 1].y)
                --n;
            std::vector<gpc_vertex> vertices;
            for (int i = 0; i < n; ++i)
                vertices.push_back({points[size_t(i)].x, points[size_t(i)].y});
            // Only borrows the vertices. gpc_add_contour copies them into the polygon, so both may
            // go out of scope at the end of each turn.
            const gpc_vertex_list list{n, vertices.data()};
            ASSERT_TRUE(gpc_add_contour(&want, &list, 0));
        }
        gpc_polygon* got = vdContourGroupToGpcPolygon(g.get(), tol);
        ASSERT_TRUE(got);
        ASSERT_EQ(got->num_contours, want.num_contours);
        // Seven contours went in and one of them is open. The comparison with want alone would not
        // notice if both sides lost a contour.
        ASSERT_EQ(got->num_contours, 6);
        for (int c = 0; c < want.num_contours; ++c) {
            EXPECT_EQ(got->hole[c], 0);
            ASSERT_EQ(got->contour[c].num_vertices, want.contour[c].num_vertices) << "contour " << c;
            // A contour with its arc reduced to one chord would have only a few vertices, so this
            // shows that the curves really were divided, even at the coarse tolerance of 0.1.
            EXPECT_GT(want.contour[c].num_vertices, 8);
            // Compares bytes, which is stricter than ==: 0.0 and -0.0 would count as different.
            EXPECT_EQ(std::memcmp(got->contour[c].vertex, want.contour[c].vertex,
                                  size_t(want.contour[c].num_vertices) * sizeof(gpc_vertex)),
                      0)
                << "contour " << c;
        }
        // The two polygons are released differently: got was allocated whole by the conversion,
        // while want is a local struct of which only the arrays inside belong to gpc.
        vdFreeGpcPolygon(got);
        gpc_free_polygon(&want);
    }
}

TEST(ContourGroupConversion, ToPolygonAndBack)
{
    std::vector<std::unique_ptr<vdContour>> v;
    v.push_back(Square(0, 0, 1, 1));
    // Placed between the two squares, so contour 1 of the polygon must be the third contour of the
    // group.
    v.push_back(Polyline({{0, 0}, {5, 5}}));
    v.push_back(Square(2, 2, 3, 4));
    auto g = Group(std::move(v));
    gpc_polygon* p = vdContourGroupToGpcPolygon(g.get(), 0.001);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->num_contours, 2); // the open contour is left out
    EXPECT_EQ(p->hole[0], 0);
    EXPECT_EQ(p->hole[1], 0);
    EXPECT_EQ(p->contour[0].num_vertices, 4);
    // Vertex 2 of the second square is its corner (3, 4), which shows that the vertices keep their
    // order and start.
    EXPECT_EQ(p->contour[1].vertex[2].y, 4.0);
    // 0.5 differs from the 0.001 used on the way out, so the check below can tell that the new
    // contours take the tolerance given here. The polygon is freed before the group is looked at,
    // so the group must hold its own copy of the points.
    std::unique_ptr<vdContourGroup> back(vdContourGroupFromGpcPolygon(p, 0.5));
    vdFreeGpcPolygon(p);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(back->GetTail()->Count(), 4);
    EXPECT_EQ(back->GetTail()->GetTolerance(), 0.5);
    EXPECT_NEAR(back->GetTail()->GetSignedArea(), 2.0, 1e-12);

    // From here on the inputs with nothing to convert: null, a group without contours and a
    // polygon without contours give null in both directions, not an empty object.
    EXPECT_EQ(vdContourGroupToGpcPolygon(nullptr, 0.001), nullptr);
    vdContourGroup empty(true);
    EXPECT_EQ(vdContourGroupToGpcPolygon(&empty, 0.001), nullptr);
    EXPECT_EQ(vdContourGroupFromGpcPolygon(nullptr, 0.001), nullptr);
    gpc_polygon none{0, nullptr, nullptr};
    EXPECT_EQ(vdContourGroupFromGpcPolygon(&none, 0.001), nullptr);
    // Empty contours are dropped.
    gpc_vertex tri[3] = {{0, 0}, {1, 0}, {0, 1}};
    // The first list has no vertices and a null pointer, so it must be skipped by its count
    // without reading the pointer.
    gpc_vertex_list lists[2] = {{0, nullptr}, {3, tri}};
    int holes[2] = {0, 1};
    // Points at arrays on the stack, so it must not be passed to either of the freeing functions.
    gpc_polygon some{2, holes, lists};
    std::unique_ptr<vdContourGroup> one(vdContourGroupFromGpcPolygon(&some, 0.001));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->Count(), 1);
    EXPECT_NEAR(one->GetHead()->GetSignedArea(), 0.5, 1e-12); // vertex order kept, hole flag not used
}

// The one-pass build of a closed polygon against AppendLine from each point to the next, span by span in
// bits: the cases where the pass applies, and those where it must give way to the lines one by one (neighbours
// within 1e-10, a first or point span, coordinates whose mid point overflows, a tolerance too small to join,
// points that are not finite).
TEST(ContourGroupConversion, ClosedPolygonInOnePassIsLineByLine)
{
    // The largest finite double. A side from -big to big has a length of twice that, which no
    // longer fits and becomes infinite.
    const double big = 0x1.fffffffffffffp1023;
    // The smallest positive double, a subnormal.
    const double tiny = std::nextafter(0.0, 1.0);
    struct Case
    {
        const char* name;
        std::vector<gePoint2> points;
        // Given to both contours when they are built; the polygon call itself takes no tolerance.
        double tolerance;
        int type;
        bool startWithPoint; // the contour holds a point span already
    };
    const std::vector<Case> cases = {
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, 0.01, NormalLine, false},
        {"another line type", {{0, 0}, {1, 0}, {0, 1}}, 0.01, 77, false},
        {"two points", {{0, 0}, {3, 4}}, 0.01, NormalLine, false},
        {"one point", {{2, 2}}, 0.01, NormalLine, false},
        {"no points", {}, 0.01, NormalLine, false},
        {"neighbours 1e-11 apart", {{0, 0}, {1, 0}, {1, 1e-11}, {0, 1}}, 0.01, NormalLine, false},
        {"last point on the first", {{0, 0}, {1, 0}, {0, 1}, {0, 1e-12}}, 0.01, NormalLine, false},
        {"every point the same", {{5, 5}, {5, 5}, {5, 5}}, 0.01, NormalLine, false},
        {"neighbours 2e-10 apart", {{0, 0}, {2e-10, 0}, {0, 2e-10}}, 0.01, NormalLine, false},
        {"subnormal coordinates", {{tiny, 0}, {1, tiny}, {0, 1}}, 0.01, NormalLine, false},
        {"large coordinates", {{-1e300, -1e300}, {1e300, -1e300}, {0, 1e300}}, 0.01, NormalLine, false},
        {"mid point overflows", {{-big, 0}, {big, 0}, {0, big}}, 0.01, NormalLine, false},
        {"tolerance too small", {{0, 0}, {1, 0}, {0, 1}}, 1e-200, NormalLine, false},
        {"tolerance zero", {{0, 0}, {1, 0}, {0, 1}}, 0.0, NormalLine, false},
        {"not a number", {{0, 0}, {std::nan(""), 0}, {0, 1}}, 0.01, NormalLine, false},
        {"infinite", {{0, 0}, {HUGE_VAL, 0}, {0, 1}}, 0.01, NormalLine, false},
        {"after a point span", {{0, 0}, {1, 0}, {0, 1}}, 0.01, NormalLine, true},
        {"after a point span elsewhere", {{0, 0}, {1, 0}, {0, 1}}, 0.01, NormalLine, true},
    };
    // Each row builds the same polygon twice, once as the reference line by line and once through
    // AppendClosedPolygon, and compares the outcome.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vdContour byLines(-1, c.tolerance);
        vdContour inOnePass(-1, c.tolerance);
        if (c.startWithPoint) {
            // The row's name decides where the point span lies: on the polygon's first point (0,0)
            // or away from it at (9,9). Renaming the first of these rows without changing this
            // line would turn it into the second.
            const gePoint3 at = std::strcmp(c.name, "after a point span") == 0 ? gePoint3(0, 0, 0) : gePoint3(9, 9, 0);
            byLines.AppendPoint(at);
            inOnePass.AppendPoint(at);
        }
        bool linesDone = true;
        // The remainder wraps the last point back to the first, which adds the closing side: for
        // three points the lines are 0-1, 1-2 and 2-0. With one point the line runs from the point
        // to itself, and with none the loop does nothing and linesDone stays true. The first
        // refused line ends the build.
        for (size_t k = 0; k < c.points.size() && linesDone; ++k)
            linesDone = byLines.AppendLine(c.points[k], c.points[(k + 1) % c.points.size()], c.type);
        const bool passDone = inOnePass.AppendClosedPolygon(c.points.data(), c.points.size(), c.type);
        EXPECT_EQ(passDone, linesDone);
        if (!linesDone)
            continue; // a failed build leaves what it had built so far: not part of the contract
        // The change counter must move as far as it does with single lines, so that code watching
        // it sees no difference between the two ways of building.
        EXPECT_EQ(inOnePass.GetChangeCount(), byLines.GetChangeCount());
        ASSERT_EQ(inOnePass.Count(), byLines.Count());
        // Walks both lists in step. Their counts were asserted equal just before, so neither ends
        // early.
        for (POSITION a = byLines.GetHeadPosition(), b = inOnePass.GetHeadPosition(); a && b;) {
            const vdSpan* x = vdContour::GetNext(a);
            const vdSpan* y = vdContour::GetNext(b);
            EXPECT_EQ(y->Type(), x->Type());
            // Ordered as start, start, end, end, with the reference first in each pair, so the two
            // memcmp calls compare entries 0 with 1 and 2 with 3.
            const gePoint3 points[4] = {x->StartPoint3D(), y->StartPoint3D(), x->EndPoint3D(), y->EndPoint3D()};
            EXPECT_EQ(std::memcmp(&points[0], &points[1], sizeof(gePoint3)), 0);
            EXPECT_EQ(std::memcmp(&points[2], &points[3], sizeof(gePoint3)), 0);
        }
    }
}

// --- clipping against a boundary ---------------------------------------------------------------------------

struct LinePiece
{
    // The unit depends on the test: x coordinates in ClipLineAcrossSquare, parameters from 0 to 1
    // along the line in the parity test. x0 is the lower end in both.
    double x0, x1;
};

TEST(gpcBoundary, ClipLineAcrossSquare)
{
    // The heap must exist before the boundary is built, since without one the boundary gets no
    // polygon. Being declared first, it is also destroyed last. The last two arguments set the
    // pool: blocks of 40 bytes, 1000 to a chunk.
    gpcHeap heap(1000000, 0, 40, 1000);
    auto square = SquareGroup(0, 0, 10, 10);
    gpcBoundary boundary(square.get(), 0.001);
    ASSERT_TRUE(boundary.HasPolygon());
    const struct
    {
        const char* name;
        int kind;
        std::vector<LinePiece> pieces;
    } cases[] = {
        {"inside", vdBooleanIntersection, {{0.0, 10.0}}},
        {"outside", vdBooleanDifference, {{-5.0, 0.0}, {10.0, 15.0}}},
    };
    // The line runs at y = 5 from x = -5 to 15. The square keeps 0 to 10 of it, and the difference
    // leaves a piece of length 5 on either side.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<vdContourGroup> r(boundary.ClipLine(gePoint2(-5, 5), gePoint2(15, 5), k.kind));
        ASSERT_TRUE(r);
        std::vector<LinePiece> got;
        for (POSITION pos = r->GetHeadPosition(); pos;) {
            const vdContour* c = vdContourGroup::GetNext(pos);
            // Each piece comes back as a contour of its own with a single span.
            ASSERT_EQ(c->Count(), 1);
            EXPECT_EQ(c->GetTag(), -1);
            EXPECT_NEAR(c->StartPoint2D().y, 5.0, 1e-12);
            EXPECT_NEAR(c->EndPoint2D().y, 5.0, 1e-12);
            got.push_back({c->StartPoint2D().x, c->EndPoint2D().x});
        }
        // Sorted by the left end, so the test does not depend on the order in which the pieces are
        // returned.
        std::sort(got.begin(), got.end(), [](const LinePiece& a, const LinePiece& b) { return a.x0 < b.x0; });
        ASSERT_EQ(got.size(), k.pieces.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x0, k.pieces[i].x0, 1e-9);
            EXPECT_NEAR(got[i].x1, k.pieces[i].x1, 1e-9);
        }
    }
    // Nothing to clip.
    EXPECT_FALSE(std::unique_ptr<vdContourGroup>(boundary.ClipLine(gePoint2(20, 20), gePoint2(30, 20), 2)));
    // A line of length 0.0005, shorter than the boundary's tolerance of 0.001, gives nothing
    // although it lies inside the square.
    EXPECT_FALSE(std::unique_ptr<vdContourGroup>(boundary.ClipLine(gePoint2(1, 1), gePoint2(1.0005, 1), 2)));
    // An end point marked invalid makes the clip return null instead of a piece with unusable
    // coordinates.
    gePoint2 unset;
    unset.SetInvalid();
    EXPECT_FALSE(std::unique_ptr<vdContourGroup>(boundary.ClipLine(unset, gePoint2(1, 1), 2)));
    // The same line as in the table above, so only the unknown kind 7 can be the cause of the
    // null.
    EXPECT_FALSE(std::unique_ptr<vdContourGroup>(boundary.ClipLine(gePoint2(-5, 5), gePoint2(15, 5), 7)));
}

// A boundary of many contours: a frame around a 10 x 10 grid of square holes, an island in every second hole
// and a square far off. The pieces of lines across it are checked against the parity rule worked out from the
// squares themselves (every crossing of a square's side flips inside and outside), so that a line sees the same
// boundary whichever contours near it take part in its clip.
struct SquareBox
{
    double x0, y0, x1, y1;
    // Strict comparisons: a point on a side is not held. ParityPieces asks only about points
    // midway between two crossings, so the sides themselves seldom matter.
    bool Holds(double x, double y) const { return x > x0 && x < x1 && y > y0 && y < y1; }
};

// Gives 2 + 100 + 50 = 152 boxes. They nest without crossing each other, so the parity is 1 in the
// frame, 2 in a hole and 3 on an island.
std::vector<SquareBox> FrameWithHoles()
{
    std::vector<SquareBox> boxes{{-50, -50, 150, 150}, {200, 0, 210, 10}};
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            // Cells are 10 wide and a hole fills 1 to 8 of its cell, which leaves bars 3 wide
            // between holes. The island covers 3 to 6 of the same cell and so lies clear of the
            // hole's sides.
            boxes.push_back({10.0 * i + 1, 10.0 * j + 1, 10.0 * i + 8, 10.0 * j + 8});
            if ((i + j) % 2 == 0)
                boxes.push_back({10.0 * i + 3, 10.0 * j + 3, 10.0 * i + 6, 10.0 * j + 6});
        }
    return boxes;
}

// The parameter ranges of p1 p2 inside an odd number of the boxes.
std::vector<LinePiece> ParityPieces(const std::vector<SquareBox>& boxes, gePoint2 p1, gePoint2 p2)
{
    // Collects every parameter where inside and outside may change. The ends 0 and 1 are put in so
    // that the intervals cover the whole line.
    std::vector<double> ts{0.0, 1.0};
    // A line along an axis has dx or dy equal to 0. The tests on these below skip the sides
    // parallel to it, which would otherwise cause a division by zero.
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    for (const SquareBox& b : boxes) {
        for (double x : {b.x0, b.x1})
            if (dx != 0.0) {
                const double t = (x - p1.x) / dx;
                const double y = p1.y + t * dy;
                // The side's end points are included, so a crossing exactly at a corner is found
                // from both sides. The doubled value only makes an interval of no length, which is
                // dropped further down.
                if (t > 0.0 && t < 1.0 && y >= b.y0 && y <= b.y1)
                    ts.push_back(t);
            }
        for (double y : {b.y0, b.y1})
            if (dy != 0.0) {
                const double t = (y - p1.y) / dy;
                const double x = p1.x + t * dx;
                if (t > 0.0 && t < 1.0 && x >= b.x0 && x <= b.x1)
                    ts.push_back(t);
            }
    }
    std::sort(ts.begin(), ts.end());
    std::vector<LinePiece> pieces;
    for (size_t i = 0; i + 1 < ts.size(); ++i) {
        // No side is crossed between two neighbouring values, so the middle stands for the whole
        // interval. On the line y = 4.5 the inside pieces begin with x = -50 to 1, then 3 to 6 on
        // the first island, then 8 to 11 on the bar.
        const double m = (ts[i] + ts[i + 1]) / 2.0;
        int count = 0;
        for (const SquareBox& b : boxes)
            count += b.Holds(p1.x + m * dx, p1.y + m * dy) ? 1 : 0;
        // An even count is outside. Intervals shorter than 1e-12 are rounding or doubled corners,
        // not pieces.
        if (count % 2 == 0 || ts[i + 1] - ts[i] < 1e-12)
            continue;
        // Joins an interval to the piece before it when they meet, as the clip would return one
        // unbroken piece there.
        if (!pieces.empty() && std::fabs(pieces.back().x1 - ts[i]) < 1e-12)
            pieces.back().x1 = ts[i + 1];
        else
            pieces.push_back({ts[i], ts[i + 1]});
    }
    return pieces;
}

std::vector<LinePiece> Complement(const std::vector<LinePiece>& inside)
{
    std::vector<LinePiece> outside;
    double t = 0.0;
    for (const LinePiece& p : inside) {
        // Leaves out the empty gap when a piece starts where the last one ended, or at 0 when the
        // line begins inside.
        if (p.x0 > t)
            outside.push_back({t, p.x0});
        t = p.x1;
    }
    if (t < 1.0)
        outside.push_back({t, 1.0});
    return outside;
}

TEST(gpcBoundary, ClipLineOverManyContoursFollowsTheParityRule)
{
    gpcHeap heap(1000000, 0, 40, 1000);
    const std::vector<SquareBox> boxes = FrameWithHoles();
    std::vector<std::unique_ptr<vdContour>> squares;
    for (const SquareBox& b : boxes)
        squares.push_back(Square(b.x0, b.y0, b.x1, b.y1));
    auto group = Group(std::move(squares));
    gpcBoundary boundary(group.get(), 0.001);
    ASSERT_TRUE(boundary.HasPolygon());
    // Lines along the rows and columns of holes, a short one inside one hole, lines at angles, one through the far
    // square only and one that misses everything; none passes within the strip's half width of a corner. Oblique
    // pieces end where the strip's long side leaves a square, up to w / tan(angle) from the centre line's crossing.
    const struct
    {
        gePoint2 p1, p2;
        // Allowed error of a piece's ends, as a distance and not as a parameter. It is 0.02 for
        // the oblique lines that cross squares and 1e-9 for the rest.
        double tolerance;
    } lines[] = {
        {{-60, 4.5}, {160, 4.5}, 1e-9}, {{-60, 12}, {160, 12}, 1e-9},   {{44.5, -60}, {44.5, 160}, 1e-9},
        {{3.5, 2}, {3.5, 7}, 1e-9},     {{10.5, 4.5}, {17, 4.5}, 1e-9}, {{-60, -37}, {160, 151}, 0.02},
        {{-40, 140}, {140, -41}, 0.02}, {{2, 2.2}, {97, 98.3}, 0.02},   {{190, 5}, {220, 5}, 1e-9},
        {{300, 300}, {310, 301}, 1e-9}, {{-49, 149}, {149, 149}, 1e-9},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(testing::Message() << line.p1.x << "," << line.p1.y << " " << line.p2.x << "," << line.p2.y);
        const std::vector<LinePiece> inside = ParityPieces(boxes, line.p1, line.p2);
        for (int kind : {vdBooleanIntersection, vdBooleanDifference}) {
            SCOPED_TRACE(kind);
            const std::vector<LinePiece> want = kind == vdBooleanIntersection ? inside : Complement(inside);
            // Null when nothing is left, for instance the intersection with the line at (300,300).
            // The loop below then does not start and got stays empty, which must match an empty
            // want.
            std::unique_ptr<vdContourGroup> r(boundary.ClipLine(line.p1, line.p2, kind));
            std::vector<LinePiece> got;
            const double length = std::hypot(line.p2.x - line.p1.x, line.p2.y - line.p1.y);
            for (POSITION pos = r ? r->GetHeadPosition() : nullptr; pos;) {
                const vdContour* c = vdContourGroup::GetNext(pos);
                // Turns a point on the line back into its parameter by its distance from p1. It
                // carries no sign, which is enough because the pieces lie between p1 and p2.
                auto along = [&](const gePoint2& p) { return std::hypot(p.x - line.p1.x, p.y - line.p1.y) / length; };
                double a = along(c->StartPoint2D()), b = along(c->EndPoint2D());
                // A piece may run against the direction of the line, so its ends are put in order
                // before the comparison.
                got.push_back({std::min(a, b), std::max(a, b)});
            }
            std::sort(got.begin(), got.end(), [](const LinePiece& a, const LinePiece& b) { return a.x0 < b.x0; });
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); ++i) {
                // Multiplied by the length to compare distances. A bare parameter would make the
                // same tolerance looser for long lines than for short ones.
                EXPECT_NEAR(got[i].x0 * length, want[i].x0 * length, line.tolerance) << i;
                EXPECT_NEAR(got[i].x1 * length, want[i].x1 * length, line.tolerance) << i;
            }
        }
    }
}

TEST(gpcBoundary, ClipContoursAndGroups)
{
    gpcHeap heap(1000000, 0, 40, 1000);
    auto square = SquareGroup(0, 0, 10, 10);
    gpcBoundary boundary(square.get(), 0.001);
    auto piece = Square(5, 5, 15, 15);
    const struct
    {
        // Written as plain numbers: 0 union, 1 difference, 2 intersection, 3 xor, with the areas
        // known from TwoOverlappingSquares.
        int kind;
        double area;
    } cases[] = {{0, 175.0}, {1, 75.0}, {2, 25.0}, {3, 150.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.kind);
        std::unique_ptr<vdContourGroup> r(boundary.ClipContour(piece.get(), k.kind));
        ASSERT_TRUE(r);
        EXPECT_NEAR(NetArea(*r), k.area, 1e-9);
    }
    // A group of two pieces, one of them crossing the boundary.
    std::vector<std::unique_ptr<vdContour>> two;
    two.push_back(Square(1, 1, 3, 3));
    two.push_back(Square(8, 8, 12, 12));
    auto pieces = Group(std::move(two));
    // The small square lies wholly inside and keeps its 2 x 2; of the other one the part from
    // (8,8) to (10,10) remains, also 2 x 2.
    std::unique_ptr<vdContourGroup> inside(boundary.Clip(pieces.get(), vdBooleanIntersection));
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->Count(), 2);
    EXPECT_NEAR(NetArea(*inside), 4.0 + 4.0, 1e-9);
    // Shows which operand is subtracted: the pieces lose what the boundary covers, 16 - 4 = 12.
    // The other way round would give 100 - 8 = 92. The single contour above cannot tell, as 75
    // comes out both ways.
    std::unique_ptr<vdContourGroup> outside(boundary.Clip(pieces.get(), vdBooleanDifference));
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->Count(), 1);
    EXPECT_NEAR(NetArea(*outside), 12.0, 1e-9);
    // The contour stays the caller's.
    EXPECT_EQ(piece->Count(), 4);
    auto open = Polyline({{1, 1}, {2, 2}});
    EXPECT_FALSE(std::unique_ptr<vdContourGroup>(boundary.ClipContour(open.get(), 2)));
    EXPECT_FALSE(std::unique_ptr<vdContourGroup>(boundary.ClipContour(nullptr, 2)));
    EXPECT_FALSE(std::unique_ptr<vdContourGroup>(boundary.Clip(nullptr, 2)));
    vdContourGroup empty(true);
    EXPECT_FALSE(std::unique_ptr<vdContourGroup>(boundary.Clip(&empty, 2)));
    std::vector<std::unique_ptr<vdContour>> v;
    v.push_back(Polyline({{1, 1}, {2, 2}}));
    auto openOnly = Group(std::move(v));
    EXPECT_FALSE(std::unique_ptr<vdContourGroup>(boundary.Clip(openOnly.get(), 2)));

    // A boundary without closed contours, with a bad tolerance or without a group has no polygon.
    EXPECT_FALSE(gpcBoundary(openOnly.get(), 0.001).HasPolygon());
    // The heap is still alive here, so the missing polygon comes from the input and not from the
    // lack of a heap.
    EXPECT_FALSE(gpcBoundary(square.get(), 0.0).HasPolygon());
    EXPECT_FALSE(gpcBoundary(&empty, 0.001).HasPolygon());
    EXPECT_FALSE(gpcBoundary(nullptr, 0.001).HasPolygon());
}

TEST(gpcBoundary, WithoutHeapClipsNothing)
{
    // Holds only if the tests before this one have destroyed their heaps, as the current heap is
    // shared by the whole program.
    ASSERT_EQ(gpcHeap::Current(), nullptr);
    auto square = SquareGroup(0, 0, 10, 10);
    gpcBoundary boundary(square.get(), 0.001);
    // Building the boundary must not throw here, although gpcHeap::Malloc does so without a heap.
    // The failure shows only as a missing polygon, and every clip then returns null.
    EXPECT_FALSE(boundary.HasPolygon());
    auto piece = Square(5, 5, 15, 15);
    EXPECT_FALSE(std::unique_ptr<vdContourGroup>(boundary.ClipContour(piece.get(), 2)));
    EXPECT_FALSE(std::unique_ptr<vdContourGroup>(boundary.Clip(square.get(), 2)));
    EXPECT_FALSE(std::unique_ptr<vdContourGroup>(boundary.ClipLine(gePoint2(-5, 5), gePoint2(15, 5), 2)));
}

TEST(gpcBoundary, SurvivesNestedHeapsAndOutlivesItsHeap)
{
    auto square = SquareGroup(0, 0, 10, 10);
    auto piece = Square(5, 5, 15, 15);
    // Held by pointer, as is the boundary, so that the end of the test can destroy the heap first.
    // Local objects would go in the reverse order.
    auto outer = std::make_unique<gpcHeap>(1000000, 0, 40, 1000);
    auto boundary = std::make_unique<gpcBoundary>(square.get(), 0.001);
    {
        // Work with its own heap in between (as raster clearing does).
        gpcHeap inner(1000000, 0, 40, 1000);
        // Declared after the inner heap and so destroyed before it, while the outer heap and its
        // boundary wait untouched.
        gpcBoundary other(square.get(), 0.001);
        EXPECT_TRUE(other.HasPolygon());
    }
    EXPECT_EQ(gpcHeap::Current(), outer.get());
    // Clips with the first boundary after the inner heap has gone. Its polygon must not depend on
    // anything the inner heap held.
    std::unique_ptr<vdContourGroup> r(boundary->ClipContour(piece.get(), 2));
    ASSERT_TRUE(r);
    EXPECT_NEAR(NetArea(*r), 25.0, 1e-9);
    // Destroyed after its heap: the polygon is still released (the sanitizer's leak check sees it).
    outer.reset();
    boundary.reset();
}

// --- the heap -----------------------------------------------------------------------------------------------

std::string ThrownText(void (*f)())
{
    // An empty string means that f threw nothing, so comparing with an expected text also fails in
    // that case. Exceptions of other types pass through. As f is a plain function pointer, only
    // lambdas without captures can be passed.
    try {
        f();
    } catch (const fwTextException& e) {
        return e.what();
    }
    return std::string();
}

TEST(gpcHeap, WithoutHeapEveryCallThrowsItsText)
{
    ASSERT_EQ(gpcHeap::Current(), nullptr);
    const struct
    {
        void (*call)();
        const char* text;
    } cases[] = {
        {[] { gpcHeap::Malloc(8); }, "gpcHeap::Malloc - no heap"},
        {[] {
             // Supplies a pointer that is not null, since null is accepted without a heap. The
             // call throws before it could release this local variable.
             int x;
             gpcHeap::Free(&x);
         },
         "gpcHeap::Free - no heap"},
        {[] { gpcHeap::MallocFromHeap(8); }, "gpcHeap::MallocFromHeap - no heap"},
        {[] {
             int x;
             // Expected to report the same text as Free, not one with its own name, unlike
             // MallocFromHeap, which names itself.
             gpcHeap::FreeToHeap(&x);
         },
         "gpcHeap::Free - no heap"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(ThrownText(k.call), k.text);
    // Nothing to do needs no heap.
    EXPECT_EQ(gpcHeap::Malloc(0), nullptr);
    // A size of 0 and a null pointer return before the heap is looked for, so code with nothing to
    // allocate or release works without one.
    EXPECT_EQ(gpcHeap::MallocFromHeap(0), nullptr);
    gpcHeap::Free(nullptr);
    gpcHeap::FreeToHeap(nullptr);
}

TEST(gpcHeap, BlockSizeFromPoolOtherSizesFromHeap)
{
    gpcHeap heap(1000000, 0, 40, 1000);
    ASSERT_TRUE(heap.Pool());
    // 40 is exactly the pool's block size and is served from the pool; 41, one byte more, goes to
    // the general heap.
    void* a = gpcHeap::Malloc(40);
    void* b = gpcHeap::Malloc(41);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(Heap::IsPoolBlock(a));
    EXPECT_FALSE(Heap::IsPoolBlock(b));
    EXPECT_EQ(heap.Pool()->ChunkCount(), 1);
    // Both sources must give addresses aligned to 16, even though 40 and 41 are not multiples of
    // it.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    // Writes every byte that was asked for, so a block shorter than requested would damage its
    // surroundings or be caught by the sanitizer.
    std::memset(a, 0xAB, 40);
    std::memset(b, 0xCD, 41);
    // Taken after both allocations, so that the drop can only come from releasing b.
    const size_t inUse = heap.BytesInUse();
    gpcHeap::Free(b);
    EXPECT_LT(heap.BytesInUse(), inUse); // went back to the heap
    // Freed pool blocks are handed out again, last freed first.
    void* c = gpcHeap::Malloc(40);
    // Released in the order a, then c, so the next two requests must return c first and then a.
    gpcHeap::Free(a);
    gpcHeap::Free(c);
    EXPECT_EQ(gpcHeap::Malloc(40), c);
    EXPECT_EQ(gpcHeap::Malloc(40), a);
    EXPECT_EQ(gpcHeap::Malloc(0), nullptr);
}

TEST(gpcHeap, ChunksGrowAndBadPoolsFail)
{
    {
        // With 2 blocks to a chunk, 5 blocks need 3 chunks: 2 + 2 + 1. The braces end this heap
        // before the next ones are made.
        gpcHeap heap(1000, 0, 16, 2);
        // A set drops repeated addresses, so its size of 5 proves that no block was handed out
        // twice.
        std::set<void*> blocks;
        for (int i = 0; i < 5; ++i)
            blocks.insert(gpcHeap::Malloc(16));
        EXPECT_EQ(blocks.size(), 5u);
        EXPECT_EQ(heap.Pool()->ChunkCount(), 3);
    }
    const struct
    {
        int blockSize;
        int perChunk;
    } bad[] = {{2, 1000}, {40, 0}, {40, -3}};
    for (const auto& k : bad) {
        SCOPED_TRACE(k.blockSize);
        // Making a heap with unusable pool settings does not throw. The error comes with the first
        // request for a block of the pool's size.
        gpcHeap heap(1000, 0, k.blockSize, k.perChunk);
        // Asks the current heap for its block size because the lambda cannot capture k. The size
        // must match exactly, or the request would go past the pool.
        EXPECT_EQ(ThrownText([] { gpcHeap::Malloc(size_t(gpcHeap::Current()->Pool()->BlockSize())); }),
                  "Heap::MallocFast - failed");
    }
    // A heap without a pool and with a maximum size.
    gpcHeap small(100, 1000, 0, 0);
    EXPECT_FALSE(small.Pool());
    void* p = gpcHeap::Malloc(100);
    ASSERT_TRUE(p);
    // 5000 bytes exceed the maximum of 1000. The two calls report different texts, which tells a
    // failed Malloc from a failed MallocFromHeap.
    EXPECT_EQ(ThrownText([] { gpcHeap::Malloc(5000); }), "Heap::Malloc - HeapAlloc failed");
    EXPECT_EQ(ThrownText([] { gpcHeap::MallocFromHeap(5000); }), "Heap::MallocFromHeap - HeapAlloc failed");
    void* q = gpcHeap::MallocFromHeap(64);
    ASSERT_TRUE(q);
    gpcHeap::FreeToHeap(q);
    gpcHeap::Free(p);
    // Back to zero after both blocks are released, so the two refused requests left nothing
    // behind.
    EXPECT_EQ(small.BytesInUse(), 0u);
}

TEST(gpcHeap, NestedHeapsKeepTheOuterOneCurrent)
{
    // The counts below are absolute, so no heap may be left over from another test.
    ASSERT_EQ(gpcHeap::LiveCount(), 0);
    auto outer = std::make_unique<gpcHeap>(1000000, 0, 40, 1000);
    EXPECT_EQ(gpcHeap::Current(), outer.get());
    void* fromOuter = gpcHeap::Malloc(40);
    {
        gpcHeap inner(1000000, 0, 40, 1000);
        EXPECT_EQ(gpcHeap::Current(), &inner);
        void* fromInner = gpcHeap::Malloc(40);
        // A block goes back to the heap it came from, not to the current one.
        gpcHeap::Free(fromOuter);
        // The inner pool has served just one block, so a single chunk is enough for it.
        EXPECT_EQ(inner.Pool()->ChunkCount(), 1);
        gpcHeap::Free(fromInner);
    }
    EXPECT_EQ(gpcHeap::Current(), outer.get());
    // Getting the very same address again proves that the block freed while the inner heap was
    // current went back to the outer pool's free list.
    EXPECT_EQ(gpcHeap::Malloc(40), fromOuter);

    // Destroyed out of order: the newest live heap stays current.
    auto second = std::make_unique<gpcHeap>(1000000, 0, 40, 1000);
    auto third = std::make_unique<gpcHeap>(1000000, 0, 40, 1000);
    // Takes out the heap in the middle of the three. The current one must not change, and the link
    // from third back to outer must survive.
    second.reset();
    EXPECT_EQ(gpcHeap::Current(), third.get());
    third.reset();
    // Falls back past the destroyed second heap to the outer one.
    EXPECT_EQ(gpcHeap::Current(), outer.get());
    outer.reset();
    EXPECT_EQ(gpcHeap::Current(), nullptr);
    EXPECT_EQ(gpcHeap::LiveCount(), 0);
}

} // namespace
