#pragma once
// What the fluting, prism carving and imported-toolpath forms share about their number edits: the check of a
// number typed into an edit before anything is calculated from it, and the narrow number edits of the panel.

#include <QString>

class QLineEdit;

// The edit's text as a finite number no larger than `limit` in size. Anything else ("abc", "nan", "1e308", an
// empty edit) shows a message naming the field and gives the edit the keyboard focus; false then, `value` left
// alone.
bool uiReadCheckedNumber(QLineEdit* edit, const QString& field, double limit, double& value);

// The edit keeps to the width of a number; its label, when it has no room left, wraps instead of losing text.
void uiNarrowNumberEdit(QLineEdit* edit);
