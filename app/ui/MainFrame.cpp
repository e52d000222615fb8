/*
 * Builds the application's main window and switches it between a startup layout and a job layout.
 * Menu entries, gadget and machine entries and the layer bar's button all go through PostCommand
 * to one command registry, which emits commandPosted for ids without a handler here. The three
 * tool boxes start as empty shells: the pane manager asks PaneWindow for a pane's contents, and
 * that creates and fills the box, so most methods test IsCreated first. SetStartupMode exchanges
 * panes, status bar and menus together. The constructor's order matters, because later steps use
 * the registry, the tool boxes and the panes without checking them.
 */
#include "app/ui/MainFrame.h"

#include "app/KorvaneAppDefaults.h"
#include "app/KorvaneFrameRules.h"
#include "app/KorvaneSubsystemHooks.h"
#include "app/KorvaneCadDoc.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/KorvaneAppToolbox.h"
#include "app/ui/KorvaneCommandTabs.h"
#include "app/ui/KorvaneFrameMenus.h"
#include "app/ui/KorvaneTaskPanelPaintManager.h"
#include "app/ui/KorvaneToolbarResources.h"
#include "app/ui/uiKorvaneDockingPaneTheme.h"
#include "forms/ui/uiLayerSelection.h"
#include "util/ui/utQColor.h"
#include "machining/mcMachineList.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathMonitor.h"
#include "platform/widgets/fwCommandRegistry.h"
#include "platform/widgets/fwDockingPanes.h"
#include "platform/widgets/fwMenuCommandBar.h"
#include "resources/kfxStringTable.h"
#include "strategies/ui/ToolpathListDialog.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <map>

namespace {

// Keeps the status bar's first pane out of sight while the bar draws a message over its place: the pane holds the
// message for its readers only. Qt hides it when a message comes, but a show queued during a long calculation's
// event processing brings it back under an unchanged message, and then both draw the text.
class FirstPaneKeeper : public QObject
{
public:
    // The keeper is a child of the pane, so it needs no owner of its own and can't outlive the
    // label it filters.
    FirstPaneKeeper(QStatusBar* bar, QLabel* pane) : QObject(pane), m_bar(bar), m_pane(pane)
    {
        // With the pane as context object the connection ends when the pane is destroyed, so the
        // lambda can't reach a deleted label.
        connect(bar, &QStatusBar::messageChanged, pane, [this](const QString& text) {
            m_pane->setText(text);
            m_pane->setVisible(text.isEmpty());
        });
        pane->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The filter sees the Show event before the pane has handled it, so the hiding waits for
        // the next turn of the event loop.
        if (event->type() == QEvent::Show && !m_bar->currentMessage().isEmpty())
            QTimer::singleShot(0, m_pane, [this] {
                // The message may have been cleared between the Show event and this call; the pane
                // must then stay visible, so the test is made again.
                if (!m_bar->currentMessage().isEmpty())
                    m_pane->hide();
            });
        // The event is only watched: returning false lets the pane handle it as usual.
        return false;
    }

private:
    QStatusBar* m_bar;
    QLabel* m_pane;
};

// The tool-box width at 96 dots per inch, for the whole process.
int g_toolboxWidth = kDefaultToolboxWidth;

constexpr unsigned kZoomToDrawing = 32800;
constexpr unsigned kZoomToJobArea = 33047;
// First of 16 consecutive ids: the recent file at index i has the id 57616 + i, both in the menus
// and in the startup panel, so the two places must number the files alike.
constexpr unsigned kRecentFileFirst = 57616;
constexpr unsigned kCustomPainters = 32859;
constexpr unsigned kAnimation = 32858;
constexpr unsigned kShowLabels = 32777;
constexpr int kRecentFilesGroup = 155;
constexpr int kStartupGroup = 153;
// The panel height the job size of the drawing tab needs (at 96 dots per inch).
constexpr int kJobSizeHeight = 560;

// The toolpath tab's summary follows the toolpaths.
class SummaryMonitor : public mcToolpathMonitor
{
public:
    // The frame is held as a plain pointer, so the monitor must go before the frame's tool boxes
    // do; the destructor resets it early for that reason.
    SummaryMonitor(MainFrame* frame) : mcToolpathMonitor(&mcGetToolpathManager()), m_frame(frame) {}
    void OnToolpathAdded(mcToolpath*) override { m_frame->RedrawToolpathTab(); }
    void OnToolpathRemoved(mcToolpath*) override { m_frame->RedrawToolpathTab(); }
    void OnToolpathChanged(mcToolpath*) override { m_frame->RedrawToolpathTab(); }
    void OnCurrentToolpathChanged(mcToolpath*) override { m_frame->RedrawToolpathTab(); }
    void OnToolpathListChanged() override { m_frame->RedrawToolpathTab(); }

private:
    MainFrame* m_frame;
};

// An id missing from the string table gives an empty string, whatever text kfxLoadString returned
// for it, so no substitute text reaches a prompt or tooltip.
QString StringOrEmpty(unsigned id)
{
    bool found = false;
    const QString text = kfxLoadString(id, &found);
    return found ? text : QString();
}

} // namespace

