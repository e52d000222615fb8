#pragma once
// What a script engine asks of the program it serves: registering the program's global functions and classes into
// a fresh Lua state, once per state.

struct lua_State;

class luaApplicationInterface
{
public:
    virtual ~luaApplicationInterface();
    // Registers the program into the state; false for a null state or when a registration fails.
    virtual bool RegisterWithLua(lua_State* L) = 0;
};
