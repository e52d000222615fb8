// The toolpath saver without its forms: the post-processor list, the save branches (file, program after, machine
// link, command file, printer queue) and their refusals.

#include "machining/mcPrinterSpooler.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathSaver.h"
#include "mcToolpathTestSupport.h"
#include "platform/machlink/mcMachineControlLink.h"
#include "scripting/luaPostProcessorVariables.h"
#include "util/utMessageBox.h"
#include "util/utParameterList.h"
#include "util/utProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tail shared by the test definitions. It has no TOOLCHANGE section, so a test that puts different
// tools into one file has to add one. The footer's M2 comes last in the output, which lets the
// tests use it as the sign of a complete file.
const char* const kBody = "UNITS = MM\n"
                          "LINE_ENDING = \"[10]\"\n"
                          "begin HEADER\n\"(T [TOOLPATH_NAME])\"\n"
                          "begin RAPID_MOVE\n\"G0[X][Y][Z]\"\n"
                          "begin FEED_MOVE\n\"G1[X][Y][Z]\"\n"
                          "begin FOOTER\n\"M2\"\n";

// Answers in place of the dialogs: saving is allowed, a flag decides whether the visible toolpaths
// are output, and a preset path stands for the user's choice. An empty path acts as a cancelled
// dialog.
class Saver : public mcToolpathSaver
{
public:
    Saver() : mcToolpathSaver(nullptr) {}
    bool CanSave() override { return true; }
    bool OutputVisibleToolpaths() override { return visible; }
    bool ChooseOutputFile(const QString& ext, const QString& name, const QString& filter, QString& path) override
    {
        // Recorded before the answer is given, so an empty list afterwards proves that the saver
        // never asked for a file.
        asked = {ext, name, filter};
        path = chosen;
        return !chosen.isEmpty();
    }
    bool visible = false;
    QString chosen;
    QStringList asked;
};

// Gives each test its own folder for definitions and output, collects messages instead of showing
// them, and resets the state that the saver, the toolpath manager and the profile share between
// tests.
class SaverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetMillimetreJob();
        // The list, the selected index and the device choice are static in the saver, and the
        // index and device flag have profile entries as well. Both places are reset, or a test
        // would start from what the one before it left.
        mcToolpathSaver::ClearPostProcessorList();
        mcToolpathSaver::SetSelectedIndex(0);
        mcToolpathSaver::SetOutputToDevice(false);
        mcToolpathSaver::SetDevice(QString(), QString());
        utWriteProfileInt(QStringLiteral("Toolpaths"), QStringLiteral("DefaultPP_Index"), 0);
        utWriteProfileBool(QStringLiteral("Toolpaths"), QStringLiteral("OutputToDevice"), false);
        mcGetToolpathManager().DeleteAllToolpaths();
    }
    void TearDown() override
    {
        mcGetToolpathManager().DeleteAllToolpaths();
        mcToolpathSaver::ClearPostProcessorList();
        // A test's factory captures its local variables by reference and its spooler is a local
        // object, both gone by now. They have to be unhooked before another test saves.
        mcSetMachineControlLinkFactory({});
        mcSetPrinterSpooler(nullptr);
    }
    // Returns the full path and replaces a file of the same name, which the table-driven tests use
    // to rewrite one definition for each case. The check is an EXPECT because a fatal assertion
    // cannot be used in a function that returns a value.
    QString Write(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
    // Extra settings go before the shared body and extra sections after it, so that settings stay
    // ahead of the first begin line.
    QString Definition(const QString& file, const QString& postName, const QByteArray& extra = QByteArray(),
                       const QByteArray& sections = QByteArray())
    {
        return Write(file,
                     "POST_NAME = \"" + postName.toUtf8() + "\"\nFILE_EXTENSION = \"nc\"\n" + extra + kBody + sections);
    }
    // Adds one square toolpath for each tool number. Names restart at Path 1 on each call, so {1,
    // 1, 2} gives Path 1 and Path 2 with tool 1 and Path 3 with tool 2.
    void AddToolpaths(const std::vector<int>& toolNumbers)
    {
        int n = 0;
        for (int number : toolNumbers) {
            auto t = MakeSquareToolpath(QStringLiteral("Path %1").arg(++n));
            t->GetTool()->GetToolData().m_toolNumber = number;
            // The manager takes over ownership here, and DeleteAllToolpaths later frees the
            // toolpath.
            mcGetToolpathManager().AddToolpath(t.release());
        }
    }
    void Load() { mcToolpathSaver::LoadPostProcessorList(dir.path(), {}); }
    QStringList Texts() const
    {
        QStringList out;
        for (const auto& m : sink.messages)
            out.append(m.text);
        return out;
    }
    // A file that cannot be opened reads as empty, so a check for its ending fails instead of
    // crashing.
    QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    // Declared before the scope that installs it: members are destroyed in reverse order, so the
    // sink is still alive when the scope ends.
    utRecordingMessageSink sink;
    utScopedMessageSink scope{&sink};
};

