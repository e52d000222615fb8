// Fuzz target of the DXF reader: the input is read as a DXF file, plainly and audited, into a fresh layer
// manager through the program's geometry sink, as an import does.

#include "drawing/vcCadLayerManager.h"
#include "io/odaOpenDwgReader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool audited : {false, true}) {
        vcCadLayerManager target;
        odaOpenDwgReader reader(audited);
        reader.ReadBytes(bytes, &target, audited);
    }
    return 0;
}
