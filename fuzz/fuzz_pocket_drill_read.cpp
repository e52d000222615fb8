// Feeds arbitrary bytes as a toolpath archive to the pocket and drilling toolpaths' readers, as the edit and
// recalculation commands read a toolpath of an opened job: its name, records (own keys or the plain keys of older
// files in either units), association and tools. What was read is stored into a new toolpath and read back.
// Anything but a clean exception or a refusal is a fault.
#include "fuzz/FuzzToolpathReadSupport.h"

#include "drawing/veEntityGroup.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcDrillParameterData.h"
#include "machining/mcPocketParameterData.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/DrillingToolpath.h"
#include "strategies/PocketToolpath.h"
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

    mcPocketParameterData pocket;
    mcTool* pocketTool = nullptr;
    mcTool* clearTool = nullptr;
    if (ReadPocketParameters(toolpath.get(), pocket, &pocketTool, &clearTool)) {
        std::unique_ptr<mcTool> a(pocketTool), b(clearTool);
        mcToolpath copy(pocket.GetName(), a ? a->Clone(a->IsInMM()) : nullptr, mcToolpathPosData(), nullptr);
        StorePocketParameters(QStringLiteral("Pocket"), &copy, pocket);
        mcPocketParameterData again;
        ReadPocketToolpathParameters(&copy, again);
    }
    mcDrillParameterData drilling;
    mcTool* drill = nullptr;
    if (ReadDrillingParameters(toolpath.get(), drilling, &drill)) {
        std::unique_ptr<mcTool> owned(drill);
        mcToolpath copy(drilling.Name, owned ? owned->Clone(owned->IsInMM()) : nullptr, mcToolpathPosData(), nullptr);
        StoreDrillingParameters(QStringLiteral("Drill"), &copy, drilling);
        mcDrillParameterData again;
        ReadDrillToolpathParameters(&copy, again);
    }
    return 0;
}
