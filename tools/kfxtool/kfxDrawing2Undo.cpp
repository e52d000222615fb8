// drawing-build steps that change the drawing and record their undo states as the document does, and the steps
// that run the history: batch, undo, redo, history.

#include "tools/kfxtool/kfxDrawing2Undo.h"

#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umLayerCreateState.h"
#include "drawing/umLayerDeleteState.h"
#include "drawing/umLayerVisibilityState.h"
#include "drawing/umUndoRedoManager.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/umVectorGroupState.h"
#include "drawing/umVectorLayerMoveState.h"
#include "drawing/umVectorModifyState.h"
#include "drawing/umVectorTransformState.h"
#include "drawing/umVectorUnGroupState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcSelectionList.h"
#include "tools/kfxtool/kfxDrawingBuild.h"

#include <memory>

// The one history of the program, shared by all steps that record or run states. As a
// function-local static it is built on first use, so the order in which the files' static objects
// are set up does not matter, and it keeps its states from one step to the next.
umUndoRedoManager& kfxDrawing2UndoManager()
{
    static umUndoRedoManager manager;
    return manager;
}

// Picks the text number of an undo state: text=N if it is present and parses, otherwise the step's
// default. So "delete U" uses 326 and "delete U text=400" uses 400. A text= that is not a number
// falls back to the default without an error.
int kfxDrawing2TextId(const kfxDrawingWords& words, int textId)
{
    qint64 n = 0;
    if (words.Has(QStringLiteral("text")) && kfxParseInt(words.Value(QStringLiteral("text")), &n))
        return int(n);
    return textId;
}

namespace {

QString BoolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

bool Fail(QString* error, const QString& text)
{
    *error = text;
    return false;
}

// Hands the state to the shared history. The steps below call it for its effect and do not look at
// the result.
bool Record(umUndoRedoState* state)
{
    return kfxDrawing2UndoManager().AddState(state);
}

// A non-owning list of the objects named by "U,U,...", in that order; null with a message for an unknown id.
std::unique_ptr<vcCadObjectList> Objects(kfxDrawingContext& ctx, const QString& text, QString* error)
{
    // The list must not own the objects, since they still belong to their layers and the list is
    // destroyed when the step ends.
    auto list = std::make_unique<vcCadObjectList>(false);
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        vcCadObject* obj = ctx.FindObject(part, error);
        // One unknown id drops the whole list, so a step does not act on part of the objects
        // named.
        if (!obj)
            return nullptr;
        list->AddTail(obj);
    }
    // Empty parts are skipped, so a text such as "," names nothing. It is refused here, which lets
    // callers rely on a head object.
    if (list->IsEmpty()) {
        *error = QStringLiteral("no objects named");
        return nullptr;
    }
    return list;
}

// Takes the objects out of their layers (leaving the selection first); the caller owns them afterwards.
void Unlink(kfxDrawingContext& ctx, vcCadObjectList& list)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        // GetNext moves pos on before the object is handled. The loop takes objects out of the
        // selection and the layers, not out of this list, so pos stays valid.
        vcCadObject* obj = vcCadObjectList::GetNext(pos);
        // The selection is left first, while the object is still part of the drawing, so it keeps
        // no pointer to an object the caller may delete.
        ctx.Selection().Remove(obj, true);
        ctx.Layers().RemoveObject(obj);
    }
}

vcCadLayer* NamedLayer(kfxDrawingContext& ctx, const QString& name, QString* error)
{
    return ctx.FindLayer(name, error);
}

// delete U,... [text=N]
bool StepDelete(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    if (p.isEmpty())
        return Fail(error, QStringLiteral("usage: delete U,... [text=N]"));
    std::unique_ptr<vcCadObjectList> list = Objects(ctx, p[0], error);
    if (!list)
        return false;
    // The order matters: the state is built while the objects still exist on their layers, and
    // then they are unlinked. Recording after Unlink would show it objects that no longer lie
    // anywhere.
    Record(new umVectorDeleteState(kfxDrawing2TextId(words, 326), list.get()));
    Unlink(ctx, *list);
    // After Unlink no layer holds the objects, so the list is made their owner and deletes them
    // when it goes out of scope. Setting this before Unlink would give them two owners.
    list->SetOwning(true);
    return true;
}
const kfxDrawingStep s_delete("delete", "delete U,... [text=N]", StepDelete);

