/*
 * Shows message boxes described by MB_ flags as QMessageBox dialogs and answers with the matching
 * ID values. Show and ShowWithCheck build a box, let Configure translate the flags into text,
 * buttons, default and icon, and leave running it to RunBox, which turns the outcome into an id.
 * ButtonsOf is the common table: both the default button and the answer for a closed box are
 * derived from its order. ShowPlain uses none of this and returns no answer.
 */
#include "util/ui/utQtMessageSink.h"

#include "util/utAppServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace {
// The buttons of each MB_ type value, in the order the default-button flags count them.
std::vector<QMessageBox::StandardButton> ButtonsOf(unsigned flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {QMessageBox::Ok, QMessageBox::Cancel};
    case MB_ABORTRETRYIGNORE:
        return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case MB_YESNOCANCEL:
        return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case MB_YESNO:
        return {QMessageBox::Yes, QMessageBox::No};
    case MB_RETRYCANCEL:
        return {QMessageBox::Retry, QMessageBox::Cancel};
    default:
        return {QMessageBox::Ok};
    }
}

// What a box closed without a button press answers: Cancel where there is one, else the only or last button.
int ClosedResult(unsigned flags)
{
    // The list is never empty, so back() is valid. A closed Yes/No box answers IDNO, a closed
    // Abort/Retry/Ignore box IDIGNORE.
    const auto buttons = ButtonsOf(flags);
    for (const auto b : buttons) {
        if (b == QMessageBox::Cancel)
            return IDCANCEL;
    }
    return utQtMessageSink::ResultOf(buttons.back());
}

// Runs the configured box; the id of the button pressed.
int RunBox(QMessageBox& box, unsigned flags)
{
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        return ClosedResult(flags);
    // A clicked button that is not a standard one has no id of its own and is treated like closing
    // the box.
    const QMessageBox::StandardButton button = box.standardButton(clicked);
    return button == QMessageBox::NoButton ? ClosedResult(flags) : utQtMessageSink::ResultOf(button);
}
} // namespace

utQtMessageSink::utQtMessageSink(QWidget* owner) : m_owner(owner) {}

QString utQtMessageSink::ToRichText(const QString& text)
{
    // The texts break lines with "\n" as well as "<br>", and indent with blanks; outside the tags both become
    // their HTML forms so that the box shows them.
    QString out;
    out.reserve(text.size() + text.size() / 8);
    bool inTag = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'<')
            inTag = true;
        else if (c == u'>')
            inTag = false;
        // The first half of a "\r\n" pair is dropped so that the pair gives one break; a lone "\r"
        // gives a break of its own.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        if (c == u'\n' || c == u'\r') {
            out += QStringLiteral("<br>");
            continue;
        }
        // HTML collapses runs of blanks, so each blank with a blank beside it is replaced: "a  b"
        // gets two "&nbsp;". A single blank stays, so the text can still wrap there, and blanks
        // inside a tag stay because they separate its attributes.
        if (!inTag && c == u' ' && ((i + 1 < text.size() && text[i + 1] == u' ') || (i > 0 && text[i - 1] == u' '))) {
            out += QStringLiteral("&nbsp;");
            continue;
        }
        out += c;
    }
    return out;
}

int utQtMessageSink::ResultOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Abort:
        return IDABORT;
    case QMessageBox::Retry:
        return IDRETRY;
    case QMessageBox::Ignore:
        return IDIGNORE;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    // QMessageBox::NoButton and buttons that ButtonsOf doesn't use end here.
    default:
        return IDCANCEL;
    }
}

void utQtMessageSink::Configure(QMessageBox& box, const QString& text, unsigned flags, const QString& caption)
{
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::RichText);
    box.setText(ToRichText(text));

    const auto buttons = ButtonsOf(flags);
    QMessageBox::StandardButtons set;
    for (const auto b : buttons)
        set |= b;
    box.setStandardButtons(set);
    // The default-button bits give an index after the shift: 0x0100 is 1, the second button. An
    // index past the end is cut to the last one, so 0x0200 on a Yes/No box selects No.
    const size_t defaultIndex = std::min<size_t>((flags & MB_DEFMASK) >> 8, buttons.size() - 1);
    // Must follow setStandardButtons, since the box can only make a button it already has the
    // default.
    box.setDefaultButton(buttons[defaultIndex]);

    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONASTERISK:
        box.setIcon(QMessageBox::Information);
        break;
    case MB_USERICON: {
        // The program's own icon.
        const QIcon icon = QApplication::windowIcon();
        if (icon.isNull()) {
            box.setIcon(QMessageBox::NoIcon);
        } else {
            // A pixmap set by hand isn't sized by the box, so the size the style uses for message
            // box icons is asked for.
            const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
            box.setIconPixmap(icon.pixmap(size, size));
        }
        break;
    }
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
}

int utQtMessageSink::Show(const QString& text, unsigned flags, const QString& caption)
{
    // Without an owner the active window serves as parent; if there is none either, the box has no
    // parent.
    QWidget* owner = m_owner ? m_owner.data() : QApplication::activeWindow();
    QMessageBox box(owner);
    Configure(box, text, flags, caption);
    return RunBox(box, flags);
}

int utQtMessageSink::ShowWithCheck(const QString& text, unsigned flags, const QString& caption,
                                   const QString& checkText, bool* checked)
{
    QWidget* owner = m_owner ? m_owner.data() : QApplication::activeWindow();
    QMessageBox box(owner);
    Configure(box, text, flags, caption);
    // The box owns the check box, so its state must be read before the box goes out of scope. It
    // starts unticked whatever *checked holds.
    auto* check = new QCheckBox(checkText, &box);
    box.setCheckBox(check);
    const int answer = RunBox(box, flags);
    // Written whatever the answer, so a tick also counts when the box is cancelled or closed.
    if (checked)
        *checked = check->isChecked();
    return answer;
}

void utQtMessageSink::ShowPlain(const QString& text)
{
    // The framework's plain box: plain text, OK only, no owner.
    QMessageBox box;
    box.setWindowTitle(GetProductName());
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setIcon(QMessageBox::Warning);
    box.exec();
}
