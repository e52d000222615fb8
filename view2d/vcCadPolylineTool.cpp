/*
 * Turns mouse and key messages into points of the polyline held by m_builder and hands the
 * finished one to the active layer with an undo state. Mouse positions are snapped first and then
 * go to AddPoint, which stores them and finishes the polyline when the builder reports it closed.
 * The feedback is drawn in XOR, so drawing the same lines a second time removes them. The tool
 * therefore remembers what is on screen, and has to erase it before the builder's points change.
 */
#include "view2d/vcCadPolylineTool.h"

#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadPolyline.h"
#include "forms/fmShapeBuilders.h"
#include "geometry/geFunctions.h"
#include "geometry/vdContour.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcDrawingForm.h"
#include "view2d/vcSnap.h"
#include "view2d/vcViewDocument.h"

namespace {

constexpr COLORREF kFeedbackGrey = RGB(128, 128, 128);
constexpr int kTipOffset = 5;

vcDrawingForm* PolylineForm()
{
    vcDrawingForm* form = vcDrawingForm::Shown();
    return form && form->IsPolylineForm() ? form : nullptr;
}

} // namespace

vcDrawPolylineTool::vcDrawPolylineTool(const QString& name, vcViewDocument* doc, int cursorId, int closeCursorId,
                                       int mode)
    : vcCadTool(name, doc), m_cursor(cursorId), m_closeCursor(closeCursorId), m_builder(mode)
{
    SetSnapping(true);
}

void vcDrawPolylineTool::SetPick(vcCadViewFrame* view)
{
    // Dividing by the scale gives the distance in drawing units, so the reach on screen stays the
    // same at any zoom: radius 6 at scale 2 gives 3. It is set again before the builder is asked,
    // as the zoom may have changed; without a view the last distance stays.
    if (view)
        m_builder.SetPickDistance(view->GetPickRadius() / view->GetScale());
}

bool vcDrawPolylineTool::Activate(vcCadViewFrame*)
{
    m_rubberDrawn = false;
    m_polylineDrawn = false;
    // An invalid m_drawnFrom means that no rubber line is on screen; both erase methods test it.
    m_drawnFrom.SetInvalid();
    m_builder.Reset();
    m_cursorPoint.SetInvalid();
    return true;
}

bool vcDrawPolylineTool::SnapToStartPointY(vcCadViewFrame* view, const gePoint2& raw, gePoint2& snapped)
{
    SetPick(view);
    return m_builder.SnapToStartPointY(raw, snapped);
}

bool vcDrawPolylineTool::SnapToStartPointX(vcCadViewFrame* view, const gePoint2& raw, gePoint2& snapped)
{
    SetPick(view);
    return m_builder.SnapToStartPointX(raw, snapped);
}

bool vcDrawPolylineTool::SnapPointWithClose(vcCadViewFrame* view, const gePoint2& raw, gePoint2& snapped,
                                            int* cursor, const gePoint2* reference)
{
    SetPick(view);
    gePoint2 start;
    // Closing is tested before the ordinary snaps, so that no other snap point near the start can
    // win over it. A close cursor of 0 turns this off.
    if (m_builder.IsNearStartPoint(raw, &start) && m_closeCursor) {
        snapped = start;
        if (cursor)
            *cursor = m_closeCursor;
        return true;
    }
    if (!SnapPoint(view, raw, snapped, cursor, reference))
        return false;
    if (cursor)
        *cursor = vcSnapManager::CursorOf(*cursor);
    return true;
}

gePoint2 vcDrawPolylineTool::Snap(vcCadViewFrame* view, const gePoint2& p)
{
    const gePoint2 end = m_builder.GetEndPoint();
    gePoint2 snapped = p;
    int cursor = 0;
    const bool did = SnapPointWithClose(view, p, snapped, &cursor, &end);
    if (view && view->GetHost())
        view->GetHost()->SetCursor(did ? cursor : m_cursor);
    return did ? snapped : p;
}

// --- feedback ------------------------------------------------------------------------------------------------

void vcDrawPolylineTool::DrawRubberLine(vcCadViewFrame* view, const gePoint2& a, const gePoint2& b)
{
    const gePoint2 points[2] = {a, b};
    view->SetPen(kFeedbackGrey, false, false);
    view->DrawPolyline(points, 2, true);
}

void vcDrawPolylineTool::DrawFeedbackLines(vcCadViewFrame* view)
{
    if (!view || !GetDocument())
        return;
    // Removes the previous lines first; XORing an unchanged polyline over itself would make it
    // vanish.
    EraseFeedbackLines(view);
    vcViewDrawingScope scope(view);
    if (!m_cursorPoint.IsInvalid() && m_builder.HasPoints()) {
        // The ends are stored because the builder's end point and the cursor point may have moved
        // on by the time the line is erased.
        m_drawnFrom = m_builder.GetEndPoint();
        m_drawnTo = m_cursorPoint;
        DrawRubberLine(view, m_drawnFrom, m_drawnTo);
        m_rubberDrawn = true;
    }
    if (m_builder.HasTwoPoints()) {
        m_builder.GetPolyline()->DrawDragImage(view, IdentityMatrix2D(), kFeedbackGrey);
        m_polylineDrawn = true;
    }
}

