/*
 * Supplies the state, archive block and default behaviour that drawing objects share. Most virtual
 * operations here do nothing or answer null or false, so a subclass overrides what its kind
 * supports. The bounding box is a lazy cache: InvalidateBounds empties it and GetBoundingBox has
 * CalculateBoundingBox fill it on the next request, so code that changes the shape must invalidate
 * it. The selected bit belongs to the selection and is kept out of storage and attribute copying.
 * The parameter list is made on the first write, so its pointer may be null.
 */
#include "drawing/vcCadObject.h"

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadView.h"
#include "drawing/vcReadOwned.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwMadeForLoading.h"
#include "platform/fw/fwPacked.h"
#include "util/utParameterList.h"
#include "util/utUuid.h"

FW_IMPLEMENT_SERIAL(vcCadObject, fwObject, 1)

vcCadObject::vcCadObject()
{
    // An object an archive makes reads its identifier straight away (every version stores it): a random one
    // would only be thrown away, and a large drawing makes one per contour.
    if (!fwTakeMadeForLoading(vcCadObject::ThisClass()))
        utUuidCreate(&m_id);
}

vcCadObject::~vcCadObject()
{
    // The list is owned here; copying objects is deleted, so no second object can delete it again.
    delete m_parameters;
}

void vcCadObject::Serialize(fwArchive& ar)
{
    // The fixed fields up to the modification count come in every version; the numeric identifier from 2 on.
    constexpr size_t kFixedBytes = 4 + 16 + 16 + 4 + 4 + 4 + 4 + 4;
    if (ar.IsStoring()) {
        // The fixed fields take 56 bytes, and the numeric identifier brings the packed block to
        // 60.
        fwPackedWriter<kFixedBytes + 4> out;
        out.Put(kVersion);
        uint8_t id[16];
        fwGuidToBytes(m_id, id);
        out.PutBytes(id, sizeof id);
        fwGuidToBytes(m_layerId, id);
        out.PutBytes(id, sizeof id);
        out.Put(m_colour);
        out.Put(m_reserved);
        out.Put(m_displayFlags);
        // The selection is never stored: the flags go out without the selected bit and the object stays as it is.
        out.Put(uint32_t(m_stateFlags & ~kStateSelected));
        out.Put(m_modificationCount);
        out.Put(m_numericId);
        // The packed block goes out first, then the list, then the sheet index; reading takes them
        // in the same order.
        ar.Write(out.Data(), out.Size());
        ar.WriteObject(m_parameters);
        ar << m_sheetIndex;
        return;
    }
    // Only the 56 bytes common to all versions are read in one go. Version 1 has no numeric
    // identifier, so asking for 60 would swallow the start of the data that follows.
    uint8_t fixed[kFixedBytes];
    ar.Read(fixed, sizeof fixed);
    fwPackedReader in(fixed);
    const uint32_t version = in.Take<uint32_t>();
    // Being unsigned, a stored -1 reads as 4294967295 and is refused too. The check comes before
    // any member is assigned, so a refused record leaves the object's fields unchanged.
    if (version > uint32_t(kVersion))
        throw fwTextException("vcCadObject::Serialize - wrong version");
    m_id = fwGuidFromBytes(in.Bytes(16));
    m_layerId = fwGuidFromBytes(in.Bytes(16));
    m_colour = in.Take<COLORREF>();
    m_reserved = in.Take<int32_t>();
    m_displayFlags = in.Take<uint32_t>();
    m_stateFlags = in.Take<uint32_t>();
    m_modificationCount = in.Take<int32_t>();
    // Whether an object is selected is the selection's business: nothing read from a file makes it so.
    m_stateFlags &= ~kStateSelected;
    // Fields that an older version lacks keep their present values, which on a new object are -1
    // here and 0 for the sheet index.
    if (version > 1)
        ar >> m_numericId;
    if (version > 2) {
        // The new list is read before the old one is deleted, so an exception while reading leaves
        // the object with a list that is still valid.
        utParameterList* list = vcReadOwnedObject<utParameterList>(ar, "vcCadObject::Serialize");
        delete m_parameters;
        m_parameters = list;
    }
    // These bits are added to those read, not put in their place. A subclass that wants one clear
    // must clear it after this call, as vcCadModelPreview does.
    if (version < 4)
        m_displayFlags |= kDisplayLayerColour | kDisplayAlways;
    if (version > 4)
        ar >> m_sheetIndex;
    InvalidateBounds();
}

