#pragma once
// The program's message box on Qt: the HTML texts of the string table in a modal QMessageBox, with the buttons,
// default button and icon that the MB_* flags ask for.

#include "util/utMessageSink.h"

#include <QMessageBox>
#include <QPointer>

class QWidget;

class utQtMessageSink : public utMessageSink
{
public:
    // `owner` is the window that owns every box (usually the main window); without one the active window does.
    explicit utQtMessageSink(QWidget* owner = nullptr);

    int Show(const QString& text, unsigned flags, const QString& caption) override;
    void ShowPlain(const QString& text) override;
    int ShowWithCheck(const QString& text, unsigned flags, const QString& caption, const QString& checkText,
                      bool* checked) override;

    // The box Show would open for these arguments, not yet shown (for the caller to exec()).
    static void Configure(QMessageBox& box, const QString& text, unsigned flags, const QString& caption);
    // The button id (IDOK, IDYES, ...) of a standard button.
    static int ResultOf(QMessageBox::StandardButton button);
    // The line breaks and runs of blanks of a message text kept in its rich-text form.
    static QString ToRichText(const QString& text);

private:
    QPointer<QWidget> m_owner;
};
