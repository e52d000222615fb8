// The offset creator on diagrams of simple shapes: exact sizes of inward offsets, exact corner arcs of outward
// offsets, vanishing offsets, pass series with their heights, the centre-line carve and, on random polygons, a
// brute-force check that every point of an offset lies at the offset distance from the input.

#include "engines/vdOffsetCreator.h"
#include "engines/vdProgress.h"
#include "engines/vdVoronoiDiagram.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdCutterShape.h"
#include "geometry/vdSpan.h"
#include "platform/voronoi/vkDiagram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Poly = std::vector<std::pair<double, double>>;

std::unique_ptr<vdContourGroup> GroupOf(const std::string& text)
{
    auto group = std::make_unique<vdContourGroup>(true);
    for (auto& c : vdContourFixture::Read(text))
        group->AddTail(c.release());
    return group;
}

std::string Polygon(const Poly& pts)
{
    std::string s = "contour closed\n";
    char buf[128];
    for (size_t i = 0; i < pts.size(); ++i) {
        std::snprintf(buf, sizeof buf, "  %s %.17g %.17g 0\n", i == 0 ? "p" : "l", pts[i].first, pts[i].second);
        s += buf;
    }
    return s + "end\n";
}

std::string Rectangle(double x0, double y0, double x1, double y1)
{
    return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double len = dx * dx + dy * dy;
    double f = len > 0 ? ((px - ax) * dx + (py - ay) * dy) / len : 0;
    f = std::clamp(f, 0.0, 1.0);
    return std::hypot(px - ax - f * dx, py - ay - f * dy);
}

double PolyDistance(const std::vector<Poly>& polys, double x, double y)
{
    double best = INFINITY;
    for (const Poly& pts : polys)
        for (size_t i = 0; i < pts.size(); ++i) {
            const auto& a = pts[i];
            const auto& b = pts[(i + 1) % pts.size()];
            best = std::min(best, SegmentDistance(x, y, a.first, a.second, b.first, b.second));
        }
    return best;
}

// The chordal points of every contour of the group.
std::vector<gePoint2> PointsOf(const vdContourGroup& g, double tol = 0.001)
{
    std::vector<gePoint2> all;
    for (POSITION pos = g.GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        std::vector<gePoint2> pts;
        const int n = c->GetPolygonPoints(pts, tol);
        all.insert(all.end(), pts.begin(), pts.begin() + n);
    }
    return all;
}

// Offsets the group with one creator run; the diagram lives only during the call.
std::unique_ptr<vdContourGroup> Offset(vdContourGroup& g, double d, bool centreLine = false)
{
    vdVoronoiDiagram diagram(&g, true, true, true, true, true, false, nullptr);
    EXPECT_FALSE(diagram.IsFailed());
    vdOffsetCreator creator(true, 0.001);
    std::unique_ptr<vdContourGroup> out(creator.CreateOffset(d, centreLine, &diagram, nullptr));
    EXPECT_FALSE(creator.IsFailed());
    return out;
}

void ExpectBox(const vdContour& c, double x0, double y0, double x1, double y1)
{
    std::vector<gePoint2> pts;
    const int n = c.GetPolygonPoints(pts, 0.001);
    ASSERT_GT(n, 2);
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (int i = 0; i < n; ++i) {
        minX = std::min(minX, pts[i].x), maxX = std::max(maxX, pts[i].x);
        minY = std::min(minY, pts[i].y), maxY = std::max(maxY, pts[i].y);
    }
    EXPECT_NEAR(minX, x0, 1e-6);
    EXPECT_NEAR(minY, y0, 1e-6);
    EXPECT_NEAR(maxX, x1, 1e-6);
    EXPECT_NEAR(maxY, y1, 1e-6);
}

