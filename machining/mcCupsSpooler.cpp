/*
 * Sends raw bytes to a print queue as a single CUPS job. The calls must come in order:
 * OpenPrinter, StartDocPrinter, any number of WritePrinter calls, EndDocPrinter, ClosePrinter. Two
 * flags guard that order, so a call made too early returns false, and the page calls only report
 * whether a document is open. A positive m_job marks a job that is not yet safely queued, and
 * ClosePrinter cancels it.
 */
#include "machining/mcCupsSpooler.h"

#include <cups/cups.h>

mcCupsSpooler::mcCupsSpooler() = default;

mcCupsSpooler::~mcCupsSpooler()
{
    if (m_open)
        ClosePrinter();
}

std::vector<std::pair<QString, QString>> mcCupsSpooler::GetPrinters()
{
    std::vector<std::pair<QString, QString>> printers;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
        // An instance is a saved set of options for a queue that is listed anyway, so skipping it
        // keeps each queue to one entry.
        if (dests[i].instance)
            continue;
        const char* model = cupsGetOption("printer-make-and-model", dests[i].num_options, dests[i].options);
        printers.emplace_back(QString::fromUtf8(dests[i].name), model ? QString::fromUtf8(model) : QString());
    }
    cupsFreeDests(count, dests);
    return printers;
}

bool mcCupsSpooler::OpenPrinter(const QString& device)
{
    if (m_open)
        ClosePrinter();
    m_device = device.toUtf8();
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    const bool found = cupsGetDest(m_device.constData(), nullptr, count, dests) != nullptr;
    cupsFreeDests(count, dests);
    m_open = found;
    return found;
}

bool mcCupsSpooler::StartDocPrinter(const QString& documentName)
{
    if (!m_open)
        return false;
    const QByteArray title = documentName.toUtf8();
    m_job = cupsCreateJob(CUPS_HTTP_DEFAULT, m_device.constData(), title.constData(), 0, nullptr);
    if (m_job <= 0)
        return false;
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, m_device.constData(), m_job, title.constData(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        // The job already exists on the server at this point and would stay there without a
        // document if it were not cancelled.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, m_device.constData(), m_job, 0);
        m_job = 0;
        return false;
    }
    m_documentOpen = true;
    return true;
}

bool mcCupsSpooler::StartPagePrinter()
{
    return m_documentOpen;
}

bool mcCupsSpooler::WritePrinter(const char* data, size_t size)
{
    if (!m_documentOpen)
        return false;
    return cupsWriteRequestData(CUPS_HTTP_DEFAULT, data, size) == HTTP_STATUS_CONTINUE;
}

bool mcCupsSpooler::EndPagePrinter()
{
    return m_documentOpen;
}

bool mcCupsSpooler::EndDocPrinter()
{
    if (!m_documentOpen)
        return false;
    m_documentOpen = false;
    const ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, m_device.constData());
    // A failed finish keeps the job number so that ClosePrinter cancels the job; a good one clears
    // it, so that closing leaves the queued job to print.
    m_job = status == IPP_STATUS_OK ? 0 : m_job;
    return status == IPP_STATUS_OK;
}

bool mcCupsSpooler::ClosePrinter()
{
    if (!m_open)
        return false;
    if (m_documentOpen) {
        // The pending request has to be ended before the next one. m_job is still positive here,
        // so the incomplete job is then cancelled.
        cupsFinishDocument(CUPS_HTTP_DEFAULT, m_device.constData());
        m_documentOpen = false;
    }
    if (m_job > 0)
        cupsCancelJob2(CUPS_HTTP_DEFAULT, m_device.constData(), m_job, 0);
    m_job = 0;
    m_open = false;
    return true;
}
