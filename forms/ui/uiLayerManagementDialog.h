#pragma once
// "Gestor de Camadas", the layer panel: a floating tool window (at most one in the process) with the job's
// ordinary layers, the properties of the selected layer and the buttons that create and delete layers. It changes
// the layers directly and refreshes itself only when the layer manager tells its monitors, so it agrees with the
// layer bar, undo, imports and scripts. It is created hidden, then shown and hidden; Ocultar and Esc hide it.
//
// The window is at least 180 x 380 pixels; the list grows with it, the controls below the list keep their
// distance to the bottom edge, and the name field, separators and the new, delete and hide buttons stretch with
// the width.

#include "drawing/vcCadLayerMonitor.h"
#include "util/ui/utTaskPanelDlg.h"

#include <QRect>

#include <vector>

class CLayersCtrlEx;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class uiColourPicker;
class vcViewDocument;

class uiLayerManagementDialog : public utTaskPanelDlg, public vcCadLayerMonitor
{
public:
    static constexpr unsigned kTemplate = 422;
    static constexpr unsigned kColumnString = 478; // "Nome da Camada"
    static constexpr int kMinWidth = 180;
    static constexpr int kMinHeight = 380;
    static constexpr int kTemplateWidth = 200;
    static constexpr int kTemplateHeight = 446;

    // Registers with the document's layer manager and becomes the one panel (an earlier panel is deleted).
    uiLayerManagementDialog(vcViewDocument* doc, COLORREF background, QWidget* parent = nullptr);
    ~uiLayerManagementDialog() override;

    // The one panel, or null.
    static uiLayerManagementDialog* GetPanel();
    // Deletes the one panel (the job document closes).
    static void DeletePanel();

    // --- vcCadLayerMonitor ---------------------------------------------------------------------------------
    void LayerChanged(vcCadLayer* layer) override;
    void ActiveLayerChanged(vcCadLayer* layer) override;
    void LayersChanged() override;

    // The layer of the selected item, or null.
    vcCadLayer* GetSelectedLayer() const;

    // The handlers of the controls (also what tests press).
    void OnAllVisible();
    void OnVisible();
    void OnLocked();
    void OnColour(COLORREF colour);
    void OnApply();
    void OnNewLayer();
    void OnDeleteLayer();
    void OnHide();

    CLayersCtrlEx* List() const { return m_list; }
    QCheckBox* AllVisibleBox() const { return m_allVisible; }
    QLineEdit* NameEdit() const { return m_name; }
    QCheckBox* VisibleBox() const { return m_visible; }
    QCheckBox* LockedBox() const { return m_locked; }
    uiColourPicker* ColourPicker() const { return m_colour; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* NewButton() const { return m_new; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* HideButton() const { return m_hide; }

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    void OnCancel() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Anchor
    {
        kTopLeft,
        kStretch,
        kBottom,
        kBottomStretch,
        kBottomRight
    };
    struct Placement
    {
        QWidget* control;
        Anchor anchor;
        QRect rect; // left, top, width, height in the template
    };

    void Place(QWidget* control, Anchor anchor, const QRect& rect);
    void LayOut();
    void FillList();
    void WriteItem(int item, vcCadLayer* layer);
    void RefreshProperties();
    void RefreshAllVisible();
    void OnItemStateChanged(int item, unsigned oldState, unsigned newState);
    void FocusView();

    vcViewDocument* m_doc;
    bool m_rebuilding = false;
    COLORREF m_picked = 0;
    std::vector<Placement> m_placements;

    CLayersCtrlEx* m_list = nullptr;
    QCheckBox* m_allVisible = nullptr;
    QLineEdit* m_name = nullptr;
    QCheckBox* m_visible = nullptr;
    QCheckBox* m_locked = nullptr;
    uiColourPicker* m_colour = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_hide = nullptr;
};

// Makes the panel on first use (hidden, for the document's layer manager), moves it to the rectangle when one is
// given (without activating it), then shows it (unless visible) or hides it (when visible). Nothing without a
// document or layer manager.
void ShowLayerManagementDialog(vcViewDocument* doc, bool show, const QRect* rect, QWidget* parent);
// Ctrl+L: shows a hidden panel, hides a shown one, makes and shows it on first use.
void ToggleLayerManagementDialog(vcViewDocument* doc, QWidget* parent);
