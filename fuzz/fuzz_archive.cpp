// Feeds arbitrary bytes to the archive reader: objects of every class the program registers (the toolpath kinds
// among them), the toolpath list of a job, texts and counts. Anything but a clean exception is a fault.
#include "machining/mcToolpathManager.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwObject.h"

#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses what the rest is read as.
    const uint8_t mode = data[0];
    fwMemFile file(data + 1, size - 1);
    fwArchive ar(&file, fwArchive::load);
    std::vector<std::unique_ptr<fwObject>> objects;
    // Managers live as long as the archive: a later reference may name a toolpath one of them owns.
    std::vector<std::unique_ptr<mcToolpathManager>> managers;
    try {
        for (int i = 0; i < 64 && !ar.AtEnd(); ++i) {
            switch (mode % 4) {
            case 0: {
                fwObject* obj = ar.ReadObject(fwObject::ThisClass());
                if (obj && ar.LastObjectWasNew()) {
                    objects.emplace_back(obj);
                    QJsonObject fields;
                    obj->Dump(fields);
                }
                break;
            }
            case 1:
                (void)ar.ReadString();
                break;
            case 3: {
                // The job's toolpath list: a manager of its own, not the process-wide one.
                managers.push_back(std::make_unique<mcToolpathManager>());
                managers.back()->Serialize(ar);
                QJsonObject fields;
                managers.back()->Dump(fields);
                break;
            }
            default:
                (void)ar.ReadCount();
                break;
            }
        }
    } catch (const fwException&) {
    }
    return 0;
}
