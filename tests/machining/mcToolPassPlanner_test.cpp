// The machining tools as the engines' pass-depth planner sees them: every kind answers the planner's questions
// through vdPassPlannerTool with its own numbers, and the planner plans real V-bit carvings and end-mill
// clearances over a real diagram by its own rules.

#include "engines/vdPassDepthPlanner.h"
#include "engines/vdPassPlannerTool.h"
#include "engines/vdVoronoiDiagram.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcBallNoseTool.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcToolData.h"
#include "machining/mcVBitTool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<mcToolData> Data(bool inMM, double diameter, double stepdown, double stepover, double clearStepover)
{
    auto p = std::make_unique<mcToolData>();
    p->m_inMM = inMM;
    p->m_diameter = diameter;
    p->m_stepdown = stepdown;
    p->m_stepover = stepover;
    p->m_clearStepover = clearStepover;
    p->m_feedRate = 1000;
    p->m_plungeRate = 250;
    p->m_spindleSpeed = 18000;
    return p;
}

// A 20 x 20 square: maximum clearance 10.
std::unique_ptr<vdContourGroup> Square()
{
    auto group = std::make_unique<vdContourGroup>(true);
    for (auto& c : vdContourFixture::Read("contour closed\n p 0 0 0\n l 20 0 0\n l 20 20 0\n l 0 20 0\nend\n"))
        group->AddTail(c.release());
    return group;
}

class ToolPassPlanner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        group = Square();
        diagram = std::make_unique<vdVoronoiDiagram>(group.get(), true, true, true, true, true, false, nullptr);
        ASSERT_FALSE(diagram->IsFailed());
        ASSERT_NEAR(diagram->GetMaxClearance(), 10.0, 1e-6);
    }
    std::unique_ptr<vdContourGroup> group;
    std::unique_ptr<vdVoronoiDiagram> diagram;
};

} // namespace

