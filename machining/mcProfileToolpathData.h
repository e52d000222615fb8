#pragma once
// What a profile toolpath keeps of its settings: the side and direction it was cut on, the absolute pass depths
// below the surface (each the start depth plus the pass's depth), and whether the contours' orientation follows
// from side and direction. The start depth is not stored in the archive.

#include <cstdint>
#include <vector>

class fwArchive;
class mcToolpathDepths;

class mcProfileToolpathData
{
public:
    static constexpr int32_t kVersion = 2;

    // No passes, outside, climb, orientation from the side.
    mcProfileToolpathData() = default;
    mcProfileToolpathData(const mcProfileToolpathData&) = default;
    mcProfileToolpathData& operator=(const mcProfileToolpathData&) = default;
    virtual ~mcProfileToolpathData() = default;

    void CopyFrom(const mcProfileToolpathData& other) { *this = other; }
    // The start depth and every pass depth of the depths (start depth included).
    void SetDepths(const mcToolpathDepths& depths);
    // Whether the builder reverses the contours: always without OrientationFromSide; else outside and on the
    // vectors for climb cutting, inside for conventional cutting.
    bool NeedsReverse() const;

    // Version 2; a higher version is refused; version 1 has no orientation flag. Reading appends the depths.
    virtual void Serialize(fwArchive& ar);

    int32_t ProfileSide = 0;
    int32_t CutDirection = 0;
    double Reserved = 0.0;
    double StartDepth = 0.0;
    std::vector<double> PassDepths;
    bool OrientationFromSide = true;
};
