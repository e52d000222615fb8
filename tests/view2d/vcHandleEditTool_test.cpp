// The node-editing tool driven through its mouse and key handling in a view without a window.

#include "drawing/txtBlock.h"
#include "drawing/txtTtfFont.h"
#include "drawing/umUndoRedoState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcContourHandle.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "util/utMessageBox.h"
#include "view2d/vcHandleEditTool.h"
#include "view2d/vcSnap.h"
#include "view2d/vcStandInDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises the node-editing tool by calling its button, move and key handlers directly, then
// comparing the layer's contours with expected fixture text and the undo list with the expected
// steps. NodeSession joins a document, a frame and the tool, and its Load must run first, because
// the tool and layer pointers are null until then. Click, Drag and Key turn a world point into the
// pixel that the handlers also want, so both always describe one place. The menu runner, the
// message sink and the snap manager are shared by the whole process, so a test that sets one puts
// it back.
const char* kOpenLines = "contour open\n p 0 0 0\n l 10 0 0\n l 10 10 0\n l 0 10 0\nend\n";

// Holds everything one editing session needs, apart from the test framework, so a test can also
// create a second, independent session as a local variable. The document is declared before the
// frame, so the frame that points to it is destroyed first.
struct NodeSession
{
    vcStandInDocument doc;
    vcCadViewFrame view;
    vcHandleEditTool* tool = nullptr;
    vcCadLayer* layer = nullptr;

    // The contours of the fixture on the layer, the first one selected, the node tool current (pick 0.4).
    void Load(const char* fixture, int selectCount = 1)
    {
        // Document and frame must know each other: the frame paints the document, and the document
        // reaches its view through the pointer set next.
        view.SetDocument(&doc);
        doc.SetView(&view);
        view.SetClientSize(64, 64);
        // The scale is written straight into the mapping, so the frame has to be told afterwards.
        // Scale 10 makes 0.4 units equal to 4 pixels, the pick distance that the tests count on.
        view.Mapping().SetScale(10.0);
        view.MappingChanged();
        layer = doc.GetLayerManager()->GetActiveLayer();
        // release() hands each contour to the new object, and the vector keeps only empty
        // pointers.
        for (auto& c : vdContourFixture::Read(fixture))
            layer->AddObject(new vcCadContour(c.release()), true);
        int i = 0;
        // Stops at the end of the layer or at selectCount, whichever comes first, so 0 leaves
        // everything unselected.
        for (POSITION pos = layer->GetObjects().GetHeadPosition(); pos && i < selectCount; ++i)
            doc.GetSelection()->Add(vcCadObjectList::GetNext(pos), true, false);
        // Selecting comes before this call because the tool looks at the selection when it is
        // activated: one object gets handles, several are deselected.
        doc.GetToolManager()->SetCurrentTool(QStringLiteral("vcHandleEditTool"), &view);
        tool = dynamic_cast<vcHandleEditTool*>(doc.GetToolManager()->GetCurrentTool());
        // A fatal assertion may only stand in a function that returns void, which is why Load
        // gives back nothing and leaves its results in the members.
        ASSERT_TRUE(tool);
        // With snapping on, a dragged point could land beside the place the test asked for. The
        // control point test switches it on again.
        tool->SetSnapping(false);
    }
    // Gives null when the tool has no handles, so the tests can ask at any time. At() dereferences
    // the result and needs an existing handle.
    vcHandle* H(int i) const { return tool->GetHandles() ? tool->GetHandles()->GetHandle(i) : nullptr; }
    gePoint2 At(int i) const { return H(i)->GetPosition(); }
    QPoint Pixel(const gePoint2& p) { return view.WorldToScreen(p); }
    // A press and a release at one place without a move between them. The release no longer
    // carries the left button flag, only the modifiers, as a real mouse message would.
    void Click(const gePoint2& p, unsigned mods = 0)
    {
        tool->OnLButtonDown(&view, kMkLButton | mods, Pixel(p), p);
        tool->OnLButtonUp(&view, mods, Pixel(p), p);
    }
    // One press, a single move and a release at the target. The offset is in world units: from
    // (10,0) by (2,1) the release comes at (12,1).
    void Drag(const gePoint2& from, double dx, double dy, unsigned mods = 0)
    {
        const gePoint2 to(from.x + dx, from.y + dy);
        tool->OnLButtonDown(&view, kMkLButton | mods, Pixel(from), from);
        tool->OnMouseMove(&view, kMkLButton | mods, Pixel(to), to);
        tool->OnLButtonUp(&view, mods, Pixel(to), to);
    }
    // An invalid cursor stands for a key pressed while the mouse is outside the view, and is
    // passed on with the pixel (-1,-1).
    void Key(unsigned key, const gePoint2& cursor, unsigned mods = 0)
    {
        tool->OnKeyDown(&view, key, 1, mods, cursor.IsInvalid() ? QPoint(-1, -1) : Pixel(cursor), cursor);
    }
    static gePoint2 Nowhere()
    {
        gePoint2 p;
        p.SetInvalid();
        return p;
    }
    // Writes the contours in layer order, so one comparison covers geometry, count and order. The
    // cast is unchecked: call it only while the layer holds nothing but contours, not groups or
    // texts.
    std::string Text() const
    {
        std::vector<const vdContour*> all;
        for (POSITION pos = layer->GetObjects().GetHeadPosition(); pos;)
            all.push_back(static_cast<vcCadContour*>(vcCadObjectList::GetNext(pos))->GetContour());
        return vdContourFixture::Write(all);
    }
    int UndoCount() { return doc.Undo().GetUndoCount(); }
    // The fixture text as the writer gives it back.
    static std::string Canon(const std::string& text) { return vdContourFixture::Write(vdContourFixture::Read(text)); }
};

