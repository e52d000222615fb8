/*
 * Selects objects by click or marquee, drags guides and transforms the selection by handles. A
 * left press decides the gesture: a handle sets m_dragKind, an unlocked guide starts m_guideDrag,
 * and otherwise the marquee may start. Moves feed that gesture, and the release finishes it or
 * treats it as a click. Handle drags, arrow keys and rotations change objects through
 * TransformSelection, which records the undo state first. The context menu is built as data by
 * BuildContextMenu, and RunMenuCommand carries out the chosen id.
 */
#include "view2d/vcSelectTool.h"

#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/umVectorLayerMoveState.h"
#include "drawing/umVectorTransformState.h"
#include "drawing/vCursorHitInfo.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadToolpathPreview.h"
#include "drawing/vcSelectionList.h"
#include "geometry/geFunctions.h"
#include "geometry/vdContour.h"
#include "geometry/vdSpan.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcDragMatrix.h"
#include "view2d/vcGuideLine.h"
#include "view2d/vcSnap.h"
#include "view2d/vcTransformForms.h"
#include "view2d/vcViewDocument.h"

#include <cmath>

namespace {

constexpr double kHandleGap = 9.0; // pixels between a corner and its rotation handle

const QString kMessage425 =
    QStringLiteral("<h2><font color='maroon'>As imagens não podem ser rodadas ...</font></h2><br><hr><br>\n"
                   "Apenas os vectores podem ser rodados. A imagem foi desseleccionada.\n");

bool Has(unsigned flags, unsigned bit)
{
    return (flags & bit) != 0;
}

} // namespace

// The two flags shape the derived tools. clickOnly makes the release ignore Shift as the key for
// adding; without transformAllowed, SetTransformMode keeps the mode off and the arrow keys do not
// nudge.
vcSelectTool::vcSelectTool(const QString& name, vcViewDocument* doc, bool clickOnly, bool transformAllowed)
    : vcCadTool(name, doc), m_clickOnly(clickOnly), m_transformAllowed(transformAllowed)
{
    SetSnapping(true);
    m_hitPoint.SetInvalid();
    m_startBox.SetInvalid();
}

vcSelectTool::~vcSelectTool() = default;

// A function-local static is constructed on first use, and one runner serves all select tools.
// While it holds a function, OnRButtonDown asks it for the command in place of the host's menu.
std::function<int(const vcContextMenu&, QPoint)>& vcSelectTool::MenuRunner()
{
    static std::function<int(const vcContextMenu&, QPoint)> runner;
    return runner;
}

vcSelectionList* vcSelectTool::Selection() const
{
    return GetDocument() ? GetDocument()->GetSelection() : nullptr;
}

// The first two switches act on the release: one lets a click on empty ground clear the selection,
// the other makes a click without Shift select nothing.
void vcSelectTool::SetClickSwitches(bool clickOnNothingClears, bool clickNeedsShift, bool marqueeShown)
{
    m_clickOnNothingClears = clickOnNothingClears;
    m_clickNeedsShift = clickNeedsShift;
    m_marqueeShown = marqueeShown;
}

bool vcSelectTool::Activate(vcCadViewFrame* view)
{
    if (view) {
        view->ResetSelectionColour();
        if (view->GetHost())
            view->GetHost()->SetCursor(m_transformMode ? kTransformCursor : kCursorArrow);
    }
    return true;
}

void vcSelectTool::Deactivate(vcCadViewFrame* view)
{
    vcCadTool::Deactivate(view);
    // The handles are this tool's own feedback, so the view is repainted to take them away.
    if (m_transformMode && view)
        view->Invalidate();
}

bool vcSelectTool::CanSelect(vcCadObject*)
{
    return true;
}

// Maps the codes of HitTestHandles to cursors: 2 and 16 move, 4 to 7 are corners, 8 to 11 edge
// middles, 12 to 15 rotation handles, 25 and 26 guides. Any other code, 0 included, gives the
// resting cursor of the current mode.
void vcSelectTool::SetHandleCursor(vcCadViewFrame* view, int code)
{
    if (!view || !view->GetHost())
        return;
    int cursor = m_transformMode ? kTransformCursor : kCursorArrow;
    switch (code) {
    case 2:
    case 16: cursor = kCursorSizeAll; break;
    case 4:
    case 6: cursor = kCursorSizeNESW; break;
    case 5:
    case 7: cursor = kCursorSizeNWSE; break;
    case 8:
    case 9:
    case 25: cursor = kCursorSizeWE; break;
    case 10:
    case 11:
    case 26: cursor = kCursorSizeNS; break;
    case 12:
    case 13:
    case 14:
    case 15: cursor = kRotateCursor; break;
    default: break;
    }
    view->GetHost()->SetCursor(cursor);
}

// Tells whether the whole selection accepts all the transforms in the bit mask kinds. A bit enters
// m_kinds only when no selected object refuses it. If bits 1 and 8 are set, m_kinds is 9: kinds 1
// passes, while kinds 3 fails because 9 & 3 is 1. A mask of 0 is refused.
bool vcSelectTool::CanTransform(int kinds)
{
    vcSelectionList* sel = Selection();
    if (!m_transformMode || !m_transformAllowed || !sel || sel->IsEmpty())
        return false;
    // The result is kept until the selection's change counter moves, since one mouse move or
    // repaint asks several times.
    if (sel->GetChangeCounter() != m_kindsCounter) {
        m_kindsCounter = sel->GetChangeCounter();
        m_kinds = 0;
        for (int k : {1, 2, 4, 8, 16})
            if (sel->CountNotTransformable(k) == 0)
                m_kinds |= k;
    }
    return kinds != 0 && (m_kinds & kinds) == kinds;
}

