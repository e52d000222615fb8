#pragma once
// The printers installed on the machine, by name, with their drivers (the print system's make and model). The
// save-toolpath form asks it whether the output device in its settings is an installed printer.

#include <QMap>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class utPrinterList
{
public:
    // Fills the list.
    utPrinterList();
    virtual ~utPrinterList();

    // Empties the list and asks the print system for its printers again.
    void Refresh();
    // True when a printer of exactly that name is installed (same length, same characters, case counts).
    bool HasPrinter(const QString& name) const;
    // Printer name -> driver name (empty when the printer has none).
    const QMap<QString, QString>& GetPrinters() const { return m_printers; }

    // Where the printers come from (name and driver of each); an empty function restores the print system.
    using Source = std::function<std::vector<std::pair<QString, QString>>()>;
    static void SetPrinterSource(Source source);

private:
    QMap<QString, QString> m_printers;
};
