// The application's toolpath and machining commands, the job and view commands of the application, the demo
// files, help and web pages, the machines and gadgets menus and the scripts left on the clipboard.

#include "app/ui/KorvaneApp.h"

#include "app/KorvaneAppDefaults.h"
#include "app/KorvaneCadDoc.h"
#include "app/ui/KorvaneAppToolbox.h"
#include "app/ui/KorvaneHelpWindow.h"
#include "app/ui/MainFrame.h"
#include "machining/mcMachineData.h"
#include "machining/mcMachineList.h"
#include "machining/mcToolpathManager.h"
#include "resources/kfxStringTable.h"
#include "scripting/KorvaneScriptInterface.h"
#include "scripting/luaScriptEngine.h"
#include "scripting/luaScriptList.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/SimulationSettings.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathPosSetup.h"
#include "strategies/ui/SheetForm.h"
#include "strategies/ui/ToolpathPosForm.h"
#include "strategies/ui/uiToolpathForm.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "util/ui/utHyperLink.h"
#include "util/ui/utTaskPanelDlg.h"
#include "util/utInstallFolder.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utSoundSink.h"

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QThread>

#include <algorithm>
#include <array>
#include <cerrno>

#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves the declaration of environ to the program. RunGadgetProgram hands it to
// posix_spawn, so a gadget inherits this program's environment.
extern char** environ;

namespace {

// IsToolpathCommand answers true for these ids, which sends them through OnToolpathCommand and its
// material check. Form commands outside the list, such as kTabForm and kToolpathTime, open their
// forms without that check.
constexpr std::array<unsigned, 9> kToolpathCommands = {32894, 32896, 33029, 33067, 33059, 33137, 33239, 33241, 33243};

// Machining commands.
constexpr unsigned kEditToolpath = 32900;
constexpr unsigned kCopyToolpath = 33064;
constexpr unsigned kDeleteToolpath = 32898;
constexpr unsigned kSaveToolpaths = 32902;
constexpr unsigned kToolpathTime = 32957;
constexpr unsigned kTabForm = 33063;
// The quality ids must stay consecutive, because the quality is worked out as the distance from
// kQualityNormal: 32999, 33000 and 33001 stand for 0, 1 and 2.
constexpr unsigned kQualityNormal = 32999;
constexpr unsigned kQualityBest = 33001;
constexpr unsigned kUpdateEveryRetract = 32892;
constexpr unsigned kSwapTo3d = 33163;

// Job and view commands.
constexpr unsigned kSnapOptions = 33151;
constexpr unsigned kShowToolpathTab = 32915;
constexpr unsigned kShowDrawingTab = 32974;
constexpr unsigned kModellingPlane = 33188;
constexpr unsigned kDefaultLayout = 33250;
constexpr unsigned kOptions = 33251;
constexpr unsigned kLayerDialog = 33259;
constexpr unsigned kNotes = 33255;
constexpr unsigned kUpdateRecentFiles = 33143;
constexpr unsigned kSiblingImport = 33043;
constexpr unsigned kPrintSetup = 57606;
// Choosing one of these does nothing. They are listed so that UpdateMachiningCommandState can grey
// them while the job setup form is open or the program works.
constexpr std::array<unsigned, 3> kUpdateRuleOnly = {33175, 33179, 33182};
// Accepted without effect, so that OnMachiningCommand reports them as handled instead of returning
// false.
constexpr std::array<unsigned, 7> kNoAction = {33203, 33213, 33037, 33120, 33166, 33168, 33171};

// Help and web pages.
constexpr unsigned kHelpTopics = 57670;
constexpr unsigned kHelpIndex = 57666;
constexpr unsigned kHelpFinder = 57668;
constexpr unsigned kWhatsNew = 33042;
constexpr unsigned kFaqPage = 33022;
constexpr unsigned kForumPage = 33023;
constexpr unsigned kSupportPage = 33041;

// The demo jobs of the folder "Sample Files", by command; 33118 and 33119 have none.
struct DemoFile
{
    unsigned command;
    const char* file;
};
constexpr DemoFile kDemoFiles[] = {
    {33006, "Bulls_Head.krf"},     {33007, "Open_Sign.krf"},        {33011, "Cabinet_Door.krf"},
    {33012, "Clipart.krf"},        {33013, "3D_Texture.krf"},       {33115, "3D_Bevel_Sign.krf"},
    {33116, "Engraving_Text.krf"}, {33117, "Import_Toolpaths.krf"},
};
constexpr unsigned kDemo9 = 33118;
constexpr unsigned kDemo10 = 33119;

// Strings.
constexpr unsigned kNoToolpathsToRecalculate = 632;
constexpr unsigned kToolpathsRecalculated = 489;
// This string is a printf format: OnRecalculateAll fills in the failed toolpaths as one UTF-8
// string, so a translation must keep a single %s and no other conversion.
constexpr unsigned kRecalculationErrors = 488;
constexpr unsigned kUnwrappedForMachine = 529;

// The first command ids of the gadgets and machines menus.
constexpr unsigned kFirstGadget = MainFrame::kFirstGadgetCommand;
constexpr unsigned kFirstMachine = MainFrame::kFirstMachineCommand;

// A gadget program is waited for at most 10 minutes.
constexpr int kGadgetWaitMs = 600000;

template <size_t N> bool IsOneOf(const std::array<unsigned, N>& ids, unsigned id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A null machine counts as one without rotary support, so two machines can be compared without
// testing either pointer first.
bool SupportsRotary(mcMachineData* machine)
{
    return machine && machine->SupportsRotary();
}

// The text of the clipboard when it is a clipboard script, else empty. The text is copied out at once.
QByteArray ClipboardScriptText()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasText())
        return QByteArray();
    // The conversion to UTF-8 comes before the check, because both the check and
    // luaRunClipboardScript take plain char strings.
    QByteArray text = data->text().toUtf8();
    // Ordinary copied text is turned away here. A non-empty result therefore means an accepted
    // script, and HasClipboardScript and RunClipboardScript test for nothing else.
    if (!luaIsClipboardScriptText(text.constData()))
        return QByteArray();
    return text;
}

} // namespace

