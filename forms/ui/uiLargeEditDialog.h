#pragma once
// The modal editor of long texts that the text form opens: "Editar Texto" with a large multi-line edit (1003)
// that takes Return and scrolls both ways, "OK" (1) and "Cancelar" (2). The caller sets the text, runs it and
// takes the text back after OK.

#include <QDialog>
#include <QString>

class QPlainTextEdit;

class uiLargeEditDialog : public QDialog
{
public:
    explicit uiLargeEditDialog(QWidget* parent = nullptr);

    void SetText(const QString& text);
    // The text of the edit (after OK, what the user typed).
    QString GetText() const;
    QPlainTextEdit* Editor() const { return m_edit; }

private:
    QPlainTextEdit* m_edit;
};
