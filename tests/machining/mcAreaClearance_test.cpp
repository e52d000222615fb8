// Area clearance and pass helpers: pass depths from stepdowns and nose cones, the clearance offset of a V-bit,
// draping contours onto a height model, and the three clearance branches over a real Voronoi diagram.

#include "engines/vdVoronoiDiagram.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "machining/mcAreaClearance.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcDiamondDragTool.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcPocketParameterData.h"
#include "machining/mcRampingData.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpathDepths.h"
#include "machining/mcToolpathPosData.h"
#include "machining/mcVBitTool.h"
#include "tests/machining/mcTestContours.h"
#include "util/utUnits.h"
#include "view3d/cmMeshModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The cutting data of the tools: lengths in millimetres.
struct Data : mcToolData
{
    // The base's fields are assigned in the body because a derived class cannot name inherited
    // members in its initializer list.
    Data(double diameter, double stepdown, double stepover)
    {
        m_inMM = true;
        m_diameter = diameter;
        m_stepdown = stepdown;
        m_stepover = stepover;
    }
};

// GoogleTest builds a new fixture for each test, so changed settings do not reach the next test.
// Within one test they stay in force, which is why some tests switch a flag back before the next
// case.
class AreaClearance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The units and the material block live outside the fixture, so they are set again here;
        // otherwise a test would start with what an earlier one left behind.
        utSetInMM(true);
        mcGetMaterialBlock() = mcMaterialBlock();
        mcGetMaterialBlock().SetUnits(true, false);
        settings.m_cutDepth = 3.0;
        settings.m_tolerance = 0.01;
    }

    // The diagram is handed the group's address. Each test declares the group before the diagram,
    // so the group is destroyed after it.
    std::unique_ptr<vdVoronoiDiagram> Diagram(vdContourGroup& g)
    {
        return std::make_unique<vdVoronoiDiagram>(&g, true, true, false, true, true, false, nullptr);
    }

    mcPocketParameterData settings;
    mcRampingData ramping;
    mcToolpathPosData setup;
};

TEST_F(AreaClearance, PassDepthsFollowTheStepdownAndTheNoseCone)
{
    struct Case
    {
        double stepdown, cut;
        std::vector<double> depths;
    };
    // A cut of 10 with a stepdown of 3 needs 4 equal passes of 2.5. For 9.2 the quotient is 3.07,
    // yet 3 passes of about 3.067 are expected: a small excess over the stepdown does not add a
    // pass. A cut no deeper than the stepdown takes one pass.
    for (const Case& k : {Case{3, 10, {2.5, 5, 7.5, 10}}, Case{3, 9.2, {9.2 / 3, 9.2 * 2 / 3, 9.2}}, Case{6, 6, {6}},
                          Case{6, 2, {2}}, Case{0, 10, {}}}) {
        mcEndMillTool tool(Data(6, k.stepdown, 2), 0.0, false);
        mcToolpathDepths d;
        // The -1 is a marker: it survives only if the function leaves the start depth alone.
        d.m_startDepth = -1.0;
        settings.m_startDepth = 0.5;
        CalculatePassDepths(d, settings, k.cut, tool, true);
        ASSERT_EQ(d.m_depths.size(), k.depths.size()) << k.cut;
        // The last depth equals the whole cut although the start depth is 0.5, so the depths do
        // not include the start depth.
        for (size_t i = 0; i < k.depths.size(); ++i) {
            EXPECT_NEAR(d.m_depths[i], k.depths[i], 1e-9) << k.cut;
        }
        EXPECT_DOUBLE_EQ(d.m_startDepth, k.stepdown > 0 ? 0.5 : -1.0); // nothing at all without a stepdown
    }
    mcEndMillTool tool(Data(6, 3, 2), 0.0, false);
    settings.m_doEngraving = true;
    settings.m_useNoseCone = 1;
    settings.m_numNoseConePasses = 4;
    // The nose cone takes the last 2 of the cut of 10 in 4 passes of 0.5, so the passes begin at 8
    // + 0.5 = 8.5. The tool's stepdown of 3 plays no part in this result.
    settings.m_noseConeDepth = 2.0;
    mcToolpathDepths nose;
    CalculatePassDepths(nose, settings, 10.0, tool, true);
    EXPECT_EQ(nose.m_depths, (std::vector<double>{8.5, 9.0, 9.5, 10.0}));

    settings.m_doEngraving = false;
    // The drag tool also has a stepdown of 0, but unlike the end mill above it gets one pass at
    // the full depth.
    mcDiamondDragTool drag(0.1, 120.0, Data(1, 0, 0));
    mcToolpathDepths one;
    CalculatePassDepths(one, settings, 25.0, drag, true);
    EXPECT_EQ(one.m_depths, (std::vector<double>{25.0}));
}

