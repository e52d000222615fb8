// The shape tools, the zoom tool and the polyline tool on the 2D view's frame, with a drawing form of the test
// standing in for the task-panel window.

#include "drawing/vcCadLayer.h"
#include "tests/forms/fmViewFixture.h"
#include "drawing/vcCadPolyline.h"
#include "drawing/vcSelectionList.h"
#include "drawing/vcSelectionMonitor.h"
#include "forms/PolygonForm.h"
#include "forms/fmShapeForms.h"
#include "geometry/vdContour.h"
#include "util/utUnits.h"
#include "view2d/vcCadPolylineTool.h"
#include "view2d/vcCadShapeTools.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcDrawingForm.h"
#include "view2d/vcSnap.h"
#include "view2d/vcStandInDocument.h"
#include "view2d/vcZoomTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The form window as the tools see it: the models of every kind (the test picks one) and a selection observer
// that loads a selected circle, as the circle form does.
class TestForm : public vcDrawingForm, public vcSelectionMonitor
{
public:
    // Decides which model the getters below hand out; a tool asking for another kind gets null.
    enum Kind
    {
        kRectangle,
        kEllipse,
        kCircle,
        kPolygon,
        kStar,
        kPolyline
    };
    // Announces itself as the shown form and watches the selection from here on, so a test creates
    // it before the tool is used.
    TestForm(Kind k, vcCadDocument* d) : kind(k), doc(d), rect(true), ellipse(false)
    {
        SetShown(this);
        doc->GetSelection()->AddMonitor(this);
    }
    // The monitor has to be removed because the document's selection outlives this form. The shown
    // form is cleared if it is still this one: RemoveFromToolbox may have done so already, and
    // another form must not be unset.
    ~TestForm() override
    {
        doc->GetSelection()->RemoveMonitor(this);
        if (Shown() == this)
            SetShown(nullptr);
    }
    RectangleEllipseModel* GetRectangleEllipse() override
    {
        return kind == kRectangle ? &rect : kind == kEllipse ? &ellipse : nullptr;
    }
    CircleModel* GetCircle() override { return kind == kCircle ? &circle : nullptr; }
    PolygonModel* GetPolygon() override { return kind == kPolygon ? &polygon : nullptr; }
    StarModel* GetStar() override { return kind == kStar ? &star : nullptr; }
    bool IsPolylineForm() const override { return kind == kPolyline; }
    void SetCursorPosition(const gePoint2& p, fmPolylineBuilder*) override { cursor = p; }
    // Leaves the object alive, since it belongs to the test's scope; the count lets the test see
    // that the tool closed it exactly once.
    void RemoveFromToolbox() override
    {
        ++removed;
        SetShown(nullptr);
    }
    // Runs while a click is still being handled: the tool selects the circle, this loads its
    // radius, and the tool then places a new circle from the model. A selection without a circle
    // leaves the model as it was.
    void SelectionChanged() override
    {
        geBox2 box;
        if (kind == kCircle && circle.GetSelectedCircleBox(doc, &box))
            circle.SetFromBox(box);
    }

    Kind kind;
    vcCadDocument* doc;
    RectangleEllipseModel rect;
    RectangleEllipseModel ellipse;
    CircleModel circle;
    PolygonModel polygon;
    StarModel star;
    gePoint2 cursor;
    int removed = 0;
};

// Calls the tools' handlers directly with a pixel and its world point, without a window. Positions
// pass through whole pixels, so sizes taken from a drag are compared with a tolerance.
class DrawingTools : public fmViewFixture
{
protected:
    // Returns the manager's tool, which the test must not delete. The check is not a fatal one
    // because gtest allows those in void functions only.
    vcCadTool* Use(const char* name)
    {
        EXPECT_TRUE(doc.GetToolManager()->SetCurrentTool(QString::fromLatin1(name), &view));
        return doc.GetToolManager()->GetCurrentTool();
    }
    geBox2 Box(vcCadContour* c) { return c->GetContourConst()->BoundingBox2D(); }
    bool IsCurrent(const char* name) { return Current()->IsNamed(QString::fromLatin1(name)); }
};

