// The drilling calculator over a small job: holes at the area centroids, the bottom below the start depth, one
// plunge or pecks with the retract height capped at the safe Z, every calculation adding a toolpath and a
// recalculation taking the old one's place, the hole preview, message 435, the cut-through question, reading the
// record back (older plain keys in other units, newer versions) and the form's settings section.

#include "strategies/DrillingToolpath.h"

#include "machining/mcDrillingToolpath.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcToolpathPosData.h"
#include "resources/kfxStringTable.h"
#include "tests/strategies_pocket/PocketTestJob.h"
#include "util/utParameterList.h"
#include "util/utProfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

vdContour* Circle(double x, double y, double r)
{
    return vdContour::CreateCircle(x, y, r, 0.01, 0.0);
}

// Every test gets a new fixture, so changes to data, tool or the document's contours do not carry
// over. The job is declared first: it sets millimetres and installs the host before the tool is
// made, and is destroyed last.
class DrillingCalculator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.Name = QStringLiteral("Broca 1");
        data.CutDepth = 5.0;
        job.document.make = [](vdContourGroup& g) {
            g.AddTail(Circle(20, 30, 4));
            g.AddTail(PocketTestRectangle(50, 10, 70, 20));
        };
    }
    // Null means that no drilling toolpath came back. The tests never delete the result, which
    // stays in the toolpath manager. Setting data.ToolpathUUID beforehand turns the call from
    // adding a toolpath into recalculating that one.
    mcDrillingToolpath* Calculate(bool interactive = true, bool preview = true)
    {
        return dynamic_cast<mcDrillingToolpath*>(
            CalculateDrillingToolpath(interactive, data, job.setup, tool.get(), preview));
    }
    // The preview circles of the last preview: centre and radius of each.
    std::vector<std::array<double, 3>> PreviewCircles() const
    {
        std::vector<std::array<double, 3>> circles;
        // No preview yet gives an empty list, since back() on an empty vector is undefined.
        if (job.document.previews.empty())
            return circles;
        const vdContourGroup& g = *job.document.previews.back().paths;
        for (POSITION pos = g.GetHeadPosition(); pos;) {
            const vdContour* c = vdContourGroup::GetNext(pos);
            const gePoint2 centre = c->CentreOfGravity();
            // The radius comes back from the area, which holds for circles only: an area of 78.54
            // gives sqrt(78.54 / pi) = 5. The absolute value makes the contour's direction
            // irrelevant.
            circles.push_back({centre.x, centre.y, std::sqrt(std::fabs(c->Area()) / M_PI)});
        }
        return circles;
    }

    PocketTestJob job;
    mcDrillParameterData data;
    std::unique_ptr<mcTool> tool = PocketTestEndMill(6.0, 2.0);
};

TEST_F(DrillingCalculator, HolesAtTheCentroidsOfTheClosedVectors)
{
    // Replaces the fixture's contours with the same two closed ones plus an open line.
    job.document.make = [](vdContourGroup& g) {
        g.AddTail(Circle(20, 30, 4));
        g.AddTail(PocketTestRectangle(50, 10, 70, 20));
        g.AddTail(PocketTestOpenLine(80));
    };
    mcDrillingToolpath* toolpath = Calculate();
    ASSERT_NE(toolpath, nullptr);
    // The open vector is reported and left out.
    EXPECT_EQ(job.Texts(), std::vector<QString>{QString::asprintf(qUtf8Printable(kfxLoadString(229)), 1, 0, 2)});
    ASSERT_EQ(job.document.previews.size(), 1u);
    EXPECT_EQ(job.document.previews[0].kind, 2);
    EXPECT_EQ(job.document.previews[0].width, 0.0);
    // The preview carries the toolpath's own identifier, by which a recalculation can be matched
    // to it later.
    EXPECT_EQ(job.document.previews[0].id, toolpath->GetUUID());
    auto circles = PreviewCircles();
    ASSERT_EQ(circles.size(), 2u);
    // The arrays compare by x first, so the circle at 20 comes before the rectangle's centre at 60
    // whatever order the holes were made in.
    std::sort(circles.begin(), circles.end());
    EXPECT_NEAR(circles[0][0], 20.0, 1e-3);
    EXPECT_NEAR(circles[0][1], 30.0, 1e-3);
    // The rectangle's centroid is ((50 + 70) / 2, (10 + 20) / 2) = (60, 15). Its straight sides
    // allow a tighter tolerance than the circle's.
    EXPECT_NEAR(circles[1][0], 60.0, 1e-6);
    EXPECT_NEAR(circles[1][1], 15.0, 1e-6);
    EXPECT_EQ(toolpath->GetParameterList().GetString(QStringLiteral("ToolpathType"), QString(), false),
              QStringLiteral("Drill"));
    EXPECT_EQ(toolpath->GetParameterList().GetString(QStringLiteral("EditingDialog"), QString(), false),
              QStringLiteral("uiDrillForm"));
    EXPECT_EQ(toolpath->GetName(), QStringLiteral("Broca 1"));
}

