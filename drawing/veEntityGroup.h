#pragma once
// An ordered set of drawing-object identifiers: UUIDs (the current form) or the numeric ids of the older file
// format. Only the array of the current mode counts. A new set is empty and in numeric mode; adding a UUID
// switches it to UUID mode for good.

#include "geometry/vdEntityIdSink.h"
#include "platform/fw/fwGuid.h"

#include <cstdint>
#include <vector>

class veEntityGroup : public vdEntityIdSink
{
public:
    veEntityGroup() = default;
    ~veEntityGroup() override = default;

    bool IsNumericMode() const { return m_numericMode; }
    // The number of ids of the current mode.
    int GetCount() const;
    // The index-th UUID in UUID mode; the nil UUID for an index out of range and in numeric mode.
    UUID GetIdAt(int index) const;
    // Switches to UUID mode and appends the UUID (repeats are kept). Always true.
    bool AddId(const UUID& id) override;

private:
    bool m_numericMode = true;
    std::vector<uint32_t> m_numericIds;
    std::vector<UUID> m_ids;
};
