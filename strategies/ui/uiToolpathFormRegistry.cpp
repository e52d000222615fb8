/*
 * Maps command ids to form factories in a table built on first use, so static registrations may
 * run in any order.
 */
#include "strategies/ui/uiToolpathFormRegistry.h"

#include <map>

namespace {

std::map<unsigned, uiToolpathFormFactory>& Factories()
{
    static std::map<unsigned, uiToolpathFormFactory> factories;
    return factories;
}

} // namespace

void RegisterToolpathFormCommand(unsigned commandId, uiToolpathFormFactory factory)
{
    Factories()[commandId] = std::move(factory);
}

const uiToolpathFormFactory* FindToolpathFormCommand(unsigned commandId)
{
    const auto it = Factories().find(commandId);
    // Points into the map; adding other ids leaves it valid.
    return it == Factories().end() ? nullptr : &it->second;
}
