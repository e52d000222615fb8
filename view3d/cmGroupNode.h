#pragma once
// A component group: an ordered list of owned child nodes whose heights are combined among themselves first
// (starting from nothing, in list order) and then folded into what lies below the group. The tree's root is a group
// embedded in the tree, the only group whose `tree` is set.

#include "view3d/cmObjectNode.h"

#include <vector>

class cmMeshModel;
class utProgressBar;
class y3dTextureImage;

class cmGroupNode : public cmObjectNode
{
    FW_DECLARE_SERIAL(cmGroupNode)
public:
    static constexpr int kArchiveVersion = 3;
    // A combination hands out the target's rows in blocks of one tile row.
    static constexpr int kRowBlock = 16;

    // Combine mode 0.
    cmGroupNode();
    explicit cmGroupNode(const QString& name);
    ~cmGroupNode() override;

    void Serialize(fwArchive& ar) override;
    std::unique_ptr<cmObjectNode> Clone() const override;
    int GetMemorySize() const override;
    bool SetColourMode(int mode) override;
    bool HasModel() const override;
    bool IsTextureActive() const override;
    bool HasTexture() const override;
    bool SetTexture(const QString& path, const QString& name) override;
    void RemoveTexture() override;
    void GetTexturePath(QString& path) const override;
    void GetTextureName(QString& name) const override;
    void ComputeBoundingBox(geBox2& out) override;
    void ResolveInstances() override;
    void ReleaseInstances() override;
    float GetLocalHeight(const gePoint2& local, float z, COLORREF* colour, bool includeHidden,
                         bool selectedOnly) const override;
    void SetSelected(bool on) override;

    // False for null, a node with a parent or a placeholder; else the node joins at the end or at the front.
    bool AddChild(cmObjectNode* node, bool atTail);
    // Refused like AddChild; a nil `after` puts the node first, else right after that child. When no child has
    // that id the node is appended and the result is false.
    bool InsertChildAfter(cmObjectNode* node, const UUID& after);
    // Unlinks, without deleting, the first child with the id (in sub-groups too when `recursive`) and deletes the
    // instances of it; the node keeps its parent. Null when none.
    cmObjectNode* DetachChild(const UUID& id, bool recursive);
    // Deletes every child that references the id; the number deleted.
    int DeleteReferencingNodes(const UUID& id, bool recursive);
    // Depth first, a child before its own children.
    cmObjectNode* FindNode(const UUID& id, bool recursive) const;
    // True when a child has the id; `previous` gets the id of the child before it (nil for the first).
    bool GetPreviousSibling(const UUID& id, UUID& previous) const;
    // Deletes every child, the last first.
    void DeleteChildren();
    // Clears the list without deleting the children (their owner is elsewhere).
    void ReleaseChildren() { m_children.clear(); }

    // Combines this group's heights (and colours) into every cell of the target (cmObjectNodeHeights.cpp).
    bool CombineIntoModel(cmMeshModel* target, y3dTextureImage* colours, bool selectedOnly, utProgressBar* progress);

    const std::vector<cmObjectNode*>& GetChildren() const { return m_children; }
    bool IsEmpty() const { return m_children.empty(); }
    cmModelTree* GetTree() const { return m_tree; }
    void SetTree(cmModelTree* tree) { m_tree = tree; }

private:
    bool CanTake(const cmObjectNode* node) const;

    std::vector<cmObjectNode*> m_children; // owned
    cmModelTree* m_tree = nullptr;         // set in the root only
};
