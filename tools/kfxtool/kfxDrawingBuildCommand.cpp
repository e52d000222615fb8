// kfxtool drawing-build DESCRIPTION OUT: runs a description (one command a line, see kfxDrawingBuild.h and the
// steps below) against a layer manager and a selection, writes the layer manager as the job file's drawing
// stream holds it (int32 1, then the manager's record) to OUT and prints the drawing-dump JSON with "events" and
// "selection".

#include "drawing/vcCadDocument.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadLayerMonitor.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectIdTable.h"
#include "drawing/vcSelectionList.h"
#include "drawing/vcSelectionMonitor.h"
#include "drawing/veEntityGroup.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxDrawingBuild.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <climits>

#include <map>
#include <memory>

namespace {

// Declared ahead of its body because the registration below needs its address, while the body in
// turn names s_drawingBuild for its usage error.
int RunDrawingBuild(const QStringList& args);
const kfxCommand s_drawingBuild("drawing-build", "drawing-build DESCRIPTION OUT", RunDrawingBuild);

// Upper limit for N in the sheets step; 10000 itself is still accepted.
constexpr int kMaxSheets = 10000;

QString ObjectName(const vcCadObject* obj)
{
    return obj ? kfxUuidText(obj->GetId()) : QStringLiteral("none");
}

QString LayerName(const vcCadLayer* layer)
{
    return layer ? layer->GetName() : QStringLiteral("none");
}

// Turns each callback into one event line, "NAME Callback UUID", so the output shows what the
// selection told its monitors and in what order. The ids in m_refused make it veto a selection.
class RecordingSelectionMonitor : public vcSelectionMonitor
{
public:
    RecordingSelectionMonitor(QString name, kfxDrawingContext& ctx, std::vector<UUID> refused)
        : m_name(std::move(name)), m_ctx(ctx), m_refused(std::move(refused))
    {
    }
    // The question is recorded before it is answered, so a refused object leaves a CanSelect line
    // too. A null object matches no refused id and gets true.
    bool CanSelect(vcCadObject* obj) override
    {
        Tell(QStringLiteral("CanSelect ") + ObjectName(obj));
        for (const UUID& id : m_refused)
            if (obj && obj->GetId() == id)
                return false;
        return true;
    }
    void ObjectSelected(vcCadObject* obj) override { Tell(QStringLiteral("ObjectSelected ") + ObjectName(obj)); }
    void ObjectDeselected(vcCadObject* obj) override { Tell(QStringLiteral("ObjectDeselected ") + ObjectName(obj)); }
    void SelectionChanged() override { Tell(QStringLiteral("SelectionChanged")); }
    void SelectionTransformed() override { Tell(QStringLiteral("SelectionTransformed")); }
    void SelectionCleared() override { Tell(QStringLiteral("SelectionCleared")); }

private:
    void Tell(const QString& what) { m_ctx.Event(m_name + QLatin1Char(' ') + what); }

    QString m_name;
    // A plain reference is enough because StepMonitor stores the monitor inside the same context,
    // whose destructor clears the monitors first.
    kfxDrawingContext& m_ctx;
    std::vector<UUID> m_refused;
};

// The layer counterpart of RecordingSelectionMonitor. It hands the manager to its base class on
// construction, so StepLayerMonitor makes no separate Attach call, and it has no veto.
class RecordingLayerMonitor : public vcCadLayerMonitor
{
public:
    RecordingLayerMonitor(QString name, kfxDrawingContext& ctx, vcCadLayerManager* manager)
        : vcCadLayerMonitor(manager), m_name(std::move(name)), m_ctx(ctx)
    {
    }
    void LayerAdded(vcCadLayer* layer) override { Tell(QStringLiteral("LayerAdded ") + LayerName(layer)); }
    void LayerRemoved(vcCadLayer* layer) override { Tell(QStringLiteral("LayerRemoved ") + LayerName(layer)); }
    void LayerChanged(vcCadLayer* layer) override { Tell(QStringLiteral("LayerChanged ") + LayerName(layer)); }
    void ActiveLayerChanged(vcCadLayer* layer) override
    {
        Tell(QStringLiteral("ActiveLayerChanged ") + LayerName(layer));
    }
    void LayersChanged() override { Tell(QStringLiteral("LayersChanged")); }

private:
    void Tell(const QString& what) { m_ctx.Event(m_name + QLatin1Char(' ') + what); }