// The test framework builds a new one for each test, so no document, frame or undo list is carried
// from test to test.
struct NodeTool : ::testing::Test, NodeSession
{
};

TEST_F(NodeTool, ActivationShowsTheHandlesOfOneObjectAndClearsSeveral)
{
    Load(kOpenLines);
    ASSERT_TRUE(tool->GetHandles());
    EXPECT_EQ(tool->GetHandles()->GetCount(), 4);
    EXPECT_EQ(view.GetSelectionColour(), vcCadView::kSelectionOwnColour);
    doc.GetToolManager()->SetCurrentTool(QStringLiteral("vcSelectTool"), &view);
    // Leaving the node tool must give the view back its normal selection colour, here full red and
    // blue without green.
    EXPECT_EQ(view.GetSelectionColour(), COLORREF(0xFF00FF));

    // A second session with both contours selected shows the other branch of the activation,
    // untouched by the handles of the first.
    NodeSession two;
    two.Load("contour open\n p 0 0 0\n l 1 0 0\nend\ncontour open\n p 5 5 0\n l 6 5 0\nend\n", 2);
    EXPECT_TRUE(two.doc.GetSelection()->IsEmpty());
    EXPECT_FALSE(two.tool->GetHandles());
}

TEST_F(NodeTool, DraggingAnUnselectedNodeMovesItAndLeavesNothingSelected)
{
    Load(kOpenLines);
    // Taken before the drag, because only a growing counter shows that the selection reported the
    // change.
    const int changes = doc.GetSelection()->GetChangeCounter();
    Drag(At(1), 2, 1);
    EXPECT_EQ(Text(), Canon("contour open\n  p 0 0 0\n  l 12 1 0\n  l 10 10 0\n  l 0 10 0\nend\n"));
    // The selection tells its monitors (the status bar's size) that it changed, and has its new box.
    EXPECT_GT(doc.GetSelection()->GetChangeCounter(), changes);
    // The contour reached x = 10 before. The 12 proves that the box was computed again from the
    // moved node.
    EXPECT_DOUBLE_EQ(doc.GetSelection()->GetBoundingBox().MaxX(), 12.0);
    ASSERT_EQ(UndoCount(), 1);
    EXPECT_EQ(doc.Undo().UndoStates().front()->GetTextId(), 299);
    EXPECT_EQ(tool->GetHandles()->CountSelected(), 0);
    EXPECT_FALSE(tool->IsXorPictureUp());
    // An already selected node keeps the selection after its drag.
    Click(At(2));
    ASSERT_TRUE(H(2)->IsSelected());
    Drag(At(2), 0, -2);
    EXPECT_TRUE(H(2)->IsSelected());
    EXPECT_EQ(Text(), Canon("contour open\n  p 0 0 0\n  l 12 1 0\n  l 10 8 0\n  l 0 10 0\nend\n"));
    // Undo right after a drag restores the object and its handles.
    EXPECT_EQ(UndoCount(), 2);
    // Undo may replace the object, so the handles must refer to the one that is selected now. The
    // next checks compare the two and read the node at its old height again.
    EXPECT_TRUE(doc.UndoStep(true));
    EXPECT_EQ(Text(), Canon("contour open\n  p 0 0 0\n  l 12 1 0\n  l 10 10 0\n  l 0 10 0\nend\n"));
    ASSERT_TRUE(tool->GetHandles());
    EXPECT_EQ(tool->GetHandles()->GetObject(), doc.GetSelection()->GetHead());
    EXPECT_DOUBLE_EQ(At(2).y, 10.0);
}