TEST_F(DrillingCalculator, TheBottomLiesTheCutDepthBelowTheStartDepth)
{
    // A 90-degree V-bit: the preview circles show its width at the depth 5 below the start, 10 across.
    tool = PocketTestVBit(90.0, 30.0, 2.0);
    // With a start depth of 2 and a cut depth of 5 the bottom is at -(2 + 5) = -7. The preview
    // radius is 5 * tan(45 degrees) = 5, and would be 7 if the width were measured from the
    // material surface instead of the start depth.
    data.StartDepth = 2.0;
    data.CutDepth = 5.0;
    mcDrillingToolpath* toolpath = Calculate();
    ASSERT_NE(toolpath, nullptr);
    EXPECT_NEAR(toolpath->GetBoundingBox().MinZ(), -7.0, 1e-6);
    // Depths are positive downwards while Z is positive upwards, hence the change of sign.
    EXPECT_NEAR(toolpath->GetDrillStartZ(), -2.0, 1e-9);
    for (const auto& c : PreviewCircles())
        EXPECT_NEAR(c[2], 5.0, 0.01);
}

TEST_F(DrillingCalculator, PeckDrillingAndItsRetractHeight)
{
    struct Case
    {
        const char* what;
        bool peck;
        double retractGap;
        double peckDepth;
        double retractZ;
    };
    // The material setup's safe Z is its clearance gap above the surface.
    const double safeZ = job.setup.GetSafeZ();
    // The peck depth of 2.0 is the stepdown of the fixture's end mill. The retract height is the
    // start Z plus the size of the gap, but no higher than the safe Z: -1 + 1 = 0, -1 + 0.5 =
    // -0.5, and -1 + 50 = 49 is cut back to the safe Z. Without pecking the gap has no influence.
    const Case cases[] = {
        {"one plunge whatever the stepdown", false, 1.0, kSinglePlungePeck, safeZ},
        {"pecks of the stepdown, retract above the start", true, 1.0, 2.0, -1.0 + 1.0},
        {"a retract gap beyond the safe Z retracts to the safe Z", true, 50.0, 2.0, safeZ},
        {"a negative gap counts by its size", true, -0.5, 2.0, -1.0 + 0.5},
    };
    // Puts the start at Z -1, from which the retract heights in the table are reckoned.
    data.StartDepth = 1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data.DoPeckDrill = c.peck;
        data.PeckRetractGap = c.retractGap;
        // data.ToolpathUUID is not set here, so each round adds another toolpath and leaves the
        // earlier ones in the list.
        mcDrillingToolpath* toolpath = Calculate();
        ASSERT_NE(toolpath, nullptr);
        EXPECT_NEAR(toolpath->GetPeckDepth(), c.peckDepth, 1e-9);
        EXPECT_NEAR(toolpath->GetPeckRetractZ(), c.retractZ, 1e-9);
    }
}

TEST_F(DrillingCalculator, EveryCalculationAddsAndARecalculationReplaces)
{
    mcDrillingToolpath* first = Calculate();
    mcDrillingToolpath* second = Calculate();
    ASSERT_TRUE(first && second);
    mcToolpathManager& manager = mcGetToolpathManager();
    EXPECT_EQ(manager.GetCount(), 2);
    EXPECT_NE(first->GetUUID(), second->GetUUID());

    // A form opened on the first toolpath recalculates it in its place, with one preview under its identifier.
    const UUID id = first->GetUUID();
    // From here on the test works with the copied identifier and does not touch the pointer first
    // again, because the recalculation puts another toolpath in its place.
    data.ToolpathUUID = id;
    data.CutDepth = 8.0;
    // Cleared so that the count below covers the recalculation's preview alone.
    job.document.previews.clear();
    mcDrillingToolpath* again = Calculate();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetUUID(), id);
    EXPECT_EQ(manager.GetCount(), 2);
    // Index 0 shows that the place was kept: a toolpath removed and added at the end would come
    // after the second one.
    EXPECT_EQ(manager.FindToolpathIndex(id), 0);
    EXPECT_NEAR(again->GetBoundingBox().MinZ(), -8.0, 1e-6);
    ASSERT_EQ(job.document.previews.size(), 1u);
    EXPECT_EQ(job.document.previews[0].id, id);

    // Only open vectors: message 229, no 285, and the calculation ends before anything is built or deleted.
    job.document.make = [](vdContourGroup& g) { g.AddTail(PocketTestOpenLine(0)); };
    job.sink.messages.clear();
    // data still names the toolpath being edited, so this also shows that a failed recalculation
    // leaves the existing one in the list.
    EXPECT_EQ(Calculate(), nullptr);
    // The first number is the count of open vectors and the last that of the closed ones, 0 here
    // against 2 in the centroid test.
    EXPECT_EQ(job.Texts(), std::vector<QString>{QString::asprintf(qUtf8Printable(kfxLoadString(229)), 1, 0, 0)});
    EXPECT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(manager.FindToolpath(id), again);
}