TEST_F(AreaClearance, TheClearanceOffsetOfAVBitIsItsRadiusAtTheDepth)
{
    EXPECT_DOUBLE_EQ(GetClearanceOffsetForDepth(nullptr, 3.0, true), 0.0);
    mcVBitTool vbit(90.0, Data(20, 5, 1));
    // The angle of 90 degrees is the full one, so the radius at depth 2 is 2 x tan(45) = 2. The
    // depth is passed as -2 and the offset still comes out positive.
    EXPECT_NEAR(GetClearanceOffsetForDepth(&vbit, -2.0, true), 2.0, 1e-5);
    mcEndMillTool flat(Data(6, 5, 2), 0.0, false);
    EXPECT_NEAR(GetClearanceOffsetForDepth(&flat, 2.0, true), 1.6, 1e-6); // flat: 0.8 x the stepover
    // With a diameter of 0 the offset is 0, even though the stepover of 2 would give 1.6.
    mcEndMillTool none(Data(0, 5, 2), 0.0, false);
    EXPECT_DOUBLE_EQ(GetClearanceOffsetForDepth(&none, 2.0, true), 0.0);
}

TEST_F(AreaClearance, DrapingAddsPointsNoFartherApartThanTheStep)
{
    cmMeshModel model(40, 40, 20.0, 20.0); // cells of 0.5
    model.Fill(1.5f, false);
    // The offset in Z is added to the filled height, so the surface lies at 1.5 + 0.25 = 1.75.
    model.SetOffset(0.0, 0.0, 0.25);
    vdContourGroup g(true);
    g.AddTail(mcTestPolygon({{1, 1}, {11, 1}}, false));
    // This line runs from X 5 to X 30 while the model is 20 wide, so its end lies off the model.
    g.AddTail(mcTestPolygon({{5, 5}, {30, 5}}, false));
    std::unique_ptr<vdContourGroup> draped(ProjectGroupOntoModel(&g, &model, setup));
    ASSERT_TRUE(draped);
    const vdContour* line = draped->GetHead();
    // The 17 equal parts are 10 / 17 = 0.588 long, just under the step of 0.6.
    EXPECT_EQ(line->Count(), 17); // 10 / 0.6 rounds to 17 parts
    // GetNext returns the current span and moves pos on; pos becomes null after the last one,
    // which ends the loop.
    for (POSITION pos = line->GetHeadPosition(); pos;) {
        EXPECT_NEAR(vdContour::GetNext(pos)->EndPoint3D().z, 1.75, 1e-6);
    }
    // Beyond the model the points stand at the safe Z.
    EXPECT_NEAR(draped->GetTail()->EndPoint3D().z, setup.GetSafeZ(), 1e-9);

    // A zero third argument, a missing model and an empty group each give null, so a caller has to
    // test the result before using it.
    EXPECT_EQ(ProjectContourOntoModel(g.GetHead(), &model, 0.0, setup), nullptr);
    EXPECT_EQ(ProjectContourOntoModel(g.GetHead(), nullptr, 1.0, setup), nullptr);
    vdContourGroup empty(true);
    EXPECT_EQ(ProjectGroupOntoModel(&empty, &model, setup), nullptr);
}

