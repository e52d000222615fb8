#pragma once
// The floor of a grid position, as every cell lookup of the height models and textures computes it: in 16.16
// fixed point. The double plus 1.5 x 2^36 leaves the value rounded to a multiple of 1/65536 in the low 32 bits of
// the mantissa; their upper 16 bits are the index. A value less than 1/131072 below an integer therefore gives
// that integer, and indexes wrap outside -32768..32767.

#include <cstdint>
#include <cstring>

inline int cmFastFloor(double value)
{
    const double shifted = value + 103079215104.0; // 1.5 x 2^36
    uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    return static_cast<int32_t>(static_cast<uint32_t>(bits)) >> 16;
}
