#pragma once
// All top-level objects of a layer manager sorted by UUID (utUuidCompare: four little-endian 32-bit words in turn),
// for fast lookups by id. Built for one lookup run, then freed.

#include "platform/fw/fwGuid.h"

#include <vector>

class vcCadLayerManager;
class vcCadObject;

class vcCadObjectIdTable
{
public:
    // The binary search stops after this many steps.
    static constexpr int kMaxSearchSteps = 100;

    vcCadObjectIdTable() = default;
    // Builds the table (empty for a null manager or when it cannot be allocated).
    explicit vcCadObjectIdTable(const vcCadLayerManager* manager);
    // False for a null manager or when the array cannot be allocated (the table is then empty).
    bool Build(const vcCadLayerManager* manager);
    // The object of that id, or null (always null for an empty table).
    vcCadObject* Find(const UUID& id) const;
    void Free();

    int GetCount() const { return int(m_objects.size()); }
    vcCadObject* GetAt(int index) const { return m_objects[size_t(index)]; }

private:
    std::vector<vcCadObject*> m_objects;
};
