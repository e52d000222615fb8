#pragma once
// The dissolving of a group: the group's snapshot and whether nested groups were dissolved too. Undo swaps the
// members for the group, Redo swaps back.

#include "drawing/umVectorUndoRedoState.h"

class vcCadObjectGroup;

class umVectorUnGroupState : public umVectorUndoRedoState
{
    FW_DECLARE_DYNAMIC(umVectorUnGroupState)
public:
    // Built before the group is dissolved.
    umVectorUnGroupState(int textId, const vcCadObjectGroup* group, bool deep);
    ~umVectorUnGroupState() override;

    bool Undo(vcCadDocument* doc) override;
    bool Redo(vcCadDocument* doc) override;

    bool IsDeep() const { return m_deep; }

private:
    bool m_deep;
};
