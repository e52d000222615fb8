/*
 * Makes, compares, parses and prints UUIDs. Creation draws 16 bytes from a per-thread pool that is
 * refilled from the kernel, then stamps the version and variant bits over them. Readers pass their
 * pointers through OrNil, so null behaves as nil, and equality is defined by the comparison, so
 * the two cannot disagree. Writers fill a local value first and copy it out only once it is
 * complete.
 */
#include "util/utUuid.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
const UUID kNil = {};

const UUID& OrNil(const UUID* id)
{
    return id ? *id : kNil;
}

bool FillFromKernel(uint8_t* out, size_t n)
{
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop asks
    // again for the rest; any other error ends it.
    while (n > 0) {
        const ssize_t got = ::getrandom(out, n, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out += got;
        n -= size_t(got);
    }
    return true;
}

// The kernel's random bytes, taken a page at a time: a drawing import makes an object (and an identifier) per
// contour, and one system call each is a noticeable part of a large import. Every byte is used once.
bool FillRandom(uint8_t* out, size_t n)
{
    constexpr size_t kPoolSize = 4096;
    // One pool per thread needs no lock. The unused bytes are the last `left` ones, so the next
    // starts at kPoolSize - left: after a first request of 16, left is 4080 and the offset 16.
    thread_local uint8_t pool[kPoolSize];
    thread_local size_t left = 0;
    while (n > 0) {
        if (left == 0) {
            if (!FillFromKernel(pool, kPoolSize))
                return false;
            left = kPoolSize;
        }
        const size_t take = std::min(n, left);
        std::memcpy(out, pool + (kPoolSize - left), take);
        // Bytes handed out are wiped, so no copy of them stays in the pool.
        std::memset(pool + (kPoolSize - left), 0, take);
        left -= take;
        out += take;
        n -= take;
    }
    return true;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at `text`; false when any is not a hex digit.
bool ReadHex(const char* text, int digits, uint32_t& value)
{
    // Each digit shifts the value by four bits: "1f" gives 1, then 16 + 15 = 31. Eight digits fill
    // the 32 bits; more would push out the first ones. On failure `value` holds a partial result.
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const int v = HexValue(text[i]);
        if (v < 0)
            return false;
        value = (value << 4) | uint32_t(v);
    }
    return true;
}

uint32_t WordAt(const uint8_t* bytes, int index)
{
    const uint8_t* p = bytes + 4 * index;
    // Assembled byte by byte, the word is the same on any host byte order: 01 00 00 00 gives 1, 00
    // 01 00 00 gives 256.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
} // namespace

int utUuidCreate(UUID* id)
{
    if (!id)
        return UT_UUID_INVALID_ARGUMENT;
    uint8_t bytes[16];
    if (!FillRandom(bytes, sizeof bytes)) {
        *id = kNil;
        return UT_UUID_NO_RANDOMNESS;
    }
    UUID made = fwGuidFromBytes(bytes);
    made.Data3 = uint16_t((made.Data3 & 0x0FFF) | 0x4000);  // version 4: random
    made.Data4[0] = uint8_t((made.Data4[0] & 0x3F) | 0x80); // the standard variant
    *id = made;
    return UT_UUID_OK;
}

void utUuidCreateNil(UUID* id)
{
    if (id)
        *id = kNil;
}

bool utUuidIsNil(const UUID* id)
{
    return OrNil(id) == kNil;
}

bool utUuidEqual(const UUID* a, const UUID* b)
{
    return utUuidCompare(a, b) == 0;
}

int utUuidCompare(const UUID* a, const UUID* b)
{
    uint8_t ba[16];
    uint8_t bb[16];
    fwGuidToBytes(OrNil(a), ba);
    fwGuidToBytes(OrNil(b), bb);
    for (int i = 0; i < 4; ++i) {
        const uint32_t wa = WordAt(ba, i);
        const uint32_t wb = WordAt(bb, i);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    return 0;
}

bool utUuidFromString(const char* text, UUID* out)
{
    if (!text || !out)
        return false;
    // The one accepted form has 36 characters (so every text of 9 characters or fewer is refused).
    if (std::strlen(text) != 36)
        return false;
    if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return false;
    // Parsed into a local, so that a bad digit late in the text leaves *out untouched.
    UUID id;
    uint32_t v = 0;
    if (!ReadHex(text, 8, v))
        return false;
    id.Data1 = v;
    if (!ReadHex(text + 9, 4, v))
        return false;
    id.Data2 = uint16_t(v);
    if (!ReadHex(text + 14, 4, v))
        return false;
    id.Data3 = uint16_t(v);
    // Text positions of the eight Data4 bytes; the step from 21 to 24 jumps the dash at 23.
    static const int kByteOffsets[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text + kByteOffsets[i], 2, v))
            return false;
        id.Data4[i] = uint8_t(v);
    }
    *out = id;
    return true;
}

QString utUuidToString(const UUID* id)
{
    const UUID& u = OrNil(id);
    // The format yields 8 + 4 + 4 + 4 + 12 digits and 4 dashes, 36 characters, which fit with the
    // terminator.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", unsigned(u.Data1),
                  unsigned(u.Data2), unsigned(u.Data3), u.Data4[0], u.Data4[1], u.Data4[2], u.Data4[3], u.Data4[4],
                  u.Data4[5], u.Data4[6], u.Data4[7]);
    return QString::fromLatin1(buf, 36);
}
