#pragma once
// The operations that the parameter sets standing directly on utParameterObject share. Set names the set, which
// gives its prefix (kPrefix), its version (kVersion) and its key table (Keys(), in table order).

#include "machining/mcParameterKeys.h"
#include "util/utParameterObject.h"

#include <QString>

#include <string>

template <class Set> class mcParameterSet : public utParameterObject
{
public:
    // The owner holds the version key; false for a null owner.
    static bool HasParameters(const utParameterObject* owner)
    {
        return mcParameterKeys::HasIn(owner, QString::fromLatin1(Set::kPrefix));
    }
    // False for a null target.
    bool WriteParameters(utParameterObject* target)
    {
        return mcParameterKeys::WriteTo(target, m_Parameters, QString::fromLatin1(Set::kPrefix), Set::kVersion, Name,
                                        static_cast<Set*>(this)->Keys());
    }
    // False, changing nothing, for a null source or one without the version key.
    bool ReadParameters(utParameterObject* source)
    {
        return mcParameterKeys::ReadFrom(source, m_Parameters, QString::fromLatin1(Set::kPrefix), true, Name,
                                         static_cast<Set*>(this)->Keys());
    }

    std::string GetName() const { return mcParameterKeys::NarrowName(Name); }
    // Nothing for a null or empty text.
    void SetName(const char* name) { mcParameterKeys::SetNarrowName(Name, name); }

    QString Name;
};
