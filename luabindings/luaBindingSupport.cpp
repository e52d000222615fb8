/*
 * Records who holds each program object that scripts refer to, so that a reference is tested
 * before it is used. A Lua state has one session, which maps object addresses to tracks, and one
 * weak table, which maps the same addresses to Lua objects. A global change counter decides when a
 * part must be checked against its container again. To push an object, luaPush gets its track,
 * sets the holder, and then reuses or stores the Lua object.
 */
#include "luabindings/luaBindingSupport.h"

#include "platform/fw/fwObject.h"

#include <luabind/class.hpp>
#include <luabind/detail/class_rep.hpp>

#include <algorithm>

namespace {
luaDocumentSource g_documentSource = nullptr;
// Starts at 1 while a track's checked count starts at 0, so an unchecked track does not look
// current.
uint64_t g_changes = 1;

// Registry keys of the session and of the weak table of Lua objects.
char g_sessionKey;
// Only the addresses of these two variables matter, as unique registry keys; their contents are
// not used.
char g_objectsKey;

struct SessionBox
{
    std::shared_ptr<luaSession> session;
};

// Lua frees the userdata as plain memory, so the shared pointer must be destroyed here. The
// session itself lives on while tracks still share it.
int CollectSession(lua_State* L)
{
    auto* box = static_cast<SessionBox*>(lua_touserdata(L, 1));
    if (box)
        box->~SessionBox();
    return 0;
}

// Pushes the weak table of the state's Lua objects, made on first use.
void PushObjectTable(lua_State* L)
{
    lua_pushlightuserdata(L, &g_objectsKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_newtable(L);
    // Weak values let Lua collect an object the script has dropped; a strong table would keep its
    // track, and so the program object, alive until the state closes.
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, &g_objectsKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}
} // namespace

void luaSetDocumentSource(luaDocumentSource source)
{
    g_documentSource = source;
    ++g_changes;
}

KorvaneCadDoc* luaGetOpenDocument()
{
    // Another job (or none) changes what every part of the job may refer to.
    static KorvaneCadDoc* last = nullptr;
    KorvaneCadDoc* document = g_documentSource ? g_documentSource() : nullptr;
    if (document != last) {
        last = document;
        ++g_changes;
    }
    return document;
}

void luaNoteChange()
{
    ++g_changes;
}

uint64_t luaChangeCount()
{
    return g_changes;
}

// The run-time type is taken now, while the object is known to exist, for later comparison. Until
// a holder is set, the track counts as gone and Get returns null.
luaTrack::luaTrack(const std::shared_ptr<luaSession>& session, fwObject* object)
    : m_session(session), m_object(object), m_type(&typeid(*object))
{
    m_session->Enter(this);
}

luaTrack::~luaTrack()
{
    // Must come before m_object is cleared, because Leave looks the track up by that address.
    // Pointer and holder are then reset before the delete, so code run by the destructor finds the
    // track already gone.
    m_session->Leave(this);
    fwObject* object = m_holder == Holder::script ? m_object : nullptr;
    m_object = nullptr;
    m_holder = Holder::gone;
    if (object) {
        luaNoteChange();
        delete object;
    }
    // Let go only after the delete, so a non-owning container is destroyed before the objects it
    // points to can be.
    for (const std::shared_ptr<luaTrack>& kept : m_kept)
        --kept->m_keptBy;
    m_kept.clear();
}

fwObject* luaTrack::Get()
{
    switch (m_holder) {
    case Holder::script:
        return m_object;
    case Holder::gone:
        return nullptr;
    case Holder::program:
        if (m_processWide)
            return m_object;
        break;
    }
    // Called for its side effect: a switch to another job raises the counter, which makes the
    // comparison below fail.
    luaGetOpenDocument();
    if (m_checked == luaChangeCount())
        return m_object;
    void* container = nullptr;
    if (m_owner) {
        // Checks the owner first, and through it the owner's own container, up to the script's
        // object or the open job. If any link is gone, this part is gone too.
        container = m_owner->Get();
    } else {
        KorvaneCadDoc* document = luaGetOpenDocument();
        container = document && document == m_document ? document : nullptr;
    }
    // Only a pointer comparison with the container's members tells whether the object still exists; its
    // class is read only after that.
    if (!container || !m_contains || !m_contains(container, m_object) || typeid(*m_object) != *m_type) {
        // This is final: later calls return null at once, even if a new object takes the same
        // address.
        Forget();
        return nullptr;
    }
    m_checked = luaChangeCount();
    return m_object;
}

void luaTrack::GiveToScript()
{
    m_holder = Holder::script;
    m_processWide = false;
    m_owner.reset();
    m_contains = nullptr;
    m_document = nullptr;
}

// The caller vouches that the object is in the container now, so it counts as checked until the
// next change. Without an owner, the open document is remembered, and the part is lost when
// another one is open.
void luaTrack::BecomePart(const std::shared_ptr<luaTrack>& owner, luaContainsFunction contains)
{
    m_holder = Holder::program;
    m_processWide = false;
    m_owner = owner;
    m_contains = contains;
    m_document = owner ? nullptr : luaGetOpenDocument();
    m_checked = luaChangeCount();
}

void luaTrack::BecomeProcessWide()
{
    m_holder = Holder::program;
    m_owner.reset();
    m_contains = nullptr;
    m_document = nullptr;
    m_processWide = true;
}

void luaTrack::Forget()
{
    m_processWide = false;
    m_holder = Holder::gone;
    m_owner.reset();
    m_contains = nullptr;
}

// Keeping the same track twice adds two entries and counts two; Release undoes one at a time.
void luaTrack::Keep(const std::shared_ptr<luaTrack>& track)
{
    m_kept.push_back(track);
    ++track->m_keptBy;
}

void luaTrack::Release(const fwObject* object)
{
    auto it = std::find_if(m_kept.begin(), m_kept.end(),
                           [object](const std::shared_ptr<luaTrack>& t) { return t->m_object == object; });
    if (it != m_kept.end()) {
        --(*it)->m_keptBy;
        m_kept.erase(it);
    }
}

luaTrack* luaSession::Find(const fwObject* object) const
{
    auto it = m_tracks.find(object);
    return it == m_tracks.end() ? nullptr : it->second;
}

// Replaces the entry of an earlier track whose address has been reused.
void luaSession::Enter(luaTrack* track)
{
    m_tracks[track->Object()] = track;
}

void luaSession::Leave(luaTrack* track)
{
    auto it = m_tracks.find(track->Object());
    // The entry may already belong to a newer track at this address, which must stay.
    if (it != m_tracks.end() && it->second == track)
        m_tracks.erase(it);
}

std::shared_ptr<luaSession> luaGetSession(lua_State* L)
{
    lua_pushlightuserdata(L, &g_sessionKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* box = static_cast<SessionBox*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (box)
        return box->session;
    void* memory = lua_newuserdata(L, sizeof(SessionBox));
    // The box is constructed before the metatable with "__gc" is attached, so the collector cannot
    // run the destructor on raw memory.
    box = new (memory) SessionBox{std::make_shared<luaSession>()};
    lua_newtable(L);
    lua_pushcfunction(L, CollectSession);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, &g_sessionKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    return box->session;
}

std::shared_ptr<luaTrack> luaFindTrack(lua_State* L, const fwObject* object)
{
    luaTrack* track = object ? luaGetSession(L)->Find(object) : nullptr;
    // The session stores plain pointers and keeps no track alive; shared_from_this joins the
    // existing ownership.
    return track ? track->shared_from_this() : nullptr;
}

namespace luaDetail {
void PushCached(lua_State* L, const fwObject* key)
{
    PushObjectTable(L);
    lua_pushlightuserdata(L, const_cast<fwObject*>(key));
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

// The index must be absolute, since two values are pushed before it is read.
void StoreCached(lua_State* L, const fwObject* key, int index)
{
    PushObjectTable(L);
    lua_pushlightuserdata(L, const_cast<fwObject*>(key));
    lua_pushvalue(L, index);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

std::shared_ptr<luaTrack> TrackFor(lua_State* L, fwObject* object)
{
    std::shared_ptr<luaSession> session = luaGetSession(L);
    if (luaTrack* known = session->Find(object)) {
        // An address alone proves nothing: the known track must still be alive and of the same
        // class, or a new one takes its place.
        if (known->Get() && *known->Type() == typeid(*object))
            return known->shared_from_this();
    }
    // A new object at this address: the Lua object of an earlier one there is not reused.
    PushObjectTable(L);
    lua_pushlightuserdata(L, object);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return std::make_shared<luaTrack>(session, object);
}
} // namespace luaDetail

std::shared_ptr<luaTrack> luaTrackOf(lua_State* L, const fwObject* object)
{
    std::shared_ptr<luaTrack> track = luaFindTrack(L, object);
    if (!track || !track->Get())
        throw luaBindingError("the object is no longer available to the script");
    return track;
}

std::shared_ptr<luaTrack> luaRequireScripts(lua_State* L, const fwObject* object, const char* member)
{
    std::shared_ptr<luaTrack> track = luaFindTrack(L, object);
    if (!track || !track->Get())
        throw luaBindingError(std::string(member) + ": the object is no longer available to the script");
    if (!track->IsScripts())
        throw luaBindingError(std::string(member) +
                              ": the object belongs to another object or to the job; pass a copy (Clone)");
    if (track->IsKept())
        throw luaBindingError(std::string(member) + ": the object is held by a list that does not own it");
    return track;
}

void luaGiveToScript(lua_State* L, fwObject* object)
{
    std::shared_ptr<luaTrack> track = object ? luaFindTrack(L, object) : nullptr;
    if (track && track->GetHolder() != luaTrack::Holder::gone && *track->Type() == typeid(*object))
        track->GiveToScript();
}

QString luaText(const std::string& text)
{
    // The explicit size keeps text after an embedded zero byte.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string luaString(const QString& text)
{
    return text.toStdString();
}

int luaRawCall(lua_State* L, luaRawBody body)
{
    int results = -1;
    try {
        results = body(L);
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
    } catch (...) {
        lua_pushstring(L, "unknown C++ exception");
    }
    // lua_error may jump out without running destructors, so it is called after the catch blocks,
    // when the exception is gone and its text is on the Lua stack. A body that itself returns a
    // negative count raises whatever it left on top.
    if (results < 0)
        return lua_error(L);
    return results;
}

void luaAddRawMethod(lua_State* L, const char* className, const char* name, lua_CFunction function)
{
    lua_getglobal(L, className);
    if (!luabind::detail::is_class_rep(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    auto* cls = static_cast<luabind::detail::class_rep*>(lua_touserdata(L, -1));
    cls->get_table(L);
    lua_pushcfunction(L, function);
    lua_setfield(L, -2, name);
    cls->get_default_table(L);
    lua_pushcfunction(L, function);
    lua_setfield(L, -2, name);
    // Removes the class and its two tables.
    lua_pop(L, 3);
}

luabind::object luaPushPosition(lua_State* L, const void* list, const void* node)
{
    if (!node) {
        lua_pushnil(L);
        luabind::object result(luabind::from_stack(L, -1));
        lua_pop(L, 1);
        return result;
    }
    luaListPosition pos;
    pos.node = node;
    pos.list = list;
    // While the count stays the same, luaPositionNode accepts the position without searching the
    // list.
    pos.checked = luaChangeCount();
    return luabind::object(L, pos);
}

// luabind: nil only, for the output parameters that scripts do not use.
namespace luabind {
} // namespace luabind
