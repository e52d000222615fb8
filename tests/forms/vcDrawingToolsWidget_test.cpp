// The drawing tools and forms through the 2D view's window: real mouse and key events offscreen.

#include "drawing/vcCadContour.h"
#include "geometry/vdContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcSelectionList.h"
#include "forms/ui/uiShapeForms.h"
#include "util/utUnits.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcCadViewWidget.h"
#include "view2d/vcSnap.h"
#include "view2d/vcStandInDocument.h"
#include "view2d/vcToolpathTabTool.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Shows a real view widget on a document and sends it events at world positions. Px() converts
// with the mapping of the moment, so a position has to be computed after any zoom, not kept from
// before.
class ToolsOnTheView : public ::testing::Test
{
protected:
    // The snap manager and the units are shared by the whole process, so both are set anew for
    // each test. Geometry snapping is switched off after the reset, because a reset that came
    // later could undo it; points then stay where the mouse puts them.
    void SetUp() override
    {
        utSetInMM(true);
        vcSnapGrid::ResetStatics();
        vcSnapManager::Instance().ResetDefaults();
        vcSnapManager::Instance().snapGeometry = false;
        vcSnapManager::Instance().SetDocument(&doc);
        doc.SetJobBounds(geBox2(gePoint2(0, 0), gePoint2(100, 50)));
        view = std::make_unique<vcCadViewWidget>();
        view->resize(600, 400);
        view->SetDocument(&doc);
        doc.SetView(&view->Frame());
        view->show();
        QApplication::processEvents();
        vcCadViewFrame& f = view->Frame();
        // The mapping is set after the show and resize events have been handled, so they cannot
        // replace it. At 5 pixels a unit, 600 x 400 pixels span about 120 x 80 units, which leaves
        // a margin round the 100 x 50 job.
        f.Mapping().SetScale(5.0);
        f.Mapping().SetOrigin(gePoint2(-10, -10));
        f.MappingChanged();
        f.Paint();
    }
    // The view goes first, while its document still exists. The snap manager outlives the fixture,
    // so it must let go of the document before that is destroyed.
    void TearDown() override
    {
        view.reset();
        vcSnapManager::Instance().SetDocument(nullptr);
        vcSnapManager::Instance().ResetDefaults();
    }
    QWidget* vp() { return view->viewport(); }
    QPoint Px(double x, double y) { return view->Frame().WorldToScreen(gePoint2(x, y)); }
    // The event is built by hand because QTest::mouseMove takes no held buttons or modifiers. The
    // left button counts as held unless told otherwise, as in a drag; sendEvent returns after the
    // event has been handled.
    void Move(QPoint p, Qt::MouseButtons buttons = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QMouseEvent e(QEvent::MouseMove, p, vp()->mapToGlobal(p), Qt::NoButton, buttons, m);
        QApplication::sendEvent(vp(), &e);
    }
    vcCadLayer* Layer() { return doc.GetLayerManager()->GetActiveLayer(); }
    vcCadTool* Current() { return doc.GetToolManager()->GetCurrentTool(); }

    vcStandInDocument doc;
    std::unique_ptr<vcCadViewWidget> view;
};

TEST_F(ToolsOnTheView, CircleDragThroughTheWindowAndEscape)
{
    uiCircleForm form(&doc);
    int closes = 0;
    form.closeRequested = [&closes] { ++closes; };
    ASSERT_TRUE(form.Create(236, nullptr));
    ASSERT_TRUE(Current()->IsNamed("vcDrawCircleTool"));
    QTest::mousePress(vp(), Qt::LeftButton, {}, Px(20, 20));
    Move(Px(23, 22));
    Move(Px(26, 28));
    // From (20, 20) to (26, 28) is 6 across and 8 up, so the radius is 10. A pixel is 0.2 units
    // here, which the 0.4 tolerance below covers.
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, Px(26, 28));
    ASSERT_EQ(Layer()->GetObjects().GetCount(), 1);
    EXPECT_EQ(doc.Undo().GetUndoCount(), 1);
    EXPECT_EQ(doc.GetSelection()->GetCount(), 1);
    EXPECT_NEAR(form.Model().radius, 10.0, 0.4); // the form followed the drag
    // The key goes to the view widget, whereas the mouse events go to its viewport.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(Current()->IsNamed("vcSelectTool"));
}

TEST_F(ToolsOnTheView, ZoomToolClickAndRightButtonOnTheRectangleTool)
{
    ASSERT_TRUE(doc.GetToolManager()->SetCurrentTool(QStringLiteral("vcZoomTool"), &view->Frame()));
    const double s = view->Frame().GetScale();
    QTest::mouseClick(vp(), Qt::LeftButton, {}, Px(30, 20));
    EXPECT_NEAR(view->Frame().GetScale(), s * 2.5, 1e-9);
    // Px() runs again at the new scale, so this click aims at the same world point. Shift divides
    // by 2.5: 5 to 12.5 and back to 5.
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ShiftModifier, Px(30, 20));
    EXPECT_NEAR(view->Frame().GetScale(), s, 1e-9);

    RectangleEllipseForm form(&doc, true);
    int closes = 0;
    form.closeRequested = [&closes] { ++closes; };
    ASSERT_TRUE(form.Create(234, nullptr));
    // Creating the form has made its own tool current in place of the zoom tool, and the right
    // button then has to close the form once and bring back the select tool.
    QTest::mouseClick(vp(), Qt::RightButton, {}, Px(10, 10));
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(Current()->IsNamed("vcSelectTool"));
}

