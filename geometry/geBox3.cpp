/*
 * Clips a segment to the box one axis at a time. The interval [t0, t1] of the segment's parameter
 * starts as [0, 1] and passes by reference from slab to slab, each narrowing what the last one
 * left. The first slab that leaves nothing ends the test.
 */
#include "geometry/geBox3.h"

#include <algorithm>
#include <cmath>

namespace {

enum class SlabResult
{
    unchanged,
    clipped,
    rejected
};

// One slab of the segment clip: narrows [t0, t1] to the part of s + t d that lies between min and max.
SlabResult ClipParameterToSlab(double s, double d, double min, double max, double& t0, double& t1)
{
    if (std::fabs(d) < 1e-14)
        return (min <= s && s <= max) ? SlabResult::unchanged : SlabResult::rejected;

    // The sign of d decides which face is met first: s = 10, d = -20 and the slab 0 to 5 give
    // tEntry 0.25 and tExit 0.5.
    const double tExit = ((d < 0.0 ? min : max) - s) / d;
    const double tEntry = ((d < 0.0 ? max : min) - s) / d;
    // Strict comparisons let a segment that only touches a face through, with t0 equal to t1.
    if (t0 > tExit || tEntry > t1)
        return SlabResult::rejected;
    if (t0 >= tEntry && t1 <= tExit)
        return SlabResult::unchanged;
    t0 = std::max(t0, tEntry);
    t1 = std::min(t1, tExit);
    return SlabResult::clipped;
}

} // namespace

bool geBox3::Intersects(const gePoint3& start, const geVector3& delta, gePoint3* entry, gePoint3* exit) const
{
    double t0 = 0.0;
    double t1 = 1.0;
    const double starts[3] = {start.x, start.y, start.z};
    const double deltas[3] = {delta.x, delta.y, delta.z};
    const double mins[3] = {m_min.x, m_min.y, m_min.z};
    const double maxs[3] = {m_max.x, m_max.y, m_max.z};

    bool clipped = false;
    for (int axis = 0; axis < 3; ++axis) {
        const SlabResult r = ClipParameterToSlab(starts[axis], deltas[axis], mins[axis], maxs[axis], t0, t1);
        if (r == SlabResult::rejected)
            return false;
        if (r == SlabResult::clipped)
            clipped = true;
    }
    if (!clipped)
        return false;

    if (entry)
        *entry = start + t0 * delta;
    if (exit)
        *exit = start + t1 * delta;
    return true;
}
