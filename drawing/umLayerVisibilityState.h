#pragma once
// A change of a layer's visibility, recorded before the change.

#include "drawing/umUndoRedoState.h"

class vcCadLayer;

class umLayerVisibilityState : public umUndoRedoState
{
    FW_DECLARE_DYNAMIC(umLayerVisibilityState)
public:
    umLayerVisibilityState(int textId, const vcCadLayer* layer);
    ~umLayerVisibilityState() override;

    // The recorded visibility back; Redo its opposite. Both tell the layer's monitors.
    bool Undo(vcCadDocument* doc) override { return Apply(doc, m_visible); }
    bool Redo(vcCadDocument* doc) override { return Apply(doc, !m_visible); }

private:
    bool Apply(vcCadDocument* doc, bool visible);

    UUID m_layerId{};
    bool m_visible = true;
};