TEST_F(DrawingTools, TheManagerMakesTheDrawingTools)
{
    vcCadToolManager* tools = doc.GetToolManager();
    EXPECT_TRUE(dynamic_cast<vcDrawRectangleTool*>(tools->FindTool("vcDrawRectangleTool")));
    EXPECT_TRUE(dynamic_cast<vcDrawCircleTool*>(tools->FindTool("vcDrawCircleTool")));
    EXPECT_TRUE(dynamic_cast<vcDrawPolygonTool*>(tools->FindTool("vcDrawPolygonTool")));
    EXPECT_TRUE(dynamic_cast<vcDrawStarTool*>(tools->FindTool("vcDrawStarTool")));
    EXPECT_TRUE(dynamic_cast<vcZoomTool*>(tools->FindTool("vcZoomTool")));
    // The smooth polyline shares its class with the plain one and differs by its mode, so the cast
    // alone could not tell them apart.
    auto* smooth = dynamic_cast<vcDrawPolylineTool*>(tools->FindTool("vcDrawSmoothPolylineTool"));
    ASSERT_TRUE(smooth);
    EXPECT_EQ(smooth->GetMode(), 1);
    // Covers all tools of the manager, not just those above, so adding or removing one means
    // changing this number.
    EXPECT_EQ(tools->GetCount(), 19);
}

// Each drag has to add one object, one undo step and a selection that replaces the one before.
TEST_F(DrawingTools, RectangleDragIsOneUndoStepAndTheOnlySelection)
{
    TestForm form(TestForm::kRectangle, &doc);
    vcCadTool* t = Use("vcDrawRectangleTool");
    Drag(t, gePoint2(0, 0), gePoint2(10, 5));
    ASSERT_EQ(Layer()->GetObjects().GetCount(), 1);
    EXPECT_EQ(doc.Undo().GetUndoCount(), 1);
    EXPECT_EQ(doc.GetSelection()->GetCount(), 1);
    EXPECT_TRUE(doc.GetSelection()->Find(Last()));
    EXPECT_NEAR(Box(Last()).XLength(), 10.0, 0.3);
    // Form and contour must agree far more closely than the drag itself, because both come from
    // the same pixel positions.
    EXPECT_NEAR(form.rect.width, Box(Last()).XLength(), 1e-9); // the tool filled the form

    // Shift: centred on the press; Ctrl: square; both: a square centred on the press.
    Drag(t, gePoint2(0, 0), gePoint2(4, 2), kMkShift);
    // Centred on the origin, the lowest and highest values are mirror images whatever pixel the
    // drag ended on.
    EXPECT_NEAR(Box(Last()).MinX(), -Box(Last()).MaxX(), 1e-9);
    EXPECT_NEAR(Box(Last()).MinY(), -Box(Last()).MaxY(), 1e-9);
    Drag(t, gePoint2(0, 0), gePoint2(4, 2), kMkControl);
    EXPECT_NEAR(Box(Last()).XLength(), Box(Last()).YLength(), 1e-9);
    EXPECT_NEAR(Box(Last()).MinX(), 0.0, 0.3);
    Drag(t, gePoint2(0, 0), gePoint2(4, 2), kMkShift | kMkControl);
    EXPECT_NEAR(Box(Last()).XLength(), Box(Last()).YLength(), 1e-9);
    EXPECT_NEAR(Box(Last()).Centre().x, 0.0, 0.3);
    // One plain drag and three with keys; the preview moves and the changed selections add no
    // steps of their own.
    EXPECT_EQ(doc.Undo().GetUndoCount(), 4);

    // A click only deselects.
    Click(t, gePoint2(30, 30));
    EXPECT_EQ(doc.GetSelection()->GetCount(), 0);
    EXPECT_EQ(Layer()->GetObjects().GetCount(), 4);
}

