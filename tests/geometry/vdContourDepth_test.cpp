// Depth mapping of carving contours against cutters of known shape, the surface treatments, clamped copies and
// copies of the start of a contour; and the tool's own depth and radius lookups.
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdLineSpan.h"
#include "machining/mcTool.h"
#include "util/utCurveInterpolator.h"
#include "vdTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace vdtest;

namespace {

constexpr double kDegrees = 0.017453292519943295;

// A V-bit of the included angle: depth = radius x tan(90 - angle / 2), no tip.
class VBit : public mcTool
{
public:
    explicit VBit(double angle) : mcTool(VBIT, true), m_k(float(std::tan((90.0 - angle / 2.0) * kDegrees)))
    {
        m_maxRadius = 50.0f;
    }
    float GetDepthAtRadius(float radius, bool) const override { return radius * m_k; }
    float GetRadiusAtDepth(float depth, bool) const override { return depth / m_k; }
    float K() const { return m_k; }

private:
    float m_k;
};

// An engraving cutter: flat up to the tip radius, then a cone of slope g.
class Engraver : public mcTool
{
public:
    Engraver(float flat, float slope) : mcTool(ENGRAVING, true), m_flat(flat), m_slope(slope) {}
    float GetDepthAtRadius(float radius, bool) const override
    {
        return radius < m_flat ? 0.0f : (radius - m_flat) * m_slope;
    }
    float GetRadiusAtDepth(float depth, bool) const override { return m_flat + depth / m_slope; }
    float GetFlatRadius(bool) const override { return m_flat; }

private:
    float m_flat;
    float m_slope;
};

// A ball nose of radius R: a curved profile.
class Ball : public mcTool
{
public:
    explicit Ball(float r) : mcTool(BALL_NOSE, true), m_r(r) {}
    float GetDepthAtRadius(float radius, bool) const override
    {
        if (radius >= m_r)
            return m_r;
        return m_r - std::sqrt(m_r * m_r - radius * radius);
    }
    float GetRadiusAtDepth(float depth, bool) const override { return std::sqrt(depth * (2 * m_r - depth)); }

private:
    float m_r;
};

// A profile given as a polyline.
class PolylineProfile : public utCurvePolygonSource
{
public:
    explicit PolylineProfile(std::vector<gePoint2> points) : m_points(std::move(points)) {}
    bool IsEmpty() const override { return m_points.size() < 2; }
    bool WalkPolygon(double, const std::function<void(double, double)>& visit) const override
    {
        for (const gePoint2& p : m_points)
            visit(p.x, p.y);
        return true;
    }

private:
    std::vector<gePoint2> m_points;
};

// A tool whose answers come from the base class's profile tables.
class ProfiledTool : public mcTool
{
public:
    ProfiledTool(bool inMM, const utCurvePolygonSource& profile) : mcTool(FORM_TOOL, inMM)
    {
        built = BuildTables(profile);
    }
    bool built = false;
};

std::vector<const vdSpan*> Spans(const vdContour& c)
{
    std::vector<const vdSpan*> out;
    for (POSITION pos = c.GetHeadPosition(); pos;)
        out.push_back(vdContour::GetNext(pos));
    return out;
}

std::unique_ptr<vdContour> Line3(const gePoint3& a, const gePoint3& b, double tol = 0.001)
{
    auto c = std::make_unique<vdContour>(-1, tol);
    c->AppendSpan(new vdLineSpan(a, b));
    return c;
}

// An open contour through the points, with their z.
std::unique_ptr<vdContour> Path3(std::initializer_list<gePoint3> points, double tol = 0.001)
{
    auto c = std::make_unique<vdContour>(-1, tol);
    const gePoint3* prev = nullptr;
    for (const gePoint3& p : points) {
        if (prev) {
            EXPECT_TRUE(c->AppendSpan(new vdLineSpan(*prev, p)));
        }
        prev = &p;
    }
    return c;
}

} // namespace

TEST(vdContourDepthTest, AVBitFollowsALineWithOneLine)
{
    const VBit vbit(60.0);
    auto c = Line3(gePoint3(0, 0, -1), gePoint3(10, 0, -3));
    std::unique_ptr<vdContour> d(c->CreateDepthCopy(&vbit, true));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->Count(), 1);
    EXPECT_FLOAT_EQ(float(d->StartPoint3D().z), -vbit.K());
    EXPECT_FLOAT_EQ(float(d->EndPoint3D().z), -3.0f * vbit.K());
    EXPECT_EQ(d->EndPoint3D().x, 10.0);
    EXPECT_EQ(d->GetFirstSpan()->Type(), NormalLine);
    EXPECT_NEAR(vbit.K(), std::sqrt(3.0), 1e-6);
    // The source keeps its radii.
    EXPECT_EQ(c->StartPoint3D().z, -1.0);
}