// The registry and the tool boxes come first, because the menus, the panes and the theme calls
// dereference them. The tool-box width is read before the panes are created from it, and the
// monitor starts once the toolpath tool box exists.
MainFrame::MainFrame(QWidget* parent) : QMainWindow(parent)
{
    const QString product = GetProductName();
    setWindowTitle(product);
    setAccessibleName(product);
    resize(1024, 768);
    setAcceptDrops(true);

    m_commands = new fwCommandRegistry([](unsigned id) { return StringOrEmpty(id); }, this);
    // Commands without a handler of their own go the application's way.
    m_commands->SetDefaultHandler([this](unsigned id) { emit commandPosted(id); });

    // These objects have no widgets yet: PaneWindow calls Create on each one when its pane's
    // contents are first requested.
    m_drawingToolbox = std::make_unique<KorvaneAppToolbox>();
    m_toolpathToolbox = std::make_unique<KorvaneAppToolbox>();
    m_startupToolbox = std::make_unique<KorvaneAppToolbox>();
    m_drawingToolbox->SetIconsOnly(true);
    m_toolpathToolbox->SetIconsOnly(true);

    m_mdiArea = new KorvaneMdiClient(this);
    m_mdiArea->SetBackgroundBitmap(KorvaneMdiClient::kBackgroundBitmap);
    m_mdiArea->setAccessibleName(QStringLiteral("Vistas"));
    setCentralWidget(m_mdiArea);

    // 2. - 7. Status bar, menu bar with its popups, the product's name in every caption.
    CreateStatusBar();
    menuBar()->setAccessibleName(QStringLiteral("Barra de menus"));
    RegisterFrameCommands();
    InstallAccelerators();
    // Gives the bar its first menus; SetStartupMode at the end of the constructor builds them
    // again for the startup layout.
    ShowJobMenu(false);
    // 10. - 12.
    ReadToolboxWidth();
    CreateDockingPanes();
    SetStatus2dPosition(false, 0, 0, 0, false);
    SetStatus3dPosition(false, 0, 0, 0, false);
    // 13. - 14.
    SetCommandBarTheme(kOffice2003);
    ApplyTaskPanelPainters();
    SetStartupMode(true);
    m_toolpathMonitor = std::make_unique<SummaryMonitor>(this);
    // Set last, so that a resize event arriving during construction posts no zoom command.
    m_created = true;
}

// Clearing m_created stops resizeEvent from posting while the members go. The monitor goes next,
// since its callbacks redraw the toolpath tab through a tool box that is destroyed further down.
MainFrame::~MainFrame()
{
    m_created = false;
    m_toolpathMonitor.reset();
    m_menuCommandBar.reset();
    m_gadgetsCommandBar.reset();
    // The global pointer is cleared only when it still names this frame, so another frame
    // registered in the meantime keeps its place.
    if (utGetMainFrameServices() == this)
        utSetMainFrameServices(nullptr);
    m_drawingToolbox.reset();
    m_toolpathToolbox.reset();
    m_startupToolbox.reset();
    // The layer bar and the toolpath list are ours: the tool boxes' groups hand them back, without a parent, as
    // they go.
    delete m_layerBar;
    // Deleted after the tool boxes are reset: by then the list has no parent, so nothing else
    // would delete it.
    delete m_toolpathList;
}

QObject* MainFrame::GetMainWindow() const
{
    return const_cast<MainFrame*>(this);
}

// The startup tool box is left as it is; only the menu and the two command tool boxes are
// switched. menuWidget() can be null, hence the test.
void MainFrame::EnableToolWindows(bool enable)
{
    if (QWidget* menu = menuWidget())
        menu->setEnabled(enable);
    m_drawingToolbox->setEnabled(enable);
    m_toolpathToolbox->setEnabled(enable);
}

bool MainFrame::PostCommand(unsigned commandId)
{
    return m_commands->Post(commandId);
}

// --- status bar ------------------------------------------------------------------------------------------------

void MainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar59393"));
    // The progress bar of long operations lives in the status bar's first pane.
    bar->setAccessibleName(QStringLiteral("Barra de estado"));
    // The stretch factor of 1 gives this pane the room that the two fixed-width panes leave.
    m_statusPanes[0] = new QLabel(bar);
    bar->addWidget(m_statusPanes[0], 1);
    // The pointer isn't kept because the pane owns the keeper.
    new FirstPaneKeeper(bar, m_statusPanes[0]);
    for (int i : {1, 2}) {
        auto* pane = new QLabel(bar);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        // Each pane is measured with a sample text from the string table, 104 for pane 1 and 141
        // for pane 2. The fixed width keeps the panes from shifting while the coordinates in them
        // change.
        const QString sizing = kfxLoadString(i == 1 ? 104 : 141);
        pane->setFixedWidth(pane->fontMetrics().horizontalAdvance(sizing) + 2 * pane->frameWidth() + 6);
        bar->addPermanentWidget(pane);
        m_statusPanes[i] = pane;
    }
}

// Valid indexes are 0 to 2; any other gives nullptr, which GetStatusPaneText turns into an empty
// string.
QLabel* MainFrame::GetStatusPane(int index) const
{
    return index >= 0 && index < 3 ? m_statusPanes[index] : nullptr;
}

QString MainFrame::GetStatusPaneText(int index) const
{
    const QLabel* pane = GetStatusPane(index);
    return pane ? pane->text() : QString();
}

// Each number is padded to at least eight characters with four decimals, so x = 12.5 appears as
// "X: 12.5000" and the text keeps its length as the pointer moves. Values that need more than
// eight characters make it longer.
void MainFrame::SetStatus2dPosition(bool show, double x, double y, double z, bool withZ)
{
    if (!show)
        m_statusPanes[1]->setText(QStringLiteral(" "));
    else if (withZ)
        m_statusPanes[1]->setText(QString::asprintf("X:%8.4f Y:%8.4f Z:%8.4f ", x, y, z));
    else
        m_statusPanes[1]->setText(QString::asprintf("X:%8.4f Y:%8.4f ", x, y));
}