TEST(OffsetCreator, SquareInwardHasExactSizes)
{
    struct Case
    {
        double d;
        bool some;
    } cases[] = {{0.5, true}, {2.0, true}, {4.5, true}, {4.999, true}, {6.0, false}, {5.5, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.d);
        auto g = GroupOf(Rectangle(0, 0, 10, 10));
        auto out = Offset(*g, k.d);
        if (!k.some) {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->Count(), 1);
        const vdContour* c = out->GetHead();
        EXPECT_TRUE(c->IsClosed());
        EXPECT_FALSE(c->ContainsArcs());
        const double s = 10 - 2 * k.d;
        EXPECT_NEAR(c->Area(), s * s, 1e-6);
        ExpectBox(*c, k.d, k.d, 10 - k.d, 10 - k.d);
        EXPECT_NEAR(c->StartPoint3D().z, -k.d, 1e-9);
    }
}

TEST(OffsetCreator, SquareOutwardHasExactCornerArcs)
{
    for (double d : {0.25, 1.0, 3.0}) {
        SCOPED_TRACE(d);
        // The frame stands in for the outside of the material; its inward offset is the largest result.
        auto g = GroupOf(Rectangle(-20, -20, 30, 30) + Rectangle(0, 0, 10, 10));
        auto out = Offset(*g, d);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->Count(), 2);
        const vdContour* ring = nullptr;
        for (POSITION pos = out->GetHeadPosition(); pos;) {
            const vdContour* c = vdContourGroup::GetNext(pos);
            if (c->Area() < 1000)
                ring = c;
        }
        ASSERT_NE(ring, nullptr);
        EXPECT_TRUE(ring->IsClosed());
        // The area is measured on the chords of the arcs (tolerance 0.001): 2/3 of the sag along the arcs.
        const double expected = 100 + 40 * d + M_PI * d * d;
        EXPECT_NEAR(ring->Area(), expected, 0.001 * 2 * M_PI * d);
        EXPECT_LT(ring->Area(), expected);
        int arcs = 0;
        for (POSITION pos = ring->GetHeadPosition(); pos;) {
            const vdSpan* s = ring->GetNext(pos);
            if ((s->Type() & 0xFF) == Arc)
                ++arcs;
        }
        EXPECT_EQ(arcs, 4);
        for (const gePoint2& p : PointsOf(*out))
            if (std::fabs(p.x) < 15 && std::fabs(p.y) < 15) {
                EXPECT_NEAR(PolyDistance({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, p.x, p.y), d, 1e-6);
            }
    }
}

TEST(OffsetCreator, SquareWithHoleAndLShape)
{
    {
        auto g = GroupOf(Rectangle(0, 0, 20, 20) + Rectangle(8, 8, 12, 12));
        auto out = Offset(*g, 1.0);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->Count(), 2);
        double areas[2];
        int i = 0;
        for (POSITION pos = out->GetHeadPosition(); pos;)
            areas[i++] = vdContourGroup::GetNext(pos)->Area();
        std::sort(areas, areas + 2);
        EXPECT_NEAR(areas[0], 16 + 16 + M_PI, 0.001 * 2 * M_PI);
        EXPECT_NEAR(areas[1], 18 * 18, 1e-6);
    }
    {
        // L: 10 x 10 minus the 6 x 6 square at the top right; inward 1 gives an L with a concave corner arc.
        const Poly L = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
        auto g = GroupOf(Polygon(L));
        auto out = Offset(*g, 1.0);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->Count(), 1);
        const vdContour* c = out->GetHead();
        EXPECT_TRUE(c->ContainsArcs());
        // Inner L of widths 2: 8 x 2 + 2 x 6, with the concave corner rounded by radius 1.
        EXPECT_NEAR(c->Area(), 16 + 12 + (1 - M_PI / 4), 0.002);
        for (const gePoint2& p : PointsOf(*out))
            EXPECT_NEAR(PolyDistance({L}, p.x, p.y), 1.0, 1e-6);
    }
}

