/*
 * Stores the sheet margins and plate gaps in a document's parameter list or a registry section,
 * and reads them back. Writing puts the numbers down unconverted, together with a flag for the
 * job's unit. Reading loads the raw numbers into the members and then scales them in place if the
 * flag differs from the current unit. The key and factor helpers are shared with the plate layout,
 * which stores its own sizes in the same way.
 */
#include "io/plMargins.h"

#include "util/utParameterObject.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

namespace {

// The registry value names; the document parameters are the same names with a leading "_".
constexpr const char* kVersionKey = "plmVersion";
constexpr const char* kInMMKey = "plmInMM";
constexpr const char* kLeftKey = "plmMarginLeft";
constexpr const char* kRightKey = "plmMarginRight";
constexpr const char* kTopKey = "plmMarginTop";
constexpr const char* kBottomKey = "plmMarginBottom";
constexpr const char* kXSpacingKey = "plmMarginXSpacing";
constexpr const char* kYSpacingKey = "plmMarginYSpacing";

} // namespace

QString plUnits::RegistryKey(const char* key)
{
    return QString::fromLatin1(key);
}

QString plUnits::ParameterKey(const char* key)
{
    // For example "plmInMM" becomes "_plmInMM".
    return QLatin1Char('_') + QString::fromLatin1(key);
}

// Goes from the stored unit to the job's: 10 stored in mm and read in an inch job is 10 *
// 0.03937007874 = 0.3937007874, and 2 stored in inches and read in a mm job is 2 * 25.4 = 50.8.
double plUnits::Factor(bool storedInMM)
{
    if (storedInMM == InMM())
        return 1.0;
    return storedInMM ? kMMToInch : kInchToMM;
}

// Scales the members in place, so it has to run once after each load; a second call with the same
// flag would scale them again.
void plMargins::Convert(bool storedInMM)
{
    const double f = plUnits::Factor(storedInMM);
    // Factor returns the literal 1.0 for equal units, so the exact comparison holds.
    if (f == 1.0)
        return;
    for (double* v : {&left, &right, &top, &bottom, &xSpacing, &ySpacing})
        *v *= f;
}

bool plMargins::WriteToParameters(utParameterObject* params) const
{
    if (!params)
        return false;
    params->SetInt(plUnits::ParameterKey(kVersionKey), kVersion);
    params->SetBool(plUnits::ParameterKey(kInMMKey), InMM());
    params->SetDouble(plUnits::ParameterKey(kLeftKey), left);
    params->SetDouble(plUnits::ParameterKey(kRightKey), right);
    params->SetDouble(plUnits::ParameterKey(kTopKey), top);
    params->SetDouble(plUnits::ParameterKey(kBottomKey), bottom);
    params->SetDouble(plUnits::ParameterKey(kXSpacingKey), xSpacing);
    params->SetDouble(plUnits::ParameterKey(kYSpacingKey), ySpacing);
    return true;
}

bool plMargins::ReadFromParameters(utParameterObject* params)
{
    // The version entry stands for the whole group: without it no member is changed and nothing is
    // stored back.
    if (!params || !params->ParameterExists(plUnits::ParameterKey(kVersionKey), UTP_INT))
        return false;
    params->GetInt(plUnits::ParameterKey(kVersionKey), plUnits::kUnreadVersion, true);
    left = params->GetDouble(plUnits::ParameterKey(kLeftKey), left, true);
    right = params->GetDouble(plUnits::ParameterKey(kRightKey), right, true);
    top = params->GetDouble(plUnits::ParameterKey(kTopKey), top, true);
    bottom = params->GetDouble(plUnits::ParameterKey(kBottomKey), bottom, true);
    xSpacing = params->GetDouble(plUnits::ParameterKey(kXSpacingKey), xSpacing, true);
    ySpacing = params->GetDouble(plUnits::ParameterKey(kYSpacingKey), ySpacing, true);
    // Comes last because it works on the numbers just loaded. A missing flag defaults to the job's
    // current unit, which gives a factor of 1. The list keeps the unconverted numbers and their
    // flag, so they still match at the next read.
    Convert(params->GetBool(plUnits::ParameterKey(kInMMKey), InMM(), true));
    return true;
}

void plMargins::WriteToRegistry(const QString& section) const
{
    if (section.isEmpty())
        return;
    utWriteProfileInt(section, plUnits::RegistryKey(kVersionKey), kVersion);
    utWriteProfileBool(section, plUnits::RegistryKey(kInMMKey), InMM());
    utWriteProfileDouble(section, plUnits::RegistryKey(kLeftKey), left);
    utWriteProfileDouble(section, plUnits::RegistryKey(kRightKey), right);
    utWriteProfileDouble(section, plUnits::RegistryKey(kTopKey), top);
    utWriteProfileDouble(section, plUnits::RegistryKey(kBottomKey), bottom);
    utWriteProfileDouble(section, plUnits::RegistryKey(kXSpacingKey), xSpacing);
    utWriteProfileDouble(section, plUnits::RegistryKey(kYSpacingKey), ySpacing);
}

void plMargins::ReadFromRegistry(const QString& section)
{
    if (section.isEmpty())
        return;
    utGetProfileInt(section, plUnits::RegistryKey(kVersionKey), kVersion);
    left = utGetProfileDouble(section, plUnits::RegistryKey(kLeftKey), left);
    right = utGetProfileDouble(section, plUnits::RegistryKey(kRightKey), right);
    top = utGetProfileDouble(section, plUnits::RegistryKey(kTopKey), top);
    bottom = utGetProfileDouble(section, plUnits::RegistryKey(kBottomKey), bottom);
    xSpacing = utGetProfileDouble(section, plUnits::RegistryKey(kXSpacingKey), xSpacing);
    ySpacing = utGetProfileDouble(section, plUnits::RegistryKey(kYSpacingKey), ySpacing);
    // As with the parameters, the flag defaults to the current unit, and the scaling waits until
    // the six lengths are loaded.
    Convert(utGetProfileBool(section, plUnits::RegistryKey(kInMMKey), InMM()));
}
