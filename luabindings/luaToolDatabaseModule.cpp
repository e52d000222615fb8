// The script module "luaToolDatabase": ToolDatabase, whose SelectTool lets the user pick a tool from the tool
// database dialog and hands the script a Tool around it.

#include "luabindings/luaBindingSupport.h"
#include "luabindings/luaTool.h"
#include "luabindings/luaToolDatabase.h"
#include "machining/mcTool.h"
#include "scripting/luaModuleRegistrar.h"

#include <luabind/class.hpp>
#include <luabind/function.hpp>

namespace {
luaToolDatabaseRunner g_runner = nullptr;

// No data of its own.
struct luaToolDatabase
{
};

// The kinds a script's toolpaths can use, in the order of the dialog's type box.
const std::vector<int> kSelectableTypes = {END_MILL,  RADIUSED_END_MILL,  VBIT,     BALL_NOSE,
                                           ENGRAVING, RADIUSED_ENGRAVING, FORM_TOOL};

luabind::object SelectTool(lua_State* L, luaToolDatabase*)
{
    mcToolDbEditor::Options options;
    options.allowedTypes = kSelectableTypes;
    // No tool to start from or to edit; the dialog's own text for an unsuitable kind.
    luaNoteChange();
    std::unique_ptr<luaTool> tool = luaTool::Wrap(luaRunToolDatabase(options));
    return luaPush(L, tool.release(), luaHold::script);
}

bool RegisterToolDatabase(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    module(L)[(class_<luaToolDatabase>("ToolDatabase").def(constructor<>()).def("SelectTool", &SelectTool))];
    return true;
}
} // namespace

void luaSetToolDatabaseRunner(luaToolDatabaseRunner runner)
{
    g_runner = runner;
}

std::unique_ptr<mcTool> luaRunToolDatabase(const mcToolDbEditor::Options& options)
{
    return g_runner ? g_runner(options) : nullptr;
}

LUA_MODULE_ENTRY(s_toolDatabaseModule, L"luaToolDatabase", RegisterToolDatabase);
