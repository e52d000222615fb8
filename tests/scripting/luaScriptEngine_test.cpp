/*
 * Runs Lua scripts through the script engine and compares the exact status and message texts that
 * come out. Most tests use a fixture that binds an engine to TestInterface and records messages in
 * a sink instead of showing them; a script is then run from text or from a file, and the test
 * reads the status and the sink. An engine has to be bound before it runs anything, and it can be
 * bound only once. Several tests take their expected text from a plain Lua state, so the engine's
 * messages are held against Lua's own. The last tests cover the error handler and clipboard
 * scripts.
 */
#include "scripting/luaScriptEngine.h"

#include "platform/fw/fwObject.h"
#include "scripting/KorvaneScriptInterface.h"
#include "util/utMessageSink.h"
#include "util/utParameterList.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/class.hpp>
#include <luabind/function.hpp>
#include <luabind/luabind.hpp>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>

// Readable values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << '{';
    for (const QString& text : texts)
        *os << '"' << text.toStdString() << "\" ";
    *os << '}';
}
QT_END_NAMESPACE

namespace {
// A class that has run-time identity but cannot be archived.
class luaTestDynamicObject : public fwObject
{
    FW_DECLARE_DYNAMIC(luaTestDynamicObject)
};
} // namespace

// The unnamed namespace is closed for this macro and opened again below. The class name is still
// found without qualification from the enclosing scope.
FW_IMPLEMENT_DYNAMIC(luaTestDynamicObject, fwObject)

namespace {
// Status texts are compared letter by letter, so the spelling here has to match what the engine
// writes.
const QString kSucceeded = QStringLiteral("Script Call Suceeded");
const QString kFailed = QStringLiteral("Script Call Failed!");
// This text separates its lines with CR LF, unlike the other messages, which use a bare LF.
const QString kConversionMessage =
    QStringLiteral("SCRIPT ERROR: the return value of a Lua function call could not be converted to the program type "
                   "bool\r\n\r\nHave you forgotten to return true or false from the 'main' function ?");

// Scripts receive plain pointers to these two objects. As globals they outlive the engines that
// the tests create.
utParameterList g_serialObject;
luaTestDynamicObject g_dynamicObject;

// std::runtime_error must not be built from a null pointer, hence the substitute text.
void ThrowFromProgram(const char* text)
{
    throw std::runtime_error(text ? text : "no text");
}

fwObject* GetSerialObject()
{
    return &g_serialObject;
}

fwObject* GetDynamicObject()
{
    return &g_dynamicObject;
}

fwObject* GetNoObject()
{
    return nullptr;
}

// The program's interface plus a few test functions: one that throws a C++ exception, and objects to inspect.
class TestInterface : public KorvaneScriptInterface
{
public:
    // The program's own registration runs first, and nothing is added when it fails. The counter
    // goes up only after a complete registration, so it shows whether a second binding reached
    // this point.
    bool RegisterWithLua(lua_State* L) override
    {
        if (!KorvaneScriptInterface::RegisterWithLua(L))
            return false;
        using namespace luabind;
        // luabind overloads the comma operator to chain the definitions; the inner parentheses
        // keep the commas from being read as separators inside the index brackets.
        module(L)[(def("ThrowFromProgram", &ThrowFromProgram), def("GetSerialObject", &GetSerialObject),
                   def("GetDynamicObject", &GetDynamicObject), def("GetNoObject", &GetNoObject))];
        ++registrations;
        return true;
    }
    int registrations = 0;
};

// Fails by returning false, while ThrowingInterface fails by an exception. Binding must turn both
// into a false result and a message.
class FailingInterface : public luaApplicationInterface
{
public:
    bool RegisterWithLua(lua_State*) override { return false; }
};

class ThrowingInterface : public luaApplicationInterface
{
public:
    bool RegisterWithLua(lua_State*) override { throw std::runtime_error("registration broke"); }
};

// The order of the members matters. They are destroyed in reverse, so the engine goes before the
// application bound to it, and the scope lets go of the sink before the sink itself ends.
class ScriptEngineTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(engine.BindApplication(&application)); }

    // Returns only the status text; the result of RunScriptText itself is dropped.
    QString RunText(const char* text, bool callMain)
    {
        QString status;
        engine.RunScriptText(status, text, callMain);
        return status;
    }

    // The file is closed when the QFile goes out of scope, so the script is complete on disk
    // before a test runs it.
    QString WriteScript(const QString& name, const QByteArray& content)
    {
        const QString path = folder.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QString RunFile(const QString& path)
    {
        QString status;
        engine.RunScriptFile(status, path);
        return status;
    }

    // Holds everything shown since the sink was last cleared, so tests with several runs clear it
    // in between.
    QStringList Texts() const
    {
        QStringList texts;
        for (const auto& message : sink.messages)
            texts << message.text;
        return texts;
    }

    utRecordingMessageSink sink;
    utScopedMessageSink scope{&sink};
    TestInterface application;
    luaScriptEngine engine;
    QTemporaryDir folder;
};

