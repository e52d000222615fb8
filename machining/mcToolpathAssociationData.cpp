/*
 * Narrows a list of drawing object UUIDs to those held by a toolpath's source group, and searches
 * the resulting records by the association UUID of their toolpaths.
 */
#include "machining/mcToolpathAssociationData.h"

#include "machining/mcToolpath.h"
#include "machining/mcToolpathHost.h"

mcToolpathAssociationData::mcToolpathAssociationData(mcToolpath* toolpath, const std::vector<UUID>& objectIds)
    : m_toolpath(toolpath)
{
    const fwObject* group = toolpath ? toolpath->GetEntityGroup() : nullptr;
    if (!group || mcHostGetEntityGroupCount(group) == 0)
        return;
    // Walking the caller's list, not the group, keeps the caller's order; an id listed twice is
    // kept twice.
    for (const UUID& id : objectIds)
        if (mcHostEntityGroupContains(group, id))
            m_objectIds.push_back(id);
}

void mcToolpathAssociationList::Add(mcToolpathAssociationData* record)
{
    if (record)
        m_records.emplace_back(record);
}

bool mcToolpathAssociationList::HasAssociation(const UUID& associationId) const
{
    for (const auto& r : m_records)
        if (r->GetToolpath() && r->GetToolpath()->IsAssociatedWith(associationId))
            return true;
    return false;
}
