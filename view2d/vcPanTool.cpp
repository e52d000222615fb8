/*
 * Pans the view by dragging. A press captures the mouse and stores the world point under it in
 * m_anchor; each captured move pans from that anchor to the cursor and then reads the anchor
 * again; the release clears it. Leaving by the right button or Escape also ends a drag under way
 * before the document switches tools.
 */
#include "view2d/vcPanTool.h"

#include "view2d/vcCadViewFrame.h"
#include "view2d/vcViewDocument.h"

vcPanTool::vcPanTool(vcViewDocument* doc) : vcCadTool(QStringLiteral("vcPanTool"), doc) {}

bool vcPanTool::Activate(vcCadViewFrame* view)
{
    m_panning = false;
    m_anchor.SetInvalid();
    if (view && view->GetHost())
        view->GetHost()->SetCursor(kCursor);
    return true;
}

void vcPanTool::OnLButtonDown(vcCadViewFrame* view, unsigned, QPoint, gePoint2 world)
{
    // A press during a capture is ignored, so it cannot shift the anchor of a running drag.
    if (IsCaptured() || !view)
        return;
    CaptureMouse(view);
    m_panning = true;
    m_anchor = world;
}

void vcPanTool::OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    vcCadTool::OnMouseMove(view, flags, pixel, world);
    if (!view)
        return;
    if (GetDocument() && view->GetHost())
        view->GetHost()->SetCursor(kCursor);
    // The button flag is tested besides the capture, so a move with the button already up does not
    // pan.
    if (!IsCaptured() || !(flags & kMkLButton) || !m_panning || m_anchor.IsInvalid())
        return;
    // The anchor goes under the cursor; what is under the cursor pixel afterwards is the anchor of the next
    // move (the same world point, up to the rounding of the mapping).
    view->PanBy(m_anchor, world);
    m_anchor = view->ScreenToWorld(pixel);
}

void vcPanTool::OnLButtonUp(vcCadViewFrame* view, unsigned, QPoint, gePoint2)
{
    if (!IsCaptured())
        return;
    ReleaseMouse(view);
    m_panning = false;
    m_anchor.SetInvalid();
}

void vcPanTool::OnRButtonUp(vcCadViewFrame* view, unsigned, QPoint, gePoint2)
{
    Leave(view);
}

void vcPanTool::OnKeyDown(vcCadViewFrame* view, unsigned key, unsigned, unsigned, QPoint, gePoint2)
{
    if (key == kVkEscape)
        Leave(view);
}

void vcPanTool::Leave(vcCadViewFrame* view)
{
    ReleaseMouse(view);
    m_panning = false;
    m_anchor.SetInvalid();
    if (vcViewDocument* doc = GetDocument())
        doc->ActivateSelectTool(0, false);
}