TEST_F(SaverTest, ListIsSortedByCodeUnitsAndLeavesBrokenDefinitionsOut)
{
    Definition(QStringLiteral("b.pp"), QStringLiteral("abc"));
    // The upper-case extension checks that definitions are found whatever the case of their
    // suffix.
    Definition(QStringLiteral("a.PP"), QStringLiteral("Abc"));
    Write(QStringLiteral("broken.pp"), "POST_NAME = \"x\"\nbegin NOTHING\n");
    // An index beyond the end of the list, which loading must bring back to 0.
    utWriteProfileInt(QStringLiteral("Toolpaths"), QStringLiteral("DefaultPP_Index"), 7);
    Load();
    const auto& list = mcToolpathSaver::GetPostProcessorList();
    ASSERT_EQ(list.size(), 2u);
    // Upper-case A (65) sorts before lower-case a (97); an order that ignores case would see the
    // two names as equal.
    EXPECT_EQ(list[0].m_description, QStringLiteral("Abc"));
    EXPECT_EQ(list[1].m_description, QStringLiteral("abc"));
    EXPECT_EQ(list[0].m_baseName, QStringLiteral("a"));
    EXPECT_EQ(list[0].m_extension, QStringLiteral("nc"));
    EXPECT_EQ(mcToolpathSaver::GetSelectedIndex(), 0);
    EXPECT_FALSE(sink.messages.empty()); // the broken definition's message
    // Built once: a second load keeps the list.
    Definition(QStringLiteral("c.pp"), QStringLiteral("C"));
    Load();
    EXPECT_EQ(mcToolpathSaver::GetPostProcessorList().size(), 2u);
}

TEST_F(SaverTest, EmptyFolderGivesEmptyListAndSaveDoesNothing)
{
    Load();
    Saver saver;
    saver.OnInitDialog();
    EXPECT_TRUE(saver.GetComboItems().isEmpty());
    AddToolpaths({1});
    // A usable path is ready and a toolpath exists, so the empty list is what stops the save, and
    // it does so before the file name is asked for.
    saver.chosen = dir.filePath(QStringLiteral("out.nc"));
    saver.OnSaveToolpaths();
    EXPECT_TRUE(saver.asked.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(saver.chosen));
}

TEST_F(SaverTest, SavesVisibleToolpathsWithToolsUsedAndSuggestedName)
{
    // Tools 1 and 2 go into the same file, so the definition needs a tool change section.
    Definition(QStringLiteral("g.pp"), QStringLiteral("G-code"), QByteArray(), "begin TOOLCHANGE\n\"M6\"\n");
    Load();
    AddToolpaths({1, 1, 2});
    mcGetToolpathManager().GetToolpath(0)->SetName(QStringLiteral("a/b:c"));
    Saver saver;
    saver.visible = true;
    saver.chosen = dir.filePath(QStringLiteral("out.nc"));
    saver.OnInitDialog();
    saver.OnSaveToolpaths();
    // The suggested name comes from the first toolpath with / and : replaced by underscores. Only
    // the suggestion is altered: the header written to the file keeps a/b:c.
    EXPECT_EQ(saver.asked,
              QStringList({QStringLiteral("nc"), QStringLiteral("a_b_c"), QStringLiteral("G-code|*.nc||")}));
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QLatin1Char('\n')).toStdString();
    const QByteArray file = Read(saver.chosen);
    EXPECT_TRUE(file.startsWith("(T a/b:c)\n"));
    EXPECT_TRUE(file.endsWith("M2\n"));
    utParameterList& p = luaPostProcessorParameters();
    // Three toolpaths but two lines, since tool 1 is listed once although two toolpaths use it.
    EXPECT_EQ(p.GetString(QStringLiteral("ppToolsUsed"), QString(), false).count(QStringLiteral("\r\n")), 2);
    EXPECT_EQ(p.GetString(QStringLiteral("ppToolpathsOutput"), QString(), false),
              QStringLiteral("a/b:c\r\nPath 2\r\nPath 3\r\n"));
    EXPECT_EQ(p.GetString(QStringLiteral("ppPostProcessor"), QString(), false), QStringLiteral("G-code"));
    EXPECT_EQ(utGetProfileInt(QStringLiteral("Toolpaths"), QStringLiteral("DefaultPP_Index"), -1), 0);
}

