#include "app/ui/KorvaneApp.h"

#include "app/KorvaneAppDefaults.h"
#include "app/KorvaneAppServices.h"
#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocCommands.h"
#include "app/KorvaneProgramIdentity.h"
#include "app/KorvaneSubsystemHooks.h"
#include "app/ui/CAboutDlg.h"
#include "app/ui/CMySplashWnd.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/ComponentManager.h"
#include "app/ui/KorvaneApp3dViewHost.h"
#include "app/ui/KorvaneAppDocFrame.h"
#include "app/ui/KorvaneAppStrategyHost.h"
#include "app/ui/KorvaneAppToolbox.h"
#include "app/ui/KorvaneAppToolpathHost.h"
#include "app/ui/KorvaneFormHelp.h"
#include "app/ui/MainFrame.h"
#include "app/ui/utMainWndPlacement.h"
#include "app/vwmState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcSelectionList.h"
#include "forms/ui/uiNodePropertiesDialog.h"
#include "luabindings/luaBindingSupport.h"
#include "luabindings/luaNewDocument.h"
#include "machining/mcMachineList.h"
#include "machining/mcMachineProperties.h"
#include "machining/mcMaterialBlock.h"
#include "platform/widgets/fwCommandRegistry.h"
#include "platform/widgets/fwTaskPanel.h"
#include "resources/kfxStringTable.h"
#include "scripting/luaScriptList.h"
#include "strategies/StrategyHost.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "util/ui/CSkinProgress.h"
#include "util/ui/utBitmapResource.h"
#include "util/ui/utCSplashWnd.h"
#include "util/ui/utQtMessageSink.h"
#include "util/ui/utQtSoundSink.h"
#include "util/ui/utSplashScreen.h"
#include "util/utInstallFolder.h"
#include "util/utMainFrameServices.h"
#include "util/utMessageBox.h"
#include "util/utMessageSink.h"
#include "util/utProfile.h"
#include "util/utSoundSink.h"
#include "util/utUnits.h"
#include "view2d/vcCadTool.h"
#include "view2d/vcCadViewWidget.h"
#include "view2d/vcHandleEditTool.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>

namespace {
KorvaneApp* g_app = nullptr;

// The pictures of the resource pack, and for the numbers it does not hold the program's own: the built-in lookup
// of utLoadBitmapResource, reached by taking this source away while it looks.
QImage PackOrBuiltInBitmap(unsigned id)
{
    const QImage image = LoadResourceLibraryBitmap(id);
    if (!image.isNull())
        return image;
    utSetBitmapResourceSource({});
    const QImage builtIn = utLoadBitmapResource(id);
    utSetBitmapResourceSource(PackOrBuiltInBitmap);
    return builtIn;
}

// Processes events for `milliseconds`, so that the windows keep painting.
void WaitProcessingEvents(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents,
                                        int(std::max<qint64>(1, milliseconds - timer.elapsed())));
}
} // namespace

KorvaneApp::KorvaneApp()
{
    if (!g_app)
        g_app = this;
}

KorvaneApp::~KorvaneApp()
{
    if (m_viewHost && y3dGetViewHost() == m_viewHost.get())
        y3dSetViewHost(nullptr);
    StopServices();
    if (g_app == this)
        g_app = nullptr;
}

KorvaneApp* KorvaneApp::Get()
{
    return g_app;
}

QString KorvaneApp::InstallFolderOf(const QString& modulePath)
{
    qsizetype cut = modulePath.lastIndexOf(u'/');
    if (cut < 0)
        return QString();
    const QString folder = modulePath.left(cut); // the file name goes
    cut = folder.lastIndexOf(u'/');
    if (cut < 0)
        return QString();
    return folder.left(cut + 1); // the folder of the program goes, the "/" stays
}

void KorvaneApp::StartServices()
{
    if (!m_services) {
        m_services = std::make_unique<KorvaneAppServices>();
        m_services->SetHideSplash([this] { HideSplash(); });
        utSetAppServices(m_services.get());
    }
    // A sink installed before (a test's) stays.
    if (!m_messages && !utGetMessageSink()) {
        m_messages = std::make_unique<utQtMessageSink>(nullptr);
        utSetMessageSink(m_messages.get());
    }
    if (!m_sound && !utGetSoundSink()) {
        m_sound = std::make_unique<utQtSoundSink>();
        utSetSoundSink(m_sound.get());
    }
    CSkinProgress::InstallFactory();
    // The modal dialogs' help buttons open the guide's pages.
    if (!utGetDialogHelpPages())
        utSetDialogHelpPages(&KorvaneFormHelp::DialogHelpPages());
}

