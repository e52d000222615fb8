#pragma once
// One item handed to the toolpath-order optimiser: where cutting it begins and ends, and its XY extents. The
// subclasses carry what the item stands for (a contour, a group of contours, a node of a containment tree, a
// child toolpath, a stretch of a move stream); the optimiser never looks at that.
//
// The segment types and the optimiser live with the geometry core because the contour ordering of the core
// builds on them and the machining model sits above it; the machining model's own segments derive from here.

#include "geometry/geBox2.h"

#include <cfloat>
#include <cstdint>

// A position of a segment end: x, y, z in single precision and a fourth value (the rotary angle A for toolpath
// segments, 0 otherwise).
struct mcTPO_Point
{
    float x = FLT_MAX;
    float y = FLT_MAX;
    float z = FLT_MAX;
    float a = FLT_MAX;

    constexpr mcTPO_Point() = default;
    constexpr mcTPO_Point(float px, float py, float pz, float pa) : x(px), y(py), z(pz), a(pa) {}
};

class mcTPO_Segment
{
public:
    // Both ends unset (the largest float in every coordinate), the box invalid.
    mcTPO_Segment() = default;
    virtual ~mcTPO_Segment();

    mcTPO_Point start;
    mcTPO_Point end;
    geBox2 box;
};
