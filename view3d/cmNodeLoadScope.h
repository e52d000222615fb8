#pragma once
// The bookkeeping of a component-node read. An archive may hand a group a child it has read before (the tree's
// root copy does so by design, a damaged file by accident) and may make nodes that only a parent reference
// names. While a scope is open every node made is noted; at the end the scope keeps the nodes reachable from the
// tops, each exactly once, points the parents of kept nodes that named a discarded node at their holding group,
// and deletes the rest. A failed read deletes every node it made, whatever lists and parents the data gave them.
//
// The first node read (or the tree) opens the scope; the nodes inside it join that scope.

#include <unordered_set>
#include <vector>

class cmObjectNode;
class fwArchive;

class cmNodeLoadScope
{
public:
    // Opens a scope when `ar` is loading and no scope is open. `self` is the object whose Serialize runs (not
    // noted: the archive or the tree owns it); a failed read empties its child list and clears its parent.
    cmNodeLoadScope(fwArchive& ar, cmObjectNode* self);
    ~cmNodeLoadScope();
    cmNodeLoadScope(const cmNodeLoadScope&) = delete;
    cmNodeLoadScope& operator=(const cmNodeLoadScope&) = delete;

    bool IsOwner() const { return m_owner; }
    // Keeps what the tops reach and deletes the rest (see above). Throws fwTextException `damageText` when a node
    // is reached twice or a kept node was not made by this read. Nothing for a scope that is not the owner.
    void Commit(const std::vector<cmObjectNode*>& tops, const char* damageText);

    // Called by every node's constructor and destructor.
    static void NoteCreated(cmObjectNode* node);
    static void NoteDestroyed(cmObjectNode* node);
    static bool IsOpen() { return s_current != nullptr; }

private:
    static void Discard(cmObjectNode* node);

    static thread_local cmNodeLoadScope* s_current;
    std::unordered_set<cmObjectNode*> m_nodes;
    cmObjectNode* m_self = nullptr;
    bool m_owner = false;
    bool m_committed = false;
};
