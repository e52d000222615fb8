// The 2D view's window offscreen: zooms and pans with the buttons that end them, rulers and their corner, exact
// XOR on the frame, the background, and the selection tool driven by mouse and keys; the transform forms.

#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadBitmapImage.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "geometry/vdContourFixture.h"
#include "view2d/vcCadViewWidget.h"
#include "view2d/vcHookWnd.h"
#include "view2d/vcSelectTool.h"
#include "view2d/vcStandInDocument.h"
#include "view2d/vcTransformFormWidgets.h"
#include "view2d/vcTransformForms.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Writes the rectangle as a closed contour with a start point and three lines; the fourth side,
// from (x0, y1) back to (x0, y0), comes from the word closed. The contour read from the text is
// released into the new object, which goes on the active layer. The tests keep the returned
// pointer only to look at the object and never delete it.
vcCadContour* AddSquare(vcStandInDocument& doc, double x0, double y0, double x1, double y1)
{
    const std::string text = "contour closed\n p " + std::to_string(x0) + " " + std::to_string(y0) + " 0\n l " +
                             std::to_string(x1) + " " + std::to_string(y0) + " 0\n l " + std::to_string(x1) + " " +
                             std::to_string(y1) + " 0\n l " + std::to_string(x0) + " " + std::to_string(y1) +
                             " 0\nend\n";
    auto list = vdContourFixture::Read(text);
    auto* obj = new vcCadContour(list[0].release());
    doc.GetLayerManager()->GetActiveLayer()->AddObject(obj, true);
    return obj;
}

// Shares one document and one shown view, with a fixed mapping so that tests can turn world
// coordinates into pixels and back by hand. The snap manager and the snap grid's statics outlive a
// test, so both ends of the fixture reset them.
class ViewWidget : public ::testing::Test
{
protected:
    // The view has to be shown and its events processed before the mapping is set, because the
    // first size fits the job to the window and would overwrite the scale and origin.
    void SetUp() override
    {
        vcSnapGrid::ResetStatics();
        vcSnapManager::Instance().ResetDefaults();
        vcSnapManager::Instance().snapGeometry = false; // points of the squares would pull the drags
        // The manager is a singleton holding a pointer to this fixture's own document, so TearDown
        // has to take it back before the document is destroyed.
        vcSnapManager::Instance().SetDocument(&doc);
        doc.SetJobBounds(geBox2(gePoint2(0, 0), gePoint2(100, 50)));
        view = std::make_unique<vcCadViewWidget>();
        view->resize(600, 400);
        view->SetDocument(&doc);
        view->show();
        QApplication::processEvents();
        // A fixed mapping: 5 pixels a unit, the world origin 10 units inside the bottom-left corner.
        vcCadViewFrame& f = view->Frame();
        // With origin -10 and 5 pixels a unit, world x = 0 falls on pixel (0 + 10) * 5 = 50, and
        // one pixel is 0.2 units. The expected values of the drags below rest on these two
        // numbers.
        f.Mapping().SetScale(5.0);
        f.Mapping().SetOrigin(gePoint2(-10, -10));
        f.MappingChanged();
        // Tests read the frame image directly instead of waiting for a paint event, so it is
        // brought up to date here.
        view->PaintPending();
        f.Paint();
    }
    // The view is destroyed while the document still exists; the manager then lets go of the
    // document, which dies with the fixture after this method.
    void TearDown() override
    {
        view.reset();
        vcSnapManager::Instance().SetDocument(nullptr);
        vcSnapManager::Instance().ResetDefaults();
        vcSnapGrid::ResetStatics();
    }
    QWidget* vp() { return view->viewport(); }
    vcCadViewFrame& frame() { return view->Frame(); }
    // The result is a whole pixel, so a coordinate that is not a multiple of 0.2 units comes back
    // slightly shifted at the fixture's mapping.
    QPoint Px(double x, double y) { return frame().WorldToScreen(gePoint2(x, y)); }
    // The cast is unchecked and holds only while the selection tool is current. A test that
    // switches tools has to switch back before calling this.
    vcSelectTool* Select() { return static_cast<vcSelectTool*>(doc.GetToolManager()->GetCurrentTool()); }
    void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QTest::mousePress(vp(), b, m, p);
    }
    void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QTest::mouseRelease(vp(), b, m, p);
    }
    // The event is built by hand because QTest::mouseMove takes neither buttons nor modifiers, and
    // the drags need both. As Qt expects for a move, the changed button is NoButton and the held
    // ones go in the buttons argument.
    void Move(QPoint p, Qt::MouseButtons buttons = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QMouseEvent e(QEvent::MouseMove, p, vp()->mapToGlobal(p), Qt::NoButton, buttons, m);
        QApplication::sendEvent(vp(), &e);
    }
    void Key(int key, Qt::KeyboardModifiers m = {}) { QTest::keyClick(view.get(), Qt::Key(key), m); }
    // Reads the frame image, so it shows the state of the last paint. The mask removes alpha,
    // which lets tests compare with plain RGB values.
    QRgb Pixel(double x, double y) { return frame().Frame().pixel(Px(x, y)) & 0xFFFFFF; }

    vcStandInDocument doc;
    std::unique_ptr<vcCadViewWidget> view;
};

// Does not use the fixture, whose fixed mapping would replace the fit that is tested here. The
// document is declared before the view so that it outlives it.
TEST(ViewWidgetSize, TheFirstSizeFitsTheJob)
{
    vcStandInDocument doc;
    doc.SetJobBounds(geBox2(gePoint2(0, 0), gePoint2(100, 50)));
    vcCadViewWidget view;
    view.SetDocument(&doc);
    view.resize(500, 400);
    view.show();
    QApplication::processEvents();
    const geBox2& vis = view.Frame().GetVisibleBox();
    EXPECT_NEAR(vis.Centre().x, 50.0, 1e-6);
    EXPECT_NEAR(vis.Centre().y, 25.0, 1e-6);
    EXPECT_NEAR(vis.XLength(), 105.0, 1e-6); // the width limits, with 5% more
    // The frame is compared with the viewport, not the widget, because the rulers and scroll bars
    // take their room from the widget's 500 by 400.
    EXPECT_EQ(view.Frame().Frame().size(), view.viewport()->size());
}