TEST(ScriptEngineStatus, UnboundEnginesAndMissingInputGiveOnlyStatusTexts)
{
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    luaScriptEngine unbound;
    QString status;
    // The missing binding is reported before the path is looked at: the file does not exist
    // either, yet the status does not mention it.
    unbound.RunScriptFile(status, QStringLiteral("/nowhere/run.lua"));
    EXPECT_EQ(status, QStringLiteral("ERROR: script engine not initialised"));
    unbound.RunScriptText(status, "return 1", false);
    EXPECT_EQ(status, QStringLiteral("ERROR: scripting not inititalised"));

    KorvaneScriptInterface application;
    luaScriptEngine bound;
    ASSERT_TRUE(bound.BindApplication(&application));
    bound.RunScriptFile(status, QString());
    EXPECT_EQ(status, QStringLiteral("ERROR: invalid script path"));
    // A null pointer and an empty text give the same status, whether or not main was to be called.
    EXPECT_FALSE(bound.RunScriptText(status, nullptr, true));
    EXPECT_EQ(status, QStringLiteral("ERROR: invalid Lua command"));
    bound.RunScriptText(status, "", false);
    EXPECT_EQ(status, QStringLiteral("ERROR: invalid Lua command"));
    EXPECT_TRUE(sink.messages.empty());
}

TEST(ScriptEngineBinding, BindsOncePerStateAndReportsAFailedBinding)
{
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    TestInterface application;
    luaScriptEngine engine;
    EXPECT_FALSE(engine.IsApplicationBound());
    // A null application is turned down without using up the binding, so the next call still
    // succeeds.
    EXPECT_FALSE(engine.BindApplication(nullptr));
    EXPECT_TRUE(engine.BindApplication(&application));
    EXPECT_TRUE(engine.IsApplicationBound());
    // The second attempt is refused before the application is asked to register, so the count
    // stays at 1. Neither this refusal nor the null application above shows a message.
    EXPECT_FALSE(engine.BindApplication(&application));
    EXPECT_EQ(application.registrations, 1);
    EXPECT_TRUE(sink.messages.empty());

    FailingInterface failing;
    luaScriptEngine second;
    EXPECT_FALSE(second.BindApplication(&failing));
    EXPECT_FALSE(second.IsApplicationBound());
    ThrowingInterface throwing;
    luaScriptEngine third;
    EXPECT_FALSE(third.BindApplication(&throwing));
    // One message for each failed binding, in order, so index 1 belongs to the exception and must
    // carry its text.
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_TRUE(sink.messages[1].text.contains(QStringLiteral("registration broke")));

    QString status;
    second.RunScriptText(status, "MessageBox('never')", false);
    EXPECT_EQ(status, QStringLiteral("ERROR: scripting not inititalised"));
    // The count is unchanged, so the script did not run on the engine whose binding failed.
    EXPECT_EQ(sink.messages.size(), 2u);

    EXPECT_FALSE(KorvaneScriptInterface().RegisterWithLua(nullptr));
}

