// Feeds arbitrary bytes to the drawing model's readers: the drawing stream of a job (a layer manager with its
// layers, objects and sheets) and single object references of the drawing classes. A manager that reads is then
// used: every object selected and deselected by id, and the manager written and read again. Anything but a clean
// exception is a fault.
#include "drawing/vcCadDocument.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcSelectionList.h"
#include "drawing/veEntityGroup.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "platform/fw/fwObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

class Document : public vcCadDocument
{
public:
    ~Document() override { selection.ResetList(); }
    vcCadLayerManager* GetLayerManager() override { return &layers; }
    vcSelectionList* GetSelection() override { return &selection; }
    vcCadLayerManager layers;
    vcSelectionList selection;
};

void Exercise(Document& doc)
{
    veEntityGroup all;
    for (POSITION pos = doc.layers.GetHeadPosition(); pos;) {
        const vcCadObjectList& objects = vcCadLayerManager::GetNext(pos)->GetObjects();
        for (POSITION at = objects.GetHeadPosition(); at;)
            all.AddId(vcCadObjectList::GetNext(at)->GetId());
    }
    all.SelectInDocument(&doc, true);
    geBox2 box;
    doc.layers.GetBoundingBox(box, true);
    doc.layers.GetActiveLayer();
    all.SelectInDocument(&doc, false);

    fwMemFile file;
    {
        fwArchive out(&file, fwArchive::store);
        doc.layers.Serialize(out);
        out.Close();
    }
    file.SeekToBegin();
    fwArchive in(&file, fwArchive::load);
    vcCadLayerManager again;
    again.Serialize(in);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses what the rest is read as.
    const uint8_t mode = data[0];
    fwMemFile file(data + 1, size - 1);
    fwArchive ar(&file, fwArchive::load);
    try {
        if (mode % 2 == 0) {
            if (ar.ReadInt32() > 1)
                return 0;
            Document doc;
            doc.layers.Serialize(ar);
            Exercise(doc);
        } else {
            std::vector<std::unique_ptr<fwObject>> objects;
            for (int i = 0; i < 16 && !ar.AtEnd(); ++i) {
                fwObject* obj = ar.ReadObject(fwObject::ThisClass());
                if (obj && ar.LastObjectWasNew())
                    objects.emplace_back(obj);
            }
        }
    } catch (const fwException&) {
    }
    return 0;
}