TEST_F(SaverTest, ToolpathThatCannotContinueTheFileStopsTheSave)
{
    // No TOOLCHANGE section: the second toolpath's tool cannot be changed, and no half file is left.
    Definition(QStringLiteral("g.pp"), QStringLiteral("G-code"));
    Load();
    AddToolpaths({1, 2});
    Saver saver;
    saver.visible = true;
    saver.chosen = dir.filePath(QStringLiteral("out.nc"));
    saver.OnInitDialog();
    saver.OnSaveToolpaths();
    ASSERT_FALSE(sink.messages.empty());
    EXPECT_TRUE(sink.messages.back().text.startsWith(QStringLiteral("Ocorreu um erro enquanto escrevia")));
    // The first toolpath could be written, so this shows that the output is withdrawn when a later
    // one fails.
    EXPECT_FALSE(QFileInfo::exists(saver.chosen));
}

TEST_F(SaverTest, UnwritablePathReportsMessage535)
{
    Definition(QStringLiteral("g.pp"), QStringLiteral("G"));
    Load();
    AddToolpaths({1});
    Saver saver;
    // The saver does not create missing folders; the message has to name the path so the user can
    // see which file failed.
    saver.chosen = dir.filePath(QStringLiteral("missing/folder/out.nc"));
    saver.OnInitDialog();
    saver.OnSaveToolpaths();
    ASSERT_FALSE(sink.messages.empty());
    EXPECT_TRUE(sink.messages.back().text.contains(saver.chosen));
    EXPECT_TRUE(sink.messages.back().text.startsWith(QStringLiteral("Ocorreu um erro enquanto escrevia")));
}

// A link that records its calls and whether the file was complete when it was told to load it.
struct RecordingLink : mcMachineControlLink
{
    // The saver receives the link as a unique_ptr and may destroy it, so the log belongs to the
    // test and the link holds only a pointer to it.
    explicit RecordingLink(QStringList* calls) : calls(calls) { m_attached = true; }
    bool Attach() override { return true; }
    void PrepareForFile() override { calls->append(QStringLiteral("prepare")); }
    void LoadFile(const QString& path) override
    {
        // Opening the file at this moment shows whether the output was finished and closed before
        // the load call; a file still being written would lack the closing M2.
        QFile f(path);
        calls->append(QStringLiteral("load ") + path +
                      (f.open(QIODevice::ReadOnly) && f.readAll().endsWith("M2\n") ? QStringLiteral(" complete")
                                                                                   : QStringLiteral(" missing")));
    }
    QStringList* calls;
};

TEST_F(SaverTest, MachineLinkIsPreparedThenTheFileWrittenThenLoaded)
{
    // The part before the bar is the name shown for the device; the part after it selects the
    // machine link instead of a command file.
    Definition(QStringLiteral("m.pp"), QStringLiteral("Mach"), "DIRECT_OUTPUT = \"Machine|Mach3\"\n");
    Load();
    AddToolpaths({1});
    QStringList calls;
    // Builds a new link for each request, all writing to the same log, so the order of calls can
    // be compared as one list.
    mcSetMachineControlLinkFactory([&] { return std::make_unique<RecordingLink>(&calls); });
    mcToolpathSaver::SetOutputToDevice(true);
    Saver saver;
    saver.chosen = dir.filePath(QStringLiteral("m.nc"));
    saver.OnInitDialog();
    saver.OnOutputToDeviceClicked(true);
    saver.OnSaveToolpaths();
    EXPECT_EQ(calls, QStringList({QStringLiteral("prepare"),
                                  QStringLiteral("load ") + saver.chosen + QStringLiteral(" complete")}));
}

