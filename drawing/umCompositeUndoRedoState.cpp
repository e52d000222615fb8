/*
 * Runs a batch of states as one step, forwarding each call to the states it owns.
 */
#include "drawing/umCompositeUndoRedoState.h"

FW_IMPLEMENT_DYNAMIC(umCompositeUndoRedoState, umUndoRedoState)

umCompositeUndoRedoState::umCompositeUndoRedoState(int textId, std::vector<std::unique_ptr<umUndoRedoState>> states)
    : umUndoRedoState(textId), m_states(std::move(states))
{
}

umCompositeUndoRedoState::~umCompositeUndoRedoState() = default;

bool umCompositeUndoRedoState::Undo(vcCadDocument* doc)
{
    // Later states build on earlier ones, so A, B, C are undone as C, B, A.
    for (auto it = m_states.rbegin(); it != m_states.rend(); ++it)
        if (!(*it)->Undo(doc))
            return false;
    return true;
}

bool umCompositeUndoRedoState::Redo(vcCadDocument* doc)
{
    for (auto& state : m_states)
        if (!state->Redo(doc))
            return false;
    return true;
}

int umCompositeUndoRedoState::GetMemorySize() const
{
    // Two states of 100 and 40 bytes give 28 + 140 = 168.
    int total = kBaseMemorySize;
    for (const auto& state : m_states)
        total += state->GetMemorySize();
    return total;
}
