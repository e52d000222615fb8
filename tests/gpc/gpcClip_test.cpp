// The four polygon operations under even-odd fill: areas, pieces and holes of known cases, exact source
// vertices in the result, the precision of crossing vertices, degenerate operands and refused input.
#include "gpcTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>

using namespace gpctest;

namespace {

const gpc_op kOps[4] = {GPC_DIFF, GPC_INT, GPC_XOR, GPC_UNION};
const char* const kOpNames[4] = {"difference", "intersection", "exclusive or", "union"};

// What an operation gives: the covered area, the number of outer contours and of holes.
struct Expected
{
    double area;
    int outers;
    int holes;
};

struct OpCase
{
    std::string name;
    std::vector<Ring> subject;
    std::vector<Ring> clip;
    Expected byOp[4]; // in the order of kOps
    int subjectHoleFlag = 0;
};

bool Apply(gpc_op op, bool a, bool b)
{
    switch (op) {
    case GPC_DIFF:
        return a && !b;
    case GPC_INT:
        return a && b;
    case GPC_XOR:
        return a != b;
    case GPC_UNION:
        return a || b;
    }
    return false;
}

const Ring kBowTie = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};

std::vector<OpCase> OpCases()
{
    return {
        {"overlapping squares",
         {Rect(0, 0, 10, 10)},
         {Rect(5, 5, 15, 15)},
         {{75, 1, 0}, {25, 1, 0}, {150, 2, 0}, {175, 1, 0}}},
        {"nested squares", {Rect(0, 0, 10, 10)}, {Rect(2, 2, 8, 8)}, {{64, 1, 1}, {36, 1, 0}, {64, 1, 1}, {100, 1, 0}}},
        {"inner minus outer",
         {Rect(2, 2, 8, 8)},
         {Rect(0, 0, 10, 10)},
         {{0, 0, 0}, {36, 1, 0}, {64, 1, 1}, {100, 1, 0}}},
        {"disjoint squares", {Rect(0, 0, 1, 1)}, {Rect(5, 5, 6, 7)}, {{1, 1, 0}, {0, 0, 0}, {3, 2, 0}, {3, 2, 0}}},
        {"identical squares",
         {Rect(0, 0, 10, 10)},
         {Rect(0, 0, 10, 10)},
         {{0, 0, 0}, {100, 1, 0}, {0, 0, 0}, {100, 1, 0}}},
        {"squares sharing an edge",
         {Rect(0, 0, 1, 1)},
         {Rect(1, 0, 2, 1)},
         {{1, 1, 0}, {0, 0, 0}, {2, 1, 0}, {2, 1, 0}}},
        {"squares sharing part of an edge",
         {Rect(0, 0, 2, 2)},
         {Rect(2, 1, 3, 4)},
         {{4, 1, 0}, {0, 0, 0}, {7, 1, 0}, {7, 1, 0}}},
        // Both contours of the subject run anticlockwise with hole flag 0: parity alone makes the inner
        // one a hole.
        {"square with a hole, no flags",
         {Rect(0, 0, 10, 10), Rect(3, 3, 7, 7)},
         {Rect(5, 0, 15, 10)},
         {{42, 1, 0}, {42, 1, 0}, {100, 3, 0}, {142, 1, 1}}},
        {"square with a hole, every contour flagged a hole",
         {Rect(0, 0, 10, 10), Rect(3, 3, 7, 7)},
         {Rect(5, 0, 15, 10)},
         {{42, 1, 0}, {42, 1, 0}, {100, 3, 0}, {142, 1, 1}},
         1},
        {"overlapping contours of one operand cancel",
         {Rect(0, 0, 10, 10), Rect(5, 0, 15, 10)},
         {},
         {{100, 2, 0}, {0, 0, 0}, {100, 2, 0}, {100, 2, 0}}},
        {"self-intersecting bow-tie", {kBowTie}, {Rect(0, 0, 2, 1)}, {{1, 2, 0}, {1, 2, 0}, {2, 3, 0}, {3, 1, 0}}},
        {"bow-tie against nothing", {kBowTie}, {}, {{2, 2, 0}, {0, 0, 0}, {2, 2, 0}, {2, 2, 0}}},
        {"nothing against a square", {}, {Rect(0, 0, 3, 3)}, {{0, 0, 0}, {0, 0, 0}, {9, 1, 0}, {9, 1, 0}}},
        {"both empty", {}, {}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"clockwise operands",
         {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}},
         {{{5, 5}, {5, 15}, {15, 15}, {15, 5}}},
         {{75, 1, 0}, {25, 1, 0}, {150, 2, 0}, {175, 1, 0}}},
    };
}

} // namespace