    QString m_name;
    kfxDrawingContext& m_ctx;
};

// Holds the whole state of one run. As a kfxDrawingContext it serves the steps; as a vcCadDocument
// it is what Document() returns, so code that works on a document sees the same layers and
// selection.
class BuildContext : public kfxDrawingContext, public vcCadDocument
{
public:
    ~BuildContext() override
    {
        // The monitors go first, silently; then the selection lets go of the objects before the layers delete them.
        m_selectionMonitors.clear();
        m_layerMonitors.clear();
        m_selection.ResetList();
    }

    vcCadLayerManager& Layers() override { return m_layers; }
    vcSelectionList& Selection() override { return m_selection; }
    vcCadDocument& Document() override { return *this; }
    void Event(const QString& text) override { m_events.append(text); }
    vcCadLayerManager* GetLayerManager() override { return &m_layers; }
    vcSelectionList* GetSelection() override { return &m_selection; }

    bool AddObject(vcCadObject* obj, const kfxDrawingWords& words, QString* error) override;
    vcCadObject* FindObject(const QString& idText, QString* error) override;
    vcCadLayer* FindLayer(const QString& name, QString* error) override;

    const QJsonArray& Events() const { return m_events; }

    // Both maps are keyed by monitor name, and a name may be in only one of them. They are
    // declared before the layers and the selection, so left to themselves they would be destroyed
    // after the objects they watch; the destructor therefore clears them by hand.
    std::map<QString, std::unique_ptr<RecordingSelectionMonitor>> m_selectionMonitors;
    std::map<QString, std::unique_ptr<RecordingLayerMonitor>> m_layerMonitors;

private:
    // Must stay declared before m_selection: members are destroyed in reverse order, so the
    // selection goes before the layers whose objects it refers to.
    vcCadLayerManager m_layers;
    vcSelectionList m_selection;
    QJsonArray m_events;
};

// Empty parts are skipped, so an empty text succeeds with no ids; StepMonitor relies on this when
// refuse= is absent. On a bad part, the ids parsed before it remain in the vector.
bool ParseIdList(const QString& text, std::vector<UUID>& ids, QString* error)
{
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        UUID id{};
        if (!kfxParseUuid(part, &id)) {
            *error = QStringLiteral("\"%1\" is not a UUID").arg(part);
            return false;
        }
        ids.push_back(id);
    }
    return true;
}

// An absent key counts as success and leaves *value alone, so callers load their default first. If
// the key is repeated, the last value is the one parsed.
bool IntOption(const kfxDrawingWords& words, const QString& key, qint64* value, QString* error)
{
    if (!words.Has(key))
        return true;
    if (!kfxParseInt(words.Value(key), value)) {
        *error = QStringLiteral("%1=%2 is not a number").arg(key, words.Value(key));
        return false;
    }
    return true;
}

// Splits at the first colon, so a name cannot contain one, while the value may hold further colons
// and equals signs. For W:d=2.5 the colon is at 1 and the equals sign at 3, giving name "W", type
// d and value "2.5".
bool ApplyParameter(vcCadObject* obj, const QString& spec, QString* error)
{
    // NAME:TYPE=VALUE
    const int colon = spec.indexOf(QLatin1Char(':'));
    const int equals = spec.indexOf(QLatin1Char('='), colon + 1);
    // The equals sign must be exactly two places after the colon, which forces a type of one
    // character and also keeps the at(colon + 1) below in range. A colon of 0 means an empty name,
    // -1 none at all.
    if (colon <= 0 || equals != colon + 2) {
        *error = QStringLiteral("param=%1 is not NAME:d|i|b|s=VALUE").arg(spec);
        return false;
    }
    const QString name = spec.left(colon);
    const QChar type = spec.at(colon + 1);
    const QString value = spec.mid(equals + 1);
    bool ok = true;
    if (type == QLatin1Char('d')) {
        const double v = value.toDouble(&ok);
        if (ok)
            obj->SetDoubleParameter(name, v);
    } else if (type == QLatin1Char('i')) {
        const int v = value.toInt(&ok);
        if (ok)
            obj->SetIntParameter(name, v);
    } else if (type == QLatin1Char('b')) {
        // Just these four spellings pass; "yes" or "True" is an error rather than a silent false.
        ok = value == QLatin1String("true") || value == QLatin1String("false") || value == QLatin1String("1") ||
             value == QLatin1String("0");
        if (ok)
            obj->SetBoolParameter(name, value == QLatin1String("true") || value == QLatin1String("1"));
    } else if (type == QLatin1Char('s')) {
        // Any text is accepted, the empty one included. It cannot contain blanks or "#", since
        // RunDrawingBuild has already cut the line at those.
        obj->SetStringParameter(name, value);
    } else {
        ok = false;
    }
    if (!ok)
        *error = QStringLiteral("param=%1 has no valid value of its type").arg(spec);
    return ok;
}

