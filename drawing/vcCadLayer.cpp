/*
 * Keeps one layer's drawing objects in a single ordered list, drawn from head to tail and picked
 * from tail to head. Objects enter through the add, insert and read paths, which stamp the layer's
 * id on them and keep model previews as one run at the head. Removing only unlinks an object, so a
 * move is a removal followed by an insertion. Drawing, picking and bounds consider only objects on
 * the manager's active sheet, or on sheet 0 without a manager.
 */
#include "drawing/vcCadLayer.h"

#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcReadOwned.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utUuid.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

FW_IMPLEMENT_SERIAL(vcCadLayer, fwObject, 1)

vcCadLayer::vcCadLayer()
{
    utUuidCreate(&m_id);
}

vcCadLayer::vcCadLayer(const QString& name) : vcCadLayer()
{
    m_name = name;
}

vcCadLayer::~vcCadLayer() = default;

void vcCadLayer::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << m_id << m_name << m_colour << m_reserved << uint8_t(m_locked) << uint8_t(m_snappable);
        ar << int32_t(m_objects.GetCount());
        for (POSITION pos = m_objects.GetHeadPosition(); pos;)
            ar.WriteObject(vcCadObjectList::GetNext(pos));
        ar << uint8_t(m_visible) << uint8_t(m_bitmapLayer) << uint8_t(m_systemLayer);
        return;
    }
    // Read as unsigned, so a negative version also fails the check below.
    uint32_t version = 0;
    ar >> version;
    if (version > uint32_t(kVersion))
        throw fwTextException("vcCadLayer::Serialize - wrong version");
    UUID id{};
    QString name;
    COLORREF colour = 0;
    int32_t reserved = 0;
    ar >> id >> name >> colour >> reserved;
    const bool locked = ar.ReadBool();
    const bool snappable = ar.ReadBool();
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw fwArchiveException(fwArchiveException::badIndex, "vcCadLayer::Serialize - negative object count");
    // Every reference takes at least two bytes.
    ar.CheckAvailable(uint64_t(count) * 2);
    // The objects join the layer only once the whole record has been read.
    std::vector<std::unique_ptr<vcCadObject>> objects;
    // The unique pointers free what was read so far if a later read throws.
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<vcCadObject> obj(vcReadOwnedObject<vcCadObject>(ar, "vcCadLayer::Serialize"));
        if (obj)
            objects.push_back(std::move(obj));
    }
    // Later versions append their flags after the objects. A version 2 record holds only the
    // first, so the other two keep these defaults.
    bool visible = true, bitmapLayer = false, systemLayer = false;
    if (version > 1)
        visible = ar.ReadBool();
    if (version > 2)
        bitmapLayer = ar.ReadBool();
    if (version > 3)
        systemLayer = ar.ReadBool();

    // The fields too are set only after the last read, so a bad archive leaves the layer as it
    // was.
    m_id = id;
    m_name = name;
    m_colour = colour;
    m_reserved = reserved;
    m_locked = locked;
    m_snappable = snappable;
    m_visible = visible;
    m_bitmapLayer = bitmapLayer;
    m_systemLayer = systemLayer;
    // Once released, an object has no owner until the list accepts it, hence the delete before
    // each throw.
    for (auto& obj : objects) {
        vcCadObject* o = obj.release();
        if (o->IsModelPreview()) {
            if (!InsertObject(o, true)) {
                delete o;
                throw std::bad_alloc();
            }
        } else {
            // The sheet index stays as read; AddObject with stamping would overwrite it with the
            // active sheet.
            o->SetLayerId(m_id);
            if (!m_objects.AddTail(o)) {
                delete o;
                throw std::bad_alloc();
            }
        }
    }
}

int vcCadLayer::ActiveSheet() const
{
    return m_manager ? m_manager->GetActiveSheet() : 0;
}

// On false the object is not in the list and remains the caller's, though its sheet index may
// already have changed.
bool vcCadLayer::AddObject(vcCadObject* obj, bool stampSheet)
{
    if (!obj)
        return false;
    if (stampSheet && m_manager)
        obj->SetSheetIndex(m_manager->GetActiveSheet());
    if (obj->IsModelPreview())
        return InsertObject(obj, true);
    obj->SetLayerId(m_id);
    return m_objects.AddTail(obj);
}

// Finds the run of previews first, then places the object around it. With previews P, Q and
// objects A, B, an ordinary X gives P Q X A B at the front or P Q A B X at the end; a preview X
// gives X P Q A B or P Q X A B.
bool vcCadLayer::InsertObject(vcCadObject* obj, bool atEnd)
{
    if (!obj)
        return false;
    POSITION firstPreview = nullptr, lastPreview = nullptr;
    for (POSITION pos = m_objects.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        if (vcCadObjectList::GetNext(pos)->IsModelPreview()) {
            if (!firstPreview)
                firstPreview = at;
            lastPreview = at;
        }
    }
    bool ok;
    if (!obj->IsModelPreview()) {
        if (atEnd)
            ok = m_objects.AddTail(obj);
        else if (lastPreview)
            ok = m_objects.InsertAfter(lastPreview, obj);
        else
            ok = m_objects.AddHead(obj);
    } else if (lastPreview) {
        ok = atEnd ? m_objects.InsertAfter(lastPreview, obj) : m_objects.InsertBefore(firstPreview, obj);
    } else {
        // The first preview goes to the head whatever atEnd says, which starts the run there.
        ok = m_objects.AddHead(obj);
    }
    if (ok)
        obj->SetLayerId(m_id);
    return ok;
}

vcCadObject* vcCadLayer::RemoveObject(vcCadObject* obj)
{
    const POSITION pos = obj ? m_objects.Find(obj) : nullptr;
    if (!pos)
        return nullptr;
    m_objects.RemoveAt(pos);
    return obj;
}

