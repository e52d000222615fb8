/*
 * Turns presses, moves and releases in the 2D view into adding, sliding and deleting tabs on
 * selected contours. A press looks under the cursor through SelectedContourAt. If it finds a tab,
 * m_drag holds that tab and its contour until the release, and the base class sees none of that
 * gesture. Other presses go on to vcSelectTool, except on a text block, and a release that still
 * counts as a click then adds or deletes a tab. The handlers rely on mouse capture to tell a
 * gesture begun here from stray movement.
 */
#include "view2d/vcToolpathTabTool.h"

#include "drawing/txtBlock.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadContourHitInfo.h"
#include "drawing/vcSelectionList.h"
#include "util/utMessageBox.h"
#include "view2d/vcCadShapeTools.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcViewDocument.h"

#include <cstdlib>

namespace {

// Shared by all instances of the tool and not owned. Deactivate calls through it, so it must be
// set back to null before the form is destroyed.
vcToolpathTabTool::Form* gOpenForm = nullptr;

constexpr unsigned kYesNoQuestion = 132; // yes and no buttons with the question icon
constexpr int kYes = 6;

} // namespace

vcToolpathTabTool::Form::~Form() = default;

vcToolpathTabTool::vcToolpathTabTool(vcViewDocument* doc)
    : vcSelectTool(QStringLiteral("vcToolpathTabTool"), doc, /*clickOnly=*/false, /*transformAllowed=*/false)
{
    SetClickSwitches(/*clickOnNothingClears=*/false, /*clickNeedsShift=*/true, /*marqueeShown=*/false);
}

vcToolpathTabTool::~vcToolpathTabTool() = default;

void vcToolpathTabTool::SetOpenForm(Form* form)
{
    gOpenForm = form;
}

vcToolpathTabTool::Form* vcToolpathTabTool::GetOpenForm()
{
    return gOpenForm;
}

bool vcToolpathTabTool::Activate(vcCadViewFrame* view)
{
    vcSelectTool::Activate(view);
    // A tab pointer left from an earlier gesture may no longer be valid, so each activation starts
    // with no drag.
    m_drag = {};
    vcCadContour::SetTabDisplay(true);
    if (view)
        view->Invalidate();
    return true;
}

void vcToolpathTabTool::Deactivate(vcCadViewFrame* view)
{
    m_drag = {};
    vcCadContour::SetTabDisplay(false);
    if (view)
        view->Invalidate();
    vcSelectTool::Deactivate(view);
    // The form is closed last, once the drag is dropped and the base class has finished its own
    // deactivation.
    if (gOpenForm && !gOpenForm->IsClosing())
        gOpenForm->CloseForToolSwitch();
}

// Reports the object and the contour separately: *object can be set while the result is null,
// which is how OnLButtonDown recognises a text block. *object is nulled first, but *hit is written
// only when something is found.
vcCadContour* vcToolpathTabTool::SelectedContourAt(vcCadViewFrame* view, const gePoint2& p, double tol,
                                                   gePoint2* hit, vcCadObject** object) const
{
    vcSelectionList* sel = Selection();
    if (object)
        *object = nullptr;
    if (!sel || sel->IsEmpty())
        return nullptr;
    vCursorHitQuery query(view, p, tol, vCursorHitQuery::kTestSpans);
    if (!sel->HitTest(&query) || !query.result || !query.result->m_object)
        return nullptr;
    vcCadObject* obj = query.result->m_object;
    if (m_selectedOnly && !obj->GetFlag(vcCadObject::kStateSelected))
        return nullptr;
    if (object)
        *object = obj;
    if (hit)
        *hit = query.result->m_point;
    // For a contour inside a group the hit object is the group, and only the hit info names the
    // contour itself. Without such info the object must be a contour, or the result is null.
    if (auto* contourHit = fwDynamicCast<vcCadContourHitInfo>(query.result))
        return contourHit->m_contour;
    return fwDynamicCast<vcCadContour>(obj);
}

int vcToolpathTabTool::HitTestHandles(vcCadViewFrame* view, const gePoint2& p, double tol, gePoint2* hit)
{
    vcCadObject* obj = nullptr;
    gePoint2 at;
    vcCadContour* contour = SelectedContourAt(view, p, tol, &at, &obj);
    // Tests the object and not the contour, so a selected object that is no contour still gives
    // kContourCode. Tabs are tried first because they lie on the contour and would otherwise never
    // be reported.
    if (!obj)
        return 0;
    if (contour && contour->GetContourConst())
        if (vcToolpathTab* tab = contour->FindTabNear(p, tol)) {
            if (hit)
                *hit = tab->Position(contour->GetContourConst());
            return kTabCode;
        }
    if (hit)
        *hit = at;
    return kContourCode;
}

