/*
 * Edits the nodes of a single selected object through a list of handles. RebuildHandles makes the
 * list from the selection; a press then picks handles, takes hold of a guide or opens a marquee,
 * moves drag the selected handles as an XOR picture, and the release writes them into the object
 * through CommitHandles. m_drag holds what the present press is doing, and m_current is the index
 * of the handle that others are aligned to. The tool owns the list, and pointers or indexes into
 * it are void once it is deleted, so operations that change the nodes themselves end in
 * HandlesChanged, which builds a new one.
 */
#include "view2d/vcHandleEditTool.h"

#include "drawing/umVectorModifyState.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcContourHandle.h"
#include "drawing/vcSelectionList.h"
#include "drawing/txtBlock.h"
#include "util/utMessageBox.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcGuideLine.h"
#include "view2d/vcSnap.h"
#include "view2d/vcViewDocument.h"

#include <cmath>

namespace {

// Codes of SetHandleCursor.
constexpr int kCodeSpan = 2;
constexpr int kCodeHandle = 22;
// OnMouseMove does not choose the two guide codes itself; it passes on the result of
// HitTestHandles, and SetHandleCursor recognises them there.
constexpr int kCodeGuideVertical = 25;
constexpr int kCodeGuideHorizontal = 26;

constexpr unsigned kQuestionFlags = 132; // a Yes/No question with the program's icon

const QString kMessage373 = QStringLiteral(
    "<h2><font color='maroon'>Impossivel editar os nós do texto ...</font></h2><br><hr><br>\n"
    "Para editar os nós do texto, este tem que ser convertido\nem curvas. Depois de convertido, o texto não poderá "
    "voltar a\nser editado como texto.\n\nDeseja converter o texto seleccionado para curvas?");
const QString kMessage382 = QStringLiteral(
    "<h2><font color='maroon'>Impossivel editar os nós de objectos agrupados ...</font></h2><br><hr><br>\n"
    "Para editar os nós de objectos agrupados, estes têm que ser desagrupados \n\nDeseja desagrupar os objectos "
    "seleccionados?");

bool Has(unsigned flags, unsigned bit)
{
    return (flags & bit) != 0;
}

// With Alt the smaller component of the move is dropped, so the handles move along one axis.
geVector2 Constrained(const geVector2& v, bool alt)
{
    if (!alt)
        return v;
    // A move of (3, -5) becomes (0, -5); with equal components, as in (4, 4), the x part stays.
    return std::abs(v.x) < std::abs(v.y) ? geVector2(0.0, v.y) : geVector2(v.x, 0.0);
}

bool IsArrow(unsigned key)
{
    return key == kVkLeft || key == kVkUp || key == kVkRight || key == kVkDown;
}

} // namespace

vcHandleEditTool::vcHandleEditTool(vcViewDocument* doc)
    : vcSelectTool(QStringLiteral("vcHandleEditTool"), doc, /*clickOnly=*/true, /*transformAllowed=*/false)
{
    SetSnapping(true);
    m_handleBox.SetInvalid();
}

vcHandleEditTool::~vcHandleEditTool()
{
    DeleteHandles();
}

std::function<bool(double&, double&)>& vcHandleEditTool::NodeDialogRunner()
{
    // One runner serves all tools of this class. Until one is set it is empty, and
    // EditNodePosition then returns false.
    static std::function<bool(double&, double&)> runner;
    return runner;
}

double vcHandleEditTool::PickDistance(const vcCadViewFrame* view) const
{
    // The pick radius is in pixels, so dividing by the scale gives job units: 4 pixels at scale 2
    // are 2 units, and the reach on the screen stays the same at each zoom.
    return view ? view->GetPickRadius() / view->GetScale() : 0.0;
}

vcCadObject* vcHandleEditTool::EditedObject() const
{
    vcSelectionList* sel = Selection();
    // The handles may still belong to an object that is no longer the selected one. Null tells the
    // callers not to apply them to anything.
    if (!sel || sel->GetCount() != 1 || !m_handles || m_handles->GetObject() != sel->GetHead())
        return nullptr;
    return sel->GetHead();
}

void vcHandleEditTool::DeleteHandles()
{
    delete m_handles;
    m_handles = nullptr;
    // The pressed handle was part of the deleted list and m_current an index into it, so both must
    // go with it.
    m_drag.pressed = nullptr;
    m_current = -1;
}

