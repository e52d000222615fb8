/*
 * Shows the notes in a plain-text editor and gives back the edited text together with the window's
 * rectangle. The constructor loads both, and OnOK is the one place that stores them again, so
 * leaving the dialog in another way keeps the values it was given. The edited flag is set by the
 * editor's signal, apart from OK.
 */
#include "forms/ui/uiNotesDialog.h"

#include "util/ui/utDialogHelp.h"
#include "util/ui/utTaskPanelDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

uiNotesDialog::uiNotesDialog(const QString& text, const QRect& rect, QWidget* parent)
    : QDialog(parent), m_text(text), m_rect(rect), m_edit(new QPlainTextEdit(this)),
      m_hint(new QLabel(QStringLiteral("To have notes 'auto-open' when file is loaded start notes with a '.'"), this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QStringLiteral("Notes"));
    setAccessibleName(windowTitle());
    setSizeGripEnabled(true);
    utTaskPanelDlg::SetControlId(this, kTemplate);
    m_edit->setAccessibleName(QStringLiteral("Notes"));
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control, so the keyboard can leave the editor; it puts no tab
    // character into the notes.
    m_edit->setTabChangesFocus(true);
    m_hint->setAccessibleName(m_hint->text());
    m_hint->setWordWrap(true);
    m_ok->setAccessibleName(m_ok->text());
    // Return belongs to the text: OK is pressed, not defaulted.
    m_ok->setAutoDefault(false);
    utTaskPanelDlg::SetControlId(m_edit, 1891);
    utTaskPanelDlg::SetControlId(m_hint, 1892);
    utTaskPanelDlg::SetControlId(m_ok, 1);
    // The edit follows both corners, the hint the bottom edge and the width, OK the bottom-right corner.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    utDialogHelp::AddButton(buttons, this, kTemplate);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_hint);
    layout->addLayout(buttons);
    // This size holds when no usable rectangle was given; setGeometry below replaces it.
    resize(420, 300);

    // The text is loaded before textChanged is connected, so that loading it does not mark the
    // notes as edited.
    m_edit->setPlainText(text);
    if (rect.width() > 0 && rect.height() > 0) {
        setAttribute(Qt::WA_ShowWithoutActivating, false);
        setGeometry(rect);
    }
    m_edited = false;
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] { m_edited = true; });
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
}

void uiNotesDialog::OnOK()
{
    m_text = m_edit->toPlainText();
    // geometry() leaves out the window frame, as setGeometry() does, so a stored rectangle reopens
    // the window in the same place without drifting by the frame's width.
    m_rect = geometry();
    accept();
}
