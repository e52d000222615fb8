#pragma once
// Which drawing objects a toolpath was made from, for plate production: the toolpath (not owned) and the UUIDs of
// the listed drawing objects that its source group names. The list owns its records.

#include "platform/fw/fwGuid.h"

#include <memory>
#include <vector>

class mcToolpath;

class mcToolpathAssociationData
{
public:
    // Keeps the toolpath; when it has a source group that is not empty, keeps the UUID of every listed object that
    // the group holds, in list order.
    mcToolpathAssociationData(mcToolpath* toolpath, const std::vector<UUID>& objectIds);

    mcToolpath* GetToolpath() const { return m_toolpath; }
    const std::vector<UUID>& GetObjectIds() const { return m_objectIds; }
    // At least one UUID kept.
    bool HasObjects() const { return !m_objectIds.empty(); }

private:
    mcToolpath* m_toolpath;
    std::vector<UUID> m_objectIds;
};

class mcToolpathAssociationList
{
public:
    mcToolpathAssociationList() = default;
    mcToolpathAssociationList(const mcToolpathAssociationList&) = delete;
    mcToolpathAssociationList& operator=(const mcToolpathAssociationList&) = delete;

    // Takes the record (null is ignored).
    void Add(mcToolpathAssociationData* record);
    // Some record's toolpath is associated with that association UUID.
    bool HasAssociation(const UUID& associationId) const;

    int GetCount() const { return int(m_records.size()); }
    mcToolpathAssociationData* GetAt(int index) const { return m_records.at(size_t(index)).get(); }

private:
    std::vector<std::unique_ptr<mcToolpathAssociationData>> m_records;
};
