#pragma once
// The settings of V-bit carving. ToolpathUUID, when not nil, is the identity the carving toolpath of a calculation
// takes (so that it replaces the one recalculated); AssociationUUID is shared by the carving toolpath and the area
// clearance toolpath made with it. Neither is written as a key.
// Stored under the prefix "_vcpd" (version 2), see mcParameterKeys.

#include "machining/mcParameterSet.h"
#include "platform/fw/fwGuid.h"

#include <cstdint>
#include <vector>

class mcKerfixParameterData : public mcParameterSet<mcKerfixParameterData>
{
public:
    static constexpr int32_t kVersion = 2;
    static constexpr const char* kPrefix = "_vcpd";

    // The defaults of a new set in the job's units.
    mcKerfixParameterData();

    UUID ToolpathUUID{};
    UUID AssociationUUID{};
    double StartDepth = 0.0;
    double FlatDepth = 0.0;
    double Tolerance;
    bool PreserveArcs = true;
    bool DoFlatBottom = false;
    bool UseAreaClearTool = false;
    bool ProjectToolpath = false;

    // The keys after the version, units and name keys, in table order.
    std::vector<mcParameterKey> Keys();
};
