#pragma once
// The region tracer relief roughing slices the model with. The bitmap tracer lives above this library (io/), so
// roughing reaches it through this interface, which io installs when the program starts.

#include <cstdint>
#include <memory>
#include <vector>

class vdContour;

class triRegionTracer
{
public:
    virtual ~triRegionTracer();
    // The boundaries of the regions of `index` in the one-byte-per-pixel mask (width x height bytes, row 0 first)
    // that enclose at least minArea, each a closed contour of pixel corners (pixel (x, y) covers x .. x+1,
    // y .. y+1); empty when nothing is traced.
    virtual std::vector<std::unique_ptr<vdContour>> TraceIndex(const std::vector<uint8_t>& mask, int width, int height,
                                                               int index, double minArea) = 0;
};

// Installs the tracer (null removes it); the caller keeps ownership.
void triSetRegionTracer(triRegionTracer* tracer);
// The installed tracer, or null.
triRegionTracer* triGetRegionTracer();
