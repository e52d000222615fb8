// The 3D finishing calculator over a small composite model: the material rectangle as boundary when nothing is
// selected (also when a recalculated toolpath's vectors are gone), message 669 for an empty composite even when not
// interactive, the depth check (127) only when interactive, a failed recalculation deleting its toolpath, the
// parameters stored and read back (arcs never preserved), and the roughing record's store, read and tolerances.

#include "machining/mcBallNoseTool.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "strategies/FinishToolpath.h"
#include "strategies/RoughToolpath.h"
#include "strategies/ToolpathRecalculation.h"
#include "tests/strategies_fluteprism/FeedPoints.h"
#include "tests/strategies_pocket/PocketTestJob.h"
#include "util/utMessageBox.h"
#include "util/utParameterList.h"
#include "util/utProfile.h"
#include "view3d/cmMeshModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Runs the finishing calculation, its recalculation and the parameter round trip against a fake
// job, then checks two roughing helpers and a message that can be silenced. The fixture supplies
// the composite, the vectors, the tool and the data; a test changes one of these, calculates, and
// inspects the toolpath manager, the parameter list and the recorded messages. Toolpaths live in
// the global manager, so the counts expected depend on earlier calls in the same test. Roughing
// parameters are stored on a toolpath that finishing made.
std::unique_ptr<mcTool> BallNose(double diameter, double stepover)
{
    return std::make_unique<mcBallNoseTool>(PocketTestToolData(diameter, 3.0, stepover));
}

// The extents of the toolpath's cutting moves: min x, max x, min y, max y, min z.
std::array<double, 5> Extents(mcToolpath& toolpath)
{
    // The limits start inverted so that the first point replaces them. A toolpath without feed
    // moves keeps 1e9 and -1e9, which fails the checks on its extents instead of passing by
    // chance.
    std::array<double, 5> e{1e9, -1e9, 1e9, -1e9, 1e9};
    for (const auto& p : FeedPoints(toolpath)) {
        e[0] = std::min(e[0], p[0]);
        e[1] = std::max(e[1], p[0]);
        e[2] = std::min(e[2], p[1]);
        e[3] = std::max(e[3], p[1]);
        e[4] = std::min(e[4], p[2]);
    }
    return e;
}

// Built afresh for each test, so changes to the data, the selection or the host do not reach the
// next one. The counts in the tests rely on the toolpath manager being empty at the start.
class Finish3d : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A flat composite 2 below the surface over the 100 x 100 block.
        model = std::make_unique<cmMeshModel>(200, 200, 100.0, 100.0);
        model->Fill(-2.0f, false);
        // The host only borrows the pointer; the fixture owns the model. Setting it to null later
        // stands for an empty composite.
        job.host.model = model.get();
        job.document.make = [](vdContourGroup& g) { g.AddTail(PocketTestRectangle(20, 30, 60, 70)); };
        data.SetName(QStringLiteral("Acabamento"));
        data.DoRasterClearance = true;
        // Deeper than the ball's radius of 3, so the cutting moves stay the full radius inside the
        // boundary.
        data.m_cutDepth = 5.0;
    }

    PocketTestJob job{20.0};
    std::unique_ptr<cmMeshModel> model;
    std::unique_ptr<mcTool> tool = BallNose(6.0, 2.0);
    mcPocketParameterData data;
};

