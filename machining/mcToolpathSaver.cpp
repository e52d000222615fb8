/*
 * Writes toolpaths through post processor definitions to a file, a printer or a machine's program,
 * and keeps the state behind the save form. The list of definitions, the selected index and the
 * device choice live in one process-wide state, which LoadPostProcessorList fills and the form
 * handlers change. UpdateControls turns that state into control states, and these steer
 * OnSaveToolpaths in turn, because IsDeviceOutputPossible reads them. On each route
 * RunPostProcessor writes the file; the routes differ in what is prepared before it and what is
 * done with the file afterwards.
 */
#include "machining/mcToolpathSaver.h"

#include "machining/mcConfigPostProcessor.h"
#include "machining/mcMachineList.h"
#include "machining/mcPrinterSpooler.h"
#include "machining/mcTool.h"
#include "machining/mcToolKindSupport.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathOutputHeader.h"
#include "platform/machlink/mcMachineControlLink.h"
#include "resources/kfxStringTable.h"
#include "scripting/KorvaneScriptInterface.h"
#include "scripting/luaPostProcessorVariables.h"
#include "scripting/luaScriptEngine.h"
#include "util/utDirRead.h"
#include "util/utInstallFolder.h"
#include "util/utMessageBox.h"
#include "util/utParameterList.h"
#include "util/utProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <memory>

namespace {

const QString kSection = QStringLiteral("Toolpaths");

// Shared by the saver objects of the process, so a choice made in one form is still there when the
// next one opens.
struct SaverState
{
    std::vector<mcPostPInfo> list;
    int selected = 0;
    bool outputToDevice = false;
    QString deviceName;
    QString deviceDriver;
};

// The state is created on the first call, so it does not depend on the order in which global
// objects are initialised.
SaverState& State()
{
    static SaverState state;
    return state;
}

// A script engine bound to the program's script interface.
struct BoundEngine
{
    KorvaneScriptInterface iface;
    luaScriptEngine engine;
    BoundEngine() { engine.BindApplication(&iface); }
};

QString Fill(unsigned id, const QStringList& values)
{
    return mcToolKind::FillFormat(id, values);
}

void Show(const QString& text)
{
    utMessageBox(text);
}

// The machine text of a direct-output text: the part after its first bar, the whole text without one.
QString AfterBar(const QString& text)
{
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    return bar < 0 ? text : text.mid(bar + 1);
}

// Strips blanks and line ends from both sides, so "  prog.exe \n" becomes "prog.exe". A line of
// blanks alone becomes empty, which the callers report as an incorrect format.
QString TrimCommandLine(QByteArray line)
{
    auto blank = [](char c) { return c == '\n' || c == ' ' || c == '\t' || c == '\r'; };
    qsizetype b = 0, e = line.size();
    while (b < e && blank(line[b]))
        ++b;
    while (e > b && blank(line[e - 1]))
        --e;
    return QString::fromUtf8(line.mid(b, e - b));
}

} // namespace

mcToolpathSaver::mcToolpathSaver(utParameterList* documentParameters) : m_documentParameters(documentParameters)
{
    for (int id : {IDC_POSTP_COMBO, IDC_POSTP_CAPTION, IDC_OUTPUT_TO_DEVICE, IDC_DEVICE_CAPTION, IDC_DEVICE_NAME,
                   IDC_CHOOSE_PRINTER, IDC_SAVE})
        m_controls[id] = mcSaverControl();
    SaverState& s = State();
    s.outputToDevice = utGetProfileBool(kSection, QStringLiteral("OutputToDevice"), s.outputToDevice);
    mcMachineList& machines = mcGetMachineList();
    // The selected machine is asked for only when the list has one; otherwise the device comes
    // from the stored settings below.
    mcMachineData* machine = machines.GetMachineCount() > 0 ? machines.GetSelectedMachine() : nullptr;
    if (s.outputToDevice && machine) {
        s.deviceDriver = machine->GetString(QStringLiteral("PrinterDriverName"), QString(), false);
        // The machine names a driver, not a printer, so the spooler looks for an installed printer
        // that uses it. Without a match the name stays empty and IsDeviceOutputPossible answers
        // false.
        s.deviceName = mcGetPrinterSpooler().FindPrinterWithDriver(s.deviceDriver);
        if (s.deviceName.isEmpty()) {
            Show(Fill(532, {s.deviceDriver}));
            s.deviceName.clear();
        }
    } else {
        s.deviceName = utGetProfileString(kSection, QStringLiteral("OutputDeviceName"), s.deviceName);
        s.deviceDriver = utGetProfileString(kSection, QStringLiteral("OutputDeviceDriver"), s.deviceDriver);
    }
}

mcToolpathSaver::~mcToolpathSaver() = default;

// --- the process-wide list and settings ------------------------------------------------------------------------