// recolour U,... N [text=N]
bool StepRecolour(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    // Parsed as 64 bits and cut to a COLORREF below, which holds red in its lowest byte: 255 is
    // red and 65280 is green.
    qint64 colour = 0;
    if (p.size() < 2 || !kfxParseInt(p[1], &colour))
        return Fail(error, QStringLiteral("usage: recolour U,... N [text=N]"));
    std::unique_ptr<vcCadObjectList> list = Objects(ctx, p[0], error);
    if (!list)
        return false;
    // Recorded before the loop, so that the state is built from the objects with their old
    // colours.
    Record(new umVectorModifyState(kfxDrawing2TextId(words, 299), list.get()));
    for (POSITION pos = list->GetHeadPosition(); pos;)
        vcCadObjectList::GetNext(pos)->SetColour(COLORREF(colour));
    return true;
}
const kfxDrawingStep s_recolour("recolour", "recolour U,... N [text=N]", StepRecolour);

// transform U,... A B C D E F [text=N]: x' = A x + B y + C, y' = D x + E y + F
bool StepTransform(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    double v[6];
    bool ok = p.size() >= 7;
    // The six numbers are words 1 to 6. The loop stops at the first word that is not a number, and
    // v is used just when all six were read.
    for (int i = 0; ok && i < 6; ++i)
        v[i] = p[i + 1].toDouble(&ok);
    if (!ok)
        return Fail(error, QStringLiteral("usage: transform U,... A B C D E F [text=N]"));
    std::unique_ptr<vcCadObjectList> list = Objects(ctx, p[0], error);
    if (!list)
        return false;
    // The numbers fill the matrix by rows, and the fixed last row 0 0 1 keeps the transform
    // affine. With "2 0 10 0 2 5" the point (1, 1) goes to (2 + 0 + 10, 0 + 2 + 5) = (12, 7).
    geMatrix3 m;
    m[0] = geVector3(v[0], v[1], v[2]);
    m[1] = geVector3(v[3], v[4], v[5]);
    m[2] = geVector3(0, 0, 1);
    // The state gets the matrix as well as the objects, and is recorded while they are still in
    // their old place.
    Record(new umVectorTransformState(kfxDrawing2TextId(words, 302), list.get(), m));
    list->Transform(m);
    return true;
}
const kfxDrawingStep s_transform("transform", "transform U,... A B C D E F [text=N]", StepTransform);

// group U,... id=G [text=N]: the group on the first object's layer
bool StepGroup(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    UUID groupId{};
    // A missing id= gives an empty text and so fails to parse: the group's id has to be stated,
    // because the undo state is given the same id as the group.
    if (p.isEmpty() || !kfxParseUuid(words.Value(QStringLiteral("id")), &groupId))
        return Fail(error, QStringLiteral("usage: group U,... id=G [text=N]"));
    std::unique_ptr<vcCadObjectList> list = Objects(ctx, p[0], error);
    if (!list)
        return false;
    // Looked up before Unlink, while the first object still lies on its layer. Objects from other
    // layers end up in the group on this one too.
    vcCadLayer* layer = ctx.Layers().GetLayerWithId(list->GetHead()->GetLayerId());
    if (!layer)
        return Fail(error, QStringLiteral("the first object lies on no layer"));
    Record(new umVectorGroupState(kfxDrawing2TextId(words, 306), groupId, list.get()));
    Unlink(ctx, *list);
    auto* group = new vcCadObjectGroup;
    group->SetId(groupId);
    // RemoveHead returns null once the list is empty, which ends the loop. The objects pass one by
    // one, in the order they were named, from the list to the group.
    while (vcCadObject* obj = list->RemoveHead())
        group->AddObject(obj);
    // The group joins the layer after it has been filled, so the layer receives it complete.
    layer->AddObject(group, false);
    return true;
}
const kfxDrawingStep s_group("group", "group U,... id=G [text=N]", StepGroup);