TEST_F(Finish3d, TheSelectionOrTheMaterialRectangleIsDroppedOntoTheComposite)
{
    mcToolpath* made = CalculateFinishToolpath(false, &data, &job.setup, tool.get(), nullptr, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 1);
    std::array<double, 5> e = Extents(*made);
    // The rectangle 20..60 by 30..70 less the radius of 3 gives 23..57 by 33..67. The lowest Z is
    // the flat composite's -2.
    EXPECT_NEAR(e[0], 23.0, 0.01);
    EXPECT_NEAR(e[1], 57.0, 0.01);
    EXPECT_NEAR(e[2], 33.0, 0.01);
    EXPECT_NEAR(e[3], 67.0, 0.01);
    EXPECT_NEAR(e[4], -2.0, 0.011);
    utParameterList& list = made->GetParameterList();
    EXPECT_EQ(list.GetString(QStringLiteral("ToolpathType"), QString(), false), QStringLiteral("FinishMachine"));
    // The form name is also the key by which the recalculation function is looked up at the end of
    // this test.
    EXPECT_EQ(list.GetString(QStringLiteral("EditingDialog"), QString(), false), QStringLiteral("uiFinishMachineForm"));
    EXPECT_TRUE(list.GetBool(QStringLiteral("_pkpdDoRaster"), false, false));
    EXPECT_GT(list.GetDouble(QStringLiteral("_3dToolpathTolerance"), 0.0, false), 0.0);
    // The last argument of the calculation was true, and one preview is expected, as wide as the
    // tool's diameter of 6.
    ASSERT_EQ(job.document.previews.size(), 1u);
    EXPECT_NEAR(job.document.previews[0].width, 6.0, 1e-6);

    // The vectors gone: the recalculation finishes the whole block in place.
    job.document.selected = 0;
    // Taken before the recalculation, which may replace the object. Afterwards the toolpath is
    // fetched from the manager again, and made is no longer used.
    const UUID id = made->GetUUID();
    ASSERT_TRUE(RecalculateFinishToolpath(made, job.setup, nullptr));
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    mcToolpath* again = mcGetToolpathManager().GetToolpath(0);
    EXPECT_EQ(again->GetUUID(), id);
    e = Extents(*again);
    // The whole 100 x 100 block less the radius: 3..97 both ways.
    EXPECT_NEAR(e[0], 3.0, 0.01);
    EXPECT_NEAR(e[1], 97.0, 0.01);
    EXPECT_NEAR(e[2], 3.0, 0.01);
    EXPECT_NEAR(e[3], 97.0, 0.01);
    EXPECT_TRUE(job.Texts().empty());
    EXPECT_NE(FindStrategyRecalculation(QStringLiteral("uiFinishMachineForm")), nullptr);
}

TEST_F(Finish3d, AnEmptyCompositeIsReportedAlwaysAndAFailedRecalculationDeletesItsToolpath)
{
    mcToolpath* made = CalculateFinishToolpath(false, &data, &job.setup, tool.get(), nullptr, false);
    ASSERT_NE(made, nullptr);
    job.host.model = nullptr;
    // The failure removes the toolpath from the manager, so made must not be touched after this
    // call. The message is expected although nothing here is interactive.
    EXPECT_FALSE(RecalculateFinishToolpath(made, job.setup, nullptr));
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 0);
    EXPECT_EQ(job.Texts(), std::vector<QString>{QStringLiteral("O modelo composto está vazio")});
}

TEST_F(Finish3d, OnlyAnInteractiveCalculationChecksTheDepthAgainstTheMaterial)
{
    data.m_doEngraving = true;
    data.m_useNoseCone = 1;
    // The cut depth stays at the fixture's 5; this 25 is the depth that brings up the question in
    // the interactive call.
    data.m_noseConeDepth = 25.0;
    // Not interactive: no question.
    EXPECT_NE(CalculateFinishToolpath(false, &data, &job.setup, tool.get(), nullptr, false), nullptr);
    EXPECT_TRUE(job.Texts().empty());
    // Interactive: 127, and Cancel makes nothing.
    job.sink.answers = {IDCANCEL};
    EXPECT_EQ(CalculateFinishToolpath(true, &data, &job.setup, tool.get(), nullptr, false), nullptr);
    ASSERT_EQ(job.sink.messages.size(), 1u);
    EXPECT_TRUE(job.sink.messages[0].text.contains(QStringLiteral("FURAR")));
    // The one left is from the first, non-interactive calculation; the cancelled one added
    // nothing.
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 1);
    // A rotary machine is not asked.
    job.host.rotary = true;
    EXPECT_NE(CalculateFinishToolpath(true, &data, &job.setup, tool.get(), nullptr, false), nullptr);
    // Still the single message from the cancelled call, so the rotary run asked nothing.
    EXPECT_EQ(job.sink.messages.size(), 1u);
}

