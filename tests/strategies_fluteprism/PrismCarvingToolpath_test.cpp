// The prism carving calculator over small shapes: the minimum depth of a full prism, the flat-top question and its
// answers (a No keeps the toolpath being edited), the passes and their band clearances, a band that vanishes,
// one region per outer shape, the preview, the recalculation that never asks, the record read back, and the
// depth-through-material check of the form.

#include "strategies/PrismCarvingToolpath.h"

#include "machining/mcCompositeToolpath.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcProfileToolpath.h"
#include "resources/kfxStringTable.h"
#include "tests/strategies_fluteprism/FeedPoints.h"
#include "tests/strategies_pocket/PocketTestJob.h"
#include "util/utParameterList.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

vdContour* Circle(double x, double y, double r)
{
    return vdContour::CreateCircle(x, y, r, 0.01, 0.0);
}


class PrismCalculator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.Name = QStringLiteral("Entalhe Prismático 1");
        data.CutDepth = 10.0;
        data.CutDirection = 0;
        job.document.make = [](vdContourGroup& g) { g.AddTail(Circle(50, 50, 10)); };
    }
    mcCompositeToolpath* Calculate(bool interactive = false)
    {
        return dynamic_cast<mcCompositeToolpath*>(
            CalculatePrismCarvingToolpath(interactive, &data, &job.setup, tool.get(), nullptr, true));
    }

    PocketTestJob job{40.0};
    mcBevelCarveParameterData data;
    std::unique_ptr<mcTool> tool = PocketTestVBit(90.0, 40.0, 4.0);
};

TEST_F(PrismCalculator, MinimumDepthIsTheConeDepthAtTheLargestClearance)
{
    EXPECT_NEAR(ComputeMinimumBevelDepth(tool.get(), true), 10.0, 0.02);
    // A 60-degree V-bit goes deeper: r / tan(30).
    auto narrow = PocketTestVBit(60.0, 40.0, 4.0);
    EXPECT_NEAR(ComputeMinimumBevelDepth(narrow.get(), true), 10.0 / std::tan(M_PI / 6.0), 0.05);
    EXPECT_TRUE(job.Texts().empty());
    EXPECT_EQ(ComputeMinimumBevelDepth(nullptr, true), 0.0);
    // Open and duplicate vectors are left out with 229; nothing left gives 0.
    job.document.make = [](vdContourGroup& g) {
        g.AddTail(PocketTestOpenLine(5));
        g.AddTail(Circle(50, 50, 10));
        g.AddTail(Circle(50, 50, 10));
    };
    EXPECT_NEAR(ComputeMinimumBevelDepth(tool.get(), true), 10.0, 0.02);
    EXPECT_EQ(job.Texts().back(), QString::asprintf(qUtf8Printable(kfxLoadString(229)), 1, 1, 1));
    job.document.make = [](vdContourGroup& g) { g.AddTail(PocketTestOpenLine(5)); };
    EXPECT_EQ(ComputeMinimumBevelDepth(tool.get(), false), 0.0);
    job.document.selected = 0;
    EXPECT_EQ(ComputeMinimumBevelDepth(tool.get(), false), 0.0);
    EXPECT_EQ(job.Texts().back(), kfxLoadString(102));
}