TEST(vdContourDepthTest, ACurvedProfileDividesTheLine)
{
    const Ball ball(5.0f);
    auto c = Line3(gePoint3(0, 0, -1), gePoint3(10, 0, -3));
    std::unique_ptr<vdContour> d(c->CreateDepthCopy(&ball, true));
    ASSERT_NE(d, nullptr);
    EXPECT_GT(d->Count(), 1);
    EXPECT_LE(d->Count(), 16);
    for (const vdSpan* s : Spans(*d)) {
        for (const gePoint3& p : {s->StartPoint3D(), s->EndPoint3D()}) {
            // The radius runs linearly from 1 to 3 along x; every vertex carries the true depth there.
            const float r = float(1.0 + 2.0 * p.x / 10.0);
            EXPECT_NEAR(p.z, -ball.GetDepthAtRadius(r, true), 1e-6) << p.x;
        }
        EXPECT_EQ(s->Type(), NormalLine);
    }
    // Where the lines are short enough the middle's true depth lies within the tolerance of the chord.
    const vdSpan* last = d->GetLastSpan();
    const gePoint3 m = MidPoint(last->StartPoint3D(), last->EndPoint3D());
    const float rm = float(1.0 + 2.0 * m.x / 10.0);
    EXPECT_LT(std::fabs(m.z + ball.GetDepthAtRadius(rm, true)), 0.01);
}

TEST(vdContourDepthTest, AnArcTakesTheDepthOfItsStart)
{
    const VBit vbit(90.0);
    vdContour c(-1, 0.001);
    c.AppendSpan(new vdArcSpan(gePoint3(0, 0, -2), gePoint3(4, 0, -2.5), 0.5, LeadInArc));
    std::unique_ptr<vdContour> d(c.CreateDepthCopy(&vbit, true));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->Count(), 1);
    const vdSpan* a = d->GetFirstSpan();
    EXPECT_EQ(a->Type(), Arc);
    EXPECT_FLOAT_EQ(float(a->StartPoint3D().z), -2.0f);
    EXPECT_FLOAT_EQ(float(a->EndPoint3D().z), -2.0f);
    EXPECT_EQ(static_cast<const vdArcSpan*>(a)->Bulge(), 0.5);
}

TEST(vdContourDepthTest, AFlatTipCutsAtTheSurfaceNearTheCentreLine)
{
    const Engraver tool(1.0f, 1.0f);
    // From the centre line to radius 3: at z 0 to the point one third along, then the depth line.
    auto out = Line3(gePoint3(0, 0, 0), gePoint3(9, 0, -3));
    std::unique_ptr<vdContour> d(out->CreateDepthCopy(&tool, true));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->Count(), 2);
    EXPECT_EQ(d->GetFirstSpan()->StartPoint3D().z, 0.0);
    EXPECT_NEAR(d->GetFirstSpan()->EndPoint3D().x, 3.0, 1e-12);
    EXPECT_EQ(d->GetFirstSpan()->EndPoint3D().z, 0.0);
    EXPECT_FLOAT_EQ(float(d->EndPoint3D().z), -2.0f);
    // The mirror: from radius 3 to the centre line.
    auto in = Line3(gePoint3(9, 0, -3), gePoint3(0, 0, 0));
    std::unique_ptr<vdContour> e(in->CreateDepthCopy(&tool, true));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->Count(), 2);
    EXPECT_FLOAT_EQ(float(e->StartPoint3D().z), -2.0f);
    EXPECT_NEAR(e->GetFirstSpan()->EndPoint3D().x, 3.0, 1e-12);
    EXPECT_EQ(e->GetLastSpan()->EndPoint3D().z, 0.0);
    // Wholly within the tip: one line at the surface, from either end.
    const gePoint3 ends[2][2] = {{{0, 0, 0}, {1, 0, -0.5}}, {{0, 0, -0.5}, {1, 0, 0}}};
    for (const auto& e : ends) {
        std::unique_ptr<vdContour> f(Line3(e[0], e[1])->CreateDepthCopy(&tool, true));
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->Count(), 1);
        EXPECT_EQ(f->StartPoint3D().z, 0.0);
        EXPECT_EQ(f->EndPoint3D().z, 0.0);
    }
}

