// Group offsetting: oriented copies, outward and inward offsets with the frame's offsets removed, pass series,
// open vectors offset to one side, and source linking by UUID.

#include "bench/benchSign.h"
#include "engines/vdGroupOffsetting.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Contours are added in text order, so in the tests the head is the first contour written and the
// tail the last. release() gives up the pointer's ownership as the contour goes into the group.
std::unique_ptr<vdContourGroup> GroupOf(const std::string& text)
{
    auto group = std::make_unique<vdContourGroup>(true);
    for (auto& c : vdContourFixture::Read(text))
        group->AddTail(c.release());
    return group;
}

// Both directions start at (x0, y0); the clockwise one goes up the left side first, which makes
// its signed area negative.
std::string Rectangle(double x0, double y0, double x1, double y1, bool clockwise = false)
{
    char buf[256];
    if (clockwise)
        std::snprintf(buf, sizeof buf, "contour closed\n p %g %g 0\n l %g %g 0\n l %g %g 0\n l %g %g 0\nend\n", x0, y0,
                      x0, y1, x1, y1, x1, y0);
    else
        std::snprintf(buf, sizeof buf, "contour closed\n p %g %g 0\n l %g %g 0\n l %g %g 0\n l %g %g 0\nend\n", x0, y0,
                      x1, y0, x1, y1, x0, y1);
    return buf;
}

// Every byte gets the same value, so two ids made from different bytes differ throughout and can
// be compared with memcmp.
UUID MakeId(unsigned char b)
{
    UUID id{};
    std::memset(&id, b, sizeof id);
    return id;
}

// Both contours are given the wrong way round, so a plain copy would fail: the outline must come
// back with positive area and the hole with negative area.
TEST(GroupOffsetting, ZeroGivesAnOrientedCopy)
{
    auto g = GroupOf(Rectangle(0, 0, 20, 20, true) + Rectangle(5, 5, 15, 15, false));
    std::unique_ptr<vdContourGroup> out(vdGroupOffsetting::Offset(*g, 0.0, 0.0, 1, true));
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->Count(), 2);
    EXPECT_GT(out->GetHead()->GetSignedArea(), 0);
    EXPECT_LT(out->GetTail()->GetSignedArea(), 0);
    // The source is unchanged.
    EXPECT_LT(g->GetHead()->GetSignedArea(), 0);
}

// Outward by 1 the square becomes 12 x 12 with four unit corner squares replaced by quarter
// circles: 144 - 4 + pi, about 143.14. Inward by 2 leaves 6 x 6 = 36, and inward by 6 leaves
// nothing, since no point is deeper than 5.
TEST(GroupOffsetting, OutwardAndInwardOffsetsOfASquare)
{
    struct Case
    {
        double offset;
        int count;
        double area;
    } cases[] = {{1.0, 1, 144 - 4 + M_PI}, {-2.0, 1, 36.0}, {-6.0, 0, 0.0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.offset);
        auto g = GroupOf(Rectangle(0, 0, 10, 10));
        std::unique_ptr<vdContourGroup> out(vdGroupOffsetting::Offset(*g, k.offset, 0.0, 1, true));
        // A vanished offset is a null pointer, not an empty group, so there is no head to look at.
        if (k.count == 0) {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_NE(out, nullptr);
        // A count of one also shows that no offset of the frame is left in the result.
        ASSERT_EQ(out->Count(), k.count);
        // Measured on the chords of the corner arcs at the working tolerance (0.05).
        EXPECT_NEAR(std::fabs(out->GetHead()->GetSignedArea()), k.area, 0.1);
        EXPECT_DOUBLE_EQ(out->GetHead()->StartPoint3D().z, 0.0);
    }
}

// Areas are added as magnitudes, so a hole adds to the sum instead of reducing it. The result
// serves to compare groups of like structure and is not the enclosed area.
double TotalArea(const vdContourGroup& group)
{
    double area = 0.0;
    for (POSITION pos = group.GetHeadPosition(); pos;)
        area += std::fabs(vdContourGroup::GetNext(pos)->GetSignedArea());
    return area;
}

// The smallest and largest distance from the points of the offset's contours (as polygons) to the source's.
std::pair<double, double> DistanceRange(const vdContourGroup& offset, const vdContourGroup& source)
{
    // The measurement runs one way, from the offset's points to the source's edges. A missing
    // piece of the offset would go unnoticed, so the tests check count and area as well.
    std::vector<std::vector<gePoint2>> edges;
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        edges.emplace_back();
        vdContourGroup::GetNext(pos)->GetPolygonPoints(edges.back(), 0.001);
    }
    // With no points these start values would come back unchanged and pass the callers' bounds, so
    // callers first check that there is a result.
    double lo = 1e300, hi = 0.0;
    for (POSITION pos = offset.GetHeadPosition(); pos;) {
        std::vector<gePoint2> points;
        vdContourGroup::GetNext(pos)->GetPolygonPoints(points, 0.001);
        for (const gePoint2& q : points) {
            double best = 1e300;
            for (const auto& poly : edges)
                for (size_t i = 0; i + 1 < poly.size(); ++i) {
                    const double dx = poly[i + 1].x - poly[i].x, dy = poly[i + 1].y - poly[i].y;
                    const double l2 = dx * dx + dy * dy;
                    // The projection is clamped to the edge: for the edge (0, 0) to (10, 0) and
                    // the point (12, 1), 1.2 becomes 1 and the distance is hypot(2, 1), about
                    // 2.24. An edge of zero length uses its start point, which avoids a division
                    // by zero.
                    const double t =
                        l2 > 0.0 ? std::clamp(((q.x - poly[i].x) * dx + (q.y - poly[i].y) * dy) / l2, 0.0, 1.0) : 0.0;
                    best = std::min(best, std::hypot(q.x - poly[i].x - t * dx, q.y - poly[i].y - t * dy));
                }
            lo = std::min(lo, best);
            hi = std::max(hi, best);
        }
    }
    return {lo, hi};
}

