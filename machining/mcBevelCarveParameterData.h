#pragma once
// The settings of prism (bevel) carving.
// ToolpathUUID, when not nil, is the toolpath a calculation replaces; NewerVersion is set when the record was read
// from a toolpath of a later version. Neither is written as a key.
// Stored under the prefix "_bcpd" (version 1), see mcParameterKeys.

#include "machining/mcParameterSet.h"
#include "platform/fw/fwGuid.h"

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
    UUID ToolpathUUID{};
    bool NewerVersion = false;

    // The keys after the version, units and name keys, in table order.
    std::vector<mcParameterKey> Keys();
};
