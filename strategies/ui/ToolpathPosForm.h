#pragma once
// The material setup form of the toolpath tab: where Z zero lies (on the material surface or on the machine
// table), the material thickness, the two rapid gaps above the material (clearance Z1, plunge Z2) and the home
// position. Every toolpath command opens it first while the job's material is not set up, with the command
// pending: OK posts the command again once the form is gone. It stands alone in the toolpath tab's tool box.
//
// Thickness and Z zero act on the job's material block at once while the form is open (Cancel puts them back);
// the gaps and the home position go into the process-wide record (and the settings section "Material") only at
// OK.

#include "machining/mcToolpathPosData.h"
#include "strategies/ToolpathPosSetup.h"
#include "util/ui/utTaskPanelDlg.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class ToolpathPosForm : public utTaskPanelDlg
{
    Q_OBJECT
public:
    // The form's template, caption string ("Definições do Material") and header icon.
    static constexpr int kTemplateId = 205;
    static constexpr int kCaptionString = 123;
    static constexpr int kIconId = 205;

    // Control ids.
    enum : int
    {
        kMaterialHeading = 1756,
        kZZeroHeading = 1051,
        kZZeroSurfaceRadio = 1048,
        kZZeroTableRadio = 1049,
        kSurfacePicture = 208,
        kTablePicture = 209,
        kThicknessHeading = 1052,
        kThicknessEdit = 1050,
        kGapsHeading = 1897,
        kClearanceLabel = 1053,
        kClearanceEdit = 1046,
        kPlungeLabel = 1896,
        kPlungeEdit = 1894,
        kThicknessUnits = 1069,
        kClearanceUnits = 1070,
        kPlungeUnits = 1073,
        kGapsPicture = 607,
        kHomeHeading = 1054,
        kHomeXLabel = 1055,
        kHomeYLabel = 1056,
        kHomeZLabel = 1057,
        kHomeXEdit = 1043,
        kHomeYEdit = 1044,
        kHomeZEdit = 1045,
        kOkButton = 1,
        kCancelButton = 2,
    };

    // Z zero and thickness from the job's block, the record copy from the process-wide record; no pending
    // command.
    explicit ToolpathPosForm(QWidget* parent = nullptr);
    ~ToolpathPosForm() override;

    // The command posted to the main window after OK (0: none).
    void SetPendingCommand(unsigned commandId) { m_pendingCommand = commandId; }
    unsigned GetPendingCommand() const { return m_pendingCommand; }

    // Reads the controls, then the settings as they stand now.
    ToolpathPosSettings GetSettings();
    const ToolpathPosSettings& GetOpeningSettings() const { return m_openingSettings; }
    // The form's working copy of the material setup record.
    const mcToolpathPosData& GetRecordCopy() const { return m_record; }

    // Button 1 and button 2. Nothing while the program is working.
    void OnBnClickedOk();
    void OnBnClickedCancel();

    QLineEdit* Edit(int id) const;
    QRadioButton* Radio(int id) const;
    QPushButton* Button(int id) const;

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnZZeroClicked();
    void OnThicknessChange();
    void OnThicknessKillFocus();
    void ApplyThickness();
    // The text is a thickness the block takes (a finite number above 0 within the unsized limit).
    static bool ThicknessTakes(const QString& text);
    // Every field holds a number its rule takes; the first that does not gets its message and the focus.
    bool FieldsValid();
    void ShowZZeroPictures();
    void ShowMaterialAndOrigin();
    void RestoreMaterialAndOrigin();

    unsigned m_pendingCommand = 0;
    int m_zZeroChoice = 0; // 0 on the material surface, 1 on the machine table
    double m_thickness = 0.0;
    mcToolpathPosData m_record;
    ToolpathPosSettings m_openingSettings;
    double m_openingBlockThickness = 0.0;
    bool m_editGuard = false;
    bool m_materialWasShown = false;
    bool m_originWasShown = false;
    QLabel* m_surfacePicture = nullptr;
    QLabel* m_tablePicture = nullptr;
    QLabel* m_gapsPicture = nullptr;
};

// Builds the material setup form with the command pending and shows it alone in the toolpath tab's tool box
// (template 205, caption 123, icon 205). False, the form deleted, when the program has no such tool box.
bool ShowToolpathPosForm(unsigned pendingCommand);
