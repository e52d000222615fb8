#pragma once
// What toolpaths and the toolpath manager need of the document, the application, the toolpath forms and the 3D
// view, as one interface that the application implements and installs. Until it is installed (command-line tools,
// core tests) there is no document: nothing is marked modified, nothing is drawn, no form opens, no calculator
// runs, and the queries answer as an empty program would (see each forwarder below).

#include "platform/fw/fwGuid.h"
#include "util/utProgressBar.h"

#include <QString>

#include <memory>

class cmMeshModel;
class fwObject;
class mcToolpath;
class mcToolpathOutput;
class mcToolpathPosData;
class utProgressBar;
class y3dDrawable;
class y3dGraphicsView;

// The picture of a form in the toolpath tool box: dialog template, caption string and header icon. A value of -1
// means the form's own (the profile and pocket forms choose theirs by their mode).
struct mcToolpathFormIds
{
    int dialogTemplate = -1;
    int captionString = -1;
    int icon = -1;
};

// A copy of the outline object of an imported toolpath, made when the toolpath is copied. Each copy of the
// toolpath is attached to it in turn: the outline records the copy's UUID and the copy's source group becomes a
// new group naming the outline.
class mcToolpathOutlineCopy
{
public:
    virtual ~mcToolpathOutlineCopy();
    virtual void AttachToolpath(mcToolpath* copy) = 0;
};

class mcToolpathHost
{
public:
    virtual ~mcToolpathHost();

    // --- application -------------------------------------------------------------------------------------
    // A job document is open.
    virtual bool HasDocument() const = 0;
    // Marks the open document modified.
    virtual void SetDocumentModified() = 0;
    // The process-wide working count is above 0.
    virtual bool IsWorking() const = 0;
    // Shift and Control are both held down.
    virtual bool IsShiftAndControlDown() const = 0;

    // --- material setup and time (toolpath forms) ---------------------------------------------------------
    // Repairs the job's material setup (messages 159 and 149).
    virtual void ValidateToolpathPosData() = 0;
    // Copies the job's material setup into `setup`, in the job's units.
    virtual void GetToolpathPosData(mcToolpathPosData* setup) = 0;
    // Seconds the toolpath takes to machine.
    virtual int EstimateToolpathTime(mcToolpath* toolpath) = 0;

    // --- document and drawing -----------------------------------------------------------------------------
    // The selection becomes the objects of the source group (a veEntityGroup), the view redrawn.
    virtual void SelectEntityGroup(const fwObject* group) = 0;
    virtual void ActivateSelectTool() = 0;
    virtual void ResetDrawingTab() = 0;
    // Invalidates the document's 2D view.
    virtual void Redraw2DView() = 0;
    // The document holds a 2D preview of the toolpath with that UUID.
    virtual bool HasToolpathPreview(const UUID& toolpathId) const = 0;
    // For an imported toolpath whose source group names exactly one object: selects it and, when it is then the
    // only selected object and a toolpath outline, copies it onto the active layer (shown when hidden), records
    // the undo state (text 378) and selects the copy. Null when there is no such outline.
    virtual std::unique_ptr<mcToolpathOutlineCopy> CopyToolpathOutline(mcToolpath* toolpath) = 0;
    // The number of ids in a source group, and whether it holds an id.
    virtual int GetEntityGroupCount(const fwObject* group) const = 0;
    virtual bool EntityGroupContains(const fwObject* group, const UUID& id) const = 0;

    // --- frame ---------------------------------------------------------------------------------------------
    virtual void RedrawToolpathTab() = 0;
    // Removes and deletes the form shown in the toolpath tool box (when the main frame exists).
    virtual void RemoveToolpathDialog() = 0;

    // --- 3D view -------------------------------------------------------------------------------------------
    // Appends the drawable to the 3D view's drawable list (false when it is listed already).
    virtual bool AddDrawable(y3dDrawable* drawable, bool redraw) = 0;
    virtual void Redraw3DView() = 0;

    // --- toolpath forms and calculators -------------------------------------------------------------------
    // Builds the form of that class for editing, empties the toolpath tool box and rebuilds the tab (with the
    // toolpath list unless the form leaves it out), loads the toolpath into the form and shows it with the ids.
    // False when the application has no such form.
    virtual bool OpenToolpathForm(const QString& formClass, mcToolpath* toolpath, const mcToolpathFormIds& ids) = 0;
    // Runs the parameter reader and then the calculator of that form in replace mode, with the setup, a clone of
    // the toolpath's tool and the progress object; false when either fails or the form has none.
    virtual bool RecalculateWithForm(const QString& formClass, mcToolpath* toolpath, const mcToolpathPosData& setup,
                                     utProgressBar* progress) = 0;
    // The progress window of a recalculation run, or null.
    virtual std::unique_ptr<utProgressBar> OpenProgress(const QString& caption) = 0;