TEST_F(NodeTool, AltKeepsOneAxisAndAShortDragChangesNothing)
{
    Load(kOpenLines);
    // The pull is 3 across and 1 up. Alt keeps the larger part and drops the other, so the node
    // goes to (13,0) and not to (13,1).
    Drag(At(1), 3, 1, kMkAlt);
    EXPECT_EQ(Text(), Canon("contour open\n  p 0 0 0\n  l 13 0 0\n  l 10 10 0\n  l 0 10 0\nend\n"));
    const std::string before = Text();
    const int states = UndoCount();
    // The length is the root of 0.09 + 0.04, about 0.36, so it counts as a click with an unsteady
    // hand: no move and no undo step.
    Drag(At(1), 0.3, 0.2); // within the pick distance of 0.4
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(UndoCount(), states);
    EXPECT_DOUBLE_EQ(At(1).x, 13.0);
}

TEST_F(NodeTool, TheDragShowsAWorkingCopyAndTheObjectChangesOnlyAtTheRelease)
{
    Load(kOpenLines);
    const gePoint2 from = At(1);
    tool->OnLButtonDown(&view, kMkLButton, Pixel(from), from);
    tool->OnMouseMove(&view, kMkLButton, Pixel(gePoint2(15, 5)), gePoint2(15, 5));
    EXPECT_TRUE(tool->IsXorPictureUp());
    EXPECT_EQ(Text(), vdContourFixture::Write(vdContourFixture::Read(kOpenLines)));
    // The list edits a copy of the contour during the drag. Span 1 starts at node 1, so its start
    // point follows the mouse in the copy while the object keeps the old one.
    auto* list = static_cast<vcContourHandleList*>(tool->GetHandles());
    EXPECT_DOUBLE_EQ(list->GetWorkingCopy()->GetSpan(1)->StartPoint2D().x, 15.0);
    tool->OnLButtonUp(&view, 0, Pixel(gePoint2(15, 5)), gePoint2(15, 5));
    EXPECT_DOUBLE_EQ(static_cast<vcCadContour*>(layer->GetObjects().GetHead())->GetContour()->GetSpan(1)->StartPoint2D().x,
                     15.0);
}