void MainFrame::SetStatus3dPosition(bool show, double x, double y, double z, bool xyOnly)
{
    if (!show) {
        m_statusPanes[2]->setText(QStringLiteral(" "));
        return;
    }
    // Showing a 3D position blanks the 2D pane, so the two are not shown side by side. The branch
    // for hiding leaves the 2D pane alone.
    m_statusPanes[1]->setText(QStringLiteral(" "));
    m_statusPanes[2]->setText(xyOnly ? QString::asprintf("X:%8.4f Y:%8.4f ", x, y)
                                     : QString::asprintf("X:%8.4f Y:%8.4f Z:%8.4f", x, y, z));
}

// Writes into the same two panes as the position methods, so whichever call comes last decides
// what is shown. Without a selection source a default summary is used.
void MainFrame::UpdateSelectionSizeText()
{
    const KorvaneSelectionSummary summary = m_selectionSource ? m_selectionSource() : KorvaneSelectionSummary();
    if (!summary.hasJob) {
        m_statusPanes[2]->setText(QString());
        m_statusPanes[1]->setText(QString());
        return;
    }
    // With a job but nothing selected only pane 2 is emptied; a 2D position in pane 1 stays.
    if (summary.count <= 0) {
        m_statusPanes[2]->setText(QString());
        return;
    }
    m_statusPanes[2]->setText(KorvaneSelectionSizeText(summary.inch, summary.box, summary.count, summary.layerName));
}

// --- menus and commands ----------------------------------------------------------------------------------------

void MainFrame::RegisterFrameCommands()
{
    using State = fwCommandRegistry::State;
    // Command-bar themes and their check marks.
    const std::pair<unsigned, int> barThemes[] = {
        {32778, kOffice2000}, {32773, kOfficeXP}, {32774, kOffice2003}, {32775, kWindowsXP}};
    // The init-capture "theme = theme" is needed because C++17 doesn't let a lambda capture a
    // structured binding by its name alone.
    for (const auto& [id, theme] : barThemes)
        m_commands->SetHandler(
            id, [this, theme = theme](unsigned) { SetCommandBarTheme(theme); },
            [this, theme = theme] {
                return State{true, m_commandBarTheme == theme, true};
            });
    // Task-panel themes 0 to 6: palettes of both command tool boxes, checked by the drawing tool box's theme.
    for (int theme = 0; theme <= 6; ++theme)
        m_commands->SetHandler(
            32850 + unsigned(theme),
            [this, theme](unsigned) {
                // Both boxes must be set together: the check mark reads the drawing tool box alone
                // and would otherwise misreport the toolpath one. Themes 0 to 6 take the ids 32850
                // to 32856, just below those of animation and custom painters.
                m_drawingToolbox->SetTheme(theme);
                m_toolpathToolbox->SetTheme(theme);
                RefreshThemes();
            },
            [this, theme] {
                return State{true, m_drawingToolbox->GetTheme() == theme, true};
            });
    m_commands->SetHandler(
        kCustomPainters, [this](unsigned) { ApplyTaskPanelPainters(); },
        [this] {
            return State{true, m_drawingToolbox->GetTheme() == KorvaneAppToolbox::kCustomTheme, true};
        });
    m_commands->SetHandler(
        kAnimation,
        [this](unsigned) {
            // The new value comes from the drawing tool box and is given to both, so the two agree
            // afterwards even if they differed before.
            const bool on = !m_drawingToolbox->GetAnimation();
            m_drawingToolbox->SetAnimation(on);
            m_toolpathToolbox->SetAnimation(on);
        },
        [this] {
            return State{true, m_drawingToolbox->GetAnimation(), true};
        });
    m_commands->SetHandler(
        kShowLabels, [this](unsigned) { m_drawingToolbox->SetShowLabels(!m_drawingToolbox->AreLabelsShown()); },
        [this] {
            return State{true, m_drawingToolbox->AreLabelsShown(), true};
        });
    // Arranging the views, then the job area fills the view again.
    for (unsigned id = 57649; id <= 57652; ++id)
        m_commands->SetHandler(id, [this](unsigned command) {
            // Id 57649 matches neither branch, so for it only the zoom below is posted.
            if (command == 57650)
                m_mdiArea->cascadeSubWindows();
            else if (command == 57651 || command == 57652)
                m_mdiArea->tileSubWindows();
            PostCommand(kZoomToJobArea);
        });
}

void MainFrame::InstallAccelerators()
{
    // One action per command carries all of the command's keys of the table.
    std::map<int, QList<QKeySequence>> keys;
    // The map sorts by command id; this list keeps the order in which commands first appear in the
    // table.
    std::vector<int> order;
    for (const KorvaneAccelerator& accelerator : KorvaneAcceleratorTable128()) {
        // The test has to come before the append, because keys[...] creates the entry and the
        // command would then never enter the order list.
        if (!keys.count(accelerator.commandId))
            order.push_back(accelerator.commandId);
        keys[accelerator.commandId].append(accelerator.keys);
    }
    for (int id : order) {
        QAction* action = m_commands->Action(unsigned(id));
        // setShortcuts replaces the action's whole list, which is why the keys are gathered first
        // instead of being set one at a time.
        action->setShortcuts(keys[id]);
        action->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only while its action belongs to a widget. The entries FillMenu creates
        // are separate actions that get no shortcuts there, so the keys don't become ambiguous.
        addAction(action);
    }
}

