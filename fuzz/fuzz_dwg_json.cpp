// Fuzz target of the mapping of the DWG script's lines: the input is taken as the script's output, mapped onto
// the drawing model and drawn into the program's geometry sink.

#include "drawing/vcCadLayerManager.h"
#include "io/OdGiConveyorGeometryDumper.h"
#include "io/odaOpenDwgReader.h"
#include "platform/dwg/odaDwgJson.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view lines(reinterpret_cast<const char*>(data), size);
    vcCadLayerManager target;
    odaOpenDwgReader host;
    odaDrawing drawing;
    if (!odaReadDwgJson(lines, drawing, host))
        return 0;
    host.ImportLayers(drawing.layers);
    OdGiConveyorGeometryDumper sink(&target, 0.001);
    odaDrawDrawing(drawing, host, sink, 0.001);
    return 0;
}