TEST(ToolAsPlannerTool, KindsAnswerThroughTheInterface)
{
    const mcVBitTool vbit(90.0, *Data(true, 20.0, 2.0, 0.5, 1.0));
    const mcEndMillTool mill(*Data(true, 6.0, 2.5, 1.5, 0.0), 0.0, false);
    const mcBallNoseTool ball(*Data(false, 0.25, 0.1, 0.05, 0.0));
    struct Case
    {
        const char* name;
        const mcTool* tool;
        int type;
        float radius, stepdown, stepover, clearStepover, flat;
    } cases[] = {
        {"V-bit", &vbit, vdPassPlannerTool::kVBit, 10.0f, 2.0f, 0.5f, 1.0f, 0.0f},
        // No clear stepover: the stepover.
        {"end mill", &mill, vdPassPlannerTool::kEndMill, 3.0f, 2.5f, 1.5f, 1.5f, 3.0f},
        // An inch tool asked in millimetres.
        {"ball nose", &ball, vdPassPlannerTool::kRoundTipped, 3.175f, 2.54f, 1.27f, 1.27f, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const vdPassPlannerTool& t = *k.tool;
        EXPECT_EQ(t.GetToolType(), k.type);
        EXPECT_EQ(t.GetToolType(), int(k.tool->GetType()));
        EXPECT_NEAR(t.GetRadius(true), k.radius, 1e-5);
        EXPECT_NEAR(t.GetStepdown(true), k.stepdown, 1e-5);
        EXPECT_NEAR(t.GetStepover(true), k.stepover, 1e-5);
        EXPECT_NEAR(t.GetClearStepover(true), k.clearStepover, 1e-5);
        EXPECT_NEAR(t.GetFlatRadius(true), k.flat, 1e-5);
        // The same answers as the tool's own, in both units.
        for (bool inMM : {true, false}) {
            EXPECT_EQ(t.GetRadius(inMM), k.tool->GetRadius(inMM));
            EXPECT_EQ(t.GetDepthAtRadius(1.0f, inMM), k.tool->GetDepthAtRadius(1.0f, inMM));
            EXPECT_EQ(t.GetRadiusAtDepth(1.0f, inMM), k.tool->GetRadiusAtDepth(1.0f, inMM));
            EXPECT_EQ(t.LookupRadiusAtDepth(1.0f, inMM), k.tool->LookupRadiusAtDepth(1.0f, inMM));
        }
    }
    // The V-bit's cone: depth = radius at 90 degrees; beyond the profile the lookup answers its limit.
    EXPECT_NEAR(static_cast<const vdPassPlannerTool&>(vbit).GetDepthAtRadius(4.0f, true), 4.0f, 1e-5);
    EXPECT_EQ(static_cast<const vdPassPlannerTool&>(mill).LookupRadiusAtDepth(1000.0f, true), mcTool::kBeyondProfile);
}

TEST_F(ToolPassPlanner, VBitDepthsFollowThePlannersStepdownRule)
{
    struct Case
    {
        const char* name;
        bool inMM;
        double diameter, stepdown, flatDepth;
        std::vector<double> depths;
    } cases[] = {
        // Equal steps of the stepdown, not the V-bit's own equal cross-sections (2, 2.83, 3.46, ...).
        {"stepdown 2 depth 6", true, 20.0, 2.0, 6.0, {2, 4, 6}},
        // Flat depth 0: as deep as the bit reaches at the maximum clearance 10 (a 90-degree bit: 10).
        {"to the full clearance", true, 30.0, 3.0, 0.0, {3, 6, 9, 10}},
        // A remainder under 1% of the step joins the pass before.
        {"small remainder", true, 20.0, 3.0, 9.02, {3, 6, 9.02}},
        // An inch bit in a millimetre job: stepdown 0.1 in = 2.54 mm.
        {"inch bit", false, 1.0, 0.1, 6.0, {2.54, 5.08, 6}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        mcVBitTool vbit(90.0, *Data(k.inMM, k.diameter, k.stepdown, k.stepdown / 4, 0.0));
        vdPassDepthPlanner planner(diagram.get(), k.flatDepth, &vbit, nullptr);
        ASSERT_FALSE(planner.IsRefused()) << planner.GetError().toStdString();
        const std::vector<double>& depths = planner.GetDepths();
        ASSERT_EQ(depths.size(), k.depths.size());
        for (size_t i = 0; i < depths.size(); ++i)
            EXPECT_NEAR(depths[i], k.depths[i], 1e-5) << i;
        // Every carving pass offsets the bit by its radius at the pass depth; the last one uses the stepover.
        for (int i = 0; i < planner.GetNumCarvePasses(); ++i) {
            double depth = 0, offset = 0, stepover = 0, clearanceOffset = 0, overlap = 0;
            int count = 0;
            bool last = false;
            ASSERT_TRUE(planner.GetCarvePass(i, depth, offset, stepover, count, clearanceOffset, overlap, last));
            EXPECT_NEAR(offset, depth, 1e-5);
            EXPECT_EQ(last, i + 1 == planner.GetNumCarvePasses());
            EXPECT_NEAR(stepover, last ? vbit.GetStepover(true) : vbit.GetClearStepover(true), 1e-6);
            // Without a clearance tool: the offsets that reach the maximum clearance, plus 2.
            EXPECT_EQ(count, int((10.0 - offset) / stepover) + 2);
        }
    }
}

TEST_F(ToolPassPlanner, EndMillClearsTheFlatBottomOfAVBitCarving)
{
    // A 90-degree V-bit (clear stepover 1) carving 6 deep with a 6 mm end mill (stepdown 2.5, stepover 1.5)
    // clearing the flat bottom.
    mcVBitTool vbit(90.0, *Data(true, 20.0, 2.0, 0.5, 1.0));
    mcEndMillTool mill(*Data(true, 6.0, 2.5, 1.5, 0.0), 0.0, false);
    vdPassDepthPlanner planner(diagram.get(), 6.0, &vbit, &mill);
    ASSERT_FALSE(planner.IsRefused()) << planner.GetError().toStdString();
    // 6 / 2.5: two whole passes and a remainder of 1.
    ASSERT_EQ(planner.GetNumClearancePasses(), 3);
    struct Pass
    {
        double depth, offset;
    } expected[] = {
        // The bit's radius at the pass depth plus its clear stepover (capped at its radius at the flat depth),
        // plus the mill's flat radius 3.
        {2.5, 2.5 + 1.0 + 3.0},
        {5.0, 6.0 + 3.0},
        // The last pass: the bit's radius at the flat depth plus the flat radius.
        {6.0, 6.0 + 3.0},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        double depth = 0, offset = 0, stepover = 0;
        ASSERT_TRUE(planner.GetPassOffsets(i, depth, offset, stepover));
        EXPECT_NEAR(depth, expected[i].depth, 1e-5);
        EXPECT_NEAR(offset, expected[i].offset, 1e-5);
        EXPECT_NEAR(stepover, 1.5, 1e-6);
    }
    // The carving passes stop at the clearance tool's boundary.
    double depth = 0, offset = 0, stepover = 0, clearanceOffset = 0, overlap = 0;
    int count = -1;
    bool last = false;
    ASSERT_TRUE(planner.GetCarvePass(2, depth, offset, stepover, count, clearanceOffset, overlap, last));
    EXPECT_TRUE(last);
    EXPECT_EQ(count, 0);
    EXPECT_NEAR(clearanceOffset, 6.0 + 3.0, 1e-5);
    EXPECT_NEAR(overlap, 3.0 - 0.5, 1e-6);
}