TEST_F(AreaClearance, OffsetClearanceCollectsItsBoundaryAndReversesForConventionalCutting)
{
    vdContourGroup g(true);
    g.AddTail(mcTestPolygon({{0, 0}, {50, 0}, {50, 30}, {0, 30}}));
    auto diagram = Diagram(g);
    ASSERT_FALSE(diagram->IsFailed());
    mcEndMillTool tool(Data(6, 6, 4), 0.0, false);

    // The function hands the boundary group back through this pointer, and the caller owns it; the
    // unique_ptr below takes it over.
    vdContourGroup* boundary = nullptr;
    std::unique_ptr<mcContourGroupToolpath> climb(
        CreateAreaClearToolpath(diagram.get(), &tool, nullptr, settings, ramping, setup, &boundary, nullptr));
    std::unique_ptr<vdContourGroup> climbBoundary(boundary);
    ASSERT_TRUE(climb);
    ASSERT_TRUE(climbBoundary);
    EXPECT_FALSE(climb->IsEmpty());
    // The cut depth of 3 is less than the stepdown of 6, so a single pass is enough.
    EXPECT_EQ(climb->GetDepths().m_depths, (std::vector<double>{3.0}));
    // The outermost offset lies a tool radius inside the rectangle.
    const geBox2 box = climbBoundary->BoundingBox2D();
    // With a tool radius of 3 the left edge moves from 0 to 3 and the top edge from 30 to 27.
    EXPECT_NEAR(box.MinX(), 3.0, 0.02);
    EXPECT_NEAR(box.MaxY(), 27.0, 0.02);

    settings.m_cutDirection = CONVENTIONAL_DIRECTION;
    // The old pointer already belongs to climbBoundary. Clearing it keeps a second unique_ptr from
    // owning the same group if the call leaves the pointer unset.
    boundary = nullptr;
    std::unique_ptr<mcContourGroupToolpath> conventional(
        CreateAreaClearToolpath(diagram.get(), &tool, nullptr, settings, ramping, setup, &boundary, nullptr));
    std::unique_ptr<vdContourGroup> conventionalBoundary(boundary);
    ASSERT_TRUE(conventionalBoundary);
    ASSERT_EQ(conventionalBoundary->Count(), climbBoundary->Count());
    // The largest offset runs the other way round.
    auto largestArea = [](const vdContourGroup& group) {
        // Sizes are compared without their sign, but the signed area is returned, because the sign
        // tells which way round the contour runs.
        double best = 0.0;
        for (POSITION pos = group.GetHeadPosition(); pos;) {
            const double a = vdContourGroup::GetNext(pos)->GetSignedArea();
            if (std::fabs(a) > std::fabs(best))
                best = a;
        }
        return best;
    };
    EXPECT_NEAR(largestArea(*climbBoundary), -largestArea(*conventionalBoundary), 1e-6);
    // The outermost offset is 44 x 24 = 1056. This check also rules out two areas of 0, which
    // would pass the comparison above.
    EXPECT_GT(std::fabs(largestArea(*climbBoundary)), 1000.0);

    EXPECT_EQ(CreateAreaClearToolpath(nullptr, &tool, nullptr, settings, ramping, setup, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateAreaClearToolpath(diagram.get(), nullptr, nullptr, settings, ramping, setup, nullptr, nullptr),
              nullptr);
}

TEST_F(AreaClearance, RasterClearancePlacesItsBoundaryPassFirstLastOrNowhere)
{
    vdContourGroup g(true);
    g.AddTail(mcTestPolygon({{0, 0}, {50, 0}, {50, 30}, {0, 30}}));
    auto diagram = Diagram(g);
    mcEndMillTool tool(Data(6, 6, 4), 0.0, false);
    settings.DoRasterClearance = true;
    // Raster lines are open contours and the boundary pass is closed, so the closed one at the
    // head or tail shows when the boundary is cut.
    auto closedAt = [](const vdContourGroup& group, bool head) {
        return (head ? group.GetHead() : group.GetTail())->IsClosed();
    };
    // The pass type is used as the index, so the three constants have to lie between 0 and 2, with
    // PROFILE_NONE at 0 for the sums after the loop.
    int counts[3] = {0, 0, 0};
    for (int type : {mcPocketParameterData::PROFILE_NONE, mcPocketParameterData::PROFILE_FIRST,
                     mcPocketParameterData::PROFILE_LAST}) {
        settings.ProfilePassType = type;
        vdContourGroup* out = nullptr;
        std::unique_ptr<mcContourGroupToolpath> t(
            CreateAreaClearToolpath(diagram.get(), &tool, nullptr, settings, ramping, setup, &out, nullptr));
        std::unique_ptr<vdContourGroup> all(out);
        ASSERT_TRUE(t) << type;
        ASSERT_TRUE(all) << type;
        counts[type] = all->Count();
        if (type == mcPocketParameterData::PROFILE_FIRST) {
            EXPECT_TRUE(closedAt(*all, true));
        }
        if (type == mcPocketParameterData::PROFILE_LAST) {
            EXPECT_TRUE(closedAt(*all, false));
        }
        if (type == mcPocketParameterData::PROFILE_NONE) {
            EXPECT_EQ(all->ClosedCount(), 0);
        }
    }
    // Either placement adds exactly one contour and leaves the number of raster lines as it was.
    EXPECT_EQ(counts[1], counts[0] + 1);
    EXPECT_EQ(counts[2], counts[0] + 1);

    // An allowance widens the raster boundary but not the boundary pass.
    settings.ProfilePassType = mcPocketParameterData::PROFILE_FIRST;
    // The boundary pass stays one radius inside, at X 3, while the raster starts at 3 + 2 = 5.
    settings.RasterAllowance = 2.0;
    vdContourGroup* out = nullptr;
    std::unique_ptr<mcContourGroupToolpath> t(
        CreateAreaClearToolpath(diagram.get(), &tool, nullptr, settings, ramping, setup, &out, nullptr));
    std::unique_ptr<vdContourGroup> all(out);
    ASSERT_TRUE(all);
    EXPECT_NEAR(all->GetHead()->BoundingBox2D().MinX(), 3.0, 0.02);
    geBox2 lines;
    POSITION pos = all->GetHeadPosition();
    // The first contour is the boundary pass. It is stepped over because its edge at 3 would hide
    // where the raster lines begin.
    vdContourGroup::GetNext(pos);
    while (pos) {
        const geBox2 b = vdContourGroup::GetNext(pos)->BoundingBox2D();
        // An invalid box has no corners worth merging, so it is left out of the total.
        if (!b.IsInvalid()) {
            lines.Merge(b.MinX(), b.MinY());
            lines.Merge(b.MaxX(), b.MaxY());
        }
    }
    ASSERT_FALSE(lines.IsInvalid());
    EXPECT_GT(lines.MinX(), 4.9); // the raster keeps the allowance of 2 inside the boundary pass
}

TEST_F(AreaClearance, AVBitMakesTheFlatBottomBranchAtThePlannersDepths)
{
    vdContourGroup g(true);
    g.AddTail(mcTestPolygon({{0, 0}, {60, 0}, {60, 40}, {0, 40}}));
    auto diagram = Diagram(g);
    mcEndMillTool tool(Data(6, 6, 4), 0.0, false);
    mcVBitTool vbit(90.0, Data(20, 5, 1));
    settings.m_cutDepth = 2.0;
    vdContourGroup* out = nullptr;
    std::unique_ptr<mcContourGroupToolpath> t(
        CreateAreaClearToolpath(diagram.get(), &tool, &vbit, settings, ramping, setup, &out, nullptr));
    std::unique_ptr<vdContourGroup> boundary(out);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->IsEmpty());
    // The depth list holds only 0 because the contours already lie at Z -2; a depth of 2 here as
    // well would state the same cut twice.
    EXPECT_EQ(t->GetDepths().m_depths, (std::vector<double>{0.0}));
    ASSERT_TRUE(boundary);
    double lo = 0, hi = 0;
    ASSERT_TRUE(boundary->GetZRange(&lo, &hi));
    EXPECT_NEAR(lo, -2.0, 1e-6); // the pass depth travels in the offsets' Z
}

