// Feeds arbitrary bytes as a toolpath archive to the V-bit carving reader, as the edit and recalculation commands
// read a toolpath of an opened job: its name (suffixes and the base name), both records (own keys or the plain
// keys of older files in either units), association, part types and tools. What was read is stored into a new
// toolpath and read back. Anything but a clean exception or a refusal is a fault.
#include "fuzz/FuzzToolpathReadSupport.h"

#include "drawing/veEntityGroup.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcKerfixParameterData.h"
#include "machining/mcPocketParameterData.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/KerfixToolpath.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathParameterStore.h"
#include "util/utMessageSink.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::unique_ptr<mcToolpath> toolpath = FuzzReadToolpath(data, size);
    if (!toolpath)
        return 0;

    mcKerfixParameterData carving;
    mcPocketParameterData flat;
    mcTool* carvingTool = nullptr;
    mcTool* clearingTool = nullptr;
    if (ReadKerfixParameters(toolpath.get(), carving, flat, &carvingTool, &clearingTool)) {
        std::unique_ptr<mcTool> a(carvingTool), b(clearingTool);
        mcToolpath copy(carving.Name, a ? a->Clone(a->IsInMM()) : nullptr, mcToolpathPosData(), nullptr);
        StoreKerfixParameters(QString::fromLatin1(kKerfixToolpathType), carving, flat, &copy);
        mcKerfixParameterData again;
        mcPocketParameterData againFlat;
        ReadKerfixToolpathParameters(&copy, again, againFlat);
    }
    return 0;
}