void vcHandleEditTool::ResetDrag()
{
    m_drag = {};
}

vcHandle* vcHandleEditTool::FindHandle(const gePoint2& p, double tol) const
{
    if (p.IsInvalid() || !m_handles)
        return nullptr;
    return m_handles->FindNearest(p, tol);
}

int vcHandleEditTool::FindSelectedHandleFrom(int index) const
{
    const int n = m_handles ? m_handles->GetCount() : 0;
    if (n == 0)
        return -1;
    // The search wraps round: with 5 handles and index 3 it looks at 3, 4, 0, 1, 2. An index
    // outside the list starts at 0.
    const int from = index < 0 || index >= n ? 0 : index;
    for (int k = 0; k < n; ++k) {
        const int i = (from + k) % n;
        if (m_handles->GetHandle(i)->IsSelected())
            return i;
    }
    return -1;
}

void vcHandleEditTool::RebuildHandles(vcCadViewFrame* view)
{
    // An empty selection changes nothing here, not even the present handles; DrawFeedback deletes
    // those at the next repaint.
    vcSelectionList* sel = Selection();
    if (!sel || sel->IsEmpty())
        return;
    if (sel->GetCount() == 1) {
        DeleteHandles();
        vcCadObject* obj = sel->GetHead();
        if (obj->CanEditNodes()) {
            // An editable object without nodes stays selected but gets no handles, so m_handles
            // can be null with an object selected.
            if (obj->HasNodes())
                m_handles = obj->CreateHandleList();
        } else {
            // An object whose nodes cannot be edited does not stay selected in this tool.
            sel->Clear();
        }
    } else {
        sel->Clear();
        DeleteHandles();
    }
    if (view)
        view->Invalidate();
}

bool vcHandleEditTool::Activate(vcCadViewFrame* view)
{
    m_view = view;
    if (view) {
        // Selected objects draw as usual; the handles show what is selected.
        view->SetSelectionColour(vcCadView::kSelectionOwnColour);
        view->SetSelectionDotted(false);
        if (view->GetHost())
            view->GetHost()->SetCursor(kDefaultCursor);
    }
    RebuildHandles(view);
    return true;
}

void vcHandleEditTool::Deactivate(vcCadViewFrame* view)
{
    vcCadTool::Deactivate(view);
    ResetDrag();
    if (!m_handles)
        return;
    DeleteHandles();
    if (view) {
        view->ResetSelectionColour();
        view->Invalidate();
    }
}

void vcHandleEditTool::OnUndoRedo(bool)
{
    // The old list describes the object before the undo or redo, so the drag ends and the handles
    // are made afresh from the present selection.
    ResetDrag();
    RebuildHandles(GetDocument() ? GetDocument()->GetView() : m_view);
}

void vcHandleEditTool::DrawDragPicture(vcCadViewFrame* view)
{
    vcCadObject* obj = EditedObject();
    if (!view || !obj)
        return;
    // Drawn in XOR, so a second call with the handles at the same positions takes the picture
    // away. Without an edited object nothing is drawn.
    obj->DrawHandles(view, m_handles, kOutlineColour);
    m_handles->Draw(view, true);
}

void vcHandleEditTool::DrawFeedback(vcCadViewFrame* view, bool prePass)
{
    vcSelectTool::DrawFeedback(view, prePass);
    vcSelectionList* sel = Selection();
    // The selection can be emptied from outside the tool; the repaint is where leftover handles
    // are noticed and dropped.
    if (!sel || sel->IsEmpty()) {
        ResetDrag();
        DeleteHandles();
        return;
    }
    if (prePass || !m_handles)
        return;
    // A repaint wipes the XOR picture with everything else: it is put up again, so the next move erases it.
    if (m_drag.xorDrawn)
        DrawDragPicture(view);
    else
        m_handles->Draw(view, false);
    if (m_drag.marquee && IsCaptured() && m_handleMarquee.HasCurrent())
        m_handleMarquee.Draw(view);
}

void vcHandleEditTool::InvalidateHandles(vcCadViewFrame* view, const geBox2& extra)
{
    if (!view)
        return;
    geBox2 box = extra;
    // The caller passes the area covered before the change and the present handle box is added, so
    // old and new places are both repainted.
    if (m_handles) {
        geBox2 handles;
        m_handles->GetBox(handles, false);
        box.Merge(handles);
    }
    if (!box.IsInvalid())
        view->InvalidateWorldBox(box, kGrowPixels);
}