TEST(vdContourDepthTest, CopiesOfWholeContours)
{
    const VBit vbit(90.0);
    EXPECT_EQ(Line3(gePoint3(0, 0, -1), gePoint3(1, 0, -1))->CreateDepthCopy(nullptr, true), nullptr);
    vdContour empty(0.001);
    EXPECT_EQ(empty.CreateDepthCopy(&vbit, true), nullptr);

    // A closed carving contour stays closed; a Bezier is followed along its polygon.
    vdContour c(-1, 0.001);
    c.AppendPoint(gePoint3(0, 0, -1));
    c.LineTo(gePoint3(10, 0, -2));
    c.BezierTo(gePoint3(10, 10, -2), gePoint2(14, 3), gePoint2(14, 7));
    c.LineTo(gePoint3(0, 0, -1));
    ASSERT_TRUE(c.IsClosed());
    std::unique_ptr<vdContour> d(c.CreateDepthCopy(&vbit, true));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsClosed());
    EXPECT_FALSE(d->ContainsBeziers());
    EXPECT_GT(d->Count(), 4);
    double maxX = 0.0;
    for (const vdSpan* s : Spans(*d)) {
        maxX = std::max(maxX, s->EndPoint2D().x);
        EXPECT_LE(s->EndPoint3D().z, -1.0 + 1e-6);
        EXPECT_GE(s->EndPoint3D().z, -2.0 - 1e-6);
    }
    EXPECT_NEAR(maxX, 13.0, 0.01); // the curve's extreme, not its chord

    // A single point.
    vdContour point(0.001);
    point.AppendPoint(gePoint3(3, 4, -2));
    std::unique_ptr<vdContour> p(point.CreateDepthCopy(&vbit, true));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsSinglePoint());
    EXPECT_FLOAT_EQ(float(p->StartPoint3D().z), -2.0f);
}

TEST(vdContourDepthTest, DepthAtSignedRadiusAndTheLevelCount)
{
    const VBit vbit(90.0);
    EXPECT_FLOAT_EQ(float(vdContour::DepthAtSignedRadius(-2.0, &vbit, true)), -2.0f);
    EXPECT_FLOAT_EQ(float(vdContour::DepthAtSignedRadius(3.0, &vbit, true)), 3.0f);
    const Ball ball(5.0f);
    vdContour c(-1, 0.001);
    int level = 0;
    const gePoint3 a(0, 0, -ball.GetDepthAtRadius(1, true));
    const gePoint3 b(10, 0, -ball.GetDepthAtRadius(4.9f, true));
    ASSERT_TRUE(c.AppendDepthLine(a, b, -1, -4.9, TempLine2, &ball, true, 1e-12, 5, &level));
    EXPECT_EQ(level, 0); // back where it began
    EXPECT_EQ(c.Count(), 16);
    EXPECT_EQ(c.GetFirstSpan()->Type(), TempLine2);
}

TEST(vdContourDepthTest, RemoveSurfaceLoops)
{
    auto flat = Path3({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}});
    ASSERT_TRUE(flat->IsClosed());
    EXPECT_TRUE(flat->RemoveSurfaceLoops());
    EXPECT_TRUE(flat->IsEmpty());

    auto open = Path3({{0, 0, 0}, {4, 0, 0}, {4, 4, -1}});
    EXPECT_FALSE(open->RemoveSurfaceLoops());
    EXPECT_EQ(open->Count(), 2);
    vdContour empty(0.001);
    EXPECT_FALSE(empty.RemoveSurfaceLoops());

    // A loop along the surface between two dips goes; the contour starts at its deepest point.
    auto c = Path3({{10, 0, 0}, {12, 0, 0}, {12, 2, 0}, {10, 0, 0}, {10, 10, -2}, {0, 0, -3}, {10, 0, 0}});
    ASSERT_TRUE(c->IsClosed());
    ASSERT_TRUE(c->RemoveSurfaceLoops());
    ASSERT_EQ(c->Count(), 3);
    EXPECT_EQ(c->StartPoint3D().z, -3.0);
    for (const vdSpan* s : Spans(*c))
        EXPECT_FALSE(vdContour::IsAtSurface(s, 1e-13));

    // A run along the surface that does not come back stays.
    auto run = Path3({{0, 0, -2}, {5, 0, 0}, {6, 0, 0}, {6, 5, -2}, {0, 0, -2}});
    ASSERT_TRUE(run->RemoveSurfaceLoops());
    EXPECT_EQ(run->Count(), 4);
}

