#pragma once
// The selection as it was, bitmaps included; Undo selects it again (when it held anything), Redo does nothing.

#include "drawing/umUndoRedoState.h"

#include <memory>

class veEntityGroup;

class umSelectionState : public umUndoRedoState
{
    FW_DECLARE_DYNAMIC(umSelectionState)
public:
    umSelectionState(int textId, vcCadDocument* doc);
    ~umSelectionState() override;

    bool Undo(vcCadDocument* doc) override;
    bool Redo(vcCadDocument*) override { return true; }

    const veEntityGroup* GetGroup() const { return m_group.get(); }

private:
    std::unique_ptr<veEntityGroup> m_group;
};
