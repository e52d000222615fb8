#pragma once
// The circular doubly linked list with one sentinel node in which the approximation library keeps the vertices of
// a curve, the pieces of a band boundary and the cuts. The node type carries `prev` and `next` pointers; the list
// owns its nodes. The sentinel doubles as the end marker of a walk.

namespace apx {

template <class T> class LinkedList
{
public:
    LinkedList() : m_head(new T)
    {
        m_head->prev = m_head;
        m_head->next = m_head;
    }
    ~LinkedList()
    {
        Clear();
        delete m_head;
    }
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;

    T* Sentinel() const { return m_head; }
    T* First() const { return m_head->next; }
    T* Last() const { return m_head->prev; }
    bool IsEmpty() const { return m_count == 0; }
    int Count() const { return m_count; }

    T* Append(T* node) { return InsertBefore(m_head, node); }
    T* InsertBefore(T* pos, T* node)
    {
        node->next = pos;
        node->prev = pos->prev;
        pos->prev->next = node;
        pos->prev = node;
        ++m_count;
        return node;
    }
    T* InsertAfter(T* pos, T* node) { return InsertBefore(pos->next, node); }
    // Unlinks and deletes `node`; returns the node that followed it.
    T* Remove(T* node)
    {
        T* following = node->next;
        node->prev->next = node->next;
        node->next->prev = node->prev;
        delete node;
        --m_count;
        return following;
    }
    void Clear()
    {
        while (m_count > 0)
            Remove(m_head->next);
    }

private:
    T* m_head;
    int m_count = 0;
};

} // namespace apx
