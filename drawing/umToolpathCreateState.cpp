/*
 * Keeps the id of a calculated toolpath and uses it to delete that toolpath from the global
 * manager on Undo.
 */
#include "drawing/umToolpathCreateState.h"

#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"

FW_IMPLEMENT_DYNAMIC(umToolpathCreateState, umUndoRedoState)

umToolpathCreateState::umToolpathCreateState(int textId, const mcToolpath* toolpath) : umUndoRedoState(textId)
{
    if (toolpath)
        m_toolpathId = toolpath->GetUUID();
}

umToolpathCreateState::~umToolpathCreateState() = default;

bool umToolpathCreateState::Undo(vcCadDocument*)
{
    mcToolpathManager& manager = mcGetToolpathManager();
    // The toolpath may have been deleted since; that still counts as undone, so the history is
    // kept.
    if (manager.FindToolpath(m_toolpathId))
        manager.DeleteToolpath(m_toolpathId);
    return true;
}