void KorvaneApp::ExecuteDocCommand(KorvaneCadDoc& doc, unsigned id)
{
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    KorvaneCommandKeys keys;
    keys.shift = held.testFlag(Qt::ShiftModifier);
    keys.ctrl = held.testFlag(Qt::ControlModifier);
    KorvaneExecuteDocCommand(doc, id, keys, nullptr);
}

void KorvaneApp::StopServices()
{
    EndSplash();
    // The job goes while the main frame it calls still exists.
    DestroyJob();
    if (m_mainFrame) {
        vcCadTool::StatusSink() = nullptr;
        vcHandleEditTool::NodeDialogRunner() = nullptr;
    }
    // The forms, calculators and toolpaths lose their windows before the main frame goes.
    if (m_strategyHost && &GetStrategyHost() == m_strategyHost.get())
        SetStrategyHost(nullptr);
    m_strategyHost.reset();
    if (m_toolpathHost && mcGetToolpathHost() == m_toolpathHost.get())
        mcSetToolpathHost(nullptr);
    m_toolpathHost.reset();
    if (m_mainFrame) {
        if (utGetMainFrameServices() == m_mainFrame.get())
            utSetMainFrameServices(nullptr);
        m_mainFrame.reset();
    }
    if (utGetDialogHelpPages() == &KorvaneFormHelp::DialogHelpPages())
        utSetDialogHelpPages(nullptr);
    if (m_messages && utGetMessageSink() == m_messages.get())
        utSetMessageSink(nullptr);
    m_messages.reset();
    if (m_sound && utGetSoundSink() == m_sound.get())
        utSetSoundSink(nullptr);
    m_sound.reset();
    if (m_services && utGetAppServices() == m_services.get())
        utSetAppServices(nullptr);
    m_services.reset();
}

