/*
 * Picks the toolpaths that go into an output file, checks that one file can hold them, and builds
 * the text listing them. Selection and check both collect the visible toolpaths through the same
 * helper, so they agree on the set and its order as long as the manager does not change in
 * between. The check stops at its first failure and hands the reason to the caller. The
 * visible-only choice is kept in a process-wide flag, but the functions here take it as an
 * argument and do not read the flag themselves.
 */
#include "strategies/OutputCheck.h"

#include "machining/mcPostPInfo.h"
#include "machining/mcTool.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "resources/kfxStringTable.h"

namespace {

bool g_outputVisible = false;

std::vector<mcToolpath*> VisibleToolpaths()
{
    std::vector<mcToolpath*> list;
    const mcToolpathManager& manager = mcGetToolpathManager();
    for (int i = 0; i < manager.GetCount(); ++i)
        if (mcToolpath* t = manager.GetToolpath(i); t->IsVisible())
            list.push_back(t);
    return list;
}

// Two toolpaths cut with the same tool (both without one counts as the same).
bool SameTool(const mcToolpath* a, const mcToolpath* b)
{
    const mcTool* ta = a->GetTool();
    const mcTool* tb = b->GetTool();
    if (!ta || !tb)
        return ta == tb;
    return ta->IsEqual(tb);
}

// String 148 with the two names and the number.
QString ToolNumberClash(const QString& first, const QString& second, int number)
{
    // The search resumes behind each inserted name, so a "%s" or "%d" inside a toolpath name is
    // not taken for a placeholder. If the text lacks a "%s", the number is looked for from the
    // start.
    QString text = kfxLoadString(148);
    qsizetype at = 0;
    for (const QString& name : {first, second}) {
        at = text.indexOf(QStringLiteral("%s"), at);
        if (at < 0)
            break;
        text.replace(at, 2, name);
        at += name.size();
    }
    at = text.indexOf(QStringLiteral("%d"), at < 0 ? 0 : at);
    if (at >= 0)
        text.replace(at, 2, QString::number(number));
    return text;
}

} // namespace

bool GetOutputVisibleToolpaths()
{
    return g_outputVisible;
}

void SetOutputVisibleToolpaths(bool visibleOnly)
{
    g_outputVisible = visibleOnly;
}

std::vector<mcToolpath*> ToolpathsToOutput(bool visibleOnly, const mcPostPInfo* selected)
{
    const mcToolpathManager& manager = mcGetToolpathManager();
    if (manager.GetCount() == 0 || !selected)
        return {};
    if (visibleOnly)
        return VisibleToolpaths();
    if (mcToolpath* current = manager.GetCurrentToolpath())
        return {current};
    return {};
}

bool ValidateOutput(bool visibleOnly, const mcPostPInfo* selected, QString* text)
{
    auto fail = [text](const QString& reason) {
        if (text)
            *text = reason;
        return false;
    };
    if (mcGetToolpathManager().GetCount() == 0)
        return fail(kfxLoadString(143));
    if (!visibleOnly)
        return true;
    if (!selected)
        return fail(QStringLiteral("Internal Error - no post selected"));
    const std::vector<mcToolpath*> visible = VisibleToolpaths();
    if (visible.empty())
        return fail(kfxLoadString(144));
    if (selected->m_supportsToolChange) {
        if (visible.size() == 1)
            return true;
        // Toolpaths without a tool are skipped, as they have no number to clash. Two different
        // tools that both carry number 3 fail; the same tool used twice passes.
        for (size_t i = 0; i < visible.size(); ++i) {
            const mcTool* ti = visible[i]->GetTool();
            if (!ti)
                continue;
            for (size_t j = i + 1; j < visible.size(); ++j) {
                const mcTool* tj = visible[j]->GetTool();
                if (!tj || tj->GetToolData().m_toolNumber != ti->GetToolData().m_toolNumber)
                    continue;
                if (!ti->IsEqual(tj))
                    return fail(
                        ToolNumberClash(visible[i]->GetName(), visible[j]->GetName(), ti->GetToolData().m_toolNumber));
            }
        }
        return true;
    }
    // Comparing with the first toolpath is enough for a single-tool file. Here a toolpath without
    // a tool does clash with one that has a tool.
    for (size_t i = 1; i < visible.size(); ++i)
        if (!SameTool(visible[0], visible[i]))
            return fail(kfxLoadString(147));
    return true;
}

QString OutputListText(const std::vector<mcToolpath*>& toolpaths)
{
    QString text;
    for (const mcToolpath* t : toolpaths) {
        // A toolpath without a tool is listed as "[0] " with no tool name.
        const mcTool* tool = t->GetTool();
        text += t->GetName() + QStringLiteral("\r\n       ");
        text += QStringLiteral("[%1] ").arg(tool ? tool->GetToolData().m_toolNumber : 0);
        if (tool)
            text += tool->GetName();
        text += QStringLiteral("\r\n");
    }
    return text;
}