// A small arc of radius 0.91 in the right side of a 10 mm square, bulging out (material inside its circle) or in,
// offset into the material by more than its radius. Exactly, the offset passes the arc's centre and rounds about
// the arc's ends with radius 1, which cuts 2 (asin(1/2) / 2 + sqrt(3) / 8 - 1/2) from the plain offset on each
// side; the working tolerance (0.05) chords those corners.
TEST(GroupOffsetting, ArcsSmallerThanTheOffsetAreOffsetPastTheirCentres)
{
    // This comes to about 0.0434, so the expected areas are about 64.043 inward and 143.098
    // outward.
    const double rounding = 2.0 * (0.5 - std::asin(0.5) / 2.0 - std::sqrt(3.0) / 8.0);
    struct Case
    {
        double bulge;
        double offset;
        double area;
    } cases[] = {
        {0.3, -1.0, 64.0 + rounding},                // inward, past the centre of a convex arc
        {-0.3, 1.0, 100.0 + 40.0 + M_PI - rounding}, // outward, past the centre of a dent
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.bulge);
        SCOPED_TRACE(k.offset);
        char text[256];
        std::snprintf(text, sizeof text,
                      "contour closed tol=0.001\n p 0 0 0\n l 10 0 0\n l 10 4.5 0\n a 10 5.5 0 %g\n l 10 10 0\n"
                      " l 0 10 0\nend\n",
                      k.bulge);
        auto g = GroupOf(text);
        std::unique_ptr<vdContourGroup> out(vdGroupOffsetting::Offset(*g, k.offset, 0.0, 1, true));
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->Count(), 1);
        // The tolerance is less than half of the rounding term, so a result that ignored the arc
        // and gave the plain offset would fail.
        EXPECT_NEAR(TotalArea(*out), k.area, 0.02);
        const auto [lo, hi] = DistanceRange(*out, *g);
        EXPECT_GT(lo, std::fabs(k.offset) - 0.01);
        EXPECT_LT(hi, std::fabs(k.offset) + 0.05);
    }
}

