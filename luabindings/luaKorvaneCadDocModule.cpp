// The script module "luaKorvaneCadDoc": the class CadDocument, which holds nothing and looks up the open job
// whenever a member is used, so a script may make one at any time.

#include "app/KorvaneCadDoc.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcSelectionList.h"
#include "luabindings/luaBindingSupport.h"
#include "luabindings/luaParts.h"
#include "scripting/luaModuleRegistrar.h"

#include <luabind/class.hpp>
#include <luabind/function.hpp>

namespace {
using luabind::object;

struct luaKorvaneCadDoc
{
};

bool Exists(const luaKorvaneCadDoc&)
{
    return luaGetOpenDocument() != nullptr;
}
bool InMM(const luaKorvaneCadDoc&)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    return doc && doc->InMM();
}
bool InInches(const luaKorvaneCadDoc& d)
{
    return !InMM(d);
}
object LayerManager(lua_State* L, const luaKorvaneCadDoc&)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    return luaPush(L, doc ? doc->GetLayerManager() : nullptr, luaHold::job, {}, &luaLayerManagerOfJob);
}
object Selection(lua_State* L, const luaKorvaneCadDoc&)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    return luaPush(L, doc ? doc->GetSelection() : nullptr, luaHold::job, {}, &luaSelectionOfJob);
}
geBox2 GetBounds(const luaKorvaneCadDoc&)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    return doc ? doc->GetJobBounds() : geBox2();
}
bool Refresh2DView(const luaKorvaneCadDoc&)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    if (!doc)
        return false;
    doc->RedrawView(true);
    return true;
}

bool RegisterCadDoc(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    module(L)[(class_<luaKorvaneCadDoc>("CadDocument")
                   .def(constructor<>())
                   .property("Exists", &Exists)
                   .property("InMM", &InMM)
                   .property("InInches", &InInches)
                   .property("LayerManager", &LayerManager)
                   .property("Selection", &Selection)
                   .def("GetBounds", &GetBounds)
                   .def("Refresh2DView", &Refresh2DView))];
    return true;
}
} // namespace

LUA_MODULE_ENTRY(s_cadDocModule, L"luaKorvaneCadDoc", RegisterCadDoc);