TEST(OffsetCreator, CircleOfArcsGivesConcentricCircles)
{
    const std::string circle = "contour closed\n p 10 0 0\n a -10 0 0 1\n a 10 0 0 1\nend\n";
    for (double d : {1.0, 5.0, 9.5}) {
        SCOPED_TRACE(d);
        auto g = GroupOf(circle);
        auto out = Offset(*g, d);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->Count(), 1);
        // Arc pieces whose sag is below the tolerance (near the centre) are kept as lines.
        if (d <= 5.0) {
            EXPECT_TRUE(out->GetHead()->ContainsArcs());
        }
        // The kit sees the circle as chords within 0.01.
        for (const gePoint2& p : PointsOf(*out))
            EXPECT_NEAR(std::hypot(p.x, p.y), 10 - d, 0.01);
    }
    auto g = GroupOf(circle);
    EXPECT_EQ(Offset(*g, 10.5), nullptr);
}

TEST(OffsetCreator, PassesStopWhenEmptyAndLieAtMinusZ)
{
    auto g = GroupOf(Rectangle(0, 0, 10, 10));
    vdVoronoiDiagram diagram(g.get(), true, true, true, true, true, false, nullptr);
    ASSERT_FALSE(diagram.IsFailed());
    vdOffsetCreator creator(true, 0.001);
    std::unique_ptr<vdContourGroup> out(creator.CreateOffsetPasses(1.0, 1.0, 2.5, 0, 0, false, false, &diagram));
    ASSERT_NE(out, nullptr);
    // Passes at 1, 2, 3, 4; the fifth (5) meets the centre only.
    ASSERT_EQ(out->Count(), 4);
    double side = 8;
    for (POSITION pos = out->GetHeadPosition(); pos; side -= 2) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        EXPECT_NEAR(c->Area(), side * side, 1e-6);
        for (POSITION sp = c->GetHeadPosition(); sp;) {
            const vdSpan* s = c->GetNext(sp);
            EXPECT_DOUBLE_EQ(s->StartPoint3D().z, -2.5);
            EXPECT_DOUBLE_EQ(s->EndPoint3D().z, -2.5);
        }
    }
    std::unique_ptr<vdContourGroup> two(creator.CreateOffsetPasses(1.0, 1.0, 0, 2, 0, false, false, &diagram));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->Count(), 2);
    EXPECT_EQ(creator.CreateOffsetPasses(1.0, 0.0, 0, 3, 0, false, false, &diagram), nullptr);
    EXPECT_EQ(creator.CreateOffsetPasses(1.0, 0.0, 0, 0, 0, false, false, &diagram), nullptr);
    // One pass without a stepover is a single offset.
    std::unique_ptr<vdContourGroup> one(creator.CreateOffsetPasses(2.0, 0.0, 1.0, 1, 0, false, false, &diagram));
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(one->Count(), 1);
    EXPECT_NEAR(one->GetHead()->Area(), 36.0, 1e-6);
    EXPECT_DOUBLE_EQ(one->GetHead()->StartPoint3D().z, -1.0);
}

TEST(OffsetCreator, ReducedLastStepoverLeavesTheOffsetEarly)
{
    auto g = GroupOf(Rectangle(0, 0, 10, 10));
    vdVoronoiDiagram diagram(g.get(), true, true, true, true, true, false, nullptr);
    ASSERT_FALSE(diagram.IsFailed());
    vdOffsetCreator creator(true, 0.001);
    // Stepover 1, last stepover 0.5: each pass crosses at D - (0.99 - 0.5), so its corners carry the medial
    // axis between that level and the offset.
    std::unique_ptr<vdContourGroup> out(creator.CreateOffsetPasses(1.0, 1.0, 0.0, 3, 0.5, true, true, &diagram));
    ASSERT_NE(out, nullptr);
    // The medial-axis links carry their clearance as z while the walk writes them and the offset pieces z 0, so
    // they never continue each other: each pass is one closed square at its distance plus one link (down the
    // corner bisector and back) per corner; all lie at height 0 afterwards.
    EXPECT_EQ(out->Count(), 15);
    const std::vector<Poly> square = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    double lowest[3] = {INFINITY, INFINITY, INFINITY};
    for (const gePoint2& p : PointsOf(*out)) {
        const double r = PolyDistance(square, p.x, p.y);
        // Pass k (distance k) runs between k - 0.49 and k.
        const int k = int(std::ceil(r - 1e-6));
        ASSERT_GE(k, 1);
        ASSERT_LE(k, 3);
        EXPECT_GE(r, k - 0.49 - 1e-6);
        lowest[k - 1] = std::min(lowest[k - 1], r);
    }
    for (int k = 1; k <= 3; ++k)
        EXPECT_NEAR(lowest[k - 1], k - 0.49, 1e-6);
    int squares = 0;
    for (POSITION pos = out->GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        EXPECT_DOUBLE_EQ(c->StartPoint3D().z, 0.0);
        if (std::fabs(c->Area()) > 1.0)
            ++squares;
    }
    EXPECT_EQ(squares, 3);
}

