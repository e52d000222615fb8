#pragma once
// A doubly linked list of pointers with opaque position handles, the list behind contours and other owned
// collections of the geometry core.
//
// A POSITION names one node; it stays valid while other nodes are inserted or removed and only dies with
// its own node. Nodes come from blocks that the list keeps (growing block sizes, a free list), so appending
// allocates only once per block and a short list stays small. The list never owns what the pointers point
// to: the owner deletes the elements itself.

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

struct vdListNode
{
    vdListNode* next;
    vdListNode* prev;
    void* data;
};

// The position of one element in a list; null stands for "no element".
using POSITION = vdListNode*;

class vdListBase
{
public:
    vdListBase() = default;
    ~vdListBase() { FreeBlocks(); }
    vdListBase(const vdListBase&) = delete;
    vdListBase& operator=(const vdListBase&) = delete;
    vdListBase(vdListBase&& other) noexcept { Swap(other); }
    vdListBase& operator=(vdListBase&& other) noexcept
    {
        if (this != &other) {
            RemoveAll();
            Swap(other);
        }
        return *this;
    }

    size_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    POSITION GetHeadPosition() const { return m_head; }
    POSITION GetTailPosition() const { return m_tail; }

    // Removes every node and frees the node blocks.
    void RemoveAll()
    {
        FreeBlocks();
        m_head = m_tail = m_free = nullptr;
        m_count = 0;
    }

protected:
    POSITION AddTailRaw(void* data)
    {
        vdListNode* n = NewNode(m_tail, nullptr, data);
        if (m_tail)
            m_tail->next = n;
        else
            m_head = n;
        m_tail = n;
        return n;
    }
    POSITION AddHeadRaw(void* data)
    {
        vdListNode* n = NewNode(nullptr, m_head, data);
        if (m_head)
            m_head->prev = n;
        else
            m_tail = n;
        m_head = n;
        return n;
    }
    POSITION InsertBeforeRaw(POSITION pos, void* data)
    {
        if (!pos)
            return AddHeadRaw(data);
        vdListNode* n = NewNode(pos->prev, pos, data);
        if (pos->prev)
            pos->prev->next = n;
        else
            m_head = n;
        pos->prev = n;
        return n;
    }
    POSITION InsertAfterRaw(POSITION pos, void* data)
    {
        if (!pos)
            return AddTailRaw(data);
        vdListNode* n = NewNode(pos, pos->next, data);
        if (pos->next)
            pos->next->prev = n;
        else
            m_tail = n;
        pos->next = n;
        return n;
    }
    void* RemoveAtRaw(POSITION pos)
    {
        void* data = pos->data;
        if (pos->prev)
            pos->prev->next = pos->next;
        else
            m_head = pos->next;
        if (pos->next)
            pos->next->prev = pos->prev;
        else
            m_tail = pos->prev;
        pos->next = m_free;
        pos->prev = nullptr;
        pos->data = nullptr;
        m_free = pos;
        if (--m_count == 0)
            RemoveAll(); // an emptied list gives its blocks back
        return data;
    }

private:
    struct Block
    {
        Block* next;
        size_t count;
        // the nodes follow
        vdListNode* Nodes() { return reinterpret_cast<vdListNode*>(this + 1); }
    };
    static_assert(sizeof(Block) % alignof(vdListNode) == 0);