void vcHandleEditTool::OnLButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    m_view = view;
    vcViewDocument* doc = GetDocument();
    if (!doc || !view)
        return;
    ResetDrag();
    const double tol = PickDistance(view);
    vcSelectionList* sel = Selection();
    // With nothing to edit the press belongs to the selection tool; OnLButtonUp then builds
    // handles for what it selected.
    if (!sel || sel->IsEmpty() || !m_handles) {
        vcSelectTool::OnLButtonDown(view, flags, pixel, world);
        return;
    }
    CaptureMouse(view);
    m_handleBox.SetInvalid();
    // Handles come before guides, and guides before the marquee, so a node lying on a guide can
    // still be grabbed.
    vcHandle* h = FindHandle(world, tol);
    if (h) {
        const int index = m_handles->IndexOf(h);
        if (Has(flags, kMkShift)) {
            if (h->IsSelected()) {
                h->SetSelected(false, m_handles, false);
                geBox2 box;
                box.Merge(h->GetPosition());
                view->InvalidateWorldBox(box, kGrowPixels);
                // Taking a handle out of the selection is complete with the press. Without the
                // capture no drag can start from it, and the release finds nothing to do.
                ReleaseMouse(view);
                // The alignment reference must be a selected handle, so the role passes to the
                // next selected one, or to none (-1).
                if (index == m_current)
                    m_current = FindSelectedHandleFrom(index);
                return;
            }
            h->SetSelected(true, m_handles, false);
            if (m_current < 0)
                m_current = index;
        } else if (!h->IsSelected()) {
            // A plain press on an unselected handle replaces the selection. One on a selected
            // handle skips this, which lets a whole group be dragged by any of its members.
            m_handles->DeselectAll();
            h->SetSelected(true, m_handles, /*withNeighbours=*/true);
            m_current = index;
            m_drag.selectedByPress = true;
        }
        // The move is measured from the handle and not from the cursor, so the handle lands
        // exactly on a snapped point even if the press was slightly beside it.
        m_drag.origin = h->GetPosition();
        m_drag.pressed = h;
        // Keeps the area of the handles before the drag, which the release has to repaint.
        m_handles->GetBox(m_handleBox, false);
        InvalidateHandles(view, m_handleBox);
        return;
    }
    if (vcGuideLine* guide = doc->FindGuideAt(view, world)) {
        if (!guide->IsLocked())
            GetGuideDrag().BeginMove(doc, guide, pixel, view, Has(flags, kMkControl));
        else
            SetHandleCursor(view, 0);
        return;
    }
    m_drag.marquee = true;
    m_handleMarquee.Start(pixel, world);
}

bool vcHandleEditTool::HitSpan(vcCadViewFrame* view, const gePoint2& p, double tol, vCursorHitQuery& query) const
{
    vcCadObject* obj = EditedObject();
    if (!obj || p.IsInvalid())
        return false;
    // The query also carries the hit back: the span menu and the span keys take the span from it.
    query.view = view;
    query.point = p;
    query.tolerance = tol;
    query.toleranceSquared = tol * tol;
    query.test = vCursorHitQuery::kTestSpans;
    return obj->HitTest(&query) && query.result;
}

