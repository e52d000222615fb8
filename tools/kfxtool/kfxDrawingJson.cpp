// The JSON of the drawing model's base classes for drawing-dump and drawing-build: objects, object lists,
// identifier sets, layers, sheets and the layer manager.

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcCadSheet.h"
#include "drawing/vcCadSheetManager.h"
#include "drawing/veEntityGroup.h"
#include "tools/kfxtool/kfxDrawingBuild.h"
#include "util/utParameter.h"
#include "util/utParameterList.h"

#include <QJsonArray>

namespace {

// An invalid point becomes JSON null instead of two numbers, so a reader can tell an unset
// position from one at the origin; a valid point is always a two-element array.
QJsonValue PointJson(const gePoint2& p)
{
    if (p.IsInvalid())
        return QJsonValue::Null;
    return QJsonArray{p.x, p.y};
}

// The matrix is flattened row by row: element (r, c) lands at index 3 * r + c, so the z of row 1
// is entry 5 of the nine.
QJsonArray MatrixJson(const geMatrix3& m)
{
    QJsonArray out;
    for (int r = 0; r < 3; ++r) {
        out.append(m[r].x);
        out.append(m[r].y);
        out.append(m[r].z);
    }
    return out;
}

// The type letter records which getter supplied the value, so a reader of the JSON knows how to
// take it: an int 1 and a double 1.0 can print alike and differ only in "i" and "d". The pointer
// is dereferenced at once and must not be null.
QJsonObject ParameterJson(const utParameter* p)
{
    QJsonObject out;
    out.insert(QStringLiteral("name"), p->GetName());
    switch (p->GetType()) {
    case UTP_DOUBLE:
        out.insert(QStringLiteral("type"), QStringLiteral("d"));
        out.insert(QStringLiteral("value"), p->GetDouble());
        break;
    case UTP_INT:
        out.insert(QStringLiteral("type"), QStringLiteral("i"));
        out.insert(QStringLiteral("value"), p->GetInt());
        break;
    case UTP_BOOL:
        out.insert(QStringLiteral("type"), QStringLiteral("b"));
        out.insert(QStringLiteral("value"), p->GetBool());
        break;
    case UTP_STRING:
        out.insert(QStringLiteral("type"), QStringLiteral("s"));
        out.insert(QStringLiteral("value"), p->GetStringValue());
        break;
    case UTP_UUID:
        out.insert(QStringLiteral("type"), QStringLiteral("u"));
        out.insert(QStringLiteral("value"), kfxUuidText(*p->GetUUID()));
        break;
    // A type without a case still yields an entry with its name and two nulls, so the array of
    // parameters keeps one entry per list element and their positions stay aligned.
    default:
        out.insert(QStringLiteral("type"), QJsonValue::Null);
        out.insert(QStringLiteral("value"), QJsonValue::Null);
        break;
    }
    return out;
}

// Each element goes back through kfxDrawingObjectJson, the same function the command uses for a
// single object, so objects that hold lists of their own nest to whatever depth the drawing has.
// The output follows list order.
QJsonArray ObjectsJson(const vcCadObjectList& list)
{
    QJsonArray out;
    // GetNext returns the element at pos and moves pos on, which is why the loop header has no
    // step. An empty list starts with a null position and gives an empty array.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.append(kfxDrawingObjectJson(vcCadObjectList::GetNext(pos)));
    return out;
}

// The cast is unchecked, here and in the other dump functions, so obj must really be of the class
// under whose name the function is registered at the end of the namespace. Fields are inserted
// into the caller's object, not returned.
void DumpCadObject(const fwObject* obj, QJsonObject& out)
{
    const auto* o = static_cast<const vcCadObject*>(obj);
    out.insert(QStringLiteral("id"), kfxUuidText(o->GetId()));
    out.insert(QStringLiteral("layer"), kfxUuidText(o->GetLayerId()));
    // Converted to double because it represents every 32-bit unsigned value exactly, whereas a
    // signed int would show values from 0x80000000 up as negative.
    out.insert(QStringLiteral("colour"), double(o->GetColour()));
    out.insert(QStringLiteral("reserved"), o->GetReserved());
    out.insert(QStringLiteral("display"), double(o->GetDisplayFlags()));
    out.insert(QStringLiteral("state"), double(o->GetStateFlags()));
    out.insert(QStringLiteral("modifications"), o->GetModificationCount());
    out.insert(QStringLiteral("numericId"), o->GetNumericId());
    out.insert(QStringLiteral("sheet"), o->GetSheetIndex());
    // Declared outside the test so that the key is written in every case: an object with no
    // parameter list and one with an empty list both give an empty array.
    QJsonArray parameters;
    if (const utParameterList* list = o->GetParameterList())
        for (const utParameter* p : *list)
            parameters.append(ParameterJson(p));
    out.insert(QStringLiteral("parameters"), parameters);
}

void DumpObjectList(const fwObject* obj, QJsonObject& out)
{
    const auto* list = static_cast<const vcCadObjectList*>(obj);
    out.insert(QStringLiteral("owning"), list->IsOwning());
    out.insert(QStringLiteral("objects"), ObjectsJson(*list));
}

// The group identifies its members either by number or by UUID, and the mode decides which set is
// read. "ids" therefore holds numbers or strings, never a mixture, and "numericMode" tells a
// reader which to expect.
void DumpEntityGroup(const fwObject* obj, QJsonObject& out)
{
    const auto* group = static_cast<const veEntityGroup*>(obj);
    out.insert(QStringLiteral("numericMode"), group->IsNumericMode());
    QJsonArray ids;
    if (group->IsNumericMode())
        for (uint32_t id : group->GetNumericIds())
            ids.append(double(id));
    else
        for (const UUID& id : group->GetIds())
            ids.append(kfxUuidText(id));
    out.insert(QStringLiteral("ids"), ids);
}

// Besides serving as the registered dumper, this is called directly by kfxDrawingManagerJson for
// each layer, so a key added or renamed here changes both outputs.
void DumpLayer(const fwObject* obj, QJsonObject& out)
{
    const auto* layer = static_cast<const vcCadLayer*>(obj);
    out.insert(QStringLiteral("name"), layer->GetName());
    out.insert(QStringLiteral("id"), kfxUuidText(layer->GetId()));
    out.insert(QStringLiteral("colour"), double(layer->GetColour()));
    out.insert(QStringLiteral("reserved"), layer->GetReserved());
    out.insert(QStringLiteral("visible"), layer->IsVisible());
    out.insert(QStringLiteral("locked"), layer->IsLocked());
    out.insert(QStringLiteral("snappable"), layer->IsSnappable());
    out.insert(QStringLiteral("bitmap"), layer->IsBitmapLayer());
    out.insert(QStringLiteral("system"), layer->IsSystemLayer());
    out.insert(QStringLiteral("objects"), ObjectsJson(layer->GetObjects()));
}

// Shared by DumpSheet and SheetManagerJson, which keeps a sheet's fields the same whether it is
// dumped alone or inside its manager.
QJsonObject SheetJson(const vcCadSheet& sheet)
{
    QJsonObject out;
    out.insert(QStringLiteral("index"), sheet.GetIndex());
    out.insert(QStringLiteral("placement"), MatrixJson(sheet.GetPlacement()));
    out.insert(QStringLiteral("label"), PointJson(sheet.GetLabelPosition()));
    out.insert(QStringLiteral("gap"), sheet.GetGap());
    return out;
}

void DumpSheet(const fwObject* obj, QJsonObject& out)
{
    const QJsonObject fields = SheetJson(*static_cast<const vcCadSheet*>(obj));
    // The fields are copied in one at a time rather than assigned over out, so keys the caller has
    // already put there survive unless they have the same name.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        out.insert(it.key(), it.value());
}

QJsonObject SheetManagerJson(const vcCadSheetManager& sheets)
{
    QJsonObject out;
    out.insert(QStringLiteral("origin"), PointJson(sheets.GetOrigin()));
    out.insert(QStringLiteral("width"), sheets.GetWidth());
    out.insert(QStringLiteral("height"), sheets.GetHeight());
    out.insert(QStringLiteral("gapRatio"), sheets.GetGapRatio());
    QJsonArray list;
    // The loop goes by position, while the "index" inside each entry is the sheet's own stored
    // value. GetSheet must return a sheet for every position below the count, as its result is
    // dereferenced.
    for (int i = 0; i < sheets.GetSheetCount(); ++i)
        list.append(SheetJson(*sheets.GetSheet(i)));
    out.insert(QStringLiteral("sheets"), list);
    return out;
}

void DumpSheetManager(const fwObject* obj, QJsonObject& out)
{
    const QJsonObject fields = SheetManagerJson(*static_cast<const vcCadSheetManager*>(obj));
    for (auto it = fields.begin(); it != fields.end(); ++it)
        out.insert(it.key(), it.value());
}

// Delegates to the public function, so a manager dumped as an object has the same fields as one
// read from a drawing stream.
void DumpLayerManager(const fwObject* obj, QJsonObject& out)
{
    const QJsonObject fields = kfxDrawingManagerJson(*static_cast<const vcCadLayerManager*>(obj));
    for (auto it = fields.begin(); it != fields.end(); ++it)
        out.insert(it.key(), it.value());
}

// Each registration pairs a class name with the function that casts to that class; a wrong pairing
// would compile, since every function takes a plain fwObject.
const kfxDrawingDumper s_cadObject("vcCadObject", DumpCadObject);
const kfxDrawingDumper s_objectList("vcCadObjectList", DumpObjectList);
const kfxDrawingDumper s_entityGroup("veEntityGroup", DumpEntityGroup);
const kfxDrawingDumper s_layer("vcCadLayer", DumpLayer);
const kfxDrawingDumper s_sheet("vcCadSheet", DumpSheet);
const kfxDrawingDumper s_sheetManager("vcCadSheetManager", DumpSheetManager);
const kfxDrawingDumper s_layerManager("vcCadLayerManager", DumpLayerManager);

} // namespace

// The active layer is reported as its position in the "layers" array: with three layers and the
// second active, "active" is 1. It stays -1 when no layer in the list matches.
QJsonObject kfxDrawingManagerJson(const vcCadLayerManager& manager)
{
    QJsonObject out;
    QJsonArray layers;
    int active = -1;
    int index = 0;
    for (POSITION pos = manager.GetHeadPosition(); pos; ++index) {
        const vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        // Layers are compared by address, not by name or id, so two layers with equal names cannot
        // be confused. The index is stepped only after the body, so it still belongs to this
        // layer.
        if (layer == manager.PeekActiveLayer())
            active = index;
        QJsonObject json;
        DumpLayer(layer, json);
        layers.append(json);
    }
    out.insert(QStringLiteral("layers"), layers);
    out.insert(QStringLiteral("active"), active);
    out.insert(QStringLiteral("activeSheet"), manager.GetActiveSheet());
    out.insert(QStringLiteral("sheets"), SheetManagerJson(manager.GetSheetManager()));
    return out;
}