// Owns the object from the first line, so every early return deletes it and callers need no
// clean-up. Options are checked and set before the layer sees the object, so a bad one leaves no
// half-made object on a layer.
bool BuildContext::AddObject(vcCadObject* obj, const kfxDrawingWords& words, QString* error)
{
    std::unique_ptr<vcCadObject> owned(obj);
    if (words.Has(QStringLiteral("id"))) {
        UUID id{};
        if (!kfxParseUuid(words.Value(QStringLiteral("id")), &id)) {
            *error = QStringLiteral("id=%1 is not a UUID").arg(words.Value(QStringLiteral("id")));
            return false;
        }
        obj->SetId(id);
    }
    // The object's own values are the defaults, so an option that is not given writes back what
    // was there. This matters for steps that pass in an object they have already set up.
    qint64 colour = obj->GetColour(), display = obj->GetDisplayFlags(), state = obj->GetStateFlags();
    qint64 numeric = obj->GetNumericId(), sheet = obj->GetSheetIndex();
    if (!IntOption(words, QStringLiteral("colour"), &colour, error) ||
        !IntOption(words, QStringLiteral("display"), &display, error) ||
        !IntOption(words, QStringLiteral("state"), &state, error) ||
        !IntOption(words, QStringLiteral("numeric"), &numeric, error))
        return false;
    // Both the bare word stamp and sheet=stamp count. The test comes before the number check
    // because IntOption would reject sheet=stamp; for a stamp the sheet index stays the object's
    // own and the layer is told through its second argument.
    const bool stamp = words.HasFlag(QStringLiteral("stamp")) || words.Value(QStringLiteral("sheet")) == "stamp";
    if (!stamp && !IntOption(words, QStringLiteral("sheet"), &sheet, error))
        return false;
    // Setting this bit by hand would mark an object as selected though the selection list does not
    // hold it. The check covers the whole mask, so state=0x11 is refused as well as 0x10.
    if (state & vcCadObject::kStateSelected) {
        *error = QStringLiteral("state 0x10 belongs to the selection: use select");
        return false;
    }
    obj->SetColour(COLORREF(colour));
    obj->SetDisplayFlags(uint32_t(display));
    obj->SetStateFlags(uint32_t(state));
    obj->SetNumericId(int32_t(numeric));
    obj->SetSheetIndex(int(sheet));
    // Repeated param= options are applied in the order written, so for a repeated name the last
    // one is set last.
    for (const QString& spec : words.Values(QStringLiteral("param")))
        if (!ApplyParameter(obj, spec, error))
            return false;
    vcCadLayer* layer = nullptr;
    if (words.Has(QStringLiteral("layer"))) {
        layer = FindLayer(words.Value(QStringLiteral("layer")), error);
        if (!layer)
            return false;
    } else {
        layer = m_layers.GetActiveLayer();
        if (!layer) {
            *error = QStringLiteral("no active layer");
            return false;
        }
    }
    // On refusal the object still belongs to owned and is deleted on return. Only after acceptance
    // is it released, since the layer holds it from then on.
    if (!layer->AddObject(obj, stamp)) {
        *error = QStringLiteral("the layer refused the object");
        return false;
    }
    owned.release();
    return true;
}

