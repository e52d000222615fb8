#pragma once
// "Notes": edits the job's free-text notes in a resizable window. The text and the window's last rectangle are
// given and read back; `edited` tells whether the text was changed at all (typing it back still counts).

#include <QDialog>
#include <QRect>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class uiNotesDialog : public QDialog
{
public:
    static constexpr int kTemplate = 606;

    // An empty rectangle (no positive width and height) leaves the window at its own size and place.
    uiNotesDialog(const QString& text, const QRect& rect, QWidget* parent = nullptr);

    const QString& GetText() const { return m_text; }
    const QRect& GetRect() const { return m_rect; }
    bool IsEdited() const { return m_edited; }

    // OK: the text and the window rectangle are taken, the dialog closes.
    void OnOK();

    QPlainTextEdit* Edit() const { return m_edit; }
    QPushButton* OkButton() const { return m_ok; }

private:
    QString m_text;
    QRect m_rect;
    bool m_edited = false;
    QPlainTextEdit* m_edit;
    QLabel* m_hint;
    QPushButton* m_ok;
};