TEST_F(ScriptEngineTest, TextRunsWithOrWithoutMain)
{
    // Main is defined here but not called, so only the text from the chunk itself appears.
    EXPECT_EQ(RunText("MessageBox('chunk ran') function main(arg) MessageBox(arg) return true end", false), kSucceeded);
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("chunk ran")});
    EXPECT_EQ(sink.messages[0].flags, 0x80u);

    sink.messages.clear();
    // For a script given as text, main receives the fixed argument CLIPBOARD_DATA; for a file it
    // receives the folder of the script.
    EXPECT_EQ(RunText("function main(arg) DisplayMessageBox(arg) return true end", true), kSucceeded);
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("CLIPBOARD_DATA")});

    // Globals of earlier runs on the same engine stay; a fresh engine starts empty.
    sink.messages.clear();
    EXPECT_EQ(RunText("MessageBox(type(main))", false), kSucceeded);
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("function")});
    TestInterface other;
    luaScriptEngine fresh;
    fresh.BindApplication(&other);
    QString status;
    fresh.RunScriptText(status, "MessageBox(type(main))", false);
    // Both engines write to the same sink, so the answer of the fresh one comes after the
    // "function" already recorded.
    EXPECT_EQ(Texts().last(), QStringLiteral("nil"));
}

TEST_F(ScriptEngineTest, MessageBoxShowsNothingForNilOrEmptyText)
{
    EXPECT_EQ(RunText("MessageBox(nil) MessageBox('') DisplayMessageBox(nil)", false), kSucceeded);
    EXPECT_TRUE(sink.messages.empty());
}

struct MainOutcomeCase
{
    const char* script;
    bool succeeds;
    const char* message; // exact text shown, or null for none
};

// Only a real Lua boolean counts as an answer. False fails the run without a message, so a script
// can stop quietly, while no value, nil, 1 or 'true' fails with the conversion message, even
// though Lua itself treats 1 and 'true' as true in a condition.
TEST_F(ScriptEngineTest, OutcomeOfMainDecidesTheStatus)
{
    // The cases keep pointers into this string, so it has to outlive them.
    const std::string conversion = kConversionMessage.toStdString();
    const MainOutcomeCase cases[] = {
        {"function main() return true end", true, nullptr},
        {"function main() return false end", false, nullptr},
        {"function main() end", false, conversion.c_str()},
        {"function main() return 1 end", false, conversion.c_str()},
        {"function main() return 'true' end", false, conversion.c_str()},
        {"function main() return nil end", false, conversion.c_str()},
    };
    for (const MainOutcomeCase& c : cases) {
        SCOPED_TRACE(c.script);
        sink.messages.clear();
        EXPECT_EQ(RunText(c.script, true), c.succeeds ? kSucceeded : kFailed);
        if (c.message)
            EXPECT_EQ(Texts(), QStringList{QString::fromUtf8(c.message)});
        else
            EXPECT_TRUE(sink.messages.empty());
    }
}