// Fills a menu from its description and calls itself for each popup, so each submenu gets its own
// aboutToShow handler.
void MainFrame::FillMenu(QMenu* menu, const KorvaneMenuEntry& popup)
{
    // Loaded at the first call and kept, so the repeated rebuilding by ShowJobMenu doesn't cut the
    // bitmap again.
    static const std::map<int, QIcon> icons = KorvaneToolbarResources::LoadGreyAndHotIcons(128);
    for (const KorvaneMenuEntry& entry : popup.children) {
        switch (entry.kind) {
        case KorvaneMenuEntry::Kind::Separator:
            menu->addSeparator();
            break;
        case KorvaneMenuEntry::Kind::Popup: {
            QMenu* sub = menu->addMenu(entry.text);
            sub->setAccessibleName(QString(entry.text).remove(u'&'));
            FillMenu(sub, entry);
            break;
        }
        case KorvaneMenuEntry::Kind::Command: {
            QAction* action = menu->addAction(entry.text);
            const unsigned id = unsigned(entry.id);
            // The id in the action's data is how the aboutToShow handler, FillRecentFilesMenu and
            // RefreshCommandStates recognise a command entry; an action without it is passed over.
            action->setData(id);
            const fwCommandText text = fwSplitCommandString(StringOrEmpty(id));
            action->setStatusTip(text.prompt);
            action->setToolTip(text.tooltip);
            if (const auto it = icons.find(entry.id); it != icons.end())
                action->setIcon(it->second);
            connect(action, &QAction::triggered, this, [this, id] { PostCommand(id); });
            break;
        }
        }
    }
    // States are fetched just before the menu appears, so they needn't be kept current while it is
    // closed. The recent files are refilled first, because that changes the list of actions walked
    // here.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        FillRecentFilesMenu(menu);
        for (QAction* action : menu->actions()) {
            if (action->menu() || action->isSeparator() || !action->data().isValid())
                continue;
            const unsigned id = action->data().toUInt();
            // Ids 57616 to 57631 keep the state FillRecentFilesMenu gave them; asking the registry
            // could enable the placeholder that must stay disabled.
            if (id >= kRecentFileFirst && id < kRecentFileFirst + 16)
                continue;
            const fwCommandRegistry::State state = m_commands->GetState(id);
            action->setEnabled(state.enabled);
            // QAction ignores setChecked(true) while it isn't checkable, so this comes first and
            // also counts a state that is checked without being marked checkable.
            action->setCheckable(state.checkable || state.checked);
            action->setChecked(state.checked);
        }
    });
}

// Replaces the recent-file entries of one menu. The entry with id 57616 from the menu's
// description serves as placeholder: it is hidden, not removed, when there are files, so the next
// refill still finds the place to insert at. Menus without it are left alone.
void MainFrame::FillRecentFilesMenu(QMenu* menu)
{
    QAction* placeholder = nullptr;
    for (QAction* action : menu->actions()) {
        // The property is tested before the id, because the first inserted file also has the id
        // 57616 and would otherwise be taken for the placeholder.
        if (action->property("kfxRecentFile").toBool())
            menu->removeAction(action), action->deleteLater();
        else if (action->data().isValid() && action->data().toUInt() == kRecentFileFirst && !action->menu())
            placeholder = action;
    }
    if (!placeholder)
        return;
    const QStringList files = KorvaneApp::ReadRecentFiles();
    bool any = false;
    for (int i = 0; i < files.size(); ++i) {
        if (files[i].isEmpty())
            continue;
        any = true;
        // The index counts empty entries too, so the id still points to the right file: with the
        // list "a", "", "c" the entries are &1 with 57616 and &3 with 57618.
        const unsigned id = kRecentFileFirst + unsigned(i);
        // The number is filled in before the path, so a percent sign followed by a digit in a file
        // name isn't taken for a place marker.
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]), menu);
        action->setData(id);
        action->setProperty("kfxRecentFile", true);
        connect(action, &QAction::triggered, this, [this, id] { PostCommand(id); });
        menu->insertAction(placeholder, action);
    }
    // Without recent files the entry stands disabled.
    placeholder->setVisible(!any);
    placeholder->setEnabled(false);
}

// Rebuilds the whole menu bar; QAction and QMenu pointers taken from it earlier must not be kept
// across this call. The helper for the machine menu is dropped first, so that BuildMachineMenu
// makes a new one for the new bar.
void MainFrame::ShowJobMenu(bool withJob)
{
    m_jobMenu = withJob;
    m_menuCommandBar.reset();
    QMenuBar* bar = menuBar();
    // Copied before clear(), which takes the actions off the bar but doesn't delete their menus;
    // without the loop below, old menus would pile up as children of the bar. Their deletion is
    // deferred because a command from one of these menus can lead to this rebuild.
    const QList<QAction*> old = bar->actions();
    bar->clear();
    for (QAction* action : old)
        if (QMenu* menu = action->menu())
            menu->deleteLater();
    for (const KorvaneMenuEntry& popup : withJob ? KorvaneMenu129() : KorvaneMenu128()) {
        QMenu* menu = bar->addMenu(popup.text);
        menu->setAccessibleName(QString(popup.text).remove(u'&'));
        FillMenu(menu, popup);
    }
    m_gadgetsCommandBar.reset();
    if (m_gadgetsMenuBuilder) {
        // The builder runs again at each rebuild, because the gadget entries went with the old
        // menus.
        m_gadgetsCommandBar =
            std::make_unique<fwMenuCommandBar>(bar, [this](int commandId) { PostCommand(unsigned(commandId)); });
        m_gadgetsMenuBuilder(*m_gadgetsCommandBar, kFirstGadgetCommand, 520);
    }
    BuildMachineMenu();
    // Comes last, so that the gadget and machine menus are already on the bar when the product's
    // name is put in.
    KorvaneReplaceProductName(bar, GetProductName());
}

// The menus are rebuilt at once in their current mode, so the gadgets appear without waiting for a
// job. An empty builder takes them away again.
void MainFrame::SetGadgetsMenuBuilder(GadgetsMenuBuilder builder)
{
    m_gadgetsMenuBuilder = std::move(builder);
    ShowJobMenu(m_jobMenu);
}

