// Feeds arbitrary bytes as a toolpath archive to the profile toolpath's reader, as the profile form's editing and
// the recalculation read a toolpath of an opened job: its name, tool and the profile, tab, ramping and lead sets
// (or the plain keys of older files in either units). What was read is stored into a new toolpath and read back
// equal. Anything but a clean exception or a refusal is a fault.
#include "fuzz/FuzzToolpathReadSupport.h"

#include "drawing/veEntityGroup.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcLeadInOutData.h"
#include "machining/mcProfileParameterData.h"
#include "machining/mcRampingData.h"
#include "machining/mcTabFormData.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/ProfileToolpath.h"
#include "strategies/StrategyHost.h"
#include "util/utMessageSink.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

bool Same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::unique_ptr<mcToolpath> toolpath = FuzzReadToolpath(data, size);
    if (!toolpath)
        return 0;

    mcProfileParameterData params;
    mcTabFormData tabs;
    mcRampingData ramping;
    mcLeadInOutData leads;
    std::unique_ptr<mcTool> tool;
    if (!ReadProfileParameters(toolpath.get(), params, tabs, ramping, leads, tool))
        return 0;
    if (!tool)
        std::abort(); // a successful read hands out the toolpath's tool
    mcToolpath copy(params.GetName(), tool->Clone(tool->IsInMM()), mcToolpathPosData(), nullptr);
    StoreProfileParameters(QStringLiteral("Profile Outside"), &copy, params, tabs, ramping, leads);
    mcProfileParameterData again;
    mcTabFormData againTabs;
    mcRampingData againRamping;
    mcLeadInOutData againLeads;
    ReadProfileParameterList(copy, again, againTabs, againRamping, againLeads);
    if (!Same(again.m_cutDepth, params.m_cutDepth) || !Same(again.TabLength, params.TabLength) ||
        again.ProfileMode != params.ProfileMode || againTabs.NumTabs != tabs.NumTabs ||
        againRamping.DoRamping != ramping.DoRamping || againLeads.DoLeadIn != leads.DoLeadIn)
        std::abort();
    return 0;
}
