#pragma once
// The generated "sign" of the geometry benchmarks: closed letter-like contours (an outline with one or two
// holes each) of 100 to 300 spans mixing lines, arcs and Beziers, laid out in rows like the lettering of a
// large sign. The same seed gives the same sign.

#include "geometry/vdContour.h"

#include <cstdint>
#include <memory>
#include <vector>

struct benchSignOptions
{
    int contours = 2000;      // outlines and holes together
    int minSpans = 100;       // per contour
    int maxSpans = 300;       //
    double letterSize = 20.0; // outline radius, mm
    uint32_t seed = 1;
};

std::vector<std::unique_ptr<vdContour>> benchMakeSign(const benchSignOptions& options = benchSignOptions());

// The glyph sign: real letter outlines (three lines of DejaVu Serif, cap height 37.6 mm) that the build made into a
// contour fixture with kfxtool text-build. Empty when the fixture cannot be read.
std::vector<std::unique_ptr<vdContour>> benchReadGlyphSign(const char* path);
