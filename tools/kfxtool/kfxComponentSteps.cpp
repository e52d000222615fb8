// drawing-build steps on the components of the run's component tree (a preview object in the drawing for each):
//   component MODEL|working [object options] [text=N]  a component of the model file's heights, or made from the
//                                                      working model (whose heights it then holds); records its
//                                                      creation (text 619 unless given)
//   group-components PREVIEW PREVIEW... [options]      groups the previews' components under a new group node with a
//                                                      preview of its own (the object options apply to it);
//                                                      records it (605)
//   ungroup-components PREVIEW                         dissolves the group of the preview, the children getting
//                                                      previews of their own; records it (606)
//   components                                         an event with the tree: components, groups, records
// The drawing-build "undo" and "redo" steps then take the changes back and make them again.

#include "drawing/umComponentCreate.h"
#include "drawing/umComponentGroupState.h"
#include "drawing/umComponentUnGroupState.h"
#include "drawing/umUndoRedoManager.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcCadObjectList.h"
#include "tools/kfxtool/kfxDrawing2Undo.h"
#include "tools/kfxtool/kfxDrawingBuild.h"
#include "tools/kfxtool/kfxDrawingModels.h"
#include "tools/kfxtool/kfxModelFile.h"
#include "util/utUuid.h"
#include "view3d/cmGroupNode.h"
#include "view3d/cmInstanceNode.h"
#include "view3d/cmModelNode.h"
#include "view3d/rlfDrawableRelief.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace {

const QString kPreviewParameter = QString::fromLatin1(vcCadModelPreviewTree::kAssociatedPreview);

// The id of the node's group, nil at the top level.
UUID ParentId(const cmObjectNode& node, const cmModelTree& tree)
{
    return node.parent && node.parent != &tree.GetRoot() ? node.parent->id : UUID{};
}

// Every node below the group, depth first.
void Gather(const cmGroupNode& group, std::vector<const cmObjectNode*>& out)
{
    for (const cmObjectNode* child : group.GetChildren()) {
        out.push_back(child);
        if (const auto* sub = fwDynamicCast<cmGroupNode>(child))
            Gather(*sub, out);
    }
}

QString Recorded(bool added)
{
    return added ? QStringLiteral("yes") : QStringLiteral("no");
}

bool StepComponent(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    if (p.size() != 1) {
        *error = QStringLiteral("component MODEL|working");
        return false;
    }
    KorvaneModelManager& tree = kfxDrawingComponents().manager;
    const bool fromWorking = p[0] == QLatin1String("working");
    std::unique_ptr<cmMeshModel> model;
    if (fromWorking) {
        if (!tree.PeekWorkingModel()) {
            *error = QStringLiteral("no working model");
            return false;
        }
        model = tree.PeekWorkingModel()->Clone(true);
        if (!model) {
            *error = QStringLiteral("the working model cannot be copied");
            return false;
        }
        tree.ClearWorkingModel(); // the heights belong to the component now
    } else if (!(model = kfxReadModelFile(p[0], *error))) {
        return false;
    }
    // A model record holding the heights and an instance of it at the top level.
    auto* source = new cmModelNode(model.release(), 0, /*ownsModel=*/true, QString());
    if (!tree.AddModelRecord(source)) {
        delete source;
        *error = QStringLiteral("the model cannot be recorded");
        return false;
    }
    auto* node = new cmInstanceNode(source->id, source, &tree);
    if (!tree.AddNode(node, true, nullptr)) {
        delete node;
        *error = QStringLiteral("the component cannot be added");
        return false;
    }
    auto* preview = new vcCadModelPreview(node->id);
    if (!ctx.AddObject(preview, words, error))
        return false;
    node->SetUUIDParameter(kPreviewParameter, preview->GetId());
    const bool added =
        kfxDrawing2UndoManager().AddState(new umComponentCreate(kfxDrawing2TextId(words, 619), node, fromWorking));
    ctx.Event(QStringLiteral("component %1 preview %2, recorded %3")
                  .arg(kfxUuidText(node->id), kfxUuidText(preview->GetId()), Recorded(added)));
    return true;
}
const kfxDrawingStep s_component("component", "component MODEL|working [object options] [text=N]", StepComponent);

// The previews of the id texts; false with a message for one that is not a component preview.
bool Previews(kfxDrawingContext& ctx, const QStringList& texts, std::vector<vcCadModelPreview*>& out, QString* error)
{
    for (const QString& text : texts) {
        auto* preview = fwDynamicCast<vcCadModelPreview>(ctx.FindObject(text, error));
        if (!preview) {
            if (error->isEmpty())
                *error = QStringLiteral("%1 is no component preview").arg(text);
            return false;
        }
        out.push_back(preview);
    }
    return true;
}

