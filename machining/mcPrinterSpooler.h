#pragma once
// The print system as the toolpath saver uses it: the installed printers with their drivers, and the steps of
// sending a file to a printer queue as raw data (the machine on the printer port receives the bytes unchanged).
// Each step answers whether it succeeded, so that the saver can name the step that failed. The print system's
// own spooler is used unless tests install another.

#include <QString>

#include <cstddef>
#include <utility>
#include <vector>

class mcPrinterSpooler
{
public:
    virtual ~mcPrinterSpooler();

    // Every installed printer: its name and its driver (the make and model the print system gives).
    virtual std::vector<std::pair<QString, QString>> GetPrinters() = 0;
    // The name of the installed printer that uses exactly this driver; empty when there is none.
    QString FindPrinterWithDriver(const QString& driver);

    virtual bool OpenPrinter(const QString& device) = 0;
    // A document of raw data with the given name.
    virtual bool StartDocPrinter(const QString& documentName) = 0;
    virtual bool StartPagePrinter() = 0;
    virtual bool WritePrinter(const char* data, size_t size) = 0;
    virtual bool EndPagePrinter() = 0;
    virtual bool EndDocPrinter() = 0;
    virtual bool ClosePrinter() = 0;
};

// The installed spooler, else the print system's.
mcPrinterSpooler& mcGetPrinterSpooler();
// Installs a spooler (null restores the print system's); the caller keeps ownership.
void mcSetPrinterSpooler(mcPrinterSpooler* spooler);
