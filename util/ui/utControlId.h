#pragma once
// Controls by number: the forms and the frame give their controls the numbers that the program's tables use
// (dialog control ids, the status bar's 59393), and look them up by these numbers.

class QWidget;

void utSetControlId(QWidget* control, int id);
// The control's number, -1 when it has none.
int utGetControlId(const QWidget* control);
// The first descendant of `root` (depth first, in child order) with that number, or null.
QWidget* utFindControl(const QWidget* root, int id);
