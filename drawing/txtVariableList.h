#pragma once
// The merge variables of a plate template, in order. An owning list deletes its variables; a list read back
// always owns them.

#include "platform/fw/fwObject.h"

#include <QString>

#include <cstdint>
#include <vector>

class txtVariable;

class txtVariableList : public fwObject
{
    FW_DECLARE_SERIAL(txtVariableList)
public:
    static constexpr int32_t kVersion = 1;

    txtVariableList() = default;
    explicit txtVariableList(bool ownsVariables);
    ~txtVariableList() override;
    txtVariableList(const txtVariableList&) = delete;
    txtVariableList& operator=(const txtVariableList&) = delete;

    bool Add(txtVariable* variable);
    // The first variable with exactly this name (case-sensitive); null for an empty name or none.
    txtVariable* FindByName(const QString& name) const;
    int GetCount() const { return int(m_variables.size()); }
    txtVariable* GetAt(int index) const { return m_variables[size_t(index)]; }
    bool OwnsVariables() const { return m_ownsVariables; }

    void Serialize(fwArchive& ar) override;

private:
    void RemoveAll();

    bool m_ownsVariables = false;
    std::vector<txtVariable*> m_variables;
};