// Returns false when there is nothing to choose from, that is with fewer than two machines, and
// also when the menu is already on the bar.
bool MainFrame::BuildMachineMenu()
{
    mcMachineList& machines = mcGetMachineList();
    if (machines.GetMachineNames().isEmpty() || machines.GetMachineCount() <= 1)
        return false;
    // The menu is recognised by its exact caption, ampersand included, so this literal has to
    // match the caption the machine menu has on the bar.
    for (QAction* action : menuBar()->actions())
        if (action->text() == QStringLiteral("&Máquinas"))
            return false;
    if (!m_menuCommandBar)
        // A machine's entry is a command of the application (the machine chosen, the job and forms following).
        m_menuCommandBar = std::make_unique<fwMenuCommandBar>(
            menuBar(), [this](int commandId) { PostCommand(unsigned(commandId)); });
    return machines.BuildMachineMenu(m_menuCommandBar.get(), kFirstMachineCommand, 527, -1);
}

// Starts from the application's palette each time, so a theme without a case here, such as
// kOffice2000, brings back the default colour after a tinted one. The tool boxes must exist
// already, since RefreshThemes dereferences them.
void MainFrame::SetCommandBarTheme(int theme)
{
    // The kit's looks become palettes of the menu bar.
    QPalette palette = QApplication::palette();
    switch (theme) {
    case kOfficeXP:
        palette.setColor(QPalette::Window, QColor(219, 216, 209));
        break;
    case kOffice2003:
        palette.setColor(QPalette::Window, QColor(158, 190, 245));
        break;
    case kWindowsXP:
        palette.setColor(QPalette::Window, QColor(236, 233, 216));
        break;
    default:
        break;
    }
    menuBar()->setPalette(palette);
    // Makes the menu bar paint its background with the Window colour set above.
    menuBar()->setAutoFillBackground(true);
    m_commandBarTheme = theme;
    RefreshThemes();
}

// Gives each box a painter object of its own. A box not yet created is passed over, because
// PaneWindow gives it the same painter when it creates it.
void MainFrame::ApplyTaskPanelPainters()
{
    if (m_drawingToolbox->IsCreated())
        m_drawingToolbox->SetCustomTheme(std::make_unique<ModelSizeTaskPanelPaintManager>(true, kJobSizeHeight));
    if (m_toolpathToolbox->IsCreated())
        m_toolpathToolbox->SetCustomTheme(std::make_unique<ToolpathTaskPanelPaintManager>());
    RefreshThemes();
}

void MainFrame::RefreshThemes()
{
    for (KorvaneAppToolbox* box : {m_drawingToolbox.get(), m_toolpathToolbox.get(), m_startupToolbox.get()})
        if (box->IsCreated())
            box->GetTaskPanel()->RefreshTheme();
    update();
}

// Updates the registry's own actions and the direct entries of the top-level menus; entries in
// submenus get their state when the submenu opens.
void MainFrame::RefreshCommandStates()
{
    m_commands->UpdateActions();
    for (QAction* menu : menuBar()->actions())
        if (menu->menu())
            for (QAction* action : menu->menu()->actions())
                if (action->data().isValid() && !action->menu()) {
                    const fwCommandRegistry::State state = m_commands->GetState(action->data().toUInt());
                    // This can only switch an entry off: one that is disabled already stays so,
                    // which keeps the recent-files placeholder disabled. Enabling happens in the
                    // aboutToShow handler.
                    action->setEnabled(state.enabled && action->isEnabled());
                }
}

// --- panes -----------------------------------------------------------------------------------------------------

int MainFrame::GetToolboxWidth()
{
    return g_toolboxWidth;
}

int MainFrame::GetScaledToolboxWidth() const
{
    const QScreen* where = screen();
    // Without a screen the width is scaled for 96 dots per inch, the resolution it is stated in.
    return KorvaneScaleToDpi(g_toolboxWidth, where ? where->logicalDotsPerInchX() : 96.0);
}

// Has to run before CreateDockingPanes, which sizes the panes from g_toolboxWidth. The current
// width goes in as second argument, and the result is stored even when the entry wasn't found.
void MainFrame::ReadToolboxWidth()
{
    const KorvaneToolboxWidth width = KorvaneParseToolboxWidth(kfxLoadString(406), g_toolboxWidth);
    g_toolboxWidth = width.width;
    if (!width.found) {
        // The splash screen goes first so that it can't cover the message box.
        HideSplashScreen();
        utMessageBox(width.message);
    }
}

void MainFrame::CreateDockingPanes()
{
    m_panes = new fwDockingPaneManager(this);
    m_panes->SetTheme(std::make_unique<uiKorvaneDockingPaneTheme>());
    // Set before any pane is created, so that the manager can ask for contents as soon as a pane
    // needs them.
    m_panes->SetWindowRequest([this](int id) { return PaneWindow(id); });
    const QScreen* where = screen();
    const double dpi = where ? where->logicalDotsPerInchX() : 96.0;
    const int width = KorvaneScaleToDpi(g_toolboxWidth, dpi);
    // The extra 15 is added before scaling, so the toolpath pane stays wider in proportion at
    // higher resolutions.
    const int toolpathWidth = KorvaneScaleToDpi(g_toolboxWidth + 15, dpi);
    m_panes->CreatePane(kDrawingPane, kfxLoadString(kDrawingPane), Qt::LeftDockWidgetArea, width,
                        fwPaneOptions{false, true, true});
    m_panes->CreatePane(kToolpathPane, kfxLoadString(kToolpathPane), Qt::RightDockWidgetArea, toolpathWidth,
                        fwPaneOptions{false, true, true});
    m_panes->CreatePane(kStartupPane, kfxLoadString(kStartupPane), Qt::LeftDockWidgetArea, width,
                        fwPaneOptions{false, false, false});
    m_panes->HidePane(kToolpathPane);
    m_panes->HidePane(kDrawingPane);
}