// A pass with a reduced last stepover follows the offset where the shape is wide and the medial axis through
// the narrow parts between the crossing level and the offset. Those are different pieces in 3D (the axis at
// z = -clearance, the offset at z 0), and no contour may join the two: every contour either runs along the
// offset of its pass or is a link whose points lie below the offset level except at its ends.
TEST(OffsetCreator, ReducedStepoverPassesKeepLinksApartFromOffsets)
{
    struct Case
    {
        const char* name;
        Poly outline;
        double start;
        bool bridged; // a link runs through the neck between x 10 and 16
    } cases[] = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1.0, false},
        // Two 10 x 10 squares joined by a neck 2.4 wide: clearance 1.2 along the neck, between the crossing
        // level 1.01 and the offset 1.5 of the first pass.
        {"dumbbell",
         {{0, 0},
          {10, 0},
          {10, 3.8},
          {16, 3.8},
          {16, 0},
          {26, 0},
          {26, 10},
          {16, 10},
          {16, 6.2},
          {10, 6.2},
          {10, 10},
          {0, 10}},
         1.5,
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto g = GroupOf(Polygon(k.outline));
        vdVoronoiDiagram diagram(g.get(), true, true, true, true, true, false, nullptr);
        ASSERT_FALSE(diagram.IsFailed());
        vdOffsetCreator creator(true, 0.001);
        std::unique_ptr<vdContourGroup> out(
            creator.CreateOffsetPasses(k.start, 1.0, 0.0, 2, 0.5, true, true, &diagram));
        ASSERT_NE(out, nullptr);
        const std::vector<Poly> input = {k.outline};
        int offsets = 0, links = 0;
        bool bridge = false;
        for (POSITION pos = out->GetHeadPosition(); pos;) {
            const vdContour* c = vdContourGroup::GetNext(pos);
            std::vector<gePoint2> pts;
            const int n = c->GetPolygonPoints(pts, 0.0005);
            ASSERT_GT(n, 1);
            // The pass of the contour: the offset distance nearest its largest clearance.
            double rmax = 0.0;
            std::vector<double> r(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                rmax = std::max(rmax, r[size_t(i)] = PolyDistance(input, pts[size_t(i)].x, pts[size_t(i)].y));
            const double D = k.start + std::round(rmax - k.start);
            double onOffset = 0.0; // length of the chords that lie on the offset
            bool below = false;    // a point below the offset level
            for (int i = 0; i < n; ++i) {
                below = below || r[size_t(i)] < D - 0.1;
                if (i > 0 && std::fabs(r[size_t(i)] - D) < 2e-3 && std::fabs(r[size_t(i - 1)] - D) < 2e-3)
                    onOffset +=
                        std::hypot(pts[size_t(i)].x - pts[size_t(i - 1)].x, pts[size_t(i)].y - pts[size_t(i - 1)].y);
                // A chord below the offset level that crosses the middle of the neck.
                if (i > 0 && r[size_t(i)] < D - 0.1 && (pts[size_t(i - 1)].x - 13) * (pts[size_t(i)].x - 13) < 0)
                    bridge = true;
            }
            EXPECT_FALSE(below && onOffset > 0.01) << "a link joined to an offset piece, pass " << D;
            (below ? links : offsets) += 1;
        }
        EXPECT_GT(offsets, 0);
        EXPECT_GT(links, 0);
        EXPECT_EQ(bridge, k.bridged);
    }
}