bool mcToolpathSaver::LoadPostProcessorList(const QString& folder, const AcceptanceTest& accept)
{
    SaverState& s = State();
    // A filled list is kept as it is, even for another folder or acceptance test;
    // ClearPostProcessorList has to come first to load a different one.
    if (!s.list.empty())
        return true;
    s.selected = utGetProfileInt(kSection, QStringLiteral("DefaultPP_Index"), s.selected);
    const QString name = folder.isEmpty() ? QStringLiteral("PostP") : folder;
    // The name is appended without a separator, so the install folder has to end with one.
    const QString path = QDir::isAbsolutePath(name) ? name : GetInstallFolder() + name;
    utDirRead reader;
    reader.BuildDirectoryList(path, false);
    reader.GetFiles(QStringLiteral("*.pp"), true, false);
    reader.SortFiles(utDirRead::SORT_ALPHA, false);
    // The reader counts its files from 1, hence the inclusive upper bound.
    for (unsigned i = 1; i <= reader.NumberOfFiles(); ++i) {
        const QString file = reader.FileAtIndex(i).path;
        // The definition is loaded without a script engine, just to read its description and
        // features. RunPostProcessor loads it again from the stored path when output is wanted.
        auto pp = std::make_unique<mcConfigPostProcessor>(file, nullptr);
        // A definition that does not load is left out without a message, so one bad file does not
        // hide the others.
        if (pp->LoadFailed())
            continue;
        mcPostPInfo e;
        e.m_description = QString::fromUtf8(pp->GetDescription().c_str());
        e.m_extension = QString::fromUtf8(pp->GetFileExtension().c_str());
        e.m_baseName = QFileInfo(file).completeBaseName();
        e.m_path = QFileInfo(file).absoluteFilePath();
        e.m_supportsToolChange = pp->SupportsFeature(OF_TOOLCHANGE);
        e.m_supportsArcs = pp->SupportsFeature(OF_ARCS);
        e.m_printsDirect = pp->SupportsFeature(OF_PRINT_DIRECT);
        e.m_wrapsX = pp->SupportsFeature(OF_ROTARY_WRAP_X);
        e.m_wrapsY = pp->SupportsFeature(OF_ROTARY_WRAP_Y);
        e.m_hasDirectOutput = pp->SupportsFeature(OF_DIRECT_OUTPUT);
        if (e.m_hasDirectOutput)
            e.m_directOutputText = pp->DirectOutputText();
        e.m_hasRunExeAfter = pp->SupportsFeature(OF_RUN_EXE_AFTER);
        if (e.m_hasRunExeAfter)
            e.m_runExeAfterText = pp->RunExeAfterText();
        pp.reset();
        if (!accept || accept(e))
            s.list.push_back(e);
    }
    // By description, code unit by code unit: upper case before lower case.
    std::stable_sort(s.list.begin(), s.list.end(),
                     [](const mcPostPInfo& a, const mcPostPInfo& b) { return a.m_description < b.m_description; });
    // The stored index is a position in the filtered and sorted list, so it can be tested only
    // now. With 3 entries a stored 5 becomes 0; with none it is 0 as well, and
    // GetSelectedPostProcessor returns null.
    if (s.selected < 0 || s.selected >= int(s.list.size()))
        s.selected = 0;
    return true;
}

void mcToolpathSaver::ClearPostProcessorList()
{
    // Pointers obtained from GetSelectedPostProcessor point into this list and are invalid after
    // the call. The selected index stays until the next load reads it again.
    State().list.clear();
}

const std::vector<mcPostPInfo>& mcToolpathSaver::GetPostProcessorList()
{
    return State().list;
}

int mcToolpathSaver::GetSelectedIndex()
{
    return State().selected;
}

void mcToolpathSaver::SetSelectedIndex(int index)
{
    State().selected = index;
}

bool mcToolpathSaver::GetOutputToDevice()
{
    return State().outputToDevice;
}

void mcToolpathSaver::SetOutputToDevice(bool on)
{
    State().outputToDevice = on;
}

const QString& mcToolpathSaver::GetDeviceName()
{
    return State().deviceName;
}

const QString& mcToolpathSaver::GetDeviceDriver()
{
    return State().deviceDriver;
}

void mcToolpathSaver::SetDevice(const QString& name, const QString& driver)
{
    State().deviceName = name;
    State().deviceDriver = driver;
}

// --- the virtual operations -------------------------------------------------------------------------------------

bool mcToolpathSaver::OutputVisibleToolpaths()
{
    // False limits the output to the current toolpath; an override that returns true has the
    // visible ones written in order.
    return false;
}

// The first argument is true for a wrap around X and false for one around Y alone. This base
// version refuses, which ends the save, so a form that offers wrapped output has to override it
// and prepare the header.
bool mcToolpathSaver::PrepareWrappedOutput(bool, mcToolpathOutputHeader*)
{
    Show(QStringLiteral("ERROR: selected post processor is NOT supported"));
    return false;
}

// Null when the index lies outside the list, such as the -1 that OnInitDialog sets. The pointer
// refers to the shared list and must not be kept across a clear or a reload.
const mcPostPInfo* mcToolpathSaver::GetSelectedPostProcessor()
{
    const SaverState& s = State();
    return s.selected >= 0 && s.selected < int(s.list.size()) ? &s.list[size_t(s.selected)] : nullptr;
}

