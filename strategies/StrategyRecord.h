#pragma once
// Reading back and recalculating the toolpaths whose strategy keeps one parameter record with the toolpath's
// identifier (fluting, prism carving): `Set` has Name, ToolpathUUID, NewerVersion, kVersion, kPrefix,
// HasParameters and ReadParameters.

#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "strategies/PocketToolpath.h"
#include "util/utParameterList.h"

#include <memory>

// The toolpath read back for editing and recalculation: its trimmed name, its source vectors selected, its
// identifier, a copy of its tool in its own units and the record's keys when present (a later version marks the
// record newer). False for no toolpath, without a job or without a tool.
template <class Set> bool ReadStrategyRecord(mcToolpath* toolpath, Set& data, mcTool** tool)
{
    if (tool)
        *tool = nullptr;
    if (!toolpath)
        return false;
    data.Name = toolpath->GetName().trimmed();
    if (!SelectToolpathSources(toolpath))
        return false;
    data.ToolpathUUID = toolpath->GetUUID();
    if (!toolpath->GetTool())
        return false;
    std::unique_ptr<mcTool> copy(toolpath->GetTool()->Clone(toolpath->GetTool()->IsInMM()));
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