TEST(OffsetCreator, CentreLineReachesTheSurfaceAtCorners)
{
    auto g = GroupOf(Rectangle(0, 0, 10, 4));
    auto out = Offset(*g, 100.0, true);
    ASSERT_NE(out, nullptr);
    double deepest = 0;
    int atSurface = 0;
    for (POSITION pos = out->GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        for (POSITION sp = c->GetHeadPosition(); sp;) {
            const vdSpan* s = c->GetNext(sp);
            for (const gePoint3& p : {s->StartPoint3D(), s->EndPoint3D()}) {
                deepest = std::min(deepest, p.z);
                if (p.z > -1e-9) {
                    ++atSurface;
                    const bool corner = (std::fabs(p.x) < 1e-6 || std::fabs(p.x - 10) < 1e-6) &&
                                        (std::fabs(p.y) < 1e-6 || std::fabs(p.y - 4) < 1e-6);
                    EXPECT_TRUE(corner) << p.x << " " << p.y;
                } else {
                    // Below the surface: z is minus the clearance.
                    EXPECT_NEAR(-p.z, PolyDistance({{{0, 0}, {10, 0}, {10, 4}, {0, 4}}}, p.x, p.y), 1e-6);
                }
            }
        }
    }
    EXPECT_NEAR(deepest, -2.0, 1e-9);
    EXPECT_GT(atSurface, 0);
}

TEST(OffsetCreator, RandomPolygonsOffsetsLieAtTheDistance)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> radius(4.0, 10.0);
    for (int trial = 0; trial < 12; ++trial) {
        Poly pts;
        const int n = 5 + trial % 7;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            const double r = radius(rng);
            pts.push_back({r * std::cos(a), r * std::sin(a)});
        }
        for (double d : {0.3, 1.0, 2.0}) {
            SCOPED_TRACE(trial * 10 + d);
            auto g = GroupOf(Polygon(pts));
            auto out = Offset(*g, d);
            if (!out)
                continue;
            // Pieces shorter than the contour tolerance (0.001) are joined into their neighbours.
            for (const gePoint2& p : PointsOf(*out))
                EXPECT_NEAR(PolyDistance({pts}, p.x, p.y), d, 1e-3);
        }
    }
}

TEST(OffsetCreator, ClearanceBandPiecesLieAtTheDistanceAndDepth)
{
    auto g = GroupOf(Rectangle(0, 0, 10, 6));
    vdVoronoiDiagram diagram(g.get(), true, true, true, true, true, false, nullptr);
    ASSERT_FALSE(diagram.IsFailed());
    vdOffsetCreator creator(true, 0.001);
    std::unique_ptr<vdContourGroup> out(creator.CreateClearanceContours(1.0, 1.0, 2.5, 0.75, &diagram));
    ASSERT_NE(out, nullptr);
    ASSERT_FALSE(out->IsEmpty());
    const std::vector<Poly> rect = {{{0, 0}, {10, 0}, {10, 6}, {0, 6}}};
    int pieces = 0;
    for (POSITION pos = out->GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        for (POSITION sp = c->GetHeadPosition(); sp;) {
            const vdSpan* s = c->GetNext(sp);
            EXPECT_DOUBLE_EQ(s->StartPoint3D().z, -0.75);
            EXPECT_DOUBLE_EQ(s->EndPoint3D().z, -0.75);
            const int type = s->Type() & 0xFF;
            if (type == NormalLine || type == Arc) {
                ++pieces;
                // Band pieces are offsets at the distance; with the band above it they lie in their own cells.
                EXPECT_NEAR(PolyDistance(rect, s->StartPoint3D().x, s->StartPoint3D().y), 1.0, 1e-6);
                EXPECT_NEAR(PolyDistance(rect, s->EndPoint3D().x, s->EndPoint3D().y), 1.0, 1e-6);
            } else if (type == TempLine2 || type == TempLine3) {
                // Links run between the medial axis (clearance 1 to 2.5) and the offset.
                const double a = PolyDistance(rect, s->StartPoint3D().x, s->StartPoint3D().y);
                const double b = PolyDistance(rect, s->EndPoint3D().x, s->EndPoint3D().y);
                EXPECT_GE(std::min(a, b), 1.0 - 1e-6);
                EXPECT_LE(std::max(a, b), 2.5 + 1e-6);
            }
        }
    }
    EXPECT_GT(pieces, 0);
}