void vcDrawPolylineTool::EraseFeedbackLines(vcCadViewFrame* view)
{
    if (!view)
        return;
    vcViewDrawingScope scope(view);
    if (!m_drawnFrom.IsInvalid()) {
        DrawRubberLine(view, m_drawnFrom, m_drawnTo);
        m_drawnFrom.SetInvalid();
    }
    // The polyline is redrawn from the builder, not from a copy, so the builder must still hold
    // the points that were drawn.
    if (m_polylineDrawn && m_builder.HasTwoPoints())
        m_builder.GetPolyline()->DrawDragImage(view, IdentityMatrix2D(), kFeedbackGrey);
    m_polylineDrawn = false;
}

// Takes away only the rubber line; the polyline drawn so far stays on screen, unlike in
// EraseFeedbackLines.
void vcDrawPolylineTool::EraseFeedback(vcCadViewFrame* view)
{
    if (view && !m_drawnFrom.IsInvalid()) {
        vcViewDrawingScope scope(view);
        DrawRubberLine(view, m_drawnFrom, m_drawnTo);
    }
    m_drawnFrom.SetInvalid();
    m_cursorPoint.SetInvalid();
    m_rubberDrawn = false;
}

void vcDrawPolylineTool::DrawFeedback(vcCadViewFrame* view, bool prePass)
{
    // The paint covers whatever was drawn: the tip's saved background and the XOR lines are forgotten.
    m_tipBackground.reset();
    // With these cleared, the erase at the start of DrawFeedbackLines draws nothing; otherwise it
    // would leave stray lines on the fresh paint.
    m_drawnFrom.SetInvalid();
    m_polylineDrawn = false;
    if (!prePass)
        DrawFeedbackLines(view);
}

void vcDrawPolylineTool::HideTip(vcCadViewFrame* view)
{
    HideCursorText(view);
    // The saved pixels include feedback lines that ran beneath the tip. Callers that also change
    // the lines hide the tip first, since restoring it later would bring erased pieces back.
    if (m_tipBackground && view)
        view->RestoreBackground(*m_tipBackground, m_tipBox);
    m_tipBackground.reset();
}

void vcDrawPolylineTool::ShowTip(vcCadViewFrame* view, QPoint pixel, const gePoint2& p)
{
    m_tipText.clear();
    if (!view || !vcSnapManager::Instance().cursorText)
        return;
    bool left = false;
    m_tipText = m_builder.TipText(p, vcSnapManager::Instance().angles0to90, &left);
    // The tip stands 5 pixels to the side the builder chose: at pixel x 100 it is placed at 95 for
    // left, at 105 otherwise.
    const int x = left ? pixel.x() - kTipOffset : pixel.x() + kTipOffset;
    auto saved = std::make_unique<QImage>();
    QRect box;
    // The background is kept only when the tip was really drawn, so HideTip never restores an
    // unused image.
    if (view->DrawTip(m_tipText, x, pixel.y() + kTipOffset, box, saved.get(), true, left ? 4 : 6, RGB(0, 0, 0))) {
        m_tipBackground = std::move(saved);
        m_tipBox = box;
    }
}

// --- points --------------------------------------------------------------------------------------------------

void vcDrawPolylineTool::AddPoint(vcCadViewFrame* view, const gePoint2& p)
{
    SetPick(view);
    // This also drops the second point of a plain click, whose release offers the same position as
    // its press.
    if (m_builder.HasPoints() && (p - m_builder.GetEndPoint()).Length() < m_builder.GetPickDistance())
        return; // on top of the last point
    HideTip(view);
    EraseFeedbackLines(view);
    const fmPolylineBuilder::AddResult r = m_builder.AddPoint(p);
    m_cursorPoint.SetInvalid();
    // A closed polyline leaves the builder here, so no feedback is drawn for it; the repaint shows
    // the drawing instead.
    if (r == fmPolylineBuilder::kClosed) {
        AddToDrawing(view, m_builder.TakeFinished());
        if (view)
            view->Invalidate();
        return;
    }
    DrawFeedbackLines(view);
}

void vcDrawPolylineTool::UndoLastPoint(vcCadViewFrame* view)
{
    if (!m_builder.HasPoints())
        return;
    // Erasing has to come before the undo, while the builder still holds the lines as they were
    // drawn.
    EraseFeedbackLines(view);
    m_builder.UndoLastPoint();
    DrawFeedbackLines(view);
}