// Lua reports "chunk:line: message", and the engine spreads these three parts over separate
// paragraphs. A text chunk is named after its first line, with "..." when more lines follow. Each
// case leaves exactly one message, so main is not tried after a failed load.
TEST_F(ScriptEngineTest, SyntaxErrorsUseTheProgramsOwnForm)
{
    struct Case
    {
        const char* script;
        const char* shown;
    };
    const Case cases[] = {
        {"x = = 1", "File: [string \"x = = 1\"]\n\nLine: 1\n\nError Message: unexpected symbol near '='"},
        {"-- two lines\nlocal a = 'open", "File: [string \"-- two lines...\"]\n\nLine: 2\n\nError Message: "
                                          "unfinished string near '<eof>'"},
        {"function main()\n  return true\n", "File: [string \"function main()...\"]\n\nLine: 3\n\nError Message: "
                                             "'end' expected (to close 'function' at line 1) near '<eof>'"},
        {"x = 1 +", "File: [string \"x = 1 +\"]\n\nLine: 1\n\nError Message: unexpected symbol near '<eof>'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        sink.messages.clear();
        EXPECT_EQ(RunText(c.script, true), kFailed);
        EXPECT_EQ(Texts(), QStringList{QString::fromUtf8(c.shown)});
    }
}

TEST(ScriptEngineSyntaxError, ReformatsExactlyWhatLuaReports)
{
    // Lua's own one-line message for the same chunk, from a plain state, turned into the program's form.
    lua_State* L = luaL_newstate();
    const char* script = "local t = { 1, 2\nprint(t)";
    ASSERT_EQ(luaL_loadstring(L, script), LUA_ERRSYNTAX);
    // The copy is taken before the pop, because Lua may free the string once it has left the
    // stack.
    const QByteArray original = lua_tostring(L, -1);
    lua_pop(L, 1);
    EXPECT_EQ(original, QByteArray("[string \"local t = { 1, 2...\"]:2: '}' expected (to close '{' at line 1) "
                                   "near 'print'"));
    EXPECT_EQ(luaFormatSyntaxError(script, original),
              QByteArray("File: [string \"local t = { 1, 2...\"]\n\nLine: 2\n\nError Message: '}' expected (to close "
                         "'{' at line 1) near 'print'"));
    // Texts without the one-line form stay as they are.
    EXPECT_EQ(luaFormatSyntaxError(script, "cannot open x"), QByteArray("cannot open x"));
    // There is no line number between the colons, only an x, so the text is handed back unchanged.
    EXPECT_EQ(luaFormatSyntaxError("@/a/b.lua", "/a/b.lua:x: y"), QByteArray("/a/b.lua:x: y"));
    // A leading "=" marks a chunk name that Lua shows as it stands, so "named:7: oops" splits into
    // named, 7 and oops.
    EXPECT_EQ(luaFormatSyntaxError("=named", "named:7: oops"),
              QByteArray("File: named\n\nLine: 7\n\nError Message: oops"));
    EXPECT_EQ(lua_gettop(L), 0);
    lua_close(L);
}

// An error in the chunk itself is shown as Lua words it, without the Script and Line header that
// errors in main get.
TEST_F(ScriptEngineTest, RunTimeErrorsOfTheChunkKeepLuasForm)
{
    EXPECT_EQ(RunText("local a = 1\nlocal b = a .. nil\nfunction main() return true end", true), kFailed);
    EXPECT_EQ(Texts(),
              QStringList{QStringLiteral("[string \"local a = 1...\"]:2: attempt to concatenate a nil value")});
    sink.messages.clear();
    EXPECT_EQ(RunText("error({})", false), kFailed);
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("(error object is a table value)")});
}

