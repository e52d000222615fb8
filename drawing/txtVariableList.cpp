/*
 * Keeps variable pointers in order, finds one by name and saves or loads the whole list.
 * m_ownsVariables decides whether RemoveAll, which serves both the destructor and loading, deletes
 * the objects or just forgets them.
 */
#include "drawing/txtVariableList.h"

#include "drawing/txtVariable.h"
#include "drawing/vcReadOwned.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <memory>
#include <new>

FW_IMPLEMENT_SERIAL(txtVariableList, fwObject, 1)

txtVariableList::txtVariableList(bool ownsVariables) : m_ownsVariables(ownsVariables) {}

txtVariableList::~txtVariableList()
{
    RemoveAll();
}

void txtVariableList::RemoveAll()
{
    if (m_ownsVariables) {
        for (txtVariable* variable : m_variables)
            delete variable;
    }
    m_variables.clear();
}

bool txtVariableList::Add(txtVariable* variable)
{
    // On false the list has not taken the variable, so it remains with the caller.
    try {
        m_variables.push_back(variable);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

txtVariable* txtVariableList::FindByName(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (txtVariable* variable : m_variables) {
        if (variable && variable->GetName() == name)
            return variable;
    }
    return nullptr;
}

void txtVariableList::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << m_ownsVariables << int32_t(m_variables.size());
        for (const txtVariable* variable : m_variables)
            ar.WriteObject(variable);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != kVersion)
        throw fwTextException("txtVariableList::Serialize - wrong version");
    // Read only to move past it: nothing else owns the objects created here, so the flag becomes
    // true.
    bool ignoredOwns = false;
    int32_t count = 0;
    ar >> ignoredOwns >> count;
    // Each object takes up some of the record, so a count above the bytes left is refused before
    // the loop starts.
    if (count < 0 || uint64_t(count) > ar.BytesLeft())
        throw fwTextException("txtVariableList::Serialize - wrong count");
    // The whole record is read before the list takes anything.
    std::vector<std::unique_ptr<txtVariable>> read;
    for (int32_t i = 0; i < count; ++i)
        read.emplace_back(vcReadOwnedObject<txtVariable>(ar, "txtVariableList::Serialize"));
    // Must run while the old flag still stands, or borrowed variables would be deleted.
    RemoveAll();
    m_ownsVariables = true;
    for (auto& variable : read)
        m_variables.push_back(variable.release());
}