// One wheel notch is a delta of 120 and multiplies the scale by 1.25, from 5 to 6.25. Pixel x =
// 200 shows world x = 200 / 5 - 10 = 30 before and has to show it afterwards, so the origin moves
// to 30 - 200 / 6.25 = -2.
TEST_F(ViewWidget, WheelZoomsUnlessAButtonIsDown)
{
    const QPoint at(200, 150);
    const gePoint2 before = frame().ScreenToWorld(at);
    QWheelEvent wheel(at, vp()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp(), &wheel);
    EXPECT_DOUBLE_EQ(frame().GetScale(), 6.25);
    const gePoint2 after = frame().ScreenToWorld(at);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    // The same notch the other way, but with the right button held. It has to be ignored, or a
    // wheel turned during a pan or zoom drag would change the scale under the gesture.
    QWheelEvent held(at, vp()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::RightButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp(), &held);
    EXPECT_DOUBLE_EQ(frame().GetScale(), 6.25);
}

// Three gestures run one after the other on the same view: a pan with the middle button, a pan
// with Ctrl and the right button, and a zoom drag with Shift and the right button. Each has to be
// ended before the next press.
TEST_F(ViewWidget, PansEndOnlyWithTheirOwnButton)
{
    Press(QPoint(100, 100), Qt::MiddleButton);
    ASSERT_TRUE(view->IsPanning());
    // 10 pixels to the right are 2 units, so the origin goes from -10 to -12.
    Move(QPoint(110, 100), Qt::MiddleButton);
    EXPECT_NEAR(frame().GetOrigin().x, -12.0, 1e-9); // the world point stayed under the cursor
    // Releasing another button must not end the pan, since the button that began it is still down.
    Release(QPoint(110, 100), Qt::RightButton);
    EXPECT_TRUE(view->IsPanning());
    Release(QPoint(110, 100), Qt::MiddleButton);
    EXPECT_FALSE(view->IsPanning());

    Press(QPoint(100, 100), Qt::RightButton, Qt::ControlModifier);
    ASSERT_TRUE(view->IsPanning());
    Move(QPoint(100, 90), Qt::RightButton);
    EXPECT_NEAR(frame().GetOrigin().y, -12.0, 1e-9); // the drawing follows the cursor up
    // A small pan shifts the frame and repaints only the uncovered strip at the bottom, 2 pixels more.
    EXPECT_EQ(frame().LastStripY().height(), 12);
    // Screen y grows downwards, so a drawing shifted up uncovers the last rows of the frame, and
    // the strip has to reach the very last one.
    EXPECT_EQ(frame().LastStripY().bottom(), frame().Frame().height() - 1);
    Release(QPoint(100, 90), Qt::MiddleButton);
    EXPECT_TRUE(view->IsPanning());
    Release(QPoint(100, 90), Qt::RightButton);
    EXPECT_FALSE(view->IsPanning());

    Press(QPoint(100, 100), Qt::RightButton, Qt::ShiftModifier);
    ASSERT_TRUE(view->IsZoomDragging());
    Move(QPoint(100, 95), Qt::RightButton);
    EXPECT_DOUBLE_EQ(frame().GetScale(), 5.0); // 5 pixels do nothing
    Move(QPoint(100, 94), Qt::RightButton);
    EXPECT_DOUBLE_EQ(frame().GetScale(), 6.25); // 6 pixels up zoom in
    // Going back over the 6 pixels takes the step back: 6.25 / 1.25 = 5.
    Move(QPoint(100, 100), Qt::RightButton);
    EXPECT_DOUBLE_EQ(frame().GetScale(), 5.0);
    Release(QPoint(100, 100), Qt::RightButton);
    EXPECT_FALSE(view->IsZoomDragging());
}

// XOR drawing is erased by drawing it again, which works only if the second call has exactly the
// same arguments and nothing repaints the frame in between. Each pair of calls here is such a draw
// and erase.
TEST_F(ViewWidget, XorDrawsTwiceToTheSameBytes)
{
    AddSquare(doc, 0, 0, 20, 20);
    frame().Paint();
    // A deep copy, so that it keeps the old pixels whatever is drawn into the frame later.
    const QImage before = frame().Frame().copy();
    frame().DrawXorRect(QPoint(5, 5), QPoint(200, 120), true, vcSelectTool::kMarqueeColour);
    EXPECT_NE(frame().Frame(), before);
    frame().DrawXorRect(QPoint(5, 5), QPoint(200, 120), true, vcSelectTool::kMarqueeColour);
    EXPECT_EQ(frame().Frame(), before);
    frame().DrawHandleBox(gePoint2(10, 10), 3, 0, true, false, 0);
    frame().DrawHandleBox(gePoint2(10, 10), 3, 0, true, false, 0);
    EXPECT_EQ(frame().Frame(), before);
    // A saved rectangle restores the bytes under a tip exactly.
    QRect box;
    QImage saved;
    // The tip is not erased by a second drawing; the call stores the covered pixels in saved and
    // their rectangle in box, and RestoreBackground needs both.
    ASSERT_TRUE(frame().DrawTip(QStringLiteral("X:1.000\nY:2.000"), 50, 50, box, &saved, false, 6, 0));
    EXPECT_NE(frame().Frame(), before);
    frame().RestoreBackground(saved, box);
    EXPECT_EQ(frame().Frame(), before);
    QString many;
    for (int i = 0; i < 25; ++i)
        many += QStringLiteral("line\n");
    // Trimming drops the last line break, so the text has exactly 25 lines. The height is capped
    // at 20 of them plus 2 pixels of margin above and below.
    QRect tall;
    frame().DrawTip(many.trimmed(), 0, 0, tall, nullptr, true, 6, 0);
    EXPECT_EQ(tall.height(), 20 * QFontMetrics(frame().TipFont()).height() + 4); // 20 lines at most
}

