// The handles of contour objects and the node and span operations, against hand-worked handle lists and
// results.

#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/umVectorModifyState.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcContextMenu.h"
#include "drawing/vcContourHandle.h"
#include "drawing/vcHandleEditHost.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "tests/drawing/vcRecordingView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The default tolerance for exact geometry; checks on refitted arcs pass a wider 1e-6 because they
// go through a computed circle.
constexpr double kEps = 1e-9;

// A host that records what the handles ask of the tool.
struct RecordingHost : vcHandleEditHost
{
    // Borrowed from the Edit that contains this host, and null until its constructor sets it.
    vcCadLayerManager* layers = nullptr;
    std::vector<std::pair<std::string, int>> states; // kind, text
    // Owns the recorded states, so they stay alive as long as the host does.
    std::vector<std::unique_ptr<umUndoRedoState>> kept;
    std::vector<int> posted;
    // The command id that RunMenu returns, which stands in for the user's choice.
    int menuAnswer = 0;
    vcContextMenu lastMenu;
    QPoint lastMenuPixel;
    bool canClose = false;
    std::vector<int> closes;
    // False acts as a cancelled dialog; the coordinates below count only when it is true.
    bool dialogConfirms = false;
    double dialogX = 0.0, dialogY = 0.0;

    bool RecordUndo(umUndoRedoState* state) override
    {
        // A state that matches none of the casts stays "other", so an unexpected kind shows up in
        // the comparison instead of being dropped.
        std::string kind = "other";
        if (auto* b = fwDynamicCast<umBatchUndoRedoState>(state))
            kind = b->IsStart() ? "batch-start" : "batch-end";
        else if (fwDynamicCast<umVectorCreateState>(state))
            kind = "create";
        else if (fwDynamicCast<umVectorModifyState>(state))
            kind = "modify";
        states.emplace_back(kind, state->GetTextId());
        // From here on the host owns the state; its kind and text id have already been noted.
        kept.emplace_back(state);
        return true;
    }
    vcCadLayerManager* Layers() override { return layers; }
    int RunMenu(const vcContextMenu& menu, const QPoint& pixel) override
    {
        // The menu is copied because the caller's object may be gone by the time a test looks at
        // it.
        lastMenu = menu;
        lastMenuPixel = pixel;
        return menuAnswer;
    }
    bool CanCloseSelection() override { return canClose; }
    bool CloseSelection(int mode) override
    {
        closes.push_back(mode);
        return true;
    }
    void PostCommand(int command) override { posted.push_back(command); }
    bool EditNodePosition(double& x, double& y) override
    {
        // On a cancel x and y keep the caller's values.
        if (!dialogConfirms)
            return false;
        x = dialogX;
        y = dialogY;
        return true;
    }
    void InvalidateWorldBox(const geBox2&, int) override {}
};

// One contour object of a fixture text with its handles.
struct Edit
{
    // Members are destroyed in reverse order: first the host with its undo states, then the
    // handles, and last the layers with the objects that the others refer to.
    vcCadLayerManager layers;
    // Refers to the object placed in the active layer; Edit does not delete it itself.
    vcCadContour* obj = nullptr;
    std::unique_ptr<vcContourHandleList> list;
    RecordingHost host;

    explicit Edit(const char* fixture)
    {
        // The active layer must exist before the object is added to it below.
        layers.EnsureActiveLayer();
        auto contours = vdContourFixture::Read(fixture);
        // Only the first contour of the fixture is used, and release() hands it to the object.
        // at(0) throws if the text gave none.
        obj = new vcCadContour(contours.at(0).release());
        layers.GetActiveLayer()->AddObject(obj, true);
        // The cast is unchecked, and CreateHandleList gives null for an object without a contour,
        // so each fixture must hold one.
        list.reset(static_cast<vcContourHandleList*>(obj->CreateHandleList()));
        host.layers = &layers;
    }
    // The index counts handles and not spans: arc middles and control points take places too, so
    // the second node of the lens is H(3).
    vcContourHandle* H(int i) const { return list->GetContourHandle(i); }
    // Writes all objects of the active layer in their order, so pieces made by cutting or
    // splitting appear as further contours. Each object there must be a contour, since the cast is
    // unchecked.
    std::string Text()
    {
        std::vector<const vdContour*> all;
        // GetNext returns the object at pos and moves pos on; a null position ends the loop.
        for (POSITION pos = layers.GetActiveLayer()->GetObjects().GetHeadPosition(); pos;)
            all.push_back(static_cast<vcCadContour*>(vcCadObjectList::GetNext(pos))->GetContour());
        return vdContourFixture::Write(all);
    }
    int ObjectCount() { return int(layers.GetActiveLayer()->GetObjects().GetCount()); }
    // Needed after an edit that leaves the list incomplete. Handle pointers taken earlier belong
    // to the old list, so tests fetch them again through H.
    void Rebuild() { list.reset(static_cast<vcContourHandleList*>(obj->CreateHandleList())); }
};

// The fixture text as the writer gives it back (tolerance and tag spelt out).
std::string Canon(const std::string& text)
{
    // Expected texts go through the same reader and writer as the results, so spacing and left-out
    // defaults cannot make two equal contours differ.
    return vdContourFixture::Write(vdContourFixture::Read(text));
}

// Tests each axis on its own and strictly, so a difference of exactly eps does not pass.
bool Near(const gePoint2& p, double x, double y, double eps = kEps)
{
    return std::abs(p.x - x) < eps && std::abs(p.y - y) < eps;
}

