#include "scripting/luaScriptEngine.h"

#include "platform/fw/fwText.h"
#include "scripting/KorvaneScriptInterface.h"
#include "scripting/luaApplicationInterface.h"
#include "util/utMessageBox.h"

#include <lua.hpp>
#include <luabind/error.hpp>
#include <luabind/function.hpp>
#include <luabind/luabind.hpp>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>

namespace {
constexpr unsigned kScriptMessageStyle = MB_USERICON;

// Lua 5.1 places a full userdata 40 bytes into its memory block, so with 16-byte aligned blocks every userdata is
// only 8-byte aligned, while the binding layer keeps objects that need 16 bytes there. Every block is therefore
// handed out at 8 past a multiple of 16, which aligns the userdata and keeps the 8 bytes all other objects need.
constexpr uintptr_t kUserdataHeader = 40;
constexpr uintptr_t kBlockOffset = (16 - kUserdataHeader % 16) % 16;
constexpr size_t kBlockExtra = 32; // room for the shift and the original pointer

void* BlockStart(void* block)
{
    return static_cast<char*>(block) - sizeof(void*);
}

void FreeBlock(void* block)
{
    if (block) {
        void* original;
        std::memcpy(&original, BlockStart(block), sizeof original);
        std::free(original);
    }
}

void* NewBlock(size_t size)
{
    if (size > SIZE_MAX - kBlockExtra)
        return nullptr;
    void* original = std::malloc(size + kBlockExtra);
    if (!original)
        return nullptr;
    const uintptr_t base = reinterpret_cast<uintptr_t>(original) + sizeof(void*);
    const uintptr_t aligned = ((base + 15) & ~uintptr_t(15)) + kBlockOffset;
    void* block = reinterpret_cast<void*>(aligned);
    std::memcpy(BlockStart(block), &original, sizeof original);
    return block;
}

void* AllocateForLua(void*, void* block, size_t oldSize, size_t newSize)
{
    if (newSize == 0) {
        FreeBlock(block);
        return nullptr;
    }
    void* fresh = NewBlock(newSize);
    if (!fresh)
        return newSize <= oldSize ? block : nullptr; // Lua relies on shrinking never failing
    if (block) {
        std::memcpy(fresh, block, oldSize < newSize ? oldSize : newSize);
        FreeBlock(block);
    }
    return fresh;
}

int PanicHandler(lua_State* L)
{
    const char* text = lua_tostring(L, -1);
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", text ? text : "?");
    return 0;
}

// Shows a text that came out of Lua (8-bit) to the user.
void ShowScriptMessage(const QByteArray& text)
{
    utMessageBox(fwDecodeNarrowText(text), kScriptMessageStyle);
}

// The value on the top of the stack as text (strings and numbers), or the name of its type in angle brackets, and
// pops it.
QByteArray PopErrorValue(lua_State* L)
{
    QByteArray text;
    if (lua_gettop(L) > 0) {
        size_t length = 0;
        const char* value = lua_isstring(L, -1) ? lua_tolstring(L, -1, &length) : nullptr;
        if (value)
            text = QByteArray(value, qsizetype(length));
        else
            text = QByteArray("(error object is a ") + luaL_typename(L, -1) + " value)";
        lua_pop(L, 1);
    }
    return text;
}

// The short form of a chunk name that Lua's lexer and parser put into their messages (at most 80 bytes): the name
// after "=", the file name after "@" (its last part behind "..." when long), else [string "first line..."].
QByteArray ShortChunkName(const char* chunkName)
{
    constexpr size_t kMaxSource = 80;
    if (*chunkName == '=')
        return QByteArray(chunkName + 1).left(qsizetype(kMaxSource - 1));
    if (*chunkName == '@') {
        const QByteArray name(chunkName + 1);
        const qsizetype room = qsizetype(kMaxSource - sizeof(" '...' "));
        return name.size() > room ? "..." + name.right(room) : name;
    }
    const QByteArray text(chunkName);
    const qsizetype room = qsizetype(kMaxSource - sizeof(" [string \"...\"] "));
    qsizetype length = 0;
    while (length < text.size() && text[length] != '\n' && text[length] != '\r')
        ++length;
    if (length > room)
        length = room;
    if (length < text.size())
        return "[string \"" + text.left(length) + "...\"]";
    return "[string \"" + text + "\"]";
}

// Reading a script file for lua_load: the first line is dropped when it begins with "#" (keeping the line count),
// and precompiled chunks are refused.
struct FileReader
{
    std::FILE* file = nullptr;
    bool extraLine = false;
    char buffer[LUAL_BUFFERSIZE];
};

const char* ReadFileChunk(lua_State*, void* data, size_t* size)
{
    auto* reader = static_cast<FileReader*>(data);
    if (reader->extraLine) {
        reader->extraLine = false;
        *size = 1;
        return "\n";
    }
    if (std::feof(reader->file))
        return nullptr;
    *size = std::fread(reader->buffer, 1, sizeof reader->buffer, reader->file);
    return *size > 0 ? reader->buffer : nullptr;
}

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Loads a script file like luaL_loadfile; leaves the chunk or the error message on the stack.
int LoadScriptFile(lua_State* L, const QByteArray& fileName, const QByteArray& chunkName)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.constData(), "rb"));
    if (!file) {
        const int error = errno;
        lua_pushfstring(L, "cannot open %s: %s", fileName.constData(), std::strerror(error));
        return LUA_ERRFILE;
    }
    FileReader reader;
    reader.file = file.get();
    int c = std::getc(reader.file);
    if (c == '#') {
        // A first line such as "#!/usr/bin/lua" is skipped; an empty line keeps the numbering.
        reader.extraLine = true;
        while ((c = std::getc(reader.file)) != EOF && c != '\n') {
        }
        if (c == '\n')
            c = std::getc(reader.file);
    }
    if (c == LUA_SIGNATURE[0]) {
        // Precompiled chunks are not checked by Lua's loader: a damaged one can break the interpreter.
        lua_pushfstring(L, "cannot load %s: precompiled Lua chunks are not accepted", fileName.constData());
        return LUA_ERRFILE;
    }
    if (c != EOF)
        std::ungetc(c, reader.file);
    const int status = lua_load(L, ReadFileChunk, &reader, chunkName.constData());
    if (std::ferror(reader.file)) {
        const int error = errno;
        lua_pop(L, 1);
        lua_pushfstring(L, "cannot read %s: %s", fileName.constData(), std::strerror(error));
        return LUA_ERRFILE;
    }
    return status;
}

