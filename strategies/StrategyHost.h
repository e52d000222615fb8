#pragma once
// What the toolpath forms and calculators ask of the program around them: the open job (through its calculator
// view), the application defaults they read, and the views and forms they switch to after a calculation. The
// application installs its host; the base class is the program without a job and without windows (every query
// answers as such a program would, every switch does nothing), which is what scripts and tests get by default.

#include "platform/fw/fwGuid.h"

class CalculatorDocument;
struct SimulationModelStore;
class cmMeshModel;
class mcToolpath;
class utTaskPanelDlg;
class vdContourGroup;
class veEntityGroup;

class StrategyHost
{
public:
    virtual ~StrategyHost();

    // --- the job ----------------------------------------------------------------------------------------------
    // The open job as the calculators see it; null without one.
    virtual CalculatorDocument* GetDocument() { return nullptr; }
    // The open job's composite component model, onto which toolpaths are projected when their records ask for
    // it; null without a job or while the job has no component model (no projection then).
    virtual cmMeshModel* GetCompositeModel() { return nullptr; }
    // The base height of the open job's composite model as its model manager keeps it; false without a job or
    // without a model manager.
    virtual bool GetCompositeBaseZ(double* /*baseZ*/) { return false; }
    // Where the open job keeps its simulation models (its model manager); null: a process-wide store.
    virtual SimulationModelStore* GetSimulationStore() { return nullptr; }

    // --- application defaults ---------------------------------------------------------------------------------
    // "Create2dToolpathPreviews": whether a calculation from a form makes the toolpath's 2D preview.
    virtual bool GetCreate2dToolpathPreviews() { return true; }
    // "SwapTo3dWhenCalcToolpath": after a calculation the 3D view and the toolpath preview form are shown.
    virtual bool GetSwapTo3dWhenCalcToolpath() { return false; }
    // The timing-information switch of the application commands.
    virtual bool IsTimingInfoShown() { return false; }
    // The selected machine works on a rotary axis.
    virtual bool IsRotaryMachineSelected() { return false; }

    // --- views and forms ----------------------------------------------------------------------------------
    virtual void Show3dView() {}
    // The toolpath preview (simulation) form in the toolpath tab, in the place of the form shown there.
    virtual void ShowToolpathPreviewForm() {}
    // The toolpath tab rebuilt with its list and without a form.
    virtual void ShowToolpathTab() {}
    // Shows `form` in the toolpath tab's tool box (emptied first) with its template, caption string and header
    // bitmap; `belowList` rebuilds the tab with the toolpath list above the form, else the form stands alone.
    // The tool box owns the form afterwards; false without a tool box (the caller keeps the form).
    virtual bool ShowToolpathForm(utTaskPanelDlg* form, int templateId, int captionId, int iconId, bool belowList);
    // The form shown in the toolpath tab's tool box, or null.
    virtual utTaskPanelDlg* GetToolpathForm() { return nullptr; }
    // Removes the toolpath tab's form once control is back in the event loop (never inside its own handler).
    virtual void RemoveToolpathForm() {}
    // Posts a command to the main window (it runs after the present handler returns).
    virtual void PostCommand(unsigned /*commandId*/) {}

    // --- the material and job setup forms ----------------------------------------------------------------
    // The process-wide working count is above 0 (by default the count kept without application services).
    virtual bool IsWorking();
    // Repaints the drawing tab's tool box and the 3D view; refreshes the status bar's selection size.
    virtual void RedrawDrawingTab() {}
    virtual void Refresh3dView() {}
    virtual void UpdateStatusBar() {}
    // The job setup form's tool box: the drawing tab's (emptied first, the drawing pane brought forward keeping
    // its contents) or, with `startupPane`, the start-up pane's (rebuilt for a form first). The tool box owns the
    // form afterwards; false without one (the caller keeps the form).
    virtual bool ShowSetupForm(utTaskPanelDlg* /*form*/, int /*templateId*/, int /*captionId*/, int /*iconId*/,
                               bool /*startupPane*/)
    {
        return false;
    }
    // Removes the form of that tool box once control is back in the event loop; the drawing tab is rebuilt.
    virtual void RemoveSetupForm(bool /*startupPane*/) {}
    // The main frame's start-up mode (true: only the start-up pane) or job mode.
    virtual void SetStartupMode(bool /*startup*/) {}
    // While the simulation form is shown, the 3D view shows the simulation height model instead of the
    // composite model.
    virtual void ShowSimulationModel() {}
};

// The installed host; the base class when none is installed. The caller keeps ownership.
void SetStrategyHost(StrategyHost* host);
StrategyHost& GetStrategyHost();