// Two different failures are told apart in the message: a text that is no UUID and a UUID that no
// object has. Callers just pass the error on.
vcCadObject* BuildContext::FindObject(const QString& idText, QString* error)
{
    UUID id{};
    if (!kfxParseUuid(idText, &id)) {
        *error = QStringLiteral("\"%1\" is not a UUID").arg(idText);
        return nullptr;
    }
    vcCadObject* obj = m_layers.FindNestedObject(id);
    if (!obj)
        *error = QStringLiteral("no object %1").arg(idText);
    return obj;
}

vcCadLayer* BuildContext::FindLayer(const QString& name, QString* error)
{
    vcCadLayer* layer = m_layers.FindLayerWithName(name);
    if (!layer)
        *error = QStringLiteral("no layer \"%1\"").arg(name);
    return layer;
}

// Gives the monitor steps access to the maps that the kfxDrawingContext interface does not offer.
// The cast is unchecked and holds because RunDrawingBuild passes its BuildContext to the steps; a
// step run with another context must not call this.
BuildContext& Build(kfxDrawingContext& ctx)
{
    return static_cast<BuildContext&>(ctx);
}

QString BoolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Flags count as positional words, so this checks the number of words without "=", not their
// meaning. With "layer hidden" the count is met and "hidden" becomes the layer's name; names
// therefore have to come before flags.
bool NeedPositional(const kfxDrawingWords& words, int n, const char* usage, QString* error)
{
    if (words.Positional().size() >= n)
        return true;
    *error = QStringLiteral("usage: %1").arg(QLatin1String(usage));
    return false;
}

// Objects about to be deleted leave the selection first, as the document takes them out before it deletes them.
void DeselectObjectsOffSheetZero(kfxDrawingContext& ctx)
{
    vcSelectionList& selection = ctx.Selection();
    // Collected first and removed afterwards, because removing an object during the walk could
    // invalidate the position that leads to the next one.
    std::vector<vcCadObject*> leaving;
    for (POSITION pos = selection.GetHeadPosition(); pos;) {
        vcCadObject* obj = vcCadObjectList::GetNext(pos);
        if (obj->GetSheetIndex() != 0)
            leaving.push_back(obj);
    }
    // The removals are silent and followed by one GroupSelectionFinished for the group. If nothing
    // was off sheet zero, that call is left out too, so the step causes no needless notification.
    for (vcCadObject* obj : leaving)
        selection.Remove(obj, true);
    if (!leaving.empty())
        selection.GroupSelectionFinished();
}

// --- the steps ---------------------------------------------------------------------------------------------

constexpr const char* kLayerUsage = "layer NAME [id=U] [colour=N] [hidden] [locked] [nosnap] [bitmap] [system] [at=P]";
// The layer belongs to the unique_ptr until AddLayer accepts it, so a bad option or a refusal
// deletes it. All properties are set beforehand, and the manager receives a finished layer.
bool StepLayer(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    if (!NeedPositional(words, 1, kLayerUsage, error))
        return false;
    auto layer = std::make_unique<vcCadLayer>(words.Positional().first());
    if (words.Has(QStringLiteral("id"))) {
        UUID id{};
        if (!kfxParseUuid(words.Value(QStringLiteral("id")), &id)) {
            *error = QStringLiteral("id=%1 is not a UUID").arg(words.Value(QStringLiteral("id")));
            return false;
        }
        layer->SetId(id);
    }
    // Without the options the colour is 0 and the position -1.
    qint64 colour = 0, at = -1;
    if (!IntOption(words, QStringLiteral("colour"), &colour, error) ||
        !IntOption(words, QStringLiteral("at"), &at, error))
        return false;
    layer->SetColour(COLORREF(colour));
    layer->SetVisible(!words.HasFlag(QStringLiteral("hidden")));
    layer->SetLocked(words.HasFlag(QStringLiteral("locked")));
    layer->SetSnappable(!words.HasFlag(QStringLiteral("nosnap")));
    layer->SetBitmapLayer(words.HasFlag(QStringLiteral("bitmap")));
    layer->SetSystemLayer(words.HasFlag(QStringLiteral("system")));
    // Clamping keeps the conversion to int in range: at=5000000000 becomes 1073741824 and at=-7
    // becomes -1, the same as giving no position.
    if (!ctx.Layers().AddLayer(layer.get(), int(std::clamp<qint64>(at, -1, 1 << 30)))) {
        *error = QStringLiteral("the layer was refused");
        return false;
    }
    layer.release();
    return true;
}
const kfxDrawingStep s_layer("layer", kLayerUsage, StepLayer);