// Letters of the generated sign (an outline and its hole of lines, arcs and Beziers) offset with their arcs kept
// give what the same letters give as polygons.
TEST(GroupOffsetting, SignLettersWithArcsMatchTheirPolygons)
{
    benchSignOptions options;
    options.contours = 3; // an outline with two holes
    // Equal limits fix the span count at 40.
    options.minSpans = options.maxSpans = 40;
    const auto sign = benchMakeSign(options);
    vdContourGroup curves(true);
    vdContourGroup polygons(true);
    for (const auto& c : sign) {
        // The group gets a clone because the sign keeps its own contour, which is read again just
        // below.
        curves.AddTail(c->Clone());
        std::vector<gePoint2> points;
        const int n = c->GetPolygonPoints(points, 0.001);
        // Four points are the least for a closed polygon here: three corners and the repeated
        // first point.
        ASSERT_GE(n, 4);
        auto* lines = new vdContour(-1, 0.001);
        lines->AppendPoint(gePoint3(points[0], 0.0));
        // The loop leaves out the last listed point, and the closing line goes to the first point
        // itself, so start and end match exactly.
        for (int i = 1; i < n - 1; ++i)
            lines->LineTo(gePoint3(points[size_t(i)], 0.0));
        lines->LineTo(gePoint3(points[0], 0.0));
        polygons.AddTail(lines);
    }
    for (double d : {-1.0, 1.0, -3.0}) {
        SCOPED_TRACE(d);
        std::unique_ptr<vdContourGroup> a(vdGroupOffsetting::Offset(curves, d, 0.0, 1, true));
        std::unique_ptr<vdContourGroup> b(vdGroupOffsetting::Offset(polygons, d, 0.0, 1, true));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->Count(), b->Count());
        EXPECT_NEAR(TotalArea(*a), TotalArea(*b), 0.2);
        // The first result is also measured against the curved source, because comparing the two
        // results alone would miss an error common to both.
        const auto [lo, hi] = DistanceRange(*a, curves);
        EXPECT_GT(lo, std::fabs(d) - 0.05);
        EXPECT_LT(hi, std::fabs(d) + 0.06);
    }
}

// The rings lie at 1, 2 and 3, with areas 100 + 40 d + pi d^2 of about 143, 193 and 248. All lie
// between the source's 100 and the bound of 289.
TEST(GroupOffsetting, ThreeOutwardPassesGiveThreeRings)
{
    auto g = GroupOf(Rectangle(0, 0, 10, 10));
    std::unique_ptr<vdContourGroup> out(vdGroupOffsetting::Offset(*g, 1.0, 1.0, 3, true));
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->Count(), 3);
    for (POSITION pos = out->GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        EXPECT_LT(std::fabs(c->GetSignedArea()), 17 * 17);
        EXPECT_GT(std::fabs(c->GetSignedArea()), 100);
    }
}

TEST(GroupOffsetting, OpenLineIsOffsetToOneSide)
{
    for (double d : {1.0, -1.0}) {
        SCOPED_TRACE(d);
        auto g = GroupOf("contour open\n p 0 0 0\n l 10 0 0\nend\n");
        std::unique_ptr<vdContourGroup> out(vdGroupOffsetting::OffsetWithOpenVectors(*g, d, 0.0, 1, true));
        ASSERT_NE(out, nullptr);
        // One contour means that only the requested side is left, without the other side or the
        // end caps.
        ASSERT_EQ(out->Count(), 1);
        const vdContour* c = out->GetHead();
        EXPECT_TRUE(c->IsOpen());
        // Right-hand side (y = -1) for +1, left-hand side for -1, running the same way as the source.
        EXPECT_NEAR(c->StartPoint2D().x, 0.0, 1e-6);
        EXPECT_NEAR(c->StartPoint2D().y, -d, 1e-6);
        EXPECT_NEAR(c->EndPoint2D().x, 10.0, 1e-6);
        EXPECT_NEAR(c->EndPoint2D().y, -d, 1e-6);
    }
}

// The path turns left at (10, 0). For +1 the offset runs on the outside: 10, a quarter arc of
// radius 1 and 10 again. For -1 it runs on the inside, where the two lines are cut at (9, 1),
// leaving 9 + 9 = 18 and no arc.
TEST(GroupOffsetting, OpenCornerKeepsItsInnerArcAndLosesTheEndCaps)
{
    struct Case
    {
        double d;
        double endX, endY, length;
        bool arcs;
    } cases[] = {{1.0, 11.0, 10.0, 20.0 + M_PI / 2, true}, {-1.0, 9.0, 10.0, 18.0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.d);
        auto g = GroupOf("contour open\n p 0 0 0\n l 10 0 0\n l 10 10 0\nend\n");
        std::unique_ptr<vdContourGroup> out(vdGroupOffsetting::OffsetWithOpenVectors(*g, k.d, 0.0, 1, true));
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->Count(), 1);
        const vdContour* c = out->GetHead();
        EXPECT_TRUE(c->IsOpen());
        EXPECT_NEAR(c->StartPoint2D().x, 0.0, 1e-6);
        EXPECT_NEAR(c->StartPoint2D().y, -k.d, 1e-6);
        EXPECT_NEAR(c->EndPoint2D().x, k.endX, 1e-6);
        EXPECT_NEAR(c->EndPoint2D().y, k.endY, 1e-6);
        EXPECT_EQ(c->ContainsArcs(), k.arcs);
        double length = 0;
        for (POSITION pos = c->GetHeadPosition(); pos;)
            length += vdContour::GetNext(pos)->GetLength(0.0001);
        EXPECT_NEAR(length, k.length, 1e-3);
    }
}

