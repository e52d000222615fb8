#pragma once
// The import of a DXF or DWG drawing into a fresh layer manager that the caller merges into the job.

#include <QString>

class vcCadLayerManager;
class odaOpenDwgReader;

struct odaDwgImport
{
    vcCadLayerManager* target = nullptr; // owned

    ~odaDwgImport();

    void CreateTarget();
    void DeleteTarget();
    // Reads the file; on a failed plain read asks question `questionId` (0: none) and on Yes reads again
    // audited. After an audited read with reports the audit dialog shows them. On false the target is null.
    bool Import(const QString& path, bool audited, unsigned questionId, bool inchUnits = false);

    // How the audit reports are shown; the default is the audit dialog (set by the user interface).
    using ReportViewer = void (*)(const odaOpenDwgReader& reader);
    static void SetReportViewer(ReportViewer viewer);
    // The reports of the last import (for tools that print them).
    const odaOpenDwgReader* LastReader() const { return m_lastReader; }

private:
    odaOpenDwgReader* m_lastReader = nullptr;
};
