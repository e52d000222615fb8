/*
 * Checks how a script section stores its lines, turns them into a runnable text and runs them on
 * an engine, and how the post-processor variables are filled, changed by scripts and read back. A
 * recording message sink takes the place of the message boxes, so script output and script errors
 * can be compared as text. The section tests share a fixture whose engine is bound to an
 * application before the test body starts. The variable tests use either a local parameter list or
 * the process-wide one, which is the one the script bindings defined here read and write.
 */
#include "scripting/luaScriptSection.h"

#include "scripting/KorvaneScriptInterface.h"
#include "scripting/luaPostProcessorVariables.h"
#include "scripting/luaScriptEngine.h"
#include "util/utMessageSink.h"
#include "util/utParameterList.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/function.hpp>
#include <luabind/luabind.hpp>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdlib>
#include <ostream>
#include <string>

// Readable values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
// GoogleTest finds PrintTo by the namespace of its argument, so both overloads have to stand in
// Qt's own namespace. The texts a and b print as {"a" "b" }, an empty list as {}.
inline void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << '{';
    for (const QString& text : texts)
        *os << '"' << text.toStdString() << "\" ";
    *os << '}';
}
QT_END_NAMESPACE

namespace {
TEST(ScriptSection, StoresLinesAsGiven)
{
    luaScriptSection section(12);
    EXPECT_TRUE(section.IsEmpty());
    EXPECT_EQ(section.GetFirstLine(), 12);
    EXPECT_TRUE(section.AddLine("function main()"));
    // The cast picks the const char* overload. A null pointer returns false but still takes up an
    // empty line, so later lines keep their numbers: four calls give four lines.
    EXPECT_FALSE(section.AddLine(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(section.AddLine(std::string("")));
    // The section hands lines out as UTF-8, so U+00E4 comes back as the two bytes C3 A4.
    EXPECT_TRUE(section.AddLine(QStringLiteral("return true -- \u00e4")));
    EXPECT_FALSE(section.IsEmpty());
    ASSERT_EQ(section.GetNumLines(), 4);
    EXPECT_EQ(section.GetLine(0), "function main()");
    EXPECT_EQ(section.GetLine(1), "");
    EXPECT_EQ(section.GetLine(2), "");
    EXPECT_EQ(section.GetLine(3), "return true -- \xc3\xa4");

    // The first line lands on line 12 of the text that runs.
    const std::string text = section.BuildScriptText();
    // 12 - 1 = 11 empty lines pad the front, and each stored line ends with a newline. The two
    // empty lines therefore show as two more newlines after the one that ends "function main()".
    EXPECT_EQ(text, std::string(11, '\n') + "function main()\n\n\nreturn true -- \xc3\xa4\n");
    luaScriptSection atStart(1);
    atStart.AddLine("x = 1");
    EXPECT_EQ(atStart.BuildScriptText(), "x = 1\n");
}

class ScriptSectionRunTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can count on a bound
    // engine.
    void SetUp() override { ASSERT_TRUE(engine.BindApplication(&application)); }

    // The line number in a Lua message "<temporary file>:<line>: ..." (or "Line: <n>" of the syntax form).
    static int ReportedLine(const QString& text)
    {
        // Matches the file name only, as [^:/]* crosses neither a slash nor a colon:
        // "/tmp/luaAb1.tmp:10: text" gives 10.
        const QRegularExpression oneLine(QStringLiteral("lua[^:/]*\\.tmp:(\\d+):"));
        const QRegularExpression syntax(QStringLiteral("\n\nLine: (\\d+)\n\n"));
        QRegularExpressionMatch match = oneLine.match(text);
        if (!match.hasMatch())
            match = syntax.match(text);
        // No definition line is -1, so a message in neither form fails the comparison instead of
        // passing unseen.
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    // The order of the members matters: they are destroyed from the last to the first, so the
    // engine goes while its application and the sink still exist.
    utRecordingMessageSink sink;
    utScopedMessageSink scope{&sink};
    KorvaneScriptInterface application;
    luaScriptEngine engine;
};

TEST_F(ScriptSectionRunTest, RunRefusesWithoutEngineOrLines)
{
    luaScriptSection empty(3);
    // An engine alone is not enough: without lines the run is refused. Neither this refusal nor
    // the one for a null engine shows a message.
    EXPECT_FALSE(empty.Run(&engine));
    luaScriptSection section(3);
    section.AddLine("function main() return true end");
    EXPECT_FALSE(section.Run(nullptr));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ScriptSectionRunTest, ErrorsNameTheLineOfTheDefinitionFile)
{
    // "SCRIPT" stands on line 7 of the definition, so the section's lines are definition lines 8, 9, ...
    struct Case
    {
        std::vector<const char*> lines;
        int definitionLine;
    };
    const Case cases[] = {
        {{"local a = nil + 1"}, 8},
        {{"function main()", "  local t = {}", "  return t.x.y", "end"}, 10},
        {{"", "-- comment", "x = = 1"}, 10},
        {{"function main()", "  return true", ""}, 11}, // the missing "end" is found at the end of the text
    };
    for (const Case& c : cases) {
        luaScriptSection section(8);
        for (const char* line : c.lines)
            section.AddLine(line);
        sink.messages.clear();
        // Run returns true although the script fails, both for syntax errors and for errors at run
        // time. The failure shows only in the message.
        EXPECT_TRUE(section.Run(&engine));
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(ReportedLine(sink.messages[0].text), c.definitionLine) << sink.messages[0].text.toStdString();
    }
}

TEST_F(ScriptSectionRunTest, MainGetsTheTemporaryFolderAndTheFileIsRemoved)
{
    luaScriptSection section(2);
    section.AddLine("function main(folder)");
    section.AddLine("  MessageBox(folder)");
    // Lua gives the source of a chunk loaded from a file as "@" plus the file name, so string.sub
    // from position 2 leaves the bare path.
    section.AddLine("  local info = debug.getinfo(1, 'S')");
    section.AddLine("  MessageBox(string.sub(info.source, 2))");
    section.AddLine("  return true");
    section.AddLine("end");
    // Helper is a global of the Lua state, which is why it can outlive the file it was loaded
    // from.
    section.AddLine("function Helper(x) return x * 2 end");
    EXPECT_TRUE(section.Run(&engine));
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].text, QDir::tempPath());
    const QString file = sink.messages[1].text;
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("lua"))) << file.toStdString();
    // The script saw this path while it ran, so its absence now shows that Run removes the file
    // before it returns.
    EXPECT_FALSE(QFile::exists(file));

    // The section's functions stay for the output lines run later on the same engine.
    QString status;
    EXPECT_TRUE(engine.RunScriptText(status, "MessageBox(tostring(Helper(21)))", false));
    // Helper(21) gives 21 * 2 = 42. The last message is taken because the two from the first run
    // are still in the sink.
    EXPECT_EQ(sink.messages.back().text, QStringLiteral("42"));
}

