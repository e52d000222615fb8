/*
 * Builds and destroys the saved form state where mcTool is complete and can be deleted.
 */
#include "strategies/ui/uiToolpathDialogData.h"

#include "machining/mcTool.h"

uiToolpathDialogData::uiToolpathDialogData(const UUID& toolpathId, const QString& name, mcTool* tool, int mode)
    : m_toolpathId(toolpathId), m_name(name), m_tool(tool), m_mode(mode)
{
}

uiToolpathDialogData::~uiToolpathDialogData() = default;