// A cutter whose depth at a radius is twice the radius (a V-bit of about 53 degrees).
struct SteepCutter : vdCutterShape
{
    float GetDepthAtRadius(float radius, bool) const override { return 2.0f * radius; }
    float GetRadiusAtDepth(float depth, bool) const override { return depth / 2.0f; }
    float GetFlatRadius(bool) const override { return 0.0f; }
};

TEST(OffsetCreator, CutterTurnsClearancesIntoDepths)
{
    auto g = GroupOf(Rectangle(0, 0, 10, 4));
    vdVoronoiDiagram diagram(g.get(), true, true, true, true, true, false, nullptr);
    ASSERT_FALSE(diagram.IsFailed());
    SteepCutter cutter;
    vdOffsetCreator creator(true, 0.001);
    std::unique_ptr<vdContourGroup> out(creator.CreateOffset(100.0, true, &diagram, &cutter));
    ASSERT_NE(out, nullptr);
    double deepest = 0;
    for (POSITION pos = out->GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        for (POSITION sp = c->GetHeadPosition(); sp;) {
            const vdSpan* s = c->GetNext(sp);
            deepest = std::min({deepest, s->StartPoint3D().z, s->EndPoint3D().z});
        }
    }
    // The deepest clearance is 2 (half the width); the cutter reaches it at depth 4.
    EXPECT_NEAR(deepest, -4.0, 1e-5);
}

int CancelAlways(void*, int)
{
    return 0;
}

TEST(OffsetCreator, CancelGivesNullAndLeavesTheKitAborted)
{
    auto g = GroupOf(Rectangle(0, 0, 10, 10));
    vdVoronoiDiagram diagram(g.get(), true, true, true, true, true, false, nullptr);
    ASSERT_FALSE(diagram.IsFailed());
    vdGeometryProgressHook& hook = vdGetGeometryProgressHook();
    const vdGeometryProgressHook saved = hook;
    hook.callback = CancelAlways;
    hook.counter = 0;
    vdOffsetCreator creator(true, 0.001);
    std::unique_ptr<vdContourGroup> out(creator.CreateOffset(1.0, false, &diagram, nullptr));
    hook = saved;
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(creator.IsFailed());
    EXPECT_TRUE(vkKit().IsAborted());
    EXPECT_EQ(vkKit().GetErrorCode(), 9999);
}

TEST(OffsetCreator, NarrowShapeWithCentreLineFollowsTheAxis)
{
    // A thin sliver: with the centre line and a distance above its clearance, the carve follows the axis.
    auto g = GroupOf(Rectangle(0, 0, 10, 0.2));
    auto out = Offset(*g, 1.0, true);
    ASSERT_NE(out, nullptr);
    double deepest = 0;
    for (POSITION pos = out->GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        for (POSITION sp = c->GetHeadPosition(); sp;) {
            const vdSpan* s = c->GetNext(sp);
            deepest = std::min({deepest, s->StartPoint3D().z, s->EndPoint3D().z});
        }
    }
    EXPECT_NEAR(deepest, -0.1, 1e-6);
}

} // namespace