bool StepPreviewLayer(kfxDrawingContext& ctx, const kfxDrawingWords&, QString* error)
{
    if (ctx.Layers().GetToolpathPreviewLayer(true))
        return true;
    *error = QStringLiteral("no preview layer");
    return false;
}
const kfxDrawingStep s_previewLayer("preview-layer", "preview-layer", StepPreviewLayer);

bool StepBitmapLayer(kfxDrawingContext& ctx, const kfxDrawingWords&, QString* error)
{
    if (ctx.Layers().GetBitmapLayer())
        return true;
    *error = QStringLiteral("no bitmap layer");
    return false;
}
const kfxDrawingStep s_bitmapLayer("bitmap-layer", "bitmap-layer", StepBitmapLayer);

// The word none stands for no active layer, so a layer with that very name cannot be activated
// here. After it, an object command without layer= fails unless something makes a layer active
// again.
bool StepActive(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    if (!NeedPositional(words, 1, "active NAME|none", error))
        return false;
    const QString name = words.Positional().first();
    vcCadLayer* layer = nullptr;
    // The lookup sits behind the && so that it is skipped for none; otherwise FindLayer would
    // report an unknown layer.
    if (name != QLatin1String("none") && !(layer = ctx.FindLayer(name, error)))
        return false;
    ctx.Layers().SetActiveLayer(layer);
    return true;
}
const kfxDrawingStep s_active("active", "active NAME|none", StepActive);

bool StepEnsureActive(kfxDrawingContext& ctx, const kfxDrawingWords&, QString*)
{
    ctx.Layers().EnsureActiveLayer();
    return true;
}
const kfxDrawingStep s_ensureActive("ensure-active", "ensure-active", StepEnsureActive);

bool StepRemoveLayer(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    if (!NeedPositional(words, 1, "remove-layer NAME", error))
        return false;
    vcCadLayer* layer = ctx.FindLayer(words.Positional().first(), error);
    if (!layer)
        return false;
    // The layer is taken out of the manager but still needed: its id drives the deselection, and
    // this step deletes it. The delete has to stay last.
    ctx.Layers().RemoveLayer(layer);
    // Its objects are deleted with it: the selection lets go of them first.
    ctx.Selection().RemoveOnLayer(layer->GetId());
    delete layer;
    return true;
}
const kfxDrawingStep s_removeLayer("remove-layer", "remove-layer NAME", StepRemoveLayer);

bool StepObject(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    // No delete is needed on failure, since AddObject takes ownership whatever the outcome.
    return ctx.AddObject(new vcCadObject, words, error);
}
const kfxDrawingStep s_object("object",
                              "object [id=U] [layer=NAME] [colour=N] [display=N] [state=N] [numeric=N] "
                              "[sheet=N|stamp] [param=NAME:d|i|b|s=VALUE]...",
                              StepObject);

constexpr const char* kSheetsUsage = "sheets N X0 Y0 X1 Y1 [delete]";
// Reads N and two corner points from the first five positional words. The flag delete is a
// positional word as well, so it has to follow the numbers: "sheets 2 0 0 100 50 delete" gives N=2
// and corners (0,0) and (100,50).
bool StepSheets(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    if (!NeedPositional(words, 5, kSheetsUsage, error))
        return false;
    qint64 n = 0;
    bool ok = kfxParseInt(p[0], &n);
    double c[4] = {};
    for (int i = 0; i < 4 && ok; ++i)
        c[i] = p[i + 1].toDouble(&ok);
    if (!ok || n > kMaxSheets || n < 0) {
        *error = QStringLiteral("usage: %1 (N at most %2)").arg(QLatin1String(kSheetsUsage)).arg(kMaxSheets);
        return false;
    }
    const bool deleteOld = words.HasFlag(QStringLiteral("delete"));
    // With one sheet or none, the selection is left as it is. This has to run before SetupSheets,
    // while the selected objects still exist and can be asked for their sheet.
    if (deleteOld && ctx.Layers().GetSheetManager().GetSheetCount() > 1)
        DeselectObjectsOffSheetZero(ctx);
    const bool result = ctx.Layers().SetupSheets(int(n), geBox2(gePoint2(c[0], c[1]), gePoint2(c[2], c[3])), deleteOld);
    // A false result is recorded as an event and does not fail the line, so a description can show
    // a refused set-up and carry on.
    ctx.Event(QStringLiteral("sheets ") + BoolText(result));
    return true;
}
const kfxDrawingStep s_sheets("sheets", kSheetsUsage, StepSheets);

