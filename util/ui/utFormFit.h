#pragma once
// Fitting a tool box form to the width it is given: every text shows whole. Labels wrap their words and their rows
// grow; a check box or radio button whose text is wider than its cell breaks its text into lines at the spaces (its
// accessible name keeps the whole text); the form takes the height its layout asks at that width.

#include <QString>

class QAbstractButton;
class QWidget;

// The labels of the form with text wrap their words (pictures and empty labels are left alone).
void utWrapFormLabels(QWidget* form);

// Wraps the labels, lays the form out at the width, breaks the button texts that do not fit their cells and
// resizes the form to the width and the height its layout asks for it; edits show the start of their texts. From
// then on the button texts are broken anew whenever the form's width changes. A width of 0 or less does nothing.
void utFitFormToWidth(QWidget* form, int width);

// utFitFormToWidth at the parent's width (the tool box group the form is shown in); nothing without a parent.
void utFitFormToParent(QWidget* form);

// The text of a check box or radio button as it was given, before any line breaks were put in to fit it.
QString utWholeButtonText(const QAbstractButton* button);
