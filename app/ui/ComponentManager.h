#pragma once
// The component manager ("Gestor de Componentes"): a tool window over the main frame with a tab control of two
// pages, the component tree (every group and component with a check box that shows or hides it, the combination
// mode and appearance of the chosen one) and the component list (the top-level components with their check
// boxes, selected as their previews are in the drawing, and the properties of the selected ones: combination
// mode, height scale, base Z, tilt, fade, appearance); below them the buttons of the model commands and the
// switch of the 2D model preview. The job's model manager asks it to refresh after every change of its tree;
// the window follows the job's selection as well.
//
// One window per program (KorvaneAttachComponentManager); user-interface thread only.

#include "app/KorvaneModelManager.h"
#include "drawing/vcSelectionMonitor.h"
#include "platform/fw/fwGuid.h"

#include <QDialog>

#include <vector>

class KorvaneCadDoc;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class cmObjectNode;
class ComponentManager;

// The page of the tree of groups and components.
class ComponentTreePage : public QWidget
{
    Q_OBJECT
public:
    explicit ComponentTreePage(ComponentManager& manager);
    void Refresh();
    void UpdateControls();
    QTreeWidget* GetTree() const { return m_tree; }

private:
    void Insert(QTreeWidgetItem* parent, cmObjectNode* node);
    cmObjectNode* CurrentNode() const;
    void OnItemChanged(QTreeWidgetItem* item);
    void OnModeChosen(int mode);
    void OnAppearanceChosen(int mode);
    void OnColour();
    void OnTexture();
    void OnRemoveTexture();

    ComponentManager& m_manager;
    QTreeWidget* m_tree = nullptr;
    QComboBox* m_mode = nullptr;
    QComboBox* m_appearance = nullptr;
    QPushButton* m_colour = nullptr;
    QPushButton* m_texture = nullptr;
    QPushButton* m_removeTexture = nullptr;
    std::vector<UUID> m_ids; // item data = index
    bool m_updating = false;
    int m_current = -1;
};

// The page of the top-level components and the properties of the selected ones.
class ComponentListPage : public QWidget
{
    Q_OBJECT
public:
    explicit ComponentListPage(ComponentManager& manager);
    // FillList, UpdateTiltAndFade, then UpdateControls.
    void Refresh();
    void FillList();
    void UpdateTiltAndFade();
    void UpdateControls();
    QListWidget* GetList() const { return m_list; }
    // The page is being filled or is selecting in the drawing itself.
    bool IsUpdating() const { return m_updating; }

private:
    void OnItemChanged(QListWidgetItem* item);
    void OnSelectionChanged();
    void OnModeChosen(int mode);
    void OnAppearanceChosen(int mode);
    void OnScale();
    void OnBase();
    void OnTiltAngle();
    void OnTiltSwitch(bool on);
    void OnFadeAmount();
    void OnFadeSwitch(bool on);
    // The value of the field when it is a finite number within the range; else a message, the field shown again
    // from the components, and false.
    bool ReadField(QLineEdit* field, double low, double high, double& value);

    ComponentManager& m_manager;
    QListWidget* m_list = nullptr;
    QComboBox* m_mode = nullptr;
    QLineEdit* m_scale = nullptr;
    QLineEdit* m_base = nullptr;
    QCheckBox* m_tiltSwitch = nullptr;
    QLineEdit* m_tiltAngle = nullptr;
    QCheckBox* m_fadeSwitch = nullptr;
    QLineEdit* m_fadeAmount = nullptr;
    QComboBox* m_appearance = nullptr;
    std::vector<UUID> m_ids; // item data = index
    bool m_updating = false;
    bool m_filled = false;
    gePoint2 m_tiltStart, m_tiltEnd, m_fadeStart, m_fadeEnd;
};

class ComponentManager : public QDialog, public KorvaneComponentPanel, public vcSelectionMonitor
{
    Q_OBJECT
public:
    explicit ComponentManager(QWidget* parent);
    ~ComponentManager() override;

    // The job the window shows (null: none); attaches the window as the job's component panel.
    void SetDocument(KorvaneCadDoc* doc);
    KorvaneCadDoc* GetDocument() const { return m_doc; }
    KorvaneModelManager* GetModelManager() const;

    // Refreshes the tree page and then the list page, leaving out the page that asked (null: both).
    void RefreshPages(QWidget* except);
    // After a page changed components: the composite rebuilt, the job modified, the 2D view redrawn.
    void ComponentsChanged(QWidget* page);
    // The command buttons and the preview switch follow their commands' rules.
    void UpdateCommandStates();

    // KorvaneComponentPanel
    bool IsPanelVisible() const override { return isVisible(); }
    void RefreshPanel() override { RefreshPages(nullptr); }
    void ShowPanel(bool show) override;

    // vcSelectionMonitor: the list page follows the selection (once the notifications of one change are over).
    void ObjectSelected(vcCadObject*) override { ScheduleSelectionRefresh(); }
    void ObjectDeselected(vcCadObject*) override { ScheduleSelectionRefresh(); }
    void SelectionChanged() override { ScheduleSelectionRefresh(); }
    void SelectionCleared() override { ScheduleSelectionRefresh(); }
    void SelectionTransformed() override { ScheduleSelectionRefresh(); }

    ComponentTreePage* GetTreePage() const { return m_treePage; }
    ComponentListPage* GetListPage() const { return m_listPage; }

private:
    void ScheduleSelectionRefresh();
    void RunCommand(unsigned id);

    KorvaneCadDoc* m_doc = nullptr;
    QTabWidget* m_tabs = nullptr;
    ComponentTreePage* m_treePage = nullptr;
    ComponentListPage* m_listPage = nullptr;
    std::vector<std::pair<unsigned, QWidget*>> m_commands;
    QTimer* m_states = nullptr;
    bool m_selectionRefreshPending = false;
};

// The program's component manager (made on first call, a child of `parent`) shown for the job; a null job
// detaches it before the job goes.
void KorvaneAttachComponentManager(QWidget* parent, KorvaneCadDoc* doc);
ComponentManager* KorvaneGetComponentManager();