// --- toolpath commands ----------------------------------------------------------------------------------------------

bool KorvaneApp::IsToolpathCommand(unsigned commandId)
{
    return IsOneOf(kToolpathCommands, commandId);
}

void KorvaneApp::AddFormAccelerators(utTaskPanelDlg* form)
{
    if (form)
        uiAddFormAccelerators(*form);
}

// Replaces the contents of the toolpath tool box with the form and brings the pane forward. On
// false the form still belongs to the caller, who has to delete it; on true the callers leave it
// to the tool box.
bool KorvaneApp::ShowToolpathForm(utTaskPanelDlg* form, int templateId, int captionId, int iconId, bool belowList,
                                  bool withOperations)
{
    if (!m_mainFrame || !form)
        return false;
    // The toolpath pane makes its tool box when it first shows.
    KorvaneAppToolbox& box = m_mainFrame->GetToolpathToolbox();
    if (!box.IsCreated())
        m_mainFrame->ShowToolpathPane(false);
    // The box can still be missing after the pane was shown. Nothing has been removed at this
    // point.
    if (!box.IsCreated())
        return false;
    // The box is emptied first, then the toolpath list is rebuilt if wanted, and the form is added
    // last so that it lands below the list. With belowList false the form has the box to itself.
    box.RemoveAll();
    if (belowList)
        m_mainFrame->BuildToolpathTab(false, true, withOperations);
    if (!box.ShowDialog(form, templateId, captionId, iconId))
        return false;
    m_mainFrame->ShowToolpathPane(false);
    return true;
}

// Looks up the factory registered for the command, lets it build the form and shows it with the
// ids the factory supplied. The answer is false when there is no factory, no main frame or no
// form, or when the form could not be shown.
bool KorvaneApp::ShowRegisteredToolpathForm(unsigned commandId)
{
    const uiToolpathFormFactory* factory = FindToolpathFormCommand(commandId);
    if (!factory || !m_mainFrame)
        return false;
    uiToolpathFormShow show = (*factory)();
    if (!show.form)
        return false;
    // Only the simulation form can keep the toolpath operations beside it, and only when the
    // preview option asks for them; other commands pass false.
    const bool withOperations = commandId == kSimulationCommand && GetToolpathOpsVisibleWithPreview();
    // A full-panel form makes belowList false, which leaves the toolpath list out of the box.
    if (!ShowToolpathForm(show.form, show.templateId, show.captionId, show.iconId, !show.form->IsFullPanel(),
                          withOperations)) {
        // The tool box did not take the form, so it is still owned here.
        delete show.form;
        return false;
    }
    return true;
}

