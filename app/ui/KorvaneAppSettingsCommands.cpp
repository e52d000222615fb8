// The application's commands of the layer panel, the settings dialogs and the window layouts.

#include "app/ui/KorvaneApp.h"

#include "app/KorvaneAppDefaults.h"
#include "app/KorvaneCadDoc.h"
#include "app/ui/KorvaneOptions.h"
#include "app/ui/MainFrame.h"
#include "app/vwmState.h"
#include "forms/ui/uiLayerManagementDialog.h"
#include "forms/ui/uiSnappingDialog.h"
#include "strategies/ui/SheetForm.h"
#include "strategies/ui/ToolpathListManagementDialog.h"
#include "util/utSoundSink.h"
#include "view2d/vcCadViewWidget.h"

#include <QMdiSubWindow>

// GetPanel is asked after the toggle, since the call may have made the panel or left none. The
// form keys are added while the panel has none, so a panel that is reused does not get them twice.
void KorvaneApp::OnToggleLayerDialog()
{
    if (!m_doc)
        return;
    ToggleLayerManagementDialog(m_doc.get(), m_mainFrame.get());
    uiLayerManagementDialog* panel = uiLayerManagementDialog::GetPanel();
    if (panel && panel->GetAccelerators().empty())
        AddFormAccelerators(panel);
}

void KorvaneApp::OnSnapOptions()
{
    if (::IsWorking())
        return;
    // The working test above returns silently. A missing job is answered with a beep, so the user
    // hears that the command had nothing to act on.
    if (GetDocumentCount() == 0 || !m_doc) {
        utBeep(kBeepFrequency, kBeepDuration);
        return;
    }
    uiSnappingDialog dialog(m_doc.get(), IsInMM(), m_mainFrame.get());
    dialog.exec();
}

void KorvaneApp::OnOptions()
{
    KorvaneOptions dialog(m_mainFrame.get());
    // No Cancel: OK and closing the window both keep what was edited.
    dialog.exec();
    dialog.StoreValues();
    // The 3D view paints with the colours the setters gave it.
    Refresh3dView();
    if (m_doc)
        m_doc->RedrawView(true);
}

// --- window layouts ----------------------------------------------------------------------------------------------

namespace {

constexpr const char* kWindowLayoutSection = "WindowLayout";

// Makes the record that RectOf turns back into a rectangle. The edges are stored as left + width
// and top + height, because QRect::right() and bottom() are one less: a window at left 100 with
// width 300 is stored with right 400, where QRect::right() gives 399.
vwmState RecordOf(const QString& name, const QRect& r, bool visible, bool maximised, bool toolDialog)
{
    vwmState state(name);
    state.visible = visible;
    state.maximised = maximised;
    state.toolDialog = toolDialog;
    state.left = r.left();
    state.top = r.top();
    state.right = r.left() + r.width();
    state.bottom = r.top() + r.height();
    return state;
}

// The inverse of RecordOf: the width is right - left, so edges 100 and 400 give 300 again. Passing
// the edges to a QRect of two corner points would make it one pixel wider and higher.
QRect RectOf(const vwmState& state)
{
    return QRect(state.left, state.top, state.right - state.left, state.bottom - state.top);
}

// Takes a null pointer too, so a FindState result can be tested directly. Edges that are equal or
// reversed count as no area, and the callers then skip the record.
bool HasArea(const vwmState* state)
{
    return state && state->right - state->left > 0 && state->bottom - state->top > 0;
}

// Without a panel the record carries its name and the tool dialog mark on top of vwmState's
// defaults, and it is stored all the same. RestoreLayoutRecords leaves it unused unless it has an
// area.
void StoreDialog(vwmStateList& list, const QString& name, QWidget* panel)
{
    vwmState state(name);
    state.toolDialog = true;
    if (panel)
        state = RecordOf(name, panel->frameGeometry(), panel->isVisible(), false, true);
    list.StoreState(state);
}

} // namespace

// Fills the shared state list in memory; SaveWindowLayout writes it out afterwards. The dialogs
// and the views each depend on their own preserve setting, so one half can be stored without the
// other.
void KorvaneApp::SaveLayoutRecords()
{
    if (!m_doc)
        return;
    vwmStateList& list = vwmGetStateList();
    if (GetWindowPreserveDialogLayout()) {
        StoreDialog(list, QStringLiteral("LayerManagementDialog"), uiLayerManagementDialog::GetPanel());
        StoreDialog(list, QStringLiteral("ToolpathManagementDialog"), uiToolpathManagementDialog::GetInstance());
        vwmState notes(QStringLiteral("NoteEditingDialog"));
        // The note dialog's rectangle comes from the job, not from a window: indexes 0 to 3 are
        // left, top, right and bottom. Without an area nothing is stored, and this call leaves an
        // earlier record of that name alone.
        notes.left = m_doc->GetNoteDialogRect(0);
        notes.top = m_doc->GetNoteDialogRect(1);
        notes.right = m_doc->GetNoteDialogRect(2);
        notes.bottom = m_doc->GetNoteDialogRect(3);
        if (HasArea(&notes))
            list.StoreState(notes);
    }
    if (GetWindowPreserveViewLayout() && m_mainFrame) {
        // The main window's outer size is kept for the comparison in RestoreLayoutRecords, which
        // never moves or resizes the main window. The views store geometry(), the same rectangle
        // that setGeometry takes back.
        list.StoreState(RecordOf(QStringLiteral("MainWindow"), m_mainFrame->frameGeometry(), m_mainFrame->isVisible(),
                                 m_mainFrame->isMaximized(), false));
        if (m_viewWindow)
            list.StoreState(RecordOf(QStringLiteral("2dView"), m_viewWindow->geometry(), m_viewWindow->isVisible(),
                                     m_viewWindow->isMaximized(), false));
        if (m_3dViewWindow)
            list.StoreState(RecordOf(QStringLiteral("3dView"), m_3dViewWindow->geometry(), m_3dViewWindow->isVisible(),
                                     m_3dViewWindow->isMaximized(), false));
    }
}