bool mcToolpathSaver::IsPostProcessorFixed()
{
    return false;
}

bool mcToolpathSaver::ChoosePrinter(QString&, QString&)
{
    // False means that no printer was picked, and OnChoosePrinter then leaves the device and its
    // settings alone.
    return false;
}

void mcToolpathSaver::UpdateFormControls() {}

// --- the dialog -------------------------------------------------------------------------------------------------

void mcToolpathSaver::OnInitDialog()
{
    // UpdateControls returns at once without this flag, so it has to be set before the call at the
    // end.
    m_hasWindow = true;
    SaverState& s = State();
    m_comboItems.clear();
    for (const mcPostPInfo& e : s.list)
        m_comboItems.append(e.m_description);
    s.outputToDevice = utGetProfileBool(kSection, QStringLiteral("OutputToDevice"), s.outputToDevice);
    s.deviceName = utGetProfileString(kSection, QStringLiteral("OutputDeviceName"), s.deviceName);
    s.deviceDriver = utGetProfileString(kSection, QStringLiteral("OutputDeviceDriver"), s.deviceDriver);
    m_controls[IDC_DEVICE_NAME].text = s.deviceName;
    m_controls[IDC_OUTPUT_TO_DEVICE].checked = s.outputToDevice;
    // The combo box selects nothing for an index outside the list.
    if (s.selected < 0 || s.selected >= int(s.list.size()))
        s.selected = -1;
    UpdateControls();
}

// Derives the controls from the selected definition and the shared device settings. It also writes
// back to the shared state, correcting the index and the device option, so it has to run after
// each change of either.
void mcToolpathSaver::UpdateControls()
{
    if (!m_hasWindow)
        return;
    SaverState& s = State();
    // With 3 entries an index of 5 becomes 2; with an empty list it becomes -1, which selects
    // nothing.
    if (s.selected >= int(s.list.size()))
        s.selected = int(s.list.size()) - 1;
    mcSaverControl& check = m_controls[IDC_OUTPUT_TO_DEVICE];
    mcSaverControl& caption = m_controls[IDC_DEVICE_CAPTION];
    mcSaverControl& name = m_controls[IDC_DEVICE_NAME];
    mcSaverControl& printer = m_controls[IDC_CHOOSE_PRINTER];
    mcSaverControl& save = m_controls[IDC_SAVE];
    check.visible = true;
    printer.visible = true;
    const mcPostPInfo* e = GetSelectedPostProcessor();
    if (e && (e->m_printsDirect || e->m_hasDirectOutput)) {
        if (!s.deviceName.isEmpty())
            save.text = kfxLoadString(s.outputToDevice ? 388 : 389);
        caption.visible = true;
        name.visible = true;
        check.enabled = true;
        save.enabled = CanSave();
        caption.enabled = s.outputToDevice;
        name.enabled = s.outputToDevice;
        if (e->m_printsDirect) {
            // IsDeviceOutputPossible reads this flag, so it decides not only how the button looks
            // but also whether a save goes to the printer.
            printer.enabled = s.outputToDevice;
            name.text = s.deviceName;
        } else {
            // Direct output has its target in the definition, so there is no printer to choose.
            // Hiding the button also makes IsDeviceOutputPossible false, which leads the save past
            // the printer route to SendToolpathToMachine.
            printer.visible = false;
            const qsizetype bar = e->m_directOutputText.indexOf(QLatin1Char('|'));
            // The part before the bar is the text for the user: "Router|send.txt" shows "Router",
            // while AfterBar later takes "send.txt".
            name.text = bar < 0 ? e->m_directOutputText : e->m_directOutputText.left(bar);
        }
    } else {
        // The shared option itself is cleared, not just its check box, so a definition that can
        // only write files is not sent to a device left over from an earlier choice.
        s.outputToDevice = false;
        check.enabled = false;
        caption.enabled = false;
        name.enabled = false;
        printer.enabled = false;
        save.text = kfxLoadString(389);
    }
    // Set last because the branch above may have cleared the option.
    check.checked = s.outputToDevice;
}

void mcToolpathSaver::OnSelectPostProcessor(int index)
{
    State().selected = index;
    // The hook for derived forms runs before UpdateControls, so the control states set there have
    // the last word.
    UpdateFormControls();
    UpdateControls();
}

void mcToolpathSaver::OnOutputToDeviceClicked(bool checked)
{
    State().outputToDevice = checked;
    UpdateFormControls();
    UpdateControls();
}

void mcToolpathSaver::OnChoosePrinter()
{
    QString name, driver;
    if (!ChoosePrinter(name, driver))
        return;
    SetDevice(name, driver);
    // The printer is stored as soon as it is chosen and does not wait for a save.
    utWriteProfileString(kSection, QStringLiteral("OutputDeviceName"), name);
    utWriteProfileString(kSection, QStringLiteral("OutputDeviceDriver"), driver);
    m_controls[IDC_DEVICE_NAME].text = name;
    if (!name.isEmpty())
        m_controls[IDC_OUTPUT_TO_DEVICE].enabled = true;
}