// Returns the code of what lies within tol of p, or 0. Outside transform mode only guides are
// tested and hit stays untouched. The first match wins, which matters where handles crowd on a
// small box: corners, centre, edge middles, rotation handles, and last the selected objects
// themselves.
int vcSelectTool::HitTestHandles(vcCadViewFrame* view, const gePoint2& p, double tol, gePoint2* hit)
{
    vcViewDocument* doc = GetDocument();
    if (!doc)
        return 0;
    if (!m_transformMode) {
        if (vcGuideLine* guide = doc->FindGuideAt(view, p))
            return guide->GetKind() == vcGuideLine::kHorizontal ? 26 : 25;
        return 0;
    }
    vcSelectionList* sel = Selection();
    if (!sel || sel->IsEmpty())
        return 0;
    const geBox2 b = sel->GetBoundingBox();
    if (b.IsInvalid())
        return 0;
    auto test = [&](int code, const gePoint2& q) {
        const double dx = q.x - p.x;
        const double dy = q.y - p.y;
        // Squared distances are compared, and the limit itself is outside: with tol 5, an offset
        // of (3, 4) gives 25 and misses, while (3, 3) gives 18 and hits.
        if (dx * dx + dy * dy < tol * tol) {
            if (hit)
                *hit = q;
            return code;
        }
        return 0;
    };
    const gePoint2 c = b.Centre();
    // Dividing by the scale turns pixels into world units, so the gap looks the same at each zoom:
    // at 3 pixels per unit it is 3 units.
    const double g = view ? kHandleGap / view->GetScale() : 0.0;
    int code = 0;
    if (CanTransform(8)) {
        if ((code = test(4, b.BLC())) || (code = test(5, b.BRC())) || (code = test(6, b.TRC())) ||
            (code = test(7, b.TLC())))
            return code;
    }
    if (CanTransform(1) && (code = test(16, c)))
        return code;
    if (CanTransform(16)) {
        if ((code = test(11, gePoint2(c.x, b.MinY()))) || (code = test(10, gePoint2(c.x, b.MaxY()))) ||
            (code = test(8, gePoint2(b.MinX(), c.y))) || (code = test(9, gePoint2(b.MaxX(), c.y))))
            return code;
    }
    if (CanTransform(2)) {
        if ((code = test(12, gePoint2(b.MinX() - g, b.MinY() - g))) ||
            (code = test(14, gePoint2(b.MaxX() + g, b.MaxY() + g))) ||
            (code = test(13, gePoint2(b.MaxX() + g, b.MinY() - g))) ||
            (code = test(15, gePoint2(b.MinX() - g, b.MaxY() + g))))
            return code;
    }
    // Grabbing a selected object by its outline moves the selection as the centre handle does. It
    // has its own code, 2, by which FinishDrag tells a plain click on the object from a click on a
    // handle.
    if (CanTransform(1)) {
        vCursorHitQuery query(view, p, tol, vCursorHitQuery::kTestSpans);
        if (sel->HitTest(&query) && query.result) {
            if (hit)
                *hit = query.result->m_point;
            return 2;
        }
    }
    return 0;
}

// A tool without transformAllowed stays out of the mode whatever is asked. sticky keeps the mode
// on through ResetDragState and through an emptied selection, until Escape clears it.
void vcSelectTool::SetTransformMode(bool on, bool sticky)
{
    if (!m_transformAllowed) {
        m_transformMode = false;
        return;
    }
    m_transformMode = on;
    m_sticky = sticky;
}

// Drops the pending drag and, unless the mode is sticky, leaves transform mode. m_startBox is not
// touched; the next handle press sets it anew.
void vcSelectTool::ResetDragState()
{
    if (!m_sticky)
        m_transformMode = false;
    m_dragKind = 0;
    m_moved = false;
    m_hitPoint.SetInvalid();
}

// The positions, the kind bits and the gap must match those in HitTestHandles, which computes them
// separately; otherwise a handle would not react where it is seen.
void vcSelectTool::DrawHandles(vcCadViewFrame* view)
{
    vcSelectionList* sel = Selection();
    if (!view || !sel || sel->IsEmpty())
        return;
    const geBox2 b = sel->GetBoundingBox();
    if (b.IsInvalid())
        return;
    const gePoint2 c = b.Centre();
    const COLORREF black = RGB(0, 0, 0);
    if (CanTransform(8))
        for (const gePoint2& q : {b.BLC(), b.BRC(), b.TRC(), b.TLC()})
            view->DrawHandleBox(q, 3, black, false, false, 0);
    if (CanTransform(16))
        for (const gePoint2& q : {gePoint2(c.x, b.MinY()), gePoint2(c.x, b.MaxY()), gePoint2(b.MinX(), c.y),
                                  gePoint2(b.MaxX(), c.y)})
            view->DrawHandleBox(q, 3, black, false, false, 0);
    if (CanTransform(1))
        view->DrawHandleBox(c, 3, black, false, false, 0);
    if (CanTransform(2)) {
        const double g = kHandleGap / view->GetScale();
        for (const gePoint2& q : {gePoint2(b.MinX() - g, b.MinY() - g), gePoint2(b.MaxX() + g, b.MinY() - g),
                                  gePoint2(b.MaxX() + g, b.MaxY() + g), gePoint2(b.MinX() - g, b.MaxY() + g)})
            view->DrawHandleBox(q, 2, RGB(0xB4, 0, 0), false, true, black);
    }
}

void vcSelectTool::DrawFeedback(vcCadViewFrame* view, bool prePass)
{
    if (prePass) {
        // The repaint wipes what was drawn: saved pixels and XOR state are gone with it.
        HideCursorText(nullptr);
        return;
    }
    // The repaint left no frame behind, so a single XOR draw puts it back, and the next move's
    // Update erases it as usual.
    if (IsCaptured() && MarqueeInUse() && m_dragKind == 0)
        m_marquee.Draw(view);
    vcSelectionList* sel = Selection();
    if (!sel || sel->IsEmpty()) {
        // Ends transform mode also when the selection was emptied by something other than this
        // tool's own clicks.
        if (!m_sticky)
            m_transformMode = false;
        m_moved = false;
    } else if (m_transformMode && m_dragKind == 0) {
        DrawHandles(view);
    }
}

// Stores the press as OnLButtonDown does, because OnLButtonUp falls back to m_pressPoint when the
// guide has not moved and the gesture ends as a click.
void vcSelectTool::BeginGuideDragFromRuler(vcCadViewFrame* view, QPoint pixel, gePoint2 world, bool vertical)
{
    if (m_guideDrag.IsActive())
        return;
    m_pressPixel = pixel;
    m_pressPoint = world;
    CaptureMouse(view);
    m_guideDrag.BeginFromRuler(GetDocument(), world, pixel, view, vertical);
}

