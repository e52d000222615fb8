// The script modules "luaCadLayerManager" and "luaCadLayer": the job's layers and their drawing objects. A
// layer takes over the script's objects; objects and layers taken out are deselected and become the script's.

#include "app/KorvaneCadDoc.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcSelectionList.h"
#include "luabindings/luaParameterList.h"
#include "luabindings/luaParts.h"
#include "scripting/luaModuleRegistrar.h"

#include <luabind/class.hpp>
#include <luabind/function.hpp>

namespace {
using luabind::object;

// ---- layers ------------------------------------------------------------------------------------------------

object PushObject(lua_State* L, const vcCadLayer* layer, vcCadObject* o)
{
    // The object goes out as a part tied to the layer's track, with luaObjectOfLayer relating the
    // two. GetAt, GetNext and GetPrev hand out objects through here, and the layer stays the
    // owner.
    return luaPush(L, o, luaHold::part, luaTrackOf(L, layer), &luaObjectOfLayer);
}

// The selection of the open job, when the layer is one of its layers.
vcSelectionList* SelectionOf(const vcCadLayer* layer)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    // A layer without a manager is turned away before the comparison, so it cannot match a
    // document whose own manager pointer is null. A layer of another manager gets a null selection
    // too.
    if (!doc || !layer->GetManager() || layer->GetManager() != doc->GetLayerManager())
        return nullptr;
    return doc->GetSelection();
}

// Accepts the null selection that SelectionOf returns for a layer outside the open job, so callers
// can pass its result straight on.
void Deselect(vcSelectionList* selection, vcCadObject* o)
{
    if (selection && o->IsSelected())
        selection->Remove(o, false);
}

// The integer is taken as a packed COLORREF with red in the lowest byte: 255 is pure red, 16711680
// (0xFF0000) pure blue. Assigning the Colour property also ends up here.
void SetRgb(vcCadLayer* l, int rgb)
{
    luaNoteChange();
    luaCheck(l, "SetColour")->SetColour(COLORREF(rgb));
}
// Shares its script names with SetRgb; luabind tells the two apart by the number of arguments, so
// a call with three numbers lands here.
void SetComponents(vcCadLayer* l, double r, double g, double b)
{
    luaNoteChange();
    luaCheck(l, "SetColour")->SetColour(r, g, b);
}
int Colour(const vcCadLayer* l)
{
    return int(luaCheck(l, "Colour")->GetColour());
}
std::string Name(const vcCadLayer* l)
{
    return luaString(luaCheck(l, "Name")->GetName());
}
void SetName(vcCadLayer* l, const object& text)
{
    luaCheck(l, "Name");
    const QString name = luaDefaultText(text, "Name");
    // An empty name is ignored without an error. The return comes before luaNoteChange, so the
    // attempt does not count as a change.
    if (name.isEmpty())
        return;
    luaNoteChange();
    l->SetName(name);
    // Sent after SetName, so that whatever reacts to the notification reads the new name.
    l->NotifyChanged();
}
bool Locked(const vcCadLayer* l)
{
    return luaCheck(l, "Locked")->IsLocked();
}
void SetLocked(vcCadLayer* l, bool on)
{
    luaNoteChange();
    luaCheck(l, "Locked")->SetLocked(on);
}
bool Visible(const vcCadLayer* l)
{
    return luaCheck(l, "Visible")->IsVisible();
}
void SetVisible(vcCadLayer* l, bool on)
{
    luaNoteChange();
    luaCheck(l, "Visible")->SetVisible(on);
}

