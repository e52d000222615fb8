#pragma once
// The parameter members that drawing objects share with the Lua class ParameterList: the owner's list is
// made on the first write, or on a read that asks to add a missing value.

#include "luabindings/luaBindingSupport.h"
#include "util/utParameterList.h"

#include <luabind/class.hpp>

// Where an owner keeps its list (null: the object has no place for one).
struct luaParameterList
{
    utParameterList** address = nullptr;
};

// A text argument that may be nil (an empty text) as QString; a Lua error for other types.
QString luaDefaultText(const luabind::object& value, const char* member);

namespace luaParameterMembers {
inline utParameterList** Address(luaParameterList* owner)
{
    return luaCheck(owner, "ParameterList")->address;
}
template <class T> utParameterList** Address(T* owner)
{
    return luaCheck(owner, "ParameterList")->GetParameterListAddress();
}
// False when the owner has no place for a list; makes the list when asked.
inline bool EnsureList(utParameterList** address, bool create)
{
    if (!address)
        return false;
    if (*address)
        return true;
    if (!create)
        return false;
    *address = new utParameterList;
    return true;
}

template <class T> void SetDouble(T* o, const std::string& name, double v)
{
    if (utParameterList** a = Address(o); EnsureList(a, true))
        (*a)->SetDouble(luaText(name), v);
}
template <class T> void SetInt(T* o, const std::string& name, int v)
{
    if (utParameterList** a = Address(o); EnsureList(a, true))
        (*a)->SetInt(luaText(name), v);
}
template <class T> void SetBool(T* o, const std::string& name, bool v)
{
    if (utParameterList** a = Address(o); EnsureList(a, true))
        (*a)->SetBool(luaText(name), v);
}
template <class T> void SetString(T* o, const std::string& name, const std::string& v)
{
    if (utParameterList** a = Address(o); EnsureList(a, true))
        (*a)->SetString(luaText(name), luaText(v));
}
template <class T> bool Exists(T* o, const std::string& name, int type)
{
    utParameterList** a = Address(o);
    return !name.empty() && EnsureList(a, false) && (*a)->ParameterExists(luaText(name), utParameterType(type));
}
template <class T> bool Delete(T* o, const std::string& name, int type)
{
    utParameterList** a = Address(o);
    return !name.empty() && EnsureList(a, false) && (*a)->DeleteParameter(luaText(name), utParameterType(type));
}
template <class T> double GetDouble(T* o, const std::string& name, double def, bool add)
{
    utParameterList** a = Address(o);
    return EnsureList(a, add) ? (*a)->GetDouble(luaText(name), def, add) : def;
}
template <class T> int GetInt(T* o, const std::string& name, int def, bool add)
{
    utParameterList** a = Address(o);
    return EnsureList(a, add) ? (*a)->GetInt(luaText(name), def, add) : def;
}
template <class T> bool GetBool(T* o, const std::string& name, bool def, bool add)
{
    utParameterList** a = Address(o);
    return EnsureList(a, add) ? (*a)->GetBool(luaText(name), def, add) : def;
}
template <class T> std::string GetString(T* o, const std::string& name, const luabind::object& def, bool add)
{
    const QString fallback = luaDefaultText(def, "GetString");
    utParameterList** a = Address(o);
    return luaString(EnsureList(a, add) ? (*a)->GetString(luaText(name), fallback, add) : fallback);
}
} // namespace luaParameterMembers

// Adds the members of ParameterList to a registered class whose C++ class T has GetParameterListAddress (or
// is luaParameterList itself).
template <class T, class Class> Class& luaAddParameterMembers(Class&& cls)
{
    using namespace luaParameterMembers;
    cls.def("SetDouble", &SetDouble<T>)
        .def("SetInt", &SetInt<T>)
        .def("SetBool", &SetBool<T>)
        .def("SetString", &SetString<T>)
        .def("ParameterExists", &Exists<T>)
        .def("DeleteParameter", &Delete<T>)
        .def("GetDouble", &GetDouble<T>)
        .def("GetInt", &GetInt<T>)
        .def("GetBool", &GetBool<T>)
        .def("GetString", &GetString<T>);
    return cls;
}
