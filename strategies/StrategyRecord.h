#pragma once
// Reading back and recalculating the toolpaths whose strategy keeps one parameter record with the toolpath's
// identifier (fluting, prism carving; drilling shares the first step): `Set` has Name, ToolpathUUID, NewerVersion,
// kVersion, kPrefix, HasParameters and ReadParameters.

#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "strategies/PocketToolpath.h"
#include "util/utParameterList.h"

#include <memory>

// What every strategy's Read function takes first: the toolpath's trimmed name, its source vectors selected, its
// identifier and a copy of its tool in its own units. False for no toolpath, without a job (the name is then read)
// or without a tool or one that cannot be copied (the name and identifier are then read).
inline bool ReadToolpathIdentity(mcToolpath* toolpath, QString& name, UUID& id, std::unique_ptr<mcTool>& tool)
{
    if (!toolpath)
        return false;
    name = toolpath->GetName().trimmed();
    if (!SelectToolpathSources(toolpath))
        return false;
    id = toolpath->GetUUID();
    if (!toolpath->GetTool())
        return false;
    tool.reset(toolpath->GetTool()->Clone(toolpath->GetTool()->IsInMM()));
    return tool != nullptr;
}

// The toolpath read back for editing and recalculation: ReadToolpathIdentity, then the record's keys when present
// (a later version marks the record newer). False as ReadToolpathIdentity.
template <class Set> bool ReadStrategyRecord(mcToolpath* toolpath, Set& data, mcTool** tool)
{
    if (tool)
        *tool = nullptr;
    std::unique_ptr<mcTool> copy;
    if (!ReadToolpathIdentity(toolpath, data.Name, data.ToolpathUUID, copy))
        return false;
    if (Set::HasParameters(toolpath)) {
        const QString versionKey = QString::fromLatin1(Set::kPrefix) + QStringLiteral("Version");
        data.NewerVersion = toolpath->GetParameterList().GetInt(versionKey, Set::kVersion, false) > Set::kVersion;
        // The name shown is the toolpath's own.
        const QString name = data.Name;
        data.ReadParameters(toolpath);
        data.Name = name;
    }
    if (tool)
        *tool = copy.release();
    return true;
}

// The keys a toolpath of a strategy form carries besides its record: "EditingDialog" and "ToolpathType".
inline void StoreStrategyFormKeys(mcToolpath* toolpath, const char* editingDialog, const QString& toolpathType)
{
    utParameterList& list = toolpath->GetParameterList();
    list.SetString(QStringLiteral("EditingDialog"), QString::fromLatin1(editingDialog));
    list.SetString(QStringLiteral("ToolpathType"), toolpathType);
}

// The record of a parameter set with the pocket set's shape (m_name, m_toolpathId; the 3D finishing and roughing)
// written under its keys with the form keys; false for no toolpath.
template <class Set>
bool StoreParameterSetRecord(mcToolpath* toolpath, Set& data, const char* editingDialog, const QString& toolpathType)
{
    if (!toolpath || !data.WriteParameters(toolpath))
        return false;
    StoreStrategyFormKeys(toolpath, editingDialog, toolpathType);
    return true;
}

// Such a record read back: ReadToolpathIdentity, then its keys when its version key is there (the name shown is
// the toolpath's own). False as ReadToolpathIdentity.
template <class Set> bool ReadParameterSetRecord(mcToolpath* toolpath, Set& data, mcTool** tool)
{
    if (tool)
        *tool = nullptr;
    std::unique_ptr<mcTool> copy;
    QString name;
    UUID id{};
    const bool read = ReadToolpathIdentity(toolpath, name, id, copy);
    data.SetName(name);
    data.m_toolpathId = id;
    if (!read)
        return false;
    if (Set::HasParameters(toolpath)) {
        data.ReadParameters(toolpath);
        data.SetName(name);
    }
    if (tool)
        *tool = copy.release();
    return true;
}

// Recalculate All: the record and tool read back, then `calculate(data, tool)` (the calculator, not interactive,
// with a preview); false when reading or calculating fails.
template <class Set, class Calculate> bool RecalculateStrategyRecord(mcToolpath* toolpath, Calculate calculate)
{
    Set data;
    mcTool* tool = nullptr;
    const bool read = ReadStrategyRecord(toolpath, data, &tool);
    std::unique_ptr<mcTool> owned(tool);
    if (!read || !owned)
        return false;
    return calculate(data, owned.get());
}