TEST(GpcClip, FourOperationsOnKnownShapes)
{
    for (const OpCase& c : OpCases()) {
        Polygon subject(c.subject, c.subjectHoleFlag);
        Polygon clip(c.clip);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(c.name + ", " + kOpNames[k]);
            Polygon result;
            ASSERT_TRUE(gpc_polygon_clip(kOps[k], &subject.p, &clip.p, &result.p));
            ExpectWellFormedResult(result.p);
            EXPECT_NEAR(NetArea(result.p), c.byOp[k].area, 1e-9);
            EXPECT_EQ(result.p.num_contours - CountHoles(result.p), c.byOp[k].outers);
            EXPECT_EQ(CountHoles(result.p), c.byOp[k].holes);

            // The result covers exactly the points that the operation gives from the operands' parity.
            for (double y = -0.37; y < 16; y += 0.5) {
                for (double x = -0.41; x < 16; x += 0.5) {
                    const bool want = Apply(kOps[k], InsideEvenOdd(subject.p, x, y), InsideEvenOdd(clip.p, x, y));
                    ASSERT_EQ(InsideEvenOdd(result.p, x, y), want) << "at " << x << ", " << y;
                }
            }
        }
    }
}

TEST(GpcClip, ContoursComeDepthFirst)
{
    // A ring with an island in its hole: outer, its hole, then the island.
    {
        Polygon subject({Rect(0, 0, 10, 10), Rect(2, 2, 8, 8), Rect(4, 4, 6, 6)});
        Polygon clip;
        Polygon result;
        ASSERT_TRUE(gpc_polygon_clip(GPC_UNION, &subject.p, &clip.p, &result.p));
        ASSERT_EQ(result.p.num_contours, 3);
        EXPECT_EQ(result.p.hole[0], 0);
        EXPECT_NEAR(SignedArea(result.p.contour[0]), 100, 1e-12);
        EXPECT_EQ(result.p.hole[1], 1);
        EXPECT_NEAR(SignedArea(result.p.contour[1]), -36, 1e-12);
        EXPECT_EQ(result.p.hole[2], 0);
        EXPECT_NEAR(SignedArea(result.p.contour[2]), 4, 1e-12);
    }
    // Two outers, one with two holes, one hole with two islands, one island with a hole: every contour
    // comes after the contour that immediately holds it, and everything between the two lies inside that one.
    Polygon subject({Rect(0, 0, 30, 20), Rect(1, 1, 14, 19), Rect(16, 1, 29, 19), Rect(2, 2, 6, 18), Rect(8, 2, 13, 18),
                     Rect(3, 3, 5, 17), Rect(40, 0, 50, 10)});
    Polygon clip({Rect(45, 5, 60, 8)});
    Polygon result;
    ASSERT_TRUE(gpc_polygon_clip(GPC_UNION, &subject.p, &clip.p, &result.p));
    ASSERT_EQ(result.p.num_contours, 7);
    EXPECT_EQ(CountHoles(result.p), 3);
    const int n = result.p.num_contours;
    auto contains = [&](int outer, int inner) {
        if (outer == inner)
            return false;
        gpc_polygon one{1, &result.p.hole[outer], &result.p.contour[outer]};
        const gpc_vertex_list& list = result.p.contour[inner];
        for (int i = 0; i < list.num_vertices; ++i) {
            if (!InsideEvenOdd(one, list.vertex[i].x, list.vertex[i].y))
                return false;
        }
        return true;
    };
    for (int i = 0; i < n; ++i) {
        int parent = -1; // the smallest contour holding contour i
        for (int j = 0; j < n; ++j) {
            if (contains(j, i) && (parent < 0 || std::abs(SignedArea(result.p.contour[j])) <
                                                     std::abs(SignedArea(result.p.contour[parent]))))
                parent = j;
        }
        EXPECT_EQ(result.p.hole[i], parent >= 0 && !result.p.hole[parent] ? 1 : 0) << "contour " << i;
        if (parent < 0)
            continue;
        EXPECT_LT(parent, i);
        for (int j = parent + 1; j < i; ++j)
            EXPECT_TRUE(contains(parent, j)) << "contour " << j << " between " << parent << " and " << i;
    }
}