TEST_F(ToolsOnTheView, SpaceInTheWindowFinishesThePolyline)
{
    ASSERT_TRUE(doc.GetToolManager()->SetCurrentTool(QStringLiteral("vcDrawPolylineTool"), &view->Frame()));
    for (const QPoint p : {Px(10, 10), Px(30, 10), Px(30, 30)}) {
        // The cursor moves with no button held before each click, as a user's would between the
        // corners.
        Move(p, Qt::NoButton);
        QTest::mouseClick(vp(), Qt::LeftButton, {}, p);
    }
    // The corners clicked so far belong to the tool; the layer gets the polyline when it is
    // finished.
    EXPECT_EQ(Layer()->GetObjects().GetCount(), 0);
    QTest::keyClick(view.get(), Qt::Key_Space);
    ASSERT_EQ(Layer()->GetObjects().GetCount(), 1);
    EXPECT_TRUE(Current()->IsNamed("vcDrawPolylineTool"));
}

// The tab-editing form as the tab tool sees it.
class TabFormStandIn : public vcToolpathTabTool::Form
{
public:
    // The tool finds the form through a static pointer, so the destructor has to clear it before
    // this object is gone.
    TabFormStandIn() { vcToolpathTabTool::SetOpenForm(this); }
    ~TabFormStandIn() override { vcToolpathTabTool::SetOpenForm(nullptr); }
    bool IsClosing() const override { return false; }
    void CloseForToolSwitch() override { ++closes; }
    int closes = 0;
};

// Follows one tab through adding, deleting and sliding, then shows how Shift changes what a click
// does. The second vector starts unselected, since tabs go on selected vectors.
TEST_F(ToolsOnTheView, TabToolClicksDragsAndShift)
{
    auto* rect = new vcCadContour(new vdContour(-1, 0.001));
    rect->GetContour()->MoveTo(gePoint3(0, 0, 0));
    for (const gePoint2 p : {gePoint2(40, 0), gePoint2(40, 20), gePoint2(0, 20), gePoint2(0, 0)})
        rect->GetContour()->LineTo(gePoint3(p, 0));
    auto* other = new vcCadContour(new vdContour(-1, 0.001));
    other->GetContour()->MoveTo(gePoint3(60, 0, 0));
    other->GetContour()->LineTo(gePoint3(80, 0, 0));
    Layer()->AddObject(rect, false);
    Layer()->AddObject(other, false);
    doc.GetSelection()->Add(rect, true, false);
    TabFormStandIn form;
    ASSERT_TRUE(doc.GetToolManager()->SetCurrentTool(QStringLiteral("vcToolpathTabTool"), &view->Frame()));
    // The display switch is static and so applies to all contours; the tool turns it on when it
    // starts and off when it is left.
    EXPECT_TRUE(vcCadContour::GetTabDisplay());

    // A click on the selected rectangle adds a tab there; a click on the tab deletes it.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, Px(20, 0));
    ASSERT_EQ(rect->GetTabCount(), 1);
    QTest::mouseClick(vp(), Qt::LeftButton, {}, Px(20, 0));
    EXPECT_EQ(rect->GetTabCount(), 0);
    // A drag slides it along the rectangle to the point nearest the cursor.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, Px(20, 0));
    ASSERT_EQ(rect->GetTabCount(), 1);
    QTest::mousePress(vp(), Qt::LeftButton, {}, Px(20, 0));
    Move(Px(28, 2));
    Move(Px(44, 6));
    auto* tool = dynamic_cast<vcToolpathTabTool*>(Current());
    ASSERT_TRUE(tool);
    EXPECT_TRUE(tool->IsDragging());
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, Px(44, 6));
    ASSERT_EQ(rect->GetTabCount(), 1);
    // The cursor ends at (44, 6), outside the right side at x = 40, so the nearest point is (40,
    // 6). The height depends on the pixel hit, the x does not, hence the two tolerances.
    const gePoint2 at = rect->GetTabs()[0]->Position(rect->GetContourConst());
    EXPECT_NEAR(at.x, 40.0, 0.01);
    EXPECT_NEAR(at.y, 6.0, 0.3);
    EXPECT_FALSE(tool->IsDragging());
    EXPECT_EQ(doc.Undo().GetUndoCount(), 0) << "tab edits are not undoable";

    // Shift-click takes the rectangle out of the selection and adds no tab; a plain click on a vector that is
    // not selected changes nothing; Shift-click selects it, again without a tab.
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ShiftModifier, Px(0, 10));
    EXPECT_FALSE(rect->IsSelected());
    EXPECT_EQ(rect->GetTabCount(), 1);
    QTest::mouseClick(vp(), Qt::LeftButton, {}, Px(70, 0));
    EXPECT_FALSE(other->IsSelected());
    EXPECT_EQ(other->GetTabCount(), 0);
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ShiftModifier, Px(70, 0));
    EXPECT_TRUE(other->IsSelected());
    EXPECT_EQ(other->GetTabCount(), 0);
    // A click on empty space keeps the selection.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, Px(20, 40));
    EXPECT_TRUE(other->IsSelected());

    // Leaving the tool hides the tabs and closes the tab form.
    doc.ActivateSelectTool(0, false);
    EXPECT_FALSE(vcCadContour::GetTabDisplay());
    EXPECT_EQ(form.closes, 1);
}

} // namespace
