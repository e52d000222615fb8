#pragma once
// What can be changed on a toolpath imported from another program's file, which carries no strategy parameters and
// cannot be recalculated: its start depth (the whole toolpath moves up or down), its tool (feeds and speeds), its
// name and its material setup (safe Z and home, taken from the job's current material setup). The imported-toolpath
// form shows these through its controls; this object holds the form's state and does its loading and applying.
//
// Lengths are in the job's units.

#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwGuid.h"

#include <QString>

#include <memory>

class mcTool;
class mcToolpath;

inline const char* const kImportedToolpathEditingDialog = "uiImportedToolpathForm";
inline const char* const kImportedToolpathType = "ImportedToolpath";

// "EditingDialog" "uiImportedToolpathForm", "ToolpathType" = type, "StartDepth" = startDepth and "InMM" = the job's
// units. False for no toolpath.
bool StoreImportedToolpathParameters(const QString& toolpathType, mcToolpath* toolpath, double startDepth);

class ImportedToolpathEdit
{
public:
    // Nil identifier, flags cleared, no tool; the process-wide material setup repaired and copied into both setups.
    ImportedToolpathEdit();
    ~ImportedToolpathEdit();
    ImportedToolpathEdit(const ImportedToolpathEdit&) = delete;
    ImportedToolpathEdit& operator=(const ImportedToolpathEdit&) = delete;

    // The toolpath's name (trimmed), its sources selected, identifier, a copy of its tool, its "StartDepth" (the
    // value held so far when it has none) and the cut depth below it (the lowest point's depth below the material
    // surface less the start depth, when that depth is above 0), both converted when its "InMM" differs from the
    // job's units; its material setup, and whether the current one differs from it (0.001 mm, 0.00004 inch). False
    // for no toolpath, without a job or without a tool.
    bool Load(mcToolpath* toolpath);

    // The edits of the controls; each marks its change.
    void SetStartDepth(double depth);
    void SetName(const QString& name);
    // A tool from the tool editor's OK (null changes nothing).
    void SetTool(std::unique_ptr<mcTool> tool);

    // "Aplicar" is meaningful: a tool set and changed, or the start depth, the name or the setup changed.
    bool CanApply() const;
    // "Aplicar" (before the form gives way to the toolpath preview form): the tool and its cutting data checked
    // (messages shown), the deepest cut against the material (message 127, OK and Cancel), then the toolpath found
    // again by its identifier and changed: the tool when changed, the moves shifted by the start depth's change
    // (none within 0.001 mm or 0.0001 inch) with the current material setup, the name when changed and not empty,
    // its parameters stored. True when the toolpath was changed; false, changing nothing, when a check stops or
    // the toolpath is gone.
    bool Apply();

    const UUID& GetToolpathId() const { return m_id; }
    const QString& GetName() const { return m_name; }
    double GetStartDepth() const { return m_startDepth; }
    double GetLoadedStartDepth() const { return m_loadedStartDepth; }
    double GetCutDepth() const { return m_cutDepth; }
    const mcTool* GetTool() const { return m_tool.get(); }
    const mcToolpathPosData& GetSetup() const { return m_setup; }
    const mcToolpathPosData& GetCurrentSetup() const { return m_currentSetup; }
    bool IsToolChanged() const { return m_toolChanged; }
    bool IsStartDepthChanged() const { return m_startDepthChanged; }
    bool IsNameChanged() const { return m_nameChanged; }
    bool IsSetupChanged() const { return m_setupChanged; }

private:
    UUID m_id{};
    QString m_name;
    double m_startDepth = 0.0;
    double m_loadedStartDepth = 0.0;
    double m_cutDepth = 0.0;
    std::unique_ptr<mcTool> m_tool;
    mcToolpathPosData m_setup;
    mcToolpathPosData m_currentSetup;
    bool m_toolChanged = false;
    bool m_startDepthChanged = false;
    bool m_nameChanged = false;
    bool m_setupChanged = false;
};