TEST_F(SaverTest, WithoutARunningMachineProgramTheFileIsWrittenAndTheDeviceFlagCleared)
{
    Definition(QStringLiteral("m.pp"), QStringLiteral("Mach"), "DIRECT_OUTPUT = \"Machine|Mach3\"\n");
    Load();
    AddToolpaths({1});
    Saver saver;
    saver.chosen = dir.filePath(QStringLiteral("m.nc"));
    saver.OnInitDialog();
    saver.OnOutputToDeviceClicked(true);
    // The definition itself names the device, so there is no printer to choose and the button is
    // hidden.
    EXPECT_FALSE(saver.Control(mcToolpathSaver::IDC_CHOOSE_PRINTER).visible);
    EXPECT_EQ(saver.Control(mcToolpathSaver::IDC_DEVICE_NAME).text, QStringLiteral("Machine"));
    saver.OnSaveToolpaths();
    // Both messages appear, yet the save goes on as an ordinary file save. The static flag and the
    // check box must then both be off, so they do not disagree about the next save.
    EXPECT_EQ(Texts(), QStringList({QStringLiteral("failed to find data on installed version of Mach"),
                                    QStringLiteral("Failed to find running instance of Mach")}));
    EXPECT_TRUE(Read(saver.chosen).endsWith("M2\n"));
    EXPECT_FALSE(mcToolpathSaver::GetOutputToDevice());
    EXPECT_FALSE(saver.Control(mcToolpathSaver::IDC_OUTPUT_TO_DEVICE).checked);
}

TEST_F(SaverTest, CommandFileRefusals)
{
    // A command file has the program on its first line and the argument pattern on the second.
    // These three patterns are refused because they hold no %s, two of them, or a field of another
    // kind.
    Write(QStringLiteral("nos.txt"), "/bin/true\n--file\n");
    Write(QStringLiteral("two.txt"), "/bin/true\n%s %s\n");
    Write(QStringLiteral("d.txt"), "/bin/true\n%d %s\n");
    struct Case
    {
        QByteArray directOutput;
        QString startOfMessage;
    } cases[] = {
        {"Router|nos.txt", QStringLiteral("File with command arguments for machine has incorrect format")},
        {"Router|two.txt", QStringLiteral("File with command arguments for machine has incorrect format")},
        {"Router|d.txt", QStringLiteral("File with command arguments for machine has incorrect format")},
        {"Router|none.txt", QStringLiteral("Failed to open file with command arguments for machine")},
        {"Router|../nos.txt", QStringLiteral("Failed to open file with command arguments for machine")},
        {"Router", QStringLiteral("Cant output to unknown machine\nRouter")},
    };
    // The rows cover a bad pattern, a file that does not exist, a name that leaves the
    // definition's folder, and a setting with no part after the bar. A name leading out of the
    // folder gets the same message as a missing file.
    for (const Case& c : cases) {
        // Loading keeps a list that is already built, so without this the rewritten definition
        // would not be read and each case would repeat the first.
        mcToolpathSaver::ClearPostProcessorList();
        Definition(QStringLiteral("c.pp"), QStringLiteral("C"), "DIRECT_OUTPUT = \"" + c.directOutput + "\"\n");
        Load();
        mcGetToolpathManager().DeleteAllToolpaths();
        AddToolpaths({1});
        sink.messages.clear();
        Saver saver;
        saver.chosen = dir.filePath(QStringLiteral("c.nc"));
        // Clears any output of an earlier case, so that the check at the end speaks for this case
        // alone.
        QFile::remove(saver.chosen);
        saver.OnInitDialog();
        saver.OnOutputToDeviceClicked(true);
        saver.OnSaveToolpaths();
        ASSERT_FALSE(sink.messages.empty()) << c.directOutput.constData();
        EXPECT_TRUE(sink.messages.front().text.startsWith(c.startOfMessage))
            << c.directOutput.constData() << ": " << sink.messages.front().text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(saver.chosen)) << c.directOutput.constData();
    }
}

