#include "view2d/vcToolpathTabTool.h"

#include "drawing/vcCadContour.h"

namespace {
vcToolpathTabTool::Form* gOpenForm = nullptr;
} // namespace

vcToolpathTabTool::Form::~Form() = default;

vcToolpathTabTool::vcToolpathTabTool(vcViewDocument* doc) : vcCadTool(QStringLiteral("vcToolpathTabTool"), doc) {}

vcToolpathTabTool::~vcToolpathTabTool() = default;

bool vcToolpathTabTool::Activate(vcCadViewFrame* view)
{
    const bool ok = vcCadTool::Activate(view);
    vcCadContour::SetTabDisplay(true);
    return ok;
}

void vcToolpathTabTool::Deactivate(vcCadViewFrame* view)
{
    vcCadContour::SetTabDisplay(false);
    vcCadTool::Deactivate(view);
    if (gOpenForm && !gOpenForm->IsClosing())
        gOpenForm->CloseForToolSwitch();
}

void vcToolpathTabTool::SetOpenForm(Form* form)
{
    gOpenForm = form;
}

vcToolpathTabTool::Form* vcToolpathTabTool::GetOpenForm()
{
    return gOpenForm;
}
