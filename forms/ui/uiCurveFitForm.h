#pragma once
// The task-panel form that refits the selected vectors with circular arcs, Bezier curves or straight lines
// within a tolerance, optionally keeping sharp corners, and adds the fitted vectors to the drawing (optionally
// replacing the selection) as one undo step. It does not follow the selection.
//
// Its settings are process-wide and kept in the settings section "CurveFit"; "CurveFitMode", "ToleranceSide",
// "UseFillets" and "UseDV" are written but not read back, so those four start from their initial values in
// every run of the program.

#include "drawing/vcSelectionMonitor.h"
#include "util/ui/utTaskPanelDlg.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class vcViewDocument;

class uiCurveFitForm : public utTaskPanelDlg, public vcSelectionMonitor
{
public:
    static constexpr int kTemplateId = 543;
    static constexpr int kCaptionString = 596;
    static constexpr int kUndoString = 595;
    static constexpr int kNothingSelectedMessage = 102;
    static constexpr int kIgnoredMessage = 229;
    static constexpr int kNothingFittedMessage = 597;

    // The process-wide settings.
    struct Settings
    {
        int fitMode = 0; // 0 circular arcs, 1 Bezier curves, 2 straight lines
        double tolerance = 0.01;
        int toleranceSide = 0; // 0 both sides, 1 left, 2 right
        bool preserveCorners = true;
        double sharpCornerAngle = 60.0;
        bool replaceSelection = false;
        bool useFillets = false;
        bool useVD = false;
    };
    static Settings& GetSettings();

    explicit uiCurveFitForm(vcViewDocument* doc);
    ~uiCurveFitForm() override;

    // The tool box takes the form away when this is called (button 2, "Fechar").
    std::function<void()> closeRequested;

    // "Unir Curvas".
    void Fit();
    bool UpdateControls() override;

    QRadioButton* ModeButton(int mode) const { return m_mode[mode]; }
    QLineEdit* ToleranceEdit() const { return m_tolerance; }
    QLineEdit* AngleEdit() const { return m_angle; }
    QCheckBox* PreserveCornersBox() const { return m_preserve; }
    QCheckBox* ReplaceBox() const { return m_replace; }
    QRadioButton* SideButton(int side) const { return m_side[side]; }
    QPushButton* FitButton() const { return m_fit; }

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    // Writing shows the settings; reading takes the typed values, the tolerance and the angle as absolute values,
    // and is false (the settings unchanged) when one is not a finite number.
    bool DoDataExchange(bool saveAndValidate) override;
    void OnTaskPanelItemSet() override;

private:
    void WriteSettings() const;

    vcViewDocument* m_doc;
    bool m_hosted = false;
    QRadioButton* m_mode[3] = {nullptr, nullptr, nullptr};
    QRadioButton* m_side[3] = {nullptr, nullptr, nullptr};
    QLineEdit* m_tolerance = nullptr;
    QLabel* m_unit = nullptr;
    QCheckBox* m_preserve = nullptr;
    QLabel* m_angleLabel = nullptr;
    QLineEdit* m_angle = nullptr;
    QLabel* m_angleUnit = nullptr;
    QCheckBox* m_replace = nullptr;
    QCheckBox* m_fillets = nullptr;
    QCheckBox* m_vd = nullptr;
    QPushButton* m_fit = nullptr;
};
