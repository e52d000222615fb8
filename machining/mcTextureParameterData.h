#pragma once
// The settings of a vector texture: five varying quantities with their spreads, and the form's four slider
// positions (0 to 100). Only StartDepth follows the job's units; the varying quantities are taken as stored.
// Stored under the prefix "_tpd" (version 2), see mcParameterKeys.

#include "machining/mcParameterSet.h"
#include "util/utRandomValue.h"

#include <cstdint>
#include <vector>

class mcTextureParameterData : public mcParameterSet<mcTextureParameterData>
{
public:
    static constexpr int32_t kVersion = 2;
    static constexpr const char* kPrefix = "_tpd";

    // The defaults of a new set in the job's units.
    mcTextureParameterData();

    double StartDepth = 0.0;
    utRandomValue Length;
    utRandomValue Depth;
    utRandomValue Stepover;
    utRandomValue Overlap;
    utRandomValue Angle;
    int32_t LengthSlider = 50;
    int32_t DepthSlider = 50;
    int32_t StepoverSlider = 50;
    int32_t OverlapSlider = 50;
    bool ProjectToolpath = false;
    bool SelectionIsPattern = false;

    // The keys after the version, units and name keys, in table order.
    std::vector<mcParameterKey> Keys();
};
