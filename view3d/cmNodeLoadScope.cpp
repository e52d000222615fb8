/*
 * Keeps track of the nodes made while an archive is read, so that the read ends with one
 * consistent tree or leaves none of them behind. The first loading scope of a thread registers
 * itself in s_current; scopes opened inside it stay passive, and node constructors and destructors
 * report to the registered one. Commit has to run before that scope ends, because the destructor
 * otherwise treats the read as failed.
 */
#include "view3d/cmNodeLoadScope.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "view3d/cmGroupNode.h"
#include "view3d/cmInstanceNode.h"

#include <unordered_map>

thread_local cmNodeLoadScope* cmNodeLoadScope::s_current = nullptr;

cmNodeLoadScope::cmNodeLoadScope(fwArchive& ar, cmObjectNode* self) : m_self(self)
{
    if (ar.IsLoading() && !s_current) {
        m_owner = true;
        s_current = this;
    }
}

cmNodeLoadScope::~cmNodeLoadScope()
{
    if (!m_owner)
        return;
    s_current = nullptr;
    if (m_committed)
        return;
    // A failed read: nothing the data gave the nodes (lists, parents, references) is trusted.
    if (m_self) {
        if (auto* group = fwDynamicCast<cmGroupNode>(m_self))
            group->ReleaseChildren();
        m_self->parent = nullptr;
    }
    // All links are cut in a pass of their own before the first delete, so that no destructor
    // follows a list, parent or reference to a node already freed.
    const std::vector<cmObjectNode*> made(m_nodes.begin(), m_nodes.end());
    for (cmObjectNode* node : made) {
        if (auto* group = fwDynamicCast<cmGroupNode>(node))
            group->ReleaseChildren();
        node->parent = nullptr;
        if (auto* instance = fwDynamicCast<cmInstanceNode>(node))
            instance->ClearReference();
    }
    for (cmObjectNode* node : made)
        delete node;
}

void cmNodeLoadScope::NoteCreated(cmObjectNode* node)
{
    if (s_current)
        s_current->m_nodes.insert(node);
}

void cmNodeLoadScope::NoteDestroyed(cmObjectNode* node)
{
    if (s_current)
        s_current->m_nodes.erase(node);
}

void cmNodeLoadScope::Commit(const std::vector<cmObjectNode*>& tops, const char* damageText)
{
    if (!m_owner)
        return;
    // Walk what the tops hold; `holder` of every kept node is the group whose list holds it.
    std::unordered_map<cmObjectNode*, cmGroupNode*> holder;
    std::vector<cmObjectNode*> pending;
    for (cmObjectNode* top : tops) {
        if (!top)
            continue;
        if (!holder.emplace(top, nullptr).second)
            throw fwTextException(damageText);
        pending.push_back(top);
    }
    while (!pending.empty()) {
        cmObjectNode* node = pending.back();
        pending.pop_back();
        auto* group = fwDynamicCast<cmGroupNode>(node);
        if (!group)
            continue;
        for (cmObjectNode* child : group->GetChildren()) {
            // A failing emplace means the node was reached before, which catches shared children
            // and cycles alike, so the walk ends.
            if (!m_nodes.count(child) || !holder.emplace(child, group).second)
                throw fwTextException(damageText);
            pending.push_back(child);
        }
    }
    std::vector<cmObjectNode*> discarded;
    for (cmObjectNode* node : m_nodes)
        if (!holder.count(node))
            discarded.push_back(node);
    const std::unordered_set<cmObjectNode*> gone(discarded.begin(), discarded.end());
    for (auto& [node, group] : holder)
        if (node->parent && gone.count(node->parent))
            node->SetParent(group);
    // The scope closes before the deletes, so that the destructors find none open.
    m_committed = true;
    s_current = nullptr;
    m_nodes.clear();
    for (cmObjectNode* node : discarded)
        Discard(node);
}

void cmNodeLoadScope::Discard(cmObjectNode* node)
{
    // A discarded group may still list kept nodes; emptying the list first leaves those alive.
    if (auto* group = fwDynamicCast<cmGroupNode>(node))
        group->ReleaseChildren();
    node->parent = nullptr;
    if (auto* instance = fwDynamicCast<cmInstanceNode>(node))
        instance->ClearReference();
    delete node;
}
