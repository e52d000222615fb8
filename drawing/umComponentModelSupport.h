#pragma once
// The steps the component undo states share: the installed manager with its tree, the preview pictures of a list
// released before it is written and rebuilt after it is restored, the redraw with the composite rebuild that ends
// every undo and redo, and the two exchanges of the grouping states (a group made of the previews' components,
// and a group dissolved back into them).

#include "drawing/umVectorUndoRedoState.h"

#include "platform/fw/fwGuid.h"

#include <functional>
#include <vector>

class umComponentModelManager;
class umComponentTree;
class vcCadDocument;
class vcCadObjectList;

// The installed manager's tree; null without a manager or a tree.
umComponentTree* umCurrentComponentTree();
// Whether every object of the list is a component preview (false for a null list), with their component UUIDs.
bool umCollectPreviewComponents(const vcCadObjectList* list, std::vector<UUID>* components);
void umReleasePreviewImages(vcCadObjectList* list);
void umRefreshPreviewImages(vcCadObjectList* list);
// Redraws the 2D view and rebuilds the composite model.
void umComponentChangeDone(vcCadDocument* doc);

class umComponentPreviewState : public umVectorUndoRedoState
{
    FW_DECLARE_DYNAMIC(umComponentPreviewState)

protected:
    explicit umComponentPreviewState(int textId) : umVectorUndoRedoState(textId) {}

    // The members' previews (by their ids; at least `minMembers` of them, every one a component preview) are
    // replaced by the group's preview read from `restore`, which must hold exactly one: their components are
    // grouped under `parent` (nil: the top), the new group gets the UUID `groupNode` and the restored preview is
    // linked to it. `grouped` runs on the new group before the members' previews go; the members are written
    // into `keep`. Nothing changes when a check fails, the snapshot cannot be made or the components cannot be
    // grouped.
    bool MakeGroup(vcCadDocument* doc, const std::vector<UUID>& members, size_t minMembers, const UUID& parent,
                   const UUID& groupNode, Snapshot& keep, Snapshot& restore,
                   const std::function<void(umComponentTree*)>& grouped);
    // The group's preview (exactly one component preview with the id) is written into `keep`, unlinked, and
    // replaced by the members' previews read from `restore` (at least `minMembers` of them) once the group node
    // is dissolved. Nothing changes when a check fails, the snapshot cannot be made or the group cannot be
    // dissolved.
    bool DissolveGroup(vcCadDocument* doc, const UUID& groupPreview, const UUID& groupNode, size_t minMembers,
                       Snapshot& keep, Snapshot& restore);

private:
    // A failed exchange: the pictures of `current` come back, the restored list is written back into `restore`
    // and deleted.
    static bool GiveUp(vcCadObjectList* current, vcCadObjectList* restored, Snapshot& restore);
};
