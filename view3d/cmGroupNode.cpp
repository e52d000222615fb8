/*
 * Keeps an ordered list of owned children and answers queries about models, textures and boxes by
 * asking them. A node joins through CanTake, which turns away nodes that have a parent and
 * ancestors of this group, and leaves through DetachChild, which hands it to the caller and
 * deletes the instances that refer to it. Destroying the group deletes its children. A load that
 * fails only empties the list, because the load scope disposes of the nodes read so far.
 */
#include "view3d/cmGroupNode.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "view3d/cmNodeLoadScope.h"

#include <algorithm>

FW_IMPLEMENT_SERIAL(cmGroupNode, cmObjectNode, 1)

namespace {
// The least bytes one child reference takes in an archive (its tag).
constexpr uint64_t kMinObjectBytes = 2;
} // namespace

cmGroupNode::cmGroupNode() : cmObjectNode(combineAdd, QString()) {}

cmGroupNode::cmGroupNode(const QString& groupName) : cmObjectNode(combineAdd, groupName) {}

cmGroupNode::~cmGroupNode()
{
    // The list holds raw pointers, so the vector's own destructor would free none of the nodes.
    DeleteChildren();
}

void cmGroupNode::Serialize(fwArchive& ar)
{
    cmNodeLoadScope scope(ar, this);
    if (ar.IsStoring()) {
        SerializeNode(ar);
        ar << int32_t(kArchiveVersion) << int32_t(m_children.size());
        for (const cmObjectNode* child : m_children)
            ar.WriteObject(child);
        // Fills the place that the loader reads as the texture flag from version 2 on; in version
        // 3 the flag is read and then ignored.
        ar << false;
        return;
    }
    try {
        SerializeNode(ar);
        const int32_t version = ar.ReadInt32();
        if (version < 0 || version > kArchiveVersion)
            throw fwTextException("cmGroupNode::Serialize - wrong version");
        const int32_t count = ar.ReadInt32();
        // Dividing the bytes left avoids any overflow: with 10 bytes left, 5 children are accepted
        // and a count of 6 is refused before the loop starts.
        if (count < 0 || ar.BytesLeft() / kMinObjectBytes < uint64_t(count))
            throw fwTextException("cmGroupNode::Serialize - wrong child count");
        m_children.clear();
        // Null references are skipped, so the list can end up shorter than count.
        for (int32_t i = 0; i < count; ++i)
            if (cmObjectNode* child = ar.ReadObjectOf<cmObjectNode>())
                m_children.push_back(child);
        if (version >= 2) {
            const bool textured = ar.ReadBool();
            // Version 2 alone lets the flag choose the colour mode; version 3 keeps the mode the
            // node already has.
            if (version < 3 && textured)
                colourMode = colourTexture;
        }
    } catch (...) {
        // The read's scope deletes what it made; the list may name nodes twice.
        ReleaseChildren();
        parent = nullptr;
        throw;
    }
    scope.Commit({this}, "cmGroupNode::Serialize - damaged child list");
}

// Copies the subtree by cloning child after child. A child whose clone is null, is a placeholder
// or already has a parent is left out of the copy.
std::unique_ptr<cmObjectNode> cmGroupNode::Clone() const
{
    auto group = std::make_unique<cmGroupNode>();
    group->CopyFrom(this);
    for (const cmObjectNode* child : m_children) {
        std::unique_ptr<cmObjectNode> copy = child->Clone();
        // The unique_ptr lets go only after the group has taken the node; a refused copy is freed
        // at the end of the pass.
        if (copy && !copy->parent && !copy->placeholder && group->AddChild(copy.get(), true))
            copy.release();
    }
    return group;
}

int cmGroupNode::GetMemorySize() const
{
    int size = int(sizeof(cmGroupNode));
    for (const cmObjectNode* child : m_children)
        size += child->GetMemorySize();
    return size;
}

// Texture mode is handed down to the children, while other modes stay with the group. The result
// speaks for the group alone, not for the children.
bool cmGroupNode::SetColourMode(int mode)
{
    const bool set = cmObjectNode::SetColourMode(mode);
    if (colourMode == colourTexture)
        for (cmObjectNode* child : m_children)
            child->SetColourMode(colourTexture);
    return set;
}

bool cmGroupNode::HasModel() const
{
    // all_of is true for an empty list, so the empty test is what makes a group without children
    // answer false.
    return !m_children.empty() &&
           std::all_of(m_children.begin(), m_children.end(), [](const cmObjectNode* c) { return c->HasModel(); });
}

bool cmGroupNode::IsTextureActive() const
{
    return colourMode == colourTexture && !m_children.empty() &&
           std::all_of(m_children.begin(), m_children.end(),
                       [](const cmObjectNode* c) { return c->IsTextureActive(); });
}

bool cmGroupNode::HasTexture() const
{
    return !m_children.empty() &&
           std::all_of(m_children.begin(), m_children.end(), [](const cmObjectNode* c) { return c->HasTexture(); });
}

// Stops at the first child that refuses; the children before it keep the new texture. An empty
// group reports success.
bool cmGroupNode::SetTexture(const QString& path, const QString& textureName)
{
    for (cmObjectNode* child : m_children)
        if (!child->SetTexture(path, textureName))
            return false;
    return true;
}