// The header describes stack level 1, the function that was running when the error arose. For
// arithmetic on nil that is the Lua function, with its name and line. For error() it is the C
// function error, which has no source line, so the header says Unknown and the place comes only
// from the prefix that Lua puts before the message. With level 0, as in error(42, 0), that prefix
// is absent too.
TEST_F(ScriptEngineTest, ErrorsInMainCarryTheirPlace)
{
    struct Case
    {
        const char* script;
        const char* shown;
    };
    const Case cases[] = {
        // A missing "main": the call of a nil value, with no Lua function on the stack.
        {"x = 1", "Script: Compiled Script\nLine: Unknown attempt to call a nil value"},
        // An error inside a global function that "main" called.
        {"function Engrave()\n  local depth = nil\n  return depth + 1\nend\nfunction main()\n  local r = Engrave()\n  "
         "return r\nend",
         "Script: [string \"function Engrave()...\"]\nLine: 3\n(global Engrave)\n [string \"function "
         "Engrave()...\"]:3: attempt to perform arithmetic on local 'depth' (a nil value)"},
        // An error raised by a library function.
        {"function main()\n  error('stopped by the script')\nend",
         "Script: Compiled Script\nLine: Unknown\n(global error)\n [string \"function main()...\"]:2: stopped by the "
         "script"},
        // An error value that is no text.
        {"function main() error({}) end", "Script: Compiled Script\nLine: Unknown\n(global error)\n "},
        {"function main() error(42, 0) end", "Script: Compiled Script\nLine: Unknown\n(global error)\n 42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        sink.messages.clear();
        EXPECT_EQ(RunText(c.script, true), kFailed);
        EXPECT_EQ(Texts(), QStringList{QString::fromUtf8(c.shown)});
    }
}

TEST_F(ScriptEngineTest, ExceptionsOfTheProgramStopTheScriptWithAMessage)
{
    EXPECT_EQ(RunText("function main() ThrowFromProgram('tool table missing') return true end", true), kFailed);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_TRUE(sink.messages[0].text.contains(QStringLiteral("tool table missing")))
        << sink.messages[0].text.toStdString();
    // The bound C++ function is the one at stack level 1, so its name appears but no line does.
    EXPECT_TRUE(sink.messages[0].text.startsWith(QStringLiteral("Script: Compiled Script\nLine: Unknown\n(global "
                                                                "ThrowFromProgram)\n")))
        << sink.messages[0].text.toStdString();

    sink.messages.clear();
    EXPECT_EQ(RunText("ThrowFromProgram('in the chunk')", false), kFailed);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_TRUE(sink.messages[0].text.contains(QStringLiteral("in the chunk")));

    // Calling a bound function with arguments it does not take is an error of the script, not a crash.
    sink.messages.clear();
    // A table does not convert to a C string. Only the function name is checked, since the rest of
    // the wording belongs to the binding library.
    EXPECT_EQ(RunText("function main() ThrowFromProgram({}) return true end", true), kFailed);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_TRUE(sink.messages[0].text.contains(QStringLiteral("ThrowFromProgram")));

    // The engine stays usable.
    EXPECT_EQ(RunText("function main() return true end", true), kSucceeded);
}

// The lengths are far beyond what a fixed buffer would hold, so any cut on the way from Lua to the
// sink would show.
TEST_F(ScriptEngineTest, MessagesOfAnyLengthAreShownWhole)
{
    const std::string script = "function main() error(string.rep('x', 200000), 0) end";
    EXPECT_EQ(RunText(script.c_str(), true), kFailed);
    ASSERT_EQ(sink.messages.size(), 1u);
    const QString prefix = QStringLiteral("Script: Compiled Script\nLine: Unknown\n(global error)\n ");
    EXPECT_EQ(sink.messages[0].text.size(), prefix.size() + 200000);
    EXPECT_TRUE(sink.messages[0].text.startsWith(prefix));
    // The prefix has no x in it, so the count covers just the repeated text.
    EXPECT_EQ(sink.messages[0].text.count(QLatin1Char('x')), 200000);

    sink.messages.clear();
    EXPECT_EQ(RunText("MessageBox(string.rep('ab', 70000) .. 'end')", false), kSucceeded);
    ASSERT_EQ(sink.messages.size(), 1u);
    // 70000 pairs of letters plus the three of "end" make 140003.
    EXPECT_EQ(sink.messages[0].text.size(), 140003);
    EXPECT_TRUE(sink.messages[0].text.endsWith(QStringLiteral("abend")));
}

TEST_F(ScriptEngineTest, TextsCrossAsUtf8)
{
    // The script holds raw UTF-8 bytes. Reading them as Latin-1 would turn the two bytes of one
    // letter into two characters, and the comparison would fail.
    EXPECT_EQ(RunText("MessageBox('Fr\xc3\xa4sen \xe2\x80\x93 \xc3\xbc')", false), kSucceeded);
    EXPECT_EQ(Texts(), QStringList{QString::fromUtf8("Fr\xc3\xa4sen \xe2\x80\x93 \xc3\xbc")});
}

// ClassName is read as a property with a dot, while IsSerializable is a method called with a
// colon. A null object pointer arrives in Lua as nil.
TEST_F(ScriptEngineTest, ObjectClassGivesClassNameAndSerialisability)
{
    EXPECT_EQ(RunText("local o = GetSerialObject()\n"
                      "MessageBox(o.ClassName .. ' ' .. tostring(o:IsSerializable()))\n"
                      "local d = GetDynamicObject()\n"
                      "MessageBox(d.ClassName .. ' ' .. tostring(d:IsSerializable()))\n"
                      "MessageBox(tostring(GetNoObject()))\n"
                      "MessageBox(type(POSITION) .. ' ' .. type(UUID) .. ' ' .. type(Object))",
                      false),
              kSucceeded);
    EXPECT_EQ(Texts(),
              (QStringList{QStringLiteral("utParameterList true"), QStringLiteral("luaTestDynamicObject false"),
                           QStringLiteral("nil"), QStringLiteral("userdata userdata userdata")}));
}

TEST_F(ScriptEngineTest, FileRunsPassTheScriptFolderToMain)
{
    const QString path = WriteScript(QStringLiteral("run.lua"), "function main(folder)\n"
                                                                "  MessageBox(folder)\n"
                                                                "  return true\n"
                                                                "end\n");
    EXPECT_EQ(RunFile(path), kSucceeded);
    EXPECT_EQ(Texts(), QStringList{folder.path()});
    // The folder comes without a final slash, so a script has to add its own before a file name.
    EXPECT_FALSE(Texts()[0].endsWith(QLatin1Char('/')));

    // A first line beginning with "#" is skipped and the lines keep their numbers.
    sink.messages.clear();
    const QString hashed =
        WriteScript(QStringLiteral("hashed.lua"), "#!/usr/bin/env lua\nfunction main()\n  error('here')\nend\n");
    EXPECT_EQ(RunFile(hashed), kFailed);
    const QString shortPath = hashed; // short enough to stay whole in Lua's messages
    // Lua shortens long chunk names in its messages. This guards the expected text, which holds
    // the full path; a longer temporary folder would stop the test here instead of giving a
    // confusing mismatch.
    ASSERT_LT(shortPath.size(), 50);
    EXPECT_EQ(
        Texts(),
        QStringList{
            QStringLiteral("Script: Compiled Script\nLine: Unknown\n(global error)\n %1:3: here").arg(shortPath)});
}

TEST_F(ScriptEngineTest, FileErrorsAreShownAndFailTheRun)
{
    // No "main": the chunk runs, then the missing function is reported.
    const QString noMain = WriteScript(QStringLiteral("nomain.lua"), "MessageBox('chunk')\n");
    // Without main the chunk still runs in full first, so its message comes before the error.
    EXPECT_EQ(RunFile(noMain), kFailed);
    EXPECT_EQ(Texts(), (QStringList{QStringLiteral("chunk"),
                                    QStringLiteral("Script: Compiled Script\nLine: Unknown attempt to call a nil "
                                                   "value")}));

    sink.messages.clear();
    const QString syntax = WriteScript(QStringLiteral("syntax.lua"), "function main()\n  return true\nend end\n");
    EXPECT_EQ(RunFile(syntax), kFailed);
    EXPECT_EQ(
        Texts(),
        QStringList{QStringLiteral("File: %1\n\nLine: 3\n\nError Message: '<eof>' expected near 'end'").arg(syntax)});

    sink.messages.clear();
    const QString missing = folder.path() + QStringLiteral("/missing.lua");
    EXPECT_EQ(RunFile(missing), kFailed);
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("cannot open %1: No such file or directory").arg(missing)});

    sink.messages.clear();
    const QString returnsNumber = WriteScript(QStringLiteral("number.lua"), "function main() return 3 end\n");
    EXPECT_EQ(RunFile(returnsNumber), kFailed);
    EXPECT_EQ(Texts(), QStringList{kConversionMessage});
}

