// Feeds arbitrary bytes to the 3D view's readers: the monitor layout text of a saved window layout, and the
// archives of the simple drawables, the monitor layout and the relief drawable. Anything but a clean refusal or
// exception is a fault.
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "view3d/rlfDrawableRelief.h"
#include "view3d/y3dCylinder.h"
#include "view3d/y3dPlane.h"
#include "view3d/y3dScreenLayout.h"

#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

template <class T> void ReadInto(const uint8_t* data, size_t size)
{
    fwMemFile file(data, size);
    fwArchive ar(&file, fwArchive::load);
    T object;
    try {
        object.Serialize(ar);
        QJsonObject fields;
        object.Dump(fields);
    } catch (const fwException&) {
    }
    ar.Abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    switch (mode % 5) {
    case 0: {
        y3dScreenLayout layout;
        layout.FromText(QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size)));
        (void)layout.ToText();
        break;
    }
    case 1:
        ReadInto<y3dScreenLayout>(data, size);
        break;
    case 2:
        ReadInto<y3dCylinder>(data, size);
        break;
    case 3:
        ReadInto<y3dPlane>(data, size);
        break;
    default:
        ReadInto<rlfDrawableRelief>(data, size);
        break;
    }
    return 0;
}
