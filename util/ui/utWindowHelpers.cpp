/*
 * Reads and writes the text of many kinds of widget through one pair of functions, utGetWindowText
 * and utSetWindowText, on which the number, trimming and length helpers are built. Both look for
 * an inner line edit first and then try the widget classes in turn, ending with the window title.
 * Writing to a line edit puts its caret at the start, so helpers that want it at the end move it
 * after the text is set.
 */
#include "util/ui/utWindowHelpers.h"

#include "util/utAppServices.h"
#include "util/utFormat.h"
#include "util/utNumberScan.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <climits>

namespace {
// The line edit that holds the window's text, or null.
QLineEdit* LineEditOf(const QWidget* window)
{
    // The const_cast lets one lookup serve both the reading and the writing functions.
    if (auto* edit = qobject_cast<QLineEdit*>(const_cast<QWidget*>(window)))
        return edit;
    // This is null for a combo box that is not editable, so callers still need their own combo box
    // branch after this lookup.
    if (auto* combo = qobject_cast<const QComboBox*>(window))
        return combo->lineEdit();
    // QAbstractSpinBox keeps its lineEdit() accessor protected, so the edit is found as a direct
    // child instead.
    if (qobject_cast<const QAbstractSpinBox*>(window))
        return window->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

void CaretToEnd(QWidget* window)
{
    if (QLineEdit* edit = LineEditOf(window)) {
        edit->end(false); // also scrolls the caret into view
        return;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(window)) {
        plain->moveCursor(QTextCursor::End);
        plain->ensureCursorVisible();
        return;
    }
    if (auto* rich = qobject_cast<QTextEdit*>(window)) {
        rich->moveCursor(QTextCursor::End);
        rich->ensureCursorVisible();
    }
}
} // namespace

QString utGetWindowText(const QWidget* window)
{
    if (!window)
        return QString();
    if (QLineEdit* edit = LineEditOf(window))
        return edit->text();
    if (auto* combo = qobject_cast<const QComboBox*>(window))
        return combo->currentText();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(window))
        return spin->text();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(window))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(window))
        return rich->toPlainText();
    if (auto* label = qobject_cast<const QLabel*>(window))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(window))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(window))
        return group->title();
    return window->windowTitle();
}

void utSetWindowText(QWidget* window, const QString& text)
{
    if (!window)
        return;
    if (QLineEdit* edit = LineEditOf(window)) {
        edit->setText(text);
        // QLineEdit::setText leaves the caret at the end, hence the explicit move.
        edit->setCursorPosition(0);
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(window)) {
        // Only a combo box without a line edit gets here; Qt then selects the entry with this
        // text, and leaves the selection alone if there is none.
        combo->setCurrentText(text);
        return;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(window)) {
        plain->setPlainText(text);
        return;
    }
    if (auto* rich = qobject_cast<QTextEdit*>(window)) {
        rich->setPlainText(text);
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(window)) {
        label->setText(text);
        return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(window)) {
        button->setText(text);
        return;
    }
    if (auto* group = qobject_cast<QGroupBox*>(window)) {
        group->setTitle(text);
        return;
    }
    window->setWindowTitle(text);
}

void utSetWindowInt(QWidget* window, int value)
{
    utSetWindowText(window, QString::number(value));
}

double utGetWindowDouble(const QWidget* window, bool* trailingSpace)
{
    if (trailingSpace)
        *trailingSpace = false;
    const QString raw = utGetWindowText(window);
    qsizetype begin = 0;
    qsizetype end = raw.size();
    while (begin < end && raw[begin].isSpace())
        ++begin;
    while (end > begin && raw[end - 1].isSpace())
        --end;
    // The flag is set for "12 " but not for a text of blanks only, because the first loop has then
    // consumed everything and end has not moved.
    if (end < raw.size() && trailingSpace)
        *trailingSpace = true;
    const QStringView text = QStringView(raw).mid(begin, end - begin);
    if (text.isEmpty())
        return 0.0;

    // Up to the first digit only a sign, a point and a comma may come, each once.
    bool seenPoint = false, seenPlus = false, seenMinus = false, seenComma = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            double value = 0.0;
            // The scanner gets the text from its start, not from this digit, so that the sign and
            // point passed over still count. For "-.5" the loop marks the minus and the point,
            // meets 5 and scans "-.5"; "--5" ends with 0 at the second minus.
            return utScanDouble(text, value) ? value : 0.0;
        }
        bool* seen = nullptr;
        if (c == u'.')
            seen = &seenPoint;
        else if (c == u'+')
            seen = &seenPlus;
        else if (c == u'-')
            seen = &seenMinus;
        else if (c == u',')
            seen = &seenComma;
        if (!seen || *seen)
            return 0.0;
        *seen = true;
    }
    return 0.0; // no digit at all
}

int utGetWindowInt(const QWidget* window)
{
    const QString text = utGetWindowText(window).trimmed();
    long value = 0;
    if (text.isEmpty() || !utScanLong(QStringView(text), value))
        return 0;
    // Where long is wider than int, a number out of range is clamped to the nearest limit rather
    // than cut to its low bits.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

void utTrimWindowText(QWidget* window, bool caretToEnd)
{
    if (!window)
        return;
    // The comparison below needs the untrimmed text, so both forms are kept.
    const QString text = utGetWindowText(window);
    const QString trimmed = text.trimmed();
    // Writing back an unchanged text would only move the caret.
    if (trimmed != text)
        utSetWindowText(window, trimmed);
    if (caretToEnd)
        CaretToEnd(window);
}

namespace {
QString NumberText(double value, bool inMM, int decimals)
{
    // Zero is a valid request for no decimals; only a negative count selects the unit's default.
    const int d = decimals >= 0 ? decimals : (inMM ? kDecimalsMM : kDecimalsInch);
    return utFormatDouble(value, 1, d, 1);
}
} // namespace

void utSetWindowDouble(QWidget* window, double value, bool inMM, int decimals)
{
    if (!window)
        return;
    utSetWindowText(window, NumberText(value, inMM, decimals));
    // Setting the text has just moved a line edit's caret to the start, which would make the
    // user's next character land before the number.
    if (window->hasFocus())
        CaretToEnd(window);
}

void utSetWindowLength(QWidget* window, double value, bool inMM, int decimals, bool withUnits)
{
    if (!window)
        return;
    QString text = NumberText(value, inMM, decimals);
    // inMM chooses only the decimals, while the unit name comes from the job, so the caller has to
    // pass the flag that matches the job's units.
    if (withUnits)
        text += u' ' + GetJobUnitsName();
    utSetWindowText(window, text);
}