// Delivers the contents of a pane, creating the tool box at the first request; an unknown id gives
// nullptr. Later requests return the same box.
QWidget* MainFrame::PaneWindow(int paneId)
{
    KorvaneAppToolbox* box = nullptr;
    if (paneId == kStartupPane)
        box = m_startupToolbox.get();
    else if (paneId == kDrawingPane)
        box = m_drawingToolbox.get();
    else if (paneId == kToolpathPane)
        box = m_toolpathToolbox.get();
    if (!box)
        return nullptr;
    const bool first = !box->IsCreated();
    if (first) {
        // Create and the custom theme must precede the tab's contents: BuildDrawingTab refuses a
        // box that isn't created and takes the layer bar's background from the painter's colours.
        box->Create(this);
        box->SetAnimation(false);
        if (paneId == kDrawingPane)
            box->SetCustomTheme(std::make_unique<ModelSizeTaskPanelPaintManager>(true, kJobSizeHeight));
        else if (paneId == kToolpathPane)
            box->SetCustomTheme(std::make_unique<ToolpathTaskPanelPaintManager>());
    }
    // The startup panel is built anew at each request, which also rereads the recent files.
    // BuildDrawingTab returns at once for a filled box, and the toolpath tab is built only for a
    // new or empty one.
    if (paneId == kStartupPane)
        BuildStartupPanel();
    else if (paneId == kDrawingPane)
        BuildDrawingTab();
    else if (first || box->IsEmpty())
        BuildToolpathTab(false, true, true);
    box->show();
    return box;
}

// Returns true only when the pane was actually brought up; an unknown pane or one already open
// gives false and changes nothing.
bool MainFrame::ActivatePane(int paneId)
{
    if (!m_panes->FindPane(paneId) || m_panes->IsOpen(paneId))
        return false;
    // A hidden pane is closed before it is shown, so ShowPane starts from the closed state in both
    // cases.
    if (m_panes->GetState(paneId) == fwPaneState::Hidden)
        m_panes->ClosePane(paneId);
    m_panes->ShowPane(paneId);
    RefreshCommandStates();
    return true;
}

void MainFrame::ShowToolpathPane(bool hideDrawingPane)
{
    if (hideDrawingPane)
        m_panes->HidePane(kDrawingPane);
    ActivatePane(kToolpathPane);
}

void MainFrame::ShowDrawingPane(bool hideToolpathPane, bool keepContents)
{
    if (hideToolpathPane)
        m_panes->HidePane(kToolpathPane);
    // Only an empty box is refilled, so a tab with contents is shown as it stands. A box not yet
    // created is left to PaneWindow.
    if (!keepContents && m_drawingToolbox->IsCreated() && m_drawingToolbox->IsEmpty())
        BuildDrawingTab();
    ActivatePane(kDrawingPane);
}

// Panes, status bar and menus change together here, so other code should switch modes through this
// method and not show single panes.
bool MainFrame::SetStartupMode(bool startup)
{
    m_startupMode = startup;
    if (startup) {
        // Does nothing while the startup tool box isn't created; PaneWindow then builds the panel
        // when the pane asks for its contents.
        BuildStartupPanel();
        m_panes->SetOptions(kStartupPane, fwPaneOptions{false, false, false});
        m_panes->ClosePane(kDrawingPane);
        m_panes->ClosePane(kToolpathPane);
        m_panes->ShowPane(kStartupPane);
        statusBar()->hide();
    } else {
        m_panes->SetOptions(kDrawingPane, fwPaneOptions{false, true, true});
        m_panes->SetOptions(kToolpathPane, fwPaneOptions{false, true, true});
        m_panes->SetOptions(kStartupPane, fwPaneOptions{true, false, false});
        if (m_drawingToolbox->IsCreated() && m_drawingToolbox->IsEmpty())
            BuildDrawingTab();
        m_panes->ShowPane(kDrawingPane);
        // Shown and then hidden straight away, so the toolpath pane leaves startup mode hidden and
        // not closed. ActivatePane treats these two states differently.
        m_panes->ShowPane(kToolpathPane);
        m_panes->HidePane(kToolpathPane);
        m_panes->ClosePane(kStartupPane);
        statusBar()->show();
    }
    ShowJobMenu(!startup);
    return true;
}

QWidget* MainFrame::GetActiveChildView() const
{
    const QMdiSubWindow* child = m_mdiArea->activeSubWindow();
    return child ? child->widget() : nullptr;
}

void MainFrame::RedrawDrawingTab()
{
    // The panel's contents are painted on its viewport, so updating the panel itself would not
    // redraw them.
    if (m_drawingToolbox->IsCreated())
        m_drawingToolbox->GetTaskPanel()->viewport()->update();
}

// update() only schedules a repaint, and Qt merges several requests into one, so a burst of
// toolpath notifications from the monitor stays cheap.
void MainFrame::RedrawToolpathTab()
{
    if (m_toolpathToolbox->IsCreated())
        m_toolpathToolbox->GetTaskPanel()->viewport()->update();
}

void MainFrame::SavePaneLayout()
{
    if (!GetWindowPreserveTabLayout())
        return;
    // The saved state is binary; Base64 turns it into plain characters that a profile string can
    // hold.
    utWriteProfileString(QStringLiteral("DockingPaneLayouts"), QStringLiteral("AppPaneLayout"),
                         QString::fromLatin1(m_panes->SaveState().toBase64()));
}