TEST(vdContourDepthTest, LiftSurfaceRuns)
{
    auto c = Path3({{0, 0, -2}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, -2}});
    ASSERT_TRUE(c->LiftSurfaceRuns(0.5));
    ASSERT_EQ(c->Count(), 6);
    const std::vector<const vdSpan*> s = Spans(*c);
    // The dip, the line up, the lifted run, the line down to the next dip's start, the dip.
    EXPECT_EQ(s[0]->EndPoint3D().z, 0.0);
    EXPECT_EQ(s[1]->StartPoint3D().x, 1.0);
    EXPECT_EQ(s[1]->StartPoint3D().z, 0.0);
    EXPECT_EQ(s[1]->EndPoint3D().x, 1.0);
    EXPECT_EQ(s[1]->EndPoint3D().z, 0.5);
    EXPECT_EQ(s[2]->StartPoint3D().z, 0.5);
    EXPECT_EQ(s[3]->EndPoint3D().z, 0.5);
    EXPECT_EQ(s[4]->StartPoint3D().z, 0.5);
    EXPECT_EQ(s[4]->EndPoint3D().x, 3.0);
    EXPECT_EQ(s[4]->EndPoint3D().z, 0.0);
    EXPECT_EQ(s[5]->EndPoint3D().z, -2.0);

    EXPECT_FALSE(c->LiftSurfaceRuns(0.0));
    vdContour empty(0.001);
    EXPECT_FALSE(empty.LiftSurfaceRuns(1.0));
    auto flat = Path3({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}});
    EXPECT_TRUE(flat->LiftSurfaceRuns(1.0));
    EXPECT_TRUE(flat->IsEmpty());
    // An open run at the end gets no line down.
    auto tail = Path3({{0, 0, -1}, {1, 0, 0}, {2, 0, 0}});
    ASSERT_TRUE(tail->LiftSurfaceRuns(1.0));
    EXPECT_EQ(tail->Count(), 3);
    EXPECT_EQ(tail->EndPoint3D().z, 1.0);
}

TEST(vdContourDepthTest, ZClampedCopy)
{
    auto c = Path3({{0, 0, 0}, {1, 0, -8}, {2, 0, -8}, {3, 0, -8}, {4, 0, 0}});
    std::unique_ptr<vdContour> d(c->CreateZClampedCopy(-5, 0.01));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->Count(), 3);
    EXPECT_EQ(d->GetSpan(0)->EndPoint3D().z, -5.0);
    EXPECT_EQ(d->GetSpan(1)->StartPoint3D().x, 1.0);
    EXPECT_EQ(d->GetSpan(1)->EndPoint3D().x, 3.0);
    EXPECT_EQ(d->GetSpan(1)->EndPoint3D().z, -5.0);
    EXPECT_EQ(c->Count(), 4);
    EXPECT_EQ(c->GetSpan(1)->StartPoint3D().z, -8.0);
    std::unique_ptr<vdContour> unmerged(c->CreateZClampedCopy(-5, 0.0));
    EXPECT_EQ(unmerged->Count(), 4);
    std::unique_ptr<vdContour> above(c->CreateZClampedCopy(-10, 0.01));
    EXPECT_EQ(above->Count(), 4);
    EXPECT_EQ(above->GetSpan(1)->StartPoint3D().z, -8.0);
    // A flat run that reaches the end of the list stays as it is.
    auto end = Path3({{0, 0, 0}, {1, 0, -8}, {2, 0, -8}, {3, 0, -8}});
    std::unique_ptr<vdContour> e(end->CreateZClampedCopy(-5, 0.01));
    EXPECT_EQ(e->Count(), 3);
    // A run that bends is not merged.
    auto bent = Path3({{0, 0, 0}, {1, 0, -8}, {2, 1, -8}, {3, 0, -8}, {4, 0, 0}});
    std::unique_ptr<vdContour> b(bent->CreateZClampedCopy(-5, 0.01));
    EXPECT_EQ(b->Count(), 4);
}

