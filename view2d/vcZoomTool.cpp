/*
 * The base tool's mouse handling works with the band in m_band, and CreateShape turns that band
 * into one of the view's two zoom calls.
 */
#include "view2d/vcZoomTool.h"

#include "view2d/vcCadViewFrame.h"

vcZoomTool::vcZoomTool(vcViewDocument* doc) : vcDrawTool(QStringLiteral("vcZoomTool"), doc, 325)
{
    m_createOnClick = true;
}

bool vcZoomTool::Activate(vcCadViewFrame* view)
{
    const bool ok = vcDrawTool::Activate(view);
    if (view && view->GetHost())
        view->GetHost()->SetCursor(GetCursorId());
    return ok;
}

void vcZoomTool::OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    vcDrawTool::OnMouseMove(view, flags, pixel, world);
}

void vcZoomTool::CreateShape(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2)
{
    if (!view)
        return;
    geBox2 box;
    // A band no larger than the pick distance counts as a click, so a slight slip of the mouse
    // does not zoom onto a tiny box.
    if (!m_band.GetBox(box) || box.MaxLength() <= PickDistance(view))
        view->ZoomAtPoint(pixel.x(), pixel.y(), (flags & kMkShift) ? -2 : 2);
    else
        view->ZoomToBox(box, 0.05);
}
