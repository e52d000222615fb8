// The script module "luaContourGroup": lists of contours. An owning group's contours are its parts; the
// contours of a group that does not own them stay the script's, and the group keeps them alive.

#include "engines/vdGroupOffsetting.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "luabindings/luaBindingSupport.h"
#include "luabindings/luaParts.h"
#include "scripting/luaModuleRegistrar.h"

#include <luabind/class.hpp>
#include <luabind/function.hpp>

#include <utility>
#include <vector>

namespace {
using luabind::argument;
using luabind::object;

// The ownership choice made here decides how contours are tracked later: Settle, PushMember,
// Remove, RemoveAt and DeleteOpenVectors all branch on OwnsContours.
void InitGroup(const argument& self, bool owns)
{
    luaInit(self, new vdContourGroup(owns));
}

// Compares addresses and does not look inside c, so it can be asked about a contour that has
// already been deleted. AppendGroup and DeleteOpenVectors depend on that. The search is linear in
// the size of the group.
bool Contains(const vdContourGroup& g, const vdContour* c)
{
    for (POSITION pos = g.GetHeadPosition(); pos; pos = pos->next) {
        if (pos->data == c)
            return true;
    }
    return false;
}

// A contour of an owning group is pushed as a part tied to the group's track. In a group that does
// not own, the contour's ownership is left as it stands.
object PushMember(lua_State* L, const vdContourGroup* g, vdContour* c)
{
    if (g->OwnsContours())
        return luaPush(L, c, luaHold::part, luaTrackOf(L, g), &luaContourOfGroup);
    return luaPush(L, c, luaHold::existing);
}

// A contour the group now holds: its part when the group owns it, else kept by the group for the script.
void Settle(lua_State* L, vdContourGroup* g, vdContour* c, std::shared_ptr<luaTrack> track)
{
    std::shared_ptr<luaTrack> group = luaTrackOf(L, g);
    // AppendGroup can pass a null track for a contour the script has not met; one is made here so
    // that the new ownership can be recorded.
    if (!track)
        track = luaDetail::TrackFor(L, c);
    if (g->OwnsContours()) {
        track->BecomePart(group, &luaContourOfGroup);
    } else {
        track->GiveToScript();
        // Keeping the track ties the contour's life to the group's, so the list does not point at
        // a contour that went away with the last script variable. Whoever takes the contour out
        // has to call Release.
        group->Keep(track);
    }
}

// Shared by AddHead and AddTail. The contour must be the script's own, since the group may take it
// over or, if it is empty, delete it.
bool Add(lua_State* L, vdContourGroup* g, vdContour* c, bool atHead, const char* member)
{
    luaCheck(g, member);
    std::shared_ptr<luaTrack> track = luaRequireScripts(L, luaCheck(c, member), member);
    luaNoteChange();
    // Read before the call, because the group deletes an empty contour and c must not be touched
    // afterwards.
    const bool empty = c->IsEmpty();
    const bool done = atHead ? g->AddHead(c) : g->AddTail(c);
    if (empty)
        track->Forget(); // the group deleted it
    else
        Settle(L, g, c, track);
    return done;
}
bool AddHead(lua_State* L, vdContourGroup* g, vdContour* c)
{
    return Add(L, g, c, true, "AddHead");
}
bool AddTail(lua_State* L, vdContourGroup* g, vdContour* c)
{
    return Add(L, g, c, false, "AddTail");
}

// Moves the contours of other into g, which deletes other in the process; that is why other must
// be the script's. Appending a group to itself is refused with false.
bool AppendGroup(lua_State* L, vdContourGroup* g, vdContourGroup* other)
{
    luaCheck(g, "AppendGroup");
    std::shared_ptr<luaTrack> otherTrack = luaRequireScripts(L, luaCheck(other, "AppendGroup"), "AppendGroup");
    if (other == g)
        return false;
    // The contours and their tracks are noted beforehand, as the list of other is gone once the
    // append succeeds. If the append fails, just this local list has been filled and the tracks
    // are unchanged.
    std::vector<std::pair<vdContour*, std::shared_ptr<luaTrack>>> moving;
    for (POSITION pos = other->GetHeadPosition(); pos; pos = pos->next) {
        auto* c = static_cast<vdContour*>(pos->data);
        moving.emplace_back(c, luaFindTrack(L, c));
    }
    luaNoteChange();
    if (!g->AppendGroup(other))
        return false;
    otherTrack->Forget(); // deleted by the group
    for (auto& [c, track] : moving) {
        // Undoes the hold that other had on the contour, so that Settle can set up the one that
        // suits g.
        if (track)
            otherTrack->Release(c);
        // Membership in g tells the moved contours from the deleted ones. If other held A, B and
        // an empty E, then A and B are settled in g and the track of E is forgotten.
        if (Contains(*g, c))
            Settle(L, g, c, track);
        else if (track)
            track->Forget(); // an empty contour, deleted
    }
    return true;
}

// Shared by RemoveHead and RemoveTail. Ownership goes to the script before the contour leaves the
// list, and a null contour from the group is pushed as null.
object Remove(lua_State* L, vdContourGroup* g, bool head, const char* member)
{
    luaCheck(g, member);
    luaNoteChange();
    luaGiveToScript(L, head ? g->GetHead() : g->GetTail());
    vdContour* c = head ? g->RemoveHead() : g->RemoveTail();
    // An owning group holds no kept track for its contours, so there is nothing to release.
    // Otherwise the hold set up by Settle has to be dropped, or the group would go on keeping a
    // contour it no longer lists.
    if (!c || g->OwnsContours())
        return luaPush(L, c, luaHold::script);
    luaTrackOf(L, g)->Release(c);
    return luaPush(L, c, luaHold::script);
}
object RemoveHead(lua_State* L, vdContourGroup* g)
{
    return Remove(L, g, true, "RemoveHead");
}
object RemoveTail(lua_State* L, vdContourGroup* g)
{
    return Remove(L, g, false, "RemoveTail");
}

void RemoveAt(lua_State* L, vdContourGroup* g, const luaListPosition* pos)
{
    luaCheck(g, "RemoveAt");
    vdListNode* node = luaPositionNode<vdListNode>(pos, *g, "RemoveAt");
    luaNoteChange();
    luaGiveToScript(L, static_cast<vdContour*>(node->data));
    vdContour* c = g->RemoveAt(node);
    // Taken out of the list, the contour is the script's: deleted once nothing in the script refers to it.
    std::shared_ptr<luaTrack> track = luaFindTrack(L, c);
    // The local shared_ptr holds the track while the group drops its own hold, so the track is
    // still there for GiveToScript below.
    if (!g->OwnsContours() && track)
        luaTrackOf(L, g)->Release(c);
    // Without a track the script has not met this contour. One is made because this method returns
    // nothing, so no push would give the contour an owner.
    if (!track)
        track = luaDetail::TrackFor(L, c);
    track->GiveToScript();
}

// Returns the group's own count of removed contours. For an owning group the list of noted
// contours stays empty and the loop after the call does nothing.
int DeleteOpenVectors(lua_State* L, vdContourGroup* g)
{
    luaCheck(g, "DeleteOpenVectors");
    std::vector<std::pair<vdContour*, std::shared_ptr<luaTrack>>> kept;
    if (!g->OwnsContours()) {
        for (POSITION pos = g->GetHeadPosition(); pos; pos = pos->next) {
            auto* c = static_cast<vdContour*>(pos->data);
            kept.emplace_back(c, luaFindTrack(L, c));
        }
    }
    luaNoteChange();
    const int removed = g->DeleteOpenVectors();
    std::shared_ptr<luaTrack> group = luaTrackOf(L, g);
    for (auto& [c, track] : kept) {
        // Contours still in the group keep their tracks. For one that has left, the group's hold
        // is released and the track forgotten. With five tracked contours of which two are open,
        // two tracks go and three stay.
        if (track && !Contains(*g, c)) {
            group->Release(c);
            track->Forget();
        }
    }
    return removed;
}

object Clone(lua_State* L, const vdContourGroup* g)
{
    return luaPush(L, luaCheck(g, "Clone")->Clone(), luaHold::script);
}
// The offset contours come back in a separate group that belongs to the script; OffsetOpen hands
// over its result in the same way.
object Offset(lua_State* L, vdContourGroup* g, double offset, double stepover, int count, bool flag)
{
    luaCheck(g, "Offset");
    luaNoteChange();
    return luaPush(L, vdGroupOffsetting::Offset(*g, offset, stepover, count, flag), luaHold::script);
}
object OffsetOpen(lua_State* L, vdContourGroup* g, double offset, double stepover, int count, bool flag)
{
    luaCheck(g, "OffsetWithOpenVectors");
    luaNoteChange();
    return luaPush(L, vdGroupOffsetting::OffsetWithOpenVectors(*g, offset, stepover, count, flag), luaHold::script);
}
object TolerancedCopy(lua_State* L, const vdContourGroup* g, double tol)
{
    return luaPush(L, luaCheck(g, "CreateTolerancedCopy")->CreateTolerancedCopy(tol), luaHold::script);
}
bool Smash(vdContourGroup* g, double tol, bool keepArcs)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // tolerances, since a comparison with NaN is false. These cases return before a change is
    // noted.
    if (!(tol > 0.0))
        return false;
    luaNoteChange();
    return luaCheck(g, "Smash")->Smash(tol, keepArcs);
}
bool MakeOffsetsSquare(vdContourGroup* g, double offset, bool sameTurn, double maxExtension)
{
    luaNoteChange();
    luaCheck(g, "MakeOffsetsSquare")->MakeOffsetsSquare(offset, sameTurn, maxExtension);
    // The result is true whenever the call returns, so it tells the script nothing about how many
    // corners were altered.
    return true;
}

