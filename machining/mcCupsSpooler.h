#pragma once
// The printer spooler on CUPS: queues are the destinations CUPS knows, a queue's driver is its
// "printer-make-and-model", and a file goes to a queue as one job of one raw document (the queue passes the
// bytes to its device unfiltered; a machine on a serial or USB port needs a raw queue).

#include "machining/mcPrinterSpooler.h"

#include <QByteArray>

class mcCupsSpooler : public mcPrinterSpooler
{
public:
    mcCupsSpooler();
    ~mcCupsSpooler() override;

    std::vector<std::pair<QString, QString>> GetPrinters() override;
    // The queue must be one CUPS knows.
    bool OpenPrinter(const QString& device) override;
    // Creates the job and starts its raw document.
    bool StartDocPrinter(const QString& documentName) override;
    bool StartPagePrinter() override;
    bool WritePrinter(const char* data, size_t size) override;
    bool EndPagePrinter() override;
    // Finishes the document: the job is then queued.
    bool EndDocPrinter() override;
    // Cancels a job whose document was not finished.
    bool ClosePrinter() override;

private:
    QByteArray m_device;
    int m_job = 0;
    bool m_documentOpen = false;
    bool m_open = false;
};
