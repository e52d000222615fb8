// The script module "luaParameterList": named typed values kept with a drawing object (ParameterList, whose
// list the owner makes on the first write) and plain parameter lists (utParameterList).

#include "luabindings/luaParameterList.h"
#include "scripting/luaModuleRegistrar.h"
#include "util/utParameterList.h"

#include <luabind/class.hpp>
#include <luabind/function.hpp>

namespace {
using luabind::object;

// Passes the list through luaCheck, with the member's name, before anything is called on it.
// Exists uses luaCheck directly because its list is const.
utParameterList* Checked(utParameterList* list, const char* member)
{
    return luaCheck(list, member);
}

void SetDouble(utParameterList* l, const std::string& name, double v)
{
    Checked(l, "SetDouble")->SetDouble(luaText(name), v);
}
void SetInt(utParameterList* l, const std::string& name, int v)
{
    Checked(l, "SetInt")->SetInt(luaText(name), v);
}
void SetBool(utParameterList* l, const std::string& name, bool v)
{
    Checked(l, "SetBool")->SetBool(luaText(name), v);
}
void SetString(utParameterList* l, const std::string& name, const std::string& v)
{
    Checked(l, "SetString")->SetString(luaText(name), luaText(v));
}
bool Exists(const utParameterList* l, const std::string& name, int type)
{
    // The script's number is cast straight to utParameterType, so it should be one of the UTP
    // constants registered below.
    return luaCheck(l, "ParameterExists")->ParameterExists(luaText(name), utParameterType(type));
}
// Only GetBool appends a missing entry.
double GetDouble(utParameterList* l, const std::string& name, double def)
{
    return Checked(l, "GetDouble")->GetDouble(luaText(name), def, false);
}
int GetInt(utParameterList* l, const std::string& name, int def)
{
    return Checked(l, "GetInt")->GetInt(luaText(name), def, false);
}
bool GetBool(utParameterList* l, const std::string& name, bool def)
{
    // The last argument asks for a missing entry to be added, so this read can change the list:
    // asking for an unknown name with the default true stores true under that name.
    return Checked(l, "GetBool")->GetBool(luaText(name), def, true);
}
std::string GetString(utParameterList* l, const std::string& name, const object& def)
{
    // The default is converted before the list is searched, so one of an unsuitable type raises an
    // error even when the name exists.
    return luaString(Checked(l, "GetString")->GetString(luaText(name), luaDefaultText(def, "GetString"), false));
}

bool RegisterParameterList(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    // The two classes differ for scripts. ParameterList takes its members from
    // luaAddParameterMembers, whose getters have an extra argument for adding a missing value, and
    // it has DeleteParameter; utParameterList has neither. The UTP numbers are written out in both
    // places and must agree with utParameterType, to which they are cast.
    module(L)[(luaAddParameterMembers<luaParameterList>(class_<luaParameterList>("ParameterList"))
                   .enum_("constants")[(value("UTP_DOUBLE", 0), value("UTP_INT", 1), value("UTP_BOOL", 2),
                                        value("UTP_STRING", 3), value("UTP_UUID", 4))],
               class_<utParameterList, fwObject>("utParameterList")
                   .enum_("constants")[(value("UTP_DOUBLE", 0), value("UTP_INT", 1), value("UTP_BOOL", 2),
                                        value("UTP_STRING", 3), value("UTP_UUID", 4))]
                   .def("SetDouble", &SetDouble)
                   .def("SetInt", &SetInt)
                   .def("SetBool", &SetBool)
                   .def("SetString", &SetString)
                   .def("ParameterExists", &Exists)
                   .def("GetDouble", &GetDouble)
                   .def("GetInt", &GetInt)
                   .def("GetBool", &GetBool)
                   .def("GetString", &GetString))];
    return true;
}
} // namespace

// Used by the GetString of both classes. Nil and an absent value give a null QString, while types
// such as booleans and tables throw an error that starts with the member's name.
QString luaDefaultText(const luabind::object& value, const char* member)
{
    switch (luabind::type(value)) {
    case LUA_TNIL:
    case LUA_TNONE:
        return QString();
    case LUA_TSTRING:
    case LUA_TNUMBER:
        return luaText(luabind::object_cast<std::string>(value));
    default:
        throw luaBindingError(std::string(member) + ": the default must be a text");
    }
}

LUA_MODULE_ENTRY(s_parameterListModule, L"luaParameterList", RegisterParameterList);