TEST(vdContourDepthTest, ReplaceRunWithLine)
{
    auto c = Path3({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 1, 0}});
    const POSITION first = c->GetHeadPosition()->next;
    const POSITION stop = c->GetTailPosition();
    EXPECT_FALSE(c->ReplaceRunWithLine(stop, first)); // stop before first
    auto other = Path3({{0, 0, 0}, {1, 0, 0}});
    EXPECT_FALSE(c->ReplaceRunWithLine(other->GetHeadPosition(), stop));
    EXPECT_FALSE(c->ReplaceRunWithLine(first, nullptr));
    EXPECT_EQ(c->Count(), 4);
    ASSERT_TRUE(c->ReplaceRunWithLine(first, stop));
    ASSERT_EQ(c->Count(), 3);
    EXPECT_EQ(c->GetSpan(1)->EndPoint2D().x, 3.0);
}

TEST(vdContourDepthTest, CopyOfStart)
{
    auto square = Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    std::unique_ptr<vdContour> a(square->CreateCopyOfStart(10, 0.001, false));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->Count(), 3);
    EXPECT_EQ(a->EndPoint2D().x, 2.0);
    EXPECT_EQ(a->EndPoint2D().y, 4.0);
    EXPECT_EQ(a->GetTag(), -1);
    std::unique_ptr<vdContour> b(square->CreateCopyOfStart(20, 0.001, true));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Count(), 5);
    EXPECT_EQ(b->EndPoint2D().x, 4.0);
    EXPECT_EQ(b->EndPoint2D().y, 0.0);
    EXPECT_DOUBLE_EQ(b->Length(), 20.0);
    std::unique_ptr<vdContour> c(square->CreateCopyOfStart(20, 0.001, false));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Count(), 4); // no wrap: the whole contour once
    EXPECT_EQ(square->CreateCopyOfStart(0, 0.001, true), nullptr);
    EXPECT_EQ(square->CreateCopyOfStart(0.0005, 0.001, true), nullptr);
    vdContour point(0.001);
    point.AppendPoint(gePoint3(1, 1, 0));
    EXPECT_EQ(point.CreateCopyOfStart(5, 0.001, true), nullptr);

    // Curves are copied as lines, at the curve's heights, and join the lines after them.
    vdContour round(-1, 0.001);
    round.AppendPoint(gePoint3(0, 0, -1));
    round.ArcTo(gePoint3(4, 0, -1), 1.0);
    round.LineTo(gePoint3(0, 0, -1));
    std::unique_ptr<vdContour> d(round.CreateCopyOfStart(2 * gePi + 2, 0.001, false));
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->ContainsArcs());
    EXPECT_GT(d->Count(), 10);
    EXPECT_NEAR(d->EndPoint2D().x, 2.0, 2e-3); // the arc's polygon is a little shorter than the arc
    for (const vdSpan* s : Spans(*d))
        EXPECT_EQ(s->EndPoint3D().z, -1.0);

    // A copy that ends inside an arc ends at that length along the arc, not at that share of its parameter.
    std::unique_ptr<vdContour> e(round.CreateCopyOfStart(gePi / 2, 0.0001, false));
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->EndPoint2D().x, 2.0 - std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(std::fabs(e->EndPoint2D().y), std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(e->Length(), gePi / 2, 1e-3);
}