bool StepActiveSheet(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    qint64 n = 0;
    if (!NeedPositional(words, 1, "active-sheet N", error))
        return false;
    // The range is checked because the parsed 64-bit number is narrowed to int below; without it,
    // 4294967296 would typically end up as sheet 0. Whether the sheet exists is left to
    // SetActiveSheet, whose answer goes into the event.
    if (!kfxParseInt(words.Positional().first(), &n) || n < INT32_MIN || n > INT32_MAX) {
        *error = QStringLiteral("usage: active-sheet N");
        return false;
    }
    ctx.Event(QStringLiteral("active-sheet ") + BoolText(ctx.Layers().SetActiveSheet(int(n))));
    return true;
}
const kfxDrawingStep s_activeSheet("active-sheet", "active-sheet N", StepActiveSheet);

bool StepDeleteSheetObjects(kfxDrawingContext& ctx, const kfxDrawingWords&, QString*)
{
    // Runs whatever the number of sheets, unlike the delete option of sheets, which first looks at
    // the count.
    DeselectObjectsOffSheetZero(ctx);
    vcCadObjectList removed(true);
    ctx.Layers().DeleteSheetObjects(&removed);
    return true;
}
const kfxDrawingStep s_deleteSheetObjects("delete-sheet-objects", "delete-sheet-objects", StepDeleteSheetObjects);

// Adds a recording monitor to the selection. Without refuse= the list of refused ids is empty and
// the monitor only records.
bool StepMonitor(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    if (!NeedPositional(words, 1, "monitor NAME [refuse=U,...]", error))
        return false;
    const QString name = words.Positional().first();
    std::vector<UUID> refused;
    if (!ParseIdList(words.Value(QStringLiteral("refuse")), refused, error))
        return false;
    BuildContext& build = Build(ctx);
    // Names are shared by both kinds of monitor, since detach gets only a name and event lines are
    // told apart by it alone.
    if (build.m_selectionMonitors.count(name) || build.m_layerMonitors.count(name)) {
        *error = QStringLiteral("a monitor \"%1\" exists").arg(name);
        return false;
    }
    auto monitor = std::make_unique<RecordingSelectionMonitor>(name, ctx, std::move(refused));
    // Attached before it is stored, so a refused monitor is destroyed on return and its name stays
    // free.
    if (!monitor->Attach(&ctx.Selection())) {
        *error = QStringLiteral("the selection refused the monitor");
        return false;
    }
    build.m_selectionMonitors[name] = std::move(monitor);
    return true;
}
const kfxDrawingStep s_monitor("monitor", "monitor NAME [refuse=U,...]", StepMonitor);

bool StepLayerMonitor(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    if (!NeedPositional(words, 1, "layer-monitor NAME", error))
        return false;
    const QString name = words.Positional().first();
    BuildContext& build = Build(ctx);
    if (build.m_selectionMonitors.count(name) || build.m_layerMonitors.count(name)) {
        *error = QStringLiteral("a monitor \"%1\" exists").arg(name);
        return false;
    }
    build.m_layerMonitors[name] = std::make_unique<RecordingLayerMonitor>(name, ctx, &ctx.Layers());
    return true;
}
const kfxDrawingStep s_layerMonitor("layer-monitor", "layer-monitor NAME", StepLayerMonitor);

