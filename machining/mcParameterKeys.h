#pragma once
// The key tables of the toolpath parameter sets and the reading and writing rules they share. Every set keys its
// values with a prefix of its own: the version key (prefix + "Version"), the job's units (prefix + "InMM") and the
// toolpath name (prefix + "ToolpathName") come first, then the set's own keys in the order of its table.
//
// Writing merges the set's own list into the target (overwriting, names beginning with "_" left out), then sets
// the version, the job's units, the name and every key of the table. Reading takes the version (999 when missing,
// added), merges the source's list into the set's own, takes the name only when the set has none, reads every key
// the stored version reaches with the field's value as the default (adding the missing keys to the source), then
// the units key, and converts the lengths read when the stored units differ from the job's.

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class utParameterList;
class utRandomValue;

struct mcParameterKey
{
    enum Kind
    {
        kInt,
        kDouble,
        kBool,
        kBoolInInt, // a bool key kept in an int32_t field (0 or 1)
        kRandom,    // a utRandomValue under the key + "_Value", "_MinRatio", "_MaxRatio"; never converted
    };

    const char* suffix;                // the key after the prefix
    Kind kind;                         // what `field` points to: int32_t, double, bool or utRandomValue
    void* field;                       // the set's field
    bool converted = false;            // a length converted between millimetres and inches
    int fromVersion = 0;               // read only from this stored version on
    const void* defaultFrom = nullptr; // a field whose value (just read) is the default instead of the field's own
};

class utParameterObject;

namespace mcParameterKeys {

// The version read when a list holds none.
constexpr int kMissingVersion = 999;

// The version key of the prefix is present.
bool Has(const utParameterList& list, const QString& prefix);

void Write(utParameterList& target, const utParameterList& own, const QString& prefix, int version, const QString& name,
           const std::vector<mcParameterKey>& keys);

// False, changing nothing, when the version key is missing and `requireVersion` is set.
bool Read(utParameterList& source, utParameterList& own, const QString& prefix, bool requireVersion, QString& name,
          const std::vector<mcParameterKey>& keys);

// The same for a parameter owner: false for a null owner.
bool HasIn(const utParameterObject* owner, const QString& prefix);
bool WriteTo(utParameterObject* target, const utParameterList& own, const QString& prefix, int version,
             const QString& name, const std::vector<mcParameterKey>& keys);
bool ReadFrom(utParameterObject* source, utParameterList& own, const QString& prefix, bool requireVersion,
              QString& name, const std::vector<mcParameterKey>& keys);

// The narrow (UTF-8) name, and the name set from narrow text unless it is null or empty.
std::string NarrowName(const QString& name);
void SetNarrowName(QString& name, const char* text);

} // namespace mcParameterKeys