// The handles as "type:x,y:span" words, with "s" after smooth ones.
std::string Describe(const vcContourHandleList& list)
{
    std::string out;
    for (int i = 0; i < list.GetCount(); ++i) {
        const vcContourHandle* h = list.GetContourHandle(i);
        char buf[96];
        // %g prints six significant digits, enough for the round coordinates of the fixtures while
        // hiding tiny rounding differences.
        std::snprintf(buf, sizeof buf, "%s%d:%g,%g:%d%s", i ? " " : "", h->GetType(), h->GetPosition().x,
                      h->GetPosition().y, h->GetSpanIndex(), h->IsSmooth() ? "s" : "");
        out += buf;
    }
    return out;
}

const char* kOpenLines = "contour open\n p 0 0 0\n l 10 0 0\n l 10 10 0\n l 0 10 0\nend\n";
// Two lines are given and the contour is closed, so the reader supplies the third line from (0,10)
// back to the start; there are three spans and three nodes.
const char* kClosedLines = "contour closed\n p 0 0 0\n l 10 0 0\n l 0 10 0\nend\n";
// Two Beziers round a lens, smooth at both nodes.
const char* kLens = "contour closed\n p 0 0 0\n b 0 5 10 5 10 0 0\n b 10 -5 0 -5 0 0 0\nend\n";
// The last number of an arc is its bulge, the tangent of a quarter of its angle. Bulge 1 means
// tan(45°), so a half circle.
const char* kHalfCircle = "contour open\n p 0 0 0\n a 10 0 0 1\nend\n";
const char* kTwoLines = "contour open\n p 0 0 0\n l 10 0 0\n l 10 10 0\nend\n";

TEST(ContourHandles, ListsOfLinesArcsAndBeziers)
{
    struct Case
    {
        const char* name;
        const char* fixture;
        const char* handles;
    };
    // In these words type 0 is the first node, 1 a further node, 2 the end of an open contour, 3
    // the middle of an arc, and 4 and 5 the two control points of a Bezier. A node carries the
    // index of the span that starts there; an open end has no such span and repeats the index of
    // the last one.
    const Case cases[] = {
        {"open lines: a node per span and the end", kOpenLines, "0:0,0:0 1:10,0:1 1:10,10:2 2:0,10:2"},
        {"closed lines: no end node", kClosedLines, "0:0,0:0 1:10,0:1 1:0,10:2"},
        // Anticlockwise from (0,0) to (10,0) about (5,0) passes below the chord.
        {"half circle: its middle", kHalfCircle, "0:0,0:0 3:5,-5:0 2:10,0:0"},
        {"lens: control points beside their nodes, all smooth", kLens,
         "0:0,0:0s 4:0,5:0s 5:10,5:0s 1:10,0:1s 4:10,-5:1s 5:0,-5:1s"},
        {"a corner between Beziers is not smooth",
         "contour open\n p 0 0 0\n b 0 5 5 10 10 10 0\n b 10 5 15 0 20 0 0\nend\n",
         "0:0,0:0 4:0,5:0 5:5,10:0 1:10,10:1 4:10,5:1 5:15,0:1 2:20,0:1"},
    };
    for (const Case& c : cases) {
        Edit e(c.fixture);
        EXPECT_EQ(Describe(*e.list), c.handles) << c.name;
        EXPECT_FALSE(e.list->IsIncomplete()) << c.name;
    }
}

TEST(ContourHandles, SmoothThresholdLiesAtAboutOnePointOneFiveDegrees)
{
    // The second Bezier leaves the node at an angle a below the first one's arrival direction (+x).
    for (const auto& [degrees, smooth] : {std::pair{1.1, true}, std::pair{1.2, false}}) {
        // The two angles bracket the limit: 1.1 degrees must still count as smooth and 1.2 must
        // not.
        const double a = degrees * M_PI / 180.0;
        char text[200];
        // The first curve arrives from (7,0) along +x, and the next control point lies 3 units
        // from (10,0), turned down by a. Seventeen digits carry the doubles through the text
        // unchanged, which matters this close to the limit.
        std::snprintf(text, sizeof text, "contour open\n p 0 0 0\n b 3 0 7 0 10 0 0\n b %.17g %.17g 17 -3 20 -3 0\nend\n",
                      10 + 3 * std::cos(a), -3 * std::sin(a));
        Edit e(text);
        // Handle 3 is the node at (10,0), after the start and the first curve's two control
        // points.
        EXPECT_EQ(e.list->IsSmoothNode(e.H(3)), smooth) << degrees;
    }
}

TEST(ContourHandles, DrawingShowsTheStartGreenAndJoinsControlPointsToTheirNodes)
{
    Edit e(kLens);
    vcRecordingView view;
    e.list->Draw(&view, false);
    const QStringList& calls = view.calls;
    // The first control point joins the node before it, the last one the first handle.
    EXPECT_TRUE(calls.contains(QStringLiteral("polyline plain 0,5 0,0")));
    // The lens is closed, so the last control point (0,-5) belongs to the start node, which has no
    // second handle at the end.
    EXPECT_TRUE(calls.contains(QStringLiteral("polyline plain 0,-5 0,0")));
    EXPECT_TRUE(calls.contains(QStringLiteral("handle 10,0 3 DC0000 plain fill DC0000"))) << "a smooth node";
    // The start comes last in the log, so its green box lies on top of whatever was drawn before
    // it.
    EXPECT_EQ(calls.last(), QStringLiteral("handle 0,0 3 00DC00 plain fill 00DC00"));
    // The view keeps adding to its log, so it is emptied to look at the XOR drawing alone.
    view.calls.clear();
    e.H(1)->SetSelected(true, e.list.get(), false);
    e.list->Draw(&view, true);
    EXPECT_TRUE(view.calls.contains(QStringLiteral("handle 0,5 3 787814 xor nofill 000000")));
    EXPECT_FALSE(view.calls.last().contains(QStringLiteral("00DC00"))) << "no start box in XOR";
}

