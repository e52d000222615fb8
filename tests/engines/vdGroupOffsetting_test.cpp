// Group offsetting: oriented copies, outward and inward offsets with the frame's offsets removed, pass series,
// open vectors offset to one side, and source linking by UUID.

#include "engines/vdGroupOffsetting.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::unique_ptr<vdContourGroup> GroupOf(const std::string& text)
{
    auto group = std::make_unique<vdContourGroup>(true);
    for (auto& c : vdContourFixture::Read(text))
        group->AddTail(c.release());
    return group;
}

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

UUID MakeId(unsigned char b)
{
    UUID id{};
    std::memset(&id, b, sizeof id);
    return id;
}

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
        if (k.count == 0) {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->Count(), k.count);
        // Measured on the chords of the corner arcs at the working tolerance (0.05).
        EXPECT_NEAR(std::fabs(out->GetHead()->GetSignedArea()), k.area, 0.1);
        EXPECT_DOUBLE_EQ(out->GetHead()->StartPoint3D().z, 0.0);
    }
}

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
        const bool outer = std::fabs(c->GetSignedArea()) > 100;
        const UUID want = MakeId(outer ? 0x11 : 0x22);
        EXPECT_EQ(std::memcmp(&c->GetUUID(), &want, sizeof want), 0);
    }
    // A derived contour with no source sets the failed flag.
    auto single = GroupOf(Rectangle(100, 100, 110, 110) + Rectangle(200, 200, 210, 210));
    auto derived = GroupOf(Rectangle(101, 101, 109, 109) + Rectangle(500, 500, 501, 501));
    bool noSource = false;
    EXPECT_TRUE(vdGroupOffsetting::LinkToSourceContours(*single, derived.get(), -1.0, &noSource, nullptr));
    EXPECT_TRUE(noSource);
    bool empty = false;
    EXPECT_FALSE(vdGroupOffsetting::LinkToSourceContours(*single, nullptr, -1.0, &empty, nullptr));
    EXPECT_TRUE(empty);
}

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
