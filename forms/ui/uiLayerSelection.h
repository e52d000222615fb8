#pragma once
// The layer bar of the drawing tab: the job's ordinary layers in a combo (choosing one makes it active), the
// chosen layer's visible and locked switches and colour, the job's sheets (0 to 1000), and buttons for a new
// layer and for the layer panel. Like the panel it refreshes itself only when the layer manager tells its
// monitors. There is at most one bar: the main frame builds a new one with each drawing tab.

#include "drawing/vcCadLayerMonitor.h"
#include "util/ui/utTaskPanelDlg.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QToolButton;
class uiColourPicker;
class vcViewDocument;

class uiLayerSelection : public utTaskPanelDlg, public vcCadLayerMonitor
{
public:
    static constexpr unsigned kTemplate = 413;
    static constexpr int kTemplateWidth = 226;
    static constexpr int kTemplateHeight = 56;
    static constexpr int kMaxSheetEntries = 1001;
    static constexpr unsigned kNewLayerTip = 464;
    static constexpr unsigned kColourTip = 466;
    static constexpr unsigned kLockedTip = 467;
    static constexpr unsigned kVisibleTip = 468;
    static constexpr unsigned kPanelTip = 479;

    // Without a document (no job) the bar shows nothing and does nothing.
    uiLayerSelection(vcViewDocument* doc, COLORREF background, QWidget* parent = nullptr);
    ~uiLayerSelection() override;

    static uiLayerSelection* GetBar();

    // What the panel button does (the application's layer-panel toggle).
    std::function<void()> OnTogglePanel;

    void LayerChanged(vcCadLayer* layer) override;
    void ActiveLayerChanged(vcCadLayer* layer) override;
    void LayersChanged() override;

    // The layer of the combo's current entry, or null.
    vcCadLayer* GetChosenLayer() const;

    // The handlers of the controls (also what tests press).
    void OnLayerChosen(int index);
    void OnSheetChosen(int index);
    void OnVisible();
    void OnLocked();
    void OnColour(COLORREF colour);
    void OnNewLayer();

    QComboBox* LayerCombo() const { return m_layers; }
    QComboBox* SheetCombo() const { return m_sheets; }
    QCheckBox* VisibleBox() const { return m_visible; }
    QCheckBox* LockedBox() const { return m_locked; }
    uiColourPicker* ColourPicker() const { return m_colour; }
    QToolButton* PanelButton() const { return m_panel; }
    QToolButton* NewButton() const { return m_new; }

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    // A click on the picture of a switch clicks the switch.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillCombos();
    void RefreshSwitches();

    vcViewDocument* m_doc;
    bool m_rebuilding = false;
    QComboBox* m_layers = nullptr;
    QComboBox* m_sheets = nullptr;
    QCheckBox* m_visible = nullptr;
    QCheckBox* m_locked = nullptr;
    uiColourPicker* m_colour = nullptr;
    QToolButton* m_panel = nullptr;
    QToolButton* m_new = nullptr;
    QWidget* m_visiblePicture = nullptr;
    QWidget* m_lockedPicture = nullptr;
};