// A repaint of part of the view while a drag shows its XOR picture draws the picture again only inside the
// repainted rectangle: every pixel outside it stays as it was.
TEST_F(NodeTool, APartialRepaintDuringADragTouchesOnlyItsRectangle)
{
    Load("contour closed\n p 0 0 0\n b 1 -1 3 -1 4 0 0\n a 4 4 0 0.5\n l 0 4 0\n l 0 0 0\nend\n");
    view.SetClientSize(120, 100);
    view.ZoomToBox(geBox2(gePoint2(-1, -2), gePoint2(5, 5)), 0.0);
    const gePoint2 from = At(0);
    tool->OnLButtonDown(&view, kMkLButton, Pixel(from), from);
    tool->OnMouseMove(&view, kMkLButton, Pixel(gePoint2(2, 2)), gePoint2(2, 2));
    ASSERT_TRUE(tool->IsXorPictureUp());
    view.Paint();
    // A deep copy of the finished picture, the reference for every pixel compared below.
    const QImage whole = view.Frame().copy();
    // A block, a strip over the full width and a column three pixels wide, so that lines of the
    // picture are cut at both horizontal and vertical clip edges.
    for (const QRect& clip : {QRect(10, 10, 40, 30), QRect(0, 50, 120, 7), QRect(60, 0, 3, 100)}) {
        // Each pass starts from the untouched picture, otherwise a stray pixel of one rectangle
        // would be counted again for the next.
        view.Frame() = whole.copy();
        view.PaintRect(clip);
        int outside = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                outside += !clip.contains(x, y) && view.Frame().pixel(x, y) != whole.pixel(x, y);
        EXPECT_EQ(outside, 0) << clip.x() << ", " << clip.y();
    }
    tool->OnLButtonUp(&view, 0, Pixel(gePoint2(2, 2)), gePoint2(2, 2));
}

TEST_F(NodeTool, MarqueeNudgeAndAlignment)
{
    Load(kOpenLines);
    // A marquee round (10,0) and (10,10).
    tool->OnLButtonDown(&view, kMkLButton, Pixel(gePoint2(8, -2)), gePoint2(8, -2));
    // The press at (8,-2) hit no handle, so this move opens a selection box instead of dragging a
    // node.
    tool->OnMouseMove(&view, kMkLButton, Pixel(gePoint2(12, 12)), gePoint2(12, 12));
    tool->OnLButtonUp(&view, 0, Pixel(gePoint2(12, 12)), gePoint2(12, 12));
    EXPECT_TRUE(H(1)->IsSelected() && H(2)->IsSelected());
    EXPECT_EQ(tool->GetCurrentHandle(), 1);
    // The shift is in world units and moves both selected nodes in one undo step: x goes from 10
    // to 10.5. Undo states are listed newest first, so front() is the step just made.
    ASSERT_TRUE(tool->NudgeSelected(&view, geVector2(0.5, 0)));
    EXPECT_EQ(doc.Undo().UndoStates().front()->GetTextId(), 300);
    EXPECT_EQ(Text(), Canon("contour open\n  p 0 0 0\n  l 10.5 0 0\n  l 10.5 10 0\n  l 0 10 0\nend\n"));
    // Shift-click adds (0,10); X aligns every selected handle on the current one's x.
    Click(At(3), kMkShift);
    // The current handle is still node 1 at x = 10.5, so (0,10) moves to (10.5,10) and lands on
    // node 2.
    Key('X', Nowhere());
    EXPECT_EQ(doc.Undo().UndoStates().front()->GetTextId(), 424);
    // (10.5,10) twice: a span of no length, which the fixture reader would join away.
    EXPECT_EQ(Text(), "contour open tol=0.001 tag=-1\n  p 0 0 0\n  l 10.5 0 0\n  l 10.5 10 0\n  l 10.5 10 0\nend\n");
}

TEST_F(NodeTool, XWithOneSelectedHandleChangesNothing)
{
    Load(kOpenLines);
    Click(At(1));
    const int states = UndoCount();
    Key('X', Nowhere());
    EXPECT_EQ(UndoCount(), states);
}

