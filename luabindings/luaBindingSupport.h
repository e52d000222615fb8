#pragma once
// What every script module shares: where the open job is found, how program objects are handed to scripts
// (one Lua object per program object, with who holds it), the argument and result conversions that luabind
// does not do by itself, and the raw functions with more than one result.
//
// Ownership: each program object a script refers to has one track. A track is held by the script (the object
// is deleted when the last Lua reference and the last reference from a part of it go), by the program (the
// object is part of another object, its owner, or of the open job) or is gone. A part keeps its owner's track
// alive, and is checked against its owner whenever something may have changed since the last check, so a
// reference to a deleted part raises a Lua error instead of reaching freed memory. Adopting members take only
// objects that the script holds.

#include "scripting/KorvaneScriptInterface.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <luabind/object.hpp>

// After the binding layer's own headers, which they need.
#include <luabind/detail/instance_holder.hpp>
#include <luabind/detail/object_rep.hpp>

#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

class KorvaneCadDoc;
class fwObject;
class luaSession;

// The open job of the program (the application's, or the command-line tool's); null when none.
using luaDocumentSource = KorvaneCadDoc* (*)();
void luaSetDocumentSource(luaDocumentSource source);
KorvaneCadDoc* luaGetOpenDocument();

// A failure inside a bound function; luabind turns it into a Lua error with the text.
struct luaBindingError : std::runtime_error
{
    explicit luaBindingError(const std::string& text) : std::runtime_error(text) {}
};

// Raised every time a bound function may have changed, moved or deleted program objects; a part checked at an
// older count is checked again against its owner before use.
void luaNoteChange();
uint64_t luaChangeCount();

// Tells whether the container holds the object. `container` is the owner's object (a fwObject) or, for parts
// of the job, the open document.
using luaContainsFunction = bool (*)(void* container, const fwObject* object);

class luaTrack : public std::enable_shared_from_this<luaTrack>
{
public:
    enum class Holder
    {
        script,
        program,
        gone
    };

    luaTrack(const std::shared_ptr<luaSession>& session, fwObject* object);
    ~luaTrack();
    luaTrack(const luaTrack&) = delete;
    luaTrack& operator=(const luaTrack&) = delete;

    // The object while it exists; null once it is gone.
    fwObject* Get();
    Holder GetHolder() const { return m_holder; }
    bool IsScripts() const { return m_holder == Holder::script && m_object; }

    // The script holds the object from now on (it is deleted with the track).
    void GiveToScript();
    // The object is a part of `owner` (or, for a null owner, of the open job).
    void BecomePart(const std::shared_ptr<luaTrack>& owner, luaContainsFunction contains);
    // The object lives as long as the process.
    void BecomeProcessWide();
    // The program deleted the object.
    void Forget();

    // References that a non-owning container of the script keeps on the script's objects it holds.
    void Keep(const std::shared_ptr<luaTrack>& track);
    void Release(const fwObject* object);
    bool IsKept() const { return m_keptBy > 0; }

    const std::type_info* Type() const { return m_type; }
    fwObject* Object() const { return m_object; }

private:
    std::shared_ptr<luaSession> m_session;
    fwObject* m_object;
    const std::type_info* m_type;
    Holder m_holder = Holder::gone;
    std::shared_ptr<luaTrack> m_owner;
    KorvaneCadDoc* m_document = nullptr;
    luaContainsFunction m_contains = nullptr;
    uint64_t m_checked = 0;
    std::vector<std::shared_ptr<luaTrack>> m_kept;
    int m_keptBy = 0;
    bool m_processWide = false;
};

// The holder of every bound program object in its Lua object.
template <class T> struct luaRef
{
    std::shared_ptr<luaTrack> track;
    T* pointer = nullptr;
};

template <class T> T* get_pointer(const luaRef<T>& ref)
{
    return ref.track && ref.track->Get() ? ref.pointer : nullptr;
}

// The state's table of tracks (one per object) and of the Lua objects made for them.
class luaSession
{
public:
    luaTrack* Find(const fwObject* object) const;
    void Enter(luaTrack* track);
    void Leave(luaTrack* track);

private:
    std::unordered_map<const fwObject*, luaTrack*> m_tracks;
};

