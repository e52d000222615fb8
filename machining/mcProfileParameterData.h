#pragma once
// The settings of a profile: the shared fields, the mode (normal or an inlay), start points kept, square or sharpened
// corners, tabs (length, thickness, 3D), projection, fluting and the inlay step. Reading does not need the version
// key: a list without one is read with every key at its default, and the keys are added.
// Stored under the prefix "_ppd" (version 6), see mcParameterKeys.

#include "machining/mcParameterSetEnums.h"
#include "machining/mcToolpathParameterSet.h"

#include <QString>

#include <cstdint>
#include <vector>

class mcProfileParameterData : public mcToolpathParameterSet<mcProfileParameterData>
{
public:
    static constexpr int32_t kVersion = 6;
    static constexpr bool kRequiresVersion = false;
    static constexpr const char* kPrefix = "_ppd";

    // The defaults of a new set in the job's units.
    mcProfileParameterData();

    int32_t ProfileMode = PROFILE_NORMAL;
    bool KeepStartPoints = false;
    bool CreateSquareCorners = false;
    bool CornerSharpen = false;
    bool UseTabs = false;
    double TabLength = 12.0;
    double TabThickness = 3.0;
    bool Use3dTabs = false;
    bool ProjectToolpath = false;
    bool DoFluting = false;
    double InlayStepDepth = 0.0;
    double InlayStepWidth = 0.0;

    // The keys after the version, units and name keys, in table order.
    std::vector<mcParameterKey> Keys();
};
