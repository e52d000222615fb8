/*
 * Holds the one pointer to the form on show and lets a tool close that form and return to
 * selection.
 */
#include "view2d/vcDrawingForm.h"

#include "view2d/vcViewDocument.h"

namespace {
vcDrawingForm* s_shown = nullptr;
} // namespace

vcDrawingForm::~vcDrawingForm()
{
    // A form destroyed after another was registered must leave the newer one in place.
    if (s_shown == this)
        s_shown = nullptr;
}

vcDrawingForm* vcDrawingForm::Shown()
{
    return s_shown;
}

void vcDrawingForm::SetShown(vcDrawingForm* form)
{
    s_shown = form;
}

void vcDrawingForm::SetCursorPosition(const gePoint2&, fmPolylineBuilder*) {}

void vcCloseDrawingForm(vcViewDocument* doc)
{
    if (vcDrawingForm* form = vcDrawingForm::Shown())
        form->RemoveFromToolbox();
    if (doc)
        doc->ActivateSelectTool(0, false);
}