bool AddObject(lua_State* L, vcCadLayer* l, vcCadObject* o, bool useActiveSheet)
{
    luaCheck(l, "AddObject");
    // The object has to belong to the script at this point, because the layer takes it over. The
    // track is held so that the transfer can be recorded once the layer has accepted.
    std::shared_ptr<luaTrack> track = luaRequireScripts(L, luaCheck(o, "AddObject"), "AddObject");
    luaNoteChange();
    // On refusal the track is left untouched, so the object remains the script's.
    if (!l->AddObject(o, useActiveSheet))
        return false;
    track->BecomePart(luaTrackOf(L, l), &luaObjectOfLayer);
    return true;
}
// Takes the object out and returns it to the script as its owner. An object that is not in this
// layer gives a null object, with the selection untouched and no change noted.
object RemoveObject(lua_State* L, vcCadLayer* l, vcCadObject* o)
{
    luaCheck(l, "RemoveObject");
    luaCheck(o, "RemoveObject");
    if (!l->GetObjects().Find(o))
        return luaPush(L, static_cast<vcCadObject*>(nullptr), luaHold::script);
    // Deselection and the change of ownership both come before the removal, while the object is
    // still in the layer and the layer can lead to the selection.
    Deselect(SelectionOf(l), o);
    luaNoteChange();
    luaGiveToScript(L, o);
    return luaPush(L, l->RemoveObject(o), luaHold::script);
}
object RemoveAt(lua_State* L, vcCadLayer* l, const luaListPosition* pos)
{
    luaCheck(l, "RemoveAt");
    // The position is resolved against this layer's own list, which takes the place of the Find
    // test in RemoveObject. The object is read from the node now, because the node itself is given
    // up to RemoveAt below.
    vdListNode* node = luaPositionNode<vdListNode>(pos, l->GetObjects(), "RemoveAt");
    auto* o = static_cast<vcCadObject*>(node->data);
    Deselect(SelectionOf(l), o);
    luaNoteChange();
    luaGiveToScript(L, o);
    return luaPush(L, l->RemoveAt(node), luaHold::script);
}
object LayerHead(lua_State* L, const vcCadLayer* l)
{
    // The position is pushed with the address of the layer's object list, the same list that
    // GetAt, RemoveAt, GetNext and GetPrev resolve positions against.
    return luaPushPosition(L, &luaCheck(l, "GetHeadPosition")->GetObjects(), l->GetObjects().GetHeadPosition());
}
object LayerTail(lua_State* L, const vcCadLayer* l)
{
    return luaPushPosition(L, &luaCheck(l, "GetTailPosition")->GetObjects(), l->GetObjects().GetTailPosition());
}
object LayerAt(lua_State* L, const vcCadLayer* l, const luaListPosition* pos)
{
    luaCheck(l, "GetAt");
    vdListNode* node = luaPositionNode<vdListNode>(pos, l->GetObjects(), "GetAt");
    return PushObject(L, l, static_cast<vcCadObject*>(node->data));
}
// Gives the script a position rather than the object; GetAt or RemoveAt turns it into one.
object Find(lua_State* L, const vcCadLayer* l, const UUID& id)
{
    return luaPushPosition(L, &luaCheck(l, "Find")->GetObjects(), l->Find(id));
}
// Returns two values to the script: the object at the given position, then the neighbouring
// position. With objects A and B, GetNext at A gives A and the position of B; GetNext at B gives B
// and a position made from a null node, which ends the walk.
template <bool forward> int LayerWalk(lua_State* L)
{
    const char* member = forward ? "GetNext" : "GetPrev";
    vcCadLayer* l = luaArg<vcCadLayer>(L, 1, member);
    vdListNode* node = luaPositionNode<vdListNode>(luaArg<luaListPosition>(L, 2, member), l->GetObjects(), member);
    object o = PushObject(L, l, static_cast<vcCadObject*>(node->data));
    object moved = luaPushPosition(L, &l->GetObjects(), forward ? node->next : node->prev);
    // Both results exist before either is pushed, and the push order is the order in which the
    // script receives them.
    o.push(L);
    moved.push(L);
    return 2;
}

