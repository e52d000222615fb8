/*
 * Looks a printer up by its driver and hands out one process-wide spooler, either an installed one
 * or the CUPS one.
 */
#include "machining/mcPrinterSpooler.h"

#include "machining/mcCupsSpooler.h"

namespace {
mcPrinterSpooler*& Installed()
{
    static mcPrinterSpooler* spooler = nullptr;
    return spooler;
}
} // namespace

mcPrinterSpooler::~mcPrinterSpooler() = default;

QString mcPrinterSpooler::FindPrinterWithDriver(const QString& driver)
{
    for (const auto& [name, printerDriver] : GetPrinters())
        if (printerDriver == driver)
            return name;
    return QString();
}

mcPrinterSpooler& mcGetPrinterSpooler()
{
    if (Installed())
        return *Installed();
    // Built on the first call that finds none installed, then kept for later calls.
    static mcCupsSpooler cups;
    return cups;
}

void mcSetPrinterSpooler(mcPrinterSpooler* spooler)
{
    Installed() = spooler;
}