TEST_F(PrismCalculator, PassesClearBandsThenCutTheOutline)
{
    // Depth 10 at 4 per pass: 3 passes of 10 / 3; two band clearances, shallow to deep, then the outline.
    mcCompositeToolpath* toolpath = Calculate();
    ASSERT_NE(toolpath, nullptr);
    ASSERT_EQ(toolpath->GetCount(), 3);
    const double f = 10.0 / 3.0;
    for (int k = 0; k < 2; ++k) {
        auto* band = dynamic_cast<mcContourGroupToolpath*>(toolpath->GetChild(k));
        ASSERT_NE(band, nullptr) << k;
        const auto feeds = FeedPoints(*band);
        ASSERT_FALSE(feeds.empty());
        // The band reaches from the outline in by the final cone's radius 10 - z at this depth: to radius z.
        const double z = (k + 1) * f;
        double nearest = 1e9;
        for (const auto& p : feeds) {
            nearest = std::min(nearest, std::hypot(p[0] - 50.0, p[1] - 50.0));
            EXPECT_NEAR(p[2], -z, 1e-4);
        }
        EXPECT_NEAR(nearest, z, 0.1);
    }
    auto* outline = dynamic_cast<mcProfileToolpath*>(toolpath->GetChild(2));
    ASSERT_NE(outline, nullptr);
    for (const auto& p : FeedPoints(*outline)) {
        EXPECT_NEAR(std::hypot(p[0] - 50.0, p[1] - 50.0), 10.0, 0.02);
        EXPECT_NEAR(p[2], -10.0, 1e-4);
    }
    utParameterList& list = toolpath->GetParameterList();
    EXPECT_EQ(list.GetString(QStringLiteral("ToolpathType"), QString(), false), QStringLiteral("BevelCarving"));
    EXPECT_EQ(list.GetString(QStringLiteral("EditingDialog"), QString(), false), QStringLiteral("uiBevelCarveForm"));
    EXPECT_EQ(list.GetInt(QStringLiteral("_bcpdVersion"), 0, false), 1);
    // The preview: the carving lines of the circle as cut widths, under the toolpath's identifier.
    ASSERT_EQ(job.document.previews.size(), 1u);
    EXPECT_EQ(job.document.previews[0].id, toolpath->GetUUID());
    EXPECT_EQ(job.document.previews[0].kind, 1);
    ASSERT_TRUE(job.document.previews[0].paths);
    EXPECT_FALSE(job.document.previews[0].paths->IsEmpty());
    EXPECT_TRUE(job.Texts().empty());
}

TEST_F(PrismCalculator, OnePassCutsOnlyTheOutline)
{
    data.CutDepth = 4.2; // 1.05 pass depths
    mcCompositeToolpath* toolpath = Calculate();
    ASSERT_NE(toolpath, nullptr);
    ASSERT_EQ(toolpath->GetCount(), 1);
    EXPECT_NE(dynamic_cast<mcProfileToolpath*>(toolpath->GetChild(0)), nullptr);
}

TEST_F(PrismCalculator, ABandWhoseOffsetVanishesIsClearedWhole)
{
    // A 10 x 10 square 20 deep at 5 per pass with a V-bit of radius 5: at every intermediate depth the cone
    // reaches the square's middle.
    job.document.make = [](vdContourGroup& g) { g.AddTail(PocketTestRectangle(20, 20, 30, 30)); };
    data.CutDepth = 20.0;
    tool = PocketTestVBit(90.0, 10.0, 5.0);
    mcCompositeToolpath* toolpath = Calculate();
    ASSERT_NE(toolpath, nullptr);
    ASSERT_EQ(toolpath->GetCount(), 4);
    for (int k = 0; k < 3; ++k) {
        double nearest = 1e9;
        for (const auto& p : FeedPoints(*toolpath->GetChild(k)))
            nearest = std::min(nearest, std::hypot(p[0] - 25.0, p[1] - 25.0));
        EXPECT_LT(nearest, 1.5) << k;
    }
}

TEST_F(PrismCalculator, OneRegionPerOuterShapeWithItsIslands)
{
    job.document.make = [](vdContourGroup& g) {
        g.AddTail(Circle(20, 20, 10));
        g.AddTail(PocketTestRectangle(50, 10, 90, 50));
        g.AddTail(Circle(70, 30, 5));
    };
    data.CutDepth = 3.0;
    mcCompositeToolpath* toolpath = Calculate();
    ASSERT_NE(toolpath, nullptr);
    ASSERT_EQ(toolpath->GetCount(), 2);
    int withIsland = 0;
    for (int k = 0; k < 2; ++k) {
        const auto feeds = FeedPoints(*toolpath->GetChild(k));
        bool nearIsland = false;
        for (const auto& p : feeds)
            nearIsland = nearIsland || std::fabs(std::hypot(p[0] - 70.0, p[1] - 30.0) - 5.0) < 0.05;
        withIsland += nearIsland ? 1 : 0;
    }
    EXPECT_EQ(withIsland, 1);
}

