#pragma once
// The saved state of a toolpath form while another form takes its place in the toolpath tab: the profile form
// hands its whole state to the tab-editing form, which gives it back (a new profile form built from it) when it
// closes. The record holds the identifier of the toolpath the form edits (nil for a new one), its name, its tool
// (owned here until a form takes it back), the form's mode and, in its parameter list, the form's settings.

#include "platform/fw/fwGuid.h"
#include "util/utParameterObject.h"

#include <QString>

#include <memory>

class mcTool;

class uiToolpathDialogData : public utParameterObject
{
public:
    // Takes ownership of `tool` (may be null).
    uiToolpathDialogData(const UUID& toolpathId, const QString& name, mcTool* tool, int mode);
    // Deletes a tool still held.
    ~uiToolpathDialogData() override;
    uiToolpathDialogData(const uiToolpathDialogData&) = delete;
    uiToolpathDialogData& operator=(const uiToolpathDialogData&) = delete;

    const UUID& GetToolpathId() const { return m_toolpathId; }
    const QString& GetName() const { return m_name; }
    int GetMode() const { return m_mode; }
    mcTool* GetTool() const { return m_tool.get(); }
    // Hands the tool over (the caller owns it); the record holds none afterwards.
    mcTool* DetachTool() { return m_tool.release(); }

private:
    UUID m_toolpathId;
    QString m_name;
    std::unique_ptr<mcTool> m_tool;
    int m_mode;
};
