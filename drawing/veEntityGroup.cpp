/*
 * Holds drawing objects by identifier and turns the identifiers back into objects when they are
 * needed. A set is filled from the document's selection, by adding ids or from an archive;
 * SelectInDocument and AddContours later look each id up through the layer manager, so an id whose
 * object is gone is passed over. The mode flag decides which of the two arrays is counted, stored
 * and looked up, and the loops index the array that GetCount measured.
 */
#include "drawing/veEntityGroup.h"

#include "drawing/vcCadDocument.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectIdTable.h"
#include "drawing/vcSelectionList.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <algorithm>

FW_IMPLEMENT_SERIAL(veEntityGroup, fwObject, 1)

veEntityGroup::veEntityGroup() = default;

// UUID mode is set before the early return, so a set built from a null document is empty but not
// numeric.
veEntityGroup::veEntityGroup(vcCadDocument* document, bool skipBitmaps) : m_numericMode(false)
{
    const vcSelectionList* selection = document ? document->GetSelection() : nullptr;
    if (!selection)
        return;
    m_ids.reserve(size_t(selection->GetCount()));
    for (POSITION pos = selection->GetHeadPosition(); pos;) {
        const vcCadObject* obj = vcCadObjectList::GetNext(pos);
        if (skipBitmaps && obj->IsBitmap())
            continue;
        m_ids.push_back(obj->GetId());
    }
}

void veEntityGroup::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << uint8_t(m_numericMode ? 1 : 0) << int32_t(GetCount());
        if (m_numericMode)
            for (uint32_t id : m_numericIds)
                ar << id;
        else
            for (const UUID& id : m_ids)
                ar << id;
        return;
    }
    uint32_t version = 0;
    ar >> version;
    if (version > uint32_t(kVersion))
        throw fwTextException("veEntityGroup::Serialize - wrong version");
    bool numeric = true;
    if (version > 1)
        numeric = ar.ReadBool();
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw fwArchiveException(fwArchiveException::badIndex, "veEntityGroup::Serialize - negative count");
    // Checked before memory is reserved: 1000 UUIDs of 16 bytes need 16000 bytes in the archive,
    // 1000 numeric ids need 4000.
    ar.CheckAvailable(uint64_t(count) * (numeric ? sizeof(uint32_t) : sizeof(UUID)));
    // Read in full before anything joins the set.
    if (numeric) {
        std::vector<uint32_t> ids;
        ids.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i)
            ids.push_back(uint32_t(ar.ReadInt32()));
        // Appended to what the set already holds; reading does not empty it first.
        m_numericIds.insert(m_numericIds.end(), ids.begin(), ids.end());
    } else {
        std::vector<UUID> ids;
        ids.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            UUID id{};
            ar >> id;
            ids.push_back(id);
        }
        m_ids.insert(m_ids.end(), ids.begin(), ids.end());
    }
    // Set last, so an exception while the ids are read leaves both the ids and the mode as they
    // were.
    m_numericMode = numeric;
}

int veEntityGroup::GetCount() const
{
    return int(m_numericMode ? m_numericIds.size() : m_ids.size());
}

UUID veEntityGroup::GetIdAt(int index) const
{
    if (m_numericMode || index < 0 || index >= int(m_ids.size()))
        return UUID{};
    return m_ids[size_t(index)];
}

bool veEntityGroup::AddId(const UUID& id)
{
    // Numeric ids already held stay in their array but no longer count.
    m_numericMode = false;
    m_ids.push_back(id);
    return true;
}

void veEntityGroup::AddNumericId(uint32_t id)
{
    m_numericIds.push_back(id);
}

bool veEntityGroup::ContainsId(const UUID& id) const
{
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

bool veEntityGroup::ContainsNumericId(uint32_t id) const
{
    return m_numericMode && std::find(m_numericIds.begin(), m_numericIds.end(), id) != m_numericIds.end();
}

uint32_t veEntityGroup::GetNumericIdAt(int index) const
{
    if (index < 0 || index >= int(m_numericIds.size()))
        return 0;
    return m_numericIds[size_t(index)];
}

int veEntityGroup::SelectInDocument(vcCadDocument* document, bool select)
{
    if (!document)
        return 0;
    vcCadLayerManager* layers = document->GetLayerManager();
    vcSelectionList* selection = document->GetSelection();
    if (!layers || !selection)
        return 0;
    const int n = GetCount();
    // The table serves UUIDs only, so a numeric set looks up linearly at any size. 100 ids among
    // 100 objects are still looked up one by one; 101 of either builds the table.
    const bool linear = m_numericMode || (n <= kLinearLookupLimit && layers->GetObjectCount() <= kLinearLookupLimit);
    vcCadObjectIdTable table;
    if (!linear)
        table.Build(layers);
    int changed = 0;
    for (int i = 0; i < n; ++i) {
        vcCadObject* obj;
        if (m_numericMode)
            obj = layers->FindObjectWithNumericId(int(m_numericIds[size_t(i)]));
        else if (linear)
            obj = layers->FindObjectWithId(m_ids[size_t(i)]);
        else
            obj = table.Find(m_ids[size_t(i)]);
        // This also settles repeated ids: once the first has changed the object, the next finds it
        // in the wanted state, so it is neither listed nor counted twice.
        if (!obj || obj->IsSelected() == select)
            continue;
        if (select)
            selection->Add(obj, true, false);
        else
            selection->Remove(obj, false);
        // A monitor may refuse: only a change that happened counts.
        if (obj->IsSelected() == select)
            ++changed;
    }
    table.Free();
    return changed;
}

bool veEntityGroup::AddContours(vcCadDocument* document, vdContourGroup* group, double tolerance, bool* flag)
{
    if (!document || !group || !flag)
        return false;
    vcCadLayerManager* layers = document->GetLayerManager();
    if (!layers)
        return true;
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        vcCadObject* obj = m_numericMode ? layers->FindObjectWithNumericId(int(m_numericIds[size_t(i)]))
                                         : layers->FindObjectWithId(m_ids[size_t(i)]);
        if (obj)
            obj->AddContourCopy(group, tolerance, flag);
    }
    return true;
}

veEntityGroup* veEntityGroup::Clone() const
{
    auto* copy = new veEntityGroup;
    copy->m_numericMode = m_numericMode;
    if (m_numericMode) {
        // ContainsNumericId answers only in numeric mode, so the copy's mode is set beforehand.
        // The ids 5, 7, 5 become 5, 7, in order of first appearance.
        for (uint32_t id : m_numericIds)
            if (!copy->ContainsNumericId(id))
                copy->m_numericIds.push_back(id);
    } else {
        copy->m_ids = m_ids;
    }
    return copy;
}
