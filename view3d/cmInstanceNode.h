#pragma once
// A placement of a model held by a record of the tree: the instance names the record's model node by UUID and
// takes one use of the record for as long as it lives in the tree (deleting the last instance of a model deletes
// the record and its model).

#include "view3d/cmObjectNode.h"

class cmInstanceNode : public cmObjectNode
{
    FW_DECLARE_SERIAL(cmInstanceNode)
public:
    static constexpr int kArchiveVersion = 5;

    cmInstanceNode();
    // With a tree the instance adds a use to the record of `referencedId` and copies the properties of `source`
    // (the record's node when `source` is null; the defaults when there is no record).
    cmInstanceNode(const UUID& referencedId, const cmObjectNode* source, cmModelTree* tree);
    // Releases the record's use while the instance is inside a tree.
    ~cmInstanceNode() override;

    void Serialize(fwArchive& ar) override;
    bool ReferencesNode(const UUID& id) const override;
    std::unique_ptr<cmObjectNode> Clone() const override;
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

    // The destructor then releases nothing.
    void ClearReference() { referencedId = UUID{}; }
    // One more use of the record of referencedId in the tree (nothing without a tree).
    void AddUse(cmModelTree* tree);

    const UUID& GetReferencedId() const { return referencedId; }
    const cmObjectNode* GetReferenced() const { return referenced; }

private:
    // The resolved node, else the record's node through the tree (null when neither).
    cmObjectNode* Target() const;

    UUID referencedId{};
    cmObjectNode* referenced = nullptr; // valid between ResolveInstances and ReleaseInstances
};
