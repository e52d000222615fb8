/*
 * Fills, interprets and archives the settings record of a profile toolpath. SetDepths replaces the
 * pass list from a depths object, and NeedsReverse turns side and direction into a yes or no for
 * the contours. Serialize writes and reads the fields in one fixed order, led by the version that
 * tells the reader which fields follow.
 */
#include "machining/mcProfileToolpathData.h"

#include "machining/mcParameterSetEnums.h"
#include "machining/mcToolpathDepths.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

void mcProfileToolpathData::SetDepths(const mcToolpathDepths& depths)
{
    StartDepth = depths.m_startDepth;
    PassDepths.clear();
    for (int i = 0; i < depths.GetCount(); ++i)
        PassDepths.push_back(depths.GetDepth(i));
}

bool mcProfileToolpathData::NeedsReverse() const
{
    if (!OrientationFromSide)
        return true;
    switch (ProfileSide) {
    case PROFILE_OUTSIDE:
    case PROFILE_ON:
        return CutDirection == CLIMB_DIRECTION;
    case PROFILE_INSIDE:
        return CutDirection == CONVENTIONAL_DIRECTION;
    default:
        return false;
    }
}

void mcProfileToolpathData::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << ProfileSide << CutDirection << Reserved << int32_t(PassDepths.size());
        for (double d : PassDepths)
            ar << d;
        // The flag goes last, so that a version 1 record has the same layout up to this point.
        ar << uint8_t(OrientationFromSide ? 1 : 0);
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version > kVersion)
        throw fwTextException("mcProfileToolpathData::Serialize - wrong version");
    ar >> ProfileSide >> CutDirection >> Reserved;
    int32_t count = 0;
    ar >> count;
    // The count is checked against the bytes left before anything is allocated.
    if (count < 0 || uint64_t(count) * sizeof(double) > ar.BytesLeft())
        throw fwTextException("mcProfileToolpathData::Serialize - invalid count");
    for (int32_t i = 0; i < count; ++i) {
        double d = 0.0;
        ar >> d;
        PassDepths.push_back(d);
    }
    // For a version 1 record OrientationFromSide keeps the value it had before the read, which is
    // true in a new object.
    if (version >= 2) {
        uint8_t flag = 1;
        ar >> flag;
        OrientationFromSide = flag != 0;
    }
}