std::shared_ptr<luaSession> luaGetSession(lua_State* L);
// The track of an object the script refers to, or null.
std::shared_ptr<luaTrack> luaFindTrack(lua_State* L, const fwObject* object);

namespace luaDetail {
void PushCached(lua_State* L, const fwObject* key);
void StoreCached(lua_State* L, const fwObject* key, int index);
std::shared_ptr<luaTrack> TrackFor(lua_State* L, fwObject* object);
} // namespace luaDetail

// Pushes the Lua object of `object` (nil for null) as its run-time class. How the object is held:
enum class luaHold
{
    script,   // new, or taken out of its container: the script's
    part,     // a part of `owner`, tested with `contains`
    job,      // a part of the open job (owner null), tested with `contains` against the document
    existing, // whoever holds it now (an object a non-owning container of the script keeps); raises an error
              // when the script has no reference to it
    process,  // the program's for as long as the process runs (never checked, never the script's)
};

template <class T>
luabind::object luaPush(lua_State* L, T* object, luaHold hold, const std::shared_ptr<luaTrack>& owner = {},
                        luaContainsFunction contains = nullptr)
{
    if (!object) {
        lua_pushnil(L);
        luabind::object result(luabind::from_stack(L, -1));
        lua_pop(L, 1);
        return result;
    }
    std::shared_ptr<luaTrack> track;
    if (hold == luaHold::existing) {
        track = luaFindTrack(L, object);
        if (!track || !track->Get())
            throw luaBindingError("the object is no longer available to the script");
    } else {
        track = luaDetail::TrackFor(L, object);
        if (hold == luaHold::script)
            track->GiveToScript();
        else if (hold == luaHold::process)
            track->BecomeProcessWide();
        else
            track->BecomePart(owner, contains);
    }
    luaDetail::PushCached(L, object);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        luaRef<T> ref{track, object};
        luabind::object made(L, ref);
        made.push(L);
        luaDetail::StoreCached(L, object, lua_gettop(L));
    }
    luabind::object result(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return result;
}

// The body of a Lua constructor ("__init"): the new object belongs to the script.
template <class T> void luaInit(const luabind::argument& self, T* object)
{
    using namespace luabind::detail;
    std::unique_ptr<T> owned(object);
    lua_State* L = self.interpreter();
    object_rep* rep = luabind::touserdata<object_rep>(self);
    if (!rep)
        throw luaBindingError("constructor: not an object");
    std::shared_ptr<luaTrack> track = luaDetail::TrackFor(L, object);
    owned.release();
    track->GiveToScript();
    using Holder = pointer_holder<luaRef<T>>;
    void* storage = rep->allocate(sizeof(Holder));
    rep->set_instance(new (storage) Holder(luaRef<T>{track, object}, registered_class<T>::id, object));
    self.push(L);
    luaDetail::StoreCached(L, object, lua_gettop(L));
    lua_pop(L, 1);
}

// Before an object is taken out of its container for the script: the script's existing reference to it
// becomes the script's own.
void luaGiveToScript(lua_State* L, fwObject* object);

// The track behind an argument the script passed (the object exists, since luabind checked it).
std::shared_ptr<luaTrack> luaTrackOf(lua_State* L, const fwObject* object);
// For adopting members: the script must hold the object; otherwise a Lua error naming the member.
std::shared_ptr<luaTrack> luaRequireScripts(lua_State* L, const fwObject* object, const char* member);

// A checked object argument: a Lua error naming the member when the object no longer exists.
template <class T> T* luaCheck(T* object, const char* member)
{
    if (!object)
        throw luaBindingError(std::string(member) + ": the object does not exist (nil or no longer available)");
    return object;
}

// A parameter that the program declares as a pointer to a number or a boolean: scripts pass nil.
struct luaNilOnly
{
};

// Texts: UTF-8 from and to Lua, each converted on its own.
QString luaText(const std::string& text);
std::string luaString(const QString& text);