void vcSelectTool::OnLButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    vcViewDocument* doc = GetDocument();
    if (!doc || doc->IsWorking() || !view)
        return;
    CaptureMouse(view);
    m_pressPixel = pixel;
    m_pressPoint = world;
    // The pick radius is in pixels and the hit tests work in world units: 5 pixels at 10 pixels
    // per unit make 0.5.
    const double tol = view->GetPickRadius() / view->GetScale();
    vcSelectionList* sel = Selection();
    gePoint2 hit;
    const int code = HitTestHandles(view, world, tol, &hit);
    // The grabbed point and the box are frozen at the press. Later moves compute their matrix from
    // these and not from the previous matrix, so no error gathers during the drag.
    if (m_transformMode && code != 0 && sel && !sel->IsEmpty()) {
        m_dragKind = code;
        m_hitPoint = hit;
        m_startBox = sel->GetBoundingBox();
        m_moved = false;
        // The repaint takes the handles off the screen, as DrawFeedback leaves them out while
        // m_dragKind is set.
        if (code != 2)
            view->Invalidate();
        return;
    }
    // Shift over an object means that the selection is being extended or reduced, so transform
    // mode is kept. Any other press off the handles ends it, unless it is sticky.
    bool keep = false;
    if (m_transformMode && sel && !sel->IsEmpty() && Has(flags, kMkShift) && GetLayerManager()) {
        vCursorHitQuery query(view, world, tol, vCursorHitQuery::kTestSpans);
        keep = GetLayerManager()->HitTest(&query);
    }
    if (!keep)
        ResetDragState();
    if (vcGuideLine* guide = doc->FindGuideAt(view, world)) {
        if (!guide->IsLocked()) {
            m_guideDrag.BeginMove(doc, guide, pixel, view, Has(flags, kMkControl));
            return;
        }
        // A locked guide is not dragged: the press goes on as if on empty ground and may start the
        // marquee.
        SetHandleCursor(view, 0);
    }
    if (MarqueeInUse())
        m_marquee.Start(pixel, world);
}

// Only the moving kinds, 2 and 16, snap; for scaling and rotating, as when nothing snaps,
// vcDrag::Matrix gets a null offset. The matrix and the undo text are kept because FinishDrag
// applies the last ones without computing them again.
void vcSelectTool::ComputeDragMatrix(vcCadViewFrame* view, const gePoint2& c, bool constrain, bool alternate)
{
    geVector2 offset;
    bool snapped = false;
    if ((m_dragKind == 2 || m_dragKind == 16) && IsSnapping())
        snapped = SnapMove(view, c, m_hitPoint, m_startBox, offset);
    const vcDrag::Result r =
        vcDrag::Matrix(m_dragKind, c, m_hitPoint, m_startBox, constrain, alternate, snapped ? &offset : nullptr);
    m_dragMatrix = r.matrix;
    m_undoText = r.undoText;
}

// Finds the correction that brings a move onto a snap target, first for the cursor, then for the
// box's centre and corners as they would lie after the move. With h (0, 0) and c (10, 0), a corner
// at (2, 5) is tested at (12, 5); if that snaps to (12.5, 5), the offset is (0.5, 0).
bool vcSelectTool::SnapMove(vcCadViewFrame* view, const gePoint2& c, const gePoint2& h, const geBox2& b,
                            geVector2& offset)
{
    gePoint2 snapped;
    int cursor = 0;
    if (SnapPoint(view, c, snapped, &cursor, nullptr)) {
        offset = geVector2(snapped.x - c.x, snapped.y - c.y);
        if (view && view->GetHost())
            view->GetHost()->SetCursor(vcSnapManager::CursorOf(cursor));
        return true;
    }
    const geVector2 v(c.x - h.x, c.y - h.y);
    const gePoint2 centre = b.Centre();
    for (const gePoint2& q : {centre, b.BLC(), b.TLC(), b.TRC(), b.BRC()}) {
        const gePoint2 moved(q.x + v.x, q.y + v.y);
        if (SnapPoint(view, moved, snapped, &cursor, nullptr)) {
            offset = geVector2(snapped.x - moved.x, snapped.y - moved.y);
            if (view && view->GetHost())
                view->GetHost()->SetCursor(vcSnapManager::CursorOf(cursor));
            return true;
        }
    }
    // Without this the cursor of an earlier snap would stay after the drag has left its target.
    if (view && view->GetHost())
        view->GetHost()->SetCursor(m_transformMode ? kTransformCursor : kCursorArrow);
    return false;
}

void vcSelectTool::OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    vcCadTool::OnMouseMove(view, flags, pixel, world);
    if (!view)
        return;
    const double tol = view->GetPickRadius() / view->GetScale();
    // A guide drag can be active while this tool has no capture. With the button still down the
    // mouse is captured again and the drag goes on; with it up, the release was not seen here, so
    // the drag is cancelled.
    if (!IsCaptured()) {
        if (m_guideDrag.IsActive()) {
            if (Has(flags, kMkLButton)) {
                CaptureMouse(view);
                m_guideDrag.Move(world, pixel, view, Has(flags, kMkShift), Has(flags, kMkControl));
            } else {
                m_guideDrag.Cancel(view);
            }
        }
        SetHandleCursor(view, HitTestHandles(view, world, tol, nullptr));
        return;
    }
    if (m_guideDrag.IsActive()) {
        m_guideDrag.Move(world, pixel, view, Has(flags, kMkShift), Has(flags, kMkControl));
        return;
    }
    vcSelectionList* sel = Selection();
    if (m_dragKind != 0 && sel) {
        vcViewDrawingScope scope(view);
        // The previous image has to go before ComputeDragMatrix changes m_dragMatrix: the saved
        // background covers it or, where there is none, the images are drawn again with the old
        // matrix.
        if (m_moved) {
            if (!m_dragBackground.isNull()) {
                view->RestoreBackground(m_dragBackground, m_dragBackground.rect());
            } else {
                for (POSITION pos = sel->GetHeadPosition(); pos;)
                    vcCadObjectList::GetNext(pos)->DrawDragImage(view, m_dragMatrix, kDragColour);
            }
        } else {
            for (POSITION pos = sel->GetHeadPosition(); pos;)
                vcCadObjectList::GetNext(pos)->PrepareDragImage(view);
        }
        ComputeDragMatrix(view, world, Has(flags, kMkShift), Has(flags, kMkAlt));
        // The background is saved on the first move, before any drag image lies on it; saved later
        // it would contain one. The images therefore start with the second move.
        if (m_dragBackground.isNull()) {
            m_dragBackground = view->SaveBackground(view->Frame().rect());
        } else {
            for (POSITION pos = sel->GetHeadPosition(); pos;)
                vcCadObjectList::GetNext(pos)->DrawDragImage(view, m_dragMatrix, kDragColour);
        }
        m_moved = true;
        return;
    }
    if (MarqueeInUse())
        m_marquee.Update(view, pixel, world, false, false, true);
}