// The temporary folder differs from run to run, so the shortened name cannot be written down in
// the test. It is taken from the message that plain Lua gives for the same file.
TEST_F(ScriptEngineTest, LongPathsAreShortenedAsLuaDoes)
{
    const QString deep = folder.path() + QStringLiteral("/a-rather-long-folder-name/another-long-folder-name");
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString path = deep + QStringLiteral("/syntax-error.lua");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x = = 2\n");
    }
    EXPECT_EQ(RunFile(path), kFailed);
    // Plain Lua's one-line message for the same file names it the way the program's form must.
    const QByteArray name = QFile::encodeName(path);
    lua_State* L = luaL_newstate();
    ASSERT_EQ(luaL_loadfile(L, name.constData()), LUA_ERRSYNTAX);
    const QByteArray original = lua_tostring(L, -1);
    lua_close(L);
    const qsizetype marker = original.indexOf(":1: unexpected symbol near '='");
    ASSERT_GT(marker, 0) << original.constData();
    // All that stands before ":1:" is the name as Lua shortened it.
    const QByteArray shortName = original.left(marker);
    // For a file Lua keeps the end of the name and puts "..." in front. For a text chunk it keeps
    // the beginning and puts the dots at the end, as checked below.
    EXPECT_TRUE(shortName.startsWith("...")) << shortName.constData();
    EXPECT_EQ(Texts(), QStringList{QString::fromUtf8("File: " + shortName +
                                                     "\n\nLine: 1\n\nError Message: unexpected symbol near '='")});

    // A long first line of a script text is cut the same way.
    sink.messages.clear();
    const std::string text = "local value = " + std::string(100, '1') + " +";
    EXPECT_EQ(RunText(text.c_str(), false), kFailed);
    L = luaL_newstate();
    ASSERT_EQ(luaL_loadstring(L, text.c_str()), LUA_ERRSYNTAX);
    const QByteArray plain = lua_tostring(L, -1);
    lua_close(L);
    const qsizetype at = plain.indexOf(":1: ");
    ASSERT_GT(at, 0);
    // The separator ":1: " is four characters long, so at + 4 is where the message starts.
    EXPECT_EQ(Texts(), QStringList{QString::fromUtf8("File: " + plain.left(at) +
                                                     "\n\nLine: 1\n\nError Message: " + plain.mid(at + 4))});
    EXPECT_TRUE(plain.left(at).endsWith("...\"]")) << plain.constData();
}