TEST_F(ScriptSectionRunTest, UnwritableTemporaryFolderFailsTheRun)
{
    const QByteArray saved = qgetenv("TMPDIR");
    // Kept apart from the value, so that a variable which was not set is unset again afterwards
    // instead of being left empty.
    const bool hadValue = qEnvironmentVariableIsSet("TMPDIR");
    // Made before TMPDIR changes, as the folder is itself created in the temporary folder. The
    // subfolder named below is not created, so no script file can be written there.
    QTemporaryDir parent;
    qputenv("TMPDIR", (parent.path() + QStringLiteral("/does-not-exist")).toUtf8());
    luaScriptSection section(2);
    section.AddLine("function main() MessageBox('ran') return true end");
    // The result is only stored here, so that the environment is restored before anything is
    // checked.
    const bool ran = section.Run(&engine);
    if (hadValue)
        qputenv("TMPDIR", saved);
    else
        qunsetenv("TMPDIR");
    // Failing to write the script file does make Run return false, unlike an error inside the
    // script.
    EXPECT_FALSE(ran);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ScriptSectionRunTest, ScriptErrorsDoNotFailTheRun)
{
    // This engine is left without BindApplication on purpose: Run still reports success for it.
    luaScriptEngine unbound;
    luaScriptSection section(2);
    // The value that main returns has no effect on the result of Run, and false shows no message
    // either.
    section.AddLine("function main() return false end");
    EXPECT_TRUE(section.Run(&unbound));
    EXPECT_TRUE(section.Run(&engine));
    EXPECT_TRUE(sink.messages.empty());
}

// Post-processor variables.

std::vector<luaPPToolpathEntry> Toolpaths()
{
    // Tool 3 comes twice in a row and once more after tool 7, so the tests can tell merged
    // neighbours from a list without repeats.
    return {{3, QStringLiteral("End Mill (6 mm)"), QStringLiteral("Profile 1")},
            {3, QStringLiteral("End Mill (6 mm)"), QStringLiteral("Profile 2")},
            {7, QStringLiteral("V-Bit (90 deg)"), QStringLiteral("V-Carve")},
            {3, QStringLiteral("End Mill (6 mm)"), QStringLiteral("Pocket")}};
}