object Head(lua_State* L, const vdContourGroup* g)
{
    return PushMember(L, g, luaCheck(g, "GetHead")->GetHead());
}
object Tail(lua_State* L, const vdContourGroup* g)
{
    return PushMember(L, g, luaCheck(g, "GetTail")->GetTail());
}
object HeadPosition(lua_State* L, const vdContourGroup* g)
{
    // The group is itself the list, so its own address goes with the position; GetAt, RemoveAt and
    // the walking methods resolve positions against the same group.
    return luaPushPosition(L, g, luaCheck(g, "GetHeadPosition")->GetHeadPosition());
}
object TailPosition(lua_State* L, const vdContourGroup* g)
{
    return luaPushPosition(L, g, luaCheck(g, "GetTailPosition")->GetTailPosition());
}
object GetAt(lua_State* L, const vdContourGroup* g, const luaListPosition* pos)
{
    luaCheck(g, "GetAt");
    return PushMember(L, g, static_cast<vdContour*>(luaPositionNode<vdListNode>(pos, *g, "GetAt")->data));
}

// Returns the contour at the position and then the neighbouring position. From the tail, GetNext
// gives the tail contour and a position made from a null node. The contour goes through
// PushMember, so walking leaves ownership as it was.
template <bool forward> int Walk(lua_State* L)
{
    const char* member = forward ? "GetNext" : "GetPrev";
    vdContourGroup* g = luaArg<vdContourGroup>(L, 1, member);
    vdListNode* node = luaPositionNode<vdListNode>(luaArg<luaListPosition>(L, 2, member), *g, member);
    object c = PushMember(L, g, static_cast<vdContour*>(node->data));
    object moved = luaPushPosition(L, g, forward ? node->next : node->prev);
    c.push(L);
    moved.push(L);
    return 2;
}

