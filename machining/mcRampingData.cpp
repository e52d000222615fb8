/*
 * Keeps the ramp settings, moves them to and from a parameter list or a settings section, and
 * works out the shape of a ramp for a given path and descent. Lengths are stored together with the
 * units they were written in, and both readers load all the fields before ConvertLengths brings
 * the two lengths into the job's units. CalculateRamp tries the lead-in first, then a
 * back-and-forth ramp, then a forward one, and finally limits the length to the path. It may also
 * correct the stored angle, which is why it is not const.
 */
#include "machining/mcRampingData.h"

#include "geometry/vdContour.h"
#include "geometry/vdSpan.h"
#include "util/utParameterObject.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMMToInch = 0.03937007874;
constexpr double kInchToMM = 25.4;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// A tangent below this is treated as a flat ramp (an angle of 0): the ramp takes the longest length allowed.
constexpr double kFlatTangent = 1e-12;
// The most leg pairs a ramp is given, however steep the descent against its longest leg.
constexpr double kMaxLegPairs = 1000000.0;

QString Key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

mcRampingData::mcRampingData()
{
    // The member initialisers hold the millimetre defaults, so only an inch job has to replace
    // them.
    if (!InMM()) {
        RampDistance = 4.0;
        RampMaxAngleDist = 4.0;
    }
}

mcRampingData::mcRampingData(const mcRampingData& other)
{
    CopySettings(other);
}

mcRampingData& mcRampingData::operator=(const mcRampingData& other)
{
    if (this != &other)
        CopySettings(other);
    return *this;
}

// The fields are listed by hand, so a new setting is copied only if it is added here.
void mcRampingData::CopySettings(const mcRampingData& other)
{
    DoRamping = other.DoRamping;
    RampType = other.RampType;
    RampConstraint = other.RampConstraint;
    RampDistance = other.RampDistance;
    RampAngle = other.RampAngle;
    RampMaxAngleDist = other.RampMaxAngleDist;
    RampOnLeadIn = other.RampOnLeadIn;
}

void mcRampingData::ConvertLengths(bool storedInMM)
{
    const bool jobInMM = InMM();
    if (storedInMM == jobInMM)
        return;
    // 100 mm becomes about 3.937 in, and 4 in becomes 101.6 mm. The ramp angle has no length unit
    // and stays untouched.
    const double factor = storedInMM ? kMMToInch : kInchToMM;
    RampDistance *= factor;
    RampMaxAngleDist *= factor;
}

bool mcRampingData::HasParameters(const utParameterObject* owner)
{
    return owner && owner->ParameterExists(Key(kKeyVersion), UTP_INT);
}

bool mcRampingData::ReadParameters(utParameterObject* owner)
{
    if (!HasParameters(owner))
        return false;
    owner->GetInt(Key(kKeyVersion), kVersion, true);
    // If the units key is missing, the job's own units are assumed and the lengths are later left
    // unconverted.
    const bool storedInMM = owner->GetBool(Key(kKeyInMM), InMM(), true);
    DoRamping = owner->GetBool(Key(kKeyDoRamping), DoRamping, true);
    RampType = mcRampType(owner->GetInt(Key(kKeyRampType), RampType, true));
    RampConstraint = mcRampConstraint(owner->GetInt(Key(kKeyRampConstraint), RampConstraint, true));
    RampDistance = owner->GetDouble(Key(kKeyRampDistance), RampDistance, true);
    RampAngle = owner->GetDouble(Key(kKeyRampAngle), RampAngle, true);
    RampMaxAngleDist = owner->GetDouble(Key(kKeyRampMaxAngleDist), RampMaxAngleDist, true);
    RampOnLeadIn = owner->GetBool(Key(kKeyRampOnLeadIn), RampOnLeadIn, true);
    // This has to follow the reading of both lengths; done earlier, it would scale the old values
    // and then have them overwritten.
    ConvertLengths(storedInMM);
    return true;
}

bool mcRampingData::WriteParameters(utParameterObject* owner) const
{
    if (!owner)
        return false;
    owner->SetInt(Key(kKeyVersion), kVersion);
    owner->SetBool(Key(kKeyInMM), InMM());
    owner->SetBool(Key(kKeyDoRamping), DoRamping);
    owner->SetInt(Key(kKeyRampType), RampType);
    owner->SetInt(Key(kKeyRampConstraint), RampConstraint);
    owner->SetDouble(Key(kKeyRampDistance), RampDistance);
    owner->SetDouble(Key(kKeyRampAngle), RampAngle);
    owner->SetDouble(Key(kKeyRampMaxAngleDist), RampMaxAngleDist);
    owner->SetBool(Key(kKeyRampOnLeadIn), RampOnLeadIn);
    return true;
}

void mcRampingData::ReadFromRegistry(const QString& section)
{
    if (section.isEmpty())
        return;
    utGetProfileInt(section, Key(kRegVersion), kVersion);
    DoRamping = utGetProfileBool(section, Key(kRegDoRamping), DoRamping);
    RampType = mcRampType(utGetProfileInt(section, Key(kRegRampType), RampType));
    RampConstraint = mcRampConstraint(utGetProfileInt(section, Key(kRegRampConstraint), RampConstraint));
    RampDistance = utGetProfileDouble(section, Key(kRegRampDistance), RampDistance);
    RampAngle = utGetProfileDouble(section, Key(kRegRampAngle), RampAngle);
    RampMaxAngleDist = utGetProfileDouble(section, Key(kRegRampMaxAngleDist), RampMaxAngleDist);
    RampOnLeadIn = utGetProfileBool(section, Key(kRegRampOnLeadIn), RampOnLeadIn);
    ConvertLengths(utGetProfileBool(section, Key(kRegInMM), InMM()));
}

