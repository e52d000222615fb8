#pragma once
// The ordered list of drawing objects used wherever objects travel together: a layer's contents, groups handed
// between operations, lists built from identifier sets, clipboard and undo contents. An owning list deletes its
// objects when it is destroyed.
//
// The insertions and removals are virtual so that the selection keeps its members' flags and its observers in
// step. An insertion answers false when no node can be allocated.

#include "geometry/geMatrix3.h"
#include "geometry/vdPtrList.h"
#include "platform/fw/fwGuid.h"
#include "platform/fw/fwObject.h"

class vcCadObject;

class vcCadObjectList : public fwObject
{
    FW_DECLARE_SERIAL(vcCadObjectList)

public:
    static constexpr int32_t kVersion = 1;

    // A non-owning list (an archive read makes it owning).
    vcCadObjectList();
    explicit vcCadObjectList(bool owning);
    // A non-owning list of the same pointers in the same order.
    explicit vcCadObjectList(const vdPtrList<vcCadObject>& other);
    ~vcCadObjectList() override;
    vcCadObjectList(const vcCadObjectList&) = delete;
    vcCadObjectList& operator=(const vcCadObjectList&) = delete;

    // Version 1: version, owning byte, count, the objects as references. Reading accepts only version 1, makes
    // the list owning whatever the byte says and appends each object through AddTail.
    void Serialize(fwArchive& ar) override;

    virtual bool AddHead(vcCadObject* obj);
    virtual bool AddTail(vcCadObject* obj);
    // A null position appends.
    virtual bool InsertAfter(POSITION pos, vcCadObject* obj);
    // A null position inserts at the head.
    virtual bool InsertBefore(POSITION pos, vcCadObject* obj);
    // Appends every object of the other list in order, taking each out of it first (through its RemoveAt) when
    // asked. False for a null list or when a node cannot be allocated.
    virtual bool AppendList(vcCadObjectList* other, bool removeFromOther);
    // True when every object accepts the kind (true for an empty list).
    virtual bool CanTransform(int kind) const;
    virtual void Transform(const geMatrix3& m);
    // Unlinks and returns the first (last) object; null when empty.
    virtual vcCadObject* RemoveHead();
    virtual vcCadObject* RemoveTail();
    // Unlinks the node; the object is not deleted. Nothing for a null position.
    virtual void RemoveAt(POSITION pos);

    // CreateNewId on every object.
    void CreateNewIds();
    // Empty list: a nil UUID and false. Otherwise the first object's layer id, and true only when every object
    // has that same layer id.
    bool GetCommonLayerId(UUID* id) const;
    // Replaces the object pointer at the position; returns the object that was there.
    vcCadObject* SetAt(POSITION pos, vcCadObject* obj);
    // False for an empty list; otherwise whether any object (exclusive: every object) is of the class.
    bool ContainsKindOf(const fwRuntimeClass* cls, bool exclusive) const;

    bool IsOwning() const { return m_owning; }
    void SetOwning(bool owning) { m_owning = owning; }
    // Unlinks every object, deleting them when the list is owning.
    void RemoveAll();

    int GetCount() const { return int(m_objects.GetCount()); }
    bool IsEmpty() const { return m_objects.IsEmpty(); }
    POSITION GetHeadPosition() const { return m_objects.GetHeadPosition(); }
    POSITION GetTailPosition() const { return m_objects.GetTailPosition(); }
    static vcCadObject* GetNext(POSITION& pos) { return vdPtrList<vcCadObject>::GetNext(pos); }
    static vcCadObject* GetPrev(POSITION& pos) { return vdPtrList<vcCadObject>::GetPrev(pos); }
    static vcCadObject* GetAt(POSITION pos) { return vdPtrList<vcCadObject>::GetAt(pos); }
    vcCadObject* GetHead() const { return m_objects.GetHead(); }
    vcCadObject* GetTail() const { return m_objects.GetTail(); }
    // The position of the object (from the head), or null.
    POSITION Find(const vcCadObject* obj) const { return m_objects.Find(obj); }
    // The position of the zero-based index, or null.
    POSITION FindIndex(int index) const { return m_objects.FindIndex(index); }
    const vdPtrList<vcCadObject>& GetList() const { return m_objects; }

protected:
    // The list's own insertions without the virtual dispatch (the selection builds on them); null on allocation
    // failure.
    POSITION LinkHead(vcCadObject* obj);
    POSITION LinkTail(vcCadObject* obj);
    POSITION LinkAfter(POSITION pos, vcCadObject* obj);
    POSITION LinkBefore(POSITION pos, vcCadObject* obj);
    vcCadObject* Unlink(POSITION pos);

    vdPtrList<vcCadObject> m_objects;
    bool m_owning = false;
};
