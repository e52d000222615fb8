// Feeds arbitrary bytes to the profile toolpath's archive reader: the toolpath object (base record, its data
// record with the pass depths and the tolerance), or the data record alone. Anything but a clean exception is a
// fault.
#include "machining/mcProfileToolpath.h"
#include "machining/mcProfileToolpathData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"

#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses what the rest is read as.
    const bool wholeToolpath = (data[0] & 1) == 0;
    fwMemFile file(data + 1, size - 1);
    fwArchive ar(&file, fwArchive::load);
    try {
        if (wholeToolpath) {
            std::unique_ptr<mcProfileToolpath> t(ar.ReadObjectOf<mcProfileToolpath>());
            if (t) {
                QJsonObject fields;
                t->Dump(fields);
                (void)t->GetMoveStatistics();
            }
        } else {
            mcProfileToolpathData d;
            d.Serialize(ar);
        }
    } catch (const fwException&) {
    }
    return 0;
}