// The undo state is made before Transform, while the selection still has its old geometry. Model
// updates are locked round the change, so each path that locks them must also unlock them.
void vcSelectTool::TransformSelection(vcCadViewFrame* view, int undoText, const geMatrix3& m)
{
    vcViewDocument* doc = GetDocument();
    vcSelectionList* sel = Selection();
    if (!doc || !sel || sel->IsEmpty())
        return;
    if (view)
        view->AddUndoState(new umVectorTransformState(undoText, sel, m));
    else
        doc->AddUndoState(new umVectorTransformState(undoText, sel, m));
    doc->LockModelUpdates(true);
    sel->Transform(m);
    doc->LockModelUpdates(false);
}

// Applies a drag that moved, using the last m_dragMatrix. An unmoved press on a selected object,
// code 2, counts as a click and leaves transform mode unless it is sticky; an unmoved press on
// another handle changes nothing.
void vcSelectTool::FinishDrag(vcCadViewFrame* view, unsigned flags, QPoint pixel)
{
    vcViewDocument* doc = GetDocument();
    vcSelectionList* sel = Selection();
    if (m_moved && sel) {
        for (POSITION pos = sel->GetHeadPosition(); pos;)
            vcCadObjectList::GetNext(pos)->ReleaseDragImage(view);
        m_dragBackground = QImage();
        // Ctrl drops a copy, except when the release is within 2 pixels of the press on both axes.
        // Pressed at (100, 50), a release at (102, 49) moves the selection itself and one at (103,
        // 50) copies it.
        const bool near = std::abs(pixel.x() - m_pressPixel.x()) <= 2 && std::abs(pixel.y() - m_pressPixel.y()) <= 2;
        if (!Has(flags, kMkControl) || near) {
            TransformSelection(view, m_undoText, m_dragMatrix);
        } else {
            // The two batch states bracket the paste and the transform. The closing one is added
            // even when copying or pasting fails, so that the batch does not stay open.
            doc->AddUndoState(new umBatchUndoRedoState(m_undoText, true));
            if (doc->CopySelectedVectors() && doc->DoEditPaste(1))
                TransformSelection(view, m_undoText, m_dragMatrix);
            doc->AddUndoState(new umBatchUndoRedoState(m_undoText, false));
        }
    } else if (m_dragKind == 2 && m_transformMode) {
        ResetDragState();
        if (view)
            view->Invalidate();
    }
    m_dragKind = 0;
    m_hitPoint.SetInvalid();
    m_startBox.SetInvalid();
    m_moved = false;
    if (view)
        view->Invalidate();
}

void vcSelectTool::OnLButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    if (!IsCaptured() || !view)
        return;
    vcViewDocument* doc = GetDocument();
    if (m_guideDrag.IsActive()) {
        // A press on a guide that did not move goes on to the click code below, so an object under
        // the guide can still be selected.
        if (m_guideDrag.HasMoved(pixel)) {
            m_guideDrag.End(doc, world, pixel, view);
            ReleaseMouse(view);
            return;
        }
        m_guideDrag.End(doc, world, pixel, view);
    }
    // Finish only erases the frame. The band keeps its points, which GetBox and IsReversed read
    // further down.
    if (MarqueeInUse() && m_dragKind == 0)
        m_marquee.Finish(view, true);
    ReleaseMouse(view);
    // Without a document that can be edited, the gesture ends here with neither a transform nor a
    // change of selection.
    if (!doc || !doc->CanEditDocument()) {
        m_dragKind = 0;
        m_moved = false;
        m_dragBackground = QImage();
        m_hitPoint.SetInvalid();
        return;
    }
    if (m_dragKind != 0) {
        FinishDrag(view, flags, pixel);
        return;
    }
    vcSelectionList* sel = Selection();
    if (!sel)
        return;
    const double tol = view->GetPickRadius() / view->GetScale();
    // Counter and mode are noted before the click acts, so the last lines can tell whether
    // anything changed and repaint only then.
    const int counter = sel->GetChangeCounter();
    const bool modeBefore = m_transformMode;
    const bool add = Has(flags, kMkShift) && !m_clickOnly;
    geBox2 box;
    // A slight drag still counts as a click. With tol 0.5, a band of 0.3 by 0.2 is too small for a
    // marquee, and the object at the press point is selected instead.
    const bool marquee = MarqueeInUse() && m_marquee.GetBox(box) && box.MaxLength() > tol;
    bool alreadySelected = false;
    bool hitSomething = false;
    if (marquee) {
        MarqueeSelect(view, add, box, m_marquee.IsReversed());
    } else if (!m_clickNeedsShift || Has(flags, kMkShift)) {
        hitSomething = SelectAt(view, add, m_pressPoint, tol, &alreadySelected);
        // After a miss, Shift protects the selection, so one stray click does not lose a selection
        // built up object by object.
        if (!hitSomething) {
            if (sel->IsEmpty()) {
                ResetDragState();
            } else if (!Has(flags, kMkShift) && m_clickOnNothingClears) {
                sel->Clear();
            }
        }
    }
    if (sel->IsEmpty()) {
        ResetDragState();
    } else if (alreadySelected && !add) {
        // A plain click on an object that is already selected switches transform mode: off through
        // ResetDragState, which a sticky mode withstands, or on where the tool allows it.
        if (m_transformMode)
            ResetDragState();
        else if (m_transformAllowed)
            SetTransformMode(true, m_sticky);
    }
    if (sel->GetChangeCounter() != counter || m_transformMode != modeBefore)
        view->Invalidate();
}

