// The script module "luaVectorSelection": lists of drawing objects, the job's selection and the copy of the
// selected vectors. The selection never hands its objects to the script: taking one off the selection
// deselects it, and adding one selects it.

#include "app/KorvaneCadDoc.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcSelectionList.h"
#include "drawing/veEntityGroup.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "luabindings/luaBindingSupport.h"
#include "luabindings/luaParts.h"
#include "scripting/luaModuleRegistrar.h"

#include <luabind/class.hpp>
#include <luabind/function.hpp>

#include <memory>

namespace {
using luabind::argument;
using luabind::object;

// Null for a plain list, so callers use the result both as the test for the selection and as the
// way to its own Add and Remove.
vcSelectionList* AsSelection(vcCadObjectList* list)
{
    return dynamic_cast<vcSelectionList*>(list);
}

// An object of a list: the job's for the selection, the list's part when it owns its objects, and the script's
// own (kept by the list) otherwise.
object PushMember(lua_State* L, const vcCadObjectList* list, vcCadObject* o)
{
    // The selection is tested before ownership, so its members are handed out as the job's
    // whatever IsOwning() answers.
    if (dynamic_cast<const vcSelectionList*>(list))
        return luaPush(L, o, luaHold::job, {}, &luaObjectOfJob);
    // The list's track goes with the handle, since the object belongs to the list and not to the
    // script.
    if (list->IsOwning())
        return luaPush(L, o, luaHold::part, luaTrackOf(L, list), &luaObjectOfList);
    return luaPush(L, o, luaHold::existing);
}

// The owns flag chosen here decides later which path Add, Remove and PushMember take for this
// list.
void InitList(const argument& self, bool owns)
{
    luaInit(self, new vcCadObjectList(owns));
}

// Only objects of the open job can be selected.
void RequireJobObject(const vcCadObject* o, const char* member)
{
    // Without an open document nothing passes: a missing job and an object from elsewhere raise
    // the same error.
    KorvaneCadDoc* doc = luaGetOpenDocument();
    if (!doc || !luaObjectOfJob(doc, o))
        throw luaBindingError(std::string(member) + ": only objects of the open job can be selected");
}

// Shared by AddHead and AddTail, which scripts can also call on the selection because it derives
// from the list. There the call selects the object; on a plain list it also settles who keeps the
// object afterwards.
bool Add(lua_State* L, vcCadObjectList* list, vcCadObject* o, bool atHead, const char* member)
{
    luaCheck(list, member);
    luaCheck(o, member);
    luaNoteChange();
    if (vcSelectionList* selection = AsSelection(list)) {
        RequireJobObject(o, member);
        // The selection's second argument means "at the tail", the opposite of atHead; the last
        // one is its silent flag.
        return selection->Add(o, !atHead, false);
    }
    // Fetched before the list changes, because the object's track is needed afterwards to record
    // its new keeper.
    std::shared_ptr<luaTrack> track = luaRequireScripts(L, o, member);
    // A refused object leaves here with its track unchanged, so it stays the script's as before.
    if (!(atHead ? list->AddHead(o) : list->AddTail(o)))
        return false;
    // An owning list turns the object into a part of itself. Any other list just keeps the
    // object's track, so the object stays the script's own while the list refers to it.
    if (list->IsOwning())
        track->BecomePart(luaTrackOf(L, list), &luaObjectOfList);
    else
        luaTrackOf(L, list)->Keep(track);
    return true;
}
bool AddHead(lua_State* L, vcCadObjectList* list, vcCadObject* o)
{
    return Add(L, list, o, true, "AddHead");
}
bool AddTail(lua_State* L, vcCadObjectList* list, vcCadObject* o)
{
    return Add(L, list, o, false, "AddTail");
}

// Takes the object off one end and returns it with the hold that fits the list: still the job's
// for the selection, the script's after an owning list, and the existing one otherwise.
object Remove(lua_State* L, vcCadObjectList* list, bool head, const char* member)
{
    luaCheck(list, member);
    luaNoteChange();
    // Only read here, not yet removed: the branches below need the object while it is still on the
    // list.
    vcCadObject* o = head ? list->GetHead() : list->GetTail();
    // An empty list gives the script a null object instead of an error.
    if (!o)
        return luaPush(L, o, luaHold::script);
    if (vcSelectionList* selection = AsSelection(list)) {
        // Deselected, and still the job's.
        selection->Remove(o, false);
        return luaPush(L, o, luaHold::job, {}, &luaObjectOfJob);
    }
    if (list->IsOwning()) {
        // The object passes to the script before the list drops it, so that the push below finds
        // it as the script's.
        luaGiveToScript(L, o);
        return luaPush(L, head ? list->RemoveHead() : list->RemoveTail(), luaHold::script);
    }
    // The handle is made while the list still keeps the object; Release ends that hold, and only
    // then does the node go.
    object result = luaPush(L, o, luaHold::existing);
    luaTrackOf(L, list)->Release(o);
    head ? list->RemoveHead() : list->RemoveTail();
    return result;
}
object RemoveHead(lua_State* L, vcCadObjectList* list)
{
    return Remove(L, list, true, "RemoveHead");
}
object RemoveTail(lua_State* L, vcCadObjectList* list)
{
    return Remove(L, list, false, "RemoveTail");
}

void Transform(vcCadObjectList* list, const geMatrix3& m)
{
    luaNoteChange();
    luaCheck(list, "Transform")->Transform(m);
}
// The list is pushed along with the position, because GetAt and Walk need both to get back to the
// node.
object Head(lua_State* L, const vcCadObjectList* list)
{
    return luaPushPosition(L, list, luaCheck(list, "GetHeadPosition")->GetHeadPosition());
}
object Tail(lua_State* L, const vcCadObjectList* list)
{
    return luaPushPosition(L, list, luaCheck(list, "GetTailPosition")->GetTailPosition());
}
object GetAt(lua_State* L, const vcCadObjectList* list, const luaListPosition* pos)
{
    luaCheck(list, "GetAt");
    return PushMember(L, list, static_cast<vcCadObject*>(luaPositionNode<vdListNode>(pos, *list, "GetAt")->data));
}
// GetNext and GetPrev in one: returns the object at the position and the position moved one node
// on or back, so a script writes "o, pos = list:GetNext(pos)". It works on the Lua stack directly
// because it has two results.
template <bool forward> int Walk(lua_State* L)
{
    const char* member = forward ? "GetNext" : "GetPrev";
    vcCadObjectList* list = luaArg<vcCadObjectList>(L, 1, member);
    vdListNode* node = luaPositionNode<vdListNode>(luaArg<luaListPosition>(L, 2, member), *list, member);
    object o = PushMember(L, list, static_cast<vcCadObject*>(node->data));
    object moved = luaPushPosition(L, list, forward ? node->next : node->prev);
    // The push order is the order of the results: the object first, then the moved position.
    o.push(L);
    moved.push(L);
    return 2;
}

// ---- the selection ---------------------------------------------------------------------------------------------

void Clear(vcSelectionList* s)
{
    luaNoteChange();
    luaCheck(s, "Clear")->Clear();
}
bool CanSelect(vcSelectionList* s, vcCadObject* o)
{
    return luaCheck(s, "CanSelect")->CanSelect(luaCheck(o, "CanSelect"));
}
// Here the script picks the end and the silent flag itself. The job check comes before the change
// is noted, so a refused object does not count as a change.
bool SelectionAdd(vcSelectionList* s, vcCadObject* o, bool atTail, bool silent)
{
    luaCheck(s, "Add");
    luaCheck(o, "Add");
    RequireJobObject(o, "Add");
    luaNoteChange();
    return s->Add(o, atTail, silent);
}
bool SelectionRemove(vcSelectionList* s, vcCadObject* o, bool silent)
{
    luaNoteChange();
    return luaCheck(s, "Remove")->Remove(luaCheck(o, "Remove"), silent);
}
geBox2 SelectionBox(vcSelectionList* s)
{
    return luaCheck(s, "GetBoundingBox")->GetBoundingBox();
}
int RemoveOnLayer(vcSelectionList* s, const UUID& id)
{
    luaNoteChange();
    return luaCheck(s, "RemoveOnLayer")->RemoveOnLayer(id);
}

// Returns a new group that belongs to the script, or null when no job is open, nothing is selected
// or no complete set of contours can be made.
object CreateCopyOfSelectedContours(lua_State* L, bool smashBeziers, bool smashArcs, double tolerance)
{
    KorvaneCadDoc* doc = luaGetOpenDocument();
    if (!doc)
        return luaPush(L, static_cast<vdContourGroup*>(nullptr), luaHold::script);
    // Written as a negation so that NaN, like zero and negative values, also gets the default:
    // twenty times the units tolerance of the job's own units.
    if (!(tolerance > 0.0))
        tolerance = 20.0 * (doc->InMM() ? KorvaneCadDoc::kUnitsToleranceMM : KorvaneCadDoc::kUnitsToleranceInch);
    veEntityGroup ids(doc, false);
    if (ids.GetCount() == 0)
        return luaPush(L, static_cast<vdContourGroup*>(nullptr), luaHold::script);
    // Starts true and may be cleared by the call below. A group that comes back with it cleared is
    // dropped whole, so the script does not get part of its selection.
    bool allHaveFlag = true;
    std::unique_ptr<vdContourGroup> group(doc->GetEntityGroupContours(&ids, &allHaveFlag, false));
    if (!group || group->IsEmpty() || !allHaveFlag)
        return luaPush(L, static_cast<vdContourGroup*>(nullptr), luaHold::script);
    if (smashBeziers || smashArcs) {
        for (POSITION pos = group->GetHeadPosition(); pos;) {
            vdContour* c = vdContourGroup::GetNext(pos);
            // The second argument is true only when beziers are to be smashed and arcs are not.
            // With both flags set, one call serves a contour that has both kinds, hence the else.
            if (smashBeziers && c->ContainsBeziers())
                c->Smash(tolerance, !smashArcs);
            else if (smashArcs && c->ContainsArcs())
                c->Smash(tolerance, false);
        }
    }
    return luaPush(L, group.release(), luaHold::script);
}

bool RegisterVectorSelection(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    // SelectionList names CadObjectList as its base, so the functions of the list also receive the
    // selection and have to tell the two apart themselves.
    module(L)[(class_<vcCadObjectList>("CadObjectList")
                   .def("__init", &InitList)
                   .property("Count", &luaMember<&vcCadObjectList::GetCount>::call)
                   .property("IsEmpty", &luaMember<&vcCadObjectList::IsEmpty>::call)
                   .def("CanTransform", &luaMember<&vcCadObjectList::CanTransform>::call)
                   .def("Transform", &Transform)
                   .def("AddHead", &AddHead)
                   .def("AddTail", &AddTail)
                   .def("RemoveHead", &RemoveHead)
                   .def("RemoveTail", &RemoveTail)
                   .def("GetHeadPosition", &Head)
                   .def("GetTailPosition", &Tail)
                   .def("GetAt", &GetAt),
               class_<vcSelectionList, vcCadObjectList>("SelectionList")
                   .def("Clear", &Clear)
                   .def("CanSelect", &CanSelect)
                   .def("Add", &SelectionAdd)
                   .def("Remove", &SelectionRemove)
                   .def("GroupSelectionFinished", &luaMember<&vcSelectionList::GroupSelectionFinished>::call)
                   .def("GetBoundingBox", &SelectionBox)
                   .def("RemoveOnLayer", &RemoveOnLayer),
               def("CreateCopyOfSelectedContours", &CreateCopyOfSelectedContours))];
    // Added after the class_ block because the classes must exist by then, and to both names
    // because these raw methods are not among the members the block passes from base to derived
    // class.
    for (const char* cls : {"CadObjectList", "SelectionList"}) {
        luaAddRawMethod(L, cls, "GetNext", &luaRaw<&Walk<true>>);
        luaAddRawMethod(L, cls, "GetPrev", &luaRaw<&Walk<false>>);
    }
    return true;
}
} // namespace

LUA_MODULE_ENTRY(s_vectorSelectionModule, L"luaVectorSelection", RegisterVectorSelection);
