#include "app/ui/KorvaneApp.h"

#include "app/KorvaneAppDefaults.h"
#include "app/KorvaneAppServices.h"
#include "app/KorvaneProgramIdentity.h"
#include "app/KorvaneSubsystemHooks.h"
#include "app/ui/CAboutDlg.h"
#include "app/ui/CMySplashWnd.h"
#include "app/ui/MainFrame.h"
#include "app/ui/utMainWndPlacement.h"
#include "machining/mcMachineList.h"
#include "machining/mcMachineProperties.h"
#include "machining/mcMaterialBlock.h"
#include "resources/kfxStringTable.h"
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

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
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
}

void KorvaneApp::StopServices()
{
    EndSplash();
    if (m_mainFrame) {
        if (utGetMainFrameServices() == m_mainFrame.get())
            utSetMainFrameServices(nullptr);
        m_mainFrame.reset();
    }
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
    hooks.ResetWindowLayouts();
    hooks.Set3dViewStartupValues(2, false);
    // 10. The machines of the tool databases.
    mcGetMachineList().Load(QStringLiteral("tools.tool_db"), 0, installFolder, QString(), QString());
    // 11. The gadgets.
    hooks.ScanGadgets(installFolder + QStringLiteral("Gadgets"));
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
    return KorvaneGetSubsystemHooks().GetDocumentCount();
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
    if (m_mainFrame)
        m_mainFrame->SetStartupMode(startup);
}

bool KorvaneApp::CloseDocument(bool)
{
    // With the job document the layouts are saved and the save question is asked here.
    return GetDocumentCount() == 0;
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
}

void KorvaneApp::OnCommand(unsigned commandId)
{
    if (IsWorking())
        return;
    if (commandId == kAboutCommand)
        OnAppAbout();
    else if (commandId == kExitCommand && m_mainFrame)
        m_mainFrame->close();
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
