#pragma once
// The one application object: starts the program in its fixed order (InitInstance), ends it (ExitInstance), and
// keeps what belongs to the whole process rather than to the job: the installation folder, the unit names, the
// default machine, the splash of the start, the main window. The job's material block is the machining model's
// process-wide block (mcGetMaterialBlock).
//
// A test may point the object at a fixture installation (SetModulePath), give it a command line and a show
// command, and shorten the wait after the splash.

#include "app/KorvaneSubsystemHooks.h"
#include "platform/widgets/fwCommandRegistry.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class KorvaneAppDocFrame;
class KorvaneAppServices;
class KorvaneAppStrategyHost;
class KorvaneAppToolpathHost;
class utTaskPanelDlg;
class KorvaneCadDoc;
class MainFrame;
class QAction;
class QMdiSubWindow;
class QMenu;
class vcCadViewWidget;
class y3dGraphicsWidget;
class KorvaneApp3dViewHost;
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
    // The job's commands: File New and Close, Undo and Redo, the 2D view, the job's title, the zooms.
    static constexpr unsigned kFileNewCommand = 57600;
    static constexpr unsigned kFileCloseCommand = 57602;
    // File Open, Save and Save As, the recent files' first entry, the job files' dialog filter (string 241).
    static constexpr unsigned kFileOpenCommand = 57601;
    static constexpr unsigned kFileSaveCommand = 57603;
    static constexpr unsigned kFileSaveAsCommand = 57604;
    static constexpr unsigned kRecentFileFirstCommand = 57616;
    static constexpr unsigned kRecentFileLastCommand = 57631;
    static constexpr unsigned kJobFilterString = 241;
    static constexpr unsigned kUndoCommand = 57643;
    static constexpr unsigned kRedoCommand = 57644;
    static constexpr unsigned kShow2dViewCommand = 32918;
    static constexpr unsigned kDocumentNameCommand = 32922;
    // The 3D view (32917, F3) and its window's title (string 111).
    static constexpr unsigned kShow3dViewCommand = 32917;
    static constexpr unsigned k3dViewTitleString = 111;
    static constexpr unsigned kZoomToDrawingCommand = 32800;
    static constexpr unsigned kZoomToWorkAreaCommand = 33047;
    // File Import and the tool database (KorvaneAppCommands.cpp); the import dialog's filters are string 211.
    static constexpr unsigned kImportCommand = 32849;
    static constexpr unsigned kToolDatabaseCommand = 33031;
    static constexpr unsigned kImportFilterString = 211;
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
    // Removes the drawing tool box's form, then puts the main frame into start-up mode (no job: the start-up
    // panel) or job mode; nothing before the frame exists.
    void SetStartupMode(bool startup);
    // The main frame's mode alone (the closed job's clean-up).
    void SetFrameStartupMode(bool startup);
    // Removes the drawing tool box's form and brings the drawing pane to the front, without its contents.
    void ShowDrawingTab(bool hideToolpathPane);
    // After a machining form closes: its form leaves the toolpath tab, which gets back the groups it lacks;
    // nothing without a main frame.
    void ShowToolpathTab();
    // Asks with string 152 whether to save a modified job; with `close` the job is then closed. True when the
    // caller may go on (no job, not modified, No, or Yes with the job saved); Cancel or a failed save keeps the
    // job open.
    bool CloseDocument(bool close);
    // Before the main window closes: true when no job remains open afterwards.
    bool SaveAllModified();

    // --- the job -------------------------------------------------------------------------------------------
    // The open job (also its 2D view's document) and its 2D view's window (null without a job).
    KorvaneCadDoc* GetCadDoc() const { return m_doc.get(); }
    vcCadViewWidget* GetCadViewWidget() const { return m_viewWidget; }
    // File New (57600): nothing while working or without the main frame; closes the open job through the save
    // question, then FileNew.
    void OnFileNew();
    // The framework's File New without the question: a new job titled "Novo" with its 2D view in a window of the
    // main frame, its block read from the settings ("NewFileMaterialBlock") and its job setup form in the
    // start-up pane (the frame leaves start-up mode at its OK; its Cancel closes the job). False when the job
    // could not be made.
    bool FileNew();
    // When the drawing tool box shows a form: removes it, posts the command again and answers false (the caller
    // stops and runs again from the posted command); true when no form was shown.
    bool CloseDrawingFormAndRepost(unsigned commandId);
    // File Close (57602): nothing while working; a form of the drawing tool box goes first (the command comes
    // again); the save question, then the job closes and the block's drawable forgets its box.
    void OnFileClose();
    // Edit Undo and Redo (57643, 57644).
    void OnEditUndo();
    void OnEditRedo();
    // The About box, modal.
    void OnAppAbout();
    // File Import (32849): nothing while working or without a job; a form of the drawing tool box goes first
    // (the command comes again); then the open-file dialog, and the file's reader chosen by the extension found
    // first in the upper-cased path. DXF and DWG files join the job as one undo step; an unknown extension
    // gives "Format Not Implemented".
    void OnFileImport();
    // The tool database (33031): the dialog, modal and without parent, offering every tool type but 7.
    void OnToolDatabase();

    // --- toolpaths and machining (KorvaneAppToolpathCommands.cpp) ------------------------------------------
    // The simulation form's command (the toolpath preview form of the calculations).
    static constexpr unsigned kSimulationCommand = 32913;
    static constexpr unsigned kMaterialSetupCommand = 32904;
    static constexpr unsigned kRecalculateAllCommand = 33129;
    static constexpr unsigned kJobSetupCommand = 32937;
    static constexpr unsigned kTimingInfoCommand = 32890;
    // The beep of a toolpath command without a job.
    static constexpr unsigned kBeepFrequency = 3000;
    static constexpr unsigned kBeepDuration = 250;
    // The nine toolpath commands (Kerfix, profile, pocket, drilling, texture, quick engrave, inlay, prism,
    // fluting).
    static bool IsToolpathCommand(unsigned commandId);
    // The toolpath command pattern: nothing while working; a beep without a document; with the job's material set
    // up the command's registered form (alone or below the toolpath list by its full-panel flag; a command whose
    // form is not registered does nothing more); else the material setup form with the command pending.
    void OnToolpathCommand(unsigned commandId);
    // The registered form of the command shown as the toolpath commands show theirs; false when none is
    // registered or it could not be shown.
    bool ShowRegisteredToolpathForm(unsigned commandId);
    // Shows `form` in the toolpath tab's tool box (emptied first; with `belowList` the tab is rebuilt with the
    // toolpath list and, with `withOperations`, the operations above it). The tool box owns the form afterwards;
    // false without a main frame (the caller keeps the form).
    bool ShowToolpathForm(utTaskPanelDlg* form, int templateId, int captionId, int iconId, bool belowList,
                          bool withOperations = false);
    // Recalculate all (33129): messages 632, 489 and 488, or the material setup with the command pending.
    void OnRecalculateAll();
    // The timing-information switch (32890), read by the V-bit carving calculator.
    bool IsTimingInfoShown() const { return m_timingInfoShown; }
    // The machines menu (32100 + m): the machine selected, the job's wrap or the job setup form's rotary
    // options following a change of rotary support.
    void OnMachineCommand(unsigned commandId);
    // The gadgets menu (32000 + n).
    void OnGadgetCommand(unsigned commandId);
    // The clipboard holds text beginning "-- KORVANE LUA SCRIPT" (and the main window exists).
    bool HasClipboardScript() const;
    // Runs such a clipboard text with its "main"; false when there is none.
    bool RunClipboardScript();
    // Ctrl+L (33259): with a job, shows the layer panel when hidden and hides it when shown (made on first use).
    void OnToggleLayerDialog();
    // F4 (33151): nothing while working; a beep without a job; else the snap options dialog, modal.
    void OnSnapOptions();
    // Editar > Opções (33251): the options dialog, modal; its values are stored however it closes.
    void OnOptions();
    // The window layouts (KorvaneAppSettingsCommands.cpp). SaveWindowLayout, as a job closes: the pane layout (when
    // the job keeps it and its setup form is closed), the job's records, the list under "WindowLayout".
    // OnLoadDefaultLayout (33250): the list and the pane layout loaded, then the job's records applied; else the
    // drawing tab shown. The records are those of the layer, toolpath and note dialogs and of the main window and
    // the 2D and 3D view frames, each kept as the application defaults say.
    void SaveWindowLayout();
    void OnLoadDefaultLayout();
    void SaveLayoutRecords();
    void RestoreLayoutRecords();
    // The form keys (undo, redo, the views and tabs, ...) added to a task-panel form.
    static void AddFormAccelerators(utTaskPanelDlg* form);
    // Runs the job's command `id` with the Shift and Ctrl keys as they are held now.
    static void ExecuteDocCommand(KorvaneCadDoc& doc, unsigned id);
    // The addresses of the maker's web pages (FAQ 33022, forum 33023, support materials 33041): settings of the
    // section "WebPages" ("FaqPage", "ForumPage", "SupportPage").
    static QString GetWebPageAddress(unsigned commandId);

    // --- job files (KorvaneAppFileCommands.cpp) ------------------------------------------------------------
    // File Open (57601): nothing while working; the open-file dialog (default extension "krf", string 241),
    // then OpenDocumentFile.
    void OnFileOpen();
    // Closes the open job through the save question, then opens the file as a new job (a job file, or a vector
    // file imported into a new job). A file that cannot be read has shown its error: nothing is opened and the
    // start-up panel stays. On success the job's view, title and the recent files. Null when nothing opened.
    KorvaneCadDoc* OpenDocumentFile(const QString& path);
    // File Save (57603): a job whose path ends in ".krf" is written there, any other asks as Save As does.
    bool SaveDocument();
    // File Save As (57604): the save-file dialog with the job's name and the extension "krf", then the write.
    bool SaveDocumentAs();
    // Writes the job; on success its path, title and the recent files follow. A failure has been reported and
    // leaves the job modified under its old path.
    bool WriteDocumentFile(const QString& path);

    // --- the 3D view (KorvaneApp3dView.cpp) ----------------------------------------------------------------
    // The 3D view (the process-wide 3D drawable list's view); when there is none and `create`, Create3dView
    // first. Null when there is none.
    y3dGraphicsWidget* Get3dView(bool create);
    // A new window in the views area with a 3D view of the process-wide drawable list, titled string 111; it
    // belongs to the open job, when there is one, and closes with it. Without an OpenGL context shows
    // "Create3dView - failed to create view" and answers false.
    bool Create3dView();
    // 32917: activates the 3D view, making it first when there is none.
    void Show3dView();
    // The active window of the views area holds the 3D view.
    bool Is3dViewActive() const;
    // Repaints the 3D view; false when there is none.
    bool Refresh3dView();
    // --- its display commands (KorvaneApp3dViewCommands.cpp) ---
    // The 3D view's settings from the stored "AppDefaults" ones (start-up).
    static void Load3dViewSettings();
    void Register3dViewCommands(fwCommandRegistry& commands);
    // Runs a command on the 3D view; false without one or for a command the view does not know.
    bool Run3dViewCommand(unsigned commandId);
    // Enabled while there is a 3D view; checked by the view's rule.
    fwCommandRegistry::State Get3dViewCommandState(unsigned commandId);
    // The menu entry of a 3D view command follows its state; false for other commands.
    bool Update3dViewCommandState(QAction* action, unsigned commandId);
    // 32800 and 33047 while the 3D view is the active view: its fit; false otherwise.
    bool On3dViewZoomCommand(unsigned commandId);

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

    // The job's frame asks the file dialogs of the application.
    friend class KorvaneAppDocFrame;