// Returns true even without a usable layout: with the option off, no stored text or undecodable
// text, the panes stay as they are.
bool MainFrame::LoadPaneLayout()
{
    if (!GetWindowPreserveTabLayout())
        return true;
    const QString text =
        utGetProfileString(QStringLiteral("DockingPaneLayouts"), QStringLiteral("AppPaneLayout"), QString());
    if (text.isEmpty())
        return true;
    // By default Qt skips invalid Base64 characters and would yield a damaged state; with this
    // option decoding fails instead and nothing is restored.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded)
        m_panes->RestoreState(*decoded);
    return true;
}

// --- tool boxes ------------------------------------------------------------------------------------------------

namespace {

// The room of the layer bar (template 413) and of the toolpath list (template 200) at 96 dots per inch.
constexpr QSize kLayerBarSize(226, 56);
// The layer panel's toggle, which the bar's panel button posts.
constexpr unsigned kLayerDialogCommand = 33259;
constexpr int kToolpathListHeight = 260;

// Stops at the first group that can't be added and returns false; groups added before it stay in
// the box.
bool AddCalls(KorvaneAppToolbox& box, const std::vector<KorvaneCommandCall>& calls)
{
    const QSize iconSize(20, 20);
    for (const KorvaneCommandCall& call : calls)
        if (!box.AddCommandGroup(call.toolbarId, call.groupId, &call.commandIds, &iconSize, call.bitmapId))
            return false;
    return true;
}

void RegisterHeaders(KorvaneAppToolbox& box, const std::vector<KorvaneHeaderIcon>& icons)
{
    for (const KorvaneHeaderIcon& icon : icons)
        box.SetCommandIcon(icon.bitmapId, icon.iconId);
}

int ScaledToScreen(const QWidget* widget, int pixels)
{
    const QScreen* where = widget->screen();
    return KorvaneScaleToDpi(pixels, where ? where->logicalDotsPerInchX() : 96.0);
}

} // namespace

// May be called repeatedly: a box that has contents counts as done and gives true. False means
// that the box isn't created or that a command group was refused.
bool MainFrame::BuildDrawingTab()
{
    KorvaneAppToolbox& box = *m_drawingToolbox;
    if (!box.IsCreated())
        return false;
    if (!box.IsEmpty())
        return true;
    // Has to come first, since the FindGroup results below are dereferenced unchecked: the calls
    // must include the create-vectors and align groups.
    if (!AddCalls(box, KorvaneDrawingTabCalls()))
        return false;
    // 1.
    box.FindGroup(kCreateVectorsGroup)->group->SetMaxIconsPerRow(kCreateVectorsPerRow);
    // 2. The layer bar of the open job (none without one), on the light colour of the panel's background; the
    // new bar deletes the previous one.
    fwTaskPanel* panel = box.GetTaskPanel();
    // Null when there is no application object or no open job; the bar is created all the same.
    KorvaneCadDoc* doc = KorvaneApp::Get() ? KorvaneApp::Get()->GetCadDoc() : nullptr;
    auto* bar = new uiLayerSelection(doc, utFromQColor(panel->GetPainter().Colours().backgroundLight), panel);
    bar->setObjectName(QStringLiteral("layerBar%1").arg(kLayerBarTemplate));
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, panel->GetPainter().Colours().backgroundLight);
    bar->setPalette(palette);
    bar->setAutoFillBackground(true);
    bar->OnTogglePanel = [this] { PostCommand(kLayerDialogCommand); };
    bar->Create(kLayerBarTemplate, panel);
    // The size is set before the bar goes into the group, because the bar's own height and width
    // are passed along as the room to reserve.
    bar->resize(ScaledToScreen(this, kLayerBarSize.width()), ScaledToScreen(this, kLayerBarSize.height()));
    box.FindGroup(kAlignGroup)->group->AddControlItem(bar, bar->height(), bar->width());
    m_layerBar = bar;
    // 3.
    RegisterHeaders(box, KorvaneDrawingFormHeaders());
    panel->Reposition();
    return true;
}

// Builds the list part, the operations part or both, as the flags say, so a tab that already has
// its list can get the operations alone. At the end the toolpath manager announces a list change,
// which also makes SummaryMonitor redraw the tab.
bool MainFrame::BuildToolpathTab(bool alternativeListBitmap, bool withList, bool withOperations)
{
    KorvaneAppToolbox& box = *m_toolpathToolbox;
    if (!box.IsCreated())
        return false;
    fwTaskPanel* panel = box.GetTaskPanel();
    const QSize iconSize(20, 20);
    if (withList) {
        // 1. The toolpath list fills group 134, which has no icons of its own.
        const std::vector<int> none;
        // Bitmaps 161 and 162 are both strips of 20 x 20 images drawn for toolbar 128, so either
        // fits this toolbar's command order.
        if (!box.AddCommandGroup(128, kToolpathListGroup, &none, &iconSize, alternativeListBitmap ? 162 : 161))
            return false;
        fwTaskPanelGroup* group = box.FindGroup(kToolpathListGroup)->group;
        QWidget* list = CreateToolpathListPanel(panel);
        list->setObjectName(QStringLiteral("toolpathList%1").arg(kToolpathListTemplate));
        group->SetIcon(panel->GetImage(kToolpathListTemplate));
        group->AddControlItem(list, ScaledToScreen(this, kToolpathListHeight));
        // The old list goes once the new one is in place.
        delete m_toolpathList;
        m_toolpathList = list;
    }
    if (withOperations) {
        // 2.
        if (!AddCalls(box, KorvaneToolpathTabCalls()))
            return false;
        // Dereferenced unchecked, so the toolpath tab's calls must contain the operations group.
        fwTaskPanelGroup* group = box.FindGroup(kToolpathOperationsGroup)->group;
        group->SetMaxIconsPerRow(kToolpathOperationsPerRow);
        group->SetIconsOnly(true);
        panel->SetMargins(QMargins(4, 10, 4, 10), 10);
        RegisterHeaders(box, KorvaneToolpathFormHeaders());
    }
    panel->Reposition();
    // 3.
    mcGetToolpathManager().NotifyToolpathListChanged();
    return true;
}

