#pragma once
// UUIDs of drawing objects, contours and groups: creation, comparison and the 36-character text form.
// A null pointer stands for the nil UUID wherever a UUID is read.

#include "platform/fw/fwGuid.h"

#include <QString>

// Status codes of utUuidCreate.
enum utUuidStatus
{
    UT_UUID_OK = 0,
    UT_UUID_INVALID_ARGUMENT = 87, // no UUID to fill
    UT_UUID_NO_RANDOMNESS = 1739,  // the system's random source failed; the UUID is set to nil
};

// A new random (version 4) UUID; returns UT_UUID_OK or a failure status.
int utUuidCreate(UUID* id);
// Sets the nil UUID (all zero).
void utUuidCreateNil(UUID* id);
bool utUuidIsNil(const UUID* id);
// True when both are the same UUID.
bool utUuidEqual(const UUID* a, const UUID* b);
// -1, 0 or 1: the UUIDs compared as four little-endian unsigned 32-bit words (bytes 0-3, 4-7, 8-11, 12-15) in
// that order. This is the order of every sorted UUID set; it is not the order of the texts.
int utUuidCompare(const UUID* a, const UUID* b);
// Reads "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (hex of either case, no braces). False for a null, short
// (9 characters or fewer) or malformed text; `out` is then left as it was.
bool utUuidFromString(const char* text, UUID* out);
// The 36-character lower-case text: Data1, Data2 and Data3 as numbers, then the eight bytes.
QString utUuidToString(const UUID* id);