POSITION vcCadLayer::Find(const UUID& id) const
{
    for (POSITION pos = m_objects.GetHeadPosition(); pos;) {
        // GetNext moves pos on, so the position to return is saved beforehand.
        const POSITION at = pos;
        if (vcCadObjectList::GetNext(pos)->GetId() == id)
            return at;
    }
    return nullptr;
}

vcCadObject* vcCadLayer::RemoveAt(POSITION pos)
{
    if (!pos)
        return nullptr;
    vcCadObject* obj = vcCadObjectList::GetAt(pos);
    m_objects.RemoveAt(pos);
    return obj;
}

// Searches each object's contents before its next sibling. The result may lie inside another
// object, and then RemoveObject does not find it in this list.
vcCadObject* vcCadLayer::FindNestedObject(const UUID& id) const
{
    for (POSITION pos = m_objects.GetHeadPosition(); pos;) {
        vcCadObject* obj = vcCadObjectList::GetNext(pos);
        if (obj->GetId() == id)
            return obj;
        if (vcCadObject* inner = obj->FindObject(id))
            return inner;
    }
    return nullptr;
}

void vcCadLayer::Take(vcCadObject* obj, bool stampSheet)
{
    if (!AddObject(obj, stampSheet))
        throw std::bad_alloc();
}

bool vcCadLayer::MoveAllObjectsTo(vcCadLayer* target)
{
    if (!target)
        return false;
    // The list is emptied before anything is added, so the target may be this same layer without
    // the loop feeding itself. Reserving first means a failed allocation leaves the list
    // untouched.
    std::vector<vcCadObject*> moving;
    moving.reserve(size_t(m_objects.GetCount()));
    while (vcCadObject* obj = m_objects.RemoveHead())
        moving.push_back(obj);
    for (vcCadObject* obj : moving)
        target->Take(obj, true);
    return true;
}

bool vcCadLayer::MoveObjectTo(const UUID& id, vcCadLayer* target)
{
    if (!target)
        return false;
    // An unknown id gives a null position, which RemoveAt turns into a null object.
    vcCadObject* obj = RemoveAt(Find(id));
    if (!obj)
        return false;
    target->Take(obj, true);
    return true;
}

// The back is the head of the list, drawn first, but an ordinary object still lands behind the
// previews. Unlike a move, this keeps the sheet index.
bool vcCadLayer::ReinsertObject(vcCadObject* obj, bool toBack)
{
    if (!RemoveObject(obj))
        return false;
    if (!InsertObject(obj, !toBack))
        throw std::bad_alloc();
    return true;
}

void vcCadLayer::DeleteAllObjects()
{
    m_objects.RemoveAll();
}

// Going from the tail lets the object drawn last win where several overlap. The layer's own
// visible and locked flags are not consulted here.
bool vcCadLayer::HitTest(vCursorHitQuery* query)
{
    const int sheet = ActiveSheet();
    for (POSITION pos = m_objects.GetTailPosition(); pos;) {
        vcCadObject* obj = vcCadObjectList::GetPrev(pos);
        if (obj->IsVisible() && obj->GetSheetIndex() == sheet && obj->HitTest(query))
            return true;
    }
    return false;
}

void vcCadLayer::ExtendBoundingBox(geBox2& box, bool visibleOnly)
{
    const int sheet = ActiveSheet();
    for (POSITION pos = m_objects.GetHeadPosition(); pos;) {
        vcCadObject* obj = vcCadObjectList::GetNext(pos);
        if (obj->GetSheetIndex() != sheet || (visibleOnly && !obj->IsVisible()))
            continue;
        box.Merge(obj->GetBoundingBox());
    }
}

void vcCadLayer::Draw(vcCadView* view, bool selectedPass)
{
    if (!m_visible)
        return;
    const int sheet = ActiveSheet();
    for (POSITION pos = m_objects.GetHeadPosition(); pos;) {
        vcCadObject* obj = vcCadObjectList::GetNext(pos);
        if (obj->GetSheetIndex() != sheet)
            continue;
        // The display-always flag overrides a hidden object, but not a hidden layer or another
        // sheet.
        if (!obj->GetDisplayFlag(vcCadObject::kDisplayAlways) && !obj->IsVisible())
            continue;
        // Bitmaps belong to the unselected pass even when selected, so running both passes draws
        // each eligible object once.
        const bool draw = obj->IsBitmap() ? !selectedPass : obj->IsSelected() == selectedPass;
        if (draw)
            obj->Draw(view, this, nullptr);
    }
}

void vcCadLayer::NotifyChanged()
{
    if (m_manager)
        m_manager->NotifyLayerChanged(this);
}

// An empty name is ignored and the old one stays; the manager is not notified.
void vcCadLayer::SetName(const QString& name)
{
    if (!name.isEmpty())
        m_name = name;
}

vcCadLayer* vcCadLayer::SetColour(COLORREF colour)
{
    m_colour = colour;
    // Notifying after the assignment lets the manager see the new value.
    NotifyChanged();
    return this;
}

vcCadLayer* vcCadLayer::SetColour(double r, double g, double b)
{
    // Out of range (and not-a-number) components are clamped.
    const auto component = [](double v) { return int((v > 0.0 ? std::min(v, 1.0) : 0.0) * 255.0); };
    // The conversion truncates: 0.5 becomes 127 and 1.0 becomes 255.
    return SetColour(RGB(component(r), component(g), component(b)));
}

vcCadLayer* vcCadLayer::SetVisible(bool visible)
{
    m_visible = visible;
    NotifyChanged();
    return this;
}

vcCadLayer* vcCadLayer::SetLocked(bool locked)
{
    m_locked = locked;
    NotifyChanged();
    return this;
}
