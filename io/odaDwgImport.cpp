/*
 * Fills a new layer manager from a drawing file and, when a plain read fails, may ask the user and
 * read once more with auditing.
 */
#include "io/odaDwgImport.h"

#include "drawing/vcCadLayerManager.h"
#include "io/odaOpenDwgReader.h"
#include "util/utMessageBox.h"

namespace {
odaDwgImport::ReportViewer g_viewer = nullptr;
}

odaDwgImport::~odaDwgImport()
{
    DeleteTarget();
    delete m_lastReader;
}

void odaDwgImport::SetReportViewer(ReportViewer viewer)
{
    g_viewer = viewer;
}

void odaDwgImport::CreateTarget()
{
    DeleteTarget();
    target = new vcCadLayerManager;
}

void odaDwgImport::DeleteTarget()
{
    delete target;
    target = nullptr;
}

bool odaDwgImport::Import(const QString& path, bool audited, unsigned questionId, bool inchUnits)
{
    CreateTarget();
    // A pointer obtained earlier from LastReader becomes invalid here, at the next import.
    delete m_lastReader;
    m_lastReader = new odaOpenDwgReader(inchUnits);
    const bool ok = m_lastReader->ReadDrawing(path, target, audited);
    if (!ok) {
        DeleteTarget();
        if (!audited) {
            // The retry passes audited as true, so a failure there ends without asking again.
            if (questionId != 0 && utMessageBoxId(questionId, MB_YESNO) == IDYES)
                return Import(path, true, questionId, inchUnits);
            return false;
        }
    }
    if (!audited)
        return true;
    if (!m_lastReader->Reports().isEmpty() && g_viewer)
        g_viewer(*m_lastReader);
    return ok;
}