// Random operands with awkward coordinates: every result vertex that lies on an input vertex is that input
// vertex to the bit, and the chords of a finely polygonised circle come through in order.
TEST(GpcClip, ResultVerticesOnInputVerticesAreTheInputDoubles)
{
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int trial = 0; trial < 20; ++trial) {
        // Far from the origin and not on any binary grid, so that a scaled and rounded vertex would show.
        const double ox = 1234.5678901 + u(rng) * 1e3;
        const double oy = -987.654321 - u(rng) * 1e3;
        const double r = 1.0 + u(rng) * 50;
        Ring circle;
        const int n = 300 + int(u(rng) * 700);
        for (int i = 0; i < n; ++i) {
            const double a = 2 * std::numbers::pi * i / n;
            circle.push_back({ox + r * std::cos(a), oy + r * std::sin(a)});
        }
        Ring blob;
        for (int i = 0; i < 40; ++i) {
            const double a = 2 * std::numbers::pi * (i + u(rng) * 0.5) / 40;
            const double rr = r * (0.4 + u(rng) * 0.4);
            blob.push_back({ox + r * 0.9 + rr * std::cos(a), oy + rr * std::sin(a)});
        }
        Polygon subject({circle});
        Polygon clip({blob});
        std::vector<gpc_vertex> inputs = circle;
        inputs.insert(inputs.end(), blob.begin(), blob.end());
        auto circleIndex = [&](const gpc_vertex& v) {
            for (int i = 0; i < n; ++i) {
                if (SameBits(v.x, circle[size_t(i)].x) && SameBits(v.y, circle[size_t(i)].y))
                    return i;
            }
            return -1;
        };

        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(std::string(kOpNames[k]) + " trial " + std::to_string(trial));
            Polygon result;
            ASSERT_TRUE(gpc_polygon_clip(kOps[k], &subject.p, &clip.p, &result.p));
            ExpectWellFormedResult(result.p);
            int exact = 0;
            int longestRun = 0; // consecutive circle vertices in the circle's order
            for (int c = 0; c < result.p.num_contours; ++c) {
                const gpc_vertex_list& list = result.p.contour[c];
                std::vector<int> onCircle(size_t(list.num_vertices));
                for (int i = 0; i < list.num_vertices; ++i) {
                    const gpc_vertex v = list.vertex[i];
                    const gpc_vertex* nearest = nullptr;
                    double best = std::numeric_limits<double>::infinity();
                    for (const gpc_vertex& w : inputs) {
                        const double d = (v.x - w.x) * (v.x - w.x) + (v.y - w.y) * (v.y - w.y);
                        if (d < best) {
                            best = d;
                            nearest = &w;
                        }
                    }
                    if (best < 1e-14) { // within 1e-7
                        ASSERT_TRUE(SameBits(v.x, nearest->x) && SameBits(v.y, nearest->y))
                            << "vertex " << v.x << ", " << v.y << " off its source by " << v.x - nearest->x << ", "
                            << v.y - nearest->y;
                        ++exact;
                    }
                    onCircle[size_t(i)] = circleIndex(v);
                }
                int run = 0;
                for (int i = 0; i < 2 * list.num_vertices; ++i) {
                    const int ia = onCircle[size_t(i % list.num_vertices)];
                    const int ib = onCircle[size_t((i + 1) % list.num_vertices)];
                    run = ia >= 0 && ib >= 0 && ib == (ia + 1) % n ? run + 1 : 0;
                    longestRun = std::max(longestRun, std::min(run, list.num_vertices));
                }
            }
            EXPECT_GT(exact, 0);
            // In the union and the difference the part of the circle outside the blob survives as a run of
            // consecutive circle vertices in the circle's own order.
            if (kOps[k] == GPC_UNION || kOps[k] == GPC_DIFF) {
                EXPECT_GT(longestRun, n / 2);
            }
        }
    }
}

