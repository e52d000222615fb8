#include "forms/ui/uiUpDown.h"

#include <QLineEdit>

uiUpDown::uiUpDown(QWidget* parent) : QAbstractSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    lineEdit()->setReadOnly(true);
    setMaximumWidth(sizeHint().height() + 4);
}

void uiUpDown::stepBy(int steps)
{
    if (stepped && steps != 0)
        stepped(steps > 0 ? -1 : 1);
}
