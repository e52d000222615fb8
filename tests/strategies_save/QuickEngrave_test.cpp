// Quick engrave's calculator: an outline as a profile on the line with its nose-cone passes, a fill as a pocket
// whose preview shows centre lines, the record and form keys the toolpath keeps, the simulation floor, the
// replacement in place and the reading back; the form's settings and defaults.

#include "machining/mcDiamondDragTool.h"
#include "machining/mcPocketParameterData.h"
#include "machining/mcProfileParameterData.h"
#include "resources/kfxStringTable.h"
#include "strategies/QuickEngrave.h"
#include "strategies/ToolpathPosSetup.h"
#include "tests/strategies_save/SaveTestSupport.h"
#include "util/utMessageBox.h"
#include "util/utUuid.h"

#include <gtest/gtest.h>

namespace {

class QuickEngraveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTestJob(true, 100, 100, 20);
        mcGetToolpathManager().DeleteAllToolpaths();
        GetToolpathPosData(&setup);
        doc.make = [](vdContourGroup& g) {
            g.AddTail(TestRectangle(10, 10, 50, 40));
            g.AddTail(TestLine(60, 10, 90, 40));
        };
        SetQuickEngraveDefaults(data);
        data.SetName(QStringLiteral("Engrave"));
        data.m_cutDepth = 0.3;
    }
    void TearDown() override { mcGetToolpathManager().DeleteAllToolpaths(); }
    mcToolpath* Run(bool outline, const mcTool& tool)
    {
        return CalculateQuickEngraveToolpath(false, outline, data, setup, &tool, nullptr, true);
    }

    utRecordingMessageSink messages;
    utScopedMessageSink scope{&messages};
    SaveTestDocument doc;
    SaveTestHost host{&doc};
    mcToolpathPosData setup;
    mcPocketParameterData data;
    std::unique_ptr<mcTool> endMill{MakeTestTool(TestTool{1, 1.0, 1000, 300, MM_MIN, "Engraver 1 mm"})};
};

TEST_F(QuickEngraveTest, OutlineIsAProfileOnTheLineWithNoseConePasses)
{
    data.m_useNoseCone = 1;
    data.m_noseConeDepth = 0.5;
    data.m_numNoseConePasses = 3;
    mcToolpath* t = Run(true, *endMill);
    ASSERT_NE(t, nullptr);
    utParameterList& list = t->GetParameterList();
    EXPECT_EQ(list.GetString(QStringLiteral("EditingDialog"), QString(), false),
              QStringLiteral("uiQuickEngraveDialog"));
    EXPECT_EQ(list.GetString(QStringLiteral("ToolpathType"), QString(), false), QStringLiteral("Profile On"));
    EXPECT_TRUE(list.GetBool(QStringLiteral("DoOutline"), false, false));
    EXPECT_TRUE(mcPocketParameterData::HasParameters(t));
    // The profile ran on the line, with open vectors kept (no message 229 for the open line).
    EXPECT_TRUE(messages.messages.empty());
    // Three passes: min(0.3, 0.5) / 3 apart, the deepest at the cut depth.
    mcProfileParameterData stored;
    ASSERT_TRUE(stored.ReadParameters(t->GetParameterList()));
    EXPECT_EQ(stored.m_profileSide, PROFILE_ON);
    EXPECT_NEAR(t->GetMoveStatistics().m_lowestZ, -0.3, 1e-6);
    // The simulation stops at the nose-cone depth.
    EXPECT_NEAR(list.GetDouble(QStringLiteral("_SimulationMinZ"), 0, false), -0.5, 1e-12);
    // The outline's preview keeps the tool width.
    const SaveTestDocument::Preview* preview = doc.FindPreview(t->GetUUID());
    ASSERT_NE(preview, nullptr);
    EXPECT_NE(preview->kind, 3);
    EXPECT_DOUBLE_EQ(preview->width, 1.0);
}

