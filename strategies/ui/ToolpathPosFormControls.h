#pragma once
// The controls the material and job setup forms build alike: bold headings, labels, edits named by their label
// (the label is the edit's buddy, which assistive tools read as its name), the job's unit name and the pictures
// of the two Z zero choices.

#include "util/ui/utTaskPanelDlg.h"

#include <QString>

#include <functional>

class QGridLayout;
class QLabel;
class QRadioButton;
class QLineEdit;
class QPixmap;
class QWidget;

// The form's grid, close set so that a form fits the width of a tool box.
QGridLayout* SetupGrid(QWidget* form);
// String 125 "mm" or string 126 "polegadas".
QString SetupUnitsName(bool inMM);
// A label with the control id; a bold one for a heading.
QLabel* SetupHeading(QWidget* parent, const QString& text, int id);
QLabel* SetupLabel(QWidget* parent, const QString& text, int id);
// An edit with the control id, labelled by `buddy`.
QLineEdit* SetupEdit(QWidget* parent, int id, QLabel* buddy);

// Picture 607 of the material setup form: the clearance (Z1) and plunge (Z2) gaps above the material surface.
QPixmap GapsPicture();
// A radio of a Z zero choice showing its picture alone, named (and tipped) by what it means.
QRadioButton* SetupZZeroRadio(QWidget* parent, int id, bool onTable, const QString& name);
// Buttons 1 "OK" and 2 "Cancelar" on that row of the form's grid, the rows below it stretching.
void SetupOkCancelRow(QWidget* form, QGridLayout* grid, int row, std::function<void()> ok,
                      std::function<void()> cancel);

// The form's control of that id as that kind of control, or null.
template <class Control> Control* SetupControl(const utTaskPanelDlg* form, int id)
{
    return qobject_cast<Control*>(form->GetDlgItem(id));
}

// The pictures of the two Z zero choices (pictures 208 and 209 of the setup forms): a section of the material
// on the machine table with the zero plane marked on its surface or on the table.
QPixmap ZZeroPicture(bool onTable);