TEST_F(SaverTest, ProgramAfterWritesTheChosenFileOnlyFromItsOutput)
{
    // %1 is the file the saver generated and %2 the one the program must produce, so a plain copy
    // is the smallest program that succeeds. The definition asks for copy.txt, which also checks
    // that case is ignored in the name.
    Write(QStringLiteral("Copy.txt"), "/bin/cp\n\"%1\" \"%2\"\n");
    // Ends with success but writes nothing, so a good exit status alone must not count as output.
    Write(QStringLiteral("nothing.txt"), "/bin/true\n%1 %2\n");
    // The shell exits with 3 at once, and that number has to appear in the message.
    Write(QStringLiteral("fails.txt"), "/bin/sh\n-c \"exit 3\" %1 %2\n");
    struct Case
    {
        QByteArray runAfter;
        bool written;
        QString message;
    } cases[] = {
        {"Copy|copy.txt", true, QString()},
        {"Nothing|nothing.txt", false, QStringLiteral("Failed to read ouptut from program in file")},
        {"Fails|fails.txt", false, QStringLiteral("The program failed (exit status 3)")},
    };
    for (const Case& c : cases) {
        mcToolpathSaver::ClearPostProcessorList();
        Definition(QStringLiteral("x.pp"), QStringLiteral("X"), "RUN_EXE_AFTER = \"" + c.runAfter + "\"\n");
        Load();
        mcGetToolpathManager().DeleteAllToolpaths();
        AddToolpaths({1});
        sink.messages.clear();
        Saver saver;
        // The chosen file already exists with known contents and a space in its name. A successful
        // run must replace the contents; a failed one must leave them as they were.
        saver.chosen = Write(QStringLiteral("chosen with space.nc"), "old contents\n");
        saver.OnInitDialog();
        saver.OnSaveToolpaths();
        const QByteArray now = Read(saver.chosen);
        if (c.written) {
            EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(now.endsWith("M2\n")) << now.constData();
        } else {
            EXPECT_EQ(now, QByteArray("old contents\n"));
            ASSERT_FALSE(sink.messages.empty());
            EXPECT_TRUE(sink.messages.front().text.startsWith(c.message)) << sink.messages.front().text.toStdString();
        }
    }
}

// A spooler that keeps what it receives and can fail one step.
struct FakeSpooler : mcPrinterSpooler
{
    std::vector<std::pair<QString, QString>> GetPrinters() override
    {
        return {{QStringLiteral("router"), QStringLiteral("Raw Queue")}};
    }
    // The device or document name follows the step word, which is why failures are matched by
    // prefix.
    bool OpenPrinter(const QString& d) override { return Step(QStringLiteral("open ") + d); }
    bool StartDocPrinter(const QString& n) override { return Step(QStringLiteral("doc ") + n); }
    bool StartPagePrinter() override { return Step(QStringLiteral("page")); }
    bool WritePrinter(const char* data, size_t size) override
    {
        // The data is kept even when the step is then reported as failed.
        received.append(data, qsizetype(size));
        return Step(QStringLiteral("write"));
    }
    bool EndPagePrinter() override { return Step(QStringLiteral("endpage")); }
    bool EndDocPrinter() override { return Step(QStringLiteral("enddoc")); }
    bool ClosePrinter() override { return Step(QStringLiteral("close")); }
    bool Step(const QString& s)
    {
        steps.append(s);
        // An empty string is a prefix of every string, so without the isEmpty test a spooler with
        // no failure set would fail each step.
        return !s.startsWith(failing) || failing.isEmpty();
    }
    QStringList steps;
    QByteArray received;
    QString failing;
};