// Returns whether an object was hit, even one that CanSelect refuses, so that the caller does not
// take it for a click on nothing. With add, a selected object is taken out. Without add it is only
// reported through alreadySelected, and the other selected objects stay selected too.
bool vcSelectTool::SelectAt(vcCadViewFrame* view, bool add, const gePoint2& p, double tol, bool* alreadySelected)
{
    vcCadLayerManager* layers = GetLayerManager();
    vcSelectionList* sel = Selection();
    if (alreadySelected)
        *alreadySelected = false;
    if (!layers || !sel)
        return false;
    vCursorHitQuery query(view, p, tol, vCursorHitQuery::kTestNodes | vCursorHitQuery::kTestSpans);
    if (!layers->HitTest(&query) || !query.result || !query.result->m_object)
        return false;
    vcCadObject* obj = query.result->m_object;
    if (CanSelect(obj) && obj->GetFlag(vcCadObject::kStateSelected)) {
        if (add)
            sel->Remove(obj, false);
        else if (alreadySelected)
            *alreadySelected = true;
        return true;
    }
    // Clearing comes before CanSelect is asked, so a plain click on a refused object empties the
    // selection.
    if (!add)
        sel->Clear();
    if (CanSelect(obj))
        sel->Add(obj, true, false);
    return true;
}

// crossing comes from a leftward drag and is passed to each object's HitTestBox. Objects take part
// only on the active sheet and on visible, unlocked layers that are not system layers; toolpath
// previews are passed over. With add the marquee toggles: selected objects it catches are removed
// and the others added.
bool vcSelectTool::MarqueeSelect(vcCadViewFrame* view, bool add, const geBox2& box, bool crossing)
{
    vcCadLayerManager* layers = GetLayerManager();
    vcSelectionList* sel = Selection();
    if (!layers || !sel)
        return false;
    if (!add)
        sel->Clear();
    bool changed = false;
    const int sheet = layers->GetActiveSheet();
    for (POSITION lp = layers->GetHeadPosition(); lp;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(lp);
        if (!layer->IsVisible() || layer->IsLocked() || layer->IsSystemLayer())
            continue;
        const vcCadObjectList& objects = layer->GetObjects();
        for (POSITION op = objects.GetHeadPosition(); op;) {
            vcCadObject* obj = vcCadObjectList::GetNext(op);
            if (obj->GetSheetIndex() != sheet || fwDynamicCast<vcCadToolpathPreview>(obj))
                continue;
            if (!obj->HitTestBox(box, crossing, view))
                continue;
            if (!obj->GetFlag(vcCadObject::kStateSelected)) {
                changed |= sel->Add(obj, true, true);
            } else if (add) {
                changed |= sel->Remove(obj, true);
            }
        }
    }
    // Called once after the whole loop and not per object, and left out when no object was added
    // or removed.
    if (changed)
        sel->GroupSelectionFinished();
    return changed;
}

void vcSelectTool::OnKeyDown(vcCadViewFrame* view, unsigned key, unsigned, unsigned flags, QPoint, gePoint2)
{
    vcViewDocument* doc = GetDocument();
    vcSelectionList* sel = Selection();
    if (!doc || !sel)
        return;
    const bool shift = Has(flags, kMkShift);
    const bool ctrl = Has(flags, kMkControl);
    // Escape also ends a sticky transform mode, which ResetDragState would keep.
    if (key == kVkEscape) {
        if (!sel->IsEmpty()) {
            sel->Clear();
            if (view)
                view->Invalidate();
        }
        m_sticky = false;
        m_transformMode = false;
        m_dragKind = 0;
        m_moved = false;
        m_hitPoint.SetInvalid();
        return;
    }
    // m_nudging blocks a second nudge that arrives while the first is still being applied; such a
    // key falls through to the switch, which has no case for it.
    if (!sel->IsEmpty() && m_transformAllowed && !m_nudging &&
        (key == kVkLeft || key == kVkUp || key == kVkRight || key == kVkDown)) {
        m_nudging = true;
        const geVector2 v = GetNudgeVector(key, view, shift, ctrl);
        // The box follows the objects, so the old one is read before the transform and merged with
        // the new one to repaint both places. In transform mode 18 pixels are added for the
        // rotation handles, which lie 9 pixels outside the box; at 2 pixels per unit that is 9
        // units.
        geBox2 old = sel->GetBoundingBox();
        if (m_transformMode && view)
            old.Expand(2.0 * kHandleGap / view->GetScale());
        TransformSelection(view, 302, TranslationMatrix2D(v));
        geBox2 both = old;
        both.Merge(sel->GetBoundingBox());
        if (view)
            view->InvalidateWorldBox(both, 1);
        m_nudging = false;
        return;
    }
    // The keys below regroup, rotate or mirror the selection, so they are ignored while a mouse
    // gesture holds the capture.
    if (IsCaptured())
        return;
    switch (key) {
    // The Delete key is the main window's command; the tool's own delete is its context menu's.
    case '0': RotateSelection(view, -45.0); break;
    case '9': RotateSelection(view, 45.0); break;
    case 'G':
        doc->GroupSelected();
        if (view)
            view->Invalidate();
        break;
    case 'H':
        MirrorSelection(doc, view, 4, sel, ctrl, shift);
        break;
    case 'U':
        doc->UngroupSelected(shift);
        if (view)
            view->Invalidate();
        break;
    case 'V':
        MirrorSelection(doc, view, 5, sel, ctrl, shift);
        break;
    default: break;
    }
}