bool RegisterCadLayer(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    module(L)[(class_<vcCadLayer, fwObject>("CadLayer")
                   .def("SetColour", &SetRgb)
                   .def("SetColor", &SetRgb)
                   .def("SetColour", &SetComponents)
                   .def("SetColor", &SetComponents)
                   .property("Colour", &Colour, &SetRgb)
                   .property("Color", &Colour, &SetRgb)
                   .property("Name", &Name, &SetName)
                   .property("IsSystemLayer", &luaMember<&vcCadLayer::IsSystemLayer>::call)
                   .property("IsBitmapLayer", &luaMember<&vcCadLayer::IsBitmapLayer>::call)
                   .property("Locked", &Locked, &SetLocked)
                   .property("Visible", &Visible, &SetVisible)
                   .property("Count", &luaMember<&vcCadLayer::GetCount>::call)
                   .property("IsEmpty", &luaMember<&vcCadLayer::IsEmpty>::call)
                   .def("AddObject", &AddObject)
                   .def("RemoveObject", &RemoveObject)
                   .def("GetHeadPosition", &LayerHead)
                   .def("GetTailPosition", &LayerTail)
                   .def("GetAt", &LayerAt)
                   .def("Find", &Find)
                   .def("RemoveAt", &RemoveAt))];
    // The walking methods return two values and work on the Lua stack directly, so they are added
    // as raw methods. This follows the module call because they attach to the class by the name
    // registered there.
    luaAddRawMethod(L, "CadLayer", "GetNext", &luaRaw<&LayerWalk<true>>);
    luaAddRawMethod(L, "CadLayer", "GetPrev", &luaRaw<&LayerWalk<false>>);
    return true;
}

// ---- the layer manager ---------------------------------------------------------------------------------------

object PushLayer(lua_State* L, const vcCadLayerManager* m, vcCadLayer* layer)
{
    return luaPush(L, layer, luaHold::part, luaTrackOf(L, m), &luaLayerOfManager);
}

bool AddLayer(lua_State* L, vcCadLayerManager* m, vcCadLayer* layer, int position)
{
    luaCheck(m, "AddLayer");
    std::shared_ptr<luaTrack> track = luaRequireScripts(L, luaCheck(layer, "AddLayer"), "AddLayer");
    luaNoteChange();
    // A layer that the manager refuses stays the script's, since its track becomes a part after
    // this test.
    if (!m->AddLayer(layer, position))
        return false;
    track->BecomePart(luaTrackOf(L, m), &luaLayerOfManager);
    return true;
}
object RemoveLayer(lua_State* L, vcCadLayerManager* m, vcCadLayer* layer)
{
    luaCheck(m, "RemoveLayer");
    luaCheck(layer, "RemoveLayer");
    // luaLayerOfManager serves as the membership test. A layer from elsewhere gives a null layer,
    // before the selection or the ownership is touched.
    if (!luaLayerOfManager(m, layer))
        return luaPush(L, static_cast<vcCadLayer*>(nullptr), luaHold::script);
    // Nothing of a layer that leaves the job may stay selected.
    if (KorvaneCadDoc* doc = luaGetOpenDocument(); doc && doc->GetLayerManager() == m)
        doc->GetSelection()->RemoveOnLayer(layer->GetId());
    // The layer passes to the script before the manager lets go of it, and the pointer the manager
    // returns is pushed under the script's hold.
    luaNoteChange();
    luaGiveToScript(L, layer);
    return luaPush(L, m->RemoveLayer(layer), luaHold::script);
}
object LayerWithId(lua_State* L, const vcCadLayerManager* m, const UUID& id)
{
    return PushLayer(L, m, luaCheck(m, "GetLayerWithId")->GetLayerWithId(id));
}
object FindLayerWithName(lua_State* L, const vcCadLayerManager* m, const object& name)
{
    const QString text = luaDefaultText(name, "FindLayerWithName");
    luaCheck(m, "FindLayerWithName");
    // Empty text gives a null layer without asking the manager.
    return PushLayer(L, m, text.isEmpty() ? nullptr : m->FindLayerWithName(text));
}
object GetLayerWithName(lua_State* L, vcCadLayerManager* m, const object& name)
{
    const QString text = luaDefaultText(name, "GetLayerWithName");
    luaCheck(m, "GetLayerWithName");
    // Noted as a change, unlike FindLayerWithName, which works on a const manager.
    luaNoteChange();
    return PushLayer(L, m, text.isEmpty() ? nullptr : m->GetLayerWithName(text));
}
object ActiveLayer(lua_State* L, vcCadLayerManager* m)
{
    luaNoteChange();
    return PushLayer(L, m, luaCheck(m, "GetActiveLayer")->GetActiveLayer());
}
bool SetActiveLayer(vcCadLayerManager* m, vcCadLayer* layer)
{
    luaCheck(m, "SetActiveLayer");
    // A null layer is let through to the manager. A layer of another manager raises an error
    // before a change is noted.
    if (layer && !luaLayerOfManager(m, layer))
        throw luaBindingError("SetActiveLayer: the layer is not one of this job's layers");
    luaNoteChange();
    return m->SetActiveLayer(layer);
}
int LayerCount(const vcCadLayerManager* m)
{
    return luaCheck(m, "Count")->GetLayerCount();
}
bool NoLayers(const vcCadLayerManager* m)
{
    return luaCheck(m, "IsEmpty")->GetLayerCount() == 0;
}

