#pragma once
// "Propriedades do Nó": exact X and Y coordinates of one node of a contour. The node handle gives it the
// node's position, runs it and, when it returns OK with `changed` set, moves the node. "Aplicar" stays greyed
// until either field is edited and then becomes the default button; until then "Cancelar" is the default.
// A value typed back to the old one still counts as changed. Aplicar accepts only finite numbers within the
// drawing's range; anything else is reported and the dialog stays open with what was typed.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class uiNodePropertiesDialog : public QDialog
{
public:
    static constexpr int kTemplate = 456;
    // The largest coordinate the dialog accepts, in either unit.
    static constexpr double kLimit = 1.0e6;

    explicit uiNodePropertiesDialog(bool inMM, QWidget* parent = nullptr);

    // The position: set by the caller before the dialog runs, read back after it.
    double X = 0.0;
    double Y = 0.0;
    bool IsChanged() const { return m_changed; }

    // Writes X and Y into the fields (with the unit's decimals).
    void WriteControls();
    // Reads both fields; false (X and Y untouched) for a text that is not a finite number within kLimit.
    bool ReadControls();

    int exec() override;

    QLineEdit* XEdit() const { return m_x; }
    QLineEdit* YEdit() const { return m_y; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* CancelButton() const { return m_cancel; }

private:
    void FieldEdited();
    void Apply();

    bool m_inMM;
    bool m_changed = false;
    bool m_writing = false; // WriteControls fills the fields: no change of the user's
    QLineEdit* m_x;
    QLineEdit* m_y;
    QLabel* m_xUnit;
    QLabel* m_yUnit;
    QPushButton* m_apply;
    QPushButton* m_cancel;
};
