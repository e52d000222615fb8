// Fuzz target of the default tools files of the toolpath forms: the input is read as an archive by each form's
// rules; whatever tools come out are written back by the same form and read again, giving the same tools.

#include "machining/mcTool.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "strategies/DefaultToolsFile.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool Read(const DefaultToolsFormat& format, std::vector<uint8_t> bytes, DefaultTools& out)
{
    fwMemFile file(std::move(bytes));
    try {
        fwArchive ar(&file, fwArchive::load);
        ReadDefaultToolsArchive(format, ar, out);
    } catch (const fwException&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> input(data, data + size);
    for (const DefaultToolsFormat& format : DefaultToolsFormats()) {
        DefaultTools tools;
        Read(format, input, tools);
        if (!format.written || !tools.tool)
            continue;
        const std::vector<uint8_t> again = DefaultToolsBytes(format, tools.tool.get(), tools.secondTool.get());
        DefaultTools back;
        Check(Read(format, again, back));
        Check(back.tool && back.tool->IsEqual(tools.tool.get()));
        Check(bool(back.secondTool) == (format.count > 1 && tools.secondTool != nullptr));
        if (back.secondTool)
            Check(back.secondTool->IsEqual(tools.secondTool.get()));
    }
    return 0;
}
