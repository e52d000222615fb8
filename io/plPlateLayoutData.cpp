/*
 * Stores the sheet size, plate size and plate counts of a layout in a document's parameter list or
 * a registry section, and passes the same store on to the margins inside it. The two groups of
 * values lie side by side under different name prefixes, each with its own version and unit flag,
 * and each is converted by its own flag when read. On reading, raw numbers go into the members
 * first and the lengths are scaled in place afterwards.
 */
#include "io/plPlateLayoutData.h"

#include "util/utParameterObject.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

namespace {

// The registry value names; the document parameters are the same names with a leading "_".
constexpr const char* kVersionKey = "plpldVersion";
constexpr const char* kInMMKey = "plpldInMM";
constexpr const char* kSheetWidthKey = "plpldSheetWidth";
constexpr const char* kSheetHeightKey = "plpldSheetHeight";
constexpr const char* kPlateWidthKey = "plpldPlateWidth";
constexpr const char* kPlateHeightKey = "plpldPlateHeight";
constexpr const char* kNumPlatesXKey = "plpldNumPlatesX";
constexpr const char* kNumPlatesYKey = "plpldNumPlatesY";

} // namespace

// Takes the four sizes only. The margins convert themselves in their own read, so adding their
// lengths here would scale them twice. A sheet of 210 by 297 mm read in an inch job becomes about
// 8.268 by 11.693.
void plPlateLayoutData::Convert(bool storedInMM)
{
    const double f = plUnits::Factor(storedInMM);
    if (f == 1.0)
        return;
    for (double* v : {&sheetWidth, &sheetHeight, &plateWidth, &plateHeight})
        *v *= f;
}

bool plPlateLayoutData::WriteToParameters(utParameterObject* params) const
{
    if (!params)
        return false;
    params->SetInt(plUnits::ParameterKey(kVersionKey), kVersion);
    params->SetBool(plUnits::ParameterKey(kInMMKey), InMM());
    params->SetDouble(plUnits::ParameterKey(kSheetWidthKey), sheetWidth);
    params->SetDouble(plUnits::ParameterKey(kSheetHeightKey), sheetHeight);
    params->SetDouble(plUnits::ParameterKey(kPlateWidthKey), plateWidth);
    params->SetDouble(plUnits::ParameterKey(kPlateHeightKey), plateHeight);
    params->SetInt(plUnits::ParameterKey(kNumPlatesXKey), numPlatesX);
    params->SetInt(plUnits::ParameterKey(kNumPlatesYKey), numPlatesY);
    // The list is known to be non-null here, the one thing the margins' write tests, so this
    // returns true.
    return margins.WriteToParameters(params);
}

bool plPlateLayoutData::ReadFromParameters(utParameterObject* params)
{
    // Tested before the margins are touched, so that a failed read leaves the entire layout as it
    // was.
    if (!params || !params->ParameterExists(plUnits::ParameterKey(kVersionKey), UTP_INT))
        return false;
    // The result is not looked at: a list without a margins version keeps the present margins, and
    // the rest of the layout is still read.
    margins.ReadFromParameters(params);
    params->GetInt(plUnits::ParameterKey(kVersionKey), plUnits::kUnreadVersion, true);
    sheetWidth = params->GetDouble(plUnits::ParameterKey(kSheetWidthKey), sheetWidth, true);
    sheetHeight = params->GetDouble(plUnits::ParameterKey(kSheetHeightKey), sheetHeight, true);
    plateWidth = params->GetDouble(plUnits::ParameterKey(kPlateWidthKey), plateWidth, true);
    plateHeight = params->GetDouble(plUnits::ParameterKey(kPlateHeightKey), plateHeight, true);
    numPlatesX = params->GetInt(plUnits::ParameterKey(kNumPlatesXKey), numPlatesX, true);
    numPlatesY = params->GetInt(plUnits::ParameterKey(kNumPlatesYKey), numPlatesY, true);
    // Runs after the four sizes are loaded, since it scales the members themselves. A missing flag
    // defaults to the current unit, so the sizes then stay as read.
    Convert(params->GetBool(plUnits::ParameterKey(kInMMKey), InMM(), true));
    return true;
}

void plPlateLayoutData::WriteToRegistry(const QString& section) const
{
    if (section.isEmpty())
        return;
    utWriteProfileInt(section, plUnits::RegistryKey(kVersionKey), kVersion);
    utWriteProfileBool(section, plUnits::RegistryKey(kInMMKey), InMM());
    utWriteProfileDouble(section, plUnits::RegistryKey(kSheetWidthKey), sheetWidth);
    utWriteProfileDouble(section, plUnits::RegistryKey(kSheetHeightKey), sheetHeight);
    utWriteProfileDouble(section, plUnits::RegistryKey(kPlateWidthKey), plateWidth);
    utWriteProfileDouble(section, plUnits::RegistryKey(kPlateHeightKey), plateHeight);
    utWriteProfileInt(section, plUnits::RegistryKey(kNumPlatesXKey), numPlatesX);
    utWriteProfileInt(section, plUnits::RegistryKey(kNumPlatesYKey), numPlatesY);
    // The margins can share the section because their names begin with "plmM", "plmV" or "plmI"
    // and the layout's own with "plpld".
    margins.WriteToRegistry(section);
}

void plPlateLayoutData::ReadFromRegistry(const QString& section)
{
    if (section.isEmpty())
        return;
    margins.ReadFromRegistry(section);
    utGetProfileInt(section, plUnits::RegistryKey(kVersionKey), kVersion);
    sheetWidth = utGetProfileDouble(section, plUnits::RegistryKey(kSheetWidthKey), sheetWidth);
    sheetHeight = utGetProfileDouble(section, plUnits::RegistryKey(kSheetHeightKey), sheetHeight);
    plateWidth = utGetProfileDouble(section, plUnits::RegistryKey(kPlateWidthKey), plateWidth);
    plateHeight = utGetProfileDouble(section, plUnits::RegistryKey(kPlateHeightKey), plateHeight);
    numPlatesX = utGetProfileInt(section, plUnits::RegistryKey(kNumPlatesXKey), numPlatesX);
    numPlatesY = utGetProfileInt(section, plUnits::RegistryKey(kNumPlatesYKey), numPlatesY);
    // The margins' own flag has been applied by now; this one covers the sheet and plate sizes.
    Convert(utGetProfileBool(section, plUnits::RegistryKey(kInMMKey), InMM()));
}