void vcCadObject::CreateNewId()
{
    // Whatever stored the old id no longer matches this object; vcCadModelPreview's override
    // passes the new one on to its node for this reason.
    utUuidCreate(&m_id);
}

void vcCadObject::InvalidateBounds()
{
    m_boundingBox.SetInvalid();
}

vcCadObject* vcCadObject::Clone() const
{
    return nullptr;
}

const geBox2& vcCadObject::GetBoundingBox()
{
    // A kind whose CalculateBoundingBox leaves the box invalid, as the base does, is asked again
    // on each call. The result refers to the cache itself, so a caller that needs the old box
    // across a change must copy it.
    if (m_boundingBox.IsInvalid())
        CalculateBoundingBox();
    return m_boundingBox;
}

bool vcCadObject::CanTransform(int) const
{
    return true;
}

void vcCadObject::Transform(const geMatrix3&) {}

void vcCadObject::DrawDragImage(vcCadView*, const geMatrix3&, COLORREF) {}

void vcCadObject::Draw(vcCadView*, vcCadLayer*, vcCadObject*) {}

bool vcCadObject::HitTest(vCursorHitQuery*)
{
    return false;
}

bool vcCadObject::HitTestBox(const geBox2& box, bool, vcCadView*)
{
    const geBox2& own = GetBoundingBox();
    // An object with no valid box is never taken, and partial overlap is not enough. The precise
    // option and the view play no part in this base test.
    return !own.IsInvalid() && !box.IsInvalid() && box.IsInside(own);
}

vdContour* vcCadObject::GetContour()
{
    return nullptr;
}

bool vcCadObject::AddContourCopy(vdContourGroup* group, double, bool* flag)
{
    if (!group)
        return false;
    const vdContour* contour = GetContour();
    if (!contour)
        return false;
    vdContour* copy = contour->Clone();
    if (!copy)
        return false;
    // The copy carries the object's id, so a contour in the group can be traced back to its
    // source.
    copy->SetUUID(m_id);
    group->AddTail(copy);
    // The flag is only ever cleared here, so the caller sets it to true before the first object.
    // After three objects of which the second has state flag 0x20 clear, it is false whatever the
    // third has. Objects without a contour return earlier and do not affect it.
    if (flag && !GetStateFlag20())
        *flag = false;
    return true;
}

vcCadObject* vcCadObject::FindObject(const UUID&)
{
    return nullptr;
}

bool vcCadObject::HasPropertiesDialog() const
{
    return false;
}

void vcCadObject::ShowPropertiesDialog() {}

void vcCadObject::PrepareDragImage(vcCadView*) {}

void vcCadObject::ReleaseDragImage(vcCadView*) {}

bool vcCadObject::CanEditNodes() const
{
    return false;
}

bool vcCadObject::HasNodes() const
{
    return false;
}

vcHandleList* vcCadObject::CreateHandleList()
{
    return nullptr;
}

void vcCadObject::DrawHandles(vcCadView*, vcHandleList*, COLORREF) {}

bool vcCadObject::ApplyHandleEdits(vcHandleList*)
{
    return false;
}

void vcCadObject::EndHandleEditing() {}

void vcCadObject::Modified() {}

void vcCadObject::CopyAttributes(const vcCadObject* other)
{
    if (!other)
        return;
    m_layerId = other->m_layerId;
    m_colour = other->m_colour;
    m_reserved = other->m_reserved;
    m_displayFlags = other->m_displayFlags;
    // The selected bit comes from this object and the other bits from the source: a selected
    // object with 0x3A that copies from 0x0A ends with 0x0A | 0x10 = 0x1A.
    m_stateFlags = (other->m_stateFlags & ~kStateSelected) | (m_stateFlags & kStateSelected);
    m_modificationCount = other->m_modificationCount;
}

bool vcCadObject::IsBitmap() const
{
    return false;
}

void vcCadObject::SetSheetIndex(int sheet)
{
    m_sheetIndex = sheet;
}

bool vcCadObject::GetStateFlag20() const
{
    return GetFlag(kStateFlag20);
}

void vcCadObject::SetStateFlag20(bool on)
{
    SetFlag(kStateFlag20, on);
}

