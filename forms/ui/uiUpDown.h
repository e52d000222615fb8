#pragma once
// The up-down control beside a count edit: its arrows report a step with the platform's sign (the up arrow a
// negative delta), and the form decides what the step does to the count.

#include <QAbstractSpinBox>

#include <functional>

class QLineEdit;
class utTaskPanelDlg;

class uiUpDown : public QAbstractSpinBox
{
public:
    explicit uiUpDown(QWidget* parent = nullptr);
    // Called with the delta of each step: -1 for the up arrow, +1 for the down arrow.
    std::function<void(int)> stepped;
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

// The up-down control `spinId` of a count edit, in the last row of the form's grid (third column): each step is
// applied within lowest..above-1 (fmSpinStep), the edit written and `read` called.
uiUpDown* uiAddCountSpin(utTaskPanelDlg* form, int spinId, QLineEdit* edit, int lowest, int above,
                         const std::function<void()>& read);