TEST_F(Finish3d, OpenAndDuplicateVectorsAreLeftOutWithAMessageWhenInteractive)
{
    job.document.selected = 3;
    job.document.make = [](vdContourGroup& g) {
        g.AddTail(PocketTestRectangle(20, 30, 60, 70));
        g.AddTail(PocketTestRectangle(20, 30, 60, 70));
        g.AddTail(PocketTestOpenLine(5));
    };
    // Of the three vectors, the open line and the second copy of the rectangle are dropped. The
    // first rectangle remains, so a toolpath is still made.
    EXPECT_NE(CalculateFinishToolpath(true, &data, &job.setup, tool.get(), nullptr, false), nullptr);
    ASSERT_EQ(job.sink.messages.size(), 1u);
    EXPECT_TRUE(job.sink.messages[0].text.contains(QStringLiteral("1 vectores abertos")));
    EXPECT_TRUE(job.sink.messages[0].text.contains(QStringLiteral("1 vectores duplicados")));
    // Only open vectors: nothing is left, nothing made.
    job.document.make = [](vdContourGroup& g) { g.AddTail(PocketTestOpenLine(5)); };
    EXPECT_EQ(CalculateFinishToolpath(false, &data, &job.setup, tool.get(), nullptr, false), nullptr);
}

TEST_F(Finish3d, TheRecordsAreReadBackWithTheirToolAndNeverPreserveArcs)
{
    data.m_preserveArcs = true;
    data.m_allowance = 1.5;
    data.RasterAngle = 30.0;
    // The spaces are there to be trimmed: the name must read back as "Face".
    data.SetName(QStringLiteral("  Face  "));
    mcToolpath* made = CalculateFinishToolpath(false, &data, &job.setup, tool.get(), nullptr, false);
    ASSERT_NE(made, nullptr);
    mcPocketParameterData read;
    mcTool* copy = nullptr;
    ASSERT_TRUE(ReadFinishParameters(made, read, &copy));
    // The caller owns the tool handed back. It is wrapped at once so that a failing ASSERT further
    // down, which returns early, does not leak it.
    std::unique_ptr<mcTool> owned(copy);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->GetType(), BALL_NOSE);
    EXPECT_EQ(read.GetName(), QStringLiteral("Face"));
    EXPECT_EQ(read.m_toolpathId, made->GetUUID());
    EXPECT_DOUBLE_EQ(read.m_allowance, 1.5);
    EXPECT_DOUBLE_EQ(read.RasterAngle, 30.0);
    EXPECT_TRUE(read.DoRasterClearance);
    EXPECT_FALSE(read.m_preserveArcs);
    // Reading the parameters also touches the document's selection; after the calculation and the
    // read exactly one entry is recorded.
    EXPECT_EQ(job.document.selectedGroups, std::vector<int>{1});

    // The roughing record under the same prefix, its form's keys and its tolerances.
    mcRoughMachineData rough;
    rough.SetName(QStringLiteral("Desbaste"));
    rough.RoughingAllowance = 0.5;
    rough.DoZLevelRoughing = false;
    rough.ZLevelStrategy = 2;
    rough.ZLevelProfile = 0;
    rough.RoughingRasterAngle = 90.0;
    // Stored on the toolpath that finishing made, so the form name in its list changes to the
    // roughing one.
    ASSERT_TRUE(StoreRoughingParameters(QStringLiteral("RoughMachine"), made, rough));
    utParameterList& list = made->GetParameterList();
    EXPECT_EQ(list.GetString(QStringLiteral("EditingDialog"), QString(), false), QStringLiteral("uiRoughMachineForm"));
    EXPECT_EQ(list.GetInt(QStringLiteral("_pkpdVersion"), 0, false), 1);
    EXPECT_DOUBLE_EQ(list.GetDouble(QStringLiteral("_pkpdRoughingAllowance"), 0.0, false), 0.5);
    // Stored in inches, read into a millimetre job.
    list.SetBool(QStringLiteral("_pkpdInMM"), false);
    mcRoughMachineData back;
    ASSERT_TRUE(ReadRoughingParameters(made, back, nullptr));
    // The stored 0.5 now counts as inches: 0.5 * 25.4 = 12.7. The angle and the strategy numbers
    // below have no length unit and stay as they were.
    EXPECT_NEAR(back.RoughingAllowance, 12.7, 1e-9);
    EXPECT_FALSE(back.DoZLevelRoughing);
    EXPECT_EQ(back.ZLevelStrategy, 2);
    EXPECT_EQ(back.ZLevelProfile, 0);
    EXPECT_DOUBLE_EQ(back.RoughingRasterAngle, 90.0);
    EXPECT_EQ(back.m_toolpathId, made->GetUUID());
}

