/*
 * Keeps the script modules in one linked list, sorted by a fixed table of names, and runs their
 * registration functions in that order. Each entry links itself in from its constructor, and
 * RegisterAll later walks the finished list for a given state. Nothing takes an entry out again,
 * so entries and their names must live as long as the list is used.
 */
#include "scripting/luaModuleRegistrar.h"

#include <array>

namespace {
// The registration order of the script modules: bases registered before the classes that derive from them.
constexpr std::array<const char*, 29> kModuleOrder = {"luaKorvaneCadDoc",
                                                      "luaVectorSelection",
                                                      "luaKerfixParameterData",
                                                      "luaUUID",
                                                      "luaToolpathPosData",
                                                      "luaToolpathManager",
                                                      "luaToolDatabase",
                                                      "luaTool",
                                                      "luaTabFormData",
                                                      "luaSpan",
                                                      "luaRegistry",
                                                      "luaRampingData",
                                                      "luaProfileParameterData",
                                                      "luaPostProcessor",
                                                      "luaPocketParameterData",
                                                      "luaParameterList",
                                                      "luaMaterialBlock",
                                                      "luaLeadInOutData",
                                                      "luaHTML_Dialog",
                                                      "luaGeometry",
                                                      "luaExternalToolpath",
                                                      "luaDrillParameterData",
                                                      "luaDirRead",
                                                      "luaContourGroup",
                                                      "luaContour",
                                                      "luaCadObject",
                                                      "luaCadLayerManager",
                                                      "luaCadLayer",
                                                      "luaBevelCarveParameterData"};

// Constant-initialised, so it is empty before any module's static entry is constructed.
luaModuleRegistrar* g_head = nullptr;

// Known names sort by their place, 1 to 29; an unknown or null name gets 30 and so lands behind
// them.
int SortKey(const wchar_t* name)
{
    const int order = luaModuleRegistrar::OrderOf(name ? QString::fromWCharArray(name) : QString());
    return order > 0 ? order : int(kModuleOrder.size()) + 1;
}
} // namespace

luaModuleRegistrar::luaModuleRegistrar(const wchar_t* name, RegisterFunction function)
    : m_name(name), m_function(function)
{
    // Kept sorted by the fixed order, so the order of static construction does not matter.
    const int key = SortKey(name);
    // `link` points at the pointer to be changed, so inserting at the head needs no special case.
    // With "luaTool" (8) in the list, "luaUUID" (4) stops at once and becomes the head. The `<=`
    // passes entries with an equal key, which keeps unknown names in construction order.
    luaModuleRegistrar** link = &g_head;
    while (*link && SortKey((*link)->m_name) <= key)
        link = &(*link)->m_next;
    m_next = *link;
    *link = this;
}

luaModuleRegistrar* luaModuleRegistrar::Head()
{
    return g_head;
}

bool luaModuleRegistrar::RegisterAll(lua_State* L)
{
    for (luaModuleRegistrar* entry = g_head; entry; entry = entry->m_next) {
        // An entry without a function counts as a failure. What earlier entries registered stays
        // in the state, as nothing is rolled back. An empty list succeeds.
        if (!entry->m_function || !entry->m_function(L))
            return false;
    }
    return true;
}

int luaModuleRegistrar::OrderOf(const QString& name)
{
    for (size_t i = 0; i < kModuleOrder.size(); ++i) {
        if (name == QLatin1String(kModuleOrder[i]))
            return int(i) + 1;
    }
    return 0;
}
