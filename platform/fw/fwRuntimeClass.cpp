/*
 * Keeps one process-wide list of class records, filled by registrars during static initialisation
 * and searched linearly by name, while ancestry is answered from the records' own base links.
 */
#include "platform/fw/fwRuntimeClass.h"

#include <cstring>

namespace {
// Built on first use, so that registrations from any static initialiser find it constructed.
std::vector<const fwRuntimeClass*>& Registry()
{
    static std::vector<const fwRuntimeClass*> classes;
    return classes;
}
} // namespace

bool fwRuntimeClass::IsDerivedFrom(const fwRuntimeClass* base) const
{
    // Compares record addresses, not names, and starts at this record, so a class counts as
    // derived from itself; a null base gives false.
    for (const fwRuntimeClass* c = this; c; c = c->m_base) {
        if (c == base)
            return true;
    }
    return false;
}

fwObject* fwRuntimeClass::CreateObject() const
{
    return m_create ? m_create() : nullptr;
}

const fwRuntimeClass* fwRuntimeClass::FromName(std::string_view name)
{
    for (const fwRuntimeClass* c : Registry()) {
        if (name == c->m_name)
            return c;
    }
    return nullptr;
}

const std::vector<const fwRuntimeClass*>& fwRuntimeClass::All()
{
    return Registry();
}

void fwRuntimeClass::Register(const fwRuntimeClass* cls)
{
    if (!FromName(cls->m_name))
        Registry().push_back(cls);
}