TEST_F(QuickEngraveTest, FillIsAPocketShownAsCentreLines)
{
    data.DoRasterClearance = true;
    data.Do2ndRaster = true;
    data.m_engravingStepover = 0.5;
    mcToolpath* t = Run(false, *endMill);
    ASSERT_NE(t, nullptr);
    utParameterList& list = t->GetParameterList();
    EXPECT_EQ(list.GetString(QStringLiteral("EditingDialog"), QString(), false),
              QStringLiteral("uiQuickEngraveDialog"));
    EXPECT_FALSE(list.GetBool(QStringLiteral("DoOutline"), true, false));
    // The open line is reported and left out (always: the pocket runs as interactive).
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("1 vectores abertos")));
    const SaveTestDocument::Preview* preview = doc.FindPreview(t->GetUUID());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->kind, 3);
    EXPECT_FALSE(preview->startMarker);
    EXPECT_NEAR(t->GetMoveStatistics().m_lowestZ, -0.3, 1e-6);
    // No nose cone, no diamond: no simulation floor.
    EXPECT_FALSE(t->ParameterExists(QStringLiteral("_SimulationMinZ"), UTP_DOUBLE));
    // The cross hatch doubles the raster: more feed than the one-way raster of the same fill.
    const double hatched = t->GetMoveStatistics().m_feedLength;
    data.Do2ndRaster = false;
    UUID nil;
    utUuidCreateNil(&nil);
    data.m_toolpathId = nil;
    mcToolpath* single = Run(false, *endMill);
    ASSERT_NE(single, nullptr);
    EXPECT_GT(hatched, 1.8 * single->GetMoveStatistics().m_feedLength);
}

TEST_F(QuickEngraveTest, SimulationFloor)
{
    mcToolData d;
    d.m_inMM = true;
    d.m_diameter = 3.0;
    d.m_stepdown = 1.0;
    d.m_stepover = 1.0;
    d.m_feedRate = 1000;
    d.m_plungeRate = 300;
    // A 90-degree diamond scratching 0.4 mm: half the width at 0.2 mm deep.
    mcDiamondDragTool drag(0.4, 90.0, d);
    auto t = MakeTestToolpath(QStringLiteral("T"), {{MT_FEED, 10, 0, 20}});
    SetToolpathSimulationMinZ(t.get(), &drag, data);
    EXPECT_NEAR(t->GetDouble(QStringLiteral("_SimulationMinZ"), 0, false), -0.2, 1e-5);
    // Beyond the drag's profile: 0.1 mm.
    mcDiamondDragTool wide(40.0, 90.0, d);
    SetToolpathSimulationMinZ(t.get(), &wide, data);
    EXPECT_NEAR(t->GetDouble(QStringLiteral("_SimulationMinZ"), 0, false), -0.1, 1e-12);
    // Z zero on the table: the floor is the absolute Z of the depth.
    SetTestJob(true, 100, 100, 20, Z_BOTTOM);
    data.m_useNoseCone = 1;
    data.m_noseConeDepth = 0.5;
    auto u = MakeTestToolpath(QStringLiteral("U"), {{MT_FEED, 10, 0, 20}});
    SetToolpathSimulationMinZ(u.get(), endMill.get(), data);
    EXPECT_NEAR(u->GetDouble(QStringLiteral("_SimulationMinZ"), 0, false), 19.5, 1e-12);
    // The nose cone counts only while engraving.
    data.m_doEngraving = false;
    auto v = MakeTestToolpath(QStringLiteral("V"), {{MT_FEED, 10, 0, 20}});
    SetToolpathSimulationMinZ(v.get(), endMill.get(), data);
    EXPECT_FALSE(v->ParameterExists(QStringLiteral("_SimulationMinZ"), UTP_DOUBLE));
    SetToolpathSimulationMinZ(nullptr, endMill.get(), data);
    SetToolpathSimulationMinZ(v.get(), nullptr, data);
}