void vcHandleEditTool::OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    m_view = view;
    vcCadTool::OnMouseMove(view, flags, pixel, world);
    vcSelectionList* sel = Selection();
    if (!view || !sel)
        return;
    const double tol = PickDistance(view);
    // Only one object can be edited at a time, so a selection of several made elsewhere is dropped
    // at the first move.
    if (sel->GetCount() >= 2) {
        view->InvalidateWorldBox(sel->GetBoundingBox(), 10);
        sel->Clear();
        ResetDrag();
        DeleteHandles();
        ReleaseMouse(view);
        return;
    }
    vcGuideDrag& guides = GetGuideDrag();
    if (!IsCaptured()) {
        int code = 0;
        vCursorHitQuery query;
        // A handle is tested before the span it may lie on, otherwise the span could hide it.
        if (FindHandle(world, tol))
            code = kCodeHandle;
        else if (HitSpan(view, world, tol, query))
            code = kCodeSpan;
        else
            code = HitTestHandles(view, world, tol, nullptr);
        // A guide drag can be active before this tool has the mouse. With the button down the tool
        // takes the mouse over; with the button up the drag was left unfinished and is cancelled.
        if (guides.IsActive()) {
            if (Has(flags, kMkLButton)) {
                CaptureMouse(view);
                guides.Move(world, pixel, view, Has(flags, kMkShift), Has(flags, kMkControl));
            } else {
                guides.Cancel(view);
            }
        }
        SetHandleCursor(view, code);
        return;
    }
    if (guides.IsActive()) {
        guides.Move(world, pixel, view, Has(flags, kMkShift), Has(flags, kMkControl));
        return;
    }
    if (m_handles) {
        // A valid origin means that a handle was pressed. Without one the captured move can only
        // stretch the marquee.
        if (m_drag.origin.IsInvalid()) {
            if (m_drag.marquee)
                m_handleMarquee.Update(view, pixel, world, false, false, true);
            return;
        }
        vcViewDrawingScope scope(view);
        // The old picture must be wiped before MoveSelected, as the XOR draw cancels out only at
        // unchanged positions.
        if (m_drag.xorDrawn)
            DrawDragPicture(view);
        // A single Bezier control point snaps with its node as the reference (alignment, angles, lengths).
        gePoint2 reference;
        reference.SetInvalid();
        if (m_handles->CountSelected() == 1) {
            auto* list = fwDynamicCast<vcContourHandleList>(m_handles);
            auto* cp = fwDynamicCast<vcContourHandle>(m_handles->FirstSelected());
            if (list && cp && (cp->GetType() == vcNodeType::kControl1 || cp->GetType() == vcNodeType::kControl2)) {
                // Between two nodes kControl1 comes first and belongs to the node before it,
                // kControl2 to the node after it.
                vcContourHandle* node =
                    cp->GetType() == vcNodeType::kControl2 ? list->NextHandle(cp) : list->PrevHandle(cp);
                if (node)
                    reference = node->GetPosition();
            }
        }
        gePoint2 p = world;
        gePoint2 snapped;
        int snapCode = 0;
        if (SnapPoint(view, world, snapped, &snapCode, reference.IsInvalid() ? nullptr : &reference)) {
            p = snapped;
            if (view->GetHost())
                view->GetHost()->SetCursor(vcSnapManager::CursorOf(snapCode));
        } else if (view->GetHost()) {
            view->GetHost()->SetCursor(kHandleCursor);
        }
        // The origin stays put during the drag, so this is the whole move since the press and not
        // the step since the last mouse message.
        const geVector2 v = Constrained(p - m_drag.origin, Has(flags, kMkAlt));
        m_handles->MoveSelected(v.x, v.y);
        DrawDragPicture(view);
        // DrawDragPicture draws nothing without an edited object. Setting the flag regardless
        // would make the next move put up a picture while meaning to wipe one.
        m_drag.xorDrawn = EditedObject() != nullptr;
        return;
    }
    // The mouse is captured but there are no handles left to drag, so the selection is given up.
    view->InvalidateWorldBox(sel->GetBoundingBox(), kGrowPixels);
    sel->Clear();
    ResetDrag();
}

void vcHandleEditTool::CommitHandles(vcCadViewFrame* view, int undoText)
{
    vcCadObject* obj = EditedObject();
    vcSelectionList* sel = Selection();
    if (!obj || !sel)
        return;
    // The selection is this one object; a snapshot of the selection list itself could not be read back.
    RecordUndo(new umVectorModifyState(undoText, obj));
    obj->ApplyHandleEdits(m_handles);
    m_handles->StoreStart();
    obj->SetStateFlag40(false);
    // The object may have changed its size, so the selection's box has to be worked out again
    // before the monitors are told.
    sel->InvalidateBoundingBox();
    sel->GroupSelectionFinished(); // its monitors show the new size (the status bar)
    if (view)
        view->Invalidate();
}