// Relies on the button state that UpdateControls left: enabled for a definition that prints
// directly with the option on, hidden for direct output. It has to be asked after the controls are
// up to date.
bool mcToolpathSaver::IsDeviceOutputPossible()
{
    const SaverState& s = State();
    const mcSaverControl& printer = m_controls[IDC_CHOOSE_PRINTER];
    return s.outputToDevice && !s.deviceName.isEmpty() && !s.deviceDriver.isEmpty() && printer.enabled &&
           printer.visible;
}

QString mcToolpathSaver::SuggestFileName(const QString& toolpathName)
{
    QString name = toolpathName;
    // Characters that file names may not hold become underscores one for one, so "Side: 1/2"
    // becomes "Side_ 1_2" and keeps its length.
    for (QChar& c : name)
        if (QStringLiteral(":\"\\/'<>?*|^").contains(c))
            c = QLatin1Char('_');
    return name;
}

bool mcToolpathSaver::OnSaveToolpaths()
{
    if (!CanSave())
        return false;
    SaverState& s = State();
    const bool visibleOnly = OutputVisibleToolpaths();
    // The choices are stored before the checks below, so they are remembered even when there is
    // nothing to output.
    utWriteProfileInt(kSection, QStringLiteral("DefaultPP_Index"), s.selected);
    utWriteProfileBool(kSection, QStringLiteral("OutputVisibleToolpaths"), visibleOnly);
    utWriteProfileBool(kSection, QStringLiteral("OutputToDevice"), s.outputToDevice);
    const mcPostPInfo* entry = GetSelectedPostProcessor();
    if (!entry || mcGetToolpathManager().GetCount() == 0)
        return false;
    // The printer route prepares its own header, asks for no file name and shows its own messages,
    // so it leaves here.
    if (IsDeviceOutputPossible())
        return OutputToDevice(visibleOnly);
    m_controls[IDC_SAVE].enabled = true;
    mcToolpathOutputHeader header;
    // Wrapping is settled before the file dialog, so a refused wrap does not ask for a name first.
    if ((entry->m_wrapsX || entry->m_wrapsY) && !PrepareWrappedOutput(entry->m_wrapsX, &header))
        return false;
    mcToolpath* first = GetFirstToolpathToOutput(visibleOnly);
    if (!first)
        return false;
    QString path;
    // The filter is a description and a pattern with bars between them and two at the end, as in
    // "Router|*.nc||".
    const QString filter = entry->m_description + QStringLiteral("|*.") + entry->m_extension + QStringLiteral("||");
    if (!ChooseOutputFile(entry->m_extension, SuggestFileName(first->GetName()), filter, path))
        return false;
    bool ok;
    // The order matters for a definition with both features: with the device option on the file
    // goes to the machine, and the program to run afterwards is considered only with the option
    // off.
    if (s.outputToDevice && entry->m_hasDirectOutput)
        ok = SendToolpathToMachine(path, entry, visibleOnly, &header);
    else if (entry->m_hasRunExeAfter)
        ok = OutputToFileViaExe(path, entry, visibleOnly, &header);
    else
        ok = RunPostProcessor(path, entry, visibleOnly, &header);
    if (!ok)
        Show(Fill(535, {path}));
    return ok;
}

// --- writing ----------------------------------------------------------------------------------------------------

mcToolpath* mcToolpathSaver::GetFirstToolpathToOutput(bool visibleOnly)
{
    mcToolpathManager& manager = mcGetToolpathManager();
    if (manager.GetCount() == 0 || !GetSelectedPostProcessor())
        return nullptr;
    // Without the visible-only choice the output is the current toolpath alone;
    // GetNextToolpathToOutput then returns null at once, so the same loops serve both cases.
    if (!visibleOnly)
        return manager.GetCurrentToolpath();
    for (int i = 0; i < manager.GetCount(); ++i)
        if (manager.GetToolpath(i)->IsVisible())
            return manager.GetToolpath(i);
    return nullptr;
}

mcToolpath* mcToolpathSaver::GetNextToolpathToOutput(mcToolpath* after, bool visibleOnly)
{
    if (!visibleOnly)
        return nullptr;
    mcToolpathManager& manager = mcGetToolpathManager();
    // The position is looked up from the toolpath itself, so no index has to be kept between
    // calls; a toolpath that is no longer in the list ends the walk.
    const int index = manager.IndexOf(after);
    if (index < 0)
        return nullptr;
    for (int i = index + 1; i < manager.GetCount(); ++i)
        if (manager.GetToolpath(i)->IsVisible())
            return manager.GetToolpath(i);
    return nullptr;
}