    vdListNode* NewNode(vdListNode* prev, vdListNode* next, void* data)
    {
        if (!m_free)
            Grow();
        vdListNode* n = m_free;
        m_free = n->next;
        n->prev = prev;
        n->next = next;
        n->data = data;
        ++m_count;
        return n;
    }
    void Grow()
    {
        // 4, 8, 16, ... 256 nodes per block: small lists stay small, long lists allocate rarely.
        const size_t nodes = m_nextBlock;
        if (m_nextBlock < 256)
            m_nextBlock *= 2;
        void* raw = std::malloc(sizeof(Block) + nodes * sizeof(vdListNode));
        if (!raw)
            throw std::bad_alloc();
        Block* b = static_cast<Block*>(raw);
        b->next = m_blocks;
        b->count = nodes;
        m_blocks = b;
        vdListNode* first = b->Nodes();
        for (size_t i = nodes; i-- > 0;) {
            first[i].next = m_free;
            first[i].prev = nullptr;
            first[i].data = nullptr;
            m_free = &first[i];
        }
    }
    void FreeBlocks()
    {
        while (m_blocks) {
            Block* next = m_blocks->next;
            std::free(m_blocks);
            m_blocks = next;
        }
        m_nextBlock = 4;
    }
    void Swap(vdListBase& o) noexcept
    {
        std::swap(m_head, o.m_head);
        std::swap(m_tail, o.m_tail);
        std::swap(m_free, o.m_free);
        std::swap(m_blocks, o.m_blocks);
        std::swap(m_count, o.m_count);
        std::swap(m_nextBlock, o.m_nextBlock);
    }

    vdListNode* m_head = nullptr;
    vdListNode* m_tail = nullptr;
    vdListNode* m_free = nullptr;
    Block* m_blocks = nullptr;
    size_t m_count = 0;
    size_t m_nextBlock = 4;
};

// The typed list of pointers to T.
template <class T> class vdPtrList : public vdListBase
{
public:
    POSITION AddTail(T* p) { return AddTailRaw(p); }
    POSITION AddHead(T* p) { return AddHeadRaw(p); }
    // Null pos inserts at the head (InsertBefore) or the tail (InsertAfter).
    POSITION InsertBefore(POSITION pos, T* p) { return InsertBeforeRaw(pos, p); }
    POSITION InsertAfter(POSITION pos, T* p) { return InsertAfterRaw(pos, p); }
    // Takes the node out and returns its pointer; pos is dead afterwards.
    T* RemoveAt(POSITION pos) { return static_cast<T*>(RemoveAtRaw(pos)); }
    T* RemoveHead() { return IsEmpty() ? nullptr : RemoveAt(GetHeadPosition()); }
    T* RemoveTail() { return IsEmpty() ? nullptr : RemoveAt(GetTailPosition()); }

    T* GetHead() const { return IsEmpty() ? nullptr : GetAt(GetHeadPosition()); }
    T* GetTail() const { return IsEmpty() ? nullptr : GetAt(GetTailPosition()); }

    static T* GetAt(POSITION pos) { return static_cast<T*>(pos->data); }
    static void SetAt(POSITION pos, T* p) { pos->data = p; }
    // The element at pos; pos moves to the next node (null after the tail).
    static T* GetNext(POSITION& pos)
    {
        T* p = static_cast<T*>(pos->data);
        pos = pos->next;
        return p;
    }
    // The element at pos; pos moves to the previous node (null before the head).
    static T* GetPrev(POSITION& pos)
    {
        T* p = static_cast<T*>(pos->data);
        pos = pos->prev;
        return p;
    }

    // The position of the first node holding p, from the head (or from the node after `after`); null when
    // there is none.
    POSITION Find(const T* p, POSITION after = nullptr) const
    {
        for (POSITION pos = after ? after->next : GetHeadPosition(); pos; pos = pos->next)
            if (pos->data == p)
                return pos;
        return nullptr;
    }
    // The position of the node at a zero-based index; null when out of range.
    POSITION FindIndex(ptrdiff_t index) const
    {
        if (index < 0 || size_t(index) >= GetCount())
            return nullptr;
        // Walk from the nearer end.
        if (size_t(index) <= GetCount() / 2) {
            POSITION pos = GetHeadPosition();
            while (index-- > 0)
                pos = pos->next;
            return pos;
        }
        POSITION pos = GetTailPosition();
        for (size_t i = GetCount() - 1; i > size_t(index); --i)
            pos = pos->prev;
        return pos;
    }
};
