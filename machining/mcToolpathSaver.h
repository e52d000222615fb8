#pragma once
// What happens between the save button of a save-toolpath form and the machine file on disk, on a printer queue or
// in a machine-control program. It keeps the process-wide list of post-processors, built once from the
// definitions in "PostP", the choice of the last one used and the output-device settings, and it is the base of
// the two forms that save toolpaths: the save-toolpath form and the quick-engrave form.
//
// The forms' widgets mirror the controls kept here (post-processor combo, device check box, device caption and
// name, printer button, save button); the framework's file and printer dialogs are virtual so that each form (and
// the command-line tool) supplies its own. Programs named by definitions are started without a shell, with an
// argument vector, and only from the definition's own folder.

#include "machining/mcPostPInfo.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

class mcToolpath;
class mcToolpathOutputHeader;
class utParameterList;

// The state of one control of the saver's part of a form.
struct mcSaverControl
{
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    QString text;
};

class mcToolpathSaver
{
public:
    // Control ids.
    enum
    {
        IDC_POSTP_COMBO = 1505,
        IDC_POSTP_CAPTION = 1506,
        IDC_OUTPUT_TO_DEVICE = 1507,
        IDC_DEVICE_CAPTION = 1508,
        IDC_DEVICE_NAME = 1509,
        IDC_CHOOSE_PRINTER = 1510,
        IDC_SAVE = 1063,
    };
    // How long a program that produces the machine file may run.
    static constexpr int kProgramTimeoutMs = 60000;
    // The pieces a file is sent to a printer queue in.
    static constexpr int kPrinterChunk = 10240;

    using AcceptanceTest = std::function<bool(const mcPostPInfo&)>;

    // Reads the output-device settings (a machine with a printer driver names its printer); `documentParameters`
    // (not owned, may be null) is merged into the post-processor parameters on every save.
    explicit mcToolpathSaver(utParameterList* documentParameters);
    virtual ~mcToolpathSaver();
    mcToolpathSaver(const mcToolpathSaver&) = delete;
    mcToolpathSaver& operator=(const mcToolpathSaver&) = delete;

    // --- the process-wide list and settings ------------------------------------------------------------------
    // Builds the list once from the "*.pp" files of the installation's folder ("PostP" when empty). True.
    static bool LoadPostProcessorList(const QString& folder, const AcceptanceTest& accept);
    // Empties the list (a new scan; tests).
    static void ClearPostProcessorList();
    static const std::vector<mcPostPInfo>& GetPostProcessorList();
    static int GetSelectedIndex();
    static void SetSelectedIndex(int index);
    static bool GetOutputToDevice();
    static void SetOutputToDevice(bool on);
    static const QString& GetDeviceName();
    static const QString& GetDeviceDriver();
    static void SetDevice(const QString& name, const QString& driver);

    // --- the virtual operations of the forms -----------------------------------------------------------------
    // All visible toolpaths (true) or the current one; false here.
    virtual bool OutputVisibleToolpaths();
    virtual bool CanSave() = 0;
    // Fills the header's wrap diameter and Z offset for a definition that wraps an axis; here the definition is
    // refused ("ERROR: selected post processor is NOT supported").
    virtual bool PrepareWrappedOutput(bool wrapX, mcToolpathOutputHeader* header);
    // The entry at the selected index; null outside the list.
    virtual const mcPostPInfo* GetSelectedPostProcessor();
    virtual bool IsPostProcessorFixed();
    // The framework's dialogs: the save-file dialog (default extension, suggested name, filter "desc|*.ext||";
    // asks before overwriting) and the print dialog. False when the user cancelled.
    virtual bool ChooseOutputFile(const QString& defaultExtension, const QString& fileName, const QString& filter,
                                  QString& path) = 0;
    virtual bool ChoosePrinter(QString& deviceName, QString& driverName);
    // The form's own controls follow the saver's.
    virtual void UpdateFormControls();

    // --- the dialog ------------------------------------------------------------------------------------------
    // Fills the combo box, reads the device settings again, shows them and updates the controls.
    void OnInitDialog();
    void UpdateControls();
    void OnSelectPostProcessor(int index);
    void OnOutputToDeviceClicked(bool checked);
    void OnChoosePrinter();
    // True when the toolpaths were written (or sent); false when nothing happened or writing failed.
    bool OnSaveToolpaths();
    bool IsDeviceOutputPossible();
    mcSaverControl& Control(int id) { return m_controls[id]; }
    const QStringList& GetComboItems() const { return m_comboItems; }
    // The file name suggested for a toolpath name: each of : " \ / ' < > ? * | ^ replaced by "_".
    static QString SuggestFileName(const QString& toolpathName);

    // --- writing ---------------------------------------------------------------------------------------------
    mcToolpath* GetFirstToolpathToOutput(bool visibleOnly);
    mcToolpath* GetNextToolpathToOutput(mcToolpath* after, bool visibleOnly);
    bool RunPostProcessor(const QString& path, const mcPostPInfo* entry, bool visibleOnly,
                          mcToolpathOutputHeader* header);
    bool SendToolpathToMachine(const QString& path, const mcPostPInfo* entry, bool visibleOnly,
                               mcToolpathOutputHeader* header);
    bool OutputToFileViaExe(const QString& path, const mcPostPInfo* entry, bool visibleOnly,
                            mcToolpathOutputHeader* header);
    bool OutputToDevice(bool visibleOnly);
    bool WriteToPrinter(const QString& documentName, const QString& filePath, const QString& deviceName,
                        const QString& driverName);

    // The job's file (its base name and path go to the post-processor parameters); empty for a new job.
    void SetDocumentPath(const QString& path) { m_documentPath = path; }
    // How long a program may run before the user is asked whether to wait longer.
    void SetProgramTimeout(int milliseconds) { m_programTimeoutMs = milliseconds; }

    // A file named in a definition, in the definition's folder: the name with "\" read as "/", refused (empty)
    // when it is absolute or leads out of the folder; an existing file of that name in another case is taken.
    static QString ResolveInDefinitionFolder(const QString& definitionPath, const QString& name);
    // Line 1 (the program) and line 2 (the argument format) of a command file, each at most 254 characters and
    // trimmed of line feeds, spaces, tabs and carriage returns; false when the file cannot be read.
    static bool ReadCommandFile(const QString& path, QString& program, QString& arguments);
    // Splits an argument format into arguments (white space separates, double quotes group) and fills each
    // occurrence of a field ("%s", or "%1" and "%2") with its text. False when the format holds any other "%"
    // conversion, or not exactly one of each required field ("%%" stands for "%").
    static bool BuildArguments(const QString& format, const QStringList& fields, const QStringList& values,
                               const QStringList& required, QStringList& arguments);

protected:
    utParameterList* m_documentParameters; // not owned
    QString m_documentPath;
    bool m_hasWindow = false;
    std::map<int, mcSaverControl> m_controls;
    QStringList m_comboItems;
    int m_programTimeoutMs = kProgramTimeoutMs;
};
