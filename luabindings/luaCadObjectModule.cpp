// The script module "luaCadObject": the drawing objects of the job, the functions that wrap contours and
// groups into new objects, and the checked casts. New objects are the script's until a layer takes them.

#include "drawing/txtBlock.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadMarker.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadPolyline.h"
#include "drawing/vcCadToolpathOutline.h"
#include "drawing/vcCadToolpathPreview.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "luabindings/luaParameterList.h"
#include "luabindings/luaParts.h"
#include "scripting/luaModuleRegistrar.h"
#include "util/utUuid.h"

#include <luabind/class.hpp>
#include <luabind/function.hpp>

#include <algorithm>
#include <memory>

namespace {
using luabind::argument;
using luabind::object;

// The copy belongs to the script whoever holds the original, and it is not put into a layer here.
object Clone(lua_State* L, const vcCadObject* o)
{
    return luaPush(L, luaCheck(o, "Clone")->Clone(), luaHold::script);
}
std::string Id(const vcCadObject* o)
{
    return luaString(utUuidToString(&luaCheck(o, "Id")->GetId()));
}
// An empty or unreadable text leaves the identifier as it is.
void SetId(vcCadObject* o, const luabind::object& text)
{
    luaCheck(o, "Id");
    // The bytes are kept in a named variable because constData points into them and must stay
    // valid while the text is parsed.
    const QByteArray bytes = luaDefaultText(text, "Id").toUtf8();
    // Starts from the current identifier, and SetId is reached after a successful parse, so a
    // half-read text cannot end up in the object.
    UUID id = o->GetId();
    if (!bytes.isEmpty() && utUuidFromString(bytes.constData(), &id))
        o->SetId(id);
}
// Scripts can read this property but not assign it; SetLayer is the way to change it.
std::string LayerId(const vcCadObject* o)
{
    return luaString(utUuidToString(&luaCheck(o, "LayerId")->GetLayerId()));
}
bool IsVisible(const vcCadObject* o)
{
    return luaCheck(o, "IsVisible")->IsVisible();
}
void SetVisible(vcCadObject* o, bool on)
{
    // Visibility is one state flag among others, so SetFlag changes that flag by itself; SetLocked
    // does the same with its own flag.
    luaCheck(o, "IsVisible")->SetFlag(vcCadObject::kStateVisible, on);
}
bool IsLocked(const vcCadObject* o)
{
    return luaCheck(o, "IsLocked")->IsLocked();
}
void SetLocked(vcCadObject* o, bool on)
{
    luaCheck(o, "IsLocked")->SetFlag(vcCadObject::kStateLocked, on);
}
// Only the layer identifier changes; the object stays where it is.
void SetLayer(vcCadObject* o, const vcCadLayer* layer)
{
    luaCheck(o, "SetLayer")->SetLayer(luaCheck(layer, "SetLayer"));
}
// The contour remains the object's: the script gets it as a part tied to the object's track.
// CreateCadContour is the way to an independent object with a copy of it.
object GetContour(lua_State* L, vcCadObject* o)
{
    luaCheck(o, "GetContour");
    return luaPush(L, o->GetContour(), luaHold::part, luaTrackOf(L, o), &luaContourOfObject);
}
// Has the object add contour copies to the group, then sees to it that the new contours have an
// owner on the script side. An owning group needs no such step, as its contours are its parts.
bool AddContourCopy(lua_State* L, vcCadObject* o, vdContourGroup* group, double tol, luaNilOnly)
{
    luaCheck(o, "AddContourCopy");
    luaCheck(group, "AddContourCopy");
    luaNoteChange();
    // The native call wants a pointer to a flag. The script's last argument is not used for it;
    // this local stands in, and its value is not passed back.
    bool flag = true;
    const bool done = o->AddContourCopy(group, tol, &flag);
    // The copies of a group that does not own its contours are the script's, kept by the group.
    if (!group->OwnsContours()) {
        std::shared_ptr<luaTrack> keeper = luaTrackOf(L, group);
        // Scans the whole group, because the call does not say which contours are new. If two of
        // three contours already have live tracks, the third alone gets one here.
        for (POSITION pos = group->GetHeadPosition(); pos; pos = pos->next) {
            auto* c = static_cast<vdContour*>(pos->data);
            std::shared_ptr<luaTrack> known = luaFindTrack(L, c);
            // A track whose Get is null no longer stands for a contour, so it is treated like a
            // missing one. Contours with a live track are skipped and keep the ownership they
            // have.
            if (!known || !known->Get()) {
                std::shared_ptr<luaTrack> track = luaDetail::TrackFor(L, c);
                track->GiveToScript();
                // The group's track holds the contour's track, so the contour lives on even when
                // no script variable refers to it.
                keeper->Keep(track);
            }
        }
    }
    return done;
}
int Brightness(const vcCadBitmap* b)
{
    return luaCheck(b, "Brightness")->GetBrightness();
}
void SetBrightness(vcCadBitmap* b, int v)
{
    luaCheck(b, "Brightness")->SetBrightness(v);
}

void InitMarker(const argument& self, const luabind::object& text, const gePoint2& position, int style)
{
    // Scripts choose the text, position and style; the remaining constructor arguments are fixed
    // here. The new marker is handed to luaInit, which binds it to the script object under
    // construction.
    luaInit(self, new vcCadMarker(position, luaDefaultText(text, "CadMarker"), style, 200, 0, false, 200));
}
luabind::object MarkerText(lua_State* L, const vcCadMarker* m)
{
    const QString& label = luaCheck(m, "Text")->GetLabel();
    // An empty label reads as nil, not as an empty string. In Lua an empty string counts as true,
    // so nil lets a script write a plain test on Text.
    if (label.isEmpty()) {
        lua_pushnil(L);
        // The luabind object takes its own reference to the nil, so the stack slot can be popped
        // and the stack is left as it was found.
        luabind::object nil(luabind::from_stack(L, -1));
        lua_pop(L, 1);
        return nil;
    }
    return luabind::object(L, luaString(label));
}
// Empty text is stored like any other label, and Text then reads back as nil.
void SetMarkerText(vcCadMarker* m, const luabind::object& text)
{
    luaCheck(m, "Text")->SetLabel(luaDefaultText(text, "Text"));
}
gePoint2 MarkerPosition(const vcCadMarker* m)
{
    return luaCheck(m, "Position")->GetPosition();
}
void SetMarkerPosition(vcCadMarker* m, const gePoint2& p)
{
    luaCheck(m, "Position")->SetPosition(p);
}
void MarkerColour(vcCadMarker* m, double r, double g, double b)
{
    luaCheck(m, "SetColour")->SetColour(r, g, b);
}

// Wraps a clone, so the source contour keeps its owner and is not altered. A null or empty
// contour, or a failed clone, gives a null object instead of an error.
object CreateCadContour(lua_State* L, const vdContour* c)
{
    if (!c || c->IsEmpty())
        return luaPush(L, static_cast<vcCadContour*>(nullptr), luaHold::script);
    std::unique_ptr<vdContour> copy(c->Clone());
    if (!copy)
        return luaPush(L, static_cast<vcCadContour*>(nullptr), luaHold::script);
    return luaPush(L, new vcCadContour(copy.release()), luaHold::script);
}
object CreateCadGroup(lua_State* L, const vdContourGroup* g)
{
    if (!g || g->IsEmpty())
        return luaPush(L, static_cast<vcCadObjectGroup*>(nullptr), luaHold::script);
    // Held by a unique_ptr until it is pushed, so the early return below deletes the partly filled
    // group.
    auto group = std::make_unique<vcCadObjectGroup>();
    for (POSITION pos = g->GetHeadPosition(); pos;) {
        // GetNext returns the contour at pos and moves pos on, which is why the loop header has no
        // step. A group of three contours gives three vcCadContour objects, in the same order.
        const vdContour* c = vdContourGroup::GetNext(pos);
        std::unique_ptr<vdContour> copy(c->Clone());
        if (!copy)
            return luaPush(L, static_cast<vcCadObjectGroup*>(nullptr), luaHold::script);
        group->AddObject(new vcCadContour(copy.release()));
    }
    // Done once after the loop, so that bounds worked out while the group was being filled are not
    // kept.
    group->InvalidateBounds();
    return luaPush(L, group.release(), luaHold::script);
}

// An object of another type gives null, and ownership does not change, as the result refers to the
// existing object. A polyline also passes the cast to CadContour, its base class, while a plain
// contour fails the cast to CadPolyline.
template <class T> object Cast(lua_State* L, vcCadObject* o)
{
    return luaPush(L, dynamic_cast<T*>(luaCheck(o, "CastCadObject")), luaHold::existing);
}

bool RegisterCadObject(lua_State* L)
{
    if (!L)
        return false;
    using namespace luabind;
    // luaAddParameterMembers receives the class definition first and returns it, so the chain
    // continues from there. Base classes stand before those derived from them, CadContour before
    // CadPolyline for instance; keep that order when adding a class.
    module(L)[(luaAddParameterMembers<vcCadObject>(class_<vcCadObject, fwObject>("CadObject"))
                   .def("Clone", &Clone)
                   .property("Id", &Id, &SetId)
                   .property("LayerId", &LayerId)
                   .property("IsBitmap", &luaMember<&vcCadObject::IsBitmap>::call)
                   .property("IsSelected", &luaMember<&vcCadObject::IsSelected>::call)
                   .property("IsVisible", &IsVisible, &SetVisible)
                   .property("IsLocked", &IsLocked, &SetLocked)
                   .def("SetLayer", &SetLayer)
                   .def("GetBoundingBox", &luaMember<&vcCadObject::GetBoundingBox>::call)
                   .def("InvalidateBounds", &luaMember<&vcCadObject::InvalidateBounds>::call)
                   .def("CanTransform", &luaMember<&vcCadObject::CanTransform>::call)
                   .def("Transform", &luaMember<&vcCadObject::Transform>::call)
                   .def("GetContour", &GetContour)
                   .def("AddContourCopy", &AddContourCopy)
                   .def("IncrementModificationCount", &luaMember<&vcCadObject::IncrementModificationCount>::call)
                   .def("GetModificationCount", &luaMember<&vcCadObject::GetModificationCount>::call)
                   .def("Modified", &luaMember<&vcCadObject::Modified>::call),
               class_<vcCadObjectGroup, vcCadObject>("CadObjectGroup"), class_<vcCadContour, vcCadObject>("CadContour"),
               class_<vcCadBitmap, vcCadObject>("CadBitmap").property("Brightness", &Brightness, &SetBrightness),
               class_<vcCadToolpathOutline, vcCadObject>("CadToolpathOutline"),
               class_<vcCadToolpathPreview, vcCadObject>("CadToolpathPreview"),
               class_<txtBlock, vcCadObject>("CadTxtBlock"),
               class_<vcCadMarker, vcCadObject>("CadMarker")
                   .def("__init", &InitMarker)
                   .property("Text", &MarkerText, &SetMarkerText)
                   .property("Position", &MarkerPosition, &SetMarkerPosition)
                   .def("SetColour", &MarkerColour)
                   .def("SetColor", &MarkerColour),
               class_<vcCadPolyline, vcCadContour>("CadPolyline"), def("CreateCadContour", &CreateCadContour),
               def("CreateCadGroup", &CreateCadGroup), def("CastCadObjectToCadBitmap", &Cast<vcCadBitmap>),
               def("CastCadObjectToCadContour", &Cast<vcCadContour>),
               def("CastCadObjectToCadObjectGroup", &Cast<vcCadObjectGroup>),
               def("CastCadObjectToCadPolyline", &Cast<vcCadPolyline>),
               def("CastCadObjectToCadToolpathOutline", &Cast<vcCadToolpathOutline>),
               def("CastCadObjectToCadToolpathPreview", &Cast<vcCadToolpathPreview>),
               def("CastCadObjectToTxtBlock", &Cast<txtBlock>))];
    return true;
}
} // namespace

// The layer module hands out objects of these classes, so scripts that walk a layer rely on this
// registration as well.
LUA_MODULE_ENTRY(s_cadObjectModule, L"luaCadObject", RegisterCadObject);
