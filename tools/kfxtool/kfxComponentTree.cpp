/*
 * Keeps a component tree in maps keyed by the raw bytes of a UUID: instance nodes, model records
 * with their reference counts, groups, and a map from child to parent. Detaching an instance or
 * taking a model node hands a raw pointer to the caller, and adding it again gives ownership back
 * to the maps. Grouping, ungrouping and giving a group a new id change the group map and the
 * parent map together, so ParentOf follows them. The working model is cleared and rebuilt by
 * separate calls: a rebuild alone leaves the cells written earlier.
 */
#include "tools/kfxtool/kfxComponentTree.h"

#include "drawing/vcCadBitmapImage.h"
#include "platform/fw/fwArchive.h"
#include "util/utUuid.h"

#include <QImage>

#include <algorithm>

#include <cstring>

FW_IMPLEMENT_SERIAL(kfxModelNode, fwObject, 1)
FW_IMPLEMENT_SERIAL(kfxInstanceNode, fwObject, 1)
FW_IMPLEMENT_DYNAMIC(kfxNodeProperties, fwObject)

void kfxModelNode::Serialize(fwArchive& ar)
{
    // The model is dereferenced without a test, so a node must own one before it is stored.
    // Reading takes the id and the model in the order they were written.
    if (ar.IsStoring()) {
        ar << id;
        model->WriteToArchive(ar);
    } else {
        ar >> id;
        model = std::make_unique<cmMeshModel>();
        model->ReadFromArchive(ar);
    }
}

void kfxInstanceNode::Serialize(fwArchive& ar)
{
    // The working flag is not written, so an instance newly made by reading starts with it off.
    if (ar.IsStoring())
        ar << id << modelId << preview;
    else
        ar >> id >> modelId >> preview;
}

namespace {

UUID NewId()
{
    UUID id{};
    utUuidCreate(&id);
    return id;
}

kfxInstanceNode* AsInstance(fwObject* node)
{
    // The cast is unchecked: a caller that may hold another class must ask IsInstanceNode first.
    return static_cast<kfxInstanceNode*>(node);
}
const kfxInstanceNode* AsInstance(const fwObject* node)
{
    return static_cast<const kfxInstanceNode*>(node);
}

} // namespace

std::string kfxComponentTree::Key(const UUID& id)
{
    // The length is passed explicitly, so zero bytes inside the id stay part of the key instead of
    // ending it.
    return std::string(reinterpret_cast<const char*>(&id), sizeof id);
}

kfxInstanceNode* kfxComponentTree::AddComponent(std::unique_ptr<cmMeshModel> model)
{
    auto record = std::make_unique<kfxModelNode>();
    record->id = NewId();
    record->model = std::move(model);
    auto* node = new kfxInstanceNode;
    node->id = NewId();
    node->modelId = record->id;
    // The key is built before the record is moved into the map, because the move leaves the local
    // pointer null.
    const std::string modelKey = Key(record->id);
    records[modelKey] = Record{std::move(record), 1};
    instances[Key(node->id)].reset(node);
    return node;
}

kfxInstanceNode* kfxComponentTree::Instance(const UUID& id)
{
    auto it = instances.find(Key(id));
    return it == instances.end() ? nullptr : it->second.get();
}

UUID kfxComponentTree::ParentOf(const UUID& node) const
{
    auto it = parents.find(Key(node));
    // A zero id answers both for a top-level node and for an unknown one.
    return it == parents.end() ? UUID{} : it->second;
}

bool kfxComponentTree::IsInstanceNode(const fwObject* node) const
{
    return fwDynamicCast<kfxInstanceNode>(node) != nullptr;
}

bool kfxComponentTree::IsModelNode(const fwObject* node) const
{
    return fwDynamicCast<kfxModelNode>(node) != nullptr;
}

UUID kfxComponentTree::GetNodeId(const fwObject* node) const
{
    return AsInstance(node)->id;
}

UUID kfxComponentTree::GetModelId(const fwObject* node) const
{
    return AsInstance(node)->modelId;
}

UUID kfxComponentTree::GetNodeUUIDParameter(const fwObject* node, const char* name) const
{
    return std::strcmp(name, kAssociatedPreview) == 0 ? AsInstance(node)->preview : UUID{};
}

void kfxComponentTree::SetWorkingModelFlag(fwObject* node, bool on)
{
    AsInstance(node)->workingFlag = on;
}

void kfxComponentTree::DetachNode(fwObject* node)
{
    // The slot gives up its pointer before it is erased; erasing it first would delete the node
    // the caller still holds.
    const std::string key = Key(AsInstance(node)->id);
    instances[key].release();
    instances.erase(key);
    parents.erase(key);
}

fwObject* kfxComponentTree::TakeModelNode(fwObject* instance)
{
    // The record stays in the map with one reference fewer and no node. AddModelRecord followed by
    // AddModelReference undoes this: a count of 1 goes to 0 here and back to 1 there. With
    // loseModelNodes on, the count still drops but the node stays in the record.
    Record& r = records[Key(AsInstance(instance)->modelId)];
    --r.references;
    return loseModelNodes ? nullptr : r.node.release();
}

void kfxComponentTree::ClearModelId(fwObject* instance)
{
    AsInstance(instance)->modelId = UUID{};
}