TEST_F(DrawingTools, CircleDragClickAndHiddenLayer)
{
    TestForm form(TestForm::kCircle, &doc);
    // The drag has to show the layer again, or the new circle would land on a layer that is not
    // displayed.
    Layer()->SetVisible(false);
    vcCadTool* t = Use("vcDrawCircleTool");
    // 3 across and 4 up give a radius of 5, which differs from both box sides, so a radius taken
    // from the width or the height would be noticed.
    Drag(t, gePoint2(0, 0), gePoint2(3, 4));
    EXPECT_TRUE(Layer()->IsVisible());
    ASSERT_EQ(Layer()->GetObjects().GetCount(), 1);
    vcCadContour* c = Last();
    EXPECT_TRUE(IsCircleObject(c));
    // The press is the centre, the radius the distance to the cursor.
    EXPECT_NEAR(Box(c).Centre().x, 0.0, 0.3);
    EXPECT_NEAR(Box(c).XLength() / 2, 5.0, 0.4);
    EXPECT_NEAR(form.circle.radius, Box(c).XLength() / 2, 1e-6);

    // A click on the circle selects it (the form takes its radius), then places a circle of that radius there.
    const double r = Box(c).XLength() / 2;
    const gePoint2 onEdge(Box(c).MaxX(), Box(c).Centre().y);
    // Spoils the form's radius on purpose: the new circle can come out with r only if the click
    // selected the old one and the form loaded it before the placing.
    form.circle.radius = 1;
    Click(t, onEdge);
    ASSERT_EQ(Layer()->GetObjects().GetCount(), 2);
    EXPECT_NEAR(Box(Last()).XLength() / 2, r, 1e-6);
    // The click hits a whole pixel, so the centre is compared with the world point of that pixel
    // and not with onEdge itself.
    EXPECT_NEAR(Box(Last()).Centre().x, W(Px(onEdge.x, onEdge.y)).x, 1e-9);
    EXPECT_EQ(doc.GetSelection()->GetCount(), 1);
    EXPECT_TRUE(doc.GetSelection()->Find(Last()));
    // A click on nothing places the form's circle there.
    form.circle.radius = 2;
    Click(t, gePoint2(-30, -20));
    EXPECT_NEAR(Box(Last()).XLength(), 4.0, 1e-9);
    // One step for the drag and one for each placing click; selecting the circle on the way adds
    // none.
    EXPECT_EQ(doc.Undo().GetUndoCount(), 3);
}

// Compares whole images, so a single pixel left over from a preview fails the test. The copy is
// needed because the tool draws into the same frame.
TEST_F(DrawingTools, PreviewIsErasedExactly)
{
    TestForm form(TestForm::kStar, &doc);
    vcCadTool* t = Use("vcDrawStarTool");
    const QImage before = view.Frame().copy();
    const QPoint a = Px(0, 0);
    t->OnLButtonDown(&view, kMkLButton, a, W(a));
    t->OnMouseMove(&view, kMkLButton, Px(5, 3), W(Px(5, 3)));
    EXPECT_NE(view.Frame(), before);
    t->OnMouseMove(&view, kMkLButton, Px(8, -2), W(Px(8, -2)));
    EXPECT_NE(view.Frame(), before);
    t->OnMouseMove(&view, kMkLButton, a, W(a)); // a zero box draws nothing
    EXPECT_EQ(view.Frame(), before);
    // Released on the pixel of the press, this counts as a click in spite of the moves between, so
    // the star takes its size from the form and not from the drag.
    t->OnLButtonUp(&view, 0, a, W(a));
    // The click placed the form's star at the press.
    ASSERT_EQ(Layer()->GetObjects().GetCount(), 1);
    EXPECT_TRUE(IsStarObject(Last()));
}

// No TestForm is created here, so the tools find no shown form. Neither a drag nor a click may
// then add an object or leave an empty undo step.
TEST_F(DrawingTools, ToolsThatNeedTheirFormDoNothingWithoutIt)
{
    for (const char* name : {"vcDrawEllipseTool", "vcDrawPolygonTool", "vcDrawStarTool"}) {
        vcCadTool* t = Use(name);
        Drag(t, gePoint2(0, 0), gePoint2(5, 5));
        Click(t, gePoint2(0, 0));
    }
    EXPECT_EQ(Layer()->GetObjects().GetCount(), 0);
    EXPECT_EQ(doc.Undo().GetUndoCount(), 0);
    // The rectangle needs none (square corners) and the circle neither.
    Drag(Use("vcDrawRectangleTool"), gePoint2(0, 0), gePoint2(5, 5));
    Drag(Use("vcDrawCircleTool"), gePoint2(0, 0), gePoint2(5, 5));
    EXPECT_EQ(Layer()->GetObjects().GetCount(), 2);
}

TEST_F(DrawingTools, PolygonFromTheFormsSides)
{
    TestForm form(TestForm::kPolygon, &doc);
    form.polygon.sides = 7;
    // Straight up from (1, 1) to (1, 6), so the radius is 5; the number of sides comes from the
    // form.
    Drag(Use("vcDrawPolygonTool"), gePoint2(1, 1), gePoint2(1, 6));
    int sides = 0;
    double radius = 0;
    // Reads the sides and the radius back from the finished contour, which tests the geometry and
    // not the numbers the tool was given. The centre is not asked for.
    ASSERT_TRUE(PolygonForm::RecognisePolygon(Last()->GetContourConst(), nullptr, &radius, &sides));
    EXPECT_EQ(sides, 7);
    EXPECT_NEAR(radius, 5.0, 0.3);
    // The drag also writes its radius back into the form.
    EXPECT_NEAR(form.polygon.radius, radius, 1e-6);
}

