/*
 * Gives the forms for stored toolpaths their shared parts: renumbered tool buttons, a Calculate
 * button without an action, and a length reader that keeps the old value on bad text.
 */
#include "strategies/ui/uiStoredToolpathForm.h"

#include <QLineEdit>
#include <QLocale>

#include <cmath>

bool uiStoredToolpathForm::UpdateControls()
{
    uiToolpathForm::UpdateControls();
    if (QWidget* select = GetDlgItem(kStoredSelectToolButton))
        select->setEnabled(true);
    if (QWidget* edit = GetDlgItem(kStoredEditToolButton))
        edit->setEnabled(GetTool(kMainTool) != nullptr);
    return true;
}

void uiStoredToolpathForm::AddStoredToolControls()
{
    AddToolControls(kMainTool);
    // Once renumbered, the buttons are no longer found under their usual ids, so UpdateControls
    // here has to enable them itself.
    if (QWidget* select = GetDlgItem(kSelectToolButton))
        SetControlId(select, kStoredSelectToolButton);
    if (QWidget* edit = GetDlgItem(kEditToolButton))
        SetControlId(edit, kStoredEditToolButton);
}

void uiStoredToolpathForm::AddStoredFormButtons()
{
    AddCalculateButtons(/*calculates=*/false);
}

bool uiStoredToolpathForm::ReadShownLength(int id, double limit, double& value) const
{
    const QLineEdit* edit = Edit(id);
    if (!edit)
        return false;
    bool ok = false;
    const double typed = QLocale::c().toDouble(edit->text().trimmed(), &ok);
    // The limit is inclusive on both sides: with 100000, the text -100000 is taken and 100000.5 is
    // refused.
    if (!ok || !std::isfinite(typed) || std::fabs(typed) > limit)
        return false;
    value = typed;
    return true;
}

mcToolpath* uiStoredToolpathForm::Calculate(vdProgress* /*progress*/, bool /*makePreview*/)
{
    return nullptr;
}