// Writes one file from one or several toolpaths: it loads the definition, fills the header and
// script variables, outputs the first toolpath with BeginOutput, adds the rest and closes the
// file. A false result can leave a file that was begun but not finished, so callers must not pass
// it on.
bool mcToolpathSaver::RunPostProcessor(const QString& path, const mcPostPInfo* entry, bool visibleOnly,
                                       mcToolpathOutputHeader* header)
{
    if (path.isEmpty() || !header || !entry || mcGetToolpathManager().GetCount() == 0)
        return false;
    // The post processor is given the address of this engine, so the engine is declared first and
    // outlives it.
    auto engine = std::make_unique<BoundEngine>();
    auto pp = std::make_unique<mcConfigPostProcessor>(entry->m_path, &engine->engine);
    if (pp->LoadFailed()) {
        Show(QStringLiteral("ERROR: failed to initialise post processor"));
        return false;
    }
    mcToolpath* first = GetFirstToolpathToOutput(visibleOnly);
    if (!first || !header->Fill(first->GetName(), first->GetNotes(), first->GetPosData(), first->GetTool()))
        return false;
    // The header is handed a plain character pointer, so the bytes stay in a local that lasts for
    // the whole run.
    const QByteArray narrowPath = path.toUtf8();
    header->SetOutputFileName(narrowPath.constData());

    std::vector<luaPPToolpathEntry> written;
    // The list is gathered before any output, so the variables describe the whole set when
    // BeginOutput runs. A toolpath without a tool keeps the default tool number and name.
    for (mcToolpath* t = first; t; t = GetNextToolpathToOutput(t, visibleOnly)) {
        luaPPToolpathEntry e;
        if (const mcTool* tool = t->GetTool()) {
            e.toolNumber = tool->GetToolData().m_toolNumber;
            e.toolName = tool->GetName();
        }
        e.toolpathName = t->GetName();
        written.push_back(e);
    }
    utParameterList& parameters = luaPostProcessorParameters();
    luaSetPostProcessorVariables(parameters, m_documentParameters, entry->m_description, written, m_documentPath);

    if (!pp->BeginOutput(header, first, &parameters) || !first->OutputMoves(pp.get(), true, nullptr))
        return false;
    for (mcToolpath* t = GetNextToolpathToOutput(first, visibleOnly); t; t = GetNextToolpathToOutput(t, visibleOnly)) {
        // Position data and tool can differ from one toolpath to the next, so the header is filled
        // again and given the file name once more.
        if (!header->Fill(t->GetName(), t->GetNotes(), t->GetPosData(), t->GetTool()))
            return false;
        header->SetOutputFileName(narrowPath.constData());
        // A toolpath that cannot continue the file (an index change the definition cannot write) ends the save:
        // the rest of the file would be cut from the wrong home.
        if (!pp->OutputIndexFile(header))
            return false;
        if (!t->OutputMoves(pp.get(), false, nullptr))
            return false;
    }
    // The file has to be ended before the script below runs, since the script may work on it.
    if (!pp->EndOutput())
        return false;

    if (pp->GetRunScriptAfter() && !pp->GetRunScriptAfter()->empty()) {
        const QString name = QString::fromUtf8(pp->GetRunScriptAfter()->c_str());
        const QString script = ResolveInDefinitionFolder(entry->m_path, name);
        // A script name that was refused is reported but does not fail the save, as the output is
        // already complete.
        if (script.isEmpty()) {
            Show(QStringLiteral("The script to run after output must lie in the folder of the post processor\n\n%1\n")
                     .arg(name));
        } else {
            // The script gets an engine of its own, apart from the one that served the post
            // processor.
            BoundEngine after;
            QString result;
            after.engine.RunScriptFile(result, script);
        }
    }
    if (pp->GetTapeMaxLines() > 0)
        luaReportSplitOutput(parameters);
    pp.reset();
    return true;
}

