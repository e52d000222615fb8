/*
 * Keeps a snapshot of printer names and drivers, taken at construction and on Refresh. The source
 * function is shared by all lists, and replacing it affects a list only at its next Refresh.
 */
#include "util/ui/utPrinterList.h"

#include <QPrinterInfo>

namespace {
utPrinterList::Source& PrinterSource()
{
    static utPrinterList::Source source;
    return source;
}

std::vector<std::pair<QString, QString>> SystemPrinters()
{
    std::vector<std::pair<QString, QString>> printers;
    const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
    for (const QPrinterInfo& info : all)
        printers.emplace_back(info.printerName(), info.makeAndModel());
    return printers;
}
} // namespace

utPrinterList::utPrinterList()
{
    Refresh();
}

utPrinterList::~utPrinterList() = default;

void utPrinterList::Refresh()
{
    m_printers.clear();
    const auto printers = PrinterSource() ? PrinterSource()() : SystemPrinters();
    // Where a name occurs twice, the later entry's driver replaces the earlier one.
    for (const auto& [name, driver] : printers)
        m_printers.insert(name, driver);
}

bool utPrinterList::HasPrinter(const QString& name) const
{
    return m_printers.contains(name);
}

void utPrinterList::SetPrinterSource(Source source)
{
    PrinterSource() = std::move(source);
}
