// The script module "luaHTML_Dialog": HTML_Dialog, a gadget's dialog showing a page of its own. Every text
// argument is converted on its own, so an id and its text never share a buffer; a missing id counts as empty.

#include "luabindings/luaBindingSupport.h"
#include "luabindings/luaHTML_Dialog.h"
#include "luabindings/luaTool.h"
#include "machining/mcTool.h"
#include "scripting/luaModuleRegistrar.h"

#include <luabind/class.hpp>
#include <luabind/function.hpp>

#include <cmath>

namespace {
using luabind::object;

// A text argument: nil or nothing is the empty text, a number its Lua text.
QString TextArg(const object& value, const char* member)
{
    // The type test comes before anything is pushed, so neither the early return nor the throw
    // leaves a value on the Lua stack.
    const int type = luabind::type(value);
    if (type == LUA_TNIL || type == LUA_TNONE)
        return QString();
    // Booleans, tables and other values stop the call with an error that names the Lua member,
    // instead of passing on as an empty id.
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        throw luaBindingError(std::string(member) + ": a text is expected");
    // lua_tolstring turns a number into a string in its stack slot. Working on a pushed copy
    // leaves the script's own value a number, which matters when it is also a table key being
    // traversed.
    value.push(value.interpreter());
    size_t length = 0;
    const char* text = lua_tolstring(value.interpreter(), -1, &length);
    // The characters belong to Lua and are sure to stay valid only while the string is on the
    // stack, so they are copied before the pop. Passing the length keeps a text with an embedded
    // zero whole in the std::string.
    const QString result = luaText(std::string(text, length));
    lua_pop(value.interpreter(), 1);
    return result;
}

// Shared by the members that change the dialog. The reading members take a const pointer and call
// luaCheck directly.
luaHTML_Dialog& Checked(luaHTML_Dialog* d, const char* member)
{
    return *luaCheck(d, member);
}

// Common end of both constructors. The page is converted before the dialog is allocated, so a page
// of the wrong type throws with nothing to clean up. release() gives up the local ownership in the
// same call that hands the pointer to luaInit.
void Make(const luabind::argument& self, const object& page, int width, int height, const QString& title)
{
    auto dialog = std::make_unique<luaHTML_Dialog>(TextArg(page, "HTML_Dialog"), width, height, title);
    luaInit(self, dialog.release());
}
void InitTitled(const luabind::argument& self, const object& page, int width, int height, const object& title)
{
    Make(self, page, width, height, TextArg(title, "HTML_Dialog"));
}
// The three-argument form passes an empty title, the same result as giving nil for the title in
// the four-argument form.
void InitPlain(const luabind::argument& self, const object& page, int width, int height)
{
    Make(self, page, width, height, QString());
}

bool ShowDialog(luaHTML_Dialog* d)
{
    luaHTML_Dialog& dialog = Checked(d, "ShowDialog");
    // The change is noted before the dialog opens, so it counts whether the dialog then ends with
    // OK, is cancelled or has no runner.
    luaNoteChange();
    return dialog.ShowDialog();
}

bool AddLabelField(luaHTML_Dialog* d, const object& id, const object& text)
{
    return Checked(d, "AddLabelField").AddLabelField(TextArg(id, "AddLabelField"), TextArg(text, "AddLabelField"));
}
bool AddTextField(luaHTML_Dialog* d, const object& id, const object& text)
{
    return Checked(d, "AddTextField").AddTextField(TextArg(id, "AddTextField"), TextArg(text, "AddTextField"));
}
bool AddDoubleField(luaHTML_Dialog* d, const object& id, double value)
{
    // NaN and the infinities are refused here because AddDoubleField of the dialog stores what it
    // gets. The same limit holds for numbers coming back from the page, where ReadValues tests
    // isfinite.
    if (!std::isfinite(value))
        throw luaBindingError("AddDoubleField: the value must be a finite number");
    return Checked(d, "AddDoubleField").AddDoubleField(TextArg(id, "AddDoubleField"), value);
}
bool AddIntegerField(luaHTML_Dialog* d, const object& id, int value)
{
    return Checked(d, "AddIntegerField").AddIntegerField(TextArg(id, "AddIntegerField"), value);
}
bool AddCheckBox(luaHTML_Dialog* d, const object& id, bool checked)
{
    return Checked(d, "AddCheckBox").AddCheckBox(TextArg(id, "AddCheckBox"), checked);
}
// The number goes through as the script's 1-based one. The dialog class subtracts 1 when storing
// and adds it again in GetRadioIndex, so no shift may be added here.
bool AddRadioGroup(luaHTML_Dialog* d, const object& name, int number)
{
    return Checked(d, "AddRadioGroup").AddRadioGroup(TextArg(name, "AddRadioGroup"), number);
}
// The flag picks the list in which the target is looked up: text fields when true, labels when
// false. The target must already be declared in that list.
bool AddDirectoryPicker(luaHTML_Dialog* d, const object& id, const object& target, bool targetIsTextField)
{
    return Checked(d, "AddDirectoryPicker")
        .AddDirectoryPicker(TextArg(id, "AddDirectoryPicker"), TextArg(target, "AddDirectoryPicker"),
                            targetIsTextField);
}
bool AddToolPicker(luaHTML_Dialog* d, const object& id, const object& label, const object& toolName)
{
    return Checked(d, "AddToolPicker")
        .AddToolPicker(TextArg(id, "AddToolPicker"), TextArg(label, "AddToolPicker"),
                       TextArg(toolName, "AddToolPicker"));
}
// Second form of AddToolPicker, without a starting tool. The empty name skips the database search,
// so the label keeps its declared text. Errors say "AddToolPicker" because that is the name the
// script called.
bool AddUnnamedToolPicker(luaHTML_Dialog* d, const object& id, const object& label)
{
    return Checked(d, "AddToolPicker")
        .AddToolPicker(TextArg(id, "AddToolPicker"), TextArg(label, "AddToolPicker"), QString());
}
bool AddToolPickerValidToolType(luaHTML_Dialog* d, const object& id, int type)
{
    return Checked(d, "AddToolPickerValidToolType")
        .AddToolPickerValidToolType(TextArg(id, "AddToolPickerValidToolType"), type);
}
bool AddToolEditor(luaHTML_Dialog* d, const object& id, const object& picker)
{
    return Checked(d, "AddToolEditor").AddToolEditor(TextArg(id, "AddToolEditor"), TextArg(picker, "AddToolEditor"));
}

// The dialog answers an undeclared id with a message box and a default value, so a script sees an
// empty text here, not a Lua error. The number, check box and radio readers below behave alike.
std::string GetTextField(const luaHTML_Dialog* d, const object& id)
{
    return luaString(luaCheck(d, "GetTextField")->GetTextField(TextArg(id, "GetTextField")));
}
double GetDoubleField(const luaHTML_Dialog* d, const object& id)
{
    return luaCheck(d, "GetDoubleField")->GetDoubleField(TextArg(id, "GetDoubleField"));
}
int GetIntegerField(const luaHTML_Dialog* d, const object& id)
{
    return luaCheck(d, "GetIntegerField")->GetIntegerField(TextArg(id, "GetIntegerField"));
}
bool GetCheckBox(const luaHTML_Dialog* d, const object& id)
{
    return luaCheck(d, "GetCheckBox")->GetCheckBox(TextArg(id, "GetCheckBox"));
}
int GetRadioIndex(const luaHTML_Dialog* d, const object& id)
{
    return luaCheck(d, "GetRadioIndex")->GetRadioIndex(TextArg(id, "GetRadioIndex"));
}
// The script gets its own copy, so changing it leaves the picker's tool as it was. Wrap also
// receives null, when the picker is unknown or holds no tool. After release() no C++ owner remains
// here, so the object's lifetime rests on luaPush with luaHold::script.
object GetTool(lua_State* L, const luaHTML_Dialog* d, const object& id)
{
    std::unique_ptr<luaTool> tool = luaTool::Wrap(luaCheck(d, "GetTool")->GetTool(TextArg(id, "GetTool")));
    return luaPush(L, tool.release(), luaHold::script);
}
int WindowWidth(const luaHTML_Dialog* d)
{
    return luaCheck(d, "WindowWidth")->GetWindowWidth();
}
int WindowHeight(const luaHTML_Dialog* d)
{
    return luaCheck(d, "WindowHeight")->GetWindowHeight();
}

bool RegisterHtmlDialog(lua_State* L)
{
    // Without a Lua state nothing is registered, and the false result reports that.
    if (!L)
        return false;
    using namespace luabind;
    // Names given twice, "__init" and "AddToolPicker", are overloads that luabind tells apart by
    // their number of arguments: four or three for the constructor, three or two for the picker.
    // WindowWidth and WindowHeight have a getter only, so a script can read but not assign them.
    // After an accepted OK they can differ from the size given to the constructor.
    module(L)[(class_<luaHTML_Dialog, fwObject>("HTML_Dialog")
                   .def("__init", &InitTitled)
                   .def("__init", &InitPlain)
                   .def("ShowDialog", &ShowDialog)
                   .def("AddLabelField", &AddLabelField)
                   .def("AddTextField", &AddTextField)
                   .def("GetTextField", &GetTextField)
                   .def("AddDoubleField", &AddDoubleField)
                   .def("GetDoubleField", &GetDoubleField)
                   .def("AddIntegerField", &AddIntegerField)
                   .def("GetIntegerField", &GetIntegerField)
                   .def("AddCheckBox", &AddCheckBox)
                   .def("GetCheckBox", &GetCheckBox)
                   .def("AddRadioGroup", &AddRadioGroup)
                   .def("GetRadioIndex", &GetRadioIndex)
                   .def("AddDirectoryPicker", &AddDirectoryPicker)
                   .def("AddToolPicker", &AddToolPicker)
                   .def("AddToolPicker", &AddUnnamedToolPicker)
                   .def("AddToolPickerValidToolType", &AddToolPickerValidToolType)
                   .def("AddToolEditor", &AddToolEditor)
                   .def("GetTool", &GetTool)
                   .property("WindowWidth", &WindowWidth)
                   .property("WindowHeight", &WindowHeight))];
    return true;
}
} // namespace

// The module is entered as "luaHTML_Dialog", while the class that scripts construct is
// "HTML_Dialog". The two names are separate and can't stand in for each other.
LUA_MODULE_ENTRY(s_htmlDialogModule, L"luaHTML_Dialog", RegisterHtmlDialog);