// Takes one of two routes by the text after the bar: a control link when it contains "Mach",
// otherwise a command file that names a program to start with the written file. A machine text
// that fits neither is reported and nothing is written.
bool mcToolpathSaver::SendToolpathToMachine(const QString& path, const mcPostPInfo* entry, bool visibleOnly,
                                            mcToolpathOutputHeader* header)
{
    if (path.isEmpty() || !entry || !entry->m_hasDirectOutput || entry->m_directOutputText.isEmpty()) {
        Show(QStringLiteral("Invalid arguments for SendToolpathToMachine()"));
        return false;
    }
    SaverState& s = State();
    const QString& text = entry->m_directOutputText;
    const QString machine = AfterBar(text);
    // Switches the device option off in the shared state and on the form, so that the next save
    // goes to a file.
    auto giveUpDevice = [&]() {
        s.outputToDevice = false;
        m_controls[IDC_OUTPUT_TO_DEVICE].checked = false;
        UpdateFormControls();
        UpdateControls();
    };
    // This test comes before the one for the bar, because a text without a bar counts as the
    // machine text as a whole and may still name the link.
    if (machine.contains(QStringLiteral("Mach"), Qt::CaseSensitive)) {
        std::unique_ptr<mcMachineControlLink> link = mcCreateMachineControlLink();
        if (link && link->IsAttached()) {
            link->PrepareForFile();
            // The link is prepared before the file is written and loads it only after the writing
            // has succeeded, so it is not given a partial program.
            if (!RunPostProcessor(path, entry, visibleOnly, header))
                return false;
            link->LoadFile(QFileInfo(path).absoluteFilePath());
            return true;
        }
        Show(kfxLoadString(536));
        // Without an attached link the file is still written, and the result tells whether that
        // worked, not whether the machine received it.
        const bool written = RunPostProcessor(path, entry, visibleOnly, header);
        giveUpDevice();
        return written;
    }
    if (!text.contains(QLatin1Char('|'))) {
        Show(QStringLiteral("Cant output to unknown machine\n%1").arg(text));
        giveUpDevice();
        return false;
    }
    // Without "Mach" the text after the bar names a command file, looked up relative to the folder
    // of the definition.
    const QString commandFile = ResolveInDefinitionFolder(entry->m_path, machine);
    QString program, format;
    if (commandFile.isEmpty() || !ReadCommandFile(commandFile, program, format)) {
        Show(QStringLiteral("Failed to open file with command arguments for machine\n\n%1\n")
                 .arg(commandFile.isEmpty() ? machine : commandFile));
        return false;
    }
    // The arguments are built before the toolpaths are written, so a faulty command file is
    // reported without leaving output behind.
    QStringList arguments;
    const QString written = QFileInfo(path).absoluteFilePath();
    if (program.isEmpty() || format.isEmpty() ||
        !BuildArguments(format, {QStringLiteral("%s")}, {written}, {QStringLiteral("%s")}, arguments)) {
        Show(QStringLiteral("File with command arguments for machine has incorrect format\n\n%1\n").arg(commandFile));
        return false;
    }
    if (!RunPostProcessor(path, entry, visibleOnly, header))
        return false;
    // The program is started without waiting for it, so true means that it started, not that it
    // finished or accepted the file.
    if (!QProcess::startDetached(program, arguments)) {
        Show(QStringLiteral("Failed to execute program\n\n%1\n").arg(program));
        return false;
    }
    return true;
}

// Writes the file and has a program treat it, in one of two ways. If the arguments name just "%1",
// the program works on the chosen file itself. If they also name "%2", it reads a temporary file
// and writes a second one, whose content is then copied to the chosen path.
bool mcToolpathSaver::OutputToFileViaExe(const QString& path, const mcPostPInfo* entry, bool visibleOnly,
                                         mcToolpathOutputHeader* header)
{
    if (path.isEmpty() || !entry || !entry->m_hasRunExeAfter || entry->m_runExeAfterText.isEmpty()) {
        Show(QStringLiteral("Invalid arguments for OutputToFileViaExe()"));
        return false;
    }
    const QString& text = entry->m_runExeAfterText;
    if (!text.contains(QLatin1Char('|'))) {
        Show(QStringLiteral("Invalid format for RUN_EXE_AFTER statement - no | after description"));
        return false;
    }
    const QString name = AfterBar(text);
    const QString commandFile = ResolveInDefinitionFolder(entry->m_path, name);
    QString program, format;
    if (commandFile.isEmpty() || !ReadCommandFile(commandFile, program, format)) {
        Show(QStringLiteral("Failed to open file with command arguments for machine\n\n%1\n")
                 .arg(commandFile.isEmpty() ? name : commandFile));
        return false;
    }
    const QStringList fields{QStringLiteral("%1"), QStringLiteral("%2")};
    // This trial with empty values checks the format before anything is written; the real paths
    // are known only later.
    QStringList probe;
    if (program.isEmpty() || format.isEmpty() ||
        !BuildArguments(format, fields, {QString(), QString()}, {QStringLiteral("%1")}, probe)) {
        Show(QStringLiteral("File with command arguments for machine has incorrect format\n\n%1\n").arg(commandFile));
        return false;
    }
    const bool viaSecond = format.contains(QStringLiteral("%2"));
    // The program's files lie in a folder of this run only; the second is only named, so a program that writes
    // nothing leaves nothing to copy.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/ppXXXXXX"));
    QString first = path, second;
    if (viaSecond) {
        // The folder is needed only for the two-file form, so its failure does not matter to the
        // other one. It is removed with its content when the method returns.
        if (!folder.isValid()) {
            Show(QStringLiteral("Failed to execute program\n\n%1\n").arg(program));
            return false;
        }
        // The temporary files keep the definition's extension: with "nc" they are pp1.nc and
        // pp2.nc, and without an extension just pp1 and pp2.
        const QString suffix = entry->m_extension.isEmpty() ? QString() : QLatin1Char('.') + entry->m_extension;
        first = folder.filePath(QStringLiteral("pp1") + suffix);
        second = folder.filePath(QStringLiteral("pp2") + suffix);
    }
    if (!RunPostProcessor(first, entry, visibleOnly, header))
        return false;
    QStringList arguments;
    // The result needs no test, because acceptance depends on the format and the fields, which the
    // trial has checked, and not on the values.
    BuildArguments(format, fields, {QFileInfo(first).absoluteFilePath(), second}, {QStringLiteral("%1")}, arguments);

    QProcess process;
    // The program runs in the definition's folder, so relative names in its arguments refer to
    // that place.
    process.setWorkingDirectory(QFileInfo(entry->m_path).absolutePath());
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted()) {
        Show(QStringLiteral("Failed to execute program\n\n%1\n").arg(program));
        return false;
    }
    while (!process.waitForFinished(m_programTimeoutMs)) {
        // The wait also returns false when the process has already ended, so the state is checked
        // before the user is asked about a timeout.
        if (process.state() == QProcess::NotRunning)
            break;
        if (utMessageBox(QStringLiteral("The program has not finished after %1 seconds\n\n%2\n\nWait longer?")
                             .arg(m_programTimeoutMs / 1000)
                             .arg(program),
                         MB_RETRYCANCEL | MB_ICONQUESTION) != IDRETRY) {
            process.kill();
            // Killing does not take effect at once; the wait of up to 5 seconds lets the process
            // end before its object and the temporary folder go away.
            process.waitForFinished(5000);
            Show(QStringLiteral("The program was ended before it finished\n\n%1\n").arg(program));
            return false;
        }
    }
    // Both a crash and a nonzero exit code count as failure. A crash has no useful code, so the
    // message shows -1 for it.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        Show(QStringLiteral("The program failed (exit status %1)\n\n%2\n")
                 .arg(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1)
                 .arg(program));
        return false;
    }
    if (!viaSecond)
        return true;
    if (!QFileInfo::exists(second)) {
        Show(QStringLiteral("Failed to read ouptut from program in file\n\n%1\n").arg(second));
        return false;
    }
    QFile in(second);
    // The save file replaces the target only on commit, so a failed copy leaves an earlier file at
    // that path as it was.
    QSaveFile out(path);
    bool copied = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly);
    if (copied) {
        const QByteArray bytes = in.readAll();
        // A short write counts as failure, and the commit comes last, after the full length has
        // been taken.
        copied = out.write(bytes) == bytes.size() && out.commit();
    }
    if (!copied) {
        out.cancelWriting();
        Show(QStringLiteral("Failed to copy output from program\n%1\nin file\n\n%2\nto\n%3\n")
                 .arg(program, second, path));
        return false;
    }
    return true;
}