// The job is moved away from the origin so that its frame does not cover the axes. With the
// fixture's job its left and bottom edges would lie on x = 0 and y = 0, and the axis colours could
// not be told from the frame.
TEST_F(ViewWidget, BackgroundAxesAndFrame)
{
    doc.SetJobBounds(geBox2(gePoint2(10, 10), gePoint2(60, 40)));
    // Pixel reads the image as last painted, so the new bounds show only after this.
    frame().Paint();
    EXPECT_EQ(Pixel(30, 30), 0xFFFFFFu);         // the job area
    EXPECT_EQ(Pixel(80, 30), 0xDCDCDCu);         // outside it
    EXPECT_EQ(Pixel(10, 30), 0x000000u);         // its frame
    EXPECT_EQ(frame().Frame().pixel(Px(60, 30) + QPoint(1, 0)) & 0xFFFFFF, 0x808080u); // the shadow
    EXPECT_EQ(Pixel(0, 45), 0xC8C8C8u);          // the y axis
    EXPECT_EQ(Pixel(80, 0), 0xC8C8C8u);          // the x axis
}

// The direction of the drag chooses the rule: to the right an object has to lie wholly inside, to
// the left touching is enough. The marquee from (-2, -2) to (25, 12) holds the first square and
// cuts the second, which spans x = 20 to 30.
TEST_F(ViewWidget, MarqueeInsideAndCrossing)
{
    AddSquare(doc, 0, 0, 10, 10);
    AddSquare(doc, 20, 0, 30, 10);
    vcSelectionList& sel = *doc.GetSelection();
    // Left to right over the first and half the second: only the first.
    Press(Px(-2, -2));
    Move(Px(25, 12));
    Release(Px(25, 12));
    EXPECT_EQ(sel.GetCount(), 1);
    // Right to left: crossing contours too.
    Press(Px(25, 12));
    Move(Px(-2, -2));
    Release(Px(-2, -2));
    EXPECT_EQ(sel.GetCount(), 2);
    // Shift with the marquee adds and removes.
    Press(Px(-2, -2), Qt::LeftButton, Qt::ShiftModifier);
    // Both squares are selected here and the marquee ends at x = 12, so it holds only the first.
    // Shift toggles that one out, leaving 2 - 1 = 1.
    Move(Px(12, 12), Qt::LeftButton, Qt::ShiftModifier);
    Release(Px(12, 12), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(sel.GetCount(), 1);
    // A drag shorter than the pick distance is a click (on nothing: the selection goes).
    Press(Px(40, 40));
    Move(Px(40, 40) + QPoint(2, 2));
    Release(Px(40, 40) + QPoint(2, 2));
    EXPECT_EQ(sel.GetCount(), 0);
}

// The clicks build on each other: a plain click selects, Shift toggles one object, and a plain
// click on the object already selected switches to the transform mode. The order matters because
// the same click at (0, 2) means something different each time.
TEST_F(ViewWidget, ClicksShiftAndTheTransformMode)
{
    vcCadContour* a = AddSquare(doc, 0, 0, 10, 10);
    AddSquare(doc, 20, 0, 30, 10);
    vcSelectionList& sel = *doc.GetSelection();
    // On the left edge, away from the handles of the transform mode.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, Px(0, 2));
    ASSERT_EQ(sel.GetCount(), 1);
    EXPECT_EQ(sel.GetHead(), a);
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ShiftModifier, Px(20, 5));
    EXPECT_EQ(sel.GetCount(), 2);
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ShiftModifier, Px(20, 5));
    EXPECT_EQ(sel.GetCount(), 1);
    EXPECT_FALSE(Select()->IsTransformMode());
    // The first square is the only one still selected, so this click does not select but turns the
    // transform mode on.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, Px(0, 2));
    EXPECT_TRUE(Select()->IsTransformMode());
    // In the transform mode a click on the object grabs it (kind 2): a click without a move leaves the mode.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, Px(0, 2));
    EXPECT_FALSE(Select()->IsTransformMode());
    EXPECT_EQ(sel.GetCount(), 1);
}

// Follows a resize by its corner handle through every stage of the frame: with handles, without
// them after the press, unchanged after the first move that saves it, and with the drag image from
// the second.
TEST_F(ViewWidget, HandleDragSavesTheFrameFirstThenDraws)
{
    vcCadContour* a = AddSquare(doc, 0, 0, 10, 10);
    doc.GetSelection()->Add(a, true, false);
    // The second argument is the sticky flag, which IsSticky reads back.
    Select()->SetTransformMode(true, false);
    view->PaintPending();
    frame().Paint();
    const QImage before = frame().Frame().copy();
    Press(Px(10, 10)); // the top-right corner
    ASSERT_EQ(Select()->GetDragKind(), 6);
    // Removing the handles is only pending after the press; it has to be carried out before the
    // copy, or the comparison after the first move would see the handles vanish and fail.
    view->PaintPending();
    const QImage pressed = frame().Frame().copy(); // the handles are gone
    Move(Px(20, 20));
    EXPECT_TRUE(Select()->HasDragBackground());
    EXPECT_EQ(frame().Frame(), pressed); // the first move only saves the frame
    Move(Px(20, 20) + QPoint(1, -1));
    EXPECT_NE(frame().Frame(), pressed); // the drag image from the second move
    // Brings the cursor back from the one-pixel offset, which is 0.2 units, so that the corner
    // ends exactly at (20, 20).
    Move(Px(20, 20));
    Release(Px(20, 20));
    EXPECT_NEAR(a->GetBoundingBox().MaxX(), 20.0, 1e-9);
    EXPECT_NEAR(a->GetBoundingBox().MaxY(), 20.0, 1e-9);
    // The corner opposite the dragged one is the fixed point, so the lower left stays at 0 while
    // the upper right doubles.
    EXPECT_NEAR(a->GetBoundingBox().MinX(), 0.0, 1e-9);
    // The whole gesture is one undo step, however many moves it had. Adding the square and
    // selecting it recorded none.
    EXPECT_EQ(doc.Undo().GetUndoCount(), 1);
    EXPECT_EQ(*doc.Undo().GetUndoName(), QStringLiteral("Tamanho"));
    (void)before;
}

