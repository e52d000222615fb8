#pragma once
// The enumerations of the toolpath parameter sets (the script interface registers the same names and values).

#include <cstdint>

enum mcCutDirection : int32_t
{
    CLIMB_DIRECTION = 0,
    CONVENTIONAL_DIRECTION = 1,
};

enum mcProfileSide : int32_t
{
    PROFILE_OUTSIDE = 0,
    PROFILE_INSIDE = 1,
    PROFILE_ON = 2,
};

enum mcPPD_ProfileMode : int32_t
{
    PROFILE_NORMAL = 0,
    PROFILE_MALE_INLAY = 1,
    PROFILE_STEPPED_MALE_INLAY = 2,
    PROFILE_FEMALE_INLAY = 3,
};

enum mcPPD_PocketMode : int32_t
{
    POCKET_NORMAL = 0,
    POCKET_INLAY = 1,
};
