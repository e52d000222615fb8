/*
 * Moves a set of fields, described by a table of mcParameterKey entries, to and from a parameter
 * list under names made of a prefix and a suffix. Writing also stores a version, the unit in use
 * and a name. Reading uses the version to choose the entries that apply and the unit to convert
 * lengths afterwards. The table holds untyped pointers, so each entry's kind must match the type
 * its field really has.
 */
#include "machining/mcParameterKeys.h"

#include "util/utParameterList.h"
#include "util/utParameterObject.h"
#include "util/utRandomValue.h"
#include "util/utUnits.h"

namespace {

constexpr double kMMToInch = 0.03937007874;
constexpr double kInchToMM = 25.4;

QString KeyOf(const QString& prefix, const char* suffix)
{
    return prefix + QString::fromLatin1(suffix);
}

void WriteKey(utParameterList& list, const QString& key, const mcParameterKey& k)
{
    switch (k.kind) {
    case mcParameterKey::kInt:
        list.SetInt(key, *static_cast<const int32_t*>(k.field));
        break;
    case mcParameterKey::kDouble:
        list.SetDouble(key, *static_cast<const double*>(k.field));
        break;
    case mcParameterKey::kBool:
        list.SetBool(key, *static_cast<const bool*>(k.field));
        break;
    case mcParameterKey::kBoolInInt:
        // Any nonzero integer is stored as true, so a field of 5 comes back as 1.
        list.SetBool(key, *static_cast<const int32_t*>(k.field) != 0);
        break;
    case mcParameterKey::kRandom: {
        const auto* value = static_cast<const utRandomValue*>(k.field);
        list.SetDouble(key + QStringLiteral("_Value"), value->GetValue());
        list.SetDouble(key + QStringLiteral("_MinRatio"), value->GetMinRatio());
        list.SetDouble(key + QStringLiteral("_MaxRatio"), value->GetMaxRatio());
        break;
    }
    }
}

void ReadKey(utParameterList& list, const QString& key, const mcParameterKey& k)
{
    // Without a separate default, the field's current value is the fallback. A separate default
    // must have the same type as the field, since both are cast by kind.
    const void* def = k.defaultFrom ? k.defaultFrom : k.field;
    switch (k.kind) {
    case mcParameterKey::kInt:
        *static_cast<int32_t*>(k.field) = list.GetInt(key, *static_cast<const int32_t*>(def), true);
        break;
    case mcParameterKey::kDouble:
        *static_cast<double*>(k.field) = list.GetDouble(key, *static_cast<const double*>(def), true);
        break;
    case mcParameterKey::kBool:
        *static_cast<bool*>(k.field) = list.GetBool(key, *static_cast<const bool*>(def), true);
        break;
    case mcParameterKey::kBoolInInt:
        *static_cast<int32_t*>(k.field) = list.GetBool(key, *static_cast<const int32_t*>(def) != 0, true) ? 1 : 0;
        break;
    case mcParameterKey::kRandom: {
        auto* value = static_cast<utRandomValue*>(k.field);
        // All three numbers are read before the object is changed, so each fallback comes from its
        // former state. An entry's defaultFrom plays no part for this kind.
        const double v = list.GetDouble(key + QStringLiteral("_Value"), value->GetValue(), true);
        const double minRatio = list.GetDouble(key + QStringLiteral("_MinRatio"), value->GetMinRatio(), true);
        const double maxRatio = list.GetDouble(key + QStringLiteral("_MaxRatio"), value->GetMaxRatio(), true);
        value->SetValue(v);
        value->SetRatios(minRatio, maxRatio);
        break;
    }
    }
}

} // namespace

namespace mcParameterKeys {

bool Has(const utParameterList& list, const QString& prefix)
{
    return list.ParameterExists(KeyOf(prefix, "Version"), UTP_INT);
}

void Write(utParameterList& target, const utParameterList& own, const QString& prefix, int version, const QString& name,
           const std::vector<mcParameterKey>& keys)
{
    // The merge comes first, so the values set below from the fields are the ones that stand under
    // their keys.
    target.Merge(&own, true, false);
    target.SetInt(KeyOf(prefix, "Version"), version);
    target.SetBool(KeyOf(prefix, "InMM"), InMM());
    target.SetString(KeyOf(prefix, "ToolpathName"), name);
    for (const mcParameterKey& k : keys)
        WriteKey(target, KeyOf(prefix, k.suffix), k);
}

bool Read(utParameterList& source, utParameterList& own, const QString& prefix, bool requireVersion, QString& name,
          const std::vector<mcParameterKey>& keys)
{
    // Leaves before anything is touched: the fields, the name and the own list stay as they were.
    if (requireVersion && !Has(source, prefix))
        return false;
    // Without a version entry the fallback is kMissingVersion, and entries with a higher
    // fromVersion are then skipped and keep their fields.
    const int version = source.GetInt(KeyOf(prefix, "Version"), kMissingVersion, true);
    own.Merge(&source, true, false);
    // A name the caller already has is kept; the stored one only fills an empty name.
    if (name.isEmpty())
        name = source.GetString(KeyOf(prefix, "ToolpathName"), QString(), true);
    for (const mcParameterKey& k : keys)
        if (version >= k.fromVersion)
            ReadKey(source, KeyOf(prefix, k.suffix), k);
    // Data without a unit entry is taken to be in the current unit, so nothing is converted.
    const bool storedInMM = source.GetBool(KeyOf(prefix, "InMM"), InMM(), true);
    if (storedInMM == InMM())
        return true;
    // For example, 50.8 stored in millimetres and read while inches are in use becomes about 2.
    const double factor = storedInMM ? kMMToInch : kInchToMM;
    // The version test is repeated because a skipped field was not read and still holds a value in
    // the current unit, which must not be scaled. Only kDouble entries marked as converted are
    // scaled, and this runs once, after all fields are read.
    for (const mcParameterKey& k : keys)
        if (k.converted && k.kind == mcParameterKey::kDouble && version >= k.fromVersion)
            *static_cast<double*>(k.field) *= factor;
    return true;
}

bool HasIn(const utParameterObject* owner, const QString& prefix)
{
    return owner && Has(owner->GetParameterList(), prefix);
}

bool WriteTo(utParameterObject* target, const utParameterList& own, const QString& prefix, int version,
             const QString& name, const std::vector<mcParameterKey>& keys)
{
    if (!target)
        return false;
    Write(target->GetParameterList(), own, prefix, version, name, keys);
    return true;
}

bool ReadFrom(utParameterObject* source, utParameterList& own, const QString& prefix, bool requireVersion,
              QString& name, const std::vector<mcParameterKey>& keys)
{
    // A null source gives false without touching the fields, the same result as a required version
    // that is missing.
    return source && Read(source->GetParameterList(), own, prefix, requireVersion, name, keys);
}

std::string NarrowName(const QString& name)
{
    // The bytes are UTF-8, matching what SetNarrowName decodes.
    return name.toStdString();
}

void SetNarrowName(QString& name, const char* text)
{
    // Null or empty text leaves the name as it is, so this cannot be used to clear it.
    if (text && *text)
        name = QString::fromUtf8(text);
}

} // namespace mcParameterKeys