TEST(PostProcessorVariables, ToolAndToolpathTexts)
{
    // Only neighbours with the same tool are merged: 3, 3, 7, 3 becomes 3, 7, 3. Each entry ends
    // with a carriage return and a newline, the last one included.
    EXPECT_EQ(luaBuildToolsUsedText(Toolpaths()),
              QStringLiteral("3 = End Mill (6 mm)\r\n7 = V-Bit (90 deg)\r\n3 = End Mill (6 mm)\r\n"));
    EXPECT_EQ(luaBuildToolpathsOutputText(Toolpaths()),
              QStringLiteral("Profile 1\r\nProfile 2\r\nV-Carve\r\nPocket\r\n"));
    EXPECT_EQ(luaBuildToolsUsedText({}), QString());
    EXPECT_EQ(luaBuildToolpathsOutputText({}), QString());
}

TEST(PostProcessorVariables, ListIsRefilledFromTheDocument)
{
    utParameterList document;
    document.SetString(QStringLiteral("Notes"), QStringLiteral("job notes"));
    document.SetInt(QStringLiteral("_privateCount"), 4);
    // The document holds a variable of the same name as a built-in one. The value from the call
    // has to win over it.
    document.SetString(QStringLiteral("ppPostProcessor"), QStringLiteral("stale"));

    utParameterList list;
    list.SetInt(QStringLiteral("ppNumFilesOutput"), 9); // from an earlier run
    luaSetPostProcessorVariables(list, &document, QStringLiteral("G-Code (mm)"), Toolpaths(),
                                 QStringLiteral("/jobs/out/sign.v1.nc"));
    // Refilling drops what the list held before, so a file count from an earlier run cannot leak
    // into the next one.
    EXPECT_FALSE(list.ParameterExists(QStringLiteral("ppNumFilesOutput"), UTP_INT));
    EXPECT_EQ(list.GetString(QStringLiteral("Notes"), QString(), false), QStringLiteral("job notes"));
    EXPECT_EQ(list.GetInt(QStringLiteral("_privateCount"), 0, false), 4);
    EXPECT_EQ(list.GetString(QStringLiteral("ppPostProcessor"), QString(), false), QStringLiteral("G-Code (mm)"));
    EXPECT_EQ(list.GetString(QStringLiteral("ppToolsUsed"), QString(), false), luaBuildToolsUsedText(Toolpaths()));
    EXPECT_EQ(list.GetString(QStringLiteral("ppToolpathsOutput"), QString(), false),
              luaBuildToolpathsOutputText(Toolpaths()));
    // Only the last suffix is cut off: "sign.v1.nc" gives "sign.v1". FilePath keeps the whole
    // path.
    EXPECT_EQ(list.GetString(QStringLiteral("FileName"), QString(), false), QStringLiteral("sign.v1"));
    EXPECT_EQ(list.GetString(QStringLiteral("FilePath"), QString(), false), QStringLiteral("/jobs/out/sign.v1.nc"));

    // Without a document nothing is copied, and an empty path leaves FileName and FilePath out
    // altogether.
    luaSetPostProcessorVariables(list, nullptr, QStringLiteral("Other"), {}, QString());
    EXPECT_FALSE(list.ParameterExists(QStringLiteral("Notes"), UTP_STRING));
    EXPECT_FALSE(list.ParameterExists(QStringLiteral("FileName"), UTP_STRING));
    EXPECT_FALSE(list.ParameterExists(QStringLiteral("FilePath"), UTP_STRING));
    // The default "x" does not come back, so ppToolsUsed exists with an empty text even when there
    // are no toolpaths.
    EXPECT_EQ(list.GetString(QStringLiteral("ppToolsUsed"), QStringLiteral("x"), false), QString());
}

// Test bindings over the process-wide list, standing in for the parameter-list module that scripts use.
std::string GetPPString(const char* name)
{
    // A null name becomes an empty text, so the list is not handed a null pointer. The setters
    // below do the same.
    return luaPostProcessorParameters().GetString(name ? name : "", "");
}
void SetPPString(const char* name, const char* value)
{
    luaPostProcessorParameters().SetString(name ? name : "", value ? value : "");
}
void SetPPInt(const char* name, int value)
{
    luaPostProcessorParameters().SetInt(name ? name : "", value);
}
void SetPPBool(const char* name, bool value)
{
    luaPostProcessorParameters().SetBool(name ? name : "", value);
}

