/*
 * Places a model that a tree record holds, naming its node by UUID. Target returns the pointer
 * cached by ResolveInstances or looks the record up in the tree, and model, texture and colour
 * calls pass through it, so a texture set here lands on the shared node. The constructor takes a
 * use of the record when given a tree, and the destructor returns it unless the id has been
 * cleared.
 */
#include "view3d/cmInstanceNode.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "view3d/cmModelTree.h"
#include "view3d/cmNodeLoadScope.h"

FW_IMPLEMENT_SERIAL(cmInstanceNode, cmObjectNode, 1)

namespace {
constexpr int kOldestVersion = 2;
} // namespace

cmInstanceNode::cmInstanceNode() = default;

cmInstanceNode::cmInstanceNode(const UUID& modelId, const cmObjectNode* source, cmModelTree* tree)
    : referencedId(modelId)
{
    if (tree) {
        tree->AddUse(referencedId);
        if (!source)
            source = tree->GetRecordNode(referencedId);
    }
    if (source)
        CopyFrom(source);
}

cmInstanceNode::~cmInstanceNode()
{
    // A nil id means there is no use to give back, as after ClearReference.
    if (referencedId == UUID{})
        return;
    if (cmModelTree* tree = GetModelTree())
        tree->ReleaseUse(referencedId, true);
}

void cmInstanceNode::Serialize(fwArchive& ar)
{
    cmNodeLoadScope scope(ar, this);
    if (ar.IsStoring()) {
        SerializeNode(ar);
        // The fixed 1.0 and false fill the places of a scale factor and a texture flag, which the
        // loader still reads but ignores in version 5.
        ar << int32_t(kArchiveVersion) << referencedId << 1.0f << false;
        return;
    }
    try {
        SerializeNode(ar);
        const int32_t version = ar.ReadInt32();
        if (version < kOldestVersion || version > kArchiveVersion)
            throw fwTextException("cmInstanceNode::Serialize - wrong version");
        ar >> referencedId;
        if (version >= 3) {
            float factor = 1.0f;
            bool textured = false;
            ar >> factor >> textured;
            // The factor counts in version 3 alone and the flag in versions 3 and 4; version 2 has
            // neither in the stream.
            if (version <= 3)
                scaleFactor = factor;
            if (version <= 4 && textured)
                colourMode = colourTexture;
        }
    } catch (...) {
        parent = nullptr;
        // Loading has taken no use of the record, so the id is cleared to keep the destructor from
        // releasing one.
        ClearReference();
        throw;
    }
    scope.Commit({this}, "cmInstanceNode::Serialize - damaged node");
}

bool cmInstanceNode::ReferencesNode(const UUID& nodeId) const
{
    return referencedId == nodeId;
}

std::unique_ptr<cmObjectNode> cmInstanceNode::Clone() const
{
    // Passing this instance as the source copies its own properties instead of those of the
    // record's node.
    return std::make_unique<cmInstanceNode>(referencedId, this, GetModelTree());
}

cmObjectNode* cmInstanceNode::Target() const
{
    if (referenced)
        return referenced;
    cmModelTree* tree = GetModelTree();
    return tree ? tree->GetRecordNode(referencedId) : nullptr;
}

bool cmInstanceNode::SetColourMode(int mode)
{
    const bool set = cmObjectNode::SetColourMode(mode);
    if (!parent)
        return set;
    cmObjectNode* node = Target();
    if (!node)
        return false;
    // Passes on the mode this node ended up with, which need not be the one asked for.
    node->SetColourMode(colourMode);
    return set;
}

bool cmInstanceNode::HasModel() const
{
    const cmObjectNode* node = Target();
    return node && node->HasModel();
}

bool cmInstanceNode::IsTextureActive() const
{
    const cmObjectNode* node = Target();
    return colourMode == colourTexture && node && node->IsTextureActive();
}

bool cmInstanceNode::HasTexture() const
{
    const cmObjectNode* node = Target();
    return node && node->HasTexture();
}

bool cmInstanceNode::SetTexture(const QString& path, const QString& textureName)
{
    cmObjectNode* node = Target();
    return node && node->SetTexture(path, textureName);
}

void cmInstanceNode::RemoveTexture()
{
    if (cmObjectNode* node = Target())
        node->RemoveTexture();
    if (colourMode == colourTexture)
        SetColourMode(colourBelow);
}

void cmInstanceNode::GetTexturePath(QString& path) const
{
    path.clear();
    if (const cmObjectNode* node = Target())
        node->GetTexturePath(path);
}

void cmInstanceNode::GetTextureName(QString& textureName) const
{
    textureName.clear();
    if (const cmObjectNode* node = Target())
        node->GetTextureName(textureName);
}

void cmInstanceNode::ComputeBoundingBox(geBox2& out)
{
    // The target's localBox is read as it stands, so it must have been computed before this call.
    // The target's own transform plays no part; the instance's transform replaces it.
    const cmObjectNode* node = Target();
    localBox = node ? node->localBox : geBox2();
    box = PlaceBox(transform, localBox);
    out = box;
}

void cmInstanceNode::ResolveInstances()
{
    cmModelTree* tree = GetModelTree();
    referenced = tree ? tree->GetRecordNode(referencedId) : nullptr;
}

void cmInstanceNode::ReleaseInstances()
{
    referenced = nullptr;
}

void cmInstanceNode::AddUse(cmModelTree* tree)
{
    if (tree)
        tree->AddUse(referencedId);
}