TEST_F(DrillingCalculator, RecalculatingFromTheToolpathKeepsItsPlace)
{
    mcDrillingToolpath* first = Calculate();
    // A second toolpath is needed in the list, or keeping the place could not be told from being
    // added at the end.
    ASSERT_NE(Calculate(), nullptr);
    ASSERT_NE(first, nullptr);
    const UUID id = first->GetUUID();
    // The drawing changes between the two calculations. The single hole at x = 40 then proves that
    // the contours are fetched again and not taken from the old toolpath.
    job.document.make = [](vdContourGroup& g) { g.AddTail(Circle(40, 40, 5)); };
    job.document.previews.clear();
    EXPECT_TRUE(RecalculateDrillingToolpath(first, job.setup));
    mcToolpathManager& manager = mcGetToolpathManager();
    EXPECT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(manager.FindToolpathIndex(id), 0);
    ASSERT_EQ(job.document.previews.size(), 1u);
    EXPECT_EQ(job.document.previews[0].id, id);
    const auto circles = PreviewCircles();
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(circles[0][0], 40.0, 1e-3);
    EXPECT_TRUE(job.sink.messages.empty());
    // A null toolpath is refused with false.
    EXPECT_FALSE(RecalculateDrillingToolpath(nullptr, job.setup));
}

TEST_F(DrillingCalculator, WithoutPreviewTheJobIsSimulatedAndShownIn3d)
{
    // With the preview off, the document records the simulation and the host counts the switch to
    // the 3D view, which must happen once.
    ASSERT_NE(Calculate(true, false), nullptr);
    EXPECT_TRUE(job.document.previews.empty());
    EXPECT_TRUE(job.document.simulated);
    EXPECT_EQ(job.host.shown3d, 1);
}

TEST_F(DrillingCalculator, NoHoleCentreIsReportedAlsoWhenNotInteractive)
{
    // A closed contour without area has no centroid.
    vdContourGroup contours;
    // The path runs out to x = 10 and back along itself, so it is closed but encloses nothing.
    auto* flat = new vdContour(0, 0.01);
    flat->AppendPoint(0, 0);
    flat->LineTo(10, 0);
    flat->LineTo(0, 0);
    contours.AddTail(flat);
    // The builder is called directly with this group, past the selection, and with interactive
    // false: message 435 must come all the same.
    EXPECT_EQ(BuildDrillingToolpath(&contours, nullptr, false, data, job.setup, tool.get(), true), nullptr);
    EXPECT_EQ(job.Texts(), std::vector<QString>{kfxLoadString(435)});
    // Without a tool the result is null too, but silently: the message count stays at the one from
    // the call before.
    EXPECT_EQ(BuildDrillingToolpath(&contours, nullptr, false, data, job.setup, nullptr, true), nullptr);
    EXPECT_EQ(job.sink.messages.size(), 1u);
}

TEST_F(DrillingCalculator, HolesThroughTheMaterialAreAskedAboutAlsoWhenNotInteractive)
{
    mcDrillingToolpath* edited = Calculate();
    ASSERT_NE(edited, nullptr);
    const UUID id = edited->GetUUID();
    // Makes the next calculations edits of this toolpath, so that a cancel has something to lose.
    data.ToolpathUUID = id;
    data.CutDepth = 20.5; // the block is 20 thick
    // The recording sink gives this answer to the question, in place of a user.
    job.sink.answers = {IDCANCEL};
    EXPECT_EQ(Calculate(false), nullptr);
    // Cancel: the edited toolpath stays and no 285 follows.
    EXPECT_EQ(job.Texts(), std::vector<QString>{QString::asprintf(qUtf8Printable(kfxLoadString(127)), 20.0, 20.5)});
    EXPECT_EQ(mcGetToolpathManager().FindToolpath(id), edited);

    // Within the slack nothing is asked; on a rotary machine nothing either.
    job.sink.messages.clear();
    // An excess of 0.0009 passes without a question, where the 0.5 above did not.
    data.CutDepth = 20.0009;
    EXPECT_NE(Calculate(), nullptr);
    // 5 beyond the block's thickness would be asked about on a flat machine, so the silence comes
    // from the rotary flag alone.
    data.CutDepth = 25.0;
    job.host.rotary = true;
    EXPECT_NE(Calculate(), nullptr);
    EXPECT_TRUE(job.sink.messages.empty());
}