// Both ways out have to end alike. The form is made inside the loop because the first round closes
// its own, and its destructor then has to cope with no longer being the shown one.
TEST_F(DrawingTools, EscapeAndTheRightButtonCloseTheForm)
{
    for (int right = 0; right < 2; ++right) {
        TestForm form(TestForm::kEllipse, &doc);
        vcCadTool* t = Use("vcDrawEllipseTool");
        if (right)
            t->OnRButtonUp(&view, 0, QPoint(5, 5), W(QPoint(5, 5)));
        else
            t->OnKeyDown(&view, kVkEscape, 1, 0, QPoint(5, 5), W(QPoint(5, 5)));
        EXPECT_EQ(form.removed, 1);
        EXPECT_EQ(vcDrawingForm::Shown(), nullptr);
        EXPECT_TRUE(IsCurrent("vcSelectTool"));
    }
}

TEST_F(DrawingTools, ZoomToolClicksAndBox)
{
    vcCadTool* t = Use("vcZoomTool");
    const double s = view.GetScale();
    const QPoint p(100, 80);
    // Taken before the zoom: the point under the cursor has to stay there afterwards, to within
    // one pixel, which is 1 / scale in world units.
    const gePoint2 under = W(p);
    t->OnLButtonDown(&view, kMkLButton, p, W(p));
    t->OnLButtonUp(&view, 0, p, W(p));
    EXPECT_NEAR(view.GetScale(), s * 2.5, 1e-9);
    EXPECT_NEAR(W(p).x, under.x, 1.0 / view.GetScale());
    t->OnLButtonDown(&view, kMkLButton | kMkShift, p, W(p));
    t->OnLButtonUp(&view, kMkShift, p, W(p));
    EXPECT_NEAR(view.GetScale(), s, 1e-9);
    // A box fills the view with a 5 % margin.
    Drag(t, gePoint2(0, 0), gePoint2(20, 10));
    // 5 % on each side makes 20 x 10 into 22 x 11, a ratio of 1.1. The view seldom has the shape
    // of the box, so one direction shows more; the smaller ratio is the one that has to be near
    // 1.1.
    const geBox2 seen = view.GetVisibleBox();
    EXPECT_LE(seen.MinX(), 0.0);
    EXPECT_GE(seen.MaxX(), 20.0);
    EXPECT_NEAR(std::min(seen.XLength() / 20.0, seen.YLength() / 10.0), 1.1, 0.15);
}

class PolylineTool : public DrawingTools
{
protected:
    // Both polyline tools have the same class, so one cast serves both names; any other tool would
    // give null, which the tests check before use.
    vcDrawPolylineTool* Tool(const char* name = "vcDrawPolylineTool")
    {
        return dynamic_cast<vcDrawPolylineTool*>(Use(name));
    }
    // Moves with no button held: a polyline is drawn by separate clicks, and the line to the
    // cursor follows in between.
    void Move(vcCadTool* t, gePoint2 a) { t->OnMouseMove(&view, 0, Px(a.x, a.y), W(Px(a.x, a.y))); }
};

TEST_F(PolylineTool, ClicksSpaceAndClosing)
{
    vcDrawPolylineTool* t = Tool();
    ASSERT_TRUE(t);
    Click(t, gePoint2(0, 0));
    Click(t, gePoint2(0, 0)); // on the same spot: one point only
    ASSERT_TRUE(t->GetPolyline());
    EXPECT_TRUE(t->GetPolyline()->IsSinglePoint());
    Click(t, gePoint2(10, 0));
    Click(t, gePoint2(10, 10));
    t->OnKeyDown(&view, vcDrawPolylineTool::kVkSpace, 1, 0, QPoint(), gePoint2());
    ASSERT_EQ(Layer()->GetObjects().GetCount(), 1);
    EXPECT_TRUE(Last()->GetContourConst()->IsOpen());
    // Counts the spans, not the points: three clicks make two.
    EXPECT_EQ(Last()->GetContourConst()->Count(), 2);
    EXPECT_EQ(doc.GetSelection()->GetCount(), 0); // not selected
    EXPECT_TRUE(IsCurrent("vcDrawPolylineTool"));

    // A click near the start closes and finishes; the tool stays for the next polyline.
    Click(t, gePoint2(0, 0));
    Click(t, gePoint2(10, 0));
    Click(t, gePoint2(10, 10));
    // Close to the start but not on it, so the tool has to close the contour by nearness.
    Click(t, gePoint2(0.1, 0.1));
    ASSERT_EQ(Layer()->GetObjects().GetCount(), 2);
    EXPECT_TRUE(Last()->GetContourConst()->IsClosed());
    EXPECT_FALSE(t->GetPolyline());
    // One step for each finished polyline, however many clicks it took.
    EXPECT_EQ(doc.Undo().GetUndoCount(), 2);

    // Space with a single point drops it and leaves the tool.
    Click(t, gePoint2(5, 5));
    t->OnKeyDown(&view, vcDrawPolylineTool::kVkSpace, 1, 0, QPoint(), gePoint2());
    EXPECT_EQ(Layer()->GetObjects().GetCount(), 2);
    EXPECT_TRUE(IsCurrent("vcSelectTool"));
}

