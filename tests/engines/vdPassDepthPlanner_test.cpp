// The pass-depth planner: carving depths, clearance passes and offsets over a real diagram, with tools whose
// profiles are simple enough to check by hand.

#include "engines/vdPassDepthPlanner.h"
#include "engines/vdPassPlannerTool.h"
#include "engines/vdVoronoiDiagram.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A tool with a conical flank of the given slope (depth per unit radius) out to its radius; a slope of 0 is a
// straight-sided cutter (end mill or round-tipped cutter) of full radius at every depth.
struct FakeTool : vdPassPlannerTool
{
    int type = kVBit;
    float radius = 10.0f;
    float slope = 1.0f; // a 90-degree V-bit
    float flat = 0.0f;
    float stepdown = 3.0f;
    float stepover = 1.0f;
    float clearStepover = 2.0f;
    float lookup = -1.0f; // the lookup answer; below 0: the radius at the depth

    int GetToolType() const override { return type; }
    float GetStepdown(bool) const override { return stepdown; }
    float GetStepover(bool) const override { return stepover; }
    float GetClearStepover(bool) const override { return clearStepover <= 0.0f ? stepover : clearStepover; }
    float GetRadius(bool) const override { return radius; }
    float GetDepthAtRadius(float r, bool) const override { return std::min(r, radius) * slope; }
    float GetRadiusAtDepth(float d, bool) const override
    {
        return slope > 0.0f ? std::min(flat + d / slope, radius) : radius;
    }
    float GetFlatRadius(bool) const override { return flat; }
    float LookupRadiusAtDepth(float d, bool inMM) const override
    {
        return lookup >= 0.0f ? lookup : GetRadiusAtDepth(d, inMM);
    }
};

FakeTool EndMill(float radius)
{
    FakeTool t;
    t.type = vdPassPlannerTool::kEndMill;
    t.radius = radius;
    t.slope = 0.0f;
    t.flat = radius;
    t.stepdown = 2.0f;
    t.stepover = 1.5f;
    t.clearStepover = 0.0f;
    return t;
}

std::unique_ptr<vdContourGroup> Square(double size)
{
    char text[256];
    std::snprintf(text, sizeof text, "contour closed\n p 0 0 0\n l %.17g 0 0\n l %.17g %.17g 0\n l 0 %.17g 0\nend\n",
                  size, size, size, size);
    auto group = std::make_unique<vdContourGroup>(true);
    for (auto& c : vdContourFixture::Read(text))
        group->AddTail(c.release());
    return group;
}

class PassDepthPlanner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        group = Square(20.0); // maximum clearance 5 x 2 = 10
        diagram = std::make_unique<vdVoronoiDiagram>(group.get(), true, true, true, true, true, false, nullptr);
        ASSERT_FALSE(diagram->IsFailed());
        ASSERT_NEAR(diagram->GetMaxClearance(), 10.0, 1e-9);
    }
    std::unique_ptr<vdContourGroup> group;
    std::unique_ptr<vdVoronoiDiagram> diagram;
};

} // namespace

TEST_F(PassDepthPlanner, DepthSeriesMergesSmallRemainders)
{
    struct Case
    {
        double flatDepth;
        float stepdown;
        std::vector<double> depths;
    } cases[] = {
        {10.0, 3.0f, {3, 6, 9, 10}},   {9.02, 3.0f, {3, 6, 9.02}}, {10.04, 5.0f, {5, 10.04}},
        {10.05, 5.0f, {5, 10, 10.05}}, {2.0, 5.0f, {2}}, // a first step bigger than the depth is the depth
        {9.0, 3.0f, {3, 6, 9}},                          // an exact fit adds no empty pass
    };
    for (const Case& c : cases) {
        FakeTool vbit;
        vbit.stepdown = c.stepdown;
        vdPassDepthPlanner planner(diagram.get(), c.flatDepth, &vbit, nullptr);
        EXPECT_FALSE(planner.IsRefused()) << c.flatDepth;
        ASSERT_EQ(planner.GetNumCarvePasses(), int(c.depths.size())) << c.flatDepth;
        for (size_t i = 0; i < c.depths.size(); ++i)
            EXPECT_NEAR(planner.GetDepths()[i], c.depths[i], 1e-9) << c.flatDepth << " pass " << i;
        EXPECT_EQ(planner.GetDepths().back(), c.flatDepth);
    }
}

