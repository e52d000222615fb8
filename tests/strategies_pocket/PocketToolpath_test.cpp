// The pocket calculator over a small job: recalculation in place, a failed recalculation deleting the toolpath,
// Cancel in the cut-through question keeping it, the depth slack and its exemptions, the allowance and inlay
// boundaries, the two-tool pocket's parts, the 2D preview, reading toolpaths back (also older plain keys in other
// units) and the form's settings section.

#include "strategies/PocketToolpath.h"

#include "machining/mcCompositeToolpath.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcDiamondDragTool.h"
#include "machining/mcTool.h"
#include "resources/kfxStringTable.h"
#include "strategies/ToolpathParameterStore.h"
#include "tests/strategies_pocket/PocketTestJob.h"
#include "util/utParameterList.h"
#include "util/utProfile.h"
#include "util/utUuid.h"
#include "view3d/cmMeshModel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// Used for AssociationUUID, the identifier shared by the parts of one pocket. A fresh one per
// pocket keeps two pockets in one test from counting as parts of the same group.
UUID NewUuid()
{
    UUID id;
    utUuidCreate(&id);
    return id;
}

// Expected messages and name suffixes are fetched by number from the string table, so the tests
// check which text was used without repeating its wording.
QString Text(unsigned id)
{
    return kfxLoadString(id);
}

// The kind is read from the stored parameter and not from the C++ class, because a pocket can be a
// composite or a contour group and still carry the type "Pocket".
QString TypeOf(mcToolpath* toolpath)
{
    return toolpath->GetParameterList().GetString(QStringLiteral("ToolpathType"), QString(), false);
}

// Each test gets its own job, data and tool, but the toolpath manager is reached through a global
// function. Tests that compare its count rely on finding it empty at the start, and loops that
// need an empty manager on every pass delete all toolpaths themselves.
class PocketCalculator : public ::testing::Test
{
protected:
    // The numbers expected further down follow from this baseline: a 40 x 40 square from 10 to 50,
    // cut 3 deep with a 6 mm tool. Changing a value here shifts the insets, depths and preview
    // sizes that the tests compare.
    void SetUp() override
    {
        data.SetName(QStringLiteral("Preenchimento 1"));
        data.m_cutDepth = 3.0;
        data.m_tolerance = 0.01;
        Select({{10, 10, 50, 50}});
    }
    // Sets how the selection is built, not the contours themselves: the document's function fills
    // whatever group it is given. The rectangles are captured by value because the function is
    // used after this call has returned. Each is given by two opposite corners, so {10, 10, 14,
    // 14} is 4 x 4.
    void Select(std::vector<std::array<double, 4>> rectangles)
    {
        job.document.make = [rectangles](vdContourGroup& g) {
            for (const auto& r : rectangles)
                g.AddTail(PocketTestRectangle(r[0], r[1], r[2], r[3]));
        };
    }
    // Passes the fixture's data as it stands, so data.m_toolpathId decides the outcome: the
    // identifier of an existing toolpath replaces that one, and a null UUID() adds a new one. The
    // preview flag is fixed to true, and without a clearing tool the pocket is cut with one tool.
    mcToolpath* Calculate(bool interactive = true, const mcTool* clear = nullptr)
    {
        return CalculatePocketToolpath(interactive, data, job.setup, tool.get(), clear, nullptr, true);
    }

    // Declared first, so it is built before the data and the tool and destroyed after them.
    PocketTestJob job;
    mcPocketParameterData data;
    std::unique_ptr<mcTool> tool = PocketTestEndMill(6.0);
};

