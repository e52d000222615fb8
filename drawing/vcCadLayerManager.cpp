/*
 * Keeps a document's layers in one ordered list, chooses which layer is active, and reports
 * changes to registered monitors. New layers go through AddLayer, whether they come from the
 * archive, a lookup by name or a special-layer getter. It sets the back-pointer, notifies the
 * monitors and may switch the active layer. Object searches, removals, hit tests and bounding
 * boxes walk the layer list and leave the work inside a layer to that layer. The sheet functions
 * combine the sheet manager's layout with the sheet index held by each object. Layers belong to
 * the manager until RemoveLayer hands one back, while monitors are only referenced.
 */
#include "drawing/vcCadLayerManager.h"

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerMonitor.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcCadSheet.h"
#include "drawing/vcCadView.h"
#include "drawing/vcReadOwned.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "resources/kfxStringTable.h"

#include <algorithm>
#include <memory>
#include <new>

FW_IMPLEMENT_SERIAL(vcCadLayerManager, fwObject, 1)

// {85667243-1302-4A85-B3AC-C7BF39B332EC} in the GUID's own layout.
const UUID vcCadLayerManager::kToolpathPreviewLayerId = {
    0x85667243, 0x1302, 0x4A85, {0xB3, 0xAC, 0xC7, 0xBF, 0x39, 0xB3, 0x32, 0xEC}};

vcCadLayerManager::vcCadLayerManager() = default;

// The monitors' back-pointers are cleared before the layers go, so a monitor that outlives the
// manager does not keep a pointer to it. The monitors themselves are not deleted.
vcCadLayerManager::~vcCadLayerManager()
{
    while (!m_monitors.IsEmpty())
        m_monitors.RemoveHead()->m_manager = nullptr;
    DeleteAllLayers();
}

// GetNext moves the position on before fn runs, so a monitor can take itself off the list during
// its own call. It must not remove the monitor that follows it, because the loop already stands
// there.
template <class Fn> void vcCadLayerManager::TellMonitors(Fn fn)
{
    for (POSITION pos = m_monitors.GetHeadPosition(); pos;)
        fn(vdPtrList<vcCadLayerMonitor>::GetNext(pos));
}

// Reading builds the layers and sheets in locals first. If the archive throws halfway, the
// unique_ptrs delete what was read and the manager stays as it was.
void vcCadLayerManager::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << int32_t(m_layers.GetCount());
        for (POSITION pos = m_layers.GetHeadPosition(); pos;)
            ar.WriteObject(GetNext(pos));
        m_sheets.Serialize(ar);
        return;
    }
    uint32_t version = 0;
    ar >> version;
    // The version is read as unsigned, so a negative number in the file becomes a very large one
    // and is refused here too.
    if (version > uint32_t(kVersion))
        throw fwTextException("vcCadLayerManager::Serialize - wrong version");
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw fwArchiveException(fwArchiveException::badIndex, "vcCadLayerManager::Serialize - negative layer count");
    // Every reference takes at least two bytes.
    ar.CheckAvailable(uint64_t(count) * 2);
    std::vector<std::unique_ptr<vcCadLayer>> layers;
    for (int32_t i = 0; i < count; ++i) {
        // A null reference is skipped, so fewer layers than the stored count may join the manager.
        std::unique_ptr<vcCadLayer> layer(vcReadOwnedObject<vcCadLayer>(ar, "vcCadLayerManager::Serialize"));
        if (layer)
            layers.push_back(std::move(layer));
    }
    // Nothing joins the manager before the whole record has been read.
    vcCadSheetManager sheets(true);
    // Records up to version 1 have no sheet block. For them the manager's present sheets are left
    // untouched by the swap below.
    if (version > 1)
        sheets.Serialize(ar);
    // AddLayer activates every visible ordinary layer as it joins, so after reading the last such
    // layer of the record is the active one.
    for (auto& layer : layers) {
        vcCadLayer* l = layer.release();
        if (!AddLayer(l, -1))
            delete l;
    }
    if (version > 1)
        m_sheets.Swap(sheets);
}

