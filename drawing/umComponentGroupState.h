#pragma once
// The undo state of grouping components: the previews of the grouped components are kept as a snapshot, and the
// group's own preview and group node by their UUIDs. Undo dissolves the group node and brings the members'
// previews back; redo groups the same components again under a node of the recorded UUID and brings the group's
// preview back, linked to it.

#include "drawing/umComponentModelSupport.h"

#include <vector>

class umComponentGroupState : public umComponentPreviewState
{
    FW_DECLARE_DYNAMIC(umComponentGroupState)

public:
    // `previews` (not owning) holds the grouped components' previews, already taken out of their layers: their
    // pictures are released, their component UUIDs recorded and the list written; then each preview is unlinked
    // from its component and deleted, and the list left empty.
    umComponentGroupState(int textId, const UUID& groupPreview, const UUID& groupNode, vcCadObjectList* previews);
    ~umComponentGroupState() override;

    bool Undo(vcCadDocument* doc) override;
    bool Redo(vcCadDocument* doc) override;

    const std::vector<UUID>& GetComponents() const { return m_components; }

private:
    UUID m_groupPreview;
    UUID m_groupNode;
    std::vector<UUID> m_components;
};
