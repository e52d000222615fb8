#pragma once
// The process-wide list of script modules. Each module owns one static entry; the entries are kept in the fixed
// registration order of the modules (by name, whatever the order of static construction), and names outside that
// order come after all known ones, in construction order.

#include <QString>

struct lua_State;

struct luaModuleRegistrar
{
    using RegisterFunction = bool (*)(lua_State* L);

    luaModuleRegistrar(const wchar_t* name, RegisterFunction function);
    luaModuleRegistrar(const luaModuleRegistrar&) = delete;
    luaModuleRegistrar& operator=(const luaModuleRegistrar&) = delete;

    const wchar_t* m_name;
    RegisterFunction m_function;
    luaModuleRegistrar* m_next = nullptr;

    // The first entry of the list, or null before any module registered.
    static luaModuleRegistrar* Head();
    // Calls every entry's function in list order; false at the first that fails (the rest are not called).
    static bool RegisterAll(lua_State* L);
    // The position of a module name in the fixed registration order (1 to 29), 0 for an unknown name.
    static int OrderOf(const QString& name);
};
