#pragma once
// The benchmark's peer for nesting: libnest2d (NFP placer, first-fit selection) on a strip of fixed height,
// the length found by bisection within a time budget. Its own translation unit, built as C++17 (libnest2d's
// headers are not C++20-clean); this header includes none of them.

#include "platform/nesting/nxEngine.h"

#include <vector>

struct benchNestPeerResult
{
    double length = 0.0; // the shortest strip that took every copy in one bin (0: none did)
    bool valid = false;  // that layout without overlaps and inside the strip (checked with Clipper)
    double seconds = 0.0;
    int runs = 0;
};

// `hulls`: every part replaced by its convex hull; the rotations are the first part's (the instances give all
// parts the same ones).
benchNestPeerResult benchRunLibnest2d(const std::vector<nxPart>& parts, double stripHeight, bool hulls, double seconds);