TEST(GroupOffsetting, ClosedOnlyGroupWithOpenVectorsEqualsOffset)
{
    auto g = GroupOf(Rectangle(0, 0, 10, 10));
    std::unique_ptr<vdContourGroup> a(vdGroupOffsetting::OffsetWithOpenVectors(*g, -2.0, 0.0, 1, true));
    std::unique_ptr<vdContourGroup> b(vdGroupOffsetting::Offset(*g, -2.0, 0.0, 1, true));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->Count(), b->Count());
    // The signed areas are compared, so the two calls must agree on direction as well as size.
    EXPECT_NEAR(a->GetHead()->GetSignedArea(), b->GetHead()->GetSignedArea(), 1e-9);
}

TEST(GroupOffsetting, LinksInwardOffsetsToTheirSources)
{
    auto g = GroupOf(Rectangle(0, 0, 20, 20) + Rectangle(8, 8, 12, 12, true));
    g->GetHead()->SetUUID(MakeId(0x11));
    g->GetTail()->SetUUID(MakeId(0x22));
    bool failed = false;
    std::unique_ptr<vdContourGroup> out(
        vdGroupOffsetting::Offset(*g, -1.0, 0.0, 1, true, true, &failed, false, false, nullptr, nullptr));
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(failed);
    ASSERT_EQ(out->Count(), 2);
    for (POSITION pos = out->GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        // The outline shrinks to 18 x 18 = 324, while the 4 x 4 hole grows to 16 + 16 + pi, about
        // 35, so 100 separates them whatever their order in the group.
        const bool outer = std::fabs(c->GetSignedArea()) > 100;
        const UUID want = MakeId(outer ? 0x11 : 0x22);
        EXPECT_EQ(std::memcmp(&c->GetUUID(), &want, sizeof want), 0);
    }
    // A derived contour with no source sets the failed flag.
    auto single = GroupOf(Rectangle(100, 100, 110, 110) + Rectangle(200, 200, 210, 210));
    // The first derived square lies 1 inside the first source; the second is far from both
    // sources.
    auto derived = GroupOf(Rectangle(101, 101, 109, 109) + Rectangle(500, 500, 501, 501));
    bool noSource = false;
    // The return value and the flag are separate: a group with one unmatched contour still returns
    // true, while a null group returns false, and both set the flag.
    EXPECT_TRUE(vdGroupOffsetting::LinkToSourceContours(*single, derived.get(), -1.0, &noSource, nullptr));
    EXPECT_TRUE(noSource);
    bool empty = false;
    EXPECT_FALSE(vdGroupOffsetting::LinkToSourceContours(*single, nullptr, -1.0, &empty, nullptr));
    EXPECT_TRUE(empty);
}

// The signed areas are 1, -25 and 4. The clockwise 5 x 5 must go, so size counts by magnitude; by
// signed value the 2 x 2 would be taken. An empty group stays empty.
TEST(GroupOffsetting, DeleteLargestContour)
{
    auto g = GroupOf(Rectangle(0, 0, 1, 1) + Rectangle(0, 0, 5, 5, true) + Rectangle(0, 0, 2, 2));
    vdGroupOffsetting::DeleteLargestContour(*g);
    ASSERT_EQ(g->Count(), 2);
    EXPECT_NEAR(g->GetTail()->GetSignedArea(), 4.0, 1e-9);
    vdContourGroup empty(true);
    vdGroupOffsetting::DeleteLargestContour(empty);
    EXPECT_TRUE(empty.IsEmpty());
}

} // namespace