void KorvaneApp::RestoreLayoutRecords()
{
    if (!m_doc)
        return;
    vwmStateList& list = vwmGetStateList();
    if (GetWindowPreserveDialogLayout()) {
        const vwmState* layers = list.FindState(QStringLiteral("LayerManagementDialog"), false);
        if (HasArea(layers)) {
            const QRect rect = RectOf(*layers);
            // A panel that exists is only moved and keeps its present visibility. The stored
            // visible flag counts only when the panel has to be made here.
            if (uiLayerManagementDialog* panel = uiLayerManagementDialog::GetPanel())
                panel->setGeometry(rect);
            else
                ShowLayerManagementDialog(m_doc.get(), layers->visible, &rect, m_mainFrame.get());
            // Asked again because the call above may just have made the panel, which then still
            // needs its form keys.
            if (uiLayerManagementDialog* panel = uiLayerManagementDialog::GetPanel())
                if (panel->GetAccelerators().empty())
                    AddFormAccelerators(panel);
        }
        const vwmState* toolpaths = list.FindState(QStringLiteral("ToolpathManagementDialog"), false);
        if (HasArea(toolpaths)) {
            const QRect rect = RectOf(*toolpaths);
            if (uiToolpathManagementDialog* panel = uiToolpathManagementDialog::GetInstance())
                panel->setGeometry(rect);
            else
                ShowToolpathManagementDialog(toolpaths->visible, &rect);
        }
        const vwmState* notes = list.FindState(QStringLiteral("NoteEditingDialog"), false);
        if (HasArea(notes))
            m_doc->SetNoteDialogRect(notes->left, notes->top, notes->right, notes->bottom);
    }
    if (GetWindowPreserveViewLayout() && m_mainFrame) {
        const vwmState* main = list.FindState(QStringLiteral("MainWindow"), false);
        const vwmState* view2d = list.FindState(QStringLiteral("2dView"), false);
        const vwmState* view3d = list.FindState(QStringLiteral("3dView"), false);
        const QRect frame = m_mainFrame->frameGeometry();
        // The views go back only into a main window of the same outer size as when they were
        // stored, and only if neither was maximised. A layout stored at 1600 x 900 is skipped at
        // 1280 x 720; a main window that was merely moved still matches, since only sizes are
        // compared.
        if (main && RectOf(*main).size() == frame.size() && view2d && view3d && !view2d->maximised &&
            !view3d->maximised) {
            // The cascade comes first because it places and sizes the subwindows itself; run
            // later, it would overwrite the two rectangles set below.
            m_mainFrame->GetMdiArea()->cascadeSubWindows();
            if (m_viewWindow)
                m_viewWindow->setGeometry(RectOf(*view2d));
            if (m_3dViewWindow)
                m_3dViewWindow->setGeometry(RectOf(*view3d));
        }
    }
}

void KorvaneApp::SaveWindowLayout()
{
    if (!m_doc)
        return;
    // An open job setup form, or a job whose flag is off, keeps only the pane layout from being
    // saved. The window records below are stored and written in either case.
    if (m_mainFrame && !IsJobSetupFormOpen() && m_doc->GetPaneLayoutFlag())
        m_mainFrame->SavePaneLayout();
    SaveLayoutRecords();
    vwmGetStateList().Save(QLatin1String(kWindowLayoutSection));
}

void KorvaneApp::OnLoadDefaultLayout()
{
    if (!m_doc)
        return;
    // The order matters: the records are loaded first, then the panes, and the records are applied
    // only when both succeeded. If either fails, or there is no main frame, the drawing tab is
    // shown instead and no window is moved.
    if (vwmGetStateList().Load(QLatin1String(kWindowLayoutSection)) && m_mainFrame && m_mainFrame->LoadPaneLayout()) {
        RestoreLayoutRecords();
        // The restored panes resize the view: it shows the whole job when they do.
        if (m_viewWidget)
            m_viewWidget->SetFitOnNextSize(true);
        return;
    }
    ShowDrawingTab(false);
}
