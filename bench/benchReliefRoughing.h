#pragma once
// What the relief roughing benches share: the 6 mm end mill at 40 % stepover, and the square boundary of the
// model's size.

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcToolData.h"

#include <memory>

inline void SetBenchEndMill(mcToolData& data, double stepdown)
{
    data.m_inMM = true;
    data.m_diameter = 6.0;
    data.m_stepdown = stepdown;
    data.m_stepover = 2.4;
    data.m_clearStepover = 2.4;
}

inline std::unique_ptr<vdContourGroup> BenchSquareBoundary(double size)
{
    auto outline = std::make_unique<vdContour>(0.001);
    outline->AppendPoint(0, 0, 0);
    outline->LineTo(size, 0);
    outline->LineTo(size, size);
    outline->LineTo(0, size);
    outline->LineTo(0, 0);
    auto boundary = std::make_unique<vdContourGroup>(true);
    boundary->AddTail(outline.release());
    return boundary;
}