// The centre line of star-like polygons with a hole: their axes are full of point-to-segment edges that pass
// the vertex of their parabola, where the kit's rounding puts the vertex a hair to either side. Every tour
// must still come back whole, with every point at minus its clearance.
TEST(OffsetCreator, CentreLineOfRandomPolygonsWithHolesIsWhole)
{
    std::mt19937 rng(4321);
    std::uniform_real_distribution<double> radius(8.0, 12.0);
    std::uniform_real_distribution<double> phase(0.0, 1.0);
    for (int trial = 0; trial < 10; ++trial) {
        SCOPED_TRACE(trial);
        Poly outer, hole;
        const int n = 7 + trial % 9;
        const double p0 = phase(rng);
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * (i + p0) / n;
            const double r = radius(rng);
            outer.push_back({r * std::cos(a), r * std::sin(a)});
        }
        const double p1 = phase(rng);
        for (int i = 0; i < 5; ++i) {
            const double a = 2 * M_PI * (i + p1) / 5;
            hole.push_back({0.3 + 3.1 * std::cos(a), -0.2 + 3.1 * std::sin(a)});
        }
        auto g = GroupOf(Polygon(outer) + Polygon(hole));
        vdVoronoiDiagram diagram(g.get(), true, true, true, true, true, false, nullptr);
        ASSERT_FALSE(diagram.IsFailed());
        vdOffsetCreator creator(true, 0.001);
        std::unique_ptr<vdContourGroup> out(creator.CreateOffset(100.0, true, &diagram, nullptr));
        EXPECT_FALSE(creator.IsFailed());
        ASSERT_NE(out, nullptr);
        int points = 0;
        for (POSITION pos = out->GetHeadPosition(); pos;) {
            const vdContour* c = vdContourGroup::GetNext(pos);
            for (POSITION sp = c->GetHeadPosition(); sp;) {
                const vdSpan* s = c->GetNext(sp);
                for (const gePoint3& p : {s->StartPoint3D(), s->EndPoint3D()}) {
                    EXPECT_NEAR(-p.z, PolyDistance({outer, hole}, p.x, p.y), 1e-3) << p.x << " " << p.y;
                    ++points;
                }
            }
        }
        EXPECT_GT(points, 2 * (n + 5));
    }
}