// Returns false when nothing is selected or there is no active layer. The undo state receives the
// selection while it is still full, and the box is read before the loop because the emptied
// selection could no longer give the area to repaint.
bool vcSelectTool::DeleteSelection(vcCadViewFrame* view)
{
    vcViewDocument* doc = GetDocument();
    vcSelectionList* sel = Selection();
    vcCadLayerManager* layers = GetLayerManager();
    if (!doc || !layers || !layers->PeekActiveLayer() || !sel || sel->IsEmpty())
        return false;
    doc->AddUndoState(new umVectorDeleteState(309, sel));
    geBox2 box = sel->GetBoundingBox();
    // Each object leaves the selection and the layers before it is deleted, so that neither keeps
    // a pointer to freed memory.
    while (!sel->IsEmpty()) {
        vcCadObject* obj = sel->RemoveTail();
        layers->RemoveObject(obj);
        delete obj;
    }
    if (view) {
        box.Expand(2.0 * view->GetPickRadius() / view->GetScale());
        view->InvalidateWorldBox(box, 10);
    }
    return true;
}

void vcSelectTool::RotateSelection(vcCadViewFrame* view, double degrees)
{
    vcViewDocument* doc = GetDocument();
    if (degrees == 0.0 || !doc)
        return;
    // Objects that cannot be rotated are filtered out first, with a message. The selection is
    // fetched and tested again afterwards, because filtering may have emptied it.
    if (doc->FilterSelection(2) > 0) {
        doc->ShowMessage(425, kMessage425);
        if (view)
            view->Invalidate();
    }
    vcSelectionList* sel = Selection();
    if (!sel || sel->IsEmpty())
        return;
    const geBox2 box = sel->GetBoundingBox();
    if (box.IsInvalid())
        return;
    // The centre is that of the whole selection's box, so the objects turn together as one piece
    // and not each about its own centre.
    TransformSelection(view, 304, RotationMatrix2D(box.Centre(), degrees));
    if (view)
        view->Invalidate();
}

// The undo state is recorded while the objects are still on their old layers. Objects already on
// the target are skipped; the others leave their old layer before the target takes them, so none
// is on two layers at once.
void vcSelectTool::MoveSelectionToLayer(vcCadViewFrame* view, vcCadLayer* target)
{
    vcViewDocument* doc = GetDocument();
    vcSelectionList* sel = Selection();
    vcCadLayerManager* layers = GetLayerManager();
    if (!doc || !sel || sel->IsEmpty() || !target || !layers)
        return;
    doc->AddUndoState(new umVectorLayerMoveState(462, sel, target));
    for (POSITION pos = sel->GetHeadPosition(); pos;) {
        vcCadObject* obj = vcCadObjectList::GetNext(pos);
        vcCadLayer* from = layers->GetLayerWithId(obj->GetLayerId());
        if (from == target)
            continue;
        if (from)
            from->RemoveObject(obj);
        target->AddObject(obj, true);
    }
    if (view)
        view->Invalidate();
}

// The target is found as the active layer after the dialog, so the dialog has to leave the new
// layer active. The layer that was active before is then restored; a cancelled dialog moves
// nothing.
void vcSelectTool::MoveSelectionToNewLayer(vcCadViewFrame* view)
{
    vcViewDocument* doc = GetDocument();
    vcSelectionList* sel = Selection();
    vcCadLayerManager* layers = GetLayerManager();
    if (!doc || !sel || sel->IsEmpty() || !layers)
        return;
    vcCadLayer* previous = layers->GetActiveLayer();
    if (doc->RunNewLayerDialog()) {
        MoveSelectionToLayer(view, layers->GetActiveLayer());
        layers->SetActiveLayer(previous);
    }
}

bool vcSelectTool::SelectionIsOfClass(const fwRuntimeClass* cls, bool only) const
{
    vcSelectionList* sel = Selection();
    return sel && sel->ContainsKindOf(cls, only);
}

// On an object it opens the toolpath for a preview and the properties for the rest. On empty
// ground it activates the sheet under the cursor; a negative index means that no sheet lies there.
void vcSelectTool::OnLButtonDblClk(vcCadViewFrame* view, unsigned, QPoint, gePoint2 world)
{
    vcViewDocument* doc = GetDocument();
    vcCadLayerManager* layers = GetLayerManager();
    if (!doc || !layers || !view)
        return;
    const double tol = view->GetPickRadius() / view->GetScale();
    vCursorHitQuery query(view, world, tol, 18);
    if (layers->HitTest(&query) && query.result && query.result->m_object) {
        vcCadObject* obj = query.result->m_object;
        if (auto* preview = fwDynamicCast<vcCadToolpathPreview>(obj))
            doc->EditToolpathOfPreview(preview);
        else
            doc->ShowObjectProperties(obj);
        return;
    }
    if (layers->GetSheetManager().GetSheetCount() > 1) {
        const int sheet = layers->SheetAt(world, true);
        if (sheet >= 0 && sheet != layers->GetActiveSheet()) {
            layers->SetActiveSheet(sheet);
            view->Invalidate();
        }
    }
}