void vcToolpathTabTool::SetHandleCursor(vcCadViewFrame* view, int code)
{
    if (!view || !view->GetHost())
        return;
    view->GetHost()->SetCursor(code == kContourCode ? kContourCursor : code == kTabCode ? kTabCursor : kDefaultCursor);
}

bool vcToolpathTabTool::IsClick(QPoint pixel) const
{
    // Each axis is tested alone: a release 4 pixels off in both X and Y is a click, 5 off in one
    // is not. Only the end points count, not the path between them.
    return std::abs(pixel.x() - m_pressPixel.x()) <= kClickPixels &&
           std::abs(pixel.y() - m_pressPixel.y()) <= kClickPixels;
}

// Draws in XOR, so a second call with the tab at the same position erases the box.
void vcToolpathTabTool::DrawDragBox(vcCadViewFrame* view) const
{
    if (!view || !m_drag.tab || !m_drag.contour)
        return;
    vcViewDrawingScope scope(view);
    m_drag.tab->Draw(m_drag.contour->GetContourConst(), view, /*dragging=*/true, /*contourSelected=*/true);
}

void vcToolpathTabTool::OnLButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    m_drag = {};
    vcViewDocument* doc = GetDocument();
    if (!doc || !view)
        return;
    // Captured before any hit test, since the move and release handlers act on tabs only while
    // IsCaptured() holds.
    CaptureMouse(view);
    m_pressPixel = pixel;
    m_pressPoint = world;
    const double tol = vcDrawTool::PickDistance(view);
    vcCadObject* obj = nullptr;
    vcCadContour* contour = SelectedContourAt(view, world, tol, nullptr, &obj);
    if (contour && contour->GetContourConst()) {
        if (vcToolpathTab* tab = contour->FindTabNear(world, tol)) {
            // moved starts false because no box is on the screen yet. Returning here keeps the
            // base class from starting a selection gesture.
            m_drag = DragState{tab, contour, false};
            return;
        }
    } else if (fwDynamicCast<txtBlock>(obj)) {
        // The capture is given up before the question, because the modal box needs the mouse for
        // itself.
        ReleaseMouse(view);
        if (utMessageBoxId(kConvertTextQuestion, kYesNoQuestion) == kYes && doc->ConvertSelectedTextToCurves())
            view->Invalidate();
        return;
    }
    vcSelectTool::OnLButtonDown(view, flags, pixel, world);
}

void vcToolpathTabTool::OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    if (IsCaptured() && m_drag.tab && m_drag.contour && m_drag.contour->GetContourConst()) {
        // The box is drawn from the tab's current position, so the old one must be erased before
        // UpdatePosition. On the first move there is nothing to erase.
        if (m_drag.moved)
            DrawDragBox(view); // the old box goes
        // Moves the real tab and not a preview, so the position is already changed before the
        // button is released.
        m_drag.tab->UpdatePosition(m_drag.contour->GetContourConst(), world);
        DrawDragBox(view);
        m_drag.moved = true;
        return;
    }
    m_drag = {};
    vcSelectTool::OnMouseMove(view, flags, pixel, world);
}

void vcToolpathTabTool::OnLButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    if (IsCaptured() && m_drag.tab && m_drag.contour && m_drag.contour->GetContourConst()) {
        if (m_drag.moved)
            DrawDragBox(view);
        m_drag.tab->UpdatePosition(m_drag.contour->GetContourConst(), world);
        // A press and release on a tab within the click range deletes it, whatever small shift
        // UpdatePosition has just made.
        if (IsClick(pixel))
            m_drag.contour->DeleteTab(m_drag.tab);
        // The tab may just have been deleted, so its pointer is dropped before anything else runs.
        m_drag = {};
        if (view)
            view->Invalidate();
        ReleaseMouse(view);
        if (GetDocument())
            GetDocument()->SetModified();
        return;
    }
    // Reached when the press found no tab. With Shift held the click is left to the base class,
    // which changes the selection.
    if (IsCaptured() && GetDocument() && view && !(flags & kMkShift) && IsClick(pixel)) {
        const double tol = vcDrawTool::PickDistance(view);
        gePoint2 at;
        vcCadContour* contour = SelectedContourAt(view, world, tol, &at, nullptr);
        if (contour && contour->GetContourConst()) {
            if (vcToolpathTab* tab = contour->FindTabNear(world, tol))
                contour->DeleteTab(tab);
            else
                contour->AddTabAt(at);
            GetDocument()->SetModified();
            view->Invalidate();
        }
    }
    vcSelectTool::OnLButtonUp(view, flags, pixel, world);
}