TEST(RoughingValues, TheLargeAllowanceMessageCanBeSilencedForGood)
{
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    // Clears a choice left by an earlier run, which would suppress the message and upset the
    // counts below.
    utWriteProfileBool(QStringLiteral("MessageBoxes"), QStringLiteral("1375"), false);
    // Cancel with the box ticked keeps asking; OK with it ticked silences the message.
    sink.answers = {IDCANCEL, IDOK};
    // Paired with the answers by position: Cancel with the box ticked, then OK with it ticked.
    sink.checks = {true, true};
    EXPECT_EQ(utMessageBoxWithDontShowAgain(QStringLiteral("576"), MB_OKCANCEL, 1375), IDCANCEL);
    EXPECT_EQ(utMessageBoxWithDontShowAgain(QStringLiteral("576"), MB_OKCANCEL, 1375), IDOK);
    // No answer is left for this call. It returns OK from the stored choice without reaching the
    // sink, so the message count stays at 2.
    EXPECT_EQ(utMessageBoxWithDontShowAgain(QStringLiteral("576"), MB_OKCANCEL, 1375), IDOK);
    EXPECT_EQ(sink.messages.size(), 2u);
    EXPECT_TRUE(utGetProfileBool(QStringLiteral("MessageBoxes"), QStringLiteral("1375"), false));
    // Resets the choice for later tests. The checks above are EXPECTs, which do not return, so a
    // failure among them cannot skip this line.
    utWriteProfileBool(QStringLiteral("MessageBoxes"), QStringLiteral("1375"), false);
}

TEST(RoughingValues, TheToleranceIsAFifthOnASmallBlockAndTheAllowanceAtLeastTwiceIt)
{
    const double t = RoughingTolerance(100.0, 60.0, true);
    EXPECT_GT(t, 0.0);
    // Both sides must be small for the finer tolerance: 60 x 60 gets a fifth, while 100 x 60 and
    // 60 x 100 get the full value. In inches 2.9 x 2.9 is small and 4.0 x 2.9 is not.
    EXPECT_DOUBLE_EQ(RoughingTolerance(60.0, 60.0, true), t / 5.0);
    EXPECT_DOUBLE_EQ(RoughingTolerance(60.0, 100.0, true), t);
    EXPECT_DOUBLE_EQ(RoughingTolerance(2.9, 2.9, false), RoughingTolerance(4.0, 2.9, false) / 5.0);
    // The larger of the requested allowance and twice the tolerance: 0 is raised to 2t, while 1.0
    // already exceeds it and is kept.
    EXPECT_DOUBLE_EQ(RoughingModelAllowance(0.0, t), 2.0 * t);
    EXPECT_DOUBLE_EQ(RoughingModelAllowance(1.0, t), 1.0);
}

} // namespace
