#pragma once
// The task-panel form that joins the selected open vectors whose ends meet within a tolerance. While it is open
// it shows how many of the selected vectors are closed and open now, and how many would be closed and open after
// joining at the typed tolerance; "Unir" replaces the selected open vectors by the joined result as one undo
// step. Groups and text blocks cannot be joined: selecting one while the form is open deselects it at once.
//
// The tolerance is kept in the settings section "JoinVectors" under "ToleranceInMM", always in millimetres.

#include "drawing/vcSelectionMonitor.h"
#include "util/ui/utTaskPanelDlg.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class vcViewDocument;

class JoinForm : public utTaskPanelDlg, public vcSelectionMonitor
{
public:
    static constexpr int kTemplateId = 249;
    static constexpr int kCaptionString = 222;
    static constexpr int kUndoString = 328;
    static constexpr double kDefaultToleranceMM = 0.01;

    explicit JoinForm(vcViewDocument* doc);
    ~JoinForm() override;

    // The tool box takes the form away when this is called (button 2, "Fechar").
    std::function<void()> closeRequested;

    // The counts of the selection now and after joining, shown in the read-outs; "Unir" enabled when joining
    // would close a vector or leave fewer open ones.
    void Analyse();
    // "Unir".
    void Join();
    double GetTolerance() const { return m_tolerance; }
    QLineEdit* ToleranceEdit() const { return m_edit; }
    QPushButton* JoinButton() const { return m_join; }
    // The read-outs 1129, 1124, 1125 and 1130 in that order.
    QLabel* Readout(int index) const { return m_readouts[index]; }

    void SelectionChanged() override;

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;
    void OnTaskPanelItemSet() override;

private:
    // Reads the typed tolerance; false (read-outs emptied, "Unir" disabled) when it is not a number above 0.
    bool ReadTolerance();
    void EmptyReadouts();
    void Release();

    vcViewDocument* m_doc;
    double m_tolerance = kDefaultToleranceMM;
    bool m_busy = false;
    bool m_hosted = false;
    QLineEdit* m_edit = nullptr;
    QLabel* m_unit = nullptr;
    QPushButton* m_join = nullptr;
    QLabel* m_readouts[4] = {nullptr, nullptr, nullptr, nullptr};
};