void mcRampingData::WriteToRegistry(const QString& section) const
{
    const utProfileBatch batch; // one write of the settings file for all the keys
    if (section.isEmpty())
        return;
    utWriteProfileInt(section, Key(kRegVersion), kVersion);
    utWriteProfileBool(section, Key(kRegInMM), InMM());
    utWriteProfileBool(section, Key(kRegDoRamping), DoRamping);
    utWriteProfileInt(section, Key(kRegRampType), RampType);
    utWriteProfileInt(section, Key(kRegRampConstraint), RampConstraint);
    utWriteProfileDouble(section, Key(kRegRampDistance), RampDistance);
    utWriteProfileDouble(section, Key(kRegRampAngle), RampAngle);
    utWriteProfileDouble(section, Key(kRegRampMaxAngleDist), RampMaxAngleDist);
    utWriteProfileBool(section, Key(kRegRampOnLeadIn), RampOnLeadIn);
}

bool mcRampingData::IsWholeLength() const
{
    return DoRamping && (RampType == RAMP_SPIRAL ||
                         (RampType == RAMP_LINEAR && RampConstraint == CONSTRAIN_DISTANCE && RampDistance <= 0.0));
}

double mcRampingData::CorrectedAngle()
{
    // Written as a negated range test so that a NaN, which fails every comparison, is replaced
    // too.
    if (!(RampAngle >= 0.0 && RampAngle <= 89.0))
        RampAngle = kFallbackAngle;
    return RampAngle;
}

double mcRampingData::GetRampLength(double pathLength) const
{
    double limit = pathLength;
    if (RampType != RAMP_SPIRAL)
        limit = RampConstraint == CONSTRAIN_ANGLE ? RampMaxAngleDist : RampDistance;
    return limit > 0.0 ? limit : pathLength;
}

bool mcRampingData::CalculateRamp(const vdContour& path, double descent, double tol, double& length, bool& backAndForth,
                                  int& count, bool& onLeadIn, bool rampOnly)
{
    length = 0.0;
    backAndForth = false;
    onLeadIn = false;
    count = 0;
    if (!DoRamping)
        return false;

    const double L = path.Length();
    const vdSpan* first = path.GetFirstSpan();
    // A closed path that begins with a lead-in counts as open, since its first span is not part of
    // the loop.
    const bool open = !path.IsClosed() || (first && first->IsLeadInType());
    const double u = InMM() ? 1.0 : kMMToInch;
    // The limits are 1 mm of path and 0.01 mm of descent, scaled by u in an inch job. The negated
    // form also turns away NaN values.
    if (!(L >= u) || !(descent >= 0.01 * u))
        return false;

    const bool zig = RampType == RAMP_ZIG_ZAG;

    // A lead-in overrides the distance and angle settings. A zigzag gets one pair of legs over 95
    // percent of it, 19 on a lead-in of 20; the other types use its full length, running forward.
    // Without a lead-in the normal rules below apply.
    if (RampOnLeadIn) {
        const double leadIn = path.GetLeadInLength(tol);
        if (leadIn > 0.0) {
            if (zig) {
                length = 0.95 * leadIn;
                count = 1;
                backAndForth = true;
            } else {
                length = leadIn;
                onLeadIn = true;
            }
            return true;
        }
    }

    // An open path does not return to its start, so a linear or spiral ramp is also made back and
    // forth there, unless rampOnly is set.
    if (zig || (!rampOnly && open)) {
        backAndForth = true;
        count = 1;
        if (RampType == RAMP_SPIRAL) {
            length = L;
        } else if (RampConstraint == CONSTRAIN_ANGLE) {
            const double T = std::tan(CorrectedAngle() * kDegToRad);
            const double D = RampMaxAngleDist;
            if (T <= kFlatTangent) {
                // A flat ramp: the longest leg allowed, in one pass.
                length = D > 0.0 ? D : L;
            } else {
                // One pair goes out and back, each leg taking half the descent: 6 deep at 45
                // degrees needs legs of 3.
                const double h = 0.5 * descent / T;
                if (D <= 0.0 || h <= D) {
                    length = h;
                } else {
                    length = D;
                    // When that leg exceeds the limit D, legs of length D are repeated, each pair
                    // descending 2 x T x D. At 45 degrees with D = 1 a pair descends 2.
                    const double pair = 2.0 * T * D;
                    // The cap also keeps the conversion to int below within range for a very
                    // shallow angle.
                    const double pairs = std::min(std::floor(descent / pair), kMaxLegPairs);
                    const int n = int(pairs);
                    if (n >= 1)
                        count = n + (descent - pairs * pair > 0.1 * pair ? 1 : 0);
                }
            }
        } else {
            length = RampDistance > 0.0 ? RampDistance : L;
        }
    } else {
        backAndForth = false;
        count = 0;
        if (IsWholeLength()) {
            length = L;
        } else if (RampConstraint == CONSTRAIN_ANGLE) {
            const double T = std::tan(CorrectedAngle() * kDegToRad);
            // A forward ramp takes the whole descent in one run and does not consult
            // RampMaxAngleDist: 5 deep at 20 degrees needs about 13.7.
            length = T <= kFlatTangent ? L : descent / T;
        } else {
            length = RampDistance > 0.0 ? RampDistance : L;
        }
    }
    // The path's length wins over the distance or angle set: a forward ramp 10 deep at 45 degrees
    // on a path of 8 gets length 8 and is steeper than 45.
    length = std::min(length, L);
    return true;
}
