#pragma once
// The one application object: starts the program in its fixed order (InitInstance), ends it (ExitInstance), and
// keeps what belongs to the whole process rather than to the job: the installation folder, the unit names, the
// default machine, the splash of the start, the main window. The job's material block is the machining model's
// process-wide block (mcGetMaterialBlock).
//
// A test may point the object at a fixture installation (SetModulePath), give it a command line and a show
// command, and shorten the wait after the splash.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class KorvaneAppServices;
class MainFrame;
class mcMachineProperties;
class utQtMessageSink;
class utQtSoundSink;
class utSplashScreen;

class KorvaneApp : public QObject
{
    Q_OBJECT
public:
    // The About and Exit commands.
    static constexpr unsigned kAboutCommand = 57664;
    static constexpr unsigned kExitCommand = 57665;
    // Recent files kept.
    static constexpr int kRecentFileCount = 4;

    KorvaneApp();
    ~KorvaneApp() override;
    KorvaneApp(const KorvaneApp&) = delete;
    KorvaneApp& operator=(const KorvaneApp&) = delete;

    // The one application object, or null before it is made.
    static KorvaneApp* Get();

    // --- start-up settings ---------------------------------------------------------------------------------
    // The path of the program (the installation folder is two levels above it); the running program's own by
    // default.
    void SetModulePath(const QString& path) { m_modulePath = path; }
    // The arguments after the program's name.
    void SetCommandLine(const QStringList& arguments) { m_arguments = arguments; }
    // The show command of the start (1, normal, by default).
    void SetShowCommand(int showCommand) { m_showCommand = showCommand; }
    // The wait after the main window appeared while the splash still shows (500 ms).
    void SetSplashWait(int milliseconds) { m_splashWait = milliseconds; }

    // Starts the program; false when start-up ended (the program then ends).
    bool InitInstance();
    // Frees the application's own objects; the exit code.
    int ExitInstance();

    // The installation folder of a program path: the path without its file name and without the folder that
    // holds it, ending in "/"; empty when the path has too few "/".
    static QString InstallFolderOf(const QString& modulePath);

    // --- accessors ---------------------------------------------------------------------------------------------
    MainFrame* GetMainFrame() const { return m_mainFrame.get(); }
    int GetDocumentCount() const;
    bool HasCadDoc() const { return GetDocumentCount() > 0; }
    bool IsInMM() const;
    // String 125 in a millimetre job, else string 126.
    QString GetUnitsName() const;
    mcMachineProperties* GetMachineProperties() const { return m_defaultMachine.get(); }
    // Replaces the default machine with a new "Router 4x8" (2500 x 1200 mm, grey, table box off).
    void CreateDefaultMachine();
    // Asks the main frame to refresh the status bar's selection size; nothing before it exists.
    void UpdateStatusBar();
    // OnIdle with 100, then 99, 98, ... for as long as it answers true.
    void FlushIdle();
    // The idle work: none of the program's own.
    virtual bool OnIdle(int count);
    // Start-up mode of the main frame (no job: the start-up panel) or job mode; nothing before the frame exists.
    void SetStartupMode(bool startup);
    // Closes the open job; true when none is left open (the save question comes with the job document).
    bool CloseDocument(bool close);
    // The About box, modal.
    void OnAppAbout();

    // What the start decided and read.
    bool WasSplashShown() const { return m_splashShown; }
    unsigned GetSplashPictureId() const;
    // The recent files as the start read them: entries 1 to 4, an empty text where an entry is empty.
    const QStringList& GetRecentFiles() const { return m_recentFiles; }
    // The recent files of the settings now ("RecentFiles", "File1" to "File4"), empty entries kept.
    static QStringList ReadRecentFiles();
    // Puts `path` at the top of the recent files (once; the oldest of five goes) and writes the list back.
    void AddToRecentFileList(const QString& path);
    const QString& GetMillimetreUnitName() const { return m_mmUnitName; }
    const QString& GetInchUnitName() const { return m_inchUnitName; }

    // Ends the published splash (HideSplashScreen of the whole program).
    void HideSplash();

private:
    void StartServices();
    void StopServices();
    void EndSplash();
    void OnCommand(unsigned commandId);

    QString m_modulePath;
    QStringList m_arguments;
    int m_showCommand = 1;
    int m_splashWait = 500;

    QString m_mmUnitName;
    QString m_inchUnitName;
    std::unique_ptr<mcMachineProperties> m_defaultMachine;
    QStringList m_recentFiles;
    bool m_splashShown = false;

    std::unique_ptr<KorvaneAppServices> m_services;
    std::unique_ptr<utQtSoundSink> m_sound;
    std::unique_ptr<utSplashScreen> m_splash;
    // The splash while start-up runs, for HideSplashScreen.
    utSplashScreen* m_publishedSplash = nullptr;
    std::unique_ptr<MainFrame> m_mainFrame;
    std::unique_ptr<utQtMessageSink> m_messages;
};

// The application-wide accessors.
bool IsMaterialBlockDefined();
class mcMaterialBlock;
mcMaterialBlock* GetMaterialBlock();
// A text of the program's settings.
QString GetRegistryString(const QString& section, const QString& key, const QString& def);
// The process-wide working count (raised and lowered by utWorkingFlag).
void ChangeWorkingCount(bool increase);
bool IsWorking();