TEST_F(PrismCalculator, FlatTopAskedWhenInteractiveAndANoKeepsTheEditedToolpath)
{
    data.CutDepth = 8.0;
    // Yes: a prism with a flat top.
    job.sink.answers = {IDYES};
    mcCompositeToolpath* first = Calculate(true);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(job.sink.messages.size(), 1u);
    EXPECT_EQ(job.sink.messages[0].flags & MB_TYPEMASK, unsigned(MB_YESNO));
    for (const auto& p : FeedPoints(*first))
        EXPECT_GE(p[2], -8.0 - 1e-4);
    // Editing it, No: nothing calculated, no 285, the toolpath and its preview stay.
    const UUID id = first->GetUUID();
    data.ToolpathUUID = id;
    job.sink.answers = {IDNO};
    EXPECT_EQ(Calculate(true), nullptr);
    EXPECT_EQ(job.sink.messages.size(), 2u);
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    EXPECT_EQ(mcGetToolpathManager().GetToolpath(0)->GetUUID(), id);
    EXPECT_TRUE(job.document.removedPreviews.empty());
    // A failure (here without a tool) still deletes it, with 285.
    tool.reset();
    EXPECT_EQ(Calculate(true), nullptr);
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 0);
    EXPECT_EQ(job.Texts().back(), kfxLoadString(285));
}

TEST_F(PrismCalculator, TheQuestionNamesTheFullDepthInTheJobUnits)
{
    data.CutDepth = 8.0;
    job.sink.answers = {IDNO};
    EXPECT_EQ(Calculate(true), nullptr);
    ASSERT_EQ(job.Texts().size(), 1u);
    const QString text = job.Texts()[0];
    // "%4.3f" of the full depth (about 10) and the unit name.
    EXPECT_TRUE(text.contains(QStringLiteral(" mm"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("9.99")) || text.contains(QStringLiteral("10.00")))
        << qPrintable(text);
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 0);
}

TEST_F(PrismCalculator, RecalculationNeverAsksAndReplacesInPlace)
{
    data.CutDepth = 8.0;
    mcCompositeToolpath* toolpath = Calculate(false);
    ASSERT_NE(toolpath, nullptr);
    EXPECT_TRUE(job.Texts().empty());
    const UUID id = toolpath->GetUUID();
    toolpath->SetName(QStringLiteral(" Prisma "));
    mcBevelCarveParameterData read;
    mcTool* copy = nullptr;
    ASSERT_TRUE(ReadPrismCarvingParameters(toolpath, read, &copy));
    std::unique_ptr<mcTool> owned(copy);
    EXPECT_EQ(read.Name, QStringLiteral("Prisma"));
    EXPECT_DOUBLE_EQ(read.CutDepth, 8.0);
    EXPECT_EQ(read.CutDirection, 0);
    EXPECT_EQ(read.ToolpathUUID, id);
    job.document.previews.clear();
    ASSERT_TRUE(RecalculatePrismCarvingToolpath(toolpath, job.setup));
    EXPECT_TRUE(job.Texts().empty());
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    EXPECT_EQ(mcGetToolpathManager().GetToolpath(0)->GetUUID(), id);
    ASSERT_EQ(job.document.previews.size(), 1u);
    EXPECT_EQ(job.document.previews[0].id, id);
}

TEST_F(PrismCalculator, DepthThroughTheMaterialAsksFirst)
{
    struct Case
    {
        double start, cut;
        std::vector<int> answers;
        bool goesOn;
        size_t asked;
    };
    const Case cases[] = {{5.0, 30.0, {}, true, 0}, {5.0, 36.0, {IDOK}, true, 1}, {5.0, 36.0, {IDCANCEL}, false, 1},
                          {40.0, 0.5, {IDCANCEL}, false, 1}};
    for (const Case& c : cases) {
        job.sink.messages.clear();
        job.sink.answers = c.answers;
        data.StartDepth = c.start;
        data.CutDepth = c.cut;
        EXPECT_EQ(ConfirmPrismMaterialDepth(data), c.goesOn) << c.start << " + " << c.cut;
        EXPECT_EQ(job.sink.messages.size(), c.asked);
    }
}

} // namespace
