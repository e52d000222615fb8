// The imported-toolpath edit: what loading shows (start and cut depth, units, the setup comparison), when
// "Aplicar" is meaningful, and what applying does to the toolpath (rename, retool, shift by the start depth's
// change outside its dead band, the current material setup, the stored keys), the depth warning, and a toolpath
// that is gone.

#include "strategies/ImportedToolpathEdit.h"

#include "geometry/vdContourGroup.h"
#include "machining/mcAreaClearance.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcRampingData.h"
#include "resources/kfxStringTable.h"
#include "tests/strategies_fluteprism/FeedPoints.h"
#include "tests/strategies_pocket/PocketTestJob.h"
#include "util/utParameterList.h"
#include "util/utUuid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ImportedEdit : public ::testing::Test
{
protected:
    // A square cut 3 below the surface, imported with a start depth of `start` stored in `inMM` units.
    mcToolpath* AddImported(double start = 0.0, bool inMM = true)
    {
        vdContourGroup square(true);
        square.AddTail(PocketTestRectangle(10, 10, 30, 30));
        square.SetZHeight(-3.0);
        std::unique_ptr<mcTool> tool = PocketTestEndMill(6.0, 2.0);
        mcContourGroupToolpath* toolpath = MakeContourGroupToolpath(
            &square, QStringLiteral(" Importado 1 "), tool.get(), 0.0, mcRampingData(), job.setup, nullptr, nullptr,
            false);
        utParameterList& list = toolpath->GetParameterList();
        list.SetString(QStringLiteral("EditingDialog"), QStringLiteral("uiImportedToolpathForm"));
        list.SetString(QStringLiteral("ImportedToolpath"), QStringLiteral("Y3M_Toolpath"));
        list.SetDouble(QStringLiteral("StartDepth"), start);
        list.SetBool(QStringLiteral("InMM"), inMM);
        mcGetToolpathManager().AddToolpath(toolpath);
        return toolpath;
    }
    static double LowestZ(mcToolpath& toolpath)
    {
        double z = 1e9;
        for (const auto& p : FeedPoints(toolpath))
            z = std::min(z, p[2]);
        return z;
    }

    PocketTestJob job{20.0};
};

TEST_F(ImportedEdit, LoadingShowsTheDepthsAndNothingToApplyWithoutAChange)
{
    mcToolpath* toolpath = AddImported(1.0);
    ImportedToolpathEdit edit;
    ASSERT_TRUE(edit.Load(toolpath));
    EXPECT_EQ(edit.GetName(), QStringLiteral("Importado 1"));
    EXPECT_EQ(edit.GetToolpathId(), toolpath->GetUUID());
    EXPECT_DOUBLE_EQ(edit.GetStartDepth(), 1.0);
    EXPECT_NEAR(edit.GetCutDepth(), 2.0, 1e-4);
    EXPECT_FALSE(edit.IsSetupChanged());
    EXPECT_FALSE(edit.CanApply());
    // Without a toolpath, a tool or a job nothing loads.
    ImportedToolpathEdit none;
    EXPECT_FALSE(none.Load(nullptr));
    EXPECT_FALSE(none.CanApply());
    EXPECT_FALSE(none.Apply());
}

TEST_F(ImportedEdit, ARenameOnlyRenamesWithoutMoving)
{
    mcToolpath* toolpath = AddImported();
    const double before = LowestZ(*toolpath);
    ImportedToolpathEdit edit;
    ASSERT_TRUE(edit.Load(toolpath));
    edit.SetName(QStringLiteral("Contorno"));
    ASSERT_TRUE(edit.CanApply());
    ASSERT_TRUE(edit.Apply());
    EXPECT_EQ(toolpath->GetName(), QStringLiteral("Contorno"));
    EXPECT_NEAR(LowestZ(*toolpath), before, 1e-5);
    utParameterList& list = toolpath->GetParameterList();
    EXPECT_EQ(list.GetString(QStringLiteral("ToolpathType"), QString(), false), QStringLiteral("ImportedToolpath"));
    EXPECT_EQ(list.GetString(QStringLiteral("EditingDialog"), QString(), false),
              QStringLiteral("uiImportedToolpathForm"));
    // An empty name changes nothing of the name.
    ImportedToolpathEdit blank;
    ASSERT_TRUE(blank.Load(toolpath));
    blank.SetName(QString());
    ASSERT_TRUE(blank.Apply());
    EXPECT_EQ(toolpath->GetName(), QStringLiteral("Contorno"));
}

