#pragma once
// The settings of prism (bevel) carving.
// Stored under the prefix "_bcpd" (version 1), see mcParameterKeys.

#include "machining/mcParameterSet.h"

#include <cstdint>
#include <vector>

class mcBevelCarveParameterData : public mcParameterSet<mcBevelCarveParameterData>
{
public:
    static constexpr int32_t kVersion = 1;
    static constexpr const char* kPrefix = "_bcpd";

    // The defaults of a new set in the job's units.
    mcBevelCarveParameterData();

    double StartDepth = 0.0;
    double CutDepth = 0.0;
    int32_t CutDirection = 1;

    // The keys after the version, units and name keys, in table order.
    std::vector<mcParameterKey> Keys();
};
