// Feeds arbitrary bytes to the readers of the drawing objects of contours, groups, markers, bitmaps and component
// previews: object records, a job's drawing stream, undo snapshots and the bitmap codec. Every object read is then
// used a little (boxes, hit tests, copies, writing it again). Anything but a clean refusal is a fault.
#include "drawing/umVectorUndoRedoState.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadBitmapImage.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectList.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

void Exercise(vcCadObject* obj)
{
    if (!obj)
        return;
    // A read preview must never reach for a component.
    if (auto* preview = fwDynamicCast<vcCadModelPreview>(obj))
        preview->ClearModelId();
    const geBox2 box = obj->GetBoundingBox();
    if (!box.IsInvalid()) {
        vCursorHitQuery query(nullptr, box.Centre(), 0.01 + 0.1 * box.MaxLength(), 3);
        obj->HitTest(&query);
        obj->HitTestBox(box, true, nullptr);
    }
    std::unique_ptr<vcCadObject> copy(obj->Clone());
    fwMemFile out;
    fwArchive ar(&out, fwArchive::store);
    ar.WriteObject(obj);
    ar.Close();
}

void ExerciseList(vcCadObjectList* list)
{
    if (!list)
        return;
    for (POSITION pos = list->GetHeadPosition(); pos;)
        Exercise(vcCadObjectList::GetNext(pos));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    try {
        switch (mode % 4) {
        case 0: { // one object record
            fwMemFile file(data, size);
            fwArchive ar(&file, fwArchive::load);
            std::unique_ptr<fwObject> obj(ar.ReadObject(vcCadObject::ThisClass()));
            if (obj && ar.LastObjectWasNew())
                Exercise(static_cast<vcCadObject*>(obj.get()));
            else
                obj.release();
            break;
        }
        case 1: { // a drawing stream: int 1, then the layer manager
            fwMemFile file(data, size);
            fwArchive ar(&file, fwArchive::load);
            (void)ar.ReadInt32();
            std::unique_ptr<fwObject> obj(ar.ReadObject(vcCadLayerManager::ThisClass()));
            if (!obj || !ar.LastObjectWasNew()) {
                obj.release();
                break;
            }
            auto* layers = static_cast<vcCadLayerManager*>(obj.get());
            for (POSITION pos = layers->GetHeadPosition(); pos;)
                ExerciseList(&vcCadLayerManager::GetNext(pos)->GetObjects());
            break;
        }
        case 2: { // an undo snapshot
            auto snapshot = std::make_unique<fwMemFile>(data, size);
            std::unique_ptr<vcCadObjectList> list(umVectorUndoRedoState::RestoreObjects(snapshot));
            ExerciseList(list.get());
            if (list)
                umVectorUndoRedoState::DeleteOwnCopies(list.release());
            break;
        }
        default: { // the picture codec
            vcCadBitmapImage image;
            if (image.Decode(data, size, vcCadBitmapImage::FormatBmp) && image.MakeIndexed8()) {
                std::vector<uint8_t> out;
                image.Encode(out, vcCadBitmapImage::FormatBmp);
            }
            break;
        }
        }
    } catch (const fwException&) {
    }
    return 0;
}
