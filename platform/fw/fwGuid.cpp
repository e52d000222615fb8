/*
 * Converts a UUID to and from its 16 stored bytes by shifts, giving the same order on any host.
 */
#include "platform/fw/fwGuid.h"

void fwGuidToBytes(const UUID& id, uint8_t out[16])
{
    out[0] = uint8_t(id.Data1);
    out[1] = uint8_t(id.Data1 >> 8);
    out[2] = uint8_t(id.Data1 >> 16);
    out[3] = uint8_t(id.Data1 >> 24);
    out[4] = uint8_t(id.Data2);
    out[5] = uint8_t(id.Data2 >> 8);
    out[6] = uint8_t(id.Data3);
    out[7] = uint8_t(id.Data3 >> 8);
    std::memcpy(out + 8, id.Data4, 8);
}

UUID fwGuidFromBytes(const uint8_t in[16])
{
    UUID id;
    // Each byte is widened first, as 0x80 << 24 would overflow a signed int.
    id.Data1 = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
    id.Data2 = uint16_t(in[4] | in[5] << 8);
    id.Data3 = uint16_t(in[6] | in[7] << 8);
    std::memcpy(id.Data4, in + 8, 8);
    return id;
}
