// Feeds arbitrary bytes to the archive readers of toolpath previews (the drawing object base record, the toolpath
// id, the paths, the diameter, flags and style) and toolpath outlines (the group, the ids, the frame and the
// picture's BMP bytes). Anything but a clean exception is a fault.
#include "drawing/vcCadToolpathOutline.h"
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
        std::unique_ptr<vcCadObject> p(ar.ReadObjectOf<vcCadObject>());
        if (p)
            (void)p->GetBoundingBox();
    } catch (const fwException&) {
    }
    return 0;
}