// Checks both sides of the copy threshold. 2 pixels (0.4 units) move the square itself from 0 to
// 0.4; in the second pass 3 pixels (0.6 units) leave it at 0.4 and put a copy at 1.0.
TEST_F(ViewWidget, CtrlCopiesFromThreePixels)
{
    vcCadContour* a = AddSquare(doc, 0, 0, 10, 10);
    const vcCadObjectList& objects = doc.GetLayerManager()->GetActiveLayer()->GetObjects();
    for (int pixels : {2, 3}) {
        doc.GetSelection()->Clear();
        doc.GetSelection()->Add(a, true, false);
        Select()->SetTransformMode(true, true);
        // Taken from the current box because the first pass has already moved the square, and the
        // press has to hit its edge to grab it.
        const QPoint start = Px(a->GetBoundingBox().MinX(), 2); // on the left edge
        const int before = objects.GetCount();
        Press(start, Qt::LeftButton, Qt::ControlModifier);
        ASSERT_EQ(Select()->GetDragKind(), 2);
        Move(start + QPoint(pixels, 0), Qt::LeftButton, Qt::ControlModifier);
        // Repeated on purpose: the first move of a drag only saves the frame, and the second is
        // the first to draw.
        Move(start + QPoint(pixels, 0), Qt::LeftButton, Qt::ControlModifier);
        Release(start + QPoint(pixels, 0), Qt::LeftButton, Qt::ControlModifier);
        if (pixels == 2) {
            EXPECT_EQ(objects.GetCount(), before); // the objects themselves moved
            EXPECT_NEAR(a->GetBoundingBox().MinX(), 0.4, 1e-9);
        } else {
            EXPECT_EQ(objects.GetCount(), before + 1); // a copy moved, the original stayed
            EXPECT_NEAR(a->GetBoundingBox().MinX(), 0.4, 1e-9);
            // The copy replaces the original in the selection, so the head is the moved object.
            EXPECT_NEAR(doc.GetSelection()->GetHead()->GetBoundingBox().MinX(), 1.0, 1e-9);
        }
    }
}

// Runs the same 10 pixel drag under three conditions. The last one, with nothing in the way, moves
// the square by 2 units and so shows that the earlier drags failed for the reason set and not
// because the press missed.
TEST_F(ViewWidget, FailedCopiesAndLockedDocumentsChangeNothing)
{
    vcCadContour* a = AddSquare(doc, 0, 0, 10, 10);
    const vcCadObjectList& objects = doc.GetLayerManager()->GetActiveLayer()->GetObjects();
    // Selection and transform mode are set up afresh because an earlier drag can change both. The
    // start point stays valid for all three calls, as the square does not leave x = 0 before the
    // last one.
    auto drag = [&](Qt::KeyboardModifiers m) {
        doc.GetSelection()->Clear();
        doc.GetSelection()->Add(a, true, false);
        Select()->SetTransformMode(true, true);
        const QPoint start = Px(0, 2);
        Press(start, Qt::LeftButton, m);
        Move(start + QPoint(10, 0), Qt::LeftButton, m);
        Move(start + QPoint(10, 0), Qt::LeftButton, m);
        Release(start + QPoint(10, 0), Qt::LeftButton, m);
    };
    doc.SetCopyFails(true);
    drag(Qt::ControlModifier);
    EXPECT_EQ(objects.GetCount(), 1);
    EXPECT_NEAR(a->GetBoundingBox().MinX(), 0.0, 1e-9); // not transformed either
    doc.SetCopyFails(false);
    doc.SetCanEdit(false); // the job setup form is open: the gesture is dropped
    drag({});
    EXPECT_NEAR(a->GetBoundingBox().MinX(), 0.0, 1e-9);
    // Kind 0 means no drag is under way, so the refused gesture leaves nothing behind for the next
    // press.
    EXPECT_EQ(Select()->GetDragKind(), 0);
    doc.SetCanEdit(true);
    drag({});
    EXPECT_NEAR(a->GetBoundingBox().MinX(), 2.0, 1e-9);
}

