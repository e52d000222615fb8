/*
 * Wraps a pointer list with an ownership flag and turns failed node allocations into false or
 * null. The virtual insertions and RemoveAt go through the non-virtual Link and Unlink helpers, so
 * a derived list can add its own bookkeeping around the same primitives. Removing an object never
 * deletes it, even from an owning list; only RemoveAll does, and the destructor calls it. Reading
 * an archive collects all objects first and then switches the list to owning.
 */
#include "drawing/vcCadObjectList.h"

#include "drawing/vcCadObject.h"
#include "drawing/vcReadOwned.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <memory>
#include <new>
#include <vector>

FW_IMPLEMENT_SERIAL(vcCadObjectList, fwObject, 1)

vcCadObjectList::vcCadObjectList() = default;

vcCadObjectList::vcCadObjectList(bool owning) : m_owning(owning) {}

vcCadObjectList::vcCadObjectList(const vdPtrList<vcCadObject>& other)
{
    for (POSITION pos = other.GetHeadPosition(); pos;)
        m_objects.AddTail(vdPtrList<vcCadObject>::GetNext(pos));
}

vcCadObjectList::~vcCadObjectList()
{
    RemoveAll();
}

void vcCadObjectList::RemoveAll()
{
    if (m_owning) {
        // Each object is unlinked before it is deleted, so the list never holds a dangling
        // pointer. This works on m_objects directly, so overrides of RemoveHead are not called.
        while (!m_objects.IsEmpty())
            delete m_objects.RemoveHead();
    }
    m_objects.RemoveAll();
}

void vcCadObjectList::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << uint8_t(m_owning ? 1 : 0) << int32_t(m_objects.GetCount());
        for (POSITION pos = m_objects.GetHeadPosition(); pos;)
            ar.WriteObject(GetNext(pos));
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version != kVersion)
        throw fwTextException("vcCadObjectList::Serialize - wrong version");
    // A list read from an archive owns what it read, whatever the stored flag says.
    uint8_t storedOwning = 0;
    ar >> storedOwning;
    int32_t count = 0;
    ar >> count;
    // Every reference takes at least two bytes.
    if (count < 0)
        throw fwArchiveException(fwArchiveException::badIndex, "vcCadObjectList::Serialize - negative count");
    ar.CheckAvailable(uint64_t(count) * 2);
    // The objects join the list only once all of them have been read.
    std::vector<std::unique_ptr<vcCadObject>> objects;
    for (int32_t i = 0; i < count; ++i) {
        // Held by a smart pointer from the start: if a later read throws, the objects read so far
        // are freed and the list is unchanged.
        std::unique_ptr<vcCadObject> obj(vcReadOwnedObject<vcCadObject>(ar, "vcCadObjectList::Serialize"));
        if (obj)
            objects.push_back(std::move(obj));
    }
    // Reading appends, so objects already in the list become owned as well.
    m_owning = true;
    for (auto& obj : objects) {
        // The smart pointer gives up the object only after the insertion has succeeded; on failure
        // it still frees it.
        if (!AddTail(obj.get()))
            throw std::bad_alloc();
        obj.release();
    }
}

POSITION vcCadObjectList::LinkHead(vcCadObject* obj)
{
    try {
        return m_objects.AddHead(obj);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

POSITION vcCadObjectList::LinkTail(vcCadObject* obj)
{
    try {
        return m_objects.AddTail(obj);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

POSITION vcCadObjectList::LinkAfter(POSITION pos, vcCadObject* obj)
{
    try {
        return m_objects.InsertAfter(pos, obj);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

POSITION vcCadObjectList::LinkBefore(POSITION pos, vcCadObject* obj)
{
    try {
        return m_objects.InsertBefore(pos, obj);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

vcCadObject* vcCadObjectList::Unlink(POSITION pos)
{
    return pos ? m_objects.RemoveAt(pos) : nullptr;
}

bool vcCadObjectList::AddHead(vcCadObject* obj)
{
    return LinkHead(obj) != nullptr;
}

bool vcCadObjectList::AddTail(vcCadObject* obj)
{
    return LinkTail(obj) != nullptr;
}

bool vcCadObjectList::InsertAfter(POSITION pos, vcCadObject* obj)
{
    return LinkAfter(pos, obj) != nullptr;
}

bool vcCadObjectList::InsertBefore(POSITION pos, vcCadObject* obj)
{
    return LinkBefore(pos, obj) != nullptr;
}

// Neither owning flag changes. Without removal both lists hold the same pointers, so at most one
// of them may be owning. Appending a list to itself is refused because the walk would keep meeting
// the nodes it had just added.
bool vcCadObjectList::AppendList(vcCadObjectList* other, bool removeFromOther)
{
    if (!other || other == this)
        return false;
    for (POSITION pos = other->GetHeadPosition(); pos;) {
        const POSITION at = pos;
        // GetNext moves pos on before the node at the old position is removed; the other order
        // would step from a node that is gone.
        vcCadObject* obj = GetNext(pos);
        if (removeFromOther)
            other->RemoveAt(at);
        // Links directly, so an overridden AddTail is not called for these objects.
        if (!LinkTail(obj))
            return false;
    }
    return true;
}

bool vcCadObjectList::CanTransform(int kind) const
{
    for (POSITION pos = GetHeadPosition(); pos;)
        if (!GetNext(pos)->CanTransform(kind))
            return false;
    return true;
}

void vcCadObjectList::Transform(const geMatrix3& m)
{
    // CanTransform is not consulted here; a caller that cares has to ask first.
    for (POSITION pos = GetHeadPosition(); pos;)
        GetNext(pos)->Transform(m);
}

vcCadObject* vcCadObjectList::RemoveHead()
{
    return m_objects.RemoveHead();
}

vcCadObject* vcCadObjectList::RemoveTail()
{
    return m_objects.RemoveTail();
}

void vcCadObjectList::RemoveAt(POSITION pos)
{
    Unlink(pos);
}

void vcCadObjectList::CreateNewIds()
{
    for (POSITION pos = GetHeadPosition(); pos;)
        GetNext(pos)->CreateNewId();
}

bool vcCadObjectList::GetCommonLayerId(UUID* id) const
{
    if (IsEmpty()) {
        if (id)
            *id = UUID{};
        return false;
    }
    const UUID first = GetHead()->GetLayerId();
    // Written before the comparison, so the caller gets the head's layer id even when the answer
    // is false: layers A, A, B give A and false.
    if (id)
        *id = first;
    for (POSITION pos = GetHeadPosition(); pos;)
        if (GetNext(pos)->GetLayerId() != first)
            return false;
    return true;
}

vcCadObject* vcCadObjectList::SetAt(POSITION pos, vcCadObject* obj)
{
    if (!pos)
        return nullptr;
    // The old pointer is handed back undeleted, and with an owning list the caller becomes
    // responsible for it.
    vcCadObject* old = GetAt(pos);
    vdPtrList<vcCadObject>::SetAt(pos, obj);
    return old;
}

bool vcCadObjectList::ContainsKindOf(const fwRuntimeClass* cls, bool exclusive) const
{
    if (IsEmpty())
        return false;
    for (POSITION pos = GetHeadPosition(); pos;) {
        const bool kind = GetNext(pos)->IsKindOf(cls);
        if (kind && !exclusive)
            return true;
        if (!kind && exclusive)
            return false;
    }
    // Getting here means no object decided the matter early: without exclusive none matched, so
    // false; with exclusive all matched, so true. For a contour followed by a group, asking for
    // contours gives true at the first object, or false at the second when exclusive.
    return exclusive;
}
