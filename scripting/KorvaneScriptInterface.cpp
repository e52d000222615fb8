/*
 * Makes the program visible to a Lua state. RegisterWithLua opens the binding layer, adds the
 * message-box functions and base classes, then hands the state to the module registrar and returns
 * its result. The free functions are the bodies behind those Lua names and accept null pointers.
 */
#include "scripting/KorvaneScriptInterface.h"

#include "platform/fw/fwGuid.h"
#include "platform/fw/fwObject.h"
#include "platform/fw/fwText.h"
#include "scripting/luaModuleRegistrar.h"
#include "util/utMessageBox.h"

#include <lua.hpp>
#include <luabind/class.hpp>
#include <luabind/function.hpp>
#include <luabind/luabind.hpp>

#include <cstring>

KorvaneScriptInterface::KorvaneScriptInterface() = default;

KorvaneScriptInterface::~KorvaneScriptInterface() = default;

void luaMessageBox(const char* text)
{
    if (!text || !*text)
        return;
    utMessageBox(fwDecodeNarrowText(text, qsizetype(std::strlen(text))), MB_USERICON);
}

bool luaObjectIsSerializable(const fwObject* object)
{
    if (!object)
        return false;
    const fwRuntimeClass* cls = object->GetRuntimeClass();
    return cls && cls->m_schema != fwNoSchema;
}

const char* luaObjectClassName(const fwObject* object)
{
    if (!object)
        return nullptr;
    const fwRuntimeClass* cls = object->GetRuntimeClass();
    return cls ? cls->m_name : nullptr;
}

bool KorvaneScriptInterface::RegisterWithLua(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    open(L);
    // Both names lead to the same function. The inner parentheses keep the comma as luabind's
    // operator that joins registrations.
    module(L)[(def("MessageBox", &luaMessageBox), def("DisplayMessageBox", &luaMessageBox))];
    module(L)[(class_<fwObject>("Object")
                   .def("IsSerializable", &luaObjectIsSerializable)
                   .property("ClassName", &luaObjectClassName),
               class_<luaListPosition>("POSITION"), class_<UUID>("UUID"))];
    // Comes last, because module classes can derive from the bases registered above.
    return luaModuleRegistrar::RegisterAll(L);
}