TEST(ContourHandles, SelectingANodeTakesTheControlPointsThatTouchIt)
{
    Edit e(kLens);
    // The last argument asks for the neighbours too: handle 3 at (10,0) takes (10,5) before it and
    // (10,-5) after it.
    e.H(3)->SetSelected(true, e.list.get(), true);
    EXPECT_TRUE(e.H(2)->IsSelected() && e.H(4)->IsSelected());
    EXPECT_FALSE(e.H(1)->IsSelected() || e.H(5)->IsSelected());
    // The start node of the closed lens wraps round to the last control point.
    e.list->DeselectAll();
    e.H(0)->SetSelected(true, e.list.get(), true);
    EXPECT_TRUE(e.H(5)->IsSelected() && e.H(1)->IsSelected());
    // Without neighbours only the node.
    e.list->DeselectAll();
    e.H(3)->SetSelected(true, e.list.get(), false);
    EXPECT_EQ(e.list->CountSelected(), 1);
}

TEST(ContourHandles, BoxSelectionFindNearestAndAlignment)
{
    Edit e(kOpenLines);
    // The box spans x from 5 to 11, which leaves out both nodes at x = 0; its last argument
    // chooses toggling.
    EXPECT_TRUE(e.list->SelectInBox(geBox2(gePoint2(5, -1), gePoint2(11, 11)), false));
    EXPECT_EQ(e.list->CountSelected(), 2); // (10,0) and (10,10)
    // Toggling deselects what was selected inside and selects the rest inside.
    EXPECT_TRUE(e.list->SelectInBox(geBox2(gePoint2(-1, 5), gePoint2(11, 11)), true));
    // The toggling box covers (10,10) and (0,10). The first was selected and goes off, the second
    // comes on, and (10,0) outside the box keeps its state.
    EXPECT_FALSE(e.H(2)->IsSelected());
    EXPECT_TRUE(e.H(1)->IsSelected() && e.H(3)->IsSelected());
    // Only strictly inside: (0,10) on the edge stays out.
    EXPECT_TRUE(e.list->SelectInBox(geBox2(gePoint2(0, 5), gePoint2(11, 11)), false));
    // Without toggling a box replaces the old selection, so handles 1 and 3 are dropped and just
    // (10,10) is left.
    EXPECT_EQ(e.list->CountSelected(), 1);
    // (9.8,0.1) is about 0.22 from the node and within the reach of 0.4; (9.5,0.1) is about 0.51
    // away and finds nothing.
    EXPECT_EQ(e.list->FindNearest(gePoint2(9.8, 0.1), 0.4), e.H(1));
    EXPECT_EQ(e.list->FindNearest(gePoint2(9.5, 0.1), 0.4), nullptr);
    // Alignment needs two selected handles.
    e.list->DeselectAll();
    e.H(1)->SetSelected(true, e.list.get(), false);
    // With a single handle selected the call must leave it at (10,0).
    e.list->AlignSelected(true, 3.0);
    EXPECT_TRUE(Near(e.H(1)->GetPosition(), 10, 0));
    e.H(3)->SetSelected(true, e.list.get(), false);
    e.list->AlignSelected(true, 3.0);
    // True aligns on x: both handles go to x = 3 and keep their own y, 0 and 10.
    EXPECT_TRUE(Near(e.H(1)->GetPosition(), 3, 0) && Near(e.H(3)->GetPosition(), 3, 10));
}

TEST(ContourHandles, WritingBackMovesEverySpanThatTheHandleTouches)
{
    struct Case
    {
        const char* name;
        const char* fixture;
        int handle;
        double dx, dy;
        const char* result;
    };
    const Case cases[] = {
        {"inner node: both spans", kOpenLines, 1, 1, 2,
         "contour open\n  p 0 0 0\n  l 11 2 0\n  l 10 10 0\n  l 0 10 0\nend\n"},
        {"open end", kOpenLines, 3, -1, 0, "contour open\n  p 0 0 0\n  l 10 0 0\n  l 10 10 0\n  l -1 10 0\nend\n"},
        {"closed start: the last span's end too", kClosedLines, 0, -1, -1,
         "contour closed\n  p -1 -1 0\n  l 10 0 0\n  l 0 10 0\n  l -1 -1 0\nend\n"},
        {"control point", kLens, 4, 0, 1,
         "contour closed\n  p 0 0 0\n  b 0 5 10 5 10 0 0\n  b 10 -4 0 -5 0 0 0\nend\n"},
        {"below the write-back threshold nothing moves", kOpenLines, 1, 5e-9, 0,
         "contour open\n  p 0 0 0\n  l 10 0 0\n  l 10 10 0\n  l 0 10 0\nend\n"},
    };
    for (const Case& c : cases) {
        Edit e(c.fixture);
        e.H(c.handle)->SetSelected(true, e.list.get(), false);
        // This moves just the handles; the contour stays as it was until ApplyHandleEdits writes
        // them back.
        e.list->MoveSelected(c.dx, c.dy);
        const int count = e.obj->GetModificationCount();
        // Set beforehand so that the check below can see the write-back clear it.
        e.obj->SetStateFlag40(true);
        EXPECT_TRUE(e.obj->ApplyHandleEdits(e.list.get())) << c.name;
        EXPECT_EQ(e.Text(), Canon(c.result)) << c.name;
        // The count rises by exactly one and the flag is cleared in each case, even in the one
        // where the move is too small to change the contour.
        EXPECT_EQ(e.obj->GetModificationCount(), count + 1) << c.name;
        EXPECT_FALSE(e.obj->GetStateFlag40()) << c.name;
    }
}