// Searches the selection monitors first, then the layer monitors. The monitor is detached but
// stays in its map, so its name remains taken: a later monitor command with the same name fails.
bool StepDetach(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    if (!NeedPositional(words, 1, "detach NAME", error))
        return false;
    const QString name = words.Positional().first();
    BuildContext& build = Build(ctx);
    if (auto it = build.m_selectionMonitors.find(name); it != build.m_selectionMonitors.end()) {
        it->second->Detach();
        return true;
    }
    if (auto it = build.m_layerMonitors.find(name); it != build.m_layerMonitors.end()) {
        it->second->Detach();
        return true;
    }
    *error = QStringLiteral("no monitor \"%1\"").arg(name);
    return false;
}
const kfxDrawingStep s_detach("detach", "detach NAME", StepDetach);

// An unknown object fails the line, but a selection that is turned down, for instance by a
// monitor's refuse= list, is a normal outcome and appears as "select U false".
bool StepSelect(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    if (!NeedPositional(words, 1, "select U [silent] [head]", error))
        return false;
    const QString idText = words.Positional().first();
    vcCadObject* obj = ctx.FindObject(idText, error);
    if (!obj)
        return false;
    // The second argument is the opposite of the head flag, so true is passed unless head is
    // given.
    const bool ok =
        ctx.Selection().Add(obj, !words.HasFlag(QStringLiteral("head")), words.HasFlag(QStringLiteral("silent")));
    // Written after the call, so lines that monitors record during Add come before the result they
    // led to.
    ctx.Event(QStringLiteral("select %1 %2").arg(idText, BoolText(ok)));
    return true;
}
const kfxDrawingStep s_select("select", "select U [silent] [head]", StepSelect);

bool StepDeselect(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    if (!NeedPositional(words, 1, "deselect U [silent]", error))
        return false;
    const QString idText = words.Positional().first();
    vcCadObject* obj = ctx.FindObject(idText, error);
    if (!obj)
        return false;
    // As with select, a false result goes into the event and the run continues.
    const bool ok = ctx.Selection().Remove(obj, words.HasFlag(QStringLiteral("silent")));
    ctx.Event(QStringLiteral("deselect %1 %2").arg(idText, BoolText(ok)));
    return true;
}
const kfxDrawingStep s_deselect("deselect", "deselect U [silent]", StepDeselect);

bool StepFinish(kfxDrawingContext& ctx, const kfxDrawingWords&, QString*)
{
    ctx.Selection().GroupSelectionFinished();
    return true;
}
const kfxDrawingStep s_finish("finish", "finish", StepFinish);

bool StepClear(kfxDrawingContext& ctx, const kfxDrawingWords&, QString*)
{
    ctx.Selection().Clear();
    return true;
}
const kfxDrawingStep s_clear("clear", "clear", StepClear);

bool StepReset(kfxDrawingContext& ctx, const kfxDrawingWords&, QString*)
{
    ctx.Selection().ResetList();
    return true;
}
const kfxDrawingStep s_reset("reset", "reset", StepReset);

// Shared body of select-ids and deselect-ids. It goes through an entity group and the document
// instead of FindObject, so this step does not reject an id that no object has; the event gives
// the count that SelectInDocument returned.
bool SelectIds(kfxDrawingContext& ctx, const kfxDrawingWords& words, bool select, QString* error)
{
    const char* usage = select ? "select-ids U,..." : "deselect-ids U,...";
    if (!NeedPositional(words, 1, usage, error))
        return false;
    std::vector<UUID> ids;
    // Only the first word is read, so the list must have no blanks: "A, B" arrives as two words
    // and just the part before the blank is used.
    if (!ParseIdList(words.Positional().first(), ids, error))
        return false;
    veEntityGroup group;
    for (const UUID& id : ids)
        group.AddId(id);
    const int n = group.SelectInDocument(&ctx.Document(), select);
    ctx.Event(QStringLiteral("%1 %2").arg(QLatin1String(select ? "select-ids" : "deselect-ids")).arg(n));
    return true;
}

bool StepSelectIds(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    return SelectIds(ctx, words, true, error);
}
const kfxDrawingStep s_selectIds("select-ids", "select-ids U,...", StepSelectIds);

bool StepDeselectIds(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    return SelectIds(ctx, words, false, error);
}
const kfxDrawingStep s_deselectIds("deselect-ids", "deselect-ids U,...", StepDeselectIds);