// Describes the menu without showing it. One selected model preview gets a short menu of its own;
// otherwise the full list is made, and commands that do not fit the selection are greyed, not left
// out. An id of 0 with no text separates groups. Without a document or selection list the menu is
// empty.
vcContextMenu vcSelectTool::BuildContextMenu(vcCadViewFrame* view, const gePoint2& p)
{
    vcContextMenu menu;
    vcViewDocument* doc = GetDocument();
    vcSelectionList* sel = Selection();
    vcCadLayerManager* layers = GetLayerManager();
    if (!doc || !sel)
        return menu;
    auto add = [&menu](int id, const char* text) {
        vcMenuItem item;
        item.id = id;
        item.text = QString::fromUtf8(text);
        menu.items.push_back(item);
    };
    auto grey = [&menu](int id) {
        for (vcMenuItem& item : menu.items)
            if (item.id == id)
                item.enabled = false;
    };
    const bool onePreview = sel->GetCount() == 1 && fwDynamicCast<vcCadModelPreview>(sel->GetHead());
    if (onePreview) {
        menu.resource = 318;
        add(33235, "Desagrupar Componente");
        grey(33235); // the component tree decides; without one the preview is never a group
    } else {
        menu.resource = 221;
        add(57635, "Cor&tar\tCtrl+X");
        add(57634, "&Copiar\tCtrl+C");
        add(57637, "Co&lar\tCtrl+V");
        add(33061, "Eliminar\tDel");
        add(0, "");
        add(32981, "Seleccionar &Todos os Vectores\tCtrl+A");
        add(32995, "Seleccionar Todos os Vectores &Abertos");
        add(33002, "Seleccionar Todos os Vectores Duplicados");
        add(33141, "Seleccionar Todos os Vectores na Camada Actual");
        add(33082, "&Desseleccionar Tudo");
        add(0, "");
        add(33078, "&Agrupar Objectos");
        add(33079, "&Desagrupar Objectos");
        add(33077, "Con&verter Texto em Curvas");
        add(33132, "Separar Bloco de Texto em Linhas");
        add(33091, "Com uma &Recta");
        add(33092, "Com uma &Curva Suave");
        add(33093, "Movendo as &Extremidades");
        add(33096, "Com uma &Recta");
        add(33095, "Com uma &Curva Suave");
        add(33097, "Movendo as &Extremidades");
        add(0, "");
        add(33148, "Nova Guia Horizontal");
        add(33149, "Nova Guia Vertical");
        add(33150, "Apagar Guia");
        add(0, "");
        add(33225, "Mover para Trás");
        add(33226, "Mover para a Frente");
        add(33220, "Propriedades do Objecto ...");
        add(33098, "Sair do Modo de Edição de Nós\tN");
        add(0, "");
        add(57643, "Anular");
        add(57644, "Refazer");
        bool multiLine = false;
        // Converting to curves needs some text in the selection; separating into lines needs text
        // of more than one line as well.
        if (!doc->SelectionHasText(false, &multiLine)) {
            grey(33077);
            grey(33132);
        } else if (!multiLine) {
            grey(33132);
        }
        if (!doc->FindGuideAt(view, p))
            grey(33150);
        if (sel->GetCount() == 1) {
            grey(33078);
            if (!sel->GetHead()->HasPropertiesDialog())
                grey(33220);
        }
        if (!sel->ContainsKindOf(vcCadObjectGroup::ThisClass(), false))
            grey(33079);
        // Joining needs two open contours and closing exactly one, so of the two sets of commands
        // with the same captions at most one stays enabled.
        if (!IsTwoOpenContoursSelection(sel))
            for (int id : {33091, 33092, 33093})
                grey(id);
        if (!IsOneOpenContourSelection(sel))
            for (int id : {33095, 33096, 33097})
                grey(id);
        if (sel->IsEmpty())
            for (int id : {57635, 57634, 33082, 33078, 33079, 33091, 33092, 33093, 33096, 33095, 33097, 33220})
                grey(id);
        // The commands the main window greys stay grey here as well.
        for (vcMenuItem& item : menu.items)
            if (item.id > 0 && doc->IsCommandGreyed(item.id))
                item.enabled = false;
    }
    // The layer submenu.
    menu.layerMenuCaption = QStringLiteral("Mover para Camada");
    if (layers) {
        add(0, "");
        const vcCadObject* first = sel->IsEmpty() ? nullptr : sel->GetHead();
        // i also counts the system layers, although they get no item, because RunMenuCommand hands
        // id - kFirstLayerCommand to GetLayerAt. With a system layer in second place, the third
        // layer gets kFirstLayerCommand + 2.
        int i = 0;
        for (POSITION lp = layers->GetHeadPosition(); lp; ++i) {
            vcCadLayer* layer = vcCadLayerManager::GetNext(lp);
            if (layer->IsSystemLayer())
                continue;
            vcMenuItem item;
            item.id = kFirstLayerCommand + i;
            item.text = layer->GetName();
            item.inLayerMenu = true;
            // The tick follows the first selected object alone, even when others lie on different
            // layers.
            item.checked = first && first->GetLayerId() == layer->GetId();
            menu.items.push_back(item);
        }
        vcMenuItem sep;
        sep.inLayerMenu = true;
        menu.items.push_back(sep);
        vcMenuItem fresh;
        fresh.id = 33131;
        fresh.text = QStringLiteral("Nova Camada ...");
        fresh.inLayerMenu = true;
        menu.items.push_back(fresh);
    }
    return menu;
}

// A right press on a guide opens the guide's properties and no menu, unless a gesture holds the
// mouse. A command of 0 means that nothing was chosen, and also results when there is neither a
// runner nor a host.
void vcSelectTool::OnRButtonDown(vcCadViewFrame* view, unsigned, QPoint pixel, gePoint2 world)
{
    vcViewDocument* doc = GetDocument();
    if (!doc || doc->IsWorking())
        return;
    if (!IsCaptured()) {
        if (vcGuideLine* guide = doc->FindGuideAt(view, world)) {
            EditGuideProperties(guide, view);
            return;
        }
    }
    const vcContextMenu menu = BuildContextMenu(view, world);
    const QPoint at = pixel + QPoint(2, 2);
    int command = 0;
    if (MenuRunner())
        command = MenuRunner()(menu, at);
    else if (view && view->GetHost())
        command = view->GetHost()->ShowMenu(menu, at);
    // Read after the menu has closed, so Shift counts as it is held at the moment of choice, not
    // at the press.
    const bool shift = view && view->GetHost() && (view->GetHost()->Modifiers() & Qt::ShiftModifier);
    if (command)
        RunMenuCommand(view, command, world, shift);
}