TEST(ContourHandles, ArcMiddleRefitsTheArcAndMovesToItsNewMiddle)
{
    Edit e(kHalfCircle);
    // (8,-4) lies on the same half circle about (5,0): the arc stays and the handle goes back to (5,-5).
    e.H(1)->SetSelected(true, e.list.get(), false);
    // From (5,-5) to (8,-4), which is (3,-4) from the centre, at distance 5.
    e.list->MoveSelected(3, 1);
    ASSERT_TRUE(e.obj->ApplyHandleEdits(e.list.get()));
    EXPECT_TRUE(Near(e.H(1)->GetPosition(), 5, -5, 1e-6));
    // The start position follows to the new middle as well, so the next move is measured from
    // (5,-5) and not from where the drag began.
    EXPECT_TRUE(Near(e.H(1)->GetStart(), 5, -5, 1e-6));
    // Through (5,-2.5): circle through (0,0), (10,0), (5,-2.5) has its centre at (5, 3.75).
    e.list->MoveSelected(0, 2.5);
    ASSERT_TRUE(e.obj->ApplyHandleEdits(e.list.get()));
    EXPECT_TRUE(Near(e.H(1)->GetPosition(), 5, -2.5, 1e-6));
    EXPECT_TRUE(Near(e.obj->GetContour()->GetFirstSpan()->GetControlPointPosition(0), 5, -2.5, 1e-6));
    // Moved together with a node, the middle handle writes nothing: the arc keeps its bulge.
    const double bulge = fwDynamicCast<vdArcSpan>(e.obj->GetContour()->GetFirstSpan())->Bulge();
    // Handle 1 is still selected, so the middle and the start node now move together.
    e.H(0)->SetSelected(true, e.list.get(), false);
    e.list->MoveSelected(0, 1);
    ASSERT_TRUE(e.obj->ApplyHandleEdits(e.list.get()));
    const auto* arc = fwDynamicCast<vdArcSpan>(e.obj->GetContour()->GetFirstSpan());
    EXPECT_TRUE(Near(arc->StartPoint2D(), 0, 1));
    EXPECT_DOUBLE_EQ(arc->Bulge(), bulge);
    // The middle handle is placed from the moved arc and does not stay where the drag put it.
    EXPECT_TRUE(Near(e.H(1)->GetPosition(), arc->GetControlPointPosition(0).x, arc->GetControlPointPosition(0).y));
}

TEST(ContourHandles, AHandleOfAnUnknownTypeStopsTheWriteBack)
{
    Edit e(kOpenLines);
    // Type 7 is none of the types 0 to 5 that the lists above contain. The handle borrows valid
    // span positions from handle 0, so its type is the one thing wrong with it.
    auto* odd = new vcContourHandle(gePoint2(5, 5), 0, 7, e.H(0)->GetSpanPosition(), e.H(0)->GetCopyPosition());
    e.list->AddHandle(odd);
    odd->SetSelected(true, e.list.get(), false);
    // An unmoved handle might have nothing to write, so it is moved to make the write-back reach
    // it.
    e.list->MoveSelected(1, 1);
    const std::string before = e.Text();
    EXPECT_FALSE(e.list->ApplyHandles(false));
    EXPECT_FALSE(e.obj->ApplyHandleEdits(e.list.get()));
    // Both calls fail and the contour text is the same as before.
    EXPECT_EQ(e.Text(), before);
}

TEST(ContourHandles, DraggingOneControlPointOfASmoothNodeSwingsTheOtherOne)
{
    Edit e(kLens);
    e.H(2)->SetSelected(true, e.list.get(), false); // (10,5), before the node (10,0)
    e.list->MoveSelected(2, 0);
    // On the line from (12,5) through (10,0), 5 beyond the node.
    const double k = 5.0 / std::sqrt(29.0);
    EXPECT_TRUE(Near(e.H(4)->GetPosition(), 10 - 2 * k, -5 * k));
    // Together with another selected handle the opposite one stays.
    e.list->RestoreStart();
    e.H(0)->SetSelected(true, e.list.get(), false);
    e.list->MoveSelected(2, 0);
    EXPECT_TRUE(Near(e.H(4)->GetPosition(), 10, -5));
    // A node that is not smooth takes the flag off both control points.
    Edit corner("contour open\n p 0 0 0\n b 0 5 5 10 10 10 0\n b 10 5 15 0 20 0 0\nend\n");
    // The flags are set by hand on a right-angled corner, so they contradict the geometry, and the
    // drag must notice this.
    corner.H(2)->SetSmooth(true);
    corner.H(4)->SetSmooth(true);
    corner.H(2)->SetSelected(true, corner.list.get(), false);
    corner.list->MoveSelected(1, 1);
    EXPECT_FALSE(corner.H(2)->IsSmooth() || corner.H(4)->IsSmooth());
    // The other control point stays at (10,5): it swings only at a node that really is smooth.
    EXPECT_TRUE(Near(corner.H(4)->GetPosition(), 10, 5));
}