// Unlike Space, which stays in the tool after finishing, these two leave it and close the form,
// yet the points already clicked must not be lost.
TEST_F(PolylineTool, EscapeAndRightButtonKeepThePolylineAndLeave)
{
    for (int right = 0; right < 2; ++right) {
        TestForm form(TestForm::kPolyline, &doc);
        vcDrawPolylineTool* t = Tool();
        Click(t, gePoint2(0, 0));
        // The end point differs between the rounds, (5, 0) and then (5, 1), so the second line
        // does not lie on the first.
        Click(t, gePoint2(5, right));
        Move(t, gePoint2(7, 3));
        EXPECT_FALSE(form.cursor.IsInvalid()); // the form follows the cursor
        if (right)
            t->OnRButtonUp(&view, 0, QPoint(), gePoint2());
        else
            t->OnKeyDown(&view, kVkEscape, 1, 0, QPoint(), gePoint2());
        // Both rounds draw on the same layer, so the first leaves one object and the second makes
        // two.
        EXPECT_EQ(Layer()->GetObjects().GetCount(), right + 1);
        EXPECT_EQ(form.removed, 1);
        EXPECT_TRUE(IsCurrent("vcSelectTool"));
    }
}

TEST_F(PolylineTool, RubberLineTipAndExactErase)
{
    vcDrawPolylineTool* t = Tool();
    Click(t, gePoint2(0, 0));
    Click(t, gePoint2(10, 0));
    view.Paint();
    const QImage drawn = view.Frame().copy(); // the polyline so far in grey
    // From (10, 0) to (0, -10) is 10 both ways, so the length is the root of 200, 14.14, shown as
    // 14.1.
    Move(t, gePoint2(0, -10));
    EXPECT_NE(view.Frame(), drawn);
    EXPECT_TRUE(t->GetTipText().startsWith("L:14.1")) << t->GetTipText().toStdString();
    // To the lower left from (10, 0): -135 degrees, folded to 45.
    EXPECT_TRUE(t->GetTipText().endsWith("A:45.0")) << t->GetTipText().toStdString();
    Move(t, gePoint2(20, 5));
    // The second erase comes after a move off the frame. Each erase must remove exactly what the
    // move before it drew, or the frame would no longer equal the copy.
    t->EraseFeedback(&view);
    t->OnMouseMove(&view, 0, QPoint(-1, -1), W(QPoint(-1, -1))); // off the frame: nothing drawn beyond it
    t->EraseFeedback(&view);
    EXPECT_EQ(view.Frame(), drawn);
}

TEST_F(PolylineTool, SmoothCurveThroughTheClicks)
{
    vcDrawPolylineTool* t = Tool("vcDrawSmoothPolylineTool");
    ASSERT_TRUE(t);
    Click(t, gePoint2(0, 0));
    Click(t, gePoint2(10, 0));
    Click(t, gePoint2(10, 10));
    const vdContour* c = t->GetPolyline()->GetContourConst();
    // The smooth tool puts curves between the clicked points without adding spans, so three clicks
    // still count as two.
    EXPECT_EQ(c->Count(), 2);
    EXPECT_TRUE(c->ContainsBeziers());
    // Finishes the polyline, so c, which points into the one being drawn, is not used after this.
    t->OnKeyDown(&view, kVkEscape, 1, 0, QPoint(), gePoint2());
    EXPECT_EQ(Layer()->GetObjects().GetCount(), 1);
}

} // namespace
