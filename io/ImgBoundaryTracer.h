#pragma once
// Follows the boundaries of the regions of one palette index of an indexed picture along the pixel edges. The
// walk keeps the region on one side; the pixels it passes are marked with the index 255 while the trace runs
// and given the traced index again when the trace returns boundaries.
//
// The tracing settings (the corner limit and pixel tolerance of the curve stages, registry section
// "TraceBitmap") live here too, as the tracing's process-wide values.

#include "io/imgBoundary.h"

#include <memory>

class imgIndexedImage;
class utProgressBar;

class ImgBoundaryTracer
{
public:
    // The tracer works on the picture in place; with `ownsImage` it deletes it. With `halfResolution` every
    // traced point with an odd coordinate is dropped and the others halved (for pictures traced at twice their
    // size).
    ImgBoundaryTracer(imgIndexedImage* image, bool ownsImage, bool halfResolution);
    ~ImgBoundaryTracer();
    ImgBoundaryTracer(const ImgBoundaryTracer&) = delete;
    ImgBoundaryTracer& operator=(const ImgBoundaryTracer&) = delete;

    // Every boundary of the regions of index k, scanning rows from the first and each row from the left,
    // that encloses at least minArea; the progress bar, when given, is stepped after each boundary started,
    // and a cancel there ends the trace with null. Null for an index of 256 or more, a picture without pixels,
    // a cancel or no boundary at all; the list owns its boundaries.
    ImageBoundaryList* TraceColour(int k, double minArea, utProgressBar* progress);

private:
    // The boundary through the start pixel: a hole's when the pixel above (row - 1) is of the region; null
    // when the walk fails.
    imgBoundary* TraceBoundary(int x, int y);
    // The walk from the start pixel into the boundary; false for a dead end, a runaway walk or a third return
    // to the start in the wrong state.
    bool FollowBoundary(int x, int y, imgBoundary& boundary);
    // The pixel lies in the picture and has the traced index or the visited mark.
    bool Qualifies(int x, int y) const;

    imgIndexedImage* m_image;
    bool m_ownsImage;
    bool m_halfResolution;
    int m_lastColumn;
    int m_lastRow;
    int m_index = 0;
};

// --- the tracing settings (registry section "TraceBitmap") ---------------------------------------------------

namespace imgTraceSettings {
constexpr double kMinCornerLimit = 0.1, kMaxCornerLimit = 5.0, kDefaultCornerLimit = 1.0;
constexpr double kMinPixelTolerance = 0.01, kMaxPixelTolerance = 3.0, kDefaultPixelTolerance = 0.2;
} // namespace imgTraceSettings

// The corner threshold of the smoothing stage (potrace's alphamax), clamped to 0.1 .. 5; a value that is not a
// number is refused.
void SetTraceCornerLimit(double limit);
double GetTraceCornerLimit();
// The tolerance of the curve optimisation, clamped to 0.01 .. 3; a value that is not a number is refused.
void SetTracePixelTolerance(double tolerance);
double GetTracePixelTolerance();
// Reads both from "TraceBitmap" ("CornerLimit", "PixelTolerance") with the current values as defaults.
void LoadTraceBitmapSettings();
void SaveTraceBitmapSettings();