void kfxComponentTree::AddModelRecord(fwObject* modelNode)
{
    auto* m = static_cast<kfxModelNode*>(modelNode);
    // Only the node is put back; the reference count is left to AddModelReference.
    records[Key(m->id)].node.reset(m);
}

void kfxComponentTree::AddModelReference(fwObject* instance)
{
    ++records[Key(AsInstance(instance)->modelId)].references;
}

void kfxComponentTree::AddNode(fwObject* instance)
{
    instances[Key(AsInstance(instance)->id)].reset(AsInstance(instance));
}

bool kfxComponentTree::UngroupComponent(const UUID& group)
{
    auto it = groups.find(Key(group));
    if (it == groups.end())
        return false;
    // The children move up to the group's own parent. A zero parent is stored as an entry, which
    // ParentOf answers just like a missing one.
    for (const UUID& child : it->second.children)
        parents[Key(child)] = it->second.parent;
    groups.erase(it);
    return true;
}

UUID kfxComponentTree::GroupComponents(const std::vector<UUID>& components, const UUID& parent)
{
    // Every component is checked before anything changes, so a refused call leaves no half-made
    // group. Only instance nodes pass; the id of a group is refused.
    for (const UUID& c : components)
        if (!Instance(c))
            return UUID{};
    const UUID id = NewId();
    Group& g = groups[Key(id)];
    g.parent = parent;
    g.children = components;
    for (const UUID& c : components)
        parents[Key(c)] = id;
    return id;
}

bool kfxComponentTree::SetNodeId(const UUID& node, const UUID& id)
{
    auto it = groups.find(Key(node));
    if (it == groups.end())
        return false;
    // The group is moved out before its entry is erased, and the children are pointed at the new
    // id before it is stored again.
    Group g = std::move(it->second);
    groups.erase(it);
    for (const UUID& c : g.children)
        parents[Key(c)] = id;
    groups[Key(id)] = std::move(g);
    return true;
}

std::unique_ptr<fwObject> kfxComponentTree::CopyNodeProperties(const UUID& node, uint32_t mask)
{
    auto it = groups.find(Key(node));
    if (it == groups.end())
        return nullptr;
    auto copy = std::make_unique<kfxNodeProperties>();
    copy->colour = it->second.properties.colour;
    copy->mask = mask;
    copy->reset = true;
    return copy;
}

bool kfxComponentTree::ApplyNodeProperties(const UUID& node, const fwObject& properties, uint32_t mask)
{
    auto it = groups.find(Key(node));
    // Properties of another class make the cast null, and the call answers false without a change.
    const auto* p = fwDynamicCast<kfxNodeProperties>(&properties);
    if (it == groups.end() || !p)
        return false;
    it->second.properties.colour = p->colour;
    it->second.properties.mask = mask;
    return true;
}

void kfxComponentTree::ComputeBoundingBox(const UUID& node)
{
    auto it = groups.find(Key(node));
    if (it != groups.end())
        it->second.boxComputed = true;
}

void kfxComponentTree::ClearWorkingModel()
{
    if (working)
        working->Fill(kUnsetHeight, true);
}

// The flagged components' set cells are written into the working model's grid (a component of another grid
// gives the cells they share).
void kfxComponentTree::RebuildWorkingModel()
{
    if (!working)
        return;
    for (auto& [key, node] : instances) {
        if (!node->workingFlag)
            continue;
        // A cleared or unknown model id gives an empty record, which the next test skips.
        const Record& r = records[Key(node->modelId)];
        if (!r.node || !r.node->model)
            continue;
        const cmMeshModel& m = *r.node->model;
        // Only the overlap of both grids is copied: a 10 by 8 model on a 6 by 12 working model
        // gives 6 by 8 cells. Instances come in key order, so where two set the same cell the
        // later key wins.
        for (int j = 0; j < std::min(m.GetCellsY(), working->GetCellsY()); ++j)
            for (int i = 0; i < std::min(m.GetCellsX(), working->GetCellsX()); ++i)
                if (!IsUnsetFloat(m.GetHeight(i, j)))
                    working->SetHeight(i, j, m.GetHeight(i, j));
    }
    working->OnChanged(false);
}

bool kfxComponentTree::HasNode(const UUID& id) const
{
    return instances.count(Key(id)) != 0 || groups.count(Key(id)) != 0;
}

void kfxComponentTree::SetNodeUUIDParameter(const UUID& node, const char* name, const UUID& value)
{
    if (std::strcmp(name, kAssociatedPreview) != 0)
        return;
    if (kfxInstanceNode* n = Instance(node))
        n->preview = value;
}

std::unique_ptr<vcCadBitmapImage> kfxComponentTree::RenderPreview(const UUID&, int, int, geBox2& box)
{
    QImage image(2, 2, QImage::Format_Indexed8);
    image.setColorCount(2);
    image.fill(1);
    box = geBox2(gePoint2(0, 0), gePoint2(2, 2));
    return std::make_unique<vcCadBitmapImage>(image);
}

kfxComponentTree& kfxDrawingComponents()
{
    // Built at the first call and kept until the program ends, so all callers share one state.
    static kfxComponentTree tree;
    return tree;
}