bool KorvaneApp::InitInstance()
{
    StartServices();
    // 1. Nothing to prepare for the controls.
    // 2. The installation folder.
    const QString module = m_modulePath.isEmpty() ? QCoreApplication::applicationFilePath() : m_modulePath;
    const QString installFolder = InstallFolderOf(module);
    utSetInstallFolder(installFolder);
    // 3. The resource pack: without it the program ends (the loader told the user).
    if (installFolder.isEmpty() || !LoadResourceLibrary()) {
        if (installFolder.isEmpty())
            utPlainMessageBox(QString::asprintf("Error - Failed to load resource DLL \n%s", kResourcePackName));
        return false;
    }
    utSetBitmapResourceSource(PackOrBuiltInBitmap);
    // 4. The product name names the program and its settings.
    const QString product = GetProductName();
    if (!product.isEmpty())
        QCoreApplication::setApplicationName(product);
    const QImage icon = utLoadBitmapResource(259);
    if (!icon.isNull())
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    // 5. (No object-linking library to start here.) 6. The settings root.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvane"));
    KorvaneSubsystemHooks& hooks = KorvaneGetSubsystemHooks();
    // 7. - 9.
    LoadAppDefaults();
    Load3dViewSettings();
    m_viewHost = std::make_unique<KorvaneApp3dViewHost>(*this);
    y3dSetViewHost(m_viewHost.get());
    hooks.ResetWindowLayouts();
    hooks.Set3dViewStartupValues(2, false);
    // 10. The machines of the tool databases.
    mcGetMachineList().Load(QStringLiteral("tools.tool_db"), 0, installFolder, QString(), QString());
    // 11. The gadgets; scripts reach the open job through the application.
    hooks.ScanGadgets(installFolder + QStringLiteral("Gadgets"));
    luaSetDocumentSource([]() -> KorvaneCadDoc* {
        KorvaneApp* app = KorvaneApp::Get();
        return app ? app->GetCadDoc() : nullptr;
    });
    // A script's CreateNewDocument: File New with its request pending, then the idle-time updates at once.
    luaSetNewDocumentRunner([]() -> bool {
        KorvaneApp* app = KorvaneApp::Get();
        if (!app || !app->FileNew())
            return false;
        app->FlushIdle();
        return true;
    });
    // 12. The PostScript fonts: most of them still to convert shows the other splash picture.
    const bool convertFonts = utGetProfileInt(QStringLiteral("Settings"), QStringLiteral("SkipFontInit"), 0) == 0 &&
                              hooks.UnconvertedPostScriptFontShare() > 50;
    CMySplashWnd::SetSplashPictureId(convertFonts ? 263 : 260);
    // 13. The splash, unless switched off or Shift and Ctrl are held now.
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    const bool shiftAndCtrl = (keys & Qt::ShiftModifier) && (keys & Qt::ControlModifier);
    const bool showSplash = utGetProfileInt(QStringLiteral("Settings"), QStringLiteral("ShowSplashScreen"), 1) != 0 &&
                            GetWindowShowSplashScreen() &&
                            !QFile::exists(installFolder + QStringLiteral("Exec/NoSplash.txt")) && !shiftAndCtrl;
    // 14.
    if (showSplash) {
        m_splash = std::make_unique<utSplashScreen>();
        if (!m_splash->Show<CMySplashWnd>()) {
            m_splash.reset();
            utMessageBox(QStringLiteral("Failed to create splash screen"), MB_ICONERROR);
            return false;
        }
        m_splashShown = true;
        m_publishedSplash = m_splash.get();
        QCoreApplication::processEvents();
    }
    // 15. - 17.
    if (convertFonts)
        hooks.ConvertPostScriptFonts();
    hooks.SetReliefModelCentredLighting(true);
    m_recentFiles = ReadRecentFiles();
    // 18. - 19. The job template and the 3D view's.
    if (!hooks.CreateDocumentTemplates()) {
        EndSplash();
        return false;
    }
    // The window layouts are kept for the monitors of this start.
    vwmGetStateList().Reset();
    // 20. - 21. The main frame, named after the product.
    m_mainFrame = std::make_unique<MainFrame>();
    utSetMainFrameServices(m_mainFrame.get());
    if (m_messages) {
        // Messages are owned by the main window from now on.
        m_messages = std::make_unique<utQtMessageSink>(m_mainFrame.get());
        utSetMessageSink(m_messages.get());
    }
    m_services->SetEnableToolWindows([this](bool enable) {
        if (m_mainFrame)
            m_mainFrame->EnableToolWindows(enable);
    });
    connect(m_mainFrame.get(), &MainFrame::commandPosted, this, &KorvaneApp::OnCommand);
    // A machining model dropped on the window while a job is open comes into the job under the cursor.
    m_mainFrame->SetY3mImporter([this](const QString& path, const QPoint& screenPoint) {
        if (m_doc)
            m_doc->ReadY3x_file(path, &screenPoint);
    });
    // The toolpath forms, calculators and the toolpath manager reach the job and the windows through these.
    m_strategyHost = std::make_unique<KorvaneAppStrategyHost>(*this);
    SetStrategyHost(m_strategyHost.get());
    m_toolpathHost = std::make_unique<KorvaneAppToolpathHost>(*this);
    mcSetToolpathHost(m_toolpathHost.get());
    m_mainFrame->SetGadgetsMenuBuilder([](utCommandBar& bar, int firstCommand, unsigned titleString) {
        const luaScriptList& gadgets = luaGetScriptList();
        return gadgets.GetCount() > 0 && gadgets.BuildMenu(&bar, firstCommand, titleString);
    });
    RegisterDocumentCommands();
    m_mainFrame->BuildMachineMenu();
    m_mainFrame->setWindowTitle(product);
    m_mainFrame->setAccessibleName(product);
    // 22. - 28.
    m_mmUnitName = kfxLoadString(125);
    m_inchUnitName = kfxLoadString(126);
    hooks.LoadPostProcessorList(installFolder + QStringLiteral("PostP"));
    hooks.LoadSimulationTextures();
    hooks.LoadSnapSettings();
    mcGetMaterialBlock().ReadFromRegistry(QStringLiteral("NewFileMaterialBlock"));
    hooks.DropMaterialBlockDrawableBox();
    CreateDefaultMachine();
    hooks.LoadSingleLineFonts(installFolder + QStringLiteral("Fonts"));
    // 29. - 31.
    m_mainFrame->setAcceptDrops(true);
    RegisterDocumentFileType();
    // 32. A plain start opens no job.
    if (!m_arguments.isEmpty() && !m_arguments.first().isEmpty() && !hooks.OpenDocumentFile(m_arguments.first())) {
        EndSplash();
        return false;
    }
    // 33. - 35.
    RestoreMainWindowPlacement(m_mainFrame.get(), m_showCommand);
    m_mainFrame->update();
    if (m_splashShown)
        WaitProcessingEvents(m_splashWait);
    EndSplash();
    return true;
}