bool StepIdTable(kfxDrawingContext& ctx, const kfxDrawingWords&, QString*)
{
    // The table is made anew for each command, so the event shows the ids as the layers stand at
    // this point of the description. With no objects in the table, the event is the bare word
    // "idtable".
    const vcCadObjectIdTable table(&ctx.Layers());
    QString text = QStringLiteral("idtable");
    for (int i = 0; i < table.GetCount(); ++i)
        text += QLatin1Char(' ') + kfxUuidText(table.GetAt(i)->GetId());
    ctx.Event(text);
    return true;
}
const kfxDrawingStep s_idTable("idtable", "idtable", StepIdTable);

// --- the command -------------------------------------------------------------------------------------------

bool WriteDrawingStream(const vcCadLayerManager& layers, const QString& path, QString* error)
{
    // The stream is built in memory first, so an exception while serializing is reported before
    // the target file is touched.
    fwMemFile memory;
    try {
        fwArchive ar(&memory, fwArchive::store);
        ar << int32_t(1);
        // The cast is needed because Serialize is not const; the archive is opened for storing, so
        // the manager is written out here and not loaded.
        const_cast<vcCadLayerManager&>(layers).Serialize(ar);
        // Closed inside the try, so an exception from this last step is reported like one from
        // Serialize, and before the bytes are read below.
        ar.Close();
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    // Written beside the target and renamed over it only when complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("\"%1\" cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    const std::vector<uint8_t>& bytes = memory.Data();
    // A short write counts as a failure just like a failed commit. Returning without a commit
    // makes QSaveFile drop its temporary file, so an earlier file at the path keeps its content.
    if (file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()) ||
        !file.commit()) {
        *error = QStringLiteral("\"%1\" cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Runs the lines in order on one context and stops at the first that fails, before OUT is written
// or any JSON printed. Only after the last line are the stream and then the JSON produced, both
// from the final state.
int RunDrawingBuild(const QStringList& args)
{
    if (args.size() != 2)
        return kfxUsageError(s_drawingBuild);
    QFile description(args[0]);
    if (!description.open(QIODevice::ReadOnly | QIODevice::Text))
        return kfxFail(QStringLiteral("\"%1\" cannot be opened: %2").arg(args[0], description.errorString()));
    const QStringList lines = QString::fromUtf8(description.readAll()).split(QLatin1Char('\n'));

    BuildContext ctx;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // The line is cut at the first "#" wherever it stands, even within a word: param=N:s=a#b
        // sets the value "a".
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // Blank and comment lines are skipped but still counted, so the number in a message
        // matches the line in the description.
        if (words.isEmpty())
            continue;
        const QString word = words.takeFirst();
        const kfxDrawingStep* step = kfxFindDrawingStep(word);
        if (!step)
            return kfxFail(QStringLiteral("line %1: unknown command \"%2\"").arg(i + 1).arg(word));
        QString error;
        bool ok = false;
        // An exception leaves ok at false, since the assignment never takes place, and its text
        // becomes the error of the line. Steps may therefore throw as well as return false.
        try {
            ok = step->run(ctx, kfxDrawingWords(words), &error);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!ok)
            return kfxFail(QStringLiteral("line %1: %2").arg(i + 1).arg(error));
    }

    QString error;
    if (!WriteDrawingStream(ctx.Layers(), args[1], &error))
        return kfxFail(error);

    // The manager's JSON is the base object, and the run's own results are added to it under
    // "events" and "selection".
    QJsonObject out = kfxDrawingManagerJson(ctx.Layers());
    out.insert(QStringLiteral("events"), ctx.Events());
    QJsonArray ids;
    // Walks from the head, so the ids appear in selection order; an empty selection gives an empty
    // array.
    for (POSITION pos = ctx.Selection().GetHeadPosition(); pos;)
        ids.append(kfxUuidText(vcCadObjectList::GetNext(pos)->GetId()));
    QJsonObject selection;
    selection.insert(QStringLiteral("ids"), ids);
    selection.insert(QStringLiteral("counter"), ctx.Selection().GetChangeCounter());
    out.insert(QStringLiteral("selection"), selection);
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
