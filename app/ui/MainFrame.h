#pragma once
// The main window of the program: the menu bar (menu 128 without a job, 129 with one, with the gadgets and machines
// popups), the status bar with its message, cursor and selection-size panes, the tabbed views in the middle and
// three docking panes, each holding a tool box: the drawing tab (4000, left), the toolpath tab (4003, right) and
// the start-up panel (154, left). The frame switches between start-up mode (no job: only the start-up pane) and
// job mode (the drawing and toolpath panes). Commands go through its command registry: menus, keys and tool-box
// icons post command ids, and every id without a handler of its own reaches commandPosted.

#include "app/ui/KorvaneMdiClient.h"
#include "geometry/geBox2.h"
#include "util/utMainFrameServices.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class KorvaneAppToolbox;
class QLabel;
class QMdiArea;
class QMenu;
class mcToolpathMonitor;
class fwCommandRegistry;
class fwDockingPaneManager;
class fwMenuCommandBar;
class utCommandBar;

// What the status bar shows of the open job's selection (the job document fills it in).
struct KorvaneSelectionSummary
{
    bool hasJob = false;
    bool inch = false;
    int count = 0;                    // selected objects
    geBox2 box;                       // their extents
    std::optional<QString> layerName; // one object: its layer's name (nullopt: the layer is not found)
};

class MainFrame : public QMainWindow, public utMainFrameServices
{
    Q_OBJECT
public:
    // Docking panes.
    static constexpr int kDrawingPane = 4000;
    static constexpr int kToolpathPane = 4003;
    static constexpr int kStartupPane = 154;
    // The first command ids of the gadgets and machines menus.
    static constexpr int kFirstGadgetCommand = 32000;
    static constexpr int kFirstMachineCommand = 32100;
    // The command-bar themes (stored numbers): 0 Office XP, 1 Office 2000, 2 Office 2003, 3 Windows XP.
    enum CommandBarTheme
    {
        kOfficeXP = 0,
        kOffice2000 = 1,
        kOffice2003 = 2,
        kWindowsXP = 3
    };

    // Builds the whole frame (menu bar, status bar, panes) and enters start-up mode.
    explicit MainFrame(QWidget* parent = nullptr);
    ~MainFrame() override;

    // --- utMainFrameServices ----------------------------------------------------------------------------------
    QObject* GetMainWindow() const override;
    // Enables or disables the menu bar and the drawing and toolpath tool boxes (the start-up tool box stays).
    void EnableToolWindows(bool enable) override;
    // Queues the command; commands run in the order they were posted, after the current event.
    bool PostCommand(unsigned commandId) override;

    fwCommandRegistry& GetCommands() const { return *m_commands; }

    // --- modes and panes ------------------------------------------------------------------------------------------
    // Start-up mode (true: only the start-up pane, no status bar) or job mode (false). Always true.
    bool SetStartupMode(bool startup);
    bool IsStartupMode() const { return m_startupMode; }
    // Opens a hidden or closed pane and selects it, then refreshes the commands; false when it was open already or
    // does not exist.
    bool ActivatePane(int paneId);
    void ShowToolpathPane(bool hideDrawingPane);
    void ShowDrawingPane(bool hideToolpathPane, bool keepContents);
    fwDockingPaneManager& GetPanes() const { return *m_panes; }
    KorvaneAppToolbox& GetDrawingToolbox() const { return *m_drawingToolbox; }
    KorvaneAppToolbox& GetToolpathToolbox() const { return *m_toolpathToolbox; }
    KorvaneAppToolbox& GetStartupToolbox() const { return *m_startupToolbox; }
    // The views area (its addSubWindow puts each view into a ChildFrame).
    KorvaneMdiClient* GetMdiArea() const { return m_mdiArea; }
    // The view of the active child window, or null.
    QWidget* GetActiveChildView() const;
    void RedrawDrawingTab();
    void RedrawToolpathTab();
    // The pane layout under "DockingPaneLayouts"/"AppPaneLayout" when the application defaults keep it; a layout
    // that does not restore leaves the panes as they are. LoadPaneLayout answers true.
    void SavePaneLayout();
    bool LoadPaneLayout();

    // --- the tool boxes' contents -----------------------------------------------------------------------------------
    // The drawing and toolpath tabs: the builders of their groups come with the drawing and toolpath commands;
    // they fill an empty tool box and answer false when a group cannot be made.
    bool BuildDrawingTab();
    bool BuildToolpathTab(bool alternativeListBitmap, bool withList, bool withOperations);
    // After a toolpath form closes: the form leaves the toolpath tab; a tab with fewer than two command groups gets
    // the operations again, and the toolpath list too when it has no group at all.
    void ShowToolpathTab();
    // The hosted windows of the tabs: the layer bar of group 375 and the toolpath list of group 134 (null when
    // their groups are gone).
    QWidget* GetLayerBar() const { return m_layerBar; }
    QWidget* GetToolpathList() const { return m_toolpathList; }
    // The start-up panel: its painter, margins and pictures (top margin < 0: 132), then its groups.
    void SetupStartupPanel(bool startupMode, int topMargin);
    bool BuildStartupPanel();
    // Group 155 filled again with the recent files ("RecentFiles", "File1" to "File4"); false without the group.
    bool FillRecentFilesGroup();