bool vcCadObject::GetStateFlag40() const
{
    return GetFlag(kStateFlag40);
}

void vcCadObject::SetStateFlag40(bool on)
{
    SetFlag(kStateFlag40, on);
}

const vdSnapPoint* vcCadObject::FindSnapPoint(const gePoint2&, double, int, int, int, int)
{
    return nullptr;
}

void vcCadObject::CalculateBoundingBox() {}

bool vcCadObject::IsModelPreview() const
{
    return false;
}

void vcCadObject::SetLayer(const vcCadLayer* layer)
{
    // Only the id is noted; the object is not put into the layer's list or taken out of another.
    if (layer)
        m_layerId = layer->GetId();
}

void vcCadObject::SetFlag(uint32_t mask, bool on)
{
    if (on)
        m_stateFlags |= mask;
    else
        m_stateFlags &= ~mask;
}

void vcCadObject::SetDisplayFlag(uint32_t mask, bool on)
{
    // Bits outside the mask are untouched: clearing 0x02 in 0x82 leaves 0x80, so the object keeps
    // its layer's colour but is no longer drawn while invisible.
    if (on)
        m_displayFlags |= mask;
    else
        m_displayFlags &= ~mask;
}

void vcCadObject::SelectPen(vcCadView* view, const vcCadLayer* layer) const
{
    if (!view)
        return;
    // Without a layer the object's own colour is used, even when the layer colour flag is set.
    const COLORREF normal = (GetDisplayFlag(kDisplayLayerColour) && layer) ? layer->GetColour() : m_colour;
    if (IsSelected()) {
        const COLORREF selection = view->GetSelectionColour();
        view->SetPen(selection == vcCadView::kSelectionOwnColour ? normal : selection, view->IsSelectionDotted(),
                     false);
        return;
    }
    view->SetPen(normal, false, false);
}

bool vcCadObject::ParameterExists(const QString& name, utParameterType type) const
{
    return m_parameters && m_parameters->ParameterExists(name, type);
}

double vcCadObject::GetDoubleParameter(const QString& name, double def, bool addIfMissing)
{
    // With no list, addIfMissing has no effect: asking a new object for a missing value with
    // default 7 gives 7, and ParameterExists still answers false afterwards. The other readers
    // work the same way.
    return m_parameters ? m_parameters->GetDouble(name, def, addIfMissing) : def;
}

int vcCadObject::GetIntParameter(const QString& name, int def, bool addIfMissing)
{
    return m_parameters ? m_parameters->GetInt(name, def, addIfMissing) : def;
}

bool vcCadObject::GetBoolParameter(const QString& name, bool def, bool addIfMissing)
{
    return m_parameters ? m_parameters->GetBool(name, def, addIfMissing) : def;
}

QString vcCadObject::GetStringParameter(const QString& name, const QString& def, bool addIfMissing)
{
    return m_parameters ? m_parameters->GetString(name, def, addIfMissing) : def;
}

const UUID* vcCadObject::GetUUIDParameter(const QString& name, const UUID* def, bool addIfMissing)
{
    // Without a list the caller's own pointer comes back, so the result may be null and lasts no
    // longer than the UUID passed in.
    return m_parameters ? m_parameters->GetUUID(name, def, addIfMissing) : def;
}

void vcCadObject::SetDoubleParameter(const QString& name, double value)
{
    // The first write of any type makes the list, which this object then owns and stores with its
    // record; later writes reuse it.
    if (!m_parameters)
        m_parameters = new utParameterList;
    m_parameters->SetDouble(name, value);
}

void vcCadObject::SetIntParameter(const QString& name, int value)
{
    if (!m_parameters)
        m_parameters = new utParameterList;
    m_parameters->SetInt(name, value);
}

void vcCadObject::SetBoolParameter(const QString& name, bool value)
{
    if (!m_parameters)
        m_parameters = new utParameterList;
    m_parameters->SetBool(name, value);
}

void vcCadObject::SetStringParameter(const QString& name, const QString& value)
{
    if (!m_parameters)
        m_parameters = new utParameterList;
    m_parameters->SetString(name, value);
}

void vcCadObject::SetUUIDParameter(const QString& name, const UUID& value)
{
    if (!m_parameters)
        m_parameters = new utParameterList;
    m_parameters->SetUUID(name, value);
}