// The manager is itself the list its positions belong to, so its own address is the key, where a
// layer uses the address of its object list. Head, tail and walk must push the same key.
const void* ListKey(const vcCadLayerManager* m)
{
    return m;
}
vdListNode* ManagerNode(const vcCadLayerManager* m, const luaListPosition* pos, const char* member)
{
    return luaPositionNode<vdListNode>(pos, *m, member);
}
object ManagerHead(lua_State* L, const vcCadLayerManager* m)
{
    return luaPushPosition(L, ListKey(m), luaCheck(m, "GetHeadPosition")->GetHeadPosition());
}
object ManagerTail(lua_State* L, const vcCadLayerManager* m)
{
    return luaPushPosition(L, ListKey(m), luaCheck(m, "GetTailPosition")->GetTailPosition());
}
object ManagerAt(lua_State* L, const vcCadLayerManager* m, const luaListPosition* pos)
{
    luaCheck(m, "GetAt");
    return PushLayer(L, m, static_cast<vcCadLayer*>(ManagerNode(m, pos, "GetAt")->data));
}
// Works as LayerWalk does, for layers: the layer at the position comes first, then the next or
// previous position. A script that wants to remove the layer can therefore step on first and still
// hold both.
template <bool forward> int ManagerWalk(lua_State* L)
{
    const char* member = forward ? "GetNext" : "GetPrev";
    vcCadLayerManager* m = luaArg<vcCadLayerManager>(L, 1, member);
    vdListNode* node = ManagerNode(m, luaArg<luaListPosition>(L, 2, member), member);
    object layer = PushLayer(L, m, static_cast<vcCadLayer*>(node->data));
    object moved = luaPushPosition(L, ListKey(m), forward ? node->next : node->prev);
    layer.push(L);
    moved.push(L);
    return 2;
}

bool RegisterCadLayerManager(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    module(L)[(class_<vcCadLayerManager, fwObject>("CadLayerManager")
                   .def("AddLayer", &AddLayer)
                   .def("RemoveLayer", &RemoveLayer)
                   .def("GetLayerWithId", &LayerWithId)
                   .def("FindLayerWithName", &FindLayerWithName)
                   .def("GetLayerWithName", &GetLayerWithName)
                   .def("GetActiveLayer", &ActiveLayer)
                   .def("SetActiveLayer", &SetActiveLayer)
                   .property("Count", &LayerCount)
                   .property("IsEmpty", &NoLayers)
                   .def("GetHeadPosition", &ManagerHead)
                   .def("GetTailPosition", &ManagerTail)
                   .def("GetAt", &ManagerAt))];
    // Attached by class name, so the class has to be registered first.
    luaAddRawMethod(L, "CadLayerManager", "GetNext", &luaRaw<&ManagerWalk<true>>);
    luaAddRawMethod(L, "CadLayerManager", "GetPrev", &luaRaw<&ManagerWalk<false>>);
    return true;
}
} // namespace

// The manager's methods take and return CadLayer objects, the class that the luaCadLayer module
// registers, so scripts that work with layers depend on both entries.
LUA_MODULE_ENTRY(s_cadLayerManagerModule, L"luaCadLayerManager", RegisterCadLayerManager);
LUA_MODULE_ENTRY(s_cadLayerModule, L"luaCadLayer", RegisterCadLayer);