TEST_F(ImportedEdit, TheStartDepthShiftsTheCutOutsideItsDeadBand)
{
    struct Case
    {
        const char* what;
        double loaded, typed, shift;
    };
    const Case cases[] = {{"0 to 2 cuts 2 deeper", 0.0, 2.0, -2.0},
                          {"2 to 0.5 cuts 1.5 higher", 2.0, 0.5, 1.5},
                          {"a change of 0.0005 moves nothing", 0.0, 0.0005, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mcGetToolpathManager().DeleteAllToolpaths();
        mcToolpath* toolpath = AddImported(c.loaded);
        const double before = LowestZ(*toolpath);
        ImportedToolpathEdit edit;
        ASSERT_TRUE(edit.Load(toolpath));
        edit.SetStartDepth(c.typed);
        ASSERT_TRUE(edit.CanApply());
        ASSERT_TRUE(edit.Apply());
        EXPECT_NEAR(LowestZ(*toolpath), before + c.shift, 1e-4);
        EXPECT_DOUBLE_EQ(toolpath->GetParameterList().GetDouble(QStringLiteral("StartDepth"), -1, false), c.typed);
        EXPECT_TRUE(toolpath->GetParameterList().GetBool(QStringLiteral("InMM"), false, false));
    }
}

TEST_F(ImportedEdit, StoredInOtherUnitsConvertsAndDoesNotMoveWithoutAChange)
{
    // Stored in inches: a start depth of 0.1 in is 2.54 mm in this job; the cut depth is converted alike.
    mcToolpath* toolpath = AddImported(0.1, false);
    const double before = LowestZ(*toolpath);
    ImportedToolpathEdit edit;
    ASSERT_TRUE(edit.Load(toolpath));
    EXPECT_NEAR(edit.GetStartDepth(), 2.54, 1e-9);
    EXPECT_NEAR(edit.GetCutDepth(), (3.0 - 0.1) * 25.4, 1e-3);
    edit.SetName(QStringLiteral("Em polegadas"));
    ASSERT_TRUE(edit.Apply());
    EXPECT_NEAR(LowestZ(*toolpath), before, 1e-5);
    EXPECT_NEAR(toolpath->GetParameterList().GetDouble(QStringLiteral("StartDepth"), -1, false), 2.54, 1e-9);
}

TEST_F(ImportedEdit, TheCurrentMaterialSetupIsAppliedWhenItDiffers)
{
    mcToolpath* toolpath = AddImported();
    mcToolpathPosData& record = ToolpathPosDataRecord();
    const mcToolpathPosData saved(record);
    record.SetSafeZGap(record.GetSafeZGap() + 4.0);
    ImportedToolpathEdit edit;
    ASSERT_TRUE(edit.Load(toolpath));
    EXPECT_TRUE(edit.IsSetupChanged());
    ASSERT_TRUE(edit.CanApply());
    ASSERT_TRUE(edit.Apply());
    EXPECT_TRUE(toolpath->GetPosData().IsEqual(record, 0.001));
    // Within the comparison tolerance the setups count as equal.
    record.m_homeX += 0.0005f;
    ImportedToolpathEdit again;
    ASSERT_TRUE(again.Load(toolpath));
    EXPECT_FALSE(again.IsSetupChanged());
    record.CopyFrom(saved);
}

TEST_F(ImportedEdit, ANewToolReplacesTheToolpathsTool)
{
    mcToolpath* toolpath = AddImported();
    ImportedToolpathEdit edit;
    ASSERT_TRUE(edit.Load(toolpath));
    edit.SetTool(nullptr);
    EXPECT_FALSE(edit.CanApply());
    std::unique_ptr<mcTool> tool = PocketTestEndMill(3.0, 1.0);
    tool->GetToolData().m_feedRate = 55;
    edit.SetTool(std::move(tool));
    ASSERT_TRUE(edit.CanApply());
    ASSERT_TRUE(edit.Apply());
    EXPECT_DOUBLE_EQ(toolpath->GetTool()->GetToolData().m_feedRate, 55);
    EXPECT_NEAR(toolpath->GetTool()->GetRadius(true), 1.5, 1e-6);
}

TEST_F(ImportedEdit, ThroughTheMaterialAsksAndAGoneToolpathChangesNothing)
{
    mcToolpath* toolpath = AddImported();
    const double before = LowestZ(*toolpath);
    ImportedToolpathEdit edit;
    ASSERT_TRUE(edit.Load(toolpath));
    // 3 cut + 18 start = 21 below the surface of 20: message 127 with the thickness and that depth; Cancel stops.
    edit.SetStartDepth(18.0);
    job.sink.answers = {IDCANCEL};
    EXPECT_FALSE(edit.Apply());
    ASSERT_EQ(job.Texts().size(), 1u);
    EXPECT_EQ(job.Texts()[0], QString::asprintf(qUtf8Printable(kfxLoadString(127)), 20.0, 21.0));
    EXPECT_NEAR(LowestZ(*toolpath), before, 1e-5);
    // The toolpath deleted meanwhile: nothing happens.
    edit.SetStartDepth(1.0);
    mcGetToolpathManager().DeleteAllToolpaths();
    EXPECT_FALSE(edit.Apply());
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 0);
}

} // namespace