TEST_F(PocketCalculator, CalculatingAgainInTheSameFormReplacesTheToolpathInPlace)
{
    mcToolpath* first = Calculate();
    ASSERT_NE(first, nullptr);
    // Copied out at once, since after a recalculation the toolpath is looked up by its identifier
    // and the old pointer is not used again.
    const UUID id = first->GetUUID();
    mcToolpathManager& manager = mcGetToolpathManager();
    ASSERT_EQ(manager.GetCount(), 1);
    EXPECT_EQ(TypeOf(first), QStringLiteral("Pocket"));
    EXPECT_EQ(first->GetParameterList().GetString(QStringLiteral("EditingDialog"), QString(), false),
              QStringLiteral("uiPocketMachineForm"));
    // Another toolpath after it: the recalculation must keep the pocket's place at the head of the list.
    data.m_toolpathId = UUID();
    Select({{60, 60, 90, 90}});
    // The null identifier set before makes this an addition and not a replacement, hence two
    // toolpaths in the manager.
    ASSERT_NE(Calculate(), nullptr);
    ASSERT_EQ(manager.GetCount(), 2);

    // The form keeps the first toolpath's identifier and calculates again with a deeper cut.
    data.m_toolpathId = id;
    // The new depth tells the recalculated toolpath from the old one: its lowest point must be at
    // -5, where the first calculation left it at -3.
    data.m_cutDepth = 5.0;
    Select({{10, 10, 50, 50}});
    mcToolpath* second = Calculate();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetUUID(), id);
    EXPECT_EQ(manager.GetCount(), 2);
    // Index 0 shows that the new toolpath took the old one's slot. Deleting the old one and
    // appending the new one would give the same identifier and count, but index 1.
    EXPECT_EQ(manager.FindToolpathIndex(id), 0);
    EXPECT_NEAR(second->GetBoundingBox().MinZ(), -5.0, 1e-6);
    // Its preview replaces the old one under the same identifier.
    ASSERT_EQ(job.document.previews.size(), 3u);
    // The test document records one entry per calculation, three by now, so the last entry belongs
    // to the recalculation and must repeat the identifier of the first.
    EXPECT_EQ(job.document.previews.back().id, id);
    EXPECT_TRUE(job.sink.messages.empty());
}

TEST_F(PocketCalculator, TheOutlineIsThePreviewOfTheToolsWidth)
{
    tool = PocketTestVBit(90.0, 20.0);
    data.m_cutDepth = 2.0; // a 90-degree V-bit is 4 wide at the depth 2
    mcToolpath* toolpath = Calculate();
    ASSERT_NE(toolpath, nullptr);
    ASSERT_EQ(job.document.previews.size(), 1u);
    const PocketTestDocument::Preview& preview = job.document.previews[0];
    EXPECT_EQ(preview.id, toolpath->GetUUID());
    EXPECT_EQ(preview.kind, 0);
    // The width comes from the cut depth and the tip angle, not from the bit's full size: 2 x 2 x
    // tan(45 degrees) = 4.
    EXPECT_NEAR(preview.width, 4.0, 1e-3);
    EXPECT_TRUE(preview.inMM);
    ASSERT_TRUE(preview.paths);
    EXPECT_FALSE(preview.paths->IsEmpty());

    // Without the make-preview flag no preview is made.
    job.document.previews.clear();
    data.m_toolpathId = UUID();
    // Called directly because the fixture's Calculate always asks for a preview. The toolpath
    // itself must still be made.
    ASSERT_NE(CalculatePocketToolpath(true, data, job.setup, tool.get(), nullptr, nullptr, false), nullptr);
    EXPECT_TRUE(job.document.previews.empty());
}

TEST_F(PocketCalculator, ARecalculationThatYieldsNothingDeletesTheToolpath)
{
    // Both passes must delete the toolpath; they differ only in whether the user is told.
    for (bool interactive : {true, false}) {
        SCOPED_TRACE(interactive ? "interactive" : "recalculation");
        job.sink.messages.clear();
        // The previous pass left the identifier of a deleted toolpath here. Cleared, it makes this
        // pass start with a new toolpath of its own.
        data.m_toolpathId = UUID();
        Select({{10, 10, 50, 50}});
        mcToolpath* toolpath = Calculate();
        ASSERT_NE(toolpath, nullptr);
        data.m_toolpathId = toolpath->GetUUID();
        // A 4 x 4 square: the 6 mm tool fits nowhere.
        Select({{10, 10, 14, 14}});
        // The tool centre has to stay 3 from every side, which takes a square more than 6 wide;
        // this one has 4.
        EXPECT_EQ(Calculate(interactive), nullptr);
        EXPECT_EQ(mcGetToolpathManager().GetCount(), 0);
        // The whole list is compared, so the interactive pass must show message 285 and nothing
        // else, and the other pass nothing at all.
        EXPECT_EQ(job.Texts(), interactive ? std::vector<QString>{Text(285)} : std::vector<QString>{});
    }
}