TEST_F(PassDepthPlanner, NoFlatDepthCarvesToTheDepthOfTheMaximumClearance)
{
    FakeTool vbit; // 90 degrees: the radius equals the depth
    vbit.radius = 20.0f;
    vbit.stepdown = 4.0f;
    vdPassDepthPlanner planner(diagram.get(), 0.0, &vbit, nullptr);
    EXPECT_DOUBLE_EQ(planner.GetMaxClearance(), 10.0);
    ASSERT_EQ(planner.GetNumCarvePasses(), 3);
    EXPECT_NEAR(planner.GetDepths().back(), 10.0, 1e-5);
    EXPECT_NEAR(vbit.GetRadiusAtDepth(float(planner.GetDepths().back()), true), planner.GetMaxClearance(), 1e-5);
    EXPECT_EQ(planner.GetNumClearancePasses(), 0);
}

TEST_F(PassDepthPlanner, MissingInputsGiveNoPasses)
{
    FakeTool vbit;
    vdPassDepthPlanner noDiagram(nullptr, 5.0, &vbit, nullptr);
    EXPECT_EQ(noDiagram.GetNumCarvePasses(), 0);
    vdPassDepthPlanner noTool(diagram.get(), 5.0, nullptr, nullptr);
    EXPECT_EQ(noTool.GetNumCarvePasses(), 0);
    EXPECT_FALSE(noTool.HasCarvingTool());
    FakeTool shallow;
    shallow.slope = 0.0f; // reaches no depth at the maximum clearance
    vdPassDepthPlanner zeroDepth(diagram.get(), 0.0, &shallow, nullptr);
    EXPECT_FALSE(zeroDepth.IsRefused());
    EXPECT_EQ(zeroDepth.GetNumCarvePasses(), 0);

    double depth = -1, offset = -1, stepover = -1, clear = -1, overlap = -1;
    int count = -1;
    bool last = false;
    vdPassDepthPlanner planner(diagram.get(), 6.0, &vbit, nullptr);
    EXPECT_FALSE(planner.GetCarvePass(-1, depth, offset, stepover, count, clear, overlap, last));
    EXPECT_FALSE(planner.GetCarvePass(2, depth, offset, stepover, count, clear, overlap, last));
    EXPECT_EQ(depth, -1);
}

TEST_F(PassDepthPlanner, NonPositiveStepsAreRefusedWithAnError)
{
    struct Case
    {
        const char* text;
        float carvingStepdown, carvingStepover, clearanceStepdown, clearanceStepover;
        double flatDepth;
        bool refused;
    } cases[] = {
        {"carving stepdown 0", 0.0f, 1.0f, 2.0f, 1.0f, 5.0, true},
        {"carving stepdown negative", -3.0f, 1.0f, 2.0f, 1.0f, 5.0, true},
        {"carving stepover 0", 3.0f, 0.0f, 2.0f, 1.0f, 5.0, true},
        {"clearance stepdown 0", 3.0f, 1.0f, 0.0f, 1.0f, 5.0, true},
        {"clearance stepover negative", 3.0f, 1.0f, 2.0f, -1.0f, 5.0, true},
        {"clearance stepdown unused without a flat depth", 3.0f, 1.0f, 0.0f, 1.0f, 0.0, false},
        {"carving stepdown too small for the depth", 1e-6f, 1.0f, 2.0f, 1.0f, 5.0, true},
        {"clearance stepdown too small for the depth", 3.0f, 1.0f, 1e-6f, 1.0f, 5.0, true},
        {"sound tools", 3.0f, 1.0f, 2.0f, 1.0f, 5.0, false},
    };
    for (const Case& c : cases) {
        FakeTool vbit;
        vbit.stepdown = c.carvingStepdown;
        vbit.stepover = c.carvingStepover;
        vbit.clearStepover = 0.0f;
        FakeTool mill = EndMill(2.0f);
        mill.stepdown = c.clearanceStepdown;
        mill.stepover = c.clearanceStepover;
        vdPassDepthPlanner planner(diagram.get(), c.flatDepth, &vbit, &mill);
        EXPECT_EQ(planner.IsRefused(), c.refused) << c.text;
        if (!c.refused) {
            EXPECT_GT(planner.GetNumCarvePasses(), 0) << c.text;
            continue;
        }
        EXPECT_TRUE(planner.GetError().contains("refused")) << c.text;
        EXPECT_EQ(planner.GetNumCarvePasses(), 0) << c.text;
        EXPECT_EQ(planner.GetNumClearancePasses(), 0) << c.text;
        double depth, offset, stepover;
        EXPECT_FALSE(planner.GetPassOffsets(0, depth, offset, stepover)) << c.text;
    }
}