bool RegisterContourGroup(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    // OwnsContours has no setter, so a script fixes it when it constructs the group. Methods that
    // add or remove contours use the functions above instead of luaMember, because the tracks must
    // follow the list.
    module(L)[(class_<vdContourGroup, fwObject>("ContourGroup")
                   .def("__init", &InitGroup)
                   .def("Clone", &Clone)
                   .def("Offset", &Offset)
                   .def("OffsetWithOpenVectors", &OffsetOpen)
                   .def("CreateTolerancedCopy", &TolerancedCopy)
                   .property("IsEmpty", &luaMember<&vdContourGroup::IsEmpty>::call)
                   .property("Count", &luaMember<&vdContourGroup::Count>::call)
                   .property("ClosedCount", &luaMember<&vdContourGroup::ClosedCount>::call)
                   .property("OpenCount", &luaMember<&vdContourGroup::OpenCount>::call)
                   .property("OwnsContours", &luaMember<&vdContourGroup::OwnsContours>::call)
                   .property("BoundingBox2D", &luaMember<&vdContourGroup::BoundingBox2D>::call)
                   .property("BoundingBox3D", &luaMember<&vdContourGroup::BoundingBox3D>::call)
                   .def("GetLength", &luaMember<&vdContourGroup::GetLength>::call)
                   .def("DeleteOpenVectors", &DeleteOpenVectors)
                   .def("SetZHeight", &luaMember<&vdContourGroup::SetZHeight>::call)
                   .def("OffsetInZ", &luaMember<&vdContourGroup::OffsetInZ>::call)
                   .def("Reverse", &luaMember<&vdContourGroup::Reverse>::call)
                   .def("Transform", &luaMember<&vdContourGroup::Transform>::call)
                   .def("ContainsBeziers", &luaMember<&vdContourGroup::ContainsBeziers>::call)
                   .def("Smash", &Smash)
                   .def("MakeOffsetsSquare", &MakeOffsetsSquare)
                   .def("AppendGroup", &AppendGroup)
                   .def("AddHead", &AddHead)
                   .def("AddTail", &AddTail)
                   .def("RemoveHead", &RemoveHead)
                   .def("RemoveTail", &RemoveTail)
                   .def("GetHeadPosition", &HeadPosition)
                   .def("GetTailPosition", &TailPosition)
                   .def("GetAt", &GetAt)
                   .def("RemoveAt", &RemoveAt)
                   .def("GetHead", &Head)
                   .def("GetTail", &Tail))];
    // Raw methods, since they return two values; they attach to the class registered just above.
    luaAddRawMethod(L, "ContourGroup", "GetNext", &luaRaw<&Walk<true>>);
    luaAddRawMethod(L, "ContourGroup", "GetPrev", &luaRaw<&Walk<false>>);
    return true;
}
} // namespace

LUA_MODULE_ENTRY(s_contourGroupModule, L"luaContourGroup", RegisterContourGroup);