// Vertices made where edges cross are scaled back from the clipper's integers: within a few parts in 1e11
// of the operands' extent, wherever the operands lie and however large or small they are, up to the largest
// doubles. Input vertices stay exact at every scale.
TEST(GpcClip, CrossingVerticesAreCloseAtEveryScale)
{
    struct Case
    {
        double offsetX, offsetY, size;
    };
    const Case cases[] = {
        {0, 0, 10},   {1e6, -2e6, 1},     {-3e2, 5e2, 1e-3}, {1e-150, 2e-150, 1e-150},  {7e-300, 3e-300, 1e-300},
        {0, 0, 1e30}, {-1e300, 0, 1e300}, {1, 1, 1e307},     {-5e307, -5e307, 1.4e308}, {12345.678, -0.5, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offsetX) + " size " + std::to_string(c.size));
        auto at = [&](double x, double y) { return gpc_vertex{c.offsetX + x * c.size, c.offsetY + y * c.size}; };
        // A triangle and a tilted square that its bottom edge cuts at (0.3, 0) and (0.7, 0).
        Ring tri = {at(0, 0), at(1, 0), at(0, 1)};
        Ring square = {at(0.5, -0.2), at(0.75, 0.05), at(0.5, 0.3), at(0.25, 0.05)};
        Polygon subject({tri});
        Polygon clip({square});
        Polygon result;
        ASSERT_TRUE(gpc_polygon_clip(GPC_INT, &subject.p, &clip.p, &result.p));
        ASSERT_EQ(result.p.num_contours, 1);
        const gpc_vertex_list& list = result.p.contour[0];
        ASSERT_EQ(list.num_vertices, 5);
        const double extent = 1.2 * c.size; // the operands' box is 1 x 1.2 sizes
        for (const gpc_vertex& w : {at(0.3, 0), at(0.7, 0)}) {
            double best = std::numeric_limits<double>::infinity();
            for (int i = 0; i < list.num_vertices; ++i)
                best = std::min(best, std::max(std::abs(list.vertex[i].x - w.x), std::abs(list.vertex[i].y - w.y)));
            EXPECT_LE(best / extent, 3e-11);
        }
        for (const gpc_vertex& w : {square[1], square[2], square[3]}) {
            bool exact = false;
            for (int i = 0; i < list.num_vertices; ++i)
                exact = exact || (SameBits(list.vertex[i].x, w.x) && SameBits(list.vertex[i].y, w.y));
            EXPECT_TRUE(exact) << w.x << ", " << w.y;
        }
    }
}

TEST(GpcClip, CrossingOfTiltedEdges)
{
    // Two long thin diagonal bars crossing; their crossing vertices are known in closed form.
    Ring a = {{0, 0}, {100, 100}, {100, 101}, {0, 1}};
    Ring b = {{0, 100}, {100, 0}, {100, 1}, {0, 101}};
    Polygon subject({a});
    Polygon clip({b});
    Polygon result;
    ASSERT_TRUE(gpc_polygon_clip(GPC_INT, &subject.p, &clip.p, &result.p));
    ASSERT_EQ(result.p.num_contours, 1);
    // The overlap is the diamond with corners (50, 50), (50.5, 50.5) +- ... : y = x and y = 100 - x etc.
    const gpc_vertex want[4] = {{50, 50}, {50.5, 50.5}, {50, 51}, {49.5, 50.5}};
    const gpc_vertex_list& list = result.p.contour[0];
    ASSERT_EQ(list.num_vertices, 4);
    for (const gpc_vertex& w : want) {
        double best = std::numeric_limits<double>::infinity();
        for (int i = 0; i < list.num_vertices; ++i)
            best = std::min(best, std::hypot(list.vertex[i].x - w.x, list.vertex[i].y - w.y));
        EXPECT_LE(best, 101 * 3e-11);
    }
    EXPECT_NEAR(NetArea(result.p), 0.5, 1e-9);
}