TEST(vdContourDepthTest, LeadingPartSplitsKeepsCurvesAndWraps)
{
    auto square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(square->CopyLeadingPart(0.0, 0.01, true), nullptr);
    std::unique_ptr<vdContour> part(square->CopyLeadingPart(15.0, 0.01, true));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->Count(), 2);
    EXPECT_NEAR(part->Length(), 15.0, 1e-9);
    EXPECT_NEAR(part->EndPoint3D().x, 10.0, 1e-9);
    EXPECT_NEAR(part->EndPoint3D().y, 5.0, 1e-9);
    std::unique_ptr<vdContour> wrapped(square->CopyLeadingPart(45.0, 0.01, true));
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->Count(), 5);
    EXPECT_NEAR(wrapped->Length(), 45.0, 1e-9);
    std::unique_ptr<vdContour> unwrapped(square->CopyLeadingPart(45.0, 0.01, false));
    ASSERT_NE(unwrapped, nullptr);
    EXPECT_NEAR(unwrapped->Length(), 40.0, 1e-9);
    vdContour point(0.001);
    point.AppendPoint(gePoint3(1, 1, 0));
    EXPECT_EQ(point.CopyLeadingPart(5, 0.001, true), nullptr);

    // An arc stays an arc, split at the length along it.
    vdContour round(-1, 0.001);
    round.AppendPoint(gePoint3(0, 0, -1));
    round.ArcTo(gePoint3(4, 0, -1), 1.0);
    round.LineTo(gePoint3(0, 0, -1));
    std::unique_ptr<vdContour> arc(round.CopyLeadingPart(gePi / 2, 0.0001, false));
    ASSERT_NE(arc, nullptr);
    EXPECT_TRUE(arc->ContainsArcs());
    EXPECT_EQ(arc->Count(), 1);
    // (lengths are measured along the arc's polygon at the tolerance)
    EXPECT_NEAR(arc->EndPoint2D().x, 2.0 - std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(std::fabs(arc->EndPoint2D().y), std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(arc->Length(), gePi / 2, 1e-3);
}

TEST(vdContourDepthTest, ToolTablesAndUnits)
{
    // A 90 degree cone of radius 5 with a shank, in millimetres.
    const PolylineProfile profile({{0, 0}, {5, 5}, {5, 20}, {0, 20}});
    const ProfiledTool tool(true, profile);
    ASSERT_TRUE(tool.built);
    EXPECT_TRUE(tool.HasProfileTables());
    EXPECT_EQ(tool.GetType(), FORM_TOOL);
    EXPECT_TRUE(tool.IsInMM());
    EXPECT_NEAR(tool.GetRadius(true), 5.0, 1e-6);
    EXPECT_NEAR(tool.GetDepthAtRadius(2.5f, true), 2.5, 0.01);
    EXPECT_NEAR(tool.GetRadiusAtDepth(3.0f, true), 3.0, 0.01);
    EXPECT_EQ(tool.GetFlatRadius(true), 0.0f);
    // Beyond the profile: the lookup says so, the slot operation gives the profile's limit.
    EXPECT_EQ(tool.LookupDepthAtRadius(5.5f, true), mcTool::kBeyondProfile);
    // (the profile's full depth: the largest sample of the depth table)
    EXPECT_NEAR(tool.GetDepthAtRadius(5.5f, true), 5.0, 0.01);
    EXPECT_EQ(tool.LookupRadiusAtDepth(6.0f, true), mcTool::kBeyondProfile);
    EXPECT_NEAR(tool.GetRadiusAtDepth(6.0f, true), 5.0, 1e-6);
    // Asked in inches: the argument goes in at 25.4 times, the answer comes back divided.
    EXPECT_NEAR(tool.GetDepthAtRadius(0.1f, false), 0.1, 0.01 / 25.4);
    EXPECT_NEAR(tool.GetRadius(false), 5.0 / 25.4, 1e-6);
    EXPECT_EQ(tool.LookupDepthAtRadius(0.3f, false), mcTool::kBeyondProfile); // 7.62 mm
    // An inch tool asked in millimetres.
    const PolylineProfile inchProfile({{0, 0}, {0.25, 0.25}, {0.25, 1}, {0, 1}});
    const ProfiledTool inch(false, inchProfile);
    ASSERT_TRUE(inch.built);
    EXPECT_NEAR(inch.GetDepthAtRadius(2.54f, true), 2.54, 0.0004 * 25.4);

    // Without tables every lookup is beyond the profile, and the limits are 0.
    const PolylineProfile none({});
    const ProfiledTool bare(true, none);
    EXPECT_FALSE(bare.built);
    EXPECT_FALSE(bare.HasProfileTables());
    EXPECT_EQ(bare.LookupDepthAtRadius(0.0f, true), mcTool::kBeyondProfile);
    EXPECT_EQ(bare.GetDepthAtRadius(1.0f, true), 0.0f);

    // The depth copy against the tool's own tables.
    auto c = Line3(gePoint3(0, 0, -1), gePoint3(10, 0, -3));
    std::unique_ptr<vdContour> d(c->CreateDepthCopy(&tool, true));
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->StartPoint3D().z, -1.0, 0.01);
    EXPECT_NEAR(d->EndPoint3D().z, -3.0, 0.01);

    // Every tool has its own identity.
    const VBit a(90);
    const VBit b(90);
    EXPECT_NE(a.GetUUID(), b.GetUUID());
}
