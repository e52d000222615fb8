// The tab tool on a 2D view: clicks on selected vectors add tabs, clicks on tabs delete them, drags move them
// along their vector, Shift-clicks select; giving up the view hides the tabs and closes the open tab form once.

#include "drawing/vcSelectionList.h"
#include "tests/forms/fmViewFixture.h"
#include "tests/machining/mcTestContours.h"
#include "view2d/vcToolpathTabTool.h"

namespace {

class RecordingTabForm : public vcToolpathTabTool::Form
{
public:
    bool IsClosing() const override { return closing; }
    void CloseForToolSwitch() override
    {
        ++closes;
        closing = true;
    }
    bool closing = false;
    int closes = 0;
};

class TabToolTest : public fmViewFixture
{
protected:
    void SetUp() override
    {
        fmViewFixture::SetUp();
        square = new vcCadContour(mcTestPolygon({{-20, -20}, {20, -20}, {20, 20}, {-20, 20}}));
        other = new vcCadContour(mcTestPolygon({{30, -10}, {40, -10}, {40, 10}, {30, 10}}));
        Layer()->AddObject(square, false);
        Layer()->AddObject(other, false);
        doc.GetSelection()->Add(square, true, false);
        ASSERT_TRUE(doc.GetToolManager()->SetCurrentTool(QStringLiteral("vcToolpathTabTool"), &view));
        tool = dynamic_cast<vcToolpathTabTool*>(Current());
        ASSERT_NE(tool, nullptr);
    }
    void TearDown() override
    {
        vcToolpathTabTool::SetOpenForm(nullptr);
        vcCadContour::SetTabDisplay(false);
        fmViewFixture::TearDown();
    }
    gePoint2 TabAt(int i) const { return square->GetTabs()[size_t(i)]->Position(square->GetContourConst()); }

    vcCadContour* square = nullptr;
    vcCadContour* other = nullptr;
    vcToolpathTabTool* tool = nullptr;
};

TEST_F(TabToolTest, ClicksAddDeleteAndMoveTabsOnSelectedVectors)
{
    EXPECT_TRUE(vcCadContour::GetTabDisplay());
    Click(tool, gePoint2(0, 0));   // inside, on no vector
    Click(tool, gePoint2(35, 10)); // on a vector that is not selected
    EXPECT_EQ(square->GetTabCount() + other->GetTabCount(), 0);
    Click(tool, gePoint2(20.2, 0)); // within the pick distance of the right edge
    ASSERT_EQ(square->GetTabCount(), 1);
    EXPECT_NEAR(TabAt(0).x, 20.0, 1e-9);
    EXPECT_NEAR(TabAt(0).y, 0.0, 0.3);
    // A drag moves the tab along its edge; a click on it deletes it.
    Drag(tool, gePoint2(20, 0), gePoint2(20.5, 12));
    ASSERT_EQ(square->GetTabCount(), 1);
    EXPECT_NEAR(TabAt(0).x, 20.0, 1e-9);
    EXPECT_NEAR(TabAt(0).y, 12.0, 0.3);
    Click(tool, TabAt(0));
    EXPECT_EQ(square->GetTabCount(), 0);
    // Shift-click selects the other vector, which then takes tabs; again, deselects it.
    Click(tool, gePoint2(40, 0), kMkShift);
    EXPECT_TRUE(other->IsSelected());
    EXPECT_EQ(other->GetTabCount(), 0);
    Click(tool, gePoint2(40, 0));
    EXPECT_EQ(other->GetTabCount(), 1);
    Click(tool, gePoint2(30, 0), kMkShift);
    EXPECT_FALSE(other->IsSelected());
}

TEST_F(TabToolTest, GivingUpTheViewClosesTheOpenFormOnlyWhenItIsNotClosing)
{
    RecordingTabForm form;
    vcToolpathTabTool::SetOpenForm(&form);
    doc.GetToolManager()->SetCurrentTool(QStringLiteral("vcSelectTool"), &view);
    EXPECT_FALSE(vcCadContour::GetTabDisplay());
    EXPECT_EQ(form.closes, 1);
    doc.GetToolManager()->SetCurrentTool(QStringLiteral("vcToolpathTabTool"), &view);
    doc.GetToolManager()->SetCurrentTool(QStringLiteral("vcSelectTool"), &view);
    EXPECT_EQ(form.closes, 1); // closing already
}

} // namespace