// Opens the form of a toolpath command once the job and its material are ready. Without any
// document the user hears a beep; while the program works, or without a job object, the command is
// dropped silently. If the material block or the material setup is missing, the setup form opens
// instead and is given the command id to continue with.
void KorvaneApp::OnToolpathCommand(unsigned commandId)
{
    // 1. - 3.
    if (IsWorking())
        return;
    if (GetDocumentCount() == 0) {
        utBeep(kBeepFrequency, kBeepDuration);
        return;
    }
    if (!m_doc)
        return;
    // 4. The command's form, when its strategy has one.
    if (IsMaterialBlockDefined() && IsMaterialSetUp()) {
        // The result is ignored, so a command with no registered form simply does nothing.
        ShowRegisteredToolpathForm(commandId);
        return;
    }
    // 5. The material setup first; accepted, it posts the command again.
    ShowToolpathPosForm(commandId);
}

void KorvaneApp::OnRecalculateAll()
{
    if (IsWorking() || !m_doc || IsJobSetupFormOpen())
        return;
    mcToolpathManager& manager = mcGetToolpathManager();
    // An empty list is answered before the material is checked, so a job without toolpaths gets
    // the message and not a setup form it has no use for.
    if (manager.GetCount() == 0) {
        utMessageBox(kfxLoadString(kNoToolpathsToRecalculate), MB_USERICON);
        return;
    }
    if (!IsMaterialBlockDefined() || !IsMaterialSetUp()) {
        // The command passes its own id, as OnToolpathCommand does, so that the setup form knows
        // what it was opened for.
        ShowToolpathPosForm(kRecalculateAllCommand);
        return;
    }
    QString succeeded;
    QString failed;
    // Only the failures are named to the user. A full success brings the general message, and the
    // text in succeeded is not shown.
    if (manager.RecalculateAllToolpaths(succeeded, failed))
        utMessageBox(kfxLoadString(kToolpathsRecalculated), MB_USERICON);
    else
        utMessageBox(QString::asprintf(qUtf8Printable(kfxLoadString(kRecalculationErrors)), qUtf8Printable(failed)),
                     MB_USERICON);
}

// Handles the commands that stay available during a calculation; accordingly,
// UpdateMachiningCommandState keeps the quality commands and the three switches enabled whatever
// its working flag says. False means that the id is not one of these and nothing was changed.
bool KorvaneApp::OnCommandWhileWorking(unsigned commandId)
{
    SimulationShadingSettings& shading = GetShadingSettings();
    if (commandId >= kQualityNormal && commandId <= kQualityBest) {
        SetSimulationQuality(int(commandId - kQualityNormal));
        // m_strategyHost is tested first, so GetStrategyHost is called only when a host already
        // exists.
        CalculatorDocument* doc = m_strategyHost ? GetStrategyHost().GetDocument() : nullptr;
        // A simulation made at the old quality is deleted and calculated anew, so the change shows
        // at once. Without one, only the setting changes.
        if (doc && doc->HasSimulation()) {
            doc->DeleteSimulation();
            doc->SimulateToolpath();
        }
    } else if (commandId == kTimingInfoCommand) {
        m_timingInfoShown = !m_timingInfoShown;
        utPlainMessageBox(m_timingInfoShown ? QStringLiteral("Displaying timing info")
                                            : QStringLiteral("Not displaying timing info"));
    } else if (commandId == kUpdateEveryRetract) {
        shading.updateAtEveryRetract = !shading.updateAtEveryRetract;
    } else if (commandId == kSwapTo3d) {
        SetSwapTo3dWhenCalcToolpath(!GetSwapTo3dWhenCalcToolpath());
    } else if (commandId == kTabForm) {
        if (m_doc)
            ShowRegisteredToolpathForm(kTabForm);
    } else {
        return false;
    }
    return true;
}