TEST_F(PocketCalculator, CancelInTheCutThroughQuestionKeepsTheToolpath)
{
    mcToolpath* toolpath = Calculate();
    ASSERT_NE(toolpath, nullptr);
    const UUID id = toolpath->GetUUID();
    data.m_toolpathId = id;
    data.m_cutDepth = 25.0; // through the 20 thick block
    // Queued before the calculation, because the sink has to answer while the calculator is still
    // running.
    job.sink.answers = {IDCANCEL};
    EXPECT_EQ(Calculate(), nullptr);
    ASSERT_EQ(job.sink.messages.size(), 1u);
    // The text takes the block's thickness first and the cut depth second, here 20 and 25.
    EXPECT_EQ(job.sink.messages[0].text, QString::asprintf(qUtf8Printable(Text(127)), 20.0, 25.0));
    // MB_DEFBUTTON2 makes Cancel the default button, so pressing Enter without reading does not
    // cut through the block.
    EXPECT_EQ(job.sink.messages[0].flags, unsigned(MB_OKCANCEL | MB_DEFBUTTON2));
    // Comparing the pointer, not only the identifier, shows that the very same object is still in
    // the manager and was not rebuilt.
    EXPECT_EQ(mcGetToolpathManager().FindToolpath(id), toolpath);

    // OK goes on with the cut through the material.
    job.sink.answers = {IDOK};
    // The data still holds the toolpath's identifier and the depth of 25, so this calculation asks
    // again and then replaces the kept toolpath. That is why the count stays at 1.
    mcToolpath* through = Calculate();
    ASSERT_NE(through, nullptr);
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 1);
    EXPECT_NEAR(through->GetBoundingBox().MinZ(), -25.0, 1e-6);
}