TEST_F(DrillingCalculator, AToolpathReadsBackIntoTheForm)
{
    data.StartDepth = 1.5;
    data.DoPeckDrill = true;
    data.PeckRetractGap = 2.5;
    mcDrillingToolpath* toolpath = Calculate();
    ASSERT_NE(toolpath, nullptr);
    // The blanks around the name are there to be trimmed when it is read back.
    toolpath->SetName(QStringLiteral("  Broca 7 "));
    mcDrillParameterData read;
    mcTool* copy = nullptr;
    ASSERT_TRUE(ReadDrillingParameters(toolpath, read, &copy));
    // The tool handed out is the caller's to delete, so it goes into a unique_ptr at once.
    std::unique_ptr<mcTool> owned(copy);
    ASSERT_TRUE(owned);
    EXPECT_TRUE(owned->IsEqual(tool.get()));
    EXPECT_EQ(read.Name, QStringLiteral("Broca 7"));
    EXPECT_EQ(read.ToolpathUUID, toolpath->GetUUID());
    EXPECT_DOUBLE_EQ(read.StartDepth, 1.5);
    EXPECT_DOUBLE_EQ(read.CutDepth, 5.0);
    EXPECT_TRUE(read.DoPeckDrill);
    EXPECT_DOUBLE_EQ(read.PeckRetractGap, 2.5);
    EXPECT_FALSE(read.NewerVersion);
    // The entry is the number of entities in the reselected group, not an identifier: the test
    // document's selection holds one entity.
    EXPECT_EQ(job.document.selectedGroups, std::vector<int>{1});

    // A record of a later version marks the form's record newer.
    toolpath->GetParameterList().SetInt(QStringLiteral("_dpdVersion"), 3);
    // Reads into the same record as before, whose NewerVersion was false, so the flag must have
    // been set by this read.
    ASSERT_TRUE(ReadDrillToolpathParameters(toolpath, read));
    EXPECT_TRUE(read.NewerVersion);
    EXPECT_FALSE(ReadDrillingParameters(nullptr, read, &copy));
}

TEST_F(DrillingCalculator, OlderPlainKeysAreReadInTheJobsUnits)
{
    struct Case
    {
        bool storedInMM;
        bool jobInMM;
        double factor;
    };
    // The factor leads from the stored units to the job's: 2.0 stored in inches reads as 50.8 in a
    // millimetre job, and a millimetre is 1 / 25.4 = 0.03937007874 inches.
    for (const Case c : {Case{true, true, 1.0}, Case{false, true, 25.4}, Case{true, false, 0.03937007874}}) {
        SCOPED_TRACE(c.factor);
        // A plain mcToolpath, not a drilling one: the reader must get by with the parameter list
        // alone.
        mcToolpath old(QStringLiteral("Old"), PocketTestEndMill(6.0).release(), job.setup, nullptr);
        utParameterList& list = old.GetParameterList();
        list.SetDouble(QStringLiteral("StartDepth"), 1.0);
        list.SetDouble(QStringLiteral("CutDepth"), 2.0);
        list.SetDouble(QStringLiteral("RetractGap"), 0.5);
        list.SetBool(QStringLiteral("PeckDrill"), true);
        list.SetBool(QStringLiteral("InMM"), c.storedInMM);
        // The unit setting is global, so it is switched just for the read and put back to
        // millimetres right after it.
        utSetInMM(c.jobInMM);
        mcDrillParameterData read;
        ASSERT_TRUE(ReadDrillToolpathParameters(&old, read));
        utSetInMM(true);
        EXPECT_NEAR(read.StartDepth, 1.0 * c.factor, 1e-9);
        EXPECT_NEAR(read.CutDepth, 2.0 * c.factor, 1e-9);
        EXPECT_NEAR(read.PeckRetractGap, 0.5 * c.factor, 1e-9);
        EXPECT_TRUE(read.DoPeckDrill);
    }
}

TEST_F(DrillingCalculator, TheFormsSettingsSection)
{
    data.CutDepth = 3.25;
    data.DoPeckDrill = true;
    data.PeckRetractGap = 1.75;
    WriteDrillFormSettings(data);
    // A new record, so the values compared below can only have come through the stored settings
    // and not from data.
    mcDrillParameterData fresh;
    ReadDrillFormSettings(fresh);
    EXPECT_DOUBLE_EQ(fresh.CutDepth, 3.25);
    EXPECT_TRUE(fresh.DoPeckDrill);
    EXPECT_DOUBLE_EQ(fresh.PeckRetractGap, 1.75);
}

} // namespace
