/*
 * Answers the strategies' requests by passing them to the running application. Some go straight to
 * m_app, while those for tool boxes, panes and posted commands go through its main frame. The
 * frame is fetched anew at each such call and may be null; the request then does nothing, or
 * returns null or false. ShowSetupForm and RemoveSetupForm belong together: the first replaces a
 * pane's content with the form, the second takes the form away and rebuilds the pane, so both need
 * the same startupPane value.
 */
#include "app/ui/KorvaneAppStrategyHost.h"

#include "app/ui/KorvaneApp.h"
#include "app/ui/KorvaneAppToolbox.h"
#include "app/ui/MainFrame.h"
#include "machining/mcMachineData.h"
#include "machining/mcMachineList.h"
#include "util/ui/utTaskPanelDlg.h"

KorvaneAppStrategyHost::KorvaneAppStrategyHost(KorvaneApp& app) : m_app(app) {}

KorvaneAppStrategyHost::~KorvaneAppStrategyHost() = default;

CalculatorDocument* KorvaneAppStrategyHost::GetDocument()
{
    // The base class is handed the application's job before it answers, so its document follows a
    // job that was changed since the last request.
    SetCadDoc(m_app.GetCadDoc());
    return KorvaneStrategyHost::GetDocument();
}

bool KorvaneAppStrategyHost::IsTimingInfoShown()
{
    return m_app.IsTimingInfoShown();
}

bool KorvaneAppStrategyHost::IsRotaryMachineSelected()
{
    mcMachineData* machine = mcGetMachineList().GetSelectedMachine();
    return machine && machine->SupportsRotary();
}

void KorvaneAppStrategyHost::Show3dView()
{
    m_app.Show3dView();
}

void KorvaneAppStrategyHost::ShowToolpathPreviewForm()
{
    m_app.ShowRegisteredToolpathForm(KorvaneApp::kSimulationCommand);
}

void KorvaneAppStrategyHost::ShowToolpathTab()
{
    m_app.ShowToolpathTab();
}

KorvaneAppToolbox* KorvaneAppStrategyHost::ToolpathToolbox() const
{
    MainFrame* frame = m_app.GetMainFrame();
    return frame ? &frame->GetToolpathToolbox() : nullptr;
}

bool KorvaneAppStrategyHost::ShowToolpathForm(utTaskPanelDlg* form, int templateId, int captionId, int iconId,
                                              bool belowList)
{
    return m_app.ShowToolpathForm(form, templateId, captionId, iconId, belowList);
}

utTaskPanelDlg* KorvaneAppStrategyHost::GetToolpathForm()
{
    KorvaneAppToolbox* box = ToolpathToolbox();
    return box ? box->GetDialog() : nullptr;
}

void KorvaneAppStrategyHost::RemoveToolpathForm()
{
    if (KorvaneAppToolbox* box = ToolpathToolbox())
        box->RemoveDialog();
}

void KorvaneAppStrategyHost::PostCommand(unsigned commandId)
{
    if (MainFrame* frame = m_app.GetMainFrame())
        frame->PostCommand(commandId);
}

bool KorvaneAppStrategyHost::IsWorking()
{
    // The leading :: picks the global function; without it the method would call itself without
    // end.
    return ::IsWorking();
}

void KorvaneAppStrategyHost::RedrawDrawingTab()
{
    if (MainFrame* frame = m_app.GetMainFrame())
        frame->RedrawDrawingTab();
}

void KorvaneAppStrategyHost::Refresh3dView()
{
    m_app.Refresh3dView();
}

void KorvaneAppStrategyHost::UpdateStatusBar()
{
    m_app.UpdateStatusBar();
}

bool KorvaneAppStrategyHost::ShowSetupForm(utTaskPanelDlg* form, int templateId, int captionId, int iconId,
                                           bool startupPane)
{
    MainFrame* frame = m_app.GetMainFrame();
    if (!frame || !form)
        return false;
    // The tool box may not exist until its pane has been shown, so the pane is activated and the
    // box tested again before its content is touched. Giving up at that second test leaves the old
    // content in place.
    KorvaneAppToolbox& box = startupPane ? frame->GetStartupToolbox() : frame->GetDrawingToolbox();
    // A pane makes its tool box when it first shows.
    if (!box.IsCreated())
        frame->ActivatePane(startupPane ? MainFrame::kStartupPane : MainFrame::kDrawingPane);
    if (!box.IsCreated())
        return false;
    if (startupPane)
        frame->SetupStartupPanel(false, 10); // the new job's setup form, without the start-up pictures
    else
        box.RemoveAll();
    if (!box.ShowDialog(form, templateId, captionId, iconId))
        return false;
    // The pane is brought forward last, once the form is in it; a form that could not be shown
    // returns false above.
    if (startupPane)
        frame->ActivatePane(MainFrame::kStartupPane);
    else
        frame->ShowDrawingPane(false, true);
    return true;
}

void KorvaneAppStrategyHost::RemoveSetupForm(bool startupPane)
{
    MainFrame* frame = m_app.GetMainFrame();
    if (!frame)
        return;
    // The start-up pane loses just its form, and its panel is rebuilt only while the frame is
    // still in start-up mode. The drawing pane is emptied and its tab always rebuilt, because
    // ShowSetupForm removed its command groups along with everything else.
    if (startupPane) {
        frame->GetStartupToolbox().RemoveDialog();
        if (frame->IsStartupMode())
            frame->BuildStartupPanel();
        return;
    }
    KorvaneAppToolbox& box = frame->GetDrawingToolbox();
    box.RemoveAll();
    frame->BuildDrawingTab();
}

void KorvaneAppStrategyHost::ShowSimulationModel()
{
    // The simulation form has shown the model in the drawable list: the 3D view paints it.
    m_app.Refresh3dView();
}

void KorvaneAppStrategyHost::SetStartupMode(bool startup)
{
    m_app.SetStartupMode(startup);
}