// Loads a script text like luaL_loadstring (the chunk is named after the text), refusing precompiled chunks.
int LoadScriptText(lua_State* L, const char* text)
{
    if (text[0] == LUA_SIGNATURE[0]) {
        lua_pushliteral(L, "precompiled Lua chunks are not accepted");
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, text, std::strlen(text), text);
}

// The message of a failed load, the syntax errors in the program's own form.
QByteArray LoadErrorMessage(lua_State* L, int status, const char* chunkName)
{
    QByteArray message = PopErrorValue(L);
    if (status == LUA_ERRSYNTAX)
        message = luaFormatSyntaxError(chunkName, message);
    return message;
}

// The readable name of the program-side type a script's result was meant to become.
QByteArray TypeName(const luabind::type_id& type)
{
    if (type == typeid(bool))
        return "bool";
    if (type == typeid(int))
        return "int";
    if (type == typeid(double))
        return "double";
    if (type == typeid(float))
        return "float";
    if (type == typeid(const char*) || type == typeid(std::string))
        return "string";
    return QByteArray::fromStdString(type.name());
}
} // namespace

luaScriptEngine::luaScriptEngine()
{
    m_state = lua_newstate(&AllocateForLua, nullptr);
    if (m_state) {
        lua_atpanic(m_state, &PanicHandler);
        lua_gc(m_state, LUA_GCSTOP, 0);
        luaL_openlibs(m_state);
        lua_gc(m_state, LUA_GCRESTART, 0);
    }
}

luaScriptEngine::~luaScriptEngine()
{
    if (m_state)
        lua_close(m_state);
    m_state = nullptr;
}