TEST_F(QuickEngraveTest, ReplacesInPlaceAndReadsBack)
{
    data.m_useNoseCone = 1;
    data.m_numNoseConePasses = 2;
    mcToolpath* first = Run(true, *endMill);
    ASSERT_NE(first, nullptr);
    const UUID id = first->GetUUID();
    // With the identifier the next calculation replaces the toolpath.
    data.m_toolpathId = id;
    data.m_cutDepth = 0.2;
    mcToolpath* again = Run(true, *endMill);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 1);
    EXPECT_EQ(again->GetUUID(), id);

    again->SetName(QStringLiteral("  Renamed  "));
    mcPocketParameterData read;
    bool outline = false;
    mcTool* tool = nullptr;
    ASSERT_TRUE(ReadQuickEngraveParameters(again, &outline, read, &tool));
    std::unique_ptr<mcTool> owned(tool);
    EXPECT_EQ(read.GetName(), QStringLiteral("Renamed"));
    EXPECT_EQ(read.m_toolpathId, id);
    EXPECT_TRUE(outline);
    EXPECT_DOUBLE_EQ(read.m_cutDepth, 0.2);
    EXPECT_EQ(read.m_numNoseConePasses, 2);
    ASSERT_NE(owned, nullptr);
    EXPECT_NE(owned.get(), again->GetTool());
    EXPECT_TRUE(owned->IsEqual(again->GetTool()));
    EXPECT_EQ(doc.selections, 1);
    // Without a job nothing is read.
    host.document = nullptr;
    EXPECT_FALSE(ReadQuickEngraveParameters(again, &outline, read, &tool));
    EXPECT_EQ(tool, nullptr);
}

TEST_F(QuickEngraveTest, RecalculatesFromWhatTheToolpathKeeps)
{
    data.m_cutDepth = 0.4;
    data.DoRasterClearance = true;
    data.m_engravingStepover = 0.5;
    mcToolpath* made = Run(false, *endMill);
    ASSERT_NE(made, nullptr);
    const UUID id = made->GetUUID();
    messages.messages.clear();
    ASSERT_TRUE(RecalculateQuickEngraveToolpath(made, setup, nullptr));
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    mcToolpath* again = mcGetToolpathManager().GetToolpath(0);
    EXPECT_EQ(again->GetUUID(), id);
    EXPECT_FALSE(again->GetParameterList().GetBool(QStringLiteral("DoOutline"), true, false));
    EXPECT_NEAR(again->GetMoveStatistics().m_lowestZ, -0.4, 1e-6);
    // The source vectors are gone: the recalculation fails (the calculators, run as interactive, say so).
    doc.make = nullptr;
    EXPECT_FALSE(RecalculateQuickEngraveToolpath(again, setup, nullptr));
    EXPECT_FALSE(messages.messages.empty());
    EXPECT_FALSE(RecalculateQuickEngraveToolpath(nullptr, setup, nullptr));
}

TEST(QuickEngraveSettings, DefaultsAndRoundTrip)
{
    for (bool inMM : {true, false}) {
        utSetInMM(inMM);
        mcPocketParameterData d;
        SetQuickEngraveDefaults(d);
        EXPECT_DOUBLE_EQ(d.m_noseConeDepth, inMM ? 0.5 : 0.02);
        EXPECT_EQ(d.m_numNoseConePasses, 1);
        EXPECT_TRUE(d.m_doEngraving);
        EXPECT_FALSE(d.m_preserveArcs);
        EXPECT_EQ(d.m_useNoseCone, 0);
    }
    utSetInMM(true);
    mcPocketParameterData d;
    SetQuickEngraveDefaults(d);
    d.m_cutDepth = 0.25;
    d.m_engravingStepover = 0.4;
    d.DoRasterClearance = true;
    d.RasterAngle = 45.0;
    d.Do2ndRaster = true;
    d.m_useNoseCone = 1;
    d.m_noseConeDepth = 0.7;
    d.m_numNoseConePasses = 4;
    WriteQuickEngraveSettings(d, false);
    mcPocketParameterData r;
    SetQuickEngraveDefaults(r);
    bool outline = true;
    ReadQuickEngraveSettings(r, outline);
    EXPECT_FALSE(outline);
    EXPECT_DOUBLE_EQ(r.m_cutDepth, 0.25);
    EXPECT_DOUBLE_EQ(r.m_engravingStepover, 0.4);
    EXPECT_TRUE(r.DoRasterClearance);
    EXPECT_DOUBLE_EQ(r.RasterAngle, 45.0);
    EXPECT_TRUE(r.Do2ndRaster);
    EXPECT_EQ(r.m_useNoseCone, 1);
    EXPECT_DOUBLE_EQ(r.m_noseConeDepth, 0.7);
    EXPECT_EQ(r.m_numNoseConePasses, 4);
}

} // namespace
