#pragma once
// The node that holds a component's height model (and its texture). Model nodes live in the tree's model records;
// instances place them in the tree. A model node created without a model is a placeholder, which no group takes.

#include "view3d/cmObjectNode.h"

class cmMeshModel;
class y3dTextureImage;

class cmModelNode : public cmObjectNode
{
    FW_DECLARE_SERIAL(cmModelNode)
public:
    static constexpr int kArchiveVersion = 2;
    static constexpr int kMeshModelType = 1;

    cmModelNode();
    cmModelNode(cmMeshModel* model, int combineMode, bool ownsModel, const QString& name);
    ~cmModelNode() override;

    void Serialize(fwArchive& ar) override;
    int GetMemorySize() const override;
    bool HasModel() const override { return true; }
    bool IsTextureActive() const override { return textureEnabled && texture; }
    bool HasTexture() const override { return texture != nullptr; }
    bool SetTexture(const QString& path, const QString& name) override;
    void RemoveTexture() override;
    void GetTexturePath(QString& path) const override;
    void GetTextureName(QString& name) const override;
    void ComputeBoundingBox(geBox2& out) override;
    float GetLocalHeight(const gePoint2& local, float z, COLORREF* colour, bool includeHidden,
                         bool selectedOnly) const override;

    cmMeshModel* GetModel() const { return model; }
    bool OwnsModel() const { return ownsModel; }
    y3dTextureImage* GetTexture() const { return texture; }
    bool IsTextureEnabled() const { return textureEnabled; }
    void SetTextureEnabled(bool on) { textureEnabled = on; }

private:
    cmMeshModel* model = nullptr;
    bool ownsModel = false;
    bool modelFromArchive = false;      // a model read from an archive belongs to the node whatever ownsModel says
    y3dTextureImage* texture = nullptr; // owned
    bool textureEnabled = false;
};
