// The script module "luaPostProcessor": what the Lua code of a post-processor definition reaches of the
// post-processor writing a machine file. PostProcessor finds its master variables by template name and writes
// text straight into the output file; the variables appear as ppVariable, ppMasterVariable,
// ppMasterStringVariable and ppMasterNumericVariable.
//
// A script's variable is the template name it was found by: every member finds the variable again when called,
// so a script that keeps one after its post-processor is gone gets a Lua error instead of freed memory.
// Concatenations build their result in a Lua string of whatever length they need, so no output line built from
// a long variable text is lost.

#include "luabindings/luaBindingSupport.h"
#include "machining/mcConfigPostProcessor.h"
#include "machining/mcPP_MasterVariable.h"
#include "scripting/luaModuleRegistrar.h"
#include "util/utMessageBox.h"

#include <luabind/class.hpp>
#include <luabind/function.hpp>

#include <string>

namespace {
using luabind::object;

// No data of its own.
struct luaPostProcessor
{
};

struct luaPPVariable
{
    std::string name; // the template name the variable was found by
};
struct luaPPMasterVariable : luaPPVariable
{
};
struct luaPPMasterStringVariable : luaPPMasterVariable
{
};
struct luaPPMasterNumericVariable : luaPPMasterVariable
{
};

const char* const kVariableClasses[] = {"ppVariable", "ppMasterVariable", "ppMasterStringVariable",
                                        "ppMasterNumericVariable"};

mcPP_MasterVariable* Find(const luaPPVariable& v)
{
    mcPP_MasterVariable* found = FindPPMasterVariable(v.name.c_str());
    if (!found)
        throw luaBindingError("the post-processor variable " + v.name + " no longer exists");
    return found;
}
mcPP_MasterNumericVariable* FindNumeric(const luaPPVariable& v)
{
    mcPP_MasterVariable* found = Find(v);
    if (!found->IsNumeric())
        throw luaBindingError("the post-processor variable " + v.name + " is not numeric");
    return static_cast<mcPP_MasterNumericVariable*>(found);
}

// ---- PostProcessor --------------------------------------------------------------------------------------------

bool Exists(const luaPostProcessor&)
{
    return mcPP_GetCurrentPostProcessor() != nullptr;
}

// The master variable of that name when it has the kind asked for; otherwise the message and nil.
object GetVariable(lua_State* L, const std::string& name, bool numeric)
{
    mcPP_MasterVariable* found = FindPPMasterVariable(name.c_str());
    const QString shownName = luaText(name);
    if (!found) {
        utMessageBox(QStringLiteral("Unknown variable requested from script:\n%1").arg(shownName), MB_OK);
        return object();
    }
    if (found->IsNumeric() != numeric) {
        utMessageBox(
            numeric
                ? QStringLiteral("Master string variable requested as numeric variable from script:\n%1").arg(shownName)
                : QStringLiteral("Master numeric variable requested as string variable from script:\n%1")
                      .arg(shownName),
            MB_OK);
        return object();
    }
    if (numeric)
        return object(L, luaPPMasterNumericVariable{{{name}}});
    return object(L, luaPPMasterStringVariable{{{name}}});
}
object GetStringVariable(lua_State* L, const luaPostProcessor&, const std::string& name)
{
    return GetVariable(L, name, false);
}
object GetNumericVariable(lua_State* L, const luaPostProcessor&, const std::string& name)
{
    return GetVariable(L, name, true);
}

// The characters written; 0 without a text, a post-processor or an open output file, or when writing fails.
int OutputLine(const luaPostProcessor&, const object& text, bool addLineEnd)
{
    if (luabind::type(text) != LUA_TSTRING)
        return 0;
    mcConfigPostProcessor* pp = mcPP_GetCurrentPostProcessor();
    if (!pp)
        return 0;
    const std::string line = luabind::object_cast<std::string>(text);
    return pp->OutputLine(line.c_str(), addLineEnd);
}

// ---- variables ------------------------------------------------------------------------------------------------

std::string GetString(const luaPPVariable& v)
{
    const char* text = Find(v)->GetString(nullptr, 0);
    return text ? text : "";
}
int GetNumLines(const luaPPVariable& v)
{
    return Find(v)->GetNumLines();
}
double GetValue(const luaPPMasterNumericVariable& v)
{
    return FindNumeric(v)->GetValue();
}
double PeekValue(const luaPPMasterNumericVariable& v)
{
    return FindNumeric(v)->PeekValue();
}
std::string PeekStringValue(const luaPPMasterNumericVariable& v)
{
    const char* text = FindNumeric(v)->PeekStringValue();
    return text ? text : "";
}

// The variable at `index`, or null for another kind of value.
const luaPPVariable* VariableAt(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA)
        return nullptr;
    try {
        return luabind::object_cast<const luaPPVariable*>(object(luabind::from_stack(L, index)));
    } catch (const luabind::cast_failed&) {
        return nullptr;
    }
}

// The text of an operand: a variable's text, a text or number as Lua writes it, nil as the empty text.
std::string OperandText(lua_State* L, int index)
{
    if (const luaPPVariable* v = VariableAt(L, index))
        return GetString(*v);
    if (lua_isnoneornil(L, index))
        return std::string();
    if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return std::string(text, length);
    }
    throw luaBindingError(std::string("attempt to concatenate a ") + luaL_typename(L, index) +
                          " value with a post-processor variable");
}

// variable .. text and text .. variable, in operand order.
int Concat(lua_State* L)
{
    const std::string result = OperandText(L, 1) + OperandText(L, 2);
    lua_pushlstring(L, result.data(), result.size());
    return 1;
}
int ToString(lua_State* L)
{
    const luaPPVariable* v = VariableAt(L, 1);
    if (!v)
        throw luaBindingError("__tostring: not a post-processor variable");
    const std::string text = GetString(*v);
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

bool RegisterPostProcessor(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    module(L)[(class_<luaPostProcessor>("PostProcessor")
                   .def(constructor<>())
                   .property("Exists", &Exists)
                   .def("GetStringVariable", &GetStringVariable)
                   .def("GetNumericVariable", &GetNumericVariable)
                   .def("OutputLine", &OutputLine),
               class_<luaPPVariable>("ppVariable").def("GetString", &GetString).def("GetNumLines", &GetNumLines),
               class_<luaPPMasterVariable, luaPPVariable>("ppMasterVariable"),
               class_<luaPPMasterStringVariable, luaPPMasterVariable>("ppMasterStringVariable"),
               class_<luaPPMasterNumericVariable, luaPPMasterVariable>("ppMasterNumericVariable")
                   .def("GetValue", &GetValue)
                   .property("Value", &GetValue)
                   .def("PeekValue", &PeekValue)
                   .def("PeekStringValue", &PeekStringValue))];
    for (const char* name : kVariableClasses)
        luaAddRawMethod(L, name, "__tostring", &luaRaw<&ToString>);
    luaAddRawMethod(L, "ppMasterStringVariable", "__concat", &luaRaw<&Concat>);
    luaAddRawMethod(L, "ppMasterNumericVariable", "__concat", &luaRaw<&Concat>);
    return true;
}
} // namespace

LUA_MODULE_ENTRY(s_postProcessorModule, L"luaPostProcessor", RegisterPostProcessor);