void cmGroupNode::RemoveTexture()
{
    for (cmObjectNode* child : m_children)
        child->RemoveTexture();
    if (colourMode == colourTexture)
        SetColourMode(colourBelow);
}

void cmGroupNode::GetTexturePath(QString& path) const
{
    path.clear();
    if (!m_children.empty())
        m_children.front()->GetTexturePath(path);
}

void cmGroupNode::GetTextureName(QString& textureName) const
{
    textureName.clear();
    if (!m_children.empty())
        m_children.front()->GetTextureName(textureName);
}

// Children return boxes already placed by their own transforms, so the merge is in the group's
// coordinates. PlaceBox then carries it through the group's transform, and localBox stays behind
// for instances of this group to read.
void cmGroupNode::ComputeBoundingBox(geBox2& out)
{
    localBox.SetInvalid();
    for (cmObjectNode* child : m_children) {
        geBox2 childBox;
        child->ComputeBoundingBox(childBox);
        localBox.Merge(childBox);
    }
    box = PlaceBox(transform, localBox);
    out = box;
}

void cmGroupNode::ResolveInstances()
{
    for (cmObjectNode* child : m_children)
        child->ResolveInstances();
}

void cmGroupNode::ReleaseInstances()
{
    for (cmObjectNode* child : m_children)
        child->ReleaseInstances();
}

void cmGroupNode::SetSelected(bool on)
{
    cmObjectNode::SetSelected(on);
    for (cmObjectNode* child : m_children)
        child->SetSelected(on);
}

bool cmGroupNode::CanTake(const cmObjectNode* node) const
{
    if (!node || node->parent || node->placeholder || node == this)
        return false;
    // A group may not hold one of its own ancestors, nor a tree's root.
    if (auto* group = fwDynamicCast<cmGroupNode>(node); group && group->GetTree())
        return false;
    // Climbs from this group towards the root: moving A into its own grandchild C meets B, then A,
    // and is refused. The step limit ends the walk even if the parent links ran in a circle.
    int steps = 0;
    for (const cmGroupNode* up = parent; up && steps <= kMaxTreeDepth; up = up->parent, ++steps)
        if (up == node)
            return false;
    return true;
}

bool cmGroupNode::AddChild(cmObjectNode* node, bool atTail)
{
    if (!CanTake(node))
        return false;
    node->SetParent(this);
    if (atTail)
        m_children.push_back(node);
    else
        m_children.insert(m_children.begin(), node);
    return true;
}

// False covers two outcomes: the node was refused and still belongs to the caller, or the id was
// not found and the node now belongs to this group as its last child.
bool cmGroupNode::InsertChildAfter(cmObjectNode* node, const UUID& after)
{
    if (!CanTake(node))
        return false;
    node->SetParent(this);
    if (after == UUID{}) {
        m_children.insert(m_children.begin(), node);
        return true;
    }
    const auto it =
        std::find_if(m_children.begin(), m_children.end(), [&](const cmObjectNode* c) { return c->id == after; });
    if (it == m_children.end()) {
        m_children.push_back(node);
        return false;
    }
    m_children.insert(it + 1, node);
    return true;
}

cmObjectNode* cmGroupNode::DetachChild(const UUID& childId, bool recursive)
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        cmObjectNode* child = m_children[i];
        if (child->id == childId) {
            m_children.erase(m_children.begin() + long(i));
            // Runs after the erase, so the detached child is not visited itself. The search covers
            // the group that held the child and the groups below it.
            DeleteReferencingNodes(childId, true);
            return child;
        }
        if (recursive)
            if (auto* group = fwDynamicCast<cmGroupNode>(child))
                if (cmObjectNode* found = group->DetachChild(childId, true))
                    return found;
    }
    return nullptr;
}

// The index moves on only when nothing was erased, since the next child has then slid into place
// i. A matching child is deleted whole, without a search inside it.
int cmGroupNode::DeleteReferencingNodes(const UUID& referencedId, bool recursive)
{
    int count = 0;
    for (size_t i = 0; i < m_children.size();) {
        cmObjectNode* child = m_children[i];
        if (child->ReferencesNode(referencedId)) {
            m_children.erase(m_children.begin() + long(i));
            delete child;
            ++count;
            continue;
        }
        if (recursive)
            if (auto* group = fwDynamicCast<cmGroupNode>(child))
                count += group->DeleteReferencingNodes(referencedId, true);
        ++i;
    }
    return count;
}

cmObjectNode* cmGroupNode::FindNode(const UUID& nodeId, bool recursive) const
{
    for (cmObjectNode* child : m_children) {
        if (child->id == nodeId)
            return child;
        if (recursive)
            if (auto* group = fwDynamicCast<cmGroupNode>(child))
                if (cmObjectNode* found = group->FindNode(nodeId, true))
                    return found;
    }
    return nullptr;
}

bool cmGroupNode::GetPreviousSibling(const UUID& nodeId, UUID& previous) const
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i]->id == nodeId) {
            previous = i ? m_children[i - 1]->id : UUID{};
            return true;
        }
    }
    return false;
}

void cmGroupNode::DeleteChildren()
{
    while (!m_children.empty()) {
        cmObjectNode* child = m_children.back();
        // The entry goes before the node, so the list never names a node that is being destroyed.
        m_children.pop_back();
        delete child;
    }
}