    // --- the menu bar -------------------------------------------------------------------------------------------
    // Menu 128 (no job) or 129 (a job), followed by the gadgets and machines popups; captions name the product.
    void ShowJobMenu(bool withJob);
    bool IsJobMenuShown() const { return m_jobMenu; }
    // Puts the machine menu ("&Máquinas") before the last menu of the menu bar when the machine list holds machine
    // names and more than one machine; choosing an entry selects that machine. False when no menu was built.
    bool BuildMachineMenu();
    // The gadgets popup: the script engine's gadget list adds it to the bar (first command id, title string 520)
    // when it holds gadgets; its commands are posted like menu choices. Applied to the menus at once.
    using GadgetsMenuBuilder = std::function<bool(utCommandBar& bar, int firstCommand, unsigned titleString)>;
    void SetGadgetsMenuBuilder(GadgetsMenuBuilder builder);
    int GetCommandBarTheme() const { return m_commandBarTheme; }
    void SetCommandBarTheme(int theme);

    // --- the status bar ---------------------------------------------------------------------------------------------
    void SetStatus2dPosition(bool show, double x, double y, double z, bool withZ);
    void SetStatus3dPosition(bool show, double x, double y, double z, bool xyOnly);
    // Pane 2 from the selection (and, without a job, pane 1 emptied).
    void UpdateSelectionSizeText();
    void SetSelectionSource(std::function<KorvaneSelectionSummary()> source) { m_selectionSource = std::move(source); }
    QString GetStatusPaneText(int index) const;
    QLabel* GetStatusPane(int index) const;

    // --- hooks of the job document ----------------------------------------------------------------------------------
    // Imports a dropped ".y3m" file into the open job at the screen point.
    void SetY3mImporter(std::function<void(const QString&, const QPoint&)> importer)
    {
        m_y3mImporter = std::move(importer);
    }
    // Asked before the window closes (the save question); false keeps it open.
    void SetCloseQuery(std::function<bool()> query) { m_closeQuery = std::move(query); }
    // The files of a drop: the first ".y3m" (any case) goes into an open job, other drops open as documents.
    void DropFiles(const QStringList& files, const QPoint& screenPoint);

    // The tool-box width at 96 dots per inch (245, or string 406's larger value) and scaled to this screen.
    static int GetToolboxWidth();
    int GetScaledToolboxWidth() const;

signals:
    // A command that no handler of the registry took, delivered from the event loop.
    void commandPosted(unsigned commandId);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateStatusBar();
    void ReadToolboxWidth();
    void CreateDockingPanes();
    QWidget* PaneWindow(int paneId);
    void RegisterFrameCommands();
    void InstallAccelerators();
    void FillMenu(QMenu* menu, const struct KorvaneMenuEntry& popup);
    void FillRecentFilesMenu(QMenu* menu);
    void ApplyTaskPanelPainters();
    void RefreshThemes();
    void RefreshCommandStates();

    fwCommandRegistry* m_commands = nullptr;
    fwDockingPaneManager* m_panes = nullptr;
    std::unique_ptr<KorvaneAppToolbox> m_drawingToolbox;
    std::unique_ptr<KorvaneAppToolbox> m_toolpathToolbox;
    std::unique_ptr<KorvaneAppToolbox> m_startupToolbox;
    std::unique_ptr<fwMenuCommandBar> m_menuCommandBar;
    std::unique_ptr<fwMenuCommandBar> m_gadgetsCommandBar;
    GadgetsMenuBuilder m_gadgetsMenuBuilder;
    KorvaneMdiClient* m_mdiArea = nullptr;
    // The layer bar of the drawing tab and the toolpath list of the toolpath tab (children of their panels).
    // Redraws the toolpath tab (its summary) whenever the toolpaths or the current one change.
    std::unique_ptr<mcToolpathMonitor> m_toolpathMonitor;
    QPointer<QWidget> m_layerBar;
    QPointer<QWidget> m_toolpathList;
    QLabel* m_statusPanes[3] = {nullptr, nullptr, nullptr};
    bool m_startupMode = true;
    bool m_jobMenu = false;
    bool m_created = false;
    int m_commandBarTheme = kOffice2000;
    std::function<KorvaneSelectionSummary()> m_selectionSource;
    std::function<void(const QString&, const QPoint&)> m_y3mImporter;
    std::function<bool()> m_closeQuery;
};
