/*
 * Keeps one process-wide pointer to the installed application host and passes toolpath requests
 * through it. Each forwarder tests the pointer first, so callers also run with no host and get a
 * neutral answer: false, 0, null or no action. The working state and the material setup have local
 * fallbacks instead. The pointer is not owned, so a host must be uninstalled before it is
 * destroyed.
 */
#include "machining/mcToolpathHost.h"

#include "machining/mcToolpathPosData.h"
#include "util/utWorkingFlag.h"

namespace {
mcToolpathHost* g_host = nullptr;
} // namespace

mcToolpathOutlineCopy::~mcToolpathOutlineCopy() = default;
mcToolpathHost::~mcToolpathHost() = default;

// The previous host is neither deleted nor told; mcScopedToolpathHost relies on that to put it
// back.
void mcSetToolpathHost(mcToolpathHost* host)
{
    g_host = host;
}

mcToolpathHost* mcGetToolpathHost()
{
    return g_host;
}

bool mcHostHasDocument()
{
    return g_host && g_host->HasDocument();
}

void mcHostSetDocumentModified()
{
    if (g_host)
        g_host->SetDocumentModified();
}

bool mcHostIsWorking()
{
    return g_host ? g_host->IsWorking() : utGetLocalWorkingCount() > 0;
}

bool mcHostIsShiftAndControlDown()
{
    return g_host && g_host->IsShiftAndControlDown();
}

void mcHostValidateToolpathPosData()
{
    if (g_host)
        g_host->ValidateToolpathPosData();
}

void mcHostGetToolpathPosData(mcToolpathPosData* setup)
{
    if (!setup)
        return;
    // Without a host the caller's setup is overwritten with a default one, not left as it was.
    if (g_host)
        g_host->GetToolpathPosData(setup);
    else
        setup->CopyFrom(mcToolpathPosData());
}

int mcHostEstimateToolpathTime(mcToolpath* toolpath)
{
    return g_host ? g_host->EstimateToolpathTime(toolpath) : 0;
}

void mcHostSelectEntityGroup(const fwObject* group)
{
    if (g_host)
        g_host->SelectEntityGroup(group);
}

void mcHostActivateSelectTool()
{
    if (g_host)
        g_host->ActivateSelectTool();
}

void mcHostResetDrawingTab()
{
    if (g_host)
        g_host->ResetDrawingTab();
}

void mcHostRedraw2DView()
{
    if (g_host)
        g_host->Redraw2DView();
}

bool mcHostHasToolpathPreview(const UUID& toolpathId)
{
    return g_host && g_host->HasToolpathPreview(toolpathId);
}

std::unique_ptr<mcToolpathOutlineCopy> mcHostCopyToolpathOutline(mcToolpath* toolpath)
{
    // Null means either no host or no outline to copy; mcToolpathManager::CopyToolpath treats both
    // alike and goes on without one.
    return g_host ? g_host->CopyToolpathOutline(toolpath) : nullptr;
}

int mcHostGetEntityGroupCount(const fwObject* group)
{
    // A null group is answered here as 0 and does not reach the host, so implementations need not
    // test for it; the containment query below does the same.
    return (g_host && group) ? g_host->GetEntityGroupCount(group) : 0;
}

bool mcHostEntityGroupContains(const fwObject* group, const UUID& id)
{
    return g_host && group && g_host->EntityGroupContains(group, id);
}

void mcHostRedrawToolpathTab()
{
    if (g_host)
        g_host->RedrawToolpathTab();
}

void mcHostRemoveToolpathDialog()
{
    if (g_host)
        g_host->RemoveToolpathDialog();
}

bool mcHostAddDrawable(y3dDrawable* drawable, bool redraw)
{
    // False covers three cases: no host, a null drawable, and a host that refuses the drawable.
    return g_host && drawable && g_host->AddDrawable(drawable, redraw);
}

void mcHostRedraw3DView()
{
    if (g_host)
        g_host->Redraw3DView();
}

bool mcHostOpenToolpathForm(const QString& formClass, mcToolpath* toolpath, const mcToolpathFormIds& ids)
{
    return g_host && g_host->OpenToolpathForm(formClass, toolpath, ids);
}

bool mcHostRecalculateWithForm(const QString& formClass, mcToolpath* toolpath, const mcToolpathPosData& setup,
                               utProgressBar* progress)
{
    return g_host && g_host->RecalculateWithForm(formClass, toolpath, setup, progress);
}

std::unique_ptr<utProgressBar> mcHostOpenProgress(const QString& caption)
{
    return g_host ? g_host->OpenProgress(caption) : nullptr;
}

mcToolpathOutput* mcHostCreateSimulationOutput(mcToolpath* toolpath, cmMeshModel* model, y3dGraphicsView* view,
                                               bool flag)
{
    return g_host ? g_host->CreateSimulationOutput(toolpath, model, view, flag) : nullptr;
}
