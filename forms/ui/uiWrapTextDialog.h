#pragma once
// The task-panel form that lays one selected single-line text along one selected vector (uiWrapTextLogic holds
// its rules). "Aplicar" right after a run replaces that run: the job's newest undo state is still the run's, so
// it is undone first and the spacing chosen before the undo is put back.

#include "drawing/vcSelectionMonitor.h"
#include "forms/uiWrapTextLogic.h"
#include "util/ui/utTaskPanelDlg.h"
#include "util/utUuid.h"

#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class vcViewDocument;

class uiWrapTextDialog : public utTaskPanelDlg, public vcSelectionMonitor
{
public:
    static constexpr int kTemplateId = 426;
    static constexpr int kCaptionString = 495;
    static constexpr int kUndoString = 494;
    static constexpr int kTooLongString = 493;

    explicit uiWrapTextDialog(vcViewDocument* doc);
    ~uiWrapTextDialog() override;

    // The tool box takes the form away when this is called (button 2, "Fechar").
    std::function<void()> closeRequested;
    // The job's newest undo state (false without one) and the undo of it; the form cannot repeat without them.
    std::function<bool(UUID*)> lastUndoStateId;
    std::function<void()> undoLast;

    // "Aplicar"; false when nothing was changed.
    bool Apply();
    bool UpdateControls() override;

    const uiWrapTextLogic& Settings() const { return m_logic; }
    QPushButton* ApplyButton() const { return m_apply; }
    QSlider* SizeSlider() const { return m_sizeSlider; }
    QSlider* SpacingSlider() const { return m_spacingSlider; }
    QLineEdit* DistanceEdit() const { return m_distance; }
    QCheckBox* OtherSideBox() const { return m_otherSide; }
    QLabel* SizeLabel() const { return m_sizeValue; }
    // Radios by their control ids (1001, 1002, 1470-1472, 1479, 1022, 1023, 1480, 1482); null for another id.
    QRadioButton* Radio(int id) const;

    void SelectionChanged() override;

    // Keep size lives for the run of the program.
    static bool& KeepSize();

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;
    void OnTaskPanelItemSet() override;

private:
    void Release();
    void ShowSpacing(double factor);

    vcViewDocument* m_doc;
    uiWrapTextLogic m_logic;
    UUID m_lastRun{};
    bool m_hosted = false;
    bool m_busy = false;
    bool m_distanceValid = true;
    QLabel* m_hint = nullptr;
    QSlider* m_sizeSlider = nullptr;
    QSlider* m_spacingSlider = nullptr;
    QLabel* m_sizeValue = nullptr;
    QLabel* m_sizeLabels[2] = {nullptr, nullptr};
    QLineEdit* m_distance = nullptr;
    QLabel* m_unit = nullptr;
    QCheckBox* m_otherSide = nullptr;
    QPushButton* m_apply = nullptr;
    std::vector<std::pair<int, QRadioButton*>> m_radios;
    std::vector<QWidget*> m_selectionControls; // enabled only with a text and a curve
};
