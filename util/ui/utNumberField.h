#pragma once
// The check of a form's number field before its value is used: the text holds one finite number within the job's
// limits and the field's sign rule (utValueCheck.h), or the user gets the field's message and the field keeps the
// focus with its text selected, so that it can be typed over at once.

#include "util/utValueCheck.h"

#include <QString>

class QLineEdit;
class QWidget;

// The name the messages give the field: the text of the label whose buddy it is, without "&" and the closing
// colon; else its accessible name.
QString utFieldName(const QLineEdit* edit);

// Checks the field's text. True with the value in *value (when given); on a fault the message naming the field is
// shown (exclamation, OK only), the field takes the focus with its text selected, and the answer is false.
bool utCheckNumberField(QLineEdit* edit, const utValueRule& rule, const utValueLimits& limits,
                        double* value = nullptr);

// utCheckNumberField over every number field of `form` in its tab order: each visible (relative to the form),
// enabled and editable line edit that is not marked as a text field (utMarkTextField) nor part of a combo or spin
// box, under its rule (utSetFieldRule). False at the first field that fails.
bool utCheckNumberFields(QWidget* form, const utValueLimits& limits);

// Marks a line edit as holding text (a name, a file), which utCheckNumberFields passes over; and a field's rule,
// which utFieldRule reads back (the Number rule for a field without one).
void utMarkTextField(QLineEdit* edit);
bool utIsTextField(const QLineEdit* edit);
void utSetFieldRule(QLineEdit* edit, const utValueRule& rule);
utValueRule utFieldRule(const QLineEdit* edit);
