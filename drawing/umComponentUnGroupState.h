#pragma once
// The undo state of ungrouping a component group: the group's preview is kept as a snapshot, with the group
// node's UUID, a copy of its properties and its parent's UUID; the children's previews by their UUIDs. Undo
// groups the children's components again under the same parent, with the group's UUID and properties, and
// brings the group's preview back; redo dissolves the group again and brings the children's previews back.

#include "drawing/umComponentModelSupport.h"

#include <memory>
#include <vector>

class vcCadModelPreview;

class umComponentUnGroupState : public umComponentPreviewState
{
    FW_DECLARE_DYNAMIC(umComponentUnGroupState)

public:
    // Built before the group is dissolved. The group's preview, already taken out of its layer, is written with
    // its picture released, then unlinked and deleted; `children` (not owning) holds the children's previews.
    umComponentUnGroupState(int textId, vcCadModelPreview* groupPreview, const vcCadObjectList* children,
                            const UUID& groupNode, const UUID& parentNode);
    ~umComponentUnGroupState() override;

    bool Undo(vcCadDocument* doc) override;
    bool Redo(vcCadDocument* doc) override;

    const fwObject* GetProperties() const { return m_properties.get(); }

private:
    UUID m_groupNode;
    UUID m_parentNode;
    std::unique_ptr<fwObject> m_properties;
    std::vector<UUID> m_children;
};