// Coordinates that should coincide but differ by rounding noise (a few ulps) meet on the clipper's grid:
// no slivers, no gaps.
TEST(GpcClip, NearlyCoincidentEdgesSnapTogether)
{
    const double e = 4 * std::numeric_limits<double>::epsilon();
    struct Case
    {
        std::string name;
        Ring subject;
        Ring clip;
        gpc_op op;
        double area;
        int contours;
    };
    const Case cases[] = {
        {"union across a noisy gap", Rect(0, 0, 1, 1), Rect(1 + e, 0, 2, 1), GPC_UNION, 2, 1},
        {"union across a noisy overlap", Rect(0, 0, 1 + e, 1), Rect(1, 0, 2, 1 - e), GPC_UNION, 2, 1},
        {"exclusive or of a square and its noisy copy", Rect(0.1, 0.2, 3.3, 4.4),
         Rect(0.1 + e, 0.2 - e, 3.3 * (1 + e), 4.4), GPC_XOR, 0, 0},
        {"difference of a square and its noisy copy", Rect(10.1, 10.2, 13.3, 14.4),
         Rect(10.1 * (1 - e), 10.2, 13.3, 14.4 * (1 + e)), GPC_DIFF, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Polygon subject({c.subject});
        Polygon clip({c.clip});
        Polygon result;
        ASSERT_TRUE(gpc_polygon_clip(c.op, &subject.p, &clip.p, &result.p));
        ExpectWellFormedResult(result.p);
        EXPECT_EQ(result.p.num_contours, c.contours);
        EXPECT_NEAR(NetArea(result.p), c.area, 1e-12);
    }
}

TEST(GpcClip, DegenerateContoursTakeNoPart)
{
    // Every subject covers the square (0, 0) - (4, 4) and nothing else.
    const Ring square = Rect(0, 0, 4, 4);
    struct Case
    {
        std::string name;
        std::vector<Ring> subject;
    };
    const Case cases[] = {
        {"empty contour", {square, Ring{}}},
        {"one vertex", {square, Ring{{1, 1}}}},
        {"two vertices", {square, Ring{{1, 1}, {3, 3}}}},
        {"zero-area contour", {square, Ring{{1, 1}, {2, 2}, {3, 3}, {2, 2}}}},
        {"all vertices on one point", {square, Ring{{2, 2}, {2, 2}, {2, 2}}}},
        {"zero-area spike outside", {square, Ring{{10, 10}, {12, 10}, {11, 10}}}},
        {"repeated vertices", {Ring{{0, 0}, {0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 4}, {0, 0}}}},
        {"collinear vertices", {Ring{{0, 0}, {1, 0}, {2, 0}, {4, 0}, {4, 3}, {4, 4}, {2, 4}, {0, 4}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Polygon subject(c.subject);
        Polygon clip({Rect(2, 2, 6, 6)});
        const double want[4] = {12, 4, 24, 28};
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(kOpNames[k]);
            Polygon result;
            ASSERT_TRUE(gpc_polygon_clip(kOps[k], &subject.p, &clip.p, &result.p));
            ExpectWellFormedResult(result.p);
            EXPECT_NEAR(NetArea(result.p), want[k], 1e-12);
        }
    }
}

// Collinear vertices survive: the chords of a polygonised arc of huge radius are nearly collinear, and the
// restoration of source curves needs every one of them back.
TEST(GpcClip, CollinearInputVerticesAreKept)
{
    const Ring ring = {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {4, 3}, {4, 4}, {2, 4}, {0, 4}};
    Polygon subject({ring});
    Polygon clip({Rect(-1, -1, 5, 5)});
    Polygon result;
    ASSERT_TRUE(gpc_polygon_clip(GPC_INT, &subject.p, &clip.p, &result.p));
    ASSERT_EQ(result.p.num_contours, 1);
    ASSERT_EQ(result.p.contour[0].num_vertices, int(ring.size()));
    for (const gpc_vertex& w : ring) {
        bool found = false;
        for (int i = 0; i < result.p.contour[0].num_vertices; ++i)
            found = found || (result.p.contour[0].vertex[i].x == w.x && result.p.contour[0].vertex[i].y == w.y);
        EXPECT_TRUE(found) << w.x << ", " << w.y;
    }
}

TEST(GpcClip, OperandsOfOnlyDegenerateContoursGiveAnEmptyResult)
{
    Polygon subject({Ring{{1, 1}, {1, 1}, {1, 1}}, Ring{{1, 1}, {2, 2}}});
    Polygon clip({Ring{{1, 1}, {1, 1}, {1, 1}, {1, 1}}});
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(kOpNames[k]);
        Polygon result;
        ASSERT_TRUE(gpc_polygon_clip(kOps[k], &subject.p, &clip.p, &result.p));
        EXPECT_EQ(result.p.num_contours, 0);
        EXPECT_EQ(result.p.hole, nullptr);
        EXPECT_EQ(result.p.contour, nullptr);
    }
}

TEST(GpcClip, RefusedInputGivesAnEmptyResultAndFalse)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    gpc_vertex tri[3] = {{0, 0}, {1, 0}, {0, 1}};
    gpc_vertex_list negative{-3, tri};
    gpc_vertex_list missing{3, nullptr};
    int flag = 0;

    struct Case
    {
        std::string name;
        std::vector<Ring> subjectRings;
        std::vector<Ring> clipRings;
        gpc_op op = GPC_UNION;
        gpc_polygon rawSubject{0, nullptr, nullptr}; // used when subjectRings is empty and this is set
        bool useRawSubject = false;
        bool nullSubject = false;
        bool nullClip = false;
    };
    std::vector<Case> cases = {
        {"NaN x in the subject", {Rect(0, 0, 1, 1), Ring{{nan, 0}, {1, 0}, {0, 1}}}, {Rect(0, 0, 2, 2)}},
        {"NaN y in the clip", {Rect(0, 0, 1, 1)}, {Ring{{0, 0}, {1, nan}, {0, 1}}}},
        {"infinite x", {Ring{{0, 0}, {inf, 0}, {0, 1}}}, {Rect(0, 0, 2, 2)}},
        {"minus infinite y in the clip", {Rect(0, 0, 1, 1)}, {Ring{{0, -inf}, {1, 0}, {0, 1}}}},
        {"NaN in a two-vertex contour", {Rect(0, 0, 1, 1), Ring{{nan, nan}, {1, 1}}}, {}},
        {"unknown operation", {Rect(0, 0, 1, 1)}, {Rect(0, 0, 2, 2)}, gpc_op(4)},
        {"negative operation", {Rect(0, 0, 1, 1)}, {Rect(0, 0, 2, 2)}, gpc_op(-1)},
        {"negative contour count", {}, {Rect(0, 0, 1, 1)}, GPC_UNION, {-1, nullptr, nullptr}, true},
        {"contours missing", {}, {Rect(0, 0, 1, 1)}, GPC_UNION, {1, &flag, nullptr}, true},
        {"negative vertex count", {}, {Rect(0, 0, 1, 1)}, GPC_UNION, {1, &flag, &negative}, true},
        {"vertices missing", {}, {Rect(0, 0, 1, 1)}, GPC_UNION, {1, &flag, &missing}, true},
        {"no subject", {}, {Rect(0, 0, 1, 1)}, GPC_UNION, {}, false, true},
        {"no clip", {Rect(0, 0, 1, 1)}, {}, GPC_DIFF, {}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Polygon subject(c.subjectRings);
        Polygon clip(c.clipRings);
        const gpc_polygon* s = c.nullSubject ? nullptr : c.useRawSubject ? &c.rawSubject : &subject.p;
        const gpc_polygon* k = c.nullClip ? nullptr : &clip.p;
        // The result's old contents are not the function's to free: it must overwrite them.
        gpc_polygon result{3, reinterpret_cast<int*>(uintptr_t(64)),
                           reinterpret_cast<gpc_vertex_list*>(uintptr_t(128))};
        EXPECT_FALSE(gpc_polygon_clip(c.op, s, k, &result));
        EXPECT_EQ(result.num_contours, 0);
        EXPECT_EQ(result.hole, nullptr);
        EXPECT_EQ(result.contour, nullptr);
    }
    Polygon subject({Rect(0, 0, 1, 1)});
    EXPECT_FALSE(gpc_polygon_clip(GPC_UNION, &subject.p, &subject.p, nullptr));
}

TEST(GpcClip, ResultMayBeAnOperand)
{
    Polygon a({Rect(0, 0, 10, 10)});
    Polygon b({Rect(5, 5, 15, 15)});
    ASSERT_TRUE(gpc_polygon_clip(GPC_UNION, &a.p, &b.p, &a.p)); // a's old arrays are released
    EXPECT_NEAR(NetArea(a.p), 175, 1e-12);
    ASSERT_TRUE(gpc_polygon_clip(GPC_DIFF, &a.p, &b.p, &b.p));
    EXPECT_NEAR(NetArea(b.p), 75, 1e-12);
    ASSERT_TRUE(gpc_polygon_clip(GPC_XOR, &b.p, &b.p, &b.p));
    EXPECT_EQ(b.p.num_contours, 0);
    // A refused call through an operand still releases it and leaves it empty.
    Polygon c({Ring{{0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {0, 1}}});
    EXPECT_FALSE(gpc_polygon_clip(GPC_INT, &c.p, &a.p, &c.p));
    EXPECT_EQ(c.p.num_contours, 0);
}

// Random polygons, self-intersecting ones among them: every sample point away from the edges is inside the
// result exactly when the operation of its even-odd containment in the two operands says so.
TEST(GpcClip, RandomSelfIntersectingPolygonsFollowParity)
{
    std::mt19937_64 rng(77);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    auto randomPolygon = [&](int contours) {
        std::vector<Ring> rings;
        for (int c = 0; c < contours; ++c) {
            Ring r;
            const int n = 3 + int(u(rng) * 12);
            const double cx = u(rng) * 10, cy = u(rng) * 10, size = 1 + u(rng) * 6;
            for (int i = 0; i < n; ++i)
                r.push_back({cx + (u(rng) - 0.5) * size, cy + (u(rng) - 0.5) * size});
            rings.push_back(r);
        }
        return rings;
    };
    auto distanceToEdges = [](const gpc_polygon& p, double x, double y) {
        double best = std::numeric_limits<double>::infinity();
        for (int c = 0; c < p.num_contours; ++c) {
            const gpc_vertex_list& list = p.contour[c];
            for (int i = 0; i < list.num_vertices; ++i) {
                const gpc_vertex& a = list.vertex[i];
                const gpc_vertex& b = list.vertex[(i + 1) % list.num_vertices];
                const double dx = b.x - a.x, dy = b.y - a.y;
                const double len2 = dx * dx + dy * dy;
                double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0.0;
                t = std::clamp(t, 0.0, 1.0);
                best = std::min(best, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
            }
        }
        return best;
    };
    for (int trial = 0; trial < 60; ++trial) {
        Polygon subject(randomPolygon(1 + trial % 3));
        Polygon clip(randomPolygon(1 + (trial / 3) % 3));
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(std::string(kOpNames[k]) + " trial " + std::to_string(trial));
            Polygon result;
            ASSERT_TRUE(gpc_polygon_clip(kOps[k], &subject.p, &clip.p, &result.p));
            ExpectWellFormedResult(result.p);
            for (int s = 0; s < 400; ++s) {
                const double x = -3 + u(rng) * 16, y = -3 + u(rng) * 16;
                if (distanceToEdges(subject.p, x, y) < 1e-6 || distanceToEdges(clip.p, x, y) < 1e-6)
                    continue;
                const bool want = Apply(kOps[k], InsideEvenOdd(subject.p, x, y), InsideEvenOdd(clip.p, x, y));
                ASSERT_EQ(InsideEvenOdd(result.p, x, y), want) << "at " << x << ", " << y;
            }
        }
    }
}