void vcSelectTool::RunMenuCommand(vcCadViewFrame* view, int command, const gePoint2& p, bool shift)
{
    vcViewDocument* doc = GetDocument();
    vcSelectionList* sel = Selection();
    vcCadLayerManager* layers = GetLayerManager();
    if (!doc || !sel)
        return;
    // Layer ids form a range as long as the layer count, so they are tested before the fixed ids.
    // Choosing the layer of the first selected object moves nothing, even if other selected
    // objects lie elsewhere.
    if (layers && command >= kFirstLayerCommand && command < kFirstLayerCommand + layers->GetLayerCount()) {
        vcCadLayer* target = layers->GetLayerAt(command - kFirstLayerCommand);
        const vcCadObject* first = sel->IsEmpty() ? nullptr : sel->GetHead();
        if (target && !(first && first->GetLayerId() == target->GetId()))
            MoveSelectionToLayer(view, target);
        return;
    }
    switch (command) {
    case 33131: MoveSelectionToNewLayer(view); break;
    case 32981:
    case 32995:
    case 33002:
    case 33082:
    case 33141:
    case 57634:
    case 57635:
    case 57637:
    case 57643:
    case 57644: doc->PostCommand(command); break;
    case 33098: doc->PostCommand(33076); break;
    case 33061: DeleteSelection(view); break;
    case 33077: doc->ConvertSelectedTextToCurves(); break;
    case 33078: doc->GroupSelected(); break;
    case 33079:
    case 33235: doc->UngroupSelected(shift); break;
    case 33091:
    case 33092:
    // These ids run in the order of the modes: 33091, 33092 and 33093 give 0, 1 and 2, for a
    // straight line, a smooth curve and moved ends.
    case 33093: JoinSelected(view, command - 33091); break;
    case 33096:
    case 33095:
    // Here the ids are not in mode order, so a plain subtraction would swap two of them: 33096
    // gives 0, 33095 gives 1 and 33097 gives 2, with the same meanings as for joining.
    case 33097: CloseSelected(view, command == 33096 ? 0 : command == 33095 ? 1 : 2); break;
    case 33132: doc->ConvertTextBlockToLines(); break;
    case 33148: doc->CreateHorizontalGuide(view, p); break;
    case 33149: doc->CreateVerticalGuide(view, p); break;
    case 33150: doc->DeleteGuideAt(view, p); break;
    case 33220:
        if (sel->GetCount() == 1 && sel->GetHead()->HasPropertiesDialog())
            doc->ShowObjectProperties(sel->GetHead());
        break;
    case 33225:
    case 33226:
        // Only a single object can change its place in the order, and it does so within its own
        // layer.
        if (sel->GetCount() == 1 && layers) {
            vcCadObject* obj = sel->GetHead();
            if (vcCadLayer* layer = layers->GetLayerWithId(obj->GetLayerId())) {
                layer->ReinsertObject(obj, command == 33225);
                if (view)
                    view->Invalidate();
            }
        }
        break;
    default: break;
    }
}

// Tests the selection itself and does not rely on the greyed menu item, so it can be called from
// elsewhere. The view is repainted only when the document reports success.
bool vcSelectTool::JoinSelected(vcCadViewFrame* view, int mode)
{
    vcViewDocument* doc = GetDocument();
    if (!doc || !IsTwoOpenContoursSelection(Selection()) || !doc->JoinSelectedContours(mode))
        return false;
    if (view)
        view->Invalidate();
    return true;
}

bool vcSelectTool::CloseSelected(vcCadViewFrame* view, int mode)
{
    vcViewDocument* doc = GetDocument();
    if (!doc || !IsOneOpenContourSelection(Selection()) || !doc->CloseSelectedContour(mode))
        return false;
    if (view)
        view->Invalidate();
    return true;
}

void vcSelectTool::EditGuideProperties(vcGuideLine* guide, vcCadViewFrame* view)
{
    if (GetDocument() && guide) {
        GetDocument()->EditGuideProperties(guide);
        if (view)
            view->Invalidate();
    }
}

// --- vcBitmapSelectTool -------------------------------------------------------------------------------------

vcBitmapSelectTool::vcBitmapSelectTool(vcViewDocument* doc)
    : vcSelectTool(QStringLiteral("vcBitmapSelectTool"), doc, true, false)
{
}

// The tool works on one object, so a selection of any other count is cleared. A single bitmap gets
// its display image updated for this view; a single object of another class simply stays selected.
bool vcBitmapSelectTool::Activate(vcCadViewFrame* view)
{
    vcViewDocument* doc = GetDocument();
    if (!doc)
        return true;
    vcSelectTool::Activate(view);
    vcSelectionList* sel = doc->GetSelection();
    if (sel && sel->GetCount() != 1)
        doc->ClearSelection();
    else if (auto* bitmap = sel ? fwDynamicCast<vcCadBitmap>(sel->GetHead()) : nullptr; bitmap && view) {
        bitmap->UpdateDisplayImage(view);
        view->Invalidate();
    }
    return true;
}

void vcBitmapSelectTool::Deactivate(vcCadViewFrame* view)
{
    vcSelectTool::Deactivate(view);
    if (view)
        view->Invalidate();
}

// Left empty so that the base class's double click, which opens properties or changes the sheet,
// has no effect in this tool.
void vcBitmapSelectTool::OnLButtonDblClk(vcCadViewFrame*, unsigned, QPoint, gePoint2) {}

// --- selection tests ----------------------------------------------------------------------------------------

bool IsTwoOpenContoursSelection(vcSelectionList* sel)
{
    // With the count settled first, the loop sees exactly two objects. One that is not a contour
    // rejects the selection just as a closed contour does.
    if (!sel || sel->GetCount() != 2)
        return false;
    for (POSITION pos = sel->GetHeadPosition(); pos;) {
        auto* c = fwDynamicCast<vcCadContour>(vcCadObjectList::GetNext(pos));
        if (!c || c->IsClosed())
            return false;
    }
    return true;
}

bool IsOneOpenContourSelection(vcSelectionList* sel)
{
    if (!sel || sel->GetCount() != 1)
        return false;
    auto* c = fwDynamicCast<vcCadContour>(sel->GetHead());
    if (!c || c->IsClosed() || !c->GetContour())
        return false;
    const vdContour* contour = c->GetContour();
    // A contour of one span passes only when its type is not in the list. With two or more spans
    // the types are not looked at, so two lines that meet at a corner can be closed.
    if (contour->Count() == 1) {
        const int type = int(contour->GetSpan(0)->Type());
        for (int lineType : {1, 2, 3, 4, 7, 8, 9, 10, 14, 15})
            if (type == lineType)
                return false;
    }
    return true;
}
