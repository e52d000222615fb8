#pragma once
// The calculation of a toolpath: Undo deletes it from the toolpath manager when it is still there; Redo does
// nothing.

#include "drawing/umUndoRedoState.h"

class mcToolpath;

class umToolpathCreateState : public umUndoRedoState
{
    FW_DECLARE_DYNAMIC(umToolpathCreateState)
public:
    umToolpathCreateState(int textId, const mcToolpath* toolpath);
    ~umToolpathCreateState() override;

    bool Undo(vcCadDocument* doc) override;
    bool Redo(vcCadDocument*) override { return true; }

private:
    UUID m_toolpathId{};
};