// Every row calculates a full toolpath; only whether the question appeared varies. Each exempted
// row goes 1 below the block, far more than the slack, so the exemption alone can explain the
// silence.
TEST_F(PocketCalculator, TheCutThroughQuestionHasItsSlackAndExemptions)
{
    struct Case
    {
        const char* what;
        double cutDepth;
        bool interactive;
        bool diamondDrag;
        bool rotary;
        bool asked;
    };
    // The second and third rows bracket the slack: 0.0009 below the 20 thick block is tolerated
    // and 0.002 is not, so the limit lies between the two.
    const Case cases[] = {
        {"at the bottom", 20.0, true, false, false, false},
        {"below by less than the slack", 20.0009, true, false, false, false},
        {"below by more than the slack", 20.002, true, false, false, true},
        {"not interactive", 21.0, false, false, false, false},
        {"diamond drag", 21.0, true, true, false, false},
        {"rotary machine", 21.0, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        job.sink.messages.clear();
        // Together with the null identifier below, this starts every row from an empty manager, so
        // no row replaces or keeps what an earlier one made.
        mcGetToolpathManager().DeleteAllToolpaths();
        data.m_toolpathId = UUID();
        data.m_cutDepth = c.cutDepth;
        // Assigned on every pass, so that a row cannot inherit the rotary setting from the one
        // before.
        job.host.rotary = c.rotary;
        // Declared outside the condition, because the tool has to live until the calculation below
        // has used it.
        std::unique_ptr<mcTool> drag;
        if (c.diamondDrag)
            drag = std::make_unique<mcDiamondDragTool>(1.0, 90.0, PocketTestToolData(6.0, 30.0, 2.0));
        const mcTool* used = c.diamondDrag ? drag.get() : tool.get();
        mcToolpath* toolpath = CalculatePocketToolpath(c.interactive, data, job.setup, used, nullptr, nullptr, true);
        // Holds for the row with the question too: no answer is queued there, and the calculation
        // still goes on to a toolpath.
        EXPECT_NE(toolpath, nullptr);
        // The expected text is built with this row's own depth, so a question that quotes another
        // depth does not count as asked.
        EXPECT_EQ(job.Said(QString::asprintf(qUtf8Printable(Text(127)), 20.0, c.cutDepth)), c.asked);
    }
}

TEST_F(PocketCalculator, TheAllowanceMovesTheBoundary)
{
    // The 40 x 40 square from 10 to 50 with a 6 mm tool: the tool centre stays 3 inside, moved by the allowance.
    struct Case
    {
        // A positive allowance leaves material at the wall and a negative one cuts beyond it.
        double allowance;
        double inset;
    };
    for (const Case c : {Case{0.0, 3.0}, Case{2.0, 5.0}, Case{-2.0, 1.0}}) {
        SCOPED_TRACE(c.allowance);
        mcGetToolpathManager().DeleteAllToolpaths();
        data.m_toolpathId = UUID();
        data.m_allowance = c.allowance;
        mcToolpath* toolpath = Calculate();
        ASSERT_NE(toolpath, nullptr);
        // These are the extents of the tool centre's path, not of the area cut. With the allowance
        // 2 they run from 15 to 45, with -2 from 11 to 49.
        const geBox2 box = toolpath->GetXYExtents();
        EXPECT_NEAR(box.MinX(), 10.0 + c.inset, 0.02);
        EXPECT_NEAR(box.MaxX(), 50.0 - c.inset, 0.02);
        EXPECT_NEAR(box.MinY(), 10.0 + c.inset, 0.02);
        EXPECT_NEAR(box.MaxY(), 50.0 - c.inset, 0.02);
    }
    // An allowance that leaves no area: message 696, no toolpath and no 285.
    job.sink.messages.clear();
    data.m_toolpathId = UUID();
    // An inset of 25 from both sides needs 50, more than the square's 40, so the boundary vanishes
    // even before the tool's radius is considered.
    data.m_allowance = 25.0;
    EXPECT_EQ(Calculate(), nullptr);
    EXPECT_EQ(job.Texts(), std::vector<QString>{Text(696)});
}

TEST_F(PocketCalculator, InlayBoundariesAreRoundedToTheTool)
{
    data.PocketMode = POCKET_INLAY;
    // A slot 4 wide: the 6 mm tool cannot reach into it, the rounding leaves nothing.
    Select({{10, 10, 50, 14}});
    // Fails for another reason than an ordinary pocket that is too small, and so with another
    // message: 690 reports the rounding of the boundary, 285 an empty result.
    EXPECT_EQ(Calculate(), nullptr);
    EXPECT_EQ(job.Texts(), std::vector<QString>{Text(690)});
    job.sink.messages.clear();
    // The same failure outside the form must stay silent, which is why the earlier message was
    // cleared first.
    EXPECT_EQ(Calculate(false), nullptr);
    EXPECT_TRUE(job.sink.messages.empty());

    // Two squares, each wide enough: one pocket of both, widened by the allowance.
    Select({{10, 10, 40, 40}, {50, 10, 80, 40}});
    data.m_allowance = 0.5;
    mcToolpath* toolpath = Calculate();
    ASSERT_NE(toolpath, nullptr);
    const geBox2 box = toolpath->GetXYExtents();
    // In an inlay the allowance grows the pocket, where in an ordinary one it shrinks it. The left
    // edge moves from 10 to 9.5 and the tool centre stays 3 inside, at 12.5; on the right it ends
    // at 77.5.
    EXPECT_NEAR(box.MinX(), 10.0 - 0.5 + 3.0, 0.05);
    EXPECT_NEAR(box.MaxX(), 80.0 + 0.5 - 3.0, 0.05);
    auto* composite = dynamic_cast<mcCompositeToolpath*>(toolpath);
    ASSERT_NE(composite, nullptr);
    // Growing both squares by 0.5 narrows the gap between them from 10 to 9. They do not merge,
    // and the composite holds two parts.
    EXPECT_EQ(composite->GetCount(), 2);
}

TEST_F(PocketCalculator, RoundingAnInlayBoundaryRoundsItsInsideCorners)
{
    // An L shape: the tool's radius rounds its five outside corners (the tool cannot reach into them) and fills
    // its inside corner with an arc of the radius (the male part's corner is rounded the same way).
    vdContourGroup group;
    // The contour ends where it began, which closes it. Its area is 40 x 20 plus 20 x 20, that is
    // 1200.
    auto* l = new vdContour(0, 0.01);
    l->AppendPoint(0, 0);
    l->LineTo(40, 0);
    l->LineTo(40, 20);
    l->LineTo(20, 20);
    l->LineTo(20, 40);
    l->LineTo(0, 40);
    l->LineTo(0, 0);
    group.AddTail(l);
    bool error = false;
    // The function returns a new group that belongs to the caller, so each result goes straight
    // into a unique_ptr. The source group is left for the second call below.
    std::unique_ptr<vdContourGroup> rounded(RoundInlayBoundary(&group, 3.0, 0.0, false, &error, nullptr));
    ASSERT_TRUE(rounded);
    ASSERT_EQ(rounded->Count(), 1);
    // The absolute value makes the comparison independent of the direction in which the rounded
    // contour runs.
    const double area = std::fabs(rounded->GetHead()->Area());
    // 1200, less five rounded corners of r^2 (1 - pi/4) each, plus one filled corner of the same area.
    EXPECT_NEAR(area, 1200.0 - 4.0 * 9.0 * (1.0 - M_PI / 4.0), 0.2);
    // With an allowance the boundary grows by it all round.
    std::unique_ptr<vdContourGroup> wider(RoundInlayBoundary(&group, 3.0, 1.0, false, &error, nullptr));
    ASSERT_TRUE(wider);
    // Growing by 1 adds roughly the outline's length of 160, a little less because the rounded
    // corners shorten it. The bound of 150 leaves room for that.
    EXPECT_GT(std::fabs(wider->GetHead()->Area()), area + 150.0);
    // A radius of zero gives no boundary, and neither does a missing group below; both return
    // null.
    EXPECT_EQ(RoundInlayBoundary(&group, 0.0, 0.0, false, &error, nullptr), nullptr);
    EXPECT_EQ(RoundInlayBoundaries(nullptr, 3.0, 0.0, false, &error, nullptr), nullptr);
}

TEST_F(PocketCalculator, TheLargerToolRoughsAndThePocketToolCleansUp)
{
    std::unique_ptr<mcTool> clear = PocketTestEndMill(12.0, 3.0, 5.0);
    tool = PocketTestEndMill(3.0, 3.0, 1.2);
    // The association is what ties the two toolpaths together. Reading one part back finds the
    // other through it.
    data.AssociationUUID = NewUuid();
    data.UseAreaClearTool = true;
    data.ToolpathNotes = QStringLiteral("rough first");
    mcToolpath* result = Calculate(true, clear.get());
    ASSERT_NE(result, nullptr);
    mcToolpathManager& manager = mcGetToolpathManager();
    ASSERT_EQ(manager.GetCount(), 2);
    ASSERT_EQ(manager.CountAssociatedToolpaths(data.AssociationUUID), 2);
    mcToolpath* pocket = nullptr;
    mcToolpath* area = nullptr;
    // The parts are sorted by their type, so the test does not depend on their order. If both had
    // the same type, one of the pointers would stay null and be caught by the checks after the
    // loop.
    for (int i = 0; i < 2; ++i) {
        mcToolpath* part = manager.GetToolpath(i);
        EXPECT_EQ(part->GetParameterList().GetString(QStringLiteral("EditingDialog"), QString(), false),
                  QStringLiteral("uiPocketMachineForm"));
        (TypeOf(part) == QStringLiteral("AreaClearToolpath") ? area : pocket) = part;
    }
    ASSERT_NE(pocket, nullptr);
    ASSERT_NE(area, nullptr);
    // The loop treats every type but the clearing one as the pocket, so the pocket's type still
    // has to be checked.
    EXPECT_EQ(TypeOf(pocket), QStringLiteral("Pocket"));
    EXPECT_EQ(pocket->GetName(), QStringLiteral("Preenchimento 1"));
    // The clearing part has the pocket's name with string 693 appended, which reading it back has
    // to take off again.
    EXPECT_EQ(area->GetName(), QStringLiteral("Preenchimento 1") + Text(693));
    EXPECT_TRUE(area->GetTool()->IsEqual(clear.get()));
    EXPECT_EQ(area->GetNotes(), QStringLiteral("rough first"));

    // Editing either part gives the form both tools, the name without the suffix and the notes.
    for (mcToolpath* part : {pocket, area}) {
        mcPocketParameterData read;
        mcTool* pocketTool = nullptr;
        mcTool* clearTool = nullptr;
        ASSERT_TRUE(ReadPocketParameters(part, read, &pocketTool, &clearTool));
        // The tools read back belong to the caller. Taking them over before the next check frees
        // them even if that check ends the test.
        std::unique_ptr<mcTool> a(pocketTool), b(clearTool);
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(a->IsEqual(tool.get()));
        EXPECT_TRUE(b->IsEqual(clear.get()));
        EXPECT_EQ(read.GetName(), QStringLiteral("Preenchimento 1"));
        EXPECT_EQ(read.ToolpathNotes, QStringLiteral("rough first"));
        EXPECT_TRUE(read.UseAreaClearTool);
        EXPECT_EQ(read.AssociationUUID, data.AssociationUUID);
        // The association is common to both parts, but the identifier is that of the part being
        // edited.
        EXPECT_EQ(read.m_toolpathId, part->GetUUID());
    }
    // A part of the association without its type cannot be read: neither can the pocket.
    area->GetParameterList().DeleteParameter(QStringLiteral("ToolpathType"), UTP_STRING);
    mcPocketParameterData read;
    mcTool* pocketTool = nullptr;
    mcTool* clearTool = nullptr;
    // The pocket itself is untouched, yet reading it fails, because the other part of its
    // association is needed for the clearing tool. Both tool pointers stay null, so the caller has
    // nothing to free.
    EXPECT_FALSE(ReadPocketParameters(pocket, read, &pocketTool, &clearTool));
    EXPECT_EQ(pocketTool, nullptr);
    EXPECT_EQ(clearTool, nullptr);
}

// ---------------------------------------------------------------------------------------------------------------

TEST_F(PocketCalculator, AToolpathReadsBackIntoTheForm)
{
    data.AssociationUUID = NewUuid();
    data.DoRasterClearance = true;
    data.RasterAngle = 30.0;
    data.ProfilePassType = mcPocketParameterData::PROFILE_FIRST;
    data.m_startDepth = 0.5;
    data.m_allowance = 0.25;
    mcToolpath* toolpath = Calculate();
    ASSERT_NE(toolpath, nullptr);
    // Disguises the name with blanks at both ends and the clearing suffix. The form must get the
    // bare name back, or every edit would carry the additions on.
    toolpath->SetName(QStringLiteral("  Preenchimento 1") + Text(693) + QStringLiteral(" "));

    mcPocketParameterData read;
    mcTool* pocketTool = nullptr;
    mcTool* clearTool = nullptr;
    ASSERT_TRUE(ReadPocketParameters(toolpath, read, &pocketTool, &clearTool));
    std::unique_ptr<mcTool> owned(pocketTool);
    ASSERT_TRUE(owned);
    // The form receives a copy. It can change or delete its tool without touching the one the
    // toolpath holds.
    EXPECT_NE(owned.get(), toolpath->GetTool());
    EXPECT_TRUE(owned->IsEqual(tool.get()));
    // The pocket has an association but no second part, so there is no clearing tool to return.
    EXPECT_EQ(clearTool, nullptr);
    EXPECT_EQ(read.GetName(), QStringLiteral("Preenchimento 1"));
    EXPECT_EQ(read.m_toolpathId, toolpath->GetUUID());
    EXPECT_EQ(read.AssociationUUID, data.AssociationUUID);
    EXPECT_DOUBLE_EQ(read.m_cutDepth, 3.0);
    EXPECT_DOUBLE_EQ(read.m_startDepth, 0.5);
    EXPECT_DOUBLE_EQ(read.m_allowance, 0.25);
    EXPECT_TRUE(read.DoRasterClearance);
    EXPECT_DOUBLE_EQ(read.RasterAngle, 30.0);
    EXPECT_EQ(read.ProfilePassType, mcPocketParameterData::PROFILE_FIRST);
    // The source vectors became the selection.
    EXPECT_EQ(job.document.selectedGroups, std::vector<int>{1});

    EXPECT_FALSE(ReadPocketParameters(nullptr, read, &pocketTool, &clearTool));
    // Comes last because nothing can be read from here on: without a host even a toolpath that was
    // read a moment ago is refused.
    SetStrategyHost(nullptr);
    EXPECT_FALSE(ReadPocketParameters(toolpath, read, &pocketTool, &clearTool));
}

TEST_F(PocketCalculator, OlderPlainKeysAreReadInTheJobsUnits)
{
    struct Case
    {
        bool storedInMM;
        bool jobInMM;
        // Turns a stored length into the job's units: 25.4 from inches to millimetres and 1 / 25.4
        // the other way. An allowance of 0.5 stored in inches reads as 12.7 in a millimetre job.
        double factor;
    };
    for (const Case c : {Case{true, true, 1.0}, Case{false, true, 25.4}, Case{true, false, 0.03937007874}}) {
        SCOPED_TRACE(c.factor);
        // Built directly and not by the calculator, so the plain keys set below are the only
        // pocket parameters given to it. The toolpath takes over the released tool.
        mcToolpath old(QStringLiteral("Old"), PocketTestEndMill(6.0).release(), job.setup, nullptr);
        utParameterList& list = old.GetParameterList();
        list.SetDouble(QStringLiteral("StartDepth"), 1.0);
        list.SetDouble(QStringLiteral("CutDepth"), 2.0);
        list.SetDouble(QStringLiteral("Allowance"), 0.5);
        list.SetDouble(QStringLiteral("Tolerance"), 0.01);
        list.SetInt(QStringLiteral("CutDirection"), 1);
        list.SetBool(QStringLiteral("InMM"), c.storedInMM);
        // The units are a global setting, so they are switched just around the read and put back
        // to millimetres before the next pass builds its toolpath.
        utSetInMM(c.jobInMM);
        mcPocketParameterData read;
        ASSERT_TRUE(ReadPocketToolpathParameters(&old, read));
        utSetInMM(true);
        EXPECT_NEAR(read.m_startDepth, 1.0 * c.factor, 1e-9);
        EXPECT_NEAR(read.m_cutDepth, 2.0 * c.factor, 1e-9);
        EXPECT_NEAR(read.m_allowance, 0.5 * c.factor, 1e-9);
        EXPECT_NEAR(read.m_tolerance, 0.01 * c.factor, 1e-9);
        // The direction is a choice and not a length, so no factor applies to it.
        EXPECT_EQ(read.m_cutDirection, 1);
    }
}

TEST_F(PocketCalculator, TheFormsSettingsSection)
{
    const QString section = QStringLiteral("uiPocketMachineForm");
    data.m_cutDepth = 4.5;
    data.m_allowance = 0.75;
    data.UseAreaClearTool = true;
    data.m_cutDirection = 1;
    data.DoRasterClearance = true;
    data.RasterAngle = 45.0;
    data.RasterAllowance = 0.3;
    data.RampDistance = 12.0;
    WritePocketFormSettings(data);
    // Looked up in the profile directly, because reading the settings back does not return the
    // allowance and could not show that it was written.
    EXPECT_DOUBLE_EQ(utGetProfileDouble(section, QStringLiteral("PocketAllowance"), 0.0), 0.75);

    // A fresh object, so that the values below can only come from the profile or from its own
    // defaults.
    mcPocketParameterData fresh;
    ReadPocketFormSettings(fresh);
    EXPECT_DOUBLE_EQ(fresh.m_cutDepth, 4.5);
    EXPECT_DOUBLE_EQ(fresh.m_allowance, 0.0); // written, never read back
    EXPECT_TRUE(fresh.UseAreaClearTool);
    EXPECT_EQ(fresh.m_cutDirection, 1);
    EXPECT_TRUE(fresh.DoRasterClearance);
    EXPECT_DOUBLE_EQ(fresh.RasterAngle, 45.0);
    EXPECT_DOUBLE_EQ(fresh.RasterAllowance, 0.3);
    EXPECT_DOUBLE_EQ(fresh.RampDistance, 12.0);

    // Out-of-range directions are brought to the nearer valid end: 7 becomes 1 and -3 becomes 0.
    utWriteProfileInt(section, QStringLiteral("CutDirection"), 7);
    ReadPocketFormSettings(fresh);
    EXPECT_EQ(fresh.m_cutDirection, 1);
    utWriteProfileInt(section, QStringLiteral("CutDirection"), -3);
    ReadPocketFormSettings(fresh);
    EXPECT_EQ(fresh.m_cutDirection, 0);
}

// The return value is the clearing tool the calculator should be given, or null when one tool does
// all the work. The raster allowance is a fifth of the stepover of whichever tool clears.
TEST_F(PocketCalculator, ThePreparationTakesTheClearingToolsStepover)
{
    std::unique_ptr<mcTool> clear = PocketTestEndMill(12.0, 3.0, 5.0);
    tool = PocketTestEndMill(6.0, 3.0, 2.0);
    data.UseAreaClearTool = false;
    // A clearing tool is passed but not switched on, so it is ignored: the allowance is a fifth of
    // the pocket tool's 2, that is 0.4.
    EXPECT_EQ(PreparePocketCalculation(data, job.setup, tool.get(), clear.get()), nullptr);
    EXPECT_NEAR(data.RasterAllowance, 0.4, 1e-6);
    EXPECT_TRUE(data.m_preserveArcs);
    data.UseAreaClearTool = true;
    EXPECT_EQ(PreparePocketCalculation(data, job.setup, tool.get(), clear.get()), clear.get());
    // A fifth of the clearing tool's stepover of 5.
    EXPECT_NEAR(data.RasterAllowance, 1.0, 1e-6);
    EXPECT_FALSE(data.m_preserveArcs);
    // The area-clear tool switched on but not chosen: the pocket tool clears, the calculator gets none.
    data.m_preserveArcs = true;
    EXPECT_EQ(PreparePocketCalculation(data, job.setup, tool.get(), nullptr), nullptr);
    EXPECT_NEAR(data.RasterAllowance, 0.4, 1e-6);
    EXPECT_TRUE(data.m_preserveArcs);
}

TEST_F(PocketCalculator, RecalculatingFromTheToolpathReplacesItOrDeletesIt)
{
    std::unique_ptr<mcTool> clear = PocketTestEndMill(12.0, 3.0, 5.0);
    tool = PocketTestEndMill(3.0, 3.0, 1.2);
    data.AssociationUUID = NewUuid();
    data.UseAreaClearTool = true;
    ASSERT_NE(Calculate(true, clear.get()), nullptr);
    // Without a new identifier and a new association, the next pocket would replace the first one
    // or join its group.
    data.m_toolpathId = UUID();
    data.AssociationUUID = NewUuid();
    data.UseAreaClearTool = false;
    Select({{60, 60, 90, 90}});
    mcToolpath* single = Calculate();
    ASSERT_NE(single, nullptr);
    mcToolpathManager& manager = mcGetToolpathManager();
    ASSERT_EQ(manager.GetCount(), 3);
    const UUID singleId = single->GetUUID();
    // The clearing part comes first in the manager, then its pocket, then the single pocket; the
    // indexes below rely on this order.
    const UUID areaId = manager.GetToolpath(0)->GetUUID();
    const UUID pocketId = manager.GetToolpath(1)->GetUUID();
    // Emptied so that only the selections made by the two recalculations are counted later.
    job.document.selectedGroups.clear();

    // Each recalculated in place, the two-tool pocket with both of its tools again.
    Select({{10, 10, 50, 50}});
    // Only the toolpath is passed: its settings and tools are read back from it, and the fixture's
    // data plays no part. The vectors come from the document, so Select must describe them first.
    EXPECT_TRUE(RecalculatePocketToolpath(manager.GetToolpath(1), job.setup, nullptr));
    ASSERT_EQ(manager.GetCount(), 3);
    EXPECT_EQ(manager.FindToolpathIndex(pocketId), 1);
    // The clearing part is made anew before the pocket part, in the old one's place.
    EXPECT_EQ(TypeOf(manager.GetToolpath(0)), QStringLiteral("AreaClearToolpath"));
    EXPECT_TRUE(manager.GetToolpath(0)->GetTool()->IsEqual(clear.get()));
    // Only the pocket part keeps its identifier. The clearing part gets a new one, so it must not
    // be tracked by its old identifier across a recalculation.
    EXPECT_EQ(manager.FindToolpath(areaId), nullptr);
    Select({{60, 60, 90, 90}});
    EXPECT_TRUE(RecalculatePocketToolpath(manager.GetToolpath(2), job.setup, nullptr));
    EXPECT_EQ(manager.FindToolpathIndex(singleId), 2);
    EXPECT_EQ(job.document.selectedGroups.size(), 2u);

    // A recalculation that yields nothing deletes the toolpath, silently.
    Select({{60, 60, 62, 62}});
    // The square is 2 wide and the tool 3, so there is no room for it.
    EXPECT_FALSE(RecalculatePocketToolpath(manager.FindToolpath(singleId), job.setup, nullptr));
    EXPECT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(manager.FindToolpath(singleId), nullptr);
    EXPECT_TRUE(job.sink.messages.empty());
    EXPECT_FALSE(RecalculatePocketToolpath(nullptr, job.setup, nullptr));
}

TEST_F(PocketCalculator, AProjectedPocketFollowsTheCompositeModel)
{
    data.ProjectToolpath = true;
    data.AssociationUUID = NewUuid();
    // No composite model: no projection.
    mcToolpath* plain = Calculate();
    // The projection flag is set here too, but without a model the result is an ordinary
    // composite, and no error.
    ASSERT_NE(dynamic_cast<mcCompositeToolpath*>(plain), nullptr);

    // A model 1 high over the block: the pocket's cuts are draped onto it, in the place of the toolpath.
    cmMeshModel model(100, 100, 100.0, 100.0);
    model.Fill(1.0f, false);
    // The host only points at this local model. It is reset at the end of the test, because the
    // model is destroyed before the fixture.
    job.host.model = &model;
    data.m_toolpathId = plain->GetUUID();
    mcToolpath* projected = Calculate();
    ASSERT_NE(projected, nullptr);
    // Draping turns the composite into a contour group, so code that expects a composite for each
    // pocket would fail on this one.
    EXPECT_NE(dynamic_cast<mcContourGroupToolpath*>(projected), nullptr);
    EXPECT_EQ(projected->GetUUID(), data.m_toolpathId);
    EXPECT_EQ(projected->GetAssociationUUID(), data.AssociationUUID);
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 1);
    EXPECT_EQ(TypeOf(projected), QStringLiteral("Pocket"));
    EXPECT_NE(projected->GetEntityGroup(), nullptr);
    // The plain pocket reaches -3. Draped onto a surface 1 high, the cuts must lie higher than
    // that.
    EXPECT_GT(projected->GetBoundingBox().MinZ(), -3.0 + 1e-3);
    job.host.model = nullptr;
}

TEST_F(PocketCalculator, NothingWithoutToolOrJob)
{
    // Tool and document are left out one at a time, so each check stands alone. Both calls are
    // interactive and must still show no message.
    EXPECT_EQ(CalculatePocketToolpath(true, data, job.setup, nullptr, nullptr, nullptr, true), nullptr);
    job.host.document = nullptr;
    EXPECT_EQ(Calculate(), nullptr);
    EXPECT_TRUE(job.sink.messages.empty());
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 0);
}

} // namespace
