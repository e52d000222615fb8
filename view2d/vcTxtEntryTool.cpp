/*
 * Couples ordinary selecting with the text form in the drawing tool box. Each override lets
 * vcSelectTool act first and then reads the selection that results, so a click moves the anchor
 * only when it ends with nothing selected. No pointer to the form is kept: it is looked up on each
 * event, since it may be gone by the next one.
 */
#include "view2d/vcTxtEntryTool.h"

#include "drawing/vcSelectionList.h"
#include "geometry/geBox2.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcDrawingForm.h"
#include "view2d/vcViewDocument.h"

vcTxtEntryTool::vcTxtEntryTool(vcViewDocument* doc)
    : vcSelectTool(QStringLiteral("vcTxtEntryTool"), doc, /*clickOnly=*/true, /*transformAllowed=*/true)
{
}

vcTextEntryForm* vcTxtEntryTool::ShownTextForm()
{
    vcDrawingForm* form = vcDrawingForm::Shown();
    return form ? form->GetTextEntryForm() : nullptr;
}

void vcTxtEntryTool::Deactivate(vcCadViewFrame* view)
{
    vcSelectTool::Deactivate(view);
    vcSelectionList* sel = Selection();
    if (view && sel && !sel->IsEmpty())
        view->Invalidate();
    // Taking the form out of the tool box only hides it; it is deleted once its handlers have returned.
    if (ShownTextForm())
        vcDrawingForm::Shown()->RemoveFromToolbox();
}

void vcTxtEntryTool::DrawFeedback(vcCadViewFrame* view, bool prePass)
{
    vcSelectTool::DrawFeedback(view, prePass);
    // The pre-pass runs before the objects are drawn, so the text is painted over the outline.
    if (!prePass || !view)
        return;
    vcSelectionList* sel = Selection();
    vcTextEntryForm* form = ShownTextForm();
    if (!sel || sel->IsEmpty() || !form || !form->IsAutoLayout())
        return;
    const geBox2 box = form->GetTextBox();
    if (box.IsInvalid())
        return;
    // The first corner is repeated to close the line: a box from (0,0) to (4,2) runs (0,0), (4,0),
    // (4,2), (0,2), (0,0).
    const gePoint2 outline[5] = {{box.MinX(), box.MinY()},
                                 {box.MaxX(), box.MinY()},
                                 {box.MaxX(), box.MaxY()},
                                 {box.MinX(), box.MaxY()},
                                 {box.MinX(), box.MinY()}};
    view->SetPen(kBoxColour, /*dotted=*/false, /*force=*/false);
    view->DrawPolyline(outline, 5, /*xorMode=*/false);
}

void vcTxtEntryTool::OnLButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    vcSelectTool::OnLButtonUp(view, flags, pixel, world);
    vcSelectionList* sel = Selection();
    vcTextEntryForm* form = ShownTextForm();
    if (world.IsInvalid() || (sel && !sel->IsEmpty()) || !form || form->IsAutoLayout())
        return;
    form->SetTextPosition(world.x, world.y);
}

bool vcTxtEntryTool::CanTransform(int kinds)
{
    const bool allowed = vcSelectTool::CanTransform(kinds);
    // The refusal affects later queries only; this one still gets the base answer.
    if (allowed)
        RefuseTransformUntilSelectionChanges(kRefusedKind);
    return allowed;
}
