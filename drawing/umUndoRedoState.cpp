/*
 * Gives each state a fresh id and a name loaded on demand, with defaults for derived states to
 * override.
 */
#include "drawing/umUndoRedoState.h"

#include "resources/kfxStringTable.h"
#include "util/utUuid.h"

FW_IMPLEMENT_DYNAMIC(umUndoRedoState, fwObject)

umUndoRedoState::umUndoRedoState(int textId) : m_textId(textId), m_id{}
{
    utUuidCreate(&m_id);
}

umUndoRedoState::~umUndoRedoState() = default;

bool umUndoRedoState::Undo(vcCadDocument*)
{
    return false;
}

bool umUndoRedoState::Redo(vcCadDocument*)
{
    return false;
}

int umUndoRedoState::GetMemorySize() const
{
    return kBaseMemorySize;
}

const QString& umUndoRedoState::GetName() const
{
    // A flag, not an empty name, marks the lookup as done, so an empty text is not loaded again.
    if (!m_nameLoaded) {
        m_name = kfxLoadString(unsigned(m_textId));
        m_nameLoaded = true;
    }
    return m_name;
}