void KorvaneApp::EndSplash()
{
    m_publishedSplash = nullptr;
    if (m_splash) {
        QPointer<QObject> window = m_splash->GetWindow();
        m_splash->Hide(m_mainFrame.get());
        m_splash.reset();
        // Start-up is not inside one of the splash's handlers: it can go now, and with it IsSplashShowing.
        if (window)
            QCoreApplication::sendPostedEvents(window, QEvent::DeferredDelete);
    }
}

void KorvaneApp::HideSplash()
{
    if (m_publishedSplash && IsSplashShowing())
        m_publishedSplash->Hide(m_mainFrame.get());
}

unsigned KorvaneApp::GetSplashPictureId() const
{
    return CMySplashWnd::GetSplashPictureId();
}

int KorvaneApp::ExitInstance()
{
    KorvaneSubsystemHooks& hooks = KorvaneGetSubsystemHooks();
    hooks.DeleteDocumentTemplates();
    hooks.FreeFontConverterConsole();
    m_defaultMachine.reset();
    hooks.FreeSimulationTextures();
    hooks.DeleteToolpathPosData();
    StopServices();
    utSetBitmapResourceSource({});
    return 0;
}

int KorvaneApp::GetDocumentCount() const
{
    return m_doc ? 1 : KorvaneGetSubsystemHooks().GetDocumentCount();
}

bool KorvaneApp::IsInMM() const
{
    return mcGetMaterialBlock().IsInMM();
}

QString KorvaneApp::GetUnitsName() const
{
    return kfxLoadString(IsInMM() ? 125 : 126);
}

void KorvaneApp::CreateDefaultMachine()
{
    m_defaultMachine = mcMachineProperties::CreateDefaultMachine();
}

void KorvaneApp::UpdateStatusBar()
{
    if (m_mainFrame)
        m_mainFrame->UpdateSelectionSizeText();
}

void KorvaneApp::FlushIdle()
{
    for (int count = 100; OnIdle(count); --count) {
    }
}

bool KorvaneApp::OnIdle(int)
{
    return false;
}

void KorvaneApp::SetStartupMode(bool startup)
{
    if (!m_mainFrame)
        return;
    m_mainFrame->GetDrawingToolbox().RemoveDialog();
    SetFrameStartupMode(startup);
}

void KorvaneApp::SetFrameStartupMode(bool startup)
{
    if (!m_mainFrame)
        return;
    m_mainFrame->SetStartupMode(startup);
    HookEditMenus();
}

void KorvaneApp::ShowDrawingTab(bool hideToolpathPane)
{
    if (!m_mainFrame)
        return;
    m_mainFrame->GetDrawingToolbox().RemoveDialog();
    m_mainFrame->ShowDrawingPane(hideToolpathPane, false);
}

void KorvaneApp::ShowToolpathTab()
{
    if (m_mainFrame)
        m_mainFrame->ShowToolpathTab();
}

bool KorvaneApp::CloseDocument(bool close)
{
    if (m_mainFrame)
        m_mainFrame->GetDrawingToolbox().RemoveDialog();
    if (GetDocumentCount() == 0)
        return true;
    if (!m_doc) // a document of another kind: nothing of ours to ask about or close
        return false;
    SaveWindowLayout();
    if (m_doc->IsModified()) {
        QString text = kfxLoadString(KorvaneCadDoc::kSaveQuestionString);
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at >= 0)
            text.replace(at, 2, m_doc->GetTitle());
        if (m_mainFrame && m_mainFrame->isMinimized())
            m_mainFrame->showNormal();
        const int answer = utMessageBox(text, MB_YESNOCANCEL | MB_USERICON);
        if (answer == IDCANCEL || (answer == IDYES && !SaveDocument())) {
            if (m_mainFrame)
                m_mainFrame->BuildDrawingTab();
            return false;
        }
    }
    if (close)
        DestroyJob();
    return true;
}