// Completes the tab by its group count: with 0 groups it builds list and operations, with 1 only
// the operations, as the group present is taken to be the list, and with 2 or more nothing. A
// dialog is removed before counting.
void MainFrame::ShowToolpathTab()
{
    KorvaneAppToolbox& box = *m_toolpathToolbox;
    if (box.HasDialog())
        box.RemoveDialog();
    const int groups = box.GetGroupCount();
    if (groups < 2)
        BuildToolpathTab(false, groups == 0, true);
}

// Empties the startup box, so the group records found in it earlier are no longer valid. A
// negative topMargin stands for the default of 132.
void MainFrame::SetupStartupPanel(bool startupMode, int topMargin)
{
    KorvaneAppToolbox& box = *m_startupToolbox;
    if (!box.IsCreated())
        return;
    box.RemoveAll();
    box.SetCustomTheme(std::make_unique<StartupTaskPanelPaintManager>(119, 223, 90, 20, startupMode, 259, 240, 351));
    box.GetTaskPanel()->SetMargins(QMargins(10, topMargin < 0 ? 132 : topMargin, 10, 20), 10);
    box.SetCommandIconFromPack(223, 119);
    box.SetCommandIconFromPack(259, 259);
    box.SetCommandIcon(211, 208);
}

bool MainFrame::BuildStartupPanel()
{
    KorvaneAppToolbox& box = *m_startupToolbox;
    if (!box.IsCreated())
        return false;
    SetupStartupPanel(true, -1);
    const QSize iconSize(20, 20);
    const std::vector<int> tasks = {57600, 57601};
    if (!box.AddCommandGroup(128, kStartupGroup, &tasks, &iconSize, 161))
        return false;
    // The group starts without commands, because FillRecentFilesGroup adds one link per file
    // afterwards.
    const std::vector<int> none;
    if (!box.AddCommandGroup(221, kRecentFilesGroup, &none, &iconSize, 161))
        return false;
    return FillRecentFilesGroup();
}

// Returns false only when the group is missing. An empty file list is a success and shows a line
// of text in place of links.
bool MainFrame::FillRecentFilesGroup()
{
    KorvaneAppToolboxGroup* record = m_startupToolbox->FindGroup(kRecentFilesGroup);
    if (!record)
        return false;
    fwTaskPanelGroup* group = record->group;
    group->RemoveAllItems();
    // The record's ids must match the links in the group, so both are emptied together and
    // refilled together.
    record->commandIds.clear();
    const QStringList files = KorvaneApp::ReadRecentFiles();
    // One image, the one stored under the first recent-file id, serves the links of all files.
    const QPixmap icon = m_startupToolbox->GetTaskPanel()->GetImage(int(kRecentFileFirst));
    bool any = false;
    for (int i = 0; i < files.size(); ++i) {
        if (files[i].isEmpty())
            continue;
        any = true;
        // Numbered by position in the list with empty entries counted, as in the menus, so the
        // same id means the same file in both places.
        const int id = int(kRecentFileFirst) + i;
        group->AddLinkItem(id, QFileInfo(files[i]).fileName(), files[i], icon);
        record->commandIds.push_back(id);
    }
    if (!any)
        group->AddTextItem(kfxLoadString(156));
    return true;
}

// --- window events ---------------------------------------------------------------------------------------------

void MainFrame::closeEvent(QCloseEvent* event)
{
    // Closing is refused without a word while the program works.
    if (IsWorking() || (m_closeQuery && !m_closeQuery())) {
        // An ignored close event keeps the window open. The close query isn't asked while the
        // program works, because the condition stops at its first part.
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Posts the zoom only for a finished window with registered services; resizes during
    // construction or destruction post nothing.
    if (m_created && utGetMainFrameServices())
        utPostCommand(kZoomToDrawing);
}

void MainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Any URL is accepted at this stage; dropEvent sorts out those that aren't local files.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainFrame::dropEvent(QDropEvent* event)
{
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    // With no local file in the drop the event isn't accepted.
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    DropFiles(files, QCursor::pos());
}

// Only the first file decides between importing and opening. If it is imported, the other files of
// the drop are not opened.
void MainFrame::DropFiles(const QStringList& files, const QPoint& screenPoint)
{
    if (files.isEmpty())
        return;
    const QString first = files.first().left(260);
    const qsizetype dot = first.lastIndexOf(u'.');
    // Upper case makes the comparison independent of how the name is written: "part.y3m" gives
    // ".Y3M". A name without a dot gives an empty extension and is opened like any other file.
    const QString extension = dot >= 0 ? first.mid(dot).toUpper() : QString();
    KorvaneSubsystemHooks& hooks = KorvaneGetSubsystemHooks();
    // Importing needs an open document to import into and an importer that has been set; if either
    // is missing, the file goes to OpenDocumentFile with the rest.
    if (extension == QStringLiteral(".Y3M") && hooks.GetDocumentCount() > 0 && m_y3mImporter) {
        m_y3mImporter(first, screenPoint);
        return;
    }
    for (const QString& file : files)
        hooks.OpenDocumentFile(file);
}
