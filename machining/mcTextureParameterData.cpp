/*
 * Sets the defaults of a vector texture for the job's units and lists its stored settings as a
 * table of key, kind and field address, through which they can be read and written.
 */
#include "machining/mcTextureParameterData.h"

#include "machining/mcParameterKeys.h"
#include "util/utUnits.h"

mcTextureParameterData::mcTextureParameterData()
{
    // The factor turns the millimetre defaults into inches: a length of 10 becomes about 0.394. It
    // is applied to the first argument of the three lengths alone; the other arguments, and all of
    // Overlap and Angle, are the same in both units.
    const double u = InMM() ? 1.0 : 0.03937007874;
    Length.Set(10.0 * u, 0.2, 1.0);
    Depth.Set(4.0 * u, 0.1, 1.0);
    Stepover.Set(3.0 * u, -0.4, 0.4);
    Overlap.Set(0.3, 0.5, 1.0);
    Angle.Set(0.0, 1.0, 1.0);
}

std::vector<mcParameterKey> mcTextureParameterData::Keys()
{
    // The entries point into this very object, so the list must not outlive it, and a copy of the
    // object needs a list of its own. The key texts are the stored names: changing one cuts it off
    // from settings already saved.
    return {
        {"StartDepth", mcParameterKey::kDouble, &StartDepth, true},
        {"Length", mcParameterKey::kRandom, &Length},
        {"Depth", mcParameterKey::kRandom, &Depth},
        {"Stepover", mcParameterKey::kRandom, &Stepover},
        {"Overlap", mcParameterKey::kRandom, &Overlap},
        {"Angle", mcParameterKey::kRandom, &Angle},
        {"LengthSlider", mcParameterKey::kInt, &LengthSlider},
        {"Depthlider", mcParameterKey::kInt, &DepthSlider},
        {"Stepoverlider", mcParameterKey::kInt, &StepoverSlider},
        {"OverlapSlider", mcParameterKey::kInt, &OverlapSlider},
        {"ProjectToolpath", mcParameterKey::kBool, &ProjectToolpath},
        {"SelectionIsPattern", mcParameterKey::kBool, &SelectionIsPattern},
    };
}
