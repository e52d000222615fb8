/*
 * Stores and loads a model record as a version, a use count and the node object, in that order,
 * which both branches of Serialize must keep. The record owns its node, so loading replaces and
 * frees the one it held.
 */
#include "view3d/kmmObjectNode.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "view3d/cmModelTree.h"
#include "view3d/cmObjectNode.h"

// Archives have always named the tree as the record's base class.
fwObject* kmmObjectNode::CreateObject()
{
    return new kmmObjectNode;
}
const fwRuntimeClass kmmObjectNode::classkmmObjectNode = {"kmmObjectNode", 1, &kmmObjectNode::CreateObject,
                                                          &cmModelTree::classcmModelTree};
const fwRuntimeClass* kmmObjectNode::GetRuntimeClass() const
{
    return &kmmObjectNode::classkmmObjectNode;
}
static const fwClassRegistrar s_fwRegister_kmmObjectNode(&kmmObjectNode::classkmmObjectNode);

kmmObjectNode::kmmObjectNode() = default;

kmmObjectNode::kmmObjectNode(cmObjectNode* recordNode) : node(recordNode) {}

kmmObjectNode::~kmmObjectNode() = default;

void kmmObjectNode::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(kArchiveVersion) << useCount;
        ar.WriteObject(node.get());
        return;
    }
    // Versions 0 and 1 are read alike; 2 is refused before any member changes.
    const int32_t version = ar.ReadInt32();
    if (version < 0 || version > kArchiveVersion)
        throw fwTextException("kmmObjectNode::Serialize - wrong version");
    ar >> useCount;
    node.reset();
    cmObjectNode* read = ar.ReadObjectOf<cmObjectNode>();
    // An object met earlier in the archive may already have an owner, and taking it here too would
    // delete it twice. The throw comes before node holds the pointer. A null node is accepted.
    if (read && !ar.LastObjectWasNew())
        throw fwTextException("kmmObjectNode::Serialize - damaged record");
    node.reset(read);
}