// Tries the toolpath commands, the fixed ids, the demo table, the ids without action, the machines
// and then the gadgets; the first match wins. True means that the command is used up, even when it
// did nothing for lack of a job or main frame. An id that matches nowhere gives false.
bool KorvaneApp::OnMachiningCommand(unsigned commandId)
{
    // Called only while the program does not work.
    if (IsToolpathCommand(commandId)) {
        OnToolpathCommand(commandId);
        return true;
    }
    mcToolpathManager& manager = mcGetToolpathManager();
    switch (commandId) {
    case kEditToolpath:
    case kCopyToolpath:
    case kDeleteToolpath:
    case kSaveToolpaths:
    case kToolpathTime:
        if (GetDocumentCount() == 0) {
            utBeep(kBeepFrequency, kBeepDuration);
            return true;
        }
        // Edit, copy and delete act on the toolpath that is current in the manager at this moment.
        // Saving and timing reach the last branch, where their forms are looked up under the same
        // command ids.
        if (commandId == kEditToolpath)
            manager.EditToolpath(manager.GetCurrentIndex());
        else if (commandId == kCopyToolpath)
            manager.CopyToolpathAt(manager.GetCurrentIndex());
        else if (commandId == kDeleteToolpath)
            manager.DeleteToolpathAt(manager.GetCurrentIndex());
        else
            ShowRegisteredToolpathForm(commandId);
        return true;
    case kMaterialSetupCommand:
        // The 0 says that no command waits for the setup, unlike the calls in OnToolpathCommand
        // and OnRecalculateAll, which pass an id.
        ShowToolpathPosForm(0);
        return true;
    case kSimulationCommand:
        ShowRegisteredToolpathForm(kSimulationCommand);
        return true;
    case kRecalculateAllCommand:
        OnRecalculateAll();
        return true;
    case kJobSetupCommand:
        // Nothing without a main frame or while the form is open (ShowJobSetupForm checks that too).
        if (m_mainFrame && !IsJobSetupFormOpen())
            ShowJobSetupForm();
        return true;
    case kSnapOptions:
        OnSnapOptions();
        return true;
    case kShowToolpathTab:
        if (m_mainFrame) {
            // A form open in the drawing tool box is closed before the pane changes. The drawing
            // tab's command does the same, so either one ends a drawing form.
            m_mainFrame->GetDrawingToolbox().RemoveDialog();
            m_mainFrame->ShowToolpathPane(true);
        }
        return true;
    case kShowDrawingTab:
        if (m_mainFrame) {
            m_mainFrame->GetDrawingToolbox().RemoveDialog();
            m_mainFrame->ShowDrawingPane(true, false);
        }
        return true;
    case kDefaultLayout:
        OnLoadDefaultLayout();
        return true;
    case kUpdateRecentFiles:
        // The frame's start-up state is set again only while no document is open; otherwise the
        // command has no effect.
        if (GetDocumentCount() == 0)
            SetFrameStartupMode(true);
        return true;
    case kSiblingImport:
        if (m_doc)
            m_doc->OnImportSiblingFile();
        return true;
    case kPrintSetup: {
        // The printer and page the program prints on, kept for the whole run (never destroyed after the
        // application object).
        static QPrinter* const printer = new QPrinter;
        // An accepted dialog writes the page layout into this printer, so the result of exec needs
        // no test and the next call starts from the last choice.
        QPageSetupDialog dialog(printer, m_mainFrame.get());
        dialog.exec();
        return true;
    }
    case kLayerDialog:
        OnToggleLayerDialog();
        return true;
    case kNotes:
        if (m_doc)
            m_doc->OnNotes();
        return true;
    case kOptions:
        OnOptions();
        return true;
    case kModellingPlane:
        // The job has no modelling plane.
        return true;
    // These two have no row in kDemoFiles, so they are answered here before the table is searched.
    case kDemo9:
    case kDemo10:
        return true;
    case kHelpTopics:
    case kHelpIndex:
    case kHelpFinder:
        // The three help commands share one start page. The relative path is appended directly, so
        // the install folder has to end with a slash.
        KorvaneHelpWindow::ShowPage(GetInstallFolder() + QStringLiteral("Help/index.htm"), m_mainFrame.get());
        return true;
    case kWhatsNew:
        KorvaneHelpWindow::ShowPage(GetInstallFolder() + QStringLiteral("Help/WhatsNew/WhatsNew.htm"),
                                    m_mainFrame.get());
        return true;
    case kFaqPage:
    case kForumPage:
    case kSupportPage:
        utHyperLink::GotoURL(GetWebPageAddress(commandId), utHyperLink::kShowNormal);
        return true;
    default:
        break;
    }
    for (const DemoFile& demo : kDemoFiles)
        if (demo.command == commandId) {
            // Command 33006, for example, opens "Sample Files/Bulls_Head.krf" below the install
            // folder. A demo added to the table needs no further code here.
            OpenDocumentFile(GetInstallFolder() + QStringLiteral("Sample Files/") + QString::fromLatin1(demo.file));
            return true;
        }
    if (IsOneOf(kUpdateRuleOnly, commandId) || IsOneOf(kNoAction, commandId))
        return true;
    // The upper bound is exclusive and follows the present length of the list: with 3 machines,
    // the ids kFirstMachine to kFirstMachine + 2 are taken.
    if (commandId >= kFirstMachine && commandId < kFirstMachine + unsigned(mcGetMachineList().GetMachineCount())) {
        OnMachineCommand(commandId);
        return true;
    }
    // The gadgets' range: one id per entry of the list, folders included (fixed by the start-up scan).
    if (commandId >= kFirstGadget && commandId < kFirstGadget + unsigned(luaGetScriptCount())) {
        OnGadgetCommand(commandId);
        return true;
    }
    return false;
}

