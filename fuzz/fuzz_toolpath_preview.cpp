// Feeds arbitrary bytes to the toolpath preview's archive reader (the drawing object base record, the toolpath
// id, the paths, the diameter, flags and style). Anything but a clean exception is a fault.
#include "drawing/vcCadToolpathPreview.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fwMemFile file(data, size);
    fwArchive ar(&file, fwArchive::load);
    try {
        std::unique_ptr<vcCadToolpathPreview> p(ar.ReadObjectOf<vcCadToolpathPreview>());
        if (p)
            (void)p->GetBoundingBox();
    } catch (const fwException&) {
    }
    return 0;
}