// Writes the output to a temporary file and sends it to the printer as one document. It prepares
// its own header and wrap, because OnSaveToolpaths branches here before doing so.
bool mcToolpathSaver::OutputToDevice(bool visibleOnly)
{
    SaverState& s = State();
    mcToolpath* first = GetFirstToolpathToOutput(visibleOnly);
    if (s.deviceName.isEmpty() || !first)
        return false;
    utWriteProfileInt(kSection, QStringLiteral("DefaultPP_Index"), s.selected);
    const mcPostPInfo* entry = GetSelectedPostProcessor();
    if (!entry || mcGetToolpathManager().GetCount() == 0)
        return false;
    QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/TPSXXXXXX"));
    if (!temp.open()) {
        Show(kfxLoadString(286));
        return false;
    }
    const QString tempPath = temp.fileName();
    // Opening the file reserved its name; it is closed so that the post processor can write to it
    // by that name.
    temp.close();
    mcToolpathOutputHeader header;
    if ((entry->m_wrapsX || entry->m_wrapsY) && !PrepareWrappedOutput(entry->m_wrapsX, &header))
        return false;
    // A file whose writing failed is never sent: a machine would run a program without its end.
    if (!RunPostProcessor(tempPath, entry, visibleOnly, &header)) {
        Show(kfxLoadString(286));
        QFile::remove(tempPath);
        return false;
    }
    // The print job bears the name of the first toolpath, even when several are written.
    const bool sent = WriteToPrinter(first->GetName(), tempPath, s.deviceName, s.deviceDriver);
    if (!sent)
        Show(kfxLoadString(286));
    QFile::remove(tempPath);
    return sent;
}

// Sends the bytes of the file in the order the spooler calls build on: printer, document, page,
// data, then page, document and printer closed again. Once the printer is open, each failing path
// closes it before returning. The driver name is only required to be present; the printer is
// opened by its device name.
bool mcToolpathSaver::WriteToPrinter(const QString& documentName, const QString& filePath, const QString& deviceName,
                                     const QString& driverName)
{
    if (filePath.isEmpty() || deviceName.isEmpty() || driverName.isEmpty())
        return false;
    mcPrinterSpooler& spooler = mcGetPrinterSpooler();
    if (!spooler.OpenPrinter(deviceName)) {
        Show(kfxLoadString(287));
        return false;
    }
    if (!spooler.StartDocPrinter(documentName)) {
        Show(QStringLiteral("StartDocPrinter - failed"));
        spooler.ClosePrinter();
        return false;
    }
    if (!spooler.StartPagePrinter()) {
        Show(QStringLiteral("StartPagePrinter - failed"));
        spooler.ClosePrinter();
        return false;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        Show(QStringLiteral("Failed to open temporary spool file"));
        spooler.ClosePrinter();
        return false;
    }
    bool ok = true;
    QByteArray piece;
    while (ok && !file.atEnd()) {
        piece = file.read(kPrinterChunk);
        // An empty piece is a failure only when the file reports an error. No message appears
        // here; OutputToDevice shows one for the false result.
        if (piece.isEmpty() && file.error() != QFileDevice::NoError) {
            ok = false;
            break;
        }
        if (!spooler.WritePrinter(piece.constData(), size_t(piece.size()))) {
            Show(QStringLiteral("WritePrinter failed!"));
            ok = false;
        }
    }
    if (!ok) {
        // An incomplete job is withdrawn rather than ended, so that the machine never receives part of a program.
        spooler.ClosePrinter();
        return false;
    }
    if (!spooler.EndPagePrinter()) {
        Show(QStringLiteral("EndPagePrinter - failed"));
        ok = false;
    }
    // The document is ended only after its page ended well, while the printer is closed in either
    // case.
    if (ok && !spooler.EndDocPrinter()) {
        Show(QStringLiteral("EndDocPrinter - failed"));
        ok = false;
    }
    if (!spooler.ClosePrinter()) {
        Show(QStringLiteral("ClosePrinter - failed"));
        ok = false;
    }
    return ok;
}