bool luaScriptEngine::BindApplication(luaApplicationInterface* application)
{
    if (!application || !m_state || m_applicationBound)
        return false;
    bool registered = false;
    try {
        registered = application->RegisterWithLua(m_state);
    } catch (const std::exception& e) {
        utMessageBox(QStringLiteral("The program could not be made available to scripts:\n%1")
                         .arg(QString::fromLocal8Bit(e.what())),
                     kScriptMessageStyle);
        return false;
    }
    if (!registered) {
        // Callers do not look at the result; without this the script would silently not run.
        utMessageBox(QStringLiteral("The program could not be made available to scripts; the script will not run."),
                     kScriptMessageStyle);
        return false;
    }
    m_applicationBound = true;
    return true;
}

QString luaScriptEngine::ScriptFolder(const QString& path)
{
    const QString normal = QDir::fromNativeSeparators(path);
    const qsizetype slash = normal.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    return path.left(slash);
}

bool luaScriptEngine::CallMain(const char* argument)
{
    lua_State* L = m_state;
    const int top = lua_gettop(L);
    bool outcome = false;
    try {
        outcome = luabind::call_function<bool>(L, "main", argument);
    } catch (const luabind::cast_failed& e) {
        const QByteArray type = TypeName(e.info());
        QByteArray message = "SCRIPT ERROR: the return value of a Lua function call could not be converted "
                             "to the program type " +
                             type;
        if (type == "bool")
            message += "\r\n\r\nHave you forgotten to return true or false from the 'main' function ?";
        ShowScriptMessage(message);
        outcome = false;
    } catch (const luabind::error& e) {
        ShowScriptMessage(PopErrorValue(e.state()));
        outcome = false;
    } catch (const std::exception& e) {
        ShowScriptMessage(QByteArray("SCRIPT ERROR: ") + e.what());
        outcome = false;
    }
    lua_settop(L, top);
    return outcome;
}

bool luaScriptEngine::RunScriptFile(QString& result, const QString& path)
{
    if (!m_state || !m_applicationBound) {
        result = QString::fromLatin1(kLuaStatusEngineNotInitialised);
        return false;
    }
    if (path.isEmpty()) {
        result = QString::fromLatin1(kLuaStatusInvalidPath);
        return false;
    }
    luabind::set_pcall_callback(&luaScriptErrorHandler);

    lua_State* L = m_state;
    const int top = lua_gettop(L);
    const QByteArray fileName = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(ScriptFolder(path));
    const QByteArray chunkName = '@' + fileName;

    int status = LoadScriptFile(L, fileName, chunkName);
    if (status == 0)
        status = lua_pcall(L, 0, LUA_MULTRET, 0);
    if (status != 0) {
        ShowScriptMessage(LoadErrorMessage(L, status, chunkName.constData()));
        lua_settop(L, top);
        result = QString::fromLatin1(kLuaStatusFailed);
        return false;
    }
    lua_settop(L, top);

    const bool outcome = CallMain(folder.constData());
    result = QString::fromLatin1(outcome ? kLuaStatusSucceeded : kLuaStatusFailed);
    return outcome;
}

bool luaScriptEngine::RunScriptText(QString& result, const char* text, bool callMain)
{
    if (!m_state || !m_applicationBound) {
        result = QString::fromLatin1(kLuaStatusScriptingNotInitialised);
        return false;
    }
    if (!text || !*text) {
        result = QString::fromLatin1(kLuaStatusInvalidCommand);
        return false;
    }
    // The error function is a process-wide setting of the binding layer; set here too, so that the messages of a
    // text run do not depend on whether a file ran before.
    luabind::set_pcall_callback(&luaScriptErrorHandler);

    lua_State* L = m_state;
    const int top = lua_gettop(L);
    int status = LoadScriptText(L, text);
    if (status == 0)
        status = lua_pcall(L, 0, LUA_MULTRET, 0);
    if (status != 0) {
        ShowScriptMessage(LoadErrorMessage(L, status, text));
        lua_settop(L, top);
        result = QString::fromLatin1(kLuaStatusFailed);
        return false;
    }
    lua_settop(L, top);
    if (!callMain) {
        result = QString::fromLatin1(kLuaStatusSucceeded);
        return true;
    }
    const bool outcome = CallMain(kLuaClipboardData);
    result = QString::fromLatin1(outcome ? kLuaStatusSucceeded : kLuaStatusFailed);
    return outcome;
}

