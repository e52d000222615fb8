#pragma once
// The save-toolpath form of the toolpath tab (command 32902), below the toolpath list: it writes the visible
// toolpaths (or the current one) through the chosen post-processor, shows which toolpaths that will be, or why
// nothing can be written, and asks for the wrap settings of a post-processor that wraps an axis. It follows the
// toolpath manager and refreshes itself on every toolpath change.

#include "machining/mcToolpathMonitor.h"
#include "machining/mcToolpathSaver.h"
#include "strategies/WrapOutput.h"
#include "util/ui/utTaskPanelDlg.h"

#include <QString>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class ToolpathSaverControls;

class ToolpathSaveForm : public utTaskPanelDlg, public mcToolpathSaver, public mcToolpathMonitor
{
    Q_OBJECT
public:
    enum
    {
        IDD = 207,
        IDC_VISIBLE = 1065,
        IDC_LIST_HEADING = 1067,
        IDC_LIST = 1448,
        IDC_REASON = 1902,
        IDC_CLOSE = 2,
    };
    static constexpr int kCaptionString = 142;

    // Watches the process-wide toolpath manager; the job's parameters and path go to the post-processors.
    explicit ToolpathSaveForm(QWidget* parent = nullptr);
    ~ToolpathSaveForm() override;

    // --- the saver ---------------------------------------------------------------------------------------
    bool OutputVisibleToolpaths() override;
    bool CanSave() override { return true; }
    bool PrepareWrappedOutput(bool wrapX, mcToolpathOutputHeader* header) override;
    bool IsPostProcessorFixed() override { return false; }
    bool ChooseOutputFile(const QString& defaultExtension, const QString& fileName, const QString& filter,
                          QString& path) override;
    bool ChoosePrinter(QString& deviceName, QString& driverName) override;
    void UpdateFormControls() override;

    // --- the toolpath manager ------------------------------------------------------------------------------
    void OnToolpathChanged(mcToolpath* toolpath) override;
    void OnCurrentToolpathChanged(mcToolpath* toolpath) override;
    void OnToolpathListChanged() override;

    // --- the form ------------------------------------------------------------------------------------------
    // The check of the output (the reason in `text` on failure).
    bool ValidateOutput(QString* text);
    // The reason or the list of what will be written, the save and device controls; false when nothing can be
    // written.
    bool UpdateControls() override;
    void OnTaskPanelItemSet() override;
    void OnToolpathsChanged() override;
    // Check box 1065.
    void OnVisibleClicked();
    // The save button.
    void OnSave();

    // The rotary dialog of wrapped output (tests answer it themselves).
    WrapDialogFunction wrapDialog;

    QCheckBox* VisibleCheck() const { return m_visible; }
    QPlainTextEdit* ListEdit() const { return m_list; }
    QLabel* ReasonLabel() const { return m_reason; }
    ToolpathSaverControls* SaverControls() const { return m_saverControls; }
    // The list as UpdateControls built it ("\r\n" line breaks) and the reason shown.
    const QString& GetListText() const { return m_listText; }
    const QString& GetReasonText() const { return m_reasonText; }

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;

private:
    void ShowReason(const QString& text);

    QCheckBox* m_visible = nullptr;
    QPlainTextEdit* m_list = nullptr;
    QLabel* m_reason = nullptr;
    QPushButton* m_close = nullptr;
    ToolpathSaverControls* m_saverControls = nullptr;
    QString m_listText;
    QString m_reasonText;
    int m_exchanging = 0;
};
