#pragma once
// The machining-time summary of the toolpath tab (command 32957): the estimated time of every toolpath of the job
// and their total, with the rapid rate, its units and the scale factor that the estimates use. It takes the tool
// box alone; "Fechar" stores the settings and gives the tab back its toolpath list.

#include "util/ui/utTaskPanelDlg.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class ToolpathSummaryForm : public utTaskPanelDlg
{
    Q_OBJECT
public:
    enum
    {
        IDD = 231,
        IDC_RAPID_UNITS = 1039,
        IDC_SCALE_FACTOR = 1100,
        IDC_RAPID_RATE = 1101,
        IDC_SETTINGS_HEADING = 1103,
        IDC_EACH_HEADING = 1104,
        IDC_TOTAL_HEADING = 1105,
        IDC_TOTAL = 1106,
        IDC_TIMES = 1448,
        IDC_CLOSE = 2,
    };
    static constexpr int kCaptionString = 182;

    // Reads the settings again (with their loading limits).
    explicit ToolpathSummaryForm(QWidget* parent = nullptr);
    ~ToolpathSummaryForm() override;

    // Every toolpath's line (name, a line break and six blanks, its time, a line break) and the total.
    void FillSummary();
    // The controls changed: the settings take them and every time is estimated again.
    void OnSettingsChanged();
    // "Fechar": the settings are stored and the tab shows its list again.
    void OnClose();

    QLineEdit* RapidRateEdit() const { return m_rapidRate; }
    QComboBox* RapidUnitsCombo() const { return m_rapidUnits; }
    QLineEdit* ScaleFactorEdit() const { return m_scale; }
    QLabel* TotalLabel() const { return m_total; }
    QPlainTextEdit* TimesEdit() const { return m_times; }
    QPushButton* CloseButton() const { return m_close; }
    // The lines as FillSummary made them ("\r\n" line breaks; the edit shows them as plain line breaks).
    const QString& GetTimesText() const { return m_timesText; }

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;

private:
    void EnableClose();

    QLineEdit* m_rapidRate = nullptr;
    QComboBox* m_rapidUnits = nullptr;
    QLineEdit* m_scale = nullptr;
    QLabel* m_total = nullptr;
    QPlainTextEdit* m_times = nullptr;
    QPushButton* m_close = nullptr;
    QString m_timesText;
    int m_exchanging = 0;
};