TEST_F(NodeTool, LWithTwoSelectedNodesMergesAndWithOneActsOnTheSpanUnderTheCursor)
{
    Load("contour open\n p 0 0 0\n l 10 0 0\n l 10 10 0\n l 20 10 0\n l 20 20 0\nend\n");
    Click(At(1));
    Click(At(2), kMkShift);
    // With two nodes selected the cursor does not matter. Both (10,0) and (10,10) disappear and
    // one line joins (0,0) to (20,10), which takes the handles from five to three.
    Key('L', Nowhere());
    EXPECT_EQ(Text(), Canon("contour open\n  p 0 0 0\n  l 20 10 0\n  l 20 20 0\nend\n"));
    EXPECT_EQ(doc.Undo().UndoStates().front()->GetTextId(), 291);
    EXPECT_EQ(tool->GetHandles()->GetCount(), 3) << "rebuilt";
    // One selected: B over a span converts that span.
    Click(At(1));
    // With one node selected the key looks at the cursor instead: (20,15) lies on span 1, which
    // runs from (20,10) to (20,20).
    Key('B', gePoint2(20, 15));
    EXPECT_EQ(doc.Undo().UndoStates().front()->GetTextId(), 296);
    EXPECT_TRUE(static_cast<vcCadContour*>(layer->GetObjects().GetHead())->GetContour()->GetSpan(1)->IsBezierType());
    // Undo after a key restores the object and rebuilds the handles.
    doc.UndoStep(true);
    EXPECT_EQ(Text(), Canon("contour open\n  p 0 0 0\n  l 20 10 0\n  l 20 20 0\nend\n"));
    EXPECT_EQ(tool->GetHandles()->GetCount(), 3);
}

TEST_F(NodeTool, EscapeAndTheRightButtonWithNothingSelectedReturnToTheSelectionTool)
{
    Load(kOpenLines);
    // Escape works in two stages. The first press only drops the selection and its handles and
    // posts no command; the second, with nothing selected, posts the change of tool.
    Key(kVkEscape, Nowhere());
    EXPECT_TRUE(doc.GetSelection()->IsEmpty());
    EXPECT_FALSE(tool->GetHandles());
    EXPECT_TRUE(doc.Posted().empty());
    Key(kVkEscape, Nowhere());
    EXPECT_EQ(doc.Posted(), std::vector<int>{33049});
}

TEST_F(NodeTool, NodeMenuCutAndUndoLeaveOneContour)
{
    Load(kOpenLines);
    // Replaces the popup menu by a function that answers at once with a command, so that the test
    // needs no window. It must be reset after the call, as the runner is shared by the tests.
    vcSelectTool::MenuRunner() = [](const vcContextMenu& menu, QPoint) {
        EXPECT_EQ(menu.resource, 317);
        return 33053;
    };
    tool->OnRButtonDown(&view, kMkRButton, Pixel(At(2)), At(2));
    vcSelectTool::MenuRunner() = nullptr;
    // Cutting at an inner node turns one open contour into two objects. Adding one and changing
    // the other must still be a single undo step.
    EXPECT_EQ(layer->GetObjects().GetCount(), 2);
    ASSERT_EQ(UndoCount(), 1) << "one batch";
    doc.UndoStep(true);
    EXPECT_EQ(layer->GetObjects().GetCount(), 1);
    EXPECT_EQ(Text(), vdContourFixture::Write(vdContourFixture::Read(kOpenLines)));
    ASSERT_TRUE(tool->GetHandles());
    EXPECT_EQ(tool->GetHandles()->GetCount(), 4);
}

