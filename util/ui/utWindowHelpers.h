#pragma once
// Numbers in the edit fields of forms: writing them with unit-dependent decimals, reading them back leniently
// (bad text reads as 0), trimming, and the caret placement that forms rely on while the user types.
//
// The window is a line edit, a text edit, an editable combo box or spin box (their line edit), or any widget
// with a text (label, button, group box); for another widget its window title stands for the text.

#include <QString>

class QWidget;

// Default decimals for unit-dependent formatting.
constexpr int kDecimalsMM = 3;
constexpr int kDecimalsInch = 4;

// The window's text (empty for no window).
QString utGetWindowText(const QWidget* window);
// Sets the window's text as the platform's edit fields do: the caret goes to the start of the new text.
void utSetWindowText(QWidget* window, const QString& text);

// Sets the text to the value formatted "%d".
void utSetWindowInt(QWidget* window, int value);
// The text read as a double: white space at both ends is ignored (`trailingSpace`, when given, tells whether
// there was some at the end); ".", "+", "-" and "," may each come once before the first digit, anything else
// before it gives 0; then the number is read in the C locale ("." separates the decimals, a "," ends the number).
double utGetWindowDouble(const QWidget* window, bool* trailingSpace = nullptr);
// The text trimmed and read as a whole number; 0 when it does not start with one.
int utGetWindowInt(const QWidget* window);
// Removes white space at both ends of the text; with `caretToEnd` the caret goes to the end.
void utTrimWindowText(QWidget* window, bool caretToEnd);
// Sets the text to the value with `decimals` decimals (3 in millimetres and 4 in inches when negative), trailing
// zeros beyond the first decimal dropped. When the window has the keyboard focus the caret goes to the end, so
// that typing continues there.
void utSetWindowDouble(QWidget* window, double value, bool inMM, int decimals);
// The same text, followed with `withUnits` by " " and the job's unit name; the caret is left to the text setting.
void utSetWindowLength(QWidget* window, double value, bool inMM, int decimals, bool withUnits);