TEST_F(SaverTest, DeviceOutputSendsTheWholeFileOrReportsTheFailedStep)
{
    Definition(QStringLiteral("p.pp"), QStringLiteral("P"), "PRINT_DIRECT = YES\n");
    Load();
    AddToolpaths({1});
    FakeSpooler spooler;
    mcSetPrinterSpooler(&spooler);
    // Name and driver match the pair that GetPrinters returns. They are put into the profile as
    // well as the saver, so both sources agree when the dialog is set up.
    mcToolpathSaver::SetDevice(QStringLiteral("router"), QStringLiteral("Raw Queue"));
    utWriteProfileString(QStringLiteral("Toolpaths"), QStringLiteral("OutputDeviceName"), QStringLiteral("router"));
    utWriteProfileString(QStringLiteral("Toolpaths"), QStringLiteral("OutputDeviceDriver"),
                         QStringLiteral("Raw Queue"));
    Saver saver;
    saver.OnInitDialog();
    saver.OnOutputToDeviceClicked(true);
    EXPECT_TRUE(saver.IsDeviceOutputPossible());
    EXPECT_EQ(saver.Control(mcToolpathSaver::IDC_SAVE).text, QStringLiteral("Enviar Percuso(s)"));
    saver.OnSaveToolpaths();
    // Output to the device needs no file name, so the file dialog must not appear.
    EXPECT_TRUE(saver.asked.isEmpty());
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(spooler.received.startsWith("(T Path 1)\n") && spooler.received.endsWith("M2\n"));
    EXPECT_EQ(spooler.steps.last(), QStringLiteral("close"));

    // Fails the job in its middle, at its end and at its very start. The prefix open matches the
    // step recorded as open router.
    for (const QString& failing : {QStringLiteral("write"), QStringLiteral("enddoc"), QStringLiteral("open")}) {
        spooler.steps.clear();
        spooler.failing = failing;
        sink.messages.clear();
        EXPECT_FALSE(saver.OutputToDevice(false));
        // At least two messages are needed: something more specific comes first, and the general
        // one about sending the file is last.
        ASSERT_GE(sink.messages.size(), 2u) << failing.toStdString();
        EXPECT_EQ(sink.messages.back().text, QStringLiteral("Ocorreu um erro ao mandar o ficheiro para o dispositivo"));
        // A failed write withdraws the job instead of ending it.
        if (failing == QLatin1String("write")) {
            EXPECT_FALSE(spooler.steps.contains(QStringLiteral("enddoc")));
        }
    }
}

TEST(SaverArguments, FieldsAreFilledInsideArgumentsAfterSplitting)
{
    const QStringList s{QStringLiteral("%s")};
    const QStringList path{QStringLiteral("/tmp/a b.nc")};
    // The pattern is split into arguments first and the fields are filled afterwards, so the space
    // in /tmp/a b.nc cannot split an argument: --file=%s 100%% gives two, --file=/tmp/a b.nc and
    // 100%. A repeated field, an unknown one, a missing one and an unclosed quote are refused.
    struct Case
    {
        const char* format;
        bool ok;
        QStringList args;
    } cases[] = {
        {"%s", true, {QStringLiteral("/tmp/a b.nc")}},
        {"-f \"%s\" -x", true, {QStringLiteral("-f"), QStringLiteral("/tmp/a b.nc"), QStringLiteral("-x")}},
        {"--file=%s 100%%", true, {QStringLiteral("--file=/tmp/a b.nc"), QStringLiteral("100%")}},
        {"%s %s", false, {}},
        {"%d %s", false, {}},
        {"%s%n", false, {}},
        {"none", false, {}},
        {"\"%s", false, {}},
    };
    for (const Case& c : cases) {
        QStringList args;
        EXPECT_EQ(mcToolpathSaver::BuildArguments(QString::fromLatin1(c.format), s, path, s, args), c.ok) << c.format;
        // The arguments are compared only on success; after a refusal their content is left open.
        if (c.ok) {
            EXPECT_EQ(args, c.args) << c.format;
        }
    }
}

TEST(SaverFiles, NamesFromDefinitionsStayInTheirFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Sub"));
    QFile f(dir.filePath(QStringLiteral("Sub/Cmd.TXT")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString pp = dir.filePath(QStringLiteral("x.pp"));
    // The definition writes a backslash and lower case, while the folder and file on disk are Sub
    // and Cmd.TXT. The result is the real path, so it can be opened on a file system that
    // distinguishes case.
    EXPECT_EQ(mcToolpathSaver::ResolveInDefinitionFolder(pp, QStringLiteral("sub\\cmd.txt")), f.fileName());
    // Names that climb out of the folder, also from within a subfolder as in a/../../x, absolute
    // paths, drive letters and an empty name give an empty result.
    for (const char* bad : {"../x.txt", "/etc/passwd", "C:\\x.txt", "a/../../x", ""})
        EXPECT_TRUE(mcToolpathSaver::ResolveInDefinitionFolder(pp, QString::fromLatin1(bad)).isEmpty()) << bad;
    // Each of the eleven refused characters becomes one underscore, so the length of the name does
    // not change.
    EXPECT_EQ(mcToolpathSaver::SuggestFileName(QStringLiteral("a:b\"c\\d/e'f<g>h?i*j|k^l")),
              QStringLiteral("a_b_c_d_e_f_g_h_i_j_k_l"));
}

} // namespace
