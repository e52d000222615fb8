/*
 * Changes the spacing or the arc placement of a selected text block directly from the mouse, and
 * leaves presses that hit neither a handle nor the text to vcSelectTool. A handle press starts a
 * captured drag, whose state (handle, point, snapshot, moved flag) lasts until the release; a
 * press on the text changes the spacing at once. Both edits alter the live block and then record a
 * delete of the snapshot and a create of the block in one batch, so the snapshot must be taken
 * before the edit.
 */
#include "view2d/vcTxtKernTool.h"

#include "drawing/txtArcText.h"
#include "drawing/txtBlock.h"
#include "drawing/txtCursorHitInfo.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/umVectorTransformState.h"
#include "drawing/vcSelectionList.h"
#include "geometry/geFunctions.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcViewDocument.h"

#include <exception>

namespace {

constexpr COLORREF kSelectionColour = RGB(255, 0, 255);
constexpr COLORREF kHandleOutline = RGB(0, 0, 0);
constexpr int kArcHandleCount = 7;

bool Has(unsigned flags, unsigned bit)
{
    return (flags & bit) != 0;
}

// The handle fills: green for the ends (1, 2), red for 3 and 4, blue for 5 and 6, none for 7.
bool HandleFill(int kind, COLORREF* fill)
{
    switch (kind) {
    case 1:
    case 2:
        *fill = RGB(0, 200, 0);
        return true;
    case 3:
    case 4:
        *fill = RGB(200, 0, 0);
        return true;
    case 5:
    case 6:
        *fill = RGB(0, 0, 200);
        return true;
    default:
        return false;
    }
}

} // namespace

vcTxtKernTool::vcTxtKernTool(vcViewDocument* doc) : vcSelectTool(QStringLiteral("vcTextEditTool"), doc, true, false)
{
    m_handlePoint.SetInvalid();
}

vcTxtKernTool::~vcTxtKernTool() = default;