// ungroup G [deep] [own-layers] [text=N]
bool StepUngroup(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    if (p.isEmpty())
        return Fail(error, QStringLiteral("usage: ungroup G [deep] [own-layers] [text=N]"));
    auto* group = fwDynamicCast<vcCadObjectGroup>(ctx.FindObject(p[0], error));
    // A null group has two causes. If FindObject left a message, that one is kept; if the text is
    // still empty, the object exists but is of another class, and the message is made here.
    if (!group)
        return error->isEmpty() ? Fail(error, QStringLiteral("%1 is not a group").arg(p[0])) : false;
    vcCadLayer* layer = ctx.Layers().GetLayerWithId(group->GetLayerId());
    // The layer id alone is not enough: the group must also be found in the layer's own list,
    // because it is removed from that list below.
    if (!layer || !layer->GetObjects().Find(group))
        return Fail(error, QStringLiteral("%1 is not a group of a layer").arg(p[0]));
    const bool deep = words.HasFlag(QStringLiteral("deep"));
    // The state is recorded while the group is still whole. Its default text depends on the flag:
    // 308 with "deep", 307 without.
    Record(new umVectorUnGroupState(kfxDrawing2TextId(words, deep ? 308 : 307), group, deep));
    ctx.Selection().Remove(group, true);
    // The order from here on is fixed: the group leaves the selection, then its layer, and just
    // then passes to the unique_ptr, so it has one owner at a time.
    layer->RemoveObject(group);
    std::unique_ptr<vcCadObjectGroup> emptied(group);
    // Ungroup hands the children over to the layer; the group object itself is deleted when the
    // step returns.
    emptied->Ungroup(layer, deep, words.HasFlag(QStringLiteral("own-layers")), nullptr);
    return true;
}
const kfxDrawingStep s_ungroup("ungroup", "ungroup G [deep] [own-layers] [text=N]", StepUngroup);

// move-to-layer U,... NAME [text=N]
bool StepMoveToLayer(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    if (p.size() < 2)
        return Fail(error, QStringLiteral("usage: move-to-layer U,... NAME [text=N]"));
    std::unique_ptr<vcCadObjectList> list = Objects(ctx, p[0], error);
    // The layer is looked up just when the objects were found, so a message about an unknown id is
    // not replaced by one about the layer.
    vcCadLayer* target = list ? NamedLayer(ctx, p[1], error) : nullptr;
    if (!target)
        return false;
    // Recorded before the moves, while each object's layer id still names the layer it comes from.
    Record(new umVectorLayerMoveState(kfxDrawing2TextId(words, 462), list.get(), target));
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        vcCadObject* obj = vcCadObjectList::GetNext(pos);
        // Each object is moved from its own layer, so the objects named may come from several. One
        // whose layer id matches no layer is passed over without an error.
        if (vcCadLayer* from = ctx.Layers().GetLayerWithId(obj->GetLayerId()))
            from->MoveObjectTo(obj->GetId(), target);
    }
    return true;
}
const kfxDrawingStep s_moveToLayer("move-to-layer", "move-to-layer U,... NAME [text=N]", StepMoveToLayer);

// new-layer NAME [text=N]
bool StepNewLayer(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    if (p.isEmpty())
        return Fail(error, QStringLiteral("usage: new-layer NAME [text=N]"));
    auto* layer = new vcCadLayer(p[0]);
    // Once AddLayer succeeds the layer belongs to the drawing; if it fails the layer is still held
    // here and has to be deleted.
    if (!ctx.Layers().AddLayer(layer, -1)) {
        delete layer;
        return Fail(error, QStringLiteral("the layer cannot be added"));
    }
    // A creation is recorded after it has succeeded, unlike the changes above, whose states are
    // built beforehand.
    Record(new umLayerCreateState(kfxDrawing2TextId(words, 457), layer));
    return true;
}
const kfxDrawingStep s_newLayer("new-layer", "new-layer NAME [text=N]", StepNewLayer);

