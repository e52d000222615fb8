#pragma once
// What the geometry core needs of an identifier set of the drawing model: a place to record the UUIDs of
// contours that an operation absorbed into others (the rejoiner records every contour appended to another).
// The drawing model's veEntityGroup implements it; tests plug in their own.

#include "platform/fw/fwGuid.h"

class vdEntityIdSink
{
public:
    virtual ~vdEntityIdSink() = default;
    // Appends the UUID to the set; true when it was recorded.
    virtual bool AddId(const UUID& id) = 0;
};