protected:
    // The path chosen in an open-file dialog with this default extension and the filters of this string; empty
    // when the dialog was cancelled. Tests give the path instead.
    virtual QString AskOpenFilePath(const QString& defaultExtension, unsigned filterStringId);
    // The path chosen in the save-file dialog of jobs (asks before overwriting), starting at `defaultName`;
    // empty when cancelled. Tests give the path instead.
    virtual QString AskSaveFilePath(const QString& defaultName);
    // The path chosen in a save-file dialog with this default extension, the filters of this string and the
    // suggested path (asks before overwriting); empty when cancelled. Tests give the path instead.
    virtual QString AskExportFilePath(const QString& defaultExtension, unsigned filterStringId,
                                      const QString& suggested);
    // The same with the filter given as its text (text|patterns|...|).
    virtual QString AskExportFilePathFiltered(const QString& defaultExtension, const QString& filter,
                                              const QString& suggested);
    // A job window closed by its caption button asks the job whether it may close (it posts File Close).
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // The menus show the undo and redo texts and the states of the job's commands of the moment.
    void UpdateEditMenu();

private:
    void RegisterDocumentCommands();
    // The commands of the job's 2D view, then the job's tool and view commands.
    bool OnViewCommand(unsigned commandId);
    void OnJobCommand(unsigned commandId);
    void HookEditMenus();
    void UpdateMenuStates(QMenu* menu);
    void UpdateAllMenuStates();
    // Applies the command rules to the keys, the tool boxes' icons and the menus of the document's commands.
    void UpdateCommandStates();
    static bool HasDocumentRule(unsigned id);
    void CreateCadView();
    // The job's title in its view's window.
    void ShowJobTitle();
    // A new or opened job's view: its first update, its title, its window active, the status bar.
    void ShowJobView();
    void DestroyJob();
    // The closing job takes the 3D view made for it along.
    void Close3dViewOfJob();
    void StartServices();
    void StopServices();
    void EndSplash();
    void OnCommand(unsigned commandId);
    // The commands of KorvaneAppCommands.cpp and their menu states; false for another command.
    bool OnAppCommand(unsigned commandId);
    // The job's drawing and transform forms, the smooth polyline tool and the guide commands
    // (KorvaneDocFormCommands.cpp); false for another command.
    bool OnDocFormCommand(unsigned commandId);
    bool UpdateAppCommandState(QAction* action, unsigned commandId, bool working) const;
    // The commands of KorvaneAppToolpathCommands.cpp: those that run while the program works, then the others;
    // false for another command.
    bool OnCommandWhileWorking(unsigned commandId);
    bool OnMachiningCommand(unsigned commandId);
    bool UpdateMachiningCommandState(QAction* action, unsigned commandId, bool working) const;
    // Runs a gadget program: started hidden or shown, waited for when asked; false when it could not start.
    bool RunGadgetProgram(const QString& path, bool hidden, bool wait);
    // The job file commands and the recent files (KorvaneAppFileCommands.cpp); false for another command.
    bool OnFileCommand(unsigned commandId);
    bool UpdateFileCommandState(QAction* action, unsigned commandId, bool working) const;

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
    std::unique_ptr<KorvaneAppDocFrame> m_docFrame;
    std::unique_ptr<KorvaneCadDoc> m_doc;
    std::unique_ptr<KorvaneApp3dViewHost> m_viewHost; // installed for the 3D view from start-up to exit
    bool m_updatingCommandStates = false;
    vcCadViewWidget* m_viewWidget = nullptr;
    QMdiSubWindow* m_viewWindow = nullptr;
    QPointer<QMdiSubWindow> m_3dViewWindow;
    bool m_3dViewOfJob = false;
    bool m_timingInfoShown = false;
    std::unique_ptr<KorvaneAppStrategyHost> m_strategyHost;
    std::unique_ptr<KorvaneAppToolpathHost> m_toolpathHost;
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

// The running program's hooks: a file named on the command line or dropped on the main window opens through
// KorvaneApp::OpenDocumentFile. A file that cannot be read has shown its error and leaves the start-up panel;
// the program goes on, so the open counts as handled.
class KorvaneAppHooks : public KorvaneSubsystemHooks
{
public:
    int GetDocumentCount() const override;
    bool OpenDocumentFile(const QString& path) override;
    // The gadget list from the folder (its last name is the gadgets' folder name, the rest the base folder),
    // programs included.
    void ScanGadgets(const QString& folder) override;
    // The share of the thirteen base fonts missing from ghostscript's URW base-35 set.
    int UnconvertedPostScriptFontShare() const override;
    // Nothing can make the fonts here: the missing ones and their package are named in the log.
    void ConvertPostScriptFonts() override;
    // The process-wide single-line font list, replaced by the fonts of the folder.
    void LoadSingleLineFonts(const QString& folder) override;
    // The open job's material drawables measure their block again (KorvaneApp3dViewHost.cpp).
    void DropMaterialBlockDrawableBox() override;
};
