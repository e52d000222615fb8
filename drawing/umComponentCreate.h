#pragma once
// The undo state of creating a component from a height model: the component's instance node by UUID, its model's
// UUID, whether it was made from the working model, and, once undone, a snapshot of the model node, the instance
// node and the component's preview. Undo takes the component out of the tree (giving its heights back to the
// working model when it was made from it) and out of the drawing; redo puts all three back.

#include "drawing/umUndoRedoState.h"

#include "platform/fw/fwFile.h"

#include <memory>

class umComponentCreate : public umUndoRedoState
{
    FW_DECLARE_DYNAMIC(umComponentCreate)

public:
    // Built after the component, its model record and its preview exist; `instanceNode` is the tree's node.
    umComponentCreate(int textId, const fwObject* instanceNode, bool fromWorkingModel);
    ~umComponentCreate() override;

    bool Undo(vcCadDocument* doc) override;
    bool Redo(vcCadDocument* doc) override;
    // 68 + the snapshot's bytes.
    int GetMemorySize() const override;

    const fwMemFile* GetSnapshot() const { return m_snapshot.get(); }
    const UUID& GetNodeId() const { return m_node; }
    const UUID& GetModelId() const { return m_model; }

private:
    UUID m_node{};
    UUID m_model{};
    bool m_fromWorkingModel;
    std::unique_ptr<fwMemFile> m_snapshot;
};
