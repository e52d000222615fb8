// The drawing tools and forms through the 2D view's window: real mouse and key events offscreen.

#include "drawing/vcCadLayer.h"
#include "drawing/vcSelectionList.h"
#include "forms/ui/uiShapeForms.h"
#include "util/utUnits.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcCadViewWidget.h"
#include "view2d/vcSnap.h"
#include "view2d/vcStandInDocument.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ToolsOnTheView : public ::testing::Test
{
protected:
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
        f.Mapping().SetScale(5.0);
        f.Mapping().SetOrigin(gePoint2(-10, -10));
        f.MappingChanged();
        f.Paint();
    }
    void TearDown() override
    {
        view.reset();
        vcSnapManager::Instance().SetDocument(nullptr);
        vcSnapManager::Instance().ResetDefaults();
    }
    QWidget* vp() { return view->viewport(); }
    QPoint Px(double x, double y) { return view->Frame().WorldToScreen(gePoint2(x, y)); }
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
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, Px(26, 28));
    ASSERT_EQ(Layer()->GetObjects().GetCount(), 1);
    EXPECT_EQ(doc.Undo().GetUndoCount(), 1);
    EXPECT_EQ(doc.GetSelection()->GetCount(), 1);
    EXPECT_NEAR(form.Model().radius, 10.0, 0.4); // the form followed the drag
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
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ShiftModifier, Px(30, 20));
    EXPECT_NEAR(view->Frame().GetScale(), s, 1e-9);

    RectangleEllipseForm form(&doc, true);
    int closes = 0;
    form.closeRequested = [&closes] { ++closes; };
    ASSERT_TRUE(form.Create(234, nullptr));
    QTest::mouseClick(vp(), Qt::RightButton, {}, Px(10, 10));
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(Current()->IsNamed("vcSelectTool"));
}

TEST_F(ToolsOnTheView, SpaceInTheWindowFinishesThePolyline)
{
    ASSERT_TRUE(doc.GetToolManager()->SetCurrentTool(QStringLiteral("vcDrawPolylineTool"), &view->Frame()));
    for (const QPoint p : {Px(10, 10), Px(30, 10), Px(30, 30)}) {
        Move(p, Qt::NoButton);
        QTest::mouseClick(vp(), Qt::LeftButton, {}, p);
    }
    EXPECT_EQ(Layer()->GetObjects().GetCount(), 0);
    QTest::keyClick(view.get(), Qt::Key_Space);
    ASSERT_EQ(Layer()->GetObjects().GetCount(), 1);
    EXPECT_TRUE(Current()->IsNamed("vcDrawPolylineTool"));
}

} // namespace
