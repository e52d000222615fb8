#pragma once
// The window side of the strategies' host: the running program's main frame, views and tool boxes as the toolpath,
// material and job setup forms and the calculators reach them. The job is always the application's open job (read
// at every request, so it follows File New, Open and Close). KorvaneApp installs it with its main frame.

#include "app/KorvaneStrategyHost.h"

class KorvaneApp;
class KorvaneAppToolbox;

class KorvaneAppStrategyHost : public KorvaneStrategyHost
{
public:
    explicit KorvaneAppStrategyHost(KorvaneApp& app);
    ~KorvaneAppStrategyHost() override;

    CalculatorDocument* GetDocument() override;
    bool IsTimingInfoShown() override;
    // The selected machine's boolean parameter "SupportsRotary" (false without a selected machine).
    bool IsRotaryMachineSelected() override;

    void Show3dView() override;
    // The form of command 32913 (the simulation form), shown like the toolpath commands' forms; nothing while it
    // is not registered.
    void ShowToolpathPreviewForm() override;
    void ShowToolpathTab() override;
    bool ShowToolpathForm(utTaskPanelDlg* form, int templateId, int captionId, int iconId, bool belowList) override;
    utTaskPanelDlg* GetToolpathForm() override;
    void RemoveToolpathForm() override;
    void PostCommand(unsigned commandId) override;

    bool IsWorking() override;
    void RedrawDrawingTab() override;
    void Refresh3dView() override;
    void UpdateStatusBar() override;
    bool ShowSetupForm(utTaskPanelDlg* form, int templateId, int captionId, int iconId, bool startupPane) override;
    void RemoveSetupForm(bool startupPane) override;
    void SetStartupMode(bool startup) override;
    void ShowSimulationModel() override;

private:
    KorvaneAppToolbox* ToolpathToolbox() const;

    KorvaneApp& m_app;
};