TEST_F(NodeTool, AControlPointDragSnapsWithItsNodeAsReference)
{
    // The Bezier's second control point (10,5) snaps vertically under its node (10,10) when near it.
    Load("contour open\n p 0 0 0\n b 3 0 10 5 10 10 0\nend\n");
    // Guides are absent, and the grid, object points, angles and length rounding are switched off
    // below. Only the horizontal and vertical constraints remain to explain the result.
    tool->SetSnapping(true);
    vcSnapManager& snaps = vcSnapManager::Instance();
    snaps.ResetDefaults();
    snaps.SetDocument(&doc);
    vcSnapGrid::SetSnapOn(false);
    snaps.snapGeometry = false;
    snaps.angular = false;
    snaps.roundLengths = false;
    Click(At(2));
    ASSERT_EQ(tool->GetHandles()->CountSelected(), 1);
    // The pull ends at (10.2,6). That is 0.2 beside the vertical through the node, within the pick
    // distance of 0.4, so x goes back to 10 while y stays 6.
    Drag(At(2), 0.2, 1);
    EXPECT_DOUBLE_EQ(At(2).x, 10.0);
    EXPECT_DOUBLE_EQ(At(2).y, 6.0);
    snaps.ResetDefaults();
    snaps.SetDocument(nullptr);
}

TEST_F(NodeTool, TextsAndGroupsAreOfferedConversionAndThenDeselected)
{
    // Nothing is selected at first, so each click below decides alone what the tool does with the
    // object it hits.
    Load(kOpenLines, 0);
    auto* group = new vcCadObjectGroup;
    group->AddObject(new vcCadContour(vdContourFixture::Read("contour open\n p 30 30 0\n l 40 30 0\nend\n")[0].release()));
    layer->AddObject(group, true);
    utRecordingMessageSink sink;
    utSetMessageSink(&sink);
    // The answer is queued before the click, because the tool asks its question inside the mouse
    // handling. The sink is a local object and is unhooked again right after.
    sink.answers = {IDYES};
    Click(gePoint2(35, 30));
    utSetMessageSink(nullptr);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].flags, 132u);
    EXPECT_TRUE(sink.messages[0].text.contains(QStringLiteral("objectos agrupados")));
    EXPECT_EQ(doc.UngroupCalls(), std::vector<bool>{true});
    EXPECT_TRUE(doc.GetSelection()->IsEmpty());
    EXPECT_EQ(doc.TextConversions(), 0);

    // A text block asks whether to become curves: No leaves it, Yes converts; either way nothing stays selected.
    txtLogFont face;
    face.lfFaceName = QStringLiteral("DejaVu Sans");
    txtTtfFont font(face);
    // The text test needs this font on the machine. Without it there is no outline to click on.
    ASSERT_FALSE(font.IsInvalid());
    font.SetHeight(10.0);
    auto* text = new txtBlock(QStringLiteral("H"), &font, 20.0, -30.0, geVector2(1.0, 0.0), false);
    layer->AddObject(text, true);
    vdContourGroup outline(true);
    bool flag = false;
    // The outline is asked for only to find a point that certainly lies on the text, whatever the
    // shape of the letter in the installed font.
    ASSERT_TRUE(text->AddContourCopy(&outline, 0.001, &flag));
    const gePoint2 onText = outline.GetHead()->GetFirstSpan()->StartPoint2D();
    // No comes first, because the text must still be there for the second question. The conversion
    // counter therefore reads 0 and then 1.
    for (int answer : {IDNO, IDYES}) {
        sink.messages.clear();
        sink.answers = {answer};
        utSetMessageSink(&sink);
        Click(onText);
        utSetMessageSink(nullptr);
        ASSERT_EQ(sink.messages.size(), 1u) << answer;
        EXPECT_EQ(sink.messages[0].flags, 132u);
        EXPECT_TRUE(sink.messages[0].text.contains(QStringLiteral("Impossivel editar os nós do texto")));
        EXPECT_EQ(doc.TextConversions(), answer == IDYES ? 1 : 0);
        EXPECT_TRUE(doc.GetSelection()->IsEmpty());
        EXPECT_FALSE(tool->GetHandles());
    }
    // A contour clicked gets its handles.
    Click(gePoint2(5, 0));
    ASSERT_TRUE(tool->GetHandles());
    EXPECT_EQ(tool->GetHandles()->GetCount(), 4);
}

} // namespace
