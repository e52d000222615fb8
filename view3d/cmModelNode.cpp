/*
 * Carries a height model and an optional texture through construction, archiving and deletion. The
 * destructor deletes the model if either ownership flag is set, and the texture in any case.
 * Serialize and the constructor that takes a model end by computing the bounding box. Dropping the
 * texture also moves the colour mode away from it.
 */
#include "view3d/cmModelNode.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "view3d/cmMeshModel.h"
#include "view3d/cmNodeLoadScope.h"
#include "view3d/y3dTextureImage.h"

FW_IMPLEMENT_SERIAL(cmModelNode, cmObjectNode, 1)

cmModelNode::cmModelNode() = default;

cmModelNode::cmModelNode(cmMeshModel* heights, int mode, bool owns, const QString& nodeName)
    : cmObjectNode(mode, nodeName), model(heights), ownsModel(owns)
{
    placeholder = !model;
    geBox2 out;
    ComputeBoundingBox(out);
}

cmModelNode::~cmModelNode()
{
    if (ownsModel || modelFromArchive)
        delete model;
    delete texture;
}

void cmModelNode::Serialize(fwArchive& ar)
{
    cmNodeLoadScope scope(ar, this);
    if (ar.IsStoring()) {
        SerializeNode(ar);
        ar << int32_t(kArchiveVersion) << ownsModel << int32_t(kMeshModelType);
        cmMeshModel empty;
        // The format has no mark for a missing model, so an empty one is written in its place.
        cmMeshModel* heights = model ? model : &empty;
        heights->CheckValid();
        heights->WriteToArchive(ar);
        ar.WriteObject(texture);
        ar << textureEnabled;
        return;
    }
    try {
        SerializeNode(ar);
        const int32_t version = ar.ReadInt32();
        if (version < 0 || version > kArchiveVersion)
            throw fwTextException("cmModelNode::Serialize - wrong version");
        ar >> ownsModel;
        if (ar.ReadInt32() != kMeshModelType)
            throw fwTextException("cmModelNode::Serialize - wrong model type");
        // Held by a unique_ptr until fully read, so that a read that throws frees it and leaves
        // the current model in place.
        auto heights = std::make_unique<cmMeshModel>();
        heights->ReadFromArchive(ar);
        if (ownsModel || modelFromArchive)
            delete model;
        model = heights.release();
        modelFromArchive = true;
        // Older versions end after the model and keep the node's present texture.
        if (version >= 2) {
            y3dTextureImage* picture = ar.ReadObjectOf<y3dTextureImage>();
            // A reference to an object read earlier would give the picture two owners, and both
            // would delete it.
            if (picture && !ar.LastObjectWasNew())
                throw fwTextException("cmModelNode::Serialize - damaged texture");
            delete texture;
            texture = picture;
            ar >> textureEnabled;
        }
    } catch (...) {
        parent = nullptr;
        throw;
    }
    geBox2 out;
    ComputeBoundingBox(out);
    scope.Commit({this}, "cmModelNode::Serialize - damaged node");
}

int cmModelNode::GetMemorySize() const
{
    int64_t size = int64_t(sizeof(cmModelNode));
    if (ownsModel && model)
        size += model->GetMemorySize(nullptr);
    if (texture && texture->GetImage())
        size += 4 * (int64_t(texture->GetImage()->Width()) + 1) * (int64_t(texture->GetImage()->Height()) + 1);
    return int(std::min<int64_t>(size, INT32_MAX));
}

bool cmModelNode::SetTexture(const QString& path, const QString& textureName)
{
    // Paths that differ only in case count as the same texture, which is neither reloaded nor
    // switched on again.
    if (texture && texture->GetPath().compare(path, Qt::CaseInsensitive) == 0)
        return true;
    // The old texture goes first, so a picture without an image leaves the node with none.
    RemoveTexture();
    auto picture = std::make_unique<y3dTextureImage>(path, textureName);
    if (!picture->HasImage())
        return false;
    if (model)
        picture->FitToGrid(model->GetCellsX(), model->GetCellsY());
    texture = picture.release();
    textureEnabled = true;
    return true;
}

void cmModelNode::RemoveTexture()
{
    delete texture;
    texture = nullptr;
    // Otherwise the node would go on asking for colours from a texture it no longer has.
    if (colourMode == colourTexture)
        SetColourMode(colourBelow);
}

void cmModelNode::GetTexturePath(QString& path) const
{
    path = texture ? texture->GetPath() : QString();
}

void cmModelNode::GetTextureName(QString& textureName) const
{
    textureName = texture ? texture->GetName() : QString();
}

void cmModelNode::ComputeBoundingBox(geBox2& out)
{
    localBox.SetInvalid();
    if (model)
        model->GetBoundingBox2D(localBox);
    box = PlaceBox(transform, localBox);
    out = box;
}