TEST(ContourHandles, SmoothingANodeBetweenTwoLinesTurnsThemIntoBeziersFirst)
{
    Edit e(kTwoLines);
    // Handle 1 is the node at (10,0) between the lines. A line has no control points to align, so
    // both spans have to be converted before the node can be smoothed.
    vcContourHandle::ToggleSmooth(e.H(1), &e.host, e.list.get(), nullptr, /*ctrl=*/false);
    // The lines got control points at 0.3 and 0.7, then both were set along (1,1)/sqrt(2) at distance 3.
    const double d = 3.0 / std::sqrt(2.0);
    const auto* first = fwDynamicCast<vdBezierSpan>(e.obj->GetContour()->GetSpan(0));
    const auto* second = fwDynamicCast<vdBezierSpan>(e.obj->GetContour()->GetSpan(1));
    ASSERT_TRUE(first && second);
    // Only the control points next to the node are turned; the outer ones stay at 0.3 of the first
    // line and 0.7 of the second.
    EXPECT_TRUE(Near(first->ControlPoint1(), 3, 0));
    // The tangents (1,0) and (0,1) add up to the direction (1,1). Each inner control point keeps
    // its distance of 3 and lies on this direction, one on either side of the node, at d = 2.12 on
    // each axis.
    EXPECT_TRUE(Near(first->ControlPoint2(), 10 - d, -d));
    EXPECT_TRUE(Near(second->ControlPoint1(), 10 + d, d));
    EXPECT_TRUE(Near(second->ControlPoint2(), 10, 7));
    // The conversion recorded its own state; the handles were rebuilt and the node is smooth.
    ASSERT_EQ(e.host.states.size(), 1u);
    EXPECT_EQ(e.host.states[0], std::make_pair(std::string("modify"), 290));
    // Start, two control points, node, two control points and end make seven, so the node that was
    // handle 1 is now handle 3.
    ASSERT_EQ(e.list->GetCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(e.H(i)->IsSmooth(), i >= 2 && i <= 4) << i;
    // Toggled again: only the flags go.
    vcContourHandle::ToggleSmooth(e.H(3), &e.host, e.list.get(), nullptr, false);
    EXPECT_FALSE(e.H(3)->IsSmooth() || e.H(2)->IsSmooth() || e.H(4)->IsSmooth());
}

TEST(ContourHandles, SmoothingWithCtrlKeepsTheLinesDirection)
{
    Edit e("contour open\n p 0 0 0\n l 10 0 0\n b 12 4 10 7 10 10 0\nend\n");
    vcContourHandle::ToggleSmooth(e.H(1), &e.host, e.list.get(), nullptr, /*ctrl=*/true);
    // The line stays a line, so there is no conversion and no undo state from this call.
    EXPECT_TRUE(e.host.states.empty());
    EXPECT_TRUE(e.obj->GetContour()->GetSpan(0)->IsLineType());
    const auto* curve = fwDynamicCast<vdBezierSpan>(e.obj->GetContour()->GetSpan(1));
    // The control point (12,4) is sqrt(4 + 16) from the node. It keeps that distance but moves
    // onto the extension of the line, straight along +x.
    EXPECT_TRUE(Near(curve->ControlPoint1(), 10 + std::sqrt(20.0), 0));
    // An open end has no neighbours: nothing.
    const std::string before = e.Text();
    vcContourHandle::ToggleSmooth(e.H(0), &e.host, e.list.get(), nullptr, false);
    EXPECT_EQ(e.Text(), before);
}

TEST(ContourHandles, DeletingNodes)
{
    struct Case
    {
        const char* name;
        const char* fixture;
        int handle;
        bool acts;
        const char* result;
    };
    const Case cases[] = {
        {"first node of one span: nothing", "contour open\n p 0 0 0\n l 10 0 0\nend\n", 0, false,
         "contour open\n  p 0 0 0\n  l 10 0 0\nend\n"},
        {"first node of two spans: the first span", kTwoLines, 0, true, "contour open\n  p 10 0 0\n  l 10 10 0\nend\n"},
        {"last node: the last span", kTwoLines, 2, true, "contour open\n  p 0 0 0\n  l 10 0 0\nend\n"},
        {"inner node: its spans joined", kOpenLines, 1, true, "contour open\n  p 0 0 0\n  l 10 10 0\n  l 0 10 0\nend\n"},
        {"closed start: the last and first span joined", kClosedLines, 0, true,
         "contour closed\n  p 10 0 0\n  l 0 10 0\n  l 10 0 0\nend\n"},
    };
    for (const Case& c : cases) {
        Edit e(c.fixture);
        // The question comes before the deletion because deleting changes the contour; both must
        // give the same answer.
        EXPECT_EQ(e.list->CanDeleteNode(e.H(c.handle)), c.acts) << c.name;
        EXPECT_EQ(e.list->DeleteNode(e.H(c.handle)), c.acts) << c.name;
        EXPECT_EQ(e.Text(), Canon(c.result)) << c.name;
    }
}

TEST(ContourHandles, CuttingAndStartPoints)
{
    {
        Edit e(kOpenLines);
        bool cut = false;
        // The part after the node becomes a new object in the layer, and the returned pointer
        // refers to it.
        vcCadContour* piece = e.list->CutAtNode(e.H(2), &e.layers, &cut);
        ASSERT_TRUE(piece);
        EXPECT_TRUE(cut);
        EXPECT_EQ(e.Text(), Canon("contour open\n  p 0 0 0\n  l 10 0 0\n  l 10 10 0\nend\n"
                            "contour open\n  p 10 10 0\n  l 0 10 0\nend\n"));
        EXPECT_EQ(e.ObjectCount(), 2);
    }
    {
        Edit e(kClosedLines);
        bool cut = false;
        // A closed contour is only opened at the node, so there is no second piece and the result
        // is null. The flag is what tells this from a refused cut.
        EXPECT_EQ(e.list->CutAtNode(e.H(1), &e.layers, &cut), nullptr);
        EXPECT_TRUE(cut);
        EXPECT_EQ(e.Text(), Canon("contour open\n  p 10 0 0\n  l 0 10 0\n  l 0 0 0\n  l 10 0 0\nend\n"));
    }
    {
        Edit e(kClosedLines);
        EXPECT_TRUE(e.list->CanSetStartPoint(e.H(2)));
        EXPECT_TRUE(e.list->SetStartPoint(e.H(2)));
        // The spans keep their direction and are just counted from (0,10) on.
        EXPECT_EQ(e.Text(), Canon("contour closed\n  p 0 10 0\n  l 0 0 0\n  l 10 0 0\n  l 0 10 0\nend\n"));
    }
    {
        Edit e(kTwoLines);
        EXPECT_FALSE(e.list->CanSetStartPoint(e.H(1))) << "only the last node of an open contour";
        EXPECT_FALSE(e.list->CanCutAtNode(e.H(0))) << "an open end has nothing before it";
        // An open contour can start at its other end only by running backwards, so its points come
        // out in reverse order.
        EXPECT_TRUE(e.list->SetStartPoint(e.H(2)));
        EXPECT_EQ(e.Text(), Canon("contour open\n  p 10 10 0\n  l 10 0 0\n  l 0 0 0\nend\n"));
    }
}

TEST(ContourHandles, MergingSelectedNodesWalksTheSpansAsLeftByEarlierSteps)
{
    struct Case
    {
        const char* name;
        const char* fixture;
        std::vector<int> selected;
        bool changed;
        const char* result;
    };
    // Each inner corner is a right angle, so a merge visibly changes the shape and a missed one
    // shows in the text.
    const char* zigzag = "contour open\n p 0 0 0\n l 10 0 0\n l 10 10 0\n l 20 10 0\n l 20 20 0\nend\n";
    const Case cases[] = {
        {"two inner nodes: three lines become one", zigzag, {1, 2}, true,
         "contour open\n  p 0 0 0\n  l 20 10 0\n  l 20 20 0\nend\n"},
        {"the first node has no span before it", zigzag, {0}, false,
         "contour open\n  p 0 0 0\n  l 10 0 0\n  l 10 10 0\n  l 20 10 0\n  l 20 20 0\nend\n"},
        {"an arc between two selected nodes is straightened, then merged on",
         "contour open\n p 0 0 0\n a 10 0 0 0.5\n l 10 10 0\nend\n", {0, 2}, true,
         "contour open\n  p 0 0 0\n  l 10 10 0\nend\n"},
    };
    for (const Case& c : cases) {
        Edit e(c.fixture);
        // The numbers are handle indices. In the arc case index 1 is the arc's middle, so {0, 2}
        // picks the nodes at both ends of the arc.
        for (int i : c.selected)
            e.H(i)->SetSelected(true, e.list.get(), false);
        // Nodes 1 and 2 of the zigzag are taken in turn: the first merge gives a line from (0,0)
        // to (10,10), and the second extends that result to (20,10). Working from the original
        // spans would lose the first merge.
        EXPECT_EQ(e.list->MergeSelected(), c.changed) << c.name;
        EXPECT_EQ(e.Text(), Canon(c.result)) << c.name;
        // After a change the handles no longer match the contour, and the list must be rebuilt
        // before further use; a refused merge leaves it usable.
        EXPECT_EQ(e.list->IsIncomplete(), c.changed) << c.name << ": the working copy goes with a change";
    }
}

TEST(ContourHandles, SmoothingSelectedNodes)
{
    Edit e("contour open\n p 0 0 0\n l 10 0 0\n l 10 10 0\n l 0 10 0\nend\n");
    e.H(1)->SetSelected(true, e.list.get(), false);
    e.H(2)->SetSelected(true, e.list.get(), false);
    ASSERT_TRUE(e.list->SmoothSelected());
    const vdContour* c = e.obj->GetContour();
    // Two nodes are selected but three spans touch them, so all three lines become Beziers.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(c->GetSpan(i)->IsBezierType()) << i;
    // At (10,0) the unit tangents (1,0) and (0,1) give the direction (1,1)/sqrt(2); distances 3 and 3.
    const double d = 3.0 / std::sqrt(2.0);
    EXPECT_TRUE(Near(fwDynamicCast<vdBezierSpan>(c->GetSpan(0))->ControlPoint2(), 10 - d, -d));
    EXPECT_TRUE(Near(fwDynamicCast<vdBezierSpan>(c->GetSpan(1))->ControlPoint1(), 10 + d, d));
    EXPECT_TRUE(e.list->IsIncomplete());
    // Rebuilt, both nodes are smooth; smoothing again takes their flags off and moves nothing.
    e.Rebuild();
    const std::string smoothed = e.Text();
    // Picks just the inner nodes; the ends of the open contour have other types and no partner
    // span to be smooth with.
    for (int i = 0; i < e.list->GetCount(); ++i)
        if (e.H(i)->IsNode() && e.H(i)->GetType() == vcNodeType::kNode)
            e.H(i)->SetSelected(true, e.list.get(), false);
    EXPECT_TRUE(e.H(3)->IsSmooth());
    // The call still reports a change when it only takes the flags off.
    EXPECT_TRUE(e.list->SmoothSelected());
    EXPECT_FALSE(e.H(3)->IsSmooth());
    EXPECT_EQ(e.Text(), smoothed);
}

// A span hit of the object at the point.
struct SpanHit
{
    vCursorHitQuery query;
    // Asks for spans alone, so a point near a node cannot answer with the node. The hit is stored
    // in the query, which must therefore outlive the key or menu call that uses it.
    SpanHit(vcCadContour* obj, double x, double y) : query(nullptr, gePoint2(x, y), 0.1, vCursorHitQuery::kTestSpans)
    {
        obj->HitTest(&query);
    }
};

TEST(ContourHandles, SpanKeysRecordTheirStatesAndClearFlag40)
{
    struct Case
    {
        const char* name;
        const char* fixture;
        double x, y;
        unsigned key;
        bool acts;
        std::vector<std::pair<std::string, int>> states;
        const char* result;
        int objects;
    };
    using S = std::vector<std::pair<std::string, int>>;
    // Each expected pair is the kind of undo state and its text id. Keys that can add an object
    // wrap their states in a batch whose start and end carry the same id, so that one undo takes
    // back the cut and the new object together.
    const Case cases[] = {
        {"L on a line does nothing", kTwoLines, 5, 0, 'L', false, S{}, "contour open\n  p 0 0 0\n  l 10 0 0\n  l 10 10 0\nend\n", 1},
        {"A: a half circle on the line", kTwoLines, 5, 0, 'A', true, S{{"modify", 298}},
         "contour open\n  p 0 0 0\n  a 10 0 0 1\n  l 10 10 0\nend\n", 1},
        {"B: a Bezier at 0.3 and 0.7", kTwoLines, 5, 0, 'B', true, S{{"modify", 296}},
         "contour open\n  p 0 0 0\n  b 3 0 7 0 10 0 0\n  l 10 10 0\nend\n", 1},
        {"I: a node where the cursor is", kTwoLines, 2.5, 0, 'I', true, S{{"modify", 294}},
         "contour open\n  p 0 0 0\n  l 2.5 0 0\n  l 10 0 0\n  l 10 10 0\nend\n", 1},
        {"C on an open contour: a new object from the cut", kTwoLines, 10, 4, 'C', true,
         S{{"batch-start", 292}, {"modify", 292}, {"create", 293}, {"batch-end", 292}},
         "contour open\n  p 0 0 0\n  l 10 0 0\n  l 10 4 0\nend\ncontour open\n  p 10 4 0\n  l 10 10 0\nend\n", 2},
        {"C on a closed contour: opened at the cut", kClosedLines, 5, 0, 'C', true,
         S{{"batch-start", 292}, {"modify", 292}, {"batch-end", 292}},
         "contour open\n  p 5 0 0\n  l 10 0 0\n  l 0 10 0\n  l 0 0 0\n  l 5 0 0\nend\n", 1},
        {"D in the middle: split into two objects", kOpenLines, 10, 5, 'D', true,
         S{{"batch-start", 295}, {"modify", 295}, {"create", 293}, {"batch-end", 295}},
         "contour open\n  p 0 0 0\n  l 10 0 0\nend\ncontour open\n  p 10 10 0\n  l 0 10 0\nend\n", 2},
        {"P on a closed contour: a new start", kClosedLines, 5, 5, 'P', true, S{{"modify", 358}},
         "contour closed\n  p 5 5 0\n  l 0 10 0\n  l 0 0 0\n  l 10 0 0\n  l 5 5 0\nend\n", 1},
    };
    for (const Case& c : cases) {
        Edit e(c.fixture);
        // Set before the key so that the last check can tell an edit, which clears it, from a key
        // that did nothing.
        e.obj->SetStateFlag40(true);
        SpanHit hit(e.obj, c.x, c.y);
        ASSERT_TRUE(hit.query.result) << c.name;
        // D on the middle span removes the line from (10,0) to (10,10) and leaves a contour on
        // either side, while C keeps both halves of the line it cuts.
        EXPECT_EQ(e.list->OnSpanKey(&e.host, nullptr, hit.query, c.key, 0), c.acts) << c.name;
        EXPECT_EQ(e.host.states, c.states) << c.name;
        EXPECT_EQ(e.Text(), Canon(c.result)) << c.name;
        EXPECT_EQ(e.ObjectCount(), c.objects) << c.name;
        // L on a span that is already a line changes nothing, so there the flag must survive.
        EXPECT_EQ(e.obj->GetStateFlag40(), !c.acts) << c.name;
    }
}

TEST(ContourHandles, NodeMenuGreyingAndCommands)
{
    Edit e(kLens);
    // Between two Beziers at its fitting control points: smooth offered and checked; closed: start offered.
    vcContextMenu menu = e.H(3)->BuildContextMenu(&e.host, e.list.get());
    EXPECT_EQ(menu.resource, 317);
    ASSERT_TRUE(menu.Find(33052));
    // Enabled says that smoothing is possible at this node, checked that the node is smooth
    // already.
    EXPECT_TRUE(menu.Find(33052)->enabled && menu.Find(33052)->checked);
    EXPECT_TRUE(menu.Find(33070)->enabled);
    EXPECT_FALSE(menu.Find(33096)->enabled) << "close needs one open contour selected";
    EXPECT_EQ(menu.Find(33140)->text, QStringLiteral("Propriedades ...\tX"));

    Edit open(kOpenLines);
    menu = open.H(1)->BuildContextMenu(&open.host, open.list.get());
    // The corner between two lines is offered smoothing without a tick, since choosing it would
    // convert the lines first.
    EXPECT_TRUE(menu.Find(33052)->enabled && !menu.Find(33052)->checked) << "between nodes";
    EXPECT_FALSE(menu.Find(33070)->enabled) << "an inner node of an open contour";
    menu = open.H(3)->BuildContextMenu(&open.host, open.list.get());
    // The end of an open contour may become the start, by turning the contour round as
    // SetStartPoint does.
    EXPECT_TRUE(menu.Find(33070)->enabled);
    EXPECT_FALSE(menu.Find(33052)->enabled) << "an open end has nothing after it";
    // Closing depends on the host's whole selection and not on this handle, so the host's answer
    // alone enables the three commands.
    open.host.canClose = true;
    menu = open.H(3)->BuildContextMenu(&open.host, open.list.get());
    EXPECT_TRUE(menu.Find(33095)->enabled && menu.Find(33096)->enabled && menu.Find(33097)->enabled);

    // Chosen through the menu at pixel + (2, 2): cut at a node in a batch with the new object.
    open.host.menuAnswer = 33053;
    EXPECT_TRUE(open.H(2)->ShowContextMenu(&open.host, open.list.get(), nullptr, 0, QPoint(10, 20), gePoint2()));
    EXPECT_EQ(open.host.lastMenuPixel, QPoint(12, 22));
    using S = std::vector<std::pair<std::string, int>>;
    // The menu records the same four states as the C key does on a span of an open contour.
    EXPECT_EQ(open.host.states, (S{{"batch-start", 292}, {"modify", 292}, {"create", 293}, {"batch-end", 292}}));
    EXPECT_EQ(open.ObjectCount(), 2);
    // Leaving node editing posts the toggle and changes nothing.
    open.Rebuild();
    open.host.menuAnswer = 33098;
    // False means that nothing was edited; the request goes out through PostCommand instead, under
    // a different id from the one in the menu.
    EXPECT_FALSE(open.H(0)->ShowContextMenu(&open.host, open.list.get(), nullptr, 0, QPoint(), gePoint2()));
    EXPECT_EQ(open.host.posted, std::vector<int>{33076});
}

TEST(ContourHandles, SpanMenuGreysTheConversionToItsOwnKind)
{
    struct Case
    {
        const char* fixture;
        double x, y;
        int greyed;
    };
    // Each point lies on its span: the middle of the line, the lowest point of the half circle,
    // and the lens at t = 0.5, where y = (0 + 3 x 5 + 3 x 5 + 0) / 8 = 3.75.
    const Case cases[] = {{kTwoLines, 5, 0, 32811}, {kHalfCircle, 5, -5, 32812}, {kLens, 5, 3.75, 32813}};
    for (const Case& c : cases) {
        Edit e(c.fixture);
        SpanHit hit(e.obj, c.x, c.y);
        ASSERT_TRUE(hit.query.result) << c.greyed;
        const vcContextMenu menu = e.list->BuildSpanMenu(&e.host, hit.query);
        EXPECT_EQ(menu.resource, 142);
        // The ids stand for line, arc and Bezier in this order; just the one that matches the span
        // under the cursor is greyed.
        for (int id : {32811, 32812, 32813})
            EXPECT_EQ(menu.Find(id)->enabled, id != c.greyed) << c.greyed << " " << id;
    }
    // A contour of one line would have no span left after a deletion.
    Edit single("contour open\n p 0 0 0\n l 10 0 0\nend\n");
    SpanHit hit(single.obj, 5, 0);
    EXPECT_FALSE(single.list->BuildSpanMenu(&single.host, hit.query).Find(33073)->enabled)
        << "deleting the only span is not offered";
}

TEST(ContourHandles, NodePropertiesMoveTheNodeOnlyWhenConfirmed)
{
    Edit e(kOpenLines);
    // The host cancels by default, so the call must return false and record no undo state.
    EXPECT_FALSE(e.H(1)->ShowProperties(&e.host, e.list.get()));
    EXPECT_TRUE(e.host.states.empty());
    e.host.dialogConfirms = true;
    e.host.dialogX = 12;
    e.host.dialogY = -3;
    EXPECT_TRUE(e.H(1)->ShowProperties(&e.host, e.list.get()));
    EXPECT_EQ(e.host.states, (std::vector<std::pair<std::string, int>>{{"modify", 499}}));
    EXPECT_EQ(e.Text(), Canon("contour open\n  p 0 0 0\n  l 12 -3 0\n  l 10 10 0\n  l 0 10 0\nend\n"));
    // The start position moves along with the node, so a later drag counts from (12,-3).
    EXPECT_TRUE(Near(e.H(1)->GetStart(), 12, -3));
}

TEST(ContourHandles, WithoutAContourTheListIsIncompleteAndEditsNothing)
{
    vcCadContour empty;
    EXPECT_EQ(empty.CreateHandleList(), nullptr);
    // Built directly because CreateHandleList gives null here; such a list must still answer every
    // call below without a contour or object to work on.
    vcContourHandleList list(nullptr, nullptr);
    EXPECT_TRUE(list.IsIncomplete());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.ApplyHandles(true));
    EXPECT_FALSE(list.MergeSelected());
}

} // namespace