    // --- simulation --------------------------------------------------------------------------------------
    // A new simulation post-processor for the toolpath, the simulation model and the view, or null.
    virtual mcToolpathOutput* CreateSimulationOutput(mcToolpath* toolpath, cmMeshModel* model, y3dGraphicsView* view,
                                                     bool flag) = 0;
};

// A host with an open job and no windows (command-line tools, tests): every window request does nothing, nothing
// is selected, drawn or opened, no form recalculates and no simulation output is made. A host overrides what it
// has beyond that.
class mcWindowlessToolpathHost : public mcToolpathHost
{
public:
    bool HasDocument() const override { return true; }
    void SetDocumentModified() override {}
    bool IsWorking() const override { return false; }
    bool IsShiftAndControlDown() const override { return false; }
    void ValidateToolpathPosData() override {}
    void GetToolpathPosData(mcToolpathPosData*) override {}
    int EstimateToolpathTime(mcToolpath*) override { return 0; }
    void SelectEntityGroup(const fwObject*) override {}
    void ActivateSelectTool() override {}
    void ResetDrawingTab() override {}
    void Redraw2DView() override {}
    bool HasToolpathPreview(const UUID&) const override { return false; }
    std::unique_ptr<mcToolpathOutlineCopy> CopyToolpathOutline(mcToolpath*) override { return nullptr; }
    int GetEntityGroupCount(const fwObject*) const override { return 0; }
    bool EntityGroupContains(const fwObject*, const UUID&) const override { return false; }
    void RedrawToolpathTab() override {}
    void RemoveToolpathDialog() override {}
    bool AddDrawable(y3dDrawable*, bool) override { return false; }
    void Redraw3DView() override {}
    bool OpenToolpathForm(const QString&, mcToolpath*, const mcToolpathFormIds&) override { return false; }
    bool RecalculateWithForm(const QString&, mcToolpath*, const mcToolpathPosData&, utProgressBar*) override
    {
        return false;
    }
    std::unique_ptr<utProgressBar> OpenProgress(const QString&) override { return nullptr; }
    mcToolpathOutput* CreateSimulationOutput(mcToolpath*, cmMeshModel*, y3dGraphicsView*, bool) override
    {
        return nullptr;
    }
};

// The installed host, or null. The caller keeps ownership; installing null removes it.
void mcSetToolpathHost(mcToolpathHost* host);
mcToolpathHost* mcGetToolpathHost();

// Installs a host for the lifetime of the object and restores the previous one.
class mcScopedToolpathHost
{
public:
    explicit mcScopedToolpathHost(mcToolpathHost* host) : m_previous(mcGetToolpathHost()) { mcSetToolpathHost(host); }
    ~mcScopedToolpathHost() { mcSetToolpathHost(m_previous); }
    mcScopedToolpathHost(const mcScopedToolpathHost&) = delete;
    mcScopedToolpathHost& operator=(const mcScopedToolpathHost&) = delete;

private:
    mcToolpathHost* m_previous;
};

// Forwarders to the installed host. Without one: no document, nothing happens, the local working count decides
// IsWorking, keys are up, the job's setup is a default setup, the time is 0 seconds, groups are empty, nothing is
// listed, no form opens, no calculator runs, no progress and no simulation output are made.
bool mcHostHasDocument();
void mcHostSetDocumentModified();
bool mcHostIsWorking();
bool mcHostIsShiftAndControlDown();
void mcHostValidateToolpathPosData();
void mcHostGetToolpathPosData(mcToolpathPosData* setup);
int mcHostEstimateToolpathTime(mcToolpath* toolpath);
void mcHostSelectEntityGroup(const fwObject* group);
void mcHostActivateSelectTool();
void mcHostResetDrawingTab();
void mcHostRedraw2DView();
bool mcHostHasToolpathPreview(const UUID& toolpathId);
std::unique_ptr<mcToolpathOutlineCopy> mcHostCopyToolpathOutline(mcToolpath* toolpath);
int mcHostGetEntityGroupCount(const fwObject* group);
bool mcHostEntityGroupContains(const fwObject* group, const UUID& id);
void mcHostRedrawToolpathTab();
void mcHostRemoveToolpathDialog();
bool mcHostAddDrawable(y3dDrawable* drawable, bool redraw);
void mcHostRedraw3DView();
bool mcHostOpenToolpathForm(const QString& formClass, mcToolpath* toolpath, const mcToolpathFormIds& ids);
bool mcHostRecalculateWithForm(const QString& formClass, mcToolpath* toolpath, const mcToolpathPosData& setup,
                               utProgressBar* progress);
std::unique_ptr<utProgressBar> mcHostOpenProgress(const QString& caption);
mcToolpathOutput* mcHostCreateSimulationOutput(mcToolpath* toolpath, cmMeshModel* model, y3dGraphicsView* view,
                                               bool flag);
