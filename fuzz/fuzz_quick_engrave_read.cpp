// Feeds arbitrary bytes as a toolpath archive to what the save and time forms and quick engrave read of a toolpath
// of an opened job: the machining-time estimate over its moves and its tool's rates (huge and odd values saturate),
// the list text of the save form, and the quick-engrave reader (name, record, "DoOutline", tool) with the
// simulation floor from the tool's profile. What was read is stored into a new toolpath and read back. Anything but
// a clean exception or a refusal is a fault.
#include "fuzz/FuzzToolpathReadSupport.h"

#include "drawing/veEntityGroup.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcPocketParameterData.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/OutputCheck.h"
#include "strategies/QuickEngrave.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathTime.h"
#include "util/utMessageSink.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::unique_ptr<mcToolpath> toolpath = FuzzReadToolpath(data, size);
    SetTimeSummarySettingsLoaded(true);
    if (!toolpath)
        return 0;

    const int seconds = EstimateToolpathTime(toolpath.get());
    if (seconds < 0 || seconds > kMaxMachiningSeconds)
        std::abort();
    OutputListText({toolpath.get()});

    mcPocketParameterData record;
    bool outline = true;
    mcTool* tool = nullptr;
    if (ReadQuickEngraveParameters(toolpath.get(), &outline, record, &tool)) {
        std::unique_ptr<mcTool> owned(tool);
        SetToolpathSimulationMinZ(toolpath.get(), owned.get(), record);
        mcToolpath copy(record.GetName(), owned ? owned->Clone(owned->IsInMM()) : nullptr, mcToolpathPosData(),
                        nullptr);
        record.WriteParameters(copy.GetParameterList());
        copy.GetParameterList().SetBool(QStringLiteral("DoOutline"), outline);
        mcPocketParameterData again;
        bool againOutline = !outline;
        mcTool* againTool = nullptr;
        if (ReadQuickEngraveParameters(&copy, &againOutline, again, &againTool)) {
            std::unique_ptr<mcTool> second(againTool);
            if (againOutline != outline)
                std::abort();
        }
    }
    return 0;
}
