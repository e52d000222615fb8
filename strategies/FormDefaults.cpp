/*
 * Fills a form's material setup and tools when it opens and saves them when it is done; the setup
 * is handled for each format, the tools file only where wanted.
 */
#include "strategies/FormDefaults.h"

#include "machining/mcToolpathPosData.h"
#include "strategies/ToolpathPosSetup.h"

void LoadFormDefaults(const DefaultToolsFormat& format, mcToolpathPosData& setup, DefaultTools* tools)
{
    GetToolpathPosData(&setup);
    // Adjusts only the form's copy, after it has been filled.
    setup.EnsureHomeZIsSafe();
    if (tools)
        *tools = ReadDefaultTools(format, DefaultToolsPath(format));
}

bool SaveFormDefaults(const DefaultToolsFormat& format, const mcToolpathPosData& setup, const mcTool* tool,
                      const mcTool* secondTool)
{
    setup.WriteToRegistry(QString::fromLatin1(kToolpathPosSection));
    if (!format.written)
        return true;
    return WriteDefaultTools(format, DefaultToolsPath(format), tool, secondTool);
}
