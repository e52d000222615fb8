#pragma once
// A ray in space: origin + t direction.

#include "geometry/gePoint3.h"
#include "geometry/geVector3.h"

class geRay3
{
public:
    gePoint3 origin;
    geVector3 direction;

    constexpr geRay3() = default;
    constexpr geRay3(const gePoint3& o, const geVector3& dir) : origin(o), direction(dir) {}

    // origin + t direction.
    constexpr gePoint3 PointAt(double t) const { return origin + t * direction; }
};
