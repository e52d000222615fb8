#pragma once
// The pass depths of a toolpath built pass by pass: a start depth and the depth of each pass below it, measured
// below the material surface, positive downwards.

#include <cstddef>
#include <cstdint>
#include <vector>

class fwArchive;

class mcToolpathDepths
{
public:
    static constexpr int32_t kVersion = 2;

    mcToolpathDepths() = default;
    mcToolpathDepths(const mcToolpathDepths&) = default;
    mcToolpathDepths& operator=(const mcToolpathDepths&) = default;
    virtual ~mcToolpathDepths() = default;

    void AddDepth(double depth) { m_depths.push_back(depth); }
    // The start depth plus the depth of pass i (i must lie inside the list).
    double GetDepth(int i) const { return m_startDepth + m_depths[std::size_t(i)]; }
    int GetCount() const { return int(m_depths.size()); }
    void CopyFrom(const mcToolpathDepths& other) { *this = other; }

    // Version 2: count, the pass depths, the start depth. Reading appends the depths read; version 1 has no start
    // depth.
    virtual void Serialize(fwArchive& ar);

    double m_startDepth = 0.0;
    std::vector<double> m_depths;
};
