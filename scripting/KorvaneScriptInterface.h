#pragma once
// The program's script interface: opens the binding layer on a state, registers the message-box functions and the
// base classes Object, POSITION and UUID, then every script module through the module registrar.

#include "scripting/luaApplicationInterface.h"

#include <QString>

class fwObject;

// The list position handle that the scripts' list classes pass around (head, next, previous, get at).
struct luaListPosition
{
    const void* node = nullptr;
    const void* list = nullptr;       // the list the node belongs to
    unsigned long long checked = 0;   // the change count at which the node was last known to be in the list
};

class KorvaneScriptInterface : public luaApplicationInterface
{
public:
    KorvaneScriptInterface();
    ~KorvaneScriptInterface() override;

    bool RegisterWithLua(lua_State* L) override;
};

// The global functions "MessageBox" and "DisplayMessageBox": show a present, non-empty text (style 0x80).
void luaMessageBox(const char* text);

// Members of the Lua class "Object".
bool luaObjectIsSerializable(const fwObject* object);
// The run-time class name, or none (nil in Lua) for a missing object or class record.
const char* luaObjectClassName(const fwObject* object);