TEST_F(ScriptEngineTest, PrecompiledChunksAreRefused)
{
    // A chunk dumped by Lua itself, written as a script file and as a script text.
    QByteArray dumped;
    {
        lua_State* L = luaL_newstate();
        ASSERT_EQ(luaL_loadstring(L, "function main() return true end"), 0);
        // Lua hands over the dump in several pieces, so each one is appended. Returning 0 tells it
        // to go on; another value would stop the dump.
        lua_Writer writer = [](lua_State*, const void* p, size_t size, void* data) {
            static_cast<QByteArray*>(data)->append(static_cast<const char*>(p), qsizetype(size));
            return 0;
        };
        ASSERT_EQ(lua_dump(L, writer, &dumped), 0);
        lua_close(L);
    }
    const QString path = WriteScript(QStringLiteral("compiled.lua"), dumped);
    EXPECT_EQ(RunFile(path), kFailed);
    EXPECT_EQ(Texts(),
              QStringList{QStringLiteral("cannot load %1: precompiled Lua chunks are not accepted").arg(path)});

    sink.messages.clear();
    // The script text is passed as a C string, so it is seen only up to the first zero byte of the
    // dump. The signature at its start is enough for the refusal.
    EXPECT_EQ(RunText(dumped.constData(), true), kFailed);
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("precompiled Lua chunks are not accepted")});
}

TEST(ScriptEngineMemory, UserdataIsAlignedForTheBindingLayer)
{
    // The binding layer keeps 16-byte aligned objects inside userdata.
    luaScriptEngine engine;
    lua_State* L = engine.GetLuaState();
    ASSERT_NE(L, nullptr);
    // The sizes include some that are not multiples of 16, such as 1, 24 and 100, so the alignment
    // cannot come from the size itself.
    for (size_t size : {size_t(1), size_t(8), size_t(24), size_t(100), size_t(4096)}) {
        void* block = lua_newuserdata(L, size);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
        lua_pop(L, 1);
    }
    // Growing and shrinking tables and strings keeps the contents.
    ASSERT_EQ(luaL_dostring(L, "local t = {} for i = 1, 20000 do t[i] = tostring(i) end "
                               "for i = 20000, 2, -1 do t[i] = nil end collectgarbage() return t[1] .. #t"),
              0);
    EXPECT_STREQ(lua_tostring(L, -1), "11");
    lua_pop(L, 1);
}

// A script in the root folder and a bare file name both give an empty folder, so the two cannot be
// told apart from the result.
TEST(ScriptEngineFolder, FolderOfAPathHasNoFinalSeparator)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/jobs/gadgets/Tool/run.lua", "/jobs/gadgets/Tool"},
        {"/run.lua", ""},
        {"run.lua", ""},
        {"relative/dir/run.lua", "relative/dir"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(luaScriptEngine::ScriptFolder(QString::fromUtf8(path)), QString::fromUtf8(expected)) << path;
}