// The keys act on one contour in turn, so each check starts from what the earlier keys left. The
// last undo name shows which command ran.
TEST_F(ViewWidget, Keys)
{
    vcCadContour* a = AddSquare(doc, 0, 0, 10, 10);
    vcSelectionList& sel = *doc.GetSelection();
    sel.Add(a, true, false);
    view->setFocus();
    Key(Qt::Key_Right);
    EXPECT_NEAR(a->GetBoundingBox().MinX(), 0.8, 1e-9); // 4 pixels at 5 a unit
    EXPECT_EQ(*doc.Undo().GetUndoName(), QStringLiteral("Mover"));
    Key(Qt::Key_Up, Qt::ShiftModifier);
    // Shift makes the step 20 pixels, five times the plain one: 20 / 5 = 4 units.
    EXPECT_NEAR(a->GetBoundingBox().MinY(), 4.0, 1e-9);
    Key(Qt::Key_9);
    EXPECT_EQ(*doc.Undo().GetUndoName(), QStringLiteral("Rodar"));
    Key(Qt::Key_G);
    EXPECT_EQ(doc.GroupCalls(), 1);
    Key(Qt::Key_U, Qt::ShiftModifier);
    ASSERT_EQ(doc.UngroupCalls().size(), 1u);
    // Shift reaches the ungroup command as true.
    EXPECT_TRUE(doc.UngroupCalls()[0]);
    const double left = a->GetBoundingBox().MinX();
    Key(Qt::Key_H);
    EXPECT_NEAR(a->GetBoundingBox().MinX(), left, 1e-9); // flipped about its own centre
    EXPECT_EQ(*doc.Undo().GetUndoName(), QStringLiteral("Espelhar Vectores"));
    Key(Qt::Key_V, Qt::ControlModifier); // Ctrl: a flipped copy
    EXPECT_EQ(doc.GetLayerManager()->GetActiveLayer()->GetObjects().GetCount(), 2);

    // A bitmap cannot turn: it is dropped with message 425, the contour still turns.
    QImage pixels(4, 4, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    auto* bitmap = new vcCadBitmap(new vcCadBitmapImage(pixels), gePoint2(50, 0), 4, 4, QString());
    doc.GetLayerManager()->GetActiveLayer()->AddObject(bitmap, true);
    // The flipped copy may have taken over the selection, so it is built again from just the
    // contour and the bitmap.
    sel.Clear();
    sel.Add(a, true, false);
    sel.Add(bitmap, true, false);
    const geBox2 box = a->GetBoundingBox();
    Key(Qt::Key_0);
    ASSERT_EQ(doc.Messages().size(), 1u);
    EXPECT_EQ(doc.Messages()[0], 425);
    EXPECT_EQ(sel.GetCount(), 1);
    // The centre stays put only if the bitmap was dropped before the centre of rotation was found.
    // With the bitmap at x = 50 still counted, the common centre would lie well to the right and
    // the contour would swing away.
    EXPECT_NEAR(a->GetBoundingBox().Centre().x, box.Centre().x, 1e-9);

    Select()->SetTransformMode(true, true);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(sel.IsEmpty());
    EXPECT_FALSE(Select()->IsTransformMode()); // sticky too
    EXPECT_FALSE(Select()->IsSticky());
}

TEST_F(ViewWidget, RulerPressesMakeGuidesAndTheCornerToggles)
{
    vcRulerBar* left = view->Rulers().Vertical();
    ASSERT_TRUE(left);
    EXPECT_EQ(view->viewport()->geometry().left() - view->frameWidth(), 27);
    EXPECT_EQ(view->viewport()->geometry().top() - view->frameWidth(), 27);
    // Press on the left ruler, drag into the view and drop: a vertical guide at the rounded x.
    QTest::mousePress(left, Qt::LeftButton, {}, QPoint(10, 100));
    vcSelectTool* select = Select();
    ASSERT_TRUE(select->GetGuideDrag().IsActive());
    // 20.3 falls between two pixels and comes back as about 20.2 or 20.4; both round to 20.
    const QPoint drop = Px(20.3, 10);
    // Qt sends the moves and the release to the widget that was pressed, even when the cursor has
    // left it. So both go to the ruler, with the drop point mapped from the viewport through
    // global coordinates.
    QMouseEvent move(QEvent::MouseMove, left->mapFromGlobal(vp()->mapToGlobal(drop)), vp()->mapToGlobal(drop),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(left, &move);
    QTest::mouseRelease(left, Qt::LeftButton, {}, left->mapFromGlobal(vp()->mapToGlobal(drop)));
    vcGuideLineManager& guides = *doc.GetGuideManager();
    ASSERT_EQ(guides.GetCount(), 1);
    EXPECT_EQ(guides.GetAt(0)->GetKind(), 1);
    EXPECT_DOUBLE_EQ(guides.GetAt(0)->GetPosition().x, 20.0); // rounded to whole units at 5 pixels a unit

    QWidget* corner = view->Rulers().Corner();
    QTest::mouseClick(corner, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(guides.IsShown());
    QTest::mouseClick(corner, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(guides.IsShown());
    guides.DeleteAllGuides();
    // Hidden first, so that a toggle that ignored the empty list would show up as true.
    guides.SetShown(false);
    QTest::mouseClick(corner, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(guides.IsShown()); // no guide: nothing changes
}

// The guides carry over from one gesture to the next, and so do their indexes: the copy is added
// at index 1 and moves to index 0 once the first guide is deleted.
TEST_F(ViewWidget, GuideDragsMoveCopyAndDelete)
{
    vcGuideLineManager& guides = *doc.GetGuideManager();
    // A guide through (20, 0) at 90 degrees is vertical, so it can be picked at any height, here
    // at (20, 10).
    vcGuideLine* g = guides.AddGuide(new vcGuideLine(20, 0, 90));
    const UUID id = g->GetId();
    frame().Paint();
    // One pixel: recreated at its old place with its old identity.
    Press(Px(20, 10));
    Move(Px(20, 10) + QPoint(1, 0));
    Release(Px(20, 10) + QPoint(1, 0));
    ASSERT_EQ(guides.GetCount(), 1);
    EXPECT_EQ(guides.GetAt(0)->GetId(), id);
    EXPECT_DOUBLE_EQ(guides.GetAt(0)->GetPosition().x, 20.0);
    // Ctrl: a copy with a new identity, the "+" offset in the tip.
    Press(Px(20, 10), Qt::LeftButton, Qt::ControlModifier);
    Move(Px(30, 10), Qt::LeftButton, Qt::ControlModifier);
    // The tip shows the distance from the original, 30 - 20, with its sign.
    EXPECT_EQ(Select()->GetGuideDrag().GetTipText(), QStringLiteral("+10.0"));
    Release(Px(30, 10), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(guides.GetCount(), 2);
    EXPECT_NE(guides.GetAt(1)->GetId(), id);
    // Dropped outside the visible area: gone.
    Press(Px(20, 10));
    Move(QPoint(-5, Px(20, 10).y()));
    Release(QPoint(-5, Px(20, 10).y()));
    EXPECT_EQ(guides.GetCount(), 1);
    // A locked guide is not picked up.
    guides.GetAt(0)->SetLocked(true);
    // Aims at x = 30, where the copy, now the only guide, was dropped.
    Press(Px(30, 10));
    EXPECT_FALSE(Select()->GetGuideDrag().IsActive());
    Release(Px(30, 10));
}

// The menu is never opened: the runner stands in for it, stores the model it is given and returns
// the id of the command to carry out, 0 for none. Each right press therefore runs the menu and its
// command before it returns.
TEST_F(ViewWidget, ContextMenuModelAndItsCommands)
{
    vcCadContour* a = AddSquare(doc, 0, 0, 10, 10);
    auto* other = new vcCadLayer(QStringLiteral("Outra"));
    doc.GetLayerManager()->AddLayer(other, -1);
    vcContextMenu shown;
    int answer = 0;
    // The lambda refers to this test's local variables, so the runner has to be cleared at the
    // end, or a later test would call into a finished function.
    vcSelectTool::MenuRunner() = [&](const vcContextMenu& menu, QPoint) {
        shown = menu;
        return answer;
    };
    // Nothing selected: the selection items are grey; the layer submenu ends with the new-layer item.
    Press(Px(40, 40), Qt::RightButton);
    EXPECT_EQ(shown.resource, 221);
    for (int id : {57635, 57634, 33082, 33078, 33079, 33091, 33096, 33220, 33150})
        EXPECT_FALSE(shown.Find(id)->enabled) << id;
    EXPECT_TRUE(shown.Find(57637)->enabled);
    EXPECT_EQ(shown.layerMenuCaption, QStringLiteral("Mover para Camada"));
    ASSERT_TRUE(shown.Find(438));
    EXPECT_EQ(shown.Find(438)->text, QStringLiteral("Outra"));
    EXPECT_TRUE(shown.Find(33131)->inLayerMenu);

    // One open contour selected: the close items are live, the join items and grouping grey; the layer of the
    // selection is checked; choosing the other layer moves it there with one undo step.
    doc.GetSelection()->Add(a, true, false);
    answer = 438;
    Press(Px(40, 40), Qt::RightButton);
    EXPECT_FALSE(shown.Find(33078)->enabled);
    // 437 is the item of the layer the square is on when the menu opens, and 438 that of the other
    // one. The model is stored before the command moves the square.
    EXPECT_TRUE(shown.Find(437)->checked);
    EXPECT_EQ(other->GetObjects().GetCount(), 1);
    EXPECT_EQ(*doc.Undo().GetUndoName(), QStringLiteral("Mudar Camada"));
    // Commands for the main window are posted; Delete deletes.
    answer = 32981;
    Press(Px(40, 40), Qt::RightButton);
    ASSERT_EQ(doc.Posted().size(), 1u);
    EXPECT_EQ(doc.Posted()[0], 32981);
    answer = 33061;
    Press(Px(40, 40), Qt::RightButton);
    EXPECT_EQ(other->GetObjects().GetCount(), 0);
    // A guide under the point: the guide's dialog, not the menu.
    doc.GetGuideManager()->AddGuide(new vcGuideLine(40, 0, 90));
    // Emptied so that the check below can tell whether the runner was called at all.
    shown = vcContextMenu();
    answer = 0;
    Press(Px(40, 40), Qt::RightButton);
    EXPECT_TRUE(shown.items.empty());
    vcSelectTool::MenuRunner() = nullptr;
}

// The cursor stays at one spot and only Shift changes between the moves, so the position has to
// follow the modifiers of the current move. 27.4 lies on a whole pixel, (27.4 + 10) * 5 = 187,
// which allows an exact comparison.
TEST_F(ViewWidget, GuideDragRoundsUnlessShiftIsHeld)
{
    vcGuideLineManager& guides = *doc.GetGuideManager();
    guides.AddGuide(new vcGuideLine(20, 0, 90));
    Press(Px(20, 10));
    Move(Px(27.4, 10), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(Select()->GetGuideDrag().GetPosition().x, 27.4);
    Move(Px(27.4, 10));
    EXPECT_DOUBLE_EQ(Select()->GetGuideDrag().GetPosition().x, 27.0);
    Release(Px(27.4, 10));
    ASSERT_EQ(guides.GetCount(), 1);
    EXPECT_DOUBLE_EQ(guides.GetAt(0)->GetPosition().x, 27.0);
}

// The test does not assume how the sheets are laid out. It probes points on a 5 unit grid inside
// their common box, which cannot step over a sheet 50 units wide, and asks SheetAt for each.
TEST_F(ViewWidget, DoubleClickOnNothingActivatesTheSheetUnderIt)
{
    vcCadLayerManager& layers = *doc.GetLayerManager();
    ASSERT_TRUE(layers.SetupSheets(2, geBox2(gePoint2(0, 0), gePoint2(50, 50)), false));
    geBox2 all;
    layers.GetSheetsBoundingBox(all);
    ASSERT_FALSE(all.IsInvalid());
    const int before = layers.GetActiveSheet();
    // A point inside the sheet that is not active.
    gePoint2 target;
    // A point starts out invalid, so both loops stop as soon as one is found. SheetAt gives a
    // negative number where there is no sheet.
    for (double x = all.MinX() + 1; x < all.MaxX() && target.IsInvalid(); x += 5)
        for (double y = all.MinY() + 1; y < all.MaxY() && target.IsInvalid(); y += 5)
            if (const int sheet = layers.SheetAt(gePoint2(x, y), true); sheet >= 0 && sheet != before)
                target = gePoint2(x, y);
    ASSERT_FALSE(target.IsInvalid());
    QTest::mouseDClick(vp(), Qt::LeftButton, {}, Px(target.x, target.y));
    EXPECT_EQ(layers.GetActiveSheet(), layers.SheetAt(target, true));
    // And back to the first sheet.
    gePoint2 first;
    for (double x = all.MinX() + 1; x < all.MaxX() && first.IsInvalid(); x += 5)
        for (double y = all.MinY() + 1; y < all.MaxY() && first.IsInvalid(); y += 5)
            if (layers.SheetAt(gePoint2(x, y), true) == before)
                first = gePoint2(x, y);
    ASSERT_FALSE(first.IsInvalid());
    QTest::mouseDClick(vp(), Qt::LeftButton, {}, Px(first.x, first.y));
    EXPECT_EQ(layers.GetActiveSheet(), before);
}

TEST_F(ViewWidget, PrintingPaintsThroughTheSamePaint)
{
    QImage page(300, 200, QImage::Format_RGB32);
    // Black is neither of the expected colours, so a pixel that printing left alone would fail the
    // checks.
    page.fill(Qt::black);
    view->PrintTo(&page);
    EXPECT_EQ(page.pixel(150, 100) & 0xFFFFFF, 0xFFFFFFu); // the job area, fitted to the page
    // The job is 2 to 1 and the page 3 to 2, so the width limits the fit and the page's corner
    // lies outside the job.
    EXPECT_EQ(page.pixel(0, 0) & 0xFFFFFF, 0xDCDCDCu);
}

TEST_F(ViewWidget, RulerTicksAndMarker)
{
    vcRulerBar* top = view->Rulers().Horizontal();
    ASSERT_TRUE(top);
    // The ruler is as wide as the viewport, so a pixel column of the view is the same column on
    // the ruler.
    EXPECT_EQ(top->width(), vp()->width());
    QImage image(top->size(), QImage::Format_RGB32);
    top->render(&image);
    const QRgb text = top->palette().color(QPalette::ButtonText).rgb() & 0xFFFFFF;
    // At 5 pixels a unit the major step is 10 units, 50 pixels: a long tick at x = 0 (pixel 50), none between.
    const int x0 = Px(0, 0).x();
    const int bottom = vcRulerBarOrganizer::kRulerSize - 2;
    EXPECT_EQ(image.pixel(x0, bottom - 4) & 0xFFFFFF, text);
    // 3 pixels further on is only 0.6 units, far from the next long tick.
    EXPECT_NE(image.pixel(x0 + 3, bottom - 4) & 0xFFFFFF, text);
    // The marker follows the cursor over the view.
    Move(QPoint(120, 80), Qt::NoButton);
    EXPECT_EQ(top->GetMarker().left(), 120);
    EXPECT_EQ(view->Rulers().Vertical()->GetMarker().top(), 80);
    Move(QPoint(-50, 80), Qt::NoButton);
    // A cursor left of the view has no place on the top ruler, and an empty rectangle stands for
    // no marker.
    EXPECT_TRUE(top->GetMarker().isEmpty());
}

TEST_F(ViewWidget, ToolAndZoomCommands)
{
    vcCadContour* a = AddSquare(doc, 0, 0, 10, 10);
    doc.GetSelection()->Add(a, true, false);
    // The same command has two meanings: with the selection tool current it clears the selection,
    // and from another tool it switches back to it.
    view->OnSelectTool(); // the selection tool is current: the selection goes
    EXPECT_TRUE(doc.GetSelection()->IsEmpty());
    view->OnToggleNodeEdit();
    EXPECT_TRUE(doc.IsCurrentTool(QStringLiteral("VCHANDLEEDITTOOL")));
    view->OnToggleNodeEdit();
    EXPECT_TRUE(doc.IsCurrentTool(QStringLiteral("vcSelectTool")));
    view->OnNodeEditTool();
    view->OnSelectTool(); // from another tool: the selection tool in selection mode
    EXPECT_TRUE(doc.IsCurrentTool(QStringLiteral("vcSelectTool")));
    EXPECT_FALSE(Select()->IsTransformMode());

    view->OnZoomExtents(false);
    // 50 is the centre of the job; the square alone would give 5.
    EXPECT_NEAR(frame().GetVisibleBox().Centre().x, 50.0, 1e-6);
    vcMachineLook look;
    look.tableBox = geBox2(gePoint2(0, 0), gePoint2(1000, 500));
    doc.SetMachineLook(look);
    view->OnZoomTable();
    EXPECT_NEAR(frame().GetVisibleBox().Centre().x, 500.0, 1e-6);
    // With the table shown the background is the table in its colour around the white job.
    look.showTable = true;
    doc.SetMachineLook(look);
    frame().Paint();
    // The view is still zoomed to the table, so both points are on screen: (700, 250) on the table
    // beyond the job, and (50, 25) inside the job.
    EXPECT_EQ(Pixel(700, 250), 0xC8C8C8u);
    EXPECT_EQ(Pixel(50, 25), 0xFFFFFFu);
}

TEST_F(ViewWidget, ScrollBarsScrollTheMapping)
{
    // The mapping works out its own bars first, and MappingChanged then carries them to the Qt
    // scroll bars compared below.
    frame().Mapping().UpdateScrollBars();
    frame().MappingChanged();
    QScrollBar* h = view->horizontalScrollBar();
    EXPECT_EQ(h->pageStep(), frame().Mapping().GetHorizontalBar().page);
    EXPECT_EQ(h->value(), frame().Mapping().GetHorizontalBar().position);
    const double width = frame().GetVisibleBox().XLength();
    const double x0 = frame().GetOrigin().x;
    h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_NEAR(frame().GetOrigin().x, x0 + 0.05 * width, 1e-9);
    const double y0 = frame().GetOrigin().y;
    // A vertical Qt bar counts downwards while world y grows upwards, so a step back on the bar
    // raises the origin, again by 5% of the visible length.
    view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_NEAR(frame().GetOrigin().y, y0 + 0.05 * frame().GetVisibleBox().YLength(), 1e-9);
}

// The anchor says which point of the text block lies on (100, 100): 0 is the bottom left, 2 the
// bottom right, 4 the top right and 6 the top left, 1 and 5 the middles of the bottom and top
// edges, 3 the centre. The box is 2 pixels larger than the text on each side.
TEST_F(ViewWidget, TipAnchors)
{
    const QFontMetrics fm(frame().TipFont());
    const int w = fm.horizontalAdvance(QStringLiteral("abc"));
    const int h = fm.height();
    struct Case
    {
        int anchor;
        int left, top; // of the text block
    } cases[] = {{0, 100, 100 - h}, {1, 100 - w / 2, 100 - h}, {2, 100 - w, 100 - h}, {3, 100 - w / 2, 100 - h / 2},
                 {4, 100 - w, 100},  {5, 100 - w / 2, 100},     {6, 100, 100}};
    for (const Case& c : cases) {
        QRect box;
        ASSERT_TRUE(frame().DrawTip(QStringLiteral("abc"), 100, 100, box, nullptr, true, c.anchor, 0));
        EXPECT_EQ(box.left(), c.left - 2) << c.anchor;
        EXPECT_EQ(box.top(), c.top - 2) << c.anchor;
        EXPECT_EQ(box.width(), w + 4);
    }
    QRect none;
    EXPECT_FALSE(frame().DrawTip(QString(), 0, 0, none, nullptr, true, 6, 0));
}

// Writes its letter to a shared log for each user event, so the log gives the order in which hooks
// run. Other events are not logged, as Qt may send them at any time. The log belongs to the caller
// and has to outlive the hook.
class CountingHook : public vcHookWnd
{
public:
    CountingHook(std::string* log, char name) : m_log(log), m_name(name) {}

protected:
    bool WindowProc(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::User)
            *m_log += m_name;
        // Handing the event on to the base class lets the other hooks of the window see it too.
        return vcHookWnd::WindowProc(watched, event);
    }

private:
    std::string* m_log;
    char m_name;
};

TEST(HookWnd, LaterHooksSeeEventsFirst)
{
    QWidget window;
    std::string log;
    CountingHook first(&log, 'a');
    CountingHook second(&log, 'b');
    first.HookWindow(&window);
    second.HookWindow(&window);
    QEvent e(QEvent::User);
    QApplication::sendEvent(&window, &e);
    EXPECT_EQ(log, "ba");
    // Takes out the hook that was installed first, which must not break the chain for the later
    // one: the second event adds only its b.
    first.Unhook();
    QApplication::sendEvent(&window, &e);
    EXPECT_EQ(log, "bab");
}

// The four forms work on the same contour one after another, so the box one form leaves is the
// start of the next: 10 by 5 at (10, 0), moved to (0, 0), then halved about its centre, turned and
// mirrored.
TEST_F(ViewWidget, TransformForms)
{
    vcCadContour* a = AddSquare(doc, 10, 0, 20, 5);
    doc.GetSelection()->Add(a, true, false);
    // The forms keep their last values in a shared instance, so it is reset to keep earlier use
    // out of the fields.
    vcTransformFormValues::Instance() = vcTransformFormValues();
    {
        MoveForm move(&doc);
        ASSERT_TRUE(move.Create(230, nullptr));
        EXPECT_TRUE(Select()->IsTransformMode()); // the form shows the handles
        qobject_cast<QRadioButton*>(move.GetDlgItem(1092))->setChecked(true); // bottom left
        EXPECT_EQ(move.Edit(1096)->text(), QStringLiteral("10.0"));
        move.Edit(1096)->setText(QStringLiteral("0"));
        move.Edit(1097)->setText(QStringLiteral("0"));
        move.Button(1)->click();
        EXPECT_NEAR(a->GetBoundingBox().MinX(), 0.0, 1e-9);
        EXPECT_EQ(*doc.Undo().GetUndoName(), QStringLiteral("Mover Vectores"));
        const int undos = doc.Undo().GetUndoCount();
        move.Button(1)->click(); // already there: no undo step
        EXPECT_EQ(doc.Undo().GetUndoCount(), undos);
    }
    EXPECT_FALSE(Select()->IsTransformMode()); // closing the move form returns to selection mode
    {
        SizeForm size(&doc);
        ASSERT_TRUE(size.Create(229, nullptr));
        EXPECT_EQ(size.Edit(1097)->text(), QStringLiteral("5.0"));
        QTest::keyClicks(size.Edit(1096), QStringLiteral("\b\b5"));
        size.Edit(1096)->selectAll();
        // Typed instead of set, because QLineEdit reports only the user's edits through
        // textEdited. Width 10 to 5 is a factor of one half, so the height field follows from 5.0
        // to 2.5.
        QTest::keyClicks(size.Edit(1096), QStringLiteral("5"));
        EXPECT_EQ(size.Edit(1097)->text(), QStringLiteral("2.5"));
        size.Button(1)->click();
        EXPECT_NEAR(a->GetBoundingBox().XLength(), 5.0, 1e-9);
        EXPECT_NEAR(a->GetBoundingBox().YLength(), 2.5, 1e-9);
    }
    {
        RotateForm rotate(&doc);
        ASSERT_TRUE(rotate.Create(232, nullptr));
        qobject_cast<QRadioButton*>(rotate.GetDlgItem(1090))->setChecked(true); // top left
        rotate.Edit(1107)->setText(QStringLiteral("90"));
        rotate.Button(1)->click();
        const gePoint2 centre = rotate.GetCentre();
        rotate.Button(1)->click();
        // The centre has to stay fixed between the two clicks. A quarter turn changes the bounding
        // box, so taking its top left corner again would turn the contour about another point the
        // second time.
        EXPECT_TRUE(std::abs(rotate.GetCentre().x - centre.x) < 1e-12 && std::abs(rotate.GetCentre().y - centre.y) < 1e-12);
        // The top-left corner of the box the size form left, (2.5, 1.25) to (7.5, 3.75).
        EXPECT_NEAR(centre.x, 2.5, 1e-9);
        EXPECT_NEAR(centre.y, 3.75, 1e-9);
        // Two turns of 90 degrees about (2.5, 3.75) take the box from x = 2.5 to 7.5 over to x =
        // -2.5 to 2.5.
        EXPECT_NEAR(a->GetBoundingBox().MaxX(), 2.5, 1e-9); // half a turn about that first corner
    }
    {
        MirrorForm mirror(&doc);
        ASSERT_TRUE(mirror.Create(233, nullptr));
        qobject_cast<QCheckBox*>(mirror.GetDlgItem(1113))->setChecked(true);
        const double right = a->GetBoundingBox().MaxX();
        qobject_cast<QPushButton*>(mirror.GetDlgItem(1111))->click();
        EXPECT_EQ(doc.GetLayerManager()->GetActiveLayer()->GetObjects().GetCount(), 2);
        // The box ends at x = 2.5, so the mirrored copy starts at 2.502, just clear of the
        // original.
        EXPECT_NEAR(doc.GetSelection()->GetHead()->GetBoundingBox().MinX(), right + 0.002, 1e-9);
        doc.UndoStep(true);
        EXPECT_EQ(doc.GetLayerManager()->GetActiveLayer()->GetObjects().GetCount(), 1);
        doc.GetSelection()->Clear();
        // The form follows the selection by itself; the test tells it nothing after the clear.
        EXPECT_FALSE(mirror.GetDlgItem(1111)->isEnabled());
    }
}

} // namespace