void vcHandleEditTool::OnLButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    m_view = view;
    vcViewDocument* doc = GetDocument();
    vcSelectionList* sel = Selection();
    if (!doc || !sel || !view)
        return;
    vcGuideDrag& guides = GetGuideDrag();
    if (guides.IsActive()) {
        const bool moved = guides.HasMoved(pixel);
        guides.End(doc, world, pixel, view);
        // A press on a guide without a drag goes on below as an ordinary click, which can select
        // what lies there.
        if (moved) {
            ReleaseMouse(view);
            return;
        }
    }
    const double tol = PickDistance(view);
    // The press went to the selection tool, and so does the release; what it selected decides
    // whether there is something to edit.
    if (sel->IsEmpty()) {
        vcSelectTool::OnLButtonUp(view, flags, pixel, world);
        if (sel->IsEmpty())
            return;
        vcCadObject* obj = sel->GetHead();
        if (sel->GetCount() == 1 && obj->CanEditNodes()) {
            RebuildHandles(view);
            return;
        }
        if (sel->GetCount() == 1 && fwDynamicCast<txtBlock>(obj)) {
            // Text and groups have no nodes to edit as they are, so the user is offered a
            // conversion. Whatever the answer, the selection is cleared below, and the result has
            // to be clicked again.
            if (utMessageBox(kMessage373, kQuestionFlags) == IDYES)
                doc->ConvertSelectedTextToCurves();
        } else if (sel->GetCount() == 1 && fwDynamicCast<vcCadObjectGroup>(obj)) {
            if (utMessageBox(kMessage382, kQuestionFlags) == IDYES)
                doc->UngroupSelected(true);
        }
        doc->ClearSelection();
        view->Invalidate();
        return;
    }
    // The press may already have let the mouse go, as when Shift took a handle out of the
    // selection.
    if (!IsCaptured())
        return;
    ReleaseMouse(view);
    if (!m_handles) {
        ResetDrag();
        return;
    }
    if (!m_drag.origin.IsInvalid()) {
        // This distance only tells a drag from a click. The positions that are committed are those
        // the last OnMouseMove set, snapping included.
        const geVector2 v = Constrained(world - m_drag.origin, Has(flags, kMkAlt));
        geBox2 old = m_handleBox;
        if (v.Length() <= tol) {
            // Within the pick distance the handles go back to their start, so a shaky click moves
            // no node: at a tolerance of 2, a move of (1, 1) has length 1.41 and is undone.
            m_handles->RestoreStart();
            ResetDrag();
            InvalidateHandles(view, old);
            return;
        }
        if (vcCadObject* obj = EditedObject()) {
            // The repaint needs the object's box from before and after the commit, as the shape
            // may have shrunk or grown.
            old.Merge(obj->GetBoundingBox());
            const bool deselect = m_drag.selectedByPress;
            CommitHandles(view, vcNodeEdit::kUndoNodeEdit);
            // A handle selected by the press itself is let go after its drag; after a mere click,
            // handled above, it stays selected.
            if (deselect)
                m_handles->DeselectAll();
            old.Merge(obj->GetBoundingBox());
        }
        ResetDrag();
        InvalidateHandles(view, old);
        return;
    }
    if (m_drag.marquee) {
        m_handleMarquee.Finish(view, true);
        geBox2 box;
        // A box no larger than the pick distance counts as a click and goes on to SelectAt.
        if (m_handleMarquee.GetBox(box) && box.MaxLength() > tol) {
            m_handles->SelectInBox(box, Has(flags, kMkShift));
            vcHandle* current = m_handles->GetHandle(m_current);
            // The alignment reference survives if the marquee left it selected; otherwise the
            // first selected handle takes over.
            if (!current || !current->IsSelected())
                m_current = m_handles->IndexOf(m_handles->FirstSelected());
            view->Invalidate();
            ResetDrag();
            return;
        }
    }
    bool alreadySelected = false;
    // A click off the handles picks another object to edit, or ends the editing when nothing is
    // hit.
    if (!SelectAt(view, false, world, tol, &alreadySelected)) {
        if (!sel->IsEmpty())
            sel->Clear();
        DeleteHandles();
    } else {
        RebuildHandles(view);
    }
    view->Invalidate();
    ResetDrag();
}

void vcHandleEditTool::HandlesChanged(vcCadViewFrame* view)
{
    // The object is reached through the handle list, so its bounds are invalidated before the list
    // is deleted. The selection's box depends on those bounds and follows after.
    if (vcCadObject* obj = m_handles ? m_handles->GetObject() : nullptr)
        obj->InvalidateBounds();
    DeleteHandles();
    vcSelectionList* sel = Selection();
    if (sel)
        sel->InvalidateBoundingBox();
    RebuildHandles(view);
    if (sel)
        sel->GroupSelectionFinished(); // its monitors show the new size (the status bar)
}