// delete-layer NAME [text=N]: only an empty layer
bool StepDeleteLayer(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    if (p.isEmpty())
        return Fail(error, QStringLiteral("usage: delete-layer NAME [text=N]"));
    vcCadLayer* layer = NamedLayer(ctx, p[0], error);
    if (!layer)
        return false;
    // Refusing a layer with objects means that deleting it here does not take objects along that
    // the state would have to bring back.
    if (!layer->IsEmpty())
        return Fail(error, QStringLiteral("layer %1 still holds objects").arg(p[0]));
    // The state is built from the living layer and its manager, so it has to come before both the
    // removal and the delete.
    Record(new umLayerDeleteState(kfxDrawing2TextId(words, 458), layer, &ctx.Layers()));
    // RemoveLayer takes the layer out of the manager without deleting it, so the delete follows
    // here.
    ctx.Layers().RemoveLayer(layer);
    delete layer;
    return true;
}
const kfxDrawingStep s_deleteLayer("delete-layer", "delete-layer NAME [text=N]", StepDeleteLayer);

// show-layer NAME on|off [text=N]
bool StepShowLayer(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    if (p.size() < 2 || (p[1] != QLatin1String("on") && p[1] != QLatin1String("off")))
        return Fail(error, QStringLiteral("usage: show-layer NAME on|off [text=N]"));
    vcCadLayer* layer = NamedLayer(ctx, p[0], error);
    if (!layer)
        return false;
    // Recorded before SetVisible, so the state sees the old visibility. A state is added even if
    // the layer already has the requested visibility.
    Record(new umLayerVisibilityState(kfxDrawing2TextId(words, 462), layer));
    layer->SetVisible(p[1] == QLatin1String("on"));
    return true;
}
const kfxDrawingStep s_showLayer("show-layer", "show-layer NAME on|off [text=N]", StepShowLayer);

// batch N start|end
bool StepBatch(kfxDrawingContext&, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    qint64 n = 0;
    if (p.size() < 2 || !kfxParseInt(p[0], &n) || (p[1] != QLatin1String("start") && p[1] != QLatin1String("end")))
        return Fail(error, QStringLiteral("usage: batch N start|end"));
    // Start and end are two separate states in the same history, with the steps recorded between
    // them forming the batch. This step does not check that they pair up.
    Record(new umBatchUndoRedoState(int(n), p[1] == QLatin1String("start")));
    return true;
}
const kfxDrawingStep s_batch("batch", "batch N start|end", StepBatch);

// The document clears the selection before it runs the history: the states replace objects.
bool StepUndo(kfxDrawingContext& ctx, const kfxDrawingWords&, QString*)
{
    // Selected objects may be replaced by the run, so the selection is emptied first and holds no
    // pointers to them.
    ctx.Selection().Clear();
    // The result goes into the event, so an undo that returns false is recorded as "undo false"
    // and the step still succeeds.
    ctx.Event(QStringLiteral("undo ") + BoolText(kfxDrawing2UndoManager().Undo(&ctx.Document())));
    return true;
}
const kfxDrawingStep s_undo("undo", "undo", StepUndo);

bool StepRedo(kfxDrawingContext& ctx, const kfxDrawingWords&, QString*)
{
    // As for undo, the selection must be empty before states are run.
    ctx.Selection().Clear();
    ctx.Event(QStringLiteral("redo ") + BoolText(kfxDrawing2UndoManager().Redo(&ctx.Document())));
    return true;
}
const kfxDrawingStep s_redo("redo", "redo", StepRedo);

// history: "history UNDOS REDOS BYTES UNDONAME|REDONAME"
bool StepHistory(kfxDrawingContext& ctx, const kfxDrawingWords&, QString*)
{
    const umUndoRedoManager& m = kfxDrawing2UndoManager();
    // The names come as pointers that may be null; a null one is written as empty text, so with
    // neither name the event ends in a lone "|".
    const QString* undo = m.GetUndoName();
    const QString* redo = m.GetRedoName();
    // The two names are filled in by one arg call with two values. With separate calls a "%5"
    // inside the undo name would be taken for the place of the redo name.
    ctx.Event(QStringLiteral("history %1 %2 %3 %4|%5")
                  .arg(m.GetUndoCount())
                  .arg(m.GetRedoCount())
                  .arg(m.GetTotalMemorySize())
                  .arg(undo ? *undo : QString(), redo ? *redo : QString()));
    return true;
}
const kfxDrawingStep s_history("history", "history", StepHistory);

} // namespace