// --- command files ----------------------------------------------------------------------------------------------

QString mcToolpathSaver::ResolveInDefinitionFolder(const QString& definitionPath, const QString& name)
{
    // Turns a name from a definition into a path below the definition's folder. An empty result
    // means the name was refused; a result that is not empty may still name a file that does not
    // exist, which shows when the caller opens it.
    QString relative = name.trimmed();
    // Backslashes become slashes first, so that the tests and the split below treat both spellings
    // alike.
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The colon test also refuses a name like "C:send.txt", which carries a drive letter without
    // being an absolute path.
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) ||
        (relative.size() >= 2 && relative[1] == QLatin1Char(':')))
        return QString();
    // Empty parts are dropped, so "sub//send.txt" gives "sub" and "send.txt"; a part ".." is
    // refused wherever it stands.
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return QString();
    QString folder = QFileInfo(definitionPath).absolutePath();
    // The path is built part by part, because a folder in the middle may differ in case as well as
    // the file. The exact spelling is tried first, and a part without a match is kept as written.
    for (const QString& part : parts) {
        QString next = folder + QLatin1Char('/') + part;
        if (!QFileInfo::exists(next)) {
            // A definition written elsewhere may name its files in another case.
            const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString& entry : entries)
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    next = folder + QLatin1Char('/') + entry;
                    break;
                }
        }
        folder = next;
    }
    return folder;
}

bool mcToolpathSaver::ReadCommandFile(const QString& path, QString& program, QString& arguments)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // The first line is the program and the second its arguments. Each must fit in 255 bytes,
    // since the second read goes on where the first stopped. A missing line comes back empty,
    // which the callers refuse.
    program = TrimCommandLine(file.readLine(255));
    arguments = TrimCommandLine(file.readLine(255));
    return true;
}

// Splits the format into arguments and fills in the fields in one pass. Since values are inserted
// after the split is decided, blanks in a path do not break it up: with "a b.nc" for %1, the
// format -i "%1" 50%% gives -i, a b.nc and 50%. On false the argument list may be partly filled
// and must not be used.
bool mcToolpathSaver::BuildArguments(const QString& format, const QStringList& fields, const QStringList& values,
                                     const QStringList& required, QStringList& arguments)
{
    arguments.clear();
    std::vector<int> counts(size_t(fields.size()), 0);
    QString current;
    // The started flag tells an empty quoted argument, which is kept, from a run of blanks, which
    // adds nothing.
    bool started = false, quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // A quote switches the state without ending the argument, so a"b c"d is one argument, ab
        // cd.
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            started = true;
            continue;
        }
        if (!quoted && c.isSpace()) {
            if (started)
                arguments.append(current);
            current.clear();
            started = false;
            continue;
        }
        started = true;
        if (c != QLatin1Char('%')) {
            current += c;
            continue;
        }
        // A percent sign at the end has no second character and makes the format invalid.
        if (i + 1 >= format.size())
            return false;
        if (format[i + 1] == QLatin1Char('%')) {
            current += QLatin1Char('%');
            ++i;
            continue;
        }
        // Field names are two characters long, the percent sign and the one after it; a pair
        // outside the list is refused rather than copied.
        const qsizetype field = fields.indexOf(format.mid(i, 2));
        if (field < 0)
            return false;
        ++counts[size_t(field)];
        current += field < values.size() ? values[field] : QString();
        ++i;
    }
    // A quote left open would have swallowed the blanks after it, so the format is refused.
    if (quoted)
        return false;
    if (started)
        arguments.append(current);
    for (qsizetype f = 0; f < fields.size(); ++f) {
        // A required field has to occur exactly once, another one at most once. With "%1"
        // required, a format without it or with two of it fails, while "%2" may be absent.
        const int wanted = required.contains(fields[f]) ? 1 : 0;
        if (counts[size_t(f)] > 1 || counts[size_t(f)] < wanted)
            return false;
    }
    return true;
}
