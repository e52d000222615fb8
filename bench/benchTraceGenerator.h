#pragma once
// A generated bitmap of discs, rings and letter-like blobs (fixed seed), traced with potrace and flattened into
// closed polylines: the input of the curve approximation benchmarks.

#include <vector>

struct benchTracePoint
{
    double x;
    double y;
};

struct benchTraceCurve
{
    std::vector<benchTracePoint> points; // closed: the last point does not repeat the first
};

// The generated size x size bitmap itself, one byte per pixel (1 set, 0 clear), row 0 first as potrace counts
// its rows (from the bottom).
std::vector<unsigned char> benchTracePixels(int size);

// The traced outlines of a size x size bitmap, in pixel units, with potrace's curve optimisation or without it. The
// same size always gives the same curves.
std::vector<benchTraceCurve> benchTraceBitmap(int size, bool opticurve = true);

// potrace's own tracing of the same bitmap with its curve optimisation on or off: the number of curve segments it
// outputs (corners and Beziers).
long long benchPotraceSegments(int size, bool opticurve);
