/*
 * Turns a spin box into a bare pair of arrows that reports steps through a callback and holds no
 * number; the count stays in the edit beside it.
 */
#include "forms/ui/uiUpDown.h"

#include "forms/fmShapeForms.h"
#include "util/ui/utTaskPanelDlg.h"
#include "util/ui/utWindowHelpers.h"

#include <QGridLayout>
#include <QLineEdit>

uiUpDown::uiUpDown(QWidget* parent) : QAbstractSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    lineEdit()->setReadOnly(true);
    setMaximumWidth(sizeHint().height() + 4);
}

void uiUpDown::stepBy(int steps)
{
    // Only the sign counts: stepBy(10) reports a single -1, stepBy(-1) reports +1.
    if (stepped && steps != 0)
        stepped(steps > 0 ? -1 : 1);
}

uiUpDown* uiAddCountSpin(utTaskPanelDlg* form, int spinId, QLineEdit* edit, int lowest, int above,
                         const std::function<void()>& read)
{
    auto* spin = new uiUpDown(form);
    utTaskPanelDlg::SetControlId(spin, spinId);
    if (auto* grid = qobject_cast<QGridLayout*>(form->layout()))
        grid->addWidget(spin, grid->rowCount() - 1, 2);
    spin->stepped = [edit, lowest, above, read](int delta) {
        int value = utGetWindowInt(edit);
        // A refused step leaves the edit as it was and does not call read.
        if (!fmSpinStep(value, delta, lowest, above))
            return;
        utSetWindowInt(edit, value);
        read();
    };
    return spin;
}