TEST_F(PassDepthPlanner, ClearancePassCountsAndDepths)
{
    struct Case
    {
        double flatDepth;
        float stepdown;
        int passes;
        std::vector<double> depths;
    } cases[] = {
        {6.0, 2.0f, 3, {2, 4, 6}},
        {6.01, 2.0f, 3, {2, 4, 6.01}}, // a remainder of 0.5% joins the last pass
        {6.5, 2.0f, 4, {2, 4, 6, 6.5}},
        {1.0, 2.0f, 1, {1}}, // the stepdown is capped at the flat depth
    };
    for (const Case& c : cases) {
        FakeTool vbit;
        FakeTool mill = EndMill(2.0f);
        mill.stepdown = c.stepdown;
        vdPassDepthPlanner planner(diagram.get(), c.flatDepth, &vbit, &mill);
        ASSERT_EQ(planner.GetNumClearancePasses(), c.passes) << c.flatDepth;
        for (int i = 0; i < c.passes; ++i) {
            EXPECT_NEAR(planner.GetPassDepth(i), c.depths[size_t(i)], 1e-9) << c.flatDepth << " pass " << i;
            double depth, offset, stepover;
            ASSERT_TRUE(planner.GetPassOffsets(i, depth, offset, stepover));
            EXPECT_NEAR(depth, c.depths[size_t(i)], 1e-9);
            EXPECT_FLOAT_EQ(float(stepover), mill.stepover);
        }
    }
}

TEST_F(PassDepthPlanner, PassOffsetsWithoutClearanceToolAnswerFalse)
{
    FakeTool vbit;
    FakeTool mill = EndMill(2.0f);
    vdPassDepthPlanner noClearance(diagram.get(), 5.0, &vbit, nullptr);
    vdPassDepthPlanner noFlat(diagram.get(), 0.0, &vbit, &mill);
    for (vdPassDepthPlanner* planner : {&noClearance, &noFlat}) {
        double depth = 1, offset = 1, stepover = 1;
        EXPECT_FALSE(planner->GetPassOffsets(0, depth, offset, stepover));
        EXPECT_EQ(depth, 0.0);
        EXPECT_EQ(offset, 0.0);
        EXPECT_DOUBLE_EQ(stepover, 99999.99);
        EXPECT_EQ(planner->GetNumClearancePasses(), 0);
    }
}

TEST_F(PassDepthPlanner, PassOffsetsByCarvingTool)
{
    // V-bit 90 degrees, clear stepover 2, flat depth 4 with a 2-radius end mill of stepdown 2: passes at 2 and 4.
    FakeTool vbit;
    FakeTool mill = EndMill(2.0f);
    vdPassDepthPlanner planner(diagram.get(), 4.0, &vbit, &mill);
    ASSERT_EQ(planner.GetNumClearancePasses(), 2);
    double depth, offset, stepover;
    ASSERT_TRUE(planner.GetPassOffsets(0, depth, offset, stepover));
    // radius 2 at depth 2, plus the clear stepover 2, capped at the radius 4 at the flat depth; plus the flat 2.
    EXPECT_DOUBLE_EQ(offset, 4.0 + 2.0);
    ASSERT_TRUE(planner.GetPassOffsets(1, depth, offset, stepover));
    EXPECT_DOUBLE_EQ(offset, 4.0 + 2.0); // last pass: the radius at the depth
    vbit.clearStepover = 0.5f;
    ASSERT_TRUE(planner.GetPassOffsets(0, depth, offset, stepover));
    EXPECT_DOUBLE_EQ(offset, 2.5 + 2.0);

    // An end mill as carving tool: a tenth of its radius.
    FakeTool carvingMill = EndMill(5.0f);
    vdPassDepthPlanner byMill(diagram.get(), 4.0, &carvingMill, &mill);
    ASSERT_TRUE(byMill.GetPassOffsets(0, depth, offset, stepover));
    EXPECT_NEAR(offset, 0.5 + 2.0, 1e-6);

    // No carving tool: the clearance tool's profile radius less its flat; beyond the profile its full radius.
    FakeTool ball = EndMill(3.0f);
    ball.type = vdPassPlannerTool::kRoundTipped;
    ball.flat = 0.0f;
    ball.lookup = 1.5f;
    vdPassDepthPlanner alone(diagram.get(), 4.0, nullptr, &ball);
    ASSERT_TRUE(alone.GetPassOffsets(0, depth, offset, stepover));
    EXPECT_DOUBLE_EQ(offset, 1.5 + 3.0); // a round-tipped cutter without a flat is offset by its full radius
    ball.lookup = 9999999.0f;
    ASSERT_TRUE(alone.GetPassOffsets(0, depth, offset, stepover));
    EXPECT_DOUBLE_EQ(offset, 3.0 + 3.0);
    FakeTool flatless = ball;
    flatless.type = vdPassPlannerTool::kVBit; // not round-tipped: its (zero) flat radius is the tip
    vdPassDepthPlanner pointed(diagram.get(), 4.0, nullptr, &flatless);
    ASSERT_TRUE(pointed.GetPassOffsets(0, depth, offset, stepover));
    EXPECT_DOUBLE_EQ(offset, 3.0);
}

