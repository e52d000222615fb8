// The ESICUP instance reader on any bytes; a small instance it takes is nested briefly, and a layout the
// engine answers must pass the overlap check. The engine's searches run on one thread: a fuzzer has one core,
// and side by side with the other targets a team of threads per process would only wait for each other.

#include "platform/nesting/nxEsicup.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("OMP_NUM_THREADS", "1", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    nxEsicupInstance instance;
    QString error;
    if (!instance.Read(QByteArray(reinterpret_cast<const char*>(data), int(size)), &error))
        return 0;
    int copies = 0;
    size_t points = 0;
    for (const nxPart& p : instance.parts) {
        copies += p.quantity;
        for (const nxLoop& l : p.loops)
            points += l.size();
    }
    if (copies > 8 || points > 64)
        return 0;
    const nxSheet sheet = instance.StripSheet();
    nxSettings settings;
    settings.resolution = instance.stripHeight / 4000.0;
    settings.seconds = 0.02;
    settings.quietSeconds = 0.01;
    const nxRunResult run = nxNest(instance.parts, {sheet}, settings, nullptr);
    std::string problem;
    if (run.status == nxRunResult::Status::kDone &&
        !nxCheckLayout(instance.parts, {sheet}, run.layout, 0.0, settings.resolution, &problem))
        std::abort();
    return 0;
}