bool StepGroupComponents(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    std::vector<vcCadModelPreview*> previews;
    if (words.Positional().size() < 2) {
        *error = QStringLiteral("group-components PREVIEW PREVIEW...");
        return false;
    }
    if (!Previews(ctx, words.Positional(), previews, error))
        return false;
    umComponentTree& tree = kfxDrawingComponents().bridge;
    std::vector<UUID> ids, components;
    for (vcCadModelPreview* p : previews) {
        ids.push_back(p->GetId());
        components.push_back(p->GetComponentId());
    }
    const UUID group = tree.GroupComponents(components, UUID{});
    if (utUuidIsNil(&group)) {
        *error = QStringLiteral("the components cannot be grouped");
        return false;
    }
    std::unique_ptr<vcCadObjectList> taken(ctx.Layers().CreateObjectListWithIds(ids));
    auto* groupPreview = new vcCadModelPreview(group);
    if (!ctx.AddObject(groupPreview, words, error))
        return false;
    taken->SetOwning(false);
    const bool added = kfxDrawing2UndoManager().AddState(
        new umComponentGroupState(kfxDrawing2TextId(words, 605), groupPreview->GetId(), group, taken.get()));
    ctx.Event(QStringLiteral("group %1 preview %2, recorded %3")
                  .arg(kfxUuidText(group), kfxUuidText(groupPreview->GetId()), Recorded(added)));
    return true;
}
const kfxDrawingStep s_groupComponents("group-components",
                                       "group-components PREVIEW PREVIEW... [object options] [text=N]",
                                       StepGroupComponents);

bool StepUngroupComponents(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    std::vector<vcCadModelPreview*> previews;
    if (words.Positional().size() != 1) {
        *error = QStringLiteral("ungroup-components PREVIEW");
        return false;
    }
    if (!Previews(ctx, words.Positional(), previews, error))
        return false;
    kfxDrawingModels& models = kfxDrawingComponents();
    KorvaneModelManager& tree = models.manager;
    vcCadModelPreview* groupPreview = previews.front();
    const UUID group = groupPreview->GetComponentId();
    const auto* groupNode = fwDynamicCast<cmGroupNode>(tree.FindNode(group));
    if (!groupNode || groupNode == &tree.GetRoot()) {
        *error = QStringLiteral("the preview shows no group");
        return false;
    }
    // Where the group stands: after its previous sibling (nil: first).
    UUID place{};
    tree.GetPreviousSibling(group, place);
    std::vector<UUID> children;
    for (const cmObjectNode* child : groupNode->GetChildren())
        children.push_back(child->id);
    // The children's previews first; the state is made before the group is dissolved.
    vcCadObjectList childPreviews(false);
    for (const UUID& child : children) {
        auto* preview = new vcCadModelPreview(child);
        if (!ctx.AddObject(preview, kfxDrawingWords({}), error))
            return false;
        models.bridge.SetNodeUUIDParameter(child, vcCadModelPreviewTree::kAssociatedPreview, preview->GetId());
        childPreviews.AddTail(preview);
    }
    ctx.Layers().RemoveObject(groupPreview);
    auto* state =
        new umComponentUnGroupState(kfxDrawing2TextId(words, 606), groupPreview, &childPreviews, group, place);
    models.bridge.UngroupComponent(group);
    const bool added = kfxDrawing2UndoManager().AddState(state);
    ctx.Event(QStringLiteral("ungrouped %1 into %2 components, recorded %3")
                  .arg(kfxUuidText(group))
                  .arg(children.size())
                  .arg(Recorded(added)));
    return true;
}
const kfxDrawingStep s_ungroupComponents("ungroup-components", "ungroup-components PREVIEW [text=N]",
                                         StepUngroupComponents);

bool StepComponents(kfxDrawingContext& ctx, const kfxDrawingWords&, QString*)
{
    kfxDrawingModels& models = kfxDrawingComponents();
    const KorvaneModelManager& tree = models.manager;
    std::vector<const cmObjectNode*> nodes;
    Gather(tree.GetRoot(), nodes);
    QJsonArray components, groups, records;
    for (const cmObjectNode* node : nodes) {
        if (const auto* instance = fwDynamicCast<cmInstanceNode>(node))
            components.append(QJsonObject{
                {QStringLiteral("id"), kfxUuidText(instance->id)},
                {QStringLiteral("model"), kfxUuidText(instance->GetReferencedId())},
                {QStringLiteral("parent"), kfxUuidText(ParentId(*instance, tree))},
                {QStringLiteral("preview"), kfxUuidText(instance->GetUUIDParameter(kPreviewParameter, UUID{}))}});
        if (const auto* group = fwDynamicCast<cmGroupNode>(node)) {
            QJsonArray children;
            for (const cmObjectNode* c : group->GetChildren())
                children.append(kfxUuidText(c->id));
            groups.append(QJsonObject{{QStringLiteral("parent"), kfxUuidText(ParentId(*group, tree))},
                                      {QStringLiteral("children"), children}});
        }
    }
    for (const auto& record : tree.GetRecords())
        records.append(QJsonObject{{QStringLiteral("references"), record->useCount},
                                   {QStringLiteral("node"), record->node != nullptr}});
    QJsonObject o{{QStringLiteral("components"), components},
                  {QStringLiteral("groups"), groups},
                  {QStringLiteral("records"), records},
                  {QStringLiteral("panelRefreshes"), models.panelRefreshes}};
    ctx.Event(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    return true;
}
const kfxDrawingStep s_components("components", "components", StepComponents);

} // namespace