void vcHandleEditTool::OnRButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    m_view = view;
    vcViewDocument* doc = GetDocument();
    vcSelectionList* sel = Selection();
    if (!doc || !sel)
        return;
    ResetDrag();
    // The right button backs out in two steps: away from the object it deselects, and with nothing
    // selected it returns to the selection tool.
    if (sel->IsEmpty()) {
        doc->PostCommand(kSelectToolCommand);
        return;
    }
    if (!m_handles)
        return;
    const double tol = PickDistance(view);
    if (vcHandle* h = FindHandle(world, tol)) {
        // True means that the menu changed the nodes. HandlesChanged then deletes the list, and h
        // with it, so h must not be used afterwards.
        if (h->ShowContextMenu(this, m_handles, view, flags, pixel, world))
            HandlesChanged(view);
        return;
    }
    vCursorHitQuery query;
    if (HitSpan(view, world, tol, query)) {
        if (m_handles->ShowSpanMenu(this, view, query, pixel))
            HandlesChanged(view);
        return;
    }
    ResetDrag();
    sel->Clear();
    DeleteHandles();
    if (view)
        view->Invalidate();
}

// The right button does its work on the press, so its release is kept from the selection tool; the
// double click below is likewise swallowed.
void vcHandleEditTool::OnRButtonUp(vcCadViewFrame*, unsigned, QPoint, gePoint2) {}

void vcHandleEditTool::OnLButtonDblClk(vcCadViewFrame*, unsigned, QPoint, gePoint2) {}

void vcHandleEditTool::OnKeyDown(vcCadViewFrame* view, unsigned key, unsigned repeat, unsigned flags, QPoint pixel,
                                 gePoint2 world)
{
    m_view = view;
    vcViewDocument* doc = GetDocument();
    vcSelectionList* sel = Selection();
    if (!doc || !sel)
        return;
    if (sel->IsEmpty()) {
        if (key == kVkEscape)
            doc->PostCommand(kSelectToolCommand);
        else
            vcSelectTool::OnKeyDown(view, key, repeat, flags, pixel, world);
        return;
    }
    if (key == kVkEscape) {
        vcSelectTool::OnKeyDown(view, key, repeat, flags, pixel, world);
        ResetDrag();
        DeleteHandles();
        return;
    }
    // During a drag the keys are ignored, as they would change the handles the drag is moving.
    if (!m_handles || IsCaptured())
        return;
    vcCadObject* obj = EditedObject();
    if (!obj) {
        ResetDrag();
        return;
    }
    const bool shift = Has(flags, kMkShift);
    const bool ctrl = Has(flags, kMkControl);
    if (IsArrow(key)) {
        NudgeSelected(view, GetNudgeVector(key, view, shift, ctrl));
        return;
    }
    if (key == 'X' || key == 'Y') {
        vcHandle* current = m_handles->GetHandle(m_current);
        // A reference that is no longer selected is forgotten, and the key goes on to the handle
        // or span under the cursor.
        if (current && !current->IsSelected()) {
            m_current = -1;
        } else if (current && m_handles->HasSeveralSelected()) {
            const bool inX = key == 'X';
            // With handles selected at x 10, 12 and 14 and the one at 12 current, X is called with
            // 12 as the common value.
            m_handles->AlignSelected(inX, inX ? current->GetPosition().x : current->GetPosition().y);
            CommitHandles(view, inX ? vcNodeEdit::kUndoAlignX : vcNodeEdit::kUndoAlignY);
            return;
        }
    }
    // With fewer than two handles selected, L, D and S are not spent here but reach the handle or
    // span under the cursor.
    if ((key == 'L' || key == 'D') && m_handles->HasSeveralSelected() && DeleteSelectedNodes(view))
        return;
    if (key == 'S' && m_handles->HasSeveralSelected() && SmoothSelectedNodes(view))
        return;
    ResetDrag();
    const double tol = PickDistance(view);
    bool changed = false;
    if (vcHandle* h = FindHandle(world, tol)) {
        // True asks for new handles. The list must stay alive until the call has returned, so it
        // is replaced only at the end.
        changed = h->OnKey(this, m_handles, view, key, flags);
    } else {
        vCursorHitQuery query;
        if (HitSpan(view, world, tol, query))
            changed = m_handles->OnSpanKey(this, view, query, key, flags);
    }
    if (changed)
        HandlesChanged(view);
}

