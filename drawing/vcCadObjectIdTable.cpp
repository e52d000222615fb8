/*
 * Flattens the objects of all layers into one array of borrowed pointers, sorts it by id and
 * answers lookups by binary search. Members inside groups are not entered. The table does not
 * follow later changes, so Build must run again once objects are added, deleted or given new ids.
 */
#include "drawing/vcCadObjectIdTable.h"

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "util/utUuid.h"

#include <algorithm>
#include <new>

vcCadObjectIdTable::vcCadObjectIdTable(const vcCadLayerManager* manager)
{
    Build(manager);
}

bool vcCadObjectIdTable::Build(const vcCadLayerManager* manager)
{
    Free();
    if (!manager)
        return false;
    try {
        m_objects.reserve(size_t(manager->GetObjectCount()));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (POSITION pos = manager->GetHeadPosition(); pos;) {
        const vcCadObjectList& objects = vcCadLayerManager::GetNext(pos)->GetObjects();
        for (POSITION at = objects.GetHeadPosition(); at;)
            m_objects.push_back(vcCadObjectList::GetNext(at));
    }
    // Find relies on this exact ordering, so both must use the same comparison.
    std::sort(m_objects.begin(), m_objects.end(),
              [](const vcCadObject* a, const vcCadObject* b) { return utUuidCompare(&a->GetId(), &b->GetId()) < 0; });
    return true;
}

vcCadObject* vcCadObjectIdTable::Find(const UUID& id) const
{
    if (m_objects.empty())
        return nullptr;
    int lo = 0;
    int hi = int(m_objects.size()) - 1;
    // Each step at least halves the range, so an int-sized table needs at most 31 steps. With five
    // entries, an id at index 3 is compared at index 2, then found at 3.
    for (int step = 0; step < kMaxSearchSteps && lo <= hi; ++step) {
        const int mid = lo + (hi - lo) / 2;
        vcCadObject* obj = m_objects[size_t(mid)];
        const int c = utUuidCompare(&id, &obj->GetId());
        if (c == 0)
            return obj;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

void vcCadObjectIdTable::Free()
{
    m_objects.clear();
    m_objects.shrink_to_fit();
}