bool vcDrawPolylineTool::AddToDrawing(vcCadViewFrame* view, std::unique_ptr<vcCadPolyline> done)
{
    vcCadLayer* layer = done ? fmVisibleActiveLayer(GetDocument()) : nullptr;
    // Until the layer accepts the object, `done` owns it, so a missing layer or a refusal deletes
    // the polyline. After success release() gives it up, as it would otherwise be deleted while in
    // the drawing.
    if (!layer || !layer->AddObject(done.get(), true))
        return false;
    vcCadPolyline* added = done.release();
    auto* state = new umVectorCreateState(kUndoCreatePolyline, added);
    if (view)
        view->AddUndoState(state);
    else
        GetDocument()->AddUndoState(state);
    return true;
}

void vcDrawPolylineTool::LeaveTool(vcCadViewFrame* view, bool closeForm)
{
    if (closeForm) {
        if (vcDrawingForm* form = PolylineForm())
            form->RemoveFromToolbox();
    }
    if (vcViewDocument* doc = GetDocument())
        doc->ActivateSelectTool(0, false);
    if (view)
        view->Invalidate();
}

bool vcDrawPolylineTool::FinishPolyline(vcCadViewFrame* view, bool leaveTool)
{
    // The feedback goes before Finish, which takes the polyline away from the builder and with it
    // the points needed for erasing.
    HideTip(view);
    EraseFeedbackLines(view);
    EraseFeedback(view);
    std::unique_ptr<vcCadPolyline> done = m_builder.Finish();
    const bool kept = done && AddToDrawing(view, std::move(done));
    m_cursorPoint.SetInvalid();
    if (leaveTool) {
        LeaveTool(view, true);
        return true;
    }
    // Staying in the tool, a repaint is needed only if something was added; LeaveTool requests its
    // own.
    if (kept && view)
        view->Invalidate();
    return true;
}

// --- messages ------------------------------------------------------------------------------------------------

void vcDrawPolylineTool::OnLButtonDown(vcCadViewFrame* view, unsigned, QPoint pixel, gePoint2 world)
{
    if (IsCaptured())
        return;
    CaptureMouse(view);
    const gePoint2 p = Snap(view, world);
    AddPoint(view, p);
    m_lastPixel = pixel;
    m_fixedPoint = p;
}

void vcDrawPolylineTool::OnLButtonUp(vcCadViewFrame* view, unsigned, QPoint pixel, gePoint2 world)
{
    if (!IsCaptured())
        return;
    ReleaseMouse(view);
    // Without a polyline, for example after the press has closed it, the release must not start a
    // new one at the same spot.
    if (!m_builder.GetPolyline()) {
        m_fixedPoint.SetInvalid();
        return;
    }
    // m_fixedPoint is the snapped point of the press or of the last move, so the release places
    // what the user saw. Pressing at A, dragging to B and releasing adds both.
    const gePoint2 p = !m_fixedPoint.IsInvalid() ? m_fixedPoint : Snap(view, world);
    AddPoint(view, p);
    m_lastPixel = pixel;
    m_fixedPoint.SetInvalid();
}

void vcDrawPolylineTool::OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    // Clicks store their pixel too, so a move message without real movement does not bring up the
    // rubber line and tip.
    if (pixel == m_lastPixel)
        return;
    m_lastPixel = pixel;
    if (!GetDocument())
        return;
    const gePoint2 p = Snap(view, world);
    vcCadTool::OnMouseMove(view, flags, pixel, p);
    // The order matters: the tip goes first, then the lines are exchanged, and the new tip is
    // drawn last, so that it saves the new lines as its background.
    HideTip(view);
    if (m_builder.HasPoints()) {
        EraseFeedbackLines(view);
        m_cursorPoint = p;
        DrawFeedbackLines(view);
    }
    ShowTip(view, pixel, p);
    m_fixedPoint = p;
    if (vcDrawingForm* form = PolylineForm())
        form->SetCursorPosition(p, &m_builder);
}

void vcDrawPolylineTool::OnKeyDown(vcCadViewFrame* view, unsigned key, unsigned, unsigned, QPoint, gePoint2)
{
    if (key == kVkEscape) {
        ReleaseMouse(view);
        FinishPolyline(view, true);
    } else if (key == kVkSpace) {
        // With fewer than two points there is nothing to finish, so Space discards the start and
        // leaves the tool, without removing the form from the toolbox.
        if (m_builder.HasTwoPoints()) {
            FinishPolyline(view, false);
        } else {
            ReleaseMouse(view);
            HideTip(view);
            EraseFeedback(view);
            m_builder.Reset();
            LeaveTool(view, false);
        }
    }
}

void vcDrawPolylineTool::OnRButtonUp(vcCadViewFrame* view, unsigned, QPoint, gePoint2)
{
    ReleaseMouse(view);
    FinishPolyline(view, true);
    // Clears whatever FinishPolyline left in the builder, so the next use starts empty.
    m_builder.Reset();
    m_cursorPoint.SetInvalid();
}
