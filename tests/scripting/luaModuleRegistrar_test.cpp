/*
 * Checks that module registrars, built as static objects in a scrambled order, end up in one list
 * sorted by a fixed module order, and that registration walks this list until a module fails. The
 * registrars here call instances of RegisterModule, which log their name in g_calls and fail when
 * g_failingModule names them, so a test can choose where the walk stops and read how far it got.
 * The registrars live for the whole process, so the fixture resets both globals before each test.
 * The expected list is complete: another registrar linked into the same program would change it.
 */
#include "scripting/luaModuleRegistrar.h"

#include "scripting/KorvaneScriptInterface.h"
#include "scripting/luaScriptEngine.h"
#include "util/utMessageSink.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Readable values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// the Qt types.
inline void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << '{';
    for (const QString& text : texts)
        *os << '"' << text.toStdString() << "\" ";
    *os << '}';
}
QT_END_NAMESPACE

namespace {
std::vector<std::string> g_calls;
std::string g_failingModule;

// The registrar takes a plain function pointer with no room for extra data, so the name is a
// template argument and each module gets its own function. The call is logged before the result is
// decided, so a failing module still shows up in g_calls.
template <const char* Name> bool RegisterModule(lua_State* L)
{
    if (!L)
        return false;
    g_calls.emplace_back(Name);
    return g_failingModule != Name;
}

constexpr char kCadLayer[] = "luaCadLayer";
constexpr char kCadDoc[] = "luaKorvaneCadDoc";
constexpr char kUnknown[] = "luaSomethingNew";
constexpr char kGeometry[] = "luaGeometry";
constexpr char kSpan[] = "luaSpan";

// Constructed out of the registration order on purpose.
luaModuleRegistrar s_cadLayer(L"luaCadLayer", &RegisterModule<kCadLayer>);
luaModuleRegistrar s_unknown(L"luaSomethingNew", &RegisterModule<kUnknown>);
luaModuleRegistrar s_cadDoc(L"luaKorvaneCadDoc", &RegisterModule<kCadDoc>);
luaModuleRegistrar s_geometry(L"luaGeometry", &RegisterModule<kGeometry>);
luaModuleRegistrar s_span(L"luaSpan", &RegisterModule<kSpan>);

class ModuleRegistrarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_failingModule.clear();
    }
};

TEST_F(ModuleRegistrarTest, ListRunsInTheFixedModuleOrder)
{
    std::vector<std::wstring> names;
    for (const luaModuleRegistrar* entry = luaModuleRegistrar::Head(); entry; entry = entry->m_next)
        names.emplace_back(entry->m_name);
    // The orders are 1, 10, 20 and 28. The unknown name has order 0 but goes last, not first.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"luaKorvaneCadDoc", L"luaSpan", L"luaGeometry", L"luaCadLayer",
                                                L"luaSomethingNew"}));
}

// Names are compared with case, and 0 stands for a name that is not in the table.
TEST_F(ModuleRegistrarTest, OrderOfNames)
{
    const std::pair<const char*, int> cases[] = {
        {"luaKorvaneCadDoc", 1},
        {"luaVectorSelection", 2},
        {"luaSpan", 10},
        {"luaPostProcessor", 14},
        {"luaParameterList", 16},
        {"luaGeometry", 20},
        {"luaCadObject", 26},
        {"luaCadLayer", 28},
        {"luaBevelCarveParameterData", 29},
        {"luacadlayer", 0},
        {"", 0},
    };
    for (const auto& [name, order] : cases)
        EXPECT_EQ(luaModuleRegistrar::OrderOf(QString::fromUtf8(name)), order) << name;
}

TEST_F(ModuleRegistrarTest, RegisterAllStopsAtTheFirstFailure)
{
    luaScriptEngine engine;
    EXPECT_TRUE(luaModuleRegistrar::RegisterAll(engine.GetLuaState()));
    EXPECT_EQ(g_calls, (std::vector<std::string>{kCadDoc, kSpan, kGeometry, kCadLayer, kUnknown}));

    g_calls.clear();
    g_failingModule = kGeometry;
    EXPECT_FALSE(luaModuleRegistrar::RegisterAll(engine.GetLuaState()));
    EXPECT_EQ(g_calls, (std::vector<std::string>{kCadDoc, kSpan, kGeometry}));

    g_calls.clear();
    // A null state fails at the first module, before anything is logged.
    EXPECT_FALSE(luaModuleRegistrar::RegisterAll(nullptr));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(ModuleRegistrarTest, AFailingModuleLeavesTheEngineUnbound)
{
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    g_failingModule = kSpan;
    KorvaneScriptInterface application;
    luaScriptEngine engine;
    EXPECT_FALSE(engine.BindApplication(&application));
    EXPECT_FALSE(engine.IsApplicationBound());
    EXPECT_EQ(g_calls, (std::vector<std::string>{kCadDoc, kSpan}));
    ASSERT_EQ(sink.messages.size(), 1u); // the failed binding is reported
    QString status;
    engine.RunScriptText(status, "x = 1", false);
    EXPECT_EQ(status, QStringLiteral("ERROR: scripting not inititalised"));

    g_calls.clear();
    g_failingModule.clear();
    luaScriptEngine second;
    // The failure belonged to the first engine only; the same application object binds to a fresh
    // one.
    EXPECT_TRUE(second.BindApplication(&application));
    EXPECT_EQ(g_calls.size(), 5u);
}
} // namespace
