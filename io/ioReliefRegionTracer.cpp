// The bitmap boundary tracer as the region tracer of relief roughing, installed when the program starts.

#include "geometry/vdContour.h"
#include "io/ImgBoundaryTracer.h"
#include "io/imgIndexedImage.h"
#include "view3d/relief/triRegionTracer.h"

#include <cstring>

namespace {

// Registers itself by being constructed as the file's static object, so triGetRegionTracer yields
// it from program start; each TraceIndex call copies the mask into an indexed image, traces one
// index and converts the boundaries to contours.
class ioReliefRegionTracer : public triRegionTracer
{
public:
    ioReliefRegionTracer() { triSetRegionTracer(this); }
    ~ioReliefRegionTracer() override
    {
        // Unregisters only while still the installed tracer, so one set later stays in place.
        if (triGetRegionTracer() == this)
            triSetRegionTracer(nullptr);
    }

    std::vector<std::unique_ptr<vdContour>> TraceIndex(const std::vector<uint8_t>& mask, int width, int height,
                                                       int index, double minArea) override
    {
        std::vector<std::unique_ptr<vdContour>> contours;
        // The product is formed in size_t, so large dimensions cannot overflow int, and the row
        // copies below stay inside the mask.
        if (width < 1 || height < 1 || mask.size() != size_t(width) * size_t(height))
            return contours;
        imgIndexedImage image(width, height);
        if (!image.HasPixels())
            return contours;
        for (int y = 0; y < height; ++y)
            std::memcpy(image.Row(y), mask.data() + size_t(y) * size_t(width), size_t(width));
        // The image is a local, so the tracer must not own it.
        ImgBoundaryTracer tracer(&image, /*ownsImage=*/false, /*halfResolution=*/false);
        std::unique_ptr<ImageBoundaryList> boundaries(tracer.TraceColour(index, minArea, nullptr));
        if (!boundaries)
            return contours;
        for (const imgBoundary* boundary : *boundaries)
            if (boundary)
                if (std::unique_ptr<vdContour> c{boundary->ToContour()}; c && !c->IsEmpty())
                    contours.push_back(std::move(c));
        return contours;
    }
};

ioReliefRegionTracer s_tracer;

} // namespace
