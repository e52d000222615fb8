// Feeds arbitrary bytes to the readers of the component tree: the whole tree's archive (the root written inline,
// model records and nodes) and single node objects. A tree that reads is then checked, measured, combined into a
// small model, previewed and written again. Anything but a clean refusal or exception is a fault.
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "view3d/cmGroupNode.h"
#include "view3d/cmMeshModel.h"
#include "view3d/cmModelTree.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void Exercise(cmModelTree& tree)
{
    (void)tree.ValidateRecords();
    tree.UpdateBoundingBox();
    cmMeshModel target(24, 24, 24.0, 24.0);
    (void)tree.CombineIntoModel(&target, nullptr, false, nullptr);
    geBox2 box;
    tree.GetRoot().ResolveInstances();
    for (cmObjectNode* child : tree.GetRoot().GetChildren())
        (void)child->CreatePreviewImage(64, box, 1);
    tree.GetRoot().ReleaseInstances();
    fwMemFile out;
    fwArchive ar(&out, fwArchive::store);
    tree.Serialize(ar);
    ar.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    fwMemFile file(data + 1, size - 1);
    fwArchive ar(&file, fwArchive::load);
    try {
        if (mode % 2 == 0) {
            cmModelTree tree;
            tree.Serialize(ar);
            Exercise(tree);
        } else {
            std::unique_ptr<cmObjectNode> node(ar.ReadObjectOf<cmObjectNode>());
            if (node) {
                cmModelTree tree;
                if (tree.AddNode(node.get(), true, nullptr))
                    (void)node.release();
                Exercise(tree);
            }
        }
    } catch (const fwException&) {
    }
    ar.Abort();
    return 0;
}