TEST_F(AreaClearance, AContourGroupToolpathOfOneDepthCopiesItsContours)
{
    vdContourGroup g(true);
    g.AddTail(mcTestPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    mcEndMillTool tool(Data(6, 6, 4), 0.0, false);
    vdContourGroup* copy = nullptr;
    // The Z of -1.5 becomes a start depth of 1.5, with one pass at 0 below it.
    std::unique_ptr<mcContourGroupToolpath> t(
        MakeContourGroupToolpath(&g, QStringLiteral("Clear"), &tool, -1.5, ramping, setup, &copy, nullptr, false));
    // The returned group is deleted by this unique_ptr while g lives on the stack, so it has to be
    // a separate group and not g itself.
    std::unique_ptr<vdContourGroup> kept(copy);
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(t->GetDepths().m_startDepth, 1.5);
    EXPECT_EQ(t->GetDepths().m_depths, (std::vector<double>{0.0}));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Count(), 1);
    EXPECT_EQ(t->GetName(), QStringLiteral("Clear"));
    // Without a tool no toolpath is made, and null is returned.
    EXPECT_EQ(MakeContourGroupToolpath(&g, QStringLiteral("x"), nullptr, 0, ramping, setup, nullptr, nullptr, false),
              nullptr);
}

} // namespace