class ParameterInterface : public KorvaneScriptInterface
{
public:
    bool RegisterWithLua(lua_State* L) override
    {
        // The base functions, MessageBox among them for the script below, are registered first. If
        // that fails, nothing is added.
        if (!KorvaneScriptInterface::RegisterWithLua(L))
            return false;
        using namespace luabind;
        // The comma operator joins the definitions into one luabind scope. A module without a name
        // puts them among the globals, so scripts call them without a prefix.
        module(L)[(def("GetPPString", &GetPPString), def("SetPPString", &SetPPString), def("SetPPInt", &SetPPInt),
                   def("SetPPBool", &SetPPBool))];
        return true;
    }
};

TEST(PostProcessorVariables, RoundTripThroughScripts)
{
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    // It has to be the process-wide list, because the bindings reach no other. Filling it below
    // also clears what earlier tests may have left.
    utParameterList& list = luaPostProcessorParameters();
    luaSetPostProcessorVariables(list, nullptr, QStringLiteral("Router"), Toolpaths(),
                                 QStringLiteral("/jobs/out/panel.nc"));

    QTemporaryDir folder;
    const QString script = folder.path() + QStringLiteral("/after.lua");
    {
        // The block closes the file, so the whole script is on disk before the engine opens it.
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("function main(folder)\n"
                   "  MessageBox(GetPPString('ppPostProcessor') .. '|' .. GetPPString('FileName'))\n"
                   "  MessageBox(GetPPString('ppToolsUsed'))\n"
                   "  SetPPInt('ppNumFilesOutput', 3)\n"
                   "  SetPPString('ppFirstFileOutput', 'panel_0.nc')\n"
                   "  SetPPString('ppLastFileOutput', 'panel_2.nc')\n"
                   "  return true\n"
                   "end\n");
    }
    // Declared outside the engine's block so that it outlives the engine bound to it.
    ParameterInterface application;
    {
        // The engine is gone before the results are read: what the script sets lives in the list
        // and not in the Lua state.
        luaScriptEngine engine;
        engine.BindApplication(&application);
        QString status;
        EXPECT_TRUE(engine.RunScriptFile(status, script));
    }
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("Router|panel"));
    EXPECT_EQ(sink.messages[1].text, luaBuildToolsUsedText(Toolpaths()));

    const luaPPSplitResult split = luaReadSplitOutputVariables(list);
    EXPECT_EQ(split.numFiles, 3);
    EXPECT_EQ(split.firstFile, QStringLiteral("panel_0.nc"));
    EXPECT_EQ(split.lastFile, QStringLiteral("panel_2.nc"));
    // The script does not set this variable, so the default is read.
    EXPECT_FALSE(split.renamedFirstFile);

    sink.messages.clear();
    luaReportSplitOutput(list);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(
        sink.messages[0].text,
        QStringLiteral("The toolpath was split into 3 separate output files\n\npanel_0.nc\n  to ...\npanel_2.nc"));
    EXPECT_EQ(sink.messages[0].flags, 0x80u);
}

TEST(PostProcessorVariables, SplitMessagesAndDefaults)
{
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    utParameterList list;
    // An empty list reads as one file with a single space for each name. One file that was not
    // renamed is the ordinary case, so the report stays silent.
    EXPECT_EQ(luaReadSplitOutputVariables(list).numFiles, 1);
    EXPECT_EQ(luaReadSplitOutputVariables(list).firstFile, QStringLiteral(" "));
    EXPECT_EQ(luaReadSplitOutputVariables(list).lastFile, QStringLiteral(" "));
    luaReportSplitOutput(list);
    EXPECT_TRUE(sink.messages.empty());

    // The number of files is still missing and reads as 1. The renamed flag alone is enough to
    // bring up the message for a single file.
    list.SetBool(QStringLiteral("ppRenamedFirstFile"), true);
    list.SetString(QStringLiteral("ppFirstFileOutput"), QStringLiteral("job_0.tap"));
    luaReportSplitOutput(list);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("Toolpath was output as a single file called ...\n\njob_0.tap"));

    // A result made by hand has empty names, not the single spaces of the reader, so the message
    // keeps its lines but leaves the names blank.
    luaPPSplitResult twoFiles;
    twoFiles.numFiles = 2;
    EXPECT_EQ(luaSplitOutputMessage(twoFiles),
              QStringLiteral("The toolpath was split into 2 separate output files\n\n\n  to ...\n"));
    luaPPSplitResult one;
    EXPECT_EQ(luaSplitOutputMessage(one), QString());
}
} // namespace
