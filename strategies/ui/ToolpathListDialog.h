#pragma once
// The toolpath list at the top of the toolpath tab (template 200): the job's toolpaths with their 3D check boxes
// and colour squares, the move buttons, the button that shows or hides the toolpath manager window, and the two
// check boxes of the drawing's toolpath previews ("Mostrar previsões 2D": the preview layer shown; "Sólido": the
// previews drawn as bands as wide as the tool). The main frame makes a new one whenever it rebuilds the tab.

#include "strategies/ui/ToolpathListBase.h"

class QCheckBox;
class QWidget;

class CToolpathListDialog : public CToolpathListBase
{
    Q_OBJECT
public:
    static constexpr unsigned kTemplateId = 200;
    enum : int
    {
        kListId = 1190,
        kManagerButton = 1427,
        kShowPreviewsCheck = 1000,
        kSolidPreviewsCheck = 1566,
    };
    static constexpr unsigned kManagerBitmap = 425;
    static constexpr unsigned kManagerTip = 483; // "Alternar a exibição da caixa de diálogo do gestor de percursos"

    explicit CToolpathListDialog(mcToolpathManager* manager, QWidget* parent = nullptr);
    ~CToolpathListDialog() override;

    QCheckBox* GetShowPreviewsCheck() const { return m_showPreviews; }
    QCheckBox* GetSolidPreviewsCheck() const { return m_solidPreviews; }
    QPushButton* GetManagerButton() const { return m_manager; }

    // With the document's toolpath preview layer: 1000 ticked while it is shown, 1566 by the solid-previews switch
    // and enabled only while the layer is shown; without the layer both indeterminate and 1566 disabled.
    void UpdatePreviewChecks();
    void OnShowPreviewsClicked();
    void OnSolidPreviewsClicked();
    // The manager window's visibility flipped, or the window made and shown.
    void OnManagerButton();

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    void OnRowsChanged() override { UpdatePreviewChecks(); }
    void resizeEvent(QResizeEvent* event) override;

private:
    // The two preview checks side by side where the width holds both, else "Sólido" in a row of its own.
    void PlacePreviewChecks();

    QPushButton* m_manager = nullptr;
    QCheckBox* m_showPreviews = nullptr;
    QCheckBox* m_solidPreviews = nullptr;
};

// The panel the main frame keeps (the one made last that still lives), or null.
CToolpathListDialog* GetToolpathListPanel();
// Repaints the kept panel's list (the simulation form after colour changes).
void RedrawToolpathList();
// The toolpath tab's list: a new panel of the process-wide manager, created as a child of `parent`.
utTaskPanelDlg* CreateToolpathListPanel(QWidget* parent);
