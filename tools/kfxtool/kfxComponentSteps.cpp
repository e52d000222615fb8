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
#include "tools/kfxtool/kfxComponentTree.h"
#include "tools/kfxtool/kfxDrawing2Undo.h"
#include "tools/kfxtool/kfxDrawingBuild.h"
#include "tools/kfxtool/kfxModelFile.h"
#include "util/utUuid.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace {

kfxComponentTree& Tree()
{
    kfxComponentTree& tree = kfxDrawingComponents();
    umSetComponentModelManager(&tree);
    vcCadModelPreviewTree::SetCurrent(&tree);
    return tree;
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
    kfxComponentTree& tree = Tree();
    const bool fromWorking = p[0] == QLatin1String("working");
    std::unique_ptr<cmMeshModel> model;
    if (fromWorking) {
        if (!tree.working) {
            *error = QStringLiteral("no working model");
            return false;
        }
        model = tree.working->Clone(true);
        if (!model) {
            *error = QStringLiteral("the working model cannot be copied");
            return false;
        }
        tree.ClearWorkingModel(); // the heights belong to the component now
    } else if (!(model = kfxReadModelFile(p[0], *error))) {
        return false;
    }
    kfxInstanceNode* node = tree.AddComponent(std::move(model));
    auto* preview = new vcCadModelPreview(node->id);
    if (!ctx.AddObject(preview, words, error))
        return false;
    node->preview = preview->GetId();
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
    kfxComponentTree& tree = Tree();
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
    kfxComponentTree& tree = Tree();
    vcCadModelPreview* groupPreview = previews.front();
    const UUID group = groupPreview->GetComponentId();
    auto it = tree.groups.find(kfxComponentTree::Key(group));
    if (it == tree.groups.end()) {
        *error = QStringLiteral("the preview shows no group");
        return false;
    }
    const UUID parent = it->second.parent;
    const std::vector<UUID> children = it->second.children;
    // The children's previews first; the state is made before the group is dissolved.
    vcCadObjectList childPreviews(false);
    for (const UUID& child : children) {
        auto* preview = new vcCadModelPreview(child);
        if (!ctx.AddObject(preview, kfxDrawingWords({}), error))
            return false;
        if (kfxInstanceNode* node = tree.Instance(child))
            node->preview = preview->GetId();
        childPreviews.AddTail(preview);
    }
    ctx.Layers().RemoveObject(groupPreview);
    auto* state =
        new umComponentUnGroupState(kfxDrawing2TextId(words, 606), groupPreview, &childPreviews, group, parent);
    tree.UngroupComponent(group);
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
    kfxComponentTree& tree = Tree();
    QJsonArray components, groups, records;
    for (const auto& [key, node] : tree.instances)
        components.append(QJsonObject{{QStringLiteral("id"), kfxUuidText(node->id)},
                                      {QStringLiteral("model"), kfxUuidText(node->modelId)},
                                      {QStringLiteral("parent"), kfxUuidText(tree.ParentOf(node->id))},
                                      {QStringLiteral("preview"), kfxUuidText(node->preview)}});
    for (const auto& [key, g] : tree.groups) {
        QJsonArray children;
        for (const UUID& c : g.children)
            children.append(kfxUuidText(c));
        groups.append(
            QJsonObject{{QStringLiteral("parent"), kfxUuidText(g.parent)}, {QStringLiteral("children"), children}});
    }
    for (const auto& [key, r] : tree.records)
        records.append(
            QJsonObject{{QStringLiteral("references"), r.references}, {QStringLiteral("node"), r.node != nullptr}});
    QJsonObject o{{QStringLiteral("components"), components},
                  {QStringLiteral("groups"), groups},
                  {QStringLiteral("records"), records},
                  {QStringLiteral("panelRefreshes"), tree.panelRefreshes},
                  {QStringLiteral("compositeRebuilds"), tree.compositeRebuilds}};
    ctx.Event(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    return true;
}
const kfxDrawingStep s_components("components", "components", StepComponents);

} // namespace
