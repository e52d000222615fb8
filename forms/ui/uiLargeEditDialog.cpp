/*
 * Edits a long text in a modal window. SetText fills the edit before the dialog runs and GetText
 * reads it afterwards. The edit keeps its text however the dialog closes, so the caller must check
 * the result before taking it.
 */
#include "forms/ui/uiLargeEditDialog.h"

#include "util/ui/utTaskPanelDlg.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

uiLargeEditDialog::uiLargeEditDialog(QWidget* parent) : QDialog(parent), m_edit(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Editar Texto"));
    // Lines break only where the user typed a break; longer ones are reached with the horizontal
    // scroll bar.
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    utTaskPanelDlg::SetControlId(m_edit, 1003);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    utTaskPanelDlg::SetControlId(ok, 1);
    utTaskPanelDlg::SetControlId(cancel, 2);
    // Return belongs to the edit: no button is the default.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    // The stretch factor gives the edit the extra height when the window grows.
    layout->addWidget(m_edit, 1);
    layout->addLayout(buttons);
    resize(480, 320);
}

void uiLargeEditDialog::SetText(const QString& text)
{
    m_edit->setPlainText(text);
}

QString uiLargeEditDialog::GetText() const
{
    return m_edit->toPlainText();
}
