// The script modules "luaRegistry", "luaUUID" and "luaDirRead": the program's settings store under a section of
// the script's choosing, 16-byte identifiers, and folder and file listings. Every text argument is converted on
// its own, so a key and its value never share a buffer.

#include "luabindings/luaBindingSupport.h"
#include "luabindings/luaUUID.h"
#include "scripting/luaModuleRegistrar.h"
#include "util/utDirRead.h"
#include "util/utProfile.h"
#include "util/utUuid.h"

#include <luabind/class.hpp>
#include <luabind/function.hpp>

namespace {
using luabind::object;

// ---- registry ----------------------------------------------------------------------------------------------

// The settings of one section; the section name is the script's text, kept as it was given.
struct luaRegistry
{
    // The section text is copied, so the object does not depend on the script's string afterwards.
    explicit luaRegistry(const std::string& section) : m_section(section) {}
    QString Section() const { return luaText(m_section); }
    std::string m_section;
};

// The accessors are free functions that take the registry first, which luabind binds as methods
// with r as self. Section and key are converted separately, and r itself stays unchanged: the
// value lives in the settings store, not in the object.
void SetDouble(const luaRegistry& r, const std::string& key, double value)
{
    utWriteProfileDouble(r.Section(), luaText(key), value);
}
void SetString(const luaRegistry& r, const std::string& key, const std::string& text)
{
    utWriteProfileString(r.Section(), luaText(key), luaText(text));
}
void SetInt(const luaRegistry& r, const std::string& key, int value)
{
    utWriteProfileInt(r.Section(), luaText(key), value);
}
void SetBool(const luaRegistry& r, const std::string& key, bool value)
{
    utWriteProfileBool(r.Section(), luaText(key), value);
}
// def is handed to the store's own lookup and nothing is compared here. A script that must tell a
// stored value from an equal default asks DoubleExists.
double GetDouble(const luaRegistry& r, const std::string& key, double def)
{
    return utGetProfileDouble(r.Section(), luaText(key), def);
}
// The default makes the round trip too: it becomes a QString for the lookup and, if it is what
// comes back, is turned into script text again like a stored value.
std::string GetString(const luaRegistry& r, const std::string& key, const std::string& def)
{
    return luaString(utGetProfileString(r.Section(), luaText(key), luaText(def)));
}
int GetInt(const luaRegistry& r, const std::string& key, int def)
{
    return utGetProfileInt(r.Section(), luaText(key), def);
}
bool GetBool(const luaRegistry& r, const std::string& key, bool def)
{
    return utGetProfileBool(r.Section(), luaText(key), def);
}
bool DoubleExists(const luaRegistry& r, const std::string& key)
{
    return utProfileDoubleExists(r.Section(), luaText(key));
}
bool StringExists(const luaRegistry& r, const std::string& key)
{
    return utProfileStringExists(r.Section(), luaText(key));
}
bool IntExists(const luaRegistry& r, const std::string& key)
{
    return utProfileIntExists(r.Section(), luaText(key));
}

bool RegisterRegistry(lua_State* L)
{
    // Without a Lua state there is nothing to register into, so the function reports failure
    // before module(L) is reached.
    if (!L)
        return false;
    using namespace luabind;
    module(L)[(class_<luaRegistry>("Registry")
                   .def(constructor<const std::string&>())
                   .def("SetDouble", &SetDouble)
                   .def("SetString", &SetString)
                   .def("SetInt", &SetInt)
                   .def("SetBool", &SetBool)
                   .def("GetDouble", &GetDouble)
                   .def("GetString", &GetString)
                   .def("GetInt", &GetInt)
                   .def("GetBool", &GetBool)
                   .def("DoubleExists", &DoubleExists)
                   .def("StringExists", &StringExists)
                   .def("IntExists", &IntExists)
                   .def("BoolExists", &IntExists))];
    return true;
}

// ---- identifiers -------------------------------------------------------------------------------------------

bool IsEmpty(const luaUUID& u)
{
    return utUuidIsNil(&u.id);
}
void MakeEmpty(luaUUID& u)
{
    utUuidCreateNil(&u.id);
}
void CreateNew(luaUUID& u)
{
    u.CreateNew();
}
std::string AsString(const luaUUID& u)
{
    return luaString(utUuidToString(&u.id));
}
// A text that does not read as an identifier leaves it as it was; so do nil and an empty text.
void SetFromText(luaUUID& u, const object& text)
{
    // The type is looked at before the cast because object_cast throws for a value it cannot
    // convert. nil returns early and keeps the identifier, while a number or a table is refused
    // with a Lua error.
    const int type = luabind::type(text);
    if (type == LUA_TNIL || type == LUA_TNONE)
        return;
    if (type != LUA_TSTRING)
        throw luaBindingError("Set: the identifier must be a text");
    const std::string value = luabind::object_cast<std::string>(text);
    if (!value.empty())
        utUuidFromString(value.c_str(), &u.id);
}
// Serves Set called without an argument: luabind picks an overload by its argument count, so that
// call needs a function of its own. The identifier stays as it was.
void SetFromNothing(luaUUID&) {}
bool IsEqual(const luaUUID& u, const object& other)
{
    if (luabind::type(other) != LUA_TUSERDATA)
        return false;
    try {
        const luaUUID* o = luabind::object_cast<const luaUUID*>(other);
        return o && utUuidEqual(&u.id, &o->id);
    } catch (const luabind::cast_failed&) {
        // Userdata of some other class ends here, because object_cast throws cast_failed when the
        // object is no luaUUID. The script gets false, as it does for a null pointer above.
        return false;
    }
}

bool RegisterUuid(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    module(L)[(class_<luaUUID>("luaUUID")
                   .def(constructor<>())
                   .property("IsEmpty", &IsEmpty)
                   .def("MakeEmpty", &MakeEmpty)
                   .def("MakeNill", &MakeEmpty)
                   .def("CreateNew", &CreateNew)
                   .def("AsString", &AsString)
                   .def("Set", &SetFromText)
                   .def("Set", &SetFromNothing)
                   .def("IsEqual", &IsEqual))];
    return true;
}

// ---- folders and files -------------------------------------------------------------------------------------

// Entries are handed out as copies: they read the same as the reader's own, and stay valid whatever the script
// does with the reader afterwards.
std::string DirName(const utDirEntry& e)
{
    return e.GetName();
}
std::string FileName(const utFileEntry& e)
{
    return e.GetName();
}
uint32_t FileSize(const utFileEntry& e)
{
    // The mask keeps the low 32 bits, the range of the result type: 5000 bytes read as 5000, and
    // 4294967306 bytes (2^32 + 10) read as 10.
    return uint32_t(e.GetSize() & 0xFFFFFFFFu);
}
bool FileIsDirectory(const utFileEntry& e)
{
    return e.IsDirectory;
}

bool BuildDirectoryList(utDirRead& r, const std::string& root, bool recursive)
{
    return r.BuildDirectoryList(luaText(root), recursive);
}
bool GetFiles(utDirRead& r, const std::string& pattern, bool files, bool folders)
{
    return r.GetFiles(luaText(pattern), files, folders);
}
bool ClearDirs(utDirRead& r)
{
    return r.ClearDirs();
}
bool ClearFiles(utDirRead& r)
{
    return r.ClearFiles();
}
bool SortDirs(utDirRead& r)
{
    return r.SortDirs();
}
// order takes one of the SORT_ constants registered below, which reach the script as plain
// numbers; hence the int parameter.
bool SortFiles(utDirRead& r, int order, bool descending)
{
    return r.SortFiles(order, descending);
}
unsigned NumberOfDirs(const utDirRead& r)
{
    return r.NumberOfDirs();
}
unsigned NumberOfFiles(const utDirRead& r)
{
    return r.NumberOfFiles();
}
// 1-based; 0, a negative index or one beyond the count gives an empty entry.
utDirEntry DirAtIndex(utDirRead& r, double index)
{
    // index is a double because Lua numbers are, and it is compared before the conversion to
    // unsigned, which would be undefined for a negative value. With three folders, 2.7 gives entry
    // 2, while 3.5, 0 and NaN give an empty entry.
    return index >= 1 && index <= r.NumberOfDirs() ? r.DirAtIndex(unsigned(index)) : utDirEntry();
}
// Follows the rule of DirAtIndex, with the bound taken from the file count at the time of the
// call, so an index kept from before a ClearFiles is checked against the present list.
utFileEntry FileAtIndex(utDirRead& r, double index)
{
    return index >= 1 && index <= r.NumberOfFiles() ? r.FileAtIndex(unsigned(index)) : utFileEntry();
}

bool RegisterDirRead(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    // The inner parentheses matter: inside them the comma is luabind's operator that joins the
    // classes into one scope, where a bare comma in the subscript could be read as separating
    // arguments.
    module(L)[(class_<utDirEntry>("DirectoryEntry").def(constructor<>()).property("Name", &DirName),
               class_<utFileEntry>("FileEntry")
                   .def(constructor<>())
                   .property("Name", &FileName)
                   .property("Size", &FileSize)
                   .property("IsDirectory", &FileIsDirectory),
               class_<utDirRead>("DirectoryReader")
                   .def(constructor<>())
                   .enum_("constants")[(
                       value("SORT_NONE", utDirRead::SORT_NONE), value("SORT_ALPHA", utDirRead::SORT_ALPHA),
                       value("SORT_WRITE_DATE", utDirRead::SORT_WRITE_DATE), value("SORT_SIZE", utDirRead::SORT_SIZE))]
                   .def("BuildDirectoryList", &BuildDirectoryList)
                   .def("GetFiles", &GetFiles)
                   .def("ClearDirs", &ClearDirs)
                   .def("ClearFiles", &ClearFiles)
                   .def("SortDirs", &SortDirs)
                   .def("SortFiles", &SortFiles)
                   .def("NumberOfDirs", &NumberOfDirs)
                   .def("NumberOfFiles", &NumberOfFiles)
                   .def("DirAtIndex", &DirAtIndex)
                   .def("FileAtIndex", &FileAtIndex))];
    return true;
}
} // namespace

// Each module has its own entry and registration function, so loading one brings in none of the
// classes of the other two.
LUA_MODULE_ENTRY(s_uuidModule, L"luaUUID", RegisterUuid);
LUA_MODULE_ENTRY(s_registryModule, L"luaRegistry", RegisterRegistry);
LUA_MODULE_ENTRY(s_dirReadModule, L"luaDirRead", RegisterDirRead);
