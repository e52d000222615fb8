// Feeds arbitrary bytes to the reader of the job's model manager: the stream "ObjectData" as the job file holds it
// (a version, then the manager as an object) or the manager's own archive (the component tree, then its version,
// the composite and working models, the old record list, the base height, the texture name and colour). A manager
// that reads is checked, measured and written again, and what it wrote must read back. Anything but a clean
// refusal or exception is a fault.
#include "app/KorvaneModelManager.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

std::vector<uint8_t> Store(KorvaneModelManager& manager)
{
    fwMemFile out;
    fwArchive ar(&out, fwArchive::store);
    manager.Serialize(ar);
    ar.Close();
    return out.TakeData();
}

void Exercise(KorvaneModelManager& manager)
{
    (void)manager.ValidateRecords();
    manager.UpdateBoundingBox();
    const std::vector<uint8_t> written = Store(manager);
    // What the manager writes must read back.
    KorvaneModelManager back;
    fwMemFile in(written);
    fwArchive ar(&in, fwArchive::load);
    try {
        back.Serialize(ar);
    } catch (const fwException&) {
        std::abort();
    }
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
        std::unique_ptr<KorvaneModelManager> manager;
        if (mode % 2 == 0) {
            if (ar.ReadInt32() > 1)
                throw fwTextException("wrong version");
            manager.reset(ar.ReadObjectOf<KorvaneModelManager>());
            if (manager && !ar.LastObjectWasNew())
                throw fwTextException("damaged model stream");
        } else {
            manager = std::make_unique<KorvaneModelManager>();
            manager->Serialize(ar);
        }
        if (manager)
            Exercise(*manager);
    } catch (const fwException&) {
    }
    ar.Abort();
    return 0;
}
