#pragma once
// The 16-byte UUID in the layout of the platform's GUID: a little-endian 32-bit word, two little-endian
// 16-bit words, then eight bytes. Archives and parameter lists store it exactly as it lies in memory.

#include <cstdint>
#include <cstring>

struct UUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    bool operator==(const UUID& o) const { return std::memcmp(this, &o, sizeof(UUID)) == 0; }
    bool operator!=(const UUID& o) const { return !(*this == o); }
};
static_assert(sizeof(UUID) == 16, "UUID must be 16 bytes");

// The 16 bytes in GUID memory order (independent of the host's byte order).
void fwGuidToBytes(const UUID& id, uint8_t out[16]);
UUID fwGuidFromBytes(const uint8_t in[16]);
