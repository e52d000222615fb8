/*
 * Hands the job document's calls to the application, the main window or the process-wide form and
 * script functions, keeping no state but the application pointer. Calls that need the application
 * or its window test for it first: without it, actions do nothing and queries answer false, null
 * or an empty string. CloseDocument is the exception and answers true.
 */
#include "app/ui/KorvaneAppDocFrame.h"

#include "app/ui/KorvaneApp.h"
#include "app/ui/KorvaneAppToolbox.h"
#include "app/ui/MainFrame.h"
#include "forms/ui/uiLayerManagementDialog.h"
#include "scripting/luaScriptEngine.h"
#include "strategies/ui/SheetForm.h"
#include "view2d/vcCadViewWidget.h"

// --- the frame of the job document -------------------------------------------------------------------------------

MainFrame* KorvaneAppDocFrame::Frame() const
{
    // Looked up on each call, so callers must test the result and should not store it.
    return m_app ? m_app->GetMainFrame() : nullptr;
}

void KorvaneAppDocFrame::PostCommand(unsigned commandId)
{
    if (MainFrame* frame = Frame())
        frame->PostCommand(commandId);
}

bool KorvaneAppDocFrame::IsWorking() const
{
    // The leading :: is essential, since a plain IsWorking() would call this method again without
    // end. Work reported by either the process-wide state or the base class is enough.
    return ::IsWorking() || KorvaneDocFrame::IsWorking();
}

void KorvaneAppDocFrame::UpdateStatusBar()
{
    if (m_app)
        m_app->UpdateStatusBar();
}

bool KorvaneAppDocFrame::CloseDocument(bool close)
{
    // With no application there is nothing to close, which counts as closed and lets the caller go
    // on.
    return !m_app || m_app->CloseDocument(close);
}

void KorvaneAppDocFrame::SetStartupMode(bool on)
{
    if (m_app)
        m_app->SetStartupMode(on);
}

void KorvaneAppDocFrame::ShowDrawingTab(bool show)
{
    if (m_app)
        m_app->ShowDrawingTab(show);
}

const mcMachineProperties* KorvaneAppDocFrame::GetMachineProperties() const
{
    return m_app ? m_app->GetMachineProperties() : nullptr;
}

bool KorvaneAppDocFrame::DrawingToolboxShowsForm() const
{
    const MainFrame* frame = Frame();
    return frame && frame->GetDrawingToolbox().HasDialog();
}

void KorvaneAppDocFrame::ResetDrawingTab()
{
    if (MainFrame* frame = Frame()) {
        // The old contents must go before the tab is built again; EmptyDrawingToolbox does this
        // first half alone.
        frame->GetDrawingToolbox().RemoveAll();
        frame->BuildDrawingTab();
    }
}

void KorvaneAppDocFrame::EmptyDrawingToolbox()
{
    if (MainFrame* frame = Frame())
        frame->GetDrawingToolbox().RemoveAll();
}

void KorvaneAppDocFrame::DeleteModelessPanels()
{
    uiLayerManagementDialog::DeletePanel();
}

void KorvaneAppDocFrame::SetFrameStartupMode(bool on)
{
    // Through the application, which keeps the menus' undo texts hooked.
    if (m_app)
        m_app->SetFrameStartupMode(on);
}

void KorvaneAppDocFrame::Show3dView()
{
    if (m_app)
        m_app->Show3dView();
}

void KorvaneAppDocFrame::Redraw3dScene()
{
    if (m_app)
        m_app->Refresh3dView();
}

void KorvaneAppDocFrame::ShowNewJobSetupForm()
{
    ::ShowNewJobSetupForm();
}

void KorvaneAppDocFrame::ShowOpenedJobSetupForm(bool imported)
{
    ::ShowOpenedFileJobSetupForm(imported);
}

bool KorvaneAppDocFrame::IsJobSetupFormOpen() const
{
    // Here too the :: picks the global function; without it the method would call itself.
    return ::IsJobSetupFormOpen();
}

QString KorvaneAppDocFrame::AskOpenFilePath(const QString& defaultExtension, unsigned filterStringId)
{
    // The empty string is also what a cancelled dialog gives, so the document handles both cases
    // alike.
    return m_app ? m_app->AskOpenFilePath(defaultExtension, filterStringId) : QString();
}

QString KorvaneAppDocFrame::AskSaveFilePath(const QString& defaultExtension, unsigned filterStringId,
                                            const QString& suggested)
{
    return m_app ? m_app->AskExportFilePath(defaultExtension, filterStringId, suggested) : QString();
}

QString KorvaneAppDocFrame::AskSaveFilePathFiltered(const QString& defaultExtension, const QString& filter,
                                                    const QString& suggested)
{
    return m_app ? m_app->AskExportFilePathFiltered(defaultExtension, filter, suggested) : QString();
}

bool KorvaneAppDocFrame::RunClipboardScript(const QByteArray& script, bool ask)
{
    // The question is put only when ask is set, and a refusal ends here before any of the script
    // has run.
    if (!m_app || (ask && !luaConfirmClipboardScript(script.constData())))
        return false;
    luaRunClipboardScript(script.constData());
    // Says that the script was started, not that it succeeded.
    return true;
}

bool KorvaneAppDocFrame::MapScreenToView(vcCadView* /*view*/, const QPoint& screen, QPoint& client) const
{
    // The job's only view is the application's 2D view; its viewport's pixels are the frame's client pixels.
    vcCadViewWidget* widget = m_app ? m_app->GetCadViewWidget() : nullptr;
    // On false, client keeps the value the caller gave it.
    if (!widget)
        return false;
    // With the viewport's corner at screen (200, 150), the point (260, 190) becomes (60, 40).
    // Points outside the viewport are converted too, possibly to negative values, and still return
    // true.
    client = widget->viewport()->mapFromGlobal(screen);
    return true;
}
