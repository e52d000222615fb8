#pragma once
// How a cutter enters the material along its path instead of plunging straight down: the ramp settings that the
// profile form edits, stored into every toolpath's parameter list (so that the toolpath can be edited again) and
// into the form's settings section, and the calculation that decides how long a ramp is and whether it runs
// forward only or back and forth. The profile and contour-group builders write the moves from its results.
//
// Lengths are in the job's units (the units at construction give the defaults), the angle in degrees.

#include <QString>

#include <cstdint>

class utParameterObject;
class vdContour;

enum mcRampType : int32_t
{
    RAMP_LINEAR = 0,
    RAMP_ZIG_ZAG = 1,
    RAMP_SPIRAL = 2,
};

enum mcRampConstraint : int32_t
{
    CONSTRAIN_DISTANCE = 0,
    CONSTRAIN_ANGLE = 1,
};

class mcRampingData
{
public:
    static constexpr int32_t kVersion = 1;

    // Parameter keys.
    static constexpr const char* kKeyVersion = "_mcrdVersion";
    static constexpr const char* kKeyInMM = "_mcrdInMM";
    static constexpr const char* kKeyDoRamping = "_mcrdDoRamping";
    static constexpr const char* kKeyRampType = "_mcrdRampingType";
    static constexpr const char* kKeyRampConstraint = "_mcrdRampingConstraint";
    static constexpr const char* kKeyRampDistance = "_mcrdRampingDistance";
    static constexpr const char* kKeyRampAngle = "_mcrdRampingAngle";
    static constexpr const char* kKeyRampMaxAngleDist = "_mcrdRampingAngleMaxDistance";
    static constexpr const char* kKeyRampOnLeadIn = "_mcrdRampOnLeadIn";

    // Settings keys, in the order they are written.
    static constexpr const char* kRegVersion = "rampingVersion";
    static constexpr const char* kRegInMM = "rampingInMM";
    static constexpr const char* kRegDoRamping = "rampingDoRamping";
    static constexpr const char* kRegRampType = "rampingRampingType";
    static constexpr const char* kRegRampConstraint = "rampingRampingConstraint";
    static constexpr const char* kRegRampDistance = "rampingRampingDistance";
    static constexpr const char* kRegRampAngle = "rampingRampingAngle";
    static constexpr const char* kRegRampMaxAngleDist = "rampingRampingAngleMaxDistance";
    static constexpr const char* kRegRampOnLeadIn = "rampingRampOnLeadIn";

    // The angle that replaces one below 0 or above 89 degrees.
    static constexpr double kFallbackAngle = 45.0;

    // The defaults in the job's units: no ramping, linear, by distance 100 mm (4 in), angle 20, longest leg
    // 100 mm (4 in), not on the lead-in, no fluting.
    mcRampingData();
    // Copying takes the first seven fields; the fluting flag keeps its own value (false for a new copy).
    mcRampingData(const mcRampingData& other);
    mcRampingData& operator=(const mcRampingData& other);

    // False for a null owner or one without the version key; else reads every key (adding the missing ones with
    // the current values) and converts the lengths from the stored units to the job's.
    bool ReadParameters(utParameterObject* owner);
    // Writes the version, the job's units and every field; false (nothing written) for a null owner.
    bool WriteParameters(utParameterObject* owner) const;
    // The owner holds the version key.
    static bool HasParameters(const utParameterObject* owner);

    // The settings section of a form: nothing for an empty name. Reading takes every key with the current value
    // as default, then the units key (default the job's units), and converts the lengths.
    void ReadFromRegistry(const QString& section);
    void WriteToRegistry(const QString& section) const;

    // Ramping is on and it runs along the whole path: a spiral, or a linear ramp by distance with no distance.
    bool IsWholeLength() const;

    // The ramp along path P descending by a: its length, whether it goes back and forth, its number of leg
    // pairs, and whether it runs along P's lead-in. False (all outputs cleared) when ramping is off, the path is
    // shorter than 1 mm (0.03937007874 in) or the descent below 0.01 mm. tol measures the lead-in. rampOnly keeps
    // an open path from forcing a back-and-forth ramp. An angle outside 0 .. 89 is replaced by 45 here.
    bool CalculateRamp(const vdContour& path, double descent, double tol, double& length, bool& backAndForth,
                       int& count, bool& onLeadIn, bool rampOnly);

    // The length of path a ramp may use on a path of the given length: a spiral the whole path; by distance the
    // ramp distance; by angle the longest leg; a value of 0 or less means no limit, the whole path.
    double GetRampLength(double pathLength) const;

    bool DoRamping = false;
    mcRampType RampType = RAMP_LINEAR;
    mcRampConstraint RampConstraint = CONSTRAIN_DISTANCE;
    double RampDistance = 100.0;
    double RampAngle = 20.0;
    double RampMaxAngleDist = 100.0;
    bool RampOnLeadIn = false;
    // Set by scripts only; no calculation reads it.
    bool DoFluting = false;

private:
    void CopySettings(const mcRampingData& other);
    // Converts the two lengths from storedInMM to the job's units.
    void ConvertLengths(bool storedInMM);
    // The angle corrected into 0 .. 89 (stored back).
    double CorrectedAngle();
};
