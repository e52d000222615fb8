// The node-editing tool in the view's window offscreen: the exact XOR erase of a drag's picture and the
// greying of the real right-button menus.

#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "geometry/vdContourFixture.h"
#include "view2d/vcCadViewWidget.h"
#include "view2d/vcHandleEditTool.h"
#include "view2d/vcStandInDocument.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class NodeToolWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vcSnapGrid::ResetStatics();
        vcSnapManager::Instance().ResetDefaults();
        vcSnapManager::Instance().snapGeometry = false;
        vcSnapManager::Instance().SetDocument(&doc);
        auto list = vdContourFixture::Read("contour open\n p 0 0 0\n l 20 0 0\n b 25 5 25 15 20 20 0\nend\n");
        obj = new vcCadContour(list[0].release());
        doc.GetLayerManager()->GetActiveLayer()->AddObject(obj, true);
        doc.GetSelection()->Add(obj, true, false);
        view = std::make_unique<vcCadViewWidget>();
        view->resize(400, 300);
        view->SetDocument(&doc);
        view->show();
        QApplication::processEvents();
        vcCadViewFrame& f = view->Frame();
        f.Mapping().SetScale(5.0);
        f.Mapping().SetOrigin(gePoint2(-10, -10));
        f.MappingChanged();
        doc.GetToolManager()->SetCurrentTool(QStringLiteral("vcHandleEditTool"), &f);
        tool = static_cast<vcHandleEditTool*>(doc.GetToolManager()->GetCurrentTool());
        view->PaintPending();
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
    void Move(QPoint p)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), vp()->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(vp(), &e);
    }

    vcStandInDocument doc;
    std::unique_ptr<vcCadViewWidget> view;
    vcCadContour* obj = nullptr;
    vcHandleEditTool* tool = nullptr;
};

TEST_F(NodeToolWidget, ADragPictureIsErasedExactlyByDrawingItAgain)
{
    ASSERT_TRUE(tool->GetHandles());
    QTest::mousePress(vp(), Qt::LeftButton, {}, Px(20, 0));
    const QImage pressed = view->Frame().Frame().copy();
    Move(Px(22, 3));
    ASSERT_TRUE(tool->IsXorPictureUp());
    const QImage first = view->Frame().Frame().copy();
    EXPECT_NE(first, pressed);
    // Elsewhere and back: the picture at the second place is wiped without a trace.
    Move(Px(30, 8));
    EXPECT_NE(view->Frame().Frame(), first);
    Move(Px(22, 3));
    EXPECT_EQ(view->Frame().Frame(), first);
    // The object is still where it was until the release.
    EXPECT_DOUBLE_EQ(obj->GetContour()->GetSpan(1)->StartPoint2D().x, 20.0);
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, Px(22, 3));
    EXPECT_DOUBLE_EQ(obj->GetContour()->GetSpan(1)->StartPoint2D().x, 22.0);
    EXPECT_FALSE(tool->IsXorPictureUp());
}

// The actions of the popup menu that the right button opens, read while it shows, then closed.
std::vector<std::tuple<int, bool, bool>> MenuAt(QWidget* viewport, QPoint pixel)
{
    std::vector<std::tuple<int, bool, bool>> items;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    items.emplace_back(a->data().toInt(), a->isEnabled(), a->isChecked());
            menu->close();
        }
    });
    QTest::mousePress(viewport, Qt::RightButton, {}, pixel);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, pixel);
    return items;
}

bool Enabled(const std::vector<std::tuple<int, bool, bool>>& items, int id)
{
    for (const auto& [item, enabled, checked] : items)
        if (item == id)
            return enabled;
    ADD_FAILURE() << "no item " << id;
    return false;
}

TEST_F(NodeToolWidget, RightButtonMenusShowTheirGreying)
{
    // On the node between the line and the Bezier: smooth offered, start point not (an inner node of an open
    // contour), the close items for one open contour.
    auto node = MenuAt(vp(), Px(20, 0));
    ASSERT_EQ(node.size(), 9u);
    EXPECT_EQ(std::get<0>(node[0]), 33051);
    EXPECT_TRUE(Enabled(node, 33052));
    EXPECT_FALSE(Enabled(node, 33070));
    EXPECT_TRUE(Enabled(node, 33096) && Enabled(node, 33095) && Enabled(node, 33097));
    EXPECT_TRUE(Enabled(node, 33140));
    // On the line span: "para Recta" greyed, the others offered.
    auto span = MenuAt(vp(), Px(10, 0));
    ASSERT_EQ(span.size(), 10u);
    EXPECT_FALSE(Enabled(span, 32811));
    EXPECT_TRUE(Enabled(span, 32812) && Enabled(span, 32813) && Enabled(span, 32990));
    // On the Bezier: "para Bezier" greyed.
    auto curve = MenuAt(vp(), Px(23.75, 10));
    EXPECT_FALSE(Enabled(curve, 32813));
    EXPECT_TRUE(Enabled(curve, 32811));
    EXPECT_EQ(obj->GetContour()->GetCount(), 2) << "closing a menu changes nothing";
}

} // namespace