bool KorvaneApp::SaveAllModified()
{
    if (!m_doc)
        return true;
    return CloseDocument(true) && !m_doc;
}

// --- the job -------------------------------------------------------------------------------------------------------

void KorvaneApp::RegisterDocumentCommands()
{
    fwCommandRegistry& commands = m_mainFrame->GetCommands();
    // No update rules of the registry here: the shortcuts must reach the handlers whatever the menus showed
    // last; each handler refuses what its rule refuses, and the menus take their states as they open.
    commands.SetHandler(kUndoCommand, [this](unsigned) {
        OnEditUndo();
        UpdateAllMenuStates();
    });
    commands.SetHandler(kRedoCommand, [this](unsigned) {
        OnEditRedo();
        UpdateAllMenuStates();
    });
    m_mainFrame->SetSelectionSource([this] {
        KorvaneSelectionSummary summary;
        if (!m_doc)
            return summary;
        summary.hasJob = true;
        summary.inch = !IsInMM();
        vcSelectionList* selection = m_doc->GetSelection();
        summary.count = selection->GetCount();
        if (summary.count > 0)
            summary.box = selection->GetBoundingBox();
        if (summary.count == 1) {
            const vcCadLayer* layer = m_doc->GetLayerManager()->GetLayerWithId(selection->GetHead()->GetLayerId());
            if (layer)
                summary.layerName = layer->GetName();
            else
                summary.layerName = std::nullopt;
        }
        return summary;
    });
    // The document's command table and the commands still to come: each with its rule, which the menus, the
    // tool-box icons and the keys all follow (a greyed command does not run from its key either).
    for (const KorvaneDocCommand& command : KorvaneDocCommandTable()) {
        const unsigned id = command.id;
        commands.SetHandler(
            id,
            [this, id](unsigned) {
                if (!m_doc)
                    return;
                ExecuteDocCommand(*m_doc, id);
                // The undo entry names the step at once, also for assistive tools reading the closed menu.
                UpdateAllMenuStates();
                UpdateCommandStates();
            },
            [this, id] {
                const KorvaneCommandState state =
                    m_doc ? KorvaneFindDocCommand(id)->rule(*m_doc) : KorvaneCommandState{false, false};
                return fwCommandRegistry::State{state.enabled, state.checked, false};
            });
    }
    for (const KorvaneUnbuiltCommand& command : KorvaneUnbuiltCommands()) {
        const unsigned id = command.id;
        if (IsToolpathCommand(id))
            // A toolpath command whose strategy has no form yet: greyed until a form registers for it.
            commands.SetHandler(
                id, [this](unsigned commandId) { OnCommand(commandId); },
                [id] {
                    return fwCommandRegistry::State{FindToolpathFormCommand(id) != nullptr, false, false};
                });
        else
            commands.SetHandler(
                id, [](unsigned) {},
                [] {
                    return fwCommandRegistry::State{false, false, false};
                });
    }
    Register3dViewCommands(commands);
    // The states follow the selection, the current tool and the clipboard at once: they are brought up to date
    // whenever the program has handled what was queued and waits for more.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &KorvaneApp::UpdateCommandStates,
                Qt::UniqueConnection);
    m_mainFrame->SetCloseQuery([this] { return SaveAllModified(); });
    // The view's tools show the cursor's world point in the status bar.
    vcCadTool::StatusSink() = [this](const gePoint2& p) {
        if (m_mainFrame)
            m_mainFrame->SetStatus2dPosition(true, p.x, p.y, 0.0, false);
    };
    // The node-editing tool's node position dialog.
    vcHandleEditTool::NodeDialogRunner() = [this](double& x, double& y) {
        uiNodePropertiesDialog dialog(IsInMM(), m_mainFrame.get());
        dialog.X = x;
        dialog.Y = y;
        if (dialog.exec() != QDialog::Accepted || !dialog.IsChanged())
            return false;
        x = dialog.X;
        y = dialog.Y;
        return true;
    };
    HookEditMenus();
}

