// Feeds arbitrary bytes to the 2D view's archive readers: the guide manager with its guide records, single
// guides and the snap grid block, then writes back what was read. Anything but a clean exception is a fault.
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "view2d/vcGuideLine.h"
#include "view2d/vcSnap.h"

#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    fwMemFile file(data + 1, size - 1);
    fwArchive ar(&file, fwArchive::load);
    std::unique_ptr<fwObject> obj;
    try {
        switch (mode % 3) {
        case 0: {
            auto manager = std::make_unique<vcGuideLineManager>();
            manager->Serialize(ar);
            obj = std::move(manager);
            break;
        }
        case 1: {
            fwObject* read = ar.ReadObject(fwObject::ThisClass());
            if (read && ar.LastObjectWasNew())
                obj.reset(read);
            break;
        }
        default: {
            auto grid = std::make_unique<vcSnapGrid>();
            grid->Serialize(ar);
            obj = std::move(grid);
            break;
        }
        }
    } catch (const std::exception&) {
    }
    ar.Abort();
    vcSnapGrid::ResetStatics();
    if (!obj)
        return 0;
    QJsonObject fields;
    obj->Dump(fields);
    fwMemFile out;
    fwArchive store(&out, fwArchive::store);
    try {
        store.WriteObject(obj.get());
        store.Close();
    } catch (const std::exception&) {
    }
    return 0;
}