// Ownership passes to the manager only when this returns true. On false the layer still belongs to
// the caller, which is why the callers in this file delete it. Running out of memory while linking
// is turned into false before the layer or the monitors have been touched.
bool vcCadLayerManager::AddLayer(vcCadLayer* layer, int position)
{
    if (!layer || m_layers.Find(layer))
        return false;
    try {
        if (position < 0) {
            if (layer->IsBitmapLayer() || layer->IsSystemLayer())
                m_layers.AddHead(layer);
            else
                m_layers.AddTail(layer);
        } else {
            // Positions past the end are clamped. With three layers, position 5 gives k = 3 and
            // the layer goes after index 2, at the end, while position 1 puts it after index 0.
            // Zero needs its own branch because there is no index -1 to insert after.
            const int k = std::min(position, GetLayerCount());
            if (k == 0)
                m_layers.AddHead(layer);
            else
                m_layers.InsertAfter(m_layers.FindIndex(k - 1), layer);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The back-pointer is set before the monitors are told, so they already see a layer that
    // belongs to this manager.
    layer->SetManager(this);
    NotifyLayerAdded(layer);
    NotifyLayersChanged();
    if (layer->IsOrdinaryVisible()) {
        m_activeLayer = layer;
        NotifyActiveLayerChanged(layer);
    }
    return true;
}

// The caller owns the returned layer. Its back-pointer is cleared last, so monitors told of the
// removal can still reach the manager through it.
vcCadLayer* vcCadLayerManager::RemoveLayer(vcCadLayer* layer)
{
    const POSITION pos = layer ? m_layers.Find(layer) : nullptr;
    if (!pos)
        return nullptr;
    // Unlinking comes before the new choice of active layer; otherwise SetActiveLayer could pick
    // the very layer that is leaving.
    m_layers.RemoveAt(pos);
    if (m_activeLayer == layer)
        SetActiveLayer(nullptr);
    NotifyLayerRemoved(layer);
    NotifyLayersChanged();
    layer->SetManager(nullptr);
    return layer;
}

void vcCadLayerManager::DeleteAllLayers()
{
    while (vcCadLayer* layer = m_layers.RemoveHead())
        delete layer;
    m_activeLayer = nullptr;
}

vcCadLayer* vcCadLayerManager::FirstOrdinaryVisible() const
{
    for (POSITION pos = m_layers.GetHeadPosition(); pos;) {
        vcCadLayer* layer = GetNext(pos);
        if (layer->IsOrdinaryVisible())
            return layer;
    }
    return nullptr;
}

// This can show a hidden layer or create a new one, with the notifications that go with it; use
// PeekActiveLayer where that is unwanted. The result is still null when no layer could be
// allocated, so callers must check it.
vcCadLayer* vcCadLayerManager::GetActiveLayer()
{
    if (!m_activeLayer)
        EnsureActiveLayer();
    return m_activeLayer;
}

// A given layer is stored as it is, so it must be one of this manager's layers. For null, the
// layers bitmap, hidden, visible give the third one, while a list holding just a bitmap layer
// gives that bitmap layer. Monitors are told even when the choice has not changed.
bool vcCadLayerManager::SetActiveLayer(vcCadLayer* layer)
{
    if (layer) {
        m_activeLayer = layer;
    } else {
        m_activeLayer = m_layers.GetHead();
        if (m_activeLayer && !m_activeLayer->IsOrdinaryVisible())
            if (vcCadLayer* ordinary = FirstOrdinaryVisible())
                m_activeLayer = ordinary;
    }
    NotifyActiveLayerChanged(m_activeLayer);
    return true;
}

void vcCadLayerManager::EnsureActiveLayer()
{
    if (vcCadLayer* layer = FirstOrdinaryVisible()) {
        SetActiveLayer(layer);
        return;
    }
    for (POSITION pos = m_layers.GetHeadPosition(); pos;) {
        vcCadLayer* layer = GetNext(pos);
        if (!layer->IsBitmapLayer() && !layer->IsSystemLayer()) {
            // Hidden (a visible ordinary layer would have been found above): shown and made active.
            layer->SetVisible(true);
            SetActiveLayer(layer);
            return;
        }
    }
    // A new layer is visible and ordinary by default, so AddLayer makes it active without a call
    // to SetActiveLayer. If it cannot be made, there is still no active layer.
    auto* layer = new (std::nothrow) vcCadLayer(kfxLoadString(kFirstLayerNameString));
    if (layer && !AddLayer(layer, -1))
        delete layer;
}

vcCadLayer* vcCadLayerManager::GetLayerWithId(const UUID& id) const
{
    for (POSITION pos = m_layers.GetHeadPosition(); pos;) {
        vcCadLayer* layer = GetNext(pos);
        if (layer->GetId() == id)
            return layer;
    }
    return nullptr;
}

vcCadLayer* vcCadLayerManager::FindLayerWithName(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (POSITION pos = m_layers.GetHeadPosition(); pos;) {
        vcCadLayer* layer = GetNext(pos);
        if (layer->GetName() == name)
            return layer;
    }
    return nullptr;
}

// A newly made layer also becomes the active one through AddLayer, whereas finding an existing
// layer leaves the active layer alone.
vcCadLayer* vcCadLayerManager::GetLayerWithName(const QString& name)
{
    if (vcCadLayer* layer = FindLayerWithName(name))
        return layer;
    // An empty name is never found above, so without this test each such call would add another
    // nameless layer.
    if (name.isEmpty())
        return nullptr;
    auto* layer = new (std::nothrow) vcCadLayer(name);
    if (layer && !AddLayer(layer, -1)) {
        delete layer;
        return nullptr;
    }
    return layer;
}

// System layers are counted here but skipped by GetLayerAt, so the two numberings cannot be
// exchanged. With the layers system, bitmap, ordinary, the bitmap layer has index 1 here but is
// GetLayerAt(0).
int vcCadLayerManager::GetLayerIndex(const UUID& id) const
{
    int index = 0;
    for (POSITION pos = m_layers.GetHeadPosition(); pos; ++index)
        if (GetNext(pos)->GetId() == id)
            return index;
    return -1;
}

vcCadLayer* vcCadLayerManager::GetLayerAt(int n) const
{
    if (n < 0)
        return nullptr;
    for (POSITION pos = m_layers.GetHeadPosition(); pos;) {
        vcCadLayer* layer = GetNext(pos);
        if (layer->IsSystemLayer())
            continue;
        if (n-- == 0)
            return layer;
    }
    return nullptr;
}

vcCadLayer* vcCadLayerManager::GetBitmapLayer()
{
    for (POSITION pos = m_layers.GetHeadPosition(); pos;) {
        vcCadLayer* layer = GetNext(pos);
        if (layer->IsBitmapLayer())
            return layer;
    }
    auto* layer = new (std::nothrow) vcCadLayer(kfxLoadString(kBitmapLayerNameString));
    if (!layer)
        return nullptr;
    // The flag must be set before AddLayer, which reads it to put the layer at the head and to
    // keep it from becoming active.
    layer->SetBitmapLayer(true);
    if (!AddLayer(layer, -1)) {
        delete layer;
        return nullptr;
    }
    return layer;
}

vcCadLayer* vcCadLayerManager::GetToolpathPreviewLayer(bool create)
{
    if (vcCadLayer* layer = GetLayerWithId(kToolpathPreviewLayerId))
        return layer;
    if (!create)
        return nullptr;
    auto* layer = new (std::nothrow) vcCadLayer(kfxLoadString(kPreviewLayerNameString));
    if (!layer)
        return nullptr;
    // Id and system flag are both set before AddLayer: the flag decides the place and prevents
    // activation, and monitors told of the layer already see its fixed id.
    layer->SetId(kToolpathPreviewLayerId);
    layer->SetSystemLayer(true);
    if (!AddLayer(layer, -1)) {
        delete layer;
        return nullptr;
    }
    return layer;
}

vcCadObject* vcCadLayerManager::FindObjectWithId(const UUID& id) const
{
    for (POSITION pos = m_layers.GetHeadPosition(); pos;) {
        vcCadLayer* layer = GetNext(pos);
        if (const POSITION at = layer->Find(id))
            return vcCadObjectList::GetAt(at);
    }
    return nullptr;
}

vcCadObject* vcCadLayerManager::FindNestedObject(const UUID& id) const
{
    for (POSITION pos = m_layers.GetHeadPosition(); pos;)
        if (vcCadObject* obj = GetNext(pos)->FindNestedObject(id))
            return obj;
    return nullptr;
}

vcCadObject* vcCadLayerManager::FindObjectWithNumericId(int id) const
{
    if (id == -1)
        return nullptr;
    for (POSITION pos = m_layers.GetHeadPosition(); pos;) {
        const vcCadObjectList& objects = GetNext(pos)->GetObjects();
        for (POSITION at = objects.GetHeadPosition(); at;) {
            vcCadObject* obj = vcCadObjectList::GetNext(at);
            if (obj->GetNumericId() == id)
                return obj;
        }
    }
    return nullptr;
}

// Only the layer named by the object's own layer id is searched, so that id must be up to date.
// The object is unlinked, not deleted, and the caller becomes responsible for it.
bool vcCadLayerManager::RemoveObject(vcCadObject* obj)
{
    vcCadLayer* layer = obj ? GetLayerWithId(obj->GetLayerId()) : nullptr;
    return layer && layer->RemoveObject(obj);
}

vcCadObject* vcCadLayerManager::RemoveObjectWithId(const UUID& id)
{
    for (POSITION pos = m_layers.GetHeadPosition(); pos;) {
        vcCadLayer* layer = GetNext(pos);
        if (const POSITION at = layer->Find(id))
            return layer->RemoveAt(at);
    }
    return nullptr;
}

int vcCadLayerManager::GetObjectCount() const
{
    int count = 0;
    for (POSITION pos = m_layers.GetHeadPosition(); pos;)
        count += GetNext(pos)->GetCount();
    return count;
}

// The box is extended, not reset, so the caller supplies its starting state. With visibleOnly,
// hidden layers are dropped here and hidden objects by the layer itself.
void vcCadLayerManager::GetBoundingBox(geBox2& box, bool visibleOnly) const
{
    for (POSITION pos = m_layers.GetHeadPosition(); pos;) {
        vcCadLayer* layer = GetNext(pos);
        if (!visibleOnly || layer->IsVisible())
            layer->ExtendBoundingBox(box, visibleOnly);
    }
}

bool vcCadLayerManager::HitTest(vCursorHitQuery* query)
{
    vcCadLayer* bitmapLayer = nullptr;
    for (POSITION pos = m_layers.GetTailPosition(); pos;) {
        vcCadLayer* layer = GetPrev(pos);
        if (!layer->IsVisible() || layer->IsLocked())
            continue;
        if (layer->IsBitmapLayer()) {
            // Images are hit only when no vector is: the bitmap layer nearest the head is tried last.
            bitmapLayer = layer;
            continue;
        }
        if (layer->HitTest(query))
            return true;
    }
    return bitmapLayer && bitmapLayer->HitTest(query);
}

bool vcCadLayerManager::AddObjects(vcCadObjectList* list, bool toOwnLayers, bool keepSheets)
{
    if (!list || list->IsEmpty())
        return false;
    // The active layer is fetched before anything leaves the list, so a failure here leaves the
    // list complete. The pointer stays right during the loop because a bitmap layer created below
    // does not become active.
    vcCadLayer* active = GetActiveLayer();
    if (!active)
        return false;
    while (vcCadObject* obj = list->RemoveHead()) {
        vcCadLayer* target = toOwnLayers ? GetLayerWithId(obj->GetLayerId()) : nullptr;
        // An object whose own layer was found keeps it, even if it is a bitmap. If the bitmap
        // layer cannot be made, the active layer takes the image.
        if (!target && obj->IsBitmap() && !obj->IsModelPreview())
            target = GetBitmapLayer();
        if (!target)
            target = active;
        if (!target->AddObject(obj, !keepSheets)) {
            // The refused object returns to the head, so the list holds exactly what was not
            // moved, in order. If the third of five objects fails, two are on their layers and
            // three remain in the list.
            list->AddHead(obj);
            return false;
        }
    }
    return true;
}

// Objects really leave their layers, and the caller owns the list and what it holds. Unknown ids
// are skipped, and an id given twice yields its object once, since the second search no longer
// finds it.
vcCadObjectList* vcCadLayerManager::CreateObjectListWithIds(const std::vector<UUID>& ids)
{
    if (ids.empty())
        return nullptr;
    auto list = std::make_unique<vcCadObjectList>(true);
    for (const UUID& id : ids) {
        if (vcCadObject* obj = RemoveObjectWithId(id)) {
            // If the list cannot grow, the object returns to the end of its part of the layer, not
            // to its former place. The remaining ids are left alone and the objects gathered so
            // far are still returned.
            if (!list->AddTail(obj)) {
                // Back where it came from rather than lost.
                if (vcCadLayer* layer = GetLayerWithId(obj->GetLayerId()))
                    layer->InsertObject(obj, true);
                else
                    delete obj;
                break;
            }
        }
    }
    if (list->IsEmpty())
        return nullptr;
    return list.release();
}

// The objects stay owned by their layers, so the list must not be used after one of them has been
// deleted.
vcCadObjectList* vcCadLayerManager::GetObjectListWithIds(const std::vector<UUID>& ids) const
{
    if (ids.empty())
        return nullptr;
    auto list = std::make_unique<vcCadObjectList>(false);
    for (const UUID& id : ids)
        if (vcCadObject* obj = FindObjectWithId(id))
            if (!list->AddTail(obj))
                break;
    if (list->IsEmpty())
        return nullptr;
    return list.release();
}

bool vcCadLayerManager::SetupSheets(int count, const geBox2& box, bool deleteOld)
{
    // Passing no list deletes the objects of the other sheets. With a single sheet this step is
    // skipped and no object is touched.
    if (deleteOld && m_sheets.GetSheetCount() > 1)
        DeleteSheetObjects(nullptr);
    if (box.IsInvalid())
        m_sheets.Layout(gePoint2(), 0.0, 0.0, 0.0);
    else
        m_sheets.Layout(box.BLC(), box.XLength(), box.YLength(), 0.0);
    const bool ok = m_sheets.SetSheetCount(count);
    // Sent even when the sheet count was refused, because the layout has been set by then.
    NotifyLayersChanged();
    return ok;
}

bool vcCadLayerManager::DeleteSheetObjects(vcCadObjectList* list)
{
    for (POSITION pos = m_layers.GetHeadPosition(); pos;) {
        vcCadLayer* layer = GetNext(pos);
        const vcCadObjectList& objects = layer->GetObjects();
        for (POSITION at = objects.GetHeadPosition(); at;) {
            // The loop moves on before the object is unlinked, since a removed position can no
            // longer be used to reach the next one.
            const POSITION here = at;
            vcCadObject* obj = vcCadObjectList::GetNext(at);
            if (obj->GetSheetIndex() == 0)
                continue;
            layer->RemoveAt(here);
            if (!list || !list->AddTail(obj))
                delete obj;
        }
    }
    m_sheets.SetSheetCount(1);
    // Set directly, so that one LayersChanged covers the removed objects, the sheet count and the
    // active sheet together.
    m_activeSheet = 0;
    NotifyLayersChanged();
    return true;
}

// With three sheets, indexes 0 to 2 are accepted. Choosing the current index again succeeds
// without telling the monitors.
bool vcCadLayerManager::SetActiveSheet(int index)
{
    if (index == m_activeSheet)
        return true;
    if (index < 0 || index >= m_sheets.GetSheetCount())
        return false;
    m_activeSheet = index;
    NotifyLayersChanged();
    return true;
}

bool vcCadLayerManager::HasObjectsOnSheets() const
{
    for (POSITION pos = m_layers.GetHeadPosition(); pos;) {
        const vcCadObjectList& objects = GetNext(pos)->GetObjects();
        for (POSITION at = objects.GetHeadPosition(); at;)
            if (vcCadObjectList::GetNext(at)->GetSheetIndex() != 0)
                return true;
    }
    return false;
}

// Unlike SetupSheets, this tells no monitor about the new layout.
void vcCadLayerManager::SetSheetArea(const gePoint2& origin, double width, double height)
{
    m_sheets.Layout(origin, width, height, 0.0);
}

void vcCadLayerManager::GetSheetsBoundingBox(geBox2& box) const
{
    m_sheets.GetBoundingBox(box);
}

int vcCadLayerManager::SheetAt(const gePoint2& p, bool includeDefault) const
{
    return m_sheets.SheetAt(p, includeDefault);
}

namespace {
// For the format "Folha %d", index 2 gives "Folha 2". Just the first %d is replaced, and a format
// without one comes back unchanged. The default label, when not empty, replaces the numbered text
// for sheet 0.
QString SheetLabel(int index, const QString& format, const QString& defaultLabel)
{
    if (index == 0 && !defaultLabel.isEmpty())
        return defaultLabel;
    // Only the number goes into the format: the text is never read as a format of its own.
    QString text = format;
    const int at = text.indexOf(QLatin1String("%d"));
    if (at >= 0)
        text.replace(at, 2, QString::number(index));
    return text;
}
} // namespace

void vcCadLayerManager::DrawSheets(vcCadView* view, const QString& format, const QString& defaultLabel)
{
    const gePoint2& origin = m_sheets.GetOrigin();
    const double w = m_sheets.GetWidth();
    const double h = m_sheets.GetHeight();
    // Written as !(w > 0.0) so that a NaN size is refused along with zero and negative ones.
    // Returning here is before any pen change, so nothing needs restoring.
    if (!view || origin.IsInvalid() || !(w > 0.0) || !(h > 0.0))
        return;
    const COLORREF savedColour = view->GetPenColour();
    const bool savedDotted = view->IsPenDotted();
    const COLORREF outline = RGB(200, 200, 200);
    const COLORREF label = RGB(150, 150, 150);
    const COLORREF others = RGB(100, 100, 100);
    const auto drawLabel = [&](const gePoint2& at, int index) {
        if (at.IsInvalid())
            return;
        const QPoint p = view->WorldToScreen(at);
        view->DrawTipText(SheetLabel(index, format, defaultLabel), p.x(), p.y(), nullptr, nullptr, true, 3, label);
    };
    for (int i = 0; i < m_sheets.GetSheetCount(); ++i) {
        const vcCadSheet* sheet = m_sheets.GetSheet(i);
        const geMatrix3& m = sheet->GetPlacement();
        // The placement matrix carries the base rectangle to this sheet. For origin (0, 0), width
        // 100 and height 50, the points before placement are (0, 0), (100, 0), (100, 50), (0, 50)
        // and (0, 0) again, which closes the outline.
        const gePoint2 corners[5] = {m * origin, m * (origin + geVector2(w, 0.0)), m * (origin + geVector2(w, h)),
                                     m * (origin + geVector2(0.0, h)), m * origin};
        view->SetPen(outline, false, false);
        view->DrawPolyline(corners, 5, false);
        // The active sheet is marked with its two diagonals. Its objects are skipped because the
        // layers' own Draw shows them, and its label follows after the loop.
        if (i == m_activeSheet) {
            const gePoint2 first[2] = {corners[0], corners[2]};
            const gePoint2 second[2] = {corners[1], corners[3]};
            view->DrawPolyline(first, 2, false);
            view->DrawPolyline(second, 2, false);
            continue;
        }
        drawLabel(sheet->GetLabelPosition(), i);
        for (POSITION pos = m_layers.GetHeadPosition(); pos;) {
            vcCadLayer* layer = GetNext(pos);
            if (!layer->IsVisible())
                continue;
            const vcCadObjectList& objects = layer->GetObjects();
            for (POSITION at = objects.GetHeadPosition(); at;) {
                vcCadObject* obj = vcCadObjectList::GetNext(at);
                if (obj->GetSheetIndex() == i && obj->IsVisible())
                    obj->DrawDragImage(view, m, others);
            }
        }
    }
    const vcCadSheet* active = m_sheets.GetSheet(m_activeSheet);
    const double gap = active ? active->GetGap() : 0.0;
    // The label is centred along the width and half a gap down from the origin. For origin (0, 0),
    // width 100 and gap 10 that is (50, -5).
    drawLabel(origin + geVector2(w / 2.0, -gap / 2.0), m_activeSheet);
    view->SetPen(savedColour, savedDotted, false);
}

void vcCadLayerManager::AddMonitor(vcCadLayerMonitor* monitor)
{
    if (monitor)
        m_monitors.AddTail(monitor);
}

void vcCadLayerManager::RemoveMonitor(vcCadLayerMonitor* monitor)
{
    if (const POSITION pos = monitor ? m_monitors.Find(monitor) : nullptr)
        m_monitors.RemoveAt(pos);
}

void vcCadLayerManager::NotifyLayerAdded(vcCadLayer* layer)
{
    TellMonitors([layer](vcCadLayerMonitor* m) { m->LayerAdded(layer); });
}

void vcCadLayerManager::NotifyLayerRemoved(vcCadLayer* layer)
{
    TellMonitors([layer](vcCadLayerMonitor* m) { m->LayerRemoved(layer); });
}

// The manager's own methods reach this through layer setters such as SetVisible, which notify by
// way of the layer's back-pointer.
void vcCadLayerManager::NotifyLayerChanged(vcCadLayer* layer)
{
    TellMonitors([layer](vcCadLayerMonitor* m) { m->LayerChanged(layer); });
}

// The layer can be null when the automatic choice finds no layer at all, so monitors must accept
// that.
void vcCadLayerManager::NotifyActiveLayerChanged(vcCadLayer* layer)
{
    TellMonitors([layer](vcCadLayerMonitor* m) { m->ActiveLayerChanged(layer); });
}

// Serves as the general refresh: it follows adding or removing a layer and also changes of the
// sheet setup or the active sheet.
void vcCadLayerManager::NotifyLayersChanged()
{
    TellMonitors([](vcCadLayerMonitor* m) { m->LayersChanged(); });
}