// A series of passes ends where the next pass would lie beyond every clearance of the diagram, without walking
// it: a walk at such a distance writes nothing, and the open-ended series equals, span for span, the series of
// exactly the passes that meet the shape and (without a reduced last stepover) the single offsets at their
// distances, on rectangles and random polygons with and without holes.
TEST(OffsetCreator, PassesEndingBeyondTheClearancesEqualTheCountedPasses)
{
    std::mt19937 rng(2468);
    std::uniform_real_distribution<double> radius(8.0, 12.0);
    std::uniform_real_distribution<double> phase(0.0, 1.0);
    std::vector<std::string> shapes = {Rectangle(0, 0, 10, 10), Rectangle(0, 0, 30, 7)};
    for (int trial = 0; trial < 6; ++trial) {
        Poly outer, hole;
        const int n = 6 + trial;
        const double p0 = phase(rng);
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * (i + p0) / n;
            const double r = radius(rng);
            outer.push_back({r * std::cos(a), r * std::sin(a)});
        }
        for (int i = 0; i < 5; ++i) {
            const double a = 2 * M_PI * (i + phase(rng)) / 5;
            hole.push_back({0.4 + 2.7 * std::cos(a), -0.3 + 2.7 * std::sin(a)});
        }
        shapes.push_back(Polygon(outer) + (trial % 2 ? Polygon(hole) : std::string()));
    }
    // The spans of two groups alike: types and end points exactly.
    const auto expectSame = [](const vdContourGroup& a, const vdContourGroup& b) {
        ASSERT_EQ(a.Count(), b.Count());
        for (POSITION pa = a.GetHeadPosition(), pb = b.GetHeadPosition(); pa && pb;) {
            const vdContour* ca = vdContourGroup::GetNext(pa);
            const vdContour* cb = vdContourGroup::GetNext(pb);
            ASSERT_EQ(ca->Count(), cb->Count());
            for (POSITION sa = ca->GetHeadPosition(), sb = cb->GetHeadPosition(); sa && sb;) {
                const vdSpan* x = ca->GetNext(sa);
                const vdSpan* y = cb->GetNext(sb);
                EXPECT_EQ(x->Type(), y->Type());
                for (const auto& [p, q] :
                     {std::pair(x->StartPoint3D(), y->StartPoint3D()), std::pair(x->EndPoint3D(), y->EndPoint3D())}) {
                    EXPECT_EQ(p.x, q.x);
                    EXPECT_EQ(p.y, q.y);
                    EXPECT_EQ(p.z, q.z);
                }
            }
        }
    };
    struct Series
    {
        double start, stepover, lastStepover;
        bool reduced;
    };
    const Series series[] = {{0.5, 1.0, 0.0, false}, {1.3, 2.2, 0.0, false}, {0.7, 1.5, 0.4, true}};
    const double depth = 1.5;
    for (size_t s = 0; s < shapes.size(); ++s) {
        auto g = GroupOf(shapes[s]);
        vdVoronoiDiagram diagram(g.get(), true, true, true, true, true, false, nullptr);
        ASSERT_FALSE(diagram.IsFailed());
        const double reach = diagram.GetMaxClearance();
        for (const Series& k : series) {
            SCOPED_TRACE(testing::Message() << "shape " << s << " start " << k.start);
            vdOffsetCreator creator(true, 0.001);
            // The passes whose crossing (the offset less the reduction) lies within the clearances.
            const double reduction = k.reduced ? 0.99 * k.stepover - k.lastStepover : 0.0;
            int counted = 0;
            while (k.start + counted * k.stepover - reduction <= reach)
                ++counted;
            ASSERT_GE(counted, 1);
            const double beyond = k.start + counted * k.stepover;
            EXPECT_EQ(
                std::unique_ptr<vdContourGroup>(creator.CreateOffset(beyond - reduction, false, &diagram, nullptr)),
                nullptr);
            EXPECT_FALSE(creator.IsFailed());
            std::unique_ptr<vdContourGroup> open(creator.CreateOffsetPasses(
                k.start, k.stepover, depth, 0, k.lastStepover, k.reduced, k.reduced, &diagram));
            std::unique_ptr<vdContourGroup> exact(creator.CreateOffsetPasses(
                k.start, k.stepover, depth, counted, k.lastStepover, k.reduced, k.reduced, &diagram));
            ASSERT_NE(open, nullptr);
            ASSERT_NE(exact, nullptr);
            expectSame(*open, *exact);
            if (!k.reduced) {
                // The single offsets may begin their closed contours elsewhere: the span ends as sorted lists.
                const auto ends = [](const vdContourGroup& group) {
                    std::vector<std::pair<double, double>> all;
                    for (POSITION pos = group.GetHeadPosition(); pos;) {
                        const vdContour* c = vdContourGroup::GetNext(pos);
                        for (POSITION sp = c->GetHeadPosition(); sp;) {
                            const vdSpan* x = c->GetNext(sp);
                            all.emplace_back(x->StartPoint3D().x, x->StartPoint3D().y);
                            all.emplace_back(x->EndPoint3D().x, x->EndPoint3D().y);
                        }
                    }
                    std::sort(all.begin(), all.end());
                    return all;
                };
                vdContourGroup singles(true);
                for (int i = 0; i < counted; ++i)
                    if (vdContourGroup* one = creator.CreateOffset(k.start + i * k.stepover, false, &diagram, nullptr))
                        singles.AppendGroup(one);
                EXPECT_EQ(open->Count(), singles.Count());
                EXPECT_EQ(ends(*open), ends(singles));
            }
            // A series that starts beyond the clearances has nothing and is no failure.
            EXPECT_EQ(std::unique_ptr<vdContourGroup>(
                          creator.CreateOffsetPasses(beyond, k.stepover, depth, 0, 0.0, false, false, &diagram)),
                      nullptr);
            EXPECT_FALSE(creator.IsFailed());
        }
    }
}
