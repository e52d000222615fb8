#include "view2d/vcDrawingForm.h"

namespace {
vcDrawingForm* s_shown = nullptr;
} // namespace

vcDrawingForm::~vcDrawingForm()
{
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