TEST_F(PassDepthPlanner, CarvePassesWithAndWithoutClearanceTool)
{
    FakeTool vbit; // stepdown 3, stepover 1, clear stepover 2
    vdPassDepthPlanner alone(diagram.get(), 6.0, &vbit, nullptr);
    ASSERT_EQ(alone.GetNumCarvePasses(), 2);
    double depth, offset, stepover, clear, overlap;
    int count;
    bool last;
    ASSERT_TRUE(alone.GetCarvePass(0, depth, offset, stepover, count, clear, overlap, last));
    EXPECT_EQ(depth, 3.0);
    EXPECT_DOUBLE_EQ(offset, 3.0);
    EXPECT_DOUBLE_EQ(stepover, 2.0); // the clear stepover before the last pass
    EXPECT_EQ(count, int((10.0 - 3.0) / 2.0) + 2);
    EXPECT_FALSE(last);
    EXPECT_EQ(clear, 0.0);
    EXPECT_EQ(overlap, 0.0);
    ASSERT_TRUE(alone.GetCarvePass(1, depth, offset, stepover, count, clear, overlap, last));
    EXPECT_TRUE(last);
    EXPECT_DOUBLE_EQ(stepover, 1.0);
    EXPECT_EQ(count, int((10.0 - 6.0) / 1.0) + 2);

    // A carving offset beyond the maximum clearance has no offsets.
    FakeTool wide = vbit;
    wide.flat = 12.0f;
    wide.radius = 20.0f;
    vdPassDepthPlanner tooWide(diagram.get(), 3.0, &wide, nullptr);
    ASSERT_TRUE(tooWide.GetCarvePass(0, depth, offset, stepover, count, clear, overlap, last));
    EXPECT_EQ(count, 0);

    FakeTool mill = EndMill(2.0f);
    vdPassDepthPlanner both(diagram.get(), 6.0, &vbit, &mill);
    ASSERT_TRUE(both.GetCarvePass(0, depth, offset, stepover, count, clear, overlap, last));
    EXPECT_DOUBLE_EQ(clear, 6.0 + 2.0);   // radius at the flat depth plus the mill's flat
    EXPECT_DOUBLE_EQ(overlap, 2.0 - 1.0); // the mill's flat less the V-bit's stepover
    // u = 6 - 3 = 3 over the clear stepover 2: one whole step, remainder 1 > 0.5 gives 2 offsets of 1.5.
    EXPECT_EQ(count, 2);
    EXPECT_DOUBLE_EQ(stepover, 1.5);
    ASSERT_TRUE(both.GetCarvePass(1, depth, offset, stepover, count, clear, overlap, last));
    EXPECT_EQ(count, 0);
    EXPECT_DOUBLE_EQ(stepover, 1.0);

    // A mill flat no wider than the stepover overlaps by the stepover.
    FakeTool narrow = EndMill(0.5f);
    vdPassDepthPlanner narrowMill(diagram.get(), 6.0, &vbit, &narrow);
    ASSERT_TRUE(narrowMill.GetCarvePass(0, depth, offset, stepover, count, clear, overlap, last));
    EXPECT_DOUBLE_EQ(overlap, 1.0);
    // A small remainder (u = 2.4 over 2: 0.4 <= 0.5) is spread over the whole steps.
    vbit.stepdown = 2.4f;
    vdPassDepthPlanner spread(diagram.get(), 4.8, &vbit, &mill);
    ASSERT_TRUE(spread.GetCarvePass(0, depth, offset, stepover, count, clear, overlap, last));
    EXPECT_EQ(count, 1);
    EXPECT_NEAR(stepover, 2.4, 1e-6);
    // A step under a quarter of the stepover needs no offsets.
    vbit.stepdown = 0.4f;
    vdPassDepthPlanner close(diagram.get(), 0.8, &vbit, &mill);
    ASSERT_TRUE(close.GetCarvePass(0, depth, offset, stepover, count, clear, overlap, last));
    EXPECT_EQ(count, 0);
    EXPECT_DOUBLE_EQ(stepover, 2.0);
}