vcCadObject* vcTxtKernTool::CloneObject(vcCadObject* obj)
{
    if (!obj)
        return nullptr;
    try {
        fwMemFile memory;
        {
            // The inner scope closes and destroys the storing archive before the memory file is
            // rewound and read back.
            fwArchive store(&memory, fwArchive::store);
            store.WriteObject(obj);
            store.Close();
        }
        memory.SeekToBegin();
        fwArchive load(&memory, fwArchive::load);
        fwObject* read = load.ReadObject(nullptr);
        load.Close();
        auto* copy = dynamic_cast<vcCadObject*>(read);
        // An object of another class is deleted here, because the caller gets only null and could
        // not free it. A null read passes through harmlessly. A copy that is returned belongs to
        // the caller.
        if (!copy)
            delete read;
        return copy;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Looks only at the head of the selection, so with several objects selected it gives the first one
// if that is text. Callers that need a lone block must check GetCount as well.
txtBlock* vcTxtKernTool::SelectedBlock() const
{
    vcSelectionList* sel = Selection();
    if (!sel || sel->IsEmpty())
        return nullptr;
    return dynamic_cast<txtBlock*>(vcSelectionList::GetAt(sel->GetHeadPosition()));
}

void vcTxtKernTool::EnsureArcText(txtBlock* block)
{
    // The HasArcText test keeps an existing placement from being replaced, so this can be called
    // on activation, on each press and after each selecting click.
    if (block && !block->HasArcText() && !block->FollowsContour())
        block->CreateArcText();
}

void vcTxtKernTool::ResetKernDrag()
{
    // Handle 0 means that no handle is being dragged; OnMouseMove and OnLButtonUp both rely on it.
    m_handle = 0;
    m_handlePoint.SetInvalid();
    m_snapshot.reset();
    m_moved = false;
}

void vcTxtKernTool::SetCursor(vcCadViewFrame* view, int cursor)
{
    if (view && view->GetHost())
        view->GetHost()->SetCursor(cursor);
}

double vcTxtKernTool::PickDistance(const vcCadViewFrame* view) const
{
    // Dividing by the scale keeps the reach constant on screen: a radius of 6 gives 3 world units
    // at scale 2 and 12 at scale 0.5. Without a view the reach is 0.
    return view ? view->GetPickRadius() / view->GetScale() : 0.0;
}

bool vcTxtKernTool::CanSelect(vcCadObject* obj)
{
    return dynamic_cast<txtBlock*>(obj) != nullptr;
}

bool vcTxtKernTool::Activate(vcCadViewFrame* view)
{
    if (view) {
        view->SetSelectionColour(kSelectionColour);
        view->SetSelectionDotted(false);
    }
    vcSelectionList* sel = Selection();
    // A selection made under another tool is kept only if it is a single text block. Anything else
    // is cleared, as the handles and the drag's undo step need exactly one block.
    if (sel && !sel->IsEmpty()) {
        txtBlock* block = SelectedBlock();
        if (block && sel->GetCount() == 1)
            EnsureArcText(block);
        else
            sel->Clear();
    }
    if (view)
        view->Invalidate();
    ResetKernDrag();
    SetCursor(view, kDefaultCursor);
    return true;
}

void vcTxtKernTool::Deactivate(vcCadViewFrame* view)
{
    ResetKernDrag();
    if (IsCaptured())
        ReleaseMouse(view);
    vcSelectionList* sel = Selection();
    if (sel && !sel->IsEmpty()) {
        sel->Clear();
        if (view)
            view->Invalidate();
    }
    if (view)
        view->ResetSelectionColour();
}

// Shift takes the cursor numbered one higher in each pair, matching the reversed direction of a
// Shift click. Ctrl changes only the size of the step, so it has no cursor of its own.
void vcTxtKernTool::SetSpacingCursor(vcCadViewFrame* view, bool shift, bool, int hitKind)
{
    switch (hitKind) {
    case txtTextHit::kLineGap:
        SetCursor(view, shift ? 310 : 309);
        break;
    case txtTextHit::kSpace:
        SetCursor(view, shift ? 312 : 311);
        break;
    case txtTextHit::kCharacter:
        SetCursor(view, shift ? 308 : 307);
        break;
    default:
        SetCursor(view, kDefaultCursor);
        break;
    }
}

// Handles 3 and 4 share a cursor, as do 5 and 6, just as they share a fill colour; 1 and 2 share a
// fill but differ here.
void vcTxtKernTool::SetArcHandleCursor(vcCadViewFrame* view, bool, bool, int handle)
{
    switch (handle) {
    case 1:
        SetCursor(view, 305);
        break;
    case 2:
        SetCursor(view, 304);
        break;
    case 3:
    case 4:
        SetCursor(view, 316);
        break;
    case 5:
    case 6:
        SetCursor(view, 315);
        break;
    case 7:
        SetCursor(view, kCursorSizeAll);
        break;
    default:
        SetCursor(view, kDefaultCursor);
        break;
    }
}

void vcTxtKernTool::OnLButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    txtBlock* block = SelectedBlock();
    vcViewDocument* doc = GetDocument();
    if (!block || !doc) {
        vcSelectTool::OnLButtonDown(view, flags, pixel, world);
        return;
    }
    EnsureArcText(block);
    // Handles are tried before the text, so a handle lying over a character wins. OnMouseMove
    // tests in the same order, which keeps the cursor in line with what a press will do.
    if (txtArcText* arc = block->GetArcText()) {
        int kind = 0;
        gePoint2 at;
        if (arc->HitTestHandle(world, PickDistance(view), &kind, &at)) {
            m_handle = kind;
            // The point reported by the hit test is kept unchanged for the whole drag, and each
            // DragHandle call gets it along with the current mouse position.
            m_handlePoint = at;
            m_moved = false;
            CaptureMouse(view);
            // The copy is made even if the mouse never moves; EndArcDrag leaves it unused unless
            // m_moved is set.
            m_snapshot.reset(CloneObject(block));
            return;
        }
    }
    txtTextHit hit;
    if (!block->HitTestText(world, &hit)) {
        vcSelectTool::OnLButtonDown(view, flags, pixel, world);
        return;
    }
    // A plain click passes true and 0.05 to AdjustSpacing; one with Ctrl and Shift passes false
    // and 0.2.
    const double step = Has(flags, kMkControl) ? kCtrlStep : kStep;
    std::unique_ptr<vcCadObject> snapshot(CloneObject(block));
    // Held by value, so it still describes the old extent after the block has changed.
    const geBox2 before = block->GetBoundingBox();
    if (block->AdjustSpacing(&hit, !Has(flags, kMkShift), step, step) && snapshot) {
        block->InvalidateBounds();
        // Both extents are repainted, or text that shrinks would leave its old edge on screen: a
        // block going from 0..10 to 0..8 in x repaints 0..10.
        geBox2 both = before;
        both.Merge(block->GetBoundingBox());
        if (view)
            view->InvalidateWorldBox(both, kInvalidateGrow);
        // The state with true opens the batch and the one with false closes it, so a single undo
        // takes back the delete and the create together.
        doc->AddUndoState(new umBatchUndoRedoState(kSpacingUndoText, true));
        doc->AddUndoState(new umVectorDeleteState(kSpacingUndoText, snapshot.get()));
        doc->AddUndoState(new umVectorCreateState(kSpacingUndoText, block));
        doc->AddUndoState(new umBatchUndoRedoState(kSpacingUndoText, false));
    }
}

void vcTxtKernTool::OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    vcSelectionList* sel = Selection();
    if (!sel || sel->IsEmpty()) {
        ResetKernDrag();
        vcSelectTool::OnMouseMove(view, flags, pixel, world);
        // Set after the base handler, so that this tool's cursor is the one that stays.
        SetCursor(view, kDefaultCursor);
        return;
    }
    txtBlock* block = SelectedBlock();
    if (!block) {
        SetCursor(view, kDefaultCursor);
        return;
    }
    const bool shift = Has(flags, kMkShift);
    const bool ctrl = Has(flags, kMkControl);
    // During a capture no hit test is made, so the cursor chosen before the press stays even when
    // the mouse runs off the handle.
    if (IsCaptured()) {
        txtArcText* arc = block->GetArcText();
        if (m_handle == 0 || !arc)
            return;
        const geBox2 before = block->GetBoundingBox();
        // Shift snaps the drag.
        const gePoint2 moved = arc->DragHandle(m_handle, world, shift, m_handlePoint);
        // An invalid result counts as no movement: nothing is repainted and m_moved is left alone,
        // so pressing and releasing a handle without moving it makes no undo step.
        if (!moved.IsInvalid()) {
            block->InvalidateBounds();
            geBox2 both = before;
            both.Merge(block->GetBoundingBox());
            if (view)
                view->InvalidateWorldBox(both, kInvalidateGrow);
            m_moved = true;
        }
        return;
    }
    if (txtArcText* arc = block->GetArcText()) {
        int kind = 0;
        gePoint2 at;
        if (arc->HitTestHandle(world, PickDistance(view), &kind, &at)) {
            SetArcHandleCursor(view, shift, ctrl, kind);
            return;
        }
    }
    txtTextHit hit;
    if (block->HitTestText(world, &hit))
        SetSpacingCursor(view, shift, ctrl, hit.kind);
    else
        SetCursor(view, kDefaultCursor);
}

