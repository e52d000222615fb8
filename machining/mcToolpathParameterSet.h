#pragma once
// The reading and writing that the parameter sets on mcToolpathParameterData (pocket, profile, roughing) share.
// Set names the set, which gives its prefix (kPrefix), its version (kVersion), whether reading needs the version
// key (kRequiresVersion) and its key table (Keys(), in table order).

#include "machining/mcParameterKeys.h"
#include "machining/mcToolpathParameterData.h"
#include "util/utParameterObject.h"

#include <QString>

template <class Set> class mcToolpathParameterSet : public mcToolpathParameterData
{
public:
    // The owner holds the version key; false for a null owner.
    static bool HasParameters(const utParameterObject* owner)
    {
        return mcParameterKeys::HasIn(owner, QString::fromLatin1(Set::kPrefix));
    }
    bool WriteParameters(utParameterList& target) override
    {
        mcParameterKeys::Write(target, m_Parameters, QString::fromLatin1(Set::kPrefix), Set::kVersion, m_name,
                               static_cast<Set*>(this)->Keys());
        return true;
    }
    bool ReadParameters(utParameterList& source) override
    {
        return mcParameterKeys::Read(source, m_Parameters, QString::fromLatin1(Set::kPrefix), Set::kRequiresVersion,
                                     m_name, static_cast<Set*>(this)->Keys());
    }
    // False for a null owner.
    bool WriteParameters(utParameterObject* target) { return target && WriteParameters(target->GetParameterList()); }
    bool ReadParameters(utParameterObject* source) { return source && ReadParameters(source->GetParameterList()); }
};