// Member adaptors: `&luaMember<&Class::Method>::call` is a free function taking the object first, which
// raises a Lua error for an object that no longer exists, notes a change for non-const members and returns
// references as copies.
template <auto M> struct luaMember;

namespace luaDetail {
template <class R> using Copy = std::conditional_t<std::is_reference_v<R>, std::decay_t<R>, R>;
template <auto M, class C, class R, class... A> struct ConstMember
{
    static Copy<R> call(const C* self, A... args) { return (luaCheck(self, "method")->*M)(args...); }
};
template <auto M, class C, class R, class... A> struct Member
{
    static Copy<R> call(C* self, A... args)
    {
        luaCheck(self, "method");
        luaNoteChange();
        return (self->*M)(args...);
    }
};
} // namespace luaDetail

template <class C, class R, class... A, R (C::*M)(A...) const>
struct luaMember<M> : luaDetail::ConstMember<M, C, R, A...>
{
};
template <class C, class R, class... A, R (C::*M)(A...) const noexcept>
struct luaMember<M> : luaDetail::ConstMember<M, C, R, A...>
{
};
template <class C, class R, class... A, R (C::*M)(A...)> struct luaMember<M> : luaDetail::Member<M, C, R, A...>
{
};
template <class C, class R, class... A, R (C::*M)(A...) noexcept> struct luaMember<M> : luaDetail::Member<M, C, R, A...>
{
};

// Raw functions with several results: the function runs inside a try block; errors become Lua errors after
// every C++ object of the call is gone.
using luaRawBody = int (*)(lua_State* L);
int luaRawCall(lua_State* L, luaRawBody body);
template <luaRawBody B> int luaRaw(lua_State* L)
{
    return luaRawCall(L, B);
}
// Adds raw functions to registered classes (after their registration, so to every class that needs them).
void luaAddRawMethod(lua_State* L, const char* className, const char* name, lua_CFunction function);

// The argument at `index` as an object of class T, or a Lua error.
template <class T> T* luaArg(lua_State* L, int index, const char* member)
{
    T* object = nullptr;
    if (lua_type(L, index) == LUA_TUSERDATA) {
        try {
            object = luabind::object_cast<T*>(luabind::object(luabind::from_stack(L, index)));
        } catch (const luabind::cast_failed&) {
            object = nullptr;
        }
    }
    if (!object)
        throw luaBindingError(std::string(member) + ": bad argument " + std::to_string(index));
    return object;
}

// POSITION values: made by a list's head, tail, next and previous members and checked when they come back.
luabind::object luaPushPosition(lua_State* L, const void* list, const void* node);
// The node of a position handed back for `list`; a Lua error when it does not belong to the list.
template <class Node, class List>
Node* luaPositionNode(const luaListPosition* pos, const List& list, const char* member)
{
    if (!pos || !pos->node)
        throw luaBindingError(std::string(member) + ": no position");
    if (pos->list != static_cast<const void*>(&list))
        throw luaBindingError(std::string(member) + ": the position belongs to another list");
    if (pos->checked != luaChangeCount()) {
        bool found = false;
        for (auto p = list.GetHeadPosition(); p && !found; p = p->next)
            found = p == pos->node;
        if (!found)
            throw luaBindingError(std::string(member) + ": the position is no longer in the list");
        const_cast<luaListPosition*>(pos)->checked = luaChangeCount();
    }
    return static_cast<Node*>(const_cast<void*>(pos->node));
}

// Registers a module with a static entry that the program and the tool link (the library is linked whole).
#define LUA_MODULE_ENTRY(variable, name, function) static const luaModuleRegistrar variable(name, function)

namespace luabind {
template <> struct default_converter<luaNilOnly> : native_converter_base<luaNilOnly>
{
    static int compute_score(lua_State* L, int index) { return lua_isnil(L, index) ? 0 : -1; }
    luaNilOnly from(lua_State*, int) { return {}; }
    void to(lua_State* L, luaNilOnly) { lua_pushnil(L); }
};
template <> struct default_converter<luaNilOnly const&> : default_converter<luaNilOnly>
{
};
} // namespace luabind
