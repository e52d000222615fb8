#pragma once
// The states of one batch as one state: undone newest first and redone oldest first.

#include "drawing/umUndoRedoState.h"

#include <memory>
#include <vector>

class umCompositeUndoRedoState : public umUndoRedoState
{
    FW_DECLARE_DYNAMIC(umCompositeUndoRedoState)
public:
    // The states oldest first; the composite owns them.
    umCompositeUndoRedoState(int textId, std::vector<std::unique_ptr<umUndoRedoState>> states);
    ~umCompositeUndoRedoState() override;

    // Each stops at the first state that reports false and reports false (what was done stays done); an empty
    // composite reports true.
    bool Undo(vcCadDocument* doc) override;
    bool Redo(vcCadDocument* doc) override;
    // 28 plus the sizes of the states.
    int GetMemorySize() const override;

    const std::vector<std::unique_ptr<umUndoRedoState>>& States() const { return m_states; }

private:
    std::vector<std::unique_ptr<umUndoRedoState>> m_states;
};
