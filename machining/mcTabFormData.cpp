/*
 * Fills the tab settings with defaults and moves them between memory and two stores, a toolpath's
 * parameter list and a settings section. In both reads the value held at that moment is the
 * fallback for a missing key, so a read over a filled object keeps what the store lacks. The
 * parameter list records the units beside the distance, and a read converts the distance when they
 * differ from the job's. The settings section has no such record, so its distance is taken as the
 * number it is.
 */
#include "machining/mcTabFormData.h"

#include "util/utParameterObject.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

namespace {

QString Key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

mcTabFormData::mcTabFormData()
{
    // The member initialisers hold the millimetre values, so a change is needed for a job in
    // inches alone. The distance is the one length among the settings; the rest are counts, a
    // choice and a flag.
    if (!InMM())
        TabDistance = 8.0;
}

void mcTabFormData::ReadParameters(utParameterObject* owner)
{
    if (!owner)
        return;
    // Asked for only when present, so that a list without a version does not gain one from this
    // read.
    if (owner->ParameterExists(Key(kKeyVersion), UTP_INT))
        owner->GetInt(Key(kKeyVersion), kVersion, true);
    // A list without the units key is taken to be in the job's units, and its distance is then not
    // converted.
    const bool storedInMM = owner->GetBool(Key(kKeyInMM), InMM(), true);
    AutoTabTypeIndex = owner->GetInt(Key(kKeyAutoType), AutoTabTypeIndex, true);
    NumTabs = owner->GetInt(Key(kKeyNumTabs), NumTabs, true);
    MinNumTabs = owner->GetInt(Key(kKeyMinNumTabs), MinNumTabs, true);
    MaxNumTabs = owner->GetInt(Key(kKeyMaxNumTabs), MaxNumTabs, true);
    TabDistance = owner->GetDouble(Key(kKeyTabDistance), TabDistance, true);
    TabAtStart = owner->GetBool(Key(kKeyTabAtStart), TabAtStart, true);
    // A distance of 8 stored in inches becomes 8 x 25.4 = 203.2 in a millimetre job.
    if (storedInMM != InMM())
        TabDistance *= storedInMM ? 0.03937007874 : 25.4;
}

void mcTabFormData::WriteParameters(utParameterObject* owner) const
{
    if (!owner)
        return;
    owner->SetInt(Key(kKeyVersion), kVersion);
    owner->SetBool(Key(kKeyInMM), InMM());
    owner->SetInt(Key(kKeyAutoType), AutoTabTypeIndex);
    owner->SetInt(Key(kKeyNumTabs), NumTabs);
    owner->SetInt(Key(kKeyMinNumTabs), MinNumTabs);
    owner->SetInt(Key(kKeyMaxNumTabs), MaxNumTabs);
    owner->SetDouble(Key(kKeyTabDistance), TabDistance);
    owner->SetBool(Key(kKeyTabAtStart), TabAtStart);
}

void mcTabFormData::ReadFromRegistry(const QString& section)
{
    if (section.isEmpty())
        return;
    AutoTabTypeIndex = utGetProfileInt(section, Key(kKeyAutoType), AutoTabTypeIndex);
    NumTabs = utGetProfileInt(section, Key(kKeyNumTabs), NumTabs);
    MinNumTabs = utGetProfileInt(section, Key(kKeyMinNumTabs), MinNumTabs);
    MaxNumTabs = utGetProfileInt(section, Key(kKeyMaxNumTabs), MaxNumTabs);
    TabDistance = utGetProfileDouble(section, Key(kKeyTabDistance), TabDistance);
    TabAtStart = utGetProfileBool(section, Key(kKeyTabAtStart), TabAtStart);
}

void mcTabFormData::WriteToRegistry(const QString& section) const
{
    if (section.isEmpty())
        return;
    utWriteProfileInt(section, Key(kKeyAutoType), AutoTabTypeIndex);
    utWriteProfileInt(section, Key(kKeyNumTabs), NumTabs);
    utWriteProfileInt(section, Key(kKeyMinNumTabs), MinNumTabs);
    utWriteProfileInt(section, Key(kKeyMaxNumTabs), MaxNumTabs);
    utWriteProfileDouble(section, Key(kKeyTabDistance), TabDistance);
    utWriteProfileBool(section, Key(kKeyTabAtStart), TabAtStart);
}