void KorvaneApp::HookEditMenus()
{
    if (!m_mainFrame)
        return;
    for (QMenu* menu : m_mainFrame->menuBar()->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, &KorvaneApp::UpdateEditMenu, Qt::UniqueConnection);
    UpdateAllMenuStates();
}

void KorvaneApp::UpdateEditMenu()
{
    if (auto* menu = qobject_cast<QMenu*>(sender()))
        UpdateMenuStates(menu);
}

void KorvaneApp::UpdateAllMenuStates()
{
    if (m_mainFrame)
        for (QMenu* menu : m_mainFrame->menuBar()->findChildren<QMenu*>())
            UpdateMenuStates(menu);
}

void KorvaneApp::UpdateCommandStates()
{
    if (!m_mainFrame || m_updatingCommandStates)
        return;
    m_updatingCommandStates = true;
    fwCommandRegistry& commands = m_mainFrame->GetCommands();
    // The keys' actions, then the tool boxes' link items.
    commands.UpdateActions();
    for (KorvaneAppToolbox* box : {&m_mainFrame->GetDrawingToolbox(), &m_mainFrame->GetToolpathToolbox()}) {
        const fwTaskPanel* panel = box->IsCreated() ? box->GetTaskPanel() : nullptr;
        for (int g = 0; panel && g < panel->GetGroupCount(); ++g) {
            const fwTaskPanelGroup* group = panel->GetGroup(g);
            for (int i = 0; i < group->GetItemCount(); ++i) {
                const fwTaskPanelItem* item = group->GetItem(i);
                if (item->GetKind() == fwTaskPanelItem::Kind::Link && item->GetId() > 0 && item->GetWidget())
                    item->GetWidget()->setEnabled(commands.GetState(unsigned(item->GetId())).enabled);
            }
        }
    }
    for (QMenu* menu : m_mainFrame->menuBar()->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (action->data().isValid() && !action->menu() && HasDocumentRule(action->data().toUInt()))
                action->setEnabled(commands.GetState(action->data().toUInt()).enabled);
    m_updatingCommandStates = false;
}

bool KorvaneApp::HasDocumentRule(unsigned id)
{
    return KorvaneFindDocCommand(id) || KorvaneIsUnbuiltCommand(id);
}

void KorvaneApp::UpdateMenuStates(QMenu* menu)
{
    const bool working = IsWorking();
    for (QAction* action : menu->actions()) {
        if (!action->data().isValid() || action->menu())
            continue;
        const unsigned id = action->data().toUInt();
        if (HasDocumentRule(id)) {
            action->setEnabled(m_mainFrame->GetCommands().GetState(id).enabled);
            continue;
        }
        if (id == kFileNewCommand)
            action->setEnabled(!working);
        else if (id == kFileCloseCommand)
            action->setEnabled(m_doc && !working);
        else if (UpdateAppCommandState(action, id, working) || UpdateFileCommandState(action, id, working) ||
                 UpdateMachiningCommandState(action, id, working) || Update3dViewCommandState(action, id))
            continue;
        if (id != kUndoCommand && id != kRedoCommand)
            continue;
        QString text;
        bool enabled = false;
        if (m_doc)
            enabled = id == kUndoCommand ? m_doc->GetUndoMenuItem(&text) : m_doc->GetRedoMenuItem(&text);
        else
            text = action->text().section(u'\t', 0, 0);
        // The shortcut after the tab stays as the menu gave it.
        const qsizetype tab = action->text().indexOf(u'\t');
        if (tab >= 0)
            text += action->text().mid(tab);
        action->setText(text);
        action->setEnabled(enabled);
    }
}

void KorvaneApp::OnFileNew()
{
    if (IsWorking() || !m_mainFrame)
        return;
    if (CloseDocument(true))
        FileNew();
}

bool KorvaneApp::FileNew()
{
    if (m_doc || !m_mainFrame)
        return false;
    if (!m_docFrame)
        m_docFrame = std::make_unique<KorvaneAppDocFrame>(this);
    // No request: the job takes the block of the settings and shows its setup form in the start-up pane.
    m_doc = std::make_unique<KorvaneCadDoc>(m_docFrame.get());
    CreateCadView();
    if (!m_doc->OnNewDocument()) {
        DestroyJob();
        return false;
    }
    ShowJobView();
    return true;
}

void KorvaneApp::ShowJobView()
{
    // The view's first update: the job's area and title as the job has them.
    m_viewWidget->SetDocument(m_doc.get());
    m_viewWidget->SetFitOnNextSize(true);
    ShowJobTitle();
    if (auto* child = qobject_cast<ChildFrame*>(m_viewWindow))
        child->ActivateFrame();
    else
        m_viewWindow->showMaximized();
    m_viewWidget->setFocus();
    UpdateStatusBar();
}

void KorvaneApp::CreateCadView()
{
    m_viewWidget = new vcCadViewWidget;
    m_viewWidget->setAccessibleName(QStringLiteral("Vista 2D"));
    m_viewWidget->SetDocument(m_doc.get());
    m_doc->AddView(&m_viewWidget->Frame());
    // The job's window: the views area puts the view into a child frame of its own.
    m_viewWindow = m_mainFrame->GetMdiArea()->addSubWindow(m_viewWidget);
    m_viewWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    m_viewWindow->installEventFilter(this);
    KorvaneAttachComponentManager(m_mainFrame.get(), m_doc.get());
}

void KorvaneApp::ShowJobTitle()
{
    if (!m_viewWindow || !m_doc)
        return;
    if (auto* child = qobject_cast<ChildFrame*>(m_viewWindow))
        child->OnUpdateFrameTitle(m_doc->GetTitle());
    else
        m_viewWindow->setWindowTitle(m_doc->GetTitle());
}

void KorvaneApp::DestroyJob()
{
    if (!m_doc)
        return;
    Close3dViewOfJob();
    if (m_viewWidget) {
        m_doc->RemoveView(&m_viewWidget->Frame());
        QMdiSubWindow* window = m_viewWindow;
        m_viewWindow = nullptr;
        m_viewWidget = nullptr;
        if (window) {
            window->removeEventFilter(this);
            if (m_mainFrame)
                m_mainFrame->GetMdiArea()->removeSubWindow(window);
            delete window; // the view with it
        }
    }
    // The forms' and calculators' view of the job goes first; the document's own end returns the frame to its
    // start-up panel.
    if (m_strategyHost)
        m_strategyHost->SetCadDoc(nullptr);
    KorvaneAttachComponentManager(nullptr, nullptr);
    m_doc.reset();
    UpdateStatusBar();
}

bool KorvaneApp::CloseDrawingFormAndRepost(unsigned commandId)
{
    if (!m_mainFrame || !m_mainFrame->GetDrawingToolbox().HasDialog())
        return true;
    m_mainFrame->GetDrawingToolbox().RemoveDialog();
    m_mainFrame->PostCommand(commandId);
    return false;
}

void KorvaneApp::OnFileClose()
{
    if (IsWorking() || !CloseDrawingFormAndRepost(kFileCloseCommand))
        return;
    CloseDocument(true);
    if (GetDocumentCount() == 0)
        KorvaneGetSubsystemHooks().DropMaterialBlockDrawableBox();
}

void KorvaneApp::OnEditUndo()
{
    if (m_doc)
        m_doc->OnEditUndo();
}

void KorvaneApp::OnEditRedo()
{
    if (m_doc)
        m_doc->OnEditRedo();
}

bool KorvaneApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewWindow && event->type() == QEvent::Close && m_doc) {
        // The job decides: it never lets its window close, but posts File Close once the save question allows.
        event->ignore();
        m_doc->CanCloseFrame();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void KorvaneApp::OnAppAbout()
{
    CAboutDlg dialog(m_mainFrame.get());
    dialog.exec();
}

QStringList KorvaneApp::ReadRecentFiles()
{
    QStringList files;
    for (int i = 1; i <= kRecentFileCount; ++i)
        files.append(utGetProfileString(QStringLiteral("RecentFiles"), QStringLiteral("File%1").arg(i), QString()));
    return files;
}

void KorvaneApp::AddToRecentFileList(const QString& path)
{
    if (path.isEmpty())
        return;
    QStringList files = ReadRecentFiles();
    files.removeAll(QString());
    files.removeAll(path); // file names are case-sensitive here

    files.prepend(path);
    while (files.size() > kRecentFileCount)
        files.removeLast();
    while (files.size() < kRecentFileCount)
        files.append(QString());
    for (int i = 0; i < kRecentFileCount; ++i)
        utWriteProfileString(QStringLiteral("RecentFiles"), QStringLiteral("File%1").arg(i + 1), files[i]);
    m_recentFiles = files;
    if (m_mainFrame)
        m_mainFrame->FillRecentFilesGroup();
}

void KorvaneApp::OnCommand(unsigned commandId)
{
    // The simulation quality, the switches and the tab form run while the program works too.
    if (OnCommandWhileWorking(commandId)) {
        UpdateAllMenuStates();
        return;
    }
    if (IsWorking())
        return;
    if (commandId == kAboutCommand)
        OnAppAbout();
    else if (commandId == kFileNewCommand)
        OnFileNew();
    else if (commandId == kFileCloseCommand)
        OnFileClose();
    else if (commandId == kExitCommand && m_mainFrame)
        m_mainFrame->close();
    else if (commandId == kShow3dViewCommand)
        Show3dView();
    else if (!On3dViewZoomCommand(commandId) && !OnAppCommand(commandId) && !OnFileCommand(commandId) &&
             !OnMachiningCommand(commandId) && m_doc && !OnViewCommand(commandId) && !OnDocFormCommand(commandId))
        OnJobCommand(commandId);
    // What assistive tools read of the menus without opening them.
    UpdateAllMenuStates();
}

bool KorvaneApp::OnViewCommand(unsigned commandId)
{
    // The 2D view's own commands (it is the job's only view, so it is the active one).
    if (!m_viewWidget)
        return false;
    switch (commandId) {
    case kZoomToDrawingCommand:
    case kZoomToWorkAreaCommand:
        m_viewWidget->OnZoomExtents(!(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier));
        return true;
    case 33048: // zoom to the machine's table
        m_viewWidget->OnZoomTable();
        return true;
    case 33049: // selection tool
        m_viewWidget->OnSelectTool();
        return true;
    case 33050: // node editing tool
        m_viewWidget->OnNodeEditTool();
        return true;
    case 33076: // node editing on and off
        m_viewWidget->OnToggleNodeEdit();
        return true;
    default:
        return false;
    }
}

void KorvaneApp::OnJobCommand(unsigned commandId)
{
    const QString select = QStringLiteral("vcSelectTool");
    switch (commandId) {
    case kShow2dViewCommand:
        if (m_viewWindow)
            m_mainFrame->GetMdiArea()->setActiveSubWindow(m_viewWindow);
        break;
    case kDocumentNameCommand:
        m_doc->SetTitleFromPath(m_doc->GetPathName());
        ShowJobTitle();
        break;
    case 32991: // redraw the 2D view
        m_doc->RedrawView(true);
        break;
    case 32923: // selection cursor: a second choice empties the selection
        if (m_doc->IsCurrentTool(select)) {
            m_doc->ClearSelection();
            m_doc->RedrawView(true);
        }
        m_doc->ActivateSelectTool(0, false);
        break;
    case 33142: // transform cursor
        m_doc->ActivateSelectTool(1, false);
        m_doc->RedrawView(true);
        break;
    case 32924:
        m_doc->ActivateNodeEditTool();
        break;
    case 33058:
        m_doc->SetCurrentTool(QStringLiteral("vcTextEditTool"));
        break;
    case 32798:
        m_doc->SetCurrentTool(QStringLiteral("vcZoomTool"));
        break;
    case 32795:
        m_doc->SetCurrentTool(QStringLiteral("vcPanTool"));
        break;
    default:
        break;
    }
}

bool IsMaterialBlockDefined()
{
    return !mcGetMaterialBlock().IsUnset();
}

mcMaterialBlock* GetMaterialBlock()
{
    return &mcGetMaterialBlock();
}

QString GetRegistryString(const QString& section, const QString& key, const QString& def)
{
    return utGetProfileString(section, key, def);
}

void ChangeWorkingCount(bool increase)
{
    if (utAppServices* services = utGetAppServices())
        services->ChangeWorkingCount(increase);
}

bool IsWorking()
{
    auto* services = dynamic_cast<KorvaneAppServices*>(utGetAppServices());
    return services && services->IsWorking();
}