void vcTxtKernTool::OnLButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    if (m_handle != 0) {
        // The drag has to be recorded before ResetKernDrag drops the snapshot and the moved flag
        // that EndArcDrag checks.
        EndArcDrag(view);
        ResetKernDrag();
        ReleaseMouse(view);
        return;
    }
    vcSelectTool::OnLButtonUp(view, flags, pixel, world);
    vcSelectionList* sel = Selection();
    // The click may just have selected this block; it gets its arc text before the repaint below,
    // so its handles can show at once.
    if (sel && sel->GetCount() == 1)
        EnsureArcText(SelectedBlock());
    if (view)
        view->Invalidate();
}

bool vcTxtKernTool::EndArcDrag(vcCadViewFrame* view)
{
    vcSelectionList* sel = Selection();
    vcViewDocument* doc = GetDocument();
    txtBlock* block = SelectedBlock();
    if (!m_moved || !m_snapshot || !doc || !sel || sel->GetCount() != 1 || !block)
        return false;
    doc->AddUndoState(new umBatchUndoRedoState(kArcUndoText, true));
    doc->AddUndoState(new umVectorDeleteState(kArcUndoText, m_snapshot.get()));
    // With the snapshot gone, a second call for the same drag returns false and records nothing.
    m_snapshot.reset();
    doc->AddUndoState(new umVectorCreateState(kArcUndoText, block));
    doc->AddUndoState(new umBatchUndoRedoState(kArcUndoText, false));
    if (view)
        view->Invalidate();
    return true;
}

void vcTxtKernTool::OnKeyDown(vcCadViewFrame* view, unsigned key, unsigned repeat, unsigned flags, QPoint pixel,
                              gePoint2 world)
{
    vcSelectionList* sel = Selection();
    vcViewDocument* doc = GetDocument();
    if (!sel || sel->IsEmpty() || !doc) {
        vcSelectTool::OnKeyDown(view, key, repeat, flags, pixel, world);
        return;
    }
    // Escape also leaves the tool: vcSelectTool becomes current, with transform mode off and not
    // sticky.
    if (key == kVkEscape) {
        sel->Clear();
        if (IsCaptured())
            ReleaseMouse(view);
        doc->ActivateSelectTool(0, false);
        if (view)
            view->Invalidate();
        return;
    }
    // While something is selected, other keys stop here and do not reach the base tool.
    if (key != kVkLeft && key != kVkUp && key != kVkRight && key != kVkDown)
        return;
    const geVector2 v = GetNudgeVector(key, view, Has(flags, kMkShift), Has(flags, kMkControl));
    geBox2 old = sel->GetBoundingBox();
    const geMatrix3 m = TranslationMatrix2D(v);
    // The state is built while the selection is still in its old place, before Transform moves it.
    doc->AddUndoState(new umVectorTransformState(kNudgeUndoText, sel, m));
    sel->Transform(m);
    old.Merge(sel->GetBoundingBox());
    if (view)
        view->InvalidateWorldBox(old, 1);
}

void vcTxtKernTool::DrawFeedback(vcCadViewFrame* view, bool prePass)
{
    vcSelectTool::DrawFeedback(view, prePass);
    // Handles wait for the second pass, after the objects, so that the text does not cover them.
    if (prePass || !view)
        return;
    vcSelectionList* sel = Selection();
    txtBlock* block = SelectedBlock();
    if (!sel || sel->GetCount() != 1 || !block || !block->HasArcText() || block->GetLineCount() != 1)
        return;
    txtArcText* arc = block->GetArcText();
    for (int kind = 1; kind <= kArcHandleCount; ++kind) {
        const gePoint2 at = arc->GetHandlePosition(kind);
        // A handle with no valid position is skipped and the rest are still drawn.
        if (at.IsInvalid())
            continue;
        COLORREF fill = 0;
        const bool filled = HandleFill(kind, &fill);
        view->DrawHandleBox(at, kHandleHalfSize, kHandleOutline, false, filled, fill);
    }
}