int luaScriptErrorHandler(lua_State* L)
{
    lua_Debug ar;
    std::memset(&ar, 0, sizeof ar);
    const bool haveRecord = lua_getstack(L, 1, &ar) && lua_getinfo(L, "Sln", &ar);
    if (!haveRecord) {
        std::memset(&ar, 0, sizeof ar);
        ar.currentline = -1;
        std::strcpy(ar.short_src, "[C]");
    }
    QByteArray errorText;
    if (lua_gettop(L) > 0) {
        size_t length = 0;
        const char* value = lua_isstring(L, -1) ? lua_tolstring(L, -1, &length) : nullptr;
        if (value)
            errorText = QByteArray(value, qsizetype(length));
        lua_pop(L, 1);
    }

    std::string message;
    char number[24];
    if (ar.currentline >= 0) {
        const auto end = std::to_chars(number, number + sizeof number, ar.currentline).ptr;
        message = std::string("Script: ") + ar.short_src + "\nLine: " + std::string(number, end);
    } else if (std::strcmp(ar.short_src, "[C]") == 0) {
        message = "Script: Compiled Script\nLine: Unknown";
    } else {
        message = std::string("Script: ") + ar.short_src + "\nLine: Unknown";
    }
    if (ar.name)
        message += std::string("\n(") + (ar.namewhat ? ar.namewhat : "") + " " + ar.name + ")\n";
    message += " ";
    message.append(errorText.constData(), size_t(errorText.size()));
    lua_pushlstring(L, message.data(), message.size());
    return 1;
}

QByteArray luaFormatSyntaxError(const char* chunkName, const QByteArray& message)
{
    if (!chunkName)
        return message;
    const QByteArray shortName = ShortChunkName(chunkName);
    if (shortName.isEmpty() || !message.startsWith(shortName + ':'))
        return message;
    qsizetype position = shortName.size() + 1;
    const qsizetype digitsStart = position;
    while (position < message.size() && message[position] >= '0' && message[position] <= '9')
        ++position;
    if (position == digitsStart || position + 1 >= message.size() || message[position] != ':' ||
        message[position + 1] != ' ')
        return message;
    const QByteArray line = message.mid(digitsStart, position - digitsStart);
    return "File: " + shortName + "\n\nLine: " + line + "\n\nError Message: " + message.mid(position + 2);
}

bool luaIsClipboardScriptText(const char* text)
{
    if (!text)
        return false;
    const size_t length = std::strlen(kLuaClipboardScriptMarker);
    return std::strncmp(text, kLuaClipboardScriptMarker, length) == 0;
}

bool luaConfirmClipboardScript(const char* text)
{
    if (!luaIsClipboardScriptText(text))
        return false;
    // The first lines of the script, so the user can tell where it came from.
    const QStringList lines = fwDecodeNarrowText(text, qsizetype(std::strlen(text))).split(QLatin1Char('\n'));
    QString preview;
    for (qsizetype i = 0; i < lines.size() && i < 8; ++i)
        preview += lines[i].trimmed().toHtmlEscaped() + QStringLiteral("<br>");
    if (lines.size() > 8)
        preview += QStringLiteral("...<br>");
    const QString question =
        QStringLiteral("The clipboard holds a Lua script. Scripts can change the job and your files.<br><br>%1<br>"
                       "Run this script?")
            .arg(preview);
    return utMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

QString luaRunClipboardScript(const char* text)
{
    if (!luaIsClipboardScriptText(text))
        return QString::fromLatin1(kLuaStatusInvalidCommand);
    KorvaneScriptInterface application;
    QString status;
    {
        luaScriptEngine engine;
        engine.BindApplication(&application);
        engine.RunScriptText(status, text, true);
    }
    return status;
}