bool vcHandleEditTool::NudgeSelected(vcCadViewFrame* view, const geVector2& v)
{
    m_view = view;
    if (!EditedObject() || !m_handles->FirstSelected() || IsCaptured())
        return false;
    // The commit follows at once, so each nudge is an undo step of its own and the next one starts
    // from the new positions.
    m_handles->MoveSelected(v.x, v.y);
    CommitHandles(view, vcNodeEdit::kUndoMoveNode);
    return true;
}

bool vcHandleEditTool::DeleteSelectedNodes(vcCadViewFrame* view)
{
    vcCadObject* obj = EditedObject();
    if (!obj || !m_handles->HasSeveralSelected())
        return false;
    // The state holds the object as it was; it is recorded only when the nodes went.
    auto* state = new umVectorModifyState(vcNodeEdit::kUndoDeletePoint, obj);
    // The state goes to RecordUndo or is deleted here, so it has one owner either way. The handles
    // are rebuilt in both cases and the key counts as used, even if no node went.
    if (m_handles->MergeSelected())
        RecordUndo(state);
    else
        delete state;
    HandlesChanged(view);
    ResetDrag();
    return true;
}

bool vcHandleEditTool::SmoothSelectedNodes(vcCadViewFrame* view)
{
    vcCadObject* obj = EditedObject();
    if (!obj || !m_handles->HasSeveralSelected())
        return false;
    auto* state = new umVectorModifyState(vcNodeEdit::kUndoSmooth, obj);
    // Unlike deletion, a failed smoothing leaves the present handles alone and returns false, so
    // that S can still act on what lies under the cursor.
    if (!m_handles->SmoothSelected()) {
        delete state;
        return false;
    }
    RecordUndo(state);
    HandlesChanged(view);
    ResetDrag();
    return true;
}

void vcHandleEditTool::SetHandleCursor(vcCadViewFrame* view, int code)
{
    if (!view || !view->GetHost())
        return;
    int cursor = kDefaultCursor;
    switch (code) {
    case kCodeSpan: cursor = kSpanCursor; break;
    case kCodeHandle: cursor = kHandleCursor; break;
    case kCodeGuideVertical: cursor = kCursorSizeWE; break;
    case kCodeGuideHorizontal: cursor = kCursorSizeNS; break;
    // Code 0 and codes unknown here show the default cursor.
    default: break;
    }
    view->GetHost()->SetCursor(cursor);
}

// --- what the handles call -----------------------------------------------------------------------------------

bool vcHandleEditTool::RecordUndo(umUndoRedoState* state)
{
    // Takes over the state: it is handed to the view or the document, or deleted when there is
    // neither, so a caller must not use it afterwards.
    if (m_view && m_view->GetDocument())
        return m_view->AddUndoState(state);
    if (GetDocument())
        return GetDocument()->AddUndoState(state);
    delete state;
    return false;
}

vcCadLayerManager* vcHandleEditTool::Layers()
{
    return GetLayerManager();
}

int vcHandleEditTool::RunMenu(const vcContextMenu& menu, const QPoint& pixel)
{
    // A runner that has been set replaces the host's menu; without runner and host the result is
    // 0.
    if (MenuRunner())
        return MenuRunner()(menu, pixel);
    if (m_view && m_view->GetHost())
        return m_view->GetHost()->ShowMenu(menu, pixel);
    return 0;
}

bool vcHandleEditTool::CanCloseSelection()
{
    return IsOneOpenContourSelection(Selection());
}

bool vcHandleEditTool::CloseSelection(int mode)
{
    return CloseSelected(m_view, mode);
}

void vcHandleEditTool::PostCommand(int command)
{
    if (GetDocument())
        GetDocument()->PostCommand(command);
}

bool vcHandleEditTool::EditNodePosition(double& x, double& y)
{
    // x and y go in as the present position and are changed in place by the runner.
    return NodeDialogRunner() && NodeDialogRunner()(x, y);
}

void vcHandleEditTool::InvalidateWorldBox(const geBox2& box, int grow)
{
    // The handles pass no view with this call, so m_view stands in; the mouse and key handlers
    // that do work set it first.
    if (m_view && !box.IsInvalid())
        m_view->InvalidateWorldBox(box, grow);
}