TEST(ScriptEngineErrorHandler, BuildsTheLocationFromStackLevelOne)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // A Lua function that calls the handler directly: level 1 is that function.
    lua_pushcfunction(L, &luaScriptErrorHandler);
    lua_setglobal(L, "handler");
    // Both results go through a local before they are returned. A direct "return handler(...)"
    // would be a tail call, which drops the frame of Mill, and level 1 would no longer describe
    // it.
    const char* chunk =
        "function Mill()\n  local m = handler('a message')\n  return m\nend\nlocal r = Mill()\nreturn r";
    ASSERT_EQ(luaL_loadbuffer(L, chunk, std::strlen(chunk), "=shop"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "Script: shop\nLine: 2\n(global Mill)\n a message");
    lua_pop(L, 1);
    // Called from C with nothing above it: no record, no name.
    lua_pushcfunction(L, &luaScriptErrorHandler);
    lua_pushnumber(L, 7);
    // The handler is the function being called here, so no Lua code lies beneath it. Without a
    // function name the message follows "Unknown" after a space instead of on a new line, and the
    // number 7 is turned into text.
    ASSERT_EQ(lua_pcall(L, 1, 1, 0), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "Script: Compiled Script\nLine: Unknown 7");
    lua_pop(L, 1);
    EXPECT_EQ(lua_gettop(L), 0);
    lua_close(L);
}

// The marker has to be the very start of the text, with the same case and no space before it. What
// follows does not matter: the marker alone is accepted, even without a line break.
TEST(ClipboardScripts, MarkerIsComparedExactly)
{
    const std::pair<const char*, bool> cases[] = {
        {"-- KORVANE LUA SCRIPT\nfunction main() return true end", true},
        {"-- KORVANE LUA SCRIPT", true},
        {"-- korvane lua script\nfunction main() return true end", false},
        {"-- KORVANE LUA", false},
        {" -- KORVANE LUA SCRIPT", false},
        {"", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(luaIsClipboardScriptText(text), expected) << text;
    EXPECT_FALSE(luaIsClipboardScriptText(nullptr));
}

TEST(ClipboardScripts, RunGivesMainTheClipboardArgument)
{
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    EXPECT_EQ(luaRunClipboardScript("-- KORVANE LUA SCRIPT\nfunction main(a) MessageBox(a) return true end"),
              QStringLiteral("Script Call Suceeded"));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("CLIPBOARD_DATA"));
    // Text without the marker never runs.
    EXPECT_EQ(luaRunClipboardScript("MessageBox('no') function main() return true end"),
              QStringLiteral("ERROR: invalid Lua command"));
    // The count is still 1, so the chunk did not run either, not just main.
    EXPECT_EQ(sink.messages.size(), 1u);
}

TEST(ClipboardScripts, ConfirmationDefaultsToNo)
{
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    // The sink gives these answers in turn: yes to the first question and no to the second.
    sink.answers = {IDYES, IDNO};
    const char* script = "-- KORVANE LUA SCRIPT\n-- from <somewhere>\nfunction main() return true end";
    EXPECT_TRUE(luaConfirmClipboardScript(script));
    EXPECT_FALSE(luaConfirmClipboardScript(script));
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].flags & MB_TYPEMASK, unsigned(MB_YESNO));
    EXPECT_EQ(sink.messages[0].flags & MB_DEFMASK, unsigned(MB_DEFBUTTON2));
    // The question quotes the script with its angle brackets escaped, so text from the clipboard
    // is not taken for markup when it is shown.
    EXPECT_TRUE(sink.messages[0].text.contains(QStringLiteral("-- from &lt;somewhere&gt;")));
    EXPECT_FALSE(luaConfirmClipboardScript("not a script"));
    // Text without the marker is turned down without asking, so no third question was recorded.
    EXPECT_EQ(sink.messages.size(), 2u);
}
} // namespace