// Maps the command to a key in the profile's "WebPages" section, so the addresses can be changed
// without building the program again. Another command gives an empty string without reading the
// profile, and an empty string is also the default for a missing entry.
QString KorvaneApp::GetWebPageAddress(unsigned commandId)
{
    const char* key = commandId == kFaqPage       ? "FaqPage"
                      : commandId == kForumPage   ? "ForumPage"
                      : commandId == kSupportPage ? "SupportPage"
                                                  : nullptr;
    if (!key)
        return QString();
    return utGetProfileString(QStringLiteral("WebPages"), QString::fromLatin1(key), QString());
}

// Sets the enabled and checked state of one menu action by its command's rule. False means that no
// rule here applies and the action was left untouched, so the caller has to decide its state.
bool KorvaneApp::UpdateMachiningCommandState(QAction* action, unsigned commandId, bool working) const
{
    const bool setupClosed = !IsJobSetupFormOpen();
    const SimulationShadingSettings& shading = GetShadingSettings();
    if (commandId == kJobSetupCommand || commandId == kRecalculateAllCommand || commandId == kSnapOptions ||
        IsOneOf(kUpdateRuleOnly, commandId)) {
        action->setEnabled(setupClosed && !working);
    } else if (commandId == kSiblingImport) {
        action->setEnabled(GetDocumentCount() > 0);
    } else if (commandId == kTimingInfoCommand || commandId == kUpdateEveryRetract || commandId == kSwapTo3d) {
        // The last arm stands for kSwapTo3d without testing for it. A further command added to the
        // condition above needs an arm of its own here.
        const bool on = commandId == kTimingInfoCommand    ? m_timingInfoShown
                        : commandId == kUpdateEveryRetract ? shading.updateAtEveryRetract
                                                           : GetSwapTo3dWhenCalcToolpath();
        action->setEnabled(true);
        action->setCheckable(true);
        action->setChecked(on);
    } else if (commandId >= kQualityNormal && commandId <= kQualityBest) {
        action->setEnabled(true);
        action->setCheckable(true);
        // At most one of the three is checked: with quality 1, only 33000 gives an equal
        // difference.
        action->setChecked(shading.quality == int(commandId - kQualityNormal));
    } else if (commandId == kModellingPlane) {
        // No job has a modelling plane yet.
        action->setEnabled(false);
        action->setCheckable(true);
        action->setChecked(false);
    } else if (commandId >= kFirstMachine && commandId < kFirstMachine + 100) {
        mcMachineList& machines = mcGetMachineList();
        // The range here is a fixed 100 ids, wider than the one OnMachiningCommand accepts, so an
        // id without a machine is disabled instead of being left to another rule.
        mcMachineData* machine = machines.GetMachineForCommand(int(kFirstMachine), int(commandId));
        action->setEnabled(machine != nullptr);
        action->setCheckable(true);
        // The null test matters: with no machine selected both pointers would be null, and an
        // entry without a machine would appear checked.
        action->setChecked(machine && machine == machines.GetSelectedMachine());
    } else {
        return false;
    }
    return true;
}

// --- machines ------------------------------------------------------------------------------------------------------

void KorvaneApp::OnMachineCommand(unsigned commandId)
{
    mcMachineList& machines = mcGetMachineList();
    mcMachineData* machine = machines.GetMachineForCommand(int(kFirstMachine), int(commandId));
    if (!machine) {
        utMessageBox(QStringLiteral("Machine not found!"), MB_USERICON);
        return;
    }
    // The old machine has to be read before the selection changes, because the comparison of
    // rotary support below needs both.
    mcMachineData* previous = machines.GetSelectedMachine();
    machines.SetSelectedMachine(machine);
    // The material is redrawn for every machine change, even when rotary support stays the same.
    if (m_doc)
        m_doc->UpdateMaterialDrawables();
    // What follows concerns only a change in rotary support. A first selection, or a switch
    // between two machines that both lack it, ends here.
    if (!previous || SupportsRotary(previous) == SupportsRotary(machine))
        return;
    if (IsJobSetupFormOpen()) {
        NotifyJobSetupFormMachineChanged();
    } else if (m_doc->IsWrappedModel(false) && !SupportsRotary(machine)) {
        utMessageBox(kfxLoadString(kUnwrappedForMachine), MB_USERICON);
        m_doc->ClearWrappedModel();
    }
    if (m_doc)
        ShowToolpathTab();
}

