#pragma once
// One Lua state for one script run: the standard libraries, the program bound once through its script interface,
// a script file or text run with its global function "main", and the outcome as a status text.

#include <QString>

struct lua_State;
class luaApplicationInterface;

// The status texts of the runs.
inline const char* const kLuaStatusSucceeded = "Script Call Suceeded";
inline const char* const kLuaStatusFailed = "Script Call Failed!";
inline const char* const kLuaStatusEngineNotInitialised = "ERROR: script engine not initialised";
inline const char* const kLuaStatusInvalidPath = "ERROR: invalid script path";
inline const char* const kLuaStatusScriptingNotInitialised = "ERROR: scripting not inititalised";
inline const char* const kLuaStatusInvalidCommand = "ERROR: invalid Lua command";

// The argument that "main" of a clipboard script receives.
inline const char* const kLuaClipboardData = "CLIPBOARD_DATA";

class luaScriptEngine
{
public:
    luaScriptEngine();
    ~luaScriptEngine();
    luaScriptEngine(const luaScriptEngine&) = delete;
    luaScriptEngine& operator=(const luaScriptEngine&) = delete;

    // Binds the program once: false for a null interface, no state, an application already bound, or a failed
    // registration. A failed binding is reported to the user once per engine.
    bool BindApplication(luaApplicationInterface* application);

    // Runs a script file and its "main" (called with the script's folder). `result` receives the status text;
    // the return value is true when it is "Script Call Suceeded".
    bool RunScriptFile(QString& result, const QString& path);

    // Runs a script text (8-bit); calls "main" with "CLIPBOARD_DATA" only when `callMain` is set.
    bool RunScriptText(QString& result, const char* text, bool callMain);

    lua_State* GetLuaState() const { return m_state; }
    bool IsApplicationBound() const { return m_applicationBound; }

    // The folder part of a script path without its final separator ("/jobs/run.lua" gives "/jobs").
    static QString ScriptFolder(const QString& path);

private:
    bool CallMain(const char* argument);

    lua_State* m_state = nullptr;
    bool m_applicationBound = false;
};

// The error function of the binding layer's protected calls: replaces the error value on the stack with the
// value prefixed by the script, the line and the function name of stack level 1. Returns 1.
int luaScriptErrorHandler(lua_State* L);

// Lua's syntax errors are shown as "File: <chunk>\n\nLine: <n>\n\nError Message: <message>" in place of Lua's
// one-line "<chunk>:<n>: <message>". `chunkName` is the name the chunk was loaded under; a message that does not
// have the one-line form is returned unchanged.
QByteArray luaFormatSyntaxError(const char* chunkName, const QByteArray& message);

// Clipboard scripts: plain text beginning exactly with "-- KORVANE LUA SCRIPT".
inline const char* const kLuaClipboardScriptMarker = "-- KORVANE LUA SCRIPT";
bool luaIsClipboardScriptText(const char* text);
// Asks the user whether a clipboard script may run, showing its first lines (the default answer is No).
bool luaConfirmClipboardScript(const char* text);
// Builds an interface and an engine, binds them and runs the text with "main" receiving "CLIPBOARD_DATA".
// Nothing runs when the text is not a clipboard script. Returns the status text.
QString luaRunClipboardScript(const char* text);