// --- gadgets and clipboard scripts ------------------------------------------------------------------------------

bool KorvaneApp::HasClipboardScript() const
{
    // The clipboard is read and checked afresh on each call. Its contents may change before
    // RunClipboardScript is called, so that method checks again for itself.
    return m_mainFrame && !ClipboardScriptText().isEmpty();
}

bool KorvaneApp::RunClipboardScript()
{
    if (!m_mainFrame)
        return false;
    const QByteArray text = ClipboardScriptText();
    if (text.isEmpty())
        return false;
    // The script runs from the local copy, so it may replace the clipboard's contents meanwhile.
    // The true returned afterwards says that a script was run, not that it succeeded.
    luaRunClipboardScript(text.constData());
    return true;
}

// True means that the program was started; its exit status is not passed on. With wait set, the
// method blocks until the program ends or the time is up, and then runs a script found on the
// clipboard.
bool KorvaneApp::RunGadgetProgram(const QString& path, bool /*hidden*/, bool wait)
{
    // The program is started as it is, with no arguments and no shell between (a window system of its own decides
    // whether it shows a window: "hidden" has no meaning here).
    const QByteArray file = QFile::encodeName(path);
    // By convention the first argument is the program's own path, and a null pointer ends the
    // list. The entries point into file, which must therefore outlive the call.
    char* const argv[] = {const_cast<char*>(file.constData()), nullptr};
    pid_t pid = 0;
    // posix_spawn returns an error number and does not report through errno, hence the test
    // against 0. It takes the path as given and does not search PATH, as posix_spawnp would.
    if (posix_spawn(&pid, file.constData(), nullptr, nullptr, argv, environ) != 0)
        return false;
    if (!wait)
        return true;
    // At most ten minutes, without handling window messages meanwhile; a program still running then is left to
    // run.
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        int status = 0;
        // With WNOHANG the call returns 0 at once while the program runs, its id when it has ended
        // and -1 on an error. Only 0 and an interrupted call go round again; another error, such
        // as a child that no longer exists, ends the wait.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (timer.elapsed() >= kGadgetWaitMs)
            break;
        // The pause keeps the loop from using a whole processor core. At 20 ms a round, the ten
        // minutes allow at most about 30000 polls.
        QThread::msleep(20);
    }
    if (HasClipboardScript())
        RunClipboardScript();
    return true;
}

// Runs a gadget either as a separate program or as a Lua script inside this process, depending on
// the entry's program flag. An id without an entry brings a message.
void KorvaneApp::OnGadgetCommand(unsigned commandId)
{
    const luaScriptInfo* entry = luaGetScriptList().GetScriptForCommand(int(kFirstGadget), int(commandId));
    if (!entry) {
        utMessageBox(QStringLiteral("Script not found!"), MB_USERICON);
        return;
    }
    if (entry->program) {
        if (!RunGadgetProgram(entry->path, entry->batchFile, entry->wait))
            utMessageBox(QString::asprintf("Failed to execute program\n\n%s\n", qUtf8Printable(entry->path)),
                         MB_USERICON);
        return;
    }
    // Each run gets a new engine, so Lua globals do not carry over to the next gadget. The
    // interface is declared before the engine and is thus destroyed after it, which keeps the
    // bound pointer valid for the engine's whole life.
    KorvaneScriptInterface application;
    luaScriptEngine engine;
    engine.BindApplication(&application);
    QString result;
    engine.RunScriptFile(result, entry->path);
}

// Splits the folder into its last name and the path before it, because Scan takes the two apart.
// "/opt/app/Gadgets/" becomes the name "Gadgets" and the base "/opt/app/".
void KorvaneAppHooks::ScanGadgets(const QString& folder)
{
    QString base = folder;
    // Trailing slashes have to go first, or the last name would come out empty.
    while (base.endsWith(u'/'))
        base.chop(1);
    // Without a slash the index is -1, so cut + 1 is 0: the whole text becomes the name and the
    // base is empty. Otherwise the base keeps its final slash.
    const qsizetype cut = base.lastIndexOf(u'/');
    const QString name = base.mid(cut + 1);
    base.truncate(cut + 1);
    luaGetScriptList().Scan(name, base, QString(), true);
}
